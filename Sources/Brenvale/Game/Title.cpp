/*
 * Runs the title picture and the list of best journeys, two panels that open each other on a timer
 * or on a click outside the journey buttons. The picture is a sprite world: opening its item loads
 * the frames, adds the animations from front to back and puts the backdrop last, and the item's
 * timer then steps them. Each animation's pause, pace and cycle count live in arrays indexed by
 * sprite id, which the move procedures read and change. The frames must be loaded before the
 * sprites are added, because masks and positions are taken from them.
 */
#include "Game/Title.h"

#include "Game/Config.h"
#include "Game/Journey.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Score.h"
#include "Game/Setup.h"
#include "Game/Utils.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <algorithm>

namespace {

// Points needed for each step up in the rating words.
constexpr Int kPointsPerRating = 3000;
constexpr Int kNoLegendsString = 4;
constexpr Int kAnimationSlots = 20;
constexpr Int kStepTicks = 2;

enum class Kind { loop, swing };

// One animation of the title: its frames, its place in window coordinates (v, h), its pauses and its pace
// in animation steps.
struct Animation {
    // Swings need first below last, since they turn round to the frame next to the end one;
    // minWait and randWait add up to a pause, step becomes the move interval, and times is the
    // number of cycles between pauses.
    Kind kind;
    Int first, last;
    Int v, h;
    Int minWait, randWait, step, times;
};

// In the order they are made; the first is the front-most.
constexpr std::array<Animation, 5> kFront{{
    {Kind::swing, 1, 9, 113, 222, 0, 0, 15, 1},
    {Kind::loop, 10, 12, 152, 79, 40, 30, 5, 3},
    {Kind::swing, 13, 15, 128, 19, 30, 40, 90, 1},
    {Kind::loop, 16, 17, 158, 141, 80, 80, 25, 1},
    {Kind::loop, 18, 19, 158, 109, 40, 80, 30, 1},
}};
// Animations 5 to 8, for screens of depth below 3 and for deeper ones.
constexpr std::array<Animation, 4> kShallow{{
    {Kind::loop, 20, 29, 162, 368, 40, 40, 3, 1},
    {Kind::loop, 30, 37, 164, 438, 60, 50, 2, 1},
    {Kind::loop, 38, 40, 196, 456, 50, 70, 20, 1},
    {Kind::loop, 41, 42, 188, 296, 40, 40, 15, 1},
}};
constexpr std::array<Animation, 4> kDeep{{
    {Kind::loop, 20, 29, 161, 368, 80, 300, 1, 1},
    {Kind::loop, 30, 37, 166, 438, 100, 300, 1, 1},
    {Kind::swing, 38, 40, 194, 456, 140, 300, 4, 1},
    {Kind::swing, 41, 42, 186, 296, 160, 300, 16, 1},
}};
constexpr std::array<Animation, 2> kBack{{
    {Kind::swing, 43, 44, 275, 326, 40, 100, 1, 3},
    {Kind::swing, 45, 46, 205, 212, 40, 60, 1, 3},
}};

SpriteWorld sTitleWorld = SpriteWorld();
ImageList sTitleImages;
BitMaps sTitleFrames;
Int sAnimations = 0;
Int sNextFrame = 0;
// Indexed by sprite id. sWait counts down the current pause, sCycles the cycles left before the
// next one, and sDirection is 1 or -1 for a swing.
std::array<Int, kAnimationSlots> sMinWait{}, sRandWait{}, sStepFrames{}, sWait{}, sCycles{}, sDirection{},
    sTimes{};

// The masks of the title's frames, made once for the frames of one 'Imag' resource: every showing of the
// title draws the same frames, and making the masks was most of the cost of returning to it.
struct TitleMasks {
    // Held weakly, so the cache does not keep the resource alive and can tell when another handle
    // has taken its place.
    std::weak_ptr<HandleRec> source;
    Int depth = -1;
    BitMaps masks;
};
TitleMasks sTitleMasks;

// Reads sTitleImages and sTitleFrames, so both must be set up first. It is called for each
// animation, but the masks are made again only when the resource handle or the depth has changed.
BitMaps titleMasks()
{
    const Handle source = GetResource(os("Imag"), sTitleImages->resID);
    if (!sTitleMasks.masks || sTitleMasks.source.lock() != source || sTitleMasks.depth != sTitleImages->depth) {
        sTitleMasks.masks = std::make_shared<BitMapsRec>(kTitleFrames);
        // Frame 0 is the backdrop, which is copied whole and needs no mask.
        for (Int f = 1; f < kTitleFrames; ++f) MakeMask(sTitleFrames, f, sTitleMasks.masks);
        sTitleMasks.source = source;
        sTitleMasks.depth = sTitleImages->depth;
    }
    return sTitleMasks.masks;
}

// Clamps the id, so a sprite with an id outside the tables shares an end slot instead of reading
// past them.
std::size_t slot(const Sprite& sprite) { return static_cast<std::size_t>(std::clamp<Int>(sprite->id, 0, kAnimationSlots - 1)); }

// Shows the sprite on frame n at once, as if it had always been there.
void placeSprite(const Sprite& sprite, Int n, Int v, Int h)
{
    // The sprite's frames must already be set, because the image and its size come from them.
    // Making old equal to cur leaves no earlier position to be taken for a move.
    SpriteRec& s = *sprite;
    s.curFrame = n;
    s.cur.image = (*s.frames)[n];
    s.cur.src = s.cur.image.bounds;
    s.cur.pos = Point{v, h};
    s.cur.dst = s.cur.src.offsetBy(h, v);
    s.cur.visible = true;
    s.cur.mode = -1;
    s.old = s.cur;
}

void addAnimation(Int id, const Animation& a)
{
    // The id is used unclamped here, so it must stay below kAnimationSlots; the tables above make
    // 11 animations, ids 0 to 10.
    const auto i = static_cast<std::size_t>(id);
    sMinWait[i] = a.minWait;
    sRandWait[i] = a.randWait;
    sStepFrames[i] = a.step;
    sTimes[i] = a.times;
    sCycles[i] = a.times;
    sDirection[i] = a.kind == Kind::swing ? 1 : 0;
    // The first wait is the random part alone, without minWait, so the animations start sooner
    // after opening than they do after a full pause.
    sWait[i] = RandomN(a.randWait);
    const Sprite sprite = SWAddSprite(sTitleWorld);
    sprite->id = id;
    sprite->frames = sTitleFrames;
    sprite->masks = titleMasks();
    sprite->firstFrame = a.first;
    sprite->lastFrame = a.last;
    placeSprite(sprite, a.first, a.v, a.h);
    // placeSprite leaves the mask alone, so it is set afterwards and old is copied once more to
    // match.
    sprite->cur.mask = (*sprite->masks)[a.first];
    sprite->old = sprite->cur;
    // The intervals stay 0 during the wait; the move procedure puts the step in once the wait has
    // run out.
    sprite->frameInterval = sprite->moveInterval = 0;
    sprite->moveProc = a.kind == Kind::swing ? SwingAnimation : LoopAnimation;
}

void buildTitle(const View& item)
{
    AddTimer(item, 0);
    sTitleImages = ImageListRec::make(kTitleImages, kTitleColorImages, 0, kTitleFrames, std::min<Int>(gScreenDepth, 8));
    LoadAllFrames(sTitleImages);
    sTitleFrames = std::make_shared<BitMapsRec>(kTitleFrames);
    // Bounded by both counts, so a resource with fewer frames than expected is not read past its
    // end.
    for (Int n = 0; n < kTitleFrames && n < static_cast<Int>(sTitleImages->frames.size()); ++n)
        sTitleFrames->set(n, sTitleImages->frames[static_cast<std::size_t>(n)]);
    if (!sTitleWorld) sTitleWorld = SpriteWorldRec::make();
    // A title whose panel went without a close leaves its sprites; every showing starts from none.
    SWDispose(sTitleWorld);
    sTitleWorld->bounds = item->r;
    SWOpenPort(sTitleWorld);
    sAnimations = 1;
    addAnimation(0, kFront[0]);
    // One of the two middle sets is used, and both take ids 5 to 8, so the back animations are 9
    // and 10 at either depth.
    const auto& middle = gScreenDepth < 3 ? kShallow : kDeep;
    for (std::size_t k = 1; k < kFront.size(); ++k) addAnimation(sAnimations++, kFront[k]);
    for (const Animation& a : middle) addAnimation(sAnimations++, a);
    for (const Animation& a : kBack) addAnimation(sAnimations++, a);
    // Added last so that it is the rearmost sprite; TitleItem relies on this when it redraws from
    // the world's last sprite. It takes the id after the last animation and has no move procedure
    // set here.
    const Sprite backdrop = SWAddSprite(sTitleWorld);
    backdrop->id = sAnimations;
    backdrop->frames = sTitleFrames;
    backdrop->firstFrame = backdrop->lastFrame = 0;
    placeSprite(backdrop, 0, 9, 9);
    backdrop->cur.mode = srcCopy;
    backdrop->old = backdrop->cur;
    sNextFrame = TickCount();
}

void closeTitle(const View& item)
{
    SWDispose(sTitleWorld);
    // The frames are released, but sTitleMasks is kept for the next showing.
    if (sTitleImages) sTitleImages->frames.clear();
    sTitleFrames = nullptr;
    RemoveTimer(item);
}

void stepTitle(const View& item)
{
    const WindowPtr window = thePort ? thePort->window.lock() : nullptr;
    // The picture moves only while its window is in front and the program is not in the
    // background, and no sooner than the time set by the last step.
    if (!window || FrontWindow() != window || gInBackground || TickCount() < sNextFrame) return;
    SWAnimate(sTitleWorld, std::nullopt, true, item->disabled == 0);
    // Counted from now and not from the time the step was due, so steps missed during a delay are
    // not made up in a burst. Two ticks allow about 30 steps a second.
    sNextFrame = TickCount() + kStepTicks;
}

// A pause after the last cycle; an animation's next showing starts with its cycles counted afresh.
void beginPause(SpriteRec& s, std::size_t i)
{
    // A pause is the fixed part plus a random one: the second front animation waits 40 steps and a
    // random part drawn with 30.
    sWait[i] = RandomN(sRandWait[i]) + sMinWait[i];
    sCycles[i] = static_cast<std::int8_t>(static_cast<std::uint8_t>(sTimes[i] & 0xFF));
    s.frameInterval = s.moveInterval = 0;
}

// The two buttons both screens offer: 2 opens a saved journey, 3 starts a new one. False for any other item.
Boolean journeyButton(Int item, Boolean disableExport)
{
    // The menu items are dimmed before the journey is opened or begun, and other items leave the
    // menus untouched.
    if (item != 2 && item != 3) return false;
    DisableItem(GetMHandle(kGameMenu), kIntroItem);
    if (disableExport) DisableItem(GetMHandle(kFileMenu), kExportItem);
    if (item == 2) LoadGame();
    else TravelTheTrail();
    return true;
}

void drawLegends(const View& view)
{
    // SetTextStyle hands back the style in force, which is restored at the end, so the drawing
    // does not leak its font into the port.
    TextStyleRec saved;
    SetTextStyle(view, saved);
    FontInfo info;
    GetFontInfo(info);
    const Int h = info.ascent + info.descent + info.leading;
    const Int y = view->r.top + info.ascent;
    const Int x0 = view->r.left;
    const Int right = view->r.right;
    // An empty list shows one centred line, three line heights below the first baseline.
    if (gLegendCount == 0) {
        Bytes line;
        GetIndString(line, kConfigStrings, kNoLegendsString);
        MoveTo((x0 + right - StringWidth(line)) / 2, y + 3 * h);
        DrawString(line);
    }
    for (Int i = 0; i < gLegendCount && i < kLegendEntries; ++i) {
        const Legend& legend = gLegends[static_cast<std::size_t>(i)];
        const Int baseline = y + i * h;
        // The rank is a Pascal string whose length byte has to be set again after the full stop is
        // added by hand.
        Bytes rank{0};
        AppendNumber(i + 1, rank);
        rank.push_back('.');
        rank[0] = static_cast<std::uint8_t>(rank.size() - 1);
        MoveTo(x0, baseline);
        DrawString(rank);
        MoveTo(x0 + 2 * info.widMax, baseline);
        DrawString(legend.name);
        Bytes points;
        NumToCommas(legend.points, points);
        MoveTo(right - StringWidth(points), baseline);
        DrawString(points);
        Bytes rating;
        // Integer division picks the word and the cap keeps it within three: 2999 points give
        // entry 1, 4500 give 4500 / 3000 + 1 = 2, and 6000 or more give 3.
        GetIndString(rating, kScoreWords, std::min<Int>(legend.points / kPointsPerRating, 2) + 1);
        MoveTo(right - 150, baseline);
        DrawString(rating);
    }
    SetTextStyle(nullptr, saved);
}

} // namespace

SpriteWorld TitleWorld() { return sTitleWorld; }

// An id outside the tables answers 0, the same as an animation that is not waiting.
Int TitleWait(Int id) { return id >= 0 && id < kAnimationSlots ? sWait[static_cast<std::size_t>(id)] : 0; }

void LoopAnimation(const Sprite& sprite)
{
    if (!sprite) return;
    SpriteRec& s = *sprite;
    const std::size_t i = slot(sprite);
    // The wait loses one per call, and nothing else happens until it is 0.
    if (sWait[i] != 0) {
        --sWait[i];
        return;
    }
    s.moveInterval = sStepFrames[i];
    if (s.moveCounter != 0) return;
    Int next = s.curFrame + 1;
    // Wrapping round to the first frame ends a cycle. Frames 10 to 12 with 3 times run 10, 11, 12
    // and back to 10 three times, and the third return starts the pause.
    if (next > s.lastFrame) {
        next = s.firstFrame;
        --sCycles[i];
    }
    SpriteSetFrame(sprite, next);
    if (s.masks) s.cur.mask = (*s.masks)[next];
    if (next == s.firstFrame && sCycles[i] == 0) beginPause(s, i);
}

void SwingAnimation(const Sprite& sprite)
{
    if (!sprite) return;
    SpriteRec& s = *sprite;
    const std::size_t i = slot(sprite);
    if (sWait[i] != 0) {
        --sWait[i];
        return;
    }
    s.moveInterval = sStepFrames[i];
    if (s.moveCounter != 0) return;
    Int next = s.curFrame + sDirection[i];
    // A swing counts its cycle at the top but rests at the bottom. Frames 13 to 15 with 1 time run
    // 13, 14, 15, 14, 13: the turn at 15 brings the count to 0, and the pause begins on reaching
    // 13 again.
    if (next > s.lastFrame) {
        next = s.lastFrame - 1;
        sDirection[i] = -1;
        --sCycles[i];
    } else if (next < s.firstFrame) {
        // After a pause the direction is still -1, so the next step falls below the first frame
        // and turns upwards here.
        next = s.firstFrame + 1;
        sDirection[i] = 1;
    }
    SpriteSetFrame(sprite, next);
    if (s.masks) s.cur.mask = (*s.masks)[next];
    // The direction test holds the pause back until the way down is finished.
    if (next == s.firstFrame && sDirection[i] == -1 && sCycles[i] == 0) beginPause(s, i);
}

Int TitleItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) buildTitle(view);
        return 1;
    case kMsgClick: return 1;
    case kMsgUpdate:
        // A nonzero low word asks for the whole world to be built again, frames included, before
        // drawing.
        if ((msg.param & 0xFFFF) != 0) {
            closeTitle(view);
            buildTitle(view);
        }
        if (sTitleWorld && sTitleWorld->port) {
            if (const Sprite back = sTitleWorld->last.lock()) {
                GrafPtr port = thePort;
                // Limits the redraw to the box round the visible region when the port has one,
                // else to the item's rectangle.
                const Rect r = port && port->visRgn ? port->visRgn->rgnBBox() : view->r;
                SWDraw(sTitleWorld, back, r, true);
            }
        }
        return 1;
    case kMsgClose: closeTitle(view); return 1;
    case kMsgTimer: stepTitle(view); return 1;
    default: return 0;
    }
}

Int TitlePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kTitleDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            ParamText(Bytes{0});
            return layout;
        }
        ClearKeys();
        AddTimer(view, kTitleInterval);
        InstallUserItem(view, 1, TitleItem);
        TextFont(kTextFont);
        TextSize(14);
        TextFace(bold);
        // Export is offered only while the log holds some text.
        if (gLogTE) {
            MenuHandle file = GetMHandle(kFileMenu);
            if (gLogTE->teLength() != 0) EnableItem(file, kExportItem);
            else DisableItem(file, kExportItem);
        }
        return layout;
    case kMsgClick:
        // The picture itself does nothing.
        if (const Int item = msg.param & 0xFFFF; item != 1 && !journeyButton(item, true)) OpenPanel(LegendsPanel);
        return 1;
    case kMsgTimer: OpenPanel(LegendsPanel); return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

Int LegendsItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgClick: {
        // Waits here until the button is released, then counts the press only if the pointer is
        // still inside the list.
        while (StillDown()) {
        }
        Point p;
        GetMouse(p);
        return view->r.contains(p) ? 1 : 0;
    }
    case kMsgUpdate: drawLegends(view); return 1;
    case kMsgOpen:
    case kMsgClose:
    case kMsgTimer: return 1;
    default: return 0;
    }
}

Int LegendsPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kLegendsDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            ParamText(Bytes{0});
            return layout;
        }
        gLegendFile = 0;
        // Read again at each opening, so the list shows what the legends file holds at that
        // moment.
        setLegends(ReadLegends(0));
        AddTimer(view, kLegendsInterval);
        InstallUserItem(view, 4, LegendsItem);
        // Items 5 to 9 show frames 0 to 4.
        for (Int k = 0; k < 5; ++k)
            InstallUserItem(view, 5 + k, ImageItemProc, 0,
                            ImageSpec{kLegendsImages, kLegendsColorImages, k, 1, std::min<Int>(gScreenDepth, 8)});
        SetItemJust(view, 10, 1);
        return layout;
    case kMsgClick:
        // A click on anything but the two journey buttons goes back to the title.
        if (!journeyButton(msg.param & 0xFFFF, false)) OpenPanel(TitlePanel);
        return 1;
    case kMsgTimer: OpenPanel(TitlePanel); return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}
