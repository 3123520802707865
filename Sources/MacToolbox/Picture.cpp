/*
 * Builds and replays QuickDraw pictures: a size word, a frame, a version mark, then a stream of
 * opcodes with operands. PictureWriter appends to one buffer in call order until finish() closes
 * it. DrawPicture saves the port's fields, sets defaults and lets PictureDrawer walk the block;
 * state opcodes change the port or the drawer, and shape opcodes draw with coordinates mapped from
 * the frame to the destination. Writer and drawer share the rules for alignment, record sizes and
 * packed rows, so a change to one side needs its match on the other.
 */
#include "Picture.h"

#include "Fonts.h"
#include "Resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

// Decodes until count bytes are out or the source ends, and answers exactly count bytes: missing
// ones are zero and surplus ones are cut. A start outside the data therefore gives all zeros, and
// a count of 0 or less gives an empty result.
Bytes unpackBits(const Bytes& source, Int at, Int count)
{
    if (count <= 0) return {};
    const std::size_t want = static_cast<std::size_t>(count);
    const Int end = static_cast<Int>(source.size());
    Bytes out;
    out.reserve(want);
    Int pos = std::max<Int>(at, 0);
    if (at < 0) pos = end; // a position before the data decodes nothing
    while (out.size() < want && pos < end) {
        const Int n = source[static_cast<std::size_t>(pos)];
        // A flag below 128 announces flag + 1 literal bytes. The copy is held to what the source
        // still has, while pos moves by the full length and so ends the loop on truncated data.
        if (n < 128) {
            const Int take = std::min(n + 1, end - pos - 1);
            const auto from = source.begin() + static_cast<std::ptrdiff_t>(pos + 1);
            out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(take));
            pos += n + 2;
        } else if (n == 128) {
            pos += 1;
        } else {
            // A flag above 128 repeats the next byte 257 - flag times: 254 followed by 0xAA gives
            // three 0xAA. If that byte is missing, nothing is added.
            if (pos + 1 < end) out.insert(out.end(), static_cast<std::size_t>(257 - n), source[static_cast<std::size_t>(pos + 1)]);
            pos += 2;
        }
    }
    // The last literal or run may overshoot the requested length, so this both trims and pads.
    out.resize(want, 0);
    return out;
}

// Turns runs of three or more equal bytes into repeats and gathers everything between them into
// literals. The bytes 5 5 5 5 7 become 253 5, then 0 7. unpackBits reverses it when given the
// original length.
Bytes packBits(const Bytes& data)
{
    Bytes out;
    const std::size_t n = data.size();
    std::size_t i = 0;
    std::size_t literalStart = 0;
    // Writes the pending bytes from literalStart up to upTo in pieces of at most 128, the longest
    // literal a flag can announce.
    auto flushLiteral = [&](std::size_t upTo) {
        while (literalStart < upTo) {
            std::size_t len = std::min<std::size_t>(128, upTo - literalStart);
            out.push_back(static_cast<std::uint8_t>(len - 1));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literalStart),
                       data.begin() + static_cast<std::ptrdiff_t>(literalStart + len));
            literalStart += len;
        }
    };
    while (i < n) {
        // The cap at 128 keeps the repeat flag at 129 or higher, clear of 128, which the decoder
        // treats as a filler. A run of 200 becomes repeats of 128 and 72.
        std::size_t run = 1;
        while (i + run < n && run < 128 && data[i + run] == data[i]) ++run;
        if (run >= 3) {
            flushLiteral(i);
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(data[i]);
            i += run;
            literalStart = i;
        } else {
            // Runs of one or two bytes stay pending as literals, since a repeat would take two
            // bytes anyway.
            i += run;
        }
    }
    flushLiteral(n);
    return out;
}

// ---- The picture writer

PictureWriter::PictureWriter(Rect frame, Int version) : fVersion(version == 1 ? 1 : 2)
{
    // The frame follows at offset 2 and the version mark at offset 10, where PictureDrawer::run
    // looks for them.
    fOut.u16(0); // size word, stored by finish()
    rect(frame);
    if (fVersion == 1) {
        fOut.u16(0x1101);
    } else {
        fOut.u16(0x0011);
        fOut.u16(0x02FF);
        // Header: version -2 with the frame at 72 dpi.
        opcode(0x0C00);
        fOut.u16(0xFFFE);
        fOut.u16(0);
        fOut.u32(0x00480000);
        fOut.u32(0x00480000);
        rect(frame);
        fOut.u32(0);
    }
}

// Version 1 opcodes are one byte. Version 2 opcodes are words on even offsets, so an odd-length
// operand is followed by a zero byte first; run() skips the same byte. Operands must be written
// directly after their opcode.
void PictureWriter::opcode(Int op)
{
    if (fVersion == 1) {
        fOut.u8(op);
        return;
    }
    if (fOut.bytes.size() % 2 != 0) fOut.u8(0);
    fOut.u16(op);
}

void PictureWriter::rect(Rect r)
{
    fOut.u16(r.top);
    fOut.u16(r.left);
    fOut.u16(r.bottom);
    fOut.u16(r.right);
}

// Writes exactly eight rows: missing rows become zero and extra ones are ignored.
void PictureWriter::pattern(const Bytes& rows)
{
    for (std::size_t i = 0; i < 8; ++i) fOut.u8(i < rows.size() ? rows[i] : 0);
}

void PictureWriter::clipRect(Rect box)
{
    opcode(0x01);
    // A rectangular region is just its size word and bounding box: 2 + 8 = 10 bytes.
    fOut.u16(10);
    rect(box);
}

void PictureWriter::backPattern(const Bytes& rows) { opcode(0x02); pattern(rows); }
void PictureWriter::textFont(Int family) { opcode(0x03); fOut.u16(family); }

void PictureWriter::textFace(Int face)
{
    opcode(0x04);
    fOut.u8(face);
    // Version 2 gives the face two operand bytes, and step() asks for both.
    if (fVersion == 2) fOut.u8(0);
}

void PictureWriter::textMode(Int mode) { opcode(0x05); fOut.u16(mode); }
void PictureWriter::spaceExtra(Int fixed) { opcode(0x06); fOut.u32(fixed); }
// Sizes are stored vertical first, like points, although the arguments come width first.
void PictureWriter::penSize(Int width, Int height) { opcode(0x07); fOut.u16(height); fOut.u16(width); }
void PictureWriter::penMode(Int mode) { opcode(0x08); fOut.u16(mode); }
void PictureWriter::penPattern(const Bytes& rows) { opcode(0x09); pattern(rows); }
void PictureWriter::fillPattern(const Bytes& rows) { opcode(0x0A); pattern(rows); }
void PictureWriter::ovalSize(Int width, Int height) { opcode(0x0B); fOut.u16(height); fOut.u16(width); }
void PictureWriter::textSize(Int size) { opcode(0x0D); fOut.u16(size); }
void PictureWriter::foreColor(Int colour) { opcode(0x0E); fOut.u32(colour); }
void PictureWriter::backColor(Int colour) { opcode(0x0F); fOut.u32(colour); }

void PictureWriter::rgbForeColor(Int red, Int green, Int blue)
{
    opcode(0x1A);
    fOut.u16(red); fOut.u16(green); fOut.u16(blue);
}

void PictureWriter::rgbBackColor(Int red, Int green, Int blue)
{
    opcode(0x1B);
    fOut.u16(red); fOut.u16(green); fOut.u16(blue);
}

void PictureWriter::line(Point from, Point to) { opcode(0x20); point(from); point(to); }
void PictureWriter::lineFrom(Point to) { opcode(0x21); point(to); }
void PictureWriter::shortLine(Point from, Int dh, Int dv) { opcode(0x22); point(from); fOut.u8(dh); fOut.u8(dv); }
void PictureWriter::shortLineFrom(Int dh, Int dv) { opcode(0x23); fOut.u8(dh); fOut.u8(dv); }

void PictureWriter::text(const Bytes& text)
{
    // The length is a single byte, so text beyond 255 bytes is dropped.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    fOut.u8(static_cast<Int>(n));
    fOut.raw(text.data(), n);
}

void PictureWriter::longText(Point at, const Bytes& t) { opcode(0x28); point(at); text(t); }
void PictureWriter::dhText(Int dh, const Bytes& t) { opcode(0x29); fOut.u8(dh); text(t); }
void PictureWriter::dvText(Int dv, const Bytes& t) { opcode(0x2A); fOut.u8(dv); text(t); }
void PictureWriter::dhdvText(Int dh, Int dv, const Bytes& t) { opcode(0x2B); fOut.u8(dh); fOut.u8(dv); text(t); }

// The opcode is the shape's base plus the verb. Regions and polygons carry a size word before the
// box; 10 covers that word and the box alone, so a polygon written here has no points.
void PictureWriter::shape(PictShape kind, PictVerb verb, Rect r)
{
    opcode(static_cast<Int>(kind) + static_cast<Int>(verb));
    if (kind == PictShape::region || kind == PictShape::poly) fOut.u16(10);
    rect(r);
}

// The repeat form lies 8 above the first form, as 0x38 does above 0x30 in step(). It has no
// operands and reuses the shape remembered by the drawer, so the full form must come earlier in
// the stream.
void PictureWriter::sameShape(PictShape kind, PictVerb verb)
{
    opcode(static_cast<Int>(kind) + 8 + static_cast<Int>(verb));
}

void PictureWriter::polygon(PictVerb verb, const std::vector<Point>& points)
{
    opcode(static_cast<Int>(PictShape::poly) + static_cast<Int>(verb));
    Rect box;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        // The first point seeds the box; starting from an empty rectangle would wrongly pull the
        // origin into it.
        if (i == 0) box = Rect{p.v, p.h, p.v, p.h};
        box = Rect{std::min(box.top, p.v), std::min(box.left, p.h), std::max(box.bottom, p.v), std::max(box.right, p.h)};
    }
    // The size counts itself, the box and four bytes per point, so three points give 22.
    fOut.u16(10 + 4 * static_cast<Int>(points.size()));
    rect(box);
    for (const Point& p : points) point(p);
}

void PictureWriter::bits(const PictBitImage& image)
{
    const bool colour = image.pixelSize > 0;
    // Rows shorter than 8 bytes are stored plain even under a packed opcode. The drawer applies
    // the same test, since nothing in the record marks it.
    const bool packRows = image.packed && image.rowBytes >= 8;
    opcode((image.packed ? 0x98 : 0x90) + (image.maskBox ? 1 : 0));
    // The top bit marks a colour image and the low 14 bits hold the row length.
    fOut.u16((image.rowBytes & 0x3FFF) | (colour ? 0x8000 : 0));
    rect(image.bounds);
    if (colour) {
        fOut.u16(0);                 // pmVersion
        fOut.u16(0);                 // packType
        fOut.u32(0);                 // packSize
        fOut.u32(0x00480000);        // hRes
        fOut.u32(0x00480000);        // vRes
        fOut.u16(0);                 // pixelType: indexed
        fOut.u16(image.pixelSize);   // pixelSize
        fOut.u16(1);                 // cmpCount
        fOut.u16(image.pixelSize);   // cmpSize
        fOut.u32(0);                 // planeBytes
        fOut.u32(0);                 // pmTable
        fOut.u32(0);                 // pmReserved
        fOut.u32(0);                 // ctSeed
        fOut.u16(image.indexedTable ? 0x8000 : 0);
        // The word holds the number of colours less one, so a table of two colours stores 1.
        fOut.u16(static_cast<Int>(image.colors.size()) - 1);
        for (const PictColor& c : image.colors) {
            fOut.u16(c.value); fOut.u16(c.red); fOut.u16(c.green); fOut.u16(c.blue);
        }
    }
    rect(image.srcRect);
    rect(image.dstRect);
    fOut.u16(image.mode);
    if (image.maskBox) {
        fOut.u16(10);
        rect(*image.maskBox);
    }
    const Int rowLength = image.rowBytes & 0x3FFF;
    const Int rows = std::max<Int>(image.bounds.height(), 0);
    for (Int r = 0; r < rows; ++r) {
        Bytes row(static_cast<std::size_t>(rowLength), 0);
        for (Int i = 0; i < rowLength; ++i) {
            // Rows that image.rows does not fully cover are filled with zero, so the record has
            // every row its bounds announce.
            const std::uint64_t at = static_cast<std::uint64_t>(r * rowLength + i);
            if (at < image.rows.size()) row[static_cast<std::size_t>(i)] = image.rows[at];
        }
        if (!packRows) {
            fOut.raw(row);
            continue;
        }
        Bytes packed = packBits(row);
        // The width of the count depends on the row length, not on the packed size, so a reader
        // knows it in advance. One byte is enough up to 250: that many literal bytes pack into 252
        // at worst.
        if (rowLength > 250) fOut.u16(static_cast<Int>(packed.size()));
        else fOut.u8(static_cast<Int>(packed.size()));
        fOut.raw(packed);
    }
}

void PictureWriter::shortComment(Int kind) { opcode(0xA0); fOut.u16(kind); }

void PictureWriter::longComment(Int kind, const Bytes& data)
{
    opcode(0xA1);
    fOut.u16(kind);
    fOut.u16(static_cast<Int>(data.size()));
    fOut.raw(data);
}

// Ends the stream, fills in the size word and hands over the buffer. The writer is left empty,
// without frame or version, so it cannot go on to a second picture.
Bytes PictureWriter::finish()
{
    opcode(0xFF);
    Bytes out = std::move(fOut.bytes);
    fOut.bytes.clear();
    const std::size_t size = out.size();
    if (size >= 2) {
        // Only the low 16 bits of the size fit, high byte first. The drawer does not read this
        // word; it goes by the length of the block.
        out[0] = static_cast<std::uint8_t>(size >> 8);
        out[1] = static_cast<std::uint8_t>(size);
    }
    return out;
}

// ---- Drawing pictures

PicHandle GetPicture(Int id) { return GetResource(os("PICT"), id); }

// The stored frame, unmapped, from just after the size word; an empty rectangle when there is no
// picture.
Rect picFrame(const PicHandle& picture) { return picture ? picture->rect(2) : Rect{}; }

namespace {

// Shapes are built only over the rows and columns of the port's bitmap, so a mapped coordinate far
// outside it costs nothing; the pixels drawn are those of the whole shape clipped to the bitmap.
// Even-odd scan conversion of a closed polygon, row by row over the clip's scan lines only.
Region clippedPolygon(const std::vector<Point>& points, const Rect& clip)
{
    if (points.empty()) return Region();
    Int lo = points[0].v, hi = points[0].v;
    for (const Point& p : points) { lo = std::min(lo, p.v); hi = std::max(hi, p.v); }
    if (lo >= hi) return Region();
    // Rows outside the clip are dropped before any work, so the cost follows the bitmap's height
    // and not the polygon's.
    const Int y0 = std::max(lo, clip.top), y1 = std::min(hi, clip.bottom);
    if (y0 >= y1) return Region();
    std::vector<std::vector<Int>> rows;
    rows.reserve(static_cast<std::size_t>(y1 - y0));
    std::vector<double> xs;
    for (Int y = y0; y < y1; ++y) {
        // Sampling at the middle of the row avoids every vertex, as vertices have whole
        // coordinates. Each row thus meets a closed polygon an even number of times.
        const double yc = static_cast<double>(y) + 0.5;
        xs.clear();
        for (std::size_t k = 0; k < points.size(); ++k) {
            // The modulo adds the edge from the last point back to the first; horizontal edges
            // cannot cross a row's middle and are skipped.
            const Point a = points[k], b = points[(k + 1) % points.size()];
            if (a.v == b.v) continue;
            const Point top = a.v < b.v ? a : b, bot = a.v < b.v ? b : a;
            // For the edge from v 0, h 0 to v 4, h 8, row 1 has yc 1.5 and crosses at 1.5 * 8 / 4
            // + 0 = 3.
            if (static_cast<double>(top.v) <= yc && yc < static_cast<double>(bot.v))
                xs.push_back((yc - static_cast<double>(top.v)) * static_cast<double>(bot.h - top.h)
                             / static_cast<double>(bot.v - top.v) + static_cast<double>(top.h));
        }
        std::sort(xs.begin(), xs.end());
        std::vector<Int> row;
        // Sorted crossings pair up as the start and end of filled spans, which is the even-odd
        // rule.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const Int a = std::max(static_cast<Int>(std::round(xs[k])), clip.left);
            const Int b = std::min(static_cast<Int>(std::round(xs[k + 1])), clip.right);
            if (a >= b) continue;
            if (!row.empty() && row.back() == a) row.back() = b; // touching spans join
            else { row.push_back(a); row.push_back(b); }
        }
        // Empty rows are kept too, because a row's place in the list gives its scan line, counted
        // from y0.
        rows.push_back(std::move(row));
    }
    return Region::normalized(y0, rows);
}

const Pattern kBlack = Pattern::hex(~std::uint64_t{0});

// Lines longer than this are first clipped to the port's bitmap widened by kLineMargin, so their path
// never walks millions of points outside it; shorter ones take the exact path.
constexpr Int kLongLine = 4096;
constexpr Int kLineMargin = 1024;

// Walks one picture block and draws it into one port. It holds references to both, so they must
// outlive it. fPos is the read position and step() advances it past each opcode; the remaining
// fields remember what later opcodes refer back to.
class PictureDrawer {
public:
    PictureDrawer(const HandleRec& pic, GrafPort& port, const Rect& dst)
        : fPic(pic), fPort(port), fDst(dst), fBounds(port.portBits.bounds), fSize(pic.count()) {}

    void run();

private:
    const HandleRec& fPic;
    GrafPort& fPort;
    Rect fDst;
    Rect fBounds;
    Int fSize;
    Rect fFrame{};
    bool fV2 = false;
    Int fPos = 0;
    // The clip region found on entry. Each clip opcode is intersected with this one and not with
    // the previous clip, so a picture can widen its own clip again but not go beyond the caller's.
    RgnHandle fEntryClip;
    // Shared by the rectangle, rounded and oval opcodes, so a same-shape opcode of one kind can
    // reuse a rectangle set by another.
    Rect fLastRect{};
    Int fOvalWidth = 0, fOvalHeight = 0;
    std::vector<Point> fLastPoly;
    // The filled regions of the last polygon and the last rounded shape, so repeated same-shape opcodes
    // convert them once.
    std::optional<Region> fPolyRegion;
    // The corner sizes belong to the key because an opcode may change them while the rectangle
    // stays the same. The bitmap bounds are fixed for the drawer and need no place in it.
    struct RoundKey { Rect r; Int ow, oh; friend bool operator==(const RoundKey&, const RoundKey&) = default; };
    std::optional<std::pair<RoundKey, Region>> fRoundRegion;
    Point fTextLoc{};
    Pattern fFillPat = kBlack;

    // Maps linearly from the frame to the destination, multiplying before dividing to keep
    // precision. With a frame from 0 to 100 and a destination from 50 to 250, v 25 gives 50 + 25 *
    // 200 / 100 = 100. A frame without height would divide by zero, so the value passes unchanged.
    Int mapV(Int v) const
    {
        const Int fh = fFrame.bottom - fFrame.top;
        return fh == 0 ? v : fDst.top + (v - fFrame.top) * (fDst.bottom - fDst.top) / fh;
    }
    Int mapH(Int h) const
    {
        const Int fw = fFrame.right - fFrame.left;
        return fw == 0 ? h : fDst.left + (h - fFrame.left) * (fDst.right - fDst.left) / fw;
    }
    Point point(Int at) const { return Point{mapV(fPic.s16(at)), mapH(fPic.s16(at + 2))}; }
    Rect rect(Int at) const
    {
        Rect r{mapV(fPic.s16(at)), mapH(fPic.s16(at + 2)), mapV(fPic.s16(at + 4)), mapH(fPic.s16(at + 6))};
        // An empty mapped rectangle becomes the default one, so later tests see a single form of
        // empty.
        return r.isEmpty() ? Rect{} : r;
    }
    Pattern pattern(Int at) const
    {
        std::array<std::uint8_t, 8> rows{};
        for (Int i = 0; i < 8; ++i) rows[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fPic.u8(at + i));
        return Pattern(rows);
    }
    // Rejects negative lengths as well as operands that run past the block.
    bool fits(Int n) const { return n >= 0 && fPos + n <= fSize; }

    bool step();
    void lineTo(Int h, Int v);
    void text(Int at);
    void verb(Int verb, const Region& shape);
    void rectVerb(Int verb, const Rect& r);
    void roundRectVerb(Int verb, const Rect& r, Int ow, Int oh);
    void polyVerb(Int verb);
    void regionVerb(Int verb, const Rect& box);
    Int bits(Int at, bool packed, bool rgn);
};

void PictureDrawer::run()
{
    fFrame = fPic.rect(2);
    const Int version = fPic.u16(10);
    // The start depends on the version mark: after the single word of version 1, or after both
    // words of version 2. With neither, the bytes right after the frame are read as one-byte
    // opcodes.
    if (version == 0x1101) fPos = 12;
    else if (version == 0x0011) { fV2 = true; fPos = 14; }
    else fPos = 10;
    fEntryClip = fPort.clipRgn;
    while (fPos < fSize) {
        // Version 2 opcodes start on even offsets, so the filler after an odd-length operand is
        // stepped over.
        if (fV2 && (fPos & 1)) ++fPos;
        const Int before = fPos;
        // A refused opcode ends the picture but keeps what was drawn. The position test guarantees
        // progress, so the loop always ends.
        if (!step() || fPos <= before) break;
    }
}

// Takes the horizontal coordinate first, unlike Point. On each path that the drawer handles
// itself, the pen ends at the exact requested point with its size unchanged, because the next line
// starts there.
void PictureDrawer::lineTo(Int he, Int ve)
{
    const Point start = fPort.pnLoc;
    const Point pen = fPort.pnSize;
    // A recording port or a hidden pen gets the line as it is, without the shortcuts below.
    if (fPort.recording || fPort.pnVis < 0) {
        fPort.lineTo(he, ve);
        return;
    }
    const Int hmin = std::min(start.h, he), hmax = std::max(start.h, he);
    const Int vmin = std::min(start.v, ve), vmax = std::max(start.v, ve);
    // Nothing of the line can reach the bitmap: only the pen moves.
    if (pen.h <= 0 || pen.v <= 0 || hmax + pen.h <= fBounds.left || vmax + pen.v <= fBounds.top
        || hmin >= fBounds.right || vmin >= fBounds.bottom) {
        fPort.pnLoc = Point{ve, he};
        return;
    }
    double h0 = static_cast<double>(start.h), v0 = static_cast<double>(start.v);
    double h1 = static_cast<double>(he), v1 = static_cast<double>(ve);
    if (hmax - hmin > kLongLine || vmax - vmin > kLongLine) {
        // Liang-Barsky against the bitmap widened by the margin.
        const double left = static_cast<double>(fBounds.left - kLineMargin), right = static_cast<double>(fBounds.right + kLineMargin);
        const double top = static_cast<double>(fBounds.top - kLineMargin), bottom = static_cast<double>(fBounds.bottom + kLineMargin);
        const double dh = h1 - h0, dv = v1 - v0;
        double t0 = 0, t1 = 1;
        // Each call narrows the kept part of the line, t0 to t1, by one edge; false means nothing
        // is left. With the bitmap's right edge at 512, a level line from h 0 to 100000 meets the
        // widened edge 1536 at t = 0.01536, so it is drawn only to 1536.
        auto clipEdge = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double t = q / p;
            if (p < 0) { if (t > t1) return false; t0 = std::max(t0, t); }
            else { if (t < t0) return false; t1 = std::min(t1, t); }
            return true;
        };
        if (!clipEdge(-dh, h0 - left) || !clipEdge(dh, right - h0) || !clipEdge(-dv, v0 - top) || !clipEdge(dv, bottom - v0)) {
            fPort.pnLoc = Point{ve, he};
            return;
        }
        const double nh0 = h0 + t0 * dh, nv0 = v0 + t0 * dv, nh1 = h0 + t1 * dh, nv1 = v0 + t1 * dv;
        h0 = nh0; v0 = nv0; h1 = nh1; v1 = nv1;
    }
    const Point from{static_cast<Int>(std::llround(v0)), static_cast<Int>(std::llround(h0))};
    const Point to{static_cast<Int>(std::llround(v1)), static_cast<Int>(std::llround(h1))};
    // A pen reaching past the bitmap's far edge from every point of the path paints the same pixels
    // when it stops at that edge.
    const Int reachH = fBounds.right - std::min(from.h, to.h), reachV = fBounds.bottom - std::min(from.v, to.v);
    // With the far edge at 512 and the path's leftmost point at 500, a pen 100 wide is cut to 12.
    // At least 1 remains, so the pen does not vanish when the path lies beyond the edge.
    fPort.pnSize = Point{std::min(pen.v, std::max<Int>(reachV, 1)), std::min(pen.h, std::max<Int>(reachH, 1))};
    fPort.pnLoc = from;
    fPort.lineTo(to.h, to.v);
    // The real pen size and the unclipped end point return here; without this, later lines would
    // start from the clipped position.
    fPort.pnSize = pen;
    fPort.pnLoc = Point{ve, he};
}

// Reads a count byte and its text at the given offset. Text cut short by the end of the block is
// drawn as far as it goes, while fPos moves by the full count and so ends the walk.
void PictureDrawer::text(Int at)
{
    const Int count = fPic.u8(at);
    const Int avail = std::clamp<Int>(fSize - (at + 1), 0, count);
    // Drawing starts from fTextLoc, which the text itself does not move, so the relative text
    // opcodes count from the start of the previous text.
    fPort.pnLoc = fTextLoc;
    if (avail > 0) FontManager::shared().draw(fPort, fPic.data() + at + 1, static_cast<std::size_t>(avail));
    fPos = at + 1 + count;
}

// Handles verbs 1 to 4 on a finished region. Framing, verb 0, needs the pen and is done by the
// callers.
void PictureDrawer::verb(Int verb, const Region& shape)
{
    switch (verb) {
    case 1: fPort.paint(shape); break;
    case 2: fPort.erase(shape); break;
    case 3: fPort.invert(shape); break;
    case 4: fPort.fillShape(shape, fFillPat); break;
    default: break;
    }
}

void PictureDrawer::rectVerb(Int v, const Rect& r)
{
    if (v != 0) return verb(v, Region(r.intersection(fBounds)));
    if (r.isEmpty()) return;
    // The frame is the outer shape with a hole inset by the pen: 0 to 10 with a pen of 1 leaves a
    // hole from 1 to 9. When the pen fills the whole rectangle, the hole is empty.
    Rect inner{r.top + fPort.pnSize.v, r.left + fPort.pnSize.h, r.bottom - fPort.pnSize.v, r.right - fPort.pnSize.h};
    fPort.frame(Region(r.intersection(fBounds)), Region(inner.isEmpty() ? Rect{} : inner.intersection(fBounds)));
}

// Draws rounded rectangles and also ovals, for which step() passes the full width and height as
// corner sizes. Filled forms reuse the cached region while the key matches; frames are built anew
// because they depend on the pen.
void PictureDrawer::roundRectVerb(Int v, const Rect& r, Int ow, Int oh)
{
    if (v != 0) {
        const RoundKey key{r, ow, oh};
        if (!fRoundRegion || !(fRoundRegion->first == key)) fRoundRegion.emplace(key, Region::roundRect(r, ow, oh, fBounds));
        return verb(v, fRoundRegion->second);
    }
    if (r.isEmpty()) return;
    const Point pen = fPort.pnSize;
    const Rect inner{r.top + pen.v, r.left + pen.h, r.bottom - pen.v, r.right - pen.h};
    // The inner corners shrink by the pen on both sides, so corners of 16 with a pen of 2 become
    // 12, and they stop at 0.
    const Region innerRgn = inner.isEmpty() ? Region()
        : Region::roundRect(inner, std::max<Int>(ow - 2 * pen.h, 0), std::max<Int>(oh - 2 * pen.v, 0), fBounds);
    fPort.frame(Region::roundRect(r, ow, oh, fBounds), innerRgn);
}

void PictureDrawer::polyVerb(Int v)
{
    if (v != 0) {
        // The region is built on first use and lasts until the next polygon record resets it.
        if (!fPolyRegion) fPolyRegion = clippedPolygon(fLastPoly, fBounds);
        return verb(v, *fPolyRegion);
    }
    if (fLastPoly.empty()) return;
    // Framing follows the points as pen lines and adds no closing edge, so the outline closes only
    // if the last point repeats the first. The pen is left at the last point.
    fPort.pnLoc = fLastPoly[0];
    for (std::size_t k = 1; k < fLastPoly.size(); ++k) lineTo(fLastPoly[k].h, fLastPoly[k].v);
}

void PictureDrawer::regionVerb(Int v, const Rect& box)
{
    if (v != 0) return verb(v, Region(box.intersection(fBounds)));
    if (box.isEmpty()) return;
    const Point pen = fPort.pnSize;
    const Rect inner{box.top + pen.v, box.left + pen.h, box.bottom - pen.v, box.right - pen.h};
    fPort.frame(Region(box.intersection(fBounds)), Region(inner.isEmpty() ? Rect{} : inner.intersection(fBounds)));
}

// Runs the opcode at fPos and moves past its operands. False stops the whole picture: it means the
// end mark, an unsupported opcode or operands that do not fit.
bool PictureDrawer::step()
{
    const Int op = fV2 ? fPic.u16(fPos) : fPic.u8(fPos);
    fPos += fV2 ? 2 : 1;
    const Int at = fPos;
    // Operands of a fixed size must lie wholly inside the block.
    auto need = [&](Int n) {
        // Moves fPos on success, so the cases read their operands through at, which keeps the
        // operand start.
        if (!fits(n)) return false;
        fPos += n;
        return true;
    };
    if (fV2 && op >= 0x0100) {
        if (op >= 0x8000) return false;
        // The high byte gives the operand length in words, so unknown opcodes can be passed over:
        // 0x02FF skips 4 bytes.
        return need(op == 0x0C00 ? 24 : 2 * (op >> 8));
    }
    switch (op) {
    case 0x00: case 0x1C: case 0x1E: return true;
    case 0x01: case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: {
        // A region record holds its size word and bounding box at least; the size is unsigned.
        if (!fits(10)) return false;
        const Int size = fPic.u16(at);
        // A size below 10 could not hold the box and might stop the position from advancing.
        if (size < 10 || !fits(size)) return false;
        const Rect box = rect(at + 2);
        // Moves by the stated size, so any region data after the box is passed over.
        fPos = at + size;
        if (op == 0x01) {
            fPort.clipRgn = makeRgnHandle(Region(box).intersection(fEntryClip ? fEntryClip->region : Region()));
        } else {
            regionVerb(op - 0x80, box);
        }
        return true;
    }
    case 0x02: if (!need(8)) return false; fPort.bkPat = pattern(at); return true;
    case 0x03: if (!need(2)) return false; fPort.txFont = fPic.s16(at); return true;
    case 0x04: if (!need(fV2 ? 2 : 1)) return false; fPort.txFace = fPic.u8(at); return true;
    case 0x05: if (!need(2)) return false; fPort.txMode = fPic.s16(at); return true;
    // The operand is a 32-bit fixed-point number; reading its first word keeps the whole part, so
    // 0x00010000 gives 1.
    case 0x06: if (!need(4)) return false; fPort.spExtra = fPic.s16(at); return true;
    case 0x07: if (!need(4)) return false; fPort.pnSize = Point{fPic.s16(at), fPic.s16(at + 2)}; return true;
    case 0x08: if (!need(2)) return false; fPort.pnMode = fPic.s16(at); return true;
    case 0x09: if (!need(8)) return false; fPort.pnPat = pattern(at); return true;
    case 0x0A: if (!need(8)) return false; fFillPat = pattern(at); return true;
    case 0x0B: if (!need(4)) return false; fOvalHeight = fPic.s16(at); fOvalWidth = fPic.s16(at + 2); return true;
    case 0x0C: case 0x68: case 0x69: case 0x6A: case 0x6B: case 0x6C: return need(4);
    case 0x0D: if (!need(2)) return false; fPort.txSize = fPic.s16(at); return true;
    case 0x0E:
        if (!need(4)) return false;
        // Classic colours reduce to two: here anything but white draws black, and for the
        // background anything but black is white.
        fPort.fgColor = fPic.s32(at) == whiteColor ? RGBColor::white : RGBColor::black;
        return true;
    case 0x0F:
        if (!need(4)) return false;
        fPort.bkColor = fPic.s32(at) == blackColor ? RGBColor::black : RGBColor::white;
        return true;
    case 0x10: return need(8);
    case 0x11: return need(1);
    case 0x15: case 0x16: return need(2);
    case 0x1A: case 0x1B: {
        if (!need(6)) return false;
        const RGBColor c{fPic.u16(at), fPic.u16(at + 2), fPic.u16(at + 4)};
        (op == 0x1A ? fPort.fgColor : fPort.bkColor) = c;
        return true;
    }
    case 0x1D: case 0x1F: return need(6);
    case 0x20: {
        if (!need(8)) return false;
        fPort.pnLoc = point(at);
        const Point to = point(at + 4);
        lineTo(to.h, to.v);
        return true;
    }
    case 0x21: {
        if (!need(4)) return false;
        const Point to = point(at);
        lineTo(to.h, to.v);
        return true;
    }
    case 0x22: {
        if (!need(6)) return false;
        fPort.pnLoc = point(at);
        lineTo(fPort.pnLoc.h + fPic.s8(at + 4), fPort.pnLoc.v + fPic.s8(at + 5));
        return true;
    }
    case 0x23:
        if (!need(2)) return false;
        lineTo(fPort.pnLoc.h + fPic.s8(at), fPort.pnLoc.v + fPic.s8(at + 1));
        return true;
    case 0x28: if (!fits(5)) return false; fTextLoc = point(at); text(at + 4); return true;
    case 0x29: if (!fits(2)) return false; fTextLoc.h += fPic.u8(at); text(at + 1); return true;
    case 0x2A: if (!fits(2)) return false; fTextLoc.v += fPic.u8(at); text(at + 1); return true;
    case 0x2B:
        if (!fits(3)) return false;
        fTextLoc.h += fPic.u8(at);
        fTextLoc.v += fPic.u8(at + 1);
        text(at + 2);
        return true;
    case 0x2C: case 0x2E:
        if (!fits(2)) return false;
        // The length word does not count itself, hence the extra 2.
        return need(2 + fPic.u16(at));
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34:
        if (!need(8)) return false;
        fLastRect = rect(at);
        rectVerb(op - 0x30, fLastRect);
        return true;
    case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: rectVerb(op - 0x38, fLastRect); return true;
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44:
        if (!need(8)) return false;
        fLastRect = rect(at);
        roundRectVerb(op - 0x40, fLastRect, fOvalWidth, fOvalHeight);
        return true;
    case 0x48: case 0x49: case 0x4A: case 0x4B: case 0x4C:
        roundRectVerb(op - 0x48, fLastRect, fOvalWidth, fOvalHeight);
        return true;
    case 0x50: case 0x51: case 0x52: case 0x53: case 0x54:
        if (!need(8)) return false;
        fLastRect = rect(at);
        roundRectVerb(op - 0x50, fLastRect, fLastRect.width(), fLastRect.height());
        return true;
    case 0x58: case 0x59: case 0x5A: case 0x5B: case 0x5C:
        roundRectVerb(op - 0x58, fLastRect, fLastRect.width(), fLastRect.height());
        return true;
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: return need(12);
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: {
        if (!fits(10)) return false;
        const Int size = fPic.u16(at);
        if (size < 10 || !fits(size)) return false;
        fLastPoly.clear();
        // The cached region belongs to the old points and must go with them.
        fPolyRegion.reset();
        // A size of 22 gives k from 0 to 2, three points. Leftover bytes too few for a point are
        // ignored, and fPos still moves by the full size.
        for (Int k = 0; 10 + 4 * k + 4 <= size; ++k) fLastPoly.push_back(point(at + 10 + 4 * k));
        fPos = at + size;
        polyVerb(op - 0x70);
        return true;
    }
    case 0x78: case 0x79: case 0x7A: case 0x7B: case 0x7C: polyVerb(op - 0x78); return true;
    case 0x90: case 0x91: case 0x98: case 0x99: {
        const Int used = bits(at, op >= 0x98, op & 1);
        // Stopping on 0 matters because without a length the next opcode cannot be found.
        if (used <= 0) return false;
        fPos = at + used;
        return true;
    }
    case 0xA0: return need(2);
    case 0xA1:
        if (!fits(4)) return false;
        return need(4 + fPic.u16(at + 2));
    default: return false; // 0xFF ends the picture, every other opcode stops it
    }
}

// Reads, converts and copies one bit-image record; answers its length, or 0 to end the picture.
Int PictureDrawer::bits(Int at, bool packed, bool rgn)
{
    Int p = at;
    auto has = [&](Int from, Int n) { return from >= 0 && n >= 0 && from + n <= fSize; };
    if (!has(p, 10)) return 0;
    const Int rowWord = fPic.u16(p);
    const bool colour = rowWord & 0x8000;
    const Int rowLength = rowWord & 0x3FFF;
    const Rect bounds = fPic.rect(p + 2);
    Int depth = 1;
    std::array<bool, 256> black{}; // pixel value -> black, from the colour table
    if (colour) {
        if (!has(p, 54)) return 0;
        // The table flags and count follow at offsets 50 and 52, and the entries start at 54,
        // matching the order PictureWriter::bits writes.
        depth = fPic.s16(p + 32);
        const bool byIndex = fPic.u16(p + 50) & 0x8000;
        const Int entries = std::max<Int>(fPic.s16(p + 52), 0) + 1;
        if (!has(p + 54, 8 * entries)) return 0;
        std::map<Int, bool> table;
        for (Int k = 0; k < entries; ++k) {
            const Int e = p + 54 + 8 * k;
            const RGBColor c{fPic.u16(e + 2), fPic.u16(e + 4), fPic.u16(e + 6)};
            // Entries count by position or by their own value word, as the flag says. Of entries
            // with the same value, the last one wins.
            table[byIndex ? k : fPic.s16(e)] = c.isBlack();
        }
        for (Int value = 0; value < 256; ++value) {
            auto it = table.find(value);
            // Values that the table lacks count as white.
            black[static_cast<std::size_t>(value)] = it != table.end() && it->second;
        }
        p += 54 + 8 * entries;
    } else {
        p += 10;
    }
    if (!has(p, 18)) return 0;
    // The source rectangle stays in the image's own coordinates; only the destination is mapped to
    // the port.
    const Rect srcRect = fPic.rect(p);
    const Rect dstRect = rect(p + 8);
    const Int mode = fPic.s16(p + 16);
    p += 18;
    std::optional<Region> mask;
    if (rgn) {
        if (!has(p, 10)) return 0;
        const Int size = fPic.u16(p);
        if (size < 10 || !has(p, size)) return 0;
        mask = Region(rect(p + 2).intersection(fBounds));
        p += size;
    }

    const Int rows = bounds.height(), width = bounds.width();
    // Depths the pixel formula cannot address, and inverted bounds, are images to pass over.
    const bool usable = (depth == 1 || depth == 2 || depth == 4 || depth == 8) && rows >= 0 && width >= 0;
    if (usable && rowLength * 8 < width * depth) return 0; // rows too short for the width
    const bool packedRows = packed && rowLength >= 8;
    const Int countSize = rowLength > 250 ? 2 : 1;
    // An image over the limit is not drawn, but its rows are still walked so that the following
    // opcodes are found.
    const bool draw = usable && rows * rowLength <= kMaxPictureImageBytes;

    // The rows present in the block; rows past its end stay outside the image's bounds, which copy as white.
    Bytes data;
    Int rowsRead = 0;
    for (Int r = 0; r < std::max<Int>(rows, 0) && p < fSize; ++r, ++rowsRead) {
        if (!packedRows) {
            if (draw) {
                const Int n = std::min(rowLength, fSize - p);
                // A last plain row cut off by the block's end is kept and filled up with zeros.
                data.insert(data.end(), fPic.data() + p, fPic.data() + p + n);
                data.resize(static_cast<std::size_t>((r + 1) * rowLength), 0);
            }
            p += rowLength;
        } else {
            const Int count = countSize == 2 ? fPic.u16(p) : fPic.u8(p);
            if (draw) {
                // Decoding stops at rowLength bytes; the stored count only decides where the next
                // row begins.
                Bytes row = unpackBits(fPic.bytes, p + countSize, rowLength);
                data.insert(data.end(), row.begin(), row.end());
            }
            p += countSize + count;
        }
    }
    if (!draw || rowsRead == 0 || width == 0) return p - at;

    // The bounds shrink to the rows actually read, which keeps the image from claiming data it
    // does not have.
    const Rect present{bounds.top, bounds.left, bounds.top + rowsRead, bounds.right};
    if (depth == 1) {
        const BitMap image(makeHandle(std::move(data)), 0, rowLength, present);
        fPort.copyBits(image, fPort.portBits, srcRect, dstRect, mode, mask ? &*mask : nullptr);
        return p - at;
    }
    // Rounds the row up to an even number of bytes: a width of 16 needs 2, a width of 17 needs 4.
    const Int outRowBytes = ((width + 15) >> 3) & ~Int{1};
    Handle out = makeHandle(outRowBytes * rowsRead);
    for (Int y = 0; y < rowsRead; ++y)
        for (Int x = 0; x < width; ++x) {
            const Int bit = x * depth;
            const Int byte = data[static_cast<std::size_t>(y * rowLength + (bit >> 3))];
            // Pixels are packed from the high bits down. At depth 4, pixel 3 starts at bit 12:
            // byte 1, shift 8 - 4 - 4 = 0, mask 15, so it is the low half.
            const Int value = (byte >> (8 - (bit & 7) - depth)) & ((1 << depth) - 1);
            if (black[static_cast<std::size_t>(value)])
                out->bytes[static_cast<std::size_t>(y * outRowBytes + (x >> 3))] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    const BitMap image(out, 0, outRowBytes, present);
    fPort.copyBits(image, fPort.portBits, srcRect, dstRect, srcCopy, mask ? &*mask : nullptr);
    return p - at;
}

// Puts back the port fields a picture may change, on every way out.
struct SavedPortState {
    GrafPort& port;
    Point pnLoc, pnSize;
    Int pnMode;
    Pattern pnPat, bkPat;
    Int txFont, txFace, txMode, txSize, spExtra;
    RGBColor fgColor, bkColor;
    RgnHandle clipRgn;

    explicit SavedPortState(GrafPort& p)
        : port(p), pnLoc(p.pnLoc), pnSize(p.pnSize), pnMode(p.pnMode), pnPat(p.pnPat), bkPat(p.bkPat), txFont(p.txFont),
          txFace(p.txFace), txMode(p.txMode), txSize(p.txSize), spExtra(p.spExtra), fgColor(p.fgColor), bkColor(p.bkColor),
          clipRgn(p.clipRgn) {}
    ~SavedPortState()
    {
        port.pnLoc = pnLoc; port.pnSize = pnSize; port.pnMode = pnMode; port.pnPat = pnPat; port.bkPat = bkPat;
        port.txFont = txFont; port.txFace = txFace; port.txMode = txMode; port.txSize = txSize; port.spExtra = spExtra;
        port.fgColor = fgColor; port.bkColor = bkColor; port.clipRgn = clipRgn;
    }
    // A copy would restore the port a second time, possibly over later changes.
    SavedPortState(const SavedPortState&) = delete;
    SavedPortState& operator=(const SavedPortState&) = delete;
};

} // namespace

void DrawPicture(const PicHandle& picture, const Rect& dstRect)
{
    // The least worth reading is 13 bytes: size word, frame, version word and one opcode byte.
    if (!picture || picture->count() < 13) return;
    const GrafPtr port = thePort;
    // Must come before the defaults below, as it captures the caller's values on construction.
    SavedPortState saved(*port);
    // The picture starts from fixed drawing defaults and not from the caller's pen, text and
    // colours, so it looks the same in any port. The clip region is left alone and still limits
    // the drawing.
    port->pnLoc = Point{};
    port->pnSize = Point{1, 1};
    port->pnMode = patCopy;
    port->pnPat = kBlack;
    port->txFont = 0;
    port->txFace = 0;
    port->txMode = srcOr;
    port->txSize = 0;
    port->fgColor = RGBColor::black;
    port->bkColor = RGBColor::white;
    PictureDrawer(*picture, *port, dstRect).run();
}
