// List items: a one-column list of text rows with a vertical scroll bar in the place of a user item.
#include "Game/Panels.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"

#include <algorithm>

namespace {

constexpr Int kScrollBarWidth = 15;

ListHandle listOf(const View& view)
{
    const ListHandle* list = std::any_cast<ListHandle>(&view->data);
    return list ? *list : nullptr;
}

// The first open: the item shrinks to whole rows and gets its list, drawn only from the second open on.
void makeList(const View& view, Int selFlags)
{
    FontInfo info;
    GetFontInfo(info);
    const Int lineHeight = info.ascent + info.descent + info.leading;
    Rect& r = view->r;
    if (lineHeight > 0) r.bottom = r.bottom - (r.bottom - r.top) % lineHeight + 2;
    Rect bounds{r.top, r.left, r.bottom, r.right - kScrollBarWidth};
    InsetRect(bounds, 1, 1);
    const WindowPtr owner = thePort ? thePort->window.lock() : nullptr;
    const ListHandle list = LNew(bounds, Rect{0, 0, 0, 1}, Point{lineHeight, bounds.right - bounds.left}, 0,
                                 owner, false, false, false, true);
    if (!list) return;
    view->data = list;
    list->selFlags = selFlags & 0xFF;
    LSetSelect(true, Cell{0, 0}, list);
}

// The row under a point of the list, or -1 outside the rows (the scroll bar, the frame, below the last row).
Int rowAt(const ListHandle& list, Point p)
{
    if (!list->rView.contains(p)) return -1;
    const Int row = list->visible.top + (p.v - list->rView.top) / std::max<Int>(list->cellSize.v, 1);
    return row < list->rows() ? row : -1;
}

// Up and down arrows move the selection one row, from its first row up or its last row down, and scroll it
// into view; the answer is that of a single click on the row. Other keys are not the list's.
Int arrowKey(const ListHandle& list, Int ch)
{
    constexpr Int kUpArrow = 30;
    constexpr Int kDownArrow = 31;
    if ((ch != kUpArrow && ch != kDownArrow) || list->rows() == 0) return 0;
    Int first = -1;
    Int last = -1;
    for (Cell c{0, 0}; LGetSelect(true, c, list); ++c.v) {
        if (first < 0) first = c.v;
        last = c.v;
    }
    Int row = ch == kUpArrow ? (first < 0 ? list->rows() - 1 : first - 1) : last + 1;
    row = std::clamp<Int>(row, 0, list->rows() - 1);
    for (Int other = 0; other < list->rows(); ++other)
        if (other != row) LSetSelect(false, Cell{other, 0}, list);
    LSetSelect(true, Cell{row, 0}, list);
    const Int top = list->visible.top;
    if (row < top) LScroll(0, row - top, list);
    else if (row >= top + list->visibleRows()) LScroll(0, row - (top + list->visibleRows() - 1), list);
    return -(row + 1);
}

} // namespace

Int ListItem(View view, Msg& msg)
{
    TextStyleRec saved;
    SetTextStyle(view, saved);
    Int answer = 0;
    const ListHandle list = listOf(view);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) makeList(view, msg.param);
        else if (list) LDoDraw(true, list);
        answer = 1;
        break;
    case kMsgClick:
        if (!list) {
            answer = -1;
            break;
        }
        {
            // A press on the bar or below the rows scrolls or does nothing, and chooses no row.
            const Point p = Point::fromLong(msg.param);
            const bool onRow = rowAt(list, p) >= 0;
            const Boolean twice = LClick(p, msg.modifiers, list);
            const Int row = LLastClick(list).v;
            answer = !onRow ? 0 : twice ? row + 1 : -(row + 1);
        }
        break;
    case kMsgKey:
        if (list) answer = arrowKey(list, msg.param & charCodeMask);
        break;
    case kMsgUpdate:
        FrameRect(view->r);
        MoveTo(view->r.right - 16, view->r.top);
        LineTo(view->r.right - 16, view->r.bottom - 1);
        if (list) LUpdate(thePort->visRgn, list);
        answer = 1;
        break;
    case kMsgClose:
        // A covered list's bar must not show through while it goes.
        if (list && list->vScroll && view->disabled != 0) list->vScroll->contrlVis = false;
        if (list) LDispose(list);
        answer = 1;
        break;
    case kMsgActivate:
        if (list) list->lActive = true;
        answer = 1;
        break;
    case kMsgDeactivate:
        if (list) list->lActive = false;
        FrameRect(Rect{view->r.top, view->r.right - 16, view->r.bottom, view->r.right});
        answer = 1;
        break;
    default: break;
    }
    SetTextStyle(nullptr, saved);
    return answer;
}
