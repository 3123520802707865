/*
 * Pins down the arithmetic of points and rectangles, through the member functions and the classic
 * calls that mirror them. Most tests run a table of cases through both forms and expect the same
 * answer; the unions of two empty rectangles are the exception. Fields are stored vertical first,
 * while several calls take the horizontal value first.
 */
#include "Geometry.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {
constexpr Rect tlbr(Int t, Int l, Int b, Int r) { return Rect::tlbr(t, l, b, r); }
} // namespace

TEST(Geometry, ConstructorsKeepTheFieldOrder)
{
    EXPECT_EQ(Point::vh(1, 2), (Point{1, 2}));
    EXPECT_EQ(Point::hv(2, 1), (Point{1, 2}));
    EXPECT_EQ(Rect::ltrb(2, 1, 4, 3), tlbr(1, 2, 3, 4));
    EXPECT_EQ(Rect::huge(), tlbr(-32767, -32767, 32767, 32767));
    EXPECT_EQ(Rect::huge().description(), "(t-32767 l-32767 b32767 r32767)");
    EXPECT_EQ(Point::vh(3, -4).description(), "(-4,3)");
    // The high word is v and the low word h, both signed. Back again that is -1 * 65536 + 1 =
    // -65535.
    Point p = Point::fromLong(static_cast<Int>(0xFFFF0001));
    EXPECT_EQ(p, (Point{-1, 1}));
    EXPECT_EQ(p.toLong(), -65535);
    // Each half is cut to 16 bits, and the negative h does not borrow from v.
    EXPECT_EQ((Point{0x12345, -1}).toLong(), 0x2345FFFF);
    Rect r = tlbr(1, 2, 5, 10);
    EXPECT_EQ(r.width(), 8);
    EXPECT_EQ(r.height(), 4);
    EXPECT_EQ(r.topLeft(), (Point{1, 2}));
    EXPECT_EQ(r.botRight(), (Point{5, 10}));
    r.setTopLeft(Point{0, 0});
    r.setBotRight(Point{7, 8});
    EXPECT_EQ(r, tlbr(0, 0, 7, 8));
}

TEST(Geometry, ContainmentIsHalfOpen)
{
    const Rect r = tlbr(10, 10, 20, 20);
    struct Case {
        Int v, h;
        bool in;
    };
    for (const Case c : {Case{10, 10, true}, {19, 19, true}, {20, 15, false}, {15, 20, false}, {9, 15, false}, {15, 9, false}}) {
        SCOPED_TRACE(Point::vh(c.v, c.h).description());
        EXPECT_EQ(r.contains(Point::vh(c.v, c.h)), c.in);
        // This overload takes h first, the reverse of the Point built above.
        EXPECT_EQ(r.contains(c.h, c.v), c.in);
        EXPECT_EQ(PtInRect(Point::vh(c.v, c.h), r), c.in);
    }
    EXPECT_FALSE(Rect{}.contains(Point{}));
}

TEST(Geometry, EmptinessAndInset)
{
    struct Case {
        Rect r;
        Int dh, dv;
        bool empty;
        Rect inset;
    };
    const Case cases[] = {
        {tlbr(0, 0, 10, 10), 5, 5, false, Rect{}},
        {tlbr(0, 0, 10, 10), 4, 4, false, tlbr(4, 4, 6, 6)},
        {tlbr(0, 0, 10, 10), -2, 1, false, tlbr(1, -2, 9, 12)},
        {tlbr(0, 0, 10, 10), 5, 0, false, Rect{}},
        {tlbr(5, 5, 5, 9), 0, 0, true, Rect{}},
        {tlbr(5, 9, 8, 3), -10, 0, true, tlbr(5, -1, 8, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r.description());
        EXPECT_EQ(c.r.isEmpty(), c.empty);
        EXPECT_EQ(EmptyRect(c.r), c.empty);
        // A result without area collapses to all zeros, even if one side still has length, as with
        // 5 and 0. A backward rectangle can become real: left 9 and right 3 inset by -10 give -1
        // and 13.
        EXPECT_EQ(c.r.insetBy(c.dh, c.dv), c.inset);
        Rect r = c.r;
        InsetRect(r, c.dh, c.dv);
        EXPECT_EQ(r, c.inset);
    }
}

TEST(Geometry, OffsetNeverEmptiesARect)
{
    Rect r = tlbr(5, 5, 5, 5);
    OffsetRect(r, 2, -3);
    // Unlike an inset, an offset keeps the position of an empty rectangle.
    EXPECT_EQ(r, tlbr(2, 7, 2, 7));
    EXPECT_EQ(tlbr(0, 0, 1, 1).offsetBy(10, 20), tlbr(20, 10, 21, 11));
}

TEST(Geometry, IntersectionOfTouchingRectsIsEmpty)
{
    struct Case {
        Rect a, b;
        bool overlap;
        Rect sect;
    };
    const Case cases[] = {
        {tlbr(0, 0, 10, 10), tlbr(10, 0, 20, 10), false, Rect{}},
        {tlbr(0, 0, 10, 10), tlbr(5, 5, 20, 20), true, tlbr(5, 5, 10, 10)},
        {tlbr(0, 0, 10, 10), tlbr(2, 3, 4, 5), true, tlbr(2, 3, 4, 5)},
        {tlbr(0, 0, 10, 10), tlbr(20, 20, 30, 30), false, Rect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.description());
        EXPECT_EQ(c.a.intersection(c.b), c.sect);
        EXPECT_EQ(c.a.intersects(c.b), c.overlap);
        // Starting with a value no case expects shows that dst is written even when there is no
        // overlap.
        Rect dst = tlbr(1, 1, 1, 1);
        EXPECT_EQ(SectRect(c.a, c.b, dst), c.overlap);
        EXPECT_EQ(dst, c.sect);
    }
}

TEST(Geometry, TheTwoUnionsDifferOnlyWhenBothAreEmpty)
{
    struct Case {
        Rect a, b;
        Rect member, call;
    };
    const Case cases[] = {
        {tlbr(5, 5, 5, 5), Rect{}, tlbr(5, 5, 5, 5), Rect{}},
        {tlbr(9, 9, 0, 0), tlbr(1, 2, 3, 4), tlbr(1, 2, 3, 4), tlbr(1, 2, 3, 4)},
        {tlbr(1, 2, 3, 4), tlbr(9, 9, 0, 0), tlbr(1, 2, 3, 4), tlbr(1, 2, 3, 4)},
        {tlbr(0, 0, 2, 2), tlbr(5, -1, 6, 1), tlbr(0, -1, 6, 2), tlbr(0, -1, 6, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.description() + " " + c.b.description());
        // An empty side is ignored, so the 9s of (9, 9, 0, 0) do not stretch the result. With both
        // empty, the member form keeps the first rectangle here and UnionRect gives zeros.
        EXPECT_EQ(c.a.unionWith(c.b), c.member);
        Rect dst;
        UnionRect(c.a, c.b, dst);
        EXPECT_EQ(dst, c.call);
    }
}

TEST(Geometry, PointAndRectCalls)
{
    Rect r;
    SetRect(r, 1, 2, 3, 4);
    EXPECT_EQ(r, tlbr(2, 1, 4, 3));
    // The corners may come in any order: h 30 and 5 are sorted into left 5 and right 30.
    Pt2Rect(Point::vh(10, 30), Point::vh(20, 5), r);
    EXPECT_EQ(r, tlbr(10, 5, 20, 30));
    Point p;
    SetPt(p, 3, 4);
    EXPECT_EQ(p, Point::vh(4, 3));
    AddPt(Point::vh(1, 2), p);
    EXPECT_EQ(p, Point::vh(5, 5));
    // The first point is subtracted from the second, in place: 5 - 10 = -5 and 5 - 1 = 4.
    SubPt(Point::vh(10, 1), p);
    EXPECT_EQ(p, Point::vh(-5, 4));
    EXPECT_TRUE(EqualPt(p, Point::vh(-5, 4)));
    // Equality compares fields, so two empty rectangles at different places differ.
    EXPECT_FALSE(EqualRect(tlbr(0, 0, 0, 0), tlbr(1, 1, 1, 1)));
    EXPECT_EQ(HiWord(0x8000FFFF), -32768);
    EXPECT_EQ(LoWord(0x8000FFFF), -1);
    EXPECT_EQ(HiWord(-1), -1);
    EXPECT_EQ(LoWord(0x12345), 0x2345);
    EXPECT_EQ(I(-7), -7);
}

TEST(Geometry, PointsAndRectsHash)
{
    std::unordered_set<Point> points{Point::vh(1, 2), Point::vh(2, 1), Point::vh(1, 2)};
    // The third point repeats the first, and swapped fields count as a different value.
    EXPECT_EQ(points.size(), 2u);
    std::unordered_set<Rect> rects{tlbr(1, 2, 3, 4), tlbr(4, 3, 2, 1), tlbr(1, 2, 3, 4)};
    EXPECT_EQ(rects.size(), 2u);
}
