// The travel screen's decisions: the time-out and continue button, resting, the route at the forks and at
// the last landmark, and the panels that answer a request the train cannot follow.
#include "Game/Travel.h"

#include "Game/Brenvale.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/River.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <array>

namespace {

constexpr Int kButtonTimer = 6;

constexpr Int kYourParty = 2;

constexpr Int kRestField = 4;
constexpr Int kSecondChoiceItem = 3;

constexpr Int kFirstFork = 6;
constexpr Int kSecondFork = 13;

// The train was moving when a question stopped it.
Boolean sHeldMoving = false;
Boolean inMask(Int mask, Int landmark) { return landmark >= 0 && landmark < 16 && ((mask >> landmark) & 1) != 0; }

Int routeLayout()
{
    const Int lm = gState->landmark;
    return PanelLayout(1, 10, lm == kFirstFork ? kFirstForkDITL : lm == kSecondFork ? kSecondForkDITL : kLastChoiceDITL);
}

void bindRestKeys(const View& view)
{
    gKeyPanel = view;
    gOutlineItem = 2;
    gReturnItem = 2;
    gCancelItem = 1;
    gTENumeric = 1;
    gTEMaxChars = 1;
    gEditItems = 0;
}

void restRequest(const View& panel)
{
    Bytes text;
    GetItemText(panel, kRestField, text);
    if (text.size() == 2 && text[0] == 1 && text[1] >= '1' && text[1] <= '9') {
        const Int days = text[1] - '0';
        SendAction(kActionRest, days);
        SendRest(days);
        ShowTravelScreen();
    } else {
        OpenPanel(RestRangePanel);
    }
}

void chooseRoute(Int item)
{
    const Int lm = gState->landmark;
    Int route = gState->route;
    if (item == kSecondChoiceItem) {
        const Int a = lm + 3;
        if (lm == kSecondFork) {
            route |= kRouteSecondFork;
        } else if (lm == kFirstFork) {
            route |= kRouteFirstFork;
        } else {
            SendSystemMessage(kBroadcast, kMsgStartRaft, 0, 0);
            SendAction(kActionRoute, a);
            ShowTravelScreen();
            return;
        }
        SendCommand(kCommandContinue, route, 0);
        SendAction(kActionRoute, a);
        ShowTravelScreen();
        return;
    }
    if (lm != kFirstFork && lm != kSecondFork) {
        // The toll is taken from the authoritative train, which may be a broadcast ahead of the shown state:
        // both must hold it, so the money never goes below zero.
        Wagon& paying = SlotWagon(*gTrain, gMySlot);
        if (SlotWagon(*gState, gMySlot).money < kToll || paying.money < kToll) {
            OpenPanel(NoTollPanel);
            return;
        }
        paying.money -= kToll;
    }
    SendCommand(kCommandContinue, route, 0);
    SendAction(kActionRoute, lm + 2);
    ShowTravelScreen();
}

void timeOut()
{
    SendCommand(kCommandStop, 0, 0);
    SendAction(kActionStopped, 0);
    if (gState->wagons != 1) ShowTravelScreen();
}

void goOn()
{
    if (CantContinue()) OpenPanel(CantContinuePanel);
    else Continue(2);
}

// The button under the status column, shown while the train moves (the time-out) or stands (continue); its
// timer gives way to the other as soon as the moving bit changes.
Int trainButton(const View& view, const Msg& msg, Int ditl, Boolean whileMoving, ViewProc other, void (*press)())
{
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) AddTimer(view, kButtonTimer);
        return PanelLayout(1, 8, ditl);
    case kMsgClick: press(); return 1;
    case kMsgTimer:
        if (TrainMoving() != whileMoving) OpenPanel(other);
        return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 1;
    }
}

} // namespace

void Continue(Int code)
{
    if (code != 2) return;
    const GameState& s = *gState;
    if (s.toNext == 0 && s.landmark < kLastLandmark) {
        if (inMask(kRiverLandmarks, s.landmark)) {
            OpenPanel(RiverPanel);
            return;
        }
        if (inMask(kChoiceLandmarks, s.landmark)) {
            OpenPanel(RoutePanel);
            return;
        }
    }
    // Written only here: a press that opens the crossing or the route choice decides nothing yet.
    SendAction(kActionContinue, 0);
    SendCommand(kCommandContinue, s.route, 0);
    if (s.wagons != 1) ShowTravelScreen();
}

Boolean TrainMoving() { return (gState->mode & kModeMoving) != 0; }

void PauseTrain()
{
    // A resting train's days wait with it: the question holds the whole journey.
    gModelHeld = true;
    if (sHeldMoving || !TrainMoving()) return;
    sHeldMoving = true;
    SendCommand(kCommandStop, 0, 0);
}

void ResumeTrain(Boolean goOn)
{
    const Boolean wasMoving = sHeldMoving;
    sHeldMoving = false;
    gModelHeld = false;
    // Arrived meanwhile: the landmark waits for the player's own continue.
    if (goOn && wasMoving && gState->toNext != 0) SendCommand(kCommandContinue, gState->route, 0);
}

void SendRest(Int days)
{
    ByteWriter w;
    for (Int b : std::array<Int, 8>{kCommandRest, gMySlot, days, 0, 0, 0, 0, 0}) w.u8(b);
    QueuePackets(kPacketCommand, gState->leader, w.bytes, 8, 0);
}

Int TimeOutPanel(View view, Msg& msg) { return trainButton(view, msg, kTimeOutDITL, true, ContinuePanel, timeOut); }

Int ContinuePanel(View view, Msg& msg) { return trainButton(view, msg, kContinueDITL, false, TimeOutPanel, goOn); }

Int RestPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 3, kRestDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return layout;
        ClearKeys();
        bindRestKeys(view);
        PushKeys();
        bindRestKeys(view);
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case 1: restRequest(view); break;
        case 2: ShowTravelScreen(); break;
        default: break;
        }
        return 1;
    default: return 1;
    }
}

Int RestRangePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 3, kRestRangeDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return layout;
        PushKeys();
        BindOneButton(view);
        gCancelItem = 0;
        SetItemJust(view, 2, 1);
        return layout;
    case kMsgClick:
        PopKeys();
        OpenPanel(RestPanel);
        return 1;
    default: return 1;
    }
}

Int CantContinuePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kCantContinueDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            const WagonStop stop = StopReason(*gState);
            if (stop.reason != 0) {
                Bytes you, lowered, why;
                GetIndString(you, kLogWords, kYourParty);
                lowered = you;
                LowerFirst(lowered);
                GetIndString(why, kWhyYouCannotGoOn, stop.reason);
                ParamText(you, lowered, why, std::nullopt);
            }
        } else {
            BindOneButton(view);
        }
        return layout;
    case kMsgClick:
        ClearKeys();
        ShowTravelScreen();
        return 1;
    default: return 1;
    }
}

Int RoutePanel(View view, Msg& msg)
{
    (void)view;
    const Int layout = routeLayout();
    if (msg.what == kMsgOpen) return layout;
    if (msg.what == kMsgClick) chooseRoute(msg.param & 0xFFFF);
    return 1;
}

Int NoTollPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kNoTollDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) BindOneButton(view);
        return layout;
    case kMsgClick:
        ClearKeys();
        ShowTravelScreen();
        return 1;
    default: return 1;
    }
}
