// The row kernels of fills and blits, shared by QuickDraw.cpp and the files that build them: each
// transfer operation's kernels are built in a file of their own (QuickDrawSet.cpp to QuickDrawXor.cpp), so
// the builds of the heavy instantiations run side by side.
#pragma once

#include "QuickDraw.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace QuickDrawKernels {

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

// The six operations a transfer mode and the port's colours reduce to, on a (possibly inverted) source.
enum class Op { set, clear, copy, orr, bic, xorr };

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

// One operation's kernels, for one instruction set.
struct RowKernels {
    void (*fillRows)(std::uint8_t* row0, Int rowBytes, Int nrows, const std::uint8_t* pat, Int a, Int b);
    void (*blitRows)(std::uint8_t* d0, Int dRowBytes, Int dNeed, const std::uint8_t* s0, Int sRowBytes, Int sNeed, Int nrows,
                     Int a, Int b, Int k, bool invert);
    void (*fillBands)(const FillBand* bands, std::size_t nb, const Int* spans, Int rowBytes, const std::uint8_t* pat,
                      std::uint8_t* scratch);
};

// For AVX2 and the baseline (the clone picked when the library loads), and for AVX-512 where the processor
// has it (64-byte vectors, as memset and memcpy use); each pair is built by the file of its operation.
extern const RowKernels kSetNarrow, kSetWide, kClearNarrow, kClearWide, kCopyNarrow, kCopyWide;
extern const RowKernels kOrNarrow, kOrWide, kBicNarrow, kBicWide, kXorNarrow, kXorWide;

// Builds the kernels of one operation, in its own file.
#define BV_ROW_KERNEL_BUILD(ATTR, SUFFIX, OP, WIDE)                                                                  \
    ATTR void fillRows##SUFFIX(std::uint8_t* row0, Int rowBytes, Int nrows, const std::uint8_t* pat, Int a, Int b)    \
    {                                                                                                                  \
        fillRowsT<OP, WIDE>(row0, rowBytes, nrows, pat, a, b);                                                         \
    }                                                                                                                  \
    ATTR void blitRows##SUFFIX(std::uint8_t* d0, Int dRowBytes, Int dNeed, const std::uint8_t* s0, Int sRowBytes,      \
                               Int sNeed, Int nrows, Int a, Int b, Int k, bool invert)                                 \
    {                                                                                                                  \
        blitRowsT<OP, WIDE>(d0, dRowBytes, dNeed, s0, sRowBytes, sNeed, nrows, a, b, k, invert ? 0xFF : 0);            \
    }                                                                                                                  \
    ATTR void fillBands##SUFFIX(const FillBand* bands, std::size_t nb, const Int* spans, Int rowBytes,                 \
                                const std::uint8_t* pat, std::uint8_t* scratch)                                        \
    {                                                                                                                  \
        fillBandsT<OP, WIDE>(bands, nb, spans, rowBytes, pat, scratch);                                                \
    }
// Each operation's kernels live in a namespace of its own (not an anonymous one: clang names the resolvers
// of target clones alike in every file).
#if defined(__x86_64__)
#define BV_ROW_KERNELS_WIDE(OP, NAME)                                                                                  \
    namespace NAME {                                                                                                   \
    BV_ROW_KERNEL_BUILD(__attribute__((target("avx512bw,avx512vl,avx2"))), Wide, OP, true)                             \
    }                                                                                                                  \
    const RowKernels k##NAME##Wide{NAME::fillRowsWide, NAME::blitRowsWide, NAME::fillBandsWide};
#else
#define BV_ROW_KERNELS_WIDE(OP, NAME) const RowKernels k##NAME##Wide = k##NAME##Narrow;
#endif
#define BV_ROW_KERNELS(OP, NAME)                                                                                       \
    namespace QuickDrawKernels {                                                                                       \
    namespace NAME {                                                                                                   \
    BV_ROW_KERNEL_BUILD(__attribute__((target_clones("avx2", "default"))), Narrow, OP, false)                          \
    }                                                                                                                  \
    const RowKernels k##NAME##Narrow{NAME::fillRowsNarrow, NAME::blitRowsNarrow, NAME::fillBandsNarrow};               \
    BV_ROW_KERNELS_WIDE(OP, NAME)                                                                                      \
    }

} // namespace QuickDrawKernels
