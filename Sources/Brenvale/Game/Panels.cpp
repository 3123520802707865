// The view tree, its panels, their items and the view timers.
#include "Game/Panels.h"

const TextStyleRec gDefaultStyle{6322, 1, 1, 14, 0};
const TextStyleRec gInfoStyle{6322, 1, 1, 12, 0};
const TextStyleRec gListStyle{6322, 0, 1, 12, 0};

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
View gKeyPanel;
Int gReturnItem = 0;
Int gCancelItem = 0;
Int gOutlineItem = 0;
Int gEditItems = 0;
Int gTENumeric = 0;
Int gTEMaxChars = 0;
Boolean gTELimitWidth = false;
Int gTEMaxWidth = 0;
TEHandle gTE;
View gFocus;

Int SendMsg(const View& view, Msg& msg) { return view && view->handler ? view->handler(view, msg) : 0; }
Int SendMsg(const View& view, Int what, Int param, Int modifiers)
{
    Msg msg{what, param, modifiers, {}};
    return SendMsg(view, msg);
}
void PanelsInit() {}
void RootOpen(const WindowPtr&, Boolean) {}
void RootClose(const WindowPtr&) {}
Boolean RootEvent(EventRecord&) { return false; }
void OpenPanel(ViewProc) {}
void OpenPending() {}
Int PendingPanelCount() { return 0; }
void ClosePanel(ViewProc) {}
View FindPanel(ViewProc) { return nullptr; }
View AddChild(const View&) { return nullptr; }
void DisposeView(const View&) {}
void DisableView(const View&) {}
void EnableItem2(const View&, Int) {}
void FocusPort(const View&, GrafPtr&) {}
void DrawOutline() {}
void PressButton(const View&, Int) {}
Int RootHandler(View, Msg&) { return 0; }
Int PanelHandler(View, Msg&) { return 0; }
void TimersInit() {}
void AddTimer(const View&, Int) {}
void RemoveTimer(const View&) {}
void TimersRun() {}
Int TimerCount() { return 0; }
void TimersResetTick() {}
Int LoadItems(const View&, Int) { return 0; }
View GetItem(const View&, Int) { return nullptr; }
void InstallUserItem(const View&, Int, ViewProc, Int, std::any) {}
void SetItemText(const View&, Int, const Bytes&, Int) {}
void GetItemText(const View&, Int, Bytes&) {}
void SelectItemText(const View&, Int, Int, Int) {}
void SetItemSize(const View&, Int, Int) {}
void SetItemFace(const View&, Int, Int) {}
void SetItemJust(const View&, Int, Int) {}
Int SetTextStyle(const View&, TextStyleRec&) { return 0; }
Boolean TrackItem(const View&, Int) { return false; }
Int UserItem(View, Msg&) { return 0; }
Int ControlItem(View, Msg&) { return 0; }
Int TextItem(View, Msg&) { return 0; }
Int EditItem(View, Msg&) { return 0; }
Int IconItem(View, Msg&) { return 0; }
Int PictureItem(View, Msg&) { return 0; }
Int FrameItem(View, Msg&) { return 0; }
Int ImageItemProc(View, Msg&) { return 0; }
Int RadioGroup(View, Msg&) { return 0; }
void PanelsResetForTesting() {}
