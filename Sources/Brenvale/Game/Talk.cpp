/*
 * Shows what the people at a landmark say, and lets the player send a short line to other wagons.
 * The talk button leads either straight to the next saying or to the choice panel. From there the
 * path to a message runs through the recipients panel, which turns selected list rows into wagon
 * slots in gTalkTo, and then the message panel, which broadcasts the text with those slots. The
 * recipients must therefore be settled before the message panel opens, since sending reads gTalkTo
 * and gTalkToCount without looking at the list again.
 */
#include "Game/Talk.h"

#include "Game/Brenvale.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Status.h"
#include "Game/Utils.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <algorithm>

// HearPeople advances the turn before it shows it, so from this starting value the first saying
// shown is number 2.
Int gTalkTurn = 1;
std::array<Int, 32> gTalkTo{};
Int gTalkToCount = 0;
ListHandle gTalkList;
Int gTalkCount = 0;

namespace {


// The choice panel's items.
constexpr Int kSendItem = 1;
constexpr Int kAskItem = 2;
constexpr Int kHearItem = 3;

// The recipients panel's items.
constexpr Int kToOKItem = 1;
constexpr Int kToCancelItem = 2;
constexpr Int kToListItem = 3;
constexpr Int kToCaptionItem = 4;
constexpr Int kToEveryItem = 5;

// The message panel's items.
constexpr Int kSayItem = 1;
constexpr Int kDoneItem = 2;
constexpr Int kMessageItem = 4;

// Between places the people heard are those of the place just left, as the guide's page is: the landmark
// ahead is only a name on the road. A fork's short road passes by the landmark it skips.
Int sayingsID()
{
    const GameState& s = *gState;
    Int place = s.landmark;
    // While toNext is not 0, landmark names the place ahead, so the index steps back to the one
    // just left. With landmark 5 that gives place 4 and list 3100 + 1 + 4 = 3105; with landmark 0
    // it gives -1 and list 3100, the sayings from before the first landmark.
    if (s.toNext != 0) {
        const bool skipped = (place == kFirstForkLandmark + 1 && (s.route & kRouteFirstFork) != 0) ||
                             (place == kSecondForkLandmark + 1 && (s.route & kRouteSecondFork) != 0);
        place -= skipped ? 2 : 1;
    }
    return kTalkSayings + 1 + place;
}

// Return and the outline press the recipients panel's OK (button 3 from the last-loaded item), Command-period
// its cancel button.
void bindRecipients(const View& panel)
{
    BindNoticeKeys(panel, 3);
    gCancelItem = 2;
    gTEMaxChars = kTalkMessageChars;
    gEditItems = 0;
}

// Return and the outline press send (button 2 from the last-loaded item), Command-period done.
void bindMessage(const View& panel)
{
    BindNoticeKeys(panel, 2);
    gCancelItem = 1;
    gTEMaxChars = kTalkMessageChars;
    gEditItems = 1;
}

// Turns the selected rows into gTalkTo and opens the panel that follows from the count. With
// nobody chosen the player returns to the choice panel, so the message panel is not opened from
// here without a recipient.
void chooseRecipients()
{
    gTalkToCount = 0;
    if (gTalkList) {
        Cell cell{0, 0};
        // LGetSelect moves the cell on to the next selected one, so the row has to be stepped past
        // at the foot of the loop or the same row would be found again.
        while (gTalkToCount < static_cast<Int>(gTalkTo.size()) && LGetSelect(true, cell, gTalkList)) {
            const Int row = cell.v;
            // Rows are not slots: gWagonMap translates them. A row outside the map gives -1 and is
            // skipped, as is a slot that order marks as kNone.
            const Int slot = row >= 0 && row < static_cast<Int>(gWagonMap.size()) ? gWagonMap[static_cast<std::size_t>(row)] : -1;
            if (slot >= 0 && slot < kWagonSlots && gState->order[static_cast<std::size_t>(slot)] != kNone)
                gTalkTo[static_cast<std::size_t>(gTalkToCount++)] = slot;
            ++cell.v;
        }
    }
    ParamText(Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0});
    // A single recipient is named in the panel's text; for several the text stays blank. Choosing
    // all the others in a train of three or more becomes one entry, kTalkEveryone: with 4 wagons,
    // 3 chosen slots collapse to 255. In a train of two the other wagon stays a named recipient.
    if (gTalkToCount == 1) {
        ParamText(pstr(" to "), gState->names[static_cast<std::size_t>(gTalkTo[0])], Bytes{0}, Bytes{0});
    } else if (gTalkToCount >= 2 && gTalkToCount == gState->wagons - 1) {
        gTalkToCount = 1;
        gTalkTo[0] = kTalkEveryone;
    }
    OpenPanel(gTalkToCount == 0 ? TalkChoicePanel : SayPanel);
}

// Needs gTalkTo[0] to be set. The news is broadcast whoever it is meant for; a message to some
// wagons carries their count and slots after the text, and one to everyone ends with the text.
void sendMessage(const Bytes& message)
{
    const Bytes chars = pstrChars(message);
    if (chars.empty()) return;
    const bool everyone = gTalkTo[0] == kTalkEveryone;
    ByteWriter w = newsHeader(everyone ? kNewsChat : kNewsChatTo);
    w.u8(gMySlot);
    w.u8(static_cast<Int>(chars.size()));
    w.raw(chars);
    if (!everyone) {
        w.u8(gTalkToCount);
        for (Int i = 0; i < gTalkToCount; ++i) w.u8(gTalkTo[static_cast<std::size_t>(i)]);
    }
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 128);
}

} // namespace

void HearPeople()
{
    gTalkTurn = gTalkTurn % kTalkTurns + 1;
    // The saying and portrait are picked when the panel opens, so it is closed first to make it
    // open afresh with the new turn.
    ClosePanel(TalkPanel);
    OpenPanel(TalkPanel);
}

void TalkButton()
{
    if (gState->wagons >= 2 && gState->opt248 != 0) OpenPanel(TalkChoicePanel);
    else HearPeople();
}

Int TalkPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kTalkDITL);
    if (msg.what != kMsgOpen) return layout;
    // The text is set on the open that finds no data in the view; the pictures wait for the open
    // that finds it filled.
    if (!view->data.has_value()) {
        view->style.face = 0;
        view->style.size = 12;
        Bytes saying;
        GetIndString(saying, sayingsID(), 2 * gTalkTurn);
        ParamText(saying);
        return layout;
    }
    Bytes speaker;
    // Speaker and saying lie in pairs: turn 2 reads entry 3 for the speaker and entry 4 for the
    // words.
    GetIndString(speaker, sayingsID(), 2 * gTalkTurn - 1);
    // The speaker entry begins with a digit, the portrait's frame number. Index 0 holds the
    // string's length, and an empty entry falls back to frame 0.
    const Int frame = speaker.size() > 1 ? speaker[1] - '0' : 0;
    const Int depth = std::min<Int>(gScreenDepth, 8);
    InstallUserItem(view, 1, ImageItemProc, 0, ImageSpec{kTalkImages, kTalkColorImages, frame, 1, depth});
    InstallUserItem(view, 2, ImageItemProc, 0, ImageSpec{kTalkImages, kTalkColorImages, kTalkCampFrame, 1, depth});
    return layout;
}

Int TalkChoicePanel(View, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kChoiceDITL);
    switch (msg.what) {
    case kMsgOpen: return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case kHearItem: HearPeople(); return 1;
        case kAskItem: SendCommand(kCommandTalkRequest, kNone, gMyID); return 1;
        case kSendItem: {
            Bytes caption;
            GetIndString(caption, kTalkTexts, 1);
            ParamText(caption, Bytes{0}, Bytes{0}, Bytes{0});
            OpenPanel(TalkToPanel);
            return 1;
        }
        default: return 0;
        }
    default: return 0;
    }
}

Int TalkToPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kToDITL);
    switch (msg.what) {
    case kMsgOpen: {
        if (!view->data.has_value()) return layout;
        SetItemSize(view, kToListItem, 12);
        SetItemFace(view, kToListItem, 0);
        SetItemSize(view, kToCaptionItem, 14);
        SetItemFace(view, kToCaptionItem, 0);
        InstallUserItem(view, kToListItem, ListItem);
        const View item = GetItem(view, kToListItem);
        // The pointer form of any_cast gives null instead of throwing when the item holds no list,
        // and gTalkList is then null, which the other methods check for.
        const ListHandle* list = item ? std::any_cast<ListHandle>(&item->data) : nullptr;
        gTalkList = list ? *list : nullptr;
        gTalkCount = ListWagons(gTalkList, kListOthers, gWagonMap);
        bindRecipients(view);
        return layout;
    }
    case kMsgClick: {
        // The high word carries the item's own answer and the low word the item number.
        const Int answer = msg.param >> 16;
        switch (msg.param & 0xFFFF) {
        case kToEveryItem:
            // This only selects the rows; the recipients are taken when OK is pressed.
            if (gTalkList)
                for (Int row = 0; row < gTalkCount; ++row) LSetSelect(true, Cell{row, 0}, gTalkList);
            return 1;
        case kToCancelItem:
            ClearKeys();
            ShowTravelScreen();
            return 1;
        case kToListItem:
            if (answer > 0) chooseRecipients();
            return 1;
        case kToOKItem: chooseRecipients(); return 1;
        default: return 0;
        }
    }
    case kMsgClose:
        // Dropping the handle keeps later calls from reading the list of a closed panel.
        gTalkList = nullptr;
        return 1;
    default: return 0;
    }
}

Int SayPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kSayDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) bindMessage(view);
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case kSayItem: {
            bindMessage(view);
            Bytes message;
            GetItemText(view, kMessageItem, message);
            // An empty field counts as handled: nothing is sent and the panel stays open.
            if (pstrChars(message).empty()) return 1;
            sendMessage(message);
            // The field is emptied and selected again, so further lines can go to the same
            // recipients until done is pressed.
            SetItemText(view, kMessageItem, Bytes{}, 0);
            SelectItemText(view, kMessageItem, 0, 32767);
            return 1;
        }
        case kDoneItem: ShowTravelScreen(); return 1;
        default: return 0;
        }
    case kMsgClose:
        ClearKeys();
        return 1;
    default: return 0;
    }
}
