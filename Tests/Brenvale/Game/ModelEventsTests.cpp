/*
 * Drives the random events of the wagon train model and checks what each one does to a wagon, to
 * the train and to the queue of outgoing packets. A test typically makes a fresh train with
 * startTrain, changes the few fields the event reads, fixes the random seed and calls one event.
 * Expected values therefore hold only while the events make the same draws in the same order. Most
 * checks compare news as raw bytes; the last two tests turn it into log text and look for words,
 * which needs the game's resource file opened first.
 */
#include "Game/Model.h"

#include "Game/Log.h"
#include "Game/Utils.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>

namespace {

// The short records compared below are two bytes: the news code, then a byte with the person or
// part in its top three bits and the wagon slot in its low five. Person 4 in slot 0 gives 4 << 5 |
// 0 = 80 hex, and part 5 in slot 1 gives a1. The helpers see news packets only, so a test that
// cares about other packets, or their order, calls takePackets instead.
class Events : public ModelFixture {
protected:
    // The record of a news packet without its date.
    static Bytes record(const Bytes& news) { return Bytes(news.begin() + 4, news.end()); }
    static std::vector<Bytes> records()
    {
        std::vector<Bytes> out;
        for (const Bytes& b : take(kPacketNews)) out.push_back(record(b));
        return out;
    }
    static std::string lower(std::string text)
    {
        // The parameter is unsigned char because tolower is undefined for negative values, which a
        // plain char may hold for bytes above 127.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }
    // A record as this player's log reads it, in lower case.
    static std::string logText(const Bytes& record)
    {
        LogLine line;
        Int first = 0;
        // The text depends on more than the record: names come from the game state and the point
        // of view from gMySlot, so a caller sets both before reading the text.
        FormatMessage(nullptr, Ptr(makeHandle(record), 0), 0, first, line);
        return lower(fromMacRoman(pstrChars(line.text)));
    }
    // The one record the event queued, or none for "".
    static void expectRecord(const char* news)
    {
        // The comparison is with a whole one-element list, so a second, unexpected record fails
        // the test as surely as a wrong one.
        std::vector<Bytes> got = records();
        if (*news == 0) {
            EXPECT_TRUE(got.empty());
        } else {
            EXPECT_EQ(got, std::vector<Bytes>{hex(news)});
        }
    }
};

TEST_F(Events, PickWagonAndPickPersonDrawOnlyAmongTheLiving)
{
    startTrain(3);
    // Emptying the middle slot leaves slots 0 and 2. A draw of 1 must then give slot 2, since the
    // draw counts occupied slots and not positions.
    train().order[1] = kNone;
    qd.randSeed = 1;  // RandomN(2) gives 1: the second occupied slot
    PickedWagon picked = PickWagon();
    EXPECT_EQ(picked.slot, 2);
    EXPECT_EQ(picked.wagon, &wagon(2));

    // With every slot empty the wagon pointer still points at wagon 0, so only the slot tells a
    // caller that nothing was picked. The seed must not move either: a wasted draw would change
    // every later outcome.
    train().order.fill(kNone);
    Int seed = qd.randSeed;
    picked = PickWagon();
    EXPECT_EQ(picked.slot, kNone);
    EXPECT_EQ(picked.wagon, &wagon(0));
    EXPECT_EQ(qd.randSeed, seed);

    Wagon& w = wagon(0);
    w.people = 1;
    EXPECT_EQ(PickPerson(w), 0) << "alone, the head of the wagon";
    EXPECT_EQ(qd.randSeed, seed);
    // A count of 1 returns person 0 without drawing, so it has to be 2 here for the draws to run
    // at all.
    w.people = 2;
    w.illness = {kIllnessWell, kIllnessDead, kIllnessDead, 3, kIllnessDead};
    qd.randSeed = 2;  // draws persons 3, 3, 4: the ill person 3 is alive
    EXPECT_EQ(PickPerson(w), 3);
    // The count still says 2 although only the head is alive, so the search starts and can find
    // nobody. The limit on draws is what ends it, and the answer falls back to the head.
    w.illness = {kIllnessWell, kIllnessDead, kIllnessDead, kIllnessDead, kIllnessDead};
    EXPECT_EQ(PickPerson(w), 0) << "nobody found in 999 draws";
}

TEST_F(Events, NothingHappensToATrainWithoutWagons)
{
    startTrain();
    train().wagons = 0;
    // This is well above the 3001 that holds the train in the next test, so an event would be due
    // if the wagon count did not come first. The seed still at 1 shows that nothing was drawn.
    train().snow = 5000;
    RandomEvents();
    EXPECT_EQ(qd.randSeed, 1);
    EXPECT_TRUE(takePackets().empty());
}

TEST_F(Events, DeepSnowHoldsTheTrain)
{
    startTrain();
    train().snow = 3001;
    train().temperature = 0;
    RandomEvents();
    EXPECT_NE(train().mode & kModeHeld, 0);
    // The first draw moves the seed from 1 to 16807, so the hold is 7 + 1 = 8 days. The added 1
    // keeps a hold from being zero days long.
    EXPECT_EQ(train().delayDays, 16807 % 10 + 1);
    std::vector<Bytes> news = records();
    // Other events may queue records after the snow, so only the first is compared. The assertion
    // stops the test before an empty list is indexed.
    ASSERT_FALSE(news.empty());
    EXPECT_EQ(news[0], hex("0c 00"));
}

TEST_F(Events, AWagonsHealthSetsItsDailyChanceOfSuffering)
{
    struct Case {
        Int seed;  // its first draw of 100
        Int health;
        bool suffers;
    };
    // The five first draws are 0, 1, 1, 2 and 2. At health 0 only the draw of 0 strikes, at 15 the
    // draw of 1 does but 2 does not, and at 139 the draw of 2 does: a higher health value means a
    // greater chance.
    const Case cases[] = {{132, 0, true}, {95, 0, false}, {95, 15, true}, {42, 15, false}, {42, 139, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed * 1000 + c.health);
        startTrain(1, c.seed);
        train().temperature = 2;  // no snakebite draw comes first
        train().rain = 100;       // no drought
        wagon().health = c.health;
        RandomEvents();
        // SomeoneSuffers leaves 20 in x62, which serves as the sign that the event took place. A
        // drought can leave the same value, hence the rain set above.
        EXPECT_EQ(wagon().x62 == 20, c.suffers);
    }
}

TEST_F(Events, SomeoneSuffersFallsIllIsSavedOrDies)
{
    startTrain();  // seed 1: person 4 falls ill with illness 8 for 11 days
    SomeoneSuffers(wagon(), 0);
    EXPECT_EQ(wagon().x62, 20);
    EXPECT_EQ(wagon().illness[4], 8);
    EXPECT_EQ(wagon().illDays[4], 11);
    // 2a hex is 42, which is 34 plus illness 8, and 80 names person 4 in slot 0.
    EXPECT_EQ(records(), std::vector<Bytes>{hex("2a 80")});

    // With a healer in the train a broken bone is mended on a draw of 0 (seed 2 picks person 3).
    startTrain(1, 2);
    gState->wagon[0]->occupation = kOccupationHealer;
    // Illness 0 is an ailment, not good health. Person 3 is thus already ill, and a second blow
    // means death unless the healer steps in.
    wagon().illness[3] = 0;
    SomeoneSuffers(wagon(), 0);
    // Being saved spares the life but leaves the illness entry as it was.
    EXPECT_EQ(wagon().illness[3], 0);
    EXPECT_EQ(records(), std::vector<Bytes>{hex("34 60")});
    EXPECT_FALSE(gMourning);

    // Seed 1 picks person 4 and draws 1: the healer fails.
    startTrain(1, 1);
    gState->wagon[0]->occupation = kOccupationHealer;
    wagon().illness[4] = 0;
    // Starting from a known value makes the effect of a death visible: it takes 15 off, from 120
    // to 105, and the count of people drops from 5 to 4.
    wagon().health = 120;
    SomeoneSuffers(wagon(), 0);
    EXPECT_EQ(wagon().illness[4], kIllnessDead);
    EXPECT_EQ(wagon().people, 4);
    EXPECT_EQ(wagon().health, 105);
    EXPECT_TRUE(gMourning);
    // All packets are taken here, not just news, because the order matters: the news of the death
    // goes out ahead of the four-byte 0d packet.
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(record(sent[0].data), hex("36 80"));
    EXPECT_EQ(sent[1].data, hex("0d 00 00 00"));
}

TEST_F(Events, DeathCodesFollowTheIllness)
{
    struct Case {
        Int illness, code;
    };
    // Illnesses 2, 4 and 7 have death codes of their own, while 3, 8 and 1 share the general code
    // 54.
    const Case cases[] = {{2, 55}, {4, 56}, {7, 59}, {3, 54}, {8, 54}, {1, 54}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.illness);
        startTrain();
        wagon().people = 2;
        // Person 1 is the only one who can be drawn, and is already ill, so the blow is fatal. The
        // head lives on, which keeps the wagon in the train and the news to a single record, with
        // 1 << 5 = 20 hex as its second byte.
        wagon().illness = {kIllnessWell, c.illness, kIllnessDead, kIllnessDead, kIllnessDead};
        SomeoneSuffers(wagon(), 0);
        std::vector<Bytes> news = records();
        ASSERT_EQ(news.size(), 1u);
        EXPECT_EQ(news[0], (Bytes{static_cast<std::uint8_t>(c.code), 0x20}));
    }
}

TEST_F(Events, TheLastPersonsDeathIsToldBeforeTheWagonLeaves)
{
    startTrain();
    wagon().people = 1;
    wagon().illness[0] = 4;
    SomeoneSuffers(wagon(), 0);
    // The four packets in order are the death from illness 4 (38 hex, 56), the end of the party
    // (2c hex, 44), then the 09 and 0d packets. Telling the death after the party's end would make
    // the log read backwards.
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(record(sent[0].data), hex("38 00"));
    EXPECT_EQ(record(sent[1].data), hex("2c 00"));
    EXPECT_EQ(sent[2].data, hex("09 00 00 00"));
    EXPECT_EQ(sent[3].data, hex("0d 00 00 00"));
    EXPECT_EQ(train().mode, kModeOver);
    EXPECT_TRUE(gMourning);
}

TEST_F(Events, ThievesTakeGoodsInEvenOxenOrWholeDollars)
{
    struct Case {
        const char* name;
        Int seed;
        std::array<Int, 7> supply;
        Int money;
        std::array<Int, 7> supplyAfter;
        Int moneyAfter;
        const char* news;  // the record, or "" for none
    };
    // A goods record holds the code, the slot, one byte for each of the first two supplies, two
    // bytes of bullets, one byte each of wheels, axles and tongues, a zero byte, two bytes of food
    // and four of money in cents. So 000e is 50 - 36 = 14 bullets, 0013 is 1000 - 981 = 19 of
    // food, and 2260 is 50000 - 41200 = 8800 cents. Only the loss is sent, not what remains.
    const Case cases[] = {
        {"no goods, $1.50", 1, {}, 150, {}, 50, "40 00 00 00 0000 00 00 00 00 0000 00000064"},
        {"no goods, $500", 1, {}, 50000, {}, 41200, "40 00 00 00 0000 00 00 00 00 0000 00002260"},
        {"no goods, a dollar", 1, {}, 100, {}, 100, ""},
        {"food", 8, {0, 0, 0, 0, 0, 0, 1000}, 0, {0, 0, 0, 0, 0, 0, 981}, 0,
         "40 00 00 00 0000 00 00 00 00 0013 00000000"},
        {"a few bullets", 2, {0, 0, 50, 0, 0, 0, 0}, 0, {0, 0, 36, 0, 0, 0, 0}, 0,
         "40 00 00 00 000e 00 00 00 00 0000 00000000"},
        {"oxen in pairs", 4, {9, 0, 0, 0, 0, 0, 0}, 0, {5, 0, 0, 0, 0, 0, 0}, 0,
         "40 00 04 00 0000 00 00 00 00 0000 00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain(1, c.seed);
        wagon().supply = c.supply;
        wagon().money = c.money;
        Thief();
        EXPECT_EQ(wagon().supply, c.supplyAfter);
        EXPECT_EQ(wagon().money, c.moneyAfter);
        expectRecord(c.news);
    }
    // A pair of oxen is never taken: half of one or two rounds to an odd one, and that goes too.
    for (Int seed = 1; seed <= 200; ++seed) {
        startTrain(1, seed);
        wagon().supply = {2, 0, 0, 0, 0, 0, 0};
        wagon().money = 0;
        Thief();
        ASSERT_EQ(wagon().supply[kSupplyOxen], 2) << seed;
        ASSERT_TRUE(records().empty()) << seed;
    }
}

TEST_F(Events, BerriesFillTheFoodUpTo2000)
{
    struct Case {
        Int food, after;
        bool news;
    };
    // Berries add 20, cut to the room left: 1990 gains only 10. A wagon already at 2000 gains
    // nothing and must send no news.
    const Case cases[] = {{100, 120, true}, {1990, 2000, true}, {2000, 2000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.food);
        startTrain();
        wagon().supply[kSupplyFood] = c.food;
        Berries(wagon(), 0);
        EXPECT_EQ(wagon().supply[kSupplyFood], c.after);
        EXPECT_EQ(records().size(), c.news ? 1u : 0u);
    }
}

TEST_F(Events, BlizzardsAndStormsDependOnTheTemperature)
{
    // The weather codes 135, 136 and 137 are 7, 8 and 9 with bit 128 added; a reader masks that
    // bit off to get the plain code. A case with an empty record must leave both weather and delay
    // at 0.
    struct Case {
        const char* name;
        void (*event)();
        Int landmark, temperature;
        Int weather, delayDays;
        const char* news;
    };
    // Seed 1 tosses heads first.
    const Case cases[] = {
        {"cold blizzard", Blizzard, 2, 1, 136, 1, "07 00"},
        {"mild blizzard", Blizzard, 2, 2, 0, 0, ""},
        {"warm blizzard", Blizzard, 2, 3, 0, 0, ""},
        {"hot blizzard", Blizzard, 2, 5, 135, 1, "08 00"},
        {"hot storm on the plains", Storm, 2, 5, 137, 0, "01 00"},
        {"storm on the plains", Storm, 2, 4, 0, 0, ""},
        {"storm in the mountains", Storm, 12, 4, 0, 1, "00 00"},
        {"hot storm in the mountains", Storm, 12, 5, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain();
        train().landmark = c.landmark;
        train().temperature = c.temperature;
        c.event();
        EXPECT_EQ(train().weather, c.weather);
        EXPECT_EQ(train().delayDays, c.delayDays);
        // The held flag and the count of days must agree: a flag without days, or days without the
        // flag, fails here.
        EXPECT_EQ((train().mode & kModeHeld) != 0, c.delayDays > 0);
        expectRecord(c.news);
    }
}

TEST_F(Events, HoldingTheTrainKeepsTheLongerHold)
{
    startTrain();
    // Holds do not add up. After 3 a hold of 2 changes nothing, and a later 5 replaces the 3, so
    // several events on one day cost only the longest delay.
    HoldTrain(3);
    HoldTrain(2);
    EXPECT_EQ(train().delayDays, 3);
    HoldTrain(5);
    EXPECT_EQ(train().delayDays, 5);
    EXPECT_NE(train().mode & kModeHeld, 0);
}

TEST_F(Events, BrokenPartsAreMendedReplacedOrStopTheTrain)
{
    // The spares are tongues alone, the part seed 1 breaks. In the seed 2 case an axle breaks, so
    // the count of tongues must simply stay as it was.
    struct Case {
        const char* name;
        Int wagons, seed, occupation, spares;
        Int code, flags, sparesAfter;
        bool moving;
    };
    // Seed 1 breaks a tongue and tosses heads, tails, tails; seed 2 breaks an axle and tosses heads, tails, heads.
    const Case cases[] = {
        {"a spare", 1, 1, 0, 1, 33, 0, 0, true},
        {"no spare", 1, 1, 0, 0, 34, kWagonBrokenTongue, 0, false},
        {"no harm", 1, 2, 0, 0, 30, 0, 0, true},
        {"mended alone", 1, 1, kOccupationMender1, 0, 30, 0, 0, true},
        {"mended in a train", 2, 1, kOccupationMender1, 0, 32, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain(c.wagons, c.seed);
        // The trade belongs to wagon 0 in every case. In the train of two the broken wagon is the
        // other one, which turns code 30, mended by oneself, into 32, mended by the train's
        // carpenter.
        gState->wagon[0]->occupation = c.occupation;
        // In a train of two the seed picks the second wagon.
        Int slot = c.wagons - 1;
        Wagon& w = wagon(slot);
        w.supply[kSupplyTongues] = c.spares;
        BrokenPart();
        EXPECT_EQ(w.flags, c.flags);
        EXPECT_EQ(w.supply[kSupplyTongues], c.sparesAfter);
        EXPECT_EQ((train().mode & kModeMoving) != 0, c.moving);
        // Part numbers are the indexes of the supplies: 4 for axles, 5 for tongues. The last case
        // therefore expects 20 hex followed by 5 << 5 | 1 = a1.
        Int part = c.seed == 1 ? 5 : 4;
        Bytes expected{static_cast<std::uint8_t>(c.code), static_cast<std::uint8_t>(part << 5 | slot)};
        EXPECT_EQ(records(), std::vector<Bytes>{expected});
    }
}

TEST_F(Events, AnOxHandMaySaveAnOx)
{
    struct Case {
        Int seed, occupation, oxen, oxenAfter;
        const char* news;
    };
    // Code 16 hex is an ox saved. A lost ox has two codes by the size of the team before the loss:
    // 18 hex for an odd team, 5 to 4, and 17 hex for an even one, 4 to 3. A wagon without oxen
    // sends nothing and cannot go below 0.
    const Case cases[] = {
        {1, kOccupationOxHand, 5, 5, "16 00"},
        {2, kOccupationOxHand, 5, 4, "18 00"},
        {1, 0, 4, 3, "17 00"},
        {1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed * 100 + c.oxen);
        startTrain(1, c.seed);
        gState->wagon[0]->occupation = c.occupation;
        wagon().supply[kSupplyOxen] = c.oxen;
        OxProblem();
        EXPECT_EQ(wagon().supply[kSupplyOxen], c.oxenAfter);
        expectRecord(c.news);
    }
}

TEST_F(Events, AnAbandonedWagonReportsWhatTheWagonTookUpToTheLimit)
{
    startTrain(1, 2);  // seed 2 finds 48 bullets, a wheel and two tongues
    // Starting at 3 wheels and 2 tongues sets finds against the limit of 3 for each. The wheel is
    // left behind and only one of two tongues fits, so the record must say 0 and 1, not the 1 and
    // 2 that were found. The 48 bullets appear as 0030.
    wagon().supply[kSupplyWheels] = 3;
    wagon().supply[kSupplyTongues] = 2;
    FindAbandonedWagon();
    EXPECT_EQ(wagon().supply, (std::array<Int, 7>{8, 10, 148, 3, 1, 3, 1000}));
    // No wheel had room and only one of the tongues.
    EXPECT_EQ(records(), std::vector<Bytes>{hex("3f 00 00 00 0030 00 00 01 00 0000 00000000")});
}

TEST_F(Events, AnAccidentLosesSomeOfEachSupplyButNeverOxen)
{
    startTrain();
    std::array<Int, 7> before = wagon().supply;
    std::array<Int, 7> losses{};
    // No real loss is negative, so -1 shows up any entry the call fails to write. That matters for
    // oxen, which must be set to 0 and not merely skipped.
    losses.fill(-1);
    LoseSupplies(100, wagon(), losses);
    EXPECT_EQ(losses[kSupplyOxen], 0);
    for (std::size_t k = 1; k < 7; ++k) {
        EXPECT_GE(losses[k], 0);
        EXPECT_LE(losses[k], before[k]);
        EXPECT_EQ(wagon().supply[k], before[k] - losses[k]);
    }
    EXPECT_EQ(wagon().supply[kSupplyOxen], 8);
    // With a chance of 0 the entries must be overwritten with zeros again; values kept from the
    // earlier call would be reported as new losses.
    losses.fill(-1);
    LoseSupplies(0, wagon(), losses);
    EXPECT_EQ(losses, (std::array<Int, 7>{}));
}

TEST_F(Events, DroughtStrainsEveryWagonOnlyWithoutSnow)
{
    struct Case {
        Int seed, snow, x62;
        const char* news;
    };
    // First draws of 100: seed 1 gives 7, seed 14 gives 46, seed 4 gives 92.
    const Case cases[] = {{1, 0, 0, "09 00"}, {14, 0, 20, "0b 00"}, {4, 0, 10, "0a 00"}, {14, 50, 0, ""}};
    // Seed 14 comes twice, with and without snow, so the same draw of 46 gives the worst drought
    // once and nothing the second time. Both wagons are checked because the strain falls on the
    // whole train, though one record tells of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed * 100 + c.snow);
        startTrain(2, c.seed);
        train().snow = c.snow;
        Drought();
        EXPECT_EQ(wagon(0).x62, c.x62);
        EXPECT_EQ(wagon(1).x62, c.x62);
        expectRecord(c.news);
    }
}

// What the log shows for each way the model can send news, in the game's own words: every path is driven
// through the model with the first seed whose draws take it, and its text, read by the wagon it befell and
// by another, must name what happened.
TEST_F(Events, EveryPathsNewsNamesWhatHappened)
{
    // The string lists are read through this shared manager, so it is reset before the file is
    // opened and does not depend on what an earlier test left open.
    ResourceManager::shared().resetForTesting();
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    // IndString counts from 1, which is why the ailment lookup below adds 1 to an illness that
    // counts from 0.
    auto word = [&](Int list, Int n) { return lower(fromMacRoman(pstrChars(IndString(list, n)))); };
    // The party panel's word for each ailment: the news must use the same.
    auto ailment = [&](Int illness) { return word(3008, illness + 1); };
    auto everyWagon = [](const std::function<void(Wagon&)>& f) {
        for (Int i = 0; i < train().wagons; ++i) f(wagon(i));
    };
    // Making everyone ill means that whichever person is drawn already has the illness, so the
    // next blow leads to a rescue or a death and not to a new illness.
    auto allIll = [&](Int illness) { everyWagon([=](Wagon& w) { w.illness.fill(illness); }); };
    auto occupation = [](Int o) { gState->wagon[0]->occupation = o; };
    auto noSpares = [&] {
        everyWagon([](Wagon& w) { w.supply[kSupplyWheels] = w.supply[kSupplyAxles] = w.supply[kSupplyTongues] = 0; });
    };
    auto nothing = [] {};

    // The setup must not draw random numbers, or the run would no longer start from the seed being
    // tried. The kind is the code of the record to look for; other records a run queues are passed
    // over.
    struct Path {
        std::string name;
        Int wagons;
        std::function<void()> setup;  // after the train is made, before the draws
        std::function<void()> run;
        Int kind;
        std::vector<std::string> words;  // each named, in any case
        std::vector<std::string> never = {};
    };
    // Some forbidden words are there because a wanted word occurs in the opposite message: "spare"
    // is also found in "no spare", so the fitted spare has to rule the longer phrase out.
    std::vector<Path> paths = {
        {"deep snow", 1, [] { train().snow = 3001; }, RandomEvents, 12, {"snow"}},
        {"a thunderstorm on the plains", 1, [] { train().temperature = 5; }, Storm, 1, {"thunderstorm"}},
        {"a storm in the mountains", 1, [] { train().landmark = kMountainLandmark; }, Storm, 0, {"gale", "holds up"}},
        {"a blizzard", 1, [] { train().temperature = 0; }, Blizzard, 7, {"blizzard"}},
        {"a warm day's storm", 1, [] { train().temperature = 4; }, Blizzard, 8, {"cloudburst"}, {"blizzard", "snow"}},
        {"the trail lost", 1, nothing, LostTrail, 2, {"trail"}},
        {"a wrong turn", 1, nothing, LostTrail, 3, {"wrong turn"}},
        {"a rough trail", 1, nothing, RoughTrail, 4, {"rough", "party"}},
        {"a rough trail's delay", 1, nothing, RoughTrail, 5, {"rough", "holds up"}},
        {"low water", 1, nothing, Drought, 9, {"water"}},
        {"a drought", 1, nothing, Drought, 10, {"brackish", "suffers"}},
        {"a worse drought", 1, nothing, Drought, 11, {"foul", "sickens"}},
        {"food found", 1, [] { wagon().supply[kSupplyFood] = 0; }, RandomEvents, 20, {"food"}},
        {"a delay", 1, nothing, RandomEvents, 21, {"trouble"}},
        {"berries", 1, nothing, [] { Berries(wagon(), 0); }, 25, {"berries"}},
        {"a snakebite", 1, nothing, Snakebite, 29, {"snake"}},
        {"an arm broken", 1, nothing, BrokenBone, 26, {ailment(0)}},
        {"a leg broken", 1, nothing, BrokenBone, 27, {ailment(1)}},
        {"someone lost", 1, nothing, Lost, 28, {"lost"}},
        {"a part without harm", 1, nothing, BrokenPart, 30, {"put right"}, {"breaks"}},
        {"a part mended by a carpenter alone", 1, [&] { occupation(kOccupationMender1); }, BrokenPart, 30, {"put right"}},
        {"a part mended by a smith alone", 1, [&] { occupation(kOccupationMender2); }, BrokenPart, 30, {"put right"}},
        {"a part mended by the train's smith", 3, [&] { occupation(kOccupationMender2); }, BrokenPart, 31, {"smith"}},
        {"a part mended by the train's carpenter", 3, [&] { occupation(kOccupationMender1); }, BrokenPart, 32,
         {"carpenter"}},
        {"a spare fitted", 1, nothing, BrokenPart, 33, {"spare"}, {"no spare"}},
        {"a part broken without a spare", 1, noSpares, BrokenPart, 34, {"no spare"}},
        {"an ox saved", 1, [&] { occupation(kOccupationOxHand); }, OxProblem, 22, {"ox", "farmer"}},
        {"an ox lost from an even team", 1, [] { wagon().supply[kSupplyOxen] = 8; }, OxProblem, 23, {"ox"},
         {"farmer", "saves"}},
        {"an ox lost from an odd team", 1, [] { wagon().supply[kSupplyOxen] = 7; }, OxProblem, 24, {"ox"},
         {"farmer", "saves"}},
        {"no oxen", 1, [] { wagon().supply[kSupplyOxen] = 0; }, [] { FewestOxen(); }, 35, {"no oxen"}},
        {"a recovery", 1, [] { wagon().illness[1] = 3, wagon().illDays[1] = 1; }, DailyUpdate, 36, {"well"}},
        {"saved by a doctor", 1, [&] { allIll(4), occupation(kOccupationHealer); },
         [] { SomeoneSuffers(wagon(), 0); }, 52, {"doctor", "pulls through"}, {"river"}},
        {"drowned on the raft", 1, [] { wagon().flags2 = kWagonRafting; },
         [] {
             // A drowning comes from a loss packet and not from a draw, so the path builds one
             // with person 1 marked as lost and feeds it to CommandFilter. The wagon has to be
             // marked as rafting beforehand.
             LossPacket loss;
             loss.command = 61;
             loss.people = {0, 1, 0, 0, 0};
             PacketHeader p;
             p.data = loss.bytes();
             CommandFilter(p);
         },
         kNewsPersonDrowned, {"drowned", "river"}},
        {"the last of a party dead", 1, [] { wagon().people = 1; }, [] { PersonDies(wagon(), 0, 0, 54); }, 44,
         {"gone"}},
    };
    std::vector<std::string> ailments;
    for (Int illness = 0; illness <= 8; ++illness) ailments.push_back(ailment(illness));
    // The codes for falling ill run from 37 to 42, the illness plus 34. Illnesses 0 to 2, the two
    // broken bones and the snakebite, have events and codes of their own above.
    for (Int illness = 3; illness <= 8; ++illness)
        paths.push_back({"falling ill with " + ailment(illness), 1, nothing, [] { SomeoneSuffers(wagon(), 0); },
                         illness + 34, {ailment(illness)}});
    // A death names its illness, or nothing at all.
    for (Int illness = 0; illness <= 8; ++illness) {
        // Snakebite gives 55 and illnesses 4 to 7 give 56 to 59; the rest share 54, which carries
        // no cause.
        const Int code = illness == kIllnessSnakebite ? 55 : (illness >= 4 && illness <= 7) ? illness + 52 : 54;
        // The illness is captured by value because the setup runs after this loop has ended. The
        // helper captured by reference is still alive then.
        Path death{"death from " + ailment(illness), 1, [&, illness] { allIll(illness); },
                   [] { SomeoneSuffers(wagon(), 0); }, code, {"died"}};
        // Code 54 cannot tell which illness it was, so its text may not name any of the nine
        // ailments.
        if (code == 54)
            death.never = ailments;
        else
            death.words.push_back(ailment(illness));
        paths.push_back(death);
    }

    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        std::optional<Bytes> found;
        // The search stops after the first seed that queues the wanted kind. Each seed gets a new
        // train, so nothing done by a failed try carries over into the next one.
        for (Int seed = 1; seed <= 5000 && !found; ++seed) {
            startTrain(path.wagons, seed);
            for (Int i = 0; i < path.wagons; ++i) {
                // The head's name is kept apart from the four family names, which together make
                // the five people a record can point at. All are filled in so that each person has
                // a name to print.
                gState->names[static_cast<std::size_t>(i)] = pstr(std::array{"Hale", "Ives", "Jory"}[static_cast<std::size_t>(i)]);
                gState->wagon[static_cast<std::size_t>(i)]->family = {pstr("Ann"), pstr("Ben"), pstr("Cy"), pstr("Dot")};
            }
            path.setup();
            path.run();
            for (const Bytes& r : records())
                if (!r.empty() && r[0] == path.kind) found = r;
        }
        ASSERT_TRUE(found) << "no seed takes this path";
        // Read by the wagon it befell and by another wagon of the train.
        const Int slot = (*found)[1] & 31;
        // The log may word the same record differently for the wagon concerned and for others. The
        // second reader is the next slot, wrapped at kWagonSlots, and need not hold a wagon: in a
        // train of one it is slot 1.
        for (Int me : {slot, (slot + 1) % kWagonSlots}) {
            gMySlot = me;
            const std::string text = logText(*found);
            SCOPED_TRACE(text);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('^'), std::string::npos) << "a placeholder left unfilled";
            for (const std::string& w : path.words) EXPECT_NE(text.find(w), std::string::npos) << w;
            for (const std::string& w : path.never) EXPECT_EQ(text.find(w), std::string::npos) << w;
            // A broken part names the part.
            if (path.kind >= 30 && path.kind <= 34) {
                // The part is in the top three bits, and 8 | part picks its name from the list:
                // part 5, a tongue, gives string 13.
                EXPECT_NE(text.find(word(3011, 8 | (*found)[1] >> 5)), std::string::npos);
            }
        }
    }
}

// Many journeys of every starting month, run day by day through the model: no day's news, read in the
// log's words, says the opposite of the weather word and the temperature the status column shows for that
// day. The news comes before the day's weather is drawn, so its words must hold under any sky it may meet.
TEST_F(Events, NoDaysNewsContradictsItsWeatherOrItsTemperature)
{
    ResourceManager::shared().resetForTesting();
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    // Both ends of the weather range are included. A rule applies only when the weather lies in
    // the range and the temperature class is at least fromTemperature, whose default of 0 lets in
    // every temperature.
    struct Contradiction {
        std::vector<std::string> words;
        Int fromWeather, toWeather;  // the weather codes the words may not appear under
        Int fromTemperature = 0;     // and the temperature classes, 0 to 5 (20 degrees each)
        std::vector<std::string> unless = {};  // words that make it hold after all
    };
    // Weather 0 to 2 are dry skies, 3 and 4 rain, 5 and 6 snow, 7 hard rain, 8 deep snow, 9 a thunderstorm.
    const Contradiction contradictions[] = {
        {{"dry", "drought", "no rain", "run low", "runs low", "scarce", "parched", "thirst"}, 3, 9},
        {{"storm", "blizzard", "cloudburst", "thunder"}, 0, 1},
        // From 60 degrees up snow may still lie, but none falls.
        {{"blizzard", "falling snow", "snowfall"}, 0, 9, 3},
        {{"snow"}, 0, 9, 3, {"lies", "lying", "old snow"}},
    };
    Int days = 0;
    std::set<Int> kindsSeen;
    Int waterOnWetDays = 0, snowOnWarmDays = 0;
    for (Int seed = 1; seed <= 600; ++seed) {
        startTrain(1, seed);
        GameState& t = train();
        // The starting month follows the seed, so 600 seeds give each month 50 journeys: seed 11
        // starts in month 12 and seed 12 in month 1.
        t.month = 1 + seed % 12;
        t.landmark = 0;
        t.toNext = 102;
        for (Int day = 0; day < 200 && t.wagons > 0; ++day) {
            // At a landmark the distance left is 0 and the test itself starts the next leg,
            // setting the moving flag again. Without this the train would stay where it is for the
            // rest of the 200 days.
            if (t.toNext == 0) {
                if (t.landmark >= 15) break;
                t.landmark += 1;
                t.toNext = 100;
                t.mode |= kModeMoving;
            }
            // Food is put back every day so that hunger does not end journeys early. 1000 is also
            // under the limit of 2000, which leaves room for events that find food.
            wagon().supply[kSupplyFood] = 1000;
            NextDay();
            CopyState(t, *gState);
            ++days;
            // The mask drops bit 128, which a storm or blizzard adds, so that 137 is compared as
            // 9.
            const Int weather = t.weather & 127;
            // Each weather code has two strings in the list, at 2 * weather + 1 and + 2: code 9
            // uses strings 19 and 20. They serve only the failure message.
            const std::string sky = lower(fromMacRoman(pstrChars(IndString(3012, 2 * weather + 1)))) + " " +
                                    lower(fromMacRoman(pstrChars(IndString(3012, 2 * weather + 2))));
            for (const Bytes& news : take(kPacketNews)) {
                // A landmark's name (Dry Willow Springs) tells nothing of the sky.
                if (news.size() < 5 || news[4] > 62 || news[4] == kNewsLanded) continue;
                // These packets still carry their date, so the code is at index 4 here and not at
                // 0 as in the records.
                const Int kind = news[4];
                kindsSeen.insert(kind);
                if ((kind == 9 || kind == 10) && weather >= 3) ++waterOnWetDays;
                if (kind == 12 && t.temperature >= 3) ++snowOnWarmDays;
                const std::string text = logText(record(news));
                for (const Contradiction& c : contradictions) {
                    if (weather < c.fromWeather || weather > c.toWeather || t.temperature < c.fromTemperature) continue;
                    // One excusing word anywhere in the text lifts the whole rule, so "snow lies"
                    // passes on a warm day. The rule against falling snow has no such words and
                    // still applies to the same text.
                    if (std::any_of(c.unless.begin(), c.unless.end(), [&](const std::string& u) { return text.find(u) != std::string::npos; }))
                        continue;
                    for (const std::string& w : c.words)
                        EXPECT_EQ(text.find(w), std::string::npos)
                            << "seed " << seed << ": \"" << text << "\" under \"" << sky << "\" at " << t.temperature * 20
                            << " degrees and more";
                }
            }
        }
    }
    // The 600 journeys could last 120000 days at most, so this asks for more than half of them. It
    // fails if trains start to die out or stop early, which would leave the word checks with
    // little to examine.
    EXPECT_GT(days, 60000);
    // The journeys met the drought, the mountain storm, the thunderstorm, the blizzard and deep snow, and
    // the days on which their words could go wrong: short water under rain or snow, snow lying on a warm day.
    for (Int kind : {0, 1, 7, 9, 10, 11, 12}) EXPECT_TRUE(kindsSeen.contains(kind)) << kind;
    // A zero here would mean the risky pairs of news and weather never came up, and the checks
    // above would pass without having tested them.
    EXPECT_GT(waterOnWetDays, 0);
    EXPECT_GT(snowOnWarmDays, 0);
}

} // namespace
