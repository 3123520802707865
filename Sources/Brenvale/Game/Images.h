// Packed image frames: the one-bit pictures of every framed or animated screen, stored column by column in
// 'Imag' resources, decoded (optionally mirrored) into bitmaps, and drawn into the current port.
#pragma once

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"
#include "MacToolbox/QuickDraw.h"

#include <memory>
#include <vector>

// The colour version of an 'Imag' resource lies this far above its id.
constexpr Int kColorOffset = 10000;

// The decoded frames of one 'Imag' resource. Its creator fills the five descriptive fields and calls
// LoadAllFrames; the frames own their pixel blocks.
class ImageListRec {
public:
    Int resID = 0;
    Int colorID = 0;   // the colour version's id, kept with the list and never used to pick a resource
    Int first = 0;     // index of the first frame among the resource's records
    Int count = 0;     // never negative
    Int depth = 0;     // 0 draws nothing
    std::vector<BitMap> frames;

    static std::shared_ptr<ImageListRec> make(Int resID, Int colorID, Int first, Int count, Int depth)
    {
        auto list = std::make_shared<ImageListRec>();
        list->resID = resID;
        list->colorID = colorID;
        list->first = first;
        list->count = count < 0 ? 0 : count;
        list->depth = depth;
        return list;
    }
};
using ImageList = std::shared_ptr<ImageListRec>;

// A list of bitmaps whose subscript never grows it: reads outside 0..count-1 give the empty BitMap and
// writes there are ignored. Its owner assigns m whole or sizes it before writing entries.
class BitMapsRec {
public:
    std::vector<BitMap> m;

    BitMapsRec() = default;
    explicit BitMapsRec(std::vector<BitMap> bitmaps) : m(std::move(bitmaps)) {}
    // n empty bitmaps.
    explicit BitMapsRec(Int n) : m(n > 0 ? static_cast<std::size_t>(n) : 0) {}

    Int count() const { return static_cast<Int>(m.size()); }
    BitMap operator[](Int i) const { return inRange(i) ? m[static_cast<std::size_t>(i)] : BitMap{}; }
    void set(Int i, const BitMap& bm)
    {
        if (inRange(i)) m[static_cast<std::size_t>(i)] = bm;
    }

private:
    bool inRange(Int i) const { return i >= 0 && i < count(); }
};
using BitMaps = std::shared_ptr<BitMapsRec>;

// While true, every frame decoded is mirrored left to right (the scenes' facing-left lists).
extern Boolean gMirror;

// Decodes frames first .. first + count - 1 of 'Imag' resID into list->frames, clamping each index into
// the resource's records; frames decoded before from the same resource and mirroring are reused. A
// missing resource ends the game.
void LoadAllFrames(const ImageList& list);
// Lets go of every frame kept for reuse.
void ForgetDecodedImages();
// Decodes the frame record at offset into bitmap and moves offset to the even offset after its packed
// data. An empty record (negative rowBytes) or a malformed one gives the empty BitMap and leaves offset.
void UnpackFrame(const Handle& resource, Int& offset, BitMap& bitmap);
// Mirrors a decoded frame in place; a pad byte at the end of each row stays where it is.
void MirrorBits(const Handle& pixels, Int rowBytes, Int height, Int width);
// Copies frame n into the current port; an empty rectangle side takes the frame's own size.
void DrawImageFrame(const ImageList& list, Int n, Rect rect, Int mode);
// Empties entries first .. first + count - 1 of list->m, skipping those outside it.
void DisposeBitMaps(const BitMaps& list, Int first, Int count);
