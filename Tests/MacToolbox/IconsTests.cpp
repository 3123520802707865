/*
 * Checks drawing of 32 by 32 one-bit icons into a test port, by comparing pixel rows written as
 * strings with '#' for set and '.' for clear. Each drawing test makes a port current with SetPort
 * before plotting, since PlotIcon takes no port, and then reads the same port back. One shared
 * diagonal pattern serves every test, so a shifted, mirrored or badly scaled copy shows up in the
 * strings.
 */
#include "Icons.h"

#include "FontFixtures.h"
#include "Screen.h"

#include <gtest/gtest.h>

namespace {

// An icon whose row r has bit r set (a diagonal) plus the whole first column.
Bytes diagonalIcon()
{
    // 32 rows of 4 bytes each, with the leftmost pixel in the top bit of a row's first byte.
    Bytes icon(128, 0);
    for (int r = 0; r < 32; ++r) {
        // Row 10, for example, sets mask 0x20 in byte 41, which is column 10.
        icon[static_cast<std::size_t>(r * 4 + r / 8)] |= static_cast<std::uint8_t>(0x80 >> (r % 8));
        icon[static_cast<std::size_t>(r * 4)] |= 0x80;
    }
    return icon;
}

} // namespace

TEST(PlotIcon, CopiesThe32By32ImageAndOverwritesWithWhite)
{
    GrafPtr port = testPort(Rect{0, 0, 50, 60});
    // The port starts all black, so the clear bits of the icon must be written as white for the
    // rows to match.
    for (Int v = 0; v < 50; ++v)
        for (Int h = 0; h < 60; ++h) setPixel(*port, h, v, true);
    SetPort(port);
    PlotIcon(Rect{10, 20, 42, 52}, makeHandle(diagonalIcon()));
    auto rows = pixelRows(*port, Rect{10, 20, 42, 52});
    for (Int r = 0; r < 32; ++r) {
        SCOPED_TRACE(r);
        std::string expected(32, '.');
        expected[0] = '#';
        expected[static_cast<std::size_t>(r)] = '#';
        EXPECT_EQ(rows[static_cast<std::size_t>(r)], expected);
    }
    // The 34 pixels just above the icon, from one column left of it to one column right, must
    // still be black.
    EXPECT_EQ(pixelRows(*port, Rect{9, 19, 10, 53})[0], std::string(34, '#'));
    EXPECT_EQ(pixelRows(*port, Rect{10, 52, 11, 53})[0], "#");
}

TEST(PlotIcon, StretchesToTheRectangle)
{
    GrafPtr port = testPort(Rect{0, 0, 64, 64});
    SetPort(port);
    PlotIcon(Rect{0, 0, 64, 64}, makeHandle(diagonalIcon()));
    auto rows = pixelRows(*port);
    // Each icon bit becomes a 2 by 2 block. Port row 2 shows icon row 1 (columns 0 and 1), and
    // port rows 4 and 5 both show icon row 2 (columns 0 and 2).
    EXPECT_EQ(rows[2].substr(0, 8), "####....");
    EXPECT_EQ(rows[4].substr(0, 8), "##..##..");
    EXPECT_EQ(rows[5].substr(0, 8), "##..##..");
}

TEST(PlotIcon, ShortBlocksAndColourIconsDrawNothing)
{
    GrafPtr port = testPort(Rect{0, 0, 32, 32});
    SetPort(port);
    Bytes shortIcon = diagonalIcon();
    // 127 bytes is one short of a full icon, and nothing is drawn, not even the complete rows.
    shortIcon.pop_back();
    PlotIcon(Rect{0, 0, 32, 32}, makeHandle(shortIcon));
    PlotIcon(Rect{0, 0, 32, 32}, nullptr);
    EXPECT_FALSE(GetCIcon(128));
    PlotCIcon(Rect{0, 0, 32, 32}, GetCIcon(128));
    DisposCIcon(nullptr);
    EXPECT_EQ(pixelRows(*port), pixelRows(*testPort(Rect{0, 0, 32, 32})));
    // Given a plain 128-byte icon, PlotCIcon draws it like PlotIcon: row 5 has columns 0 and 5
    // set.
    PlotCIcon(Rect{0, 0, 32, 32}, makeHandle(diagonalIcon()));
    EXPECT_EQ(pixelRows(*port)[5].substr(0, 6), "#....#");
}

TEST(PlotIcon, GetIconReadsTheResource)
{
    openTestResources({{"ICON", 128, diagonalIcon()}});
    Handle icon = GetIcon(128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->bytes, diagonalIcon());
    EXPECT_FALSE(GetIcon(129));
}
