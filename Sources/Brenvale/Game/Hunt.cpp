/*
 * Runs the hunt, from the checks on its button to the report of food and shots. StartHunt picks
 * the landscape and two kinds of animals, a short wait panel leads to the scene, and a timer there
 * drives sceneStep, which moves all sprites, lets animals in and ends the hunt. The sprites' move
 * procedures do the rest: they hide, turn, hit and die by the shared flags and counters. Buttons
 * only set gHuntOver or sHuntTicks, which the next step acts on. HuntOver then limits the food,
 * sends the result and opens the last panel.
 */
#include "Game/Hunt.h"

#include "Game/Brenvale.h"
#include "Game/Commands.h"
#include "Game/Images.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Sound_.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/Cursors.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Sound.h"
#include "MacToolbox/TextEdit.h"

#include <algorithm>
#include <cstdlib>

// The number of the last frame, not a count: kind 0 has frames 0 to 5. The dying frames come last,
// so with 2 of them it walks on 0 to 3 and falls on 4 and 5.
const std::array<Int, kAnimalKinds> gAnimalFrames{5, 4, 3, 3, 4, 5, 4};
const std::array<Int, kAnimalKinds> gAnimalDeathFrames{2, 2, 1, 1, 2, 2, 2};
// Pixels per move; a walk to the left uses the negative value.
const std::array<Int, kAnimalKinds> gAnimalSpeed{3, 8, 9, 7, 6, 4, 10};
const std::array<Int, kAnimalKinds> gAnimalFrameRate{3, 2, 2, 2, 2, 2, 2};
// An animal yields the minimum plus a random part below the second table's number: kind 0 gives
// 250 to 519 pounds, kind 3 always 1.
const std::array<Int, kAnimalKinds> gAnimalFoodMin{250, 35, 1, 1, 175, 90, 20};
const std::array<Int, kAnimalKinds> gAnimalFoodRand{270, 25, 2, 1, 180, 30, 10};
// Indexed by the game's huntTime setting, which openScene holds to 0 to 6.
const std::array<Int, 7> gHuntSeconds{0, 20, 30, 45, 60, 90, 120};

Boolean gHunting = false;
std::array<Int, kAnimalKinds> gAnimalOdds{};
Int gLastHuntMiles = 0;
Int gHuntCarried = 100;
Int gHuntShot = 0;
Int gHuntResult = 0;
Int gHuntBullets = 0;
Boolean gHuntOver = false;

namespace {

constexpr Int kTextNoHunting = 1;
constexpr Int kTextResult = 2;
constexpr Int kTextNoBullets = 3;
constexpr Int kTextSevereWeather = 4;
constexpr Int kTextCarried = 5;
constexpr Int kTextFoodLimit = 6;
constexpr Int kTextClosing = 7;
constexpr Int kTextPound = 8;
constexpr Int kTextPounds = 9;

constexpr Int kSceneItem = 3;
constexpr Int kHintItem = 4;
constexpr Int kResultItem = 3;
constexpr Int kMoveOnButton = 1;
constexpr Int kStopButton = 2;
constexpr Int kWaitTicks = 30;
constexpr Int kNoticeTicks = 300;
constexpr Int kResultTicks = 600;

constexpr Int kFoodLimit = 2000;
constexpr Int kSmallLoad = 100;
constexpr Int kLargeLoad = 200;

// Pictures.
constexpr Int kSceneryFrames = 20;
constexpr Int kForegroundFrame = 2;
constexpr Int kBulletFrame = 3;
constexpr Int kBushFrame = 4;
constexpr Int kTreeFrame = 7;
constexpr Int kMountainFrame = 9;
constexpr Int kSnowOffset = 8;
// 20 places for the scenery's frames and 20 for each of the seven kinds of animals: 20 + 7 * 20.
constexpr Int kMaskFlags = 160;

// Sprite ids.
constexpr Int kIdFixed = 0;       // backdrop, foreground, bullet
constexpr Int kIdScenery = 2;
// The ids tell a sprite's state: walking animals are -8 to -2, shot ones 3 to 9, and the kind is
// the distance from the base. The ranges must stay clear of 0 and 2, since BulletMove takes any
// negative id, and 2, as something a bullet can hit.
constexpr Int kIdWalking = -8;    // + kind
constexpr Int kIdShot = 3;        // + kind

// The scene's geometry, in window coordinates.
constexpr Point kBackdropAt{34, 9};
constexpr Point kForegroundAt{225, 9};
constexpr Point kMuzzle{228, 256};
constexpr Int kSceneLeft = 9;
constexpr Int kSceneRight = 503;
constexpr Int kSceneWidth = 494;
constexpr Int kFieldTop = 59;
constexpr Int kFieldHeight = 166;
constexpr Int kStepTicks = 3;
constexpr Int kBulletSpeed = 20;
constexpr Int kLateTicks = 177;   // no animal enters this close to the end
constexpr Int kMostBullets = 20;  // shots at one spot
constexpr Int kMostOut = 2;
constexpr Int kMostShot = 4;

// Landscape of this hunt.
Boolean sDesert = false;
Boolean sHasGround = false;
Boolean sNoBushes = false;
Boolean sMountains = false;
Int sSnow = 0;
Int sHunterFrame = 0;
Int sOddsTotal = 0;

// The scene.
SpriteWorld sHuntWorld;
ImageList sSceneryImages;
std::array<std::array<ImageList, 2>, kAnimalKinds> sAnimalImages{};
BitMaps sScenery;
BitMaps sSceneryMasks;
std::array<std::array<BitMaps, 2>, kAnimalKinds> sAnimals{};
std::array<std::array<BitMaps, 2>, kAnimalKinds> sAnimalMask{};
std::array<Boolean, kMaskFlags> sMaskMade{};
std::array<Boolean, kAnimalKinds> sAnimalLoaded{};
Boolean sSceneryLoaded = false;
Sprite sBackdrop;
Sprite sForeground;
// Used as a flag after its start value is set: 0 asks the next scene step to end the hunt. The
// clock itself runs against sHuntEnd.
Int sHuntTicks = 0;
Int sHuntEnd = 0;
Int sNextFrame = 0;
Int sBullets = 0;  // counted with sShots: the shots of the hunt allowed by the end of this spot
Int sShots = 0;
Boolean sShooting = false;
Int sShotSteps = 0;
Int sPounds = 0;
Int sAnimalsOut = 0;
Int sAnimalsShot = 0;
std::optional<Cursor> sCrosshair;


// Only the low 16 bits of the miles are kept at the last hunt that brought food, so only those are
// compared.
Boolean newPlace() { return (gState->miles & 0xFFFF) != gLastHuntMiles; }

Bytes huntText(Int index) { return IndString(kHuntTexts, index); }

void leaveForTravel(ViewProc panel)
{
    // The travel screen's own panels replace this one; closing it first keeps it from lingering where
    // none of them lies.
    ClosePanel(panel);
    ShowTravelScreen();
}

// The three refusal notices share one layout: ^0 is their text, button 1 takes Return.
Int noticePanel(View view, Msg& msg, ViewProc self, Int textIndex, Boolean timed)
{
    const Int layout = PanelLayout(1, 10, kNoticeDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            // The text must be set before the layout is answered, so that ^0 is known when the
            // items are loaded.
            Bytes text = huntText(textIndex);
            if (textIndex == kTextNoHunting) {
                Bytes name;
                GetIndString(name, kLandmarkNames, gState->landmark + 2);
                // The replacement is an empty Pascal string: its single byte is the length 0.
                FillParam(text, 0, name.empty() ? Bytes{0} : name);
            }
            ParamText(text);
            return layout;
        }
        BindNoticeKeys(view, 1);
        if (timed) AddTimer(view, kNoticeTicks);
        return layout;
    case kMsgClick:
    case kMsgTimer: leaveForTravel(self); return 1;
    case kMsgClose:
        if (timed) RemoveTimer(view);
        return 1;
    default: return 0;
    }
}

// MARK: The scene's sprites

Int frameWidth(const BitMap& bm) { return bm.bounds.width(); }
Int frameHeight(const BitMap& bm) { return bm.bounds.height(); }

// The destination is worked out from the current source rectangle, so a frame has to be shown
// before the sprite is positioned.
void setPosition(const Sprite& s, Point at)
{
    s->cur.pos = at;
    s->cur.dst = s->cur.src.offsetBy(at.h, at.v);
}

// Shows frame f even when it is the frame the sprite already holds by number.
void showFrame(const Sprite& s, Int f)
{
    s->curFrame = -1;
    SpriteSetFrame(s, f);
}

void setVisible(const Sprite& s, Boolean visible)
{
    // The changed flag goes along with the new visibility, so callers should come through here
    // once the scene is running.
    s->cur.visible = visible;
    s->changed = true;
}

// The row just below a sprite's feet: the lowest row its current frame draws on, in window coordinates.
// A walking animal's frames share one baseline, so the row stays as it walks.
Int feetOf(const Sprite& s)
{
    const SpriteState& c = s->cur;
    for (Int v = c.dst.bottom - 1; v >= c.dst.top; --v)
        for (Int h = c.dst.left; h < c.dst.right; ++h)
            if (SpriteCovers(c, Point{v, h})) return v + 1;
    return c.dst.bottom;
}

// What stands lower on the screen is drawn in front, each sprite at the one depth of its feet, so that
// no part of an animal is before a tree while another part is behind it. The fixed pictures stay where
// they are: the backdrop and foreground behind everything, a bullet in front.
void placeByDepth(const Sprite& s)
{
    Int b = feetOf(s);
    // Scenery is placed as if it stood 5 rows higher: with its feet at row 200 it goes before
    // sprites whose feet are at 194 or above. The feet it is compared with are taken as they are.
    if (s->id == kIdScenery) b -= 5;
    // Taken out first, so that the sprite neither meets itself in the walk nor shifts the position
    // counted for it.
    SWRemoveSprite(sHuntWorld, s);
    Int n = 0;
    Sprite at = sHuntWorld->first;
    // The list runs from front to back. The walk passes a bullet and everything whose feet are as
    // low or lower, and stops at the first sprite standing higher or at a fixed picture.
    for (; at; at = at->next, ++n) {
        if (at == sForeground || at == sBackdrop) break;
        if (at->id != kIdFixed && feetOf(at) < b) break;
    }
    SWInsertSprite(sHuntWorld, s, n);
}

Int walkingLast(Int k) { return gAnimalFrames[static_cast<std::size_t>(k)] - gAnimalDeathFrames[static_cast<std::size_t>(k)]; }

// Index 0 of each pair holds the pictures facing right, 1 those facing left. AnimalMove comes here
// again when an animal turns round, which restarts its walk at frame 0.
void faceAnimal(const Sprite& s, Int k, Boolean right)
{
    const std::size_t d = right ? 0 : 1;
    s->frames = sAnimals[static_cast<std::size_t>(k)][d];
    s->masks = sAnimalMask[static_cast<std::size_t>(k)][d];
    s->firstFrame = 0;
    s->lastFrame = walkingLast(k);
    showFrame(s, 0);
}

// The order matters: the frame gives the rectangle, the rectangle the position, and the position
// the feet by which the sprite is sorted. The caller counts the animal in sAnimalsOut beforehand.
Sprite addAnimal(Int k, Boolean right, Point at)
{
    const std::size_t kk = static_cast<std::size_t>(k);
    const Sprite s = SWAddSprite(sHuntWorld);
    s->id = kIdWalking + k;
    s->cur.mode = -1;
    s->moveProc = AnimalMove;
    faceAnimal(s, k, right);
    s->moveInterval = 1;
    s->moveDH = right ? gAnimalSpeed[kk] : -gAnimalSpeed[kk];
    s->frameInterval = gAnimalFrameRate[kk];
    setPosition(s, at);
    placeByDepth(s);
    setVisible(s, true);
    return s;
}

void loadScene()
{
    sAnimalLoaded.fill(false);
    sMaskMade.fill(false);
    const Int depth = std::min<Int>(gScreenDepth, 8);
    sSceneryImages = ImageListRec::make(kSceneryImages, kSceneryImages + kColorOffset, 0, kSceneryFrames, depth);
    LoadAllFrames(sSceneryImages);
    sSceneryLoaded = true;
    for (Int k = 0; k < kAnimalKinds; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        // Kinds that cannot appear in this hunt are not loaded; NewAnimal checks sAnimalLoaded
        // before using any pictures.
        if (gAnimalOdds[kk] <= 0) continue;
        for (std::size_t d = 0; d < 2; ++d) {
            // Set only while the second list is made and loaded, and cleared below so that later
            // images are not affected.
            gMirror = d == 1;
            sAnimalImages[kk][d] = ImageListRec::make(kAnimalImages + k, kAnimalImages + k + kColorOffset, 0,
                                                      gAnimalFrames[kk] + 1, depth);
            LoadAllFrames(sAnimalImages[kk][d]);
        }
        gMirror = false;
        sAnimalLoaded[kk] = true;
    }

    sScenery = std::make_shared<BitMapsRec>(kSceneryFrames);
    sSceneryMasks = std::make_shared<BitMapsRec>(kSceneryFrames);
    for (Int f = 0; f < kSceneryFrames && f < static_cast<Int>(sSceneryImages->frames.size()); ++f)
        sScenery->set(f, sSceneryImages->frames[static_cast<std::size_t>(f)]);
    for (Int k = 0; k < kAnimalKinds; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        if (!sAnimalLoaded[kk]) continue;
        // One more than the table says, because the table holds the last frame's number.
        const Int n = gAnimalFrames[kk] + 1;
        for (std::size_t d = 0; d < 2; ++d) {
            sAnimals[kk][d] = std::make_shared<BitMapsRec>(n);
            sAnimalMask[kk][d] = std::make_shared<BitMapsRec>(n);
            const auto& frames = sAnimalImages[kk][d]->frames;
            for (Int f = 0; f < n && f < static_cast<Int>(frames.size()); ++f) sAnimals[kk][d]->set(f, frames[static_cast<std::size_t>(f)]);
            for (Int f = 0; f < n; ++f) {
                MakeMask(sAnimals[kk][d], f, sAnimalMask[kk][d]);
                sMaskMade[static_cast<std::size_t>(20 + 20 * k + f)] = true;
            }
        }
    }
    // Only the scenery this landscape shows gets masks.
    auto sceneryMask = [](Int f) {
        MakeMask(sScenery, f, sSceneryMasks);
        sMaskMade[static_cast<std::size_t>(f)] = true;
    };
    // The masks made here must cover every frame PlaceScenery can ask for: bushes 4 and 5, trees 7
    // and mountains 9 to 11, each 8 higher for snow. The tree of a desert landscape also uses the
    // higher frame, 15.
    const Int snow = sSnow != 0 ? kSnowOffset : 0;
    if (!sNoBushes) {
        sceneryMask(kBushFrame + snow);
        sceneryMask(kBushFrame + 1 + snow);
    }
    if (sHasGround) {
        if (sMountains) {
            for (Int f = 0; f < 3; ++f) sceneryMask(kMountainFrame + f + snow);
        } else {
            sceneryMask(kTreeFrame + (sSnow != 0 || sDesert ? kSnowOffset : 0));
        }
    }
}

// Each part is tested before it is released, so a call with no scene open does no harm. Clearing
// sHuntWorld also makes AddScenery, NewAnimal and Shoot return at once.
void releaseScene()
{
    if (sHuntWorld) SWDispose(sHuntWorld);
    sHuntWorld = nullptr;
    sBackdrop = sForeground = nullptr;
    if (sSceneryLoaded && sSceneryImages) sSceneryImages->frames.clear();
    sSceneryLoaded = false;
    for (Int k = 0; k < kAnimalKinds; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        if (!sAnimalLoaded[kk]) continue;
        for (std::size_t d = 0; d < 2; ++d) {
            if (sAnimalImages[kk][d]) sAnimalImages[kk][d]->frames.clear();
            if (sAnimalMask[kk][d]) DisposeBitMaps(sAnimalMask[kk][d], 0, sAnimalMask[kk][d]->count());
        }
        sAnimalLoaded[kk] = false;
    }
    for (Int f = 0; f < kSceneryFrames; ++f)
        if (sMaskMade[static_cast<std::size_t>(f)] && sSceneryMasks) DisposeBitMaps(sSceneryMasks, f, 1);
    sMaskMade.fill(false);
}

// The sprite shows one frame of the scenery list.
void showScenery(const Sprite& s, Int frame, Int mode, Int id)
{
    s->frames = sScenery;
    s->cur.mode = mode;
    s->id = id;
    // First and last frame are the same, so the picture does not animate.
    s->firstFrame = s->lastFrame = frame;
    showFrame(s, frame);
}

Sprite addFixed(Int frame, Point at)
{
    const Sprite s = SWAddSprite(sHuntWorld);
    showScenery(s, frame, srcCopy, kIdFixed);
    setPosition(s, at);
    s->cur.visible = true;
    return s;
}

void openScene(const View& view)
{
    // The timer drives every step of the scene; closeScene removes it.
    AddTimer(view, 0);
    loadScene();
    sHuntWorld = SpriteWorldRec::make();
    sHuntWorld->bounds = view->r;
    sHuntWorld->scriptFlag = 0;
    SWOpenPort(sHuntWorld);
    const Int t = gHuntSeconds[static_cast<std::size_t>(std::clamp<Int>(gState->huntTime, 0, 6))];
    // At 60 ticks a second, huntTime 3 gives 45 seconds or 2700 ticks. huntTime 0 gives 0, which
    // ends the hunt at its first step.
    sHuntTicks = t * 60;
    sHuntEnd = TickCount() + t * 60;
    // Appended first, so they stay at the back and everything else is drawn over them.
    sBackdrop = addFixed(sHunterFrame, kBackdropAt);
    sForeground = addFixed(kForegroundFrame, kForegroundAt);
    sShooting = false;
    sPounds = 0;
    // Must be 0 before PlaceScenery, which works out the bullets left from it.
    sShots = 0;
    sCrosshair = GetCursor(kCrosshairCursor);
    PlaceScenery();
}

void closeScene(const View& view)
{
    RemoveTimer(view);
    SetCursor(std::nullopt);
    releaseScene();
}

void endHunt()
{
    ShowTravelScreen();
    // The full weight is kept before the cut to what can be carried, because HuntResultText tells
    // the two apart.
    gHuntShot = sPounds;
    sPounds = std::min(sPounds, gHuntCarried);
    HuntOver(sPounds, sShots);
    ClosePanel(HuntPanel);
}

void sceneStep(const View& view)
{
    // The cursor is followed on each timer call, ahead of the frame test, so it does not lag
    // behind the scene's slower steps.
    if (FrontWindow() == gWindow) {
        Point mouse;
        GetMouse(mouse);
        const Rect& r = view->r;
        const Boolean inside = r.top <= mouse.v && mouse.v < r.bottom && r.left <= mouse.h && mouse.h < r.right;
        SetCursor(inside ? sCrosshair : std::nullopt);
    }
    const Int now = TickCount();
    if (now < sNextFrame) return;
    if (sHuntTicks == 0) {
        // The panel is closed when this comes back, so the step must not go on to the sprites.
        endHunt();
        return;
    }
    // Three ticks a step make at most 20 steps a second.
    sNextFrame = now + kStepTicks;
    // The end waits for a bullet in flight, so the last shot can still hit. The hunt then closes
    // on the following step; the stop button sets the same 0 without waiting.
    if (now > sHuntEnd && !sShooting) sHuntTicks = 0;
    // One chance in 50 a step at a new place, one in 150 at a place already hunted: on average
    // every 2.5 or 7.5 seconds at full speed. In about the last three seconds no animal enters.
    if (RandomN(newPlace() ? 50 : 150) == 7 && sNextFrame + kLateTicks < sHuntEnd) NewAnimal();
    // A disabled view still moves its sprites but draws nothing.
    const Boolean draw = view->disabled == 0;
    SWAnimate(sHuntWorld, std::nullopt, true, draw);
    // The animation above ran with gHuntOver set, which made the move procedures mark their
    // sprites dead. Only then may PlaceScenery clear the flag and lay out the next spot; the
    // second animation brings the new pieces into view.
    if (gHuntOver) {
        PlaceScenery();
        SWAnimate(sHuntWorld, std::nullopt, true, draw);
    }
}

Int huntItem(const View& view, Int what, Int param)
{
    switch (what) {
    case kMsgOpen: openScene(view); return 1;
    case kMsgClick: {
        GrafPtr saved;
        FocusPort(view, saved);
        Shoot(Point::fromLong(param));
        FocusPort(nullptr, saved);
        return 0;
    }
    case kMsgUpdate:
        if ((param & 0xFFFF) != 0) {
            // openScene starts the shots and pounds at 0, so they are carried across the
            // rebuilding. Bringing sHuntTicks back keeps a hunt that was already told to stop from
            // going on.
            const Int shots = sShots, pounds = sPounds, ticks = sHuntTicks;
            closeScene(view);
            openScene(view);
            sShots = shots;
            sPounds = pounds;
            sHuntTicks = ticks;
        }
        if (sHuntWorld) SWDraw(sHuntWorld, sHuntWorld->last.lock(), view->r, true);
        return 1;
    case kMsgClose: closeScene(view); return 1;
    case kMsgTimer: {
        GrafPtr saved;
        FocusPort(view, saved);
        sceneStep(view);
        FocusPort(nullptr, saved);
        return 1;
    }
    case kMsgDisable:
    case kMsgEnable: return 1;
    default: return 0;
    }
}

} // namespace

// MARK: The Hunt button and the preparation

void Hunt()
{
    if (gState->toNext == 0) {
        OpenPanel(NoHuntingHerePanel);
        return;
    }
    if (gState->wagons != 1) return;
    if (SlotWagon(*gState, gMySlot).supply[kSupplyBullets] == 0) {
        gHunting = false;
        OpenPanel(NoBulletsPanel);
        return;
    }
    if (CountAilments(*gState, -1, 0xF0, kWagonCrossed) != 0) {
        SysBeep(1);
        return;
    }
    gTrain->mode &= ~kModeMoving;
    SendAction(kActionHunt, 0);
    // Must be set before StartHunt, which opens the wait panel only when it is.
    gHunting = true;
    StartHunt();
}

// Chooses the landscape, the animals and the load limit. With gHunting false it still sets all of
// these, but opens no panel and enables the journey items again.
void StartHunt()
{
    EnableJourneyItems(false);
    const Int lm = gState->landmark, mo = gState->month;
    sSnow = gState->snow;
    const Boolean dryMonth = mo < 4 || mo > 9;
    // Landmark 4 is the one place without ground pieces: it shows bushes alone, and PlaceScenery
    // puts out more of them to make up for it.
    if (lm == 4) {
        sDesert = dryMonth;
        sHasGround = sNoBushes = sMountains = false;
    } else if (lm < 4) {
        sDesert = dryMonth;
        sHasGround = true;
        sNoBushes = lm <= 1;
        sMountains = false;
    } else {
        sDesert = false;
        sHasGround = true;
        sMountains = true;
        sNoBushes = lm == 5 || lm == 7 || lm == 8 || lm == 9 || lm == 10 || lm >= 14;
    }

    const Boolean fresh = newPlace();
    std::array<Int, kAnimalKinds> odds{};
    // Weights, not percentages; NewAnimal draws against their sum. Landmark 5 in month 6 at a new
    // place starts with 15, 25, 40, 40, 15, 0 and 20.
    odds[0] = lm <= 6 ? 15 : 8;
    odds[1] = lm >= 10 && lm <= 14 ? 10 : 25;
    odds[2] = odds[3] = fresh ? 40 : 20;
    odds[4] = (lm == 4 || (lm >= 11 && lm <= 13)) ? 8 : (lm >= 5) ? 15 : 0;
    if (mo >= 4 && mo <= 10 && odds[4] > 0) odds[5] = lm >= 13 ? 10 : lm >= 6 ? 5 : 0;
    odds[6] = (lm == 3 || lm == 12) ? 7 : (lm >= 4 && lm <= 11) ? 20 : 0;
    // At a new place one of kinds 2 and 3 is dropped, so the two heaviest weights are never both
    // in the draw.
    if (fresh) odds[static_cast<std::size_t>(2 + RandomN(2))] = 0;
    auto present = [&] { return std::count_if(odds.begin(), odds.end(), [](Int o) { return o > 0; }); };
    // Kinds are struck out at random until two are left. Kinds 0 and 1 and at least one of 2 and 3
    // have weights at this point, so it always ends with exactly two; drawing a kind already at 0
    // just costs another turn.
    while (present() > 2) {
        const std::size_t k = static_cast<std::size_t>(RandomN(7));
        if (odds[k] > 0) odds[k] = 0;
    }
    gAnimalOdds = odds;
    sOddsTotal = 0;
    for (Int o : odds) sOddsTotal += o;
    sHunterFrame = lm > 4 ? 1 : 0;
    gHuntCarried = SlotWagon(*gState, gMySlot).people >= 2 ? kLargeLoad : kSmallLoad;
    if (gHunting) OpenPanel(HuntWaitPanel);
    else EnableJourneyItems(true);
}

void HuntOver(Int pounds, Int shots)
{
    // Only a hunt that brought food uses up the place. This comes before the food limit, so a hunt
    // whose meat finds no room still counts.
    if (pounds != 0) gLastHuntMiles = gState->miles & 0xFFFF;
    const Int food = SlotWagon(*gState, gMySlot).supply[kSupplyFood];
    // With 1950 pounds in the wagon a load of 100 is cut to 50; with 2000 or more nothing is
    // added.
    if (pounds + food > kFoodLimit) pounds = food >= kFoodLimit ? 0 : kFoodLimit - food;
    SendCommand(kCommandHunted, pounds, shots);
    ByteWriter news = newsHeader(kNewsHunt);
    news.u8(gMySlot);
    // One byte is enough, because endHunt has already cut the load to 100 or 200 pounds.
    news.u8(pounds);
    news.u8(0);
    QueuePackets(kPacketNews, kBroadcast, news.bytes, 0);
    gHuntResult = pounds;
    gHuntBullets = shots;
    EnableJourneyItems(true);
    OpenPanel(HuntResultPanel);
}

// MARK: Panels

Int NoHuntingHerePanel(View view, Msg& msg) { return noticePanel(view, msg, NoHuntingHerePanel, kTextNoHunting, false); }
Int NoBulletsPanel(View view, Msg& msg) { return noticePanel(view, msg, NoBulletsPanel, kTextNoBullets, true); }
Int SevereWeatherPanel(View view, Msg& msg) { return noticePanel(view, msg, SevereWeatherPanel, kTextSevereWeather, true); }

Int HuntWaitPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(3, 13, kWaitDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            SendCommand(kCommandHunting, 0, 0);
            view->style = gDefaultStyle;
            view->style.just = 1;
            return layout;
        }
        // Half a second after opening, the timer removes itself and brings up the scene.
        AddTimer(view, kWaitTicks);
        // At hand before the first shot.
        for (Int id : {kSndShot, kSndBulletArrives, kSndNoShot}) GetResource(os("snd "), id);
        return layout;
    case kMsgTimer:
        RemoveTimer(view);
        OpenPanel(HuntPanel);
        return 1;
    default: return 0;
    }
}

Int HuntPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(3, 13, kHuntDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) {
            InstallUserItem(view, kSceneItem, HuntItem);
            SetItemJust(view, kHintItem, 1);
        }
        return layout;
    case kMsgClick:
        // The buttons leave only a mark for sceneStep, so the scene is not taken apart in the
        // middle of a click.
        if ((msg.param & 0xFFFF) == kMoveOnButton) gHuntOver = true;
        else if ((msg.param & 0xFFFF) == kStopButton) sHuntTicks = 0;
        return 1;
    case kMsgClose: return 1;
    default: return 0;
    }
}

// A weight with its word: "1 pound", "48 pounds".
Bytes weightText(Int pounds)
{
    return JoinStrings(JoinStrings(NumberText(pounds), pstr(" ")), huntText(pounds == 1 ? kTextPound : kTextPounds));
}

// Picks the text by which limit applied. 310 pounds shot and 200 brought back, with a limit of
// 200, gives the text about carrying; 150 shot and 100 stored, with the same limit, can only come
// from the food limit. The result is plain characters without a length byte.
Bytes HuntResultText()
{
    Bytes text;
    if (gHuntResult == gHuntShot) {
        text = huntText(kTextResult);
        FillParam(text, 0, weightText(gHuntResult));
        FillParam(text, 1, NumberText(gHuntBullets));
    } else {
        text = huntText(gHuntResult == gHuntCarried ? kTextCarried : kTextFoodLimit);
        FillParam(text, 0, weightText(gHuntShot));
        FillParam(text, 1, NumberText(gHuntBullets));
        FillParam(text, 2, weightText(gHuntResult));
    }
    // Together they may run past one string's 255 characters.
    Bytes chars(text.begin() + 1, text.end());
    const Bytes closing = huntText(kTextClosing);
    chars.insert(chars.end(), closing.begin() + 1, closing.end());
    return chars;
}

Int HuntResultItem(View view, Msg& msg)
{
    // Keys pass on, so that Return and Enter reach the panel's OK.
    if (msg.what != kMsgUpdate) return msg.what == kMsgClick || msg.what == kMsgKey ? 0 : 1;
    TextStyleRec saved;
    SetTextStyle(view, saved);
    TextFace(bold);
    const Bytes chars = HuntResultText();
    TextBox(chars, static_cast<Int>(chars.size()), view->r, teJustLeft);
    // The null view marks the second half of the pair that began with SetTextStyle above, handing
    // back the saved style.
    SetTextStyle(nullptr, saved);
    return 1;
}

Int HuntResultPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kResultDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) return layout;
        InstallUserItem(view, kResultItem, HuntResultItem);
        // The result leaves by itself after ten seconds, the same way as by a click.
        AddTimer(view, kResultTicks);
        BindNoticeKeys(view, 1);
        return layout;
    case kMsgClick:
    case kMsgTimer: leaveForTravel(HuntResultPanel); return 1;
    case kMsgClose:
        ClearKeys();
        RemoveTimer(view);
        WaitForSound();
        return 1;
    default: return 0;
    }
}

Int HuntItem(View view, Msg& msg) { return huntItem(view, msg.what, msg.param); }

// MARK: The scene

void PlaceScenery()
{
    gHuntOver = false;
    sAnimalsShot = 0;
    sAnimalsOut = 0;
    // Up to 20 shots at each spot, but never more in the whole hunt than the bullets the wagon carries:
    // sShots runs on for the whole hunt.
    const Int left = std::max<Int>(SlotWagon(*gState, gMySlot).supply[kSupplyBullets] - sShots, 0);
    // The wagon's supply does not change during the hunt, so the shots fired are taken off here.
    // With 27 bullets the first spot allows 20; after 20 shots the next has 7 left and the limit
    // becomes 27.
    sBullets = sShots + std::min(left, kMostBullets);
    // RandomN(1) can only be 0, so a colour display gets the fixed numbers; the other gets up to
    // two pieces more of each sort.
    const Int r = gColorDisplay ? 1 : 3;
    const Int snow = sSnow != 0 ? kSnowOffset : 0;
    if (!sNoBushes) {
        const Int n = RandomN(r) + (sHasGround ? 1 : 4);
        for (Int i = 0; i < n; ++i) AddScenery(kBushFrame + snow, 2, kIdScenery, -1);
    }
    const Int k = RandomN(r) + (sNoBushes ? 3 : 1);
    if (sHasGround) {
        // Must agree with the frames loadScene made masks for.
        const Int base = sSnow != 0 || (!sMountains && sDesert) ? kSnowOffset : 0;
        for (Int i = 0; i < k; ++i) {
            if (sMountains) AddScenery(base + kMountainFrame, 3, kIdScenery, -1);
            else AddScenery(base + kTreeFrame, 1, kIdScenery, -1);
        }
    }
    sAnimalsOut = 0;
}

namespace {

// The place nearest the drawn one (in steps of 4 pixels) where a new piece of scenery stands clear of every
// piece already placed, so that a tree never grows out of a bush; the drawn place when the field is full.
// It draws no numbers, so the hunt's draws stay as they were.
Point apart(const Sprite& piece, Point at)
{
    const Rect box = piece->cur.src;
    auto clear = [&](Point p) {
        const Rect r = box.offsetBy(p.h, p.v);
        for (Sprite s = sHuntWorld->first; s; s = s->next) {
            Rect both;
            if (s != piece && s->id == kIdScenery && SectRect(r, s->cur.dst, both)) return false;
        }
        return true;
    };
    // The furthest corner at which the piece still lies wholly inside the field.
    const Int maxH = kSceneLeft + kSceneWidth - box.width(), maxV = kFieldTop + kFieldHeight - box.height();
    Point best = at;
    Int bestDistance = -1;
    for (Int v = kFieldTop; v <= maxV; v += 4)
        for (Int h = kSceneLeft; h <= maxH; h += 4) {
            // The candidates are whole steps of 4 away from the drawn place, so that place itself
            // is among them at distance 0. With a drawn h of 100, the grid value 13 becomes 16,
            // because the division drops the remainder towards the drawn place.
            const Point p{at.v + ((v - at.v) / 4) * 4, at.h + ((h - at.h) / 4) * 4};
            if (p.v < kFieldTop || p.v > maxV || p.h < kSceneLeft || p.h > maxH) continue;
            const Int distance = std::abs(p.h - at.h) + std::abs(p.v - at.v);
            // The distance is compared first, so the walk over all sprites is made only for places
            // that would be better.
            if ((bestDistance < 0 || distance < bestDistance) && clear(p)) {
                best = p;
                bestDistance = distance;
            }
        }
    return best;
}

}  // namespace

// Shows one of range pictures starting at base, so a base of 4 and a range of 2 gives frame 4 or
// 5. The piece is not made visible here: its first SceneryMove does that.
void AddScenery(Int base, Int range, Int id, Int mode)
{
    if (!sHuntWorld) return;
    const Int f = base + RandomN(range);
    const Sprite s = SWAddSprite(sHuntWorld);
    s->masks = sSceneryMasks;
    showScenery(s, f, mode, id);
    s->moveProc = SceneryMove;
    const BitMap frame = (*sScenery)[f];
    // The random range is what the picture leaves free, so the frame has to be narrower than the
    // scene and, below, lower than the field.
    const Int h = kSceneLeft + RandomN(kSceneWidth - frameWidth(frame));
    const Int v = kFieldTop + RandomN(kFieldHeight - frameHeight(frame));
    setPosition(s, apart(s, Point{v, h}));
    placeByDepth(s);
}

void SceneryMove(const Sprite& sprite)
{
    if (!sprite->cur.visible) setVisible(sprite, true);
    // Moving on to the next spot retires every piece; PlaceScenery makes new ones.
    if (gHuntOver) {
        setVisible(sprite, false);
        sprite->dead = true;
    }
}

void NewAnimal()
{
    // At most two animals walk at a time, and after four kills a spot stays empty until the player
    // moves on.
    if (!sHuntWorld || sAnimalsOut >= kMostOut || sAnimalsShot >= kMostShot) return;
    sAnimalsOut += 1;
    // A weighted draw, taken from the last kind down. With 25 for kind 1 and 40 for kind 2, a draw
    // of 50 is not below 40, so 10 is left over, which is below 25: kind 1. sOddsTotal must stay
    // the sum of gAnimalOdds for this to find a kind.
    Int r = RandomN(sOddsTotal);
    Int kind = -1;
    for (Int k = kAnimalKinds - 1; k >= 0; --k) {
        const Int odds = gAnimalOdds[static_cast<std::size_t>(k)];
        if (r < odds) {
            kind = k;
            break;
        }
        r -= odds;
    }
    if (kind < 0 || !sAnimalLoaded[static_cast<std::size_t>(kind)]) {
        // Nothing came out after all, so the place taken above is given back.
        sAnimalsOut -= 1;
        return;
    }
    const Boolean right = RandomN(2) == 1;
    const BitMap first = (*sAnimals[static_cast<std::size_t>(kind)][right ? 0 : 1])[0];
    // The animal starts just outside the scene, its whole width off the left edge or at the right
    // edge, and walks in.
    const Int h = right ? kSceneLeft - frameWidth(first) : kSceneRight;
    const Int v = kFieldTop + RandomN(kFieldHeight - frameHeight(first));
    addAnimal(kind, right, Point{v, h});
}

void Shoot(Point point)
{
    // One bullet flies at a time; a click meanwhile is ignored and costs no shot.
    if (!sHuntWorld || sShooting) return;
    SilenceSound();
    if (sShots >= sBullets) {
        QueueSound(kSndNoShot);
        return;
    }
    QueueSound(kSndShot);
    sShots += 1;
    // Position 0 is the front of the list, so the bullet is drawn over everything.
    const Sprite bullet = SWInsertSprite(sHuntWorld, nullptr, 0);
    showScenery(bullet, kBulletFrame, srcOr, kIdFixed);
    bullet->moveProc = BulletMove;
    setPosition(bullet, kMuzzle);
    const Int dh = point.h - kMuzzle.h, dv = point.v - kMuzzle.v;
    // The longer axis sets the number of steps, about 20 pixels each: a target 200 to the left and
    // 100 up takes 10. One nearer than 20 both ways gives 0, and the next move lands the bullet.
    sShotSteps = std::max(std::abs(dh), std::abs(dv)) / kBulletSpeed;
    SpriteMove(bullet, sShotSteps, dh, dv);
    setVisible(bullet, true);
    sShooting = true;
}

void BulletMove(const Sprite& bullet)
{
    if (!sShooting) return;
    // Moving on takes the bullet away in flight. The shot stays counted, and sShooting has to be
    // cleared or no further shot could be fired.
    if (gHuntOver) {
        setVisible(bullet, false);
        bullet->dead = true;
        sShooting = false;
        return;
    }
    if (sShotSteps != 0) {
        SpriteStep(bullet);
        sShotSteps -= 1;
        return;
    }
    setVisible(bullet, false);
    bullet->dead = true;
    sShooting = false;
    const Point p = bullet->cur.pos;
    // The list is searched from the front, so the first sprite drawn at the point decides.
    // Backdrop, foreground and animals already shot are passed over.
    for (Sprite s = sHuntWorld->first; s; s = s->next) {
        if (s == bullet || !(s->id < 0 || s->id == kIdScenery)) continue;
        // A shot hits what is drawn there, not the clear corners of a sprite's rectangle.
        if (!SpriteCovers(s->cur, p)) continue;
        // A tree or bush in front stops the bullet, whatever stands behind it.
        if (s->id == kIdScenery) return;
        const Int k = s->id - kIdWalking;
        const std::size_t kk = static_cast<std::size_t>(k);
        // Each kill makes its kind rarer by half, except for kinds 2 and 3: 25 becomes 13. At a
        // new place a rest of 1 is taken too, so 2 goes to 0 and the kind stops appearing;
        // elsewhere it stays at 1.
        if (k != 2 && k != 3) {
            Int& odds = gAnimalOdds[kk];
            Int taken = odds / 2;
            if (newPlace() && odds - taken == 1) taken = odds;
            odds -= taken;
            // The same amount leaves the total, so that NewAnimal's draw still fits the weights.
            sOddsTotal -= taken;
        }
        sPounds += gAnimalFoodMin[kk] + RandomN(gAnimalFoodRand[kk]);
        // Adds 11, so walking kind 1 goes from -7 to 4. AnimalMove sees the new id on its next
        // call and starts the fall.
        s->id += kIdShot - kIdWalking;
        sAnimalsShot += 1;
        SilenceSound();
        QueueSound(kSndBulletArrives);
        return;
    }
}

void AnimalMove(const Sprite& s)
{
    if (s->dead || gHuntOver) {
        s->dead = true;
        setVisible(s, false);
        sAnimalsOut -= 1;
        return;
    }
    if (s->id < kIdShot) {
        const Int k = s->id - kIdWalking;
        const Int width = s->cur.dst.width();
        // The direction is tested with the edge, or an animal entering from the left would be
        // removed at its own starting place.
        if ((s->moveDH < 0 && s->cur.pos.h <= kSceneLeft - width) || (s->moveDH > 0 && s->cur.pos.h >= kSceneRight)) {
            s->dead = true;
            sAnimalsOut -= 1;
            return;
        }
        // Two chances in 100 a move, and only while the whole animal is in view, so none turns
        // back half way through an edge.
        if (RandomN(100) <= 1 && s->cur.dst.left >= kSceneLeft && s->cur.dst.right <= kSceneRight) {
            s->moveDH = -s->moveDH;
            faceAnimal(s, k, s->moveDH > 0);
        }
        return;
    }
    const Int k = s->id - kIdShot;
    // Movement left over means this is the first call after the hit: the animal stops and changes
    // to its dying frames. It no longer counts as out, so another may enter while it lies there.
    if (s->moveDH != 0) {
        s->moveInterval = s->moveDH = s->moveDV = 0;
        s->firstFrame = walkingLast(k) + 1;
        s->lastFrame = gAnimalFrames[static_cast<std::size_t>(k)];
        showFrame(s, s->firstFrame);
        sAnimalsOut -= 1;
        return;
    }
    // On the last dying frame the animation is switched off, so the animal stays down instead of
    // starting the fall again.
    if (s->curFrame == s->lastFrame) s->frameInterval = 0;
}

// MARK: Tests

HuntProbe HuntProbeForTesting()
{
    // The values go in by position, so their order must match the fields of HuntProbe.
    return HuntProbe{sDesert, sHasGround, sNoBushes, sMountains, sSnow, sHunterFrame, sOddsTotal, sHuntTicks,
                     sBullets, sShots, sShooting, sPounds, sAnimalsOut, sAnimalsShot};
}

SpriteWorld HuntWorldForTesting() { return sHuntWorld; }

Sprite HuntAnimalForTesting(Int kind, Boolean right, Point at)
{
    if (!sHuntWorld || !sAnimalLoaded[static_cast<std::size_t>(kind)]) return nullptr;
    // Counted as NewAnimal would, but without its limits on animals out or shot; AnimalMove takes
    // the count off again.
    sAnimalsOut += 1;
    return addAnimal(kind, right, at);
}

void HuntResetForTesting()
{
    // Comes before the counters are reset, while the scene's own flags still tell what there is to
    // release.
    releaseScene();
    gHunting = false;
    gAnimalOdds.fill(0);
    gLastHuntMiles = 0;
    gHuntCarried = kSmallLoad;
    gHuntShot = gHuntResult = gHuntBullets = 0;
    gHuntOver = false;
    sDesert = sHasGround = sNoBushes = sMountains = false;
    sSnow = sHunterFrame = sOddsTotal = 0;
    sHuntTicks = sHuntEnd = sNextFrame = sBullets = sShots = sShotSteps = sPounds = sAnimalsOut = sAnimalsShot = 0;
    sShooting = false;
}
