/*
 * Draws into one-bit bitmaps: shapes filled with an 8 by 8 pattern, lines, outlines, bit
 * transfers, scrolling and mask building, plus the classic calls that forward to thePort. A
 * drawing call builds a Clipper from its destination and its regions, reduces the transfer mode
 * and the port's colours to one Op with an optional inversion, and views the bitmap as a Raster.
 * Rows that lie wholly inside the block go to the row kernels and the rest pixel by pixel, so both
 * paths must give the same pixels. Clipping works in local coordinates, while rows and bits are
 * counted from the bitmap's top-left corner; subtracting the raster's left and top converts
 * between them. While a port is recording, fills, frames and lines go to its recorder instead of
 * the bitmap. Snapshots and scratch buffers belong to the thread and are reused from call to call.
 */
#include "QuickDraw.h"
#include "QuickDrawKernels.h"

#include "Screen.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

const RGBColor RGBColor::black{0, 0, 0};
const RGBColor RGBColor::white{65535, 65535, 65535};

namespace {

using namespace QuickDrawKernels;

// Stores a * b + c in out and answers whether it fitted. After false, out is either untouched or
// wrapped, so callers must not use it.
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
        // An empty rectangle, or one whose width or height overflows, becomes 0 by 0. Then
        // computeValidRows finds no rows, byteIndex refuses each pixel, and later arithmetic needs
        // no special case.
        if (b.isEmpty() || __builtin_sub_overflow(b.right, b.left, &w) || __builtin_sub_overflow(b.bottom, b.top, &h)) w = h = 0;
        width = w;
        height = h;
        // Rounds up to whole bytes: 17 pixels need (17 + 7) >> 3 = 3. This can be less than
        // rowBytes, which also counts padding.
        need = (width + 7) >> 3;
        computeValidRows();
    }

    // Rows r with offset + r * rowBytes >= 0 and offset + r * rowBytes + need <= size, found once per call.
    // They form one interval; 128-bit arithmetic keeps any offset and rowBytes exact.
    void computeValidRows()
    {
        valid0 = valid1 = 0;
        if (!data || height <= 0 || need <= 0 || need > size) return;
        if (offset >= 0 && rowBytes > 0) {
            // The usual bitmap: rows from the block's start, so only the last rows can fall outside.
            const Int room = size - need - offset;
            if (room < 0) return;
            // With size 60, need 8, offset 0, rowBytes 8 and height 8, room is 52 and 52 / 8 = 6,
            // so valid1 is 7. Row 6 ends at byte 56; row 7 would end at 64, outside the block.
            valid1 = std::min(height - 1, room / rowBytes) + 1;
            return;
        }
        if (offset > -kSmall && offset < kSmall && size < kSmall && rowBytes > -kSmall && rowBytes < kSmall) {
            validRowsIn<Int>();
            return;
        }
        __extension__ typedef __int128 I128;
        validRowsIn<I128>();
    }

    // Below this bound the sums and negations in validRowsIn stay far inside the range of Int, so
    // the slower 128-bit version runs just for extreme values.
    static constexpr Int kSmall = Int{1} << 40;

    // The interval in integers of type I, wide enough for offset, size and rowBytes.
    template <class I> void validRowsIn()
    {
        const I off = offset, room = static_cast<I>(size - need) - off; // r * rowBytes must lie in [-off, room]
        // C++ division cuts towards zero, so negative values need care: floorDiv(-5, 8) is -((5 +
        // 7) / 8) = -1, and ceilDiv(5, 8) is 1. The divisor must be positive, which is why a
        // negative rowBytes is negated below.
        auto floorDiv = [](I x, I d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
        auto ceilDiv = [&](I x, I d) { return -floorDiv(-x, d); };
        I lo, hi;
        if (rowBytes == 0) {
            // With rowBytes 0 each row is the same bytes, so either the whole height is valid or
            // none of it.
            if (off < 0 || room < 0) return;
            lo = 0;
            hi = height - 1;
        } else if (rowBytes > 0) {
            lo = ceilDiv(-off, rowBytes);
            hi = floorDiv(room, rowBytes);
        } else {
            // Rows stored bottom-up: the row number grows as the byte offset falls, so the two
            // limits swap roles. With size 64, need 8, offset 56, rowBytes -8 and height 8, room
            // is 0, lo is 0 and hi is 56 / 8 = 7.
            const I rb = -static_cast<I>(rowBytes);
            lo = ceilDiv(-room, rb);
            hi = floorDiv(off, rb);
        }
        if (lo < 0) lo = 0;
        if (hi > height - 1) hi = height - 1;
        if (lo <= hi) {
            valid0 = static_cast<Int>(lo);
            valid1 = static_cast<Int>(hi) + 1;
        }
    }

    bool rowValid(Int r) const { return r >= valid0 && r < valid1; }
    // Meant for rows that pass rowValid; for others the pointer can lie outside the block. The
    // result may be used for `need` bytes.
    std::uint8_t* row(Int r) const { return data + (offset + r * rowBytes); }

    // Checked single-pixel access; x and r are relative to the bounds' top-left.
    Int byteIndex(Int x, Int r) const
    {
        Int o;
        if (!data || x < 0 || x >= width || r < 0 || r >= height || !mulAdd(r, rowBytes, offset, o)) return -1;
        // The row's start alone may lie outside the block while this pixel's byte is inside it, or
        // the reverse, so the test is made on the final byte index.
        if (__builtin_add_overflow(o, x >> 3, &o) || o < 0 || o >= size) return -1;
        return o;
    }
    bool get(Int x, Int r) const
    {
        Int i = byteIndex(x, r);
        // Bit 7 of a byte is its leftmost pixel: x = 10 is in byte 1, shifted down by 7 - 2 = 5. A
        // byteIndex of -1 reads as white.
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
        // An unaligned position reads nine bytes, q to q + 8. The ninth starts at or before pixel
        // pos + 64, so the demand for 72 pixels keeps it inside the row's `need` bytes.
        if (pos >= 0 && pos + 72 <= width) {
            const Int q = pos >> 3;
            const int sh = static_cast<int>(pos & 7);
            std::uint64_t w = memToBE(load64(p + q));
            // For pos = 3 the eight bytes move left by 3 and the freed low bits take the top 3
            // bits of the ninth byte.
            if (sh) w = (w << sh) | (p[q + 8] >> (8 - sh));
            return w;
        }
        return fetchEdge(p, pos);
    }
    // Handles windows that overlap a row's edge, also with a negative pos. For pos = -3, q is -1
    // and sh is 5, so three white bits come from the absent byte -1 and pixel 0 follows them.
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
        // Also clears the padding bits behind the last pixel of the row, which byteAt cannot tell
        // from pixels because they share its last byte.
        return w & maskBE(a - pos, b - pos);
    }
};

// The raster borrows the block's bytes and takes no share in the handle, so it must not outlive
// the block. Without a block it still has its geometry, but reads white and has no valid rows.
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

struct Transfer {
    Op op = Op::copy;
    bool invert = false;
};

// Just the low three bits of the mode count: bit 2 inverts the source and the low two choose the
// operation. Mode 12 gives an inverted copy and mode 10 a xor. A colour is either black or not
// black here, so other colours behave like white.
Transfer reduce(Int mode, const RGBColor& fg, const RGBColor& bk)
{
    const bool fgBlack = fg.isBlack(), bkBlack = bk.isBlack();
    Transfer t;
    t.invert = (mode & 4) != 0;
    switch (mode & 3) {
    case 0:
        // Copy paints black source pixels in the foreground colour and white ones in the
        // background colour. If both are black or both are not, the source no longer matters and
        // the area is simply set or cleared.
        if (fgBlack == bkBlack) t.op = fgBlack ? Op::set : Op::clear;
        else {
            t.op = Op::copy;
            // White on black is a copy of the opposite source. If the mode already asked for an
            // inversion, the two cancel out.
            if (!fgBlack) t.invert = !t.invert;
        }
        break;
    // Black source pixels take the foreground colour and the others leave the destination alone,
    // so a foreground that is not black turns Or into clearing.
    case 1: t.op = fgBlack ? Op::orr : Op::bic; break;
    case 2: t.op = Op::xorr; break;
    // The same with the background colour: black source pixels clear the destination, unless the
    // background is black, when they set it.
    default: t.op = bkBlack ? Op::orr : Op::bic; break;
    }
    return t;
}

// Bits outside m come back unchanged in each case. The operations work bit by bit, so the byte
// order does not matter as long as d, s and m share one.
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

// The one-pixel form of apply. The two must agree, because one drawing may use the kernels for
// some rows and this for others.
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

// One span [d0, d1) of a valid destination row from a source giving, for each destination byte i, the
// big-endian 64 source bits that land on destination bits [8i, 8i + 64). `mask` gives a second
// big-endian word per chunk that limits the write (all ones for plain transfers).
template <class Src, class Mask>
void transferSpan(std::uint8_t* dp, Int need, Int d0, Int d1, Op op, bool invert, Src&& src, Mask&& mask)
{
    const std::uint64_t inv = invert ? ~std::uint64_t{0} : 0;
    // i is the byte where a 64-bit chunk starts. For d0 = 10 and d1 = 100 the chunks start at
    // bytes 1 and 9; the first writes its bits 2 to 63, the second its bits 0 to 27. The mask m
    // protects the bits before and after the span.
    for (Int i = d0 >> 3; 8 * i < d1; i += 8) {
        const Int base = 8 * i;
        const Int a = std::max(d0, base) - base, b = std::min(d1, base + 64) - base;
        const std::uint64_t m = maskBE(a, b) & mask(i);
        const std::uint64_t s = src(i) ^ inv;
        // A whole word is used just where eight bytes of the row remain. It stays in memory order,
        // and the source and mask are converted to match.
        if (i + 8 <= need) {
            const std::uint64_t d = load64(dp + i);
            store64(dp + i, apply<std::uint64_t>(op, d, beToMem(s), beToMem(m)));
        } else {
            // Near the row's end only the bytes the span reaches are read and written, so nothing
            // past them is touched. An end of b = 28 gives n = (27 >> 3) + 1 = 4 bytes.
            const Int n = ((b - 1) >> 3) + 1;
            std::uint64_t d = 0;
            for (Int k = 0; k < n; ++k) d |= std::uint64_t{dp[i + k]} << (56 - 8 * k);
            d = apply<std::uint64_t>(op, d, s, m);
            for (Int k = 0; k < n; ++k) dp[i + k] = static_cast<std::uint8_t>(d >> (56 - 8 * k));
        }
    }
}

// The bits of source row sp (valid in raster s) that land on destination bits, with source bit =
// destination bit + k.
struct RowSource {
    const Raster* s;
    const std::uint8_t* p;
    Int k;
    // The position may be negative or past the source's width; fetch then supplies white bits, so
    // the caller need not trim the span. The raster and the row pointer must outlive this object.
    std::uint64_t operator()(Int i) const { return s->fetch(p, 8 * i + k); }
};

struct ZeroSource {
    std::uint64_t operator()(Int) const { return 0; }
};

// The kernels of the operation, for the instruction set of this processor.
bool haveAvx512()
{
#if defined(__x86_64__)
    // The processor is asked once and the answer kept. The wide kernels are chosen only if both
    // features are present.
    static const bool yes = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return yes;
#else
    return false;
#endif
}

const RowKernels& kernelsOf(Op op)
{
    // Both tables are indexed by the numeric value of Op, so their entries must follow the order
    // of its enumerators.
    static const RowKernels* const narrow[] = {&kSetNarrow, &kClearNarrow, &kCopyNarrow, &kOrNarrow, &kBicNarrow, &kXorNarrow};
    static const RowKernels* const wide[] = {&kSetWide, &kClearWide, &kCopyWide, &kOrWide, &kBicWide, &kXorWide};
    return *(haveAvx512() ? wide : narrow)[static_cast<std::size_t>(op)];
}

void fillRows(std::uint8_t* row0, Int rowBytes, Int nrows, const std::uint8_t* pat, Int a, Int b, Op op)
{
    kernelsOf(op).fillRows(row0, rowBytes, nrows, pat, a, b);
}

void blitRows(std::uint8_t* d0, Int dRowBytes, Int dNeed, const std::uint8_t* s0, Int sRowBytes, Int sNeed, Int nrows, Int a,
              Int b, Int k, Op op, bool invert)
{
    kernelsOf(op).blitRows(d0, dRowBytes, dNeed, s0, sRowBytes, sNeed, nrows, a, b, k, invert);
}

void fillBands(const FillBand* bands, std::size_t nb, const Int* spans, Int rowBytes, const std::uint8_t* pat,
               std::uint8_t* scratch, Op op)
{
    kernelsOf(op).fillBands(bands, nb, spans, rowBytes, pat, scratch);
}

// ---------------------------------------------------------------------------------------------------
// Clipping: the intersection of a rectangle and some regions, walked span by span without building
// the intersection when at most one of the regions is complex.

class Clipper {
public:
    // The first rectangle is taken as it is, because c_ starts empty and an intersection with it
    // would stay empty. Any later empty result becomes Rect{}, so the clip remains empty from then
    // on.
    void rect(const Rect& r)
    {
        c_ = first_ ? r : c_.intersection(r);
        first_ = false;
        if (c_.isEmpty()) c_ = Rect{};
    }
    // Narrows the rectangle by the region's bounds and, if the region is not a plain rectangle,
    // remembers a pointer to it. The region must therefore outlive the clipper and stay unchanged.
    // The callers here add at most three regions, which fits the four places of cx_.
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
            // Complex regions are intersected only when spans are wanted, so a call whose
            // rectangle is already empty does not pay for it.
            combined_ = *cx_[0];
            for (int i = 1; i < n_; ++i) combined_ = combined_->intersection(*cx_[i]);
            r = &*combined_;
        }
        const Int top = std::max(c_.top, r->bounds().top), bottom = std::min(c_.bottom, r->bounds().bottom);
        for (Int v = top; v < bottom; ++v) {
            RegionRow row = r->spans(v);
            for (std::size_t k = 0; k + 1 < row.count; k += 2) {
                const Int x0 = std::max(row.points[k], c_.left), x1 = std::min(row.points[k + 1], c_.right);
                // Spans come in ascending order. For a clip from 10 to 20 and the points 0, 5, 12,
                // 30, 40, 50, the first span is skipped, the second is passed on as 12 to 20, and
                // the third starts past the right edge and ends the row.
                if (x0 < x1) f(v, x0, x1);
                else if (row.points[k] >= c_.right) break;
            }
        }
    }

    // f(vTop, vBottom, spans, count) for each band of consecutive scan lines with the same spans.
    template <class F> void forEachBand(F&& f)
    {
        if (empty()) return;
        if (n_ == 0) {
            const Int span[2] = {c_.left, c_.right};
            f(c_.top, c_.bottom, span, std::size_t{2});
            return;
        }
        const Region* r = cx_[0];
        if (n_ > 1) {
            combined_ = *cx_[0];
            for (int i = 1; i < n_; ++i) combined_ = combined_->intersection(*cx_[i]);
            r = &*combined_;
        }
        if (r->isRect()) {
            // The complex operands may intersect to a plain rectangle.
            const Rect c = c_.intersection(r->bounds());
            if (c.isEmpty()) return;
            const Int span[2] = {c.left, c.right};
            f(c.top, c.bottom, span, std::size_t{2});
            return;
        }
        const Int top = std::max(c_.top, r->bounds().top), bottom = std::min(c_.bottom, r->bounds().bottom);
        if (top >= bottom) return;
        // Runs of scan lines with the same stored row become one band, clipped to the rectangle once.
        thread_local std::vector<Int> clipped;
        auto emit = [&](Int from, Int to, RegionRow row) {
            // The buffer is refilled for each band, so the spans handed to f are good only during
            // that call; f must copy what it wants to keep.
            clipped.clear();
            for (std::size_t k = 0; k + 1 < row.count; k += 2) {
                const Int x0 = std::max(row.points[k], c_.left), x1 = std::min(row.points[k + 1], c_.right);
                if (x0 < x1) {
                    clipped.push_back(x0);
                    clipped.push_back(x1);
                } else if (row.points[k] >= c_.right) break;
            }
            if (!clipped.empty()) f(from, to, clipped.data(), clipped.size());
        };
        // The starts are row numbers counted from the region's top, in ascending order. With
        // starts 0, 4, 9 and a top 5 rows down, upper_bound finds the 9 and one step back gives
        // the band starting at 4.
        const auto& starts = r->bandStarts();
        const Int rTop = r->bounds().top, rRows = r->bounds().height();
        // The band holding scan line top, then each band after it up to bottom.
        std::size_t b = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), static_cast<std::uint32_t>(top - rTop)) - starts.begin() - 1);
        for (; b < starts.size(); ++b) {
            const Int from = std::max(rTop + static_cast<Int>(starts[b]), top);
            // A band ends where the next one starts, the last one at the region's bottom. With the
            // region's top at 100, starts 0, 4, 9 and a clip top of 105, the first band runs from
            // 105 to 109.
            const Int to = std::min(b + 1 < starts.size() ? rTop + static_cast<Int>(starts[b + 1]) : rTop + rRows, bottom);
            if (from >= bottom) break;
            if (from < to) emit(from, to, r->spans(from));
        }
    }
    bool isRect() const { return n_ == 0; }

private:
    Rect c_{};
    bool first_ = true;
    // Borrowed pointers: copying a Clipper copies them and not the regions.
    const Region* cx_[4] = {};
    int n_ = 0;
    std::optional<Region> combined_; // made only when two complex regions meet, so a clipper starts cheap
};

// Marks the screen once, before the first pixel of a call is written.
struct ScreenMark {
    const Handle* block;
    // Starting this as true silences the mark, which scrollRect does after it has told the screen
    // itself.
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

// Answers a raster with the geometry of s whose bytes are a copy of rows r0 up to r1, so the
// caller keeps its row numbers. There is one buffer per thread: the next call overwrites it, and
// two snapshots cannot be in use together.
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
    // If a row's position overflows, the whole block is copied instead.
    if (!mulAdd(r0, s.rowBytes, s.offset, a) || !mulAdd(r1 - 1, s.rowBytes, s.offset, b)) {
        a = 0;
        b = s.size;
    }
    Int lo = std::clamp(std::min(a, b), Int{0}, s.size);
    // Taking the smaller and larger of a and b covers rows stored in either direction. The larger
    // of need and rowBytes is added so that the last row is complete, even where a row's pixels
    // need more bytes than rowBytes.
    Int hi = std::clamp(std::max(a, b) + std::max(s.need, s.rowBytes), Int{0}, s.size);
    if (hi <= lo) lo = hi = 0;
    tSnapshot.assign(s.data + lo, s.data + hi);
    c.data = tSnapshot.empty() ? nullptr : tSnapshot.data();
    c.size = hi - lo;
    // Shifts the rows to match the copy. For rows 2 to 4 of 8 bytes each, lo is 16 and hi is 40,
    // and the offset 0 becomes -16, so row 2 starts at byte 0 of the copy.
    c.offset = s.offset - lo;
    c.computeValidRows();
    return c;
}

// The pattern rows from row r0 on, inverted as the transfer wants.
void rotatedPattern(const Pattern& pattern, Int r0, std::uint8_t inv, std::uint8_t out[8])
{
    // The eight rows as one word in memory order, turned so row r0 comes first.
    std::uint64_t w = load64(pattern.rows.data());
    // Each pattern row is one byte of the word. For r0 = 3 the turn is 24 bits, which brings row 3
    // to the lowest address; the direction depends on the byte order of the machine.
    const int by = 8 * static_cast<int>(r0 & 7);
    if constexpr (std::endian::native == std::endian::little) w = std::rotr(w, by);
    else w = std::rotl(w, by);
    // The multiplication repeats inv in each of the eight bytes, so 0xFF inverts the whole pattern
    // and 0 leaves it alone.
    store64(out, w ^ (0x0101010101010101ULL * inv));
}

// Fills the clipped area of a raster: whole bands through the row kernels, rows outside the block
// pixel by pixel.
void fillClipped(const Raster& d, Clipper& clip, const Pattern& pattern, const Transfer& t, ScreenMark& mark)
{
    const std::uint8_t inv = t.invert ? 0xFF : 0;
    auto slowRows = [&](Int from, Int to, const Int* spans, std::size_t n) {
        for (Int r = from; r < to; ++r) {
            // Pattern rows and columns are counted from the bitmap's top-left corner and not from
            // the shape, so neighbouring fills with one pattern join without a seam.
            const unsigned p = pattern.rows[static_cast<std::size_t>(r & 7)] ^ inv;
            for (std::size_t k = 0; k + 1 < n; k += 2)
                for (Int x = spans[k] - d.left; x < spans[k + 1] - d.left; ++x)
                    d.set(x, r, applyBit(t.op, d.get(x, r), (p >> (7 - (x & 7))) & 1));
        }
    };
    if (clip.isRect()) {
        // One rectangle: a single call of the row kernel.
        clip.forEachBand([&](Int vTop, Int vBottom, const Int* spans, std::size_t n) {
            mark();
            const Int r0 = vTop - d.top, r1 = vBottom - d.top;
            // Splits the band into valid rows and the rest. With rows 0 to 10 wanted and rows 0 to
            // 7 valid, ends exclusive, the kernel fills 0 to 7 and slowRows handles 7 to 10.
            const Int v0 = std::max(r0, d.valid0), v1 = std::min(r1, d.valid1);
            if (v0 < v1) {
                std::uint8_t pat[8];
                rotatedPattern(pattern, v0, inv, pat);
                fillRows(d.row(v0), d.rowBytes, v1 - v0, pat, spans[0] - d.left, spans[1] - d.left, t.op);
                slowRows(r0, v0, spans, n);
                slowRows(v1, r1, spans, n);
            } else {
                slowRows(r0, r1, spans, n);
            }
        });
        return;
    }
    // A complex clip: gather its bands (rows inside the block) and fill them all in one kernel call.
    thread_local std::vector<FillBand> tBands;
    thread_local std::vector<Int> tSpans;
    thread_local Bytes tScratch;
    // The vectors keep their capacity between calls, so they must be emptied here; leftover bands
    // would point into an earlier bitmap.
    tBands.clear();
    tSpans.clear();
    Int widest = 0;
    clip.forEachBand([&](Int vTop, Int vBottom, const Int* spans, std::size_t n) {
        mark();
        const Int r0 = vTop - d.top, r1 = vBottom - d.top;
        const Int v0 = std::max(r0, d.valid0), v1 = std::min(r1, d.valid1);
        if (v0 < v1) {
            // The band stores an index into tSpans and not a pointer, because later push_back
            // calls may move the vector's memory.
            const std::uint32_t at = static_cast<std::uint32_t>(tSpans.size());
            for (std::size_t k = 0; k < n; ++k) tSpans.push_back(spans[k] - d.left);
            tBands.push_back(FillBand{d.row(v0), v0, v1 - v0, at, static_cast<std::uint32_t>(n)});
            // Counts the bytes from the one holding the first pixel to the one holding the last.
            // Spans reaching from 10 to 100 touch bytes 1 to 12, which is 12 bytes.
            widest = std::max(widest, ((spans[n - 1] - d.left - 1) >> 3) - ((spans[0] - d.left) >> 3) + 1);
            slowRows(r0, v0, spans, n);
            slowRows(v1, r1, spans, n);
        } else {
            slowRows(r0, r1, spans, n);
        }
    });
    if (tBands.empty()) return;
    widest = std::max(widest, Int{128}); // the 64-byte-row kernel keeps a row mask twice over
    if (static_cast<Int>(tScratch.size()) < widest) tScratch.resize(static_cast<std::size_t>(widest));
    std::uint8_t pat[8];
    // The pattern starts at row 0 here, unlike in the single-rectangle path, because each band
    // carries its own first row v0.
    rotatedPattern(pattern, 0, inv, pat);
    fillBands(tBands.data(), tBands.size(), tSpans.data(), d.rowBytes, pat, tScratch.data(), t.op);
}

// The port's drawable area, to be narrowed to a shape.
Clipper portClip(const GrafPort& port)
{
    // The clipper points into the port's visRgn and clipRgn, so neither may be replaced or changed
    // while it is in use.
    Clipper clip;
    clip.region(port.visRgn->region);
    clip.region(port.clipRgn->region);
    clip.rect(port.portBits.bounds);
    return clip;
}

void fillRegion(GrafPort& port, const Region& shape, const Pattern& pattern, Int mode)
{
    Clipper clip = portClip(port);
    clip.region(shape);
    if (clip.empty() || !port.portBits.baseAddr) return;
    const Raster d = rasterOf(port.portBits);
    ScreenMark mark{&port.portBits.baseAddr};
    fillClipped(d, clip, pattern, reduce(mode, port.fgColor, port.bkColor), mark);
}

// Rectangles apart from one another filled as one drawing: the screen changes once.
void fillRects(GrafPort& port, std::span<const Rect> rects, const Pattern& pattern, Int mode)
{
    if (!port.portBits.baseAddr) return;
    const Raster d = rasterOf(port.portBits);
    ScreenMark mark{&port.portBits.baseAddr};
    const Transfer t = reduce(mode, port.fgColor, port.bkColor);
    const Clipper drawable = portClip(port);
    for (const Rect& r : rects) {
        // Each rectangle narrows a fresh copy. Narrowing one shared clipper would leave the common
        // part of all the rectangles so far.
        Clipper clip = drawable;
        clip.rect(r);
        if (!clip.empty()) fillClipped(d, clip, pattern, t, mark);
    }
}

// An unscaled transfer of the clipped area: destination row r reads source row r + dRow, destination
// bit x reads source bit x + k. Source pixels outside the source are white.
void blitClipped(const Raster& d, const Raster& s, Clipper& clip, Int dRow, Int k, const Transfer& t, ScreenMark& mark)
{
    const std::uint8_t inv = t.invert ? 0xFF : 0;
    // Source pixels outside the source are white, or black after inversion, so they can be drawn
    // as a solid pattern by the fill kernel.
    const std::uint8_t white[8] = {inv, inv, inv, inv, inv, inv, inv, inv};
    auto whiteSource = [&](Int r) { return !s.data || r + dRow < 0 || r + dRow >= s.height; };
    auto slowRow = [&](Int r, Int a, Int b) {
        for (Int x = a; x < b; ++x) d.set(x, r, applyBit(t.op, d.get(x, r), s.get(x + k, r + dRow) != t.invert));
    };
    auto band = [&](Int r0, Int r1, Int a, Int b) {
        // Columns whose source lies inside the source bitmap.
        const Int ia = std::clamp(-k, a, b), ib = std::clamp(s.width - k, ia, b);
        // Walks the band in runs of rows that can be treated alike. Each branch moves r on by at
        // least one row, so the loop ends.
        for (Int r = r0; r < r1;) {
            if (!d.rowValid(r)) {
                slowRow(r, a, b);
                ++r;
                continue;
            }
            if (whiteSource(r)) {
                Int e = r + 1;
                while (e < r1 && d.rowValid(e) && whiteSource(e)) ++e;
                fillRows(d.row(r), d.rowBytes, e - r, white, a, b, t.op);
                r = e;
                continue;
            }
            if (!s.rowValid(r + dRow)) {
                slowRow(r, a, b);
                ++r;
                continue;
            }
            // The run lasts while both the destination row and its source row are valid. Both were
            // checked for r, so e is greater than r.
            const Int e = std::min({r1, d.valid1, s.valid1 - dRow});
            // Columns left and right of the source are filled as white. For a span from 0 to 100
            // with k = -10 and a source 50 wide, ia is 10 and ib is 60: 0 to 10 and 60 to 100 are
            // white, and 10 to 60 is transferred.
            if (a < ia) fillRows(d.row(r), d.rowBytes, e - r, white, a, ia, t.op);
            if (ib < b) fillRows(d.row(r), d.rowBytes, e - r, white, ib, b, t.op);
            if (ia < ib)
                blitRows(d.row(r), d.rowBytes, d.need, s.row(r + dRow), s.rowBytes, s.need, e - r, ia, ib, k, t.op, t.invert);
            r = e;
        }
    };
    clip.forEachBand([&](Int vTop, Int vBottom, const Int* spans, std::size_t n) {
        mark();
        for (std::size_t i = 0; i + 1 < n; i += 2) band(vTop - d.top, vBottom - d.top, spans[i] - d.left, spans[i + 1] - d.left);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Bitmaps and patterns

BitMap::BitMap(const Rect& b) : bounds(b)
{
    const Int w = std::max(b.right - b.left, Int{0});
    const Int h = std::max(b.bottom - b.top, Int{0});
    // Rounds the row up to an even number of bytes: 16 pixels take 2 bytes and 17 pixels take 4.
    rowBytes = ((w + 15) >> 3) & ~Int{1};
    baseAddr = makeHandle(rowBytes * h);
}

bool BitMap::get(Int h, Int v) const
{
    if (!baseAddr || !bounds.contains(h, v)) return false;
    return rasterOf(*this).get(h - bounds.left, v - bounds.top);
}

// This is const because the pixels live in the shared block and not in the BitMap, so copies of
// the bitmap see the change too. A point outside the bounds is ignored.
void BitMap::set(Int h, Int v, bool black) const
{
    if (!baseAddr || !bounds.contains(h, v)) return;
    rasterOf(*this).set(h - bounds.left, v - bounds.top, black);
}

// The bounds are left out on purpose of the comparison: two bitmaps can share storage under
// different coordinates. isOwnBitmap compares the bounds as well.
bool BitMap::sameStorage(const BitMap& o) const
{
    return baseAddr == o.baseAddr && offset == o.offset && rowBytes == o.rowBytes;
}

Pattern::Pattern(const Bytes& bytes)
{
    // Bytes after the eighth are ignored; with fewer than eight, the remaining rows keep their
    // initial value.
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

// The hide count pnVis is not part of the state, so restoring a pen does not show or hide it.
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
        // Nothing is drawn while recording; the pattern and mode are ignored. Since areas combine
        // by xor, a part covered twice drops out again, which is how holes are made.
        recording->areas = recording->areas.xorWith(shape);
        return;
    }
    fillRegion(*this, shape, pattern, mode);
}

void GrafPort::paint(const Region& shape)
{
    // A hidden pen stops painting but not recording. erase, invert and fillShape go straight to
    // fill and so ignore pnVis.
    if (pnVis < 0 && !recording) return;
    fill(shape, pnPat, pnMode);
}

void GrafPort::erase(const Region& shape) { fill(shape, bkPat, patCopy); }
// reduce ignores the port's colours for xor, so inverting the same shape twice under the same clip
// restores the pixels.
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
    // The pen moves before any early return, so it ends at the new place even when it is hidden,
    // has no size, or the line goes into a recording.
    pnLoc = Point{ve, he};
    if (recording) {
        recording->edges.emplace_back(Point{vs, hs}, Point{ve, he});
        return;
    }
    if (pnVis < 0) return;
    const Int pw = pnSize.h, ph = pnSize.v;
    if (pw <= 0 || ph <= 0) return;
    const Int dx = he > hs ? he - hs : hs - he, dy = ve > vs ? ve - vs : vs - ve;
    // The pen hangs below and to the right of its position, so both ends are included. A 1 by 1
    // pen going from h 2 to 10 at v 5 fills columns 2 to 10, nine pixels, as the rectangle 2 to
    // 11.
    if (dx == 0 || dy == 0) {
        // A straight line's pen rectangles union to one rectangle.
        fill(Region(Rect{std::min(vs, ve), std::min(hs, he), std::max(vs, ve) + ph, std::max(hs, he) + pw}), pnPat, pnMode);
        return;
    }
    // Each row of the line's pixel set is the union of the pen spans that reach it. The path moves
    // monotonically in both directions, so per row the spans arrive in order and only extend one run.
    // Only the rows of the port's bitmap are kept: a line far longer than the port costs its walk, not a
    // row for every scan line it crosses.
    const Int vTop = std::max(std::min(vs, ve), portBits.bounds.top);
    const Int vBot = std::min(std::max(vs, ve) + ph, portBits.bounds.bottom);
    if (vTop >= vBot) return;
    const std::size_t rows = static_cast<std::size_t>(vBot - vTop);
    // The extreme start values mark a row as untouched: lo stays above hi until a pen position
    // reaches the row, and such rows get no span later.
    std::vector<Int> lo(rows, std::numeric_limits<Int>::max()), hi(rows, std::numeric_limits<Int>::min());
    const Int sx = hs < he ? 1 : -1, sy = vs < ve ? 1 : -1;
    // An integer line walk in which err decides whether h, v or both move. From (0, 0) to h 4, v
    // 2, dx is 4, dy is 2 and err starts at 2; the path is (0,0), (1,1), (2,1), (3,2), (4,2) as h,
    // v. With a 1 by 1 pen the rows get the spans 0 to 1, 1 to 3 and 3 to 5.
    Int err = dx - dy, h = hs, v = vs;
    while (true) {
        for (Int y = std::max(v, vTop); y < std::min(v + ph, vBot); ++y) {
            const std::size_t i = static_cast<std::size_t>(y - vTop);
            lo[i] = std::min(lo[i], h);
            hi[i] = std::max(hi[i], h + pw);
        }
        if (h == he && v == ve) break;
        // Past the kept rows and moving away from them: nothing more to draw.
        if (sy > 0 ? v >= vBot : v + ph <= vTop) break;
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
    std::vector<Int> points;
    std::vector<std::uint32_t> ends(rows);
    points.reserve(2 * rows);
    for (std::size_t i = 0; i < rows; ++i) {
        if (lo[i] < hi[i]) {
            points.push_back(lo[i]);
            points.push_back(hi[i]);
        }
        // Each entry is the number of points up to the end of that row. Three rows with one span
        // each give 2, 4, 6; an empty row repeats the number before it.
        ends[i] = static_cast<std::uint32_t>(points.size());
    }
    fill(Region::normalizedFlat(vTop, std::move(points), std::move(ends)), pnPat, pnMode);
}

void GrafPort::frame(const Region& outer, const Region& inner)
{
    if (recording) {
        // A recording takes the outer shape alone, so the pen's size has no part in the recorded
        // region.
        recording->areas = recording->areas.xorWith(outer);
        return;
    }
    if (pnVis >= 0) fill(outer.subtracting(inner), pnPat, pnMode);
}

namespace {
Rect frameInner(const Rect& r, const Point& pen)
{
    Rect in{r.top + pen.v, r.left + pen.h, r.bottom - pen.v, r.right - pen.h};
    // When the pen is too thick to leave an inside, the empty rectangle makes the frame cover the
    // whole shape. A height of 3 with a pen 2 high gives top 2 and bottom 1, which is empty.
    return in.isEmpty() ? Rect{} : in;
}
} // namespace

void GrafPort::frameRect(const Rect& r)
{
    if (r.isEmpty()) return;
    const Rect limit = shapeLimit(r);
    const Rect outer = r.intersection(limit);
    // The inside is computed from r before it is cut to the limit. Insetting the cut rectangle
    // instead would draw a side along the limit's edge, where the real rectangle has none.
    const Rect inner = frameInner(r, pnSize).intersection(limit);
    // The four sides below need a non-empty inside that lies within the outer rectangle, which a
    // negative pen size would break. A recording needs the region form, and for a hidden pen frame
    // draws nothing.
    if (recording || pnVis < 0 || inner.isEmpty() || pnSize.h < 0 || pnSize.v < 0) {
        frame(Region(outer), Region(inner));
        return;
    }
    // The four sides apart, each a plain rectangle to fill: the same pixels as the ring, far cheaper.
    const Rect sides[4] = {Rect{outer.top, outer.left, inner.top, outer.right},
                           Rect{inner.bottom, outer.left, outer.bottom, outer.right},
                           Rect{inner.top, outer.left, inner.bottom, inner.left},
                           Rect{inner.top, inner.right, inner.bottom, outer.right}};
    // The corners belong to the top and bottom sides, so no pixel is filled twice. That matters
    // for xor, where a second fill would undo the first.
    fillRects(*this, sides, pnPat, pnMode);
}

void GrafPort::frameRoundRect(const Rect& r, Int ow, Int oh)
{
    if (r.isEmpty()) return;
    const Rect in = frameInner(r, pnSize);
    const Rect limit = shapeLimit(r);
    // The pen takes its width from both sides of the corner ovals, so they shrink by twice the
    // pen: an ow of 16 with a pen 2 wide leaves 12. They stop at 0 when the pen is wider than the
    // corner.
    const Region inner = in.isEmpty() ? Region()
                                      : Region::roundRect(in, std::max(ow - 2 * pnSize.h, Int{0}), std::max(oh - 2 * pnSize.v, Int{0}), limit);
    frame(Region::roundRect(r, ow, oh, limit), inner);
}

// An oval is a rounded rectangle whose corner ovals are as large as the rectangle itself.
void GrafPort::frameOval(const Rect& r) { frameRoundRect(r, r.right - r.left, r.bottom - r.top); }

void GrafPort::frameRgn(const Region& r)
{
    const Int w = pnSize.h, h = pnSize.v;
    // A pixel is inside if the pixels one pen width to the left and right and one pen height above
    // and below also belong to the region. For a span from 0 to 10 and w = 1 the shifted copies
    // leave 1 to 9.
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
    // The port's visible and clip regions apply only when the destination is the port's own
    // bitmap. Any other bitmap is limited by its bounds, dstRect and maskRgn, which are all in
    // destination coordinates.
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
    // Picks one source row for each destination row, without blending. Scaling 2 rows up to 4
    // reads rows 0, 0, 1, 1.
    auto srcRowOf = [&](Int v) {
        return scaled ? srcRect.top + ((v - dstRect.top) * srcH) / dstH : srcRect.top + (v - dstRect.top);
    };
    // Compares the blocks and not the bitmaps, so overlap is caught even if the two have different
    // offsets or bounds. srcRowOf does not decrease as v grows, so the first and last clipped rows
    // enclose the source rows needed.
    if (src.baseAddr && src.baseAddr == dst.baseAddr) {
        const Int a = srcRowOf(D.top) - s.top, b = srcRowOf(D.bottom - 1) - s.top;
        s = snapshotRows(s, std::min(a, b), std::max(a, b) + 1);
    }
    ScreenMark mark{&dst.baseAddr};
    if (!scaled) {
        // The two offsets turn a destination row or bit, counted from d's corner, into a source
        // row or bit counted from s's corner.
        blitClipped(d, s, clip, (srcRect.top - dstRect.top) + d.top - s.top, (srcRect.left - dstRect.left) + d.left - s.left, t, mark);
        return;
    }
    // Scaled: sample each span's source row into a buffer laid out like the destination row.
    thread_local std::vector<std::uint8_t> tScaled;
    clip.forEach([&](Int v, Int x0, Int x1) {
        mark();
        const Int rd = v - d.top;
        const Int rs = srcRowOf(v) - s.top;
        const Int a = x0 - d.left, b = x1 - d.left;
        const Int need = (b + 7) >> 3;
        if (static_cast<Int>(tScaled.size()) < need) tScaled.resize(static_cast<std::size_t>(need));
        // Clears just the bytes this span will use. The rest may hold older bits, but the transfer
        // below is limited to a up to b.
        std::fill(tScaled.begin() + (a >> 3), tScaled.begin() + need, std::uint8_t{0});
        const std::uint8_t* sp = s.rowValid(rs) ? s.row(rs) : nullptr;
        for (Int x = a; x < b; ++x) {
            // The same sampling across the row: 3 source pixels stretched to 6 are read as 0, 0,
            // 1, 1, 2, 2.
            const Int sh = srcRect.left + ((x + d.left - dstRect.left) * srcW) / dstW - s.left;
            bool bit;
            if (sp) bit = sh >= 0 && sh < s.width && ((sp[sh >> 3] >> (7 - (sh & 7))) & 1);
            else bit = s.get(sh, rs);
            if (bit) tScaled[static_cast<std::size_t>(x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        if (d.rowValid(rd)) {
            // The buffer has the bit layout of the destination row, so the shift is 0, and with a
            // single row its rowBytes is not needed. Inversion happens here and not while
            // sampling.
            blitRows(d.row(rd), d.rowBytes, d.need, tScaled.data(), 0, need, 1, a, b, 0, t.op, t.invert);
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
    // The copy is not scaled: source and mask are lined up with dstRect by their top-left corners.
    // The port's colours play no part, since the pixels are copied as they are.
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
        // The first source row that the clipped area reads. Without scaling, the number of rows
        // read equals the clip's height.
        const Int top = srcRect.top + (D.top - dstRect.top) - s.top;
        s = snapshotRows(s, top, top + D.height());
    }
    thread_local Bytes tMaskSnapshot;
    if (mask.baseAddr && mask.baseAddr == dst.baseAddr) {
        // Taken whole: the source may already hold the one snapshot buffer.
        tMaskSnapshot.assign(mask.baseAddr->bytes.begin(), mask.baseAddr->bytes.end());
        m.data = tMaskSnapshot.empty() ? nullptr : tMaskSnapshot.data();
        // The copy starts at the block's first byte, so the offset and size already in m still fit
        // it.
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
        // Mask pixels outside the mask bitmap count as white, so this row of the destination stays
        // as it was.
        if (maskOut) return;
        // A source row outside the source still takes the fast path: it counts as white, and
        // ZeroSource clears the pixels under the mask.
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
    // B is the part of the area whose new pixels come from inside the area. For A from 0 to 10 and
    // dh = 3, B is 3 to 10 and the strip C from 0 to 3 is left to be erased.
    const Region B = A.offsetBy(dh, dv).intersection(A);
    if (portBits.baseAddr) {
        const Raster d = rasterOf(portBits);
        Screen::shared().noteChange(portBits.baseAddr);
        if (!B.isEmpty()) {
            const Rect& bb = B.bounds();
            // Copies the rows that B will read, found by undoing the shift. Without the copy a
            // scroll could read rows it had already overwritten.
            const Raster s = snapshotRows(d, bb.top - dv - d.top, bb.bottom - dv - d.top);
            Clipper clip;
            clip.region(B);
            ScreenMark already{&portBits.baseAddr, true};
            blitClipped(d, s, clip, -dv, -dh, Transfer{Op::copy, false}, already);
        }
    }
    // When the shift is as large as the area or larger, B is empty, so the whole of A is erased
    // and returned.
    Region C = A.subtracting(B);
    fill(C, bkPat, patCopy);
    return C;
}

// Floods the white pixels inwards from the edges of srcRect, then sets black in dst whatever the
// flood did not reach: the black pixels and the white ones they enclose. Writing starts after the
// flood is complete, so dst may share its block with src.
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
    // The flood starts from all four edges. Corners are pushed twice, which is harmless because a
    // cell already reached is skipped.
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
        // Neighbours are pushed without a check, so coordinates outside the area are dropped here,
        // before the cell is looked up.
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        std::uint8_t& cell = reached[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
        if (cell || black(x, y)) continue;
        cell = 1;
        // Spreads in four directions only, so a diagonal line of black pixels is enough to hold
        // the flood back.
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
// qd is set up from thePort, so it must stay defined after it: within one source file such objects
// are initialised in order of definition.
QDGlobals qd{thePort, Screen::shared().bits()};

Int Random()
{
    Int s = qd.randSeed & 0x7FFFFFFF;
    // A seed of 0 would stay 0 under multiplication, so 0 and 1 both start from 1.
    if ((qd.randSeed & 0x7FFFFFFE) == 0) s = 1;
    // From seed 1 the next seeds are 16807 and 282475249, and the answers are 16807 and 15089, the
    // low 16 bits of each. The product exceeds 32 bits, so Int must be wider than that.
    qd.randSeed = (s * 16807) % 2147483647;
    const Int low = qd.randSeed & 0xFFFF;
    // Taken as a signed 16-bit number this would be -32768; answering 0 keeps results between
    // -32767 and 32767.
    if (low == 0x8000) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
}

// ---------------------------------------------------------------------------------------------------
// Classic calls on thePort

void SetPort(const GrafPtr& port)
{
    // A null port is ignored, so thePort keeps pointing at a usable port.
    if (port) thePort = port;
}
void GetPort(GrafPtr& port) { port = thePort; }
// Replaces just the bitmap; portRect, visRgn and clipRgn keep their values, and the caller must
// set them if they should follow.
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
    // The rectangle, the bitmap's bounds and the visible region move together, so the port still
    // covers the same pixels under new numbers. clipRgn and the pen location keep their numbers
    // and so land on other pixels.
    p.portRect.offset(dh, dv);
    p.portBits.bounds.offset(dh, dv);
    p.visRgn->region.offset(dh, dv);
}

void GlobalToLocal(Point& p)
{
    // Global coordinates count from the bitmap's top-left corner. With bounds.top at -40, global
    // row 50 is local row 10; LocalToGlobal undoes this.
    p.v += thePort->portBits.bounds.top;
    p.h += thePort->portBits.bounds.left;
}

void LocalToGlobal(Point& p)
{
    p.v -= thePort->portBits.bounds.top;
    p.h -= thePort->portBits.bounds.left;
}

// Installs a new handle and leaves the old region unchanged, so a holder of the old handle sees no
// difference.
void ClipRect(const Rect& r) { thePort->clipRgn = makeRgnHandle(Region(r)); }
void GetClip(const RgnHandle& rgn)
{
    if (rgn) rgn->region = thePort->clipRgn->region;
}
// A null handle sets an empty clip region, after which drawing through the port's clip leaves no
// marks.
void SetClip(const RgnHandle& rgn) { thePort->clipRgn = makeRgnHandle(rgn ? rgn->region : Region()); }

void MoveTo(Int h, Int v) { thePort->pnLoc = Point{v, h}; }
void Move(Int dh, Int dv)
{
    thePort->pnLoc.h += dh;
    thePort->pnLoc.v += dv;
}
void LineTo(Int h, Int v) { thePort->lineTo(h, v); }
void Line(Int dh, Int dv) { thePort->lineTo(thePort->pnLoc.h + dh, thePort->pnLoc.v + dv); }
// Point takes the vertical value first, hence the swapped arguments.
void PenSize(Int width, Int height) { thePort->pnSize = Point{height, width}; }
void PenPat(const Pattern& pat) { thePort->pnPat = pat; }
void PenMode(Int mode) { thePort->pnMode = mode; }
// The pen's location and its hide count are left alone.
void PenNormal()
{
    thePort->pnSize = Point{1, 1};
    thePort->pnMode = patCopy;
    thePort->pnPat = qd.black;
}
void GetPenState(PenState& state) { state = thePort->penState(); }
void SetPenState(const PenState& state) { thePort->setPenState(state); }
// A counter and not a flag: two calls of HidePen need two of ShowPen before the pen draws again.
void HidePen() { thePort->pnVis -= 1; }
void ShowPen() { thePort->pnVis += 1; }
void GetPen(Point& p) { p = thePort->pnLoc; }
void BackPat(const Pattern& pat) { thePort->bkPat = pat; }

// Everything except whiteColor becomes black here, while BackColor turns everything except
// blackColor into white.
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
namespace {
Region portRoundRect(const Rect& r, Int ow, Int oh) { return Region::roundRect(r, ow, oh, thePort->shapeLimit(r)); }
} // namespace

void PaintRoundRect(const Rect& r, Int ow, Int oh) { thePort->paint(portRoundRect(r, ow, oh)); }
void EraseRoundRect(const Rect& r, Int ow, Int oh) { thePort->erase(portRoundRect(r, ow, oh)); }
void InvertRoundRect(const Rect& r, Int ow, Int oh) { thePort->invert(portRoundRect(r, ow, oh)); }
void FillRoundRect(const Rect& r, Int ow, Int oh, const Pattern& pat) { thePort->fillShape(portRoundRect(r, ow, oh), pat); }

void FrameOval(const Rect& r) { thePort->frameOval(r); }
void PaintOval(const Rect& r) { thePort->paint(portRoundRect(r, r.width(), r.height())); }
void EraseOval(const Rect& r) { thePort->erase(portRoundRect(r, r.width(), r.height())); }
void InvertOval(const Rect& r) { thePort->invert(portRoundRect(r, r.width(), r.height())); }
void FillOval(const Rect& r, const Pattern& pat) { thePort->fillShape(portRoundRect(r, r.width(), r.height()), pat); }

namespace {
const Region& regionOf(const RgnHandle& h)
{
    // A null handle acts as an empty region. The object is static so that the returned reference
    // stays valid.
    static const Region kEmpty;
    return h ? h->region : kEmpty;
}
} // namespace

void FrameRgn(const RgnHandle& rgn) { thePort->frameRgn(regionOf(rgn)); }
void PaintRgn(const RgnHandle& rgn) { thePort->paint(regionOf(rgn)); }
void EraseRgn(const RgnHandle& rgn) { thePort->erase(regionOf(rgn)); }
void InvertRgn(const RgnHandle& rgn) { thePort->invert(regionOf(rgn)); }
void FillRgn(const RgnHandle& rgn, const Pattern& pat) { thePort->fillShape(regionOf(rgn), pat); }

// Starts an empty recording; one that was still open is replaced and its contents are lost to the
// port.
void OpenRgn() { thePort->recording = std::make_shared<RegionRecorder>(); }

void CloseRgn(const RgnHandle& rgn)
{
    // The recording ends even when rgn is null, so drawing goes to the bitmap again. Without an
    // open recording, rgn becomes empty.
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
    // The scroll and the erasing happen whether or not the caller wants the erased region back.
    Region erased = thePort->scrollRect(r, dh, dv);
    if (updateRgn) updateRgn->region = std::move(erased);
}
