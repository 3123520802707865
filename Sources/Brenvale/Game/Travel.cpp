/*
 * Answers the messages of the travel screen's two button columns, the landmark's picture and name,
 * the trail map and the mourning pictures. Panels set up their items and timers only on an open
 * message that carries view data; one without data is for the layout and any text parameters.
 * Timers then compare gState or gPrev with the last values shown, kept in globals, and act on a
 * difference. An arrival is noticed by the left column or the map, whichever timer comes first,
 * and gShownLandmark keeps it from being shown twice. An open mourning panel holds arrivals back.
 */
#include "Game/Travel.h"

#include "Game/Commands.h"
#include "Game/Guide.h"
#include "Game/Hunt.h"
#include "Game/IconButton.h"
#include "Game/Images.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Sound_.h"
#include "Game/Status.h"
#include "Game/Talk.h"
#include "Game/Trade.h"
#include "Game/Utils.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <algorithm>

// Landmarks 0, 1, 8 and 11, the ones in kRiverLandmarks, share picture 13. The travel scene adds 7
// to these numbers to find its own frame, so a change here affects both.
const std::array<Int, 18> gLandmarkPictures{0, 13, 13, 1, 2, 3, 4, 5, 6, 13, 7, 8, 13, 9, 10, 11, 12, 14};
Int gShownStatus = 0;
Int gShownPace = 0;
Int gShownMiles = 0;

namespace {

constexpr Int kColumnTimer = 8;
constexpr Int kMapTimer = 15;
constexpr Int kLandmarkTimer = 4;
constexpr Int kStatusIconItem = 5;
constexpr Int kSevereWeather = 7;
// Entries of the names list (landmark + 2) whose first "the " the name panel cuts: the four rivers.
constexpr Int kRiverNameMask = 0x240C;

constexpr Int kShortInterval = 60;
constexpr Int kLongInterval = 540;

// The picture's second, longer interval has begun.
Boolean sMourningLong = false;

Int depth() { return std::min<Int>(gScreenDepth, 8); }

void installImage(const View& panel, Int resID, Int first)
{
    InstallUserItem(panel, 1, ImageItemProc, 0, ImageSpec{resID, resID + kColorOffset, first, 1, depth()});
}

Int myRations() { return SlotWagon(*gState, gMySlot).rations; }

// Stores the value the column's item 5 shows and sets its icon; on a timer only when it changed.
void followIcon(const View& panel, Int& shown, Int value, Int firstIcon, Boolean opening)
{
    if (!opening && value == shown) return;
    // The icons of a set must follow one another in value order: rations 2 shows icon 6032.
    shown = value;
    SetIconButtonIcon(panel, kStatusIconItem, firstIcon + value, !opening);
}

// Only a lone wagon trades with the emigrants along the trail.
void trade()
{
    if (gState->wagons == 1) {
        gTradeWithEmigrant = true;
        OpenPanel(TradeWantPanel);
    }
    // Opened for a train of several wagons too, where the button does nothing else.
    OpenPanel(LogPanel);
}

// No hunting in severe weather, nor while a wagon of the train is talking.
void hunt()
{
    // Weather 7 and above opens the refusal panel, while a talking wagon makes the button do
    // nothing at all.
    if (gState->weather >= kSevereWeather) OpenPanel(SevereWeatherPanel);
    else if (CountAilments(*gState, -1, kWagonTalking, 0) == 0) Hunt();
}

// A landmark reached shows its picture, whatever panel stands in the travel view's place: ShowTravelScreen
// replaces it. A question waits for its answer, and a mourning picture keeps its time.
void noticeArrival()
{
    const GameState& s = *gState;
    if (s.landmark == gShownLandmark || s.landmark >= kLastLandmark || s.toNext != 0 || s.landmark == gArrivedAt) return;
    // Leaving before gShownLandmark is set keeps the arrival pending, so a later timer tries again
    // once the screen is free.
    if (ScreenHolder() || FindPanel(MourningPanel)) return;
    gShownLandmark = s.landmark;
    ShowTravelScreen();
}

void endMourning()
{
    // Closed first, so that its close message clears gMourning and removes the timer before the
    // travel screen is put back.
    ClosePanel(MourningPanel);
    ShowTravelScreen();
}

} // namespace

Int LandmarkPicture(Int landmark)
{
    // Landmark -1 takes entry 0 and a landmark of 20 would take entry 17, so no value reads
    // outside the table.
    return gLandmarkPictures[static_cast<std::size_t>(std::clamp<Int>(landmark + 1, 0, 17))];
}

Bytes LandmarkName(Int landmark)
{
    Bytes name;
    GetIndString(name, kLandmarkNames, landmark + 2);
    // Names are Pascal strings, whose first byte is the length; a lone zero byte is a valid blank
    // name for the steps below.
    if (name.empty()) name = {0};
    const Int entry = landmark + 2;
    // 0x240C has bits 2, 3, 10 and 13 set, so the names of landmarks 0, 1, 8 and 11 are cut. The
    // range test comes first because shifting by a negative count is undefined.
    if (entry >= 0 && entry < 14 && ((kRiverNameMask >> entry) & 1) != 0) {
        const Int at = PStrPos(pstr("the "), name);
        if (at >= 0) StrReplace(name, at, 4);
    }
    return name;
}

Int LeftButtonsPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 1, kLeftDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return layout;
        installImage(view, kLeftImages, 0);
        followIcon(view, gShownStatus, myRations(), kRationsIcons, true);
        AddTimer(view, kColumnTimer);
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case 2: ShowTravelScreen(); break;
        case 3:
            OpenPanel(GuidePanel);
            OpenPanel(LogPanel);
            break;
        case 4:
            OpenPanel(TravelScenePanel);
            OpenPanel(LogPanel);
            OpenPanel(PartyPanel);
            break;
        case 5:
            OpenPanel(RationsPanel);
            OpenPanel(LogPanel);
            break;
        case 6: BuySupplies(); break;
        default: break;
        }
        return 1;
    case kMsgTimer:
        followIcon(view, gShownStatus, myRations(), kRationsIcons, false);
        // The column stands beside every panel of the travel screen, so it is the one to see an arrival;
        // covered by a scene it waits.
        if (view->disabled == 0) noticeArrival();
        return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int RightButtonsPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 9, kRightDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return layout;
        installImage(view, kRightImages, 0);
        followIcon(view, gShownPace, gState->pace, kPaceIcons, true);
        AddTimer(view, kColumnTimer);
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case 2: trade(); break;
        case 3:
            TalkButton();
            OpenPanel(LogPanel);
            break;
        case 4:
            OpenPanel(RestPanel);
            OpenPanel(TravelScenePanel);
            OpenPanel(LogPanel);
            break;
        case 5:
            OpenPanel(PacePanel);
            OpenPanel(LogPanel);
            break;
        case 6: hunt(); break;
        default: break;
        }
        return 1;
    // The pace is polled from gState, so the icon also follows a change that did not come from
    // this column.
    case kMsgTimer: followIcon(view, gShownPace, gState->pace, kPaceIcons, false); return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int LandmarkPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 4, kLandmarkDITL);
    switch (msg.what) {
    case kMsgOpen: {
        if (!view->data.has_value()) return layout;
        // Whatever opened the picture, this landmark has now been shown: the map's timer must not
        // arrive at it again and take back the travel view the player asks for.
        gShownLandmark = gState->landmark;
        // Two pictures share a resource: picture 13 is frame 1 of 5306.
        const Int p = LandmarkPicture(gState->landmark);
        installImage(view, kLandmarkImages + p / 2, p % 2);
        AddTimer(view, kLandmarkTimer);
        return layout;
    }
    case kMsgTimer:
        // Miles ahead mean the train has left, so the scene and the map take over; while it stands
        // here toNext is 0 and the picture stays.
        if (gState->toNext != 0) {
            OpenPanel(TravelScenePanel);
            OpenPanel(TravelPanel);
        }
        return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int LandmarkNamePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 5, kLandmarkNameDITL);
    if (msg.what != kMsgOpen) return 0;
    // The name is set on the open message without data, so it is ready before the one with data
    // centres the item.
    if (!view->data.has_value()) ParamText(LandmarkName(gState->landmark));
    else SetItemJust(view, 1, 1);
    return layout;
}

Int TravelPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 3, kTravelDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return layout;
        AddTimer(view, kMapTimer);
        installImage(view, kMapImages, 0);
        InstallUserItem(view, 2, TrailItem);
        return layout;
    case kMsgTimer: noticeArrival(); return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int TrailItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return 1;
        gShownMiles = 0;
        // Dropping an earlier timer first leaves the item with a single one, even if it is opened
        // again.
        RemoveTimer(view);
        AddTimer(view, kMapTimer);
        TrailInit();
        return 1;
    case kMsgUpdate: DrawTrail(); return 1;
    case kMsgTimer:
        if (gPrev->miles != gShownMiles) {
            // Noted even while the map is covered and nothing is drawn; drawing is then left to
            // the next update message.
            gShownMiles = gPrev->miles;
            if (view->disabled == 0) {
                GrafPtr saved;
                FocusPort(view, saved);
                DrawTrail();
                FocusPort(nullptr, saved);
            }
        }
        return 1;
    case kMsgClose:
        // Emptying each entry after its release keeps a second close from releasing the same
        // handle twice.
        for (Handle& h : gTrailDots) {
            if (h) ReleaseResource(h);
            h = nullptr;
        }
        RemoveTimer(view);
        return 1;
    default: return 0;
    }
}

Int MourningPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        // Cleared on both kinds of open message as well as on close, so the flag does not outlast
        // the panel.
        gMourning = false;
        if (!view->data.has_value()) return PanelLayout(1, 4, kLandmarkDITL);
        QueueSound(kSndMourning);
        InstallUserItem(view, 1, ImageItemProc, 0,
                        ImageSpec{kMourningImages, kMourningColorImages, 0, 1, std::min<Int>(gScreenDepth, 8)});
        AddTimer(view, kShortInterval);
        sMourningLong = false;
        return PanelLayout(1, 4, kLandmarkDITL);
    case kMsgClick: endMourning(); return 1;
    case kMsgClose:
        gMourning = false;
        RemoveTimer(view);
        return 1;
    case kMsgTimer:
        // The first firing swaps the timer of 60 for one of 540 and the second ends the mourning,
        // so the picture stays for 600 in all unless a click ends it sooner.
        if (!sMourningLong) {
            sMourningLong = true;
            RemoveTimer(view);
            AddTimer(view, kLongInterval);
        } else {
            endMourning();
        }
        return 1;
    default: return 0;
    }
}

Int MourningTextPanel(View view, Msg& msg)
{
    if (msg.what != kMsgOpen) return 1;
    if (!view->data.has_value()) {
        Bytes line;
        GetIndString(line, kMourningTexts, 1);
        ParamText(line);
    } else {
        SetItemJust(view, 1, 1);
    }
    return PanelLayout(1, 5, kLandmarkNameDITL);
}
