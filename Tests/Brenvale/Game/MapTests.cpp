/*
 * Checks how much of the trail is dotted on the map, first as numbers and then as pixels. The
 * tests place the train through gState, ask SectionDots, LegDots and TrailLegMiles for counts, and
 * let DrawTrail and DrawSection paint into an offscreen port. gTrailDots holds eight sections as
 * lists of signed byte pairs, each pair a step across and down from the dot before. The last two
 * tests hold those lists to their expected lengths and to the ink of the map picture.
 */
#include "TravelFixture.h"

#include "Game/Images.h"

#include "MacToolbox/QuickDraw.h"

namespace {

using namespace travel_test;

class MapTest : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        TrailInit();
    }
    // Leaves miles at 1 so that the trail counts as begun. A test of the trail before its start
    // must set miles to 0 after this call.
    static void at(Int landmark, Int toNext, Int route)
    {
        gState->landmark = landmark;
        gState->toNext = toNext;
        gState->route = route;
        gState->miles = 1;
    }
    // A section not yet reached is told by a negative total, because a section just entered can
    // rightly have 0 dots done. Returning -1 keeps the two apart in the tables.
    static Int done(Int section)
    {
        Int d = 0, total = 0;
        SectionDots(section, d, total);
        return total < 0 ? -1 : d;
    }
};

// Sections 1 and 2, 4 and 5, and 6 and 7 are the two ways on from a fork. Both of a pair get the
// count for the train's position, whichever is on its route, and once passed each stops at its own
// list: 11 and 19 for the first pair. By the springs 29 of 57 miles are done, so 8 * 29 / 57 gives
// 4 dots.
TEST_F(MapTest, SectionsCountTheDotsOfTheLegsTravelledAndOfTheCurrentLegInProportion)
{
    struct Case {
        const char* where;
        Int landmark, toNext, route;
        std::array<Int, 8> done;  // -1: not reached
    };
    const Case cases[] = {
        {"before the first mile", 0, 102, 0, {0, -1, -1, -1, -1, -1, -1, -1}},
        {"halfway through leg 3", 3, 125, 0, {34, -1, -1, -1, -1, -1, -1, -1}},
        {"at the first fork", 6, 0, 0, {72, -1, -1, -1, -1, -1, -1, -1}},
        {"by the springs, halfway", 7, 28, 0, {72, 4, 4, -1, -1, -1, -1, -1}},
        {"on the cutoff, halfway", 8, 62, 1, {72, 1, 1, -1, -1, -1, -1, -1}},
        {"at the end of the cutoff", 8, 0, 1, {72, 3, 3, -1, -1, -1, -1, -1}},
        {"past the cutoff", 9, 72, 1, {72, 7, 7, -1, -1, -1, -1, -1}},
        {"past the springs", 10, 57, 0, {72, 11, 19, 0, -1, -1, -1, -1}},
        {"over the hills, halfway", 15, 62, 2, {72, 11, 19, 37, 6, 6, -1, -1}},
        {"by the flats, second fork bit only", 14, 0, 2, {72, 11, 19, 37, 12, 12, -1, -1}},
        {"on the last leg", 16, 50, 3, {72, 11, 19, 37, 12, 15, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        at(c.landmark, c.toNext, c.route);
        for (Int s = 0; s < 8; ++s) {
            SCOPED_TRACE(s);
            const Int got = done(s);
            // Past a section the count is its list's length; the lists hold what their legs call for.
            EXPECT_EQ(got, c.done[static_cast<std::size_t>(s)]);
        }
    }
}

TEST_F(MapTest, OnASecondBranchTheBranchFillsAsItsOwnLegIsTravelled)
{
    // The model has moved the train past the skipped landmark, so the branch's miles are its own leg's.
    for (Int fork : {0, 1}) {
        SCOPED_TRACE(fork);
        const Int landmark = fork == 0 ? 8 : 15, route = fork == 0 ? 1 : 2, section = fork == 0 ? 1 : 4;
        const Int dots = fork == 0 ? 3 : 12;
        std::vector<Int> shown;
        for (Int toNext : {125, 63, 1, 0}) {
            at(landmark, toNext, route);
            shown.push_back(done(section));
        }
        // For 3 dots this is 0, 1, 2, 3 and for 12 dots 0, 5, 11, 12. The division rounds down, so
        // the last dot waits until toNext is 0.
        EXPECT_EQ(shown, (std::vector<Int>{0, dots * 62 / 125, dots * 124 / 125, dots}));
    }
}

// Bit 1 changes legs 7 to 9 and bit 2 changes leg 14. With bit 1 the dots add up to 3 + 0 + 8 =
// 11, the length of section 1; without it to 8 + 4 + 7 = 19, the length of section 2. Leg 8 has 0
// miles on the cutoff, which matters to anything that divides by a leg's length.
TEST_F(MapTest, LegsOfABranchDependOnTheRouteBitOfTheirFork)
{
    struct Case {
        Int route;
        std::array<Int, 4> dots;   // legs 7, 8, 9, 14
        std::array<Int, 3> miles;  // legs 7, 8, 14
    };
    const Case cases[] = {
        {0, {8, 4, 7, 8}, {57, 162, 55}},
        {1, {3, 0, 8, 8}, {125, 0, 55}},
        {2, {8, 4, 7, 12}, {57, 162, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        gState->route = c.route;
        EXPECT_EQ((std::array<Int, 4>{LegDots(7), LegDots(8), LegDots(9), LegDots(14)}), c.dots);
        EXPECT_EQ((std::array<Int, 3>{TrailLegMiles(7), TrailLegMiles(8), TrailLegMiles(14)}), c.miles);
    }
}

// The dots painted into a small offscreen port: where the rectangle ends up and how many pixels are black.
class MapDrawing : public MapTest {
protected:
    static Int blackPixels(const BitMap& bits)
    {
        Int n = 0;
        for (Int v = bits.bounds.top; v < bits.bounds.bottom; ++v)
            for (Int h = bits.bounds.left; h < bits.bounds.right; ++h) n += bits.get(h, v) ? 1 : 0;
        return n;
    }
    static Handle moves(std::initializer_list<Int> bytes)
    {
        Handle h = NewHandle(0);
        // The cast keeps a negative step as its two's complement byte: -3 is stored as 253 and s8
        // reads it back as -3.
        for (Int b : bytes) h->bytes.push_back(static_cast<std::uint8_t>(b));
        return h;
    }
};

TEST_F(MapDrawing, NothingBeforeTheFirstMileThenTheStartDotAndTheTravelledDots)
{
    const GrafPtr port = GrafPort::make(Rect{0, 0, 342, 512});
    SetPort(port);
    at(0, 102, 0);
    gState->miles = 0;
    DrawTrail();
    EXPECT_EQ(blackPixels(port->portBits), 0);
    // Halfway through the first leg: the start dot and two dots of two by two pixels.
    at(0, 51, 0);
    gTrailDots[0] = moves({-3, 0, -3, 0, -3, 0, -3, 0});
    DrawTrail();
    // The dots have their left edges at 294, 291 and 288, so they do not overlap and give 3 * 4
    // pixels. The list's third step would paint at 285, which must stay white.
    EXPECT_EQ(blackPixels(port->portBits), 12);
    EXPECT_TRUE(port->portBits.get(294 - 6, 192));
    EXPECT_FALSE(port->portBits.get(294 - 9, 192));
}

TEST_F(MapDrawing, AShortListIsPaintedWholeAndAMissingOneLeavesTheRectangleWhereItWas)
{
    at(3, 0, 0);
    gTrailDots[0] = moves({-1, 0, -1, 0, -1, 0});
    gTrailDots[2] = nullptr;
    gTrailDots[3] = moves({0, -2});
    const GrafPtr port = GrafPort::make(Rect{0, 0, 342, 512});
    SetPort(port);
    Rect r{192, 294, 194, 296};
    // The rectangle is passed on from section to section, so DrawSection must leave it on the last
    // dot painted. Three steps of -1 take the left edge from 294 to 291, though the legs travelled
    // call for more dots than the list has.
    DrawSection(0, r);
    EXPECT_EQ(r, (Rect{192, 291, 194, 293}));
    DrawSection(2, r);
    EXPECT_EQ(r, (Rect{192, 291, 194, 293}));
}

TEST_F(MapTest, TheMapsListsHoldTheDotsTheirLegsCallFor)
{
    const std::array<Int, 8> expected{72, 11, 19, 37, 12, 15, 7, 10};
    for (Int s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(gTrailDots[static_cast<std::size_t>(s)]);
        EXPECT_EQ(gTrailDots[static_cast<std::size_t>(s)]->count() / 2, expected[static_cast<std::size_t>(s)]);
    }
}

// The dots are painted over the map picture, so each must lie on (or within a pixel of) its ink: on every
// route, through every section in the order they are drawn, from the start dot to the end.
TEST_F(MapTest, EveryDotOfEveryRouteLiesOnTheMapsInk)
{
    ImageList map = ImageListRec::make(5200, 15200, 0, 1, 1);
    LoadAllFrames(map);
    ASSERT_EQ(map->frames.size(), 1U);
    const BitMap& bits = map->frames[0];
    ASSERT_EQ(bits.bounds.right - bits.bounds.left, 262);
    ASSERT_EQ(bits.bounds.bottom - bits.bounds.top, 119);
    // Point takes v before h, so the map's top is 89 and its left edge 64. The start dot at h 294,
    // v 192 is then pixel 230, 103 of the picture.
    const Point origin{89, 64}; // the map's place in the window
    auto inked = [&](Int h, Int v) {
        for (Int dv = -1; dv <= 2; ++dv)
            for (Int dh = -1; dh <= 2; ++dh)
                if (bits.get(bits.bounds.left + h - origin.h + dh, bits.bounds.top + v - origin.v + dv)) return true;
        return false;
    };
    for (Int route = 0; route < 8; ++route) {
        SCOPED_TRACE(route);
        Int h = 294, v = 192;
        EXPECT_TRUE(inked(h, v)) << "the start dot";
        // Route 5, for example, draws sections 0, 1, 3, 5 and 6. Positions carry over from list to
        // list, so both branches of a fork must end where the shared section after them can go on.
        const Int sections[] = {0, route & 1 ? 1 : 2, 3, route & 2 ? 4 : 5, route & 4 ? 6 : 7};
        for (Int s : sections) {
            const Handle& list = gTrailDots[static_cast<std::size_t>(s)];
            ASSERT_TRUE(list);
            for (Int i = 0; i < list->count() / 2; ++i) {
                h += list->s8(2 * i);
                v += list->s8(2 * i + 1);
                EXPECT_TRUE(inked(h, v)) << "section " << s << " dot " << i << " at (" << h << ", " << v << ")";
            }
        }
    }
}

} // namespace
