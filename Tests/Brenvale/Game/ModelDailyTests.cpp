/*
 * Runs the train's day in parts and as a whole: date, weather, health, food, travel, rivers, news,
 * and the checks that stop a wagon or end its journey. Tests of a whole day begin with startTrain,
 * change the shared state through train() and wagon(), call the model, and read back the fields
 * and the packets it queued. DailyUpdate works out a day without moving the date, NextDay decides
 * whether a day passes at all, and ModelVBL runs days from ticks. Random draws come from
 * qd.randSeed, so a fixed seed repeats a result and an unchanged seed shows that nothing was
 * drawn.
 */
#include "Game/Model.h"

#include "Game/Config.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class Daily : public ModelFixture {
protected:
    // A weather code forced the day before sets its own fall and draws nothing, so the day's update runs
    // without a single draw while the wagons' health stays below 140.
    static constexpr Int kForcedRain50 = 9 + 128;
    // The bit 128 marks a code as forced. The day's update keeps the code and clears the bit, so a
    // test of several days must set the weather again before each update that may not draw.
    static constexpr Int kForcedSnow800 = 8 + 128;
};

// Leap years follow the Gregorian rule: divisible by 4, but among the centuries only those
// divisible by 400. A month of 0 must still lead to a valid date and not index outside the
// calendar.
TEST_F(Daily, DateAdvancesThroughMonthEndsLeapDaysAndTheYear)
{
    struct Case {
        Int year, month, day;
        Int yearAfter, monthAfter, dayAfter;
    };
    const Case cases[] = {
        {1848, 2, 28, 1848, 2, 29}, {1849, 2, 28, 1849, 3, 1}, {1848, 2, 29, 1848, 3, 1},
        {1848, 12, 31, 1849, 1, 1}, {1848, 4, 30, 1848, 5, 1}, {1848, 4, 29, 1848, 4, 30},
        {1848, 0, 31, 1848, 1, 1},  // a month outside the calendar (from a damaged file) moves on
        // The turn of the century: 1900 has no leap day, 2000 has one.
        {1899, 12, 31, 1900, 1, 1}, {1900, 2, 28, 1900, 3, 1}, {2000, 2, 28, 2000, 2, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
        train().year = c.year;
        train().month = c.month;
        train().day = c.day;
        AdvanceDate();
        EXPECT_EQ(train().year, c.yearAfter);
        EXPECT_EQ(train().month, c.monthAfter);
        EXPECT_EQ(train().day, c.dayAfter);
    }
}

TEST_F(Daily, TemperatureIsTheMonthsDegreesPlusADrawOver20)
{
    struct Case {
        Int region, month, expected;
    };
    // The first draw from seed 1 is 38 of 41.
    const Case cases[] = {{0, 4, 4}, {0, 1, 2}, {5, 12, 3}, {9, 12, 3}, {0, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region * 100 + c.month);
        train().region = c.region;
        train().month = c.month;
        // Seeding again gives each row the same draw of 38. The sum is divided by 20 and rounded
        // down, so a result of 4 means that the month's degrees lie between 42 and 61.
        qd.randSeed = 1;
        EXPECT_EQ(Temperature(), c.expected);
    }
}

// Temperature decides the kind of fall: in these rows 1 gives snow and 2 or more gives rain. Snow
// is counted at eight times the rain, 160 for 20 and 640 for 80. Seed 1 gives light rain after
// weather 0 but a dry day after weather 7, since an event's weather does not take part in the
// chance to stay.
TEST_F(Daily, WeatherStaysOrIsDrawnAgainWithItsFall)
{
    struct Case {
        const char* name;
        Int seed, month, weather;
        Int weatherAfter, temperatureAfter, rainToday, snowToday;
    };
    const Case cases[] = {
        {"yesterday's weather stays", 2, 5, 0, 0, 3, 7, 9},
        {"a dry day", 3, 5, 0, 1, 4, 0, 0},
        {"light rain", 1, 5, 0, 3, 3, 20, 9},
        {"heavy rain", 9, 5, 0, 4, 4, 80, 9},
        // May in region 0 rains on a draw below 144 in 1,000.
        {"rain on a draw one below the month's chance", 225, 5, 0, 3, 4, 20, 9},
        {"a dry day on a draw of the month's chance", 1653, 5, 0, 2, 4, 0, 0},
        {"light snow", 235, 1, 0, 5, 1, 7, 160},
        {"heavy snow", 31, 1, 0, 6, 1, 7, 640},
        {"rain in a cold month once warm enough", 111, 1, 0, 3, 2, 20, 9},
        {"an event's weather never stays", 1, 5, 7, 1, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain(1, c.seed);
        GameState& t = train();
        t.month = c.month;
        t.weather = c.weather;
        t.temperature = 3;
        // The marks 7 and 9 show which fields the update writes. Weather that stays leaves both, a
        // dry day clears both, rain sets only rainToday and snow sets only snowToday.
        t.rainToday = 7;
        t.snowToday = 9;
        DailyUpdate();
        EXPECT_EQ(t.weather, c.weatherAfter);
        EXPECT_EQ(t.temperature, c.temperatureAfter);
        EXPECT_EQ(t.rainToday, c.rainToday);
        EXPECT_EQ(t.snowToday, c.snowToday);
    }
}

// Decay comes before the day's fall: 1,000 of rain becomes 900, and 100 under heavy rain becomes
// 90 + 100 = 190. At temperature 3 melting adds another 50 to the rain. Snow of 400 decays to 388
// and is then cleared, while 600 decays to 582 and stays.
TEST_F(Daily, RainAndSnowAccumulateDecayAndMelt)
{
    struct Case {
        const char* name;
        Int weather, temperature, rain, snow, rainToday, snowToday;
        Int rainAfter, snowAfter;
    };
    const Case cases[] = {
        {"rain decays by a tenth", kForcedSnow800, 0, 1000, 0, 0, 0, 900, 800},
        {"snow decays by three in a hundred", kForcedRain50, 1, 0, 3000, 0, 0, 50, 2910},
        {"thin snow melts away into the rain", kForcedRain50, 3, 0, 400, 0, 0, 100, 0},
        {"deeper snow melts but stays", kForcedRain50, 3, 0, 600, 0, 0, 100, 582},
        {"a forced rain keeps the day's snow", kForcedRain50, 0, 0, 0, 0, 160, 50, 160},
        {"forced heavy rain", 7 + 128, 2, 100, 0, 0, 0, 190, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain();
        GameState& t = train();
        t.weather = c.weather;
        t.temperature = c.temperature;
        t.rain = c.rain;
        t.snow = c.snow;
        t.rainToday = c.rainToday;
        t.snowToday = c.snowToday;
        DailyUpdate();
        EXPECT_EQ(t.weather, c.weather & 127);
        EXPECT_EQ(t.rain, c.rainAfter);
        EXPECT_EQ(t.snow, c.snowAfter);
        EXPECT_EQ(qd.randSeed, 1) << "a forced day draws nothing";
    }
}

// A higher health number is a weaker party. The old value is capped at 139, cut to nine tenths,
// and the day's strains are added. From 200 this gives 139, then 125, then 125 + 4 + 1 + 4 = 134,
// where the last 4 comes from rations 2.
TEST_F(Daily, WagonsEatHealOrSickenByRationsClothingAndIllness)
{
    struct Case {
        const char* name;
        Int people, clothing, food, rations, health, sickness, x62, illPerson, illDays;
        Int healthAfter, sicknessAfter, foodAfter;
    };
    // Moving at pace 0 under forced rain (strain 4) at temperature 1 (strain 1).
    const Case cases[] = {
        {"four people short of one set of clothing", 4, 10, 1000, 1, 50, 6, 0, -1, 0, 56, 3, 992},
        {"four people clothed", 4, 12, 1000, 1, 50, 6, 0, -1, 0, 54, 2, 992},
        {"no food", 4, 12, 0, 1, 50, 6, 0, -1, 0, 69, 3, 0},
        {"the last meal runs out", 4, 12, 5, 0, 50, 0, 0, -1, 0, 50, 0, 0},
        {"strain of the day before and an ill person", 4, 12, 1000, 2, 100, 0, 10, 2, 5, 110, 0, 996},
        {"health above 139 is capped first", 4, 12, 1000, 2, 200, 0, 0, -1, 0, 134, 0, 996},
        {"nobody left to clothe", 0, 0, 1000, 2, 0, 0, 0, -1, 0, 9, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain();
        GameState& t = train();
        t.weather = kForcedRain50;
        t.temperature = 1;
        Wagon& w = wagon();
        w.people = c.people;
        w.startPeople = c.people;
        // Each person needs 3 clothing, so four people with 10 are short and with 12 are not.
        // Being short costs health, 56 against 54, and sickness falls less, to 3 instead of 2.
        w.supply[kSupplyClothing] = c.clothing;
        w.supply[kSupplyFood] = c.food;
        // A person eats 3 less the rations value, so four people eat 12, 8 or 4. If the food does
        // not cover the meal it ends at 0, not below. The health penalty comes only on a day that
        // starts without food: 5 left for a meal of 12 adds none.
        w.rations = c.rations;
        w.health = c.health;
        w.sickness = c.sickness;
        // This strain is spent in one update and then cleared, or it would count again the next
        // day. With 10 here and one ill person the sum is 90 + 9 + 10 + 1 = 110.
        w.x62 = c.x62;
        if (c.illPerson >= 0) {
            w.illness[static_cast<std::size_t>(c.illPerson)] = 4;
            w.illDays[static_cast<std::size_t>(c.illPerson)] = c.illDays;
        }
        DailyUpdate();
        EXPECT_EQ(w.health, c.healthAfter);
        EXPECT_EQ(w.sickness, c.sicknessAfter);
        EXPECT_EQ(w.supply[kSupplyFood], c.foodAfter);
        EXPECT_EQ(w.x62, 0);
        if (c.illPerson >= 0) {
            EXPECT_EQ(w.illDays[static_cast<std::size_t>(c.illPerson)], c.illDays - 1);
        }
    }
}

TEST_F(Daily, AnIllnessEndsWhenItsDaysRunOut)
{
    startTrain();
    train().weather = kForcedRain50;
    wagon().illness[3] = 5;
    wagon().illDays[3] = 1;
    DailyUpdate();
    EXPECT_EQ(wagon().illness[3], kIllnessWell);
    std::vector<Bytes> news = take(kPacketNews);
    ASSERT_EQ(news.size(), 1u);
    // A record opens with the year in two bytes, the month and the day. The last byte packs the
    // person into its top three bits and the slot into the lower five: 3 * 32 + 0 = 0x60.
    EXPECT_EQ(news[0], hex("0738 04 0a 24 60"));  // news 36, person 3 of slot 0
}

// Oxen count up to eight and fewer slow the train in proportion. A last single mile is covered the
// same day, so with 21 miles to go the train arrives, but with 22 it stops 2 miles short. That
// extra mile counts in milesToday and in miles too.
TEST_F(Daily, TravelFollowsPaceOxenSicknessSnowAndCountry)
{
    struct Case {
        const char* name;
        Int pace, oxen, snow, landmark, illPersons, toNext;
        Int milesToday, toNextAfter;
    };
    const Case cases[] = {
        {"the plain pace", 0, 8, 0, 2, 0, 100, 20, 80},
        {"deep snow", 0, 8, 3093, 2, 0, 100, 5, 95},  // 3,000 after the day's decay
        {"the mountains", 0, 8, 0, 5, 0, 100, 12, 88},
        {"more than eight oxen pull no faster", 0, 12, 0, 2, 0, 100, 20, 80},
        {"four oxen at pace 1", 1, 4, 0, 2, 0, 100, 15, 85},
        {"two ill people", 0, 8, 0, 2, 2, 100, 16, 84},
        {"just short of the landmark", 0, 8, 0, 2, 0, 21, 21, 0},
        {"far enough short to stop", 0, 8, 0, 2, 0, 22, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain();
        GameState& t = train();
        t.weather = kForcedRain50;
        t.pace = c.pace;
        t.snow = c.snow;
        t.landmark = c.landmark;
        t.toNext = c.toNext;
        t.miles = 300;
        wagon().supply[kSupplyOxen] = c.oxen;
        for (Int p = 1; p <= c.illPersons; ++p) {
            wagon().illness[static_cast<std::size_t>(p)] = 3;
            wagon().illDays[static_cast<std::size_t>(p)] = 10;
        }
        DailyUpdate();
        EXPECT_EQ(t.milesToday, c.milesToday);
        EXPECT_EQ(t.toNext, c.toNextAfter);
        EXPECT_EQ(t.miles, 300 + c.milesToday);
    }

    // A train of several wagons goes at the pace of its sickest wagon, whichever slot it is in.
    startTrain(3);
    train().weather = kForcedRain50;
    // Each ill person takes 2 miles off the plain 20. The three wagons alone would make 18, 14 and
    // 20 miles, and the train takes the lowest. The worst wagon is in the middle slot, so looking
    // only at the first or the last would fail.
    wagon(0).illness[1] = 3;
    wagon(1).illness = {3, 3, 3, kIllnessWell, kIllnessWell};
    for (Int i = 0; i < 3; ++i) wagon(i).illDays.fill(10);
    DailyUpdate();
    EXPECT_EQ(train().milesToday, 14);
}

TEST_F(Daily, ATrainRestingOrHeldDoesNotTravel)
{
    for (Int bit : {kModeResting, kModeHeld}) {
        SCOPED_TRACE(bit);
        startTrain();
        train().weather = kForcedRain50;
        train().mode |= bit;
        train().restDays = 3;
        train().delayDays = 3;
        DailyUpdate();
        EXPECT_EQ(train().toNext, 100);
        EXPECT_EQ(bit == kModeResting ? train().restDays : train().delayDays, 2);
    }
    // The day a hold's count has run out clears its bit and the train moves again.
    startTrain();
    train().weather = kForcedRain50;
    train().mode |= kModeHeld;
    // A hold ends in the update that finds its count at 0, and that update also travels. A rest
    // differs: its bit goes in the update that brings the count to 0, and the train stays put that
    // day.
    train().delayDays = 0;
    DailyUpdate();
    EXPECT_EQ(train().mode & kModeHeld, 0);
    EXPECT_EQ(train().toNext, 80);
}

TEST_F(Daily, ARestOfNDaysPassesNDaysAndEatsNDaysOfFood)
{
    for (Int n : {1, 2, 9}) {
        SCOPED_TRACE(n);
        ModelInit();
        startTrain();
        GameState& t = train();
        t.leader = gMyID;
        t.speed = 1;
        t.weather = kForcedRain50;
        t.toNext = 0;  // standing at a landmark, where only a resting day passes
        t.restDays = n;
        t.mode = (t.mode & ~kModeMoving) | kModeResting;
        wagon(0).supply[kSupplyFood] = 1000;
        const Int people = wagon(0).people;
        // Forty ticks are more than nine days need. The surplus must not add a day, because once
        // the rest is over the train only stands at its landmark.
        for (Int i = 0; i < 40; ++i) ModelVBL(gModelVBL);
        takePackets();
        EXPECT_EQ(t.mode & kModeResting, 0);
        EXPECT_EQ(t.day, 10 + n);
        // The rations are 0 here, so each person eats 3 a day: five people resting nine days eat
        // 135 and leave 865.
        EXPECT_EQ(wagon(0).supply[kSupplyFood], 1000 - n * people * 3);
    }
}

TEST_F(Daily, ArrivalAtARiverSetsItsDepthAndIsAnnounced)
{
    startTrain();
    GameState& t = train();
    t.weather = kForcedRain50;
    t.landmark = 8;
    t.toNext = 12;
    t.rain = 1056;  // 1,000 after the day's decay and fall
    t.mode |= kModeHeld;
    t.delayDays = 0;
    // The rain must be brought up to date before the river is measured: 1,056 would give a depth
    // of 82 instead of 80. The landmark stays 8, the start of the leg, while the news names 9, the
    // place reached.
    DailyUpdate();
    EXPECT_EQ(t.rain, 1000);
    EXPECT_EQ(t.toNext, 0);
    EXPECT_EQ(t.mode, kModeJourney);
    EXPECT_EQ(t.riverDepth, 80);
    EXPECT_EQ(t.riverWidth, 55);
    EXPECT_EQ(take(kPacketNews), std::vector<Bytes>{hex("0738 04 0a 2d 09")});
}

TEST_F(Daily, TheLastDayOfRestDoesNotTravelTheNextDaysArrivalIsAnnouncedAndTheTrailsEndEndsTheJourney)
{
    startTrain();
    train().weather = kForcedRain50;
    train().toNext = 10;
    train().mode |= kModeResting;
    train().restDays = 1;
    DailyUpdate();
    EXPECT_EQ(train().toNext, 10);
    EXPECT_EQ(train().mode & kModeResting, 0);
    // The first update cleared the forced bit, so it is set again to keep draws out of the second.
    train().weather = kForcedRain50;
    DailyUpdate();
    EXPECT_EQ(train().toNext, 0);
    EXPECT_EQ(take(kPacketNews), std::vector<Bytes>{hex("0738 04 0a 2d 03")});

    startTrain();
    train().weather = kForcedRain50;
    // Landmark 16 starts the last leg. Arriving from it sends a single system packet that begins
    // with 6, and no arrival news.
    train().landmark = 16;
    train().toNext = 10;
    DailyUpdate();
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kPacketSystem);
    EXPECT_EQ(sent[0].data, hex("06 00 00 00"));
}

// At landmark 8 the depth is 40 plus one for each 25 of rain, so 1,000 gives 80. Width grows by 15
// for each 1,000: landmark 11 goes from 115 to 250 as rain goes from 1,000 to 10,000. Only the low
// 16 bits of the rain count, so 65,536 + 25 reads as 25 and gives a depth of 41.
TEST_F(Daily, RiverDepthAndWidthFollowTheRain)
{
    struct Case {
        Int landmark, rain, depth, width;
    };
    const Case cases[] = {
        {0, 1000, 42, 75}, {1, 1000, 42, 37}, {8, 1000, 80, 55}, {11, 1000, 52, 115},
        {3, 1000, 40, 15}, {11, 10000, 156, 250}, {8, 65536 + 25, 41, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landmark * 100000 + c.rain);
        train().landmark = c.landmark;
        train().rain = c.rain;
        RiverDepth();
        EXPECT_EQ(train().riverDepth, c.depth);
        EXPECT_EQ(train().riverWidth, c.width);
    }
}

TEST_F(Daily, StandingAtALandmarkOnlyARestDayPasses)
{
    startTrain();
    GameState& t = train();
    t.weather = kForcedRain50;
    t.toNext = 0;
    // No day passes here, so the weather keeps its forced bit. The resting day below relies on
    // that to run without a draw.
    NextDay();
    EXPECT_EQ(t.day, 10);
    EXPECT_EQ(t.mode, kModeJourney);
    EXPECT_EQ(qd.randSeed, 1) << "no events and no weather";

    t.mode |= kModeResting;
    t.restDays = 2;
    NextDay();
    EXPECT_EQ(t.day, 11);
    EXPECT_EQ(t.restDays, 1);
    EXPECT_EQ(qd.randSeed, 1) << "a day of rest has no events";
}

TEST_F(Daily, AWagonWithoutOxenStopsTheTrainAndIsAnnouncedOnce)
{
    startTrain(2);
    wagon(1).supply[kSupplyOxen] = 0;
    // This is more than a query: on finding a wagon without oxen it also clears the moving bit,
    // queues the news and sets the flag that stops the news from being sent twice.
    EXPECT_EQ(FewestOxen(), 0);
    EXPECT_EQ(train().mode & kModeMoving, 0);
    EXPECT_EQ(wagon(1).flags, kWagonNoOxenTold);
    EXPECT_EQ(take(kPacketNews), std::vector<Bytes>{hex("0738 04 0a 23 01")});
    train().mode |= kModeMoving;
    EXPECT_EQ(FewestOxen(), 0);
    EXPECT_TRUE(takePackets().empty());

    train().order.fill(kNone);
    // With no wagon in the order there is nothing to compare, and the result is the large starting
    // value, not 0, which would read as a lack of oxen.
    EXPECT_EQ(FewestOxen(), 9999);
}

TEST_F(Daily, ATradeOfferExpiresOnItsLastDay)
{
    startTrain();
    wagon().x5E = 6;
    wagon().x5A = 300;
    wagon().x5F = 21;
    // Without the moving bit the train stands still. At 20 miles a day it would otherwise cover
    // its 100 miles within the 21 days and add arrival news to the one record expected.
    train().mode = kModeJourney;
    for (Int day = 1; day <= 21; ++day) {
        train().weather = kForcedRain50;
        DailyUpdate();
        // x5F counts the days left: a value of 21 lets the offer stand through 20 updates and ends
        // it in the 21st.
        if (day < 21) {
            ASSERT_EQ(wagon().x5E, 6);
        }
    }
    EXPECT_EQ(wagon().x5E, kNone);
    std::vector<Bytes> news = take(kPacketNews);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0], hex("0738 04 0a 46 ff 00 06 0000012c 00000000"));
}

TEST_F(Daily, NewsRecordsCarryTheTrainsDate)
{
    startTrain();
    gState->year = 1900;  // screens' records use gState's date, the model's never
    News(29, 3, 2, true);
    News(36, 1, 4, false);
    // Only the low three bits of the third argument fit into the record: 9 * 32 + 2 is 290, which
    // leaves 0x22 in the byte.
    News(44, 2, 9, true);
    TrainNews(12);
    Arrived(45, 9);
    // The supplies are not all packed alike. 300 and 500 take two bytes each and the others one, a
    // zero byte keeps 500 on an even offset, and the money follows in four bytes.
    SendLosses(64, 2, {2, 3, 300, 1, 0, 1, 500}, 12345);
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 6u);
    const char* expected[] = {
        "0738 04 0a 1d 43", "0738 04 0a 24 81", "0738 04 0a 2c 22", "0738 04 0a 0c 00", "0738 04 0a 2d 09",
        "0738 04 0a 40 02 02 03 012c 01 00 01 00 01f4 00003039",
    };
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].type, kPacketNews);
        // A false last argument to News shows in the packet's flags as 128, not in the record
        // itself.
        EXPECT_EQ(sent[i].flags, i == 1 ? 128 : 0);
        EXPECT_EQ(sent[i].data, hex(expected[i]));
    }
}

// MARK: Train membership and wagon checks

TEST_F(Daily, NewTrainPreparesTheJourneyFromTheOptions)
{
    gOptions->speed = 4;
    gOptions->huntTime = 3;
    gOptions->opt245 = 2;
    GameState& t = train();
    t.month = 5;
    t.day = 2;
    t.wagons = 1;
    // The landmark and the flags start with stale values to show that NewTrain resets them. The
    // money is the player's own and must survive.
    t.landmark = 7;
    wagon(0).people = 3;
    wagon(0).flags = 0xFF;
    wagon(0).money = 777;
    qd.randSeed = 1;
    NewTrain();
    EXPECT_EQ(t.speed, 4);
    EXPECT_EQ(t.huntTime, 3);
    EXPECT_EQ(t.opt245, 2);
    EXPECT_EQ(t.leader, 42);
    EXPECT_EQ(t.year, 1848);
    EXPECT_EQ(t.startMonth, 5);
    EXPECT_EQ(t.startDay, 2);
    EXPECT_EQ(t.startWagons, 1);
    EXPECT_EQ(t.slots, 1);
    EXPECT_EQ(t.x249, kNone);
    EXPECT_EQ(t.landmark, -1);
    // Seed 1 draws 16,807 (weather 1 of 3), then 15,089 (1 of 41).
    EXPECT_EQ(t.weather, 1);
    EXPECT_EQ(t.temperature, (55 + 1) / 20);
    for (Int i = 0; i < kWagonSlots; ++i) EXPECT_EQ(t.order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(wagon(0).flags, 0);
    EXPECT_EQ(wagon(0).startPeople, 3);
    EXPECT_EQ(wagon(0).illness, (std::array<Int, 5>{255, 255, 255, 255, 255}));
    EXPECT_EQ(wagon(0).x5E, kNone);
    EXPECT_EQ(wagon(0).money, 777);
}

// CantContinue only looks: a broken wheel with a spare does not block the wagon, but the wheel
// stays broken and the spare is not used. Mending is left to CheckWagons.
TEST_F(Daily, CantContinueSeesEveryBlockedWagonButChangesNothing)
{
    struct Case {
        const char* name;
        Int flags, oxen, spareWheels;
        bool blocked;
    };
    const Case cases[] = {
        {"ready", 0, 8, 0, false},
        {"no oxen", 0, 0, 1, true},
        {"hunting", kWagonHunting, 8, 1, true},
        {"in a store", kWagonInStore, 8, 1, true},
        {"broken wheel with a spare", kWagonBrokenWheel, 8, 1, false},
        {"broken wheel without", kWagonBrokenWheel, 8, 0, true},
        {"lack of oxen announced before", kWagonNoOxenTold, 8, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain(2);
        Wagon& w = *gState->wagon[1];
        w.flags = c.flags;
        w.supply[kSupplyOxen] = c.oxen;
        w.supply[kSupplyWheels] = c.spareWheels;
        EXPECT_EQ(CantContinue(), c.blocked);
        EXPECT_EQ(w.flags, c.flags);
    }
}

// CheckWagons uses up a spare and clears the matching flag for each part it can mend. The reason
// reported is not simply the highest number: a broken tongue, 4, wins over hunting, 5. A wagon
// without oxen is not mended at all, so its wheel stays broken and its spare is kept. Once there
// are oxen again, kWagonNoOxenTold is cleared and a later lack can be announced anew.
TEST_F(Daily, CheckWagonsMendsFromSparesAndReportsTheLastFailingCheck)
{
    struct Case {
        const char* name;
        Int flags, oxen, wheels, axles, tongues;
        Int reason, flagsAfter, wheelsAfter, axlesAfter;
    };
    const Case cases[] = {
        {"a spare wheel mends the wheel", kWagonBrokenWheel | kWagonNoOxenTold, 8, 1, 0, 0, 0, 0, 0, 0},
        {"no spare wheel, a spare axle", kWagonBrokenWheel | kWagonBrokenAxle, 8, 0, 1, 0, 2, kWagonBrokenWheel, 0, 0},
        {"hunting with a broken tongue", kWagonHunting | kWagonBrokenTongue, 8, 0, 0, 0, 4,
         kWagonHunting | kWagonBrokenTongue, 0, 0},
        {"hunting", kWagonHunting, 8, 0, 0, 0, 5, kWagonHunting, 0, 0},
        {"in a store and hunting", kWagonInStore | kWagonHunting, 8, 0, 0, 0, 6, kWagonInStore | kWagonHunting, 0, 0},
        {"no oxen", kWagonBrokenWheel, 0, 1, 0, 0, 1, kWagonBrokenWheel, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startTrain(2);
        Wagon& w = wagon(1);
        w.flags = c.flags;
        w.supply[kSupplyOxen] = c.oxen;
        w.supply[kSupplyWheels] = c.wheels;
        w.supply[kSupplyAxles] = c.axles;
        w.supply[kSupplyTongues] = c.tongues;
        EXPECT_EQ(CheckWagons(), c.reason != 0);
        EXPECT_EQ(w.flags, c.flagsAfter);
        EXPECT_EQ(w.supply[kSupplyWheels], c.wheelsAfter);
        EXPECT_EQ(w.supply[kSupplyAxles], c.axlesAfter);
        std::vector<Bytes> news = take(kPacketNews);
        if (c.reason == 0) {
            EXPECT_TRUE(news.empty());
        } else {
            ASSERT_EQ(news.size(), 1u);
            EXPECT_EQ(news[0], (Bytes{0x07, 0x38, 4, 10, 110, 1, static_cast<std::uint8_t>(c.reason), 0}));
        }
    }
}

// A wagon is out only when its goods and its money are both gone. A single item in the last supply
// or one cent is enough to go on, and neither test may be made on a shortened number.
TEST_F(Daily, ATrainWithNothingLeftEndsItsJourney)
{
    struct Case {
        std::array<Int, kSupplyCount> supply;
        Int money;
        bool empty;
    };
    const Case cases[] = {
        {{}, 0, true},
        {{}, 65536, false},  // no low bits of money at all, but money all the same
        {{}, 65537, false},
        {{}, 1, false},
        {{0, 0, 0, 0, 0, 0, 1}, 0, false},
        // 1,536 goods and $640.00, whose low 16 bits read as -1,536: the goods and the money would cancel.
        {{7, 15, 200, 2, 1, 1, 1310}, 64000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        startTrain();
        wagon().supply = c.supply;
        wagon().money = c.money;
        CheckEmptyTrain();
        std::vector<PacketHeader> sent = takePackets();
        if (!c.empty) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(train().order[0], 0);
            continue;
        }
        // The order, the wagon count and the node are given up together, and as this was the last
        // wagon the mode becomes over as well.
        EXPECT_EQ(train().order[0], kNone);
        EXPECT_EQ(train().wagons, 0);
        EXPECT_EQ(train().mode, kModeOver);
        EXPECT_EQ(wagon().node, kNone);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].data, hex("0738 04 0a 2c 00"));
        EXPECT_EQ(sent[1].type, kPacketSystem);
        EXPECT_EQ(sent[1].data, hex("09 00 00 00"));
        EXPECT_EQ(gPackets[1]->dest, 42) << "game over goes to the wagon's own machine";
    }

    // The same healthy party of five through a whole day: it travels on.
    startTrain();
    wagon().supply = {7, 15, 200, 2, 1, 1, 1310};
    wagon().money = 64000;
    DailyUpdate();
    EXPECT_EQ(train().order[0], 0);
    EXPECT_EQ(train().wagons, 1);
    // Kind 44 is the news of a wagon leaving, as in the empty case above, so it must not turn up
    // here.
    for (Int kind : newsKinds()) EXPECT_NE(kind, 44);
}

TEST_F(Daily, WhenTheLeadersWagonLeavesTheSmallestOtherNodeLeads)
{
    startTrain(3);
    GameState& t = train();
    wagon(1).node = 50;
    wagon(2).node = 45;
    t.captain = 0;
    // The captain is a slot and the leader a node number. Slot 0 held both, so the captain is
    // cleared and the lower of nodes 50 and 45 takes over the lead.
    WagonGone(wagon(0), 0);
    EXPECT_EQ(t.wagons, 2);
    EXPECT_EQ(t.captain, kNone);
    EXPECT_EQ(t.leader, 45);
    EXPECT_EQ(t.mode, kModeJourney);
    std::vector<PacketHeader> sent = takePackets();
    ASSERT_EQ(sent.size(), 4u) << "news, game over, and a two-part state broadcast";
    EXPECT_EQ(sent[2].type, kPacketState);

    // A captain keeps the title while another wagon leaves a train of three or more.
    startTrain(3);
    t.captain = 2;
    // The remaining wagons keep their slots, so captain 2 still means the same wagon after slot 1
    // has emptied.
    WagonGone(wagon(1), 1);
    EXPECT_EQ(t.captain, 2);
    EXPECT_EQ(t.leader, 42);
    WagonGone(wagon(2), 2);
    EXPECT_EQ(t.captain, kNone) << "one wagon is no train to captain";
}

} // namespace

