// Regions: arbitrary pixel sets as a bounding rectangle plus, unless the set is exactly that rectangle,
// one sorted list of x inversion points per scan line; the handle that classic calls change in place;
// and the recorder that collects shapes between OpenRgn and CloseRgn.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One scan line's inversion points, read in pairs as half-open spans [x0, x1), [x2, x3), ...
// A view into a region: valid while the region it came from is alive and unchanged.
struct RegionRow {
    const Int* points = nullptr;
    std::size_t count = 0;

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Int operator[](std::size_t i) const { return points[i]; }
    const Int* begin() const { return points; }
    const Int* end() const { return points + count; }
    std::vector<Int> toVector() const { return std::vector<Int>(begin(), end()); }
};

// A value. Every constructor and operation yields the canonical form, so equal pixel sets compare equal:
// the empty region has zero bounds and no rows; the first and last rows hold a span; rows are absent
// exactly when every row is the one span [left, right); no repeated points, no empty spans.
// Rows are kept flat (all points in one array, one end index per row) so operations stream over them.
// Rectangles united in place wait in a list and are merged in one pass when the region is next read, so
// building a region from many rectangles costs about its size, not its size for every rectangle. A read
// may therefore write: a region with waiting rectangles must not be read from two threads at once.
class Region {
public:
    // The empty region.
    Region() = default;
    // The rectangle, or the empty region when it is empty.
    explicit Region(const Rect& rect);

    static Region roundRect(const Rect& rect, Int ovalWidth, Int ovalHeight);
    // The same shape cut to within, built over within's rows and columns only: a huge shape costs no more
    // than the part of it that can be drawn.
    static Region roundRect(const Rect& rect, Int ovalWidth, Int ovalHeight, const Rect& within);
    static Region oval(const Rect& rect);
    // Even-odd scan conversion of (from, to) edges, sampled at the centre of each scan line.
    static Region fromEdges(const std::vector<std::pair<Point, Point>>& edges);
    // The points of rect for which inside(h, v) is true.
    static Region fromTest(const Rect& rect, const std::function<bool(Int h, Int v)>& inside);
    // The canonical region of per-row inversion lists starting at scan line top.
    static Region normalized(Int top, const std::vector<std::vector<Int>>& rows);
    // One inversion list per scan line of rect, top first.
    static std::vector<std::vector<Int>> roundRectSpans(const Rect& rect, Int ovalWidth, Int ovalHeight);
    static std::vector<std::vector<Int>> ovalSpans(const Rect& rect);

    const Rect& bounds() const { settle(); return bounds_; }
    bool isEmpty() const { return bounds().isEmpty(); }
    bool isRect() const { settle(); return rowEnds_.empty(); }
    // The stored rows (absent for a rectangle), one list per scan line from bounds.top.
    std::optional<std::vector<std::vector<Int>>> rows() const;
    // The inversion list of scan line v: [left, right] for a rectangle, empty outside [top, bottom).
    RegionRow spans(Int v) const
    {
        settle();
        if (v < bounds_.top || v >= bounds_.bottom || bounds_.left >= bounds_.right) return {};
        if (isRect()) return RegionRow{rectRow_, 2};
        const std::size_t i = static_cast<std::size_t>(v - bounds_.top);
        const std::size_t s = i == 0 ? 0 : rowEnds_[i - 1];
        return RegionRow{points_.data() + s, rowEnds_[i] - s};
    }

    Region offsetBy(Int dh, Int dv) const;
    void offset(Int dh, Int dv);
    Region intersection(const Region& other) const;
    Region intersection(const Rect& rect) const;
    Region unionWith(const Region& other) const;
    Region subtracting(const Region& other) const;
    Region xorWith(const Region& other) const;
    // This region becomes its union with other (what unionWith answers), a rectangle merged lazily.
    void unite(const Region& other);

    bool contains(Int h, Int v) const;
    bool contains(Point p) const { return contains(p.h, p.v); }

    std::string description() const;
    friend bool operator==(const Region& a, const Region& b);
    friend bool operator!=(const Region& a, const Region& b) { return !(a == b); }

    // Flat form: the points of row i are points()[rowStart(i) .. rowEnds()[i]).
    const std::vector<Int>& flatPoints() const { settle(); return points_; }
    const std::vector<std::uint32_t>& rowEnds() const { settle(); return rowEnds_; }
    // Canonical region of flat rows starting at scan line top (rowEnds[i] ends row i in points).
    static Region normalizedFlat(Int top, std::vector<Int> points, std::vector<std::uint32_t> rowEnds);
    // Canonical region of bands from scan line top down: band i is the row points[bandEnds[i - 1] ..
    // bandEnds[i]) (from 0 for the first) repeated on heights[i] scan lines.
    static Region normalizedBands(Int top, const std::vector<Int>& points, const std::vector<std::uint32_t>& bandEnds,
                                  const std::vector<Int>& heights);
    // For a complex region, the row indices (from bounds.top) where a run of identical rows begins, the
    // first being 0; drawing walks these bands instead of every scan line. Empty for a rectangle.
    const std::vector<std::uint32_t>& bandStarts() const { settle(); return bandStarts_; }

private:
    // Mutable because reading merges the waiting rectangles (see unite).
    mutable Rect bounds_{};
    // The rectangle's single span, kept beside bounds so a rectangle row is a view like any other.
    mutable Int rectRow_[2] = {0, 0};
    mutable std::vector<Int> points_;
    mutable std::vector<std::uint32_t> rowEnds_;
    mutable std::vector<std::uint32_t> bandStarts_; // derived from the rows, so not compared
    // Non-empty rectangles united in place and not merged yet, and the scan lines they cover.
    mutable std::vector<Rect> pending_;
    mutable std::size_t pendingRows_ = 0;

    void setRectBounds(const Rect& r);
    void settle() const
    {
        if (!pending_.empty()) mergePending();
    }
    void mergePending() const;
};

// A shared holder of one region, for the calls that change a region in place.
struct RgnHandleRec {
    Region region;

    RgnHandleRec() = default;
    explicit RgnHandleRec(Region r) : region(std::move(r)) {}
    const Rect& rgnBBox() const { return region.bounds(); }
};
using RgnHandle = std::shared_ptr<RgnHandleRec>;

inline RgnHandle makeRgnHandle(Region region = Region()) { return std::make_shared<RgnHandleRec>(std::move(region)); }

// What a port collects between OpenRgn and CloseRgn instead of drawing.
struct RegionRecorder {
    Region areas;                                   // filled and framed shapes, combined by xor
    std::vector<std::pair<Point, Point>> edges;     // one per line drawn, in order

    // areas, xor the even-odd interior of the edges when there are any.
    Region result() const;
};

// The classic region calls. A handle passed as both source and destination works.
RgnHandle NewRgn();
inline void DisposRgn(const RgnHandle&) {}
inline void DisposeRgn(const RgnHandle&) {}
void RectRgn(const RgnHandle& rgn, const Rect& r);
void SetRectRgn(const RgnHandle& rgn, Int left, Int top, Int right, Int bottom);
void CopyRgn(const RgnHandle& src, const RgnHandle& dst);
void SetEmptyRgn(const RgnHandle& rgn);
void OffsetRgn(const RgnHandle& rgn, Int dh, Int dv);
void SectRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst);
void UnionRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst);
void DiffRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst);
void XorRgn(const RgnHandle& a, const RgnHandle& b, const RgnHandle& dst);
Boolean EmptyRgn(const RgnHandle& rgn);
Boolean PtInRgn(Point p, const RgnHandle& rgn);
Boolean RectInRgn(const Rect& r, const RgnHandle& rgn);
Boolean EqualRgn(const RgnHandle& a, const RgnHandle& b);
