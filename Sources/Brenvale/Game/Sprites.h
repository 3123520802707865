// The sprite engine of the animated scenes: a world of sprites over an offscreen one-bit port, moved by
// the scene's procedures, built-in counters or byte-code scripts from 'Scpt' resources, and redrawn
// offscreen rectangle by rectangle so the window never shows a half-drawn step.
#pragma once

#include "Game/Images.h"

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/QuickDraw.h"

#include <functional>
#include <memory>
#include <optional>

// What one sprite looks like at one moment.
struct SpriteState {
    Boolean visible = false;
    Point pos{};     // the sprite's origin in the world's coordinates
    Rect dst{};      // src moved by pos
    Rect src{};      // the current frame's bounds
    BitMap image;
    BitMap mask;     // may be empty
    Int mode = 0;    // -1 masked; otherwise a transfer mode of which the low three bits count
};

class SpriteRec;
using Sprite = std::shared_ptr<SpriteRec>;
class SpriteWorldRec;
using SpriteWorld = std::shared_ptr<SpriteWorldRec>;

using SpriteProc = std::function<void(const Sprite& sprite)>;
// Script opcode 254: true goes on with the script at once, false ends the sprite's step.
using SpriteScriptProc = std::function<Boolean(Int argument, const Sprite& sprite, Boolean first)>;
// Shared so that a step can keep the script in hand while a procedure replaces the sprite's.
using SpriteScript = std::shared_ptr<const Bytes>;

class SpriteRec {
public:
    Int id = 0;
    Boolean changed = false;
    SpriteState cur;
    SpriteState old;
    Int moveCounter = 0, moveInterval = 0;   // every moveInterval passes (0 never) move by moveDH, moveDV
    Int moveDH = 0, moveDV = 0;
    Int stepH = 0, stepV = 0;                // glide step per pass, 16.16 fixed point
    Int fixH = 0, fixV = 0;                  // glide position, 16.16 fixed point
    Int frameCounter = 0, frameInterval = 0; // every frameInterval passes (0 never) the next frame
    Int firstFrame = 0, curFrame = 0, lastFrame = 1;
    BitMaps frames;
    BitMaps masks;
    SpriteProc moveProc;
    SpriteProc postProc;
    SpriteScript script;                     // while present it replaces moveProc and the counters
    Int scriptPC = 0;
    Int stepCount = 0, stepTotal = 0;
    SpriteScriptProc scriptProc;
    Int loopCount = 0;
    Boolean dead = false;                    // removed in this step's post pass
    Sprite next;                             // the sprite behind this one (owning)
    std::weak_ptr<SpriteRec> prev;           // the sprite in front of this one

    SpriteRec() = default;
    SpriteRec(const SpriteRec&) = delete;
    SpriteRec& operator=(const SpriteRec&) = delete;
    // Releases the sprites behind it one by one, so a long list cannot exhaust the stack.
    ~SpriteRec();
};

class SpriteWorldRec {
public:
    Boolean hasColorQD = false, useColor = false;
    Rect bounds{};          // the scene's rectangle, in the coordinates of the port it is shown in
    GrafPtr port;           // offscreen, over a one-bit bitmap of bounds
    Int depth = 1;
    Boolean purgeable = false;
    GrafPtr savePort;
    Int scriptFlag = 0;
    Sprite first;                    // frontmost, drawn last (owning)
    std::weak_ptr<SpriteRec> last;   // backmost, drawn first
    std::function<void(const Rect& r)> drawBackground;
    std::function<void(Int value)> scriptProc;

    static SpriteWorld make() { return std::make_shared<SpriteWorldRec>(); }
};

// The sprite (a new one when none is given), appended at the back.
Sprite SWAddSprite(const SpriteWorld& world, Sprite sprite = nullptr);
// The sprite (a new one when none is given), inserted so that it takes 0-based position n from the front;
// n below 1 puts it at the front, n at or past the count at the back.
Sprite SWInsertSprite(const SpriteWorld& world, Sprite sprite, Int n);
void SWRemoveSprite(const SpriteWorld& world, const Sprite& sprite);
// Unlinks every sprite and drops their scripts.
void SWDispose(const SpriteWorld& world);

// Sets the current frame, wrapping once into firstFrame .. lastFrame.
void SpriteSetFrame(const Sprite& sprite, Int n);
// n 0 moves at once; otherwise prepares a glide of n passes that SpriteStep carries out.
void SpriteMove(const Sprite& sprite, Int n, Int dh, Int dv);
void SpriteStep(const Sprite& sprite);
// The silhouette mask of frame i, stored as masks[i] (ignored outside masks).
void MakeMask(const BitMaps& frames, Int i, const BitMaps& masks);

// Opens the world's offscreen port over a white bitmap of its bounds; answers the depth, always 1.
Int SWOpenPort(const SpriteWorld& world, Int depth = 1, const GDHandle& device = nullptr);
// One animation step: the move pass, the draw pass (the whole rectangle when one is given, else only the
// changed sprites) and the post pass.
void SWAnimate(const SpriteWorld& world, const std::optional<Rect>& rect, Boolean move, Boolean draw);
// Recomposes rect offscreen (sprites behind sprite as the screen shows them, those in front in their new
// state) and copies it into the current port.
void SWDraw(const SpriteWorld& world, const Sprite& sprite, const Rect& rect, Boolean drawSprite);
// Whether plotting the state changes the pixel at p (world coordinates): in masked mode where its mask or
// its image is set, in copy mode anywhere on its image, in the other modes where the image's bit counts.
// A sprite is hit where it is drawn, not wherever its rectangle reaches.
Boolean SpriteCovers(const SpriteState& state, Point p);
// Erases a rectangle of the current port to white whatever its clip region.
void FastEraseRect(const Rect& r);

// A step that runs this many instructions without reaching one that takes time would never end: the
// longest finite step, a loop of the largest count over a body of 31 instructions, stays below it.
constexpr Int kMaxScriptInstructionsPerStep = Int{1} << 20;

// Runs the sprite's script for one animation step; a broken script ends the game.
void SWRunScript(const SpriteWorld& world, const Sprite& sprite);
// The same step, answering false instead of ending the game when the script is broken: an unknown opcode,
// execution past its end, or more than budget instructions without reaching one that takes time.
Boolean SWStepScript(const SpriteWorld& world, const Sprite& sprite, Int budget = kMaxScriptInstructionsPerStep);
// Record k (from 0) of a 'Scpt' resource: the bytes after its length, cut at the resource's end; none when
// the record lies past the end or its length is below 4.
SpriteScript ScriptRecord(const Handle& resource, Int k);
