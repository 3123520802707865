// The model clock, the state broadcast and its reassembly, the system messages and the leader's commands.
#include "Game/Model.h"

#include "Game/Files.h"
#include "Game/Hunt.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Panels.h"
#include "Game/Raft.h"
#include "Game/River.h"
#include "Game/Score.h"
#include "Game/Setup.h"
#include "Game/Store.h"
#include "Game/Trade.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/Memory.h"
#include "MacToolbox/Menus.h"

#include <algorithm>
#include <cstring>

Int gModelTicks = 0;
Boolean gModelHeld = false;
std::array<ModelMessage, kMessageSlots> gMessages{};
Int gMessageCount = 0;
std::array<std::uint8_t, kGameStateSize> gStateBuffer{};
// A 1 here means the part has arrived and a 0 that it is still awaited. StateFilter sets the marks
// part by part and clears them once an image has been applied.
std::array<Int, 32> gNodeMissing{};
std::array<Int, kStateParts> gNodeSerial{};
Int gStateCount = 0;
Int gMySlot = 0;
Boolean gMourning = false;
VBLTaskPtr gModelVBL;
Boolean gNewDeaths = false;

namespace {

constexpr Int kMaxWagonCount = 32;

// Wraps a value to a signed 16-bit number, as a supply count is stored: 40000 becomes -25536.
Int s16(Int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// Only the upper bound is enforced. A startWagons below 1 passes through and is dealt with in
// StateImageLength.
void clampCounts(GameState& state)
{
    state.wagons = std::min(state.wagons, kMaxWagonCount);
    state.slots = std::min(state.slots, kMaxWagonCount);
    state.startWagons = std::min(state.startWagons, kMaxWagonCount);
}

} // namespace

// MARK: Clock and broadcast

void ModelInit()
{
    // With the modes at 0 the filters and the clock below return without touching the train, so
    // they can be installed before a journey exists.
    gPrev->mode = 0;
    gState->mode = 0;
    gTrain->mode = 0;
    gMessageCount = 0;
    for (ModelMessage& m : gMessages) m.kind = 0;
    AddFilter(kPacketState, StateFilter);
    AddFilter(kPacketCommand, CommandFilter);
    AddFilter(kPacketSystem, SystemFilter);
    gModelVBL = makeVBLTask();
    gModelVBL->qType = vType;
    gModelVBL->vblCount = kModelInterval;
    gModelVBL->vblPhase = 0;
    gModelVBL->vblAddr = ModelVBL;
    OSErr err = VInstall(gModelVBL);
    if (err != noErr) Fatal(err, "ModelInit2");
}

void ModelVBL(const VBLTaskPtr& task)
{
    // The count has to be set again on every firing, because a VBL task whose count has run down
    // to 0 is not called again.
    task->vblCount = kModelInterval;
    if (gLobbyState != 0) LobbyVBL();
    GameState& t = *gTrain;
    if (t.mode == 0) return;
    // With a speed of 4, three firings store 1, 2 and 3 and the fourth runs the day and starts
    // again from 0. A train that stands still without resting keeps its count, so a rest begun
    // later can bring its first day at the next firing.
    const Int ticks = (gModelTicks + 1) & 255;
    if (gModelHeld) {
        // A question holds the journey: the steps towards the next day wait where they stood.
    } else if (ticks < t.speed) {
        gModelTicks = ticks;
    } else if ((t.mode & (kModeMoving | kModeCrossing)) == kModeMoving || (t.mode & kModeResting) != 0) {
        // A day passes for a train that moves and is not crossing, or for one that rests, whatever
        // its other mode bits say.
        NextDay();
        gModelTicks = 0;
    }
    // The state goes out on each firing with a live train, even when no day has passed, so that
    // commands applied since the last firing reach the other machines.
    BroadcastState();
    // A machine that does not lead stops after one broadcast; a finished journey is broadcast once.
    if (!(gMyID == t.leader && t.mode != kModeOver)) t.mode = 0;
}

Int StateImageLength(const GameState& state)
{
    if (state.startWagons >= 1 && state.startWagons <= kMaxWagonCount)
        return kGameStateHeaderSize + kWagonSize * state.startWagons;
    // A count outside 1 to 32 gives the length of one wagon, so the image never shrinks to a bare
    // header.
    return kGameStateHeaderSize + kWagonSize;
}

void BroadcastState()
{
    // Clamping must come before the length is taken: a startWagons of 40 would otherwise be
    // measured as one wagon instead of 32.
    clampCounts(*gTrain);
    Int n = StateImageLength(*gTrain);
    Bytes image = gTrain->bytes();
    image.resize(static_cast<std::size_t>(n));
    QueuePackets(kPacketState, kBroadcast, image, n, 128);
}

// Bytes of the target past the used prefix keep their old values, since the prefix is laid over
// the target's own image before that is loaded back.
void CopyState(GameState& source, GameState& target)
{
    clampCounts(source);
    Int n = StateImageLength(source);
    Bytes image = target.bytes();
    Bytes prefix = source.bytes();
    std::copy_n(prefix.begin(), n, image.begin());
    target.load(image);
}

void StateFilter(const PacketHeader& packet)
{
    // Once the local mode is 0, arriving states are ignored, which lets ApplyMessages freeze
    // gState for the end screens.
    if (gState->mode == 0) return;
    if (packet.part < 1 || packet.part > kStateParts) return;
    Int i = packet.part - 1;
    gNodeMissing[static_cast<std::size_t>(i)] = 1;
    // The serials must not fall from one part to the next when the image is checked below: 7, 8, 9
    // is accepted, 7, 8, 5 is not.
    gNodeSerial[static_cast<std::size_t>(i)] = packet.serial;
    // Cuts the data to what is left of the buffer from this part's offset, so the copy cannot run
    // past the end of the image.
    Int n = std::min(kGameStateSize - i * kPacketDataMax, static_cast<Int>(packet.data.size()));
    if (n > 0) std::memcpy(gStateBuffer.data() + i * kPacketDataMax, packet.data.data(), static_cast<std::size_t>(n));

    // Parts without a count are only stored. The one that carries the count starts the check for a
    // complete image.
    if (packet.parts == 0) return;
    // Parts past the eighth never arrive, so a larger count never completes.
    Int parts = std::min<Int>(packet.parts, static_cast<Int>(gNodeMissing.size()));
    for (Int k = 0; k < parts; ++k)
        if (gNodeMissing[static_cast<std::size_t>(k)] == 0) return;
    // Parts of two broadcasts mixed together are not applied; the next broadcast overwrites them.
    for (Int k = 1; k < parts; ++k)
        if (gNodeSerial[static_cast<std::size_t>(k)] < gNodeSerial[static_cast<std::size_t>(k - 1)]) return;

    // The buffer may still hold the tail of an earlier, longer image. Going through a separate
    // state and CopyState brings over only the prefix that this image uses.
    GameState fresh;
    fresh.load(Bytes(gStateBuffer.begin(), gStateBuffer.end()));
    CopyState(fresh, *gState);
    gStateCount += 1;
    for (Int k = 0; k < parts; ++k) gNodeMissing[static_cast<std::size_t>(k)] = 0;
    // The finished state has been taken over and counted by now; a mode of 0 makes this machine
    // ignore later states and system messages.
    if (gState->mode == kModeOver) gState->mode = 0;
}

// MARK: Commands and system messages

void SendCommand(Int command, Int argument, Int value)
{
    // The byte order must match what CommandFilter reads: command, sender's slot, argument, a zero
    // byte, then the value in four bytes.
    ByteWriter w;
    w.u8(command);
    w.u8(gMySlot);
    w.u8(argument);
    w.u8(0);
    w.u32(value);
    QueuePackets(kPacketCommand, gState->leader, w.bytes, 8, 0);
}

void SendSystemMessage(Int node, Int kind, Int a, Int b, Int flags)
{
    ByteWriter w;
    w.u8(kind);
    w.u8(a);
    w.u8(b);
    w.u8(0);
    QueuePackets(kPacketSystem, node, w.bytes, 4, flags);
}

// Messages are only parked here and take effect in ApplyMessages. When all eight slots are busy,
// the new message is dropped.
void SystemFilter(const PacketHeader& packet)
{
    if (gState->mode == 0) return;
    ByteReader r(packet.data);
    // Braced initialisation evaluates its reads from left to right, so the four bytes land in
    // kind, a, b and c in that order.
    ModelMessage m{r.u8(), r.u8(), r.u8(), r.u8()};
    // A kind of 0 would be counted as busy in a slot that stays free.
    if (m.kind == 0) return;
    for (ModelMessage& slot : gMessages) {
        if (slot.kind != 0) continue;
        slot = m;
        gMessageCount += 1;
        return;
    }
}

namespace {

// Kinds without a case here, such as kMsgTalkAnswer and kMsgTalkEnded, have no effect at this
// point and just free their slot.
void applyMessage(const ModelMessage& m)
{
    switch (m.kind) {
    case kMsgStartHunt:
        StartHunt();
        break;
    case kMsgJourneyStart: {
        GameState& t = *gTrain;
        t.month = m.a;
        if (m.a == 3) t.snow = RandomN(1200);
        // An earlier start gives more rain: month 3 adds 500 to the random part, month 7 adds 100.
        t.rain = (RandomN(100) + (8 - t.month) * 100) & 0xFFFF;
        t.weather = 0;
        t.temperature = Temperature();
        t.startMonth = t.month;
        t.day = m.b;
        t.startDay = m.b;
        // The start date is also written straight into the local copy, so the travel screen has it
        // without waiting for a broadcast.
        gState->month = t.month;
        gState->startMonth = t.month;
        gState->day = t.day;
        gState->startDay = t.day;
        gPlaying = 2;
        EnableJourneyItems(true);
        ShowTravelScreen();
        break;
    }
    case kMsgTravelScreen:
        ShowTravelScreen();
        break;
    case kMsgTrailEnd:
        gPlaying = 0;
        // Setting the mode to 0 first keeps StateFilter from replacing the arrival state while the
        // end screens use it.
        gState->mode = 0;
        ClosePanel(LogPanel);
        // The end screens read the state the arrival came with, not the status column's last copy of it.
        CopyState(*gState, *gPrev);
        OpenPanel(ArrivalPanel);
        break;
    case kMsgExitTrain:
        // Field b names the one machine that saves; the others go to the title without writing a
        // file.
        if (m.b == gMyID) SaveGame();
        ToTitle();
        break;
    case kMsgQuitTrain:
        if (m.b == gMyID) SaveGame();
        Quit();
        break;
    case kMsgGameOver:
        gPlaying = 0;
        gState->mode = 0;
        gPrev->mode = 0;
        // The copy runs the opposite way to the one at the trail's end: gState takes over what
        // gPrev held.
        CopyState(*gPrev, *gState);
        ClosePanel(LogPanel);
        OpenPanel(GameOverPanel);
        break;
    case kMsgStartRaft:
        StartRaft();
        break;
    case kMsgMourning:
        gMourning = true;
        gTrain->mode &= ~kModeMoving;
        // While a crossing is under way its result panel opens these as it closes.
        if (gCrossing) break;
        // The room is tested separately for each panel, because the first may have taken the last
        // place.
        if (PendingPanelCount() < 24) OpenPanel(MourningPanel);
        if (PendingPanelCount() < 24) OpenPanel(MourningTextPanel);
        break;
    default:
        break;
    }
}

} // namespace

void ApplyMessages()
{
    if (gMessageCount < 1) return;
    for (ModelMessage& slot : gMessages) {
        if (slot.kind == 0) continue;
        // The slot stays busy while its message is applied, so SystemFilter cannot refill it
        // meanwhile. Messages are taken in slot order, which need not be the order of arrival.
        ModelMessage m = slot;
        applyMessage(m);
        slot.kind = 0;
        gMessageCount -= 1;
    }
}

// MARK: The leader's commands

namespace {

Int u32(Int v) { return static_cast<Int>(static_cast<std::uint32_t>(v)); }

constexpr Int kOxenLimit = 41;  // a wagon's oxen stay below this

// The holding of a trade item: a supply, or money for item 7.
Int& holding(Wagon& w, Int item)
{
    // Returns a reference that moveGoods writes through. The item must be a supply index or
    // kItemMoney; canTrade rejects other values before calling this, and kItemNothing has to be
    // handled by the caller.
    return item == kItemMoney ? w.money : w.supply[static_cast<std::size_t>(item)];
}

// Whether giver can hand units of item to taker: enough held (negative holdings count as very large) and
// room on the taker's side.
Boolean canTrade(Wagon& giver, Wagon& taker, Int item, Int units)
{
    // Nothing can always be handed over, which allows a one-sided trade. This test comes before
    // the range check so that the range check cannot refuse it.
    if (item == kItemNothing) return true;
    if (item < 0 || item > kItemMoney) return false;
    if (u32(holding(giver, item)) < u32(units)) return false;
    // A taker with 38 oxen can accept a yoke and reach 40; one with 39 would reach 41 and is
    // refused. Other supplies may reach their limit exactly, and money has no ceiling.
    if (item == kSupplyOxen) return taker.supply[kSupplyOxen] + units < kOxenLimit;
    if (item != kItemMoney) return taker.supply[static_cast<std::size_t>(item)] + units <= gSupplyLimit[static_cast<std::size_t>(item)];
    return true;
}

void moveGoods(Wagon& from, Wagon& to, Int item, Int units)
{
    if (item == kItemNothing) return;
    Int& a = holding(from, item);
    Int& b = holding(to, item);
    if (item == kItemMoney) {
        a = static_cast<std::int32_t>(static_cast<std::uint32_t>(a - units));
        b = static_cast<std::int32_t>(static_cast<std::uint32_t>(b + units));
    } else {
        a = s16(a - units);
        b = s16(b + units);
    }
}

void tradeCommand(const Bytes& record)
{
    // An emigrant's trade is settled by a goods change; this one only ends it.
    if (gTradeWithEmigrant) {
        gTradeWithEmigrant = false;
        return;
    }
    // Reading starts at byte 1, the byte CommandFilter took as the sender, so p is the sender's
    // wagon and w its partner.
    ByteReader r(record, 1);
    Int pSlot = r.u8() & 31;
    Int wSlot = r.u8() & 31;
    Int give = r.u8();
    Int giveAmount = r.s32();
    Int take = r.u8();
    r.skip(1);
    Int takeAmount = r.s32();
    Wagon& p = SlotWagon(*gTrain, pSlot);
    Wagon& w = SlotWagon(*gTrain, wSlot);
    // Oxen are traded in yokes.
    Int giveUnits = give == kSupplyOxen ? giveAmount * 2 : giveAmount;
    // Three yokes count as 6 oxen in the checks and in the move.
    Int takeUnits = take == kSupplyOxen ? takeAmount * 2 : takeAmount;
    // Both directions are checked before anything moves, so a trade happens whole or not at all.
    if (!canTrade(p, w, give, giveUnits) || !canTrade(w, p, take, takeUnits)) return;
    moveGoods(w, p, take, takeUnits);
    moveGoods(p, w, give, giveUnits);
    // The partner's open offer, stored by kCommandTradeOffer, is withdrawn when this trade
    // delivers the very item it named.
    if (w.x5E == give) w.x5E = kNone;
}

void continueCommand(Int route)
{
    // A toNext of 0 means the train stands at a landmark and needs a new leg. Otherwise it resumes
    // the leg it was on, with its remaining miles untouched.
    GameState& t = *gTrain;
    if (CheckWagons()) {
        // A train held at a river still moves onto the next leg, ready for the crossing.
        if (t.toNext == 0 && IsRiver(t.landmark)) {
            t.landmark += 1;
            t.toNext = t.x23C = LegMiles(t.landmark, 0);
        }
        return;
    }
    t.route = route;
    if (t.toNext == 0) {
        t.landmark += 1;
        if ((t.landmark == kFirstForkLandmark && (route & kRouteFirstFork) != 0) ||
            (t.landmark == kSecondForkLandmark && (route & kRouteSecondFork) != 0)) {
            // Leaving landmark 6 with the first fork's bit set takes the miles from column 1 of
            // leg 7 and makes 8 the next landmark. Without the bit, the train heads for 7 with the
            // miles of column 0.
            t.toNext = t.x23C = LegMiles(t.landmark, 1);
            t.landmark += 1;
        } else {
            t.toNext = t.x23C = LegMiles(t.landmark, 0);
        }
    }
    t.mode |= kModeMoving;
    // Starts a full count, so the first day does not come early from steps left over from before
    // the stop.
    gModelTicks = 0;
}

void applyLosses(Wagon& w, Int slot, const LossPacket& loss)
{
    Boolean any = false;
    for (std::size_t k = 0; k < kSupplyCount; ++k) {
        Int l = s16(loss.supply[k]);
        // A loss of 30 from a holding of 20 leaves 0, never a negative count. A negative loss adds
        // to the holding.
        w.supply[k] = l >= w.supply[k] ? 0 : w.supply[k] - l;
        any = any || l != 0;
    }
    if (any) {
        // The report carries the losses as they were sent, even where the wagon held less than
        // that.
        std::array<Int, kSupplyCount> losses{};
        for (std::size_t k = 0; k < kSupplyCount; ++k) losses[k] = s16(loss.supply[k]);
        SendLosses(66, slot, losses, 0);
    }
}

void crossingResult(Wagon& w, Int slot, const LossPacket& loss)
{
    GameState& t = *gTrain;
    w.flags2 &= ~(kWagonCrossed | kWagonMethodChosen);
    t.mode &= ~kModeCrossing;
    applyLosses(w, slot, loss);
    Boolean drowned = false;
    for (std::size_t p = 0; p < kPersons; ++p) {
        // People already dead are skipped, so nobody is announced or subtracted from the wagon's
        // count twice.
        if (loss.people[p] == 0 || w.illness[p] == kIllnessDead) continue;
        w.illness[p] = kIllnessDead;
        w.people -= 1;
        News(kNewsPersonDrowned, slot, static_cast<Int>(p), true);
        drowned = true;
    }
    if (drowned) {
        if (w.people <= 0) WagonGone(w, slot);
        gMourning = true;
        gNewDeaths = true;
    }
    // Other wagons have still to report their losses, so the train keeps waiting. What follows
    // runs for the last one.
    if (CountAilments(*gTrain, -1, 0, kWagonCrossed) != 0) return;
    // The flag gathers deaths from all wagons of the crossing. Without any, the train rolls on by
    // itself; with one, it stays stopped and everyone gets the mourning message.
    if (!gNewDeaths) {
        t.mode |= kModeMoving;
    } else {
        SendSystemMessage(kBroadcast, kMsgMourning, 0, 0, 128);
        gNewDeaths = false;
    }
}

void raftResult(Wagon& w, Int slot, const LossPacket& loss)
{
    w.flags2 &= ~kWagonRafting;
    applyLosses(w, slot, loss);
    for (std::size_t p = 0; p < kPersons; ++p) {
        if (loss.people[p] == 0 || w.illness[p] == kIllnessDead) continue;
        // A death on the raft also pulls the wagon's health down to 105 at most, which a drowning
        // at a crossing does not do.
        w.health = std::min<Int>(w.health, 105);
        w.illness[p] = kIllnessDead;
        w.people -= 1;
        News(kNewsPersonDrowned, slot, static_cast<Int>(p), true);
        if (w.people <= 0) WagonGone(w, slot);
    }
}

} // namespace

void CommandFilter(const PacketHeader& packet)
{
    GameState& t = *gTrain;
    // A machine whose gTrain is idle ignores commands, so only a live train is changed.
    if (t.mode == 0) return;
    Bytes data = packet.data;
    // Zero bytes are appended so that the longer records read below find zeros after a short
    // packet instead of running off its end.
    data.insert(data.end(), 24, 0);
    ByteReader r(data);
    Int code = r.u8();
    Int sender = r.u8();
    Int a = r.u8();
    r.skip(1);
    Int v = r.s32();
    // The mask keeps the slot within 0 to 31 whatever byte arrived.
    Int slot = sender & 31;
    Wagon& w = SlotWagon(t, slot);

    switch (code) {
    case kCommandRations: w.rations = a; break;
    case kCommandTradeOffer:
        w.x5E = a;
        w.x5A = v;
        w.x5F = 21;
        break;
    case kCommandPace: t.pace = a; break;
    case kCommandRest:
        t.restDays = a;
        t.mode |= kModeResting;
        break;
    case kCommandStop: t.mode &= ~kModeMoving; break;
    case kCommandContinue: continueCommand(a); break;
    case kCommandHunted:
        w.flags &= ~kWagonHunting;
        // The food gained comes in the one-byte argument, so a single hunt brings at most 255; the
        // bullets used come in the value.
        w.supply[kSupplyFood] = s16(w.supply[kSupplyFood] + a);
        w.supply[kSupplyBullets] = s16(w.supply[kSupplyBullets] - s16(v));
        // The hunt costs the train a day once the last hunter is back.
        if (CountAilments(t, -1, kWagonHunting, 0) == 0) {
            t.restDays = (t.restDays + 1) & 255;
            t.mode |= kModeResting;
        }
        break;
    case kCommandInStore: w.flags |= kWagonInStore; break;
    case kCommandLeftStore: w.flags &= ~kWagonInStore; break;
    case kCommandCrossed:
        w.flags2 |= kWagonCrossed;
        gMourning = false;
        gNewDeaths = false;
        // Several wagons may report a crossing, but only the report from this machine's own slot
        // moves the train to the next leg, so it advances once.
        if (sender == gMySlot) {
            gModelTicks = 0;
            t.landmark += 1;
            t.toNext = t.x23C = LegMiles(t.landmark, 0);
            // The train waits until every wagon has reported its losses.
            t.mode &= ~kModeMoving;
        }
        break;
    case kCommandRaftStarted: w.flags2 |= kWagonRafting; break;
    case kCommandTalkRequest:
        t.mode &= ~kModeMoving;
        if (t.x249 == kNone) {
            // The talk belongs to one slot at a time: the one named, or the sender's when none is.
            // The grant is broadcast with a 1; a later request is answered with a 0, to the node
            // in its value alone.
            t.x249 = a == kNone ? slot : a;
            SendSystemMessage(kBroadcast, kMsgTalkAnswer, t.x249, 1);
        } else {
            SendSystemMessage(v & 255, kMsgTalkAnswer, t.x249, 0);
        }
        break;
    case kCommandTalking: w.flags |= kWagonTalking; break;
    case kCommandTalkEnded:
        w.flags &= 0x7F;
        // The talk is released for the next request only when no wagon is talking any more.
        if (CountAilments(t, -1, kWagonTalking, 0) == 0) t.x249 = kNone;
        SendSystemMessage(w.node, kMsgTalkEnded, 0, 0);
        if (t.opt245 == 2 && t.x249 == kNone) t.opt245 = 1;
        break;
    case kCommandMethodChosen: w.flags2 |= kWagonMethodChosen; break;
    case kCommandHunting:
        w.flags |= kWagonHunting;
        t.mode &= ~kModeMoving;
        break;
    case kCommandSetFlag10: w.flags2 |= kWagonFlag10; break;
    case kCommandClearFlag10: w.flags2 &= ~kWagonFlag10; break;
    case kCommandEveryonePays: {
        SlotList occupied = OccupiedSlots(t);
        for (Int i = 0; i < occupied.count; ++i) {
            Wagon& each = SlotWagon(t, occupied.slot[static_cast<std::size_t>(i)]);
            // A wagon with 300 pays what it has and ends at 0.
            each.money = std::max<Int>(each.money - 500, 0);
        }
        break;
    }
    case kCommandGoods: {
        // This record is laid out differently, so it is read again from byte 2: a signed 16-bit
        // change for each supply, then a 32-bit change of money. Money is held at 0 or above,
        // while supplies only wrap to 16 bits.
        ByteReader g(data, 2);
        for (std::size_t k = 0; k < kSupplyCount; ++k) w.supply[k] = s16(w.supply[k] + g.s16());
        w.money = std::max<Int>(w.money + g.s32(), 0);
        CheckEmptyTrain();
        break;
    }
    case kCommandTrade: tradeCommand(data); break;
    case kCommandCrossingLosses: crossingResult(w, slot, LossPacket::load(data)); break;
    case kCommandRaftLosses: raftResult(w, slot, LossPacket::load(data)); break;
    default: break;
    }
}
