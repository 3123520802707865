/*
 * Checks region arithmetic by building the same pixel set in different ways and requiring equal
 * values, bounds, rows and bands. Fixed tables pin small shapes whose rows can be worked out by
 * hand, while seeded random shapes are compared with plain pixel sets or with a region rebuilt
 * through Region::fromTest. The handle tests then drive the classic calls, which write into their
 * last handle even when it is also a source. Rect lists top, left, bottom, right and Point lists
 * v, h, while contains, offsetBy and fromTest take h first, so argument order matters when adding
 * a case.
 */
#include "Region.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using Rows = std::vector<std::vector<Int>>;

namespace {

// The pixel set of a region inside a window, for comparing regions built different ways.
std::set<std::pair<Int, Int>> pixels(const Region& r, const Rect& window)
{
    std::set<std::pair<Int, Int>> out;
    // Pixels outside the window go unseen, so a caller must pass a window that holds the whole
    // region or two different regions could compare equal.
    for (Int v = window.top; v < window.bottom; ++v)
        for (Int h = window.left; h < window.right; ++h)
            if (r.contains(h, v)) out.emplace(h, v);
    return out;
}

} // namespace

TEST(Region, RectanglesAndTheEmptyRegion)
{
    // A rectangle of no height collapses to the empty region: its position 5, 5 is lost and its
    // bounds read as zeros.
    EXPECT_EQ(Region(Rect{5, 5, 5, 10}), Region());
    EXPECT_EQ(Region(Rect{5, 5, 5, 10}).bounds(), (Rect{0, 0, 0, 0}));
    const Region r(Rect{1, 2, 3, 4});
    EXPECT_TRUE(r.isRect());
    EXPECT_FALSE(r.isEmpty());
    // A row is a flat list of left and right pairs, the right end excluded: 2, 4 covers columns 2
    // and 3. Row 3 is the bottom edge and holds nothing.
    EXPECT_EQ(r.spans(1).toVector(), (std::vector<Int>{2, 4}));
    EXPECT_TRUE(r.spans(3).empty());
    EXPECT_EQ(r.description(), "Region(t1 l2 b3 r4)");
    EXPECT_FALSE(r.rows().has_value());
    // An empty region moved keeps its moved bounds and is no longer equal to a new one.
    const Region moved = Region().offsetBy(3, 4);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(moved.bounds(), (Rect{4, 3, 4, 3}));
    EXPECT_NE(moved, Region());
}

TEST(Region, SetOperationsYieldTheCanonicalForm)
{
    // A case with no rows expects a rectangle or the empty region, because isRect() is checked as
    // the opposite of rows.has_value(). The empty region therefore counts as a rectangle here.
    struct Case { const char* what; Region result; Rect bounds; std::optional<Rows> rows; };
    const Region a(Rect{0, 0, 10, 10});
    const Region ring = a.subtracting(Region(Rect{2, 2, 8, 8}));
    Rows ringRows;
    // Rows 0, 1, 8 and 9 run the full width; rows 2 to 7 are split into columns 0-1 and 8-9 around
    // the hole.
    for (int y = 0; y < 10; ++y) ringRows.push_back(y < 2 || y >= 8 ? std::vector<Int>{0, 10} : std::vector<Int>{0, 2, 8, 10});
    Rows gapRows(30);
    // Rows 10 to 19 stay in the list as empty rows. A row's index is its distance from the top of
    // the bounds, so dropping them would move the lower square up.
    for (int y = 0; y < 30; ++y) gapRows[static_cast<std::size_t>(y)] = y < 10 || y >= 20 ? std::vector<Int>{0, 10} : std::vector<Int>{};
    // Rows are relative to the top of the expected bounds. In "two complex intersect" the ring
    // meets itself moved one column right: a full row gives 0-10 with 1-11, so {1, 10}, and a hole
    // row gives {0, 2, 8, 10} with {1, 3, 9, 11}, so {1, 2, 9, 10}.
    const std::vector<Case> cases = {
        {"touching rectangles join", a.unionWith(Region(Rect{0, 10, 10, 20})), Rect{0, 0, 10, 20}, std::nullopt},
        {"rows kept across a gap", a.unionWith(Region(Rect{20, 0, 30, 10})), Rect{0, 0, 30, 10}, gapRows},
        {"a hole", ring, Rect{0, 0, 10, 10}, ringRows},
        {"subtracting the ring gives the hole", a.subtracting(ring), Rect{2, 2, 8, 8}, std::nullopt},
        {"xor with itself", ring.xorWith(ring), Rect{}, std::nullopt},
        {"xor of touching rectangles", a.xorWith(Region(Rect{10, 0, 20, 10})), Rect{0, 0, 20, 10}, std::nullopt},
        {"xor of overlapping", a.xorWith(Region(Rect{5, 0, 15, 10})), Rect{0, 0, 15, 10},
         Rows{{0, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}, {}, {}, {}, {}, {}, {0, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}}},
        {"intersection trims empty rows", ring.intersection(Rect{3, 0, 9, 10}), Rect{3, 0, 9, 10},
         Rows{{0, 2, 8, 10}, {0, 2, 8, 10}, {0, 2, 8, 10}, {0, 2, 8, 10}, {0, 2, 8, 10}, {0, 10}}},
        {"intersection becomes a rectangle", ring.intersection(Region(Rect{3, 0, 7, 2})), Rect{3, 0, 7, 2}, std::nullopt},
        {"two complex intersect", ring.intersection(ring.offsetBy(1, 0)), Rect{0, 1, 10, 10},
         Rows{{1, 10}, {1, 10}, {1, 2, 9, 10}, {1, 2, 9, 10}, {1, 2, 9, 10}, {1, 2, 9, 10}, {1, 2, 9, 10}, {1, 2, 9, 10}, {1, 10}, {1, 10}}},
        {"disjoint intersection", a.intersection(Region(Rect{20, 20, 30, 30})), Rect{}, std::nullopt},
        {"union with empty", ring.unionWith(Region()), Rect{0, 0, 10, 10}, ringRows},
        {"empty minus", Region().subtracting(a), Rect{}, std::nullopt},
        {"moved empty is ignored", a.unionWith(Region().offsetBy(50, 50)), Rect{0, 0, 10, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result.bounds(), c.bounds);
        EXPECT_EQ(c.result.rows(), c.rows);
        EXPECT_EQ(c.result.isRect(), !c.rows.has_value());
    }
    EXPECT_EQ(ring.description(), "Region(t0 l0 b10 r10) complex");
}

TEST(Region, EqualPixelsCompareEqual)
{
    const Region viaUnion = Region(Rect{0, 0, 5, 10}).unionWith(Region(Rect{5, 0, 10, 10}));
    EXPECT_EQ(viaUnion, Region(Rect{0, 0, 10, 10}));
    // Both build one L shape: rows 0-1 reach column 3 and rows 2-3 reach column 6. One adds the
    // foot, the other cuts the notch out of the full rectangle.
    const Region l1 = Region(Rect{0, 0, 4, 3}).unionWith(Region(Rect{2, 0, 4, 6}));
    const Region l2 = Region(Rect{0, 0, 4, 6}).subtracting(Region(Rect{0, 3, 2, 6}));
    EXPECT_EQ(l1, l2);
    // The first row given is row 5. Two empty rows are trimmed above, moving the top to 7, and one
    // below, leaving rows 7 and 8 with equal spans, which is a rectangle.
    EXPECT_EQ(Region::normalized(5, Rows{{}, {}, {1, 4}, {1, 4}, {}}), Region(Rect{7, 1, 9, 4}));
    EXPECT_EQ(Region::normalized(0, Rows{{}, {}}), Region());
    // Random unions and differences agree with a pixel model, and so canonical forms agree.
    std::mt19937 rng(11);
    // The random rectangles start at 0 to 19 and are at most 7 long, so they end by 26 and lie
    // wholly inside this window.
    const Rect window{-2, -2, 30, 30};
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        auto rnd = [&] {
            // A height or width of 0 can come up, so empty operands are exercised as well.
            Int t = rng() % 20, l = rng() % 20;
            return Region(Rect{t, l, t + static_cast<Int>(rng() % 8), l + static_cast<Int>(rng() % 8)});
        };
        Region a = rnd().unionWith(rnd()).subtracting(rnd());
        Region b = rnd().xorWith(rnd());
        auto pa = pixels(a, window), pb = pixels(b, window);
        std::set<std::pair<Int, Int>> pu = pa, pi, pd, px;
        pu.insert(pb.begin(), pb.end());
        // Splits a's pixels by membership in b: shared ones form the intersection, the rest the
        // difference. The next loop keeps those union pixels that lie in exactly one operand, for
        // the xor.
        for (auto& p : pa) (pb.count(p) ? pi : pd).insert(p);
        for (auto& p : pu)
            if (pa.count(p) != pb.count(p)) px.insert(p);
        ASSERT_EQ(pixels(a.unionWith(b), window), pu);
        ASSERT_EQ(pixels(a.intersection(b), window), pi);
        ASSERT_EQ(pixels(a.subtracting(b), window), pd);
        ASSERT_EQ(pixels(a.xorWith(b), window), px);
        ASSERT_EQ(a.unionWith(b), b.unionWith(a));
        // The parts of a outside and inside b must join back to a without leaving a trace of the
        // cut in the row structure.
        ASSERT_EQ(a.subtracting(b).unionWith(a.intersection(b)), a.unionWith(Region()));
        const Region rebuilt = Region::fromTest(window, [&](Int h, Int v) { return a.contains(h, v); });
        ASSERT_EQ(rebuilt, a);
        // Operations built band by band agree with scan-line building, bands included.
        for (const Region& r : {a.unionWith(b), a.intersection(b), a.subtracting(b), a.xorWith(b)}) {
            const Region lines = Region::fromTest(window, [&](Int h, Int v) { return r.contains(h, v); });
            ASSERT_EQ(r, lines);
            ASSERT_EQ(r.bandStarts(), lines.bandStarts());
        }
    }
}

TEST(Region, ContainsIsHalfOpen)
{
    const Region r = Region(Rect{0, 0, 10, 10}).subtracting(Region(Rect{2, 2, 8, 8}));
    struct Case { Int h, v; bool in; };
    // Each row is h, v, expected. Columns 2 and 7 are the first and last of the hole, so 8 is back
    // in the frame, while 10 is already past the right and bottom edges.
    const Case cases[] = {{0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {1, 5, true},
                          {2, 5, false}, {7, 5, false}, {8, 5, true}, {-1, 5, false}, {5, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
        EXPECT_EQ(r.contains(c.h, c.v), c.in);
    }
    EXPECT_TRUE(Region(Rect{0, 0, 1, 1}).contains(Point{0, 0}));
    EXPECT_FALSE(Region(Rect{0, 0, 1, 1}).contains(Point{1, 0}));
}

TEST(Region, RoundRectsAndOvals)
{
    EXPECT_EQ(Region::ovalSpans(Rect{0, 0, 8, 8}),
              (Rows{{2, 6}, {1, 7}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 7}, {2, 6}}));
    // With 6 by 6 corners on a shape 10 rows high and 20 wide, only the first and last rows lose a
    // pixel at each end; the loop below holds the rest to full width.
    const Rows rr = Region::roundRectSpans(Rect{0, 0, 10, 20}, 6, 6);
    EXPECT_EQ(rr.front(), (std::vector<Int>{1, 19}));
    EXPECT_EQ(rr.back(), (std::vector<Int>{1, 19}));
    for (std::size_t i = 1; i + 1 < rr.size(); ++i) EXPECT_EQ(rr[i], (std::vector<Int>{0, 20})) << i;
    // Ovals up to 3 by 3, and the one-row oval after them, are too small to lose a corner pixel
    // and equal their rectangle.
    for (Int n = 1; n <= 3; ++n) EXPECT_EQ(Region::oval(Rect{0, 0, n, n}), Region(Rect{0, 0, n, n})) << n;
    EXPECT_EQ(Region::oval(Rect{5, 5, 6, 30}), Region(Rect{5, 5, 6, 30}));
    // A negative corner width gives square corners, however large the other corner size is.
    EXPECT_EQ(Region::roundRect(Rect{0, 0, 10, 10}, -4, 100), Region(Rect{0, 0, 10, 10}));
    EXPECT_TRUE(Region::roundRectSpans(Rect{0, 0, 0, 5}, 2, 2).empty());
    // Symmetric top to bottom and left to right, and offset with the rectangle.
    const Region o = Region::oval(Rect{10, 20, 27, 51});
    EXPECT_EQ(o.bounds(), (Rect{10, 20, 27, 51}));
    // Rows 10 and 26 are the outermost, so the mirror of row v is 36 - v; row 18 mirrors itself.
    // The left inset, row[0] - 20, must equal the right one, 51 - row[1].
    for (Int v = 10; v < 27; ++v) {
        const auto row = o.spans(v).toVector();
        const auto mirror = o.spans(36 - v).toVector();
        ASSERT_EQ(row, mirror);
        ASSERT_EQ(row[0] - 20, 51 - row[1]);
    }
    EXPECT_EQ(Region::oval(Rect{0, 0, 17, 31}).offsetBy(20, 10), o);
}

TEST(Region, EdgesScanConvertEvenOdd)
{
    using Edges = std::vector<std::pair<Point, Point>>;
    // Edges are point pairs. The vertical side at column 0 and the diagonal bound each row: row 0
    // holds one pixel, row 9 holds ten, and the horizontal side adds no row of its own.
    const Edges triangle = {{Point{0, 0}, Point{10, 0}}, {Point{10, 0}, Point{10, 10}}, {Point{10, 10}, Point{0, 0}}};
    const Region t = Region::fromEdges(triangle);
    for (Int y = 0; y < 10; ++y) EXPECT_EQ(t.spans(y).toVector(), (std::vector<Int>{0, y + 1})) << y;
    EXPECT_EQ(t.bounds(), (Rect{0, 0, 10, 10}));
    // A square drawn as its outline, and two overlapping squares (even-odd leaves the overlap out).
    const Edges square = {{Point{2, 2}, Point{2, 6}}, {Point{2, 6}, Point{6, 6}}, {Point{6, 6}, Point{6, 2}}, {Point{6, 2}, Point{2, 2}}};
    EXPECT_EQ(Region::fromEdges(square), Region(Rect{2, 2, 6, 6}));
    Edges two = square;
    // Moves the square 2 down and 2 right, so the two share rows and columns 4 and 5, which are
    // crossed twice and fall outside.
    for (auto e : square) two.emplace_back(Point{e.first.v + 2, e.first.h + 2}, Point{e.second.v + 2, e.second.h + 2});
    EXPECT_EQ(Region::fromEdges(two), Region(Rect{2, 2, 6, 6}).xorWith(Region(Rect{4, 4, 8, 8})));
    // An open figure: the unpaired crossing of each row is dropped.
    const Edges open = {{Point{0, 0}, Point{4, 0}}, {Point{0, 3}, Point{4, 3}}, {Point{0, 6}, Point{4, 6}}};
    // Each row crosses at columns 0, 3 and 6. The first two pair up as 0-3, and the 6 has no
    // partner.
    EXPECT_EQ(Region::fromEdges(open), Region(Rect{0, 0, 4, 3}));
    EXPECT_EQ(Region::fromEdges({}), Region());
    // A lone horizontal edge encloses no pixels.
    EXPECT_EQ(Region::fromEdges({{Point{3, 0}, Point{3, 9}}}), Region());
    // Touching spans join into one.
    const Edges touching = {{Point{0, 0}, Point{2, 0}}, {Point{0, 3}, Point{2, 3}}, {Point{0, 3}, Point{2, 3}}, {Point{0, 5}, Point{2, 5}}};
    // Crossings at 0, 3, 3 and 5 pair as 0-3 and 3-5, which must come out as the single span 0-5.
    EXPECT_EQ(Region::fromEdges(touching), Region(Rect{0, 0, 2, 5}));
}

namespace {

// Unites each addition into acc in place, as a program building a region does, reading it when asked.
Region accumulate(const Region& start, const std::vector<Region>& adds, bool readEach)
{
    // The same add handle is refilled on each pass, so a union still waiting in acc must not
    // depend on what add holds later. The loop alternates the source order because acc can be
    // either operand as well as the target.
    RgnHandle acc = makeRgnHandle(start), add = NewRgn();
    for (std::size_t i = 0; i < adds.size(); ++i) {
        add->region = adds[i];
        if (i % 2 == 0) UnionRgn(acc, add, acc);
        else UnionRgn(add, acc, acc);
        if (readEach) static_cast<void>(EmptyRgn(acc)); // a read merges what waits
    }
    return acc->region;
}

// The region of the pixels of start and adds inside window, tested one pixel at a time.
Region bruteUnion(const Region& start, const std::vector<Region>& adds, const Rect& window)
{
    // Marks are kept row by row: pixel (h, v) lies at (v - top) * w + (h - left). The union never
    // goes through the region operations being tested, only through contains and fromTest.
    const std::size_t w = static_cast<std::size_t>(window.width());
    std::vector<bool> in(w * static_cast<std::size_t>(window.height()), false);
    auto mark = [&](const Region& r) {
        for (Int v = window.top; v < window.bottom; ++v)
            for (Int h = window.left; h < window.right; ++h)
                if (r.contains(h, v)) in[static_cast<std::size_t>(v - window.top) * w + static_cast<std::size_t>(h - window.left)] = true;
    };
    mark(start);
    for (const Region& r : adds) mark(r);
    return Region::fromTest(window, [&](Int h, Int v) {
        return in[static_cast<std::size_t>(v - window.top) * w + static_cast<std::size_t>(h - window.left)];
    });
}

} // namespace

TEST(Region, UnitingInPlaceGivesTheCanonicalUnion)
{
    struct Case { const char* what; Region start; std::vector<Region> adds; };
    auto rect = [](Int t, Int l, Int b, Int r) { return Region(Rect{t, l, b, r}); };
    const Region ring = rect(0, 0, 10, 10).subtracting(rect(2, 2, 8, 8));
    // In "filling a hole" the two additions cover rows 2-4 and 5-7 of the ring's hole, so the
    // result must turn back into the plain 10 by 10 rectangle.
    std::vector<Case> cases = {
        {"disjoint rectangles", Region(), {rect(0, 0, 4, 4), rect(10, 10, 12, 20), rect(0, 6, 4, 8)}},
        {"touching rectangles make one", Region(), {rect(0, 0, 5, 10), rect(5, 0, 10, 10), rect(0, 10, 10, 12)}},
        {"inside the first", rect(0, 0, 20, 20), {rect(2, 2, 5, 5), rect(0, 0, 20, 20), rect(19, 19, 20, 20)}},
        {"a moved empty start", Region().offsetBy(40, 40), {rect(3, 3, 6, 9)}},
        {"filling a hole", ring, {rect(2, 2, 5, 8), rect(5, 2, 8, 8)}},
        {"rows top to bottom", Region(), {rect(0, 0, 2, 30), rect(2, 5, 4, 8), rect(4, 0, 6, 30), rect(6, 5, 8, 8)}},
        {"the same rectangle twice", Region(), {rect(1, 1, 3, 3), rect(1, 1, 3, 3)}},
        {"empty additions", rect(0, 0, 3, 3), {Region(), rect(5, 5, 5, 9), Region().offsetBy(7, 7)}},
        {"a complex addition among rectangles", Region(), {rect(0, 0, 3, 3), ring.offsetBy(1, 1), rect(20, 0, 21, 1)}},
    };
    // Seeded random sets, the larger ones past the point where waiting rectangles are merged unread.
    std::mt19937 rng(22);
    for (const Int count : {Int{10}, Int{200}, Int{3000}}) {
        Case c{"random rectangles", Region(), {}};
        // The wider sets use a larger field, so that thousands of rectangles of 1 to 12 pixels a
        // side leave gaps as well as overlaps. The extra 1 in each size keeps them from being
        // empty.
        const unsigned span = count < 100 ? 30 : 160;
        if (count == 200) c.start = ring.offsetBy(50, 50);
        for (Int i = 0; i < count; ++i) {
            const Int t = rng() % span, l = rng() % span;
            c.adds.push_back(rect(t, l, t + 1 + static_cast<Int>(rng() % 12), l + 1 + static_cast<Int>(rng() % 12)));
        }
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(" of ") + std::to_string(c.adds.size()));
        Region folded = c.start;
        for (const Region& r : c.adds) folded = folded.unionWith(r);
        Rect window = folded.bounds().isEmpty() ? Rect{0, 0, 1, 1} : folded.bounds();
        // The window comes from the folded union, so it is grown by 2 on each side; pixels the
        // fold lost just outside its bounds would then show up in the brute-force result.
        window.inset(-2, -2);
        const Region expected = bruteUnion(c.start, c.adds, window);
        // Runs the same additions once with the merging left until the end and once forced after
        // each step; when the merging happens must not show in the value.
        for (const bool readEach : {false, true}) {
            const Region built = accumulate(c.start, c.adds, readEach);
            EXPECT_EQ(built, expected);
            EXPECT_EQ(built, folded);
            EXPECT_EQ(built.isRect(), expected.isRect());
            EXPECT_EQ(built.bandStarts(), expected.bandStarts());
        }
    }
    // A copy taken while rectangles wait is a value of its own.
    Region a(Rect{0, 0, 4, 4});
    a.unite(Region(Rect{10, 0, 14, 4}));
    const Region copy = a;
    // Extends a after the copy was taken: the copy must keep two rectangles while the bounds of a
    // grow to column-end 4 and row-end 24.
    a.unite(Region(Rect{20, 0, 24, 4}));
    EXPECT_EQ(copy, Region(Rect{0, 0, 4, 4}).unionWith(Region(Rect{10, 0, 14, 4})));
    EXPECT_EQ(a.bounds(), (Rect{0, 0, 24, 4}));
}

TEST(RgnHandle, ClassicCallsReplaceTheLastHandle)
{
    RgnHandle a = NewRgn(), b = NewRgn();
    EXPECT_TRUE(EmptyRgn(a));
    // The arguments run left, top, right, bottom, unlike Rect, so 10, 0, 20, 5 is Rect{0, 10, 5,
    // 20}. With left beyond right, as for b below, the result is the empty region.
    SetRectRgn(a, 10, 0, 20, 5);
    EXPECT_EQ(a->region, Region(Rect{0, 10, 5, 20}));
    EXPECT_EQ(a->rgnBBox(), (Rect{0, 10, 5, 20}));
    SetRectRgn(b, 20, 0, 10, 5);
    EXPECT_EQ(b->region, Region());
    RectRgn(b, Rect{0, 15, 5, 30});
    // b is both source and target here and in the next calls: columns 10-20 and 15-30 unite to
    // 10-30, intersecting with a gives a back, and the xor of two equal regions empties b.
    UnionRgn(a, b, b);
    EXPECT_EQ(b->region, Region(Rect{0, 10, 5, 30}));
    SectRgn(a, b, b);
    EXPECT_EQ(b->region, Region(Rect{0, 10, 5, 20}));
    XorRgn(a, b, b);
    EXPECT_TRUE(EmptyRgn(b));
    CopyRgn(a, b);
    EXPECT_TRUE(EqualRgn(a, b));
    OffsetRgn(b, 1, 2);
    EXPECT_EQ(b->region, Region(Rect{2, 11, 7, 21}));
    EXPECT_FALSE(EqualRgn(a, b));
    EXPECT_TRUE(PtInRgn(Point{2, 11}, b));
    EXPECT_FALSE(PtInRgn(Point{7, 11}, b));
    // The two share the single pixel at row 6, column 20, which is enough.
    EXPECT_TRUE(RectInRgn(Rect{6, 20, 9, 30}, b));
    EXPECT_FALSE(RectInRgn(Rect{7, 0, 9, 30}, b)); // touches along the bottom edge only
    // All three handles are one, so both sources have to be read before the result is written.
    DiffRgn(a, a, a);
    EXPECT_TRUE(EmptyRgn(a));
    SetEmptyRgn(b);
    EXPECT_EQ(b->region, Region());
    // Absent handles are the empty region and are never written.
    SectRgn(nullptr, b, nullptr);
    EXPECT_TRUE(EmptyRgn(nullptr));
}

TEST(RegionRecorder, ResultXorsAreasWithTheEdgeInterior)
{
    RegionRecorder rec;
    EXPECT_EQ(rec.result(), Region());
    rec.areas = Region(Rect{0, 0, 4, 4});
    EXPECT_EQ(rec.result(), Region(Rect{0, 0, 4, 4}));
    // The edges enclose columns 0-1 of rows 0-3. Xor with the 4 by 4 area removes them and leaves
    // columns 2-3.
    rec.edges = {{Point{0, 0}, Point{4, 0}}, {Point{0, 2}, Point{4, 2}}};
    EXPECT_EQ(rec.result(), Region(Rect{0, 2, 4, 4}));
}

TEST(Region, ARoundRectBuiltWithinALimitIsTheWholeShapeCutToIt)
{
    struct Case {
        Rect rect;
        Int ow, oh;
        Rect within;
    };
    // The limits cover the whole shape, one that cuts its corners, one that reaches far past it,
    // one that misses it, so that both sides are empty, and a small window on a shape 33,000
    // pixels a side.
    const Case cases[] = {
        {{0, 0, 40, 60}, 16, 16, {0, 0, 40, 60}},
        {{-30, -20, 50, 90}, 16, 16, {0, 0, 20, 40}},
        {{5, 5, 35, 25}, 30, 20, {10, -100, 1000, 12}},
        {{0, 0, 10, 10}, 10, 10, {20, 20, 30, 30}},
        {{-3000, -3000, 30000, 30000}, 16, 16, {-8, -8, 72, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.bottom);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both regions, which can have
        // tens of thousands of rows.
        EXPECT_TRUE(Region::roundRect(c.rect, c.ow, c.oh, c.within) == Region::roundRect(c.rect, c.ow, c.oh).intersection(Region(c.within)));
    }
}
