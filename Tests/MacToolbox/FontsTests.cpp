#include "Fonts.h"

#include <gtest/gtest.h>

namespace {

// A 2-row strike: 'A' a 2-pixel bar, 'B' kerned one pixel left, a missing-character box.
StrikeSpec smallSpec()
{
    StrikeSpec spec;
    spec.ascent = 1;
    spec.descent = 1;
    spec.glyphs.push_back(StrikeGlyph::fromRows('A', 3, 0, {"##", "#."}));
    spec.glyphs.push_back(StrikeGlyph::fromRows('C', 4, -1, {"#.#", ".#."}));
    spec.missing = StrikeGlyph::fromRows(0, 2, 0, {"#", "#"});
    return spec;
}

} // namespace

TEST(FontStrike, WrittenStrikeParsesBackWithTablesAndImage)
{
    Bytes bytes = writeStrike(smallSpec());
    ASSERT_FALSE(bytes.empty());
    auto s = FontStrike::parse(bytes, 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstChar, 'A');
    EXPECT_EQ(s->lastChar, 'C');
    EXPECT_EQ(s->kernMax, -1);
    EXPECT_EQ(s->widMax, 4);
    EXPECT_EQ(s->fRectHeight, 2);
    EXPECT_EQ(s->ascent, 1);
    EXPECT_EQ(s->descent, 1);
    EXPECT_EQ(s->rowBytes, 2);
    EXPECT_EQ(s->ownFace, 1);
    EXPECT_EQ(s->loc, (std::vector<Int>{0, 2, 2, 5, 6}));
    EXPECT_EQ(s->ow, (std::vector<Int>{0x0103, -1, 0x0004, 0x0102, -1}));
    // Columns: A = 0-1, C = 2-4, missing = 5.
    EXPECT_EQ(s->image, (Bytes{0xEC, 0x00, 0x94, 0x00}));
    EXPECT_EQ(s->glyphIndex('A'), 0);
    EXPECT_EQ(s->glyphIndex('B'), 3);
    EXPECT_EQ(s->glyphIndex('Z'), 3);
    EXPECT_EQ(s->glyphIndex(-5), 3);
}

TEST(FontStrike, MalformedStrikesAreAbsent)
{
    const Bytes good = writeStrike(smallSpec());
    struct Case { const char* name; Int offset; Int value; Int cutTo; };
    const Case cases[] = {
        {"short header", -1, 0, 25},
        {"lastChar below firstChar", 4, 'A' - 1, -1},
        {"negative rowWords", 24, 0xFFFF, -1},
        {"negative height", 14, 0xFFFE, -1},
        {"image longer than the resource", 24, 0x4000, -1},
        {"location past the image", 26 + 4 + 2, 40, -1},
        {"location table beyond the appended bytes", -1, 0, 26 + 4 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        if (c.offset >= 0) { b[static_cast<std::size_t>(c.offset)] = static_cast<std::uint8_t>(c.value >> 8); b[static_cast<std::size_t>(c.offset) + 1] = static_cast<std::uint8_t>(c.value); }
        if (c.cutTo >= 0) b.resize(static_cast<std::size_t>(c.cutTo));
        EXPECT_FALSE(FontStrike::parse(b, 0));
    }
    EXPECT_TRUE(FontStrike::parse(good, 0));
}

TEST(FontStrike, OffsetWidthEntriesJustPastTheEndReadAsNoGlyph)
{
    Bytes b = writeStrike(smallSpec());
    b.resize(b.size() - 4); // the last two offset/width entries are gone
    auto s = FontStrike::parse(b, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ow[3], -1);
    EXPECT_EQ(s->ow[4], -1);
    EXPECT_EQ(s->ow[2], 0x0004);
}

TEST(FontStrike, WriterRejectsSpecsOutsideTheFormat)
{
    struct Case { const char* name; StrikeSpec spec; };
    StrikeSpec none;
    StrikeSpec twice = smallSpec();
    twice.glyphs.push_back(twice.glyphs[0]);
    StrikeSpec wideAdvance = smallSpec();
    wideAdvance.glyphs[0].advance = 256;
    StrikeSpec badCode = smallSpec();
    badCode.glyphs[0].code = 256;
    StrikeSpec farOffset = smallSpec();
    farOffset.glyphs[0].left = 300;
    for (const Case& c : {Case{"no glyphs", none}, Case{"code twice", twice}, Case{"advance", wideAdvance},
                          Case{"code", badCode}, Case{"offset", farOffset}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(writeStrike(c.spec).empty());
    }
}

TEST(FontFamily, WrittenFamilyParsesBackAndShortOrEmptyTablesAreAbsent)
{
    const std::vector<FamilyEntry> entries{{9, 0, 1000}, {12, 0, 1001}, {12, 1, 1002}};
    Bytes b = writeFamily(3, entries);
    EXPECT_EQ(b.size(), 54u + 18);
    auto back = parseFamily(b);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].size, 12);
    EXPECT_EQ(back[2].style, 1);
    EXPECT_EQ(back[2].resID, 1002);

    Bytes cut = b;
    cut.resize(b.size() - 1); // the last entry no longer lies wholly inside
    EXPECT_EQ(parseFamily(cut).size(), 2u);
    EXPECT_TRUE(parseFamily(writeFamily(3, {})).empty());
    Bytes negative = b;
    negative[52] = 0x80;
    EXPECT_TRUE(parseFamily(negative).empty());
    EXPECT_TRUE(parseFamily(Bytes(54, 0)).empty());
}
