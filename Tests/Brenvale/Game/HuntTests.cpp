/*
 * Runs the hunt from the button to the result panel, on fixed random seeds and a clock moved by
 * hand. StartHunt draws the animal odds and the landscape, the wait panel gives way to the scene
 * after some ticks, and the scene's timer then moves bullets and animals until HuntOver queues the
 * packets and the result panel. HuntTest covers the parts that need no scene; HuntSceneTest opens
 * one and places its own animals. Queued panels appear only after openQueued, and time passes only
 * through advance followed by TimersRun. Much of the state is global, so cases that loop close
 * their panels before the next round.
 */
#include "CoreFixture.h"
#include "SpriteArt.h"

#include "Game/Brenvale.h"
#include "Game/Hunt.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"

#include "MacToolbox/Cursors.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace core_test;

// Gives each test a train of one wagon on the road, with its own slot as leader, so that Hunt is
// allowed unless the test changes something.
class HuntTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        openWindow();
        ASSERT_EQ(PacketsInit(), noErr);
        HuntResetForTesting();
        // A fresh state is copied over both the train and the local state first, so fields not set
        // below hold their initial values.
        GameState fresh;
        gTrain->copy(fresh);
        gState->copy(fresh);
        GameState& s = *gState;
        s.mode = kModeJourney | kModeMoving;
        s.wagons = 1;
        s.slots = 1;
        s.order[0] = 0;
        s.leader = 0;
        s.landmark = 2;
        // Anything but 0 puts the train between landmarks; at 0 the button refuses to hunt.
        s.toNext = 40;
        s.month = 5;
        s.miles = 300;
        s.huntTime = 2;
        gMySlot = 0;
        mine().people = 3;
        mine().supply = {6, 5, 60, 0, 0, 0, 500};
        // Copied last, so the train starts equal to the local state. Later changes through mine()
        // touch gState alone.
        gTrain->copy(s);
        // A fixed seed makes the random draws repeat from run to run.
        qd.randSeed = 1;
        // Drops whatever the setup queued, so a test counts just its own packets.
        takePackets();
    }
    void TearDown() override
    {
        HuntResetForTesting();
        CoreTest::TearDown();
    }

    static Wagon& mine() { return *gState->wagon[0]; }

    // The data of the packets queued since the last call, by type.
    static std::multimap<Int, Bytes> takePackets()
    {
        // A multimap, because several packets of one type may be waiting and tests check how many
        // there were.
        std::multimap<Int, Bytes> out;
        for (const auto& b : gPackets) {
            // State 1 marks a queued buffer. Setting it to 0 after copying the data means the next
            // call returns only newer packets.
            if (b->state != 1) continue;
            out.emplace(b->p->type, b->p->data);
            b->state = 0;
        }
        return out;
    }
    // Opens the panels queued so far, in the window.
    static void openQueued()
    {
        // Opening panels may switch the current port; the caller's port is put back so later
        // drawing goes where it expects.
        GrafPtr saved = thePort;
        OpenPending();
        SetPort(saved);
    }
};

// Every kind that showed up over many seeds, with the odds it had.
std::map<Int, std::set<Int>> kindsOverSeeds(Int landmark, Int month, Boolean newPlace, Int& mostKinds, Boolean& bothSmall)
{
    // Each kind collects a set of odds, not a single value, so odds that changed from seed to seed
    // would show up as a second entry.
    std::map<Int, std::set<Int>> seen;
    mostKinds = 0;
    bothSmall = false;
    for (Int seed = 1; seed <= 400; ++seed) {
        qd.randSeed = seed * 7919;
        gState->landmark = landmark;
        gState->month = month;
        // A hunt counts as being at the same place when the miles of the last one equal the
        // current miles. The fixture has 300 miles, so 0 makes the place new.
        gLastHuntMiles = newPlace ? 0 : gState->miles;
        StartHunt();
        Int kinds = 0;
        for (Int k = 0; k < kAnimalKinds; ++k) {
            const Int odds = gAnimalOdds[static_cast<std::size_t>(k)];
            if (odds == 0) continue;
            ++kinds;
            seen[k].insert(odds);
        }
        mostKinds = std::max(mostKinds, kinds);
        // Kinds 2 and 3 are the small game. At a new place one of them must already be gone, which
        // makes a single hunt offering both an error.
        if (gAnimalOdds[2] != 0 && gAnimalOdds[3] != 0) bothSmall = true;
        Int total = 0;
        for (Int o : gAnimalOdds) total += o;
        // The running total has to match the table after the removals, since it is kept apart from
        // the table.
        EXPECT_EQ(HuntProbeForTesting().oddsTotal, total);
    }
    return seen;
}

TEST_F(HuntTest, OddsOfferAtMostTwoKindsFromTheLandmarksTable)
{
    struct Case {
        Int landmark, month;
        Boolean newPlace;
        std::map<Int, Int> table;  // kind -> odds, before the removals
    };
    // A new place doubles the small game from 20 to 40, as at landmark 2. The month matters too:
    // at landmark 6, kind 5 has odds of 5 in month 5 and is absent in month 11.
    const Case cases[] = {
        {-1, 5, false, {{0, 15}, {1, 25}, {2, 20}, {3, 20}}},
        {2, 11, true, {{0, 15}, {1, 25}, {2, 40}, {3, 40}}},
        {3, 5, false, {{0, 15}, {1, 25}, {2, 20}, {3, 20}, {6, 7}}},
        {4, 5, false, {{0, 15}, {1, 25}, {2, 20}, {3, 20}, {4, 8}, {6, 20}}},
        {6, 5, false, {{0, 15}, {1, 25}, {2, 20}, {3, 20}, {4, 15}, {5, 5}, {6, 20}}},
        {6, 11, false, {{0, 15}, {1, 25}, {2, 20}, {3, 20}, {4, 15}, {6, 20}}},
        {8, 4, false, {{0, 8}, {1, 25}, {2, 20}, {3, 20}, {4, 15}, {5, 5}, {6, 20}}},
        {10, 10, false, {{0, 8}, {1, 10}, {2, 20}, {3, 20}, {4, 15}, {5, 5}, {6, 20}}},
        {12, 7, false, {{0, 8}, {1, 10}, {2, 20}, {3, 20}, {4, 8}, {5, 5}, {6, 7}}},
        {13, 7, false, {{0, 8}, {1, 10}, {2, 20}, {3, 20}, {4, 8}, {5, 10}}},
        {14, 3, false, {{0, 8}, {1, 10}, {2, 20}, {3, 20}, {4, 15}}},
        {16, 8, true, {{0, 8}, {1, 25}, {2, 40}, {3, 40}, {4, 15}, {5, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " month " << c.month << " new " << c.newPlace);
        Int mostKinds = 0;
        Boolean bothSmall = false;
        const auto seen = kindsOverSeeds(c.landmark, c.month, c.newPlace, mostKinds, bothSmall);
        // Exactly 2 shows both that the limit is reached and that no seed went past it.
        EXPECT_EQ(mostKinds, 2);
        // At a new place one of the two small kinds is gone before the random removals.
        if (c.newPlace) {
            EXPECT_FALSE(bothSmall);
        }
        std::map<Int, Int> shown;
        for (const auto& [k, values] : seen) {
            // Removing kinds at random takes a kind out whole; it must not alter the odds of those
            // that stay.
            EXPECT_EQ(values.size(), 1u) << "kind " << k;
            shown[k] = *values.begin();
        }
        // Whole maps are compared, so a kind that never came up over the 400 seeds fails just as
        // an unexpected one does.
        EXPECT_EQ(shown, c.table);
    }
}

TEST_F(HuntTest, LandscapeFollowsTheLandmarkAndTheSeason)
{
    struct Case {
        Int landmark, month, snow;
        Boolean desert, hasGround, noBushes, mountains;
        Int hunterFrame;
    };
    // Landmark 4 is desert in month 12 but not in month 5, and is the one place here without
    // ground. In these cases the hunter's frame is 1 wherever there are mountains and 0 elsewhere.
    const Case cases[] = {
        {0, 5, 0, false, true, true, false, 0},
        {1, 3, 0, true, true, true, false, 0},
        {2, 10, 40, true, true, false, false, 0},
        {3, 9, 0, false, true, false, false, 0},
        {4, 5, 0, false, false, false, false, 0},
        {4, 12, 0, true, false, false, false, 0},
        {5, 12, 0, false, true, true, true, 1},
        {6, 7, 0, false, true, false, true, 1},
        {9, 7, 0, false, true, true, true, 1},
        {11, 7, 0, false, true, false, true, 1},
        {13, 7, 0, false, true, false, true, 1},
        {14, 7, 0, false, true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " month " << c.month);
        gState->landmark = c.landmark;
        gState->month = c.month;
        gState->snow = c.snow;
        StartHunt();
        const HuntProbe p = HuntProbeForTesting();
        EXPECT_EQ(p.desert, c.desert);
        EXPECT_EQ(p.hasGround, c.hasGround);
        EXPECT_EQ(p.noBushes, c.noBushes);
        EXPECT_EQ(p.mountains, c.mountains);
        EXPECT_EQ(p.snow, c.snow);
        EXPECT_EQ(p.hunterFrame, c.hunterFrame);
    }
}

TEST_F(HuntTest, CarryingLimitDependsOnThePeopleOfThePlayersWagon)
{
    for (Int people : {1, 2, 5}) {
        mine().people = people;
        StartHunt();
        // One person carries 100 pounds and two carry 200; more people add nothing, as the case of
        // five shows.
        EXPECT_EQ(gHuntCarried, people >= 2 ? 200 : 100) << people;
    }
}

TEST_F(HuntTest, HuntButtonRefusesOrStartsTheHunt)
{
    struct Case {
        const char* what;
        Int toNext, wagons, bullets, flags, flags2;
        ViewProc opens;
        Boolean hunts;
    };
    const Case cases[] = {
        {"at a landmark", 0, 1, 60, 0, 0, NoHuntingHerePanel, false},
        {"several wagons", 40, 2, 60, 0, 0, nullptr, false},
        {"no bullets", 40, 1, 0, 0, 0, NoBulletsPanel, false},
        {"a wagon talking", 40, 1, 60, kWagonTalking, 0, nullptr, false},
        {"a wagon just crossed", 40, 1, 60, 0, kWagonCrossed, nullptr, false},
        {"ready", 40, 1, 60, 0, 0, HuntWaitPanel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the case without bullets the flag starts out false, so the check further down shows
        // that the refusal did not set it.
        gHunting = c.bullets != 0;
        gState->toNext = c.toNext;
        gState->wagons = c.wagons;
        mine().supply[kSupplyBullets] = c.bullets;
        mine().flags = c.flags;
        mine().flags2 = c.flags2;
        // A hunt that starts clears the moving bit, so it is set again for each case.
        gTrain->mode = kModeJourney | kModeMoving;
        Hunt();
        openQueued();
        // All three panels are looked for in each case: a null entry means none of them may be
        // open, and a named one means the other two must stay shut.
        for (ViewProc p : {NoHuntingHerePanel, NoBulletsPanel, HuntWaitPanel})
            EXPECT_EQ(FindPanel(p) != nullptr, p == c.opens);
        const auto packets = takePackets();
        if (c.hunts) {
            EXPECT_TRUE(gHunting);
            EXPECT_EQ(gTrain->mode & kModeMoving, 0);
            // The action record, and the wait's word to the leader that this wagon is hunting.
            ASSERT_EQ(packets.count(kPacketNews), 1u);
            EXPECT_EQ(packets.find(kPacketNews)->second[4], kNewsAction);
            ASSERT_EQ(packets.count(kPacketCommand), 1u);
            EXPECT_EQ(packets.find(kPacketCommand)->second[0], 16);
        } else {
            // A refusal leaves the train moving and sends nothing, so other players see no trace
            // of the click.
            EXPECT_EQ(gTrain->mode & kModeMoving, kModeMoving);
            EXPECT_TRUE(packets.empty());
            if (c.opens == NoBulletsPanel) {
                EXPECT_FALSE(gHunting);
            }
        }
        for (ViewProc p : {NoHuntingHerePanel, NoBulletsPanel, HuntWaitPanel}) ClosePanel(p);
    }
}

TEST_F(HuntTest, NoticeAtALandmarkNamesIt)
{
    gState->toNext = 0;
    gState->landmark = 5;
    Hunt();
    openQueued();
    ASSERT_TRUE(FindPanel(NoHuntingHerePanel));
    Bytes name, text;
    // The string number is the landmark plus 2, so landmark 5 reads string 7.
    GetIndString(name, 3002, 7);
    GetIndString(text, 3022, 1);
    ASSERT_GT(text.size(), 1u);
    const std::string shown = str(paramStrings[0]);
    // The name must be followed directly by the full stop, which also catches a name cut short or
    // followed by stray bytes.
    EXPECT_NE(shown.find("near " + str(name) + "."), std::string::npos) << shown;
    EXPECT_EQ(gKeyPanel, FindPanel(NoHuntingHerePanel));
    EXPECT_EQ(gReturnItem, 1);
}

TEST_F(HuntTest, NoticesAndTheResultGiveWayToTheTravelScreenInTime)
{
    struct Case {
        const char* what;
        ViewProc panel;
        Int ticks;  // 0: stays until clicked
    };
    const Case cases[] = {
        {"no hunting here", NoHuntingHerePanel, 0},
        {"no bullets", NoBulletsPanel, 300},
        {"severe weather", SevereWeatherPanel, 300},
        {"result", HuntResultPanel, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowTravelScreen();
        openQueued();
        // Counted with the travel screen already up, so its own timers are part of the baseline.
        const Int timers = TimerCount();
        OpenPanel(c.panel);
        openQueued();
        ASSERT_TRUE(FindPanel(c.panel));
        EXPECT_EQ(gKeyPanel, FindPanel(c.panel));
        EXPECT_EQ(gReturnItem, 1);
        EXPECT_EQ(gOutlineItem, 1);
        // The notice that stays is watched for 900 ticks, longer than the longest timeout in the
        // table.
        const Int wait = c.ticks == 0 ? 900 : c.ticks;
        // Ticks pass one at a time to pin the exact moment: a notice of 300 ticks must still be
        // there after 299 and be gone at 300.
        for (Int i = 0; i < wait - 1; ++i) {
            advance(1);
            TimersRun();
        }
        EXPECT_TRUE(FindPanel(c.panel));
        advance(1);
        TimersRun();
        EXPECT_EQ(FindPanel(c.panel) == nullptr, c.ticks != 0);
        ClosePanel(c.panel);
        // The notice covered part of the travel screen; with the screen whole again only its own timer is gone.
        ShowTravelScreen();
        openQueued();
        // Closing the notice must take its timer along. One left behind would raise the count and
        // could fire after the panel is gone.
        EXPECT_EQ(TimerCount(), timers);
    }
}

TEST_F(HuntTest, HuntOverKeepsTheWagonUnderTheFoodLimitAndReports)
{
    struct Case {
        Int pounds, food;
        Int sent;
        Boolean marksPlace;
    };
    // Food is topped up to 2000 pounds at most: 50 pounds onto 1990 sends 10, and onto 2100
    // nothing is sent, not a negative amount. The place is marked by what was shot, not by what
    // was kept, so 50 pounds onto a full wagon still marks it.
    const Case cases[] = {
        {150, 500, 150, true},
        {50, 1990, 10, true},
        {50, 2000, 0, true},
        {80, 2100, 0, true},
        {0, 500, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pounds << " pounds onto " << c.food);
        gLastHuntMiles = 7;
        // More than 16 bits on purpose: only the low 16 are kept, so 0x12345 is remembered as
        // 0x2345.
        gState->miles = 0x12345;
        mine().supply[kSupplyFood] = c.food;
        HuntOver(c.pounds, 9);
        EXPECT_EQ(gLastHuntMiles, c.marksPlace ? 0x2345 : 7);
        EXPECT_EQ(gHuntResult, c.sent);
        EXPECT_EQ(gHuntBullets, 9);
        const auto packets = takePackets();
        ASSERT_EQ(packets.count(kPacketCommand), 1u);
        const Bytes& command = packets.find(kPacketCommand)->second;
        // Byte 0 is the command, byte 2 holds the meat sent and byte 7 the bullets. The amounts
        // here stay below 256, so one byte shows each in full.
        EXPECT_EQ(command, (Bytes{6, 0, static_cast<std::uint8_t>(c.sent), 0, 0, 0, 0, 9}));
        ASSERT_EQ(packets.count(kPacketNews), 1u);
        const Bytes& news = packets.find(kPacketNews)->second;
        ASSERT_EQ(news.size(), 8u);
        EXPECT_EQ(news[4], kNewsHunt);
        // The news entry carries the same meat figure as the command, so the log and the supplies
        // agree.
        EXPECT_EQ(Bytes(news.begin() + 5, news.end()), (Bytes{0, static_cast<std::uint8_t>(c.sent), 0}));
        openQueued();
        EXPECT_TRUE(FindPanel(HuntResultPanel));
        ClosePanel(HuntResultPanel);
    }
}

TEST_F(HuntTest, ResultTextSaysWhetherTheKillWasCut)
{
    struct Case {
        Int shot, result, carried;
        const char* expected;
    };
    // An uncut kill gives the short text, with "pound" in the singular for 1. A cut kill names its
    // cause: 300 brought down to 200 equals what the party can carry, while 50 brought down to 10
    // is below that limit, so the wagon's room was the reason.
    const Case cases[] = {
        {120, 120, 200, "You brought back 120 pounds of meat. Bullets used: 7."},
        {1, 1, 200, "You brought back 1 pound of meat. Bullets used: 7."},
        {300, 200, 200, "You shot 300 pounds of meat (bullets used: 7), but your party could carry only 200 pounds back."},
        {50, 10, 200, "You shot 50 pounds of meat (bullets used: 7), but the wagon had room for only 10 pounds more."},
    };
    Bytes closing;
    GetIndString(closing, 3022, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        gHuntShot = c.shot;
        gHuntResult = c.result;
        gHuntCarried = c.carried;
        gHuntBullets = 7;
        const Bytes chars = HuntResultText();
        const std::string text(chars.begin(), chars.end());
        // rfind from position 0 matches only at the start, so this checks the opening of the text;
        // the closing string is checked apart.
        EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(str(closing)));
    }
}

TEST_F(HuntTest, StartHuntOpensTheWaitOnlyWhenTheButtonAskedForOne)
{
    // gHunting is what tells StartHunt that the button was pressed; without it the hunt is
    // prepared and no panel opens.
    gHunting = false;
    StartHunt();
    openQueued();
    EXPECT_FALSE(FindPanel(HuntWaitPanel));
    gHunting = true;
    StartHunt();
    openQueued();
    EXPECT_TRUE(FindPanel(HuntWaitPanel));
}

// The scene of a hunt at landmark 2 with the kinds given, opened through the wait; the hunt then has 150
// ticks left (unless asked otherwise), too few for animals to wander in on their own.
class HuntSceneTest : public HuntTest {
protected:
    // Goes through the wait as a player would, then moves the clock on so that ticksLeft remain.
    // Tests choose ticksLeft by whether animals may wander in and by how many steps of 3 ticks
    // they need.
    void openHunt(std::array<Int, kAnimalKinds> odds = {15, 25, 0, 0, 0, 0, 0}, Int huntTime = 1, Int ticksLeft = 150)
    {
        gState->huntTime = huntTime;
        gHunting = true;
        StartHunt();
        // Has to come after StartHunt, which fills the table with its own draw.
        gAnimalOdds = odds;
        openQueued();
        ASSERT_TRUE(FindPanel(HuntWaitPanel));
        for (Int i = 0; i < 30; ++i) {
            advance(1);
            TimersRun();
        }
        openQueued();
        ASSERT_TRUE(FindPanel(HuntPanel));
        ASSERT_TRUE(HuntWorldForTesting());
        // The clock jumps in one go without running the timers, so no animation happens on the
        // way. At 60 ticks a second, a hunt of s seconds is moved on by 60 * s - ticksLeft.
        if (huntTime != 0) advance(gHuntSeconds[static_cast<std::size_t>(huntTime)] * 60 - ticksLeft);
    }
    // Takes the spot's scenery away, so that nothing stands between a shot and its animal.
    static void clearScenery()
    {
        // sprites() returns a copy of the list, so removing from the world inside the loop does
        // not upset the walk. An id of 2 marks a piece of scenery.
        for (const Sprite& s : sprites())
            if (s->id == 2) SWRemoveSprite(HuntWorldForTesting(), s);
    }
    // Animation steps of the scene.
    void step(Int n = 1)
    {
        // The scene animates every 3 ticks, so each round gives its timer one chance to run.
        for (Int i = 0; i < n; ++i) {
            advance(3);
            TimersRun();
        }
    }
    // A pixel the sprite draws, near the middle of its ink: where a shot at it lands on its body.
    static Point bodyPoint(const Sprite& s)
    {
        // The ink box is in image coordinates; adding dst minus src moves it to the window.
        const Rect box = sprite_art::InkBox(s->cur.image).offsetBy(s->cur.dst.left - s->cur.src.left,
                                                                   s->cur.dst.top - s->cur.src.top);
        const Point middle{(box.top + box.bottom) / 2, (box.left + box.right) / 2};
        // Searches growing squares round the middle, since the middle itself may be clear, as
        // between an animal's legs. If nothing inked turns up within 39 pixels, the middle is
        // returned as it is.
        for (Int r = 0; r < 40; ++r)
            for (Int dv = -r; dv <= r; ++dv)
                for (Int dh = -r; dh <= r; ++dh)
                    if (SpriteCovers(s->cur, Point{middle.v + dv, middle.h + dh})) return Point{middle.v + dv, middle.h + dh};
        return middle;
    }
    // The row just below the sprite's lowest ink, in window coordinates.
    static Int feet(const Sprite& s)
    {
        // The lowest inked row is moved from image to window coordinates, and 1 is added to get
        // past it. Depth is compared by this row and not by the rectangle, which has clear pixels
        // below the ink.
        return s->cur.dst.top + sprite_art::LowestInkRow(s->cur.image) - s->cur.src.top + 1;
    }
    // Moves a sprite by (dv, dh) at once, keeping its place in the list.
    static void shift(const Sprite& s, Int dv, Int dh)
    {
        // The drawn rectangle is derived from the position, so both change together; the next move
        // would otherwise start from the old place.
        s->cur.pos = Point{s->cur.pos.v + dv, s->cur.pos.h + dh};
        s->cur.dst = s->cur.src.offsetBy(s->cur.pos.h, s->cur.pos.v);
    }
    // A standing animal whose body is drawn on the point.
    Sprite standingAnimal(Int kind, Point covering)
    {
        // The first position is a guess. The body point is then measured and the sprite shifted by
        // the difference: for a target of (100, 256) the animal is made at (90, 236), and if its
        // body point comes out at (104, 250) it moves up 4 and right 6.
        Sprite a = HuntAnimalForTesting(kind, true, Point{covering.v - 10, covering.h - 20});
        if (!a) return a;
        // An interval of 0 keeps it from walking, so it is still under the target when the bullet
        // gets there.
        a->moveInterval = 0;
        const Point on = bodyPoint(a);
        shift(a, covering.v - on.v, covering.h - on.h);
        return a;
    }
    static std::vector<Sprite> sprites()
    {
        std::vector<Sprite> all;
        // The list runs from the frontmost sprite to the backmost, which the depth tests rely on.
        for (Sprite s = HuntWorldForTesting()->first; s; s = s->next) all.push_back(s);
        return all;
    }
};

TEST_F(HuntSceneTest, FixedPicturesStayBehindAndLowerSceneryIsDrawnInFront)
{
    openHunt();
    const auto all = sprites();
    ASSERT_GE(all.size(), 3u);
    // The backdrop and the foreground are the two backmost, whatever the spot holds.
    const Sprite& foreground = all[all.size() - 1];
    const Sprite& backdrop = all[all.size() - 2];
    EXPECT_EQ(foreground->id, 0);
    EXPECT_EQ(backdrop->id, 0);
    EXPECT_EQ(backdrop->cur.dst.topLeft(), (Point{34, 9}));
    EXPECT_EQ(backdrop->cur.dst.width(), 494);
    EXPECT_EQ(foreground->cur.dst.topLeft(), (Point{225, 9}));
    // Higher than any row in the window, so the first piece passes. From there the feet may only
    // stay level or rise, meaning that pieces in front stand lower on the screen.
    Int bottom = 10000;
    // The bound leaves out the last two sprites, the fixed pictures checked above.
    for (std::size_t i = 0; i + 2 < all.size(); ++i) {
        EXPECT_EQ(all[i]->id, 2);
        EXPECT_LE(feet(all[i]), bottom);
        bottom = feet(all[i]);
        EXPECT_GE(all[i]->cur.dst.top, 59);
        EXPECT_LE(all[i]->cur.dst.bottom, 225);
    }
}

// At spot after spot, the pieces of scenery each stand clear of the others: no tree grows out of a bush.
TEST_F(HuntSceneTest, SceneryPiecesStandApart)
{
    openHunt();
    Int pieces = 0;
    for (Int spot = 0; spot < 40; ++spot) {
        std::vector<Rect> placed;
        for (const Sprite& s : sprites()) {
            if (s->id != 2) continue;
            for (const Rect& other : placed) {
                Rect both;
                EXPECT_FALSE(SectRect(s->cur.dst, other, both)) << "spot " << spot;
            }
            placed.push_back(s->cur.dst);
        }
        pieces += static_cast<Int>(placed.size());
        // With time left, the flag leads to a new spot at the next step. Forty steps use 120 of
        // the 150 ticks, so the hunt does not end during the loop.
        gHuntOver = true;
        step();
    }
    // With one piece or none at each spot there would be no pairs to compare, and the overlap
    // check would pass without having tested a thing.
    EXPECT_GT(pieces, 40) << "spots with more than one piece";
}

TEST_F(HuntSceneTest, BulletGlidesToTheClickAndTheAnimalThereIsShot)
{
    openHunt();
    // A bush on the line of the target would stop the bullet and make the outcome depend on the
    // scenery drawn.
    clearScenery();
    const Point target{100, 256};
    const Sprite bison = standingAnimal(0, target);
    ASSERT_TRUE(bison);
    Shoot(target);
    EXPECT_EQ(HuntProbeForTesting().shots, 1);
    // 128 pixels up at 20 a step: six steps in flight, the hit tested at the seventh.
    step(6);
    EXPECT_TRUE(HuntProbeForTesting().shooting);
    EXPECT_EQ(HuntProbeForTesting().pounds, 0);
    const Int totalBefore = HuntProbeForTesting().oddsTotal;
    step();
    const HuntProbe p = HuntProbeForTesting();
    EXPECT_FALSE(p.shooting);
    // A kill of kind 0 weighs from 250 up to 519 pounds, drawn at random, so the range is checked
    // and not a value.
    EXPECT_GE(p.pounds, 250);
    EXPECT_LT(p.pounds, 250 + 270);
    EXPECT_EQ(p.animalsShot, 1);
    // The id tells live from shot: kind 0 goes from -8 to 3 when hit, kind 1 from -7 to 4.
    EXPECT_EQ(bison->id, 3);
    // Shooting this kind makes it rarer for the rest of the hunt: its odds drop from 15 to 8, and
    // the total must drop by the same 7 to stay the sum of the table.
    EXPECT_EQ(gAnimalOdds[0], 8);
    EXPECT_EQ(p.oddsTotal, totalBefore - 7);
    // It falls through its dying frames and lies still on the last one.
    step(20);
    EXPECT_EQ(bison->curFrame, gAnimalFrames[0]);
    EXPECT_EQ(bison->frameInterval, 0);
    EXPECT_EQ(bison->moveDH, 0);
}

TEST_F(HuntSceneTest, ShotsNearTheHunterLandAtOnceAndSmallGameKeepsItsOdds)
{
    openHunt({0, 0, 40, 0, 0, 0, 0});
    clearScenery();
    const Point target{215, 262};
    const Sprite rabbit = standingAnimal(2, target);
    ASSERT_TRUE(rabbit);
    Shoot(target);
    // By the figures of the test above bullets start at row 228, so row 215 is less than one step
    // of 20 away. The bullet is the frontmost sprite and sits on the target before any step has
    // run; the hit itself is still tested at the next step.
    EXPECT_EQ(HuntWorldForTesting()->first->cur.pos, target);
    step();
    EXPECT_EQ(rabbit->id, 5);
    EXPECT_EQ(gAnimalOdds[2], 40);
    EXPECT_GE(HuntProbeForTesting().pounds, 1);
}

TEST_F(HuntSceneTest, SceneryInFrontOfAnAnimalStopsTheBullet)
{
    openHunt();
    const Point target{150, 300};
    const Sprite bison = standingAnimal(0, target);
    ASSERT_TRUE(bison);
    Sprite bush;
    for (const Sprite& s : sprites())
        if (s->id == 2) bush = s;
    ASSERT_TRUE(bush);
    // The bush is moved so that its leaves, not just its rectangle, cover the target.
    const Point leaves = bodyPoint(bush);
    shift(bush, target.v - leaves.v, target.h - leaves.h);
    ASSERT_TRUE(SpriteCovers(bush->cur, target));
    ASSERT_TRUE(SpriteCovers(bison->cur, target));
    // Taken out and put back at the front of the list, because shifting a sprite does not change
    // its place in it and the bush could still be behind the animal.
    SWRemoveSprite(HuntWorldForTesting(), bush);
    SWInsertSprite(HuntWorldForTesting(), bush, 0);
    Shoot(target);
    // The target is 78 rows up, so at 20 a step the bullet lands at the fourth step.
    step(4);
    EXPECT_FALSE(HuntProbeForTesting().shooting);
    EXPECT_EQ(HuntProbeForTesting().pounds, 0);
    // Still the id of a live animal: the bullet was used up by the bush.
    EXPECT_EQ(bison->id, -8);
}

TEST_F(HuntSceneTest, ShotsAtASpotAreCappedAndAnotherSpotAllowsMoreWhileBulletsLast)
{
    struct Case {
        Int bullets, firstSpot, secondSpot;
    };
    // A spot allows 20 shots and the bullets set the overall limit: 25 bullets give 20 and then 5,
    // while 3 are gone at the first spot and leave none for the second.
    for (const Case c : {Case{25, 20, 5}, Case{3, 3, 0}, Case{60, 20, 20}}) {
        SCOPED_TRACE(c.bullets);
        mine().supply[kSupplyBullets] = c.bullets;
        openHunt({15, 25, 0, 0, 0, 0, 0}, 2, 1000);
        auto fire = [&] {
            // Two steps a shot let each bullet land before the next is fired. Both rounds together
            // take about 300 ticks, well inside the 1000 left.
            for (Int i = 0; i < 25; ++i) {
                Shoot(Point{200, 250});
                step(2);
            }
        };
        fire();
        EXPECT_EQ(HuntProbeForTesting().shots, c.firstSpot);
        gHuntOver = true;
        step();
        EXPECT_FALSE(gHuntOver);
        fire();
        // The count runs on across spots and is not started again, which is how it can be held
        // against the bullets owned.
        EXPECT_EQ(HuntProbeForTesting().shots, c.firstSpot + c.secondSpot);
        ClosePanel(HuntPanel);
    }
}

TEST_F(HuntSceneTest, AnotherSpotClearsTheAnimalsAndTheScenery)
{
    openHunt();
    const Sprite bison = standingAnimal(0, Point{150, 200});
    // The copy also keeps the old sprites alive, so a new one cannot reuse an old address and be
    // taken for it.
    const std::vector<Sprite> before = sprites();
    gHuntOver = true;
    step();
    const std::vector<Sprite> after = sprites();
    EXPECT_EQ(std::find(after.begin(), after.end(), bison), after.end());
    for (const Sprite& s : after) {
        // The fixed pictures have id 0 and may carry over to the next spot; scenery and animals
        // must all be new.
        if (s->id != 0) {
            EXPECT_EQ(std::find(before.begin(), before.end(), s), before.end());
        }
    }
    EXPECT_EQ(HuntProbeForTesting().animalsOut, 0);
}

TEST_F(HuntSceneTest, AtMostTwoWalkAndNoneComeAfterFourWereShot)
{
    openHunt();
    for (Int i = 0; i < 2; ++i) standingAnimal(1, Point{100 + 40 * i, 100});
    const std::size_t count = sprites().size();
    // Two animals are out already, so the call must add nothing.
    NewAnimal();
    EXPECT_EQ(sprites().size(), count);

    gHuntOver = true;
    step();
    clearScenery();
    // Four targets at h 150, 230, 310 and 390, far enough apart for each bullet to have one animal
    // of its own.
    for (Int i = 0; i < 4; ++i) {
        const Point target{120, 150 + 80 * i};
        standingAnimal(0, target);
        Shoot(target);
        step(8);
    }
    ASSERT_EQ(HuntProbeForTesting().animalsShot, 4);
    // A shot animal no longer counts as out, so it is the number shot that keeps new ones away
    // here, not the limit of two.
    EXPECT_EQ(HuntProbeForTesting().animalsOut, 0);
    const std::size_t shot = sprites().size();
    for (Int i = 0; i < 20; ++i) NewAnimal();
    EXPECT_EQ(sprites().size(), shot);
}

TEST_F(HuntSceneTest, AnimalsWanderInButNotInTheHuntsLastTicks)
{
    struct Case {
        Int ticksLeft;
        Boolean comes;
    };
    // The loop below covers 150 ticks. With 1800 left an animal must show up in that time;
    // starting from 176 none may, as it could not be of use before the end.
    for (const Case c : {Case{1800, true}, Case{176, false}}) {
        SCOPED_TRACE(c.ticksLeft);
        // The same draws in both cases: only the time left differs.
        qd.randSeed = 1;
        openHunt({15, 25, 0, 0, 0, 0, 0}, 2, c.ticksLeft);
        Boolean seen = false;
        for (Int i = 0; i < 50 && !seen; ++i) {
            step();
            // Live animals have ids below 0, while scenery, fixed pictures and shot animals do
            // not.
            for (const Sprite& s : sprites()) seen = seen || s->id < 0;
        }
        EXPECT_EQ(seen, c.comes);
        ClosePanel(HuntPanel);
    }
}

TEST_F(HuntSceneTest, TimeUpWaitsForTheBulletThenReportsWhatCanBeCarried)
{
    // One person carries 100 pounds, less than the lightest kill of this kind, so the result is
    // sure to be cut.
    mine().people = 1;
    openHunt();
    clearScenery();
    const Point target{70, 256};
    standingAnimal(0, target);
    // Leaves 10 of the 150 ticks. The bullet needs 158 rows at 20 a step, that is 8 steps or 24
    // ticks, so time runs out while it is in flight.
    advance(140);
    Shoot(target);
    Int steps = 0;
    while (HuntProbeForTesting().shooting && steps < 20) {
        step();
        ++steps;
        EXPECT_TRUE(FindPanel(HuntPanel));
    }
    EXPECT_EQ(steps, 8);
    // Packets from the start of the hunt are dropped here, so the count below sees only the
    // report.
    takePackets();
    step();
    EXPECT_EQ(HuntProbeForTesting().huntTicks, 0);
    // At this step the time reads 0 and the panel is still up; it closes at the step after.
    EXPECT_TRUE(FindPanel(HuntPanel));
    step();
    EXPECT_FALSE(FindPanel(HuntPanel));
    EXPECT_FALSE(HuntWorldForTesting());
    EXPECT_GE(gHuntShot, 250);
    // The full kill stays in gHuntShot for the text, while gHuntResult holds the 100 pounds that
    // were sent.
    EXPECT_EQ(gHuntResult, 100);
    EXPECT_EQ(gHuntBullets, 1);
    const auto packets = takePackets();
    ASSERT_EQ(packets.count(kPacketCommand), 1u);
    EXPECT_EQ(packets.find(kPacketCommand)->second, (Bytes{6, 0, 100, 0, 0, 0, 0, 1}));
    openQueued();
    ASSERT_TRUE(FindPanel(HuntResultPanel));
    EXPECT_EQ(gKeyPanel, FindPanel(HuntResultPanel));
    // The bytes are held in one variable, because begin and end from two separate calls would
    // belong to different objects.
    const std::string text = [] { const Bytes b = HuntResultText(); return std::string(b.begin(), b.end()); }();
    EXPECT_EQ(text.rfind("You shot ", 0), 0u) << text;
    EXPECT_NE(text.find("carry only 100 pounds"), std::string::npos) << text;
}

TEST_F(HuntSceneTest, NoHuntingTimeEndsTheHuntAtTheFirstStep)
{
    // With a hunting time of 0 openHunt does not move the clock, as there is no time to use up.
    openHunt({15, 25, 0, 0, 0, 0, 0}, 0);
    step(2);
    EXPECT_FALSE(FindPanel(HuntPanel));
    EXPECT_EQ(gHuntResult, 0);
    EXPECT_EQ(gHuntBullets, 0);
    // Nothing was shot, so the place is not marked as hunted.
    EXPECT_EQ(gLastHuntMiles, 0);
}

TEST_F(HuntSceneTest, StopButtonEndsTheHuntAtTheNextStep)
{
    openHunt();
    Msg stop{kMsgClick, 2, 0, {}};
    // The click on item 2 is handed straight to the panel's procedure, and the steps that follow
    // carry out the ending.
    HuntPanel(FindPanel(HuntPanel), stop);
    step(2);
    EXPECT_FALSE(FindPanel(HuntPanel));
    openQueued();
    EXPECT_TRUE(FindPanel(HuntResultPanel));
}

TEST_F(HuntSceneTest, ReturnAndEnterPressTheResultPanelsOK)
{
    // 13 is Return and 3 is Enter; each also needs its own key code, chosen below.
    for (const std::uint8_t ch : {std::uint8_t{13}, std::uint8_t{3}}) {
        SCOPED_TRACE(Int{ch});
        openHunt();
        Msg stop{kMsgClick, 2, 0, {}};
        HuntPanel(FindPanel(HuntPanel), stop);
        step(2);
        openQueued();
        ASSERT_TRUE(FindPanel(HuntResultPanel));
        Input::shared().key(ch, ch == 13 ? 0x24 : 0x4C, 0, true, false);
        Input::shared().key(ch, ch == 13 ? 0x24 : 0x4C, 0, false, false);
        // Several rounds, so that the key going down and coming up are both handled and the button
        // finishes its press.
        for (int i = 0; i < 6; ++i) DoEvent();
        EXPECT_FALSE(FindPanel(HuntResultPanel)) << "the default button was pressed";
        ClosePanel(HuntResultPanel);
        takePackets();
    }
}

TEST_F(HuntSceneTest, CrosshairOnlyOverTheScene)
{
    openHunt();
    const auto crosshair = GetCursor(128);
    ASSERT_TRUE(crosshair);
    // The backdrop begins at row 34, so a mouse at 150 is over the scene and one at 20 is above
    // it; both have the same 20 added.
    Input::shared().setMouse(200, 150 + 20, false);
    step();
    EXPECT_EQ(Cursors::shared().requested, crosshair);
    Input::shared().setMouse(200, 20 + 20, false);
    step();
    // Off the scene no cursor is asked for at all, so the crosshair does not linger.
    EXPECT_EQ(Cursors::shared().requested, std::nullopt);
}

} // namespace

namespace {

// The frames of one kind of animal as the game builds them, facing right.
std::vector<BitMap> animalFrames(Int kind)
{
    // gAnimalFrames holds the number of the last frame, so the count is one more.
    const ImageList list = ImageListRec::make(kAnimalImages + kind, kAnimalImages + kind + kColorOffset, 0,
                                              gAnimalFrames[static_cast<std::size_t>(kind)] + 1, 1);
    LoadAllFrames(list);
    return list->frames;
}

}  // namespace

// Every frame of every animal, the dying ones too, holds the whole animal with a clear pixel all round;
// the walking frames stand on one baseline and the fallen animal lies on it; a near animal is tall enough
// to read, and no mask lets the field show through the body.
TEST_F(HuntTest, EveryAnimalFrameHoldsTheWholeAnimalOnOneBaseline)
{
    for (Int k = 0; k < kAnimalKinds; ++k) {
        SCOPED_TRACE(k);
        const std::vector<BitMap> frames = animalFrames(k);
        const std::size_t kk = static_cast<std::size_t>(k);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(gAnimalFrames[kk] + 1));
        // The dying frames come last. With a last frame of 7 and 3 dying ones there are 8 in all,
        // and 7 - 3 + 1 = 5 of them, 0 to 4, are walking.
        const Int walking = gAnimalFrames[kk] - gAnimalDeathFrames[kk] + 1;
        const Int baseline = sprite_art::LowestInkRow(frames[0]);
        for (Int f = 0; f < static_cast<Int>(frames.size()); ++f) {
            SCOPED_TRACE(f);
            const BitMap& frame = frames[static_cast<std::size_t>(f)];
            const Rect& b = frame.bounds;
            const Rect ink = sprite_art::InkBox(frame);
            ASSERT_FALSE(ink.isEmpty());
            // Strict comparisons on all four sides demand a clear edge; ink touching the border
            // would mean that the picture was cut off.
            EXPECT_GT(ink.left, b.left);
            EXPECT_GT(ink.top, b.top);
            EXPECT_LT(ink.right, b.right);
            EXPECT_LT(ink.bottom, b.bottom);
            // A fallen animal may lie lower than 12 rows, so only the walking frames are held to
            // this height.
            if (f < walking) {
                EXPECT_GE(ink.height(), 12);
            }
            EXPECT_EQ(sprite_art::LowestInkRow(frame), baseline) << (f < walking ? "walking" : "dying");
            const std::vector<Point> holes = sprite_art::MaskHoles(frame);
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(holes.empty()) << holes.size() << " pixels see through, the first at v " << holes.front().v
                                       << ", h " << holes.front().h;
        }
    }
}

// The scenery that stops bullets is solid where it is drawn: no mask of a bush, tree or rock lets the
// field or an animal behind show through.
TEST_F(HuntTest, SceneryMasksAreSolid)
{
    const ImageList list = ImageListRec::make(kSceneryImages, kSceneryImages + kColorOffset, 0, 20, 1);
    LoadAllFrames(list);
    ASSERT_EQ(list->frames.size(), 20u);
    // Just the frames used for pieces that stop bullets; the other frames of the list are not held
    // to this.
    for (const Int f : {4, 5, 7, 9, 10, 11, 12, 13, 15, 17, 18, 19}) {
        SCOPED_TRACE(f);
        const std::vector<Point> holes = sprite_art::MaskHoles(list->frames[static_cast<std::size_t>(f)]);
        EXPECT_TRUE(holes.empty()) << holes.size() << " pixels see through, the first at v " << holes.front().v
                                   << ", h " << holes.front().h;
    }
}

// A shot hits what is drawn where it lands: the grass above an animal's back inside its rectangle is a miss,
// and a shot through the clear corner of a tree's or bush's rectangle goes on to the animal behind it,
// while one on the leaves or the trunk stops there.
TEST_F(HuntSceneTest, ShotsHitWhatIsDrawnNotTheRectangle)
{
    struct Case {
        const char* what;
        Boolean onAnimal, sceneryInFront, onScenery, hit;
    };
    // The last two cases differ only in where the shot meets the scenery, in a clear corner or on
    // the leaves, with the animal's body behind it both times.
    for (const Case c : {Case{"the grass above its back", false, false, false, false},
                         Case{"its body", true, false, false, true},
                         Case{"its body past a bush's clear corner", true, true, false, true},
                         Case{"its body behind the leaves", true, true, true, false}}) {
        SCOPED_TRACE(c.what);
        openHunt({0, 25, 0, 0, 0, 0, 0});
        Sprite piece;
        for (const Sprite& s : sprites())
            if (s->id == 2) piece = s;
        ASSERT_TRUE(piece);
        // The point: on the piece or in a clear corner of its rectangle.
        const Rect r = piece->cur.dst;
        Point target = bodyPoint(piece);
        if (!c.onScenery) {
            // One pixel in from the corner of the rectangle; the check after it makes sure that
            // this piece really is clear there.
            target = Point{r.top + 1, r.left + 1};
            ASSERT_FALSE(SpriteCovers(piece->cur, target));
        }
        // The target has been taken from the piece by now, so the scenery can go; the piece itself
        // is still held by the variable.
        if (!c.sceneryInFront) clearScenery();
        const Sprite deer = standingAnimal(1, target);
        ASSERT_TRUE(deer);
        if (!c.onAnimal) {
            // Just above the deer's back, inside its rectangle: the deer draws nothing there.
            const Point body = bodyPoint(deer);
            // Climbs from the body to the first clear row above it, then one row more, so that the
            // shot passes just over the back.
            Int v = body.v;
            while (SpriteCovers(deer->cur, Point{v, body.h})) --v;
            ASSERT_GE(v, deer->cur.dst.top);
            target = Point{v - 1, body.h};
            ASSERT_FALSE(SpriteCovers(deer->cur, target));
        }
        if (c.sceneryInFront) {
            SWRemoveSprite(HuntWorldForTesting(), piece);
            SWInsertSprite(HuntWorldForTesting(), piece, 0);
        }
        Shoot(target);
        // Enough for 320 rows of flight, more than any target here needs, so the bullet has landed
        // in all four cases.
        step(16);
        EXPECT_FALSE(HuntProbeForTesting().shooting);
        EXPECT_EQ(deer->id, c.hit ? 4 : -7);
        EXPECT_EQ(HuntProbeForTesting().pounds > 0, c.hit);
        ClosePanel(HuntPanel);
        // Undoes the odds, pounds and other hunt state, so each case starts as the first one did.
        HuntResetForTesting();
    }
}

// An animal is drawn at the one depth of its feet: walking by a tree with its feet higher on the screen
// than the tree's, nothing of it shows over the tree (not over the trunk, not over the crown); with its feet
// lower, all of it shows over the tree.
TEST_F(HuntSceneTest, AnAnimalStandsAtOneDepthByItsFeet)
{
    // Feet 8 rows higher than the tree's put the deer behind it; 8 rows lower put it in front.
    for (const Int dv : {-8, 8}) {
        SCOPED_TRACE(dv);
        gState->landmark = 2;
        openHunt({0, 25, 0, 0, 0, 0, 0});
        step();
        Sprite tree;
        // The tallest piece is taken as the tree, and the others are removed so that no third
        // sprite covers the pixels compared.
        for (const Sprite& s : sprites())
            if (s->id == 2 && (!tree || s->cur.dst.height() > tree->cur.dst.height())) tree = s;
        ASSERT_TRUE(tree);
        for (const Sprite& s : sprites())
            if (s->id == 2 && s != tree) SWRemoveSprite(HuntWorldForTesting(), s);
        const Rect t = tree->cur.dst;
        // A deer across the lower half of the tree, its feet dv below the tree's.
        Sprite probe = HuntAnimalForTesting(1, true, Point{0, 0});
        ASSERT_TRUE(probe);
        const Int offset = feet(probe) - probe->cur.dst.top;
        SWRemoveSprite(HuntWorldForTesting(), probe);
        // The deer is made at its final place, since its depth is set when it joins the list and a
        // later shift would not change it. With the tree's feet at row 180, dv -8 and an offset of
        // 60, the top goes to 112 and the feet to 172.
        const Sprite deer = HuntAnimalForTesting(1, true, Point{feet(tree) + dv - offset, (t.left + t.right) / 2 - 40});
        ASSERT_TRUE(deer);
        deer->moveInterval = 0;
        const SpriteWorld world = HuntWorldForTesting();
        // Draws the whole scene from the backmost sprite, so the pixels read below show the
        // present order of the list.
        SWDraw(world, world->last.lock(), world->bounds, true);
        const BitMap& shown = world->port->portBits;
        Int overlap = 0;
        for (Int v = t.top; v < t.bottom; ++v)
            for (Int h = t.left; h < t.right; ++h) {
                // Only pixels covered by both masks say anything about depth; elsewhere just one
                // of the two is drawn.
                const Boolean onTree = SpriteCovers(tree->cur, Point{v, h}), onDeer = SpriteCovers(deer->cur, Point{v, h});
                if (!onTree || !onDeer) continue;
                ++overlap;
                const SpriteState& front = dv < 0 ? tree->cur : deer->cur;
                // Takes the window point back to the front sprite's own image. The screen must
                // show that pixel, black or white, whatever the sprite behind has there.
                const Boolean ink = front.image.get(h - front.dst.left + front.src.left, v - front.dst.top + front.src.top);
                ASSERT_EQ(shown.get(h, v), ink) << "at v " << v << ", h " << h;
            }
        // Guards against a deer that barely touches the tree, for which the loop would have
        // compared next to nothing.
        EXPECT_GT(overlap, 100);
        ClosePanel(HuntPanel);
        HuntResetForTesting();
    }
}
