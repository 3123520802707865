// The travel scene: the oxen walking, the ground strip and a cloud scrolling past and the landmark ahead
// gliding nearer, paced by the train's pace, the miles still to go and the measured frame rate.
#include "Game/Travel.h"

#include "Game/Brenvale.h"
#include "Game/Images.h"
#include "Game/Sprites.h"
#include "Game/Utils.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"

#include <algorithm>

namespace {

// The image list's order is fixed by these numbers: backdrop 0, cloud 1, strip 2, oxen 3 to 6,
// landmarks 8 to 21.
constexpr Int kSceneFrames = 22;
constexpr Int kBackdropFrame = 0;
constexpr Int kCloudFrame = 1;
constexpr Int kStripFrame = 2;
constexpr Int kFirstOxenFrame = 3;
constexpr Int kLastOxenFrame = 6;
constexpr Int kFirstLandmarkFrame = 8;
constexpr Int kLastLandmarkFrame = 21;
// Serves twice: as the least number of ticks between two animation steps, and as the base from
// which the pace is taken to get the oxen's and the cloud's intervals.
constexpr Int kStepTicks = 3;
constexpr Int kMaxMeasuredTicks = 15;
// The landmark's right edge stands here when the train has arrived; a mile is three pixels.
constexpr Int kLandmarkRight = 254;
constexpr Int kPixelsPerMile = 3;
constexpr Int kFarAway = 1000;
constexpr Int kSceneRight = 326;
constexpr Int kSceneLeft = 64;
constexpr Int kStripTop = 81;
constexpr Int kCloudTop = 32;
// Stands for no earlier position in sLandmarkH; it lies so far left that the check against moving
// backwards does not trigger.
constexpr Int kJumped = -999;
constexpr Int kMaskedMode = -1;

SpriteWorld sWorld = SpriteWorldRec::make();
BitMaps sSceneFrames = std::make_shared<BitMapsRec>(kSceneFrames);
BitMaps sSceneMasks = std::make_shared<BitMapsRec>(kSceneFrames);
ImageList sSceneImages;
Sprite sLandmark;
Int sScenePace = 0;
Int sShownToNext = -1;
Int sTotalTicks = 0;
Int sFrames = 0;
Int sLastTick = 0;
Int sLandmarkH = kJumped;
Int sNextFrame = 0;

Int width(const Sprite& s) { return s->cur.src.width(); }
Int height(const Sprite& s) { return s->cur.src.height(); }

// Judged by the picture's position, not by the miles. The exact comparison works because
// LandmarkMove caps the position at this very value.
Boolean arrived() { return sLandmark && sLandmark->cur.pos.h == kLandmarkRight - width(sLandmark); }

// The built-in counters fire only on reaching their interval exactly, so a shorter interval starts afresh.
void setMoveInterval(SpriteRec& s, Int interval)
{
    if (s.moveCounter >= interval) s.moveCounter = 0;
    s.moveInterval = interval;
}

void placeAt(SpriteRec& s, Int v, Int h)
{
    // Position, target rectangle and changed flag must move together. Note the order: v comes
    // first in Point and in the arguments, h first in offsetBy.
    s.cur.pos = Point{v, h};
    s.cur.dst = s.cur.src.offsetBy(h, v);
    s.changed = true;
}

// Centres the picture in a band 35 high that starts at 46: a height of 25 gives 5 + 46 = 51.
Int landmarkTop(const Sprite& s) { return (35 - height(s)) / 2 + 46; }
// Picture 1 gives frame 8 and picture 14 gives frame 21. Before the first landmark the picture is
// 0 and the frame 7, one below the sprite's range.
Int landmarkFrame() { return kFirstLandmarkFrame - 1 + LandmarkPicture(gPrev->landmark); }

void OxenMove(const Sprite& sprite)
{
    SpriteRec& s = *sprite;
    // Paces 0, 1 and 2 give intervals 3, 2 and 1, so a faster train changes the oxen's frame more
    // often.
    const Int interval = arrived() ? 0 : kStepTicks - gState->pace;
    if (s.frameCounter >= interval) s.frameCounter = 0;
    s.frameInterval = interval;
}

// The strip and the cloud wrap back by their repeat once their left edge has come into the scene.
void scrollMove(SpriteRec& s, Int top, Int interval, Int step)
{
    // Scenery moves to the right, and the wrap puts the right edge back at 326. The picture must
    // be wider than 262 (326 - 64), or it would be put back on every step.
    if (s.cur.pos.h >= kSceneLeft) placeAt(s, top, kSceneRight - s.cur.src.width());
    if (!arrived()) {
        s.moveDH = step;
        setMoveInterval(s, interval);
    } else {
        s.moveInterval = 0;
    }
}

// The ground shows pace by distance, pace + 1 pixels at a time; the cloud shows it by frequency,
// one pixel every 3 - pace steps.
void WagonMove(const Sprite& sprite) { scrollMove(*sprite, kStripTop, 1, gState->pace + 1); }
void CloudMove(const Sprite& sprite) { scrollMove(*sprite, kCloudTop, kStepTicks - gState->pace, 1); }

// Measures the frame time, puts the landmark in place when the miles to go have risen, starts a
// new glide when they have changed, then steps the sprite and corrects the result.
void LandmarkMove(const Sprite& sprite)
{
    SpriteRec& s = *sprite;
    sFrames += 1;
    Int ticksPerFrame = 5;
    const Int now = TickCount();
    if (sTotalTicks == 0) {
        sTotalTicks = 5;
    } else {
        // Each gap counts for 15 ticks at most, so a long pause hardly shifts the average. A
        // second frame 3 ticks after the first gives (5 + 3) / 2 = 4; the floor of 1 protects the
        // division further down.
        sTotalTicks += std::min<Int>(now - sLastTick, kMaxMeasuredTicks);
        ticksPerFrame = std::max<Int>(sTotalTicks / sFrames, 1);
    }
    sLastTick = now;
    const GameState& p = *gPrev;
    // True for a new leg and also for a new scene, where sShownToNext is -1.
    if (sShownToNext < p.toNext) {
        SpriteSetFrame(sprite, landmarkFrame());
        placeAt(s, landmarkTop(sprite), kLandmarkRight - (width(sprite) + kPixelsPerMile * p.toNext));
        sLandmarkH = kJumped;
    }
    if (sShownToNext != p.toNext) {
        // Aims half of today's miles ahead: with 40 to go and 20 travelled today, the target is 30
        // miles, or 90 pixels, short of the arrival point.
        const Int target = kLandmarkRight - (width(sprite) + kPixelsPerMile * (p.toNext - p.milesToday / 2));
        Int d = target - s.cur.pos.h;
        // A landmark already at or past its target still gets a glide: pace 1 gives 90 pixels,
        // which the cap below cuts to 70.
        if (d < 1) d = (gState->pace * 10 + 20) * 3;
        Int n = 0;
        if (d < 176) {
            // A distance of 176 or more leaves n at 0, an immediate move. Otherwise n grows as
            // frames get shorter: speed 2 at 5 ticks a frame gives 24.
            n = static_cast<std::int16_t>(gState->speed * 60 / ticksPerFrame);
            d = std::min<Int>(d, 70);
        } else {
            d = 70;
        }
        sShownToNext = p.toNext;
        SpriteMove(sprite, n, d, 0);
        if (n == 0) {
            // An immediate move ends the glide, so the step below holds the landmark where it now stands.
            s.fixH = s.cur.pos.h * 65536;
            s.fixV = s.cur.pos.v * 65536;
            s.stepH = s.stepV = 0;
        }
    }
    SpriteStep(sprite);
    Int h = s.cur.pos.h;
    // The landmark must not slip back: after 100, a step to 98 becomes 105. The next line then
    // stops it at the arrival point.
    if (h < sLandmarkH) h = sLandmarkH + 5;
    if (kLandmarkRight - width(sprite) < h) h = kLandmarkRight - width(sprite);
    if (h != s.cur.pos.h) placeAt(s, s.cur.pos.v, h);
    sLandmarkH = h;
}

Sprite addSprite(Int first, Int last, Int start, Int v, Int h, Boolean masked)
{
    const Sprite s = SWAddSprite(sWorld);
    s->frames = sSceneFrames;
    s->firstFrame = first;
    s->lastFrame = last;
    s->curFrame = -1;
    if (masked) {
        s->masks = sSceneMasks;
        s->cur.mode = kMaskedMode;
    }
    SpriteSetFrame(s, start);
    // A start below the first frame wraps; the position may depend on the frame's size, so it comes last.
    placeAt(*s, v, h);
    s->cur.visible = true;
    s->changed = true;
    return s;
}

void buildScene(const View& item)
{
    // A rebuild must not leave two timers. The new one has interval 0, and sNextFrame sets the
    // real rate.
    RemoveTimer(item);
    AddTimer(item, 0);
    sSceneFrames->m.assign(kSceneFrames, BitMap{});
    sSceneMasks->m.assign(kSceneFrames, BitMap{});
    sSceneImages = ImageListRec::make(kSceneImages, kSceneColorImages, 0, kSceneFrames, std::min<Int>(gScreenDepth, 8));
    LoadAllFrames(sSceneImages);
    // Bounded by both counts, so a shorter image list leaves the remaining frames blank.
    for (Int i = 0; i < kSceneFrames && i < static_cast<Int>(sSceneImages->frames.size()); ++i)
        sSceneFrames->set(i, sSceneImages->frames[static_cast<std::size_t>(i)]);
    // The backdrop and the strip are drawn unmasked and need no mask.
    for (Int i = kCloudFrame; i < kSceneFrames; ++i)
        if (i != kStripFrame) MakeMask(sSceneFrames, i, sSceneMasks);
    SWDispose(sWorld);
    sWorld->bounds = item->r;
    SWOpenPort(sWorld, 1, gScreenDevice);
    sScenePace = gState->pace;
    // Sprites are added from front to back, the oxen first and the opaque backdrop last.
    const Sprite oxen = addSprite(kFirstOxenFrame, kLastOxenFrame, kFirstOxenFrame, 54, 256, true);
    oxen->frameInterval = kStepTicks - sScenePace;
    oxen->moveProc = OxenMove;
    sLandmark = addSprite(kFirstLandmarkFrame, kLastLandmarkFrame, landmarkFrame(), 0, 0, true);
    const Boolean far = CountAilments(*gState, -1, 0, kWagonCrossed) != 0 || gPrev->landmark < 0;
    // Far away puts the left edge at 254 - 1000 = -746, out of sight. This place holds until the
    // first LandmarkMove sets the landmark by its miles.
    const Int away = far ? kFarAway : width(sLandmark) + kPixelsPerMile * gPrev->toNext;
    placeAt(*sLandmark, landmarkTop(sLandmark), kLandmarkRight - away);
    sLandmark->moveProc = LandmarkMove;
    const Sprite strip = addSprite(kStripFrame, kStripFrame, kStripFrame, kStripTop, 0, false);
    placeAt(*strip, kStripTop, kSceneRight - width(strip));
    strip->moveInterval = 1;
    strip->moveDH = sScenePace + 1;
    strip->moveProc = WagonMove;
    const Sprite cloud = addSprite(kCloudFrame, kCloudFrame, kCloudFrame, kCloudTop, 0, true);
    placeAt(*cloud, kCloudTop, kSceneRight - width(cloud));
    cloud->moveInterval = kStepTicks - gState->pace;
    cloud->moveDH = 1;
    cloud->moveProc = CloudMove;
    addSprite(kBackdropFrame, kBackdropFrame, kBackdropFrame, 9, 64, false);
    sShownToNext = -1;
    sTotalTicks = 0;
    sFrames = 0;
    // A new scene takes its first step at once.
    sNextFrame = 0;
}

void closeScene(const View& item)
{
    SWDispose(sWorld);
    // With no landmark sprite, arrived() answers false instead of reading a sprite of the old
    // scene.
    sLandmark = nullptr;
    if (sSceneImages) sSceneImages->frames.clear();
    sSceneImages = nullptr;
    sSceneFrames->m.assign(kSceneFrames, BitMap{});
    sSceneMasks->m.assign(kSceneFrames, BitMap{});
    RemoveTimer(item);
}

void drawScene()
{
    if (!sWorld->port || !sWorld->first) return;
    const Rect b = thePort->visRgn ? thePort->visRgn->rgnBBox() : sWorld->bounds;
    SWDraw(sWorld, sWorld->last.lock(), b, true);
}

Int sceneItem(const View& item, const Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (item->data.has_value()) buildScene(item);
        return 1;
    case kMsgUpdate: {
        // A non-zero low word asks for a full rebuild, which reads the screen's depth and device
        // afresh.
        if ((msg.param & 0xFFFF) != 0) {
            closeScene(item);
            buildScene(item);
        }
        const GrafPtr shown = thePort;
        drawScene();
        SetPort(shown);
        return 1;
    }
    case kMsgClose: closeScene(item); return 1;
    case kMsgTimer:
        // Another mode bit beside these two also halts the scene, as the comparison is exact.
        if (gPrev->mode == (kModeJourney | kModeMoving) && TickCount() >= sNextFrame) {
            // Counted from now, so late frames are not made up; at 60 ticks a second this allows
            // at most 20 steps.
            sNextFrame = TickCount() + kStepTicks;
            GrafPtr saved;
            FocusPort(item, saved);
            // Called for a covered scene too, with the last argument telling whether the item is
            // uncovered.
            SWAnimate(sWorld, std::nullopt, true, item->disabled == 0);
            FocusPort(nullptr, saved);
        }
        return 1;
    default: return 0;
    }
}

} // namespace

Int TravelScenePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 2, kSceneDITL);
    if (msg.what != kMsgOpen) return 0;
    if (view->data.has_value()) InstallUserItem(view, 1, SceneItem);
    return layout;
}

Int SceneItem(View view, Msg& msg) { return sceneItem(view, msg); }
