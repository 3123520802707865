#include "Game/Model.h"

#include "ModelFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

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
    // The one record the event queued, or none for "".
    static void expectRecord(const char* news)
    {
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
    train().order[1] = kNone;
    qd.randSeed = 1;  // RandomN(2) gives 1: the second occupied slot
    PickedWagon picked = PickWagon();
    EXPECT_EQ(picked.slot, 2);
    EXPECT_EQ(picked.wagon, &wagon(2));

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
    w.people = 2;
    w.illness = {kIllnessWell, kIllnessDead, kIllnessDead, 3, kIllnessDead};
    qd.randSeed = 2;  // draws persons 3, 3, 4: the ill person 3 is alive
    EXPECT_EQ(PickPerson(w), 3);
    w.illness = {kIllnessWell, kIllnessDead, kIllnessDead, kIllnessDead, kIllnessDead};
    EXPECT_EQ(PickPerson(w), 0) << "nobody found in 999 draws";
}

TEST_F(Events, NothingHappensToATrainWithoutWagons)
{
    startTrain();
    train().wagons = 0;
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
    EXPECT_EQ(train().delayDays, 16807 % 10 + 1);
    std::vector<Bytes> news = records();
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
    const Case cases[] = {{132, 0, true}, {95, 0, false}, {95, 15, true}, {42, 15, false}, {42, 139, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed * 1000 + c.health);
        startTrain(1, c.seed);
        train().temperature = 2;  // no snakebite draw comes first
        train().rain = 100;       // no drought
        wagon().health = c.health;
        RandomEvents();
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
    EXPECT_EQ(records(), std::vector<Bytes>{hex("2a 80")});

    // With a healer in the train a broken bone is mended on a draw of 0 (seed 2 picks person 3).
    startTrain(1, 2);
    gState->wagon[0]->occupation = kOccupationHealer;
    wagon().illness[3] = 0;
    SomeoneSuffers(wagon(), 0);
    EXPECT_EQ(wagon().illness[3], 0);
    EXPECT_EQ(records(), std::vector<Bytes>{hex("34 60")});
    EXPECT_FALSE(gMourning);

    // Seed 1 picks person 4 and draws 1: the healer fails.
    startTrain(1, 1);
    gState->wagon[0]->occupation = kOccupationHealer;
    wagon().illness[4] = 0;
    wagon().health = 120;
    SomeoneSuffers(wagon(), 0);
    EXPECT_EQ(wagon().illness[4], kIllnessDead);
    EXPECT_EQ(wagon().people, 4);
    EXPECT_EQ(wagon().health, 105);
    EXPECT_TRUE(gMourning);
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
    const Case cases[] = {{2, 55}, {4, 56}, {7, 59}, {3, 54}, {8, 54}, {1, 54}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.illness);
        startTrain();
        wagon().people = 2;
        wagon().illness = {kIllnessWell, c.illness, kIllnessDead, kIllnessDead, kIllnessDead};
        SomeoneSuffers(wagon(), 0);
        std::vector<Bytes> news = records();
        ASSERT_EQ(news.size(), 1u);
        EXPECT_EQ(news[0], (Bytes{static_cast<std::uint8_t>(c.code), 0x20}));
    }
}

TEST_F(Events, TheLastPersonsDeathTakesTheWagonOutWithoutDeathNews)
{
    startTrain();
    wagon().people = 1;
    wagon().illness[0] = 4;
    SomeoneSuffers(wagon(), 0);
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(record(sent[0].data), hex("2c 00"));
    EXPECT_EQ(sent[1].data, hex("09 00 00 00"));
    EXPECT_EQ(sent[2].data, hex("0d 00 00 00"));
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
        EXPECT_EQ((train().mode & kModeHeld) != 0, c.delayDays > 0);
        expectRecord(c.news);
    }
}

TEST_F(Events, HoldingTheTrainKeepsTheLongerHold)
{
    startTrain();
    HoldTrain(3);
    HoldTrain(2);
    EXPECT_EQ(train().delayDays, 3);
    HoldTrain(5);
    EXPECT_EQ(train().delayDays, 5);
    EXPECT_NE(train().mode & kModeHeld, 0);
}

TEST_F(Events, BrokenPartsAreMendedReplacedOrStopTheTrain)
{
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
        gState->wagon[0]->occupation = c.occupation;
        // In a train of two the seed picks the second wagon.
        Int slot = c.wagons - 1;
        Wagon& w = wagon(slot);
        w.supply[kSupplyTongues] = c.spares;
        BrokenPart();
        EXPECT_EQ(w.flags, c.flags);
        EXPECT_EQ(w.supply[kSupplyTongues], c.sparesAfter);
        EXPECT_EQ((train().mode & kModeMoving) != 0, c.moving);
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

TEST_F(Events, AnAbandonedWagonReportsWhatWasFoundEvenPastTheLimit)
{
    startTrain(1, 2);  // seed 2 finds 48 bullets, a wheel and two tongues
    wagon().supply[kSupplyWheels] = 3;
    FindAbandonedWagon();
    EXPECT_EQ(wagon().supply, (std::array<Int, 7>{8, 10, 148, 3, 1, 3, 1000}));
    EXPECT_EQ(records(), std::vector<Bytes>{hex("3f 00 00 00 0030 01 00 02 00 0000 00000000")});
}

TEST_F(Events, AnAccidentLosesSomeOfEachSupplyButNeverOxen)
{
    startTrain();
    std::array<Int, 7> before = wagon().supply;
    std::array<Int, 7> losses{};
    losses.fill(-1);
    LoseSupplies(100, wagon(), losses);
    EXPECT_EQ(losses[kSupplyOxen], 0);
    for (std::size_t k = 1; k < 7; ++k) {
        EXPECT_GE(losses[k], 0);
        EXPECT_LE(losses[k], before[k]);
        EXPECT_EQ(wagon().supply[k], before[k] - losses[k]);
    }
    EXPECT_EQ(wagon().supply[kSupplyOxen], 8);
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

} // namespace
