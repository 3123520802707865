/*
 * Shows a paged book with a title, a text and a page number, and a list from which any page can be
 * picked. One number, gGuidePage, links the two panels: the drawing items read it whenever they
 * update, and its sign tells the book how it was opened. The list hands over a negative page,
 * which the book turns positive and keeps; a positive one makes the book work out its page from
 * the train's place. Page texts come out of a packed resource that is walked entry by entry.
 */
#include "Game/Guide.h"

#include "Game/Brenvale.h"
#include "Game/Controls.h"
#include "Game/Main_.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <array>
#include <string>

Int gGuidePage = 1;

namespace {

// The book's items.
constexpr Int kPictureItem = 1;
constexpr Int kCornerItem = 2;
constexpr Int kFrameItem = 3;
constexpr Int kTitleItem = 4;
constexpr Int kTextItem = 5;
constexpr Int kTabItem = 6;
constexpr Int kPageItem = 7;

// The topic list's items.
constexpr Int kChosenItem = 1;
constexpr Int kBackItem = 2;
constexpr Int kListItem = 3;
constexpr Int kCaptionItem = 4;

// The page a fork's landmark shows depends on the branch taken.
constexpr Int kFirstFork = -1;
constexpr Int kSecondFork = -2;

// Each row's onWay equals the at of the row before it, forks included, so a change to one
// landmark's page has to be made in two rows.
struct GuidePlace {
    Int at;      // standing at the landmark
    Int onWay;   // on the way to it: the page of the landmark just left
};

// By landmark + 1.
constexpr std::array<GuidePlace, 18> kGuidePlaces{{
    {33, 33}, {37, 33}, {7, 37}, {26, 7}, {13, 26}, {27, 13}, {34, 27}, {54, 34}, {kFirstFork, 54},
    {32, kFirstFork}, {53, 32}, {25, 53}, {52, 25}, {23, 52}, {30, 23}, {kSecondFork, 30}, {17, kSecondFork},
    {61, 17},
}};

// The page marked in the topic list. It reaches gGuidePage only through the chosen-topic button or
// a row that is opened directly, so Back can still return to the old page.
Int sGuideChoice = 1;

// While alive, the port draws at the item's corner in the guide's font; the port's origin and text
// settings come back afterwards.
class ItemDrawing {
public:
    // Moves the origin so that (0, 0) falls on the item's corner: for an item at left 40, top 30
    // the origin becomes (-40, -30). The items can then draw from 0 without knowing their place in
    // the window.
    ItemDrawing(const View& item, Int face, Int size)
        : origin_{thePort->portRect.top, thePort->portRect.left},
          saved_{thePort->txFont, thePort->txFace, thePort->txMode, thePort->txSize, 0}
    {
        SetOrigin(-item->r.left, -item->r.top);
        TextMode(srcCopy);
        TextFont(kTextFont);
        TextFace(face);
        TextSize(size);
    }
    // Everything is put back into thePort, so the current port must still be the one the
    // constructor saw.
    ~ItemDrawing()
    {
        SetOrigin(origin_.h, origin_.v);
        TextFont(saved_.font);
        TextFace(saved_.face);
        TextMode(saved_.mode);
        TextSize(saved_.size);
    }
    // A copy would restore the port a second time, so copying is ruled out.
    ItemDrawing(const ItemDrawing&) = delete;
    ItemDrawing& operator=(const ItemDrawing&) = delete;

private:
    Point origin_;
    TextStyleRec saved_;
};

void invalidateItem(const View& panel, Int n)
{
    if (const View item = GetItem(panel, n)) InvalRect(item->r);
}

void showControl(const View& panel, Int n)
{
    // The pointer form of any_cast gives null when the item's data is not a control, so such an
    // item is skipped instead of throwing.
    if (const View item = GetItem(panel, n))
        if (const ControlHandle* control = std::any_cast<ControlHandle>(&item->data)) ShowControl(*control);
}

// The answer of an item procedure that only draws.
Int drawingAnswer(const Msg& msg) { return msg.what == kMsgOpen || msg.what == kMsgClose ? 1 : 0; }

} // namespace

// The resource starts with a count word; each entry is a length word and its text, starting at an
// even offset. Entries can only be found by stepping over those before them: a first entry of 5
// bytes runs from offset 2 to 9, so the second starts at 10.
void GetLongString(Int id, Int n, Handle& text, Int& length)
{
    text = nullptr;
    length = 0;
    const Handle resource = GetResource(os("WST#"), id);
    if (!resource) return;
    const Int count = resource->s16(0);
    if (count == 0 || n < 1 || n > count) return;
    Int pos = 2;
    for (Int entry = 1; entry < n; ++entry) {
        pos += pos & 1;
        const Int skipped = resource->s16(pos);
        // A length word cut short or a negative length leaves nothing to find past it.
        if (!resource->has(pos, 2) || skipped < 0) return;
        pos += 2 + skipped;
    }
    pos += pos & 1;
    const Int stored = resource->s16(pos);
    if (!resource->has(pos, 2) || stored < 0) return;
    // Both ends are held to the resource's size, so a length that promises too much yields a
    // shorter text. The length handed back is still the stored one, and a caller must limit it
    // before using it on the text.
    const Int from = std::min(pos + 2, resource->count());
    const Int to = std::min(pos + 2 + stored, resource->count());
    text = makeHandle(Bytes(resource->bytes.begin() + from, resource->bytes.begin() + to));
    length = stored;
}

void GuideStartPage()
{
    const GameState& state = *gState;
    // Landmarks count from -1, so landmark -1 is row 0. While the train is under way the landmark
    // is the one ahead: landmark 0 gives page 37 when standing there, but page 33 on the way to
    // it.
    const Int index = state.landmark + 1;
    if (index < 0 || index >= static_cast<Int>(kGuidePlaces.size())) {
        gGuidePage = 1;
        return;
    }
    const GuidePlace& place = kGuidePlaces[static_cast<std::size_t>(index)];
    Int page = state.toNext == 0 ? place.at : place.onWay;
    // Bits 0 and 1 of the route tell which branch was taken at each fork. Landmark 7 reached with
    // bit 0 clear gives page 24, and the way on to landmark 8 gives the same page through its
    // onWay.
    if (page == kFirstFork) page = (state.route & 1) != 0 ? 54 : 24;
    if (page == kSecondFork) page = (state.route & 2) != 0 ? 30 : 28;
    gGuidePage = page;
}

Int GuidePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kBookDITL);
    switch (msg.what) {
    case kMsgOpen:
        // An open message without data is answered with the layout alone; the items can only be
        // set up on the one that comes with data.
        if (!view->data.has_value()) return layout;
        showControl(view, kCornerItem);
        showControl(view, kTabItem);
        InstallUserItem(view, kPictureItem, ImageItemProc, 0,
                        ImageSpec{kBookImages, kBookColorImages, 0, 1, std::min<Int>(gScreenDepth, 8)});
        if (const View picture = GetItem(view, kPictureItem); picture && picture->disabled == 0) InvalRect(picture->r);
        InstallUserItem(view, kFrameItem, FrameItem, 0, qd.gray);
        InstallUserItem(view, kTitleItem, GuideTitleItem);
        InstallUserItem(view, kTextItem, GuideTextItem);
        InstallUserItem(view, kPageItem, GuidePageItem);
        // A negative page is a request from the topic list and is used up here. Without one the
        // book goes to the train's place, not to the page last read.
        if (gGuidePage < 0) gGuidePage = -gGuidePage;
        else GuideStartPage();
        return layout;
    case kMsgClick: {
        // The low word is the item, the high word the part of it that was hit.
        const Int item = msg.param & 0xFFFF;
        if (item == kTabItem) {
            OpenPanel(GuideTopicsPanel);
            return 1;
        }
        if (item != kCornerItem) return 0;
        const Int part = msg.param >> 16;
        // On page 61 Next falls through to the last branch, as Previous does on page 1, so nothing
        // is redrawn at either end of the book.
        if (part == kCornerNext && gGuidePage < kGuidePages) ++gGuidePage;
        else if (part == kCornerPrevious && gGuidePage > 1) --gGuidePage;
        else return 1;
        for (Int n : {kTitleItem, kTextItem, kPageItem}) invalidateItem(view, n);
        return 1;
    }
    case kMsgClose: return 1;
    default: return 0;
    }
}

Int GuideTopicsPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kTopicsDITL);
    switch (msg.what) {
    case kMsgOpen: {
        if (!view->data.has_value()) return layout;
        InstallUserItem(view, kListItem, ListItem, 0x80);
        const View listItem = GetItem(view, kListItem);
        const ListHandle* found = listItem ? std::any_cast<ListHandle>(&listItem->data) : nullptr;
        if (found && *found) {
            const ListHandle& list = *found;
            LAddRow(kGuidePages, 0, list);
            for (Int row = 0; row < kGuidePages; ++row) {
                Bytes title;
                GetIndString(title, kGuideTitles, row + 1);
                const Bytes cell = pstrChars(title);
                LSetCell(cell, static_cast<Int>(cell.size()), Cell{row, 0}, list);
            }
            sGuideChoice = gGuidePage;
            // Only the chosen row is selected, whatever the list chose by itself.
            Cell selected{0, 0};
            // The search starts again one row below each row it clears, so it passes down the list
            // once and ends when no selected row is left.
            while (LGetSelect(true, selected, list)) {
                LSetSelect(false, selected, list);
                ++selected.v;
            }
            // Row 0 is page 1, so page p is selected in row p - 1.
            LSetSelect(true, Cell{gGuidePage - 1, 0}, list);
            LAutoScroll(list);
        } else {
            sGuideChoice = gGuidePage;
        }
        SetItemSize(view, kListItem, 12);
        SetItemFace(view, kListItem, 0);
        SetItemSize(view, kCaptionItem, 14);
        SetItemFace(view, kCaptionItem, 0);
        // Button numbers count from the last-loaded item: 1 is the back button (item 2), 2 the chosen-topic
        // button (item 1).
        gKeyPanel = view;
        gOutlineItem = 1;
        gReturnItem = 1;
        gCancelItem = 2;
        gTENumeric = 0;
        gTEMaxChars = 1;
        gEditItems = 0;
        return layout;
    }
    case kMsgClick: {
        const Int item = msg.param & 0xFFFF;
        // For the list the high word is a row counted from 1, which is also the page. A negative
        // one only marks the row, so -12 remembers page 12; a positive one opens the page at once.
        // The shift has to keep the sign for this to work.
        const Int answer = msg.param >> 16;
        Int page = 0;
        if (item == kChosenItem) {
            page = sGuideChoice;
        } else if (item == kBackItem) {
            page = gGuidePage;
        } else if (item == kListItem && answer < 0) {
            sGuideChoice = -answer;
            return 1;
        } else if (item == kListItem && answer > 0) {
            sGuideChoice = answer;
            page = answer;
        } else {
            return 0;
        }
        // Back goes through here as well: the unchanged page is negated, or GuidePanel would
        // replace it with the page of the train's place.
        gGuidePage = -page;
        ClearKeys();
        OpenPanel(GuidePanel);
        return 1;
    }
    default: return 0;
    }
}

Int GuideTitleItem(View view, Msg& msg)
{
    if (msg.what != kMsgUpdate) return drawingAnswer(msg);
    ItemDrawing drawing(view, bold, 14);
    FontInfo info;
    GetFontInfo(info);
    Bytes title;
    GetIndString(title, kGuideTitles, gGuidePage);
    // The baseline goes one ascent down, so the letters' tops meet the item's top. The metrics
    // must be read after ItemDrawing has set the font.
    MoveTo(0, info.ascent);
    DrawString(title);
    return 1;
}

Int GuideTextItem(View view, Msg& msg)
{
    if (msg.what != kMsgUpdate) return drawingAnswer(msg);
    Handle text;
    Int length = 0;
    // Page 8 is entry 2 of resource 3153; page 61, the last, is entry 1 of resource 3171.
    GetLongString(kGuideTexts + (gGuidePage - 1) / 3, (gGuidePage - 1) % 3 + 1, text, length);
    if (!text) return 1;
    ItemDrawing drawing(view, normal, 12);
    // The stored length may promise more than the resource holds: only the bytes there are drawn.
    TextBox(text->bytes, std::min(length, text->count()), Rect{0, 0, kGuideTextHeight, kGuideTextWidth}, teJustLeft);
    return 1;
}

Int GuidePageItem(View view, Msg& msg)
{
    if (msg.what != kMsgUpdate) return drawingAnswer(msg);
    ItemDrawing drawing(view, normal, 12);
    // Two leading spaces stand in for the missing digit of pages 1 to 9, as in "  7 of 61" beside
    // "12 of 61".
    const std::string line = (gGuidePage <= 9 ? "  " : "") + std::to_string(gGuidePage) + " of " +
                             std::to_string(kGuidePages);
    MoveTo(0, 12);
    DrawString(pstr(line));
    return 1;
}
