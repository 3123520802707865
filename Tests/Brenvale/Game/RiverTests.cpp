#include "RiverFixture.h"
#include "SpriteArt.h"

#include "Game/Status.h"
#include "Game/Travel.h"

#include <functional>
#include <optional>
#include <set>

namespace {

using namespace river_test;

TEST_F(RiverTest, CurrentTakesItsBaseFromTheRiverWhereTheTableNamesIt)
{
    struct Case {
        Int landmark, rain, base, current;
    };
    const std::vector<Case> cases = {
        {0, 150, 0, 4},      {0, 150, 7, 4},       {1, 150, 7, 3},  {8, 150, 0, 6},
        {9, 150, 0, 8},      // the table's fourth entry names landmark 9
        {11, 150, 0, 1},     {11, 150, 7, 1},     {11, 93, 7, 1},  {11, 92, 7, 0}, {2, 150, 14, 1},
        {0, 0x1FFFF, 0, 658}, // only the low 16 bits of the rain count, unsigned
        {11, 0xFFFF, 0, 655},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " rain " << c.rain << " base " << c.base);
        gState->landmark = c.landmark;
        gState->rain = c.rain;
        EXPECT_EQ(Current(c.base), c.current);
    }
}

TEST_F(RiverTest, DecideCrossingFollowsTheOddsOfEachWayDepthAndRiver)
{
    // odds: the draw's range (0 none) and the first draw that misses; hit: the result of a draw below it.
    struct Case {
        Int method, depth, landmark, rain, base;
        Int range, odds;
        Int outcome, result;  // with no draw, or with a draw that hits
        Int methodAfter;
    };
    const std::vector<Case> cases = {
        {1, 6, 0, 150, 0, 0, 0, 1, 1, 1},     {1, 9, 11, 150, 0, 0, 0, 1, 1, 1},
        {1, 5, 8, 150, 0, 0, 0, 0, 4, 1},     {1, 4, 0, 150, 0, 0, 0, 0, 0, 1},
        {1, 4, 1, 150, 0, 100, 40, 0, 3, 1},  {1, 3, 8, 150, 0, 100, 16, 2, 2, 1},
        {1, 4, 11, 150, 0, 100, 16, 2, 2, 1}, {2, 4, 8, 150, 0, 0, 0, 0, 0, 2},
        {2, 5, 0, 150, 0, 100, 20, 2, 2, 2},  // c = (150 + 300) / 100 = 4
        {2, 7, 1, 150, 0, 100, 15, 2, 2, 2},  // an accident at landmark 1 is an ordinary one
        {2, 7, 11, 350, 0, 100, 15, 2, 2, 2}, // c = 350 / 100
        {3, 4, 0, 150, 7, 0, 0, 0, 0, 3},     {3, 6, 9, 450, 7, 100, 10, 2, 2, 3},  // c = 11
        {3, 6, 8, 150, 7, 100, 5, 2, 2, 3},   // c = 6
        {3, 6, 0, 150, 7, 0, 0, 0, 0, 3},     // c = 4: no draw
        {4, 5, 11, 1393, 7, 100, 14, 2, 2, 2}, {4, 4, 1, 150, 7, 100, 8, 0, 3, 1},
        {4, 4, 11, 150, 7, 1000, 32, 2, 2, 1}, {4, 3, 0, 150, 7, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " depth " << c.depth << " landmark " << c.landmark);
        gState->riverDepth = c.depth;
        gState->landmark = c.landmark;
        gState->rain = c.rain;
        auto decide = [&](Int seed) {
            qd.randSeed = static_cast<std::int32_t>(seed);
            gCrossMethod = c.method;
            DecideCrossing(c.base);
            EXPECT_EQ(gCrossMethod, c.methodAfter);
            EXPECT_EQ(qd.randSeed, advanced(seed, c.range == 0 ? 0 : 1)) << "draws";
        };
        if (c.range == 0) {
            decide(12345);
            EXPECT_EQ(gCrossOutcome, c.outcome);
            EXPECT_EQ(gCrossResult, c.result);
            continue;
        }
        const Int hit = seedDrawing(c.range, c.odds - 1);
        const Int miss = seedDrawing(c.range, c.odds);
        ASSERT_NE(hit, 0);
        ASSERT_NE(miss, 0);
        decide(hit);
        EXPECT_EQ(gCrossOutcome, c.outcome);
        EXPECT_EQ(gCrossResult, c.result);
        decide(miss);
        EXPECT_EQ(gCrossOutcome, 0);
        EXPECT_EQ(gCrossResult, 0);
    }
}

TEST_F(RiverTest, LossRollsTakeOnlyWhatTheWagonHasAndDrownTheFirstMemberLast)
{
    Wagon& w = mine();
    auto reset = [] { gCrossLoss = LossPacket{}; };

    // Every non-empty kind is hit at 100; oxen are never touched; the amount is stored, at most all.
    w.supply = {6, 8, 0, 2, 1, 1, 900};
    reset();
    qd.randSeed = 7;
    LoseSupplies2(100);
    EXPECT_EQ(qd.randSeed, advanced(7, 10)) << "two draws for each of the five kinds held";
    EXPECT_EQ(gCrossLoss.supply[0], 0);
    EXPECT_EQ(gCrossLoss.supply[2], 0);
    for (Int k : {1, 3, 4, 5, 6}) EXPECT_LE(gCrossLoss.supply[static_cast<std::size_t>(k)], w.supply[static_cast<std::size_t>(k)]);
    reset();
    LoseSupplies2(0);
    EXPECT_EQ(gCrossLoss.supply, (std::array<Int, kSupplyCount>{}));

    // Oxen go in pairs, one trial per yoke, never more than the wagon has.
    struct OxCase {
        Int oxen, pct, lost, draws;
    };
    for (const OxCase& c : std::vector<OxCase>{{0, 100, 0, 0}, {1, 100, 1, 1}, {5, 100, 5, 3}, {6, 100, 6, 3}, {6, 0, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << c.oxen << " oxen at " << c.pct);
        w.supply[0] = c.oxen;
        reset();
        qd.randSeed = 11;
        LoseOxen(c.pct);
        EXPECT_EQ(gCrossLoss.supply[0], c.lost);
        EXPECT_EQ(qd.randSeed, advanced(11, c.draws));
    }

    struct DrownCase {
        Int people, startPeople;
        std::array<Int, kPersons> illness;
        std::array<Int, kPersons> drowned;
        Int draws;
    };
    const std::vector<DrownCase> drowning = {
        // Four others go first; with nobody else left alive the first member is drawn for too.
        {5, 5, {255, 255, 255, 255, 255}, {1, 1, 1, 1, 1}, 5},
        // The dead are never drawn for; person 0 still has a living companion before the rolls.
        {3, 5, {255, 9, 255, 9, 255}, {1, 0, 1, 0, 1}, 3},
        // A party of one drowns by the last roll alone.
        {1, 1, {255, 255, 255, 255, 255}, {1, 0, 0, 0, 0}, 1},
        {1, 3, {255, 9, 9, 255, 255}, {1, 0, 0, 0, 0}, 1},
        {0, 3, {9, 9, 9, 255, 255}, {0, 0, 0, 0, 0}, 0},
    };
    for (const DrownCase& c : drowning) {
        SCOPED_TRACE(testing::Message() << c.people << " of " << c.startPeople);
        w.people = c.people;
        w.startPeople = c.startPeople;
        w.illness = c.illness;
        reset();
        qd.randSeed = 13;
        Drown(100);
        EXPECT_EQ(gCrossLoss.people, c.drowned);
        EXPECT_EQ(qd.randSeed, advanced(13, c.draws));
    }
}

TEST_F(RiverTest, CrossingLossesRollWithTheOddsOfTheWayAndDepth)
{
    struct Case {
        Int method, depth;
        std::function<void()> rolls;
    };
    const std::vector<Case> cases = {
        {3, 6, [] { LoseSupplies2(80); LoseOxen(50); Drown(20); }},
        {2, 5, [] { LoseSupplies2((Current(5) + 10) / 4); }},
        {2, 8, [] { LoseSupplies2((Current(8) + 10) / 4); Drown((4 * 8 - 24) / 3); }},
        {1, 4, [] { LoseSupplies2(RandomN(30) + 10); }},
        {1, 5, [] { LoseSupplies2(25); LoseOxen(15); }},
        {1, 8, [] { LoseSupplies2(40); LoseOxen(30); Drown(15); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " depth " << c.depth);
        gState->riverDepth = c.depth;
        gState->landmark = 2;
        gState->rain = 2500;  // floods lift the float's odds well above nothing
        gCrossMethod = c.method;
        gCrossLoss = LossPacket{};
        qd.randSeed = 99;
        ComputeCrossingLosses();
        const LossPacket got = gCrossLoss;
        const Int seedAfter = qd.randSeed;
        gCrossLoss = LossPacket{};
        qd.randSeed = 99;
        c.rolls();
        EXPECT_EQ(got.supply, gCrossLoss.supply);
        EXPECT_EQ(got.people, gCrossLoss.people);
        EXPECT_EQ(seedAfter, qd.randSeed);
        EXPECT_EQ(mine().supply, (std::array<Int, kSupplyCount>{6, 8, 200, 2, 1, 1, 900})) << "the wagon itself is left alone";
    }
}

TEST_F(RiverTest, RiverPanelShowsTheRiverAndOffersOnlyTheWaysOfThisRiver)
{
    struct Case {
        Int landmark;
        bool ferry, guide;
    };
    for (const Case& c : std::vector<Case>{{0, true, false}, {1, false, false}, {8, true, false}, {11, false, true}}) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark);
        gState->landmark = c.landmark;
        openRiver();
        const View panel = FindPanel(RiverPanel);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(gCrossing);
        EXPECT_EQ(GetItem(panel, 3)->disabled == 0, c.ferry);
        EXPECT_EQ(GetItem(panel, 4)->disabled == 0, c.guide);
        EXPECT_EQ(GetItem(panel, 1)->disabled, 0);
        ClosePanel(RiverPanel);
    }
    for (auto [depth, shown] : std::vector<std::pair<Int, std::string>>{{7, "3.5"}, {8, "4.0"}, {1, "0.5"}}) {
        gState->riverDepth = depth;
        openRiver();
        EXPECT_EQ(itemText(RiverPanel, 7), "It is 620 feet across and " + shown + " feet deep at the middle. How will you cross?");
        ClosePanel(RiverPanel);
    }
}

TEST_F(RiverTest, RefusedWaysOpenTheirPanelAndEveryButtonThereLeadsBack)
{
    struct Case {
        Int depth, money, clothing, landmark, item;
        ViewProc opens;
    };
    const std::vector<Case> cases = {
        {2, 10000, 8, 0, 2, TooShallowPanel},   {3, 10000, 8, 0, 2, CrossingPanel},
        {4, 10000, 8, 0, 3, NoFerryNeededPanel}, {5, 499, 8, 0, 3, NoFerryMoneyPanel},
        {5, 500, 8, 0, 3, CrossingPanel},        {4, 0, 8, 0, 3, NoFerryNeededPanel},
        {6, 10000, 2, 11, 4, NoClothesPanel},    {6, 10000, 3, 11, 4, CrossingPanel},
        {6, 10000, 0, 0, 5, RiverInfoPanel},     {9, 0, 0, 0, 1, CrossingPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " depth " << c.depth << " money " << c.money);
        fresh();
        gState->riverDepth = c.depth;
        gState->landmark = c.landmark;
        mine().money = c.money;
        mine().supply[kSupplyClothing] = c.clothing;
        openRiver();
        hit(RiverPanel, c.item);
        EXPECT_TRUE(FindPanel(c.opens));
        EXPECT_FALSE(FindPanel(RiverPanel));
        takePackets();
        if (c.opens == CrossingPanel) continue;
        // The refusal owns Return, and its button leads back to the river, which holds the deaths again.
        EXPECT_EQ(gKeyPanel, FindPanel(c.opens));
        EXPECT_EQ(gReturnItem, 1);
        EXPECT_FALSE(gCrossing) << "the river panel closed without a crossing";
        hit(c.opens, 1);
        EXPECT_TRUE(FindPanel(RiverPanel));
        EXPECT_FALSE(FindPanel(c.opens));
        EXPECT_EQ(gKeyPanel, nullptr);
        EXPECT_TRUE(gCrossing);
    }
}

TEST_F(RiverTest, LeavingTheRiverWithoutACrossingLetsTheMourningThrough)
{
    openRiver();
    ASSERT_TRUE(gCrossing);
    // Any panel that takes the river's place (here the mourning picture of a death meanwhile).
    ClosePanel(RiverPanel);
    EXPECT_FALSE(gCrossing);

    // During a crossing the death's message is held back until the result closes.
    openRiver();
    hit(RiverPanel, 1);
    ASSERT_TRUE(gCrossing);
    SystemFilter([] {
        PacketHeader p;
        p.data = {static_cast<std::uint8_t>(kMsgMourning), 0, 0, 0};
        return p;
    }());
    ApplyMessages();
    OpenPending();
    EXPECT_FALSE(FindPanel(MourningPanel));
    EXPECT_TRUE(gMourning);
    ClosePanel(CrossingPanel);
    ClosePanel(CrossingTextPanel);
    OpenPanel(CrossingResultPanel);
    OpenPending();
    gTrain->mode |= kModeMoving;
    ClosePanel(CrossingResultPanel);
    OpenPending();
    EXPECT_FALSE(gCrossing);
    EXPECT_TRUE(FindPanel(MourningPanel));
    EXPECT_TRUE(FindPanel(MourningTextPanel));
    EXPECT_EQ(gTrain->mode & kModeMoving, 0);
}

TEST_F(RiverTest, ChoosingSendsTheNewsAndTheFeeAndClosesTheMenus)
{
    struct Case {
        Int method;
        std::array<Int, kSupplyCount> deltas;
        Int money;
    };
    for (const Case& c : std::vector<Case>{{1, {}, 0}, {2, {}, 0}, {3, {}, -500}, {4, {0, -3, 0, 0, 0, 0, 0}, 0}}) {
        SCOPED_TRACE(testing::Message() << "method " << c.method);
        fresh();
        gState->landmark = 11;
        gState->riverDepth = 6;
        gMySlot = 0;
        openRiver();
        takePackets();
        hit(RiverPanel, c.method);
        for (Int item : {7, 6, 2, 4}) EXPECT_FALSE(gameItemEnabled(item));
        const std::vector<PacketHeader> sent = takePackets();
        ASSERT_GE(sent.size(), 2u);
        const PacketHeader& news = sent[0];
        EXPECT_EQ(news.type, kPacketNews);
        ASSERT_EQ(news.data.size(), 22u);
        EXPECT_EQ(news.data[4], kNewsAction);
        EXPECT_EQ(news.data[5], 130);
        EXPECT_EQ(news.data[6], (c.method - 1) * 32);
        std::size_t next = 1;
        if (c.method >= 3) {
            const PacketHeader& fee = sent[next++];
            EXPECT_EQ(fee.type, kPacketCommand);
            ByteWriter w;
            w.u8(20);
            w.u8(0);
            for (Int d : c.deltas) w.u16(d);
            w.u32(c.money);
            EXPECT_EQ(fee.data, w.bytes);
        }
        // The crossed command comes from the scene as it opens.
        ASSERT_GT(sent.size(), next);
        EXPECT_EQ(sent[next].type, kPacketCommand);
        EXPECT_EQ(sent[next].data[0], 10);
        EXPECT_TRUE(FindPanel(CrossingPanel));
        EXPECT_TRUE(FindPanel(CrossingTextPanel));
        EXPECT_EQ(itemText(CrossingTextPanel, 1), "Crossing the river\xC9");
        EXPECT_TRUE(gCrossing);
    }
}

TEST_F(RiverTest, EveryCrossingPlaysToItsEndThenShowsItsResultAndOpensTheMenus)
{
    struct Case {
        Int method, depth, landmark;
        Int outcome;  // forced, whatever the odds drew
    };
    const std::vector<Case> cases = {{1, 3, 0, 0}, {2, 6, 0, 0}, {3, 6, 0, 0}, {1, 6, 0, 1}, {2, 6, 0, 2}, {3, 6, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " outcome " << c.outcome);
        fresh();
        gState->riverDepth = c.depth;
        gState->landmark = c.landmark;
        gCrossWagons = 1;
        gCrossMethod = c.method;
        gCrossOutcome = gCrossResult = c.outcome;
        for (Int item : {7, 6, 2, 4}) DisableItem(GetMHandle(1001), item);
        const Int timersBefore = TimerCount();
        OpenPanel(CrossingPanel);
        OpenPanel(CrossingTextPanel);
        OpenPending();
        ASSERT_TRUE(FindPanel(CrossingPanel));
        Int passes = 0;
        while (FindPanel(CrossingPanel) && passes < 3000) {
            runTimers(1);
            ++passes;
        }
        EXPECT_FALSE(FindPanel(CrossingPanel)) << "the scripts never ended";
        EXPECT_GT(passes, 120) << "the crossing is seen for a while";
        EXPECT_FALSE(FindPanel(CrossingTextPanel));
        EXPECT_TRUE(FindPanel(CrossingResultPanel));
        for (Int item : {7, 6, 2, 4}) EXPECT_TRUE(gameItemEnabled(item));
        EXPECT_EQ(TimerCount(), timersBefore + 1) << "only the result's timer is left";
    }
}

// Played step by step, every way across and every upset keeps the wagon on the ground or in the water: at
// every step the lowest ink row of each masked sprite (the wagon, the ferry) has ink of the backdrop (bank
// or water) just under each of its inked pixels, never the white sky, and a foot over the river's tones, or
// over the ford's own water (where the masked surface in front reaches its top edge), is under that
// surface, never standing on it; and the masks of the
// wagon's frames are solid, so nothing of the backdrop shows through a cover. A copy-mode frame that carries
// the backdrop (the man on the far bank, the upsets) meets the picture round it without an edge: its outer
// ring of pixels is the backdrop's there.
TEST_F(RiverTest, EveryWayAcrossKeepsTheWagonOnTheGroundOrInTheWaterWithoutAnEdge)
{
    for (const Int method : {1, 2, 3})
        for (const Int outcome : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " outcome " << outcome);
            const SpriteWorld world = startCrossing(method, outcome);
            ASSERT_TRUE(world && world->first);
            const BitMaps frames = world->first->frames;
            const BitMap backdrop = (*frames)[0];
            const Point corner = world->bounds.topLeft();
            auto ground = [&](Int h, Int v) {
                for (Int dv = 1; dv <= 3; ++dv)
                    for (Int dh = -1; dh <= 1; ++dh)
                        if (backdrop.get(h + dh - corner.h, v + dv - corner.v)) return true;
                return v + 1 >= world->bounds.bottom;
            };
            // The river's tones, as opposed to a bank's stipple or its edge, where the foot is: the checkerboard
            // of its edges, or the one ink pixel in every two by two of the ford's shallows.
            auto water = [&](Int h, Int v) {
                Boolean checker = true, quarter = true;
                for (Int dv = 0; dv <= 1; ++dv)
                    for (Int dh = -1; dh <= 1; ++dh) {
                        const Int x = h + dh - corner.h, y = v + dv - corner.v;
                        if (backdrop.get(x, y) == backdrop.get(x + 1, y) || backdrop.get(x, y) == backdrop.get(x, y + 1))
                            checker = false;
                        const Int ink = backdrop.get(x, y) + backdrop.get(x + 1, y) + backdrop.get(x, y + 1) + backdrop.get(x + 1, y + 1);
                        if (ink != 1 || backdrop.get(x, y) != backdrop.get(x + 2, y) || backdrop.get(x, y) != backdrop.get(x, y + 2))
                            quarter = false;
                    }
                return checker || quarter;
            };
            Int looked = 0, wading = 0;
            std::set<Int> seen;
            for (Int pass = 0; pass < 3000 && FindPanel(CrossingPanel); ++pass) {
                Sprite surface;
                for (Sprite s = world->first; s; s = s->next)
                    if (s->cur.visible && (s->cur.image.sameStorage((*frames)[1]) || s->cur.image.sameStorage((*frames)[2])))
                        surface = s;
                auto underWater = [&](Int h, Int v) {
                    if (!surface) return false;
                    const BitMap& mask = surface->cur.mask;
                    const Int x = h - surface->cur.dst.left + mask.bounds.left, y = v - surface->cur.dst.top + mask.bounds.top;
                    return x >= mask.bounds.left && x < mask.bounds.right && y >= mask.bounds.top && y < mask.bounds.bottom &&
                           mask.get(x, y);
                };
                // The surface's top edge in each column: the columns where it lies within a crest of its highest
                // row are open water at the ford, however light its tone, and a foot there belongs in it.
                auto surfaceTop = [&](Int h) -> std::optional<Int> {
                    if (!surface) return std::nullopt;
                    const BitMap& mask = surface->cur.mask;
                    const Int x = h - surface->cur.dst.left + mask.bounds.left;
                    if (x < mask.bounds.left || x >= mask.bounds.right) return std::nullopt;
                    for (Int y = mask.bounds.top; y < mask.bounds.bottom; ++y)
                        if (mask.get(x, y)) return y - mask.bounds.top + surface->cur.dst.top;
                    return std::nullopt;
                };
                std::optional<Int> highest;
                if (surface)
                    for (Int h = surface->cur.dst.left; h < surface->cur.dst.right; ++h)
                        if (const auto top = surfaceTop(h)) highest = std::min(highest.value_or(*top), *top);
                auto overFord = [&](Int h) {
                    const auto top = surfaceTop(h);
                    return top && highest && *top <= *highest + 3;
                };
                for (Sprite s = world->first; s; s = s->next) {
                    const Int f = s->curFrame;
                    if (!s->cur.visible || s->cur.mode != 0 || !(f == 3 || f == 10 || f == 11 || f == 13 || f == 16)) continue;
                    seen.insert(f);
                    const BitMap& image = s->cur.image;
                    const Rect& b = image.bounds;
                    Int differ = 0;
                    for (Int v = b.top; v < b.bottom; ++v)
                        for (Int h = b.left; h < b.right; ++h) {
                            if (v != b.top && v != b.bottom - 1 && h != b.left && h != b.right - 1) continue;
                            const Int x = s->cur.dst.left + h - b.left - corner.h, y = s->cur.dst.top + v - b.top - corner.v;
                            differ += image.get(h, v) != backdrop.get(x, y);
                        }
                    ASSERT_EQ(differ, 0) << "frame " << f << " at " << s->cur.dst.left << ", " << s->cur.dst.top
                                         << " shows an edge";
                }
                for (Sprite s = world->first; s; s = s->next) {
                    const BitMap& image = s->cur.image;
                    if (!s->cur.visible || s->cur.mode != -1 || image.sameStorage((*frames)[1]) ||
                        image.sameStorage((*frames)[2]))
                        continue;
                    const Int row = sprite_art::LowestInkRow(image);
                    const Int v = s->cur.dst.top + row - image.bounds.top;
                    for (Int x = image.bounds.left; x < image.bounds.right; ++x) {
                        const Int h = s->cur.dst.left + x - image.bounds.left;
                        if (!image.get(x, row) || h < world->bounds.left || h >= world->bounds.right) continue;
                        ++looked;
                        ASSERT_TRUE(ground(h, v)) << "pass " << pass << ": the sprite's foot at v " << v << ", h " << h
                                                  << " stands on nothing";
                        if (s->cur.mode != -1) continue;
                        // The surface's edge is its tone's own ragged one: a pixel beside it counts.
                        if (underWater(h, v) || underWater(h - 1, v) || underWater(h + 1, v)) ++wading;
                        else {
                            ASSERT_FALSE(water(h, v)) << "pass " << pass << ": the sprite's foot at v " << v << ", h " << h
                                                      << " stands on the water";
                            ASSERT_FALSE(overFord(h)) << "pass " << pass << ": the sprite's foot at v " << v << ", h " << h
                                                      << " stands on the ford's water";
                        }
                    }
                }
                runTimers(1);
            }
            EXPECT_GT(looked, 1000);
            EXPECT_GT(wading, 500) << "the wagon never goes into the water";
            EXPECT_TRUE(outcome == 0 ? seen.count(3) : seen.count(method == 1 ? 13 : method == 2 ? 10 : 11));
            for (const Int frame : {7, 9, 12}) {
                const std::vector<Point> holes = sprite_art::MaskHoles((*frames)[frame]);
                EXPECT_TRUE(holes.empty()) << "frame " << frame << ": " << holes.size()
                                           << " pixels see through, the first at v " << holes.front().v << ", h "
                                           << holes.front().h;
            }
        }
}

// The water at the ford riffles at the current's pace: a swollen river (much rain) turns it over faster
// than a quiet one, before any upset comes.
TEST_F(RiverTest, TheFordsWaterRifflesFasterInAStrongCurrent)
{
    auto riffles = [&](Int rain) {
        gState->rain = rain;
        const SpriteWorld world = startCrossing(2, 0);
        const BitMaps frames = world->first->frames;
        Int turns = 0, last = -1;
        for (Int pass = 0; pass < 150; ++pass) {
            for (Sprite s = world->first; s; s = s->next)
                if (s->cur.image.sameStorage((*frames)[1]) || s->cur.image.sameStorage((*frames)[2])) {
                    if (last >= 0 && s->curFrame != last) ++turns;
                    last = s->curFrame;
                }
            runTimers(1);
        }
        return turns;
    };
    const Int quiet = riffles(0), strong = riffles(1200);
    EXPECT_GE(quiet, 3);
    EXPECT_GE(strong, 2 * quiet);
}

TEST_F(RiverTest, AMissingOrShortScriptResourceStillEndsTheCrossing)
{
    struct Case {
        const char* what;
        Bytes scripts;
    };
    // Records 0 to 2 only: a safe crossing's wagon has no script of its own.
    ByteWriter three;
    three.u16(3);
    for (int i = 0; i < 3; ++i) {
        three.u32(8);
        three.u16(0x02FF);  // end
        three.u16(0);
    }
    for (const Case& c : std::vector<Case>{{"no records", Bytes{0, 0}}, {"three records", three.bytes}}) {
        SCOPED_TRACE(c.what);
        fresh();
        openTestResources({{"Scpt", 5310, c.scripts}});
        gCrossWagons = 1;
        gCrossMethod = 2;
        OpenPanel(CrossingPanel);
        OpenPending();
        runTimers(10);
        EXPECT_FALSE(FindPanel(CrossingPanel));
        EXPECT_TRUE(FindPanel(CrossingResultPanel));
    }
}

TEST_F(RiverTest, ACoveredCrossingWaitsWhereItStands)
{
    gCrossWagons = 1;
    gCrossMethod = 1;
    OpenPanel(CrossingPanel);
    OpenPending();
    runTimers(30);
    const View item = GetItem(FindPanel(CrossingPanel), 1);
    ASSERT_TRUE(item);
    item->disabled += 1;
    runTimers(3000);
    EXPECT_TRUE(FindPanel(CrossingPanel));
    item->disabled -= 1;
    runTimers(3000);
    EXPECT_FALSE(FindPanel(CrossingPanel));
}

TEST_F(RiverTest, ResultStaysItsTimeUnlessClickedAndAClickAlwaysEndsIt)
{
    // Each case: the result, how many timer runs before the click (-1 none), and when the travel screen
    // is asked for, counted in timer runs.
    struct Case {
        Int result;
        Int seed;
        Int clickAfter;
        Int travelAt;
    };
    const Int longFirst = seedDrawing(180, 170), shortFirst = seedDrawing(180, 5);
    const std::vector<Case> cases = {
        {0, 1, -1, 180},          {2, longFirst, -1, 180}, {2, shortFirst, -1, 180},
        {0, 1, 1, 2},             // during the first interval
        {0, 1, 100, 101},         // during the second, most of a text's time: the mended fault
        {2, shortFirst, 60, 61},  {2, longFirst, 20, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " click after " << c.clickAfter);
        fresh();
        gCrossResult = c.result;
        gCrossMethod = 1;
        gCrossing = true;
        qd.randSeed = static_cast<std::int32_t>(c.seed);
        OpenPanel(CrossingResultPanel);
        OpenPending();
        const View panel = FindPanel(CrossingResultPanel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(gKeyPanel, panel);
        EXPECT_EQ(gArrivedAt, -1);
        Int runs = 0;
        while (PendingPanelCount() == 0 && runs < 400) {
            if (runs == c.clickAfter) {
                Msg m{kMsgClick, 1, 0, {}};
                CrossingResultPanel(panel, m);
            }
            advance(1);
            TimersRun();
            ++runs;
        }
        EXPECT_EQ(runs, c.travelAt);
        OpenPending();
        EXPECT_TRUE(FindPanel(StatusPanel)) << "the travel screen";
    }
}

TEST_F(RiverTest, ResultTextsAndLossListSayWhatHappened)
{
    struct Case {
        Int result;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0, "You crossed the river safely."},
                                           {3, "The current pushed the wagon off the ford. It took hard work to get it back, but nothing was lost."},
                                           {4, "The water ran over the wagon bed. Some goods got wet, but you dried them on the far bank."}}) {
        gCrossResult = c.result;
        OpenPanel(CrossingResultPanel);
        OpenPending();
        EXPECT_FALSE(gCrossLossShown);
        EXPECT_EQ(itemText(CrossingResultPanel, 2), c.text);
        ClosePanel(CrossingResultPanel);
    }

    // A swamped ford at depth 9 costs goods, oxen and people; the list draws them (not compared here, but
    // it must draw without fault) and the report carries them.
    gState->riverDepth = 9;
    gCrossMethod = 1;
    gCrossResult = 1;
    qd.randSeed = 5;
    OpenPanel(CrossingResultPanel);
    OpenPending();
    EXPECT_TRUE(gCrossLossShown);
    EXPECT_EQ(itemText(CrossingResultPanel, 2), "The crossing went badly.");
    const View list = GetItem(FindPanel(CrossingResultPanel), 3);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->style, gListStyle);
    Msg update{kMsgUpdate, 0, 0, {}};
    SendMsg(list, update);
    const LossPacket losses = gCrossLoss;
    takePackets();
    ClosePanel(CrossingResultPanel);
    const std::vector<Bytes> sent = take(kPacketCommand);
    ASSERT_EQ(sent.size(), 1u);
    LossPacket report = losses;
    report.command = 60;
    report.slot = 0;
    EXPECT_EQ(sent[0], report.bytes());

    // An upset float at a depth that drowns nobody, in a wagon with nothing the river could take: the
    // heading does not call it a bad crossing.
    mine().supply = {6, 0, 0, 0, 0, 0, 0};
    gState->riverDepth = 6;
    gCrossMethod = 2;
    gCrossResult = 2;
    gCrossLoss = LossPacket{};  // as the choice leaves it
    OpenPanel(CrossingResultPanel);
    OpenPending();
    EXPECT_TRUE(gCrossLossShown);
    EXPECT_EQ(itemText(CrossingResultPanel, 2), "A close call at the crossing.");
    ClosePanel(CrossingResultPanel);
}

// A text result shows the far bank reached in the notice's place below the words, clear of the words and
// of the button (the notice's other users leave that place empty).
TEST_F(RiverTest, ATextResultShowsTheFarBankUnderItsWords)
{
    gCrossResult = 0;
    OpenPanel(CrossingResultPanel);
    OpenPending();
    const View panel = FindPanel(CrossingResultPanel);
    ASSERT_TRUE(panel);
    const View text = GetItem(panel, 2);
    const View picture = GetItem(panel, 3);
    ASSERT_TRUE(text && picture);
    EXPECT_EQ(picture->handler, ImageItemProc);
    const ImageList* frames = std::any_cast<ImageList>(&picture->data);
    ASSERT_TRUE(frames && *frames && !(*frames)->frames.empty());
    const Rect bounds = (*frames)->frames[0].bounds;
    EXPECT_LE(bounds.right - bounds.left, picture->r.right - picture->r.left);
    EXPECT_LE(bounds.bottom - bounds.top, picture->r.bottom - picture->r.top);
    EXPECT_GE(picture->r.top, text->r.bottom);
    EXPECT_LE(picture->r.bottom, GetItem(panel, 1)->r.top);
    ClosePanel(CrossingResultPanel);
}

TEST_F(RiverTest, LossListNamesTheGoodsAndTheDrownedOrThatThePartyIsGone)
{
    struct Case {
        std::array<Int, kSupplyCount> supply;
        std::array<Int, kPersons> people;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{3, 0, 20, 0, 1, 0, 250}, {0, 0, 1, 0, 1}, {"2 yokes of oxen", "20 bullets", "1 axle", "250 pounds of food", "Hester drowned", "Ruth drowned"}},
        {{0, 1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {"1 set of clothing", "Abel drowned"}},
        {{2, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {"1 yoke of oxen", "Your party is gone"}},
    };
    for (const Case& c : cases) {
        gCrossLoss.supply = c.supply;
        gCrossLoss.people = c.people;
        std::vector<std::string> got;
        for (const Bytes& line : CrossingLossLines()) got.push_back(str(line));
        EXPECT_EQ(got, c.lines);
    }
}

// The leader names the drowned as it applies the report; the report itself is the one command.
TEST_F(RiverTest, TheReportGoesToTheLeaderAsOneCommand)
{
    mine().people = 5;
    mine().illness.fill(kIllnessWell);
    gCrossLoss = LossPacket{};
    gCrossLoss.people = {0, 1, 0, 1, 0};
    gCrossLoss.supply[6] = 40;
    SendCrossingLosses();
    const std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kPacketCommand);
    EXPECT_EQ(sent[0].data[0], 60);
    EXPECT_EQ(LossPacket::load(sent[0].data).supply[6], 40);
    EXPECT_EQ(LossPacket::load(sent[0].data).people, gCrossLoss.people);
}

TEST_F(RiverTest, TrainWaitsForEveryWagonButNotForEver)
{
    struct Case {
        std::array<bool, 3> chosen;  // per wagon, the leader's mark
        Int leaderAfter;
        Int ticks;
        bool closes;
    };
    const std::vector<Case> cases = {
        {{true, true, true}, gMyID, 1, true},
        {{true, false, true}, gMyID, 200, false},
        {{true, false, true}, gMyID, 320, false},   // my own choice marked: the others are waited for
        {{false, true, true}, gMyID, 320, true},    // mine never marked: go on after 300 ticks
        {{true, false, false}, 7, 1, true},         // a new leader
    };
    for (const Case& c : cases) {
        fresh();
        gState->wagons = 3;
        gState->slots = 3;
        for (Int i = 0; i < 3; ++i) {
            gState->order[static_cast<std::size_t>(i)] = i;
            gState->wagon[static_cast<std::size_t>(i)]->flags2 = c.chosen[static_cast<std::size_t>(i)] ? kWagonMethodChosen : 0;
        }
        gState->leader = gMyID;
        OpenPanel(CrossWaitPanel);
        OpenPending();
        ASSERT_TRUE(FindPanel(CrossWaitPanel));
        gState->leader = c.leaderAfter;
        for (Int t = 0; t < c.ticks && FindPanel(CrossWaitPanel); ++t) runTimers(1);
        EXPECT_EQ(!FindPanel(CrossWaitPanel), c.closes);
        EXPECT_EQ(FindPanel(CrossingPanel) != nullptr, c.closes);
        gState->wagons = gState->slots = 1;
        gState->leader = gMyID;
    }
}

} // namespace
