// The title screen with its living picture and the legends screen, which take turns while nobody plays.
#pragma once

#include "Game/Panels.h"
#include "Game/Sprites.h"

#include "MacToolbox/MacTypes.h"

// The title's and the legends' panels and frames; the party set-up shows the legends' frames too.
constexpr Int kTitleDITL = 9000;
constexpr Int kTitleImages = 9000;
constexpr Int kTitleColorImages = 19000;
constexpr Int kLegendsDITL = 9010;
constexpr Int kLegendsImages = 9010;
constexpr Int kLegendsColorImages = 19010;

constexpr Int kTitleFrames = 67;
constexpr Int kTitleAnimations = 11;
constexpr Int kTitleInterval = 7200;
constexpr Int kLegendsInterval = 600;

Int TitlePanel(View view, Msg& msg);
// The picture's item: builds, steps and draws the title's sprite world.
Int TitleItem(View view, Msg& msg);
Int LegendsPanel(View view, Msg& msg);
// The list of the best journeys; a press released inside it is a click.
Int LegendsItem(View view, Msg& msg);

// The move procedures of the title's animations: a loop runs its frames round, a swing runs them up and
// back; each rests for a random pause after its cycles.
void LoopAnimation(const Sprite& sprite);
void SwingAnimation(const Sprite& sprite);

// The title's world while the title is open (tests read its sprites).
SpriteWorld TitleWorld();
// The pause steps left of an animation.
Int TitleWait(Int id);
