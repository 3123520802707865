// River crossings: the choice, the odds, the losses, the animated crossing and its result.
#include "Game/River.h"

#include "Game/Commands.h"
#include "Game/Images.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Sprites.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <cstdint>

// Runs a river crossing from the choice of a way over to the report of its losses. Once a choice
// is accepted, ChooseCrossing sends any fee and fixes the outcome at once, so the animation only
// plays a result already known. A solo wagon goes straight to the scene; a wagon in a train waits
// in CrossWaitPanel first, whose close opens the same scene. When the scene's last sprite is gone
// the result panel opens, rolls the losses if there are any, and sends them to the leader as it
// closes. The g and s variables carry this state between panels, so the method must be set before
// the decision, and the decision made before the scene or the losses.
Boolean gCrossing = false;
Int gCrossWagons = 0;
Int gCrossMethod = 0;
Int gCrossOutcome = 0;
Int gCrossResult = 0;
LossPacket gCrossLoss;
Boolean gCrossLossShown = false;
Int gCrossWait = 0;
Int gCrossWait2 = 0;

namespace {

constexpr Int kRiverRect = 12;

// These number the strings of kCrossTexts, except kPartyGoneText, which CrossingLossLines reads
// from the wagon news list.
constexpr Int kSafeText = 1;
constexpr Int kMishapText = 2;
constexpr Int kTooDeepText = 3;
constexpr Int kCaptionText = 4;
constexpr Int kNothingLostText = 5;
constexpr Int kNothingLostText2 = 6;
constexpr Int kLostHeading = 7;
// The losses panel's heading: the river took something, or the upset cost nothing.
constexpr Int kBadCrossingHeading = 9;
constexpr Int kCloseCallHeading = 10;
constexpr Int kDrownedText = 8;
constexpr Int kPartyGoneText = 25;

constexpr Int kCrossFrameCount = 18;
// The river's surface (1, 2) is drawn in front of the wagon, so it is masked too.
constexpr std::array<Int, 5> kMaskedFrames{1, 2, 7, 9, 12};

// Ticks are sixtieths of a second: a scene step takes at least 3, the result stays 180 (three
// seconds), and a wagon whose choice is not registered waits 300 (five seconds).
constexpr Int kStepTicks = 3;
constexpr Int kResultTicks = 180;
constexpr Int kWaitTicks = 300;

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536 while small values pass
// unchanged.
Int s16(Int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

Wagon& myWagon() { return SlotWagon(*gState, gMySlot); }

// The river panels cover the travel screen's middle for a solo wagon; a train's sit above it.
Int riverLayout(Int ditl) { return PanelLayout(gCrossWagons == 1 ? 1 : 3, kRiverRect, ditl); }

// A choice was made since the river panel last opened, so its close is the crossing's start.
Boolean sChosen = false;

// The ferry is not offered at landmarks 1 and 11, the guide only at 11.
void disableMissingWays(const View& panel)
{
    const Int lm = gState->landmark;
    if (lm == 1 || lm == 11)
        if (const View item = GetItem(panel, kCrossFerry)) DisableView(item);
    if (lm != 11)
        if (const View item = GetItem(panel, kCrossGuide)) DisableView(item);
}

Bytes decimal(Int v)
{
    Bytes s;
    NumToString(v, s);
    return s;
}


void drawAt(Int h, Int v, const Bytes& s)
{
    MoveTo(h, v);
    DrawString(s);
}

// MARK: The scene's world

SpriteWorld sCrossWorld;
ImageList sCrossImages;
BitMaps sCrossFrames2;
BitMaps sCrossMasks;
// While this is false the scene's timer and update messages do nothing. The timer clears it when
// the scene ends, so the result panel is opened once.
Boolean sCrossShowing = false;
// Steps taken by the timer, counted so that a rebuilt scene can be played forward to the same
// place.
Int sCrossFrames = 0;
// The tick before which the timer takes no further step.
Int sCrossNext = 0;

Rect sCountRect1{};
Rect sCountRect2{};
Int sCrossed = 0;
Int sWaiting = 0;
Int sOldCrossed = 0;
Int sOldWaiting = 0;
// The leader when the wait began; a different leader later ends the wait.
Int sLeader = 0;
Int sWaitUntil = 0;

// The water at the ford riffles at the pace of the river's current, so that a strong one shows before it
// upsets the wagon; it leaves with the rest of the scene, in the step after the wagon is across.
constexpr Int kFordWaterRecord = 2;
// The currents at which the ferry's odds worsen.
constexpr Int kBriskCurrent = 6;
constexpr Int kStrongCurrent = 11;
constexpr Int kArrivedFlag = 9;
Int sRiffle = 0;

// The water sprite's scriptProc, called as the world is animated. It swaps frames 1 and 2 every
// `pace` calls and marks the sprite dead once the world's flag reads arrived; without that the
// world would never empty and the crossing would not end.
Boolean riffle(Int, const Sprite& s, Boolean)
{
    if (sCrossWorld->scriptFlag == kArrivedFlag) {
        s->dead = true;
        return false;
    }
    // A base of 0 counts only at landmarks without a base of their own. There a rain of 650 gives
    // a current of 6 and a swap every 4 steps, which at 3 ticks a step is every 12 ticks or more.
    const Int current = Current(0);
    const Int pace = current >= kStrongCurrent ? 2 : current >= kBriskCurrent ? 4 : 7;
    if (++sRiffle >= pace) {
        sRiffle = 0;
        SpriteSetFrame(s, s->curFrame == 1 ? 2 : 1);
    }
    return true;
}

// Adds one sprite to the scene, driven by the given script record. The shared frames must be
// loaded, and the masks made, before this is called. Returns null when the record is missing, so a
// caller that uses the sprite has to check it.
Sprite addScriptSprite(const Handle& scripts, Int record, Boolean masked)
{
    // A sprite without a script would never end, and the crossing with it; a missing record shows nothing.
    SpriteScript script = ScriptRecord(scripts, record);
    if (!script) return nullptr;
    Sprite s = SWAddSprite(sCrossWorld);
    s->frames = sCrossFrames2;
    if (masked) s->masks = sCrossMasks;
    s->cur.mode = masked ? -1 : srcCopy;
    s->firstFrame = 0;
    s->lastFrame = kCrossFrameCount - 1;
    s->curFrame = 0;
    s->cur.image = (*sCrossFrames2)[0];
    if (masked) s->cur.mask = (*sCrossMasks)[0];
    s->cur.pos = Point{0, 0};
    s->cur.src = s->cur.image.bounds;
    s->cur.dst = s->cur.src;
    // Old and current start equal, so the first step has a valid previous place to work from.
    s->old = s->cur;
    s->script = script;
    return s;
}

// Builds the whole scene: timer, frames, masks, world, then sprites. It runs when the item opens
// and again when an update asks for a rebuild, so it starts every piece afresh rather than relying
// on what an earlier scene left.
void openCrossingItem(const View& view)
{
    // The script offset for the way across: float 0, ferry 1, ford 2. A guided crossing has
    // already become a ford or a float in DecideCrossing. A safe ford thus plays record 7 + 2 = 9,
    // an upset one 10 + 2 = 12.
    const Int m = gCrossMethod == kCrossFord ? 2 : gCrossMethod == kCrossFloat ? 0 : 1;
    // Building the world's port and masks leaves another port current; the panel's open goes on drawing.
    const GrafPtr shown = thePort;
    AddTimer(view, 0);
    sCrossFrames2 = std::make_shared<BitMapsRec>(kCrossFrameCount);
    sCrossMasks = std::make_shared<BitMapsRec>(kCrossFrameCount);
    sCrossImages = ImageListRec::make(kCrossImages, kCrossImages + kColorOffset, 0, kCrossFrameCount, std::min<Int>(gScreenDepth, 8));
    LoadAllFrames(sCrossImages);
    // Bounded by both counts, so an image list that comes up short leaves the remaining frames
    // unset instead of reading past its end.
    for (Int i = 0; i < kCrossFrameCount && i < static_cast<Int>(sCrossImages->frames.size()); ++i)
        sCrossFrames2->set(i, sCrossImages->frames[static_cast<std::size_t>(i)]);
    if (!sCrossWorld) sCrossWorld = SpriteWorld(SpriteWorldRec::make());
    // The world object is kept between crossings, so sprites and port from an earlier scene are
    // dropped before new ones are added.
    SWDispose(sCrossWorld);
    sCrossWorld->bounds = view->r;
    // An arrived flag left from an earlier crossing would make riffle kill the water on the first
    // step.
    sCrossWorld->scriptFlag = 0;
    SWOpenPort(sCrossWorld);
    sCrossShowing = true;
    for (Int f : kMaskedFrames) MakeMask(sCrossFrames2, f, sCrossMasks);

    const Handle scripts = GetResource(os("Scpt"), kCrossScripts);
    // The river's surface stands in front of the wagon and behind what the river carries off, so the
    // wheels go under and the goods float on it.
    Sprite water;
    if (gCrossOutcome != kCrossSafe) {
        // Sprites are added from front to back: the goods, the water, the wagon, and record 0 last
        // as the backdrop. Changing the order changes what hides what.
        for (Int record : {3, 4, 5, 6}) addScriptSprite(scripts, record, false);
        water = addScriptSprite(scripts, kFordWaterRecord, true);
        addScriptSprite(scripts, 10 + m, true);
    } else {
        water = addScriptSprite(scripts, kFordWaterRecord, true);
        addScriptSprite(scripts, 7 + m, true);
        addScriptSprite(scripts, 1, false);
    }
    addScriptSprite(scripts, 0, false);
    if (water) water->scriptProc = riffle;
    sRiffle = 0;
    SWAnimate(sCrossWorld, std::nullopt, true, false);
    // The step just taken belongs to the setup and is not counted, since a rebuild repeats it by
    // itself.
    sCrossFrames = 0;
    SetPort(shown);
}

// Undoes openCrossingItem and lifts the block on the journey items that ChooseCrossing set. The
// world and image list objects stay, emptied, for the next scene.
void closeCrossingItem(const View& view)
{
    if (sCrossWorld) SWDispose(sCrossWorld);
    if (sCrossImages) sCrossImages->frames.clear();
    for (Int f : kMaskedFrames) DisposeBitMaps(sCrossMasks, f, 1);
    RemoveTimer(view);
    EnableJourneyItems(true);
}

} // namespace

// MARK: The river panel and its refusals

Int RiverPanel(View view, Msg& msg)
{
    // Open comes twice: first without view data, when the style and the texts are set, then with
    // data, when the items exist and can be disabled.
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            gCrossing = true;
            sChosen = false;
            gCrossWagons = gState->wagons;
            view->style = gListStyle;
            const Int depth = gState->riverDepth;
            // Depth is held in half-feet: 5 shows as 2.5 and 6 as 3.0.
            Bytes feet = decimal(depth / 2);
            feet = JoinStrings(feet, pstr(depth % 2 != 0 ? ".5" : ".0"));
            ParamText(decimal(gState->riverWidth), feet);
            return riverLayout(kRiverDITL);
        }
        disableMissingWays(view);
        return riverLayout(kRiverDITL);
    case kMsgClick: {
        const Int item = msg.param & 0xFFFF;
        const Wagon& w = myWagon();
        const Int depth = gState->riverDepth;
        switch (item) {
        case kCrossFloat:
            // Floating needs at least 3 half-feet of water.
            if (depth > 2) ChooseCrossing(kCrossFloat);
            else OpenPanel(TooShallowPanel);
            break;
        case kCrossFerry:
            // The ferry needs at least 5 half-feet and the full fee, 500 cents. Depth is tested
            // first, so in shallow water a poor party is told that no ferry is needed, not that it
            // lacks money.
            if (depth >= 5 && w.money > kFerryFee - 1) ChooseCrossing(kCrossFerry);
            else OpenPanel(depth < 5 ? NoFerryNeededPanel : NoFerryMoneyPanel);
            break;
        case kCrossGuide:
            if (w.supply[kSupplyClothing] >= kGuideFee) ChooseCrossing(kCrossGuide);
            else OpenPanel(NoClothesPanel);
            break;
        case 5: OpenPanel(RiverInfoPanel); break;
        // The ford comes here: it has no condition and is accepted at any depth, even where
        // DecideCrossing is certain to swamp the wagon.
        default: ChooseCrossing(item); break;
        }
        return 1;
    }
    case kMsgClose:
        // Leaving the river by any other button is no crossing: deaths must not stay held back.
        if (!sChosen) gCrossing = false;
        return 1;
    default: return 1;
    }
}

// The keys are set only once the panel has its items, and cleared at close so that they do not
// outlive it. A click on any item leads back to the river panel.
Int RiverMessage(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) {
            gKeyPanel = view;
            gOutlineItem = 1;
            gReturnItem = 1;
            gCancelItem = 0;
        }
        return 1;
    case kMsgClick: OpenPanel(RiverPanel); return 1;
    case kMsgClose: ClearKeys(); return 1;
    default: return 1;
    }
}

namespace {

// RiverMessage answers 1 to everything, so its result is dropped and the layout is returned in its
// place at open.
Int secondaryPanel(View view, Msg& msg, Int ditl)
{
    RiverMessage(view, msg);
    return msg.what == kMsgOpen ? riverLayout(ditl) : 1;
}

} // namespace

Int TooShallowPanel(View view, Msg& msg) { return secondaryPanel(view, msg, kTooShallowDITL); }
Int NoFerryNeededPanel(View view, Msg& msg) { return secondaryPanel(view, msg, kNoFerryNeededDITL); }
Int NoFerryMoneyPanel(View view, Msg& msg) { return secondaryPanel(view, msg, kNoFerryMoneyDITL); }
Int NoClothesPanel(View view, Msg& msg) { return secondaryPanel(view, msg, kNoClothesDITL); }

Int RiverInfoPanel(View view, Msg& msg)
{
    if (msg.what == kMsgOpen) {
        if (!view->data.has_value()) view->style = gInfoStyle;
        else disableMissingWays(view);
    }
    return secondaryPanel(view, msg, kRiverInfoDITL);
}

// MARK: The choice and its odds

void ChooseCrossing(Int method)
{
    EnableJourneyItems(false);

    ByteWriter news = newsHeader(gState->wagons == 1 ? kNewsAction : kNewsTrainAction);
    news.u8(kActionCrossing);
    // Method and slot share one byte, the method in the upper three bits: the ferry (3) from slot
    // 4 gives 2 * 32 + 4 = 68. The slot must stay below 32 or it would spill into the method.
    news.u8((method - 1) * 32 + gMySlot);
    news.pad(22);
    QueuePackets(kPacketNews, kBroadcast, news.bytes, 22, 0);

    Int base = 0;
    // A fee is sent to the leader as a goods command with negative amounts; the wagon is not
    // changed here. The fields are written in a fixed order: command, slot, one 16-bit amount per
    // supply, then 32-bit money.
    if (method == kCrossFerry || method == kCrossGuide) {
        ByteWriter fee;
        fee.u8(kCommandGoods);
        fee.u8(gMySlot);
        for (Int k = 0; k < kSupplyCount; ++k) fee.u16(method == kCrossGuide && k == kSupplyClothing ? -kGuideFee : 0);
        fee.u32(method == kCrossFerry ? -kFerryFee : 0);
        QueuePackets(kPacketCommand, gState->leader, fee.bytes, 20, 0);
        // Added to the rain before the division by 100, so it matters only near a step and only at
        // landmarks without their own base: rain 593 + 7 gives a current of 6 where 593 alone
        // gives 5.
        base = 7;
    }
    // DecideCrossing reads this and may replace it, so it is set first and `method` is not used
    // for the decision.
    gCrossMethod = method;
    DecideCrossing(base);
    // The rolls write only what is lost, and the oxen roll adds to what is there, so an earlier
    // crossing's losses would otherwise be reported again.
    gCrossLoss.supply.fill(0);
    gCrossLoss.people.fill(0);

    // Set before the river panel closes, since its close handler would otherwise take this for
    // leaving the river and clear gCrossing.
    sChosen = true;
    if (gCrossWagons != 1) {
        SendCommand(kCommandMethodChosen, 0, 0);
        ClosePanel(RiverPanel);
        OpenPanel(CrossWaitPanel);
    } else {
        ClosePanel(RiverPanel);
        OpenPanel(CrossingPanel);
        OpenPanel(CrossingTextPanel);
    }
}

// Rain is read as an unsigned 16-bit value, added to the base and divided by 100, dropping the
// remainder: at landmark 0 a rain of 450 gives (450 + 300) / 100 = 7.
Int Current(Int base)
{
    // The table names landmark 9, not the river at 11, which takes the caller's base.
    switch (gState->landmark) {
    case 0: base = 300; break;
    case 1: base = 200; break;
    case 8: base = 500; break;
    case 9: base = 700; break;
    default: break;
    }
    const Int r = gState->rain & 0xFFFF;
    return s16((r + base) / 100);
}

// Starts from a safe crossing and changes it only where a case below applies. Outcome and result
// are set apart because a mishap or a ford at depth 5 plays the safe animation but gets its own
// text. Of the results, only swamped and accident go on to cost anything.
void DecideCrossing(Int base)
{
    const Int c = Current(base);
    const Int d = gState->riverDepth;
    const Int lm = gState->landmark;
    const bool rough = lm == 8 || lm == 11;
    gCrossOutcome = kCrossSafe;
    gCrossResult = kCrossSafe;
    auto accident = [] {
        gCrossOutcome = kCrossAccident;
        gCrossResult = kCrossAccident;
    };
    switch (gCrossMethod) {
    case kCrossFord:
        // From 6 half-feet up a ford swamps without a roll. At exactly 5 only the result changes.
        if (d >= 6) {
            gCrossOutcome = kCrossSwamped;
            gCrossResult = kCrossSwamped;
        } else if (d == 5) {
            gCrossResult = kCrossTooDeep;
        } else if (lm == 1) {
            if (RandomN(100) < 40) gCrossResult = kCrossMishap;
        } else if (rough) {
            if (RandomN(100) < 16) accident();
        }
        break;
    case kCrossFloat:
        // Five percent for each unit of current: a current of 4 gives 20 percent, and one of 20 or
        // more makes the accident certain. Below 5 half-feet floating is never upset.
        if (d >= 5 && RandomN(100) < 5 * c) accident();
        break;
    case kCrossFerry:
        // In water under 5 half-feet the ferry stays safe whatever the current.
        if (d < 5) break;
        if (c >= kStrongCurrent) {
            if (RandomN(100) < 10) accident();
        } else if (c >= kBriskCurrent) {
            if (RandomN(100) < 5) accident();
        }
        break;
    // The guide fords below 5 half-feet and floats from there up, so a guided wagon is never
    // swamped. The risks are a fifth of the unguided ones: 8 percent against 40, 3.2 against 16,
    // and c against 5 * c when floating. The method is rewritten because the scene and the losses
    // are chosen by it.
    case kCrossGuide:
        if (d >= 5) {
            gCrossMethod = kCrossFloat;
            if (RandomN(100) < c) accident();
        } else {
            gCrossMethod = kCrossFord;
            if (lm == 1) {
                if (RandomN(100) < 8) gCrossResult = kCrossMishap;
            } else if (rough) {
                if (RandomN(1000) < 32) accident();
            }
        }
        break;
    default: break;
    }
}

// MARK: The losses

void ComputeCrossingLosses()
{
    const Int d = gState->riverDepth;
    // Uses the method as DecideCrossing left it, so a guided accident costs what a ford or a float
    // would. Each call takes a percentage for its own rolls, and all of them add to gCrossLoss.
    switch (gCrossMethod) {
    case kCrossFerry:
        LoseSupplies2(80);
        LoseOxen(50);
        Drown(20);
        break;
    case kCrossFloat:
        LoseSupplies2((Current(d) + 10) / 4);
        // No one drowns from a float below 7 half-feet; at 7 the chance is (28 - 24) / 3 = 1
        // percent and at 12 it is 8.
        if (d >= 7) Drown((4 * d - 24) / 3);
        break;
    case kCrossFord:
        if (d < 5) {
            // A shallow ford risks goods only, at 10 to 39 percent for each kind.
            LoseSupplies2(RandomN(30) + 10);
        } else {
            // The chances climb with depth: at 6 half-feet 30 percent for each kind of goods, 20
            // for each yoke and 5 for each person.
            LoseSupplies2(5 * d);
            LoseOxen(5 * (d - 2));
            if (d != 5) Drown(5 * (d - 5));
        }
        break;
    default: break;
    }
}

// Each kind held gets its own roll, then a random amount. The + 1 lets the whole stock go; the
// amount can also come out as 0, so a hit does not always cost something.
void RollSupplyLosses(const Wagon& w, LossPacket& loss, Int pct)
{
    for (Int k = kSupplyClothing; k <= kSupplyFood; ++k) {
        const Int amount = w.supply[static_cast<std::size_t>(k)];
        if (amount == 0) continue;
        if (RandomN(100) < pct) loss.supply[static_cast<std::size_t>(k)] = RandomN(amount + 1);
    }
}

void RollOxenLosses(const Wagon& w, Int oxen, LossPacket& loss, Int pct)
{
    // Counts lost yokes in the report's own field, then doubles them into oxen. The field must be
    // 0 on entry, or its old value is doubled too. With 5 oxen there are 3 trials; if all hit, 6
    // is cut back to the 5 the wagon has.
    Int& lost = loss.supply[kSupplyOxen];
    if (oxen > 0)
        for (Int yoke = 0; yoke < (oxen + 1) / 2; ++yoke)
            if (RandomN(100) < pct) lost += 1;
    lost = s16(2 * lost);
    if (w.supply[kSupplyOxen] < lost) lost = w.supply[kSupplyOxen];
}

void RollDrownings(const Wagon& w, LossPacket& loss, Int pct)
{
    Int alive = w.people;
    // The bound is the party's size at the start, not the living count, because the dead keep
    // their places and are skipped by their illness. `alive` starts from the living and drops with
    // each drowning, so the last test sees this roll's own deaths.
    const Int last = std::min<Int>(w.startPeople - 1, kFamilySize);
    for (Int i = 1; i <= last; ++i) {
        if (w.illness[static_cast<std::size_t>(i)] == kIllnessDead) continue;
        if (RandomN(100) < pct) {
            loss.people[static_cast<std::size_t>(i)] = 1;
            alive -= 1;
        }
    }
    // The party's first member goes under only when nobody else is left.
    if (alive == 1 && w.illness[0] != kIllnessDead && RandomN(100) < pct) loss.people[0] = 1;
}

void LoseSupplies2(Int pct) { RollSupplyLosses(myWagon(), gCrossLoss, pct); }

// The mask makes the stored count unsigned before it sets the number of trials.
void LoseOxen(Int pct) { RollOxenLosses(myWagon(), myWagon().supply[kSupplyOxen] & 0xFFFF, gCrossLoss, pct); }

void Drown(Int pct) { RollDrownings(myWagon(), gCrossLoss, pct); }

// MARK: The scene

Int CrossingPanel(View view, Msg& msg)
{
    if (msg.what != kMsgOpen) return 0;
    if (view->data.has_value()) {
        // Sent on the open that has view data, so the command goes out once for each panel.
        SendCommand(kCommandCrossed, 0, 0);
        InstallUserItem(view, 1, CrossingItem);
    }
    return PanelLayout(3, 4, kCrossingDITL);
}

Int CrossingTextPanel(View view, Msg& msg)
{
    if (msg.what == kMsgOpen) {
        if (!view->data.has_value()) ParamText(IndString(kCrossTexts, kCaptionText));
        else SetItemJust(view, 1, 1);
    }
    return PanelLayout(3, 5, kLandmarkNameDITL);
}

Int CrossingItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        // The item opens when the panel's items are all in place, not while it is being installed.
        if (view->data.has_value()) openCrossingItem(view);
        return 1;
    case kMsgTimer:
        // An empty world means every script has ended. The panels close and the result opens in
        // this pass, and clearing sCrossShowing keeps a later timer message from doing it again.
        if (!sCrossShowing) return 1;
        if (!sCrossWorld->first) {
            ClosePanel(CrossingPanel);
            ClosePanel(CrossingTextPanel);
            sCrossShowing = false;
            OpenPanel(CrossingResultPanel);
            return 1;
        }
        // A covering panel pauses the crossing where it stands.
        if (view->disabled != 0 || TickCount() < sCrossNext) return 1;
        // Counted from now, not from the last due time, so a scene that was covered for a while
        // goes on at its normal pace instead of rushing to catch up.
        sCrossNext = TickCount() + kStepTicks;
        SWAnimate(sCrossWorld, std::nullopt, true, true);
        sCrossFrames += 1;
        return 1;
    case kMsgUpdate:
        if (!sCrossShowing) return 1;
        // A nonzero low word asks for a rebuild. The new scene starts at step 0, so the saved
        // count is put back and that many steps are replayed. Riffle's counter also restarts,
        // which brings the water back to the same frame.
        if ((msg.param & 0xFFFF) != 0) {
            const Int frames = sCrossFrames;
            closeCrossingItem(view);
            openCrossingItem(view);
            sCrossFrames = frames;
            for (Int i = 0; i < frames; ++i) SWAnimate(sCrossWorld, std::nullopt, true, false);
        }
        if (const Sprite back = sCrossWorld->last.lock()) SWDraw(sCrossWorld, back, view->r, true);
        return 1;
    case kMsgClose: closeCrossingItem(view); return 1;
    default: return 0;
    }
}

// MARK: The train's wait

void DrawCounts(Int crossed, Int waiting, const Rect& rect1, const Rect& rect2)
{
    // The port's font, size and style are saved and put back, as this draws from timer messages
    // into a port that others use.
    GrafPort& port = *thePort;
    const Int font = port.txFont, size = port.txSize, face = port.txFace;
    TextFont(kTextFont);
    TextSize(14);
    TextFace(bold);
    FontInfo info;
    GetFontInfo(info);
    for (auto [n, r] : {std::pair{crossed, rect1}, std::pair{waiting, rect2}}) {
        EraseRect(r);
        // Text is placed by its baseline, so the ascent is added to keep the number inside the
        // erased box.
        drawAt(r.left, r.top + info.ascent, decimal(n));
    }
    TextFont(font);
    TextSize(size);
    TextFace(face);
}

// Polls the shared state until every wagon has chosen. The close handler opens the scene, so each
// way of ending the wait leads to the crossing.
Int CrossWaitPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) {
            sLeader = gState->leader;
            sWaitUntil = TickCount() + kWaitTicks;
            if (const View item = GetItem(view, 2)) sCountRect1 = item->r;
            AddTimer(view, 0);
            if (const View item = GetItem(view, 3)) sCountRect2 = item->r;
            for (Int n : {1, 4, 5}) {
                SetItemSize(view, n, 14);
                SetItemFace(view, n, bold);
            }
            sCrossed = sWaiting = sOldCrossed = sOldWaiting = 0;
            // Shows this wagon as having chosen before the first poll has counted anything.
            DrawCounts(1, gState->wagons - 1, sCountRect1, sCountRect2);
            AddTimer(view, 15);
        }
        return PanelLayout(3, 10, kCrossWaitDITL);
    case kMsgUpdate: DrawCounts(sCrossed, sWaiting, sCountRect1, sCountRect2); return 1;
    case kMsgTimer: {
        sOldCrossed = sCrossed;
        sOldWaiting = sWaiting;
        sCrossed = CountAilments(*gState, -1, 0, kWagonMethodChosen);
        sWaiting = gState->wagons - sCrossed;
        const Wagon& mine = myWagon();
        const bool allChosen = sWaiting <= 0;
        // After five seconds, a wagon that still lacks the chosen flag in the shared state stops
        // waiting for it. Once the flag is set this limit no longer applies, and the wait lasts
        // until the others choose or the leader changes.
        const bool lost = TickCount() > sWaitUntil && (mine.flags2 & kWagonMethodChosen) == 0;
        if (allChosen || lost || gState->leader != sLeader) {
            // With everyone counted the waiting number is shown as 0, even if the subtraction went
            // below it.
            DrawCounts(sCrossed, allChosen ? 0 : sWaiting, sCountRect1, sCountRect2);
            ClosePanel(CrossWaitPanel);
        } else if (sCrossed != sOldCrossed || sWaiting != sOldWaiting) {
            DrawCounts(sCrossed, sWaiting, sCountRect1, sCountRect2);
        }
        return 1;
    }
    case kMsgClose:
        // One removal for each of the two timers added at open.
        RemoveTimer(view);
        RemoveTimer(view);
        OpenPanel(CrossingPanel);
        OpenPanel(CrossingTextPanel);
        return 1;
    default: return 1;
    }
}

// MARK: The result

namespace {

bool crossingLostNothing()
{
    auto none = [](const auto& amounts) { return std::all_of(amounts.begin(), amounts.end(), [](Int a) { return a == 0; }); };
    return none(gCrossLoss.supply) && none(gCrossLoss.people);
}

} // namespace

// The losses are rolled on the first open, before the heading is chosen, because the heading
// depends on whether anything was lost. The panel then closes itself after two timer intervals or
// on a click.
Int CrossingResultPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        gCrossLossShown = gCrossResult == kCrossSwamped || gCrossResult == kCrossAccident;
        if (!view->data.has_value()) {
            if (gCrossLossShown) {
                ComputeCrossingLosses();
                ParamText(IndString(kCrossTexts, crossingLostNothing() ? kCloseCallHeading : kBadCrossingHeading));
                // The two intervals add up to kResultTicks: a first wait of 50 is followed by one
                // of 130. A text result always splits as 3 and 177.
                gCrossWait = RandomN(kResultTicks);
                gCrossWait2 = 0;
                view->style = gListStyle;
            } else {
                gCrossWait = 3;
                gCrossWait2 = 0;
                const Int text = gCrossResult == kCrossMishap ? kMishapText : gCrossResult == kCrossTooDeep ? kTooDeepText : kSafeText;
                ParamText(IndString(kCrossTexts, text));
            }
            gArrivedAt = gState->landmark - 1;
        } else {
            if (gCrossLossShown)
                InstallUserItem(view, 3, LossesItem);
            else
                InstallUserItem(view, 3, ImageItemProc, 0,
                                ImageSpec{kFarBankImages, kFarBankImages + kColorOffset, 0, 1, std::min<Int>(gScreenDepth, 8)});
            AddTimer(view, gCrossWait);
            gKeyPanel = view;
            gOutlineItem = 1;
            gReturnItem = 1;
            gCancelItem = 0;
        }
        return PanelLayout(1, 10, gCrossLossShown ? kResultLossesDITL : kNoticeDITL);
    case kMsgTimer:
        // gCrossWait2 also tells which interval is running: 0 during the first, nonzero during the
        // second, whose end brings the travel screen.
        if (gCrossWait2 != 0) {
            RemoveTimer(view);
            ShowTravelScreen();
            return 1;
        }
        gCrossWait2 = kResultTicks - gCrossWait;
        RemoveTimer(view);
        AddTimer(view, gCrossWait2);
        // A second interval of 0 would read as the first one still running, so it is kept at 1 at
        // least.
        if (gCrossWait2 == 0) gCrossWait2 = 1;
        return 1;
    case kMsgClick:
        if ((msg.param & 0xFFFF) != 1) return 1;
        // The travel screen follows at the next pass, in whichever interval the click came.
        gCrossWait = kResultTicks;
        gCrossWait2 = 1;
        RemoveTimer(view);
        AddTimer(view, 0);
        return 1;
    case kMsgClose:
        // Deaths are no longer held back once this is cleared. The losses are sent before any
        // mourning panel opens, and sent even when every amount is 0.
        gCrossing = false;
        RemoveTimer(view);
        if (gKeyPanel == view) ClearKeys();
        SendCrossingLosses();
        if (gMourning) {
            gTrain->mode &= ~kModeMoving;
            OpenPanel(MourningPanel);
            OpenPanel(MourningTextPanel);
        }
        return 1;
    default: return 1;
    }
}

// Draws only on updates, and reads the losses already rolled, so a redraw shows the same list.
Int LossesItem(View view, Msg& msg)
{
    if (msg.what != kMsgUpdate) return 0;
    TextStyleRec saved;
    SetTextStyle(view, saved);
    FontInfo info;
    GetFontInfo(info);
    const Int line = info.ascent + info.descent + info.leading;
    const Int left = view->r.left;
    Int v = view->r.top + info.ascent;

    if (crossingLostNothing()) {
        drawAt(left, v, IndString(kCrossTexts, kNothingLostText));
        drawAt(left, v + line, IndString(kCrossTexts, kNothingLostText2));
    } else {
        drawAt(left, v, IndString(kCrossTexts, kLostHeading));
        // Draws first and then moves down, so the first loss stands on the heading's line, 50
        // pixels to its right.
        auto lineOf = [&](const Bytes& s) {
            drawAt(left + 50, v, s);
            v += line;
        };
        for (const Bytes& s : CrossingLossLines()) lineOf(s);
    }
    SetTextStyle(nullptr, saved);
    return 0;
}

std::vector<Bytes> CrossingLossLines()
{
    std::vector<Bytes> lines = SupplyLossLines(gCrossLoss);
    // The first member can drown only when nobody else is left, so this one line replaces the
    // names and the list ends here.
    if (gCrossLoss.people[0] != 0) {
        lines.push_back(IndString(kWagonNews + kOthersOffset, kPartyGoneText));
        return lines;
    }
    const Wagon& w = myWagon();
    for (Int i = 1; i < kPersons; ++i) {
        if (gCrossLoss.people[static_cast<std::size_t>(i)] == 0) continue;
        // Family names leave out the first member, so person i is found at i - 1.
        Bytes s = w.family[static_cast<std::size_t>(i - 1)];
        // A Pascal string begins with its length byte; a name with no bytes at all becomes a
        // proper string of length 0 before it is joined.
        if (s.empty()) s = {0};
        s = JoinStrings(s, IndString(kCrossTexts, kDrownedText));
        lines.push_back(s);
    }
    return lines;
}

std::vector<Bytes> SupplyLossLines(const LossPacket& loss)
{
    std::vector<Bytes> lines;
    auto add = [&](Int kind, Int amount) {
        // Starts as an empty Pascal string, a lone length byte of 0, for AppendAmount to extend.
        Bytes s{0};
        AppendAmount(s, kind, amount);
        lines.push_back(s);
    };
    // Oxen are listed in yokes, rounded up, so 5 lost oxen show as 3. The report itself keeps
    // single animals.
    if (loss.supply[kSupplyOxen] != 0) add(kSupplyOxen, (loss.supply[kSupplyOxen] + 1) / 2);
    for (Int k = kSupplyClothing; k <= kSupplyFood; ++k)
        if (loss.supply[static_cast<std::size_t>(k)] != 0) add(k, loss.supply[static_cast<std::size_t>(k)]);
    return lines;
}

// The command and slot are filled in here, just before sending, because the rolls touch only the
// amounts. The local wagon is left as it is; the leader applies the losses.
void SendCrossingLosses()
{
    gCrossLoss.command = kCommandCrossingLosses;
    gCrossLoss.slot = gMySlot;
    // The leader names each drowned person as it takes them from the wagon.
    QueuePackets(kPacketCommand, gState->leader, gCrossLoss.bytes(), kLossPacketSize, 0);
}

SpriteWorld CrossingWorldForTesting() { return sCrossWorld; }

void RiverResetForTesting()
{
    gCrossing = false;
    gCrossWagons = gCrossMethod = gCrossOutcome = gCrossResult = 0;
    gCrossLoss = LossPacket{};
    gCrossLossShown = false;
    gCrossWait = gCrossWait2 = 0;
    sChosen = false;
    if (sCrossWorld) SWDispose(sCrossWorld);
    sCrossImages = nullptr;
    sCrossFrames2 = sCrossMasks = nullptr;
    sCrossShowing = false;
    sCrossFrames = sCrossNext = 0;
    sCountRect1 = sCountRect2 = Rect{};
    sCrossed = sWaiting = sOldCrossed = sOldWaiting = 0;
    sLeader = sWaitUntil = 0;
}
