// The happenings of the trail, drawn once a day on the leading machine. The order of the draws is part of
// each rule: a given seed replays the same journey.
#include "Game/Model.h"

#include "Game/Store.h"
#include "Game/Utils.h"

#include <algorithm>

namespace {

Boolean heads() { return RandomN(2) == 1; }

// Occupations are looked up in the state this machine last received.
Boolean inTrain(Int occupation) { return HasOccupation(*gState, occupation); }

template <typename Action>
void forEachWagon(Action action)
{
    SlotList occupied = OccupiedSlots(*gTrain);
    for (Int i = 0; i < occupied.count; ++i) {
        Int slot = occupied.slot[static_cast<std::size_t>(i)];
        action(SlotWagon(*gTrain, slot), slot);
    }
}

} // namespace

PickedWagon PickWagon()
{
    SlotList occupied = OccupiedSlots(*gTrain);
    if (occupied.count == 0) return {gTrain->wagon[0].get(), kNone};
    Int slot = occupied.slot[static_cast<std::size_t>(RandomN(occupied.count))];
    return {&SlotWagon(*gTrain, slot), slot};
}

Int PickPerson(const Wagon& w)
{
    if (w.people < 2) return 0;
    // Person 0 heads the wagon and is picked only when alone.
    Int others = std::min<Int>(w.startPeople, kPersons) - 1;
    for (Int tries = 0; tries < 999; ++tries) {
        Int p = 1 + RandomN(std::max<Int>(others, 0));
        if (p < kPersons && w.illness[static_cast<std::size_t>(p)] != kIllnessDead) return p;
    }
    return 0;
}

Boolean HasOccupation(const GameState& state, Int occupation)
{
    SlotList occupied = OccupiedSlots(state);
    for (Int i = 0; i < occupied.count; ++i)
        if (SlotWagon(state, occupied.slot[static_cast<std::size_t>(i)]).occupation == occupation) return true;
    return false;
}

void HoldTrain(Int days)
{
    GameState& t = *gTrain;
    if (t.delayDays >= days) return;
    t.mode |= kModeHeld;
    t.delayDays = days;
}

void LoseSupplies(Int percent, Wagon& w, std::array<Int, kSupplyCount>& losses)
{
    losses[kSupplyOxen] = 0;
    for (std::size_t k = 1; k < kSupplyCount; ++k) {
        losses[k] = 0;
        if (RandomN(100) >= percent) continue;
        losses[k] = RandomN(std::max<Int>(w.supply[k], 0) + 1);
        w.supply[k] -= losses[k];
    }
}

void PersonDies(Wagon& w, Int slot, Int person, Int code)
{
    w.health = std::min<Int>(w.health, 105);
    w.illness[static_cast<std::size_t>(person)] = kIllnessDead;
    w.people -= 1;
    // The last death is told too, before the party is gone.
    News(code, slot, person, true);
    if (w.people <= 0) WagonGone(w, slot);
}

void SomeoneSuffers(Wagon& w, Int slot)
{
    Int p = PickPerson(w);
    Boolean healer = inTrain(kOccupationHealer);
    w.x62 = 20;
    Int& illness = w.illness[static_cast<std::size_t>(p)];
    if (illness == kIllnessWell) {
        illness = RandomN(6) + 3;
        w.illDays[static_cast<std::size_t>(p)] = RandomN(3) + 9;
        News(illness + 34, slot, p, true);
        return;
    }
    if (healer && (illness < 2 ? RandomN(2) : RandomN(3)) == 0) {
        News(52, slot, p, true);
        return;
    }
    Int code = illness == kIllnessSnakebite ? 55 : (illness >= 4 && illness <= 7) ? illness + 52 : 54;
    PersonDies(w, slot, p, code);
    gMourning = true;
    SendSystemMessage(kBroadcast, kMsgMourning, 0, 0);
}

void RandomEvents()
{
    GameState& t = *gTrain;
    if (t.wagons == 0) return;
    if (t.snow >= 3001) {
        HoldTrain(RandomN(10) + 1);
        TrainNews(12);
    }
    if (t.temperature >= 3 && RandomN(100) < 7) Snakebite();
    forEachWagon([&](Wagon& w, Int slot) {
        if (RandomN(100) <= w.health / 15) SomeoneSuffers(w, slot);
        if (w.supply[kSupplyFood] < 1 && RandomN(100) < 5) {
            w.supply[kSupplyFood] += 30;
            News(20, slot, 0, true);
        }
        if (t.month >= 5 && t.month <= 9 && RandomN(100) < 4) Berries(w, slot);
    });
    if (t.weather == 4 || t.weather == 6)
        Blizzard();
    else if (t.temperature < 2 && RandomN(100) < 15)
        Blizzard();
    if (RandomN(100) < 6) Storm();
    Int r = RandomN(100);
    if (r < (t.landmark < kMountainLandmark ? 4 : 7)) {
        Int k = RandomN(3);
        if (k == 2)
            BrokenBone();
        else if (k == 1)
            OxProblem();
        else
            BrokenPart();
    }
    if (RandomN(100) < 2) LostTrail();
    if (t.landmark >= kMountainLandmark && RandomN(100) < 5) RoughTrail();
    if (RandomN(100) == 0) {
        Int k = RandomN(3);
        if (k == 2) {
            Lost();
        } else if (k == 1) {
            PickedWagon picked = PickWagon();
            if (picked.slot != kNone) {
                HoldTrain(RandomN(3) + 1);
                News(21, picked.slot, 0, true);
            }
        } else {
            Accident();
        }
    }
    r = RandomN(100);
    if (r == 1)
        Thief();
    else if (r == 0)
        FindAbandonedWagon();
    if (t.rain == 0 && heads()) Drought();
}

// MARK: The events

void Snakebite()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Wagon& w = *picked.wagon;
    Int p = PickPerson(w);
    w.illness[static_cast<std::size_t>(p)] = kIllnessSnakebite;
    Int& days = w.illDays[static_cast<std::size_t>(p)];
    days = std::max(days, RandomN(3) + 9);
    News(29, picked.slot, p, true);
}

void BrokenBone()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Wagon& w = *picked.wagon;
    Int p = PickPerson(w);
    Int kind = RandomN(2);
    w.illness[static_cast<std::size_t>(p)] = kind;
    Int& days = w.illDays[static_cast<std::size_t>(p)];
    days = std::max(days, RandomN(5) + 28);
    News(26 + kind, picked.slot, p, true);
}

void BrokenPart()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Wagon& w = *picked.wagon;
    Int slot = picked.slot;
    Int part = RandomN(3) + kSupplyWheels;
    Boolean alone = gState->wagons == 1;
    if (heads() && inTrain(kOccupationMender1)) {
        News(alone ? 30 : 32, slot, part, true);
        return;
    }
    if (heads() && inTrain(kOccupationMender2)) {
        News(alone ? 30 : 31, slot, part, true);
        return;
    }
    if (heads()) {
        News(30, slot, part, true);  // no harm done
        return;
    }
    Int& spares = w.supply[static_cast<std::size_t>(part)];
    if (spares > 0) {
        spares -= 1;
        News(33, slot, part, true);
        return;
    }
    // Wheel, axle and tongue are flag bits 0x02, 0x04 and 0x08.
    w.flags |= 1 << (part - 2);
    gTrain->mode &= ~kModeMoving;
    News(34, slot, part, true);
}

void OxProblem()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Wagon& w = *picked.wagon;
    Int& oxen = w.supply[kSupplyOxen];
    if (oxen <= 0) return;
    if (inTrain(kOccupationOxHand) && heads()) {
        News(22, picked.slot, 0, true);
        return;
    }
    Boolean odd = (oxen & 1) != 0;
    oxen -= 1;
    News(odd ? 24 : 23, picked.slot, 0, true);
}

void Lost()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Int p = PickPerson(*picked.wagon);
    HoldTrain(RandomN(5) + 1);
    News(28, picked.slot, p, true);
}

void LostTrail()
{
    HoldTrain(RandomN(5) + 1);
    TrainNews(heads() ? 2 : 3);
}

void RoughTrail()
{
    if (heads()) {
        forEachWagon([](Wagon& w, Int) { w.x62 = 10; });
        TrainNews(4);
    } else {
        HoldTrain(RandomN(10) + 1);
        TrainNews(5);
    }
}

void Storm()
{
    GameState& t = *gTrain;
    if (t.landmark < kMountainLandmark) {
        if (t.temperature != 5) return;
        t.weather = 9 + 128;  // rain of 50 tomorrow
        TrainNews(1);
    } else {
        if (!(t.temperature < 5 && heads())) return;
        HoldTrain(1);
        TrainNews(0);
    }
}

void Blizzard()
{
    GameState& t = *gTrain;
    if (t.temperature < 2) {
        HoldTrain(1);
        t.weather = 8 + 128;  // snow of 800 tomorrow
        TrainNews(7);
    } else if (t.temperature == 4 || t.temperature == 5) {
        HoldTrain(1);
        t.weather = 7 + 128;  // rain of 100 tomorrow
        TrainNews(8);
    }
}

void Drought()
{
    GameState& t = *gTrain;
    Int r = RandomN(100);
    if (r < 40) {
        TrainNews(9);
        return;
    }
    if (t.snow != 0) return;
    forEachWagon([&](Wagon& w, Int) { w.x62 = r < 60 ? 20 : 10; });
    TrainNews(r < 60 ? 11 : 10);
}

void Berries(Wagon& w, Int slot)
{
    Int& food = w.supply[kSupplyFood];
    if (food >= 2000) return;
    food = std::min<Int>(food + 20, 2000);
    News(25, slot, 0, true);
}

void Accident()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    std::array<Int, kSupplyCount> losses{};
    LoseSupplies(50, *picked.wagon, losses);
    if (std::any_of(losses.begin() + 1, losses.end(), [](Int l) { return l != 0; }))
        SendLosses(65, picked.slot, losses, 0);
}

void Thief()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Wagon& w = *picked.wagon;
    Int k = RandomN(4);
    std::size_t goods = k < 3 ? static_cast<std::size_t>(k) : kSupplyFood;
    Int held = w.supply[goods];
    std::array<Int, kSupplyCount> losses{};
    if (held < 1) {
        if (w.money <= 100) return;
        Int dollars = w.money <= 10000 ? RandomN(w.money / 100) + 1 : RandomN(100) + 1;
        w.money -= dollars * 100;
        SendLosses(64, picked.slot, losses, dollars * 100);
        return;
    }
    Int amount = held <= 100 ? RandomN(held) + 1 : RandomN(100) + 1;
    if (goods == kSupplyOxen) {
        // Oxen go in yokes: half the pair count rounded, made even.
        amount = (amount + held + 1) / 2 - (held + 1) / 2;
        if (amount % 2 != 0) amount -= 1;
    }
    if (amount < 1) return;
    w.supply[goods] -= amount;
    losses[goods] = amount;
    SendLosses(64, picked.slot, losses, 0);
}

void FindAbandonedWagon()
{
    PickedWagon picked = PickWagon();
    if (picked.slot == kNone) return;
    Wagon& w = *picked.wagon;
    std::array<Int, kSupplyCount> taken{};
    for (std::size_t k = kSupplyClothing; k <= kSupplyTongues; ++k) {
        if (!heads()) continue;
        const Int found = k == kSupplyBullets ? RandomN(40) + 20 : RandomN(3) + 1;
        // Found goods fill the wagon up to what it may carry, never taking any away; the news tells what
        // the wagon took, so that the log agrees with the supplies.
        const Int before = w.supply[k];
        if (before < gSupplyLimit[k]) w.supply[k] = std::min(before + found, gSupplyLimit[k]);
        taken[k] = w.supply[k] - before;
    }
    SendLosses(63, picked.slot, taken, 0);
}
