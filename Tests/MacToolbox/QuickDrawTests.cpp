/*
 * Checks bitmaps, patterns, colours, random numbers, ports, lines, frames, recorded regions and
 * bit copies. Small cases compare the bitmap, written out as text, with hand-drawn rows. Larger
 * ones use random input from fixed seeds and compare the fast drawing code with slow per-pixel
 * loops built on one transfer rule, transferBit. Those loops work on a copy of the pixels that
 * must be taken before the call under test. The drawing calls act on the current port, so a test
 * sets one first, and tests that count screen changes compare generations from before and after.
 */
#include "QuickDraw.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The transfer rule for one pixel: s is the source or pattern bit before the mode's inversion.
bool transferBit(Int mode, bool s, bool d, bool fgBlack, bool bkBlack)
{
    // A mode with bit 4 set flips the source before the rule applies. Mode 4 with a black source
    // bit thus acts as mode 0 with a white one and gives the background colour.
    s = s != ((mode & 4) != 0);
    // The low two bits choose copy, or, xor or clear. Copy writes a colour for both source values,
    // while the other three leave the pixel alone where the source is white.
    switch (mode & 3) {
    case 0: return s ? fgBlack : bkBlack;
    case 1: return s ? fgBlack : d;
    case 2: return s ? !d : d;
    default: return s ? bkBlack : d;
    }
}

// A bitmap's pixels as text, one string per row of its bounds: '#' black, '.' white.
std::vector<std::string> picture(const BitMap& bm)
{
    std::vector<std::string> rows;
    for (Int v = bm.bounds.top; v < bm.bounds.bottom; ++v) {
        std::string row;
        // The text starts at the left edge of the bounds, so character 0 stands for bounds.left
        // and bitmaps with different origins can be compared directly.
        for (Int h = bm.bounds.left; h < bm.bounds.right; ++h) row += bm.get(h, v) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The reverse of picture(): '#' sets a pixel black and other characters set it white. Pixels
// beyond the given rows or characters keep their value.
void draw(const BitMap& bm, const std::vector<std::string>& rows)
{
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            bm.set(bm.bounds.left + static_cast<Int>(x), bm.bounds.top + static_cast<Int>(y), rows[y][x] == '#');
}

Bytes rowBytesOf(const BitMap& bm, Int row)
{
    // `row` counts from 0 whatever bounds.top is, and the result includes the unused bits at the
    // end of the row. The pointer is not checked, so the row must lie inside the block.
    const auto* p = bm.baseAddr->data() + bm.offset + row * bm.rowBytes;
    return Bytes(p, p + bm.rowBytes);
}

// Makes the new port current as well, which the classic calls depend on because they take no port.
GrafPtr port(const Rect& bounds)
{
    GrafPtr p = GrafPort::make(bounds);
    SetPort(p);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Bitmaps, patterns, colours, Random

TEST(BitMap, RowBytesAreWholeWordsAndTheBlockIsWhite)
{
    struct Case { Rect bounds; Int rowBytes; Int size; };
    // Widths round up to 16 pixels: 1 pixel takes 2 bytes, and 17 pixels take 4, which over 2 rows
    // makes 8. A bitmap of no height still has a row size but an empty block, and one with right
    // before left has neither.
    const Case cases[] = {
        {Rect{0, 0, 1, 1}, 2, 2},
        {Rect{10, 3, 12, 20}, 4, 8},
        {Rect::ltrb(0, 0, 512, 342), 64, 21888},
        {Rect{5, 5, 5, 10}, 2, 0},
        {Rect{5, 10, 2, 5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds.description());
        BitMap bm(c.bounds);
        EXPECT_EQ(bm.rowBytes, c.rowBytes);
        ASSERT_TRUE(bm.baseAddr);
        EXPECT_EQ(bm.baseAddr->count(), c.size);
        EXPECT_EQ(bm.baseAddr->resType, 0u);
        for (auto b : bm.baseAddr->bytes) EXPECT_EQ(b, 0);
    }
}

TEST(BitMap, BitIndexCountsFromBoundsLeft)
{
    BitMap bm(Rect::ltrb(5, 0, 30, 2));
    bm.set(5, 0, true);
    bm.set(13, 0, true);
    bm.set(29, 1, true);
    // With the left edge at 5, h 5 is bit 0, h 13 is bit 8 and h 29 is bit 24. These are the top
    // bits of bytes 0, 1 and 3.
    EXPECT_EQ(rowBytesOf(bm, 0), (Bytes{0x80, 0x80, 0x00, 0x00}));
    EXPECT_EQ(rowBytesOf(bm, 1), (Bytes{0x00, 0x00, 0x00, 0x80}));
    EXPECT_TRUE(bm.get(13, 0));
    bm.set(13, 0, false);
    EXPECT_FALSE(bm.get(13, 0));
    // One past right or bottom, and left of the bounds, are outside.
    for (Point p : {Point{0, 30}, Point{2, 5}, Point{0, 4}, Point{-1, 5}}) {
        bm.set(p.h, p.v, true);
        EXPECT_FALSE(bm.get(p.h, p.v));
    }
    // h 30 would fall on bit 25, which does exist in the 32-bit row. The byte staying 0 shows that
    // writes are limited by the bounds and not just by the row size.
    EXPECT_EQ(rowBytesOf(bm, 0), (Bytes{0x80, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(BitMap().get(0, 0));
}

TEST(BitMap, SharedBlockIsSeenThroughEveryCopyAndSameStorageIgnoresBounds)
{
    BitMap a(Rect{0, 0, 8, 16});
    BitMap b = a;
    // Moving the bounds renames the pixels without moving them: (10, 10) in b is the pixel that a
    // calls (0, 0).
    b.bounds = Rect{10, 10, 18, 26};
    b.set(10, 10, true);
    EXPECT_TRUE(a.get(0, 0));
    EXPECT_TRUE(a.sameStorage(b));
    BitMap c = a;
    // The same block seen from another offset is different storage, since the rows no longer lie
    // on the same bytes.
    c.offset = 2;
    EXPECT_FALSE(a.sameStorage(c));
    EXPECT_FALSE(a.sameStorage(BitMap(Rect{0, 0, 8, 16})));
    EXPECT_TRUE(BitMap().sameStorage(BitMap()));
}

TEST(BitMap, ShortBlockOrNegativeOffsetReadsWhiteAndDropsWrites)
{
    // Two rows' worth of bytes for a four-row bitmap, and the same block seen from before its start.
    Handle block = makeHandle(4);
    BitMap shortMap(block, 0, 2, Rect{0, 0, 4, 16});
    // With an offset of -2 and 2 bytes a row, row 0 lies before the block and row 1 is the block's
    // first row. In the other bitmap rows 2 and 3 lie past the end.
    BitMap early(block, -2, 2, Rect{0, 0, 4, 16});
    GrafPtr p = GrafPort::make(shortMap);
    p->fillShape(Region(Rect{0, 0, 4, 16}), qd.black);
    EXPECT_EQ(block->bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(shortMap.get(0, 2));
    EXPECT_TRUE(early.get(0, 1));
    EXPECT_FALSE(early.get(0, 0));
    early.set(0, 0, false);
    p->portBits = early;
    // Rows 1 and 2 of this bitmap cover the four real bytes, so inverting turns them from FF to
    // 00, while rows 0 and 3 have nothing behind them.
    p->invert(Region(Rect{0, 0, 4, 16}));
    EXPECT_EQ(block->bytes, (Bytes{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(block->count(), 4);
    // A copy out of and into such bitmaps stays inside the block.
    BitMap wide(Rect{0, 0, 4, 16});
    // The block is now zero and the rows past its end read as white too, so the inverted copy
    // comes out black in every row.
    p->copyBits(shortMap, wide, Rect{0, 0, 4, 16}, Rect{0, 0, 4, 16}, notSrcCopy, nullptr);
    EXPECT_EQ(picture(wide), (std::vector<std::string>{"################", "################", "################",
                                                       "################"}));
    p->copyBits(wide, shortMap, Rect{0, 0, 4, 16}, Rect{0, 0, 4, 16}, srcCopy, nullptr);
    EXPECT_EQ(block->bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Pattern, BytesArePaddedOrCutAndBitsWrapNegativeCoordinates)
{
    EXPECT_EQ(Pattern(Bytes{0xFF}).rows, (std::array<std::uint8_t, 8>{0xFF, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Pattern(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).rows, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The highest byte of the number becomes row 0, and within a row the top bit is the leftmost
    // pixel, so gray starts with 0xAA.
    EXPECT_EQ(Pattern::hex(0xAA55AA55AA55AA55ULL), qd.gray);
    EXPECT_EQ(qd.ltGray.rows[0], 0x88);
    EXPECT_EQ(qd.ltGray.rows[1], 0x22);
    EXPECT_EQ(qd.dkGray.rows[1], 0xDD);
    EXPECT_EQ(qd.black, Pattern::hex(~0ULL));
    EXPECT_EQ(qd.white, Pattern());
    EXPECT_TRUE(qd.gray.bit(0, 0));
    EXPECT_FALSE(qd.gray.bit(1, 0));
    EXPECT_FALSE(qd.gray.bit(0, 1));
    // Coordinates wrap modulo 8, so -1 means 7 both ways. Row 7 of gray is 0x55, whose last bit is
    // set.
    EXPECT_TRUE(qd.gray.bit(-1, -1));
    EXPECT_NE(std::hash<Pattern>{}(qd.gray), std::hash<Pattern>{}(qd.ltGray));
}

TEST(RGBColor, KeepsLow16BitsAndIsBlackBelowHalfLuminance)
{
    EXPECT_FALSE(RGBColor(32768, 32768, 32768).isBlack());
    EXPECT_TRUE(RGBColor(32767, 32767, 32767).isBlack());
    // 65541 is 65536 + 5, so just the 5 is left in the low 16 bits.
    EXPECT_EQ(RGBColor(65541, 0, 0).red, 5);
    EXPECT_TRUE(RGBColor().isBlack());
    EXPECT_FALSE(RGBColor::white.isBlack());
    EXPECT_TRUE(RGBColor(65535, 0, 0).isBlack());  // pure red is dark
    EXPECT_FALSE(RGBColor(0, 65535, 0).isBlack()); // pure green is light
}

TEST(Random, StepsTheSeedByTheParkMillerRule)
{
    // The seed steps to 16807 * seed mod 2^31 - 1, and the result is the seed's low 16 bits read
    // as a signed number. The third seed, 1622650073, has low bits 44249, which becomes 44249 -
    // 65536 = -21287.
    qd.randSeed = 1;
    const Int results[] = {16807, 15089, -21287, 3114, -18558};
    const Int seeds[] = {16807, 282475249, 1622650073, 984943658, 1144108930};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Random(), results[i]);
        EXPECT_EQ(qd.randSeed, seeds[i]);
    }
    for (Int seed : {Int{0}, Int{1}, Int{1} << 31}) {
        // A seed of 0 would stay 0 under the rule and is stepped as if it were 1. 2^31 leaves a
        // remainder of 1 when divided by 2^31 - 1, so the three seeds lead to the same next value.
        qd.randSeed = seed;
        Random();
        EXPECT_EQ(qd.randSeed, 16807) << seed;
    }
    // A seed whose successor has low bits 0x8000 yields 0: find one by stepping back from the target.
    // 16807 * s ≡ t (mod 2^31 - 1) with t = 0x8000 is solved by s = t * 16807^-1; its inverse is 1407677000.
    qd.randSeed = static_cast<Int>((0x8000ULL * 1407677000ULL) % 2147483647ULL);
    // As a signed 16-bit number 0x8000 would be -32768. Callers get 0 in its place, while the seed
    // itself keeps its value and the sequence goes on unchanged.
    EXPECT_EQ(Random(), 0);
    EXPECT_EQ(qd.randSeed, 0x8000);
}

// ---------------------------------------------------------------------------------------------------
// Ports and the rasterizer

TEST(GrafPort, NewPortHasTheClassicDefaults)
{
    GrafPort p(Rect{0, 0, 16, 16});
    EXPECT_EQ(p.portRect, (Rect{0, 0, 16, 16}));
    EXPECT_EQ(p.visRgn->region, Region(Rect{0, 0, 16, 16}));
    // The clip of a new port is the huge rectangle, so until a clip is set, drawing is limited by
    // the visible region and the bitmap.
    EXPECT_EQ(p.clipRgn->region, Region(Rect::huge()));
    EXPECT_EQ(p.pnSize, (Point{1, 1}));
    EXPECT_EQ(p.pnMode, patCopy);
    EXPECT_EQ(p.pnPat, qd.black);
    EXPECT_EQ(p.bkPat, qd.white);
    EXPECT_EQ(p.fillPat, qd.black);
    EXPECT_EQ(p.txMode, srcOr);
    EXPECT_EQ(p.txFont, 0);
    EXPECT_EQ(p.txSize, 0);
    EXPECT_EQ(p.fgColor, RGBColor::black);
    EXPECT_EQ(p.bkColor, RGBColor::white);
    EXPECT_FALSE(p.recording);
    EXPECT_EQ(p.penState(), PenState());
    GrafPort empty(BitMap{});
    EXPECT_TRUE(empty.visRgn->region == Region());
    // The current port before any SetPort is a private 1 by 1 port.
    ASSERT_TRUE(thePort);
    EXPECT_EQ(thePort->portBits.bounds, (Rect{0, 0, 1, 1}));
}

TEST(GrafPort, PaintAndEraseSetTheRowBytes)
{
    GrafPtr p = port(Rect{0, 0, 16, 16});
    EraseRect(Rect{0, 0, 10, 10});
    for (auto b : p->portBits.baseAddr->bytes) EXPECT_EQ(b, 0);
    PaintRect(Rect{0, 0, 10, 10});
    // Ten black pixels fill one byte and the top two bits of the next, which makes FF C0; the
    // remaining six bits of the row stay white.
    for (Int r = 0; r < 16; ++r) EXPECT_EQ(rowBytesOf(p->portBits, r), r < 10 ? (Bytes{0xFF, 0xC0}) : (Bytes{0, 0})) << r;
}

TEST(GrafPort, SpanEdgesAcrossWordBoundaries)
{
    // Spans that start and end inside bytes, on byte edges, and cross several 64-bit words.
    struct Case { Int left, right; };
    // The row of 208 pixels spans three 64-bit words and a quarter. The pairs put the edges within
    // a byte, on byte edges and on both sides of the word edges at 64 and 128.
    const Case cases[] = {{0, 1}, {3, 5}, {7, 9}, {8, 16}, {1, 63}, {0, 64}, {5, 140}, {60, 200}, {64, 128}, {63, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "-" + std::to_string(c.right));
        GrafPtr p = port(Rect{0, 0, 1, 208});
        FillRect(Rect{0, c.left, 1, c.right}, qd.black);
        const std::string row = picture(p->portBits)[0];
        for (Int h = 0; h < 208; ++h) EXPECT_EQ(row[static_cast<std::size_t>(h)] == '#', h >= c.left && h < c.right) << h;
        // After the inversion the span is white and the rest black. The or makes the span black
        // again and the clear empties it, so black must remain exactly outside the span.
        InvertRect(Rect{0, 0, 1, 208});
        PenMode(patOr);
        PaintRect(Rect{0, c.left, 1, c.right});
        PenMode(patBic);
        PaintRect(Rect{0, c.left, 1, c.right});
        const std::string after = picture(p->portBits)[0];
        for (Int h = 0; h < 208; ++h) EXPECT_EQ(after[static_cast<std::size_t>(h)] == '#', h < c.left || h >= c.right) << h;
    }
}

TEST(GrafPort, TransferModesReduceToTheirLowThreeBits)
{
    // A 8x1 strip, left half black; fill with gray row 0 (10101010) in each mode.
    struct Case { Int mode; const char* expect; };
    // The strip holds 11110000 and the pattern row is 10101010. Or gives 11111010, xor gives
    // 01011010 and clear gives 01010000. The modes ditherCopy and transparent come down to copy
    // and inverted copy because bits above the low three are ignored.
    const Case cases[] = {
        {srcCopy, "#.#.#.#."},    {patCopy, "#.#.#.#."},   {ditherCopy, "#.#.#.#."},  {srcOr, "#####.#."},
        {patOr, "#####.#."},      {srcXor, ".#.##.#."},     {patXor, ".#.##.#."},     {srcBic, ".#.#...."},
        {patBic, ".#.#...."},     {notSrcCopy, ".#.#.#.#"}, {notPatCopy, ".#.#.#.#"}, {transparent, ".#.#.#.#"},
        {notPatOr, "####.#.#"},   {notSrcOr, "####.#.#"},   {notPatXor, "#.#..#.#"},  {notSrcXor, "#.#..#.#"},
        {notPatBic, "#.#....."},  {notSrcBic, "#.#....."},  {16 + patXor, ".#.##.#."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GrafPtr p = port(Rect{0, 0, 1, 8});
        draw(p->portBits, {"####...."});
        p->fill(Region(Rect{0, 0, 1, 8}), qd.gray, c.mode);
        EXPECT_EQ(picture(p->portBits)[0], c.expect);
    }
}

TEST(GrafPort, ColoursReduceToBlackOrWhite)
{
    GrafPtr p = port(Rect{0, 0, 1, 8});
    // Foreground and background swap their usual roles here: painting with the black pattern now
    // leaves white pixels, and erasing leaves black ones.
    ForeColor(whiteColor);
    BackColor(blackColor);
    draw(p->portBits, {"........"});
    PaintRect(Rect{0, 0, 1, 4}); // black pattern in patCopy paints the (white) foreground
    EraseRect(Rect{0, 4, 1, 8}); // white pattern in patCopy paints the (black) background
    EXPECT_EQ(picture(p->portBits)[0], "....####");
    // Both colours white: copy writes white whatever the pattern.
    BackColor(whiteColor);
    FillRect(Rect{0, 0, 1, 8}, qd.gray);
    EXPECT_EQ(picture(p->portBits)[0], "........");
    // srcOr with a white foreground clears under the pattern; srcBic with a black background sets.
    draw(p->portBits, {"####...."});
    // The foreground is white, so the or clears pixels 0 and 2 of the strip, where the pattern is
    // black, and leaves pixels 1 and 3.
    p->fill(Region(Rect{0, 0, 1, 8}), qd.gray, srcOr);
    EXPECT_EQ(picture(p->portBits)[0], ".#.#....");
    RGBBackColor(RGBColor(0, 0, 0));
    // The clear mode writes the background under the pattern. With a black background it therefore
    // sets pixels 0, 2, 4 and 6, and together with 1 and 3 that makes "#####.#.".
    p->fill(Region(Rect{0, 0, 1, 8}), qd.gray, srcBic);
    EXPECT_EQ(picture(p->portBits)[0], "#####.#.");
    ForeColor(redColor);
    EXPECT_EQ(p->fgColor, RGBColor::black);
    BackColor(whiteColor);
    EXPECT_EQ(p->bkColor, RGBColor::white);
}

TEST(GrafPort, PatternIsAnchoredAtTheBitmapTopLeft)
{
    GrafPtr p = GrafPort::make(BitMap(Rect{-20, -30, -12, -22}));
    // The pattern starts at the bitmap's own corner, so the pixel at h -30, v -20 takes the
    // pattern's first bit although neither number is a multiple of 8 away from 0 in the usual way.
    p->fillShape(Region(Rect{-20, -30, -12, -22}), qd.gray);
    EXPECT_TRUE(p->portBits.get(-30, -20));
    EXPECT_FALSE(p->portBits.get(-29, -20));
    EXPECT_EQ(rowBytesOf(p->portBits, 0)[0], 0xAA);
    EXPECT_EQ(rowBytesOf(p->portBits, 1)[0], 0x55);
    // A fill starting mid-pattern still reads the pattern by bitmap position.
    GrafPtr q = GrafPort::make(BitMap(Rect{0, 3, 3, 19}));
    q->fillShape(Region(Rect{1, 5, 3, 19}), qd.ltGray);
    // The fill starts at h 5, which is column 2 of the bitmap, in row 1. That row of ltGray is
    // 0x22, black in columns 2 and 6, so the first filled pixel is black. Row 2 is 0x88, and its
    // column 0 lies left of the fill.
    EXPECT_EQ(picture(q->portBits), (std::vector<std::string>{"................", "..#...#...#...#.", "....#...#...#..."}));
}

TEST(GrafPort, ClippingByVisClipAndBounds)
{
    GrafPtr p = port(Rect{0, 0, 4, 8});
    ClipRect(Rect{0, 2, 4, 8});
    // The visible region allows v 1 to 3 and h 0 to 6, the clip h 2 to 8. What is left for the
    // oversized paint is v 1 to 3 and h 2 to 6.
    p->visRgn->region = Region(Rect{1, 0, 3, 6});
    PaintRect(Rect{-5, -5, 10, 10});
    EXPECT_EQ(picture(p->portBits), (std::vector<std::string>{"........", "..####..", "..####..", "........"}));
    // A complex visible region: a ring. Spans are cut to it.
    GrafPtr q = port(Rect{0, 0, 4, 8});
    q->visRgn->region = Region(Rect{0, 0, 4, 8}).subtracting(Region(Rect{1, 2, 3, 6}));
    ClipRect(Rect{0, 1, 4, 7});
    PaintRect(Rect{0, 0, 4, 8});
    EXPECT_EQ(picture(q->portBits), (std::vector<std::string>{".######.", ".#....#.", ".#....#.", ".######."}));
    // Complex vis, clip and shape at once.
    q->clipRgn->region = Region::oval(Rect{0, 0, 4, 8});
    EraseRect(Rect{0, 0, 4, 8});
    // The shape lacks columns 3 and 4, the visible ring lacks columns 2 to 5 in the middle rows
    // and the oval clip drops the corners. Row 0 thus keeps 1, 2, 5 and 6.
    PaintRgn(makeRgnHandle(Region(Rect{0, 0, 4, 8}).subtracting(Region(Rect{0, 3, 4, 5}))));
    EXPECT_EQ(picture(q->portBits), (std::vector<std::string>{".##..##.", "##....##", "##....##", ".##..##."}));
    // An empty clip stops drawing altogether, so the row checked below is unchanged.
    ClipRect(Rect{});
    PaintRect(Rect{0, 0, 4, 8});
    EXPECT_EQ(picture(q->portBits)[1], "##....##");
}

TEST(GrafPort, FillKernelsMatchThePixelDefinition)
{
    // Random bitmaps, regions (rectangles, holes, several spans per row, tall and short bands), patterns,
    // modes and colours, against the per-pixel rule.
    std::mt19937 rng(21);
    // Both ends are included, and hi must not be below lo, or the modulus would be wrong.
    auto pick = [&](Int lo, Int hi) { return lo + static_cast<Int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        const Int top = pick(-5, 5), left = pick(-20, 20);
        const Rect bounds{top, left, top + pick(1, 40), left + pick(1, 300)};
        GrafPtr p = GrafPort::make(BitMap(bounds));
        // The random bytes also fill the unused bits at the ends of the rows. Those are outside
        // the bounds and do not appear in the comparison.
        for (auto& b : p->portBits.baseAddr->bytes) b = static_cast<std::uint8_t>(rng());
        auto rndRect = [&] {
            // The rectangle may begin outside the bounds, run past them or be empty, so the
            // cutting of shapes is tested along with the filling.
            const Int t = pick(bounds.top - 3, bounds.bottom), l = pick(bounds.left - 20, bounds.right);
            return Rect{t, l, t + pick(0, 45), l + pick(0, 320)};
        };
        Region shape(rndRect());
        // Odd trials cut a hole and add a second rectangle, which gives rows with several spans.
        // The trial number also decides which trials get a visible region with holes, an oval
        // clip, the gray pattern or changed colours, so these features meet in varying
        // combinations.
        if (trial % 2) shape = shape.subtracting(Region(rndRect())).unionWith(Region(rndRect()));
        if (trial % 3 == 0) p->visRgn->region = Region(bounds).subtracting(Region(rndRect())).subtracting(Region(rndRect()));
        if (trial % 5 == 0) p->clipRgn->region = Region::oval(rndRect());
        Pattern pat;
        for (auto& r : pat.rows) r = static_cast<std::uint8_t>(rng());
        if (trial % 7 == 0) pat = qd.gray;
        const Int mode = pick(0, 15);
        const bool fgBlack = trial % 4 != 3, bkBlack = trial % 6 == 5;
        p->fgColor = fgBlack ? RGBColor::black : RGBColor::white;
        p->bkColor = bkBlack ? RGBColor::black : RGBColor::white;
        BitMap expect(bounds);
        // The starting pixels must be copied before the fill, because the or, xor and clear modes
        // depend on what was there.
        expect.baseAddr->bytes = p->portBits.baseAddr->bytes;
        const Region area = p->visRgn->region.intersection(p->clipRgn->region).intersection(bounds).intersection(shape);
        for (Int v = bounds.top; v < bounds.bottom; ++v)
            for (Int h = bounds.left; h < bounds.right; ++h) {
                if (!area.contains(h, v)) continue;
                // The bounds are subtracted because the pattern is anchored at the bitmap's corner
                // and not at coordinate 0.
                expect.set(h, v, transferBit(mode, pat.bit(h - bounds.left, v - bounds.top), expect.get(h, v), fgBlack, bkBlack));
            }
        p->fill(shape, pat, mode);
        ASSERT_EQ(picture(p->portBits), picture(expect)) << "mode " << mode << " shape " << shape.description();
    }
}

TEST(GrafPort, WholeRowFillsOfTallBlocksMatchThePixelDefinition)
{
    // Fills across whole rows cover one contiguous block, which is laid down by replicating the first
    // rows or by long aligned runs; every width, start row, length and mode must still give the rule.
    struct Case {
        Int width, top, bottom, mode;
        bool solid;
    };
    // The widths are multiples of 16, so the rows have no spare bytes between them. Start rows
    // such as 1, 3, 5 and 7 begin in the middle of the pattern's eight rows.
    const Case cases[] = {
        {16, 0, 400, patCopy, false}, {16, 3, 397, patCopy, false}, {48, 1, 300, patCopy, false},
        {64, 5, 262, patCopy, false}, {512, 0, 342, patCopy, false}, {512, 7, 333, patCopy, false},
        {512, 2, 30, patCopy, false}, {4096, 1, 20, patCopy, false}, {512, 0, 342, patXor, true},
        {512, 3, 341, patXor, true},  {48, 1, 300, patXor, true},    {16, 5, 395, patXor, true},
        {512, 1, 340, patOr, false},  {48, 3, 299, patXor, false},
    };
    std::mt19937 rng(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, rows " << c.top << "-" << c.bottom << " mode " << c.mode);
        const Rect bounds{0, 0, 400, c.width};
        GrafPtr p = GrafPort::make(BitMap(bounds));
        for (auto& b : p->portBits.baseAddr->bytes) b = static_cast<std::uint8_t>(rng());
        // A solid case keeps the black pattern, under which patXor simply inverts the whole block.
        Pattern pat = qd.black;
        if (!c.solid)
            for (auto& r : pat.rows) r = static_cast<std::uint8_t>(rng());
        BitMap expect(bounds);
        expect.baseAddr->bytes = p->portBits.baseAddr->bytes;
        // A new port's regions leave the whole bitmap open and the bounds start at 0, so this loop
        // needs neither a region test nor a pattern offset.
        for (Int v = c.top; v < c.bottom; ++v)
            for (Int h = 0; h < c.width; ++h)
                expect.set(h, v, transferBit(c.mode, pat.bit(h, v), expect.get(h, v), true, false));
        p->fill(Region(Rect{c.top, 0, c.bottom, c.width}), pat, c.mode);
        ASSERT_EQ(picture(p->portBits), picture(expect));
    }
}

TEST(GrafPort, ScreenWideFillsThroughCoveredWindowsMatchThePixelDefinition)
{
    // A window under others: bands whose spans reach across whole 64-byte rows take one masked vector
    // per row; any mode, pattern and band start must still give the rule.
    struct Case {
        Int mode;
        Rect under1, under2;
    };
    const Case cases[] = {
        {patCopy, Rect{40, 100, 200, 300}, Rect{150, 250, 330, 470}},
        {patXor, Rect{3, 1, 77, 9}, Rect{50, 500, 333, 511}},
        {patOr, Rect{13, 8, 99, 504}, Rect{120, 0, 121, 512}},
        {patBic, Rect{1, 30, 300, 31}, Rect{7, 200, 341, 330}},
        {notPatCopy, Rect{40, 100, 200, 300}, Rect{150, 250, 330, 470}},
    };
    std::mt19937 rng(13);
    const Rect bounds{0, 0, 342, 512};
    for (const Case& c : cases) {
        // The offset moves the rows against 64-byte boundaries, which the kernels align to.
        for (Int offset : {Int{0}, Int{1}, Int{16}, Int{63}}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " offset " << offset);
            // The 64 spare bytes make room for the largest offset: 63 + 64 * 342 = 21951, one less
            // than the block's 21952 bytes. There are thus bytes behind the last row to check as
            // well.
            GrafPtr p = GrafPort::make(BitMap(makeHandle(64 * 342 + 64), offset, 64, bounds));
            for (auto& b : p->portBits.baseAddr->bytes) b = static_cast<std::uint8_t>(rng());
            const Bytes before = p->portBits.baseAddr->bytes;
            // Taking two windows out of the visible region leaves rows of one, two or more spans,
            // many of which reach the full width on one side.
            p->visRgn->region = Region(bounds).subtracting(Region(c.under1)).subtracting(Region(c.under2));
            Pattern pat;
            for (auto& r : pat.rows) r = static_cast<std::uint8_t>(rng());
            BitMap expect(makeHandle(before), offset, 64, bounds);
            // The fill starts at row 2 and ends at row 340, so two rows at the top and two at the
            // bottom must keep their random pixels.
            for (Int v = 2; v < 340; ++v)
                for (Int h = 0; h < 512; ++h)
                    if (p->visRgn->region.contains(h, v))
                        expect.set(h, v, transferBit(c.mode, pat.bit(h, v), expect.get(h, v), true, false));
            p->fill(Region(Rect{2, 0, 340, 512}), pat, c.mode);
            ASSERT_EQ(picture(p->portBits), picture(expect));
            // Bytes outside the bitmap's rows are left alone.
            const Bytes& after = p->portBits.baseAddr->bytes;
            // The bytes in front of the first row and those behind the last must be the ones saved
            // before the fill, so a wide write that spills over either end is caught.
            EXPECT_TRUE(std::equal(after.begin(), after.begin() + offset, before.begin()));
            EXPECT_TRUE(std::equal(after.begin() + offset + 64 * 342, after.end(), before.begin() + offset + 64 * 342));
        }
    }
}

TEST(GrafPort, PenVisibilityGatesPaintOnly)
{
    GrafPtr p = port(Rect{0, 0, 1, 8});
    // Hiding is counted. Two calls take the level from 0 to -2, so a single ShowPen leaves it at
    // -1 and the second paint still draws nothing.
    HidePen();
    HidePen();
    PaintRect(Rect{0, 0, 1, 8});
    EXPECT_EQ(picture(p->portBits)[0], "........");
    // Inverting and erasing go ahead although the pen is hidden; the level matters just to calls
    // that paint with the pen.
    InvertRect(Rect{0, 0, 1, 2});
    EXPECT_EQ(picture(p->portBits)[0], "##......");
    EraseRect(Rect{0, 0, 1, 1});
    EXPECT_EQ(picture(p->portBits)[0], ".#......");
    ShowPen();
    PaintRect(Rect{0, 4, 1, 8});
    EXPECT_EQ(picture(p->portBits)[0], ".#......");
    ShowPen();
    ShowPen();
    // Two hides and three shows leave the level at 1, so it may rise above 0.
    EXPECT_EQ(p->pnVis, 1);
    PaintRect(Rect{0, 4, 1, 8});
    EXPECT_EQ(picture(p->portBits)[0], ".#..####");
}

TEST(GrafPort, ScreenGenerationMovesOncePerCallThatTouchesTheScreen)
{
    Screen& s = Screen::shared();
    GrafPtr off = port(Rect{0, 0, 16, 16});
    const Int g0 = s.generation();
    PaintRect(Rect{0, 0, 8, 8});
    EXPECT_EQ(s.generation(), g0);
    GrafPtr screen = GrafPort::make(qd.screenBits);
    SetPort(screen);
    PaintRect(Rect{0, 0, 100, 100});
    EXPECT_EQ(s.generation(), g0 + 1);
    PaintRect(Rect{10, 10, 10, 20});     // empty
    PaintRect(Rect{400, 600, 410, 700}); // outside the bounds
    EXPECT_EQ(s.generation(), g0 + 1);
    // Two separate rectangles in one region still count as one call, so the generation moves by
    // one.
    PaintRgn(makeRgnHandle(Region(Rect{0, 0, 5, 5}).unionWith(Region(Rect{50, 50, 60, 60}))));
    EXPECT_EQ(s.generation(), g0 + 2);
    // A copy of the screen's bitmap value draws into the screen too.
    BitMap alias = s.bits();
    // The bounds start at v -20, so local row 200 is row 220 of the screen, where the pixel is
    // looked for below.
    alias.bounds = Rect{-20, 0, 322, 512};
    GrafPtr window = GrafPort::make(alias);
    SetPort(window);
    InvertRect(Rect{200, 200, 201, 201});
    EXPECT_EQ(s.generation(), g0 + 3);
    EXPECT_TRUE(s.bits().get(200, 220));
    // Lines, frames and bit transfers count once each.
    MoveTo(0, 0);
    LineTo(30, 17);
    FrameRect(Rect{5, 5, 20, 20});
    CopyBits(off->portBits, alias, Rect{0, 0, 16, 16}, Rect{0, 0, 16, 16}, srcCopy, nullptr);
    CopyMask(off->portBits, off->portBits, alias, Rect{0, 0, 16, 16}, Rect{0, 0, 16, 16}, Rect{0, 0, 16, 16});
    // Four calls have drawn since the last check: the line, the frame and the two copies. MoveTo
    // does not draw and adds nothing.
    EXPECT_EQ(s.generation(), g0 + 7);
}

// ---------------------------------------------------------------------------------------------------
// Lines and outlines

TEST(Lines, BresenhamPathAndPenRectangles)
{
    struct Case { Point from; Point to; Point pen; std::vector<std::string> expect; };
    // Points are written v first. The fifth case is the first one's path with a 2 by 2 pen, which
    // hangs below and to the right of the path and so widens rows 0 to 2. A pen without height
    // draws nothing, yet the location still moves to the end.
    const std::vector<Case> cases = {
        {Point{0, 0}, Point{1, 3}, Point{1, 1}, {"##....", "..##..", "......", "......"}},
        {Point{0, 0}, Point{3, 1}, Point{1, 1}, {"#.....", "#.....", ".#....", ".#...."}},
        {Point{3, 5}, Point{0, 0}, Point{1, 1}, {"#.....", ".##...", "...##.", ".....#"}},
        {Point{1, 1}, Point{1, 1}, Point{1, 1}, {"......", ".#....", "......", "......"}},
        {Point{0, 0}, Point{1, 3}, Point{2, 2}, {"###...", "#####.", "..###.", "......"}},
        {Point{0, 0}, Point{0, 4}, Point{2, 1}, {"#####.", "#####.", "......", "......"}},
        {Point{0, 0}, Point{3, 3}, Point{0, 1}, {"......", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.description() + c.to.description());
        GrafPtr p = port(Rect{0, 0, 4, 6});
        MoveTo(c.from.h, c.from.v);
        PenSize(c.pen.h, c.pen.v);
        LineTo(c.to.h, c.to.v);
        EXPECT_EQ(picture(p->portBits), c.expect);
        EXPECT_EQ(p->pnLoc, c.to);
    }
}

TEST(Lines, ALineReachingFarPastThePortDrawsWhatALargerPortShowsThere)
{
    struct Case { Point from; Point to; Point pen; };
    const std::vector<Case> cases = {
        {Point{-40, -50}, Point{70, 60}, Point{1, 1}},
        {Point{70, 60}, Point{-40, -50}, Point{2, 3}},
        {Point{-30000, 5}, Point{30000, 3}, Point{1, 1}},
        {Point{12, -20}, Point{-9, 31}, Point{3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.description() + c.to.description());
        // Draws the same line in a port with the given bounds. Since it also makes that port
        // current, the two results are fetched one after the other and kept by pointer.
        auto drawOn = [&](const Rect& bounds) {
            GrafPtr p = port(bounds);
            MoveTo(c.from.h, c.from.v);
            PenSize(c.pen.h, c.pen.v);
            LineTo(c.to.h, c.to.v);
            return p;
        };
        const GrafPtr large = drawOn(Rect{-100, -100, 100, 100});
        const GrafPtr small = drawOn(Rect{0, 0, 12, 16});
        std::vector<std::string> expect;
        // The large port starts at -100, so column 0 is character 100 and row 0 is string 100.
        // Cutting out 16 columns here and 12 rows below gives the area of the small port.
        for (const std::string& row : picture(large->portBits)) expect.push_back(row.substr(100, 16));
        expect = std::vector<std::string>(expect.begin() + 100, expect.begin() + 112);
        EXPECT_EQ(picture(small->portBits), expect);
        EXPECT_EQ(small->pnLoc, c.to);
    }
}

TEST(Lines, VerticalLinesAndPenVisibilityAndRecording)
{
    GrafPtr p = port(Rect{0, 0, 10, 4});
    LineTo(0, 5);
    EXPECT_EQ(picture(p->portBits), (std::vector<std::string>{"#...", "#...", "#...", "#...", "#...", "#...", "....",
                                                              "....", "....", "...."}));
    EraseRect(p->portRect);
    MoveTo(0, 0);
    PenSize(2, 3);
    LineTo(0, 5);
    const auto pic = picture(p->portBits);
    // The pen is 3 high and hangs below the path, so a line down to row 5 also covers rows 6 and
    // 7.
    for (int r = 0; r < 10; ++r) EXPECT_EQ(pic[static_cast<std::size_t>(r)], r <= 7 ? "##.." : "....") << r;
    EraseRect(p->portRect);
    HidePen();
    // The relative line starts from row 5, column 0, and moves the pen to (7, 2) even though the
    // pen is hidden and draws nothing.
    Line(2, 2);
    EXPECT_EQ(p->pnLoc, (Point{7, 2}));
    ShowPen();
    OpenRgn();
    HidePen();
    LineTo(3, 9);
    EXPECT_EQ(p->pnLoc, (Point{9, 3}));
    // The assertion comes first because the next checks reach through the recording.
    ASSERT_TRUE(p->recording);
    ASSERT_EQ(p->recording->edges.size(), 1u);
    // The hidden pen does not keep the line out of the recording. The edge holds the line's two
    // ends, without the pen's size.
    EXPECT_EQ(p->recording->edges[0], std::make_pair(Point{7, 2}, Point{9, 3}));
    for (auto b : p->portBits.baseAddr->bytes) EXPECT_EQ(b, 0);
    // Negative pen sizes draw nothing.
    ShowPen();
    RgnHandle r = NewRgn();
    CloseRgn(r);
    // The region is closed before this step, so the line and frame would reach the bitmap if a
    // negative pen drew at all.
    PenSize(-2, -3);
    LineTo(0, 0);
    FrameRect(Rect{0, 0, 5, 4});
    for (auto b : p->portBits.baseAddr->bytes) EXPECT_EQ(b, 0);
}

TEST(Frames, BandsInsideTheShape)
{
    GrafPtr p = port(Rect{0, 0, 24, 32});
    FrameRect(Rect{10, 10, 20, 30});
    for (Int v = 0; v < 24; ++v)
        for (Int h = 0; h < 32; ++h) {
            const bool inRect = v >= 10 && v < 20 && h >= 10 && h < 30;
            // The rectangle excludes its bottom and right edges, so the last framed row is 19 and
            // the last framed column 29.
            const bool band = inRect && (v == 10 || v == 19 || h == 10 || h == 29);
            ASSERT_EQ(p->portBits.get(h, v), band) << h << "," << v;
        }
    EraseRect(p->portRect);
    PenSize(3, 2);
    FrameRect(Rect{10, 10, 20, 30});
    for (Int v = 10; v < 20; ++v)
        for (Int h = 10; h < 30; ++h) {
            // With a pen 3 wide and 2 high the bands lie inside the rectangle: rows 10, 11, 18 and
            // 19, and columns 10 to 12 and 27 to 29.
            const bool band = v <= 11 || v >= 18 || h <= 12 || h >= 27;
            ASSERT_EQ(p->portBits.get(h, v), band) << h << "," << v;
        }
}

TEST(Frames, ARectangleFramesAsItsRingPaintedUnderAnyClipModeAndPen)
{
    struct Case { Point pen; Int mode; };
    const Case cases[] = {{{1, 1}, patCopy}, {{3, 2}, patXor}, {{2, 5}, notPatOr}, {{6, 6}, patBic}, {{-1, 2}, patCopy}};
    const Rect r{3, 2, 17, 27};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pen.h * 100 + c.mode);
        auto drawn = [&](bool asRing) {
            GrafPtr p = port(Rect{0, 0, 20, 32});
            // Half of the port is black before the frame is drawn. In the modes that combine with
            // the old pixels, drawing a corner twice would therefore show as a difference from the
            // ring.
            PaintRect(Rect{0, 0, 10, 32}); // ink under the frame, for the modes that read it
            // A clip of two rectangles, so the frame is cut along a step.
            SetClip(makeRgnHandle(Region(Rect{0, 0, 12, 20}).unionWith(Region(Rect{5, 10, 20, 32}))));
            PenSize(c.pen.h, c.pen.v);
            PenPat(qd.gray);
            PenMode(c.mode);
            // The hole is the rectangle drawn in by the pen. A pen 2 high and 5 wide leaves v 5 to
            // 15 and h 7 to 22. A height of -1 with a width of 2 makes the hole taller than the
            // rectangle, so just the left and right bands remain.
            const Rect in{r.top + c.pen.v, r.left + c.pen.h, r.bottom - c.pen.v, r.right - c.pen.h};
            if (asRing) PaintRgn(makeRgnHandle(Region(r).subtracting(in.isEmpty() ? Region() : Region(in))));
            else FrameRect(r);
            return picture(p->portBits);
        };
        EXPECT_EQ(drawn(false), drawn(true));
    }
}

TEST(Frames, SmallShapesAndZeroPens)
{
    struct Case { const char* what; Point pen; std::vector<std::string> expect; };
    const std::vector<Case> cases = {
        {"2x2 pen fills a 4x4", Point{2, 2}, {"####", "####", "####", "####"}},
        {"width 0 keeps top and bottom", Point{1, 0}, {"####", "....", "....", "####"}},
        {"height 0 keeps left and right", Point{0, 1}, {"#..#", "#..#", "#..#", "#..#"}},
        {"0x0 pen draws nothing", Point{0, 0}, {"....", "....", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrafPtr p = port(Rect{0, 0, 4, 4});
        PenSize(c.pen.h, c.pen.v);
        FrameRect(Rect{0, 0, 4, 4});
        EXPECT_EQ(picture(p->portBits), c.expect);
    }
}

TEST(Frames, OvalsRoundRectsAndRegionsMatchTheirRectangleCases)
{
    GrafPtr a = port(Rect{0, 0, 12, 20});
    // Corners of size 0 are square, so this must equal the plain rectangle's frame, as must the
    // frame of a region that is one rectangle.
    FrameRoundRect(Rect{1, 1, 11, 19}, 0, 0);
    GrafPtr b = port(Rect{0, 0, 12, 20});
    FrameRect(Rect{1, 1, 11, 19});
    EXPECT_EQ(picture(a->portBits), picture(b->portBits));
    GrafPtr c = port(Rect{0, 0, 12, 20});
    FrameRgn(makeRgnHandle(Region(Rect{1, 1, 11, 19})));
    EXPECT_EQ(picture(c->portBits), picture(b->portBits));
    GrafPtr d = port(Rect{0, 0, 3, 8});
    FrameOval(Rect{1, 1, 2, 7});
    // The oval is one row high and a pen of 1 covers it entirely, so the frame is the full row.
    EXPECT_EQ(picture(d->portBits), (std::vector<std::string>{"........", ".######.", "........"}));
    GrafPtr e = port(Rect{0, 0, 8, 8});
    FrameOval(Rect{0, 0, 8, 8});
    EXPECT_EQ(picture(e->portBits), (std::vector<std::string>{"..####..", ".#....#.", "#......#", "#......#", "#......#",
                                                              "#......#", ".#....#.", "..####.."}));
    // An L-shaped region's outline.
    GrafPtr f = port(Rect{0, 0, 4, 6});
    FrameRgn(makeRgnHandle(Region(Rect{0, 0, 4, 3}).unionWith(Region(Rect{2, 0, 4, 6}))));
    // The pixel in row 2, column 2 stays white although its upper right neighbour is outside the
    // region. The outline takes in pixels whose direct neighbours above, below, left or right are
    // outside.
    EXPECT_EQ(picture(f->portBits), (std::vector<std::string>{"###...", "#.#...", "#..###", "######"}));
}

TEST(Frames, RecordingCollectsTheOuterShape)
{
    GrafPtr p = port(Rect{0, 0, 20, 20});
    RgnHandle r = NewRgn();
    OpenRgn();
    FrameRect(Rect{2, 3, 10, 12});
    CloseRgn(r);
    // While a region is open, a frame adds the whole rectangle to it and not the band that the pen
    // would draw.
    EXPECT_EQ(r->region, Region(Rect{2, 3, 10, 12}));
    OpenRgn();
    PaintRect(Rect{2, 3, 10, 12});
    // Recorded shapes combine by xor, so the same rectangle a second time cancels the first and
    // the region closes empty.
    PaintRect(Rect{2, 3, 10, 12});
    CloseRgn(r);
    EXPECT_EQ(r->region, Region());
    OpenRgn();
    CloseRgn(r);
    EXPECT_EQ(r->region, Region());
    OpenRgn();
    FrameRect(Rect{});
    // The hidden pen does not stop the recording, so the painted rectangle is the one shape in the
    // region; the empty frame before it adds nothing.
    HidePen();
    PaintRect(Rect{0, 0, 2, 2});
    CloseRgn(r);
    EXPECT_EQ(r->region, Region(Rect{0, 0, 2, 2}));
    // The pen was showing for the first figures, so the blank bitmap proves that recording itself
    // keeps shapes off the pixels.
    for (auto b : p->portBits.baseAddr->bytes) EXPECT_EQ(b, 0);
}

TEST(Frames, ClosedFigureOfLinesBecomesItsInterior)
{
    GrafPtr p = port(Rect{0, 0, 20, 20});
    RgnHandle r = NewRgn();
    OpenRgn();
    // The lines go down the left side to v 10, across to h 10 and back along the diagonal, which
    // closes the triangle. Row y covers h 0 to y + 1.
    MoveTo(0, 0);
    LineTo(0, 10);
    LineTo(10, 10);
    LineTo(0, 0);
    PaintRect(Rect{0, 0, 2, 2}); // xored with the triangle
    CloseRgn(r);
    for (Int y = 0; y < 10; ++y) {
        SCOPED_TRACE(y);
        std::vector<Int> expect = {0, y + 1};
        // The 2 by 2 square is xored with the triangle. In row 0 the triangle has one pixel and
        // the square two, which leaves pixel 1; in row 1 both cover 0 to 2 and cancel out.
        if (y == 0) expect = {1, 2};
        if (y == 1) expect = {};
        EXPECT_EQ(r->region.spans(y).toVector(), expect);
    }
    // A CloseRgn on another port finds nothing; the first port keeps recording.
    OpenRgn();
    // The recording belongs to the port and not to the drawing state as a whole. With another port
    // current, CloseRgn empties the handle it is given and leaves the first port's figure open.
    GrafPtr other = port(Rect{0, 0, 4, 4});
    CloseRgn(r);
    EXPECT_EQ(r->region, Region());
    EXPECT_TRUE(p->recording);
}

// ---------------------------------------------------------------------------------------------------
// Bit transfer

namespace {

// The per-pixel definition of an unmasked copy into a bitmap that is not the port's own.
void referenceCopyBits(const BitMap& src, BitMap& dst, const Rect& sr, const Rect& dr, Int mode, bool fgBlack, bool bkBlack,
                       const Region* mask = nullptr)
{
    // An empty source or destination copies nothing. Returning here also keeps the divisions below
    // from dividing by zero.
    if (sr.isEmpty() || dr.isEmpty()) return;
    // Cutting to the destination's bounds does not move the source: its position is still worked
    // out from the uncut rectangle, so the visible part shows the right pixels.
    const Rect D = dr.intersection(dst.bounds);
    for (Int v = D.top; v < D.bottom; ++v)
        for (Int h = D.left; h < D.right; ++h) {
            if (mask && !mask->contains(h, v)) continue;
            Int sv = sr.top + (v - dr.top), sh = sr.left + (h - dr.left);
            if (sr.height() != dr.height() || sr.width() != dr.width()) {
                // The division rounds down, as v is not above dr.top here. Stretching 2 rows over
                // 4, destination row 3 reads source row 3 * 2 / 4 = 1.
                sv = sr.top + ((v - dr.top) * sr.height()) / dr.height();
                sh = sr.left + ((h - dr.left) * sr.width()) / dr.width();
            }
            // The source is read while the destination is being written, so the two must not share
            // a block. Source positions outside the bitmap read as white.
            dst.set(h, v, transferBit(mode, src.get(sh, sv), dst.get(h, v), fgBlack, bkBlack));
        }
}

BitMap randomBitmap(std::mt19937& rng, const Rect& bounds)
{
    BitMap bm(bounds);
    for (auto& b : bm.baseAddr->bytes) b = static_cast<std::uint8_t>(rng());
    return bm;
}

} // namespace

TEST(CopyBits, WordPathsMatchThePixelDefinition)
{
    std::mt19937 rng(7);
    auto pick = [&](Int lo, Int hi) { return lo + static_cast<Int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    for (int trial = 0; trial < 600; ++trial) {
        SCOPED_TRACE(trial);
        // Used just for its top-left corner; the size comes in the next line. Corners away from 0
        // make source and destination start at different bit positions within a byte.
        const Rect sb = Rect::ltrb(pick(-9, 9), pick(-3, 3), 0, 0);
        const Rect srcBounds = Rect{sb.top, sb.left, sb.top + pick(1, 20), sb.left + pick(1, 200)};
        const Rect dstBounds = Rect{pick(-3, 3), pick(-9, 9), 0, 0};
        const Rect db{dstBounds.top, dstBounds.left, dstBounds.top + pick(1, 20), dstBounds.left + pick(1, 200)};
        BitMap src = randomBitmap(rng, srcBounds);
        BitMap dst = randomBitmap(rng, db);
        BitMap expect(db);
        expect.baseAddr->bytes = dst.baseAddr->bytes;
        // The source rectangle may start up to 3 rows above and 10 columns left of the bitmap and
        // may reach past its far edges, so reading white outside is part of the comparison.
        const Rect sr{pick(srcBounds.top - 3, srcBounds.bottom), pick(srcBounds.left - 10, srcBounds.right), 0, 0};
        Rect srcRect{sr.top, sr.left, sr.top + pick(0, 22), sr.left + pick(0, 210)};
        Rect dstRect{pick(db.top - 3, db.bottom), pick(db.left - 10, db.right), 0, 0};
        // One trial in four takes a destination size of its own, which forces scaling. The others
        // copy the source size, though it may be zero.
        const bool scale = trial % 4 == 0;
        dstRect.bottom = dstRect.top + (scale ? pick(0, 22) : srcRect.height());
        dstRect.right = dstRect.left + (scale ? pick(0, 210) : srcRect.width());
        const Int mode = pick(0, 15);
        // The port is a 1 by 1 bitmap unrelated to `dst`, so its regions do not cut the copy, and
        // what it contributes is its colours.
        GrafPtr p = GrafPort::make(Rect{0, 0, 1, 1});
        const bool fgBlack = trial % 3 != 2, bkBlack = trial % 5 == 4;
        p->fgColor = fgBlack ? RGBColor::black : RGBColor::white;
        p->bkColor = bkBlack ? RGBColor::black : RGBColor::white;
        // Some copies go through a mask region with holes, so the banded paths run too.
        std::optional<Region> mask;
        if (trial % 5 == 1) {
            const Rect m{pick(db.top, db.bottom), pick(db.left, db.right), 0, 0};
            mask = Region(db).subtracting(Region(Rect{m.top, m.left, m.top + pick(0, 10), m.left + pick(0, 90)}));
        }
        p->copyBits(src, dst, srcRect, dstRect, mode, mask ? &*mask : nullptr);
        referenceCopyBits(src, expect, srcRect, dstRect, mode, fgBlack, bkBlack, mask ? &*mask : nullptr);
        ASSERT_EQ(picture(dst), picture(expect)) << "mode " << mode << " src " << srcRect.description() << " dst "
                                                 << dstRect.description() << " bounds " << srcBounds.description() << db.description();
    }
}

TEST(CopyBits, ShiftedCopiesToTheRowEndMatchThePixelDefinition)
{
    // Spans that run to the end of every row of same-width bitmaps: the rows are streamed as one run,
    // long runs from an aligned address.
    std::mt19937 rng(9);
    const Rect sizes[] = {Rect{0, 0, 6, 128}, Rect{0, 0, 9, 512}, Rect{0, 0, 5, 40}};
    // The shifts mix whole bytes (8), whole words (64), a word and 3 bits (67) and a move to the
    // left (-5). On the bitmap 40 wide, 64 and 67 push the copy right off the edge, so nothing may
    // change.
    for (const Rect& bounds : sizes)
        for (Int shift : {Int{0}, Int{1}, Int{3}, Int{7}, Int{8}, Int{13}, Int{-5}, Int{64}, Int{67}})
            for (Int mode : {srcCopy, srcOr, srcXor, notSrcBic}) {
                SCOPED_TRACE(bounds.description() + " " + std::to_string(shift) + " mode " + std::to_string(mode));
                BitMap src = randomBitmap(rng, bounds), dst = randomBitmap(rng, bounds);
                BitMap expect(bounds);
                expect.baseAddr->bytes = dst.baseAddr->bytes;
                GrafPtr p = GrafPort::make(Rect{0, 0, 1, 1});
                p->copyBits(src, dst, bounds, bounds.offsetBy(shift, 0), mode, nullptr);
                referenceCopyBits(src, expect, bounds, bounds.offsetBy(shift, 0), mode, true, false);
                ASSERT_EQ(picture(dst), picture(expect));
            }
}

TEST(CopyBits, SameBitmapOverlapReadsSnapshot)
{
    GrafPtr p = port(Rect{0, 0, 2, 16});
    draw(p->portBits, {"##.#..####......", ".#.#.#.#.#.#.#.#"});
    // Source and destination overlap by 8 columns. A copy from left to right that read its own
    // output would repeat the first two pixels along the row, so the source has to be read as it
    // was before.
    CopyBits(p->portBits, p->portBits, Rect{0, 0, 2, 10}, Rect{0, 2, 2, 12}, srcCopy, nullptr);
    EXPECT_EQ(picture(p->portBits), (std::vector<std::string>{"####.#..####....", ".#.#.#.#.#.#.#.#"}));
    // The same move in the other direction restores the first row. Row 1 alternates, so a shift by
    // 2 leaves it looking the same.
    CopyBits(p->portBits, p->portBits, Rect{0, 2, 2, 16}, Rect{0, 0, 2, 14}, srcCopy, nullptr);
    EXPECT_EQ(picture(p->portBits), (std::vector<std::string>{"##.#..####......", ".#.#.#.#.#.#.#.#"}));
    // Vertical overlap upward and downward.
    CopyBits(p->portBits, p->portBits, Rect{0, 0, 1, 16}, Rect{1, 0, 2, 16}, srcCopy, nullptr);
    EXPECT_EQ(picture(p->portBits)[1], "##.#..####......");
}

TEST(CopyBits, ScalingIsNearestNeighbourByTruncation)
{
    GrafPtr p = port(Rect{0, 0, 1, 1});
    BitMap src(Rect{0, 0, 2, 8});
    draw(src, {"#..#.##.", ".#......"});
    BitMap dst(Rect{0, 0, 4, 16});
    CopyBits(src, dst, Rect{0, 0, 1, 4}, Rect{0, 0, 1, 8}, srcCopy, nullptr);
    // Going from 4 pixels to 8, destination x reads source x * 4 / 8, so each source pixel appears
    // twice.
    EXPECT_EQ(picture(dst)[0], "##....##........");
    CopyBits(src, dst, Rect{0, 0, 1, 8}, Rect{1, 0, 2, 4}, srcCopy, nullptr);
    // Going from 8 pixels to 4, the columns read are 0, 2, 4 and 6. The black pixels at 3 and 5
    // are dropped and not merged into their neighbours.
    EXPECT_EQ(picture(dst)[1], "#..#............");
    BitMap big(Rect{0, 0, 4, 4});
    CopyBits(src, big, Rect{0, 0, 2, 2}, Rect{0, 0, 4, 4}, srcCopy, nullptr);
    EXPECT_EQ(picture(big), (std::vector<std::string>{"##..", "##..", "..##", "..##"}));
}

TEST(CopyBits, SourceOutsideItsBitmapIsWhite)
{
    GrafPtr p = port(Rect{0, 0, 1, 1});
    BitMap src(Rect{0, 0, 1, 4});
    draw(src, {"####"});
    BitMap dst(Rect{0, 0, 1, 8});
    draw(dst, {"########"});
    CopyBits(src, dst, Rect{0, 0, 1, 8}, Rect{0, 0, 1, 8}, srcCopy, nullptr);
    EXPECT_EQ(picture(dst)[0], "####....");
    draw(dst, {"........"});
    CopyBits(src, dst, Rect{0, -2, 1, 6}, Rect{0, 0, 1, 8}, srcOr, nullptr);
    EXPECT_EQ(picture(dst)[0], "..####..");
    // The white outside the source is inverted along with the rest, so it sets the two pixels at
    // either end. The middle four were black already.
    CopyBits(src, dst, Rect{0, -2, 1, 6}, Rect{0, 0, 1, 8}, notSrcOr, nullptr);
    EXPECT_EQ(picture(dst)[0], "########");
    // A bitmap with bounds but no block reads as white throughout, so copying from it clears the
    // destination.
    BitMap none;
    none.bounds = Rect{0, 0, 1, 8};
    CopyBits(none, dst, Rect{0, 0, 1, 8}, Rect{0, 0, 1, 8}, srcCopy, nullptr);
    EXPECT_EQ(picture(dst)[0], "........");
}

TEST(CopyBits, PortRegionsClipOnlyThePortsOwnBitmapAndMaskRegionsCut)
{
    GrafPtr p = port(Rect{0, 0, 1, 8});
    ClipRect(Rect{0, 0, 1, 4});
    BitMap src(Rect{0, 0, 1, 8});
    draw(src, {"########"});
    CopyBits(src, p->portBits, Rect{0, 0, 1, 8}, Rect{0, 0, 1, 8}, srcCopy, nullptr);
    EXPECT_EQ(picture(p->portBits)[0], "####....");
    // This bitmap shares the port's block but has other bounds, so it does not count as the port's
    // own. The port's clip is not applied and the copy reaches all 8 pixels.
    BitMap other = p->portBits;
    other.bounds = Rect{0, 0, 1, 16};
    CopyBits(src, other, Rect{0, 0, 1, 8}, Rect{0, 0, 1, 8}, srcCopy, nullptr);
    EXPECT_EQ(picture(p->portBits)[0], "########");
    EraseRect(Rect{0, 0, 1, 8}); // clipped to 0-3
    ClipRect(Rect::huge());
    RgnHandle mask = makeRgnHandle(Region(Rect{0, 0, 1, 2}).unionWith(Region(Rect{0, 6, 1, 7})));
    BitMap dst(Rect{0, 0, 1, 8});
    CopyBits(src, dst, Rect{0, 0, 1, 8}, Rect{0, 0, 1, 8}, srcCopy, mask);
    EXPECT_EQ(picture(dst)[0], "##....#.");
    // The mask region below lies in row 5 and the destination in row 0, so nothing is written and
    // the screen generation must stay where it is.
    const Int g = Screen::shared().generation();
    CopyBits(src, qd.screenBits, Rect{0, 0, 1, 8}, Rect{0, 0, 1, 8}, srcCopy, makeRgnHandle(Region(Rect{5, 5, 6, 6})));
    EXPECT_EQ(Screen::shared().generation(), g);
}

TEST(CopyBits, BlitsToScreenBitsAreClippedByTheScreenOnly)
{
    // A window-like port on the screen with a small visible region does not clip qd.screenBits.
    BitMap windowBits = qd.screenBits;
    // The bounds put local (0, 0) at screen position (40, 40), as for a window placed there.
    windowBits.bounds = Rect{-40, -40, 302, 472};
    GrafPtr w = GrafPort::make(windowBits);
    w->visRgn->region = Region(Rect{0, 0, 10, 10});
    SetPort(w);
    BitMap src(Rect{0, 0, 4, 64});
    for (auto& b : src.baseAddr->bytes) b = 0xFF;
    CopyBits(src, qd.screenBits, Rect{0, 0, 4, 64}, Rect{40, 40, 44, 104}, srcCopy, nullptr);
    EXPECT_TRUE(qd.screenBits.get(103, 43));
    // The destination runs past the right and bottom edges of the screen. The part inside is still
    // drawn, up to the last pixel at 511, 341.
    CopyBits(src, qd.screenBits, Rect{0, 0, 4, 64}, Rect{340, 500, 344, 564}, srcCopy, nullptr);
    EXPECT_TRUE(qd.screenBits.get(511, 341));
    // Into the port's own bitmap the same copy is cut by the visible region.
    CopyBits(src, w->portBits, Rect{0, 0, 4, 64}, Rect{0, 0, 4, 64}, notSrcCopy, nullptr);
    EXPECT_FALSE(qd.screenBits.get(40, 40));
    EXPECT_FALSE(qd.screenBits.get(49, 43));
    EXPECT_TRUE(qd.screenBits.get(50, 40));
}

TEST(CopyMask, CopiesSourceBitsWhereTheMaskIsBlack)
{
    GrafPtr p = port(Rect{0, 0, 1, 1});
    p->fgColor = RGBColor::white; // colours play no part
    BitMap src(Rect{0, 0, 1, 12});
    draw(src, {"#.#.##..#.#."});
    BitMap mask(Rect{0, 0, 1, 12});
    BitMap dst(Rect{0, 0, 1, 12});
    draw(dst, {"..##..##..##"});
    // The mask is still blank here, so the destination must come through unchanged.
    CopyMask(src, mask, dst, Rect{0, 0, 1, 12}, Rect{0, 0, 1, 12}, Rect{0, 0, 1, 12});
    EXPECT_EQ(picture(dst)[0], "..##..##..##");
    draw(mask, {"############"});
    CopyMask(src, mask, dst, Rect{0, 0, 1, 12}, Rect{0, 0, 1, 12}, Rect{0, 0, 1, 12});
    EXPECT_EQ(picture(dst)[0], "#.#.##..#.#.");
    draw(mask, {"######......"});
    draw(dst, {"............"});
    // Only the top-left corners of the source and mask rectangles count; the mask is cut at its bitmap.
    CopyMask(src, mask, dst, Rect{0, 2, 1, 3}, Rect{0, 2, 0, 2}, Rect{0, 0, 1, 12});
    // Both source and mask are read from column 2 on. The mask has 4 black pixels left there, so
    // source columns 2 to 5, "#.##", are copied. The destination rectangle sets the size; the
    // one-pixel source rectangle and the empty mask rectangle do not limit it.
    EXPECT_EQ(picture(dst)[0], "#.##........");
}

TEST(CopyMask, OverlapInOneBlockReadsFromASnapshot)
{
    // Wide enough for several words, so a copy that read back its own writes would show it.
    std::mt19937 rng(3);
    std::string orig;
    for (int i = 0; i < 200; ++i) orig += (rng() & 1) ? '#' : '.';
    GrafPtr p = port(Rect{0, 0, 1, 200});
    BitMap mask(Rect{0, 0, 1, 200});
    draw(mask, {std::string(200, '#')});
    draw(p->portBits, {orig});
    CopyMask(p->portBits, mask, p->portBits, Rect{0, 0, 1, 199}, Rect{0, 0, 1, 199}, Rect{0, 1, 1, 200});
    // Pixel 0 lies outside the destination and keeps its value; the others hold their left
    // neighbour's original value.
    std::string expect = orig.substr(0, 1) + orig.substr(0, 199);
    EXPECT_EQ(picture(p->portBits)[0], expect);
    // The mask in the destination block is read as it was too.
    draw(p->portBits, {orig});
    CopyMask(p->portBits, p->portBits, p->portBits, Rect{0, 0, 1, 199}, Rect{0, 0, 1, 199}, Rect{0, 1, 1, 200});
    expect = orig;
    // Source and mask are the same pixels, so black is copied where the left neighbour was black
    // and the other pixels keep what they had. White is not copied at all.
    for (std::size_t x = 1; x < 200; ++x)
        if (orig[x - 1] == '#') expect[x] = '#';
    EXPECT_EQ(picture(p->portBits)[0], expect);
}

TEST(ScrollRect, MovesPixelsAndErasesTheUncoveredPart)
{
    GrafPtr p = port(Rect{0, 0, 10, 10});
    for (Int v = 0; v < 10; ++v) p->portBits.set(v, v, true);
    RgnHandle upd = NewRgn();
    // The arguments are the horizontal and then the vertical distance. Moving down by 3 leaves
    // rows 0 to 2 uncovered, and those are both erased and returned as the update region.
    ScrollRect(Rect{0, 0, 10, 10}, 0, 3, upd);
    EXPECT_EQ(upd->region, Region(Rect{0, 0, 3, 10}));
    for (Int v = 0; v < 10; ++v)
        for (Int h = 0; h < 10; ++h) ASSERT_EQ(p->portBits.get(h, v), v >= 3 && h == v - 3) << h << "," << v;
    BackPat(qd.black);
    // A distance larger than the rectangle leaves no pixels to move. The whole rectangle is
    // uncovered and is filled with the background pattern, here black.
    ScrollRect(Rect{0, 0, 10, 10}, 20, 0, upd);
    EXPECT_EQ(upd->region, Region(Rect{0, 0, 10, 10}));
    EXPECT_EQ(picture(p->portBits)[5], "##########");
    BackPat(qd.white);
    EraseRect(p->portRect);
    p->portBits.set(5, 5, true);
    // The pixel at (5, 5) goes 2 to the left and 1 down, to h 3, v 6. The update region may be
    // null when the caller does not need it.
    ScrollRect(Rect{2, 2, 8, 8}, -2, 1, nullptr);
    EXPECT_TRUE(p->portBits.get(3, 6));
    EXPECT_FALSE(p->portBits.get(5, 5));
    p->visRgn->region = Region(Rect{0, 0, 2, 2});
    const Int g = Screen::shared().generation();
    // The rectangle lies outside the visible region, so there is nothing to move or erase, and the
    // region left over from the earlier call is emptied.
    ScrollRect(Rect{5, 5, 8, 8}, 1, 1, upd);
    EXPECT_EQ(upd->region, Region());
    EXPECT_EQ(Screen::shared().generation(), g);
}

TEST(CalcMask, SilhouetteWithEnclosedHolesFilled)
{
    struct Case { const char* what; std::vector<std::string> src; std::vector<std::string> expect; };
    // White that can be reached from the edge through side neighbours stays out of the mask. The
    // gap in the top row lets it into the ring, while the single pixel in the last case touches
    // the outside white just diagonally and is filled.
    const std::vector<Case> cases = {
        {"ring", {"#####", "#...#", "#...#", "#...#", "#####"}, {"#####", "#####", "#####", "#####", "#####"}},
        {"gap", {"##.##", "#...#", "#...#", "#...#", "#####"}, {"##.##", "#...#", "#...#", "#...#", "#####"}},
        {"white", {".....", ".....", ".....", ".....", "....."}, {".....", ".....", ".....", ".....", "....."}},
        {"diagonal leak", {".#...", "#.#..", ".#...", ".....", "....."}, {".#...", "###..", ".#...", ".....", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitMap src(Rect{0, 0, 5, 5});
        draw(src, c.src);
        BitMap dst(Rect{3, 3, 8, 8});
        // The destination rectangle is far outside the bitmap, yet the mask appears, starting at
        // the corner of the destination's bounds.
        CalcMask(src, dst, Rect{0, 0, 5, 5}, Rect{100, 100, 105, 105});
        EXPECT_EQ(picture(dst), c.expect);
    }
    // The mask is laid at the destination's top-left whatever dstRect says, and cut to its bounds.
    BitMap src(Rect{0, 0, 5, 5});
    draw(src, cases[0].src);
    BitMap dst(Rect{0, 0, 3, 8});
    CalcMask(src, dst, Rect{0, 0, 5, 5}, Rect{1, 1, 2, 2});
    EXPECT_EQ(picture(dst), (std::vector<std::string>{"#####...", "#####...", "#####..."}));
}

// ---------------------------------------------------------------------------------------------------
// Classic calls

TEST(ClassicCalls, SetOriginMovesPortRectBoundsAndVisButNotClipOrPen)
{
    GrafPtr p = port(Rect{0, 0, 100, 200});
    ClipRect(Rect{0, 0, 50, 50});
    MoveTo(5, 6);
    SetOrigin(0, 0);
    EXPECT_EQ(p->portRect, (Rect{0, 0, 100, 200}));
    // The new origin is given as h, then v. Port rectangle, bitmap bounds and visible region move
    // together, so the same pixels stay visible under new names, while the clip and the pen keep
    // their old numbers.
    SetOrigin(10, 20);
    EXPECT_EQ(p->portRect, (Rect{20, 10, 120, 210}));
    EXPECT_EQ(p->portBits.bounds, (Rect{20, 10, 120, 210}));
    EXPECT_EQ(p->visRgn->region, Region(Rect{20, 10, 120, 210}));
    EXPECT_EQ(p->clipRgn->region, Region(Rect{0, 0, 50, 50}));
    EXPECT_EQ(p->pnLoc, (Point{6, 5}));
    // Nothing moves on the bitmap: local (10, 20) is the first pixel now.
    PaintRect(Rect{20, 10, 21, 11});
    EXPECT_EQ(p->portBits.baseAddr->bytes[0], 0x80);
    Point pt{20, 10};
    // Subtracts the top left of the bitmap's bounds, so the new origin (20, 10) becomes (0, 0);
    // GlobalToLocal adds it back.
    LocalToGlobal(pt);
    EXPECT_EQ(pt, (Point{0, 0}));
    GlobalToLocal(pt);
    EXPECT_EQ(pt, (Point{20, 10}));
    // The size is given as width, then height, and the top-left corner stays: 20 + 40 = 60 for the
    // bottom and 10 + 30 = 40 for the right.
    PortSize(30, 40);
    EXPECT_EQ(p->portRect, (Rect{20, 10, 60, 40}));
}

TEST(ClassicCalls, PenStateClipAndColours)
{
    GrafPtr p = port(Rect{0, 0, 10, 10});
    PenSize(3, 4);
    PenMode(patXor);
    PenPat(qd.gray);
    MoveTo(2, 3);
    Move(1, 1);
    PenState s;
    GetPenState(s);
    EXPECT_EQ(s.pnLoc, (Point{4, 3}));
    EXPECT_EQ(s.pnSize, (Point{4, 3}));
    EXPECT_EQ(s.pnMode, patXor);
    EXPECT_EQ(s.pnPat, qd.gray);
    // Size, mode and pattern go back to their defaults, but the pen stays where it is.
    PenNormal();
    EXPECT_EQ(p->penState(), (PenState{Point{4, 3}, Point{1, 1}, patCopy, qd.black}));
    SetPenState(s);
    EXPECT_EQ(p->penState(), s);
    Point pen;
    GetPen(pen);
    EXPECT_EQ(pen, (Point{4, 3}));
    RgnHandle r = makeRgnHandle(Region(Rect{1, 1, 5, 5}));
    SetClip(r);
    // SetClip copies the region, so emptying the caller's handle afterwards does not touch the
    // port's clip.
    r->region = Region();
    EXPECT_EQ(p->clipRgn->region, Region(Rect{1, 1, 5, 5}));
    RgnHandle got = NewRgn();
    GetClip(got);
    EXPECT_EQ(got->region, Region(Rect{1, 1, 5, 5}));
    ClipRect(Rect{5, 5, 5, 9});
    EXPECT_EQ(p->clipRgn->region, Region());
    RGBColor c;
    RGBForeColor(RGBColor(100, 200, 300));
    GetForeColor(c);
    EXPECT_EQ(c, RGBColor(100, 200, 300));
    // Red set as a background by this call is stored as white, whereas ForeColor stores the same
    // red as black. RGBForeColor above keeps its exact values.
    BackColor(redColor);
    GetBackColor(c);
    EXPECT_EQ(c, RGBColor::white);
    GrafPtr got2;
    GetPort(got2);
    EXPECT_EQ(got2, p);
    BitMap other(Rect{0, 0, 4, 4});
    // The port takes over the other bitmap's block, not a copy of its bytes, and its port
    // rectangle does not follow the new bounds.
    SetPortBits(other);
    EXPECT_EQ(p->portBits.baseAddr, other.baseAddr);
    EXPECT_EQ(p->portRect, (Rect{0, 0, 10, 10}));
}

TEST(ClassicCalls, ShapeFamiliesDrawTheirRegions)
{
    GrafPtr p = port(Rect{0, 0, 8, 8});
    PaintOval(Rect{0, 0, 8, 8});
    const auto oval = picture(p->portBits);
    EXPECT_EQ(oval[0], "..####..");
    EXPECT_EQ(oval[3], "########");
    InverRect(Rect{0, 0, 8, 8});
    EXPECT_EQ(picture(p->portBits)[0], "##....##");
    // The earlier inversion left the oval white on black, so inverting the oval again makes the
    // whole square black.
    InvertOval(Rect{0, 0, 8, 8});
    EXPECT_EQ(picture(p->portBits)[0], "########");
    EraseOval(Rect{0, 0, 8, 8});
    EXPECT_EQ(picture(p->portBits)[1], "#......#");
    EraseRect(Rect{0, 0, 8, 8});
    FillRoundRect(Rect{0, 0, 8, 8}, 6, 6, qd.black);
    EXPECT_EQ(picture(p->portBits)[0], ".######.");
    EraseRoundRect(Rect{0, 0, 8, 8}, 6, 6);
    PaintRoundRect(Rect{0, 0, 4, 8}, 0, 0);
    // Two inversions in a row cancel out, so the painted upper half is as it was. The white oval
    // that follows covers just the lower half, and row 3 stays black.
    InverRoundRect(Rect{0, 0, 4, 8}, 0, 0);
    InvertRoundRect(Rect{0, 0, 4, 8}, 0, 0);
    FillOval(Rect{4, 0, 8, 8}, qd.white);
    EXPECT_EQ(picture(p->portBits)[3], "########");
    RgnHandle r = makeRgnHandle(Region(Rect{0, 0, 2, 2}));
    EraseRgn(r);
    EXPECT_EQ(picture(p->portBits)[0], "..######");
    InverRgn(r);
    EXPECT_EQ(picture(p->portBits)[0], "########");
    InvertRgn(r);
    // The second inversion turned the 2 by 2 corner white. Gray then puts black at pixel 0 and
    // white at pixel 1 of row 0, which gives "#." in front of the black rest.
    FillRgn(r, qd.gray);
    EXPECT_EQ(picture(p->portBits)[0], "#.######");
}
