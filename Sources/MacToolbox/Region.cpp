/*
 * Keeps sets of pixels as rows of inversion points, the sorted x positions where a scan line
 * passes from outside to inside or back, and builds, combines and queries them. The region
 * builders write their rows into one flat point array with a running end per line, which is then
 * normalized: empty lines trimmed, bounds found, a plain rectangle recognised. Set operations
 * sweep two regions band by band and normalize the result the same way. Uniting a rectangle in
 * place only queues it in pending_, so code that reads the stored rows directly has to settle
 * first. The handle functions at the end wrap all this and accept null handles.
 */
#include "Region.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

enum class SetOp { intersect, unite, subtract, exclusive };

// Decides one pixel's membership from its membership in the operands; the operation is a template
// argument, so the merge loop carries no run-time switch.
template <SetOp op> inline bool combine(bool a, bool b)
{
    if constexpr (op == SetOp::intersect) return a && b;
    else if constexpr (op == SetOp::unite) return a || b;
    else if constexpr (op == SetOp::subtract) return a && !b;
    else return a != b;
}

// Merges two sorted inversion lists, appending the inversion points of op(a, b) to out.
template <SetOp op> void mergeRow(RegionRow a, RegionRow b, std::vector<Int>& out)
{
    // Walks both lists by ascending x, tracking whether the position is inside a and inside b, and
    // writes a point only where the combined answer flips. Subtracting {5, 15} from {0, 10} gives
    // 0 (flips on) and 5 (flips off); at 10 and 15 the answer stays false, so the result is {0,
    // 5}.
    std::size_t i = 0, j = 0;
    bool inA = false, inB = false, was = false;
    while (i < a.count || j < b.count) {
        Int x;
        if (j >= b.count) x = a.points[i];
        else if (i >= a.count) x = b.points[j];
        else x = std::min(a.points[i], b.points[j]);
        // Both lists must pass x before the answer is taken. Uniting {0, 5} with {5, 9}, a leaves
        // and b enters at 5, the answer stays true and the row is {0, 9} with no seam.
        while (i < a.count && a.points[i] == x) { inA = !inA; ++i; }
        while (j < b.count && b.points[j] == x) { inB = !inB; ++j; }
        bool now = combine<op>(inA, inB);
        if (now != was) {
            out.push_back(x);
            was = now;
        }
    }
}

// The scan lines where a region's row may differ from the row above: its top, each band's start, its bottom.
void addRowChanges(const Region& r, std::vector<Int>& out)
{
    // An empty region adds nothing, so its bounds cannot influence where the sweep cuts.
    if (r.isEmpty()) return;
    const Rect& b = r.bounds();
    // Band starts count lines from the top of the bounds, hence the addition. A rectangle has the
    // same row throughout and needs just its top and bottom.
    if (r.isRect()) out.push_back(b.top);
    else
        for (std::uint32_t s : r.bandStarts()) out.push_back(b.top + static_cast<Int>(s));
    out.push_back(b.bottom);
}

// Rows are merged once a band of lines on which neither operand changes: windows and frames are a few
// bands tall, so an operation costs about their number of bands, not their height.
template <SetOp op> Region sweep(const Region& a, const Region& b)
{
    if (a.isEmpty() && b.isEmpty()) return Region();
    std::vector<Int> changes;
    addRowChanges(a, changes);
    addRowChanges(b, changes);
    // Only the lines the result can cover: both operands' for an intersection, the first's for a difference.
    Int lo = a.isEmpty() ? b.bounds().top : a.bounds().top, hi = a.isEmpty() ? b.bounds().bottom : a.bounds().bottom;
    if constexpr (op == SetOp::intersect) {
        // Lines covered by one operand alone cannot be in an intersection. Rows 0 to 10 against
        // rows 5 to 20 leave lo = 5 and hi = 10.
        lo = std::max(a.bounds().top, b.bounds().top);
        hi = std::min(a.bounds().bottom, b.bounds().bottom);
        if (a.isEmpty() || b.isEmpty() || lo >= hi) return Region();
    } else if constexpr (op == SetOp::subtract) {
        if (a.isEmpty()) return Region();
    } else if (!a.isEmpty() && !b.isEmpty()) {
        lo = std::min(a.bounds().top, b.bounds().top);
        hi = std::max(a.bounds().bottom, b.bounds().bottom);
    }
    // The limits go in as cuts themselves, so that after the filter the list starts at lo and ends
    // at hi even where neither operand changes there.
    changes.push_back(lo);
    changes.push_back(hi);
    std::erase_if(changes, [&](Int y) { return y < lo || y > hi; });
    std::sort(changes.begin(), changes.end());
    // Operands often change on the same line; without this the repeated cuts would yield bands of
    // height zero.
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    std::vector<Int> points;
    std::vector<std::uint32_t> ends;
    std::vector<Int> heights;
    ends.reserve(changes.size());
    heights.reserve(changes.size());
    for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
        const Int y = changes[k];
        // The row at the band's first line stands for the whole band. In a union of regions that
        // lie apart, y can be outside one operand's bounds, so this relies on spans giving an
        // empty row there.
        mergeRow<op>(a.isEmpty() ? RegionRow{} : a.spans(y), b.isEmpty() ? RegionRow{} : b.spans(y), points);
        ends.push_back(static_cast<std::uint32_t>(points.size()));
        heights.push_back(changes[k + 1] - y);
    }
    return Region::normalizedBands(changes.front(), points, ends, heights);
}

// Half away from zero, as the classic shape tables were computed.
inline Int roundAway(double x) { return static_cast<Int>(std::round(x)); }

} // namespace

Region::Region(const Rect& rect)
{
    // An empty rectangle leaves the members at their defaults, whatever coordinates it had.
    if (!rect.isEmpty()) setRectBounds(rect);
}

// A rectangle keeps its one row in rectRow_ and leaves the three vectors empty, so its storage
// does not grow with its height.
void Region::setRectBounds(const Rect& r)
{
    bounds_ = r;
    rectRow_[0] = r.left;
    rectRow_[1] = r.right;
    points_.clear();
    rowEnds_.clear();
    bandStarts_.clear();
}

Region Region::normalizedFlat(Int top, std::vector<Int> points, std::vector<std::uint32_t> rowEnds)
{
    const std::size_t n = rowEnds.size();
    auto start = [&](std::size_t i) -> std::size_t { return i == 0 ? 0 : rowEnds[i - 1]; };
    std::size_t first = n, last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A row is empty when its end equals the previous row's end. first stays at n until a row
        // with points is found, which is how a wholly empty input is recognised below.
        if (rowEnds[i] > start(i)) {
            if (first == n) first = i;
            last = i;
        }
    }
    Region r;
    if (first == n) return r;
    const std::size_t f0 = start(first);
    Int left = points[f0], right = points[rowEnds[first] - 1];
    bool rect = rowEnds[first] - f0 == 2;
    for (std::size_t i = first; i <= last; ++i) {
        const std::size_t s = start(i), e = rowEnds[i];
        // An empty line between filled ones rules out a rectangle. It must be skipped, as it has
        // no points of its own and the indexing below would read a neighbour's.
        if (e == s) {
            rect = false;
            continue;
        }
        // Rows are sorted, so the first and last points are a row's extremes.
        left = std::min(left, points[s]);
        right = std::max(right, points[e - 1]);
        // The shape is a rectangle only while each row is a single span equal to the first row's.
        if (rect && (e - s != 2 || points[s] != points[f0] || points[s + 1] != points[f0 + 1])) rect = false;
    }
    const Rect b{top + static_cast<Int>(first), left, top + static_cast<Int>(last) + 1, right};
    if (rect) {
        r.setRectBounds(b);
        return r;
    }
    r.bounds_ = b;
    r.rectRow_[0] = left;
    r.rectRow_[1] = right;
    const std::size_t pEnd = rowEnds[last];
    if (f0 > 0 || pEnd < points.size()) points = std::vector<Int>(points.begin() + static_cast<std::ptrdiff_t>(f0), points.begin() + static_cast<std::ptrdiff_t>(pEnd));
    // The tail is cut before the head because last counts from the original first row; erasing the
    // head first would shift that index.
    rowEnds.resize(last + 1);
    if (first > 0) rowEnds.erase(rowEnds.begin(), rowEnds.begin() + static_cast<std::ptrdiff_t>(first));
    if (f0 > 0)
        for (auto& e : rowEnds) e -= static_cast<std::uint32_t>(f0);
    r.points_ = std::move(points);
    r.rowEnds_ = std::move(rowEnds);
    // Records the rows that differ from the row above, so that sweeps can skip the repeats. Points
    // {0, 9, 0, 9, 0, 3, 6, 9} with row ends {2, 4, 8} give the band starts {0, 2}.
    r.bandStarts_.push_back(0);
    for (std::size_t i = 1; i < r.rowEnds_.size(); ++i) {
        const std::size_t a0 = i == 1 ? 0 : r.rowEnds_[i - 2], a1 = r.rowEnds_[i - 1], b1 = r.rowEnds_[i];
        if (b1 - a1 != a1 - a0 || !std::equal(r.points_.begin() + static_cast<std::ptrdiff_t>(a1), r.points_.begin() + static_cast<std::ptrdiff_t>(b1),
                                              r.points_.begin() + static_cast<std::ptrdiff_t>(a0)))
            r.bandStarts_.push_back(static_cast<std::uint32_t>(i));
    }
    return r;
}

// Does the work of normalizedFlat for input where one row stands for heights[i] lines. Bands are
// compared and trimmed while still compact, and rows are copied out per line only once the result
// is known not to be a rectangle.
Region Region::normalizedBands(Int top, const std::vector<Int>& points, const std::vector<std::uint32_t>& bandEnds,
                               const std::vector<Int>& heights)
{
    // start and end index into points, and height is the number of lines that share the row.
    struct Band { std::size_t start, end; Int height; };
    std::vector<Band> bands;
    bands.reserve(bandEnds.size());
    Int y = top, first = 0, last = 0, left = 0, right = 0;
    bool any = false;
    for (std::size_t i = 0; i < bandEnds.size(); ++i) {
        const std::size_t s = i == 0 ? 0 : bandEnds[i - 1], e = bandEnds[i];
        const Int h = heights[i];
        // From here y is the line just below this band. It advances even for bands skipped next,
        // which keeps the position of later bands right.
        y += h;
        if (h <= 0 || (e == s && !any)) continue;
        if (e > s) {
            left = any ? std::min(left, points[s]) : points[s];
            right = any ? std::max(right, points[e - 1]) : points[e - 1];
            if (!any) first = y - h;
            any = true;
            // Only bands with points move last, so empty bands at the bottom do not stretch the
            // bounds.
            last = y;
        }
        // Equal neighbours become one band, empty ones included. Two stacked rectangles of the
        // same columns, 5 lines each, thus end as one band of height 10 and are stored as a
        // rectangle.
        const bool same = !bands.empty() && bands.back().end - bands.back().start == e - s
                          && std::equal(points.begin() + static_cast<std::ptrdiff_t>(s),
                                        points.begin() + static_cast<std::ptrdiff_t>(e),
                                        points.begin() + static_cast<std::ptrdiff_t>(bands.back().start));
        if (same) bands.back().height += h;
        else bands.push_back(Band{s, e, h});
    }
    Region r;
    // Past this point some band has points, so the loop that drops empty bands from the end stops
    // before the vector runs out.
    if (!any) return r;
    // Empty bands below the last span are no part of the region.
    while (bands.back().end == bands.back().start) bands.pop_back();
    const Rect b{first, left, last, right};
    if (bands.size() == 1 && bands[0].end - bands[0].start == 2) {
        r.setRectBounds(b);
        return r;
    }
    r.bounds_ = b;
    r.rectRow_[0] = left;
    r.rectRow_[1] = right;
    std::size_t total = 0;
    // Points are stored for every line, not once per band: a 2-point band of 3 lines and a 4-point
    // band of 2 lines need 6 + 8 = 14.
    for (const Band& band : bands) total += (band.end - band.start) * static_cast<std::size_t>(band.height);
    r.points_.resize(total);
    // The heights of the remaining bands add up to last - first, since empty bands above were
    // never stored and those below have been dropped. The fill loop depends on this, as it writes
    // without checking.
    r.rowEnds_.resize(static_cast<std::size_t>(last - first));
    r.bandStarts_.reserve(bands.size());
    Int* out = r.points_.data();
    std::uint32_t* rowEnd = r.rowEnds_.data();
    std::uint32_t at = 0;
    for (const Band& band : bands) {
        // The count of row ends written so far is the index of this band's first row.
        r.bandStarts_.push_back(static_cast<std::uint32_t>(rowEnd - r.rowEnds_.data()));
        const std::size_t n = band.end - band.start;
        for (Int k = 0; k < band.height; ++k) {
            std::copy_n(points.data() + band.start, n, out);
            out += n;
            at += static_cast<std::uint32_t>(n);
            *rowEnd++ = at;
        }
    }
    return r;
}

Region Region::normalized(Int top, const std::vector<std::vector<Int>>& rows)
{
    std::vector<Int> points;
    std::vector<std::uint32_t> ends;
    ends.reserve(rows.size());
    for (const auto& row : rows) {
        points.insert(points.end(), row.begin(), row.end());
        ends.push_back(static_cast<std::uint32_t>(points.size()));
    }
    return normalizedFlat(top, std::move(points), std::move(ends));
}

std::vector<std::vector<Int>> Region::roundRectSpans(const Rect& rect, Int ovalWidth, Int ovalHeight)
{
    std::vector<std::vector<Int>> rows;
    if (rect.isEmpty()) return rows;
    const Int w = rect.width(), h = rect.height();
    const Int ow = std::min(w, std::max(ovalWidth, Int{0}));
    const Int oh = std::min(std::max(ovalHeight, Int{0}), h);
    rows.reserve(static_cast<std::size_t>(h));
    // An oval under 2 pixels either way rounds nothing, and returning here also keeps a zero ry
    // out of the division below.
    if (ow < 2 || oh < 2) {
        rows.assign(static_cast<std::size_t>(h), std::vector<Int>{rect.left, rect.right});
        return rows;
    }
    const double rx = static_cast<double>(ow) / 2.0, ry = static_cast<double>(oh) / 2.0;
    for (Int i = 0; i < h; ++i) {
        // Distance in lines to the nearer of the top and bottom edges, which makes the shape
        // symmetric from top to bottom.
        const Int d = std::min(i, h - 1 - i);
        Int inset = 0;
        if (d < oh / 2) {
            // The ellipse is sampled at the middle of the line. For a 4 by 4 oval, d = 0 gives dy
            // = 1.5, t = 0.4375 and an inset of 0.68, rounded to 1; d = 1 gives 0.06, rounded to
            // 0.
            const double dy = ry - (static_cast<double>(d) + 0.5);
            const double t = 1.0 - dy * dy / (ry * ry);
            inset = roundAway(rx - rx * std::sqrt(std::max(t, 0.0)));
        }
        const Int l = rect.left + inset, r = rect.right - inset;
        // A row whose insets meet is kept as an empty row, so that the index still matches the
        // line.
        rows.push_back(l < r ? std::vector<Int>{l, r} : std::vector<Int>{});
    }
    return rows;
}

std::vector<std::vector<Int>> Region::ovalSpans(const Rect& rect)
{
    return roundRectSpans(rect, rect.width(), rect.height());
}

Region Region::roundRect(const Rect& rect, Int ovalWidth, Int ovalHeight) { return roundRect(rect, ovalWidth, ovalHeight, rect); }

// Uses the same curve as roundRectSpans but computes only the lines and columns inside clip.
Region Region::roundRect(const Rect& rect, Int ow, Int oh, const Rect& clip)
{
    if (rect.isEmpty()) return Region();
    const Int w = rect.width(), h = rect.height();
    ow = std::min(w, std::max<Int>(ow, 0));
    oh = std::min(std::max<Int>(oh, 0), h);
    // The range of lines, counted from the top of rect, that clip lets through.
    const Int i0 = std::max<Int>(0, clip.top - rect.top), i1 = std::min(h, clip.bottom - rect.top);
    if (i0 >= i1) return Region();
    // Straight into the flat rows: a vector a row made most of the cost of every button drawn.
    std::vector<Int> points;
    std::vector<std::uint32_t> ends;
    points.reserve(2 * static_cast<std::size_t>(i1 - i0));
    ends.reserve(static_cast<std::size_t>(i1 - i0));
    const double rx = static_cast<double>(ow) / 2, ry = static_cast<double>(oh) / 2;
    for (Int i = i0; i < i1; ++i) {
        Int inset = 0;
        if (ow >= 2 && oh >= 2) {
            // Measured on the whole rect, not the clipped part, so clip cuts through the curve
            // instead of getting rounded corners of its own.
            const Int d = std::min(i, h - 1 - i);
            if (d < oh / 2) {
                const double dy = ry - (static_cast<double>(d) + 0.5);
                const double t = 1 - dy * dy / (ry * ry);
                inset = roundAway(rx - rx * std::sqrt(std::max(t, 0.0)));
            }
        }
        const Int a = std::max(rect.left + inset, clip.left), b = std::min(rect.right - inset, clip.right);
        if (a < b) {
            points.push_back(a);
            points.push_back(b);
        }
        // Pushed for empty lines too, as normalizedFlat takes the position in ends as the line
        // number.
        ends.push_back(static_cast<std::uint32_t>(points.size()));
    }
    return Region::normalizedFlat(rect.top + i0, std::move(points), std::move(ends));
}

Region Region::oval(const Rect& rect) { return roundRect(rect, rect.width(), rect.height()); }

// Fills an outline by the even-odd rule: on each line the edge crossings are sorted and the
// stretches between the first and second, third and fourth and so on are inside. The direction and
// order of the edges therefore do not matter.
Region Region::fromEdges(const std::vector<std::pair<Point, Point>>& edges)
{
    if (edges.empty()) return Region();
    Int lo = edges[0].first.v, hi = lo;
    for (const auto& [a, b] : edges) {
        lo = std::min({lo, a.v, b.v});
        hi = std::max({hi, a.v, b.v});
    }
    if (lo >= hi) return Region();
    std::vector<Int> points;
    std::vector<std::uint32_t> ends;
    std::vector<double> crossings;
    ends.reserve(static_cast<std::size_t>(hi - lo));
    for (Int y = lo; y < hi; ++y) {
        const double yc = static_cast<double>(y) + 0.5;
        crossings.clear();
        for (const auto& [a, b] : edges) {
            // A horizontal edge crosses no line middle, and would divide by zero below.
            if (a.v == b.v) continue;
            const Point& t = a.v < b.v ? a : b;
            const Point& e = a.v < b.v ? b : a;
            const double vTop = static_cast<double>(t.v), vBot = static_cast<double>(e.v);
            if (vTop <= yc && yc < vBot)
                crossings.push_back((yc - vTop) * static_cast<double>(e.h - t.h) / (vBot - vTop) + static_cast<double>(t.h));
        }
        std::sort(crossings.begin(), crossings.end());
        const std::size_t rowStart = points.size();
        // Stopping at i + 1 leaves out a last crossing that has no partner, as an outline that is
        // not closed can produce.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const Int x0 = roundAway(crossings[i]), x1 = roundAway(crossings[i + 1]);
            // A stretch so narrow that both ends round to the same column covers no pixel.
            if (x0 >= x1) continue;
            // Without the join, 2 to 5 and 5 to 9 would store 5 twice, and the same area could
            // have two different rows.
            if (points.size() > rowStart && points.back() == x0) points.back() = x1; // touching spans join
            else {
                points.push_back(x0);
                points.push_back(x1);
            }
        }
        ends.push_back(static_cast<std::uint32_t>(points.size()));
    }
    return normalizedFlat(lo, std::move(points), std::move(ends));
}

Region Region::fromTest(const Rect& rect, const std::function<bool(Int, Int)>& inside)
{
    if (rect.isEmpty()) return Region();
    std::vector<Int> points;
    std::vector<std::uint32_t> ends;
    for (Int v = rect.top; v < rect.bottom; ++v) {
        bool in = false;
        for (Int h = rect.left; h < rect.right; ++h) {
            // Only a change of answer is recorded, so a run of equal pixels costs two points
            // however long it is.
            if (inside(h, v) != in) {
                points.push_back(h);
                in = !in;
            }
        }
        // A run still open at the right edge is closed there. With columns 0 to 5 and only 3 and 4
        // inside, the row is {3, 5}.
        if (in) points.push_back(rect.right);
        ends.push_back(static_cast<std::uint32_t>(points.size()));
    }
    return normalizedFlat(rect.top, std::move(points), std::move(ends));
}

std::optional<std::vector<std::vector<Int>>> Region::rows() const
{
    if (isRect()) return std::nullopt;
    std::vector<std::vector<Int>> out;
    out.reserve(rowEnds_.size());
    for (Int v = bounds_.top; v < bounds_.bottom; ++v) out.push_back(spans(v).toVector());
    return out;
}

void Region::offset(Int dh, Int dv)
{
    // Queued rectangles are not moved below, so they have to be merged while their coordinates
    // still match the rest.
    settle();
    bounds_.offset(dh, dv);
    rectRow_[0] += dh;
    rectRow_[1] += dh;
    // The points are absolute columns and need shifting, while row ends and band starts are
    // relative and stay valid. A vertical move changes the bounds alone.
    if (dh != 0)
        for (Int& x : points_) x += dh;
}

Region Region::offsetBy(Int dh, Int dv) const
{
    Region r = *this;
    r.offset(dh, dv);
    return r;
}

Region Region::intersection(const Region& other) const
{
    if (isEmpty() || other.isEmpty()) return Region();
    // Two rectangles need no sweep, and the constructor turns an empty overlap into the empty
    // region.
    if (isRect() && other.isRect()) return Region(bounds_.intersection(other.bounds_));
    return sweep<SetOp::intersect>(*this, other);
}

Region Region::intersection(const Rect& rect) const { return intersection(Region(rect)); }
Region Region::unionWith(const Region& other) const { return sweep<SetOp::unite>(*this, other); }
Region Region::subtracting(const Region& other) const { return sweep<SetOp::subtract>(*this, other); }
Region Region::xorWith(const Region& other) const { return sweep<SetOp::exclusive>(*this, other); }

// Adds other in place. Rectangles are queued rather than merged one at a time, so building a
// region from many of them does not copy all its rows at each step.
void Region::unite(const Region& other)
{
    if (&other == this) return;
    if (pending_.empty() && bounds_.isEmpty()) {
        // As the sweep does: an empty region's bounds, moved or not, do not survive a union.
        *this = other.isEmpty() ? Region() : other;
        return;
    }
    if (other.isEmpty()) return;
    if (!other.isRect()) {
        *this = unionWith(other);
        return;
    }
    const Rect& r = other.bounds_;
    // A rectangle already covered adds nothing. The test needs an empty queue, since bounds_ does
    // not yet include what is waiting.
    if (pending_.empty() && isRect() && bounds_.intersection(r) == r) return;
    pending_.push_back(r);
    // Counts lines, not rectangles. Starting from a plain rectangle, whose vectors are empty,
    // queued rectangles of 100 lines are merged at the 164th, when 16400 passes 16384.
    pendingRows_ += static_cast<std::size_t>(r.height());
    // Merge once the waiting rows far outweigh the region, so memory stays in proportion and each merge's
    // copy of the region is paid for many times over by the rectangles it takes in.
    if (pendingRows_ > 16384 + 8 * (rowEnds_.size() + points_.size())) settle();
}

// Folds the queue into the stored rows in one pass. The queue must not be empty, as the range
// starts from rects[0]. Being const, it changes only how the region is stored, not the area it
// stands for.
void Region::mergePending() const
{
    std::vector<Rect> rects;
    rects.swap(pending_);
    const std::size_t pendingRows = pendingRows_;
    pendingRows_ = 0;
    // The old rows move into a local region with no queue of its own, so asking it for spans
    // cannot lead back into this merge.
    Region base;
    base.bounds_ = bounds_;
    base.rectRow_[0] = rectRow_[0];
    base.rectRow_[1] = rectRow_[1];
    base.points_.swap(points_);
    base.rowEnds_.swap(rowEnds_);
    base.bandStarts_.swap(bandStarts_);

    Int top = rects[0].top, bottom = rects[0].bottom;
    for (const Rect& r : rects) {
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
    }
    // An empty region may still carry moved bounds, which must not widen the range of lines.
    if (!base.bounds_.isEmpty()) {
        top = std::min(top, base.bounds_.top);
        bottom = std::max(bottom, base.bounds_.bottom);
    }
    // One sweep down the scan lines with the rectangles that cross the current one, kept in order of
    // left edge; their spans are joined again only on a line where a rectangle starts or ends.
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
    auto byLeft = [](const Rect& a, const Rect& b) { return a.left < b.left; };
    std::vector<Rect> active;
    std::size_t next = 0;
    Int firstEnd = bottom; // the nearest bottom among the active rectangles
    std::vector<Int> points, row;
    std::vector<std::uint32_t> ends;
    const std::size_t height = static_cast<std::size_t>(bottom - top);
    points.reserve(base.points_.size() + 2 * pendingRows);
    ends.reserve(height);
    for (std::size_t i = 0; i < height; ++i) {
        const Int y = top + static_cast<Int>(i);
        bool changed = false;
        // Bottoms are exclusive, so a rectangle ending at y no longer covers line y.
        if (firstEnd <= y) {
            std::erase_if(active, [y](const Rect& r) { return r.bottom <= y; });
            changed = true;
        }
        const std::size_t kept = active.size();
        // The list is sorted by top and the walk begins at the smallest one, so comparing for
        // equality misses no rectangle.
        for (; next < rects.size() && rects[next].top == y; ++next) active.push_back(rects[next]);
        if (active.size() != kept) {
            // The rectangles kept are still in order of left edge; sorting just the newcomers and
            // merging the two runs avoids sorting the whole list again.
            std::sort(active.begin() + static_cast<std::ptrdiff_t>(kept), active.end(), byLeft);
            std::inplace_merge(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(kept), active.end(), byLeft);
            changed = true;
        }
        if (changed) {
            row.clear();
            // Begins again from the lowest possible end, as the rectangle that set the old value
            // may be gone.
            firstEnd = bottom;
            for (const Rect& r : active) {
                firstEnd = std::min(firstEnd, r.bottom);
                // Overlapping and touching spans join: 0 to 5, 3 to 6 and 5 to 8 become {0, 8}.
                // The max matters when one lies inside another, as 2 to 4 within 0 to 9 must not
                // shorten the span.
                if (!row.empty() && r.left <= row.back()) row.back() = std::max(row.back(), r.right);
                else {
                    row.push_back(r.left);
                    row.push_back(r.right);
                }
            }
        }
        const RegionRow old = base.isEmpty() ? RegionRow{} : base.spans(y);
        // Either side alone is already a sorted list of disjoint spans.
        if (old.empty()) points.insert(points.end(), row.begin(), row.end());
        else if (row.empty()) points.insert(points.end(), old.begin(), old.end());
        else mergeRow<SetOp::unite>(old, RegionRow{row.data(), row.size()}, points);
        ends.push_back(static_cast<std::uint32_t>(points.size()));
    }
    Region merged = normalizedFlat(top, std::move(points), std::move(ends));
    // The members are taken over one by one because a const method cannot assign the whole object.
    bounds_ = merged.bounds_;
    rectRow_[0] = merged.rectRow_[0];
    rectRow_[1] = merged.rectRow_[1];
    points_ = std::move(merged.points_);
    rowEnds_ = std::move(merged.rowEnds_);
    bandStarts_ = std::move(merged.bandStarts_);
}

bool Region::contains(Int h, Int v) const
{
    settle();
    if (!bounds_.contains(h, v)) return false;
    if (isRect()) return true;
    RegionRow row = spans(v);
    // The number of inversion points at or left of h is odd exactly inside a span.
    const Int* p = std::upper_bound(row.begin(), row.end(), h);
    // For a row {2, 5}, h = 2 has one point at or before it and is inside; h = 5 has two and is
    // outside, so right edges are exclusive.
    return ((p - row.begin()) & 1) != 0;
}

std::string Region::description() const
{
    settle();
    return "Region" + bounds_.description() + (isRect() ? "" : " complex");
}

bool operator==(const Region& a, const Region& b)
{
    // Queued rectangles are not part of the members compared, so both sides are merged first. Band
    // starts follow from the rows and need no comparison.
    a.settle();
    b.settle();
    return a.bounds_ == b.bounds_ && a.rowEnds_ == b.rowEnds_ && a.points_ == b.points_;
}

// Areas and filled outlines combine by exclusive or, so a pixel covered by both drops out, in
// keeping with the even-odd fill of the edges.
Region RegionRecorder::result() const
{
    if (edges.empty()) return areas;
    return areas.xorWith(Region::fromEdges(edges));
}

RgnHandle NewRgn() { return makeRgnHandle(); }
void RectRgn(const RgnHandle& rgn, const Rect& r) { if (rgn) rgn->region = Region(r); }
void SetRectRgn(const RgnHandle& rgn, Int left, Int top, Int right, Int bottom)
{
    // The arguments come as left, top, right, bottom, while Rect is filled in the order top, left,
    // bottom, right.
    if (rgn) rgn->region = Region(Rect{top, left, bottom, right});
}
void CopyRgn(const RgnHandle& src, const RgnHandle& dst)
{
    // A null source counts as empty and clears the destination instead of leaving it unchanged.
    if (dst) dst->region = src ? src->region : Region();
}
void SetEmptyRgn(const RgnHandle& rgn) { if (rgn) rgn->region = Region(); }
void OffsetRgn(const RgnHandle& rgn, Int dh, Int dv) { if (rgn) rgn->region.offset(dh, dv); }

namespace {
// Lets the functions below read a null handle as an empty region. The reference is to the handle's
// own region, so it changes when that region is written.
const Region& regionOf(const RgnHandle& h)
{
    static const Region kEmpty;
    return h ? h->region : kEmpty;
}
} // namespace

void SectRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst)
{
    // The result is complete before it is assigned, so dst may be the same handle as a or b.
    if (dst) dst->region = regionOf(a).intersection(regionOf(b));
}
void UnionRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst)
{
    if (!dst) return;
    // Accumulating into one of the sources is the common way to build a region: unite in place.
    if (dst == a) dst->region.unite(regionOf(b));
    else if (dst == b) dst->region.unite(regionOf(a));
    else dst->region = regionOf(a).unionWith(regionOf(b));
}
void DiffRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst)
{
    // The order matters here: what remains is the part of a outside b.
    if (dst) dst->region = regionOf(a).subtracting(regionOf(b));
}
void XorRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst)
{
    if (dst) dst->region = regionOf(a).xorWith(regionOf(b));
}
Boolean EmptyRgn(const RgnHandle& rgn) { return regionOf(rgn).isEmpty(); }
Boolean PtInRgn(Point p, const RgnHandle& rgn) { return regionOf(rgn).contains(p); }
// Tests for shared pixels, not bounds, so a rectangle lying wholly in a hole of the region gives
// false.
Boolean RectInRgn(const Rect& r, const RgnHandle& rgn) { return !regionOf(rgn).intersection(r).isEmpty(); }
Boolean EqualRgn(const RgnHandle& a, const RgnHandle& b) { return regionOf(a) == regionOf(b); }
