// River crossings: the panel that offers the ways across, the refusals and the river's information, the
// odds that decide a crossing the moment it is chosen, the losses, the animated crossing, the wait of a
// train for its wagons, and the result panel that reports the losses to the train leader.
#pragma once

#include "Game/Brenvale.h"
#include "Game/Panels.h"
#include "Game/Sprites.h"

#include "MacToolbox/Geometry.h"
#include "MacToolbox/MacTypes.h"

#include <vector>

// The crossing's panels, texts, frames and scripts; the raft run shows the crossing's texts too.
constexpr Int kRiverDITL = 8070;
constexpr Int kTooShallowDITL = 8071;
constexpr Int kNoFerryNeededDITL = 8072;
constexpr Int kNoFerryMoneyDITL = 8073;
constexpr Int kNoClothesDITL = 8074;
constexpr Int kRiverInfoDITL = 8075;
constexpr Int kCrossingDITL = 5310;
constexpr Int kCrossWaitDITL = 6360;
constexpr Int kResultLossesDITL = 6330;
constexpr Int kCrossTexts = 3021;
constexpr Int kCrossImages = 5310;
// The far bank reached, under a crossing's text result (the notice's item 3).
constexpr Int kFarBankImages = 6320;
constexpr Int kCrossScripts = 5310;

// The crossing's ways, as the river panel's buttons number them.
constexpr Int kCrossFord = 1;
constexpr Int kCrossFloat = 2;
constexpr Int kCrossFerry = 3;
constexpr Int kCrossGuide = 4;  // paid in clothing; decided as a ford or a float

// Outcomes, which pick the animation.
constexpr Int kCrossSafe = 0;
constexpr Int kCrossSwamped = 1;
constexpr Int kCrossAccident = 2;
// Results beyond the outcomes, which pick the result panel's text.
constexpr Int kCrossMishap = 3;    // a delay without losses
constexpr Int kCrossTooDeep = 4;   // forded at exactly five half-feet

constexpr Int kFerryFee = 500;     // cents
constexpr Int kGuideFee = 3;       // sets of clothing

// True from the river panel's opening until the crossing's result panel closes (or the river panel closes
// without a crossing); while it is set the mourning panels wait.
extern Boolean gCrossing;
// gState.wagons when the river panel opened: 1 takes the solo flow.
extern Int gCrossWagons;
extern Int gCrossMethod;
extern Int gCrossOutcome;
extern Int gCrossResult;
extern LossPacket gCrossLoss;
// The result panel shows the list of losses.
extern Boolean gCrossLossShown;
// The result panel's two timer intervals.
extern Int gCrossWait;
extern Int gCrossWait2;

Int RiverPanel(View view, Msg& msg);
Int TooShallowPanel(View view, Msg& msg);
Int NoFerryNeededPanel(View view, Msg& msg);
Int NoFerryMoneyPanel(View view, Msg& msg);
Int NoClothesPanel(View view, Msg& msg);
Int RiverInfoPanel(View view, Msg& msg);
// The refusal and information panels' shared handling.
Int RiverMessage(View view, Msg& msg);

// Acts on an accepted way across: news, fees, the decision, then the scene or the train's wait.
void ChooseCrossing(Int method);
// Sets the outcome and the result (and turns the guided way into a ford or a float).
void DecideCrossing(Int base);
// The river's current from the rain, over a base that depends on the river.
Int Current(Int base);
void ComputeCrossingLosses();
void LoseSupplies2(Int pct);
void LoseOxen(Int pct);
void Drown(Int pct);
// The rolls the crossing and the raft share, on a wagon, recorded in a loss report. Supplies: each held
// kind but oxen may lose any part of itself. Oxen: one trial per yoke of `oxen`, lost in pairs, at most
// what the wagon has. Drownings: the others first, the party's first member only when alone.
void RollSupplyLosses(const Wagon& w, LossPacket& loss, Int pct);
void RollOxenLosses(const Wagon& w, Int oxen, LossPacket& loss, Int pct);
void RollDrownings(const Wagon& w, LossPacket& loss, Int pct);

Int CrossingPanel(View view, Msg& msg);
Int CrossingTextPanel(View view, Msg& msg);
Int CrossWaitPanel(View view, Msg& msg);
void DrawCounts(Int crossed, Int waiting, const Rect& rect1, const Rect& rect2);
Int CrossingResultPanel(View view, Msg& msg);
Int CrossingItem(View view, Msg& msg);
Int LossesItem(View view, Msg& msg);
void SendCrossingLosses();
// The lines of a loss list for the goods of a report: oxen in yokes first, then each kind lost.
std::vector<Bytes> SupplyLossLines(const LossPacket& loss);
// The crossing's loss list under its heading: the goods, then the drowned, or only that the party is gone.
std::vector<Bytes> CrossingLossLines();

// Tests only: every global and file static of the crossing back to its start.
void RiverResetForTesting();
// Tests only: the crossing's animation world, while it is built.
SpriteWorld CrossingWorldForTesting();
