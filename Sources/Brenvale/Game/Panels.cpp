// The view tree, its panels, their items and the view timers.
#include "Game/Panels.h"

#include "Game/Brenvale.h"
#include "Game/IconButton.h"
#include "Game/Init.h"
#include "Game/MenuItems.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Icons.h"
#include "MacToolbox/Memory.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Picture.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Sound.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

// Routes the events of one window down a tree of views and keeps the panels, items, focus and
// timers in that tree. RootEvent opens the queued panels, then turns the event into a message for
// RootHandler, which picks a panel; PanelHandler hands it to an item and reports the item's
// answer, joined with its number, to the panel's own procedure. A count in each view tells how
// many covers lie on it, and clicks and keys go to views whose count is zero. The edit fields
// share one text record, lent to the field that has the focus. PanelsInit has to run before
// RootOpen, which reads the color choice and adds the root's timer.
const TextStyleRec gDefaultStyle{kTextFont, 1, 1, 14, 0};
const TextStyleRec gInfoStyle{kTextFont, 1, 1, 12, 0};
const TextStyleRec gListStyle{kTextFont, 0, 1, 12, 0};

// Top, left, bottom, right in window coordinates, chosen by a byte of the layout a panel's
// procedure answers. Places may overlap, and that decides what covers what: place 10 (9 to 208
// down) lies over places 2 (9 to 86) and 3 (89 to 208), while 2 and 3 leave each other alone.
// Place 0 is empty and overlaps none of the others.
const std::array<Rect, kPanelRectCount> gPanelRects{{
    {0, 0, 0, 0},
    {9, 9, 313, 61},
    {9, 64, 86, 326},
    {89, 64, 208, 326},
    {9, 64, 164, 326},
    {167, 64, 208, 326},
    {211, 64, 313, 326},
    {9, 329, 260, 448},
    {263, 329, 313, 448},
    {9, 451, 313, 503},
    {9, 64, 208, 326},
    {165, 64, 313, 326},
    {9, 64, 313, 326},
    {9, 9, 313, 503},
}};

View gRootView;
Int gScreenDepth = 1;
GDHandle gScreenDevice;
Boolean gUseColor = false;
Boolean gColorDisplay = false;
ImageList gBorderImages;
View gKeyPanel;
// These three numbers count push buttons, not items, and count from the newest: 1 is the push
// button loaded last. 0 means no button is bound to the key or outlined.
Int gReturnItem = 0;
Int gCancelItem = 0;
Int gOutlineItem = 0;
// Above 1, Return moves on to the next field instead of pressing the return button.
Int gEditItems = 0;
Int gTENumeric = 0;
// A value below 1 means no limit was set, and the first key or paste turns it into 10.
Int gTEMaxChars = 0;
Boolean gTELimitWidth = false;
Int gTEMaxWidth = 0;
// The record owns no text: its hText is the handle of the focused field, so typing changes that
// field's own bytes and nothing has to be copied back when the focus moves.
TEHandle gTE;
View gFocus;

namespace {

// When 24 panels are waiting, a further request is dropped and the caller is not told.
constexpr std::size_t kPendingLimit = 24;
constexpr Int kPushButton = 4;
constexpr Int kEditText = 16;

std::vector<ViewProc> sPending;

// A slot is free when its view is null. `count` is the number of steps since the last message and
// `interval` the number needed. The slot holds a share of the view, so the view stays alive until
// RemoveTimer or DisposeView empties the slot.
struct ViewTimer {
    Int count = 0;
    Int interval = 0;
    View view;
};
std::array<ViewTimer, kTimerSlots> sTimers;
Int sTimerCount = 0;
Int sLastTick = 0;

// The control item being tracked and the part hit, for ControlAction.
View sTrackView;
Int sTrackPart = 0;

// True while PressButton delivers its click: the press is made by the keyboard, so the real mouse, which
// may be anywhere and up, must not decide whether the click landed.
bool sPressing = false;

// The event passes, counted by RootEvent; the pass of the event being handled.
Int sPass = 0;
// True while a press of the mouse is routed down the tree.
bool sMousePress = false;

// Whether a press taken in this pass fell on the view while the screen showed it. Drawn in pass d, the view
// reaches the screen by the next pass's event fetch at the latest; only a press taken after that one fell
// on it. A press that went down on what the view replaced (a button that gave way to another as a timer
// fired) belongs to nothing: it must not act on the newcomer.
bool pressFellOn(const View& view)
{
    // Keys, and the clicks PressButton makes, come with the flag down and pass at once; the test
    // is for the real mouse.
    if (!sMousePress) return true;
    // A view first drawn in pass 7 refuses a press handled in pass 8 and takes one in pass 9. A
    // drawnPass of -1 means not drawn since it was last covered or uncovered, and refuses too.
    return view->drawnPass >= 0 && view->drawnPass + 2 <= sPass;
}

// The Edit menu as last set to follow the focus, and whether its commands were enabled.
MenuHandle sEditMenu;
bool sEditEnabled = false;

// The Edit menu's commands act only on a focused field, so the menu shows them enabled only then.
void followFocusInEditMenu()
{
    const MenuHandle edit = GetMHandle(kEditMenu);
    if (!edit) return;
    const bool field = gTE && gFocus && gFocus->disabled == 0;
    // This runs after every event, so the menu bar is redrawn only on a change. The handle is
    // compared as well, because a replaced menu needs its items set again even when the focus
    // state is the same.
    if (edit == sEditMenu && field == sEditEnabled) return;
    sEditMenu = edit;
    sEditEnabled = field;
    for (Int item = kCutItem; item <= kClearItem; ++item) {
        if (field) EnableItem(edit, item);
        else DisableItem(edit, item);
    }
    DrawMenuBar();
}

// The question that holds the screen, and whether it is acting on its own click or key now.
ViewProc sHolder = nullptr;
bool sHolderActing = false;

// The open panel that holds the screen, or none.
View holdingPanel() { return sHolder ? FindPanel(sHolder) : nullptr; }

// Sends a click or key to a root child; what the holding question does then may open panels.
Int sendToChild(const View& child, Msg& msg)
{
    const bool holder = sHolder && child->user == sHolder;
    // The earlier value is put back rather than false: when the question's own handler presses one
    // of its buttons, the inner call must not end the permission of the outer one.
    const bool was = sHolderActing;
    if (holder) sHolderActing = true;
    const Int answer = SendMsg(child, msg);
    sHolderActing = was;
    return answer;
}

// Strict overlap: rectangles that only touch do not overlap.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The top and left edges belong to the rectangle, the bottom and right edges do not, so a point on
// a shared edge hits one of two adjoining rectangles.
bool contains(const Rect& r, Point p) { return r.top <= p.v && p.v < r.bottom && r.left <= p.h && p.h < r.right; }

Rect grown(const Rect& r, Int dh, Int dv) { return Rect{r.top - dv, r.left - dh, r.bottom + dv, r.right + dh}; }

// Reads the low 16 bits as a signed number: 0xFFFF gives -1, 0x8000 gives -32768.
Int signed16(Int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)); }

// An item's or child's answer combined with its number, as the panel procedure and the root report it.
Int withNumber(Int answer, Int number) { return signed16(answer) * 65536 + number; }

Int childCount(const View& view)
{
    Int n = 0;
    for (View c = view ? view->child : nullptr; c; c = c->next) ++n;
    return n;
}

// The children from the tail (the oldest) to the head.
std::vector<View> tailToHead(const View& view)
{
    // The list holds its own shares of the views, so a handler that unlinks a view while the list
    // is walked cannot break the walk.
    std::vector<View> out;
    for (View c = view->child; c; c = c->next) out.insert(out.begin(), c);
    return out;
}

WindowPtr windowOf(const View& view)
{
    // Climbs to the topmost view, whose data holds the window once the root has opened. A view cut
    // off from the root, or a root not yet opened, gives null.
    View top = view;
    while (top) {
        View up = top->parent.lock();
        if (!up) break;
        top = up;
    }
    if (!top) return nullptr;
    const WindowPtr* w = std::any_cast<WindowPtr>(&top->data);
    return w ? *w : nullptr;
}

WindowPtr rootWindow() { return gRootView ? windowOf(gRootView) : nullptr; }

bool isRootChild(const View& view) { return view && gRootView && view->parent.lock() == gRootView; }

// A panel's type packs its layer in bits 8 to 15 and its place in the low byte: 0x0205 is layer 2
// at place 5. Items use the same field for their dialog item type, so this is meant for panels
// alone.
Int layerOf(const View& panel) { return (panel->type >> 8) & 0xFF; }
Int rectIndexOf(const View& panel) { return panel->type & 0xFF; }

// The n-th item of type exactly 4, counted from the head of the panel's items.
View nthPushButton(const View& panel, Int n)
{
    if (!panel || n < 1) return nullptr;
    for (View c = panel->child; c; c = c->next) {
        // The whole type is compared, not just its kind: a button loaded with the top bit set has
        // a negative type and is left out of the count. A covered button is counted.
        if (c->type == kPushButton && --n == 0) return c;
    }
    return nullptr;
}

Rect visBounds()
{
    // Between BeginUpdate and EndUpdate the visible region is cut down to the part that needs
    // drawing, so during an update these bounds limit the work to what changed. Without a port
    // they are empty.
    return thePort && thePort->visRgn ? thePort->visRgn->region.bounds() : Rect{};
}

// Saves the current port and makes the window's port current for the scope.
class PortScope {
public:
    explicit PortScope(const WindowPtr& window)
    {
        GetPort(saved_);
        // A null window leaves the current port in place; the destructor still restores it.
        if (window) SetPort(window);
    }
    ~PortScope()
    {
        if (saved_) SetPort(saved_);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GrafPtr saved_;
};

// Applies the view's style to the port for the scope.
class StyleScope {
public:
    explicit StyleScope(const View& view) : just_(SetTextStyle(view, saved_)) {}
    ~StyleScope() { SetTextStyle(nullptr, saved_); }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;
    Int just() const { return just_; }

private:
    // Must stay declared before just_: members are built in this order, and the call that gives
    // just_ its value fills saved_.
    TextStyleRec saved_;
    Int just_;
};

// Message 9 for every enabled child and a cover more for all of them (a panel's items, a group's buttons).
void disableChildren(const View& view)
{
    for (View c = view->child; c;) {
        View next = c->next;
        // The message and the redraw belong to the step from 0 to 1 alone, and the message goes
        // out while the count is still 0. A child disabled on its own goes from 1 to 2 here and
        // back to 1 in enableChildren, so it stays disabled when the cover goes.
        if (c->disabled == 0) {
            SendMsg(c, kMsgDisable);
            InvalRect(c->r);
        }
        c->disabled += 1;
        c = next;
    }
}

void enableChildren(const View& view)
{
    for (const View& c : tailToHead(view)) {
        if (c->disabled == 0) continue;
        // Lowered before the message, so the child's handler already finds itself enabled.
        c->disabled -= 1;
        if (c->disabled == 0) {
            SendMsg(c, kMsgEnable);
            InvalRect(c->r);
        }
    }
}

// Message 5 to every child in head order, each disposed after it.
void closeChildren(const View& view)
{
    for (View c = view->child; c;) {
        // Read before the message and the disposal, either of which may change the links.
        View next = c->next;
        SendMsg(c, kMsgClose);
        DisposeView(c);
        c = next;
    }
}

// The key goes to the enabled children, newest first, until one takes it; its answer carries the
// child's number from the tail, and `taker` learns which one it was.
Int keyToChildren(const View& view, Msg& msg, View* taker = nullptr)
{
    // Items are numbered from the oldest, but the walk starts at the newest, so it begins with the
    // count and goes down: of four children the head is 4 and the tail is 1. Skipped children
    // still use up their number.
    Int number = childCount(view);
    // While a question holds the screen, the root's keys go to it alone.
    const View held = view == gRootView ? holdingPanel() : nullptr;
    for (View c = view->child; c;) {
        View next = c->next;
        if (c->disabled == 0 && (!held || c == held)) {
            const Int answer = sendToChild(c, msg);
            // Only the low 16 bits decide whether the key was taken, since only they survive in
            // the combined answer.
            if ((answer & 0xFFFF) != 0) {
                if (taker) *taker = c;
                return withNumber(answer, number);
            }
        }
        --number;
        c = next;
    }
    return 0;
}

void sendToChildren(const View& view, Msg& msg)
{
    for (View c = view->child; c;) {
        View next = c->next;
        SendMsg(c, msg);
        c = next;
    }
}

// A button, check box or radio button disabled inside a shown parent stays in sight, dimmed: a panel never
// hides the buttons it has. A covered parent is not drawn at all, so its items' counts never get here.
bool drawnDimmed(const View& item)
{
    const Int kind = item->type & 0x7F;
    return item->handler == ControlItem && kind >= 4 && kind <= 6;
}

// The enabled children that overlap the area, and the dimmed controls, oldest first, so newer ones lie on top.
void drawChildren(const View& view, Msg& msg, const Rect& area)
{
    for (const View& c : tailToHead(view)) {
        if ((c->disabled == 0 || drawnDimmed(c)) && overlaps(c->r, area)) SendMsg(c, msg);
    }
}

// The click test of the plain items: a click counts when the mouse is released inside the item.
Int clickTest(const View& view)
{
    // A negative type comes from the top bit of the item's type byte and marks an item that takes
    // no clicks.
    if (view->type < 0) return 0;
    if (sPressing) return 1;
    // Holds up the whole program until the button is released; no timer runs meanwhile.
    while (StillDown()) {
    }
    Point p;
    GetMouse(p);
    return contains(view->r, p) ? 1 : 0;
}

// The characters of a length-prefixed text carried as a message's object; empty when it carries none.
Bytes objectText(const std::any& obj)
{
    const Bytes* text = std::any_cast<Bytes>(&obj);
    return text ? chars(*text) : Bytes{};
}

Handle textHandle(const View& view)
{
    const Handle* h = std::any_cast<Handle>(&view->data);
    return h ? *h : nullptr;
}

ControlHandle controlOf(const View& view)
{
    const ControlHandle* c = std::any_cast<ControlHandle>(&view->data);
    return c ? *c : nullptr;
}

// A new screen depth (at most 8) reloads the frames when it changes the list's depth.
void setImageDepth(const ImageList& list, Int depth)
{
    // Depths above 8 share the 8-bit frames: going from 16 to 32 asks for 8 both times and reloads
    // nothing.
    const Int wanted = std::min<Int>(signed16(depth), 8);
    if (wanted == list->depth) return;
    list->depth = wanted;
    list->frames.clear();
    LoadAllFrames(list);
}

ImageList imageListOf(const View& view)
{
    const ImageList* list = std::any_cast<ImageList>(&view->data);
    return list ? *list : nullptr;
}

// The mask drops the top bit, so an item that takes no clicks still counts as its kind.
bool isKind(const View& item, Int kind) { return item && (item->type & 0x7F) == kind; }

} // namespace

// The edit fields' helpers.
namespace {

bool isEditField(const View& v) { return isKind(v, kEditText); }

View fieldPanel(const View& field) { return field ? field->parent.lock() : nullptr; }

// The edit field of the panel nearest the tail (the first loaded) or nearest the head (the last loaded).
View firstLoadedField(const View& panel)
{
    View found;
    for (View c = panel ? panel->child : nullptr; c; c = c->next)
        if (isEditField(c)) found = c;
    return found;
}

View lastLoadedField(const View& panel)
{
    for (View c = panel ? panel->child : nullptr; c; c = c->next)
        if (isEditField(c)) return c;
    return nullptr;
}

Boolean takeFocus(const View& field)
{
    // With a view, this message moves the focus; with none, EditTE takes it as the activation of
    // the window.
    Msg focus{kMsgActivate, 0, 0, {}};
    return EditTE(field, focus);
}

// The field takes the focus with its whole text selected.
void focusAndSelectAll(const View& field)
{
    // TextEdit cuts the end of a selection back to the length of the text, so 32767 reaches the
    // end of whatever is there.
    if (field && takeFocus(field)) TESetSelect(0, 32767, gTE);
}

Int selectionLength(const TEHandle& te) { return te->selEnd - te->selStart; }

// What a paste would put in a field: a name copied from elsewhere may carry line ends or tabs, and only
// its printable characters are taken.
Bytes pastedText()
{
    TEScrap::fromPasteboard();
    Bytes pasted;
    // "A", tab, "B", return becomes "AB". Bytes from 128 up are kept, since accented letters lie
    // there.
    for (std::uint8_t b : TEScrap::bytes())
        if (b >= 32 && b != 127) pasted.push_back(b);
    return pasted;
}

bool isDigits(const Bytes& text)
{
    // True for an empty text as well, so an empty paste is not refused for a digits-only field.
    return std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
}

// Whether the record's text with `added` in place of its selection stays within maxWidth pixels of the
// current port's font.
Boolean fitsWidth(const Bytes& added, Int maxWidth, const TEHandle& te)
{
    // Only the first textLength() bytes are the text. The selection is then clamped to that
    // length, so the copies below stay inside it.
    const Bytes text = te->hText ? Bytes(te->hText->bytes.begin(),
                                         te->hText->bytes.begin() + static_cast<std::ptrdiff_t>(te->textLength()))
                                 : Bytes{};
    const Int from = std::clamp<Int>(te->selStart, 0, static_cast<Int>(text.size()));
    const Int to = std::clamp<Int>(te->selEnd, from, static_cast<Int>(text.size()));
    const Bytes selected(text.begin() + from, text.begin() + to);
    const auto width = [](const Bytes& b) { return TextWidth(b, 0, static_cast<Int>(b.size())); };
    // The new width is worked out without building the new text: 80 pixels of text, 30 of them
    // selected, and 45 added make 95, which fits a limit of 100.
    return width(text) + width(added) - width(selected) <= maxWidth;
}

// A paste refused when it would break the character or the pixel limit, or put other than digits into a
// digits-only field.
void pasteWithLimits()
{
    if (gTEMaxChars < 1) gTEMaxChars = 10;
    const Bytes pasted = pastedText();
    // What is selected will be replaced and does not count: 8 characters with 3 selected take a
    // paste of 5 when the limit is 10. A paste that breaks a limit is refused whole, not
    // shortened.
    const Int length = gTE->teLength() + static_cast<Int>(pasted.size()) - selectionLength(gTE);
    if (length > gTEMaxChars || (gTENumeric != 0 && !isDigits(pasted)) ||
        (gTELimitWidth && !fitsWidth(pasted, gTEMaxWidth, gTE))) {
        SysBeep(1);
        return;
    }
    // TEInsert puts text in front of the selection and does not replace it, so the selection is
    // deleted first.
    TEDelete(gTE);
    TEInsert(pasted, static_cast<Int>(pasted.size()), gTE);
}

Int fieldKey(const View& field, Msg& msg)
{
    // EditTE calls this for the focused, enabled field while the record exists, so gTE is not
    // tested again. An answer of 0 lets the key go on to other views and the menus; 1 ends it
    // here.
    const Int ch = msg.param & charCodeMask;
    const View panel = fieldPanel(field);
    if ((msg.modifiers & cmdKey) != 0) {
        const Int key = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
        switch (key) {
        case '.':
            if (gCancelItem != 0) PressButton(panel, gCancelItem);
            // Answered as taken even when no cancel button is bound, so Command-period does not
            // reach the menus.
            return 1;
        case 'C': TECopy(gTE); return 1;
        case 'X': TECut(gTE); return 1;
        case 'V': pasteWithLimits(); return 1;
        default: return 0; // on to the menus
        }
    }
    if (gTEMaxChars < 1) gTEMaxChars = 10;
    switch (ch) {
    // Escape and forward delete both act as a backspace.
    case 27:
    case 127:
    case 8: TEKey(8, gTE); return 1;
    case 3:
    case 13:
        // Enter (3) and Return (13) press the bound button only in a panel with at most one field;
        // with more fields, or no button, they move the focus.
        if (gEditItems > 1 || gReturnItem == 0) NextEditItem(panel);
        else PressButton(panel, gReturnItem);
        return 1;
    case 28:
    case 29: TEKey(ch, gTE); return 1;
    case 30: {
        View previous;
        // `next` leads to older items, so this finds the field loaded just before this one. From
        // the oldest field the search comes up empty, and the focus goes round to the field loaded
        // last.
        for (View c = field->next; c && !previous; c = c->next)
            if (isEditField(c)) previous = c;
        focusAndSelectAll(previous ? previous : lastLoadedField(panel));
        return 1;
    }
    case 31: NextEditItem(panel); return 1;
    default: break;
    }
    // Other control characters are swallowed, so they neither enter the text nor reach another
    // view.
    if (ch < 32) return 1;
    // A key replaces the selection, so a full field of 10 with 2 characters selected still takes
    // one: 8 is below the limit.
    if (gTE->teLength() - selectionLength(gTE) >= gTEMaxChars) {
        SysBeep(1);
    } else if (gTENumeric != 0) {
        if (ch >= '0' && ch <= '9') TEKey(ch, gTE);
        else SysBeep(1);
    } else if (gTELimitWidth && !TEFitsWidth(ch, false, gTEMaxWidth, gTE)) {
        SysBeep(1);
    } else {
        TEKey(ch, gTE);
    }
    return 1;
}

// The window-wide messages from the root: the record's life, the caret and the window's activation.
Boolean windowEditMessage(Msg& msg)
{
    const bool focusEnabled = gFocus && gFocus->disabled == 0;
    switch (msg.what) {
    case kMsgOpen:
        // The record is made for the current port, so the root's handler sets its window's port
        // before it sends this.
        gTE = TENew(thePort->portRect, thePort->portRect);
        // The record's own text is dropped; EditTE lends it a field's handle when a field takes
        // the focus.
        gTE->hText = nullptr;
        return true;
    case kMsgClose: gTE = nullptr; return true;
    case kMsgTimer:
        // A covered field gets no idle time, because its blinking caret would show through the
        // panel on top.
        if (gTE && focusEnabled) TEIdle(gTE);
        return true;
    case kMsgActivate:
    case kMsgDeactivate:
        if (!gFocus) return false;
        if (!focusEnabled) return true;
        if (msg.what == kMsgActivate) TEActivate(gTE);
        else TEDeactivate(gTE);
        return true;
    default: return false;
    }
}

} // namespace

Int SendMsg(const View& view, Msg& msg)
{
    if (!view) return 0;
    assert(view->handler && "a view receives messages only through its handler");
    if (!view->handler) return 0;
    // The caller may have passed a reference to a link or a global such as gFocus, which the
    // handler can clear. This share keeps the view alive until the handler returns.
    const View keep = view;
    // A view that was covered and comes back has to be drawn again before pressFellOn accepts a
    // press on it. Later redraws leave the recorded pass alone, so a view that is redrawn often
    // stays clickable.
    if (msg.what == kMsgEnable || msg.what == kMsgDisable) keep->drawnPass = -1;
    // Drawing an uncovered view puts it on the screen.
    if (msg.what == kMsgUpdate && keep->disabled == 0 && keep->drawnPass < 0) keep->drawnPass = sPass;
    return keep->handler(keep, msg);
}

Int SendMsg(const View& view, Int what, Int param, Int modifiers)
{
    Msg msg{what, param, modifiers, {}};
    return SendMsg(view, msg);
}

// ---- The tree --------------------------------------------------------------------------------------------

void PanelsInit()
{
    gUseColor = gPrefersColor;
    gColorDisplay = false;
    gScreenDepth = 1;
    gScreenDevice = nullptr;
    sPending.clear();
    // Empties the slots, so a call made after RootOpen would take away the root's own timer.
    TimersInit();
}

void RootOpen(const WindowPtr& window, Boolean centre)
{
    gScreenDevice = GetMainDevice();
    gScreenDepth = 1;
    gColorDisplay = (gScreenDevice && gScreenDevice->pixelSize != 1) && gUseColor;
    gRootView = std::make_shared<ViewRec>();
    // Children copy their parent's style when they are added, so this becomes the style of the
    // whole tree unless a view changes it.
    gRootView->style = gDefaultStyle;
    Msg open{kMsgOpen, 0, 0, window};
    RootHandler(gRootView, open);
    if (!window) return;
    if (centre) {
        const Rect screen = gScreenDevice ? gScreenDevice->gdRect : qd.screenBits.bounds;
        const Rect port = window->portRect();
        // 20 lines at the top of the screen are left out of the centering. For a 480-line screen
        // and a port 322 lines high the sum is 20 + 480 - 322 = 178, so v is 89 + 9 = 98. A sum
        // below 42 leaves out the extra 9.
        const Int sum = screen.top + 20 + screen.bottom - port.bottom + port.top;
        const Int v = sum / 2 + (sum >= 42 ? 9 : 0);
        const Int h = (screen.left + screen.right - port.right + port.left) / 2;
        MoveWindow(window, h, v, false);
    }
    ShowWindow(window);
    // InvalRect works on the current port, so the window's port is set first. The whole window
    // then waits for an update event, which does the first drawing.
    PortScope scope(window);
    InvalRect(window->portRect());
}

void RootClose(const WindowPtr& window)
{
    // A window other than the root's is left alone, so the call does no harm for other windows or
    // when repeated.
    if (!window || !gRootView || rootWindow() != window) return;
    HideWindow(window);
    const View root = gRootView;
    SendMsg(root, kMsgClose);
    DisposeView(root);
    // Cleared last: the closing panels and items still look up the window through the root, and
    // DisposeView recognizes the root by this pointer.
    gRootView = nullptr;
}

Boolean RootEvent(EventRecord& event)
{
    // Counted before anything else, so that panels opened and drawn in this pass carry its number
    // for pressFellOn.
    ++sPass;
    OpenPending();
    bool consumed = false;
    const WindowPtr window = rootWindow();
    const Int ch = event.message & charCodeMask;
    switch (event.what) {
    case mouseDown: {
        WindowPtr hit;
        const Int part = FindWindow(event.where, hit);
        if (gRootView && part == inContent && window && hit == window && FrontWindow() == window) {
            // The old value is restored rather than cleared, so that an event handled from inside
            // a click does not end the outer press.
            const bool outer = std::exchange(sMousePress, true);
            SendMsg(gRootView, kMsgClick, Point{event.where.v, event.where.h}.toLong(), event.modifiers);
            sMousePress = outer;
            consumed = true;
        }
        break;
    }
    case autoKey:
        // Held Command keys and held Return or Enter do not repeat, so a button is pressed once
        // for each real key press.
        if ((event.modifiers & cmdKey) != 0 || ch == 3 || ch == 13) break;
        [[fallthrough]];
    case keyDown:
        if (gRootView) consumed = SendMsg(gRootView, kMsgKey, event.message, event.modifiers) != 0;
        break;
    case updateEvt:
        if (gRootView && window && event.window() == window) {
            // The depth goes in the high word. RootHandler and the image items read the low word
            // as a new depth, so this plain redraw leaves their frames loaded.
            SendMsg(gRootView, kMsgUpdate, (gScreenDepth & 0xFFFF) << 16, event.modifiers);
            consumed = true;
        }
        break;
    case activateEvt:
        if (gRootView && window && event.window() == window) {
            SendMsg(gRootView, (event.modifiers & activeFlag) != 0 ? kMsgActivate : kMsgDeactivate, 0,
                    event.modifiers);
            // Timers with an interval make no step until the tick count moves on from here.
            TimersResetTick();
        }
        break;
    default:
        break;
    }
    EventRecord waiting;
    // EventAvail looks without taking the event. While drawing is due, the timers wait, so the
    // screen catches up before a timer changes it again.
    if (!EventAvail(updateMask, waiting)) TimersRun();
    followFocusInEditMenu();
    return consumed;
}

void OpenPanel(ViewProc proc)
{
    if (!proc || sPending.size() >= kPendingLimit) return;
    // A question that holds the screen is replaced only by what its own buttons open, or by another question.
    if (holdingPanel() && !sHolderActing && proc != sHolder) return;
    // The same procedure may be queued twice; the root ignores the second request when FindPanel
    // sees that panel open.
    sPending.push_back(proc);
}

void OpenPending()
{
    // Panels queued by a panel that opens here open in the same pass.
    for (std::size_t i = 0; i < sPending.size(); ++i) {
        if (!gRootView) break;
        // The procedure is copied into the message before the call, because a panel that queues
        // another one may make the vector move its contents. The index, unlike an iterator, stays
        // good when that happens.
        Msg open{kMsgOpen, 0, 0, sPending[i]};
        SendMsg(gRootView, open);
    }
    sPending.clear();
}

Int PendingPanelCount() { return static_cast<Int>(sPending.size()); }

// The hold works only while a panel with this procedure is open, since holdingPanel looks it up
// each time. Closing the question therefore frees the screen without another call.
void HoldScreen(ViewProc question) { sHolder = question; }

ViewProc ScreenHolder() { return holdingPanel() ? sHolder : nullptr; }

// A panel is known by its procedure, which is why the root opens no second panel with the same
// one.
View FindPanel(ViewProc proc)
{
    if (!gRootView || !proc) return nullptr;
    for (View c = gRootView->child; c; c = c->next) {
        if (c->user == proc) return c;
    }
    return nullptr;
}

void ClosePanel(ViewProc proc)
{
    const View panel = FindPanel(proc);
    if (!panel) return;
    PortScope scope(rootWindow());
    // DisposeView only unlinks and sends nothing, so the message has to go first: it closes the
    // items and takes this panel's cover off the panels below.
    SendMsg(panel, kMsgClose);
    DisposeView(panel);
}

View AddChild(const View& parent)
{
    if (!parent) return nullptr;
    // The new view goes in at the head, which gives it the highest number and puts it on top when
    // drawn. It has no handler yet, and the caller must set one before the first message.
    View v = std::make_shared<ViewRec>();
    v->parent = parent;
    // An item loaded into a covered panel starts out covered, so it is in step with its siblings
    // when the cover is taken off.
    v->disabled = parent->disabled;
    v->style = parent->style;
    v->next = parent->child;
    if (parent->child) parent->child->prev = v;
    parent->child = v;
    return v;
}

void DisposeView(const View& view)
{
    if (!view) return;
    const View keep = view;
    // A view may have more than one slot; all of them are emptied, where RemoveTimer frees just
    // the first.
    for (ViewTimer& t : sTimers) {
        if (t.view == keep) {
            t = ViewTimer{};
            --sTimerCount;
        }
    }
    if (keep != gRootView) {
        const View parent = keep->parent.lock();
        const View prev = keep->prev.lock();
        // The neighbors are joined around the view. A view without a `prev` is the head, so there
        // the parent's `child` link moves on instead.
        if (prev) prev->next = keep->next;
        else if (parent && parent->child == keep) parent->child = keep->next;
        if (keep->next) keep->next->prev = keep->prev;
    }
    if (gFocus == keep) gFocus = nullptr;
}

void DisableView(const View& view)
{
    if (!view) return;
    // Covers add up: the view is told and redrawn at the first one, and later ones only raise the
    // count.
    if (view->disabled == 0) {
        SendMsg(view, kMsgDisable);
        InvalRect(view->r);
    }
    view->disabled += 1;
}

void EnableItem2(const View& panel, Int n)
{
    const View item = GetItem(panel, n);
    if (!item || item->disabled == 0) return;
    // Takes off one cover. An item disabled twice needs two calls, and is told and redrawn at the
    // second. Number 0 stands for the panel itself.
    item->disabled -= 1;
    if (item->disabled == 0) {
        SendMsg(item, kMsgEnable);
        InvalRect(item->r);
    }
}

void FocusPort(const View& view, GrafPtr& saved)
{
    // Used in pairs with one `saved` variable: with a view it saves the port and switches to the
    // view's window, with a null view it switches back.
    if (view) {
        GetPort(saved);
        if (const WindowPtr w = windowOf(view)) SetPort(w);
    } else if (saved) {
        SetPort(saved);
    }
}

void DrawOutline()
{
    if (!isRootChild(gKeyPanel) || gKeyPanel->disabled != 0 || gOutlineItem == 0) return;
    const RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    // Keeps the outline, which is larger than its button, from spilling over the edge of its
    // panel.
    ClipRect(gKeyPanel->r);
    const View button = nthPushButton(gKeyPanel, gOutlineItem);
    // If there is no such button, the frame goes round the window's corner, from -4 to 4. The
    // panel places start at 9, so the clip hides it.
    const Rect r = button ? button->r : Rect{};
    PenState pen;
    GetPenState(pen);
    PenSize(3, 3);
    FrameRoundRect(grown(r, 4, 4), 16, 16);
    SetPenState(pen);
    SetClip(savedClip);
}

void PressButton(const View& panel, Int n)
{
    if (!isRootChild(panel) || panel->disabled != 0) return;
    const View button = nthPushButton(panel, n);
    // One pixel inside the button's corner. Without a button the point is 1, 1, which lies in none
    // of the panel places, so nothing is pressed.
    const Point p = button ? Point{button->r.top + 1, button->r.left + 1} : Point{1, 1};
    PortScope scope(rootWindow());
    // The click goes in at the root's level, so the panel procedure gets the same report as for a
    // real click, with the item's number and answer.
    for (View c = gRootView->child; c; c = c->next) {
        if (c->disabled != 0 || !contains(c->r, p)) continue;
        const View held = holdingPanel();
        if (held && c != held) break;
        sPressing = true;
        // Marks the click as not made by the mouse, so pressFellOn does not refuse a button that
        // has just been drawn.
        const bool mouse = std::exchange(sMousePress, false);
        Msg click{kMsgClick, p.toLong(), 0, {}};
        sendToChild(c, click);
        sMousePress = mouse;
        sPressing = false;
        break;
    }
}

Int RootHandler(View view, Msg& msg)
{
    const WindowPtr* own = std::any_cast<WindowPtr>(&view->data);
    // Two messages share this code: without a window in `data` it opens the root itself, with one
    // it opens a panel under the root.
    if (msg.what == kMsgOpen && !own) {
        const WindowPtr* w = std::any_cast<WindowPtr>(&msg.obj);
        assert(w && *w && "the root opens on a window");
        if (!w || !*w) return 0;
        const WindowPtr window = *w;
        PortScope scope(window);
        view->handler = RootHandler;
        view->data = window;
        view->r = window->portRect();
        view->type = -1;
        Msg te{kMsgOpen, 0, 0, {}};
        EditTE(nullptr, te);
        gBorderImages = ImageListRec::make(kBorderImages, kBorderImages + kColorOffset, 0, 4, std::min<Int>(gScreenDepth, 8));
        LoadAllFrames(gBorderImages);
        // On every seventh counted step the root's timer message gives TextEdit the idle time it
        // needs to blink the caret.
        AddTimer(view, 7);
        return 1;
    }
    if (!own) return 0;
    const WindowPtr window = *own;
    PortScope scope(window);
    switch (msg.what) {
    case kMsgOpen: {
        const ViewProc* proc = std::any_cast<ViewProc>(&msg.obj);
        assert(proc && *proc && "a panel opens with its procedure");
        if (!proc || !*proc || FindPanel(*proc)) return 1;
        // Controls draw themselves as they are created. With an empty clip nothing shows until the
        // panel is complete, and the update event then draws it in one go.
        ClipRect(Rect{0, 0, 0, 0});
        const View panel = AddChild(view);
        Msg open{kMsgOpen, 0, 0, *proc};
        PanelHandler(panel, open);
        ClipRect(thePort->portRect);
        return 1;
    }
    case kMsgClick: {
        // Items keep their rectangles in window coordinates, so the point is converted for them
        // and put back below for the caller.
        Point p = Point::fromLong(msg.param);
        GlobalToLocal(p);
        msg.param = p.toLong();
        const View held = holdingPanel();
        for (View c = view->child; c; c = c->next) {
            // The newest enabled panel under the point settles the click. When it may not take the
            // click, the loop still ends, so the click does not fall through to a panel below.
            if (c->disabled == 0 && contains(c->r, p)) {
                // While a question holds the screen, a click elsewhere reaches nothing.
                if ((!held || c == held) && pressFellOn(c)) sendToChild(c, msg);
                break;
            }
        }
        LocalToGlobal(p);
        msg.param = p.toLong();
        return 1;
    }
    case kMsgKey: {
        return keyToChildren(view, msg);
    }
    case kMsgUpdate: {
        if ((msg.param & 0xFFFF) != 0) {
            // Done before BeginUpdate, so that the whole window is part of this update and is
            // drawn again from the new frames.
            InvalRect(view->r);
            if (gBorderImages) setImageDepth(gBorderImages, msg.param & 0xFFFF);
        }
        BeginUpdate(window);
        EraseRect(thePort->portRect);
        const Rect b = visBounds();
        if (gBorderImages) {
            if (b.top < 7) DrawImageFrame(gBorderImages, 0, Rect{0, 7, 0, 7}, 0);
            if (b.left < 7) DrawImageFrame(gBorderImages, 1, Rect{0, 0, 0, 0}, 0);
            if (b.bottom > 315) DrawImageFrame(gBorderImages, 2, Rect{315, 7, 315, 7}, 0);
            if (b.right > 505) DrawImageFrame(gBorderImages, 3, Rect{0, 505, 0, 505}, 0);
        }
        drawChildren(view, msg, b);
        EndUpdate(window);
        return 1;
    }
    case kMsgClose:
        // The order matters: closing fields give up the focus through the text record, and
        // controls are disposed in their window, so the record goes after the children and the
        // window last.
        closeChildren(view);
        {
            Msg te{kMsgClose, 0, 0, {}};
            EditTE(nullptr, te);
        }
        RemoveTimer(view);
        if (gBorderImages) gBorderImages->frames.clear();
        CloseWindow(window);
        return 1;
    case kMsgTimer: {
        Msg caret{kMsgTimer, 0, 0, {}};
        EditTE(nullptr, caret);
        return 1;
    }
    case kMsgActivate:
    case kMsgDeactivate: {
        Msg focus{msg.what, 0, 0, {}};
        EditTE(nullptr, focus);
        sendToChildren(view, msg);
        return 1;
    }
    default:
        return 0;
    }
}

Int PanelHandler(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen: {
        const ViewProc* proc = std::any_cast<ViewProc>(&msg.obj);
        assert(proc && *proc && "a panel opens with its procedure");
        if (!proc || !*proc) return 1;
        view->handler = PanelHandler;
        view->user = *proc;
        // The procedure gets kMsgOpen twice. This first call answers the layout, before there are
        // items; the second comes when they are loaded. Each call gets its own copy, so changes
        // made in the first do not reach the second.
        Msg first = msg;
        const Int layout = view->user(view, first);
        // The layout holds the layer in bits 24 to 31, the place in bits 16 to 23 and the item
        // list's resource ID in the low 16. 0x020600C8 is layer 2 at place 6 with list 200.
        Int index = (layout >> 16) & 0xFF;
        assert(index < kPanelRectCount && "a panel's rectangle index names a panel place");
        if (index >= kPanelRectCount) index = 0;
        view->r = gPanelRects[static_cast<std::size_t>(index)];
        view->type = ((layout >> 16) & 0xFF00) | index;
        const View parent = view->parent.lock();
        view->disabled = parent ? parent->disabled : 0;
        const Int layer = layerOf(view);
        bool frameInvalid = true;
        bool covered = false;
        for (View s = parent ? parent->child : nullptr; s;) {
            View next = s->next;
            if (s != view && overlaps(s->r, view->r)) {
                // A panel in the same place already has this frame around it, so only the inside
                // has to be redrawn.
                if (rectIndexOf(s) == index) frameInvalid = false;
                const Int other = layerOf(s);
                if (other == layer) {
                    // A panel replaces the panel of its own layer that it overlaps.
                    SendMsg(s, kMsgClose);
                    DisposeView(s);
                } else if (other < layer) {
                    // A panel of a lower layer stays open under this one and gets one cover more,
                    // which kMsgClose takes off again.
                    if (s->disabled == 0) {
                        SendMsg(s, kMsgDisable);
                        InvalRect(s->r);
                    }
                    s->disabled += 1;
                } else {
                    covered = true;
                }
            }
            s = next;
        }
        if (covered) view->disabled += 1;
        if (layout != 0) LoadItems(view, layout & 0xFFFF);
        // The second call can tell itself from the first by `data`, which has a value by then.
        if (!view->data.has_value()) view->data = Int{-1};
        Msg second = msg;
        view->user(view, second);
        // Items do the rest of their setup on this second open message: lists start to draw, and
        // controls whose `user` was set by the panel get their action procedure.
        Msg again{kMsgOpen, 0, 0, {}};
        sendToChildren(view, again);
        if (!covered) {
            // The field loaded first starts with the focus and its text selected. A covered panel
            // leaves the focus where it is.
            focusAndSelectAll(firstLoadedField(view));
            InvalRect(frameInvalid ? grown(view->r, 2, 2) : view->r);
        }
        return 1;
    }
    case kMsgClick: {
        const Point p = Point::fromLong(msg.param);
        Int number = childCount(view);
        for (View c = view->child; c;) {
            View next = c->next;
            if (c->disabled == 0 && contains(c->r, p)) {
                if (!pressFellOn(c)) break;
                const Int answer = SendMsg(c, msg);
                if ((answer & 0xFFFF) == 0) break;
                // The item's number goes in the low word and its answer in the high one: item 3
                // answering 1 gives 65539, and a list at item 3 answering -2 gives -131069. The
                // procedure gets both back by splitting the words.
                msg.param = withNumber(answer, number);
                if (view->user) view->user(view, msg);
                return 1;
            }
            --number;
            c = next;
        }
        // Zero tells the sender that no item took the click; the procedure is not called.
        msg.param = 0;
        return 1;
    }
    case kMsgKey: {
        // Tab is used up only if the focused field is in this panel; otherwise it goes to the
        // items like other keys.
        if ((msg.param & charCodeMask) == 9 && NextEditItem(view)) return 1;
        View taker;
        const Int answer = keyToChildren(view, msg, &taker);
        // A list whose selection the arrow keys moved tells its panel as a click on the row would.
        if (taker && taker->handler == ListItem && view->user) {
            // The answer already carries the list's number in its low word, so it has the form of
            // a click report.
            Msg chosen{kMsgClick, answer, msg.modifiers, {}};
            view->user(view, chosen);
        }
        return answer;
    }
    case kMsgUpdate: {
        PenState pen;
        GetPenState(pen);
        PenNormal();
        PenPat(qd.gray);
        FrameRect(grown(view->r, 2, 2));
        PenPat(qd.black);
        FrameRect(grown(view->r, 1, 1));
        EraseRect(view->r);
        const Rect b = visBounds();
        drawChildren(view, msg, b);
        SetPenState(pen);
        // Drawn after the items, because erasing the panel or drawing its button would wipe the
        // outline away.
        DrawOutline();
        return 1;
    }
    case kMsgClose: {
        if (view->user) {
            Msg close = msg;
            // Called before the items go, so the procedure can still read their text and values.
            view->user(view, close);
        }
        closeChildren(view);
        const View parent = view->parent.lock();
        for (View s = parent ? parent->child : nullptr; s;) {
            View next = s->next;
            // Undoes what opening did, under the same test: a lower layer and an overlap. A panel
            // with another cover on it stays disabled, as its count does not reach 0.
            if (s != view && s->disabled != 0 && layerOf(s) < layerOf(view) && overlaps(s->r, view->r)) {
                s->disabled -= 1;
                if (s->disabled == 0) {
                    SendMsg(s, kMsgEnable);
                    InvalRect(s->r);
                    // A panel in another place has its frame elsewhere, perhaps under the closing
                    // panel, so the frame is redrawn too.
                    if (s->disabled == 0 && rectIndexOf(s) != rectIndexOf(view)) InvalRect(grown(s->r, 2, 2));
                }
            }
            s = next;
        }
        return 1;
    }
    case kMsgTimer:
        if (view->user) view->user(view, msg);
        return 1;
    case kMsgActivate:
    case kMsgDeactivate:
        sendToChildren(view, msg);
        return 1;
    case kMsgDisable:
        disableChildren(view);
        return 1;
    case kMsgEnable:
        enableChildren(view);
        return 1;
    default:
        return 0;
    }
}

// ---- Keyboard bindings -----------------------------------------------------------------------------------

namespace {
// Room for one set of bindings: a second PushKeys before PopKeys overwrites the first.
View sSaveKeyPanel;
Int sSaveOutline = 0;
Int sSaveReturn = 0;
Int sSaveCancel = 0;
Int sSaveEdits = 0;
Int sSaveNumeric = 0;
Int sSaveMaxChars = 0;
} // namespace

void ClearKeys()
{
    gReturnItem = gCancelItem = gEditItems = gTENumeric = gTEMaxChars = gOutlineItem = 0;
    gKeyPanel = nullptr;
    // The saved bindings go too, so a later PopKeys cannot bring back a panel or button from
    // before.
    sSaveReturn = sSaveCancel = sSaveEdits = sSaveMaxChars = sSaveOutline = 0;
    sSaveKeyPanel = nullptr;
}

void BindOneButton(const View& panel)
{
    gKeyPanel = panel;
    // Number 1 is the push button loaded last. The cancel binding is left as it was, where
    // BindNoticeKeys clears it.
    gOutlineItem = 1;
    gReturnItem = 1;
}

void PushKeys()
{
    sSaveKeyPanel = gKeyPanel;
    sSaveOutline = gOutlineItem;
    sSaveReturn = gReturnItem;
    sSaveCancel = gCancelItem;
    sSaveEdits = gEditItems;
    sSaveNumeric = gTENumeric;
    sSaveMaxChars = gTEMaxChars;
    gKeyPanel = nullptr;
    gOutlineItem = gReturnItem = gCancelItem = gEditItems = gTENumeric = gTEMaxChars = 0;
}

void PopKeys()
{
    gKeyPanel = sSaveKeyPanel;
    gOutlineItem = sSaveOutline;
    gReturnItem = sSaveReturn;
    gCancelItem = sSaveCancel;
    gEditItems = sSaveEdits;
    gTENumeric = sSaveNumeric;
    gTEMaxChars = sSaveMaxChars;
}

void BindNoticeKeys(const View& panel, Int button)
{
    gKeyPanel = panel;
    gReturnItem = button;
    gOutlineItem = button;
    gCancelItem = 0;
}

// ---- Edit fields ------------------------------------------------------------------------------------------


Boolean EditTE(const View& view, Msg& msg)
{
    // Without a view, the messages for opening, closing, timing and activation concern the window
    // as a whole. The other three need a field.
    if (!view && msg.what != kMsgKey && msg.what != kMsgClick && msg.what != kMsgUpdate) return windowEditMessage(msg);
    switch (msg.what) {
    case kMsgClick:
        if (!view || view != gFocus || !gTE) return false;
        TEClick(Point::fromLong(msg.param), (msg.modifiers & shiftKey) != 0, gTE);
        return true;
    case kMsgKey: {
        const WindowPtr window = rootWindow();
        // While another window is in front, the key counts as handled, so it changes no text here.
        if (!window || FrontWindow() != window) return true;
        if (!view || view != gFocus || !gTE) return false;
        if (view->disabled != 0) return true;
        return fieldKey(view, msg) != 0;
    }
    case kMsgUpdate:
        // False tells EditItem that the field does not have the focus and must draw its text
        // itself.
        if (!view || view != gFocus || !gTE) return false;
        TEUpdate(visBounds(), gTE);
        return true;
    case kMsgActivate: {
        if (view == gFocus || view->disabled != 0) return true;
        if (gFocus && gFocus->disabled == 0 && gTE) TEDeactivate(gTE);
        // Set before SetEditStyle is called, because that changes the record for the focused field
        // only.
        gFocus = view;
        if (gTE) {
            const Rect r = view->r;
            gTE->hText = textHandle(view);
            gTE->viewRect = r;
            // Comes before the height test, which needs the line height of this field's font. With
            // a line height of 16 the border is 24: a field 20 high scrolls one line, one of 24 or
            // more wraps.
            SetEditStyle(view);
            // A field under one and a half lines scrolls its single line instead of wrapping it.
            const bool oneLine = r.bottom - r.top < gTE->lineHeight * 3 / 2;
            gTE->autoView = oneLine;
            gTE->destRect = Rect{r.top, r.left, r.bottom, oneLine ? 32767 : r.right};
            // The line starts still describe the previous field's text and width, so they are
            // worked out afresh before the selection is set.
            TECalText(gTE);
            TESetSelect(0, 0, gTE);
            TEActivate(gTE);
        }
        return true;
    }
    case kMsgDeactivate:
        if (view != gFocus) return false;
        if (gTE && view->disabled == 0) TEDeactivate(gTE);
        gFocus = nullptr;
        return true;
    default: return false;
    }
}

Boolean NextEditItem(const View& panel)
{
    if (!gFocus || !panel || fieldPanel(gFocus) != panel) return false;
    View found;
    // `prev` leads to newer items, so this is the field loaded next. After the newest, it goes
    // round to the oldest; a lone field finds itself and just has its text selected.
    for (View c = gFocus->prev.lock(); c && !found; c = c->prev.lock())
        if (isEditField(c)) found = c;
    if (!found) found = firstLoadedField(panel);
    if (!found) return false;
    focusAndSelectAll(found);
    return true;
}

Int EditItemNumber(const View& item)
{
    const View panel = fieldPanel(item);
    if (!item || !panel) return 0;
    Int number = 0;
    bool seen = false;
    // Counted from the tail: the fields from the item to the tail, the item included.
    for (View c = panel->child; c; c = c->next) {
        // The walk starts at the newest item and begins to count at this one, so what it counts is
        // this field and the older ones: the field loaded first is 1, the third is 3.
        if (c == item) seen = true;
        if (seen && isEditField(c)) ++number;
    }
    return seen && isEditField(item) ? number : 0;
}

Boolean SetEditStyle(const View& item)
{
    if (!item || item != gFocus || !gTE) return false;
    TextStyleRec saved;
    // The port takes the field's style for a moment, because GetFontInfo measures the port's
    // current font.
    SetTextStyle(item, saved);
    gTE->txFont = item->style.font;
    gTE->txFace = item->style.face & 0xFF;
    gTE->txMode = item->style.mode;
    gTE->txSize = item->style.size;
    gTE->just = item->style.just;
    FontInfo info;
    GetFontInfo(info);
    gTE->lineHeight = info.ascent + info.descent + info.leading;
    gTE->fontAscent = info.ascent;
    SetTextStyle(nullptr, saved);
    TECalText(gTE);
    return true;
}

Boolean TEFitsWidth(Int ch, Boolean fromScrap, Int maxWidth, const TEHandle& te)
{
    if (!te) return false;
    Bytes added;
    if (fromScrap) {
        const Bytes pasted = pastedText();
        // At most 255 characters of the paste are measured.
        added.assign(pasted.begin(), pasted.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(pasted.size(), 255)));
    } else {
        added.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    }
    return fitsWidth(added, maxWidth, te);
}

Boolean RootEditCommand(Int command)
{
    const WindowPtr window = rootWindow();
    if (!window || FrontWindow() != window) return false;
    // True although nothing happens: the window in front is this one, so the command is not for
    // others. False is kept for the case that another window is in front.
    if (!gTE || !gFocus || gFocus->disabled != 0) return true;
    GrafPtr saved;
    FocusPort(gRootView, saved);
    switch (command) {
    case 2: TECut(gTE); break;
    case 3: TECopy(gTE); break;
    case 4: {
        // The field's own key hook sets its limits, so the menu's paste goes in as the Command-V it stands for.
        Msg paste{kMsgKey, 'v', cmdKey, {}};
        SendMsg(gFocus, paste);
        break;
    }
    case 5:
        // Clears the whole field, whatever part of it was selected.
        focusAndSelectAll(gFocus);
        TEDelete(gTE);
        break;
    default: break;
    }
    FocusPort(nullptr, saved);
    return true;
}

// ---- View timers -----------------------------------------------------------------------------------------

void TimersInit()
{
    sTimers.fill(ViewTimer{});
    sTimerCount = 0;
    sLastTick = TickCount();
}

void AddTimer(const View& view, Int interval)
{
    if (!view) return;
    // Takes the first free slot. If none is free, the timer is not added and the caller is not
    // told.
    for (ViewTimer& t : sTimers) {
        if (!t.view) {
            t = ViewTimer{0, interval, view};
            ++sTimerCount;
            return;
        }
    }
}

void RemoveTimer(const View& view)
{
    if (sTimerCount == 0 || !view) return;
    for (ViewTimer& t : sTimers) {
        if (t.view == view) {
            t = ViewTimer{};
            --sTimerCount;
            return;
        }
    }
}

void TimersRun()
{
    if (sTimerCount == 0) return;
    PortScope scope(rootWindow());
    // However many ticks have passed, a run makes one step. An interval of 7 therefore means seven
    // runs that each saw the tick count move, which can take longer than 7 ticks.
    const bool moved = sLastTick < TickCount();
    if (moved) sLastTick = TickCount();
    for (ViewTimer& t : sTimers) {
        if (!t.view) continue;
        // An interval of 0 gets its message on every run, even twice within one tick.
        if (!moved && t.interval != 0) continue;
        t.count += 1;
        if (t.count >= t.interval) {
            // Reset before the message, since the handler may free the slot or give it to another
            // view.
            t.count = 0;
            // The view may free this slot or others from its message.
            const View view = t.view;
            SendMsg(view, kMsgTimer);
        }
    }
}

Int TimerCount() { return sTimerCount; }

void TimersResetTick() { sLastTick = TickCount(); }

// ---- Panel items -----------------------------------------------------------------------------------------

Int LoadItems(const View& panel, Int ditlID)
{
    if (!panel) return 0;
    const Handle ditl = GetResource(os("DITL"), ditlID);
    if (!ditl) return ResError();
    // The list stores its item count less one, and the first item follows at byte 2.
    const Int count = ditl->u16(0) + 1;
    Int offset = 2;
    for (Int i = 0; i < count; ++i) {
        // An item whose header lies past the end of the resource ends the loading like an unknown kind.
        if (!ditl->has(offset, 14)) return -1;
        // Read as a signed byte, so the top bit makes the type negative, which is what clickTest
        // and ControlItem look for.
        const Int type = ditl->s8(offset + 12);
        const Int n = ditl->u8(offset + 13);
        const Int kind = type & 0x7F;
        ViewProc proc = nullptr;
        switch (kind) {
        case 0: proc = UserItem; break;
        case 4:
        case 5:
        case 6:
        case 7: proc = ControlItem; break;
        case 8: proc = TextItem; break;
        case 16: proc = EditItem; break;
        case 32: proc = IconItem; break;
        case 64: proc = PictureItem; break;
        default: return -1;
        }
        const View item = AddChild(panel);
        item->r = ditl->rect(offset + 4);
        // The resource gives places relative to the panel: an item at left 10 in a panel at left
        // 64 ends up at 74 in the window.
        OffsetRect(item->r, panel->r.left, panel->r.top);
        item->type = type;
        item->handler = proc;
        Msg open{kMsgOpen, 0, 0, {}};
        if (kind == 4 || kind == 5 || kind == 6 || kind == 8 || kind == 16) {
            Bytes text{static_cast<std::uint8_t>(n)};
            for (Int k = 0; k < n; ++k) text.push_back(static_cast<std::uint8_t>(ditl->u8(offset + 14 + k)));
            open.obj = text;
        } else if (kind == 7 || kind == 32 || kind == 64) {
            open.param = ditl->s16(offset + 14);
        }
        // A resource control may be an icon button, which takes the item over.
        if (kind != 7 || CustomControlItem(item, open) == 0) SendMsg(item, open);
        // Each item is padded to an even length: 5 bytes of text take 14 + 5 + 1 = 20.
        offset += 14 + n + (n & 1);
    }
    return 0;
}

View GetItem(const View& panel, Int n)
{
    if (!panel) return nullptr;
    if (n == 0) return panel;
    const Int count = childCount(panel);
    if (n < 0 || n > count) return nullptr;
    View c = panel->child;
    // Numbers count from the oldest while the links start at the newest: item 2 of 5 is three
    // steps from the head.
    for (Int k = count; k > n; --k) c = c->next;
    return c;
}

void InstallUserItem(const View& panel, Int n, ViewProc proc, Int param, std::any obj)
{
    const View item = n > 0 ? GetItem(panel, n) : nullptr;
    if (!item || !proc || !isKind(item, 0)) return;
    item->handler = proc;
    GrafPtr saved;
    FocusPort(item, saved);
    Msg open{kMsgOpen, param, 0, std::move(obj)};
    SendMsg(item, open);
    // Gives the item a value in `data`, so its handler can tell the panel's second open message
    // from this first one.
    if (!item->data.has_value()) item->data = Int{-1};
    FocusPort(nullptr, saved);
}

void SetItemText(const View& panel, Int n, const Bytes& text, Int length)
{
    const View item = n > 0 ? GetItem(panel, n) : nullptr;
    if (!item || !(isKind(item, 8) || isKind(item, kEditText))) return;
    GrafPtr saved;
    FocusPort(item, saved);
    if (isKind(item, kEditText)) {
        // The text record works on this same handle and remembers its line starts, so the field
        // gives up the focus before its bytes are replaced. The caller has to set the focus again
        // if it wants it.
        Msg drop{kMsgDeactivate, 0, 0, {}};
        EditTE(item, drop);
    }
    Handle h = textHandle(item);
    if (!h) {
        h = NewHandle(0);
        item->data = h;
    }
    // A length below zero stores nothing, and one past the end stores the whole text.
    const std::size_t count = static_cast<std::size_t>(std::clamp<Int>(length, 0, static_cast<Int>(text.size())));
    h->bytes.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count));
    if (isKind(item, 8)) h->bytes = expandParams(h->bytes);
    if (item->disabled == 0) InvalRect(item->r);
    FocusPort(nullptr, saved);
}

void GetItemText(const View& panel, Int n, Bytes& text)
{
    const View item = n > 0 ? GetItem(panel, n) : nullptr;
    if (!item || !(isKind(item, 8) || isKind(item, kEditText))) return;
    // The result starts with a length byte, so at most 255 characters are given and a field
    // without a handle gives a single zero. For an item that holds no text, the caller's bytes
    // stay untouched.
    text = Bytes{0};
    const Handle h = textHandle(item);
    if (!h) return;
    const std::size_t count = std::min<std::size_t>(h->bytes.size(), 255);
    text[0] = static_cast<std::uint8_t>(count);
    text.insert(text.end(), h->bytes.begin(), h->bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

void SelectItemText(const View& panel, Int n, Int start, Int end)
{
    const View item = n > 0 ? GetItem(panel, n) : nullptr;
    if (!isKind(item, kEditText)) return;
    GrafPtr saved;
    FocusPort(item, saved);
    if (takeFocus(item)) TESetSelect(start, end, gTE);
    FocusPort(nullptr, saved);
}

namespace {

template <typename Setter> void setItemStyle(const View& panel, Int n, Setter change)
{
    const View item = n > 0 ? GetItem(panel, n) : nullptr;
    // `change` answers whether the style is a new one, so setting the same value again causes no
    // redraw.
    if (!item || !change(item->style)) return;
    if (isKind(item, kEditText)) SetEditStyle(item);
    if (item->disabled == 0) {
        GrafPtr saved;
        FocusPort(item, saved);
        InvalRect(item->r);
        FocusPort(nullptr, saved);
    }
}

} // namespace

void SetItemSize(const View& panel, Int n, Int size)
{
    setItemStyle(panel, n, [size](TextStyleRec& s) { return s.size != size ? (s.size = size, true) : false; });
}

void SetItemFace(const View& panel, Int n, Int face)
{
    setItemStyle(panel, n, [face](TextStyleRec& s) { return s.face != face ? (s.face = face, true) : false; });
}

void SetItemJust(const View& panel, Int n, Int just)
{
    setItemStyle(panel, n, [just](TextStyleRec& s) { return s.just != just ? (s.just = just, true) : false; });
}

Int SetTextStyle(const View& view, TextStyleRec& saved)
{
    // Works in pairs: with a view it saves the port's style and sets the view's, with a null view
    // it puts the saved one back. Justification is no property of the port, so it is answered to
    // the caller, who passes it on when drawing.
    if (view) {
        saved = TextStyleRec{thePort->txFont, thePort->txFace, thePort->txMode, thePort->txSize, 0};
        TextFont(view->style.font);
        TextFace(view->style.face);
        TextMode(view->style.mode);
        TextSize(view->style.size);
        return view->style.just;
    }
    TextFont(saved.font);
    TextFace(saved.face);
    TextMode(saved.mode);
    TextSize(saved.size);
    return saved.just;
}

Boolean TrackItem(const View& panel, Int n)
{
    const View item = GetItem(panel, n);
    if (!item) return false;
    return clickTest(item) != 0;
}

void ControlAction(const ControlHandle& control, Int part)
{
    (void)control;
    // TrackControl keeps the program inside one click while the mouse is down, so the timers are
    // run from here or they would stand still.
    TimersRun();
    if (sTrackView && sTrackView->user) {
        // The high word is the part where the press began and the low word the part under the
        // mouse now. The low word is 0 when the mouse has moved off, so the procedure can pause.
        Msg click{kMsgClick, (sTrackPart << 16) | (part & 0xFFFF), 0, {}};
        const View view = sTrackView;
        view->user(view, click);
    }
}

Int UserItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
    case kMsgUpdate:
    case kMsgClose:
    case kMsgTimer: return 1;
    case kMsgClick: return clickTest(view);
    default: return 0;
    }
}

Int ControlItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen: {
        if (ControlHandle c = controlOf(view)) {
            if (view->user) SetCtlAction(c, ControlAction);
            return 1;
        }
        StyleScope style(view);
        const WindowPtr owner = thePort ? thePort->window.lock() : nullptr;
        ControlHandle c;
        const Int kind = view->type & 0x7F;
        if (kind == 7) {
            c = GetNewControl(msg.param, owner);
            if (c) {
                MoveControl(c, view->r.left, view->r.top);
                SizeControl(c, view->r.width(), view->r.height());
            }
        } else {
            Bytes title = objectText(msg.obj);
            title.insert(title.begin(), static_cast<std::uint8_t>(title.size()));
            // The low two bits of the type choose the control: 4 gives a push button, 5 a check
            // box, 6 a radio button. The value runs from 0 to 1 and starts at 0.
            c = NewControl(owner, view->r, title, true, 0, 0, 1, view->type & 3, 0);
        }
        if (c) view->data = c;
        return 1;
    }
    case kMsgClick: {
        const ControlHandle c = controlOf(view);
        if (view->type < 0 || !c) return 0;
        const Point p = Point::fromLong(msg.param);
        ControlHandle found;
        const WindowPtr owner = c->contrlOwner.lock();
        const Int part = FindControl(p, owner, found);
        // Set before the tracking starts, since ControlAction reads both while TrackControl is
        // running.
        sTrackPart = part;
        sTrackView = view;
        StyleScope style(view);
        Int result = 0;
        if (sPressing) {
            // A press made by the keyboard: shown as a flash, and it lands wherever the real mouse is.
            result = TestControl(c, p);
            if (result != 0 && c->contrlHilite != kCtlInactive) {
                HiliteControl(c, result);
                HiliteControl(c, 0);
            } else {
                result = 0;
            }
        } else {
            result = TrackControl(c, p, nullptr, part != inThumb);
        }
        // Kind 5, a check box, turns itself over when hit. Radio buttons are left to RadioGroup,
        // which has to change the others as well.
        if (result != 0 && (view->type & 3) == 1) SetCtlValue(c, c->contrlValue == 0 ? 1 : 0);
        return result;
    }
    case kMsgUpdate: {
        StyleScope style(view);
        const ControlHandle c = controlOf(view);
        if (!c) return 1;
        if (view->disabled == 0) {
            Draw1Control(c);
        } else {
            // Drawn as the toolbox draws an inactive control; the control itself keeps its state.
            const Int hilite = c->contrlHilite;
            c->contrlHilite = kCtlInactive;
            Draw1Control(c);
            c->contrlHilite = hilite;
        }
        return 1;
    }
    case kMsgClose: {
        if (const ControlHandle c = controlOf(view)) {
            if (view->disabled != 0 && thePort && thePort->visRgn) {
                // A covered control must not show through while it goes.
                const Region vis = thePort->visRgn->region;
                thePort->visRgn->region = Region();
                DisposeControl(c);
                thePort->visRgn->region = vis;
            } else {
                DisposeControl(c);
            }
        }
        view->data.reset();
        return 1;
    }
    case kMsgTimer: return 1;
    default: return 0;
    }
}

Int TextItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        // Placeholders are filled in once, when the item opens; a later redraw shows the stored
        // result.
        if (!view->data.has_value()) view->data = makeHandle(expandParams(objectText(msg.obj)));
        return 1;
    case kMsgClick: return clickTest(view);
    case kMsgUpdate: {
        StyleScope style(view);
        const Handle h = textHandle(view);
        const Bytes text = h ? h->bytes : Bytes{};
        TextBox(text, static_cast<Int>(text.size()), view->r, style.just());
        return 1;
    }
    case kMsgClose: view->data.reset(); return 1;
    case kMsgTimer: return 1;
    default: return 0;
    }
}

Int EditItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) view->data = makeHandle(objectText(msg.obj));
        return 1;
    case kMsgClick: {
        // EditTE takes a click only for the focused field, so the focus moves first and the click
        // then places the caret.
        takeFocus(view);
        EditTE(view, msg);
        return 1;
    }
    case kMsgKey:
        // The field's own procedure sees the key first: it may set the limits fieldKey will apply,
        // or answer 0 to pass the key on untouched.
        if (view->user && view->user(view, msg) == 0) return 0;
        return EditTE(view, msg) ? 1 : 0;
    case kMsgUpdate: {
        PenState pen;
        GetPenState(pen);
        PenNormal();
        FrameRect(grown(view->r, 4, 3));
        EraseRect(view->r);
        if (!EditTE(view, msg)) {
            StyleScope style(view);
            const Handle h = textHandle(view);
            const Bytes text = h ? h->bytes : Bytes{};
            TextBox(text, static_cast<Int>(text.size()), view->r, style.just());
        }
        SetPenState(pen);
        return 1;
    }
    case kMsgClose: {
        Msg drop{kMsgDeactivate, 0, 0, {}};
        // The focus is given up while the field still has its handle, so the record is deactivated
        // on text that exists.
        EditTE(view, drop);
        view->data.reset();
        return 1;
    }
    case kMsgTimer: return 1;
    default: return 0;
    }
}

namespace {

Int resourceItem(const View& view, Msg& msg, const char* type, void (*draw)(const Rect&, const Handle&))
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            // If the resource is missing, `data` stays empty and the item draws nothing, but it
            // still takes clicks.
            if (Handle h = GetResource(os(type), msg.param)) view->data = h;
        }
        return 1;
    case kMsgClick: return clickTest(view);
    case kMsgUpdate: {
        const Handle* h = std::any_cast<Handle>(&view->data);
        if (h && *h && (*h)->count() > 0) draw(view->r, *h);
        return 1;
    }
    case kMsgClose: view->data.reset(); return 1;
    case kMsgTimer: return 1;
    default: return 0;
    }
}

void drawIcon(const Rect& r, const Handle& h) { PlotIcon(r, h); }
void drawPicture(const Rect& r, const Handle& h) { DrawPicture(h, r); }

} // namespace

Int IconItem(View view, Msg& msg) { return resourceItem(view, msg, "ICON", drawIcon); }

Int PictureItem(View view, Msg& msg) { return resourceItem(view, msg, "PICT", drawPicture); }

Int FrameItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            const Pattern* pat = std::any_cast<Pattern>(&msg.obj);
            view->data = pat ? *pat : qd.black;
        }
        return 1;
    case kMsgClick: return clickTest(view);
    case kMsgUpdate: {
        PenState pen;
        GetPenState(pen);
        PenNormal();
        const Pattern* pat = std::any_cast<Pattern>(&view->data);
        PenPat(pat ? *pat : qd.black);
        FrameRect(view->r);
        SetPenState(pen);
        return 1;
    }
    case kMsgClose: return 1;
    default: return 0;
    }
}

Int ImageItemProc(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (!imageListOf(view)) {
            if (const ImageSpec* spec = std::any_cast<ImageSpec>(&msg.obj)) {
                const ImageList list = ImageListRec::make(spec->resID, spec->colorID, spec->first, spec->count,
                                                          std::min<Int>(spec->depth, 8));
                LoadAllFrames(list);
                view->data = list;
            }
        }
        return 1;
    case kMsgClick: return TrackItem(view, 0) ? 1 : 0;
    case kMsgUpdate:
        if (const ImageList list = imageListOf(view)) {
            if (signed16(msg.param) != 0) setImageDepth(list, msg.param & 0xFFFF);
            // Both corners of the rectangle are the view's top left, so it gives a position and no
            // size.
            DrawImageFrame(list, 0, Rect{view->r.top, view->r.left, view->r.top, view->r.left}, 0);
        }
        return 1;
    case kMsgClose:
        if (const ImageList list = imageListOf(view)) list->frames.clear();
        return 1;
    case kMsgDisable:
    case kMsgEnable: return 1;
    default: return 0;
    }
}

Int RadioGroup(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen: {
        if (!view->data.has_value()) {
            // On the first open the group loads its own buttons as children from the item list in
            // `param`. It can start its first button only on the second open, when `data` has a
            // value.
            if (signed16(msg.param) != 0) LoadItems(view, signed16(msg.param));
            return 1;
        }
        Msg again{kMsgOpen, 0, 0, {}};
        sendToChildren(view, again);
        if (const View first = GetItem(view, 1)) SetCtlValue(controlOf(first), 1);
        return 1;
    }
    case kMsgClick: {
        const Point p = Point::fromLong(msg.param);
        Int number = childCount(view);
        for (View c = view->child; c; c = c->next, --number) {
            if (c->disabled != 0 || !contains(c->r, p)) continue;
            // The button tracks the mouse itself; a release outside it answers 0 and the old
            // choice stands.
            if ((SendMsg(c, msg) & 0xFFFF) == 0) return 0;
            Int k = childCount(view);
            for (View b = view->child; b; b = b->next, --k) SetCtlValue(controlOf(b), k == number ? 1 : 0);
            // The button's number becomes the group's answer: button 2 of a group that is item 4
            // reaches the panel as 2 * 65536 + 4 = 131076.
            return number;
        }
        return 0;
    }
    case kMsgUpdate: {
        const Rect b = visBounds();
        drawChildren(view, msg, b);
        return 1;
    }
    case kMsgClose: closeChildren(view); return 1;
    case kMsgDisable: disableChildren(view); return 1;
    case kMsgEnable: enableChildren(view); return 1;
    default: return 0;
    }
}

void PanelsResetForTesting()
{
    // Nothing gets a close message here. Timers, the tracked view, the key bindings and the focus
    // hold shares of views, so they have to be cleared as well before the old tree is freed.
    gRootView = nullptr;
    sPending.clear();
    sTimers.fill(ViewTimer{});
    sTimerCount = 0;
    sLastTick = 0;
    sTrackView = nullptr;
    sTrackPart = 0;
    sPressing = false;
    sPass = 0;
    sMousePress = false;
    sHolder = nullptr;
    sHolderActing = false;
    sEditMenu = nullptr;
    sEditEnabled = false;
    gKeyPanel = nullptr;
    gReturnItem = gCancelItem = gOutlineItem = gEditItems = gTENumeric = gTEMaxChars = gTEMaxWidth = 0;
    gTELimitWidth = false;
    gTE = nullptr;
    gFocus = nullptr;
    PushKeys();
    ClearKeys();
    sSaveNumeric = 0;
    ForgetDecodedImages();
}
