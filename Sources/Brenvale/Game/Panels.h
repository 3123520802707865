// The view tree: the root view of the game window, the panels that open in its fixed places and layers,
// the items loaded into them from 'DITL' resources, and the view timers that animate them.
#pragma once

#include "Game/Images.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Geometry.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <any>
#include <array>
#include <memory>
#include <optional>

// The window border's frames.
constexpr Int kBorderImages = 128;

// A view's text style; a new view copies its parent's.
struct TextStyleRec {
    Int font = 0;
    Int face = 0;
    Int mode = 0;
    Int size = 0;
    Int just = 0;

    friend bool operator==(const TextStyleRec&, const TextStyleRec&) = default;
};

// The root's style, inherited by every view.
extern const TextStyleRec gDefaultStyle;
// Information panels.
extern const TextStyleRec gInfoStyle;
// Lists, the party view, the river and raft panels.
extern const TextStyleRec gListStyle;
// The font of every style, for text drawn outside a view's style.
constexpr Int kTextFont = 6322;

struct ViewRec;
using View = std::shared_ptr<ViewRec>;

// A message to a view.
struct Msg {
    Int what = 0;
    Int param = 0;
    Int modifiers = 0;
    std::any obj;
};

// The procedure of a view: the root's, the panels', one per item kind and one per panel. A panel's identity
// is its procedure, so procedures are plain functions compared by address. The view comes by value: a
// procedure may dispose the very view it was handed.
using ViewProc = Int (*)(View view, Msg& msg);

// The message codes. Every procedure answers 0 to a message it does not handle.
constexpr Int kMsgOpen = 1;       // twice per open: first the layout word, then with the items loaded
constexpr Int kMsgClick = 2;      // param: the point v << 16 | h; to a panel procedure item result << 16 | item
constexpr Int kMsgKey = 3;        // param: the event message
constexpr Int kMsgUpdate = 4;     // param: screen depth << 16
constexpr Int kMsgClose = 5;
constexpr Int kMsgTimer = 6;
constexpr Int kMsgActivate = 7;   // or take the text focus
constexpr Int kMsgDeactivate = 8; // or drop the text focus
constexpr Int kMsgDisable = 9;    // the view becomes covered
constexpr Int kMsgEnable = 10;    // the view is uncovered

// A node of the view tree. Children are inserted at the head, so the head is the newest; numbering counts
// from the tail (the first-loaded item is item 1, the first-opened panel is panel 1).
struct ViewRec {
    Int disabled = 0;       // disable counter; a disabled view is not drawn, not hit and gets no keys
    Int type = 0;           // root -1; panel layer << 8 | rectangle index; item the signed 'DITL' type byte
    Rect r{};               // window coordinates
    ViewProc handler = nullptr;
    ViewProc user = nullptr; // panel: the panel procedure; item: an optional client procedure
    std::any data;           // root: the window; panel: -1 once open unless the panel keeps its own value
    TextStyleRec style{};
    std::weak_ptr<ViewRec> parent;
    View child;
    std::weak_ptr<ViewRec> prev;
    View next;
    // The event pass in which the view was first drawn since it was made or last uncovered; -1 while it has
    // not been. A mouse press reaches only views on the screen before it went down.
    Int drawnPass = -1;
};

// Sends a message through the view's handler.
Int SendMsg(const View& view, Msg& msg);
Int SendMsg(const View& view, Int what, Int param = 0, Int modifiers = 0);

// The layout word a panel procedure answers to its first open message.
constexpr Int PanelLayout(Int layer, Int rectIndex, Int ditlID)
{
    return (layer << 24) | (rectIndex << 16) | (ditlID & 0xFFFF);
}

// The panel places, in window coordinates; a panel occupies its rectangle plus a 2-pixel frame.
constexpr Int kPanelRectCount = 14;
extern const std::array<Rect, kPanelRectCount> gPanelRects;

// The view framework's state.
extern View gRootView;
extern Int gScreenDepth;
extern GDHandle gScreenDevice;
extern Boolean gUseColor;
extern Boolean gColorDisplay;
// The four window border strips.
extern ImageList gBorderImages;

// The keyboard bindings of the panel that owns the keys. Push-button numbers count only the items of type
// exactly 4, from the head of the panel's item list (the last-loaded item).
extern View gKeyPanel;
extern Int gReturnItem;
extern Int gCancelItem;
extern Int gOutlineItem;
extern Int gEditItems;
extern Int gTENumeric;
extern Int gTEMaxChars;
extern Boolean gTELimitWidth;
extern Int gTEMaxWidth;

// Zeroes the bindings and their saved copy (the saved digits-only flag and the width limit stay).
void ClearKeys();
// Makes the panel's one push button answer Return and carry the outline.
void BindOneButton(const View& panel);
// Saves the bindings but the width limit and clears them; one level only.
void PushKeys();
void PopKeys();
// The notice's bindings: the panel owns the keys, Return and the outline press its push button n, and
// nothing cancels.
void BindNoticeKeys(const View& panel, Int button);

// The one shared TextEdit record of the edit fields and the edit item that holds the focus.
extern TEHandle gTE;
extern View gFocus;

// The focus and TextEdit handler of the edit fields; view none is a call for the whole window from the root.
Boolean EditTE(const View& view, Msg& msg);
// Moves the focus to the next edit field of the focused field's panel, wrapping to the first; false when the
// focus is not in that panel or the panel has no field.
Boolean NextEditItem(const View& panel);
// The item's number among its panel's edit fields, from the first loaded (1); 0 when it is none of them.
Int EditItemNumber(const View& item);
// Gives the shared record the style of the focused item.
Boolean SetEditStyle(const View& item);
// Whether the record's text with ch (or the scrap's text) in place of its selection stays within maxWidth
// pixels of the current port's font.
Boolean TEFitsWidth(Int ch, Boolean fromScrap, Int maxWidth, const TEHandle& te);
// The Edit menu on the focused field: 2 Cut, 3 Copy, 4 Paste, 5 Clear. 0 when the game window is not in
// front.
Boolean RootEditCommand(Int command);

// Framework defaults at start-up: the colour flags, no panels waiting, no timers.
void PanelsInit();
// Creates the root view on the window (centred on the screen when asked) and shows the window.
void RootOpen(const WindowPtr& window, Boolean centre);
// Closes every panel, the root and the window; nothing for another window.
void RootClose(const WindowPtr& window);
// Feeds one event to the tree; true when the tree consumed it.
Boolean RootEvent(EventRecord& event);
// Queues a panel to open at the start of the next event pass (at most 24 wait; more are dropped).
void OpenPanel(ViewProc proc);
void OpenPending();
// The number of panels waiting to open.
Int PendingPanelCount();
// Names the question that holds the screen once it is open: until it closes, clicks and keys reach it
// alone, and no panel opens but those its own buttons open or another question.
void HoldScreen(ViewProc question);
// That question while it is open, else none.
ViewProc ScreenHolder();
// Closes the open panel whose procedure is proc; nothing when none is open.
void ClosePanel(ViewProc proc);
// The open panel whose procedure is proc, or none.
View FindPanel(ViewProc proc);
View AddChild(const View& parent);
void DisposeView(const View& view);
void DisableView(const View& view);
void EnableItem2(const View& panel, Int n);
// Makes the port of the view's window current, saving the old one; with none restores the saved port.
void FocusPort(const View& view, GrafPtr& saved);
void DrawOutline();
// A simulated click on the n-th push button of the panel, counted from the last-loaded item.
void PressButton(const View& panel, Int n);

Int RootHandler(View view, Msg& msg);
Int PanelHandler(View view, Msg& msg);

// View timers: message 6 every so many event passes in which the tick count advanced.
constexpr Int kTimerSlots = 16;
void TimersInit();
void AddTimer(const View& view, Int interval);
void RemoveTimer(const View& view);
void TimersRun();
// The number of slots in use.
Int TimerCount();
// After an activation only the timers of interval 0 advance in the next run.
void TimersResetTick();

// Panel items.
struct ImageSpec {
    Int resID = 0;
    Int colorID = 0;
    Int first = 0;
    Int count = 0;
    Int depth = 0;
};

// 0 when every item was built, -1 when an item of an unknown kind ended the loading, ResError() when the
// 'DITL' is missing.
Int LoadItems(const View& panel, Int ditlID);
// Item n of the panel (0: the panel itself); none when there is no such item.
View GetItem(const View& panel, Int n);
void InstallUserItem(const View& panel, Int n, ViewProc proc, Int param = 0, std::any obj = {});
void SetItemText(const View& panel, Int n, const Bytes& text, Int length);
void GetItemText(const View& panel, Int n, Bytes& text);
void SelectItemText(const View& panel, Int n, Int start, Int end);
void SetItemSize(const View& panel, Int n, Int size);
void SetItemFace(const View& panel, Int n, Int face);
void SetItemJust(const View& panel, Int n, Int just);
// With a view: saves the port's text settings into saved and applies the view's style; with none: applies
// saved. Answers the justification.
Int SetTextStyle(const View& view, TextStyleRec& saved);
Boolean TrackItem(const View& panel, Int n);

Int UserItem(View view, Msg& msg);
Int ControlItem(View view, Msg& msg);
Int TextItem(View view, Msg& msg);
Int EditItem(View view, Msg& msg);
Int IconItem(View view, Msg& msg);
Int PictureItem(View view, Msg& msg);
Int FrameItem(View view, Msg& msg);
Int ImageItemProc(View view, Msg& msg);
Int RadioGroup(View view, Msg& msg);
// A one-column list of text rows with a vertical scroll bar on a user item; the first open's param gives
// the selection flags. A click answers row + 1 for a double click, -(row + 1) for a single one.
Int ListItem(View view, Msg& msg);
// The action of a control item with a client procedure: runs the timers and tells the procedure the part
// held.
void ControlAction(const ControlHandle& control, Int part);

// Tests only: the tree, the queue, the timers, the bindings and the frames kept for reuse back to their
// start.
void PanelsResetForTesting();
