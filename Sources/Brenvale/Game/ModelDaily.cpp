// One simulated day of the train, the model's news senders, and the checks that make a train, keep it going
// or take wagons out of it.
#include "Game/Model.h"
#include "Game/Log.h"

#include "Game/Config.h"
#include "Game/Utils.h"

#include "MacToolbox/Memory.h"

#include <algorithm>

const std::array<Int, 12> gDaysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const std::array<std::array<Int, 12>, 6> gRainChance{{
    {39, 42, 78, 99, 144, 144, 117, 120, 126, 90, 57, 45},
    {15, 15, 30, 63, 90, 99, 81, 66, 48, 30, 15, 15},
    {15, 15, 27, 48, 63, 39, 30, 18, 27, 27, 21, 15},
    {15, 21, 36, 69, 75, 39, 24, 15, 33, 42, 24, 18},
    {45, 39, 39, 36, 36, 27, 9, 9, 18, 30, 39, 42},
    {171, 123, 108, 69, 63, 48, 15, 30, 51, 99, 162, 192},
}};

const std::array<std::array<Int, 12>, 6> gTemperature{{
    {19, 23, 33, 46, 55, 65, 70, 68, 60, 49, 35, 24},
    {13, 18, 26, 39, 49, 59, 65, 63, 53, 41, 27, 17},
    {13, 17, 22, 32, 42, 52, 61, 59, 48, 37, 23, 16},
    {10, 14, 22, 33, 42, 51, 59, 57, 47, 36, 21, 11},
    {20, 26, 32, 40, 48, 55, 64, 62, 53, 42, 30, 22},
    {28, 33, 36, 41, 47, 51, 56, 56, 53, 44, 36, 31},
}};

const std::array<std::array<Int, 2>, 19> gTrailMiles{{
    {102, 0}, {83, 0}, {119, 0}, {250, 0}, {86, 0}, {190, 0}, {102, 0}, {57, 125}, {162, 0}, {144, 0},
    {57, 0}, {182, 0}, {114, 0}, {160, 0}, {55, 125}, {120, 0}, {100, 0}, {0, 0}, {0, 13},
}};

namespace {

Int s16(Int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// A region or month from a loaded image may lie outside the tables; the nearest row or column serves.
Int climate(const std::array<std::array<Int, 12>, 6>& table, const GameState& t)
{
    std::size_t row = static_cast<std::size_t>(std::clamp<Int>(t.region, 0, 5));
    std::size_t column = static_cast<std::size_t>(std::clamp<Int>(t.month, 1, 12) - 1);
    return table[row][column];
}

Int daysIn(Int month) { return month >= 1 && month <= 12 ? gDaysInMonth[static_cast<std::size_t>(month - 1)] : 31; }

// A record of the model, dated with the authoritative train.
ByteWriter trainHeader(Int code) { return newsHeader(code, *gTrain); }

void queueNews(const ByteWriter& w, Int flags)
{
    QueuePackets(kPacketNews, kBroadcast, w.bytes, static_cast<Int>(w.bytes.size()), flags);
}

Boolean noSpare(const Wagon& w, Int part) { return w.supply[static_cast<std::size_t>(part)] <= 0; }

struct RiverBase {
    Int landmark, width, depth;
};
constexpr std::array<RiverBase, 4> kRivers{{{0, 600, 2}, {1, 220, 2}, {8, 400, 40}, {11, 1000, 12}}};

} // namespace

Int LegMiles(Int landmark, Int column)
{
    if (landmark < 0 || landmark >= static_cast<Int>(gTrailMiles.size()) || column < 0 || column > 1) return 0;
    return gTrailMiles[static_cast<std::size_t>(landmark)][static_cast<std::size_t>(column)];
}

Boolean IsRiver(Int landmark)
{
    return std::any_of(kRivers.begin(), kRivers.end(), [&](const RiverBase& r) { return r.landmark == landmark; });
}

SlotList OccupiedSlots(const GameState& state)
{
    SlotList list;
    Int slots = std::min<Int>(state.slots, kWagonSlots);
    for (Int p = 0; p < slots; ++p)
        if (state.order[static_cast<std::size_t>(p)] != kNone) list.slot[static_cast<std::size_t>(list.count++)] = p;
    return list;
}

Wagon& SlotWagon(const GameState& state, Int slot)
{
    return *state.wagon[static_cast<std::size_t>(state.order[static_cast<std::size_t>(slot & 31)] & 31)];
}

// MARK: News senders

void News(Int code, Int slot, Int argument, Boolean now)
{
    ByteWriter w = trainHeader(code);
    w.u8(((argument & 255) << 5) | (slot & 255));
    queueNews(w, now ? 0 : 128);
}

void TrainNews(Int code)
{
    ByteWriter w = trainHeader(code);
    w.u8(0);
    queueNews(w, 0);
}

void Arrived(Int code, Int argument)
{
    ByteWriter w = trainHeader(code);
    w.u8(argument);
    queueNews(w, 0);
}

void SendLosses(Int code, Int slot, const std::array<Int, kSupplyCount>& s, Int money)
{
    ByteWriter w = trainHeader(code);
    w.u8(slot);
    w.u8(s[kSupplyOxen]);
    w.u8(s[kSupplyClothing]);
    w.u16(s[kSupplyBullets]);
    w.u8(s[kSupplyWheels]);
    w.u8(s[kSupplyAxles]);
    w.u8(s[kSupplyTongues]);
    w.u8(0);
    w.u16(s[kSupplyFood]);
    w.u32(money);
    queueNews(w, 0);
}

// MARK: The day

Int Temperature()
{
    return (climate(gTemperature, *gTrain) + RandomN(41)) / 20;
}

Int FewestOxen()
{
    GameState& t = *gTrain;
    Int fewest = 9999;
    SlotList occupied = OccupiedSlots(t);
    for (Int i = 0; i < occupied.count; ++i) {
        Int slot = occupied.slot[static_cast<std::size_t>(i)];
        Wagon& w = SlotWagon(t, slot);
        Int oxen = w.supply[kSupplyOxen];
        fewest = std::min(fewest, oxen);
        // Announced once, until the wagon has oxen again.
        if (oxen <= 0 && (w.flags & kWagonNoOxenTold) == 0) {
            w.flags |= kWagonNoOxenTold;
            t.mode &= ~kModeMoving;
            News(35, slot, 0, true);
        }
    }
    return fewest;
}

void RiverDepth()
{
    GameState& t = *gTrain;
    Int r = t.rain & 0xFFFF;
    Int width = 0, depth = 0;
    for (const RiverBase& river : kRivers)
        if (river.landmark == t.landmark) width = river.width, depth = river.depth;
    t.riverDepth = (depth + r / 25) & 255;
    t.riverWidth = ((width + 3 * r / 20) / 10) & 255;
}

namespace {

// The Gregorian rule, so a journey that runs into 1900 finds no February 29 there.
bool isLeapYear(Int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

} // namespace

Boolean IsTrailDate(Int year, Int month, Int day)
{
    if (year < 1 || year > 0x7FFF || month < 1 || month > 12 || day < 1) return false;
    // The leap day is the one AdvanceDate keeps.
    return day <= daysIn(month) || (month == 2 && day == 29 && isLeapYear(year));
}

void AdvanceDate()
{
    GameState& t = *gTrain;
    t.day += 1;
    if (t.day <= daysIn(t.month)) return;
    if (t.month == 2 && t.day == 29 && isLeapYear(t.year)) return;
    t.day = 1;
    t.month += 1;
    if (t.month > 12) {
        t.month = 1;
        t.year += 1;
    }
}

void NextDay()
{
    GameState& t = *gTrain;
    if (FewestOxen() == 0) t.mode &= ~kModeMoving;
    if (t.toNext == 0) {
        t.mode &= ~kModeMoving;
        // Standing at a landmark, only a day of rest passes.
        if ((t.mode & kModeResting) == 0) return;
    }
    AdvanceDate();
    if ((t.mode & (kModeResting | kModeHeld)) == 0) RandomEvents();
    DailyUpdate();
}

namespace {

void dailyWeather(GameState& t)
{
    if ((t.weather & 0x80) != 0) {
        t.weather &= 127;
        if (t.weather == 9) t.rainToday = 50;
        if (t.weather == 8) t.snowToday = 800;
        if (t.weather == 7) t.rainToday = 100;
        return;
    }
    if (t.weather < 7 && RandomN(2) == 0) return;  // yesterday's weather stays
    t.weather = RandomN(3);
    t.temperature = Temperature();
    if (RandomN(1000) >= climate(gRainChance, t)) {
        t.rainToday = 0;
        t.snowToday = 0;
        return;
    }
    Int r = RandomN(10);
    if (t.temperature >= 2) {
        t.weather = r < 3 ? 4 : 3;
        t.rainToday = r < 3 ? 80 : 20;
    } else {
        t.weather = r < 3 ? 6 : 5;
        t.snowToday = r < 3 ? 640 : 160;
    }
}

// One wagon's day: its trade offer, its people's illnesses, its sickness and health, its meals. Answers how
// many of its people are ill.
Int wagonDay(Wagon& w, Int slot, Int strain, Int temperature)
{
    if (w.x5E != kNone) {
        w.x5F = (w.x5F - 1) & 255;
        if (w.x5F == 0) {
            ByteWriter r = trainHeader(70);
            r.u8(kNone);
            r.u8(slot);
            r.u8(w.x5E);
            r.u32(w.x5A);
            r.u32(0);
            queueNews(r, 0);
            w.x5E = kNone;
        }
    }
    w.health = std::min<Int>(w.health, 139);

    Int ill = 0;
    Int persons = std::clamp<Int>(w.startPeople, 0, kPersons);
    for (Int p = 0; p < persons; ++p) {
        Int& illness = w.illness[static_cast<std::size_t>(p)];
        Int& days = w.illDays[static_cast<std::size_t>(p)];
        if (illness == kIllnessWell || illness == kIllnessDead) continue;
        ill += 1;
        days = (days - 1) & 255;
        if (days == 0) {
            illness = kIllnessWell;
            News(36, slot, p, true);
        }
    }

    Int t = temperature < 3 ? 2 - temperature : temperature - 3;
    Int c = 0;
    if (w.people >= 1) {
        std::uint32_t perPerson = static_cast<std::uint32_t>(w.supply[kSupplyClothing]) /
                                  static_cast<std::uint32_t>(w.people);
        c = s16((5 - 2 * temperature) - static_cast<Int>(perPerson));
    }
    Int food = w.supply[kSupplyFood];
    Int e = food >= 1 ? w.rations * 2 : 16;
    w.sickness = ((w.sickness - 1) / 2 + ((c > 0 || food < 1) ? 1 : 0)) & 255;
    w.health = (w.x62 + w.sickness + ill + strain + e + t + w.health * 9 / 10 + std::max<Int>(c, 0)) & 255;
    w.supply[kSupplyFood] = std::max<Int>(s16(food - w.people * (3 - w.rations)), 0);
    if (w.health >= 140) {
        SomeoneSuffers(w, slot);
        w.health = 139;
    }
    w.x62 = 0;
    return ill;
}

} // namespace

void DailyUpdate()
{
    GameState& t = *gTrain;
    CheckEmptyTrain();

    if ((t.mode & kModeHeld) != 0) {
        if (t.delayDays > 0)
            t.delayDays -= 1;
        else
            t.mode &= ~kModeHeld;
    }
    Int startMode = t.mode;
    // A rest of n days is n days: the last of them ends it, and the train moves on only the day after.
    if ((t.mode & kModeResting) != 0) {
        if (t.restDays > 0) t.restDays -= 1;
        if (t.restDays == 0) t.mode &= ~kModeResting;
    }

    dailyWeather(t);

    t.rain = (t.rain * 9 / 10 + t.rainToday) & 0xFFFF;
    t.snow = (t.snow * 97 / 100 + t.snowToday) & 0xFFFF;
    if (t.snow != 0 && (t.temperature > 2 || t.weather == 4)) {
        t.rain = (t.rain + 50) & 0xFFFF;
        if (t.snow < 500) t.snow = 0;
    }

    Int strain = ((t.mode & kModeHeld) | (startMode & kModeResting)) == 0 ? (t.pace + 1) * 2 : 0;
    if (t.weather == 3 || t.weather == 4) strain |= 1;
    if (t.weather >= 5) strain += 2;

    // A train moves at the pace of its sickest wagon; a wagon has at most five people, so ill stays 0 to 5.
    Int minOxen = 1000;
    Int ill = 0;
    SlotList occupied = OccupiedSlots(t);
    for (Int i = 0; i < occupied.count; ++i) {
        Int slot = occupied.slot[static_cast<std::size_t>(i)];
        Wagon& w = SlotWagon(t, slot);
        minOxen = std::min(minOxen, w.supply[kSupplyOxen]);
        ill = std::max(ill, wagonDay(w, slot, strain, t.temperature));
    }

    if ((t.mode & (kModeMoving | kModeHeld)) != kModeMoving || (startMode & kModeResting) != 0) return;
    Int base = t.landmark < 5 ? 20 : 12;
    Int going = std::max<Int>(4000 - t.snow, 0) & 0xFFFF;
    Int m = s16(base * std::min<Int>(minOxen, 8) * (t.pace + 2) * (10 - ill) * going / 640000);
    // A train just short of the landmark reaches it instead of stopping.
    if (t.toNext < m * 11 / 10) m = t.toNext;
    t.miles = s16(t.miles + m);
    t.milesToday = m & 255;
    t.toNext = (t.toNext - m) & 255;
    if (t.toNext != 0) return;

    t.mode &= ~(kModeMoving | kModeResting | kModeHeld);
    if (IsRiver(t.landmark)) RiverDepth();
    if (t.landmark == kLastLandmark) {
        SendSystemMessage(kBroadcast, kMsgTrailEnd, 0, 0);
        return;
    }
    Arrived(45, t.landmark + 1);
}

// MARK: Train membership and wagon checks

void NewTrain()
{
    GameState& t = *gTrain;
    const Options& o = *gOptions;
    t.speed = o.speed;
    t.opt244 = o.opt244;
    t.opt245 = o.opt245;
    t.opt246 = o.opt246;
    t.huntTime = o.huntTime;
    t.opt248 = o.opt248;
    t.x249 = kNone;
    t.leader = gMyID;
    t.year = 1848;
    t.startMonth = t.month;
    t.startDay = t.day;
    t.pace = 0;
    t.delayDays = 0;
    t.restDays = 0;
    t.startWagons = t.wagons;
    t.slots = t.wagons;
    t.captain = kNone;
    t.riverDepth = 0;
    t.riverWidth = 0;
    t.region = 0;
    t.weather = RandomN(3);
    t.temperature = Temperature();
    t.rain = t.snow = t.rainToday = t.snowToday = 0;
    t.landmark = -1;
    t.toNext = t.miles = t.x23C = t.milesToday = t.route = 0;
    for (Int i = 0; i < kWagonSlots; ++i) {
        t.order[static_cast<std::size_t>(i)] = i;
        Wagon& w = *t.wagon[static_cast<std::size_t>(i)];
        w.flags = w.flags2 = w.rations = 0;
        w.startPeople = w.people;
        w.health = w.sickness = w.x62 = 0;
        w.illness.fill(kIllnessWell);
        w.illDays.fill(0);
        w.x5E = kNone;
    }
}

Boolean CantContinue() { return StopReason(*gState).reason != 0; }

WagonStop StopReason(const GameState& s)
{
    SlotList occupied = OccupiedSlots(s);
    for (Int i = 0; i < occupied.count; ++i) {
        const Int slot = occupied.slot[static_cast<std::size_t>(i)];
        const Wagon& w = SlotWagon(s, slot);
        Int reason = 0;
        if (w.supply[kSupplyOxen] <= 0) reason = 1;
        else if ((w.flags & kWagonBrokenWheel) != 0 && noSpare(w, kSupplyWheels)) reason = 2;
        else if ((w.flags & kWagonBrokenAxle) != 0 && noSpare(w, kSupplyAxles)) reason = 3;
        else if ((w.flags & kWagonBrokenTongue) != 0 && noSpare(w, kSupplyTongues)) reason = 4;
        else if ((w.flags & kWagonHunting) != 0) reason = 5;
        else if ((w.flags & kWagonInStore) != 0) reason = 6;
        if (reason != 0) return WagonStop{slot, reason};
    }
    return WagonStop{};
}

namespace {

// Mends a broken part from a spare; false when there is none.
Boolean mendPart(Wagon& w, Int bit, Int part)
{
    if ((w.flags & bit) == 0) return true;
    if (noSpare(w, part)) return false;
    w.flags &= ~bit;
    w.supply[static_cast<std::size_t>(part)] -= 1;
    return true;
}

} // namespace

Boolean CheckWagons()
{
    GameState& t = *gTrain;
    SlotList occupied = OccupiedSlots(t);
    for (Int i = 0; i < occupied.count; ++i) {
        Int slot = occupied.slot[static_cast<std::size_t>(i)];
        Wagon& w = SlotWagon(t, slot);
        Int reason = 0;
        if (w.supply[kSupplyOxen] <= 0) {
            reason = 1;
        } else {
            if (w.flags == 0) continue;
            reason = (w.flags & kWagonInStore) != 0 ? 6 : (w.flags & kWagonHunting) != 0 ? 5 : 0;
            w.flags &= ~kWagonNoOxenTold;
            if (!mendPart(w, kWagonBrokenWheel, kSupplyWheels)) reason = 2;
            if (!mendPart(w, kWagonBrokenAxle, kSupplyAxles)) reason = 3;
            if (!mendPart(w, kWagonBrokenTongue, kSupplyTongues)) reason = 4;
            if (reason == 0) continue;
        }
        ByteWriter news = trainHeader(110);
        news.u8(slot);
        news.u8(reason);
        news.u8(0);
        queueNews(news, 0);
        return true;
    }
    return false;
}

void CheckEmptyTrain()
{
    GameState& t = *gTrain;
    SlotList occupied = OccupiedSlots(t);
    // Every supply and the money are looked at whole: a sum could cancel goods against money.
    for (Int i = 0; i < occupied.count; ++i) {
        const Wagon& w = SlotWagon(t, occupied.slot[static_cast<std::size_t>(i)]);
        if (w.money != 0 || std::any_of(w.supply.begin(), w.supply.end(), [](Int amount) { return amount != 0; }))
            return;
    }
    for (Int i = occupied.count - 1; i >= 0; --i) {
        Int slot = occupied.slot[static_cast<std::size_t>(i)];
        if (t.order[static_cast<std::size_t>(slot)] != kNone) WagonGone(SlotWagon(t, slot), slot);
    }
}

void WagonGone(Wagon& w, Int slot)
{
    GameState& t = *gTrain;
    News(44, slot, 0, true);
    SendSystemMessage(w.node, kMsgGameOver, 0, 0);
    t.order[static_cast<std::size_t>(slot & 31)] = kNone;
    w.flags = 0;
    w.flags2 = 0;
    Int oldNode = w.node;
    w.node = kNone;

    t.wagons -= 1;
    if (t.wagons < 2 || t.captain == slot) t.captain = kNone;

    if (oldNode == t.leader) {
        Int next = kNone;
        SlotList occupied = OccupiedSlots(t);
        for (Int i = 0; i < occupied.count; ++i) {
            Int other = occupied.slot[static_cast<std::size_t>(i)];
            if (other != gMySlot) next = std::min(next, SlotWagon(t, other).node);
        }
        if (next < kNone) {
            t.leader = next;
            t.mode = kModeJourney;
            BroadcastState();
        }
    }
    if (t.wagons <= 0) t.mode = kModeOver;
}
