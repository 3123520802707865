// Packed image frames.
#include "Game/Images.h"

#include "Game/Main_.h"

#include "MacToolbox/Resources.h"

#include <algorithm>
#include <array>
#include <optional>

Boolean gMirror = false;

namespace {

constexpr Int kFrameHeader = 18;

std::array<std::uint8_t, 256> sBitReverse;
bool sBitReverseFilled = false;

void FillBitReverse()
{
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= 0x80 >> b;
        sBitReverse[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r);
    }
    sBitReverseFilled = true;
}

// Decodes the columns of a frame into pixels; false when the codes run past the end of the data, so a
// damaged resource never reads outside itself.
bool UnpackColumns(const std::uint8_t* data, Int end, Int& p, std::uint8_t* pixels, Int rowBytes, Int height)
{
    for (Int c = 0; c < rowBytes; ++c) {
        std::uint8_t* out = pixels + c;
        Int left = height;
        while (left > 0) {
            if (p >= end) return false;
            const Int k = static_cast<std::int8_t>(data[p++]);
            if (k > 0) {
                // A literal cut by the column's end leaves its remaining bytes to be read as codes.
                const Int n = std::min(k, left);
                if (p + n > end) return false;
                for (Int i = 0; i < n; ++i, out += rowBytes) *out = data[p + i];
                p += n;
                left -= n;
            } else if (k >= -64 && k < 0) {
                if (p + 1 > end) return false;
                const std::uint8_t v = data[p++];
                const Int n = std::min(-k, left);
                for (Int i = 0; i < n; ++i, out += rowBytes) *out = v;
                left -= n;
            } else if (k < -64) {
                if (p + 2 > end) return false;
                const std::uint8_t pair[2] = {data[p], data[p + 1]};
                p += 2;
                const Int n = std::min(2 * (-k - 64), left);
                for (Int i = 0; i < n; ++i, out += rowBytes) *out = pair[i & 1];
                left -= n;
            }
        }
    }
    return true;
}

// The decoded frames of one 'Imag' resource, by record, for one mirroring: every opening of a screen
// decodes the same pictures, and frames are only ever drawn from, so a second opening shares the first
// one's pixels. A resource read afresh (its file closed, or another file opened in front of it) is a
// new handle, which no entry matches.
struct DecodedImage {
    std::weak_ptr<HandleRec> source;
    Boolean mirror = false;
    std::vector<std::optional<BitMap>> records;
};
std::vector<DecodedImage> sDecoded;

DecodedImage& decodedImage(const Handle& res)
{
    std::erase_if(sDecoded, [](const DecodedImage& d) { return d.source.expired(); });
    for (DecodedImage& d : sDecoded)
        if (d.mirror == gMirror && d.source.lock() == res) return d;
    DecodedImage& d = sDecoded.emplace_back();
    d.source = res;
    d.mirror = gMirror;
    return d;
}

} // namespace

void UnpackFrame(const Handle& resource, Int& offset, BitMap& bitmap)
{
    bitmap = BitMap{};
    if (!resource) return;
    const Int r = offset, end = resource->count();
    if (!resource->has(r, kFrameHeader)) return;
    const Int rowBytes = resource->s16(r + 8);
    if (rowBytes < 0) return;
    const Rect bounds = resource->rect(r + 10);
    const Int height = std::max<Int>(bounds.height(), 0), width = bounds.width();
    if (gMirror && rowBytes == 0 && width > 0) return;
    // Every column needs a code of at least two bytes per 128 rows; a frame claiming more rows than its
    // data could fill is damaged, and refusing it early keeps a bad header from asking for gigabytes.
    Int p = r + kFrameHeader;
    if (height > 0 && rowBytes * 2 * ((height + 127) / 128) > end - p) return;

    Handle pixels = NewHandle(rowBytes * height);
    if (height > 0 && !UnpackColumns(resource->data(), end, p, pixels->data(), rowBytes, height)) return;
    if (gMirror) MirrorBits(pixels, rowBytes, height, width);
    if (p & 1) ++p;
    offset = p;
    bitmap = BitMap(pixels, 0, rowBytes, bounds);
}

void MirrorBits(const Handle& pixels, Int rowBytes, Int height, Int width)
{
    if (!pixels || rowBytes <= 0 || height <= 0) return;
    if (!sBitReverseFilled) FillBitReverse();
    const Int needed = (width + 7) / 8;
    const Int used = rowBytes == needed ? rowBytes : rowBytes - 1;
    if (used <= 0) return;
    const Int rows = std::min(height, pixels->count() / rowBytes);
    const Int s = (width & 7) ? 8 - (width & 7) : 0;
    std::uint8_t* row = pixels->data();
    for (Int y = 0; y < rows; ++y, row += rowBytes) {
        std::reverse(row, row + used);
        for (Int j = 0; j < used; ++j) row[j] = sBitReverse[row[j]];
        if (s == 0) continue;
        // Shift the reversed bits back to the left edge: the row's padding bits were reversed to its front.
        unsigned carry = 0;
        for (Int j = used - 1; j >= 0; --j) {
            const unsigned b = row[j];
            row[j] = static_cast<std::uint8_t>((b << s) | carry);
            carry = b >> (8 - s);
        }
    }
}

void LoadAllFrames(const ImageList& list)
{
    if (!list) return;
    std::vector<BitMap> frames;
    if (list->count > 0) {
        Handle res = GetResource(os("Imag"), list->resID);
        if (!res) Fatal(ResError(), "ImagToBitMap");
        const Int n = res->s16(0);
        DecodedImage& decoded = decodedImage(res);
        frames.reserve(static_cast<std::size_t>(list->count));
        for (Int i = 0; i < list->count; ++i) {
            const Int k = std::clamp(list->first + i, Int{0}, std::max<Int>(n - 1, 0));
            // Sized by the records asked for, not by the count a damaged resource may claim.
            if (decoded.records.size() <= static_cast<std::size_t>(k)) decoded.records.resize(static_cast<std::size_t>(k) + 1);
            std::optional<BitMap>& record = decoded.records[static_cast<std::size_t>(k)];
            if (!record) {
                Int offset = 2;
                for (Int j = 0; j < k && res->has(offset, 4); ++j) offset += res->s32(offset);
                BitMap bm;
                if (n > 0) UnpackFrame(res, offset, bm);
                record = bm;
            }
            frames.push_back(*record);
        }
    }
    list->frames = std::move(frames);
}

void DrawImageFrame(const ImageList& list, Int n, Rect rect, Int mode)
{
    if (!list || list->depth == 0 || n < 0 || n >= static_cast<Int>(list->frames.size())) return;
    const BitMap& frame = list->frames[static_cast<std::size_t>(n)];
    if (rect.top >= rect.bottom) rect.bottom = rect.top + frame.bounds.height();
    if (rect.left >= rect.right) rect.right = rect.left + frame.bounds.width();
    CopyBits(frame, thePort->portBits, frame.bounds, rect, mode, nullptr);
}

void ForgetDecodedImages() { sDecoded.clear(); }

void DisposeBitMaps(const BitMaps& list, Int first, Int count)
{
    if (!list) return;
    for (Int i = std::max<Int>(first, 0); i < first + count && i < list->count(); ++i) list->set(i, BitMap{});
}
