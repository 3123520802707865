#include "QuickDraw.h"

#include "Screen.h"

const RGBColor RGBColor::black{0, 0, 0};
const RGBColor RGBColor::white{65535, 65535, 65535};

BitMap::BitMap(const Rect& b) : bounds(b) {}
bool BitMap::get(Int, Int) const { return false; }
void BitMap::set(Int, Int, bool) const {}
bool BitMap::sameStorage(const BitMap& o) const { return baseAddr == o.baseAddr && offset == o.offset && rowBytes == o.rowBytes; }
Pattern::Pattern(const Bytes& bytes)
{
    for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i) rows[i] = bytes[i];
}

GrafPort::GrafPort(const BitMap& bits) : portBits(bits), portRect(bits.bounds), visRgn(makeRgnHandle(Region(bits.bounds))),
    clipRgn(makeRgnHandle(Region(Rect::huge()))) {}
GrafPort::GrafPort(const Rect& bounds) : GrafPort(BitMap(bounds)) {}
void GrafPort::setPenState(const PenState& s) { pnLoc = s.pnLoc; pnSize = s.pnSize; pnMode = s.pnMode; pnPat = s.pnPat; }
void GrafPort::fill(const Region&, const Pattern&, Int) {}
void GrafPort::paint(const Region& shape) { if (pnVis >= 0 || recording) fill(shape, pnPat, pnMode); }
void GrafPort::erase(const Region& shape) { fill(shape, bkPat, patCopy); }
void GrafPort::invert(const Region& shape) { fill(shape, qd.black, patXor); }
void GrafPort::fillShape(const Region& shape, const Pattern& p) { fill(shape, p, patCopy); }
void GrafPort::lineTo(Int h, Int v) { pnLoc = Point{v, h}; }
void GrafPort::frame(const Region&, const Region&) {}
void GrafPort::frameRect(const Rect&) {}
void GrafPort::frameRoundRect(const Rect&, Int, Int) {}
void GrafPort::frameOval(const Rect& r) { frameRoundRect(r, r.width(), r.height()); }
void GrafPort::frameRgn(const Region&) {}
void GrafPort::copyBits(const BitMap&, const BitMap&, const Rect&, const Rect&, Int, const Region*) {}
void GrafPort::copyMask(const BitMap&, const BitMap&, const BitMap&, const Rect&, const Rect&, const Rect&) {}
Region GrafPort::scrollRect(const Rect&, Int, Int) { return Region(); }
bool GrafPort::isOwnBitmap(const BitMap& bm) const { return portBits.sameStorage(bm) && portBits.bounds == bm.bounds; }
Region GrafPort::drawableRegion() const { return visRgn->region.intersection(clipRgn->region).intersection(portBits.bounds); }

GrafPtr thePort = GrafPort::make(Rect{0, 0, 1, 1});
QDGlobals qd{thePort, Screen::shared().bits()};

Int Random() { return 0; }
void CalcMask(const BitMap&, const BitMap&, const Rect&, const Rect&) {}

void SetPort(const GrafPtr& port) { if (port) thePort = port; }
void SetPort(const WindowPtr&) {}
void GetPort(GrafPtr& port) { port = thePort; }
void SetPortBits(const BitMap& bm) { thePort->portBits = bm; }
void PortSize(Int, Int) {}
void SetOrigin(Int, Int) {}
void GlobalToLocal(Point&) {}
void LocalToGlobal(Point&) {}
void ClipRect(const Rect&) {}
void GetClip(const RgnHandle&) {}
void SetClip(const RgnHandle&) {}
void MoveTo(Int, Int) {}
void Move(Int, Int) {}
void LineTo(Int, Int) {}
void Line(Int, Int) {}
void PenSize(Int, Int) {}
void PenPat(const Pattern&) {}
void PenMode(Int) {}
void PenNormal() {}
void GetPenState(PenState&) {}
void SetPenState(const PenState&) {}
void HidePen() {}
void ShowPen() {}
void GetPen(Point&) {}
void BackPat(const Pattern&) {}
void ForeColor(Int) {}
void BackColor(Int) {}
void RGBForeColor(const RGBColor&) {}
void RGBBackColor(const RGBColor&) {}
void GetForeColor(RGBColor&) {}
void GetBackColor(RGBColor&) {}
void FrameRect(const Rect&) {}
void PaintRect(const Rect&) {}
void EraseRect(const Rect&) {}
void InvertRect(const Rect&) {}
void FillRect(const Rect&, const Pattern&) {}
void FrameRoundRect(const Rect&, Int, Int) {}
void PaintRoundRect(const Rect&, Int, Int) {}
void EraseRoundRect(const Rect&, Int, Int) {}
void InvertRoundRect(const Rect&, Int, Int) {}
void FillRoundRect(const Rect&, Int, Int, const Pattern&) {}
void FrameOval(const Rect&) {}
void PaintOval(const Rect&) {}
void EraseOval(const Rect&) {}
void InvertOval(const Rect&) {}
void FillOval(const Rect&, const Pattern&) {}
void FrameRgn(const RgnHandle&) {}
void PaintRgn(const RgnHandle&) {}
void EraseRgn(const RgnHandle&) {}
void InvertRgn(const RgnHandle&) {}
void FillRgn(const RgnHandle&, const Pattern&) {}
void OpenRgn() {}
void CloseRgn(const RgnHandle&) {}
void CopyBits(const BitMap&, const BitMap&, const Rect&, const Rect&, Int, const RgnHandle&) {}
void CopyMask(const BitMap&, const BitMap&, const BitMap&, const Rect&, const Rect&, const Rect&) {}
void ScrollRect(const Rect&, Int, Int, const RgnHandle&) {}
