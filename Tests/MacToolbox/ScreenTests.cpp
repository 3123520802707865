/*
 * These tests drive the one shared Screen through its whole cycle: pixels are set in its bitmap,
 * noteChange moves the generation, publish turns the viewport's bits into one byte per pixel, and
 * snapshot or takeChangedRows reads the result. Since the tests work on the same object, its
 * pixels, viewport and counters carry over from one to the next. A test therefore sets up the
 * state it relies on, while the first expects a screen that has not been published yet.
 */
#include "Screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Screen, StartsWhiteWithTheGameViewport)
{
    Screen& s = Screen::shared();
    EXPECT_EQ(&s, &Screen::shared());
    EXPECT_EQ(Screen::bounds(), (Rect{0, 0, 342, 512}));
    EXPECT_EQ(s.bits().bounds, Screen::bounds());
    EXPECT_EQ(s.bits().rowBytes, 64);
    EXPECT_EQ(s.bits().offset, 0);
    // 512 pixels at one bit each make 64 bytes a row, and 64 * 342 rows = 21888.
    EXPECT_EQ(s.bits().baseAddr->count(), 21888);
    // Rect takes top, left, bottom, right, so this viewport leaves out the top 20 rows.
    EXPECT_EQ(s.viewport(), (Rect{20, 0, 342, 512}));
    EXPECT_EQ(s.published(), -1);
    const ScreenSnapshot before = s.snapshot();
    EXPECT_TRUE(before.pixels.empty());
    EXPECT_EQ(before.width, 0);
    EXPECT_EQ(before.height, 0);
    // qd.screenBits shares the block.
    EXPECT_EQ(qd.screenBits.baseAddr, s.bits().baseAddr);
}

TEST(Screen, NoteChangeCountsOnlyTheScreensOwnBlock)
{
    Screen& s = Screen::shared();
    const Int g = s.generation();
    BitMap copy = s.bits();
    // The copy still points at the screen's block. Shifting its bounds shows that the block alone
    // decides whether a change counts, not the coordinates.
    copy.bounds = Rect{-20, -5, 322, 507};
    s.noteChange(copy);
    EXPECT_EQ(s.generation(), g + 1);
    BitMap lookalike(Screen::bounds());
    // Equal contents in a separate block must not count, so the match is by the block's identity
    // and not its bytes.
    lookalike.baseAddr->bytes = s.bits().baseAddr->bytes;
    s.noteChange(lookalike);
    s.noteChange(BitMap());
    EXPECT_EQ(s.generation(), g + 1);
}

TEST(Screen, PublishConvertsTheViewportOnlyWhenChangedOrForced)
{
    Screen& s = Screen::shared();
    std::fill(s.bits().baseAddr->bytes.begin(), s.bits().baseAddr->bytes.end(), 0);
    int calls = 0;
    // The callback holds a reference to a local counter, so it has to be cleared before this test
    // returns.
    s.onPublish = [&] { ++calls; };
    s.bits().set(9, 20, true);
    // Row 20 starts at byte 20 * 64 = 1280. Column 9 is in the next byte, second bit from the
    // left, because the leftmost pixel is the high bit: 0x80 >> 1 = 0x40.
    EXPECT_EQ(s.bits().baseAddr->bytes[1281], 0x40);
    s.noteChange(s.bits());
    s.publish(false);
    ScreenSnapshot snap = s.snapshot();
    EXPECT_EQ(snap.width, 512);
    EXPECT_EQ(snap.height, 322);
    // 512 * 322 = 164864, one byte per pixel with no row padding.
    ASSERT_EQ(snap.pixels.size(), 164864u);
    EXPECT_EQ(snap.pixels[9], 1);
    EXPECT_EQ(snap.pixels[8], 0);
    EXPECT_EQ(s.published(), s.generation());
    EXPECT_EQ(calls, 1);
    // Unchanged: nothing happens, even when pixels were written behind the generation's back.
    s.bits().set(0, 20, true);
    s.publish(false);
    EXPECT_EQ(s.snapshot().pixels[0], 0);
    EXPECT_EQ(calls, 1);
    // Forced: always rebuilt.
    s.publish(true);
    EXPECT_EQ(s.snapshot().pixels[0], 1);
    EXPECT_EQ(calls, 2);
    s.publish(false);
    EXPECT_EQ(calls, 2);
    s.onPublish = nullptr;
}

TEST(Screen, PublishHandlesAnyViewportPhase)
{
    Screen& s = Screen::shared();
    // A diagonal pattern so every bit position of every byte is exercised.
    for (Int v = 0; v < 342; ++v)
        for (Int h = 0; h < 512; ++h) s.bits().set(h, v, (h * 7 + v * 3) % 5 == 0);
    struct Case { Rect viewport; };
    // The edges fall on and off byte boundaries: left 3 and right 509 cut both end bytes, 5 to 6
    // is a single column inside one byte, and 505 to 512 is the last seven bits of a row.
    const Case cases[] = {{Rect{20, 0, 342, 512}}, {Rect{3, 3, 40, 509}}, {Rect{0, 5, 2, 6}}, {Rect{100, 505, 101, 512}},
                          {Rect{10, 9, 30, 100}}, {Rect{0, 0, 342, 512}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewport.description());
        s.setViewport(c.viewport);
        // The pattern was drawn without noteChange, so the rebuild has to be forced.
        s.publish(true);
        const ScreenSnapshot snap = s.snapshot();
        const Rect& vp = c.viewport;
        ASSERT_EQ(snap.width, vp.width());
        ASSERT_EQ(snap.height, vp.height());
        for (Int y = 0; y < vp.height(); ++y)
            for (Int x = 0; x < vp.width(); ++x)
                ASSERT_EQ(snap.pixels[static_cast<std::size_t>(y * vp.width() + x)], s.bits().get(vp.left + x, vp.top + y) ? 1 : 0)
                    << x << "," << y;
    }
}

TEST(Screen, ViewportIsClampedToTheScreen)
{
    Screen& s = Screen::shared();
    struct Case { Rect given; Rect kept; };
    // Edges are pulled inside the screen, and a bottom or right that lies before its top or left
    // is moved up to it. So {50, 60, 10, 20} becomes an empty rectangle at 50, 60, and one wholly
    // off the screen collapses to its bottom right corner.
    const Case cases[] = {
        {Rect{-10, -10, 400, 600}, Rect{0, 0, 342, 512}},
        {Rect{300, 500, 400, 600}, Rect{300, 500, 342, 512}},
        {Rect{50, 60, 10, 20}, Rect{50, 60, 50, 60}},
        {Rect{400, 600, 500, 700}, Rect{342, 512, 342, 512}},
        {Rect{40, 20, 200, 300}, Rect{40, 20, 200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.description());
        s.setViewport(c.given);
        EXPECT_EQ(s.viewport(), c.kept);
        s.publish(true);
        const ScreenSnapshot snap = s.snapshot();
        EXPECT_EQ(snap.width, c.kept.width());
        EXPECT_EQ(snap.height, c.kept.height());
        EXPECT_EQ(static_cast<Int>(snap.pixels.size()), c.kept.width() * c.kept.height());
    }
}

TEST(Screen, SnapshotsOnAnotherThreadSeeWholeFrames)
{
    // Every publish swaps in a whole frame: a reader never sees a size that disagrees with its pixels,
    // nor a frame mixing two generations of the drawing.
    Screen& s = Screen::shared();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const ScreenSnapshot snap = s.snapshot();
            if (static_cast<Int>(snap.pixels.size()) != snap.width * snap.height) ++bad;
            if (!snap.pixels.empty()) {
                const std::uint8_t first = snap.pixels[0];
                for (std::uint8_t p : snap.pixels)
                    if (p != first) {
                        ++bad;
                        break;
                    }
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        // One fill value for the whole bitmap gives each frame published by this loop a single
        // pixel value.
        std::fill(s.bits().baseAddr->bytes.begin(), s.bits().baseAddr->bytes.end(), (i & 1) ? 0xFF : 0x00);
        // Every third pass shrinks the frame from 164864 pixels to 10000, so the buffer's size
        // changes as well as its colour.
        s.setViewport(i % 3 ? Rect{20, 0, 342, 512} : Rect{0, 0, 100, 100});
        s.noteChange(s.bits());
        s.publish(false);
    }
    // The reader loops until it sees this flag, so join would never return if it came first.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(Screen, HostsTakeOnlyTheRowsThatChanged)
{
    Screen& s = Screen::shared();
    s.setViewport(Rect{20, 0, 342, 512});
    std::fill(s.bits().baseAddr->bytes.begin(), s.bits().baseAddr->bytes.end(), 0);
    s.publish(true);
    std::vector<Int> rows;
    Int width = 0, height = 0;
    auto take = [&](bool all) {
        rows.clear();
        // Packs row number and pixel into one value: row 5 with column 7 black gives 5001.
        s.takeChangedRows(all, [&](Int y, const std::uint8_t* px) { rows.push_back(y * 1000 + px[7]); }, width, height);
        return rows;
    };
    // Uses up the rows still pending from the setup, so later calls report only new changes.
    take(false);
    const Int serial = s.frontSerial();

    // Two rows drawn: exactly those are handed over, with their new pixels, once.
    s.bits().set(7, 25, true);
    s.bits().set(7, 300, true);
    s.noteChange(s.bits());
    s.publish(false);
    EXPECT_EQ(s.frontSerial(), serial + 1);
    // Rows count from the top of the viewport, so screen rows 25 and 300 arrive as 5 and 280.
    EXPECT_EQ(take(false), (std::vector<Int>{5 * 1000 + 1, 280 * 1000 + 1}));
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 322);
    EXPECT_TRUE(take(false).empty());

    // Drawing that leaves the pixels as they were moves the generation but not the front buffer.
    s.bits().set(7, 25, true);
    s.noteChange(s.bits());
    s.publish(false);
    EXPECT_EQ(s.frontSerial(), serial + 1);
    EXPECT_TRUE(take(false).empty());

    // A host with a new surface asks for every row.
    EXPECT_EQ(take(true).size(), 322u);
    // A new viewport replaces the front buffer, and every row is new.
    s.setViewport(Rect{0, 0, 342, 512});
    s.noteChange(s.bits());
    s.publish(false);
    EXPECT_EQ(take(false).size(), 342u);
    EXPECT_EQ(height, 342);
    s.setViewport(Rect{20, 0, 342, 512});
    s.publish(true);
    s.onPublish = nullptr;
}
