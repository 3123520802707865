/*
 * Keeps rows of bytes with a parallel selection flag for each, and shows the part of them that
 * fits a view rectangle. The calls change the record and then draw through drawAll, drawCell or
 * hilite, which stay silent while drawing is off or the row is out of view. The scroll position
 * lives in visible.top; scrollTo and updateVisible keep it between 0 and maxTop and copy it to the
 * scroll bar. Drawing goes either to the built-in text code or, when a definition procedure is
 * set, to that procedure by message. LClick runs its own tracking loop until the button is
 * released.
 */
#include "Lists.h"

#include "Events.h"
#include "Fonts.h"
#include "Windows.h"

#include <algorithm>

namespace {

// A second press on the row where the last click ended within this many ticks is a double click.
constexpr Int kDoubleClickTicks = 29;

// The list's port current and its clip narrowed to rView until the guard ends.
class ListDrawing {
public:
    // The current port is saved even when the list has no port, because the destructor puts it
    // back in either case.
    explicit ListDrawing(const ListRec& list) : port_(list.port), savedPort_(thePort)
    {
        if (!port_) return;
        thePort = port_;
        savedClip_ = port_->clipRgn;
        // A new region is installed instead of changing the old one, so the destructor can restore
        // the saved handle as it was. A port without a clip gets rView alone.
        port_->clipRgn = makeRgnHandle(savedClip_ ? savedClip_->region.intersection(list.rView) : Region(list.rView));
    }
    ~ListDrawing()
    {
        if (port_) port_->clipRgn = savedClip_;
        thePort = savedPort_;
    }
    ListDrawing(const ListDrawing&) = delete;
    ListDrawing& operator=(const ListDrawing&) = delete;

private:
    GrafPtr port_;
    GrafPtr savedPort_;
    RgnHandle savedClip_;
};

void eraseRect(GrafPort& port, const Rect& rect)
{
    if (!rect.isEmpty()) port.fill(Region(rect), port.bkPat, patCopy);
}

// The first len bytes, with len held between 0 and the size: of 3 bytes, a len of 10 gives 3 and a
// len of -1 gives none.
Bytes prefix(const Bytes& data, Int len)
{
    const std::size_t n = static_cast<std::size_t>(std::clamp<Int>(len, 0, static_cast<Int>(data.size())));
    return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}

// Does nothing without a definition procedure. The record must be owned by a ListHandle, as LNew
// makes it, or shared_from_this throws.
void sendDef(ListRec& list, Int message, bool selected, const Rect& rect, Int row, const Bytes& data)
{
    if (list.ldef) list.ldef(message, selected, rect, Cell{row, 0}, data, list.shared_from_this());
}

// After rows come or go: the row count, the view and the bar's range, and a full redraw.
void rowsChanged(ListRec& list)
{
    // rows() reads this field, so it must match the cells before the view and the bar's range are
    // worked out from it.
    list.dataBounds.bottom = static_cast<Int>(list.cells.size());
    list.updateVisible();
    list.drawAll();
}

} // namespace

// ---- The record

Int ListRec::visibleRows() const { return std::max<Int>((rView.bottom - rView.top) / std::max<Int>(cellSize.v, 1), 1); }

// The highest top row that still fills the view: 10 rows with 6 visible give 4. It is 0 when all
// rows fit.
Int ListRec::maxTop() const { return std::max<Int>(rows() - visibleRows(), 0); }

// With rView.top 20, cells 16 high and row 3 at the top, row 5 runs from 20 + 2 * 16 = 52 to 68.
// The row is not checked against the view or the data.
Rect ListRec::rowRect(Int row) const
{
    return Rect{rView.top + (row - visible.top) * cellSize.v, rView.left, rView.top + (row - visible.top + 1) * cellSize.v,
                rView.left + cellSize.h};
}

bool ListRec::onView(Int row) const { return visible.top <= row && row < visible.top + visibleRows(); }

void ListRec::updateVisible()
{
    // Refits the bottom to the current top; the top itself is corrected below if rows were
    // removed. Nothing is drawn here, so callers redraw when they need to.
    visible = Rect{visible.top, 0, visible.top + visibleRows(), 1};
    if (vScroll) {
        vScroll->contrlMax = maxTop();
        if (vScroll->contrlValue > maxTop()) vScroll->contrlValue = maxTop();
    }
    if (maxTop() < visible.top) {
        visible.top = maxTop();
        visible.bottom = maxTop() + visibleRows();
    }
}

void ListRec::scrollTo(Int newTop)
{
    // Callers pass tops such as visible.top - 1 unchecked and rely on this clamp. At either end
    // the result equals the current top, and the redraw is skipped.
    newTop = std::clamp<Int>(newTop, 0, maxTop());
    if (newTop == visible.top) return;
    visible = Rect{newTop, 0, newTop + visibleRows(), 1};
    if (vScroll) vScroll->contrlValue = newTop;
    drawAll();
}

void ListRec::drawCell(Int row)
{
    if (!drawing || !onView(row) || row >= rows() || row < 0 || !port) return;
    ListDrawing context(*this);
    const Rect rect = rowRect(row);
    const Bytes& data = cells[static_cast<std::size_t>(row)];
    const bool isSelected = selected[static_cast<std::size_t>(row)];
    if (ldef) {
        // The procedure draws the whole cell, selection included; neither the erase nor the
        // inversion below is done for it.
        sendDef(*this, lDrawMsg, isSelected, rect, row, data);
        return;
    }
    eraseRect(*port, rect);
    port->pnLoc = Point{rect.top + indent.v, rView.left + indent.h};
    FontManager::shared().draw(*port, data);
    // Inverting comes after the text, so that the text is reversed together with its background.
    if (isSelected && !rect.isEmpty()) port->fill(Region(rect), qd.black, patXor);
}

void ListRec::drawAll()
{
    if (!drawing || !port) return;
    {
        // This guard ends before the rows are drawn, since each drawCell sets up its own. Erasing
        // the whole view also clears the space below the last row.
        ListDrawing context(*this);
        eraseRect(*port, rView);
    }
    const Int last = std::min(rows(), visible.top + visibleRows());
    for (Int row = visible.top; row < last; ++row) drawCell(row);
    // Drawn outside any guard, because the bar lies to the right of rView and would be clipped
    // away.
    if (vScroll && vScroll->contrlVis) Draw1Control(vScroll);
}

void ListRec::hilite(Int row, bool on)
{
    // Rows already in the wanted state stop here, so callers can sweep over the entire list and
    // only the changed rows are redrawn.
    if (row < 0 || row >= rows() || selected[static_cast<std::size_t>(row)] == on) return;
    // Stored before any drawing, as drawCell reads the flag, and stored even when the row is out
    // of view.
    selected[static_cast<std::size_t>(row)] = on;
    if (!drawing || !onView(row)) return;
    if (!ldef) {
        drawCell(row);
        return;
    }
    ListDrawing context(*this);
    sendDef(*this, lHiliteMsg, on, rowRect(row), row, cells[static_cast<std::size_t>(row)]);
}

// ---- The calls

ListHandle LNew(const Rect& rView, const Rect& dataBounds, Point cellSize, Int, ControlOwner window, Boolean drawIt,
                Boolean, Boolean, Boolean scrollVert, ListDefProc ldef)
{
    auto list = std::make_shared<ListRec>();
    GrafPtr port = window.port();
    list->rView = rView;
    list->port = port;
    if (port) list->window = port->window;
    FontInfo info;
    if (port) {
        GrafPtr saved = thePort;
        thePort = port;
        info = FontManager::shared().info(*port);
        thePort = saved;
    }
    // A zero height or width is filled in: ascent 12, descent 3 and leading 1 give cells 16 high,
    // and the width becomes that of the view.
    list->cellSize = Point{cellSize.v != 0 ? cellSize.v : info.ascent + info.descent + info.leading,
                           cellSize.h != 0 ? cellSize.h : rView.right - rView.left};
    // The row count starts at 0 whatever dataBounds says; LAddRow below creates the rows, keeping
    // the count equal to the stored cells.
    list->dataBounds = Rect{0, 0, 0, std::max<Int>(dataBounds.right, 1)};
    list->visible = Rect{0, 0, 0, 1};
    list->ldef = std::move(ldef);
    list->indent = Point{info.ascent, 4};
    if (scrollVert) {
        // The bar is 16 wide, touches the view's right edge and reaches one pixel past its top and
        // bottom.
        const Rect bar{rView.top - 1, rView.right, rView.bottom + 1, rView.right + 16};
        list->vScroll = NewControl(ControlOwner(port), bar, Bytes{0}, drawIt, 0, 0, 0, scrollBarProc, 0);
    }
    // Sent while the list has no rows and drawing is still off, so the procedure can set up before
    // its first draw message.
    sendDef(*list, lInitMsg, false, Rect{}, 0, Bytes{});
    list->drawing = drawIt;
    if (dataBounds.bottom > 0) LAddRow(dataBounds.bottom, 0, list);
    // Needed for a list without rows, where LAddRow has not run and visible would still be empty.
    list->updateVisible();
    return list;
}

void LDispose(const ListHandle& list)
{
    if (!list) return;
    // The procedure hears of the closing while the record and its bar still exist. The record
    // itself lives on until its last holder lets go.
    sendDef(*list, lCloseMsg, false, Rect{}, 0, Bytes{});
    if (list->vScroll) DisposeControl(list->vScroll);
}

Int LAddRow(Int count, Int rowNum, const ListHandle& list)
{
    if (!list) return 0;
    // A row number past the end appends, and a negative one inserts at the front; the position
    // used is the answer.
    const Int at = std::clamp<Int>(rowNum, 0, list->rows());
    if (count > 0) {
        list->cells.insert(list->cells.begin() + at, static_cast<std::size_t>(count), Bytes{});
        list->selected.insert(list->selected.begin() + at, static_cast<std::size_t>(count), false);
    }
    rowsChanged(*list);
    return at;
}

void LDelRow(Int count, Int rowNum, const ListHandle& list)
{
    if (!list) return;
    // A count of 0 deletes every row, whatever rowNum is; a negative count deletes none.
    if (count == 0) {
        list->cells.clear();
        list->selected.clear();
    } else {
        const Int from = std::max<Int>(rowNum, 0);
        // Never summed: a huge row or count simply reaches the end.
        const Int to = from >= list->rows() || count < 0 ? from : from + std::min(count, list->rows() - from);
        if (from < to) {
            list->cells.erase(list->cells.begin() + from, list->cells.begin() + to);
            list->selected.erase(list->selected.begin() + from, list->selected.begin() + to);
        }
    }
    rowsChanged(*list);
}

void LSetCell(const Bytes& data, Int len, Cell cell, const ListHandle& list)
{
    if (!list || cell.v < 0 || cell.v >= list->rows()) return;
    list->cells[static_cast<std::size_t>(cell.v)] = prefix(data, len);
    list->drawCell(cell.v);
}

// len is the most bytes wanted on entry and the number delivered on return. For a row that does
// not exist, data is left as it was.
void LGetCell(Bytes& data, Int& len, Cell cell, const ListHandle& list)
{
    if (!list || cell.v < 0 || cell.v >= list->rows()) {
        len = 0;
        return;
    }
    const Bytes& stored = list->cells[static_cast<std::size_t>(cell.v)];
    data = prefix(stored, len);
    len = static_cast<Int>(data.size());
}

void LSetSelect(Boolean setIt, Cell cell, const ListHandle& list)
{
    if (!list || cell.v < 0 || cell.v >= list->rows()) return;
    if (setIt && (list->selFlags & lOnlyOne) != 0) {
        for (Int row = 0; row < list->rows(); ++row) {
            if (row != cell.v) list->hilite(row, false);
        }
    }
    list->hilite(cell.v, setIt);
}

// With next set, the search includes the given row itself, so a caller stepping through the
// selection must advance cell.v after each hit. cell is unchanged when nothing is found.
Boolean LGetSelect(Boolean next, Cell& cell, const ListHandle& list)
{
    if (!list) return false;
    if (!next) return cell.v >= 0 && cell.v < list->rows() && list->selected[static_cast<std::size_t>(cell.v)];
    for (Int row = std::max<Int>(cell.v, 0); row < list->rows(); ++row) {
        if (list->selected[static_cast<std::size_t>(row)]) {
            cell = Cell{row, 0};
            return true;
        }
    }
    return false;
}

void LDoDraw(Boolean drawIt, const ListHandle& list)
{
    if (!list) return;
    list->drawing = drawIt;
    if (!drawIt) return;
    // A list filled with drawing off shows its bar with its rows: a list in sight always scrolls.
    if (list->vScroll) list->vScroll->contrlVis = true;
    list->drawAll();
}

void LUpdate(const RgnHandle&, const ListHandle& list)
{
    if (list) list->drawAll();
}

void LActivate(Boolean act, const ListHandle& list)
{
    if (list) list->lActive = act;
}

void LRect(Rect& rect, Cell cell, const ListHandle& list)
{
    // Only the view is checked, so an empty slot below the last row still gets its rectangle; a
    // row out of view gets an empty one.
    rect = list && list->onView(cell.v) ? list->rowRect(cell.v) : Rect{};
}

void LScroll(Int, Int dRows, const ListHandle& list)
{
    if (list) list->scrollTo(list->visible.top + dRows);
}

void LAutoScroll(const ListHandle& list)
{
    if (!list) return;
    Cell first{0, 0};
    // The first selected row becomes the top one unless the end is too near: row 8 of 10 with 6
    // visible scrolls to 4.
    if (LGetSelect(true, first, list) && !list->onView(first.v)) list->scrollTo(first.v);
}

Cell LLastClick(const ListHandle& list) { return list ? list->lastClick : Cell{-1, -1}; }

Boolean LClick(Point pt, Int modifiers, const ListHandle& list)
{
    if (!list) return false;
    ListRec& l = *list;
    if (l.vScroll && l.vScroll->contrlRect.contains(pt)) {
        const ControlHandle bar = l.vScroll;
        // A hidden bar still takes the click: part is 0, nothing is tracked, and the selection is
        // left alone.
        const Int part = bar->contrlVis ? TestControl(bar, pt) : 0;
        if (part == inThumb) {
            TrackControl(bar, pt, nullptr, false);
            l.scrollTo(bar->contrlValue);
        } else if (part != 0) {
            // The action holds the list weakly, so it does not keep the list alive and does
            // nothing once the list is gone.
            std::weak_ptr<ListRec> weak = list;
            TrackControl(bar, pt,
                         [weak](const ControlHandle&, Int held) {
                             ListHandle self = weak.lock();
                             if (!self) return;
                             // One row of the old view stays in sight: 6 visible rows page by 5.
                             const Int page = self->visibleRows() - 1;
                             const Int top = self->visible.top;
                             if (held == inUpButton) self->scrollTo(top - 1);
                             if (held == inDownButton) self->scrollTo(top + 1);
                             if (held == inPageUp) self->scrollTo(top - page);
                             if (held == inPageDown) self->scrollTo(top + page);
                         },
                         false);
        }
        return false;
    }
    if (!l.rView.contains(pt)) return false;
    const Int cellHeight = std::max<Int>(l.cellSize.v, 1);
    // With rView.top 20, cells 16 high and row 3 at the top, a press at 55 gives 3 + 35 / 16 = row
    // 5.
    const Int row = l.visible.top + (pt.v - l.rView.top) / cellHeight;
    // A press below the last row changes neither the selection nor the double click state.
    if (row >= l.rows()) return false;

    const bool onlyOne = (l.selFlags & lOnlyOne) != 0;
    const bool extend = (modifiers & (cmdKey | shiftKey)) != 0 && !onlyOne;
    const bool toggle = (modifiers & cmdKey) != 0 && !onlyOne;
    // Compared before clickTime is overwritten. The time runs from press to press, while the row
    // is the one where the previous click was released.
    const bool isDouble = TickCount() - l.clickTime <= kDoubleClickTicks && l.lastClick.v == row;
    l.clickTime = TickCount();

    if (toggle) {
        l.hilite(row, !l.selected[static_cast<std::size_t>(row)]);
    } else {
        // A plain press clears the other rows first; with shift they stay selected and this row is
        // added.
        if (!extend) {
            for (Int i = 0; i < l.rows(); ++i) {
                if (i != row) l.hilite(i, false);
            }
        }
        l.hilite(row, true);
    }

    const Int anchor = row;
    Int current = row;
    Point local;
    while (MouseTracking::stillDown(l.port, local)) {
        // Each pass with the mouse above or below the view scrolls one row, so holding it there
        // keeps scrolling.
        if (local.v < l.rView.top) {
            l.scrollTo(l.visible.top - 1);
        } else if (local.v >= l.rView.bottom) {
            l.scrollTo(l.visible.top + 1);
        }
        const Int r = std::min(l.rows() - 1, l.visible.top + (local.v - l.rView.top) / cellHeight);
        const Int wanted = r < 0 ? 0 : r;
        if (wanted == current) continue;
        // Followed even when extending, where dragging leaves the selection alone, because
        // lastClick is taken from it.
        current = wanted;
        if (extend) continue;
        for (Int i = 0; i < l.rows(); ++i) {
            // A drag from row 5 up to row 2 selects 2 to 5; moving back to 4 deselects 2 and 3.
            // With lOnlyOne the single selected row follows the mouse.
            const bool on = onlyOne ? i == current : std::min(anchor, current) <= i && i <= std::max(anchor, current);
            l.hilite(i, on);
        }
    }
    MouseTracking::consumeMouseUp();
    l.lastClick = Cell{current, 0};
    return isDouble;
}
