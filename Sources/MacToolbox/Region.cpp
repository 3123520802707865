#include "Region.h"

Region::Region(const Rect& rect)
{
    if (!rect.isEmpty()) setRectBounds(rect);
}
void Region::setRectBounds(const Rect& r)
{
    bounds_ = r;
    rectRow_[0] = r.left;
    rectRow_[1] = r.right;
}
Region Region::roundRect(const Rect& rect, Int, Int) { return Region(rect); }
Region Region::oval(const Rect& rect) { return Region(rect); }
Region Region::fromEdges(const std::vector<std::pair<Point, Point>>&) { return Region(); }
Region Region::fromTest(const Rect&, const std::function<bool(Int, Int)>&) { return Region(); }
Region Region::normalized(Int, const std::vector<std::vector<Int>>&) { return Region(); }
std::vector<std::vector<Int>> Region::roundRectSpans(const Rect&, Int, Int) { return {}; }
std::vector<std::vector<Int>> Region::ovalSpans(const Rect& rect) { return roundRectSpans(rect, rect.width(), rect.height()); }
std::optional<std::vector<std::vector<Int>>> Region::rows() const { return std::nullopt; }
RegionRow Region::spans(Int) const { return {}; }
Region Region::offsetBy(Int dh, Int dv) const { Region r = *this; r.offset(dh, dv); return r; }
void Region::offset(Int, Int) {}
Region Region::intersection(const Region&) const { return Region(); }
Region Region::intersection(const Rect&) const { return Region(); }
Region Region::unionWith(const Region&) const { return Region(); }
Region Region::subtracting(const Region&) const { return Region(); }
Region Region::xorWith(const Region&) const { return Region(); }
bool Region::contains(Int, Int) const { return false; }
std::string Region::description() const { return "Region" + bounds_.description(); }
bool operator==(const Region& a, const Region& b) { return a.bounds_ == b.bounds_ && a.points_ == b.points_ && a.rowEnds_ == b.rowEnds_; }
Region Region::normalizedFlat(Int, std::vector<Int>, std::vector<std::uint32_t>) { return Region(); }
Region RegionRecorder::result() const { return areas; }

RgnHandle NewRgn() { return makeRgnHandle(); }
void RectRgn(const RgnHandle&, const Rect&) {}
void SetRectRgn(const RgnHandle&, Int, Int, Int, Int) {}
void CopyRgn(const RgnHandle&, const RgnHandle&) {}
void SetEmptyRgn(const RgnHandle&) {}
void OffsetRgn(const RgnHandle&, Int, Int) {}
void SectRgn(const RgnHandle&, const RgnHandle&, const RgnHandle&) {}
void UnionRgn(const RgnHandle&, const RgnHandle&, const RgnHandle&) {}
void DiffRgn(const RgnHandle&, const RgnHandle&, const RgnHandle&) {}
void XorRgn(const RgnHandle&, const RgnHandle&, const RgnHandle&) {}
Boolean EmptyRgn(const RgnHandle&) { return true; }
Boolean PtInRgn(Point, const RgnHandle&) { return false; }
Boolean RectInRgn(const Rect&, const RgnHandle&) { return false; }
Boolean EqualRgn(const RgnHandle&, const RgnHandle&) { return true; }
