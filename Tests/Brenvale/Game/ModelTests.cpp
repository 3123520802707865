/*
 * Drives the game model through its entry points and checks the train, the received state and the
 * packets that come out. Commands go straight into CommandFilter, system messages into
 * SystemFilter and then ApplyMessages, and days pass through VBLRunner or direct ModelVBL calls.
 * Two states are in play: gTrain, which commands and days change, and gState, which broadcasts
 * fill and whose mode decides whether system messages and state parts are accepted. startTrain
 * sets both alike; tests without it set the fields they rely on. Reading the packet queue empties
 * it, so a check sees what was queued since the last read.
 */
#include "Game/Model.h"
#include "Game/Trade.h"

#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Travel.h"
#include "Game/Utils.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "MacToolbox/Resources.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds ways to feed the filters directly, so a test needs neither the dispatcher nor a second
// machine. The filters are handed data, part numbers and serial; the packet type is left at its
// default because the caller has already chosen the filter.
class Model : public ModelFixture {
protected:
    // The defaults describe a message that fits in one packet, part 1 of 1. Part numbers count
    // from 1, and tests of the reassembly pass their own.
    static PacketHeader packet(Bytes data, Int part = 1, Int parts = 1, Int serial = 0)
    {
        PacketHeader p;
        p.data = std::move(data);
        p.part = part;
        p.parts = parts;
        p.serial = serial;
        return p;
    }
    // Builds the same eight bytes that SendCommand queues: code, slot, argument, a zero byte and a
    // 32-bit value with the high byte first. Unlike SendCommand it takes the slot as a parameter,
    // so a test can speak for another wagon than this player's.
    static void command(Int code, Int slot, Int a = 0, Int v = 0)
    {
        ByteWriter w;
        w.u8(code);
        w.u8(slot);
        w.u8(a);
        w.u8(0);
        w.u32(v);
        CommandFilter(packet(w.bytes));
    }
    // The message is only parked by this call; its effect on the train comes with the next
    // ApplyMessages.
    static void system(const Bytes& message) { SystemFilter(packet(message)); }
    // Hands the queued state packets to the reassembly, as the dispatcher would.
    static void deliverState()
    {
        // takePackets drains the whole queue, so packets of other types queued before this call
        // are dropped and can't be checked afterwards.
        for (const PacketHeader& p : takePackets())
            if (p.type == kPacketState) StateFilter(p);
    }
};

// MARK: Clock

TEST_F(Model, ClockRunsTheDayEverySpeedFiringsAndWaitsWhileTheTrainStands)
{
    ModelInit();
    ASSERT_TRUE(gModelVBL);
    EXPECT_EQ(gModelVBL->vblCount, 75);
    startTrain();
    GameState& t = train();
    // Speed is the number of clock firings to a day: the first three raise gModelTicks to 1, 2 and
    // 3, and the fourth runs the day and sets it back to 0.
    t.speed = 4;
    // Resting keeps the day free of random events; the clock runs the day for a resting train too.
    t.mode |= kModeResting;
    // Far more rest than the days this test runs, so the rest can't end and change the mode
    // halfway through.
    t.restDays = 50;
    VBLRunner::run();  // the runner's first run only takes its starting tick
    auto fire = [] {
        advance(75);
        VBLRunner::run();
    };
    for (Int firing = 1; firing <= 3; ++firing) {
        fire();
        EXPECT_EQ(gModelTicks, firing);
        EXPECT_EQ(t.day, 10);
    }
    fire();
    EXPECT_EQ(gModelTicks, 0);
    EXPECT_EQ(t.day, 11);
    // The broadcasts reach gState through the dispatcher; each firing broadcast once.
    advance(10);
    // Ten ticks are fewer than the 75 between firings, so the model clock stays quiet while the
    // queued broadcasts are delivered. The four firings so far account for the count of 4.
    VBLRunner::run();
    EXPECT_EQ(gStateCount, 4);
    EXPECT_EQ(gState->day, 11);

    // With speed 4 the count climbs 1, 2, 3 and then stays at 3 for the last two of the five
    // firings. Because it is held one short of the day, the first firing after the train moves
    // again runs the day at once.
    t.mode = kModeJourney;  // standing, not resting: the day waits at the full count
    for (Int firing = 0; firing < 5; ++firing) fire();
    EXPECT_EQ(gModelTicks, 3);
    EXPECT_EQ(t.day, 11);
    t.mode = kModeJourney | kModeMoving;
    fire();
    EXPECT_EQ(t.day, 12);
    EXPECT_EQ(gModelTicks, 0);
}

// The mode after a firing shows whether the clock goes on: a journey led by 42 keeps its mode,
// while another leader or a finished journey drops it to 0. The broadcast still goes out in that
// same firing, so the other machines learn of the end.
TEST_F(Model, ClockStopsOnAMachineThatDoesNotLeadAndAfterTheLastBroadcastOfAFinishedJourney)
{
    ModelInit();
    startTrain();
    struct Case {
        Int leader;
        Int mode;
        Int modeAfter;
    };
    const Case cases[] = {
        {42, kModeJourney, kModeJourney},
        {43, kModeJourney, 0},
        {42, kModeOver, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leader * 100 + c.mode);
        train().leader = c.leader;
        train().mode = c.mode;
        // The count is spent when the task fires, and ModelVBL has to set it to 75 again itself or
        // it would not be called another time. That holds in the cases that end the journey too.
        gModelVBL->vblCount = 0;
        ModelVBL(gModelVBL);
        EXPECT_EQ(gModelVBL->vblCount, 75);
        EXPECT_EQ(train().mode, c.modeAfter);
        EXPECT_EQ(take(kPacketState).size(), 2u);
    }
    // The last case left the mode at 0, so this firing starts without a journey.
    ModelVBL(gModelVBL);
    EXPECT_TRUE(takePackets().empty()) << "no journey, no broadcast";
}

// At speed 1 each firing could be a day, so twenty firings are ample for a rest of three days.
// That the rest is untouched after the first twenty therefore comes from the pause and not from
// too few firings.
TEST_F(Model, NoDayPassesWhileAQuestionHoldsTheJourney)
{
    ModelInit();
    startTrain();
    train().leader = gMyID;
    train().speed = 1;
    train().mode = kModeJourney | kModeResting;
    train().restDays = 3;
    CopyState(train(), *gState);
    auto days = [] {
        for (Int i = 0; i < 20; ++i) ModelVBL(gModelVBL);
        takePackets();
    };
    PauseTrain();
    days();
    EXPECT_EQ(train().restDays, 3) << "the rest waits for the answer";
    EXPECT_EQ(train().day, 10);
    ResumeTrain(false);
    days();
    EXPECT_EQ(train().restDays, 0) << "and goes on after it";
    EXPECT_GT(train().day, 10);
}

// MARK: Broadcast and reassembly

TEST_F(Model, BroadcastCarriesTheUsedPrefixInPartsOf572)
{
    struct Case {
        Int startWagons;
        std::vector<std::size_t> parts;
        Int clamped;
    };
    // The length follows startWagons, not wagons. One wagon makes 572 + 142 = 714 bytes and 32
    // make 7 * 572 + 120 = 4124, a difference of 110 bytes for each further wagon. Without wagons
    // the state is still sent as long as for one, and 40 is cut to 32 before the length is taken.
    const Case cases[] = {
        {0, {572, 142}, 0},
        {1, {572, 142}, 1},
        {32, {572, 572, 572, 572, 572, 572, 572, 120}, 32},
        {40, {572, 572, 572, 572, 572, 572, 572, 120}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startWagons);
        train().startWagons = c.startWagons;
        // Out of range on purpose: the broadcast corrects both wagon counts in the train itself,
        // not just in the bytes it sends.
        train().wagons = 50;
        BroadcastState();
        EXPECT_EQ(train().startWagons, c.clamped);
        EXPECT_EQ(train().wagons, 32);
        std::vector<PacketHeader> sent = takePackets();
        ASSERT_EQ(sent.size(), c.parts.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].type, kPacketState);
            EXPECT_EQ(sent[i].flags, 128);
            EXPECT_EQ(sent[i].data.size(), c.parts[i]);
        }
    }
}

// Two wagons give 714 + 110 = 824 bytes, hence two parts. gState must stay as it was until the
// second part is in, since a half-applied state would mix old and new fields.
TEST_F(Model, StateIsRebuiltFromAWholeBroadcastAndCountedOnce)
{
    startTrain(2);
    train().year = 1850;
    train().miles = 777;
    wagon(1).money = 123456;
    gState->mode = kModeJourney;
    BroadcastState();
    std::vector<PacketHeader> parts = takePackets();
    ASSERT_EQ(parts.size(), 2u);
    StateFilter(parts[0]);
    EXPECT_EQ(gStateCount, 0) << "a part is still due";
    EXPECT_NE(gState->year, 1850);
    StateFilter(parts[1]);
    EXPECT_EQ(gStateCount, 1);
    EXPECT_EQ(gState->year, 1850);
    EXPECT_EQ(gState->miles, 777);
    EXPECT_EQ(gState->wagon[1]->money, 123456);
    EXPECT_EQ(gNodeMissing[0], 0);
    EXPECT_EQ(gNodeMissing[1], 0);
}

// The receiver turns the finished mode into 0, so for gState a journey that is over and no journey
// at all look the same.
TEST_F(Model, StateOfAFinishedJourneyArrivesAsNoJourney)
{
    startTrain();
    train().mode = kModeOver;
    BroadcastState();
    deliverState();
    EXPECT_EQ(gStateCount, 1);
    EXPECT_EQ(gState->mode, 0);
}

TEST_F(Model, StatePartsOfTwoBroadcastsOrWithoutAJourneyAreNotApplied)
{
    startTrain();
    train().year = 1851;
    BroadcastState();
    std::vector<PacketHeader> first = takePackets();
    train().year = 1852;
    BroadcastState();
    std::vector<PacketHeader> second = takePackets();
    // The second broadcast's first part, then the first broadcast's second: serials go backwards.
    StateFilter(second[0]);
    // Parts 1 and 2 are now both present but come from different broadcasts, which the falling
    // serial gives away. Applying them would join the front of the 1852 state to the rest of the
    // 1851 one.
    StateFilter(first[1]);
    EXPECT_EQ(gStateCount, 0);
    // The next broadcast in order replaces them.
    StateFilter(second[1]);
    // The right second part completes the set with the first part kept from before, so a stray
    // part costs nothing but its own place.
    EXPECT_EQ(gStateCount, 1);
    EXPECT_EQ(gState->year, 1852);

    // Without a journey the receiver ignores state parts altogether; neither the count nor the
    // year may move.
    gState->mode = 0;
    StateFilter(first[0]);
    StateFilter(first[1]);
    EXPECT_EQ(gStateCount, 1);
    EXPECT_EQ(gState->year, 1852);
    // A part number outside the image is ignored.
    gState->mode = kModeJourney;
    // The journey is set again first, so that the part number is what gets this packet dropped.
    // There are eight places for parts, and part 9 must leave the serials of the two real parts
    // and the six unused places alone.
    StateFilter(packet(Bytes(10, 1), 9, 9, 100));
    EXPECT_EQ(gNodeSerial, (std::array<Int, 8>{second[0].serial, second[1].serial, 0, 0, 0, 0, 0, 0}));
}

// The number of wagons in the source sets how much is copied. With one wagon, wagon 1 of the
// target keeps its 99 although the source holds 6 there, so callers can't count on the target
// becoming a full duplicate.
TEST_F(Model, CopyStateCopiesOnlyTheUsedPrefix)
{
    GameState source, target;
    source.startWagons = 1;
    source.year = 1849;
    source.wagon[0]->money = 5;
    source.wagon[1]->money = 6;
    source.x101C[0] = 7;
    target.wagon[1]->money = 99;
    target.x101C[0] = 42;
    CopyState(source, target);
    EXPECT_EQ(target.year, 1849);
    EXPECT_EQ(target.wagon[0]->money, 5);
    EXPECT_EQ(target.wagon[1]->money, 99);
    EXPECT_EQ(target.x101C[0], 42);

    source.startWagons = 40;
    source.wagon[31]->money = 31;
    CopyState(source, target);
    // The copy corrects an excessive wagon count in its source as well, which is why the source
    // can't be const.
    EXPECT_EQ(source.startWagons, 32);
    EXPECT_EQ(target.wagon[31]->money, 31);
    EXPECT_EQ(target.x101C[0], 42) << "the trailing block is past every prefix";
}

// MARK: Commands and system messages

TEST_F(Model, SendCommandWritesTheEightByteRecordToTheLeader)
{
    gMySlot = 2;
    gState->leader = 42;
    SendCommand(3, 5, 0x01020304);
    // Values too wide for their byte lose the high bits: 0x1FF goes out as ff and 0x1AB as ab. The
    // second byte is gMySlot in both records, so a sender names itself and not a slot of its
    // choice.
    SendCommand(0x1FF, 0x1AB, -1);
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, kPacketCommand);
    EXPECT_EQ(sent[0].flags, 0);
    EXPECT_EQ(sent[0].data, hex("03 02 05 00 01 02 03 04"));
    EXPECT_EQ(sent[1].data, hex("ff 02 ab 00 ff ff ff ff"));
}

TEST_F(Model, SystemMessagesParkInEightSlotsAndApplyOncePerPass)
{
    gState->mode = kModeJourney;
    // Nine messages for eight slots: the last 12 finds no room and is dropped, while the 13 just
    // before it takes the last slot and brings the mourning checked below.
    const Int kinds[] = {2, 5, 14, 11, 12, 2, 5, 13, 12};
    for (Int kind : kinds) system({static_cast<std::uint8_t>(kind), 1, 2, 3});
    EXPECT_EQ(gMessageCount, 8);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(gMessages[i].kind, kinds[i]);
        EXPECT_EQ(gMessages[i].b, 2);
    }
    train().mode = kModeJourney | kModeMoving;
    // One pass handles all parked messages and clears their kinds, so the next message is parked
    // in slot 0 again.
    ApplyMessages();
    EXPECT_EQ(gMessageCount, 0);
    for (const ModelMessage& m : gMessages) EXPECT_EQ(m.kind, 0);
    EXPECT_TRUE(gMourning);
    EXPECT_EQ(train().mode, kModeJourney) << "mourning stops the train";

    // Short messages read as zero-padded; a message without a journey, or of kind 0, is not parked.
    system({6, 5});
    EXPECT_EQ(gMessages[0].kind, 6);
    EXPECT_EQ(gMessages[0].a, 5);
    EXPECT_EQ(gMessages[0].b, 0);
    EXPECT_EQ(gMessages[0].c, 0);
    system({0, 1, 2, 3});
    EXPECT_EQ(gMessageCount, 1);
    gState->mode = 0;
    system({4, 0, 0, 0});
    EXPECT_EQ(gMessageCount, 1);
}

// The message carries the month and day after its kind. The weather figures hold for seed 1 and
// the present order of random draws; adding, removing or swapping a draw changes them.
TEST_F(Model, JourneyStartMessageSetsTheCalendarAndTheFirstWeather)
{
    startTrain();
    train().snow = 0;
    qd.randSeed = 1;
    system({3, 3, 15, 0});
    ApplyMessages();
    GameState& t = train();
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.snow, 7);
    EXPECT_EQ(t.rain, 589);
    EXPECT_EQ(t.weather, 0);
    EXPECT_EQ(t.temperature, 2);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.startMonth, 3);
    EXPECT_EQ(t.startDay, 15);
    EXPECT_EQ(gState->month, 3);
    EXPECT_EQ(gState->startDay, 15);
    EXPECT_EQ(gPlaying, 2);

    // After August the rain wraps round.
    t.snow = 0;
    qd.randSeed = 1;
    system({3, 10, 1, 0});
    ApplyMessages();
    EXPECT_EQ(t.snow, 0);
    // Rain is kept as an unsigned 16-bit number, so a value of -193 reads as 65536 - 193 = 65343.
    EXPECT_EQ(t.rain, 65343);
}

// gPrev takes the place of gState, as the year 1847 shows, and both end with mode 0 although gPrev
// still held a journey.
TEST_F(Model, GameOverMessagePutsThePreviousStateBack)
{
    startTrain();
    gPlaying = 2;
    gPrev->year = 1847;
    gPrev->mode = kModeJourney;
    system({9, 0, 0, 0});
    ApplyMessages();
    EXPECT_EQ(gPlaying, 0);
    EXPECT_EQ(gPrev->mode, 0);
    EXPECT_EQ(gState->mode, 0);
    EXPECT_EQ(gState->year, 1847);
}

// MARK: The leader's commands

TEST_F(Model, SimpleCommandsChangeTheNamedWagonOrTheTrain)
{
    struct Case {
        const char* name;
        Int code, a, v;
        std::function<bool()> done;
    };
    // Commands are sent for slot 1, so a change to wagon 1 shows that the slot was honoured. The
    // fee is the exception that charges the whole train: both wagons go from 10000 to 9500.
    const Case cases[] = {
        {"rations", 0, 2, 0, [] { return wagon(1).rations == 2; }},
        {"trade offer", 1, 6, 300, [] { return wagon(1).x5E == 6 && wagon(1).x5A == 300 && wagon(1).x5F == 21; }},
        {"pace", 2, 3, 0, [] { return train().pace == 3; }},
        {"rest", 3, 4, 0, [] { return train().restDays == 4 && (train().mode & kModeResting) != 0; }},
        {"stop", 4, 0, 0, [] { return (train().mode & kModeMoving) == 0; }},
        {"store open", 7, 0, 0, [] { return wagon(1).flags == kWagonInStore; }},
        {"raft", 11, 0, 0, [] { return wagon(1).flags2 == kWagonRafting; }},
        {"talking", 13, 0, 0, [] { return wagon(1).flags == kWagonTalking; }},
        {"method chosen", 15, 0, 0, [] { return wagon(1).flags2 == kWagonMethodChosen; }},
        {"hunting", 16, 0, 0,
         [] { return wagon(1).flags == kWagonHunting && (train().mode & kModeMoving) == 0; }},
        {"flag 0x10", 17, 0, 0, [] { return wagon(1).flags2 == kWagonFlag10; }},
        {"fee", 19, 0, 0, [] { return wagon(0).money == 9500 && wagon(1).money == 9500; }},
        {"unknown", 9, 0, 0, [] { return wagon(1).flags == 0 && train().mode == (kModeJourney | kModeMoving); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new train for each command, because the checks compare whole flag fields and a flag
        // left by the case before would fail them.
        startTrain(2);
        command(c.code, 1, c.a, c.v);
        EXPECT_TRUE(c.done());
    }
    command(8, 1);
    EXPECT_EQ(wagon(1).flags, 0);
    // Both flags are set so that the check can tell clearing one bit from clearing the field.
    wagon(1).flags2 = kWagonFlag10 | kWagonRafting;
    command(18, 1);
    EXPECT_EQ(wagon(1).flags2, kWagonRafting);
    train().order[5] = kNone;
    command(0, 5, 1);
    EXPECT_EQ(wagon(31).rations, 1) << "an empty slot names wagon 31";
    train().mode = 0;
    command(2, 0, 4);
    EXPECT_EQ(train().pace, 0) << "no journey, no commands";
}

TEST_F(Model, ContinueTakesTheNextLegOrTheForkAndHoldsABlockedTrainAtARiver)
{
    struct Case {
        const char* name;
        Int landmark, toNext, route, brokenAxle;
        Int landmarkAfter, toNextAfter;
        bool moving;
    };
    // Each fork reads its own bit of the route: bit 0 at landmark 6 and bit 1 at landmark 13.
    // Route 1 therefore skips from 6 to 8, but at 13 it leads to 14 like a route of 0. With miles
    // still to go the landmark stays, and a blocked train moves on to the next leg only from the
    // river at 8, without starting to move.
    const Case cases[] = {
        {"first fork, second branch", 6, 0, 1, 0, 8, 125, true},
        {"first fork, first branch", 6, 0, 0, 0, 7, 57, true},
        {"second fork", 13, 0, 2, 0, 15, 125, true},
        {"route bit of the other fork", 13, 0, 1, 0, 14, 55, true},
        {"under way", 3, 40, 0, 0, 3, 40, true},
        {"blocked at a river", 8, 0, 0, kWagonBrokenAxle, 9, 144, false},
        {"blocked at a landmark", 9, 0, 0, kWagonBrokenAxle, 9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain();
        GameState& t = train();
        t.mode = kModeJourney;
        t.landmark = c.landmark;
        t.toNext = c.toNext;
        wagon().flags = c.brokenAxle;
        // It takes both a broken axle and no spare to hold the train. The cases without the flag
        // have no spare axle either and still move.
        wagon().supply[kSupplyAxles] = 0;
        gModelTicks = 3;
        command(5, 0, c.route);
        EXPECT_EQ(t.landmark, c.landmarkAfter);
        EXPECT_EQ(t.toNext, c.toNextAfter);
        EXPECT_EQ((t.mode & kModeMoving) != 0, c.moving);
        // The count restarts from 0 when the train sets off, so the first day on the road takes
        // its full number of firings.
        if (c.moving) {
            EXPECT_EQ(t.route, c.route);
            EXPECT_EQ(gModelTicks, 0);
        }
        if (c.toNext == 0 && c.landmarkAfter != c.landmark) {
            EXPECT_EQ(t.x23C, c.toNextAfter);
        }
    }
}

// A hunt or a rest taken a few miles short of a landmark, the train sent on while it rests: the rest takes
// exactly its days, the next day reaches the landmark, and the log tells the arrival once.
TEST_F(Model, AHuntOrARestBeforeALandmarkLeadsIntoItsArrivalLine)
{
    ResourceManager::shared().resetForTesting();
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    struct Case {
        const char* name;
        std::function<void()> stop;
        Int restDays;
    };
    // Coming back from a hunt costs one day, so the hunt should behave just like the rest of one
    // day. The stop comes before the rest because the train is still moving when the case begins.
    const Case cases[] = {
        {"a hunt", [] { command(16, 0), command(6, 0, 50, 3); }, 1},
        {"a rest of 1 day", [] { command(4, 0), command(3, 0, 1); }, 1},
        {"a rest of 3 days", [] { command(4, 0), command(3, 0, 3); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelInit();
        startTrain();
        GameState& t = train();
        // Days pass only on the machine that leads, and at speed 1 every firing may be one.
        t.leader = gMyID;
        t.speed = 1;
        t.toNext = 5;
        c.stop();
        command(5, 0);  // Continue, pressed while the party rests
        std::vector<std::string> log;
        Int restEnded = 0;
        for (Int i = 0; i < 20; ++i) {
            ModelVBL(gModelVBL);
            // Notes the day on which the resting flag is first seen cleared: 11 after one day of
            // rest, 13 after three.
            if (restEnded == 0 && (t.mode & kModeResting) == 0) restEnded = t.day;
            // Stands in for the delivery of the broadcast, since the take below empties the queue
            // and throws the state packets away.
            CopyState(t, *gState);
            for (const Bytes& news : take(kPacketNews)) {
                LogLine line;
                Int first = 0;
                // The first four bytes are the date, two for the year and one each for month and
                // day; the record proper begins after them.
                FormatMessage(nullptr, Ptr(makeHandle(Bytes(news.begin() + 4, news.end())), 0), 0, first, line);
                log.push_back(fromMacRoman(pstrChars(line.text)));
            }
        }
        EXPECT_EQ(t.toNext, 0);
        EXPECT_EQ(restEnded, 10 + c.restDays) << "the rest takes its own days, no more";
        // The firings go on long after the arrival, so a line logged again on each day of standing
        // would raise this count.
        EXPECT_EQ(std::count(log.begin(), log.end(), "You arrive at Fort Calloway."), 1);
    }
}

TEST_F(Model, HuntOverBringsFoodAndCostsADayOnceTheLastHunterIsBack)
{
    startTrain(2);
    wagon(0).flags = kWagonHunting;
    wagon(1).flags = kWagonHunting;
    // 0x10014 counts as 0x0014, which is 20 bullets, leaving 100 - 20 = 80. Food rises from 1000
    // to 1200. No day is charged yet because wagon 1 is still hunting.
    command(6, 0, 200, 0x10014);  // only the low 16 bits count as bullets used
    EXPECT_EQ(wagon(0).flags, 0);
    EXPECT_EQ(wagon(0).supply[kSupplyFood], 1200);
    EXPECT_EQ(wagon(0).supply[kSupplyBullets], 80);
    EXPECT_EQ(train().restDays, 0);
    command(6, 1, 0, 0);
    EXPECT_EQ(train().restDays, 1);
    EXPECT_NE(train().mode & kModeResting, 0);
}

TEST_F(Model, RiverCrossedFromTheLeadersSlotMovesOntoTheNextLegAndWaits)
{
    startTrain(2);
    GameState& t = train();
    t.landmark = 1;
    t.toNext = 0;
    gMourning = true;
    gNewDeaths = true;
    // Any wagon's report marks that wagon as crossed and clears both mourning flags; moving on to
    // the next leg is left to the leader's slot.
    command(10, 1);
    EXPECT_EQ(wagon(1).flags2, kWagonCrossed);
    EXPECT_FALSE(gMourning);
    EXPECT_FALSE(gNewDeaths);
    EXPECT_EQ(t.landmark, 1) << "only the leader's own report moves the train";
    gModelTicks = 2;
    command(10, 0);
    EXPECT_EQ(t.landmark, 2);
    EXPECT_EQ(t.toNext, 119);
    EXPECT_EQ(t.x23C, 119);
    EXPECT_EQ(t.mode & kModeMoving, 0);
    EXPECT_EQ(gModelTicks, 0);
}

TEST_F(Model, TalkRequestGrantsTheRightOnceAndAnswersBusyToTheRequester)
{
    startTrain(3);
    gState->mode = kModeJourney;
    train().x249 = kNone;
    // The value carries the node to answer, 43 for the wagon in slot 1. x249 holds the slot that
    // has the right to talk, or kNone when it is free.
    command(12, 1, kNone, 43);
    EXPECT_EQ(train().x249, 1);
    EXPECT_EQ(train().mode & kModeMoving, 0);
    command(12, 2, kNone, 44);
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, kPacketSystem);
    // The third byte is 1 for granted and 0 for busy. The second is 1 in both answers, the slot
    // holding the right, even though the busy one goes to the wagon in slot 2.
    EXPECT_EQ(sent[0].data, hex("0b 01 01 00"));
    EXPECT_EQ(sent[1].data, hex("0b 01 00 00"));
    EXPECT_EQ(gPackets[1]->dest, 44) << "the busy answer goes to the requester only";

    wagon(1).flags = kWagonTalking;
    wagon(2).flags = kWagonTalking;
    train().opt245 = 2;
    command(14, 1);
    EXPECT_EQ(wagon(1).flags, 0);
    EXPECT_EQ(train().x249, 1) << "another wagon still talks";
    // The right is released when the last talking wagon stops, and that release is announced with
    // message 12.
    command(14, 2);
    EXPECT_EQ(train().x249, kNone);
    EXPECT_EQ(train().opt245, 1);
    sent = takePackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].data, hex("0c 00 00 00"));
}

TEST_F(Model, GoodsChangeAddsSignedDeltasAndKeepsMoneyAtLeastZero)
{
    startTrain();
    ByteWriter w;
    w.u8(20);
    w.u8(0);
    // Seven signed 16-bit changes in supply order, followed by a signed 32-bit one for money.
    // Supplies take the plain sum, so food ends at 1000 - 30000 = -29000, while money at 20000 -
    // 50000 stops at 0.
    for (Int delta : {2, -1, 40, 0, 0, 0, -30000}) w.u16(delta);
    w.u32(-50000);
    wagon().money = 20000;
    wagon().supply[kSupplyFood] = 1000;
    CommandFilter(packet(w.bytes));
    EXPECT_EQ(wagon().supply, (std::array<Int, 7>{10, 9, 140, 1, 1, 1, -29000}));
    EXPECT_EQ(wagon().money, 0);
}

// Takes away exactly what startTrain gave the only wagon. Its slot is emptied, and with nobody
// left the journey is over.
TEST_F(Model, GoodsChangeThatEmptiesTheTrainEndsTheJourney)
{
    startTrain();
    ByteWriter w;
    w.u8(20);
    w.u8(0);
    for (Int held : {8, 10, 100, 1, 1, 1, 1000}) w.u16(-held);
    w.u32(-10000);
    CommandFilter(packet(w.bytes));
    EXPECT_EQ(train().order[0], kNone);
    EXPECT_EQ(train().mode, kModeOver);
}

TEST_F(Model, TradeBetweenWagonsMovesBothSidesOrNothing)
{
    struct Case {
        const char* name;
        Int give, giveAmount, take, takeAmount;
        std::array<Int, 7> pAfter;
        Int pMoney;
    };
    // P (slot 0) gives, W (slot 1) posted the offer; both start with {8, 10, 100, 1, 1, 1, 1000} and $100.
    const Case cases[] = {
        {"food for clothing", 6, 500, 1, 5, {8, 15, 100, 1, 1, 1, 500}, 10000},
        {"two yokes for money", 0, 2, 7, 3000, {4, 10, 100, 1, 1, 1, 1000}, 13000},
        {"money for nothing", 7, 100, 8, 0, {8, 10, 100, 1, 1, 1, 1000}, 9900},
        {"more than P holds", 6, 1001, 1, 5, {8, 10, 100, 1, 1, 1, 1000}, 10000},
        {"past W's wheel limit", 3, 1, 2, 10, {8, 10, 100, 1, 1, 1, 1000}, 10000},
        {"more oxen than W holds", 6, 10, 0, 5, {8, 10, 100, 1, 1, 1, 1000}, 10000},
        {"unknown item", 9, 1, 2, 10, {8, 10, 100, 1, 1, 1, 1000}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain(2);
        // Three wheels are as many as a wagon may hold, so a single wheel from P is already
        // refused.
        wagon(1).supply[kSupplyWheels] = 3;
        wagon(1).x5E = c.give;
        ByteWriter w;
        w.u8(40);
        w.u8(0);
        w.u8(1);
        w.u8(c.give);
        w.u32(c.giveAmount);
        w.u8(c.take);
        w.u8(0);
        w.u32(c.takeAmount);
        CommandFilter(packet(w.bytes));
        EXPECT_EQ(wagon(0).supply, c.pAfter);
        EXPECT_EQ(wagon(0).money, c.pMoney);
        // Whether the trade went through is read from P's goods alone; W's offer must be withdrawn
        // in exactly those cases and stay open after a refusal.
        Int moved = wagon(0).supply != (std::array<Int, 7>{8, 10, 100, 1, 1, 1, 1000}) || wagon(0).money != 10000;
        EXPECT_EQ(wagon(1).x5E, moved ? kNone : c.give) << "a completed trade withdraws the offer";
    }
}

// The first command is used up by ending the emigrant trade and moves no goods. The very same
// bytes sent again then trade normally, taking clothing from 10 to 15.
TEST_F(Model, TradeBetweenWagonsDuringAnEmigrantTradeOnlyEndsIt)
{
    startTrain(2);
    gTradeWithEmigrant = true;
    ByteWriter w;
    w.u8(40);
    w.u8(0);
    w.u8(1);
    w.u8(kSupplyFood);
    w.u32(500);
    w.u8(kSupplyClothing);
    w.u8(0);
    w.u32(5);
    CommandFilter(packet(w.bytes));
    EXPECT_FALSE(gTradeWithEmigrant);
    EXPECT_EQ(wagon(0).supply, (std::array<Int, 7>{8, 10, 100, 1, 1, 1, 1000}));
    EXPECT_EQ(wagon(1).supply, (std::array<Int, 7>{8, 10, 100, 1, 1, 1, 1000}));
    // The next one goes through.
    CommandFilter(packet(w.bytes));
    EXPECT_EQ(wagon(0).supply[kSupplyClothing], 15);
}

TEST_F(Model, CrossingResultTakesLossesAndWaitsForEveryWagonsReport)
{
    startTrain(2);
    gState->mode = kModeJourney;
    GameState& t = train();
    t.mode = kModeJourney | kModeCrossing;
    wagon(0).flags2 = kWagonCrossed | kWagonMethodChosen;
    wagon(1).flags2 = kWagonCrossed;
    LossPacket loss;
    loss.command = 60;
    loss.slot = 0;
    // Losing 20 sets of clothing out of 10 leaves 0, not -10. The news still reports the 20 that
    // were sent, as the byte 14 in the record.
    loss.supply = {2, 20, 0, 0, 0, 0, 300};
    loss.people = {0, 1, 0, 0, 0};
    CommandFilter(packet(loss.bytes()));
    EXPECT_EQ(wagon(0).flags2, 0);
    EXPECT_EQ(t.mode & kModeCrossing, 0);
    EXPECT_EQ(wagon(0).supply, (std::array<Int, 7>{6, 0, 100, 1, 1, 1, 700}));
    EXPECT_EQ(wagon(0).illness[1], kIllnessDead);
    EXPECT_EQ(wagon(0).people, 4);
    EXPECT_TRUE(gMourning);
    EXPECT_TRUE(gNewDeaths);
    // The last byte of a drowning record holds the person's number times 32, so 20 is person 1.
    EXPECT_EQ(take(kPacketNews), (std::vector<Bytes>{hex("0738 04 0a 42 00 02 14 0000 00 00 00 00 012C 00000000"),
                                                     hex("0738 04 0a 2e 20")}))
        << "the losses, then the drowned person by name";
    EXPECT_EQ(t.mode & kModeMoving, 0) << "wagon 1 has not reported";

    loss.slot = 1;
    loss.supply = {};
    loss.people = {};
    // This is the last report due. Because someone died, it sends the mourning message and uses up
    // gNewDeaths instead of starting the train.
    CommandFilter(packet(loss.bytes()));
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 1u) << "no losses, no news; the mourning message";
    EXPECT_EQ(sent[0].type, kPacketSystem);
    EXPECT_EQ(sent[0].flags, 128);
    EXPECT_EQ(sent[0].data, hex("0d 00 00 00"));
    EXPECT_FALSE(gNewDeaths);
    EXPECT_EQ(t.mode & kModeMoving, 0) << "the train waits for the mourning";

    // Without deaths the last report sets the train moving.
    wagon(1).flags2 = kWagonCrossed;
    // The same empty report once more, now with gNewDeaths already cleared, so nothing holds the
    // train back.
    CommandFilter(packet(loss.bytes()));
    EXPECT_NE(t.mode & kModeMoving, 0);
}

TEST_F(Model, RaftResultDrownsEachPersonWithTheirOwnNews)
{
    startTrain();
    wagon().people = 3;
    wagon().startPeople = 3;
    wagon().health = 130;
    wagon().flags2 = kWagonRafting;
    LossPacket loss;
    loss.command = 61;
    loss.people = {0, 1, 1, 0, 0};
    CommandFilter(packet(loss.bytes()));
    EXPECT_EQ(wagon().flags2, 0);
    EXPECT_EQ(wagon().health, 105);
    EXPECT_EQ(wagon().people, 1);
    std::vector<Bytes> news = take(kPacketNews);
    EXPECT_EQ(news, (std::vector<Bytes>{hex("0738 04 0a 2e 20"), hex("0738 04 0a 2e 40")}));
    EXPECT_FALSE(gMourning) << "raft deaths send no mourning";
}

// However a river takes the last of a party, each drowned person is named before the party is gone.
TEST_F(Model, TheRiverNamesEveryDrownedPersonBeforeThePartyIsGone)
{
    for (Int command : {60, 61}) {
        SCOPED_TRACE(command);
        startTrain();
        wagon().people = 2;
        // Persons 1, 2 and 4 are dead beforehand. The losses name person 1 again, who must get no
        // second record and not be subtracted twice: only 0 and 3 are reported, and the count goes
        // from 2 to 0.
        wagon().illness = {kIllnessWell, kIllnessDead, kIllnessDead, kIllnessWell, kIllnessDead};
        wagon().flags2 = command == 60 ? kWagonCrossed : kWagonRafting;
        train().mode = kModeJourney | kModeCrossing;
        LossPacket loss;
        loss.command = command;
        loss.people = {1, 1, 0, 1, 0};
        CommandFilter(packet(loss.bytes()));
        // The record that the party is gone, kind 2c, comes last. The order matters to whoever
        // reads the log, and both the crossing and the raft command must keep it.
        EXPECT_EQ(take(kPacketNews), (std::vector<Bytes>{hex("0738 04 0a 2e 00"), hex("0738 04 0a 2e 60"),
                                                         hex("0738 04 0a 2c 00")}));
        EXPECT_EQ(wagon().people, 0);
    }
}

} // namespace
