// The travel screen: its two button columns, the landmark's picture and name or the travel scene above the
// trail map, the time-out or continue button, the rest, route and refusal panels that steer the train, and
// the mourning panels that stand in the landmark's place for a while after a death in the party.
#pragma once

#include "Game/Panels.h"

#include "MacToolbox/Memory.h"

#include <array>

// The travel screen's panels and frames, the landmarks' names, and the rations and pace icons.
constexpr Int kLeftDITL = 5000;
constexpr Int kTravelDITL = 5200;
constexpr Int kLandmarkDITL = 5300;
constexpr Int kLandmarkNameDITL = 5400;
constexpr Int kRightDITL = 5800;
constexpr Int kLeftImages = 5000;
constexpr Int kMapImages = 5200;
constexpr Int kLandmarkImages = 5300;
constexpr Int kRightImages = 5800;
constexpr Int kLandmarkNames = 3002;
constexpr Int kRationsIcons = 6030;
constexpr Int kPaceIcons = 6050;
// The mourning panels' frames and texts; they show in the landmark's and its name's places.
constexpr Int kMourningImages = 9150;
constexpr Int kMourningColorImages = 19150;
constexpr Int kMourningTexts = 2050;
// The travel scene.
constexpr Int kSceneDITL = 5100;
constexpr Int kSceneImages = 5100;
constexpr Int kSceneColorImages = 15100;
// The decisions' panels, and why this wagon cannot go on.
constexpr Int kTimeOutDITL = 5700;
constexpr Int kContinueDITL = 5710;
constexpr Int kRestDITL = 5220;
constexpr Int kRestRangeDITL = 5221;
constexpr Int kCantContinueDITL = 6190;
constexpr Int kNoTollDITL = 6191;
constexpr Int kFirstForkDITL = 6270;
constexpr Int kSecondForkDITL = 6280;
constexpr Int kLastChoiceDITL = 6281;
constexpr Int kWhyYouCannotGoOn = 3020;
// The trail map's first dot list.
constexpr Int kFirstDotsID = 128;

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
// A question's pause of the train: a moving train stops, with no word in the log, and a resting one's days
// wait, while the question is up; resumed, it goes on when asked to and still between landmarks.
void PauseTrain();
// Whether this machine's train is on the move.
Boolean TrainMoving();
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
