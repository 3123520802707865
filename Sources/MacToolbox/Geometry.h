// Points and rectangles: the coordinate values of the whole toolbox.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <string>

// Brace initialization takes v first, so Point{10, 20} is 10 down and 20 across; vh and hv spell
// the order out.
struct Point {
    Int v = 0;
    Int h = 0;

    static constexpr Point vh(Int v, Int h) { return Point{v, h}; }
    static constexpr Point hv(Int h, Int v) { return Point{v, h}; }
    // v from the high 16 bits and h from the low 16 bits, each signed.
    static constexpr Point fromLong(Int packed)
    {
        // The step through int16_t extends the sign of each half: 0x0003FFFE gives v 3, h -2.
        return Point{static_cast<std::int16_t>(static_cast<std::uint16_t>((static_cast<std::uint64_t>(packed) >> 16) & 0xFFFF)),
                     static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(packed) & 0xFFFF))};
    }
    static constexpr Point zero() { return Point{}; }

    // The point packed as control definition procedures receive it: v high, h low, signed 32-bit.
    constexpr Int toLong() const
    {
        // Each coordinate keeps only its low 16 bits, so one outside -32768 to 32767 wraps: 40000
        // comes back from fromLong as -25536. Masking also keeps a negative h from spilling into
        // v's half.
        std::uint32_t bits = (static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFF) << 16)
                             | static_cast<std::uint32_t>(static_cast<std::uint64_t>(h) & 0xFFFF);
        return static_cast<std::int32_t>(bits);
    }
    std::string description() const;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Half-open: top and left lie inside, bottom and right just outside. Nothing puts the edges in
// order, so a rectangle may be inverted, which counts as empty.
struct Rect {
    Int top = 0;
    Int left = 0;
    Int bottom = 0;
    Int right = 0;

    static constexpr Rect tlbr(Int top, Int left, Int bottom, Int right) { return Rect{top, left, bottom, right}; }
    static constexpr Rect ltrb(Int left, Int top, Int right, Int bottom) { return Rect{top, left, bottom, right}; }
    static constexpr Rect zero() { return Rect{}; }
    // Not -32768: the classic "wide open" rectangle stops one short.
    static constexpr Rect huge() { return Rect{-32767, -32767, 32767, 32767}; }

    // Negative when the edges are inverted, so test isEmpty before using it as a size.
    constexpr Int width() const { return right - left; }
    constexpr Int height() const { return bottom - top; }
    constexpr Point topLeft() const { return Point{top, left}; }
    constexpr Point botRight() const { return Point{bottom, right}; }
    // Moves one corner and leaves the opposite one, which changes the size; offset moves the whole
    // rectangle.
    constexpr void setTopLeft(Point p) { top = p.v; left = p.h; }
    constexpr void setBotRight(Point p) { bottom = p.v; right = p.h; }
    constexpr bool isEmpty() const { return top >= bottom || left >= right; }

    constexpr bool contains(Point p) const { return contains(p.h, p.v); }
    // With the far edges excluded, rectangles that share an edge never both contain a point, and
    // an empty one contains none.
    constexpr bool contains(Int h, Int v) const { return top <= v && v < bottom && left <= h && h < right; }

    constexpr void offset(Int dh, Int dv) { top += dv; bottom += dv; left += dh; right += dh; }
    constexpr Rect offsetBy(Int dh, Int dv) const { Rect r = *this; r.offset(dh, dv); return r; }
    // Positive amounts shrink each side and negative ones grow it, so a width changes by twice dh.
    constexpr void inset(Int dh, Int dv)
    {
        top += dv; left += dh; bottom -= dv; right -= dh;
        // Collapsing to zeros loses the position: a rectangle 10 wide inset by 5 becomes Rect{},
        // and insetting by -5 afterwards grows from the origin, not from the old place.
        if (isEmpty()) *this = Rect{};
    }
    constexpr Rect insetBy(Int dh, Int dv) const { Rect r = *this; r.inset(dh, dv); return r; }
    constexpr Rect intersection(const Rect& o) const
    {
        Rect r{top > o.top ? top : o.top, left > o.left ? left : o.left,
               bottom < o.bottom ? bottom : o.bottom, right < o.right ? right : o.right};
        // An empty overlap of any shape becomes Rect{}, so disjoint inputs never yield inverted
        // edges.
        return r.isEmpty() ? Rect{} : r;
    }
    constexpr bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    // `union` is a C++ keyword. With both empty this answers *this (UnionRect answers the second).
    constexpr Rect unionWith(const Rect& o) const
    {
        // Empty operands are passed over before the edges are compared; otherwise a Rect{} would
        // stretch the union to the origin.
        if (o.isEmpty()) return *this;
        if (isEmpty()) return o;
        return Rect{top < o.top ? top : o.top, left < o.left ? left : o.left,
                    bottom > o.bottom ? bottom : o.bottom, right > o.right ? right : o.right};
    }
    std::string description() const;

    // Compares edges, not areas: two empty rectangles with different edges are unequal.
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Lets points be keys of unordered containers. It reads the same fields as ==, so equal points
// hash alike; the factor 31 makes the order of v and h count.
template <> struct std::hash<Point> {
    std::size_t operator()(const Point& p) const noexcept
    {
        return std::hash<Int>{}(p.v) * 31u + std::hash<Int>{}(p.h);
    }
};
template <> struct std::hash<Rect> {
    std::size_t operator()(const Rect& r) const noexcept
    {
        std::size_t s = std::hash<Int>{}(r.top);
        s = s * 31u + std::hash<Int>{}(r.left);
        s = s * 31u + std::hash<Int>{}(r.bottom);
        return s * 31u + std::hash<Int>{}(r.right);
    }
};

// Takes left before top, unlike Rect's own field order of top, left, bottom, right.
void SetRect(Rect& r, Int left, Int top, Int right, Int bottom);
void OffsetRect(Rect& r, Int dh, Int dv);
void InsetRect(Rect& r, Int dh, Int dv);
Boolean SectRect(const Rect& a, const Rect& b, Rect& dst);
void UnionRect(const Rect& a, const Rect& b, Rect& dst);
void Pt2Rect(Point a, Point b, Rect& dst);
void SetPt(Point& p, Int h, Int v);
void AddPt(Point src, Point& dst);
void SubPt(Point src, Point& dst);
Boolean EqualRect(const Rect& a, const Rect& b);
Boolean EmptyRect(const Rect& r);
Boolean EqualPt(Point a, Point b);
Boolean PtInRect(Point p, const Rect& r);
Int HiWord(Int x);
Int LoWord(Int x);
constexpr Int I(Int x) { return x; }
