// Decodes arbitrary 'Imag' bytes frame by frame (plain and mirrored), masks and draws the frames, then runs
// arbitrary 'Scpt' records as sprite scripts over those frames for a few dozen animation steps.
// Input: one flag byte (bit 0 mirrors), the 'Imag' length (big-endian 16-bit), the 'Imag' bytes, and the
// rest as the 'Scpt' resource.
#include "Game/Images.h"
#include "Game/Sprites.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr Int kMaxFrames = 32;
constexpr Int kMaxSprites = 4;
constexpr int kSteps = 40;
// Enough for every path through the interpreter; the game's own budget only slows the run.
constexpr Int kInstructionBudget = 4096;

// Frame k as LoadAllFrames finds it: by stepping over the records' lengths.
BitMap FrameAt(const Handle& res, Int k)
{
    Int offset = 2;
    for (Int j = 0; j < k && res->has(offset, 4); ++j) offset += res->s32(offset);
    BitMap bm;
    Int next = offset;
    UnpackFrame(res, next, bm);
    if (bm.baseAddr && (next < offset || next > res->count() + 1 || (next & 1))) std::abort();
    return bm;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const bool mirror = data[0] & 1;
    const std::size_t imagSize = std::min<std::size_t>(size - 3, std::size_t{data[1]} << 8 | data[2]);
    Handle imag = makeHandle(Bytes(data + 3, data + 3 + imagSize));
    Handle scpt = makeHandle(Bytes(data + 3 + imagSize, data + size));

    static GrafPtr screen = GrafPort::make(Rect{0, 0, 64, 96});
    SetPort(screen);

    const Int n = std::clamp<Int>(imag->s16(0), 0, kMaxFrames);
    BitMaps frames = std::make_shared<BitMapsRec>(n);
    BitMaps masks = std::make_shared<BitMapsRec>(n);
    ImageList list = ImageListRec::make(0, 0, 0, 0, 1);
    gMirror = mirror;
    for (Int k = 0; k < n; ++k) {
        const BitMap bm = FrameAt(imag, k);
        frames->set(k, bm);
        list->frames.push_back(bm);
        // The flood fill costs a few operations per pixel of the stored width: big frames only slow the run.
        if (bm.rowBytes * bm.bounds.height() <= 4096) MakeMask(frames, k, masks);
        DrawImageFrame(list, k, Rect{k, k, 0, 0}, k & 7);
    }
    gMirror = false;

    SpriteWorld world = SpriteWorldRec::make();
    world->bounds = Rect{0, 0, 48, 80};
    SWOpenPort(world);
    for (Int k = 0; k < kMaxSprites; ++k) {
        SpriteScript script = ScriptRecord(scpt, k);
        if (!script) break;
        Sprite s = SWAddSprite(world);
        s->frames = frames;
        s->masks = masks;
        s->lastFrame = n > 0 ? n - 1 : 1;
        s->cur.mode = (k & 1) ? -1 : srcCopy;
        s->script = script;
        s->scriptProc = [](Int v, const Sprite&, Boolean) { return (v & 1) != 0; };
    }
    // The move pass by hand, so a broken script stops the run instead of ending the process.
    for (int step = 0; step < kSteps && world->first; ++step) {
        for (Sprite s = world->first; s; s = s->next) {
            s->changed = false;
            if (!SWStepScript(world, s, kInstructionBudget)) return 0;
        }
        SWAnimate(world, std::nullopt, false, true);
        for (Sprite s = world->first, behind; s; s = behind) {
            behind = s->next;
            if (s->dead) SWRemoveSprite(world, s);
        }
    }
    SWDraw(world, world->last.lock(), world->bounds, true);
    SWDispose(world);
    return 0;
}
