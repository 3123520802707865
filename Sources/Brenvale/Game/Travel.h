// The travel screen: its two button columns, the landmark's picture and name or the travel scene above the
// trail map, the time-out or continue button, the rest, route and refusal panels that steer the train, and
// the mourning panels that stand in the landmark's place for a while after a death in the party.
#pragma once

#include "Game/Panels.h"

#include "MacToolbox/Memory.h"

#include <array>

// Picture number of each landmark, indexed by landmark + 1: frame p mod 2 of 'Imag' 5300 + p / 2.
extern const std::array<Int, 18> gLandmarkPictures;
// The picture of a landmark, the index kept within the table.
Int LandmarkPicture(Int landmark);

// The values the columns' item 5 icons show, and the miles the map was last drawn for.
extern Int gShownStatus;
extern Int gShownPace;
extern Int gShownMiles;

Int LeftButtonsPanel(View view, Msg& msg);
Int RightButtonsPanel(View view, Msg& msg);
Int LandmarkPanel(View view, Msg& msg);
Int LandmarkNamePanel(View view, Msg& msg);
Int TravelPanel(View view, Msg& msg);
Int TrailItem(View view, Msg& msg);
// The landmark's name as the name panel shows it: a river's first "the " cut out.
Bytes LandmarkName(Int landmark);

// MARK: The travel scene

Int TravelScenePanel(View view, Msg& msg);
Int SceneItem(View view, Msg& msg);

// MARK: Travel decisions

// The landmarks (bits of a mask indexed by landmark) where continuing opens the river panel or the route
// choice instead.
constexpr Int kRiverLandmarks = 0x0903;
constexpr Int kChoiceLandmarks = 0xA040;
// The toll at the last choice, in cents.
constexpr Int kToll = 500;

Int TimeOutPanel(View view, Msg& msg);
Int ContinuePanel(View view, Msg& msg);
Int RestPanel(View view, Msg& msg);
Int RestRangePanel(View view, Msg& msg);
Int CantContinuePanel(View view, Msg& msg);
Int RoutePanel(View view, Msg& msg);
Int NoTollPanel(View view, Msg& msg);
// The continue button's action; acts only for code 2.
void Continue(Int code);
// Queues the rest command for so many days to the leader.
void SendRest(Int days);
// A question's pause of the train: a moving train stops, with no word in the log, while the question is up;
// resumed, it goes on when asked to and still between landmarks.
void PauseTrain();
void ResumeTrain(Boolean goOn);

// MARK: The trail map

// The dots of a leg and its miles, for the route bits of gState.
Int LegDots(Int leg);
Int TrailLegMiles(Int leg);
// The dots of the legs of the leg's group up to and including it; 0 when the section is not the group's.
Int DotsBefore(Int leg, Int section);
// How many of a section's dots are travelled (done) and how many its list holds (total, -1 before it).
void SectionDots(Int section, Int& done, Int& total);
// The map's eight dot lists, loaded by TrailInit and released when the map closes.
extern std::array<Handle, 8> gTrailDots;
void TrailInit();
void DrawSection(Int section, Rect& rect);
void DrawTrail();

// MARK: Mourning

Int MourningPanel(View view, Msg& msg);
Int MourningTextPanel(View view, Msg& msg);
