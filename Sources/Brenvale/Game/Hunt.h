// Hunting: the Hunt button's checks, the preparation of a hunt (its landscape and which animals may come),
// the short wait, the hunting scene with its animals and shots, and what the party carries back.
#pragma once

#include "Game/Panels.h"
#include "Game/Sprites.h"

#include "MacToolbox/MacTypes.h"

#include <array>

// The hunt's texts, panels, frames and cursor.
constexpr Int kHuntTexts = 3022;
constexpr Int kHuntDITL = 9160;
constexpr Int kWaitDITL = 9161;
constexpr Int kResultDITL = 6340;
constexpr Int kSceneryImages = 9160;
constexpr Int kAnimalImages = 9161;
constexpr Int kCrosshairCursor = 128;

constexpr Int kAnimalKinds = 7;

// Per kind of animal: the index of its last frame, how many of the last frames show it dying, pixels per
// step, steps per frame change, and the pounds of food it gives (at least, plus RandomN of the bound).
extern const std::array<Int, kAnimalKinds> gAnimalFrames;
extern const std::array<Int, kAnimalKinds> gAnimalDeathFrames;
extern const std::array<Int, kAnimalKinds> gAnimalSpeed;
extern const std::array<Int, kAnimalKinds> gAnimalFrameRate;
extern const std::array<Int, kAnimalKinds> gAnimalFoodMin;
extern const std::array<Int, kAnimalKinds> gAnimalFoodRand;
// The length of a hunt in seconds, by the hunting time of the options (capped at 6).
extern const std::array<Int, 7> gHuntSeconds;

// The Hunt button asked for a hunt.
extern Boolean gHunting;
// This hunt's relative odds of each kind; 0 = absent.
extern std::array<Int, kAnimalKinds> gAnimalOdds;
// The low 16 bits of the miles where the last hunt that brought back food ended.
extern Int gLastHuntMiles;
// Pounds that can be carried back: 100, or 200 with two people or more in the player's wagon.
extern Int gHuntCarried;
// Pounds shot, pounds brought back and bullets used in the last hunt.
extern Int gHuntShot;
extern Int gHuntResult;
extern Int gHuntBullets;
// The player asked to move to another spot.
extern Boolean gHuntOver;

// The Hunt button, once the travel screen has ruled out severe weather and a talking wagon.
void Hunt();
// Prepares a hunt and, when the button asked for one, opens the wait.
void StartHunt();
// Ends a hunt with the pounds to bring back and the shots fired.
void HuntOver(Int pounds, Int shots);

Int NoHuntingHerePanel(View view, Msg& msg);
Int NoBulletsPanel(View view, Msg& msg);
Int SevereWeatherPanel(View view, Msg& msg);
Int HuntWaitPanel(View view, Msg& msg);
Int HuntPanel(View view, Msg& msg);
Int HuntResultPanel(View view, Msg& msg);
Int HuntResultItem(View view, Msg& msg);
// The characters HuntResultItem shows for the last hunt.
Bytes HuntResultText();
// The hunting scene, item 3 of HuntPanel.
Int HuntItem(View view, Msg& msg);

// The scene's spots and sprites.
void PlaceScenery();
void AddScenery(Int base, Int range, Int id, Int mode);
void NewAnimal();
// Fires at a point of the scene, in window coordinates.
void Shoot(Point point);
void AnimalMove(const Sprite& sprite);
void BulletMove(const Sprite& sprite);
void SceneryMove(const Sprite& sprite);

// Tests only: what the scene and the preparation keep to themselves.
struct HuntProbe {
    Boolean desert = false, hasGround = false, noBushes = false, mountains = false;
    Int snow = 0;
    Int hunterFrame = 0;
    Int oddsTotal = 0;
    Int huntTicks = 0;
    Int bullets = 0;
    Int shots = 0;
    Boolean shooting = false;
    Int pounds = 0;
    Int animalsOut = 0;
    Int animalsShot = 0;
};
HuntProbe HuntProbeForTesting();
SpriteWorld HuntWorldForTesting();
// A walking animal of kind k with its top-left corner at (v, h), facing right or left.
Sprite HuntAnimalForTesting(Int kind, Boolean right, Point at);
// Back to start-up: no hunt, no scene.
void HuntResetForTesting();
