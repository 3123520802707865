#include "RiverFixture.h"
#include "SpriteArt.h"

#include "Game/Score.h"

#include <set>

namespace {

using namespace river_test;

class RaftTest : public RiverTest {
protected:
    // The run under way, the mouse held over the raft's middle so that it goes straight.
    void startRun()
    {
        gRaftWagon.copy(mine());
        OpenPanel(RaftPanel);
        OpenPending();
        ASSERT_TRUE(FindPanel(RaftPanel));
        holdMouseOverRaft();
    }
    static void holdMouseOverRaft()
    {
        const RaftRun run = RaftRunForTesting();
        Input::shared().setMouse(run.raftH + run.raftWidth / 2, 230 + 20, false);
    }
    static Sprite spriteWithId(Int id)
    {
        for (Sprite s = RaftRunForTesting().world->first; s; s = s->next)
            if (s->id == id) return s;
        return nullptr;
    }
    static std::vector<Sprite> rocks()
    {
        std::vector<Sprite> out;
        for (Sprite s = RaftRunForTesting().world->first; s; s = s->next)
            if (s->id <= -5 && !s->dead) out.push_back(s);
        return out;
    }
    static void setRiverLeft(Int left)
    {
        const RaftRun r = RaftRunForTesting();
        SetRaftForTesting(r.raftH, r.steer, r.rocks, r.maxRocks, r.rockWait, left);
    }
};

TEST_F(RaftTest, RainSetsHowManyRocksTheRiverCarries)
{
    struct Case {
        Int rain, rocks;
    };
    for (const Case& c : std::vector<Case>{{0, 3}, {549, 3}, {550, 3}, {699, 3}, {700, 2}, {849, 2}, {850, 1},
                                           {999, 1}, {1000, 1}, {40000, 1}, {0x10000 + 300, 3}}) {
        SCOPED_TRACE(testing::Message() << "rain " << c.rain);
        EXPECT_EQ(RaftMaxRocks(c.rain), c.rocks);
    }
}

// The backdrop the scene draws (the river, both banks and the water's surface over them, in each of their frames)
// shows nothing of a bank under any frame of the raft at any place from bank to bank, nor under a rock at any
// place down any of the eight columns it can come from: there it is the river alone, as it is drawn with the
// banks taken away. Whatever is drawn of a bank there would have the raft or a rock on the shore.
TEST_F(RaftTest, EveryPlaceTheRaftOrARockCanTakeLiesOnWater)
{
    startRun();
    const SpriteWorld world = RaftRunForTesting().world;
    const Rect bounds = world->bounds;
    std::vector<Rect> reach;
    const Sprite raft = spriteWithId(-3);
    ASSERT_TRUE(raft);
    for (Int frame = 2; frame <= 4; ++frame)
        for (Int h = 10; h <= 350; ++h) reach.push_back((*raft->frames)[frame].bounds.offsetBy(h, 210));
    // Rocks come down by their own moves, the raft far out of their way, until every column has been taken.
    SetRaftForTesting(-1000, 0, RaftRunForTesting().rocks, 3, 0, kRaftSteps);
    std::set<Int> columns;
    for (Int n = 0; n < 200 && columns.size() < 8; ++n) {
        if (rocks().empty()) NewRock();
        const Sprite rock = rocks().front();
        columns.insert(RaftRunForTesting().lastRockX);
        while (rock->cur.visible) {
            reach.push_back(rock->cur.dst);
            MoveRock(rock);
            SpriteMove(rock, 0, rock->moveDH, rock->moveDV);
        }
        ASSERT_TRUE(rock->dead);
    }
    ASSERT_EQ(columns.size(), 8u);
    // The banks and the water over them stay; the rest goes.
    auto backdrop = [](const Sprite& s) { return s->id == -1 || s->id == -2 || s->id == 1; };
    auto bank = [](const Sprite& s) { return s->id == -1 || s->id == -2; };
    for (Sprite s = world->first; s; s = s->next)
        if (!backdrop(s)) s->cur.visible = false;
    // Every pixel some place covers, once.
    std::vector<Point> covered;
    {
        const Int width = bounds.width();
        std::vector<bool> seen(static_cast<std::size_t>(width * bounds.height()));
        for (const Rect& r : reach) {
            const Rect in = r.intersection(bounds);
            for (Int v = in.top; v < in.bottom; ++v)
                for (Int h = in.left; h < in.right; ++h) {
                    const std::size_t at = static_cast<std::size_t>((v - bounds.top) * width + h - bounds.left);
                    if (!seen[at]) covered.push_back(Point{v, h});
                    seen[at] = true;
                }
        }
    }
    for (Int frame = 0; frame < 11; ++frame) {
        for (Sprite s = world->first; s; s = s->next)
            if (backdrop(s)) SpriteSetFrame(s, frame);
        // the river alone, the banks taken away
        for (Sprite s = world->first; s; s = s->next)
            if (bank(s)) s->cur.visible = false;
        SWDraw(world, world->last.lock(), bounds, true);
        std::vector<bool> river;
        for (const Point p : covered) river.push_back(world->port->portBits.get(p.h, p.v));
        for (Sprite s = world->first; s; s = s->next)
            if (bank(s)) s->cur.visible = true;
        SWDraw(world, world->last.lock(), bounds, true);
        const BitMap& drawn = world->port->portBits;
        Int stray = 0, inked = 0;
        Point first{};
        for (std::size_t i = 0; i < covered.size(); ++i) {
            const Point p = covered[i];
            inked += river[i];
            if (drawn.get(p.h, p.v) != river[i] && stray++ == 0) first = p;
        }
        EXPECT_GT(inked, 1000) << "bank frame " << frame << ": the river shows";
        EXPECT_EQ(stray, 0) << "bank frame " << frame << ": a bank shows first at v " << first.v << ", h " << first.h;
    }
}

// Coming down the river by its own moves, a rock never shrinks and comes near through its sizes in the
// river's far reach, at full size by v 100; the masks of the raft and of every rock are solid.
TEST_F(RaftTest, RocksComeNearInTheFarReachAndTheMasksAreSolid)
{
    startRun();
    SetRaftForTesting(-1000, 0, RaftRunForTesting().rocks, 3, 0, kRaftSteps);
    const Sprite rock = rocks().front();
    const BitMaps frames = rock->frames;
    Rect last{};
    Int fullAt = -1;
    std::set<Int> sizes;
    while (rock->cur.visible) {
        const Rect box = sprite_art::InkBox(rock->cur.image);
        EXPECT_GE(box.width(), last.width()) << "at v " << rock->cur.pos.v;
        EXPECT_GE(box.height(), last.height()) << "at v " << rock->cur.pos.v;
        sizes.insert(box.width());
        if (fullAt < 0 && rock->curFrame == 5) fullAt = rock->cur.pos.v;
        last = box;
        MoveRock(rock);
        SpriteMove(rock, 0, rock->moveDH, rock->moveDV);
    }
    EXPECT_GE(fullAt, 99);
    EXPECT_LE(fullAt, 101);  // the size taken at v 99 shows from the next step
    EXPECT_EQ(sizes.size(), 5u) << "each of the five sizes a rock shows is a size of its own";
    for (Int frame = 2; frame <= 10; ++frame) {
        const std::vector<Point> holes = sprite_art::MaskHoles((*frames)[frame]);
        EXPECT_TRUE(holes.empty()) << "frame " << frame << ": " << holes.size() << " pixels see through, the first at v "
                                   << holes.front().v << ", h " << holes.front().h;
    }
}

// What touches on screen hits and nothing else: with the raft steered each way and a full-sized rock at
// every place round it, a rock whose drawn shape (its mask) meets the raft's always hits, and one that
// hits has its shape within a pixel of the raft's: the pictures fill the boxes a crash is judged by.
TEST_F(RaftTest, ARockHitsTheRaftWhereTheirPicturesMeet)
{
    startRun();
    const Sprite raft = spriteWithId(-3);
    ASSERT_TRUE(raft && raft->masks);
    const BitMaps masks = raft->masks;
    const BitMap& stone = (*masks)[5];
    ASSERT_TRUE(stone.baseAddr);
    const Int raftH = 150;
    Sprite rock = std::make_shared<SpriteRec>();
    for (Int steer = -1; steer <= 1; ++steer) {
        const BitMap& body = (*masks)[3 + steer];
        ASSERT_TRUE(body.baseAddr);
        // The raft's mask, grown by a pixel: where a rock may hit without quite touching.
        auto raftAt = [&](Int h, Int v, Int grow) {
            for (Int dv = -grow; dv <= grow; ++dv)
                for (Int dh = -grow; dh <= grow; ++dh) {
                    const Int x = h + dh - raftH + body.bounds.left, y = v + dv - 210 + body.bounds.top;
                    if (x >= body.bounds.left && x < body.bounds.right && y >= body.bounds.top && y < body.bounds.bottom &&
                        body.get(x, y))
                        return true;
                }
            return false;
        };
        Int hits = 0;
        for (Int dv = -40; dv <= 50; ++dv)
            for (Int dh = -70; dh <= 70; ++dh) {
                SetRaftForTesting(raftH, steer, 0, 3, 0, kRaftSteps);
                rock->cur.pos = Point{210 + dv, raftH + dh};
                bool touches = false, near = false;
                for (Int y = stone.bounds.top; y < stone.bounds.bottom && !touches; ++y)
                    for (Int x = stone.bounds.left; x < stone.bounds.right && !touches; ++x) {
                        if (!stone.get(x, y)) continue;
                        const Int h = rock->cur.pos.h + x - stone.bounds.left, v = rock->cur.pos.v + y - stone.bounds.top;
                        touches = raftAt(h, v, 0);
                        near = near || raftAt(h, v, 2);
                    }
                const bool hit = RockHits(rock);
                hits += hit;
                ASSERT_FALSE(touches && !hit) << "steering " << steer << ": a rock at " << dv << ", " << dh
                                              << " meets the raft on screen but misses";
                ASSERT_FALSE(hit && !near) << "steering " << steer << ": a rock at " << dv << ", " << dh
                                           << " hits the raft without meeting it on screen";
            }
        EXPECT_GT(hits, 2000);
    }
}

// The river's surface comes down with the rocks: it shows its next frame every step, each frame's
// ripple rows two pixels lower than the last's, as a rock moves, below the far shore at its top; and it reads as
// water from the far reach (v 44 to 60) to the frame's bottom: nearly every 16 by 16 cell of it in those
// reaches holds a ripple, and
// the open water is light, a fifth of it ink at most (a grey checker all over reads as a road).
TEST_F(RaftTest, TheWaterComesDownWithTheRocksToTheFramesBottom)
{
    startRun();
    const Sprite water = spriteWithId(1);
    ASSERT_TRUE(water && water->frames && water->masks);
    const BitMaps frames = water->frames, masks = water->masks;
    // A ripple's trough is two black pixels side by side: the water's own tones are patterns of lone dots.
    auto ripple = [&](const BitMap& f, Int h, Int v) { return f.get(h, v) && f.get(h + 1, v) && (*masks)[0].get(h, v); };
    auto rippleRows = [&](Int frame) {
        const BitMap& f = (*frames)[frame];
        std::vector<bool> rows(static_cast<std::size_t>(f.bounds.height()));
        for (Int v = f.bounds.top; v < f.bounds.bottom; ++v)
            for (Int h = f.bounds.left + 120; h < f.bounds.right - 120; ++h)
                if (ripple(f, h, v)) rows[static_cast<std::size_t>(v - f.bounds.top)] = true;
        return rows;
    };
    for (Int frame = 0; frame < 11; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const std::vector<bool> now = rippleRows(frame), next = rippleRows((frame + 1) % 11);
        for (std::size_t v = 10; v + 3 < now.size(); ++v) ASSERT_EQ(next[v], now[v - 2]) << "row " << v;
        const BitMap& f = (*frames)[frame];
        const Point at = water->cur.dst.topLeft();
        for (auto [top, bottom] : {std::pair<Int, Int>{44, 60}, std::pair<Int, Int>{196, 313}}) {
            Int cells = 0, bare = 0;
            for (Int v = top; v + 16 <= bottom; v += 16)
                for (Int h = at.h; h + 16 <= at.h + f.bounds.width(); h += 16) {
                    Int inside = 0;
                    bool rippled = false;
                    for (Int y = v; y < v + 16; ++y)
                        for (Int x = h; x < h + 16; ++x) {
                            const Int fx = x - at.h + f.bounds.left, fy = y - at.v + f.bounds.top;
                            inside += (*masks)[frame].get(fx, fy);
                            rippled = rippled || ripple(f, fx, fy);
                        }
                    if (inside < 200) continue;  // a cell on the shore
                    ++cells;
                    bare += !rippled;
                }
            EXPECT_GT(cells, 10) << "v " << top << " to " << bottom;
            EXPECT_LE(bare * 10, cells) << "v " << top << " to " << bottom << ": " << bare << " of " << cells << " cells bare";
        }
        Int ink = 0, pixels = 0;
        for (Int v = 100 - at.v; v < 300 - at.v; ++v)
            for (Int h = f.bounds.left + 120; h < f.bounds.right - 120; ++h) {
                ++pixels;
                ink += f.get(h, v + f.bounds.top);
            }
        EXPECT_LE(ink * 5, pixels) << ink << " of " << pixels << " pixels of the open water are ink";
    }
    // One frame a step, every step.
    Int last = water->curFrame, steps = 0;
    for (Int pass = 0; pass < 30; ++pass) {
        runTimers(1);
        if (water->curFrame != last) ++steps, last = water->curFrame;
    }
    EXPECT_GE(steps, 9);
}

// All the way down, the marker's middle lies inside the river drawn on the map: on its row, the river's
// outline (two or more black pixels side by side; the water between is a light pattern of lone dots) comes
// within a few pixels on either side, and no outline runs through the middle itself.
TEST_F(RaftTest, TheMarkerSitsInTheMapsRiverAllTheWay)
{
    startRun();
    Sprite map;
    for (Sprite s = RaftRunForTesting().world->first; s; s = s->next)
        if (s->id == 0) map = s;
    const Sprite marker = spriteWithId(-4);
    ASSERT_TRUE(map && marker);
    const BitMap& drawn = (*map->frames)[0];
    const auto outline = [&](Int h, Int v) { return drawn.get(h, v) && (drawn.get(h - 1, v) || drawn.get(h + 1, v)); };
    for (Int done = 0; done <= kRaftSteps; ++done) {
        SetRaftForTesting(190, 0, 0, 3, 0, kRaftSteps - done);
        MoveMarker(marker);
        SpriteMove(marker, 0, marker->moveDH, marker->moveDV);
        const Rect at = marker->cur.dst;
        const Int v = (at.top + at.bottom) / 2 - map->cur.dst.top + drawn.bounds.top;
        const Int h = (at.left + at.right) / 2 - map->cur.dst.left + drawn.bounds.left;
        SCOPED_TRACE(testing::Message() << done << " steps done, the marker's middle at v " << v << ", h " << h
                                        << " of the map");
        EXPECT_FALSE(outline(h, v));
        Int left = 1, right = 1;
        while (left <= 6 && !outline(h - left, v)) ++left;
        while (right <= 6 && !outline(h + right, v)) ++right;
        EXPECT_LE(left, 6) << "no river bank to the left";
        EXPECT_LE(right, 6) << "no river bank to the right";
        if (::testing::Test::HasFailure()) return;
    }
}

TEST_F(RaftTest, ARockHitsOnlyWhereItMeetsTheRaftAsItIsSteered)
{
    const Int raftH = 150;
    struct Case {
        Int dv, dh;  // the rock's corner from the raft's (v 210, raftH)
        std::array<bool, 3> hits;  // steering left, straight, right
    };
    const std::vector<Case> cases = {
        {-5, -10, {true, true, true}},    // its top meets the raft's top band
        {-110, -10, {false, false, false}},
        {-31, -10, {false, false, false}}, // v + 31 is the raft's top: not yet
        {45, -10, {false, false, false}},  // v + 5 is past the raft's bottom
        {9, 56, {true, false, false}},     // its base just touches the logs when turned left
        {9, 59, {false, false, false}},    // just past the logs' right end
        {9, -58, {false, true, true}},     // the other side: the logs begin at 5 straight, 6 turned left
        {9, -59, {false, false, false}},
    };
    Sprite rock = std::make_shared<SpriteRec>();
    for (const Case& c : cases) {
        for (Int steer = -1; steer <= 1; ++steer) {
            SCOPED_TRACE(testing::Message() << "rock at " << c.dv << ", " << c.dh << " steering " << steer);
            SetRaftForTesting(raftH, steer, 0, 3, 0, kRaftSteps);
            rock->cur.pos = Point{210 + c.dv, raftH + c.dh};
            EXPECT_EQ(RockHits(rock), c.hits[static_cast<std::size_t>(steer + 1)]);
        }
    }
}

TEST_F(RaftTest, SteeringFollowsTheMouseAndStopsAtTheBanks)
{
    startRun();
    const Sprite raft = spriteWithId(-3);
    ASSERT_TRUE(raft);
    const RaftRun start = RaftRunForTesting();
    EXPECT_EQ(start.raftH, 190 - start.raftWidth / 2);
    struct Case {
        Int raftH, steer, raftHAfter, steerAfter, dh, frame;
    };
    for (const Case& c : std::vector<Case>{{100, 1, 104, 1, 4, 4}, {100, -1, 96, -1, -4, 2}, {100, 0, 100, 0, 0, 3},
                                           {348, 1, 350, 0, 0, 3}, {12, -1, 10, 0, 0, 3}, {350, 1, 350, 0, 0, 3}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.raftH << " steering " << c.steer);
        SetRaftForTesting(c.raftH, c.steer, start.rocks, start.maxRocks, start.rockWait, start.riverLeft);
        MoveRaft(raft);
        EXPECT_EQ(RaftRunForTesting().raftH, c.raftHAfter);
        EXPECT_EQ(RaftRunForTesting().steer, c.steerAfter);
        EXPECT_EQ(raft->moveDH, c.dh);
        EXPECT_EQ(raft->curFrame, c.frame);
    }

    // The mouse over the raft, its edges included, keeps it straight; either side turns it.
    for (auto [h, steer] : std::vector<std::pair<Int, Int>>{{-1, -1}, {0, 0}, {start.raftWidth, 0}, {start.raftWidth + 1, 1}}) {
        SetRaftForTesting(200, 0, start.rocks, start.maxRocks, start.rockWait, start.riverLeft);
        Input::shared().setMouse(200 + h, 230 + 20, false);
        // One step of the run, which reads the mouse once.
        for (Int pass = 0; pass < 4 && RaftRunForTesting().riverLeft == start.riverLeft; ++pass) runTimers(1);
        EXPECT_EQ(RaftRunForTesting().steer, steer) << "mouse at " << h;
    }
}

TEST_F(RaftTest, TheMarkerFollowsTheRiverDrawnOnTheMap)
{
    struct Case {
        Int done;  // steps of the run behind
        Int v, h;  // where the marker lands from (290, 462)
    };
    // Across each stretch of the map's river; h is cut toward zero, so a stretch going left lands to the right.
    for (const Case& c : std::vector<Case>{{0, 290, 464}, {94, 272, 467}, {95, 271, 466}, {229, 245, 466},
                                           {300, 230, 468}, {700, 150, 466}, {900, 110, 460}, {1000, 90, 454},
                                           {1105, 69, 446}, {1340, 22, 446}}) {
        SCOPED_TRACE(testing::Message() << c.done << " steps done");
        SetRaftForTesting(190, 0, 0, 3, 0, kRaftSteps - c.done);
        Sprite marker = std::make_shared<SpriteRec>();
        marker->cur.pos = Point{290, 462};
        MoveMarker(marker);
        EXPECT_EQ(marker->cur.pos.v + marker->moveDV, c.v);
        EXPECT_EQ(marker->cur.pos.h + marker->moveDH, c.h);
    }
}

TEST_F(RaftTest, TheRaftGoesStraightWhileTheGameIsInTheBackground)
{
    startRun();
    const RaftRun start = RaftRunForTesting();
    Input::shared().setMouse(500, 250, false);
    gInBackground = true;
    for (Int pass = 0; pass < 4 && RaftRunForTesting().riverLeft == start.riverLeft; ++pass) runTimers(1);
    gInBackground = false;
    EXPECT_EQ(RaftRunForTesting().steer, 0);
    const Int left = RaftRunForTesting().riverLeft;
    for (Int pass = 0; pass < 4 && RaftRunForTesting().riverLeft == left; ++pass) runTimers(1);
    EXPECT_EQ(RaftRunForTesting().steer, 1) << "in front again, the mouse to the right turns it";
}

TEST_F(RaftTest, ANewScreenDepthStartsTheSceneAgainButKeepsTheRunsCount)
{
    startRun();
    const RaftRun start = RaftRunForTesting();
    Input::shared().setMouse(500, 250, false);
    for (Int pass = 0; pass < 60; ++pass) runTimers(1);
    const Int left = RaftRunForTesting().riverLeft;
    ASSERT_LT(left, start.riverLeft);
    ASSERT_NE(RaftRunForTesting().raftH, start.raftH);
    const View item = GetItem(FindPanel(RaftPanel), 1);
    GrafPtr saved;
    FocusPort(item, saved);
    SendMsg(item, kMsgUpdate, 1);
    FocusPort(nullptr, saved);
    const RaftRun again = RaftRunForTesting();
    EXPECT_EQ(again.riverLeft, left);
    EXPECT_EQ(again.raftH, start.raftH);
    EXPECT_EQ(again.rocks, 1) << "the rocks start again with the first";
    EXPECT_EQ(rocks().size(), 1u);
    Int left2 = again.riverLeft;
    for (Int pass = 0; pass < 4 && RaftRunForTesting().riverLeft == left2; ++pass) runTimers(1);
    EXPECT_LT(RaftRunForTesting().riverLeft, left2) << "the run goes on";
}

TEST_F(RaftTest, RocksComeApartNeverMoreThanTheRainAllowsAndEachIsFreedOnce)
{
    gTrain->rain = 750;  // two at most
    startRun();
    EXPECT_EQ(RaftRunForTesting().maxRocks, 2);
    ASSERT_EQ(rocks().size(), 1u) << "the first rock comes at the start";
    Int lastX = RaftRunForTesting().lastRockX;
    Int crashes = 0;
    for (Int pass = 0; pass < 3000 && FindPanel(RaftPanel); ++pass) {
        // Keep the raft in the rocks' way now and then, so crashes come.
        if (pass % 300 == 0) Input::shared().setMouse(RaftRunForTesting().raftH + 40, 250, false);
        if (pass % 300 == 150) holdMouseOverRaft();
        const Int pauseBefore = RaftRunForTesting().crashPause;
        const Int rocksBefore = RaftRunForTesting().rocks;
        runTimers(1);
        const RaftRun run = RaftRunForTesting();
        if (run.crashPause == 100 && pauseBefore != 100) crashes += 1;
        const Int used = static_cast<Int>(std::count(run.rockUsed.begin(), run.rockUsed.end(), true));
        ASSERT_EQ(run.rocks, used) << "pass " << pass;
        ASSERT_LE(run.rocks, run.maxRocks);
        ASSERT_GE(run.rocks, 0);
        if (run.lastRockX != lastX) {
            EXPECT_GE(std::abs(run.lastRockX - lastX), 15);
            lastX = run.lastRockX;
        }
        EXPECT_FALSE(run.rocks > rocksBefore && run.riverLeft < 150) << "a rock in the last 150 steps";
    }
    EXPECT_GT(crashes, 0) << "the test never steered into a rock";
}

TEST_F(RaftTest, CrashLossesComeFromTheRaftsWagonAndNeverExceedIt)
{
    gRaftWagon.copy(mine());
    gRaftWagon.supply = {5, 1, 0, 0, 2, 0, 50};
    gRaftWagon.people = 5;
    gRaftWagon.startPeople = 5;
    gRaftWagon.illness.fill(kIllnessWell);
    LoseOxen2(100);
    EXPECT_EQ(gRaftLoss.supply[0], 5) << "three yokes cut to the five oxen aboard";
    LoseSupplies3(100);
    EXPECT_EQ(gRaftLoss.supply[2], 0);
    EXPECT_LE(gRaftLoss.supply[6], 50);
    Drown2(100);
    EXPECT_EQ(gRaftLoss.people, (std::array<Int, kPersons>{1, 1, 1, 1, 1}));
    EXPECT_EQ(gRaftWagon.people, 0);
    EXPECT_EQ(gRaftWagon.illness, (std::array<Int, kPersons>{9, 9, 9, 9, 9}));
    EXPECT_EQ(gRaftDrowned, (std::array<Boolean, kPersons>{true, true, true, true, true}));

    // A crash in the run: the pause shows the losses, a click ends it at the next pass.
    RaftResetForTesting();
    startRun();
    gRaftWagon.copy(mine());
    const std::array<Int, kSupplyCount> before = gRaftWagon.supply;
    for (Int pass = 0; pass < 2000 && RaftRunForTesting().crashPause == 0; ++pass) {
        if (!rocks().empty()) Input::shared().setMouse(rocks()[0]->cur.pos.h + 20, 250, false);
        runTimers(1);
    }
    ASSERT_GT(RaftRunForTesting().crashPause, 0);
    for (std::size_t k = 0; k < kSupplyCount; ++k) {
        EXPECT_EQ(gRaftWagon.supply[k] + gRaftLoss.supply[k], before[k]) << "kind " << k;
        EXPECT_GE(gRaftWagon.supply[k], 0);
    }
    runTimers(10);
    EXPECT_GT(RaftRunForTesting().crashPause, 80);
    // The list stands beside the raft: the window shows the raft as the scene has it, and the list above it.
    {
        const BitMap& screen = Screen::shared().bits();
        const BitMap& scene = RaftRunForTesting().world->port->portBits;
        const Rect raft = spriteWithId(-3)->cur.dst;
        Int covered = 0, listed = 0;
        for (Int v = raft.top; v < raft.bottom; ++v)
            for (Int h = raft.left; h < raft.right; ++h) covered += screen.get(h, v + 20) != scene.get(h, v);
        for (Int v = 36; v < raft.top; ++v)
            for (Int h = 9; h < 414; ++h) listed += screen.get(h, v + 20) != scene.get(h, v);
        EXPECT_EQ(covered, 0) << "the list covers the raft";
        EXPECT_GT(listed, 2000) << "no list above the raft";
    }
    Msg click{kMsgClick, 0, 0, {}};
    RaftItem(GetItem(FindPanel(RaftPanel), 1), click);
    runTimers(2);
    EXPECT_EQ(RaftRunForTesting().crashPause, 0);
}

TEST_F(RaftTest, PauseListNamesTheGoodsAndEveryoneDrownedTheFirstByTheWagonsName)
{
    gState->names[0] = pstr("Marsh");
    gRaftWagon.copy(mine());
    gRaftLoss.supply = {4, 0, 0, 1, 0, 0, 0};
    gRaftLoss.people = {1, 0, 1, 0, 0};
    std::vector<std::string> got;
    for (const Bytes& line : RaftLossLines()) got.push_back(str(line));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "2 yokes of oxen");
    EXPECT_EQ(got[1], "1 wheel");
    EXPECT_EQ(got[2], "Marsh drowned");
    EXPECT_EQ(got[3], "Hester drowned") << "one space between the name and the word";
}

TEST_F(RaftTest, StartingSendsTheMarkAndTakesQuitAwayUntilTheRunEnds)
{
    gState->landmark = 15;
    StartRaft();
    const std::vector<Bytes> sent = take(kPacketCommand);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 11);
    for (Int item : {6, 2, 4, 7}) EXPECT_FALSE(gameItemEnabled(item)) << "item " << item;
    OpenPending();
    EXPECT_TRUE(FindPanel(RaftIntroPanel));
    EXPECT_EQ(gRaftWagon.supply, mine().supply);
    runTimers(30);
    EXPECT_TRUE(FindPanel(RaftPanel));
    EXPECT_FALSE(FindPanel(RaftIntroPanel));
    holdMouseOverRaft();
    // The host's quit request comes as Command-Q; during the run it is not taken, as in the hunt.
    EXPECT_EQ(MenuKey('q'), 0);
    EXPECT_EQ(MenuKey('Q'), 0);

    // The run ends when its count reaches 0 or below, even when a double step passed over 0.
    setRiverLeft(-1);
    runTimers(4);
    EXPECT_TRUE(FindPanel(ArrivingPanel));
    EXPECT_TRUE(gameItemEnabled(7));
}

TEST_F(RaftTest, TheReportCarriesTheRunsTotalAndTheLeaderEndsTheTrail)
{
    struct Case {
        Int raftPeople;
        bool arriving;
    };
    for (const Case& c : std::vector<Case>{{3, true}, {0, false}}) {
        SCOPED_TRACE(testing::Message() << c.raftPeople << " aboard at the end");
        fresh();
        mine().flags2 = kWagonRafting;
        startRun();
        gRaftWagon.copy(mine());
        gRaftWagon.supply[6] -= 300;
        gRaftWagon.supply[0] -= 2;
        gRaftWagon.people = c.raftPeople;
        gRaftDrowned = {false, true, false, c.raftPeople == 0, false};
        takePackets();
        FinishRaft();
        OpenPending();
        EXPECT_EQ(gRaftLoss.command, 61);
        EXPECT_EQ(gRaftLoss.supply, (std::array<Int, kSupplyCount>{2, 0, 0, 0, 0, 0, 300}));
        EXPECT_EQ(gRaftLoss.people, (std::array<Int, kPersons>{0, 1, 0, c.raftPeople == 0 ? 1 : 0, 0}));
        EXPECT_EQ(FindPanel(ArrivingPanel) != nullptr, c.arriving);
        if (!c.arriving) {
            EXPECT_EQ(take(kPacketCommand), std::vector<Bytes>{gRaftLoss.bytes()}) << "sent at once";
            // The scene's last frame stands, covering the travel screen, until the game-over screen
            // takes its place.
            EXPECT_TRUE(FindPanel(RaftPanel));
            OpenPanel(GameOverPanel);
            OpenPending();
            EXPECT_TRUE(FindPanel(GameOverPanel));
            EXPECT_FALSE(FindPanel(RaftPanel));
            continue;
        }
        EXPECT_FALSE(FindPanel(RaftPanel));
        EXPECT_TRUE(take(kPacketCommand).empty());
        runTimers(60);
        EXPECT_EQ(take(kPacketCommand), std::vector<Bytes>{gRaftLoss.bytes()});
        // The leader marks the wagon done; until then the arrival waits.
        runTimers(120);
        EXPECT_TRUE(take(kPacketSystem).empty());
        mine().flags2 = 0;
        runTimers(60);
        const std::vector<Bytes> system = take(kPacketSystem);
        ASSERT_EQ(system.size(), 1u);
        EXPECT_EQ(system[0], (Bytes{6, 0, 0, 0}));
        EXPECT_EQ(gTrain->mode, kModeOver);
        // The arrival the message opens takes the notice away, which would otherwise cover it.
        OpenPanel(ArrivalPanel);
        OpenPending();
        EXPECT_TRUE(FindPanel(ArrivalPanel));
        EXPECT_FALSE(FindPanel(ArrivingPanel));
    }
}

} // namespace
