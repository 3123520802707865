// The raft run, its crashes and losses, and the arrival that follows.
#include "Game/Raft.h"

#include "Game/Images.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/River.h"
#include "Game/Sound_.h"
#include "Game/Utils.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Runs the raft down the river: an intro panel opens the scene, a timer steps the sprites, rocks
// that hit the raft cost supplies, oxen and lives, and an arrival panel closes the run. StartRaft
// copies the player's wagon into gRaftWagon, and crashes change only that copy. RaftItem drives
// each step, and the sprites' move procedures read the steering and river counters it sets.
// FinishRaft compares the copy with the real wagon and fills in the totals that go to the leader.
// The scene must be opened before anything is animated, since the sprites live in the one shared
// sprite world.
Wagon gRaftWagon;
// Serves two turns: during the run it holds the losses of the latest crash, for the loss box;
// FinishRaft then overwrites it with the totals of the whole run.
LossPacket gRaftLoss;
// Gathers the drowned over every crash, because each crash clears gRaftLoss.people.
std::array<Boolean, kPersons> gRaftDrowned{};

namespace {

constexpr Int kRaftRect = 13;
constexpr Int kRaftFrameCount = 11;

constexpr Int kRaftId = -3;
constexpr Int kMarkerId = -4;
constexpr Int kLeftBankId = -1;
constexpr Int kRightBankId = -2;
// Rock ids run downward from here by slot, so slot 2 is -7; any other sprite id must stay above -5
// or it would read as a rock.
constexpr Int kFirstRockId = -5;
constexpr Int kWaterId = 1;
// The water's corner: on the banks' pattern, so that its grey meets theirs.
constexpr Int kWaterH = 8;
constexpr Int kWaterV = 36;
constexpr Int kRaftTop = 210;
constexpr Int kNoRockYet = -999;
// The full value also means that the loss box has not been drawn yet. Each count after that lasts
// at least two ticks, so the pause takes about 200 ticks, a little over three seconds.
constexpr Int kCrashPause = 100;
constexpr Rect kLossBox{54, 9, 204, 414};

// The raft's four bands, top to bottom, and their left and right edges from sRaftH by steering.
constexpr std::array<std::array<Int, 2>, 4> kRaftBand{{{210, 217}, {218, 222}, {222, 240}, {240, 253}}};
// The first index is sSteer + 1: left, straight, right. With sRaftH at 160 and no steering, the
// top band covers 176 to 196 across.
constexpr std::array<std::array<std::array<Int, 2>, 4>, 3> kRaftEdge{{
    {{{21, 41}, {12, 40}, {8, 48}, {6, 58}}},
    {{{16, 36}, {17, 45}, {11, 50}, {5, 57}}},
    {{{26, 46}, {23, 49}, {13, 53}, {5, 57}}},
}};

// Keeps the low 16 bits as a signed value: 40000 becomes -25536.
Int s16(Int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

SpriteWorld sRaftWorld;
ImageList sRaftImages, sBankImages, sMirrorImages, sWaterImages;
BitMaps sRaftFrames, sRightBank, sLeftBank, sWater, sWaterMasks, sRaftMasks;
Int sRiverLeft = 0;
Int sRaftNext = 0;
Int sSteer = 0;
Int sRaftH = 0;
Int sRaftWidth = 0;
Int sCrashPause = 0;
Int sRocks = 0;
Int sMaxRocks = 0;
Int sRockWait = 0;
// The x drawn for the latest rock, which keeps the next one from coming down the same lane.
Int sLastRockX = kNoRockYet;
std::array<Boolean, kRaftRockSlots> sRockUsed{};
std::array<Int, kRaftRockSlots> sRockH{};
std::array<Int, kRaftRockSlots> sRockV{};
std::array<float, kRaftRockSlots> sRockDrift{};
std::array<float, kRaftRockSlots> sRockFrac{};
// Asks DrawRiver for one full painting, with the strip above the water and the right-hand border;
// cleared once that is done.
Boolean sRaftRepaint = false;
Boolean sRaftSent = false;

Wagon& myWagon() { return SlotWagon(*gState, gMySlot); }

void sendRaftLoss() { QueuePackets(kPacketCommand, gState->leader, gRaftLoss.bytes(), kLossPacketSize, 0); }

// Builds dst from src, so the sprite's frame has to be set first; the callers here run setFrames
// before it.
void place(const Sprite& s, Int h, Int v)
{
    s->cur.pos = Point{v, h};
    s->cur.dst = s->cur.src.offsetBy(h, v);
    s->cur.visible = true;
    s->changed = true;
}

void setFrames(const Sprite& s, Int first, Int last)
{
    s->firstFrame = first;
    s->lastFrame = last;
    s->curFrame = -1;  // so that the first frame is always taken
    SpriteSetFrame(s, first);
}

// gMirror is a global switch for the loader, so it goes back to false at once, or the next list
// would load flipped. A list with fewer than eleven frames leaves the remaining entries unset.
void loadFrames(ImageList& list, BitMaps& frames, Int resID, Boolean mirrored)
{
    frames = std::make_shared<BitMapsRec>(kRaftFrameCount);
    list = ImageListRec::make(resID, resID + kColorOffset, 0, kRaftFrameCount, std::min<Int>(gScreenDepth, 8));
    gMirror = mirrored;
    LoadAllFrames(list);
    gMirror = false;
    for (Int i = 0; i < kRaftFrameCount && i < static_cast<Int>(list->frames.size()); ++i)
        frames->set(i, list->frames[static_cast<std::size_t>(i)]);
}

// The slot is the id counted back from -5. The count falls only when the slot is still marked
// used, so freeing a rock twice cannot lower sRocks twice.
void freeRock(const Sprite& rock)
{
    rock->dead = true;
    const Int slot = kFirstRockId - rock->id;
    if (slot >= 0 && slot < kRaftRockSlots && sRockUsed[static_cast<std::size_t>(slot)]) {
        sRockUsed[static_cast<std::size_t>(slot)] = false;
        sRocks -= 1;
    }
}

// Rolls the losses of one crash and takes them from the raft's wagon. Setting sCrashPause stops
// the animation from the next timer message on and makes that message draw the loss box.
void crash(const Sprite& rock)
{
    SilenceSound();
    PlaySound(kSndRock);
    // The previous crash's figures must go first: the loss box and Drown2 read every nonzero entry
    // as a loss of this crash.
    gRaftLoss.people.fill(0);
    gRaftLoss.supply.fill(0);
    sCrashPause = kCrashPause;
    LoseSupplies3(50);
    LoseOxen2(40);
    Drown2(40);
    for (std::size_t k = 0; k < kSupplyCount; ++k) {
        Int& have = gRaftWagon.supply[k];
        // A loss is cut to what is aboard, so the box never reports more than was carried: 30
        // rolled against 20 in stock records 20 and leaves 0.
        if (gRaftLoss.supply[k] < have) {
            have -= gRaftLoss.supply[k];
        } else {
            gRaftLoss.supply[k] = have;
            have = 0;
        }
    }
    freeRock(rock);
}

// Builds the scene from nothing: images, masks, sprite world and sprites. It also serves a rebuild
// in mid-run, which centres the raft and drops the rocks; the caller then puts sRiverLeft back.
void openRaftItem(const View& view)
{
    // Opening the sprite world's port may change the current one, so the port on entry is kept and
    // set again at the end.
    const GrafPtr shown = thePort;
    // Interval 0 keeps the timer messages coming as often as they can; sRaftNext sets the real
    // pace.
    AddTimer(view, 0);
    loadFrames(sRaftImages, sRaftFrames, kRaftImages, false);
    loadFrames(sBankImages, sRightBank, kBankImages, false);
    loadFrames(sMirrorImages, sLeftBank, kBankImages, true);
    loadFrames(sWaterImages, sWater, kWaterImages, false);
    sRaftMasks = std::make_shared<BitMapsRec>(kRaftFrameCount);
    // Frames 0 and 1, the map and the marker, are copied whole and need no mask.
    for (Int f = 2; f < kRaftFrameCount; ++f) MakeMask(sRaftFrames, f, sRaftMasks);
    sWaterMasks = std::make_shared<BitMapsRec>(kRaftFrameCount);
    for (Int f = 0; f < kRaftFrameCount; ++f) MakeMask(sWater, f, sWaterMasks);
    if (!sRaftWorld) sRaftWorld = SpriteWorldRec::make();
    SWDispose(sRaftWorld);
    sRaftWorld->bounds = view->r;
    SWOpenPort(sRaftWorld);
    // The raft has to exist before NewRock, which looks for it in the list to find the rock's
    // place.
    NewRaft();
    NewMarker();
    NewBanks(sRaftWorld);
    sRocks = 0;
    sRockWait = 20;
    sRockUsed.fill(false);
    // The first rock is there from the start, whatever the limit, which is set only further down.
    NewRock();
    Sprite map = SWAddSprite(sRaftWorld);
    map->frames = sRaftFrames;
    map->cur.mode = srcCopy;
    setFrames(map, 0, 0);
    place(map, 416, 8);
    sMaxRocks = RaftMaxRocks(gTrain->rain);
    sLastRockX = kNoRockYet;
    sRaftRepaint = true;
    SetPort(shown);
}

void closeRaftItem(const View& view)
{
    if (sRaftWorld) SWDispose(sRaftWorld);
    for (ImageList* list : {&sRaftImages, &sBankImages, &sMirrorImages, &sWaterImages})
        if (*list) (*list)->frames.clear();
    RemoveTimer(view);
}

void setQuit(bool enable)
{
    if (const MenuHandle menu = GetMHandle(kFileMenu)) {
        if (enable) EnableItem(menu, kQuitItem);
        else DisableItem(menu, kQuitItem);
    }
}

} // namespace

// More rain means fewer rocks at once: up to 699 gives 3, 700 to 849 gives 2, and 850 or more
// gives 1. For example, 700 gives 4 - 300 / 150 = 2. Only the low 16 bits count, so a negative
// value reads as very wet.
Int RaftMaxRocks(Int rain)
{
    const Int w = rain & 0xFFFF;
    if (w >= 1000) return 1;
    if (w <= 549) return 3;
    return 4 - (w - 400) / 150;
}

// MARK: The start

void StartRaft()
{
    // Quit goes too, as in the other scenes: its confirmation would open under the raft, unanswerable.
    EnableJourneyItems(false);
    gRaftLoss.command = kCommandRaftStarted;
    gRaftLoss.slot = gMySlot;
    sendRaftLoss();
    // The run plays on this copy; the untouched original is what FinishRaft measures the losses
    // against.
    gRaftWagon.copy(myWagon());
    gRaftDrowned.fill(false);
    OpenPanel(RaftIntroPanel);
}

Int RaftIntroPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            view->style = gDefaultStyle;
            view->style.just = 1;
        } else {
            // The open message comes twice, and only the second finds data in the view, so the
            // timer is added once.
            AddTimer(view, 30);
            // Loads the crash sound ahead of time, so the first crash need not wait for it.
            GetResource(os("snd "), kSndRock);
        }
        return PanelLayout(3, kRaftRect, kRaftIntroDITL);
    case kMsgTimer:
        // Makes the timer fire once; left running, it would queue RaftPanel again and again.
        RemoveTimer(view);
        OpenPanel(RaftPanel);
        return 1;
    default: return 1;
    }
}

Int RaftPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) InstallUserItem(view, 1, RaftItem);
        return PanelLayout(3, kRaftRect, kRaftDITL);
    // An empty clip keeps later drawing in this port from leaving a mark until the clip is set
    // again.
    case kMsgClose: ClipRect(Rect{0, 0, 0, 0}); return 0;
    default: return 0;
    }
}

Int RaftItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) {
            openRaftItem(view);
            sRiverLeft = kRaftSteps;
        }
        return 1;
    case kMsgTimer: {
        if (!sRaftWorld || !sRaftWorld->port) return 1;
        // Two moments of the pause need a redraw: at 100 the box appears, at 1 the count reaches 0
        // and the river comes back. This stands before the tick check so that neither waits for
        // the next step.
        if (sCrashPause == kCrashPause || sCrashPause == 1) {
            sCrashPause -= 1;
            SendMsg(view, kMsgUpdate, 0);
        }
        if (TickCount() < sRaftNext) return 1;
        if (sCrashPause > 0) {
            sCrashPause -= 1;
            sRaftNext = TickCount() + 2;
            return 1;
        }
        sSteer = 0;
        const WindowPtr window = thePort ? thePort->window.lock() : nullptr;
        // The mouse steers only while the window is in front; otherwise the raft drifts straight.
        if (window && window == FrontWindow() && !gInBackground) {
            Point mouse;
            GetMouse(mouse);
            // Steers toward the mouse once it is past the raft's edge. With the raft at 160 and 60
            // wide, 221 steers right, 159 steers left, and anything between goes straight.
            if (mouse.h > sRaftH + sRaftWidth) sSteer = 1;
            else if (mouse.h < sRaftH) sSteer = -1;
        }
        if (sRockWait > 0) sRockWait -= 1;
        const Int n = sRiverLeft;
        sRiverLeft -= 1;
        // A double step on deep screens can pass 0 without landing on it.
        if (n <= 0 || gRaftWagon.people == 0) {
            RemoveTimer(view);
            FinishRaft();
            return 1;
        }
        // The rocks still fall two pixels a step, so on deeper screens the run takes about half as
        // many steps.
        if (gScreenDepth >= 3) sRiverLeft -= 1;
        sRaftNext = TickCount() + 3;
        const Int r = RandomN(40);
        // An empty river gets a rock as soon as the 20-step wait is over; otherwise the draw must
        // be 7. A rock starting at 39 and falling 2 a step passes 314 after 138 steps, so with
        // single steps the last one is gone before the run ends.
        if ((sRocks == 0 || r == 7) && sRockWait == 0 && sRiverLeft >= 151 && sRocks < sMaxRocks) {
            sRockWait = 20;
            NewRock();
        }
        SWAnimate(sRaftWorld, std::nullopt, true, view->disabled == 0);
        return 1;
    }
    case kMsgClick:
        // A click cuts the pause short: the next timer message takes the 1 to 0 and repaints the
        // river.
        if (sCrashPause > 0) sCrashPause = 1;
        return 1;
    case kMsgUpdate: {
        view->style = gListStyle;
        // Only a nonzero low word reloads the images; the redraws sent by the timer pass 0 and
        // keep the sprites as they are.
        if ((msg.param & 0xFFFF) != 0) {
            const Int left = sRiverLeft;
            closeRaftItem(view);
            openRaftItem(view);
            sRiverLeft = left;
        }
        sRaftRepaint = true;
        if (sCrashPause > 0) {
            DrawRaftLosses();
        } else if (sRaftWorld && sRaftWorld->port) {
            if (const Sprite back = sRaftWorld->last.lock())
                SWDraw(sRaftWorld, back, thePort->visRgn->rgnBBox(), true);
        }
        return 1;
    }
    case kMsgClose: closeRaftItem(view); return 1;
    default: return 0;
    }
}

// MARK: The sprites

void NewRaft()
{
    Sprite s = SWAddSprite(sRaftWorld);
    s->frames = sRaftFrames;
    s->masks = sRaftMasks;
    s->cur.mode = -1;
    s->id = kRaftId;
    s->moveProc = MoveRaft;
    setFrames(s, 3, 3);
    s->moveInterval = 1;
    s->moveDH = s->moveDV = 0;
    s->frameInterval = 0;
    sRaftWidth = s->cur.dst.width();
    // Centres the raft on 190; its width is known only after setFrames.
    sRaftH = 190 - sRaftWidth / 2;
    place(s, sRaftH, kRaftTop);
}

void MoveRaft(const Sprite& sprite)
{
    Int dh = 4 * sSteer;
    sRaftH += dh;
    // At either limit the raft stops and the steering is dropped, so it shows the straight frame
    // and RockHits uses the straight edges.
    if (sRaftH < 10 || sRaftH > 350) {
        sRaftH = sRaftH < 10 ? 10 : 350;
        dh = 0;
        sSteer = 0;
    }
    sprite->moveDH = dh;
    sprite->moveDV = 0;
    // Frame 2 steers left, 3 goes straight and 4 steers right.
    const Int frame = sSteer + 3;
    if (frame != sprite->curFrame) {
        sprite->firstFrame = sprite->lastFrame = frame;
        SpriteSetFrame(sprite, frame);
    }
}

void NewMarker()
{
    Sprite s = SWAddSprite(sRaftWorld);
    s->frames = sRaftFrames;
    s->cur.mode = srcCopy;
    s->id = kMarkerId;
    s->moveProc = MoveMarker;
    s->moveInterval = 1;
    setFrames(s, 1, 1);
    place(s, 462, 290);
}

// Moves the marker up the map one pixel for every five steps, and sideways along a course of
// straight stretches. The constants taken from p are its values where a stretch begins: 230 / 5 =
// 46. At step 574, p is 114, so the marker stands at 176 down and aims for about 475.9 across.
void MoveMarker(const Sprite& sprite)
{
    const Int e = kRaftSteps - sRiverLeft;
    const Int p = e / 5;
    double target = 446;
    if (e <= 94) target = 464 + 0.166666667 * p;
    else if (e <= 229) target = 466;
    else if (e <= 574) target = 466 + 0.144927537 * (p - 46);
    else if (e <= 769) target = 475 - 0.333333334 * (p - 115);
    else if (e <= 959) target = 462 - 0.105263158 * (p - 154);
    else if (e <= 1104) target = 457 - 0.379310345 * (p - 192);
    const float single = static_cast<float>(target);
    sprite->moveDV = (290 - p) - sprite->cur.pos.v;
    // Truncation toward zero holds the marker still until it is a whole pixel off its course.
    sprite->moveDH = s16(static_cast<Int>(std::trunc(single - static_cast<float>(sprite->cur.pos.h))));
}

void NewBanks(const SpriteWorld& world)
{
    world->drawBackground = DrawRiver;
    // The starting intervals of 1 and 5 last only until SlowBank runs and sets both to 5.
    for (auto [id, frames, interval, h] : {std::tuple{kLeftBankId, sLeftBank, Int{1}, Int{7}},
                                          std::tuple{kRightBankId, sRightBank, Int{5}, Int{327}}}) {
        Sprite s = SWAddSprite(world);
        s->id = id;
        s->frames = frames;
        s->cur.mode = srcCopy;
        s->moveProc = SlowBank;
        s->moveInterval = 0;
        setFrames(s, 0, kRaftFrameCount - 1);
        s->frameInterval = interval;
        place(s, h, 9);
    }
    // The river's surface, shaped to the banks and laid over them, comes down two pixels a step as the rocks
    // do, so a rock sits still in the water; the banks' own water would come down only every fifth step.
    Sprite water = std::make_shared<SpriteRec>();
    water->id = kWaterId;
    water->frames = sWater;
    water->masks = sWaterMasks;
    water->cur.mode = -1;
    setFrames(water, 0, kRaftFrameCount - 1);
    water->frameInterval = 1;
    Int n = 0;
    // Counts the sprites ahead of the left bank, so the water goes in just before it in the list.
    for (Sprite at = world->first; at && at->id != kLeftBankId; at = at->next) ++n;
    SWInsertSprite(world, water, n);
    place(water, kWaterH, kWaterV);
}

void SlowBank(const Sprite& sprite) { sprite->frameInterval = 5; }

// The sprite world's background procedure. Both paths leave the pen black, and the full painting
// happens only when sRaftRepaint asks for it.
void DrawRiver(const Rect&)
{
    if (sRaftRepaint) {
        FillRect(Rect{9, 88, 36, 327}, qd.white);
        FillRect(Rect{36, 9, 313, 414}, qd.gray);
        PenPat(qd.white);
        MoveTo(415, 9);
        LineTo(415, 313);
        PenPat(qd.black);
        MoveTo(414, 9);
        LineTo(414, 313);
        sRaftRepaint = false;
        return;
    }
    FillRect(Rect{36, 9, 313, 414}, qd.gray);
    PenPat(qd.black);
}

// Puts a rock at the top of the water in the first free slot, and does nothing when all are taken.
// One number, x, sets both its start and its drift, so rocks right of the middle move right and
// the others left: a draw of 2 gives x = 9, a start at 207 and a drift of about 0.16.
void NewRock()
{
    Int slot = 0;
    while (slot < kRaftRockSlots && sRockUsed[static_cast<std::size_t>(slot)]) ++slot;
    if (slot == kRaftRockSlots) return;
    sRockUsed[static_cast<std::size_t>(slot)] = true;
    sRocks += 1;
    Sprite s = std::make_shared<SpriteRec>();
    s->frames = sRaftFrames;
    s->masks = sRaftMasks;
    s->cur.mode = -1;
    s->id = kFirstRockId - slot;
    Int x = 23 - 7 * RandomN(8);
    // Successive rocks must be 15 or more apart in x, which comes in steps of 7, so their draws
    // differ by at least three.
    if (sLastRockX == kNoRockYet) sLastRockX = x;
    while (std::abs(x - sLastRockX) < 15) x = 23 - 7 * RandomN(8);
    sLastRockX = x;
    const std::size_t i = static_cast<std::size_t>(slot);
    sRockDrift[i] = static_cast<float>(x * 0.0178);
    sRockH[i] = 2 * x + 189;
    sRockV[i] = 39;
    sRockFrac[i] = 0;
    s->moveProc = MoveRock;
    setFrames(s, 10, 10);
    s->moveInterval = 1;
    s->moveDH = s->moveDV = 0;
    s->frameInterval = 0;
    Int n = 0;
    for (Sprite at = sRaftWorld->first; at && at->id != kRaftId; at = at->next) ++n;
    SWInsertSprite(sRaftWorld, s, n);
    place(s, sRockH[i], sRockV[i]);
}

// The hit test comes first, and a rock that hits is freed without moving further.
void MoveRock(const Sprite& sprite)
{
    const std::size_t slot = static_cast<std::size_t>(std::clamp<Int>(kFirstRockId - sprite->id, 0, kRaftRockSlots - 1));
    if (RockHits(sprite)) {
        // The crash frees the rock's slot, once.
        crash(sprite);
        return;
    }
    sRockV[slot] = sprite->cur.pos.v;
    // Sideways movement builds up in fractions and is paid out two pixels at a time. A drift of
    // 0.16 adds 0.32 a step, so the rock shifts on the seventh step and carries about 0.24 over.
    sRockFrac[slot] = static_cast<float>(static_cast<double>(sRockFrac[slot]) + 2.0 * static_cast<double>(sRockDrift[slot]));
    sprite->frameInterval = 0;
    sprite->moveDH = 0;
    sprite->moveDV = 2;
    if (sRockDrift[slot] < 0 && sRockFrac[slot] < -2) {
        sprite->moveDH = -2;
        sRockFrac[slot] += 2;
    } else if (sRockDrift[slot] > 0 && sRockFrac[slot] > 2) {
        sprite->moveDH = 2;
        sRockFrac[slot] -= 2;
    }
    const Int v = sRockV[slot];
    if (v >= 314) {
        sprite->cur.visible = false;
        sprite->changed = true;
        freeRock(sprite);
        return;
    }
    // The frame goes from 10 down to 5 as the rock nears the raft: 10 until 63, 8 at 64 and 5 from
    // 99 on.
    const Int frame = v < 64 ? 10 : std::max<Int>(5, 10 - (v - 39) / 12);
    if (frame != sprite->curFrame) {
        sprite->firstFrame = sprite->lastFrame = frame;
        SpriteSetFrame(sprite, frame);
    }
}

// Rough bounds rule out distant rocks, then the rock's narrow top and wide base are tested against
// the raft's four bands. With the raft straight at 160 and a rock at 201 across, 181 down passes
// the rough test but touches nothing; at 189 the base meets the second band.
Boolean RockHits(const Sprite& rock)
{
    const Int v = rock->cur.pos.v, h = rock->cur.pos.h;
    if (!(v + 5 < 255 && v + 31 > 209 && sRaftH <= h + 64 && h + 1 <= sRaftH + 60)) return false;
    const Rect upper{v + 5, h + 21, v + 21, h + 49};
    const Rect lower{v + 21, h + 1, v + 31, h + 64};
    const auto& edges = kRaftEdge[static_cast<std::size_t>(std::clamp<Int>(sSteer + 1, 0, 2))];
    for (std::size_t b = 0; b < kRaftBand.size(); ++b) {
        const Rect band{kRaftBand[b][0], sRaftH + edges[b][0], kRaftBand[b][1], sRaftH + edges[b][1]};
        Rect hit;
        if (SectRect(band, upper, hit) || SectRect(band, lower, hit)) return true;
    }
    return false;
}

// MARK: The losses

void LoseSupplies3(Int pct) { RollSupplyLosses(gRaftWagon, gRaftLoss, pct); }

void LoseOxen2(Int pct) { RollOxenLosses(gRaftWagon, gRaftWagon.supply[kSupplyOxen], gRaftLoss, pct); }

// Carries the drownings just rolled into the raft's wagon. The head count falls here, and at 0 the
// next step ends the run.
void Drown2(Int pct)
{
    RollDrownings(gRaftWagon, gRaftLoss, pct);
    for (std::size_t i = 0; i < kPersons; ++i) {
        if (gRaftLoss.people[i] == 0) continue;
        gRaftWagon.illness[i] = kIllnessDead;
        gRaftDrowned[i] = true;
        gRaftWagon.people -= 1;
    }
}

// Reads gRaftLoss, so it describes the latest crash until FinishRaft overwrites the packet.
std::vector<Bytes> RaftLossLines()
{
    std::vector<Bytes> lines = SupplyLossLines(gRaftLoss);
    // The text carries its own leading space, as the crossing's list shows it.
    const Bytes drowned = IndString(kCrossTexts, 8);
    // Person 0 is the player, whose name is in the game state; person i is family member i - 1.
    if (gRaftLoss.people[0] != 0) lines.push_back(JoinStrings(gState->names[static_cast<std::size_t>(gMySlot & 31)], drowned));
    for (std::size_t i = 1; i < kPersons; ++i)
        if (gRaftLoss.people[i] != 0) lines.push_back(JoinStrings(gRaftWagon.family[i - 1], drowned));
    return lines;
}

void DrawRaftLosses()
{
    GrafPort& port = *thePort;
    // The port's text settings are shared with other drawing, so they are kept here and put back
    // at the end.
    const Int font = port.txFont, face = port.txFace, mode = port.txMode, size = port.txSize;
    TextMode(srcCopy);
    TextFont(kTextFont);
    TextFace(bold);
    TextSize(12);
    // Above the raft, which stays in sight through the pause.
    Rect box = kLossBox;
    FillRect(box, qd.white);
    PenSize(1, 1);
    FrameRect(box);
    InsetRect(box, 3, 3);
    PenSize(2, 2);
    FrameRect(box);
    InsetRect(box, 3, 3);
    PenSize(1, 1);
    FontInfo info;
    GetFontInfo(info);
    const Int line = info.ascent + info.descent + info.leading;
    const Int x0 = box.left + 10, y0 = box.top + 10 + line;
    auto drawAt = [](Int h, Int v, const Bytes& s) {
        MoveTo(h, v);
        DrawString(s);
    };
    const bool anySupply = std::any_of(gRaftLoss.supply.begin(), gRaftLoss.supply.end(), [](Int a) { return a != 0; });
    const bool anyPerson = std::any_of(gRaftLoss.people.begin(), gRaftLoss.people.end(), [](Int a) { return a != 0; });
    if (!anySupply && !anyPerson) {
        drawAt(x0, y0, IndString(kCrossTexts, 5));
        drawAt(x0, y0 + line, IndString(kCrossTexts, 6));
    } else {
        drawAt(x0, y0, IndString(kCrossTexts, 7));
        const Int first = y0 + line;
        Int h = box.left + 30, v = first;
        auto lineOf = [&](const Bytes& s) {
            drawAt(h, v, s);
            v += line;
            // Starts a second column once the next baseline would fall below the inner box, whose
            // bottom is 198. With 16-pixel lines the first column holds seven, at 102 to 198.
            if (v > box.bottom) {
                h += 200;
                v = first;
            }
        };
        for (const Bytes& s : RaftLossLines()) lineOf(s);
        if (anyPerson) PlaySound(kSndMourning);
    }
    TextFont(font);
    TextFace(face);
    TextMode(mode);
    TextSize(size);
}

// MARK: The end

void FinishRaft()
{
    SilenceSound();
    setQuit(true);
    gRaftLoss.command = kCommandRaftLosses;
    gRaftLoss.slot = gMySlot;
    gRaftLoss.people.fill(0);
    const Wagon& mine = myWagon();
    // The difference covers all crashes together: 300 in the real wagon against 220 on the raft
    // reports 80.
    for (std::size_t k = 0; k < kSupplyCount; ++k) gRaftLoss.supply[k] = s16(mine.supply[k] - gRaftWagon.supply[k]);
    for (std::size_t i = 0; i < kPersons; ++i)
        if (gRaftDrowned[i]) gRaftLoss.people[i] = 1;
    if (gRaftWagon.people == 0) {
        // The scene stays, still, until the game-over screen opens in its place: closed now, it would
        // uncover the travel screen, whose status column draws the drowning before that screen comes.
        sendRaftLoss();
    } else {
        OpenPanel(ArrivingPanel);
    }
}

Int ArrivingPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            // The text must be set before the items load, hence in the first open message.
            ParamText(IndString(kArrivingTexts, gState->wagons == 1 ? 1 : 2));
            view->style = gDefaultStyle;
            view->style.just = 1;
        } else {
            AddTimer(view, 60);
            sRaftSent = false;
        }
        return PanelLayout(3, kRaftRect, kArrivingDITL);
    case kMsgTimer:
        // The first timer message only sends the losses; later ones wait until no wagon is counted
        // as rafting. The flag keeps the packet from going out twice.
        if (!sRaftSent) {
            sendRaftLoss();
            sRaftSent = true;
            return 1;
        }
        if (CountAilments(*gState, -1, 0, kWagonRafting) != 0) return 1;
        RemoveTimer(view);
        // Every player's panel stops here, but the leader alone announces the end of the trail and
        // changes the mode.
        if (gMyID == gState->leader) {
            SendSystemMessage(kBroadcast, kMsgTrailEnd, 0, 0);
            gTrain->mode = kModeOver;
        }
        ClipRect(Rect{0, 0, 0, 0});
        return 1;
    default: return 1;
    }
}

// MARK: Tests

RaftRun RaftRunForTesting()
{
    return RaftRun{sRaftWorld, sRiverLeft, sSteer, sRaftH, sRaftWidth, sCrashPause, sRocks, sMaxRocks, sRockWait, sLastRockX, sRockUsed};
}

// Sets the counters alone: the sprites and the used slots stay as they are, so sRocks may differ
// from the slots in use.
void SetRaftForTesting(Int raftH, Int steer, Int rocks, Int maxRocks, Int rockWait, Int riverLeft)
{
    sRaftH = raftH;
    sSteer = steer;
    sRocks = rocks;
    sMaxRocks = maxRocks;
    sRockWait = rockWait;
    sRiverLeft = riverLeft;
}

void RaftResetForTesting()
{
    gRaftWagon = Wagon{};
    gRaftLoss = LossPacket{};
    gRaftDrowned.fill(false);
    // The world is disposed of while the pointer to it is still held.
    if (sRaftWorld) SWDispose(sRaftWorld);
    sRaftWorld = nullptr;
    sRaftImages = sBankImages = sMirrorImages = sWaterImages = nullptr;
    sRaftFrames = sRightBank = sLeftBank = sWater = sWaterMasks = sRaftMasks = nullptr;
    sRiverLeft = sRaftNext = sSteer = sRaftH = sRaftWidth = sCrashPause = 0;
    sRocks = sMaxRocks = sRockWait = 0;
    sLastRockX = kNoRockYet;
    sRockUsed.fill(false);
    sRockH.fill(0);
    sRockV.fill(0);
    sRockDrift.fill(0);
    sRockFrac.fill(0);
    sRaftRepaint = sRaftSent = false;
}
