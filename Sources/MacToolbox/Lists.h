// The List Manager: a scrollable single-column list of text rows in a rectangle of a port, its selection,
// clicks with double clicks, extension and drag selection, an optional vertical scroll bar, and list
// definition procedures that draw cells in place of the built-in text. Only the row of a cell (Point.v)
// counts; its column is ignored everywhere. Game thread only.
#pragma once

#include "Controls.h"
#include "Geometry.h"
#include "MacTypes.h"
#include "QuickDraw.h"

#include <functional>
#include <memory>
#include <vector>

struct WindowRecord;
struct ListRec;
using ListHandle = std::shared_ptr<ListRec>;
using ListPtr = ListHandle;

// Messages to a list definition procedure.
constexpr Int lInitMsg = 0;
constexpr Int lDrawMsg = 1;
constexpr Int lHiliteMsg = 2;
constexpr Int lCloseMsg = 3;

// Selection flags; only lOnlyOne changes behaviour, the others are accepted and ignored.
constexpr Int lOnlyOne = 128;
constexpr Int lExtendDrag = 64;
constexpr Int lNoDisjoint = 32;
constexpr Int lNoExtend = 16;
constexpr Int lNoRect = 8;
constexpr Int lUseSense = 4;
constexpr Int lNoNilHilite = 2;

using Cell = Point;

using ListDefProc = std::function<void(Int message, Boolean selected, const Rect& cellRect, Cell cell, const Bytes& data,
                                       const ListHandle& list)>;

struct ListRec : std::enable_shared_from_this<ListRec> {
    Rect rView{};                       // local coordinates of port
    std::weak_ptr<WindowRecord> window;
    GrafPtr port;
    Point indent{};                     // v: the baseline below a cell's top; h: text start right of rView.left
    Point cellSize{};
    Rect visible{};                     // rows visible.top up to visible.bottom; left 0, right 1
    ControlHandle vScroll;              // may be absent
    Int selFlags = 0;
    Boolean lActive = true;
    Rect dataBounds{};                  // bottom: the number of rows
    Int refCon = 0;
    std::shared_ptr<void> userHandle;
    ListDefProc ldef;                   // may be empty

    Int rows() const { return dataBounds.bottom; }
    Int visibleRows() const;
    Int maxTop() const;
    Rect rowRect(Int row) const;
    bool onView(Int row) const;

    // Private to the List Manager.
    std::vector<Bytes> cells;
    std::vector<Boolean> selected;
    Boolean drawing = false;
    Point lastClick{-1, -1};
    Int clickTime = 0;

    void updateVisible();
    void drawCell(Int row);
    void drawAll();
    void hilite(Int row, bool on);
    void scrollTo(Int newTop);
};

// The window argument is a window, a port, or nothing (thePort). theProc is not used; neither are hasGrow
// and scrollHoriz: there is no grow box and no horizontal bar.
ListHandle LNew(const Rect& rView, const Rect& dataBounds, Point cellSize, Int theProc, ControlOwner window,
                Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert, ListDefProc ldef = nullptr);
void LDispose(const ListHandle& list);
Int LAddRow(Int count, Int rowNum, const ListHandle& list);
void LDelRow(Int count, Int rowNum, const ListHandle& list);
// A negative length sets an empty cell.
void LSetCell(const Bytes& data, Int len, Cell cell, const ListHandle& list);
// A negative length reads nothing and answers 0.
void LGetCell(Bytes& data, Int& len, Cell cell, const ListHandle& list);
void LSetSelect(Boolean setIt, Cell cell, const ListHandle& list);
Boolean LGetSelect(Boolean next, Cell& cell, const ListHandle& list);
// Turning drawing on also shows the scroll bar of a list made with drawing off.
void LDoDraw(Boolean drawIt, const ListHandle& list);
// The region is not used.
void LUpdate(const RgnHandle& region, const ListHandle& list);
void LActivate(Boolean act, const ListHandle& list);
void LRect(Rect& rect, Cell cell, const ListHandle& list);
void LScroll(Int dCols, Int dRows, const ListHandle& list);
void LAutoScroll(const ListHandle& list);
Cell LLastClick(const ListHandle& list);
// Follows the press until the button is released; true for a double click.
Boolean LClick(Point pt, Int modifiers, const ListHandle& list);
