/*
 * Turns the one-bit screen into a byte-per-pixel front buffer for the host. On the game thread,
 * publish compares each viewport row with the bits it last saw, expands the changed ones into a
 * back buffer, and then takes the lock to swap or copy them to the front, mark them dirty and move
 * the serial. The host reads the result under the same lock, through takeChangedRows or snapshot.
 * Expansion uses a 256-entry table, or AVX2 when the processor has it.
 */
#include "Screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BV_HAVE_AVX2_PUBLISH 1
#endif

namespace {

// Each screen byte becomes eight pixel bytes (1 black, 0 white), leftmost pixel first in memory.
struct ExpandTable {
    std::array<std::uint64_t, 256> words{};
    ExpandTable()
    {
        for (unsigned b = 0; b < 256; ++b) {
            std::uint8_t px[8];
            // Bit 7 lands in px[0], so 0x81 gives 1, 0, 0, 0, 0, 0, 0, 1. Copying the array as
            // bytes keeps that order in memory whatever the byte order of the host.
            for (unsigned i = 0; i < 8; ++i) px[i] = static_cast<std::uint8_t>((b >> (7 - i)) & 1);
            std::memcpy(&words[b], px, 8);
        }
    }
};
const ExpandTable kExpand;

// Expands n screen bytes into 8 n pixel bytes.
void expandRow(const std::uint8_t* in, Int n, std::uint8_t* out)
{
    for (Int i = 0; i < n; ++i) std::memcpy(out + 8 * i, &kExpand.words[in[i]], 8);
}

#ifdef BV_HAVE_AVX2_PUBLISH
// The same, 4 screen bytes (32 pixels) per step: each byte is copied into eight lanes, each lane keeps
// its own bit, and a set bit becomes 1.
__attribute__((target("avx2"))) void expandRowAvx2(const std::uint8_t* in, Int n, std::uint8_t* out)
{
    // The shuffle picks only within each 128-bit half. It works here because all four screen bytes
    // are repeated in both halves.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bits = _mm256_setr_epi8(char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1, char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1,
                                          char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1, char(0x80), 0x40, 0x20, 0x10, 8, 4, 2, 1);
    const __m256i one = _mm256_set1_epi8(1);
    Int i = 0;
    for (; i + 4 <= n; i += 4) {
        std::int32_t word;
        std::memcpy(&word, in + i, 4);
        const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(word), spread);
        // The minimum must be unsigned: a masked 0x80 becomes 1, where a signed compare would take
        // it as -128 and keep it.
        const __m256i px = _mm256_min_epu8(_mm256_and_si256(v, bits), one);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * i), px);
    }
    // The 0 to 3 bytes left over go through the table; for n = 63, 60 go through the loop and 3
    // here.
    expandRow(in + i, n - i, out + 8 * i);
}

bool haveAvx2()
{
    // The AVX2 routine is compiled whatever the build's target, so it may run only after this
    // check, made once.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

Rect clampToScreen(const Rect& r)
{
    const Rect s = Screen::bounds();
    Rect c;
    c.top = std::clamp(r.top, s.top, s.bottom);
    c.left = std::clamp(r.left, s.left, s.right);
    // Clamping from c.top rather than s.top makes an inverted rectangle empty instead of negative:
    // top 100, bottom 50 gives bottom 100 and height 0.
    c.bottom = std::clamp(r.bottom, c.top, s.bottom);
    c.right = std::clamp(r.right, c.left, s.right);
    return c;
}

} // namespace

Screen& Screen::shared()
{
    static Screen* s = new Screen;
    return *s;
}

Screen::Screen() : bits_(bounds()) {}

void Screen::resetForTesting()
{
    if (bits_.baseAddr) std::fill(bits_.baseAddr->bytes.begin(), bits_.baseAddr->bytes.end(), 0);
    generation_.store(0);
    published_ = -1;
    onPublish = nullptr;
    std::lock_guard<std::mutex> g(lock_);
    viewport_ = Rect{20, 0, kHeight, kWidth};
    // An empty front buffer fails the size test in publish, so the next publish converts every
    // row.
    front_.clear();
    frontRect_ = Rect{};
}

Rect Screen::viewport() const
{
    std::lock_guard<std::mutex> g(lock_);
    return viewport_;
}

void Screen::setViewport(const Rect& r)
{
    // The generation does not move here, so the new viewport shows at the next publish that is
    // forced or follows a drawing call.
    const Rect c = clampToScreen(r);
    std::lock_guard<std::mutex> g(lock_);
    viewport_ = c;
}

void Screen::noteChange(const BitMap& bm) { noteChange(bm.baseAddr); }

void Screen::publish(bool force)
{
    const Int gen = generation();
    if (!force && gen == published_) return;
    published_ = gen;
    const Rect vp = viewport();
    const Int w = vp.right - vp.left, h = vp.bottom - vp.top;
    const std::size_t size = static_cast<std::size_t>(w * h);
    // A new viewport, or the first publish, converts every row and replaces the front buffer whole.
    const bool whole = force || vp != lastViewport_ || front_.size() != size;
    if (lastBits_.size() != static_cast<std::size_t>(kRowBytes * kHeight)) lastBits_.assign(static_cast<std::size_t>(kRowBytes * kHeight), 0);
    // After a swap this holds an older frame. Its stale rows do no harm, since a partial publish
    // copies only the rows it has just converted.
    back_.resize(size);
    const std::uint8_t* storage = bits_.baseAddr->data();
    std::uint8_t* out = back_.data();
    const Int whole8 = w >> 3, rest = w & 7;
    const int sh = static_cast<int>(vp.left & 7);
    std::uint8_t aligned[kRowBytes + 1];
    changedRows_.clear();
    for (Int y = 0; y < h; ++y) {
        const Int v = vp.top + y;
        const std::uint8_t* source = storage + v * kRowBytes;
        std::uint8_t* last = lastBits_.data() + v * kRowBytes;
        // The compare covers all 64 bytes, so a change left or right of the viewport also converts
        // the row.
        if (!whole && std::memcmp(source, last, kRowBytes) == 0) continue;
        std::memcpy(last, source, kRowBytes);
        changedRows_.push_back(y);
        const std::uint8_t* row = source + (vp.left >> 3);
        const Int bytesIn = (w + 7) >> 3;
        if (sh) {
            // Realign the row so the viewport's left pixel is the top bit of a byte.
            const Int avail = kRowBytes - (vp.left >> 3);
            for (Int i = 0; i < bytesIn; ++i) {
                const unsigned next = i + 1 < avail ? row[i + 1] : 0;
                // With left = 3, each output byte is the low 5 bits of one byte followed by the
                // top 3 of the next. Past the row's last byte, zeros are shifted in.
                aligned[i] = static_cast<std::uint8_t>((row[i] << sh) | (next >> (8 - sh)));
            }
            row = aligned;
        }
        std::uint8_t* o = out + y * w;
#ifdef BV_HAVE_AVX2_PUBLISH
        if (haveAvx2()) expandRowAvx2(row, whole8, o);
        else expandRow(row, whole8, o);
#else
        expandRow(row, whole8, o);
#endif
        // Copies only the remaining pixels, since a full 8 would run into the next row or past the
        // buffer's end. For w = 509, whole8 is 63 and rest is 5.
        if (rest) std::memcpy(o + 8 * whole8, &kExpand.words[row[whole8]], static_cast<std::size_t>(rest));
    }
    lastViewport_ = vp;
    if (whole || !changedRows_.empty()) {
        std::lock_guard<std::mutex> g(lock_);
        if (whole) {
            front_.swap(back_);
            frontRect_ = vp;
            dirty_.assign(static_cast<std::size_t>(h), 1);
        } else {
            // Only the changed rows move; the rest of the front buffer already shows them.
            for (Int y : changedRows_) {
                std::memcpy(front_.data() + y * w, back_.data() + y * w, static_cast<std::size_t>(w));
                dirty_[static_cast<std::size_t>(y)] = 1;
            }
        }
        // Raised while the lock is held, after the pixels are in place, so a host that sees the
        // new serial and then locks finds at least that frame.
        frontSerial_.fetch_add(1, std::memory_order_release);
    }
    // Runs even when no row differed, but not after the early return. The lock is already
    // released, so the hook may call snapshot or takeChangedRows.
    if (onPublish) onPublish();
}

void Screen::frontSize(Int& width, Int& height) const
{
    std::lock_guard<std::mutex> g(lock_);
    width = frontRect_.right - frontRect_.left;
    height = frontRect_.bottom - frontRect_.top;
}

void Screen::takeChangedRows(bool all, const std::function<void(Int y, const std::uint8_t* pixels)>& row, Int& width,
                             Int& height)
{
    std::lock_guard<std::mutex> g(lock_);
    width = frontRect_.right - frontRect_.left;
    height = frontRect_.bottom - frontRect_.top;
    if (front_.size() != static_cast<std::size_t>(width * height)) return;
    for (Int y = 0; y < height && static_cast<std::size_t>(y) < dirty_.size(); ++y) {
        if (!all && !dirty_[static_cast<std::size_t>(y)]) continue;
        dirty_[static_cast<std::size_t>(y)] = 0;
        // The callback must not call anything here that takes the lock, which is not recursive.
        // The pointer is good only during the call, as a later publish may overwrite or swap the
        // buffer.
        row(y, front_.data() + y * width);
    }
}

ScreenSnapshot Screen::snapshot() const
{
    std::lock_guard<std::mutex> g(lock_);
    return ScreenSnapshot{front_, frontRect_.right - frontRect_.left, frontRect_.bottom - frontRect_.top};
}
