#include "QuickDraw.h"

#include "Screen.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

const RGBColor RGBColor::black{0, 0, 0};
const RGBColor RGBColor::white{65535, 65535, 65535};

namespace {

// ---------------------------------------------------------------------------------------------------
// Word helpers. "Memory order" is a 64-bit word loaded from 8 bytes as they lie; "big-endian" puts the
// first byte's top bit (the leftmost pixel) in bit 63, where shifts and masks are easy to reason about.

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline void store64(std::uint8_t* p, std::uint64_t w) { std::memcpy(p, &w, 8); }

inline std::uint64_t memToBE(std::uint64_t w)
{
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
    else return w;
}
inline std::uint64_t beToMem(std::uint64_t w) { return memToBE(w); }

// Bits [a, b) of a big-endian word, 0 <= a < b <= 64.
inline std::uint64_t maskBE(Int a, Int b)
{
    const std::uint64_t hi = a == 0 ? ~std::uint64_t{0} : (~std::uint64_t{0} >> a);
    const std::uint64_t lo = b == 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> b);
    return hi & lo;
}

inline bool mulAdd(Int a, Int b, Int c, Int& out)
{
    Int p;
    return !__builtin_mul_overflow(a, b, &p) && !__builtin_add_overflow(p, c, &out);
}

// ---------------------------------------------------------------------------------------------------
// A bitmap seen as rows of bytes. Rows wholly inside the block take the word paths; any other row goes
// pixel by pixel with every byte checked, reading white and dropping writes outside the block.

struct Raster {
    std::uint8_t* data = nullptr;
    Int size = 0;
    Int offset = 0;
    Int rowBytes = 0;
    Int left = 0, top = 0, width = 0, height = 0;
    Int need = 0;              // bytes that hold one row's pixels
    Int valid0 = 0, valid1 = 0; // rows wholly inside the block

    Raster() = default;
    Raster(std::uint8_t* d, Int sz, Int off, const BitMap& bm) { init(d, sz, off, bm.rowBytes, bm.bounds); }

    void init(std::uint8_t* d, Int sz, Int off, Int rb, const Rect& b)
    {
        data = d;
        size = d ? sz : 0;
        offset = off;
        rowBytes = rb;
        left = b.left;
        top = b.top;
        Int w, h;
        if (b.isEmpty() || __builtin_sub_overflow(b.right, b.left, &w) || __builtin_sub_overflow(b.bottom, b.top, &h)) w = h = 0;
        width = w;
        height = h;
        need = (width + 7) >> 3;
        computeValidRows();
    }

    // Rows r with offset + r * rowBytes >= 0 and offset + r * rowBytes + need <= size, found once per call.
    void computeValidRows()
    {
        valid0 = valid1 = 0;
        if (!data || height <= 0 || need <= 0 || need > size) return;
        auto ok = [&](Int r) {
            Int o;
            return mulAdd(r, rowBytes, offset, o) && o >= 0 && o <= size - need;
        };
        if (rowBytes == 0) {
            if (ok(0)) valid1 = height;
            return;
        }
        // The valid rows form one interval; find it with a few divisions, then nudge for rounding.
        const long double rb = static_cast<long double>(rowBytes), off = static_cast<long double>(offset);
        const long double lo = -off / rb;
        const long double hi = (static_cast<long double>(size - need) - off) / rb;
        long double a = std::min(lo, hi), z = std::max(lo, hi);
        Int r0 = a <= 0 ? 0 : (a >= static_cast<long double>(height) ? height : static_cast<Int>(a));
        Int r1 = z < 0 ? -1 : (z >= static_cast<long double>(height - 1) ? height - 1 : static_cast<Int>(z));
        while (r0 > 0 && ok(r0 - 1)) --r0;
        while (r0 <= r1 && !ok(r0)) ++r0;
        while (r1 + 1 < height && ok(r1 + 1)) ++r1;
        while (r1 >= r0 && !ok(r1)) --r1;
        if (r0 <= r1) {
            valid0 = r0;
            valid1 = r1 + 1;
        }
    }

    bool rowValid(Int r) const { return r >= valid0 && r < valid1; }
    std::uint8_t* row(Int r) const { return data + (offset + r * rowBytes); }

    // Checked single-pixel access; x and r are relative to the bounds' top-left.
    Int byteIndex(Int x, Int r) const
    {
        Int o;
        if (!data || x < 0 || x >= width || r < 0 || r >= height || !mulAdd(r, rowBytes, offset, o)) return -1;
        if (__builtin_add_overflow(o, x >> 3, &o) || o < 0 || o >= size) return -1;
        return o;
    }
    bool get(Int x, Int r) const
    {
        Int i = byteIndex(x, r);
        return i >= 0 && ((data[i] >> (7 - (x & 7))) & 1);
    }
    void set(Int x, Int r, bool black) const
    {
        Int i = byteIndex(x, r);
        if (i < 0) return;
        const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
        data[i] = black ? static_cast<std::uint8_t>(data[i] | m) : static_cast<std::uint8_t>(data[i] & ~m);
    }

    // Big-endian bits [pos, pos + 64) of row r (valid), pixels outside [0, width) white.
    std::uint64_t fetch(const std::uint8_t* p, Int pos) const
    {
        if (pos >= 0 && pos + 72 <= width) {
            const Int q = pos >> 3;
            const int sh = static_cast<int>(pos & 7);
            std::uint64_t w = memToBE(load64(p + q));
            if (sh) w = (w << sh) | (p[q + 8] >> (8 - sh));
            return w;
        }
        return fetchEdge(p, pos);
    }
    std::uint64_t fetchEdge(const std::uint8_t* p, Int pos) const
    {
        const Int a = std::max(pos, Int{0}), b = std::min(pos + 64, width);
        if (a >= b) return 0;
        auto byteAt = [&](Int q) -> std::uint64_t { return q >= 0 && q < need ? p[q] : 0; };
        const Int q = pos >> 3;
        const int sh = static_cast<int>(pos & 7);
        std::uint64_t w = 0;
        for (Int j = 0; j < 8; ++j) w = (w << 8) | byteAt(q + j);
        if (sh) w = (w << sh) | (byteAt(q + 8) >> (8 - sh));
        return w & maskBE(a - pos, b - pos);
    }
};

Raster rasterOf(const BitMap& bm)
{
    Raster r;
    if (bm.baseAddr) r.init(bm.baseAddr->data(), bm.baseAddr->count(), bm.offset, bm.rowBytes, bm.bounds);
    else r.init(nullptr, 0, bm.offset, bm.rowBytes, bm.bounds);
    return r;
}

// ---------------------------------------------------------------------------------------------------
// A transfer mode and the port's colours reduce once per call to one of six operations on a
// (possibly inverted) source.

enum class Op { set, clear, copy, orr, bic, xorr };

struct Transfer {
    Op op = Op::copy;
    bool invert = false;
};

Transfer reduce(Int mode, const RGBColor& fg, const RGBColor& bk)
{
    const bool fgBlack = fg.isBlack(), bkBlack = bk.isBlack();
    Transfer t;
    t.invert = (mode & 4) != 0;
    switch (mode & 3) {
    case 0:
        if (fgBlack == bkBlack) t.op = fgBlack ? Op::set : Op::clear;
        else {
            t.op = Op::copy;
            if (!fgBlack) t.invert = !t.invert;
        }
        break;
    case 1: t.op = fgBlack ? Op::orr : Op::bic; break;
    case 2: t.op = Op::xorr; break;
    default: t.op = bkBlack ? Op::orr : Op::bic; break;
    }
    return t;
}

template <class W> inline W apply(Op op, W d, W s, W m)
{
    switch (op) {
    case Op::set: return d | m;
    case Op::clear: return d & ~m;
    case Op::copy: return (d & ~m) | (s & m);
    case Op::orr: return d | (s & m);
    case Op::bic: return d & ~(s & m);
    case Op::xorr: return d ^ (s & m);
    }
    return d;
}

inline bool applyBit(Op op, bool d, bool s)
{
    switch (op) {
    case Op::set: return true;
    case Op::clear: return false;
    case Op::copy: return s;
    case Op::orr: return d || s;
    case Op::bic: return d && !s;
    case Op::xorr: return d != s;
    }
    return d;
}

// One span [x0, x1) of a valid row with a constant source byte: masked edge bytes, whole bytes between.
void fillSpan(std::uint8_t* p, Int x0, Int x1, std::uint8_t src, Op op)
{
    Int i0 = x0 >> 3;
    const Int i1 = (x1 - 1) >> 3;
    const auto edge = [&](Int i, std::uint8_t m) { p[i] = apply<std::uint8_t>(op, p[i], src, m); };
    if (i0 == i1) {
        edge(i0, static_cast<std::uint8_t>((0xFF >> (x0 & 7)) & (0xFF << (7 - ((x1 - 1) & 7)))));
        return;
    }
    if (x0 & 7) edge(i0++, static_cast<std::uint8_t>(0xFF >> (x0 & 7)));
    Int end = i1 + 1;
    if (x1 & 7) edge(--end, static_cast<std::uint8_t>(0xFF << (8 - (x1 & 7))));
    std::uint8_t* q = p + i0;
    const Int n = end - i0;
    if (n <= 0) return;
    switch (op) {
    case Op::set: std::memset(q, 0xFF, static_cast<std::size_t>(n)); return;
    case Op::clear: std::memset(q, 0, static_cast<std::size_t>(n)); return;
    case Op::copy: std::memset(q, src, static_cast<std::size_t>(n)); return;
    default: break;
    }
    const std::uint64_t w = 0x0101010101010101ULL * src;
    Int k = 0;
    if (op == Op::orr) {
        if (!src) return;
        for (; k + 8 <= n; k += 8) store64(q + k, load64(q + k) | w);
        for (; k < n; ++k) q[k] = static_cast<std::uint8_t>(q[k] | src);
    } else if (op == Op::bic) {
        if (!src) return;
        for (; k + 8 <= n; k += 8) store64(q + k, load64(q + k) & ~w);
        for (; k < n; ++k) q[k] = static_cast<std::uint8_t>(q[k] & ~src);
    } else {
        if (!src) return;
        for (; k + 8 <= n; k += 8) store64(q + k, load64(q + k) ^ w);
        for (; k < n; ++k) q[k] = static_cast<std::uint8_t>(q[k] ^ src);
    }
}

// One span [d0, d1) of a valid destination row from a source giving, for each destination byte i, the
// big-endian 64 source bits that land on destination bits [8i, 8i + 64). `mask` gives a second
// big-endian word per chunk that limits the write (all ones for plain transfers).
template <class Src, class Mask>
void transferSpan(std::uint8_t* dp, Int need, Int d0, Int d1, Op op, bool invert, Src&& src, Mask&& mask)
{
    const std::uint64_t inv = invert ? ~std::uint64_t{0} : 0;
    for (Int i = d0 >> 3; 8 * i < d1; i += 8) {
        const Int base = 8 * i;
        const Int a = std::max(d0, base) - base, b = std::min(d1, base + 64) - base;
        const std::uint64_t m = maskBE(a, b) & mask(i);
        const std::uint64_t s = src(i) ^ inv;
        if (i + 8 <= need) {
            const std::uint64_t d = load64(dp + i);
            store64(dp + i, apply<std::uint64_t>(op, d, beToMem(s), beToMem(m)));
        } else {
            const Int n = ((b - 1) >> 3) + 1;
            std::uint64_t d = 0;
            for (Int k = 0; k < n; ++k) d |= std::uint64_t{dp[i + k]} << (56 - 8 * k);
            d = apply<std::uint64_t>(op, d, s, m);
            for (Int k = 0; k < n; ++k) dp[i + k] = static_cast<std::uint8_t>(d >> (56 - 8 * k));
        }
    }
}

struct AllOnes {
    std::uint64_t operator()(Int) const { return ~std::uint64_t{0}; }
};

// The bits of source row sp (valid in raster s) that land on destination bits, with source bit =
// destination bit + k.
struct RowSource {
    const Raster* s;
    const std::uint8_t* p;
    Int k;
    std::uint64_t operator()(Int i) const { return s->fetch(p, 8 * i + k); }
};

struct ZeroSource {
    std::uint64_t operator()(Int) const { return 0; }
};

// Aligned copies (source and destination on the same bit phase) and their whole words: plain word
// operations without any shifting, the case of every offscreen-to-window blit at an even byte position.
bool alignedSpan(std::uint8_t* dp, Int dNeed, Int d0, Int d1, const Raster& s, const std::uint8_t* sp, Int k, Op op, bool invert)
{
    if (k & 7) return false;
    const Int sb0 = d0 + k, sb1 = d1 + k;
    if (sb0 < 0 || sb1 > s.width || (d1 >> 3) > dNeed) return false;
    // Whole destination bytes strictly inside the span.
    const Int i0 = (d0 + 7) >> 3, i1 = d1 >> 3;
    if (i1 - i0 < 8) return false;
    const Int kb = k >> 3;
    RowSource src{&s, sp, k};
    if (d0 & 7) transferSpan(dp, dNeed, d0, 8 * i0, op, invert, src, AllOnes{});
    if (d1 & 7) transferSpan(dp, dNeed, 8 * i1, d1, op, invert, src, AllOnes{});
    std::uint8_t* q = dp + i0;
    const std::uint8_t* r = sp + i0 + kb;
    const Int n = i1 - i0;
    const std::uint64_t inv = invert ? ~std::uint64_t{0} : 0;
    Int j = 0;
    switch (op) {
    case Op::set: std::memset(q, 0xFF, static_cast<std::size_t>(n)); return true;
    case Op::clear: std::memset(q, 0, static_cast<std::size_t>(n)); return true;
    case Op::copy:
        if (!invert) {
            std::memmove(q, r, static_cast<std::size_t>(n));
            return true;
        }
        for (; j + 8 <= n; j += 8) store64(q + j, ~load64(r + j));
        for (; j < n; ++j) q[j] = static_cast<std::uint8_t>(~r[j]);
        return true;
    case Op::orr:
        for (; j + 8 <= n; j += 8) store64(q + j, load64(q + j) | (load64(r + j) ^ inv));
        for (; j < n; ++j) q[j] = static_cast<std::uint8_t>(q[j] | (r[j] ^ static_cast<std::uint8_t>(inv)));
        return true;
    case Op::bic:
        for (; j + 8 <= n; j += 8) store64(q + j, load64(q + j) & ~(load64(r + j) ^ inv));
        for (; j < n; ++j) q[j] = static_cast<std::uint8_t>(q[j] & ~(r[j] ^ static_cast<std::uint8_t>(inv)));
        return true;
    case Op::xorr:
        for (; j + 8 <= n; j += 8) store64(q + j, load64(q + j) ^ (load64(r + j) ^ inv));
        for (; j < n; ++j) q[j] = static_cast<std::uint8_t>(q[j] ^ (r[j] ^ static_cast<std::uint8_t>(inv)));
        return true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Clipping: the intersection of a rectangle and some regions, walked span by span without building
// the intersection when at most one of the regions is complex.

class Clipper {
public:
    void rect(const Rect& r)
    {
        c_ = first_ ? r : c_.intersection(r);
        first_ = false;
        if (c_.isEmpty()) c_ = Rect{};
    }
    void region(const Region& r)
    {
        rect(r.bounds());
        if (r.isEmpty()) c_ = Rect{};
        if (!r.isRect() && n_ < 4) cx_[n_++] = &r;
    }
    bool empty() const { return first_ || c_.isEmpty(); }
    const Rect& bounds() const { return c_; }

    // f(v, x0, x1) for each span, top to bottom, left to right.
    template <class F> void forEach(F&& f)
    {
        if (empty()) return;
        if (n_ == 0) {
            for (Int v = c_.top; v < c_.bottom; ++v) f(v, c_.left, c_.right);
            return;
        }
        const Region* r = cx_[0];
        if (n_ > 1) {
            combined_ = *cx_[0];
            for (int i = 1; i < n_; ++i) combined_ = combined_.intersection(*cx_[i]);
            r = &combined_;
        }
        const Int top = std::max(c_.top, r->bounds().top), bottom = std::min(c_.bottom, r->bounds().bottom);
        for (Int v = top; v < bottom; ++v) {
            RegionRow row = r->spans(v);
            for (std::size_t k = 0; k + 1 < row.count; k += 2) {
                const Int x0 = std::max(row.points[k], c_.left), x1 = std::min(row.points[k + 1], c_.right);
                if (x0 < x1) f(v, x0, x1);
                else if (row.points[k] >= c_.right) break;
            }
        }
    }

private:
    Rect c_{};
    bool first_ = true;
    const Region* cx_[4] = {};
    int n_ = 0;
    Region combined_;
};

// Marks the screen once, before the first pixel of a call is written.
struct ScreenMark {
    const Handle* block;
    bool done = false;
    void operator()()
    {
        if (!done) {
            done = true;
            Screen::shared().noteChange(*block);
        }
    }
};

// The bytes of some rows of a raster, copied so a transfer within one block reads them as they were.
thread_local Bytes tSnapshot;

Raster snapshotRows(const Raster& s, Int r0, Int r1)
{
    Raster c = s;
    r0 = std::max(r0, Int{0});
    r1 = std::min(r1, s.height);
    if (!s.data || r0 >= r1) {
        c.data = nullptr;
        c.size = 0;
        c.computeValidRows();
        return c;
    }
    Int a, b;
    if (!mulAdd(r0, s.rowBytes, s.offset, a) || !mulAdd(r1 - 1, s.rowBytes, s.offset, b)) {
        a = 0;
        b = s.size;
    }
    Int lo = std::clamp(std::min(a, b), Int{0}, s.size);
    Int hi = std::clamp(std::max(a, b) + std::max(s.need, s.rowBytes), Int{0}, s.size);
    if (hi <= lo) lo = hi = 0;
    tSnapshot.assign(s.data + lo, s.data + hi);
    c.data = tSnapshot.empty() ? nullptr : tSnapshot.data();
    c.size = hi - lo;
    c.offset = s.offset - lo;
    c.computeValidRows();
    return c;
}

void fillRegion(GrafPort& port, const Region& shape, const Pattern& pattern, Int mode)
{
    Clipper clip;
    clip.region(port.visRgn->region);
    clip.region(port.clipRgn->region);
    clip.rect(port.portBits.bounds);
    clip.region(shape);
    if (clip.empty() || !port.portBits.baseAddr) return;
    const Raster d = rasterOf(port.portBits);
    const Transfer t = reduce(mode, port.fgColor, port.bkColor);
    const std::uint8_t inv = t.invert ? 0xFF : 0;
    ScreenMark mark{&port.portBits.baseAddr};
    clip.forEach([&](Int v, Int x0, Int x1) {
        mark();
        const Int r = v - d.top;
        const std::uint8_t src = static_cast<std::uint8_t>(pattern.rows[static_cast<std::size_t>(r & 7)] ^ inv);
        const Int a = x0 - d.left, b = x1 - d.left;
        if (d.rowValid(r)) {
            fillSpan(d.row(r), a, b, src, t.op);
            return;
        }
        for (Int x = a; x < b; ++x) d.set(x, r, applyBit(t.op, d.get(x, r), (src >> (7 - (x & 7))) & 1));
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Bitmaps and patterns

BitMap::BitMap(const Rect& b) : bounds(b)
{
    const Int w = std::max(b.right - b.left, Int{0});
    const Int h = std::max(b.bottom - b.top, Int{0});
    rowBytes = ((w + 15) >> 3) & ~Int{1};
    baseAddr = makeHandle(rowBytes * h);
}

bool BitMap::get(Int h, Int v) const
{
    if (!baseAddr || !bounds.contains(h, v)) return false;
    return rasterOf(*this).get(h - bounds.left, v - bounds.top);
}

void BitMap::set(Int h, Int v, bool black) const
{
    if (!baseAddr || !bounds.contains(h, v)) return;
    rasterOf(*this).set(h - bounds.left, v - bounds.top, black);
}

bool BitMap::sameStorage(const BitMap& o) const
{
    return baseAddr == o.baseAddr && offset == o.offset && rowBytes == o.rowBytes;
}

Pattern::Pattern(const Bytes& bytes)
{
    for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i) rows[i] = bytes[i];
}

// ---------------------------------------------------------------------------------------------------
// Ports and the rasterizer

GrafPort::GrafPort(const BitMap& bits)
    : portBits(bits), portRect(bits.bounds), visRgn(makeRgnHandle(Region(bits.bounds))),
      clipRgn(makeRgnHandle(Region(Rect::huge())))
{
}

GrafPort::GrafPort(const Rect& bounds) : GrafPort(BitMap(bounds)) {}

void GrafPort::setPenState(const PenState& s)
{
    pnLoc = s.pnLoc;
    pnSize = s.pnSize;
    pnMode = s.pnMode;
    pnPat = s.pnPat;
}

void GrafPort::fill(const Region& shape, const Pattern& pattern, Int mode)
{
    if (recording) {
        recording->areas = recording->areas.xorWith(shape);
        return;
    }
    fillRegion(*this, shape, pattern, mode);
}

void GrafPort::paint(const Region& shape)
{
    if (pnVis < 0 && !recording) return;
    fill(shape, pnPat, pnMode);
}

void GrafPort::erase(const Region& shape) { fill(shape, bkPat, patCopy); }
void GrafPort::invert(const Region& shape) { fill(shape, qd.black, patXor); }
void GrafPort::fillShape(const Region& shape, const Pattern& pattern) { fill(shape, pattern, patCopy); }

bool GrafPort::isOwnBitmap(const BitMap& bm) const
{
    return portBits.sameStorage(bm) && portBits.bounds == bm.bounds;
}

Region GrafPort::drawableRegion() const
{
    return visRgn->region.intersection(clipRgn->region).intersection(portBits.bounds);
}

// ---------------------------------------------------------------------------------------------------
// Lines and outlines

void GrafPort::lineTo(Int he, Int ve)
{
    const Int hs = pnLoc.h, vs = pnLoc.v;
    pnLoc = Point{ve, he};
    if (recording) {
        recording->edges.emplace_back(Point{vs, hs}, Point{ve, he});
        return;
    }
    if (pnVis < 0) return;
    const Int pw = pnSize.h, ph = pnSize.v;
    if (pw <= 0 || ph <= 0) return;
    const Int dx = he > hs ? he - hs : hs - he, dy = ve > vs ? ve - vs : vs - ve;
    if (dx == 0 || dy == 0) {
        // A straight line's pen rectangles union to one rectangle.
        fill(Region(Rect{std::min(vs, ve), std::min(hs, he), std::max(vs, ve) + ph, std::max(hs, he) + pw}), pnPat, pnMode);
        return;
    }
    // Each row of the line's pixel set is the union of the pen spans that reach it. The path moves
    // monotonically in both directions, so per row the spans arrive in order and only need joining.
    const Int vTop = std::min(vs, ve), vBot = std::max(vs, ve) + ph;
    const std::size_t rows = static_cast<std::size_t>(vBot - vTop);
    std::vector<std::vector<Int>> spans(rows);
    const Int sx = hs < he ? 1 : -1, sy = vs < ve ? 1 : -1;
    Int err = dx - dy, h = hs, v = vs;
    auto addSpan = [&](std::vector<Int>& row, Int a, Int b) {
        if (row.empty()) {
            row = {a, b};
            return;
        }
        // Spans along one row are contiguous runs of the path: extend the single run per row.
        row[0] = std::min(row[0], a);
        row[1] = std::max(row[1], b);
    };
    while (true) {
        for (Int y = v; y < v + ph; ++y) addSpan(spans[static_cast<std::size_t>(y - vTop)], h, h + pw);
        if (h == he && v == ve) break;
        const Int e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            h += sx;
        }
        if (e2 <= dx) {
            err += dx;
            v += sy;
        }
    }
    fill(Region::normalized(vTop, spans), pnPat, pnMode);
}

void GrafPort::frame(const Region& outer, const Region& inner)
{
    if (recording) {
        recording->areas = recording->areas.xorWith(outer);
        return;
    }
    if (pnVis >= 0) fill(outer.subtracting(inner), pnPat, pnMode);
}

namespace {
Rect frameInner(const Rect& r, const Point& pen)
{
    Rect in{r.top + pen.v, r.left + pen.h, r.bottom - pen.v, r.right - pen.h};
    return in.isEmpty() ? Rect{} : in;
}
} // namespace

void GrafPort::frameRect(const Rect& r)
{
    if (r.isEmpty()) return;
    frame(Region(r), Region(frameInner(r, pnSize)));
}

void GrafPort::frameRoundRect(const Rect& r, Int ow, Int oh)
{
    if (r.isEmpty()) return;
    const Rect in = frameInner(r, pnSize);
    const Region inner = in.isEmpty() ? Region()
                                      : Region::roundRect(in, std::max(ow - 2 * pnSize.h, Int{0}), std::max(oh - 2 * pnSize.v, Int{0}));
    frame(Region::roundRect(r, ow, oh), inner);
}

void GrafPort::frameOval(const Rect& r) { frameRoundRect(r, r.right - r.left, r.bottom - r.top); }

void GrafPort::frameRgn(const Region& r)
{
    const Int w = pnSize.h, h = pnSize.v;
    const Region inner = r.intersection(r.offsetBy(w, 0))
                             .intersection(r.offsetBy(-w, 0))
                             .intersection(r.offsetBy(0, h))
                             .intersection(r.offsetBy(0, -h));
    frame(r, inner);
}

// ---------------------------------------------------------------------------------------------------
// Bit transfer

void GrafPort::copyBits(const BitMap& src, const BitMap& dst, const Rect& srcRect, const Rect& dstRect, Int mode,
                        const Region* maskRgn)
{
    if (srcRect.isEmpty() || dstRect.isEmpty()) return;
    Clipper clip;
    clip.rect(dstRect);
    clip.rect(dst.bounds);
    if (isOwnBitmap(dst)) {
        clip.region(visRgn->region);
        clip.region(clipRgn->region);
        clip.rect(portBits.bounds);
    }
    if (maskRgn) clip.region(*maskRgn);
    if (clip.empty() || !dst.baseAddr) return;

    const Raster d = rasterOf(dst);
    Raster s = rasterOf(src);
    const Transfer t = reduce(mode, fgColor, bkColor);
    const Int srcW = srcRect.width(), srcH = srcRect.height(), dstW = dstRect.width(), dstH = dstRect.height();
    const bool scaled = srcW != dstW || srcH != dstH;
    const Rect& D = clip.bounds();
    auto srcRowOf = [&](Int v) {
        return scaled ? srcRect.top + ((v - dstRect.top) * srcH) / dstH : srcRect.top + (v - dstRect.top);
    };
    if (src.baseAddr && src.baseAddr == dst.baseAddr) {
        const Int a = srcRowOf(D.top) - s.top, b = srcRowOf(D.bottom - 1) - s.top;
        s = snapshotRows(s, std::min(a, b), std::max(a, b) + 1);
    }
    ScreenMark mark{&dst.baseAddr};
    thread_local std::vector<std::uint8_t> tScaled;

    clip.forEach([&](Int v, Int x0, Int x1) {
        mark();
        const Int rd = v - d.top;
        const Int rs = srcRowOf(v) - s.top;
        const bool srcRow = s.rowValid(rs);
        const Int a = x0 - d.left, b = x1 - d.left;
        if (!scaled) {
            // Source bit = destination bit + k, both relative to their bitmaps' left edges.
            const Int k = (srcRect.left - dstRect.left) + d.left - s.left;
            if (d.rowValid(rd) && (srcRow || rs < 0 || rs >= s.height)) {
                std::uint8_t* dp = d.row(rd);
                if (!srcRow) {
                    transferSpan(dp, d.need, a, b, t.op, t.invert, ZeroSource{}, AllOnes{});
                    return;
                }
                const std::uint8_t* sp = s.row(rs);
                if (alignedSpan(dp, d.need, a, b, s, sp, k, t.op, t.invert)) return;
                transferSpan(dp, d.need, a, b, t.op, t.invert, RowSource{&s, sp, k}, AllOnes{});
                return;
            }
            for (Int x = a; x < b; ++x) d.set(x, rd, applyBit(t.op, d.get(x, rd), s.get(x + k, rs) != t.invert));
            return;
        }
        // Scaled: sample the source row for this span into a buffer laid out like the destination row.
        const Int need = (b + 7) >> 3;
        if (static_cast<Int>(tScaled.size()) < need + 8) tScaled.resize(static_cast<std::size_t>(need + 8));
        std::fill(tScaled.begin() + (a >> 3), tScaled.begin() + need, std::uint8_t{0});
        const std::uint8_t* sp = srcRow ? s.row(rs) : nullptr;
        for (Int x = a; x < b; ++x) {
            const Int sh = srcRect.left + ((x + d.left - dstRect.left) * srcW) / dstW - s.left;
            bool bit;
            if (sp) bit = sh >= 0 && sh < s.width && ((sp[sh >> 3] >> (7 - (sh & 7))) & 1);
            else bit = s.get(sh, rs);
            if (bit) tScaled[static_cast<std::size_t>(x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        if (d.rowValid(rd)) {
            Raster buf;
            buf.data = tScaled.data();
            buf.width = 8 * need;
            buf.need = need;
            transferSpan(d.row(rd), d.need, a, b, t.op, t.invert, RowSource{&buf, tScaled.data(), 0}, AllOnes{});
            return;
        }
        for (Int x = a; x < b; ++x) {
            const bool bit = (tScaled[static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
            d.set(x, rd, applyBit(t.op, d.get(x, rd), bit != t.invert));
        }
    });
}

void GrafPort::copyMask(const BitMap& src, const BitMap& mask, const BitMap& dst, const Rect& srcRect,
                        const Rect& maskRect, const Rect& dstRect)
{
    if (srcRect.isEmpty() || dstRect.isEmpty()) return;
    Clipper clip;
    clip.rect(dstRect);
    clip.rect(dst.bounds);
    if (isOwnBitmap(dst)) {
        clip.region(visRgn->region);
        clip.region(clipRgn->region);
        clip.rect(portBits.bounds);
    }
    if (clip.empty()) return;
    const Raster d = rasterOf(dst);
    Raster s = rasterOf(src);
    Raster m = rasterOf(mask);
    const Rect& D = clip.bounds();
    // Reading a block while writing it would read back pixels already copied: read from a snapshot.
    if (src.baseAddr && src.baseAddr == dst.baseAddr) {
        const Int top = srcRect.top + (D.top - dstRect.top) - s.top;
        s = snapshotRows(s, top, top + D.height());
    }
    thread_local Bytes tMaskSnapshot;
    if (mask.baseAddr && mask.baseAddr == dst.baseAddr) {
        // Taken whole: the source may already hold the one snapshot buffer.
        tMaskSnapshot.assign(mask.baseAddr->bytes.begin(), mask.baseAddr->bytes.end());
        m.data = tMaskSnapshot.empty() ? nullptr : tMaskSnapshot.data();
        m.computeValidRows();
    }
    ScreenMark mark{&dst.baseAddr};
    clip.forEach([&](Int v, Int x0, Int x1) {
        mark();
        const Int rd = v - d.top;
        const Int rs = srcRect.top + (v - dstRect.top) - s.top;
        const Int rm = maskRect.top + (v - dstRect.top) - m.top;
        const Int a = x0 - d.left, b = x1 - d.left;
        const Int ks = (srcRect.left - dstRect.left) + d.left - s.left;
        const Int km = (maskRect.left - dstRect.left) + d.left - m.left;
        const bool srcOut = rs < 0 || rs >= s.height, maskOut = rm < 0 || rm >= m.height;
        if (maskOut) return;
        if (d.rowValid(rd) && m.rowValid(rm) && (s.rowValid(rs) || srcOut)) {
            const std::uint8_t* mp = m.row(rm);
            auto maskWord = [&](Int i) { return m.fetch(mp, 8 * i + km); };
            if (srcOut) transferSpan(d.row(rd), d.need, a, b, Op::copy, false, ZeroSource{}, maskWord);
            else transferSpan(d.row(rd), d.need, a, b, Op::copy, false, RowSource{&s, s.row(rs), ks}, maskWord);
            return;
        }
        for (Int x = a; x < b; ++x)
            if (m.get(x + km, rm)) d.set(x, rd, s.get(x + ks, rs));
    });
}

Region GrafPort::scrollRect(const Rect& rect, Int dh, Int dv)
{
    const Region A = Region(rect).intersection(drawableRegion());
    if (A.isEmpty()) return Region();
    const Region B = A.offsetBy(dh, dv).intersection(A);
    if (portBits.baseAddr && !B.isEmpty()) {
        const Raster d = rasterOf(portBits);
        const Rect& bb = B.bounds();
        const Raster s = snapshotRows(d, bb.top - dv - d.top, bb.bottom - dv - d.top);
        Screen::shared().noteChange(portBits.baseAddr);
        Clipper clip;
        clip.region(B);
        const Int k = -dh;
        clip.forEach([&](Int v, Int x0, Int x1) {
            const Int rd = v - d.top, rs = rd - dv;
            const Int a = x0 - d.left, b = x1 - d.left;
            const bool srcOut = rs < 0 || rs >= s.height;
            if (d.rowValid(rd) && (srcOut || s.rowValid(rs))) {
                if (srcOut) transferSpan(d.row(rd), d.need, a, b, Op::copy, false, ZeroSource{}, AllOnes{});
                else transferSpan(d.row(rd), d.need, a, b, Op::copy, false, RowSource{&s, s.row(rs), k}, AllOnes{});
                return;
            }
            for (Int x = a; x < b; ++x) d.set(x, rd, s.get(x + k, rs));
        });
    } else if (portBits.baseAddr) {
        Screen::shared().noteChange(portBits.baseAddr);
    }
    Region C = A.subtracting(B);
    fill(C, bkPat, patCopy);
    return C;
}

void CalcMask(const BitMap& src, const BitMap& dst, const Rect& srcRect, const Rect&)
{
    const Int w = srcRect.right - srcRect.left, h = srcRect.bottom - srcRect.top;
    if (w < 1 || h < 1) return;
    const Raster s = rasterOf(src);
    const std::size_t W = static_cast<std::size_t>(w), H = static_cast<std::size_t>(h);
    std::vector<std::uint8_t> reached(W * H, 0);
    auto black = [&](Int x, Int y) { return s.get(srcRect.left + x - s.left, srcRect.top + y - s.top); };
    std::vector<std::pair<Int, Int>> stack;
    stack.reserve(2 * (W + H));
    for (Int x = 0; x < w; ++x) {
        stack.emplace_back(x, 0);
        stack.emplace_back(x, h - 1);
    }
    for (Int y = 0; y < h; ++y) {
        stack.emplace_back(0, y);
        stack.emplace_back(w - 1, y);
    }
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        std::uint8_t& cell = reached[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
        if (cell || black(x, y)) continue;
        cell = 1;
        stack.emplace_back(x + 1, y);
        stack.emplace_back(x - 1, y);
        stack.emplace_back(x, y + 1);
        stack.emplace_back(x, y - 1);
    }
    const Raster d = rasterOf(dst);
    for (Int y = 0; y < h; ++y)
        for (Int x = 0; x < w; ++x) d.set(x, y, !reached[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)]);
}

// ---------------------------------------------------------------------------------------------------
// Globals

GrafPtr thePort = GrafPort::make(Rect{0, 0, 1, 1});
QDGlobals qd{thePort, Screen::shared().bits()};

Int Random()
{
    Int s = qd.randSeed & 0x7FFFFFFF;
    if ((qd.randSeed & 0x7FFFFFFE) == 0) s = 1;
    qd.randSeed = (s * 16807) % 2147483647;
    const Int low = qd.randSeed & 0xFFFF;
    if (low == 0x8000) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
}

// ---------------------------------------------------------------------------------------------------
// Classic calls on thePort

void SetPort(const GrafPtr& port)
{
    if (port) thePort = port;
}
void GetPort(GrafPtr& port) { port = thePort; }
void SetPortBits(const BitMap& bm) { thePort->portBits = bm; }

void PortSize(Int width, Int height)
{
    thePort->portRect.bottom = thePort->portRect.top + height;
    thePort->portRect.right = thePort->portRect.left + width;
}

void SetOrigin(Int h, Int v)
{
    GrafPort& p = *thePort;
    const Int dh = h - p.portRect.left, dv = v - p.portRect.top;
    if (dh == 0 && dv == 0) return;
    p.portRect.offset(dh, dv);
    p.portBits.bounds.offset(dh, dv);
    p.visRgn->region.offset(dh, dv);
}

void GlobalToLocal(Point& p)
{
    p.v += thePort->portBits.bounds.top;
    p.h += thePort->portBits.bounds.left;
}

void LocalToGlobal(Point& p)
{
    p.v -= thePort->portBits.bounds.top;
    p.h -= thePort->portBits.bounds.left;
}

void ClipRect(const Rect& r) { thePort->clipRgn = makeRgnHandle(Region(r)); }
void GetClip(const RgnHandle& rgn)
{
    if (rgn) rgn->region = thePort->clipRgn->region;
}
void SetClip(const RgnHandle& rgn) { thePort->clipRgn = makeRgnHandle(rgn ? rgn->region : Region()); }

void MoveTo(Int h, Int v) { thePort->pnLoc = Point{v, h}; }
void Move(Int dh, Int dv)
{
    thePort->pnLoc.h += dh;
    thePort->pnLoc.v += dv;
}
void LineTo(Int h, Int v) { thePort->lineTo(h, v); }
void Line(Int dh, Int dv) { thePort->lineTo(thePort->pnLoc.h + dh, thePort->pnLoc.v + dv); }
void PenSize(Int width, Int height) { thePort->pnSize = Point{height, width}; }
void PenPat(const Pattern& pat) { thePort->pnPat = pat; }
void PenMode(Int mode) { thePort->pnMode = mode; }
void PenNormal()
{
    thePort->pnSize = Point{1, 1};
    thePort->pnMode = patCopy;
    thePort->pnPat = qd.black;
}
void GetPenState(PenState& state) { state = thePort->penState(); }
void SetPenState(const PenState& state) { thePort->setPenState(state); }
void HidePen() { thePort->pnVis -= 1; }
void ShowPen() { thePort->pnVis += 1; }
void GetPen(Point& p) { p = thePort->pnLoc; }
void BackPat(const Pattern& pat) { thePort->bkPat = pat; }

void ForeColor(Int color) { thePort->fgColor = color == whiteColor ? RGBColor::white : RGBColor::black; }
void BackColor(Int color) { thePort->bkColor = color == blackColor ? RGBColor::black : RGBColor::white; }
void RGBForeColor(const RGBColor& c) { thePort->fgColor = c; }
void RGBBackColor(const RGBColor& c) { thePort->bkColor = c; }
void GetForeColor(RGBColor& c) { c = thePort->fgColor; }
void GetBackColor(RGBColor& c) { c = thePort->bkColor; }

void FrameRect(const Rect& r) { thePort->frameRect(r); }
void PaintRect(const Rect& r) { thePort->paint(Region(r)); }
void EraseRect(const Rect& r) { thePort->erase(Region(r)); }
void InvertRect(const Rect& r) { thePort->invert(Region(r)); }
void FillRect(const Rect& r, const Pattern& pat) { thePort->fillShape(Region(r), pat); }

void FrameRoundRect(const Rect& r, Int ow, Int oh) { thePort->frameRoundRect(r, ow, oh); }
void PaintRoundRect(const Rect& r, Int ow, Int oh) { thePort->paint(Region::roundRect(r, ow, oh)); }
void EraseRoundRect(const Rect& r, Int ow, Int oh) { thePort->erase(Region::roundRect(r, ow, oh)); }
void InvertRoundRect(const Rect& r, Int ow, Int oh) { thePort->invert(Region::roundRect(r, ow, oh)); }
void FillRoundRect(const Rect& r, Int ow, Int oh, const Pattern& pat) { thePort->fillShape(Region::roundRect(r, ow, oh), pat); }

void FrameOval(const Rect& r) { thePort->frameOval(r); }
void PaintOval(const Rect& r) { thePort->paint(Region::oval(r)); }
void EraseOval(const Rect& r) { thePort->erase(Region::oval(r)); }
void InvertOval(const Rect& r) { thePort->invert(Region::oval(r)); }
void FillOval(const Rect& r, const Pattern& pat) { thePort->fillShape(Region::oval(r), pat); }

namespace {
const Region& regionOf(const RgnHandle& h)
{
    static const Region kEmpty;
    return h ? h->region : kEmpty;
}
} // namespace

void FrameRgn(const RgnHandle& rgn) { thePort->frameRgn(regionOf(rgn)); }
void PaintRgn(const RgnHandle& rgn) { thePort->paint(regionOf(rgn)); }
void EraseRgn(const RgnHandle& rgn) { thePort->erase(regionOf(rgn)); }
void InvertRgn(const RgnHandle& rgn) { thePort->invert(regionOf(rgn)); }
void FillRgn(const RgnHandle& rgn, const Pattern& pat) { thePort->fillShape(regionOf(rgn), pat); }

void OpenRgn() { thePort->recording = std::make_shared<RegionRecorder>(); }

void CloseRgn(const RgnHandle& rgn)
{
    std::shared_ptr<RegionRecorder> rec = std::move(thePort->recording);
    thePort->recording.reset();
    if (rgn) rgn->region = rec ? rec->result() : Region();
}

void CopyBits(const BitMap& src, const BitMap& dst, const Rect& srcRect, const Rect& dstRect, Int mode,
              const RgnHandle& maskRgn)
{
    thePort->copyBits(src, dst, srcRect, dstRect, mode, maskRgn ? &maskRgn->region : nullptr);
}

void CopyMask(const BitMap& src, const BitMap& mask, const BitMap& dst, const Rect& srcRect, const Rect& maskRect,
              const Rect& dstRect)
{
    thePort->copyMask(src, mask, dst, srcRect, maskRect, dstRect);
}

void ScrollRect(const Rect& r, Int dh, Int dv, const RgnHandle& updateRgn)
{
    Region erased = thePort->scrollRect(r, dh, dv);
    if (updateRgn) updateRgn->region = std::move(erased);
}
