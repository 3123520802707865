// List items: a one-column list of text rows with a vertical scroll bar in the place of a user item.
#include "Game/Panels.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"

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
            const Boolean twice = LClick(Point::fromLong(msg.param), msg.modifiers, list);
            const Int row = LLastClick(list).v;
            answer = twice ? row + 1 : -(row + 1);
        }
        break;
    case kMsgUpdate:
        FrameRect(view->r);
        MoveTo(view->r.right - 16, view->r.top);
        LineTo(view->r.right - 16, view->r.bottom - 1);
        if (list) LUpdate(thePort->visRgn, list);
        answer = 1;
        break;
    case kMsgClose:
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
