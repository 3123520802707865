/*
 * Implements the free-function calls on points and rectangles, mostly by forwarding to the members
 * and operators of Point and Rect and writing the outcome through a reference parameter. They
 * share no state and need no order of calls.
 */
#include "Geometry.h"

std::string Point::description() const
{
    return "(" + std::to_string(h) + "," + std::to_string(v) + ")";
}

std::string Rect::description() const
{
    return "(t" + std::to_string(top) + " l" + std::to_string(left) + " b" + std::to_string(bottom) + " r"
           + std::to_string(right) + ")";
}

void SetRect(Rect& r, Int left, Int top, Int right, Int bottom) { r = Rect{top, left, bottom, right}; }
void OffsetRect(Rect& r, Int dh, Int dv) { r.offset(dh, dv); }
void InsetRect(Rect& r, Int dh, Int dv) { r.inset(dh, dv); }

// The answer is false for rectangles that merely touch, and dst is then all zeros. The
// intersection is complete before dst is written, so dst may be a or b.
Boolean SectRect(const Rect& a, const Rect& b, Rect& dst)
{
    dst = a.intersection(b);
    return !dst.isEmpty();
}

void UnionRect(const Rect& a, const Rect& b, Rect& dst)
{
    // Unlike unionWith, two empty rectangles give the second one.
    if (a.isEmpty()) dst = b;
    else if (b.isEmpty()) dst = a;
    else dst = a.unionWith(b);
}

// The corners may come in any order: (h 8, v 4) and (h 3, v 10) give top 4, left 3, bottom 10,
// right 8.
void Pt2Rect(Point a, Point b, Rect& dst)
{
    dst = Rect{a.v < b.v ? a.v : b.v, a.h < b.h ? a.h : b.h, a.v > b.v ? a.v : b.v, a.h > b.h ? a.h : b.h};
}

void SetPt(Point& p, Int h, Int v) { p = Point{v, h}; }
void AddPt(Point src, Point& dst) { dst.v += src.v; dst.h += src.h; }
void SubPt(Point src, Point& dst) { dst.v -= src.v; dst.h -= src.h; }
Boolean EqualRect(const Rect& a, const Rect& b) { return a == b; }
Boolean EmptyRect(const Rect& r) { return r.isEmpty(); }
Boolean EqualPt(Point a, Point b) { return a == b; }
Boolean PtInRect(Point p, const Rect& r) { return r.contains(p); }

// Bits 16 to 31 as a signed value: 0xFFFF0005 gives -1 here and 5 from LoWord.
Int HiWord(Int x) { return static_cast<std::int16_t>(static_cast<std::uint16_t>((static_cast<std::uint64_t>(x) >> 16) & 0xFFFF)); }
Int LoWord(Int x) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(x) & 0xFFFF)); }
