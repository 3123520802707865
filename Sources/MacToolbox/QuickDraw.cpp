#include "QuickDraw.h"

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
    // They form one interval; 128-bit arithmetic keeps any offset and rowBytes exact.
    void computeValidRows()
    {
        valid0 = valid1 = 0;
        if (!data || height <= 0 || need <= 0 || need > size) return;
        if (offset >= 0 && rowBytes > 0) {
            // The usual bitmap: rows from the block's start, so only the last rows can fall outside.
            const Int room = size - need - offset;
            if (room < 0) return;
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

    static constexpr Int kSmall = Int{1} << 40;

    // The interval in integers of type I, wide enough for offset, size and rowBytes.
    template <class I> void validRowsIn()
    {
        const I off = offset, room = static_cast<I>(size - need) - off; // r * rowBytes must lie in [-off, room]
        auto floorDiv = [](I x, I d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
        auto ceilDiv = [&](I x, I d) { return -floorDiv(-x, d); };
        I lo, hi;
        if (rowBytes == 0) {
            if (off < 0 || room < 0) return;
            lo = 0;
            hi = height - 1;
        } else if (rowBytes > 0) {
            lo = ceilDiv(-off, rowBytes);
            hi = floorDiv(room, rowBytes);
        } else {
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

// ---------------------------------------------------------------------------------------------------
// Row kernels: the inner loops of fills and blits. Each is built twice, for AVX2 and for the baseline
// instruction set, and picked when the library loads; the operation is chosen once per call, outside
// the loops. Vectors are GCC/clang vector extensions, so the same source serves both builds.

typedef std::uint8_t V64 __attribute__((vector_size(64)));
typedef std::uint8_t V32 __attribute__((vector_size(32)));
typedef std::uint8_t V16 __attribute__((vector_size(16)));
typedef std::uint8_t V8 __attribute__((vector_size(8)));
// The same widths seen as 16-bit lanes, for the shifts that x86 lacks on bytes.
typedef std::uint16_t H64 __attribute__((vector_size(64)));
typedef std::uint16_t H32 __attribute__((vector_size(32)));
typedef std::uint16_t H16 __attribute__((vector_size(16)));
typedef std::uint16_t H8 __attribute__((vector_size(8)));

template <class V> struct Lanes16;
template <> struct Lanes16<V64> { typedef H64 type; };
template <> struct Lanes16<V32> { typedef H32 type; };
template <> struct Lanes16<V16> { typedef H16 type; };
template <> struct Lanes16<V8> { typedef H8 type; };

template <Op op, class W> [[gnu::always_inline]] inline void applyFull(W& d, const W& s)
{
    if constexpr (op == Op::set) d = static_cast<W>(~W{});
    else if constexpr (op == Op::clear) d = W{};
    else if constexpr (op == Op::copy) d = s;
    else if constexpr (op == Op::orr) d |= s;
    else if constexpr (op == Op::bic) d &= static_cast<W>(~s);
    else d ^= s;
}

template <Op op, class W> [[gnu::always_inline]] inline void applyMasked(W& d, const W& s, const W& m)
{
    if constexpr (op == Op::set) d |= m;
    else if constexpr (op == Op::clear) d &= static_cast<W>(~m);
    else if constexpr (op == Op::copy) d = static_cast<W>((d & ~m) | (s & m));
    else if constexpr (op == Op::orr) d |= static_cast<W>(s & m);
    else if constexpr (op == Op::bic) d &= static_cast<W>(~(s & m));
    else d ^= static_cast<W>(s & m);
}

template <class V> [[gnu::always_inline]] inline void loadV(V& v, const std::uint8_t* p) { std::memcpy(&v, p, sizeof v); }
template <class V> [[gnu::always_inline]] inline void storeV(std::uint8_t* p, const V& v) { std::memcpy(p, &v, sizeof v); }

// One byte value at every width, made once per call rather than per row. The 64-byte form is only
// made (and used) by the AVX-512 kernels.
template <bool kWide> struct SplatT {
    V64 v64;
    V32 v32;
    V16 v16;
    V8 v8;
    std::uint8_t b;

    [[gnu::always_inline]] void set(std::uint8_t c)
    {
        // From 64-bit words, so compilers emit a broadcast rather than one insert per byte.
        const std::uint64_t w = 0x0101010101010101ULL * c;
        const std::uint64_t words[8] = {w, w, w, w, w, w, w, w};
        if constexpr (kWide) std::memcpy(&v64, words, 64);
        std::memcpy(&v32, words, 32);
        std::memcpy(&v16, words, 16);
        std::memcpy(&v8, words, 8);
        b = c;
    }
    const V64& get(const V64*) const { return v64; }
    const V32& get(const V32*) const { return v32; }
    const V16& get(const V16*) const { return v16; }
    const V8& get(const V8*) const { return v8; }
};

template <Op op> constexpr bool kReadsDest = op == Op::orr || op == Op::bic || op == Op::xorr;

// The runs below take two of the widest vectors at a time, then narrower ones, then single bytes, so
// long, short and odd-length rows all stay fast.
template <Op op, class V, int kUnroll, class Splat>
[[gnu::always_inline]] inline void constStep(std::uint8_t* d, Int& i, Int n, const Splat& c)
{
    constexpr Int w = static_cast<Int>(sizeof(V)) * kUnroll;
    const V& cv = c.get(static_cast<const V*>(nullptr));
    for (; i + w <= n; i += w)
        for (int u = 0; u < kUnroll; ++u) {
            V x;
            if constexpr (kReadsDest<op>) loadV(x, d + i + u * sizeof(V));
            applyFull<op>(x, cv);
            storeV(d + i + u * sizeof(V), x);
        }
}

// n bytes, each combined with the constant c.
template <Op op, bool kWide> [[gnu::always_inline]] inline void constRun(std::uint8_t* d, Int n, const SplatT<kWide>& c)
{
    if constexpr (kReadsDest<op>)
        if (c.b == 0) return;
    if constexpr (op != Op::xorr) {
        // Every operation but xor gives the same byte when applied twice, so a short run ends with one
        // store that overlaps the previous one instead of a loop of single bytes.
        if (n >= 8 && n <= 32) {
            auto twoStores = [&](auto width) { // width: a null pointer naming the vector type
                typedef std::remove_const_t<std::remove_pointer_t<decltype(width)>> V;
                constexpr Int w = static_cast<Int>(sizeof(V));
                const V& cv = c.get(static_cast<const V*>(nullptr));
                V x, y;
                if constexpr (kReadsDest<op>) {
                    loadV(x, d);
                    loadV(y, d + n - w);
                }
                applyFull<op>(x, cv);
                applyFull<op>(y, cv);
                storeV(d, x);
                storeV(d + n - w, y);
            };
            if (n >= 16) twoStores(static_cast<const V16*>(nullptr));
            else twoStores(static_cast<const V8*>(nullptr));
            return;
        }
    }
    Int i = 0;
    if (n >= 256) {
        // Long runs go from an aligned address, so no vector access straddles two cache lines.
        constexpr std::uintptr_t kAlign = kWide ? 64 : 32;
        for (; reinterpret_cast<std::uintptr_t>(d + i) & 7; ++i) applyFull<op>(d[i], c.b);
        for (; reinterpret_cast<std::uintptr_t>(d + i) & (kAlign - 1); i += 8) {
            V8 x;
            if constexpr (kReadsDest<op>) loadV(x, d + i);
            applyFull<op>(x, c.v8);
            storeV(d + i, x);
        }
    }
    if constexpr (kWide) constStep<op, V64, 2>(d, i, n, c);
    constStep<op, V32, 2>(d, i, n, c);
    constStep<op, V32, 1>(d, i, n, c);
    constStep<op, V16, 1>(d, i, n, c);
    constStep<op, V8, 1>(d, i, n, c);
    for (; i < n; ++i) applyFull<op>(d[i], c.b);
}

template <Op op, class V, int kUnroll, class Splat>
[[gnu::always_inline]] inline void srcStep(std::uint8_t* d, const std::uint8_t* s, Int& i, Int n, const Splat& inv)
{
    constexpr Int w = static_cast<Int>(sizeof(V)) * kUnroll;
    const V& iv = inv.get(static_cast<const V*>(nullptr));
    for (; i + w <= n; i += w)
        for (int u = 0; u < kUnroll; ++u) {
            V x, y;
            loadV(y, s + i + u * sizeof(V));
            y ^= iv;
            if constexpr (op != Op::copy) loadV(x, d + i + u * sizeof(V));
            applyFull<op>(x, y);
            storeV(d + i + u * sizeof(V), x);
        }
}

// n bytes from a source on the same bit phase.
template <Op op, bool kWide>
[[gnu::always_inline]] inline void srcRun(std::uint8_t* d, const std::uint8_t* s, Int n, const SplatT<kWide>& inv)
{
    if constexpr (op == Op::copy) {
        if (!inv.b) {
            std::memmove(d, s, static_cast<std::size_t>(n));
            return;
        }
    }
    Int i = 0;
    if (n >= 256) {
        // Long runs store from an aligned address: a store that straddles two cache lines costs two.
        const Int head = static_cast<Int>(-reinterpret_cast<std::uintptr_t>(d) & (kWide ? 63 : 31));
        srcStep<op, V32, 1>(d, s, i, head, inv);
        srcStep<op, V16, 1>(d, s, i, head, inv);
        srcStep<op, V8, 1>(d, s, i, head, inv);
        for (; i < head; ++i) applyFull<op>(d[i], static_cast<std::uint8_t>(s[i] ^ inv.b));
    }
    if constexpr (kWide) srcStep<op, V64, 2>(d, s, i, n, inv);
    srcStep<op, V32, 2>(d, s, i, n, inv);
    srcStep<op, V32, 1>(d, s, i, n, inv);
    srcStep<op, V16, 1>(d, s, i, n, inv);
    srcStep<op, V8, 1>(d, s, i, n, inv);
    for (; i < n; ++i) {
        const std::uint8_t y = static_cast<std::uint8_t>(s[i] ^ inv.b);
        applyFull<op>(d[i], y);
    }
}

// Byte j of the result is (s[j] << sh) | (s[j + 1] >> (8 - sh)): 16-bit lane shifts with the bits that
// crossed a byte boundary masked off.
template <bool kWide> struct FunnelT {
    int sh;
    SplatT<kWide> keepHi, keepLo; // 0xFF << sh and 0xFF >> (8 - sh) in every byte

    explicit FunnelT(int s) : sh(s)
    {
        keepHi.set(static_cast<std::uint8_t>(0xFF << s));
        keepLo.set(static_cast<std::uint8_t>(0xFF >> (8 - s)));
    }
};

template <Op op, class V, int kUnroll, class Funnel, class Splat>
[[gnu::always_inline]] inline void shiftStep(std::uint8_t* d, const std::uint8_t* s, Int& i, Int n, const Funnel& f,
                                             const Splat& inv)
{
    typedef typename Lanes16<V>::type H;
    constexpr Int w = static_cast<Int>(sizeof(V)) * kUnroll;
    const V& iv = inv.get(static_cast<const V*>(nullptr));
    const V& hi = f.keepHi.get(static_cast<const V*>(nullptr));
    const V& lo = f.keepLo.get(static_cast<const V*>(nullptr));
    for (; i + w <= n; i += w)
        for (int u = 0; u < kUnroll; ++u) {
            V a, b, x;
            loadV(a, s + i + u * sizeof(V));
            loadV(b, s + i + u * sizeof(V) + 1);
            V y = ((reinterpret_cast<V>(reinterpret_cast<H>(a) << f.sh) & hi) |
                   (reinterpret_cast<V>(reinterpret_cast<H>(b) >> (8 - f.sh)) & lo)) ^ iv;
            if constexpr (op != Op::copy) loadV(x, d + i + u * sizeof(V));
            applyFull<op>(x, y);
            storeV(d + i + u * sizeof(V), x);
        }
}

// n bytes from a source sh (1-7) bits further right, so s[0 .. n] must be readable.
template <Op op, bool kWide>
[[gnu::always_inline]] inline void shiftRun(std::uint8_t* d, const std::uint8_t* s, Int n, const FunnelT<kWide>& f,
                                            const SplatT<kWide>& inv)
{
    Int i = 0;
    auto oneByte = [&](Int j) {
        const std::uint8_t y = static_cast<std::uint8_t>(((s[j] << f.sh) | (s[j + 1] >> (8 - f.sh))) ^ inv.b);
        applyFull<op>(d[j], y);
    };
    if (n >= 256) {
        // As in srcRun: the stores go from an aligned address.
        const Int head = static_cast<Int>(-reinterpret_cast<std::uintptr_t>(d) & (kWide ? 63 : 31));
        shiftStep<op, V32, 1>(d, s, i, head, f, inv);
        shiftStep<op, V16, 1>(d, s, i, head, f, inv);
        shiftStep<op, V8, 1>(d, s, i, head, f, inv);
        for (; i < head; ++i) oneByte(i);
    }
    if constexpr (kWide) shiftStep<op, V64, 2>(d, s, i, n, f, inv);
    shiftStep<op, V32, 2>(d, s, i, n, f, inv);
    shiftStep<op, V32, 1>(d, s, i, n, f, inv);
    shiftStep<op, V16, 1>(d, s, i, n, f, inv);
    shiftStep<op, V8, 1>(d, s, i, n, f, inv);
    for (; i < n; ++i) oneByte(i);
}

// The edge masks of bits [a, b) of a row: a left and a right partial byte, whole bytes between.
struct SpanBytes {
    Int first, last;          // bytes touched, inclusive
    std::uint8_t single = 0;  // the mask when first == last
    std::uint8_t lm = 0, rm = 0;
    Int mid0 = 0, mid1 = 0;   // whole bytes [mid0, mid1)

    SpanBytes(Int a, Int b) : first(a >> 3), last((b - 1) >> 3)
    {
        if (first == last) {
            single = static_cast<std::uint8_t>((0xFF >> (a & 7)) & (0xFF << (7 - ((b - 1) & 7))));
            return;
        }
        lm = (a & 7) ? static_cast<std::uint8_t>(0xFF >> (a & 7)) : 0;
        rm = (b & 7) ? static_cast<std::uint8_t>(0xFF << (8 - (b & 7))) : 0;
        mid0 = lm ? first + 1 : first;
        mid1 = rm ? last : last + 1;
    }
    bool wholeRow(Int rowBytes) const { return first != last && !lm && !rm && mid0 == 0 && mid1 == rowBytes; }
};

// Rows of bits [a, b), row j combined with the pattern byte pat[j & 7].
template <Op op, bool kWide>
[[gnu::always_inline]] inline void fillRowsT(std::uint8_t* row0, Int rowBytes, Int nrows, const std::uint8_t* pat, Int a, Int b)
{
    const SpanBytes sb(a, b);
    bool uniform = load64(pat) == 0x0101010101010101ULL * pat[0];
    if (!uniform && nrows < 8) {
        uniform = true;
        for (int j = 1; j < nrows; ++j)
            if (pat[j] != pat[0]) uniform = false;
    }
    if (uniform && sb.wholeRow(rowBytes)) {
        // Whole rows lie back to back: one run over all of them.
        if constexpr (op == Op::set || op == Op::clear || op == Op::copy) {
            std::memset(row0, op == Op::set ? 0xFF : op == Op::clear ? 0 : pat[0], static_cast<std::size_t>(rowBytes * nrows));
        } else {
            SplatT<kWide> c;
            c.set(pat[0]);
            constRun<op, kWide>(row0, rowBytes * nrows, c);
        }
        return;
    }
    if constexpr (op == Op::copy) {
        if (sb.wholeRow(rowBytes) && nrows > 8) {
            const Int total = rowBytes * nrows;
#if defined(__x86_64__)
            // Lay down whole periods of 8 rows (at least 512 bytes, so the copy below runs at full
            // speed), then one forward string move from the block's start replicates them over the
            // rest: the move copies byte by byte in order, so each byte it reads is already final.
            const Int seedRows = std::min(nrows, 8 * ((512 + 8 * rowBytes - 1) / (8 * rowBytes)));
            for (Int r = 0; r < seedRows; ++r) std::memset(row0 + r * rowBytes, pat[r & 7], static_cast<std::size_t>(rowBytes));
            if (seedRows < nrows) {
                std::uint8_t* dst = row0 + seedRows * rowBytes;
                const std::uint8_t* src = row0;
                std::size_t count = static_cast<std::size_t>(total - seedRows * rowBytes);
                asm volatile("cld\n\trep movsb" : "+D"(dst), "+S"(src), "+c"(count) : : "memory", "cc");
            }
#else
            // Whole rows back to back with a pattern that repeats every 8 rows (or fewer): lay down one
            // period, then double it with block copies, which run at the speed of the string instructions.
            Int period = 8;
            while (period > 1 && std::equal(pat, pat + period / 2, pat + period / 2)) period /= 2;
            for (Int r = 0; r < period; ++r) std::memset(row0 + r * rowBytes, pat[r], static_cast<std::size_t>(rowBytes));
            for (Int done = rowBytes * period; done < total; done *= 2)
                std::memcpy(row0 + done, row0, static_cast<std::size_t>(std::min(done, total - done)));
#endif
            return;
        }
    }
    SplatT<kWide> pv[8];
    for (int j = 0; j < 8; ++j) pv[j].set(pat[j]);
    // Whole rows of whole vectors, one pattern byte per row: nothing but the stores per row.
    auto wholeRows = [&](auto widest) { // widest: a null pointer naming the vector type
        typedef std::remove_const_t<std::remove_pointer_t<decltype(widest)>> V;
        for (Int r = 0; r < nrows; ++r) {
            std::uint8_t* row = row0 + r * rowBytes;
            const V& v = pv[r & 7].get(static_cast<const V*>(nullptr));
            for (Int i = 0; i < rowBytes; i += static_cast<Int>(sizeof(V))) {
                V x;
                if constexpr (kReadsDest<op>) loadV(x, row + i);
                applyFull<op>(x, v);
                storeV(row + i, x);
            }
        }
    };
    if (sb.wholeRow(rowBytes)) {
        if constexpr (kWide) {
            if (rowBytes % 64 == 0) {
                wholeRows(static_cast<const V64*>(nullptr));
                return;
            }
        }
        if (rowBytes % 32 == 0) {
            wholeRows(static_cast<const V32*>(nullptr));
            return;
        }
    }
    const Int n = sb.mid1 - sb.mid0;
    for (Int r = 0; r < nrows; ++r) {
        std::uint8_t* row = row0 + r * rowBytes;
        const SplatT<kWide>& p = pv[r & 7];
        if (sb.first == sb.last) {
            applyMasked<op>(row[sb.first], p.b, sb.single);
            continue;
        }
        if (sb.lm) applyMasked<op>(row[sb.first], p.b, sb.lm);
        if (sb.rm) applyMasked<op>(row[sb.last], p.b, sb.rm);
        constRun<op, kWide>(row + sb.mid0, n, p);
    }
}

// Rows of destination bits [a, b) from source rows where source bit = destination bit + k; every source
// bit of [a + k, b + k) lies inside the source's sNeed bytes per row.
template <Op op, bool kWide>
[[gnu::always_inline]] inline void blitRowsT(std::uint8_t* d0, Int dRowBytes, Int dNeed, const std::uint8_t* s0, Int sRowBytes,
                                             Int sNeed, Int nrows, Int a, Int b, Int k, std::uint8_t invByte)
{
    const SpanBytes sb(a, b);
    const int sh = static_cast<int>(k & 7);
    const Int kq = k >> 3; // destination byte i reads source bytes i + kq and i + kq + 1
    const Int q0 = sb.first + kq;
    if (sb.last - sb.first < 8 && sb.first + 8 <= dNeed && q0 >= 0 && q0 + 9 <= sNeed) {
        // A narrow span (a sprite, a glyph): one 64-bit word per row, funnelled from the source.
        const std::uint64_t m = beToMem(maskBE(a - 8 * sb.first, b - 8 * sb.first));
        const std::uint64_t inv = invByte ? ~std::uint64_t{0} : 0;
        for (Int r = 0; r < nrows; ++r) {
            std::uint8_t* d = d0 + r * dRowBytes + sb.first;
            const std::uint8_t* s = s0 + r * sRowBytes + q0;
            std::uint64_t v = memToBE(load64(s));
            if (sh) v = (v << sh) | (s[8] >> (8 - sh));
            const std::uint64_t y = beToMem(v ^ inv);
            std::uint64_t x = load64(d);
            applyMasked<op>(x, y, m);
            store64(d, x);
        }
        return;
    }
    SplatT<kWide> inv;
    inv.set(invByte);
    if (sh == 0 && sb.wholeRow(dRowBytes) && dRowBytes == sRowBytes && kq == 0) {
        srcRun<op, kWide>(d0, s0, dRowBytes * nrows, inv);
        return;
    }
    const FunnelT<kWide> f(sh ? sh : 1);
    const Int n = sb.mid1 - sb.mid0;
    auto srcByteOf = [&](const std::uint8_t* s, Int i) {
        const Int q = i + kq;
        const unsigned hi = q >= 0 && q < sNeed ? s[q] : 0u;
        if (!sh) return static_cast<std::uint8_t>(hi ^ invByte);
        const unsigned lo = q + 1 >= 0 && q + 1 < sNeed ? s[q + 1] : 0u;
        return static_cast<std::uint8_t>(((hi << sh) | (lo >> (8 - sh))) ^ invByte);
    };
    if constexpr (kWide) {
        if (nrows > 1 && dRowBytes == 64 && sRowBytes == 64 && sb.first == 0 && !sb.rm && sb.mid1 == 64) {
            // Whole rows of one vector each (the screen's): every row after the first is one masked
            // vector, its source running on from the previous row's last byte as in a stream.
            V64 m;
            for (int j = 0; j < 64; ++j) m[j] = 0xFF;
            if (sb.lm) m[0] = sb.lm;
            for (Int r = 1; r < nrows; ++r) {
                std::uint8_t* d = d0 + r * 64;
                const std::uint8_t* s = s0 + r * 64 + kq;
                V64 y, x;
                loadV(y, s);
                if (sh) {
                    V64 b;
                    loadV(b, s + 1);
                    y = (reinterpret_cast<V64>(reinterpret_cast<H64>(y) << f.sh) & f.keepHi.v64) |
                        (reinterpret_cast<V64>(reinterpret_cast<H64>(b) >> (8 - f.sh)) & f.keepLo.v64);
                }
                y ^= inv.v64;
                loadV(x, d);
                applyMasked<op>(x, y, m);
                storeV(d, x);
            }
            nrows = 1;
        }
    }
    if (nrows > 1 && dRowBytes == sRowBytes && sb.first != sb.last && !sb.rm && sb.mid1 == dRowBytes && sb.mid0 <= 8) {
        // The span runs to the end of every row and both bitmaps step alike: the whole bytes of all rows
        // form one stream (each row's source continues where the previous row's ended). The stream also
        // passes over the first bytes of each later row; it gives their bits inside the span, and the
        // bits left of the span (below 64) are saved first and put back.
        const Int total = (nrows - 1) * dRowBytes + n;
        if (a == 0) {
            if (sh == 0) srcRun<op, kWide>(d0, s0 + kq, total, inv);
            else shiftRun<op, kWide>(d0, s0 + kq, total, f, inv);
            return;
        }
        // The stream goes in pieces of about 1 KB, each ending at an aligned address: the first bytes of
        // the rows a piece passes over are read just before it (so the piece finds their lines in
        // cache) and put back just after.
        const std::uint64_t left = beToMem(maskBE(0, a));
        const bool words = dRowBytes >= 8; // a row's first 8 bytes as one word, else its first mid0 bytes
        const std::size_t keep = static_cast<std::size_t>(sb.mid0);
        auto loadStart = [&](const std::uint8_t* p) {
            std::uint64_t w = 0;
            if (words) w = load64(p);
            else std::memcpy(&w, p, keep);
            return w;
        };
        std::uint64_t saved[64];
        const Int kPiece = 1024;
        std::uint8_t* const end = d0 + sb.mid0 + total;
        std::uint8_t* at = d0 + sb.mid0;
        Int nextSave = 1, nextRestore = 1;
        while (at < end) {
            // At most 34 row starts per piece, so the saved words fit their ring.
            std::uint8_t* to = end;
            if (dRowBytes < 32) to = end - at > 32 * dRowBytes ? at + 32 * dRowBytes : end;
            else if (end - at > kPiece + 64) to = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(at + kPiece) & ~std::uintptr_t{63});
            // Rows whose first bytes this piece writes: their starts lie before its end.
            for (; nextSave < nrows && d0 + nextSave * dRowBytes < to; ++nextSave) saved[nextSave & 63] = loadStart(d0 + nextSave * dRowBytes);
            const Int off = at - d0;
            if (sh == 0) srcRun<op, kWide>(at, s0 + (off + kq), to - at, inv);
            else shiftRun<op, kWide>(at, s0 + (off + kq), to - at, f, inv);
            at = to;
            // Rows whose first mid0 bytes are now all written.
            for (; nextRestore < nextSave && d0 + nextRestore * dRowBytes + sb.mid0 <= at; ++nextRestore) {
                std::uint8_t* d = d0 + nextRestore * dRowBytes;
                const std::uint64_t w = (loadStart(d) & ~left) | (saved[nextRestore & 63] & left);
                if (words) store64(d, w);
                else std::memcpy(d, &w, keep);
            }
        }
        if (sb.lm) applyMasked<op>(d0[sb.first], srcByteOf(s0, sb.first), sb.lm);
        return;
    }
    for (Int r = 0; r < nrows; ++r) {
        std::uint8_t* d = d0 + r * dRowBytes;
        const std::uint8_t* s = s0 + r * sRowBytes;
        auto srcByte = [&](Int i) {
            const Int q = i + kq;
            const unsigned hi = q >= 0 && q < sNeed ? s[q] : 0u;
            if (!sh) return static_cast<std::uint8_t>(hi ^ invByte);
            const unsigned lo = q + 1 >= 0 && q + 1 < sNeed ? s[q + 1] : 0u;
            return static_cast<std::uint8_t>(((hi << sh) | (lo >> (8 - sh))) ^ invByte);
        };
        if (sb.first == sb.last) {
            applyMasked<op>(d[sb.first], srcByte(sb.first), sb.single);
            continue;
        }
        if (sb.lm) applyMasked<op>(d[sb.first], srcByte(sb.first), sb.lm);
        if (sb.rm) applyMasked<op>(d[sb.last], srcByte(sb.last), sb.rm);
        if (n <= 0) continue;
        if (sh == 0) srcRun<op, kWide>(d + sb.mid0, s + (sb.mid0 + kq), n, inv);
        else shiftRun<op, kWide>(d + sb.mid0, s + (sb.mid0 + kq), n, f, inv);
    }
}

// A band of rows sharing one list of spans, for filling a complex clip in one kernel call.
struct FillBand {
    std::uint8_t* row0;   // the band's first row
    Int r0;               // its row index in the bitmap (for the pattern)
    Int nrows;
    std::uint32_t span0;  // its spans, as bit pairs relative to the bitmap's left edge
    std::uint32_t spanCount;
};

// The byte mask of spans (bit pairs in the row) over n bytes from bit `from` of the row.
[[gnu::always_inline]] inline void spanMask(const Int* sp, std::size_t ns, Int from, Int n, std::uint8_t* mask)
{
    std::memset(mask, 0, static_cast<std::size_t>(n));
    for (std::size_t k = 0; k + 1 < ns; k += 2) {
        const SpanBytes sb(sp[k] - from, sp[k + 1] - from);
        if (sb.first == sb.last) {
            mask[sb.first] |= sb.single;
            continue;
        }
        if (sb.lm) mask[sb.first] |= sb.lm;
        if (sb.rm) mask[sb.last] |= sb.rm;
        if (sb.mid1 > sb.mid0) std::memset(mask + sb.mid0, 0xFF, static_cast<std::size_t>(sb.mid1 - sb.mid0));
    }
}

// Bytes [0, n) of a row under a byte mask, all with one pattern byte.
template <Op op>
[[gnu::always_inline]] inline void maskedBytes(std::uint8_t* d, const std::uint8_t* mask, std::uint8_t pattern, Int n)
{
    const V8 p = V8{} + pattern;
    Int i = 0;
    for (; i + 8 <= n; i += 8) {
        V8 x, m;
        loadV(x, d + i);
        loadV(m, mask + i);
        applyMasked<op>(x, p, m);
        storeV(d + i, x);
    }
    for (; i < n; ++i) applyMasked<op>(d[i], pattern, mask[i]);
}

// Bands of 64-byte rows that do not start on a 64-byte boundary (the screen's, as the allocator
// places it), as aligned vectors: a vector straddling two cache lines costs nearly two. Each aligned
// vector holds the last o bytes of one row and the first h = 64 - o of the next, so its mask is the
// band's row mask turned by h, and its pattern joins two rows' bytes. The first h bytes of a run of
// consecutive bands and its last o bytes are done apart.
template <Op op>
[[gnu::always_inline]] inline void fillRuns64(const FillBand* bands, std::size_t nb, const Int* spans, const std::uint8_t* pat,
                                              std::uint8_t* scratch)
{
    const Int o = static_cast<Int>(reinterpret_cast<std::uintptr_t>(bands[0].row0) & 63), h = 64 - o;
    V64 sel, P[8];
    for (int j = 0; j < 64; ++j) sel[j] = j >= o ? 0xFF : 0; // the lanes of the second row
    for (int t = 0; t < 8; ++t) P[t] = ((V64{} + pat[t]) & ~sel) | ((V64{} + pat[(t + 1) & 7]) & sel);
    for (std::size_t bi = 0; bi < nb;) {
        std::uint8_t* const R = bands[bi].row0;
        const Int r0 = bands[bi].r0;
        Int c0 = 0; // the run's row where the band starts
        V64 prev{};
        std::size_t b = bi;
        for (; b < nb && (b == bi || bands[b].r0 == bands[b - 1].r0 + bands[b - 1].nrows); ++b) {
            spanMask(spans + bands[b].span0, bands[b].spanCount, 0, 64, scratch);
            std::memcpy(scratch + 64, scratch, 64);
            V64 m;
            loadV(m, scratch + h);
            std::uint8_t* p = R + 64 * c0 + h; // the vector after the band's first row start
            if (b == bi) {
                maskedBytes<op>(R, scratch, pat[r0 & 7], h);
            } else {
                const V64 mm = (prev & ~sel) | (m & sel);
                V64 x;
                loadV(x, p - 64);
                applyMasked<op>(x, P[(r0 + c0 - 1) & 7], mm);
                storeV(p - 64, x);
            }
            const Int n = bands[b].nrows;
            for (Int c = 0; c + 1 < n; ++c, p += 64) {
                V64 x;
                loadV(x, p);
                applyMasked<op>(x, P[(r0 + c0 + c) & 7], m);
                storeV(p, x);
            }
            prev = m;
            c0 += n;
        }
        // The last row's bytes [h, 64): the mask still sits in scratch.
        maskedBytes<op>(R + 64 * (c0 - 1) + h, scratch + h, pat[(r0 + c0 - 1) & 7], o);
        bi = b;
    }
}


template <Op op, bool kWide>
[[gnu::always_inline]] inline void fillBandsT(const FillBand* bands, std::size_t nb, const Int* spans, Int rowBytes,
                                              const std::uint8_t* pat, std::uint8_t* scratch)
{
    if constexpr (kWide) {
        if (rowBytes == 64 && nb > 0 && (reinterpret_cast<std::uintptr_t>(bands[0].row0) & 63) != 0) {
            fillRuns64<op>(bands, nb, spans, pat, scratch);
            return;
        }
    }
    SplatT<kWide> pv[8];
    for (int j = 0; j < 8; ++j) pv[j].set(pat[j]);
    for (std::size_t bi = 0; bi < nb; ++bi) {
        const FillBand& band = bands[bi];
        const Int* sp = spans + band.span0;
        const std::size_t ns = band.spanCount;
        bool wide = true;
        for (std::size_t k = 0; k + 1 < ns; k += 2) wide = wide && sp[k + 1] - sp[k] >= 128;
        // Rows of one vector each are cheaper masked than cut into rectangles, even where the spans
        // are long (a window's rows on the screen).
        if (kWide && rowBytes == 64 && sp[0] < 8 && sp[ns - 1] > 504) wide = false;
        if (wide) {
            // Long spans: each one as a rectangle of rows, so their whole bytes are plain stores.
            std::uint8_t rot[8];
            for (int j = 0; j < 8; ++j) rot[j] = pat[(band.r0 + j) & 7];
            for (std::size_t k = 0; k + 1 < ns; k += 2) fillRowsT<op, kWide>(band.row0, rowBytes, band.nrows, rot, sp[k], sp[k + 1]);
            continue;
        }
        {
            // One byte mask for the band's spans, then masked whole vectors per row: the cost per row
            // stays that of a plain fill whatever the number of spans.
            const Int i0 = sp[0] >> 3, i1 = ((sp[ns - 1] - 1) >> 3) + 1, n = i1 - i0;
            spanMask(sp, ns, 8 * i0, n, scratch);
            if constexpr (kWide) {
                if (n == 64) {
                    // One vector per row (a full-screen row): the mask and the band's eight pattern
                    // vectors stay in registers rather than being reloaded for every row.
                    V64 mv, pr[8];
                    loadV(mv, scratch);
                    for (int j = 0; j < 8; ++j) pr[j] = pv[(band.r0 + j) & 7].v64;
                    std::uint8_t* row = band.row0 + i0;
                    const Int nrows = band.nrows;
                    for (Int r = 0; r < nrows; ++r, row += rowBytes) {
                        V64 x;
                        loadV(x, row);
                        applyMasked<op>(x, pr[r & 7], mv);
                        storeV(row, x);
                    }
                    continue;
                }
            } else if (n == 64) {
                // The same with two 32-byte vectors per row.
                V32 m0, m1;
                loadV(m0, scratch);
                loadV(m1, scratch + 32);
                std::uint8_t* row = band.row0 + i0;
                const Int nrows = band.nrows;
                for (Int r = 0; r < nrows; ++r, row += rowBytes) {
                    const V32& p = pv[(band.r0 + r) & 7].v32;
                    V32 x, y;
                    loadV(x, row);
                    loadV(y, row + 32);
                    applyMasked<op>(x, p, m0);
                    applyMasked<op>(y, p, m1);
                    storeV(row, x);
                    storeV(row + 32, y);
                }
                continue;
            }
            for (Int r = 0; r < band.nrows; ++r) {
                std::uint8_t* row = band.row0 + r * rowBytes + i0;
                const SplatT<kWide>& p = pv[(band.r0 + r) & 7];
                Int i = 0;
                if constexpr (kWide)
                    for (; i + 64 <= n; i += 64) {
                        V64 x, mv;
                        loadV(x, row + i);
                        loadV(mv, scratch + i);
                        applyMasked<op>(x, p.v64, mv);
                        storeV(row + i, x);
                    }
                for (; i + 32 <= n; i += 32) {
                    V32 x, mv;
                    loadV(x, row + i);
                    loadV(mv, scratch + i);
                    applyMasked<op>(x, p.v32, mv);
                    storeV(row + i, x);
                }
                for (; i + 8 <= n; i += 8) {
                    V8 x, mv;
                    loadV(x, row + i);
                    loadV(mv, scratch + i);
                    applyMasked<op>(x, p.v8, mv);
                    storeV(row + i, x);
                }
                for (; i < n; ++i) applyMasked<op>(row[i], p.b, scratch[i]);
            }
        }
    }
}

#define BV_DISPATCH(call)                                                                                              \
    switch (op) {                                                                                                      \
    case Op::set: call(Op::set); break;                                                                                \
    case Op::clear: call(Op::clear); break;                                                                            \
    case Op::copy: call(Op::copy); break;                                                                              \
    case Op::orr: call(Op::orr); break;                                                                                \
    case Op::bic: call(Op::bic); break;                                                                                \
    case Op::xorr: call(Op::xorr); break;                                                                              \
    }

#define BV_KERNELS(ATTR, SUFFIX, WIDE)                                                                            \
    ATTR void fillRows##SUFFIX(std::uint8_t* row0, Int rowBytes, Int nrows, const std::uint8_t* pat, Int a, Int b, Op op)   \
    {                                                                                                                      \
        BV_DISPATCH(BV_FILL_ROWS)                                                                                          \
    }                                                                                                                      \
    ATTR void blitRows##SUFFIX(std::uint8_t* d0, Int dRowBytes, Int dNeed, const std::uint8_t* s0, Int sRowBytes,          \
                               Int sNeed, Int nrows, Int a, Int b, Int k, Op op, bool invert)                              \
    {                                                                                                                      \
        const std::uint8_t inv = invert ? 0xFF : 0;                                                                        \
        BV_DISPATCH(BV_BLIT_ROWS)                                                                                          \
    }                                                                                                                      \
    ATTR void fillBands##SUFFIX(const FillBand* bands, std::size_t nb, const Int* spans, Int rowBytes,                     \
                                const std::uint8_t* pat, std::uint8_t* scratch, Op op)                                     \
    {                                                                                                                      \
        BV_DISPATCH(BV_FILL_BANDS)                                                                                         \
    }
#define BV_FILL_ROWS(o) fillRowsT<o, kWideKernels>(row0, rowBytes, nrows, pat, a, b)
#define BV_BLIT_ROWS(o) blitRowsT<o, kWideKernels>(d0, dRowBytes, dNeed, s0, sRowBytes, sNeed, nrows, a, b, k, inv)
#define BV_FILL_BANDS(o) fillBandsT<o, kWideKernels>(bands, nb, spans, rowBytes, pat, scratch)

// AVX2 and baseline builds of the same source, picked when the library loads.
constexpr bool kWideKernels = false;
BV_KERNELS(__attribute__((target_clones("avx2", "default"))), Narrow, false)

#if defined(__x86_64__)
// AVX-512 builds, picked at run time where the processor has it: 64-byte vectors as memset and memcpy use.
namespace wide {
constexpr bool kWideKernels = true;
BV_KERNELS(__attribute__((target("avx512bw,avx512vl,avx2"))), Wide, true)
} // namespace wide

bool haveAvx512()
{
    static const bool yes = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return yes;
}
#else
bool haveAvx512() { return false; }
#endif

void fillRows(std::uint8_t* row0, Int rowBytes, Int nrows, const std::uint8_t* pat, Int a, Int b, Op op)
{
#if defined(__x86_64__)
    if (haveAvx512()) return wide::fillRowsWide(row0, rowBytes, nrows, pat, a, b, op);
#endif
    fillRowsNarrow(row0, rowBytes, nrows, pat, a, b, op);
}

void blitRows(std::uint8_t* d0, Int dRowBytes, Int dNeed, const std::uint8_t* s0, Int sRowBytes, Int sNeed, Int nrows, Int a,
              Int b, Int k, Op op, bool invert)
{
#if defined(__x86_64__)
    if (haveAvx512()) return wide::blitRowsWide(d0, dRowBytes, dNeed, s0, sRowBytes, sNeed, nrows, a, b, k, op, invert);
#endif
    blitRowsNarrow(d0, dRowBytes, dNeed, s0, sRowBytes, sNeed, nrows, a, b, k, op, invert);
}

void fillBands(const FillBand* bands, std::size_t nb, const Int* spans, Int rowBytes, const std::uint8_t* pat,
               std::uint8_t* scratch, Op op)
{
#if defined(__x86_64__)
    if (haveAvx512()) return wide::fillBandsWide(bands, nb, spans, rowBytes, pat, scratch, op);
#endif
    fillBandsNarrow(bands, nb, spans, rowBytes, pat, scratch, op);
}

#undef BV_FILL_ROWS
#undef BV_BLIT_ROWS
#undef BV_FILL_BANDS
#undef BV_KERNELS
#undef BV_DISPATCH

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
            for (int i = 1; i < n_; ++i) combined_ = combined_->intersection(*cx_[i]);
            r = &*combined_;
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
        const auto& starts = r->bandStarts();
        const Int rTop = r->bounds().top, rRows = r->bounds().height();
        // The band holding scan line top, then each band after it up to bottom.
        std::size_t b = static_cast<std::size_t>(
            std::upper_bound(starts.begin(), starts.end(), static_cast<std::uint32_t>(top - rTop)) - starts.begin() - 1);
        for (; b < starts.size(); ++b) {
            const Int from = std::max(rTop + static_cast<Int>(starts[b]), top);
            const Int to = std::min(b + 1 < starts.size() ? rTop + static_cast<Int>(starts[b + 1]) : rTop + rRows, bottom);
            if (from >= bottom) break;
            if (from < to) emit(from, to, r->spans(from));
        }
    }
    bool isRect() const { return n_ == 0; }

private:
    Rect c_{};
    bool first_ = true;
    const Region* cx_[4] = {};
    int n_ = 0;
    std::optional<Region> combined_; // made only when two complex regions meet, so a clipper starts cheap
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

// The pattern rows from row r0 on, inverted as the transfer wants.
void rotatedPattern(const Pattern& pattern, Int r0, std::uint8_t inv, std::uint8_t out[8])
{
    // The eight rows as one word in memory order, turned so row r0 comes first.
    std::uint64_t w = load64(pattern.rows.data());
    const int by = 8 * static_cast<int>(r0 & 7);
    if constexpr (std::endian::native == std::endian::little) w = std::rotr(w, by);
    else w = std::rotl(w, by);
    store64(out, w ^ (0x0101010101010101ULL * inv));
}

// Fills the clipped area of a raster: whole bands through the row kernels, rows outside the block
// pixel by pixel.
void fillClipped(const Raster& d, Clipper& clip, const Pattern& pattern, const Transfer& t, ScreenMark& mark)
{
    const std::uint8_t inv = t.invert ? 0xFF : 0;
    auto slowRows = [&](Int from, Int to, const Int* spans, std::size_t n) {
        for (Int r = from; r < to; ++r) {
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
    tBands.clear();
    tSpans.clear();
    Int widest = 0;
    clip.forEachBand([&](Int vTop, Int vBottom, const Int* spans, std::size_t n) {
        mark();
        const Int r0 = vTop - d.top, r1 = vBottom - d.top;
        const Int v0 = std::max(r0, d.valid0), v1 = std::min(r1, d.valid1);
        if (v0 < v1) {
            const std::uint32_t at = static_cast<std::uint32_t>(tSpans.size());
            for (std::size_t k = 0; k < n; ++k) tSpans.push_back(spans[k] - d.left);
            tBands.push_back(FillBand{d.row(v0), v0, v1 - v0, at, static_cast<std::uint32_t>(n)});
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
    rotatedPattern(pattern, 0, inv, pat);
    fillBands(tBands.data(), tBands.size(), tSpans.data(), d.rowBytes, pat, tScratch.data(), t.op);
}

// The port's drawable area, to be narrowed to a shape.
Clipper portClip(const GrafPort& port)
{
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
    const std::uint8_t white[8] = {inv, inv, inv, inv, inv, inv, inv, inv};
    auto whiteSource = [&](Int r) { return !s.data || r + dRow < 0 || r + dRow >= s.height; };
    auto slowRow = [&](Int r, Int a, Int b) {
        for (Int x = a; x < b; ++x) d.set(x, r, applyBit(t.op, d.get(x, r), s.get(x + k, r + dRow) != t.invert));
    };
    auto band = [&](Int r0, Int r1, Int a, Int b) {
        // Columns whose source lies inside the source bitmap.
        const Int ia = std::clamp(-k, a, b), ib = std::clamp(s.width - k, ia, b);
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
            const Int e = std::min({r1, d.valid1, s.valid1 - dRow});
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
    // monotonically in both directions, so per row the spans arrive in order and only extend one run.
    // Only the rows of the port's bitmap are kept: a line far longer than the port costs its walk, not a
    // row for every scan line it crosses.
    const Int vTop = std::max(std::min(vs, ve), portBits.bounds.top);
    const Int vBot = std::min(std::max(vs, ve) + ph, portBits.bounds.bottom);
    if (vTop >= vBot) return;
    const std::size_t rows = static_cast<std::size_t>(vBot - vTop);
    std::vector<Int> lo(rows, std::numeric_limits<Int>::max()), hi(rows, std::numeric_limits<Int>::min());
    const Int sx = hs < he ? 1 : -1, sy = vs < ve ? 1 : -1;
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
        ends[i] = static_cast<std::uint32_t>(points.size());
    }
    fill(Region::normalizedFlat(vTop, std::move(points), std::move(ends)), pnPat, pnMode);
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
    const Rect limit = shapeLimit(r);
    const Rect outer = r.intersection(limit);
    const Rect inner = frameInner(r, pnSize).intersection(limit);
    if (recording || pnVis < 0 || inner.isEmpty() || pnSize.h < 0 || pnSize.v < 0) {
        frame(Region(outer), Region(inner));
        return;
    }
    // The four sides apart, each a plain rectangle to fill: the same pixels as the ring, far cheaper.
    const Rect sides[4] = {Rect{outer.top, outer.left, inner.top, outer.right},
                           Rect{inner.bottom, outer.left, outer.bottom, outer.right},
                           Rect{inner.top, outer.left, inner.bottom, inner.left},
                           Rect{inner.top, inner.right, inner.bottom, outer.right}};
    fillRects(*this, sides, pnPat, pnMode);
}

void GrafPort::frameRoundRect(const Rect& r, Int ow, Int oh)
{
    if (r.isEmpty()) return;
    const Rect in = frameInner(r, pnSize);
    const Rect limit = shapeLimit(r);
    const Region inner = in.isEmpty() ? Region()
                                      : Region::roundRect(in, std::max(ow - 2 * pnSize.h, Int{0}), std::max(oh - 2 * pnSize.v, Int{0}), limit);
    frame(Region::roundRect(r, ow, oh, limit), inner);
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
    if (!scaled) {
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
        std::fill(tScaled.begin() + (a >> 3), tScaled.begin() + need, std::uint8_t{0});
        const std::uint8_t* sp = s.rowValid(rs) ? s.row(rs) : nullptr;
        for (Int x = a; x < b; ++x) {
            const Int sh = srcRect.left + ((x + d.left - dstRect.left) * srcW) / dstW - s.left;
            bool bit;
            if (sp) bit = sh >= 0 && sh < s.width && ((sp[sh >> 3] >> (7 - (sh & 7))) & 1);
            else bit = s.get(sh, rs);
            if (bit) tScaled[static_cast<std::size_t>(x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        if (d.rowValid(rd)) {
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
    if (portBits.baseAddr) {
        const Raster d = rasterOf(portBits);
        Screen::shared().noteChange(portBits.baseAddr);
        if (!B.isEmpty()) {
            const Rect& bb = B.bounds();
            const Raster s = snapshotRows(d, bb.top - dv - d.top, bb.bottom - dv - d.top);
            Clipper clip;
            clip.region(B);
            ScreenMark already{&portBits.baseAddr, true};
            blitClipped(d, s, clip, -dv, -dh, Transfer{Op::copy, false}, already);
        }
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
