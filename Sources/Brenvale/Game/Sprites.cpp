// The sprite engine and its scripts.
#include "Game/Sprites.h"

#include "Game/Main_.h"

#include "MacToolbox/Region.h"

#include <algorithm>

namespace {

// Frames and masks may be bitmaps without storage, and callers test for that here before they copy
// or read bits.
bool HasPixels(const BitMap& bm) { return bm.baseAddr && bm.baseAddr->count() > 0; }

// The smallest rectangle holding both, empty ones included (unlike Rect::unionWith).
Rect Cover(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

// Copies the part of src that lands inside area when src's top-left corner is laid at `at`.
void Transfer(const GrafPtr& port, const BitMap& src, Point at, const Rect& area, Int mode)
{
    const Int dh = at.h - src.bounds.left, dv = at.v - src.bounds.top;
    const Rect d = area.intersection(src.bounds.offsetBy(dh, dv));
    if (d.isEmpty()) return;
    port->copyBits(src, port->portBits, d.offsetBy(-dh, -dv), d, mode);
}

// Plots one state of a sprite into the world's offscreen port within r.
void Plot(const GrafPtr& port, const SpriteState& s, const Rect& r)
{
    if (s.dst.right < r.left || s.dst.left > r.right || s.dst.bottom < r.top || s.dst.top > r.bottom) return;
    const Rect area = s.dst.intersection(port->portBits.bounds).intersection(r);
    if (area.isEmpty()) return;
    // The image is laid so that its src corner lands on dst's corner; the mask's own corner does.
    const Point imageAt{s.dst.top - s.src.top + s.image.bounds.top, s.dst.left - s.src.left + s.image.bounds.left};
    // Mode -1 paints in two passes: srcBic whitens the pixels set in the mask, then srcXor adds
    // the image. On whitened pixels the xor shows the image as it is; image bits outside the mask
    // invert what lies behind. The order matters, because clearing last would wipe the image.
    if (s.mode == -1) {
        if (HasPixels(s.mask)) Transfer(port, s.mask, s.dst.topLeft(), area, srcBic);
        if (HasPixels(s.image)) Transfer(port, s.image, imageAt, area, srcXor);
    } else if (HasPixels(s.image)) {
        Transfer(port, s.image, imageAt, area, s.mode & 7);
    }
}

void MoveBy(SpriteRec& s, Int dh, Int dv)
{
    s.cur.pos.h += dh;
    s.cur.pos.v += dv;
    s.cur.dst.offset(dh, dv);
    if (s.cur.pos != s.old.pos) s.changed = true;
}

} // namespace

SpriteRec::~SpriteRec()
{
    // The loop stops at a sprite that someone else still holds, since that holder then owns the
    // rest of the chain. Each move takes the next link before the old sprite goes, so that
    // sprite's destructor finds nothing behind it.
    Sprite behind = std::move(next);
    while (behind && behind.use_count() == 1) behind = std::move(behind->next);
}

// ---------------------------------------------------------------------------------------------------
// The list

Sprite SWAddSprite(const SpriteWorld& world, Sprite sprite)
{
    if (!sprite) sprite = std::make_shared<SpriteRec>();
    if (!world) return sprite;
    Sprite back = world->last.lock();
    sprite->next = nullptr;
    sprite->prev = back;
    if (back) back->next = sprite;
    else world->first = sprite;
    world->last = sprite;
    return sprite;
}

Sprite SWInsertSprite(const SpriteWorld& world, Sprite sprite, Int n)
{
    if (!sprite) sprite = std::make_shared<SpriteRec>();
    if (!world) return sprite;
    Sprite at = world->first;
    for (Int i = 0; at && i < n; ++i) at = at->next;
    if (!at) return SWAddSprite(world, sprite);
    Sprite front = at->prev.lock();
    sprite->next = at;
    sprite->prev = front;
    at->prev = sprite;
    if (front) front->next = sprite;
    else world->first = sprite;
    return sprite;
}

void SWRemoveSprite(const SpriteWorld& world, const Sprite& sprite)
{
    if (!world || !sprite) return;
    const Sprite s = sprite; // the argument may be one of the links rewritten below
    Sprite front = s->prev.lock();
    Sprite behind = s->next;
    // A sprite with nothing in front that is not the world's first is not in this list, so the
    // world's ends stay as they are and just the sprite's own links are cleared.
    if (front || world->first == s) {
        if (front) front->next = behind;
        else world->first = behind;
        if (behind) behind->prev = front;
        else world->last = front;
    }
    s->next = nullptr;
    s->prev.reset();
}

void SWDispose(const SpriteWorld& world)
{
    if (!world) return;
    Sprite s = std::move(world->first);
    world->last.reset();
    while (s) {
        Sprite behind = std::move(s->next);
        s->prev.reset();
        s->script = nullptr;
        s = std::move(behind);
    }
}

// ---------------------------------------------------------------------------------------------------
// Frames and motion

void SpriteSetFrame(const Sprite& sprite, Int n)
{
    if (!sprite) return;
    SpriteRec& s = *sprite;
    // With frames 0 to 3 the span is 4, so 4 becomes 0 and -1 becomes 3. One span at most is added
    // or taken, so callers must not ask for a frame further out than that.
    const Int span = s.lastFrame - s.firstFrame + 1;
    if (n < s.firstFrame) n += span;
    else if (n > s.lastFrame) n -= span;
    // Asking for the current frame leaves the image alone, so a new sprite, whose curFrame is 0,
    // gets no picture from a call with 0.
    if (n == s.curFrame) return;
    s.curFrame = n;
    if (s.frames) s.cur.image = (*s.frames)[n];
    if (s.masks) s.cur.mask = (*s.masks)[n];
    s.cur.src = s.cur.image.bounds;
    s.cur.dst = s.cur.src.offsetBy(s.cur.pos.h, s.cur.pos.v);
    s.changed = true;
}

void SpriteMove(const Sprite& sprite, Int n, Int dh, Int dv)
{
    if (!sprite) return;
    SpriteRec& s = *sprite;
    if (n == 0) {
        MoveBy(s, dh, dv);
        return;
    }
    // The glide starts from the present position in 16.16 fixed point. Moving 10 pixels in 4
    // passes gives a step of 163840, or 2.5 pixels. The division drops a fraction, which the
    // rounding in SpriteStep makes up: 1 pixel in 3 passes sums to 65535 and still rounds to 1.
    s.fixH = s.cur.pos.h * 65536;
    s.fixV = s.cur.pos.v * 65536;
    s.stepH = dh * 65536 / n;
    s.stepV = dv * 65536 / n;
}

void SpriteStep(const Sprite& sprite)
{
    if (!sprite) return;
    SpriteRec& s = *sprite;
    s.fixH += s.stepH;
    s.fixV += s.stepV;
    // Adding 32768, half a pixel, before the shift rounds to the nearest pixel. The fraction stays
    // in fixH and fixV and MoveBy gets the distance to the rounded place, so rounding errors do
    // not build up.
    const Int h = static_cast<std::int16_t>(static_cast<std::uint16_t>((s.fixH + 32768) >> 16));
    const Int v = static_cast<std::int16_t>(static_cast<std::uint16_t>((s.fixV + 32768) >> 16));
    MoveBy(s, h - s.cur.pos.h, v - s.cur.pos.v);
}

Boolean SpriteCovers(const SpriteState& s, Point p)
{
    if (!s.dst.contains(p.h, p.v)) return false;
    // Laid as Plot lays them: the image by its src corner, the mask by its own corner.
    const Int ih = p.h - s.dst.left + s.src.left, iv = p.v - s.dst.top + s.src.top;
    if (s.mode == -1) {
        const Int mh = p.h - s.dst.left + s.mask.bounds.left, mv = p.v - s.dst.top + s.mask.bounds.top;
        return (HasPixels(s.mask) && s.mask.get(mh, mv)) || (HasPixels(s.image) && s.image.get(ih, iv));
    }
    if (!HasPixels(s.image) || !s.image.bounds.contains(ih, iv)) return false;
    // Modes 0 and 4 replace every pixel beneath the image. In the others the set bits count, or
    // the clear ones when the bit of value 4 is on: mode 1 hits on black, mode 5 on white.
    if ((s.mode & 3) == 0) return true;
    return s.image.get(ih, iv) != ((s.mode & 4) != 0);
}

void MakeMask(const BitMaps& frames, Int i, const BitMaps& masks)
{
    if (!frames || !masks) return;
    const BitMap frame = (*frames)[i];
    BitMap mask;
    if (HasPixels(frame)) {
        const Rect& b = frame.bounds;
        mask = BitMap(NewHandle(frame.rowBytes * std::max<Int>(b.height(), 0)), 0, frame.rowBytes, b);
        const Rect area{b.top, b.left, b.bottom, b.left + frame.rowBytes * 8};
        CalcMask(frame, mask, area, area);
    }
    masks->set(i, mask);
}

// ---------------------------------------------------------------------------------------------------
// Drawing

Int SWOpenPort(const SpriteWorld& world, Int, const GDHandle&)
{
    if (!world) return 1;
    world->savePort = thePort;
    world->useColor = false;
    world->depth = 1;
    world->port = GrafPort::make(world->bounds);
    return 1;
}

void FastEraseRect(const Rect& r)
{
    static const RgnHandle* sWideOpen = new RgnHandle(makeRgnHandle(Region(Rect::huge())));
    GrafPort& port = *thePort;
    const RgnHandle clip = port.clipRgn;
    const Pattern background = port.bkPat;
    port.clipRgn = *sWideOpen;
    port.bkPat = Pattern{};
    EraseRect(r);
    port.bkPat = background;
    port.clipRgn = clip;
}

void SWDraw(const SpriteWorld& world, const Sprite& sprite, const Rect& rect, Boolean drawSprite)
{
    if (!world || !sprite || !world->port) return;
    const GrafPtr shown = thePort;
    const GrafPtr& port = world->port;
    SetPort(port);
    const Rect r = rect.intersection(world->bounds);
    ClipRect(r);
    // Composition runs from back to front: background, sprites behind, the sprite itself, then
    // those in front. SWAnimate goes through its list from front to back, so the sprites in front
    // have had their turn and show their new state, whereas those behind are still due.
    if (world->drawBackground) world->drawBackground(r);
    else FastEraseRect(r);
    // Behind the sprite: not yet redrawn this step, so as the screen still shows them.
    for (Sprite s = world->last.lock(); s && s != sprite; s = s->prev.lock())
        if (s->old.visible) Plot(port, s->old, r);
    if (drawSprite && sprite->cur.visible) Plot(port, sprite->cur, r);
    for (Sprite s = sprite->prev.lock(); s; s = s->prev.lock())
        if (s->cur.visible) Plot(port, s->cur, r);
    // The shown port must be current again before the copy. The world's bounds use its
    // coordinates, so one rectangle serves as source and destination.
    SetPort(shown);
    CopyBits(port->portBits, shown->portBits, r, r, srcCopy, nullptr);
}

void SWAnimate(const SpriteWorld& world, const std::optional<Rect>& rect, Boolean move, Boolean draw)
{
    if (!world) return;
    const GrafPtr shown = thePort;
    if (move) {
        for (Sprite s = world->first, behind; s; s = behind) {
            // The next link is taken first, because a procedure may remove its sprite and removal
            // clears that link.
            behind = s->next;
            s->changed = false;
            if (s->script) {
                SWRunScript(world, s);
                continue;
            }
            s->old = s->cur;
            if (s->moveProc) s->moveProc(s);
            if (s->frameInterval != 0 && ++s->frameCounter == s->frameInterval) {
                SpriteSetFrame(s, s->curFrame + 1);
                s->frameCounter = 0;
            }
            if (s->moveInterval != 0 && ++s->moveCounter == s->moveInterval) {
                MoveBy(*s, s->moveDH, s->moveDV);
                s->moveCounter = 0;
            }
        }
    }
    if (draw) {
        if (rect) {
            // The backmost sprite has nothing behind it, so drawing from there shows the visible
            // sprites in their current state. An empty world has no such sprite, and then nothing
            // is drawn, not even the background.
            SWDraw(world, world->last.lock(), *rect, true);
        } else {
            for (Sprite s = world->first; s; s = s->next) {
                if (!s->changed) continue;
                // One rectangle over the old and new places removes the old picture and shows the
                // new one in a single copy. A sprite just hidden has its old place redrawn without
                // it; one just shown needs only its new place.
                if (s->old.visible) {
                    if (s->cur.visible) SWDraw(world, s, Cover(s->old.dst, s->cur.dst), true);
                    else SWDraw(world, s, s->old.dst, false);
                } else if (s->cur.visible) {
                    SWDraw(world, s, s->cur.dst, true);
                }
            }
        }
    }
    if (move) {
        for (Sprite s = world->first, behind; s; s = behind) {
            behind = s->next;
            if (s->postProc) s->postProc(s);
            // Removal comes after drawing and repaints nothing, so a dead sprite's last picture
            // stays on the screen until something else redraws that place.
            if (s->dead) {
                SWRemoveSprite(world, s);
                s->script = nullptr;
            }
        }
    }
    SetPort(shown);
}

// ---------------------------------------------------------------------------------------------------
// Scripts

SpriteScript ScriptRecord(const Handle& resource, Int k)
{
    if (!resource || k < 0) return nullptr;
    // The records start at byte 2, and a record's length counts its own four bytes. With lengths
    // 12 and 20, record 1 starts at 14 and its script is bytes 18 to 33. A length below 4 ends the
    // walk, which could otherwise stand still or go backwards.
    Int r = 2;
    for (Int i = 0; i < k; ++i) {
        if (!resource->has(r, 4)) return nullptr;
        const Int len = resource->s32(r);
        if (len < 4) return nullptr;
        r += len;
    }
    if (!resource->has(r, 4)) return nullptr;
    const Int len = resource->s32(r);
    if (len < 4) return nullptr;
    const Int from = r + 4, to = std::min(r + len, resource->count());
    return std::make_shared<const Bytes>(resource->bytes.begin() + from, resource->bytes.begin() + to);
}

Boolean SWStepScript(const SpriteWorld& world, const Sprite& sprite, Int budget)
{
    if (!sprite) return true;
    SpriteRec& s = *sprite;
    s.old = s.cur;
    // Equal counters mean that no timed instruction is under way, so the one at scriptPC starts
    // afresh. Otherwise it is being continued, and its count goes up by one here.
    bool first = s.stepCount == s.stepTotal;
    if (!first) ++s.stepCount;
    if (!s.script) return true;
    SpriteScript script = s.script;
    auto inside = [&](Int pc) { return pc >= 0 && pc < static_cast<Int>(script->size()); };
    auto byteAt = [&](Int pc) -> Int { return inside(pc) ? (*script)[static_cast<std::size_t>(pc)] : 0; };
    // An argument whose two bytes are not both inside the script reads as 0.
    auto arg = [&](Int i) -> Int {
        // An instruction is a length byte, an opcode byte and big-endian signed 16-bit arguments,
        // so argument 1 lies at offset 2.
        const Int at = s.scriptPC + 2 * i;
        if (!inside(at) || !inside(at + 1)) return 0;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(byteAt(at) << 8 | byteAt(at + 1)));
    };
    if (!inside(s.scriptPC)) return false;
    Int len = 0;
    for (Int ran = 0;; ++ran) {
        if (ran == budget) return false;
        len = byteAt(s.scriptPC);
        if (!inside(s.scriptPC + 1)) {
            s.dead = true;
            break;
        }
        bool goOn = true;
        Int next = -1; // a jump's target
        switch (byteAt(s.scriptPC + 1)) {
        case 0:
            break;
        // A wait of 3 ends this step and the next two, with counts 1, 2 and 3; at 3 the counters
        // match and the line after the loop moves on. A wait of 0 takes no time.
        case 1: {
            const Int n = arg(1);
            if (!first) { goOn = false; break; }
            s.stepCount = 1;
            s.stepTotal = n;
            if (n != 0) goOn = false;
            else s.stepCount = 0;
            break;
        }
        case 2:
        case 3: {
            if (!first) {
                SpriteStep(sprite);
                goOn = false;
                break;
            }
            const Int n = arg(1);
            Int dh = arg(2), dv = arg(3);
            // Opcode 3 names a destination, and subtracting the position turns it into a distance:
            // from 10 to 25 is 15.
            if (byteAt(s.scriptPC + 1) == 3) {
                dh -= s.cur.pos.h;
                dv -= s.cur.pos.v;
            }
            s.stepTotal = n;
            s.stepCount = n == 0 ? 0 : 1;
            SpriteMove(sprite, n & 0xFFFF, dh, dv);
            if (n != 0) {
                SpriteStep(sprite);
                goOn = false;
            }
            break;
        }
        case 4:
            SpriteSetFrame(sprite, arg(1));
            break;
        case 5:
            SpriteSetFrame(sprite, s.curFrame + 1);
            break;
        case 6:
            SpriteSetFrame(sprite, s.curFrame - 1);
            break;
        case 7: {
            const Int target = arg(3) & 0xFFFF;
            // A sprite has one loop counter, so loops cannot nest. It is loaded after the body's
            // first run: a count of 3 jumps back three times and the body runs four times. A count
            // of 0 leaves the counter at 0 and jumps back whenever it is reached.
            if (s.loopCount != 0) {
                if (--s.loopCount != 0) next = target;
            } else {
                s.loopCount = arg(1);
                next = target;
            }
            break;
        }
        case 8:
            s.cur.visible = false;
            s.changed = true;
            break;
        case 9:
            s.cur.visible = true;
            s.changed = true;
            break;
        case 10:
            if (world) world->scriptFlag = arg(1);
            break;
        case 11:
            // While the flag differs, a count of 0 against a total of 1 holds the script here. The
            // next step raises the count to 1 and tests again, so a match leaves the counters
            // equal and goes on at once.
            if (first) s.stepCount = s.stepTotal = 1;
            if (arg(1) != (world ? world->scriptFlag : 0)) {
                s.stepCount = 0;
                goOn = false;
            }
            break;
        case 12:
            s.cur.mode = arg(1);
            s.changed = true;
            break;
        case 13:
            if (world && world->scriptProc) world->scriptProc(arg(1));
            break;
        case 254:
            if (s.scriptProc) {
                const SpriteScriptProc proc = s.scriptProc; // the procedure may replace itself
                goOn = proc(arg(1), sprite, first);
                // The procedure may have changed the script or scriptPC, so the script in hand and
                // the length are read again. To stay on this instruction it has to return false
                // with stepCount and stepTotal unequal.
                if (s.script) script = s.script;
                len = byteAt(s.scriptPC);
            }
            break;
        case 255:
            s.dead = true;
            goOn = false;
            break;
        default:
            return false;
        }
        if (!goOn) break;
        s.scriptPC = next >= 0 ? next : s.scriptPC + len;
        first = true;
        if (!inside(s.scriptPC)) return false;
    }
    if (s.stepCount == s.stepTotal) s.scriptPC += len;
    return true;
}

void SWRunScript(const SpriteWorld& world, const Sprite& sprite)
{
    if (!SWStepScript(world, sprite)) Fatal(kGameError, "Scriptor");
}
