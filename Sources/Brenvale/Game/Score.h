// The journey's end: the arrival in the valley, each wagon's score with its breakdown, the train's list and
// average, their places in the legends, and the notice that a party is lost.
#pragma once

#include "Game/Brenvale.h"
#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"

#include <array>

// The panels and frames of the journey's end, and the words of the scores and the legends' ratings.
constexpr Int kArrivalDITL = 9090;
constexpr Int kScoreRanksDITL = 9100;
constexpr Int kScoreDITL = 9130;
constexpr Int kTrainOtherNamesDITL = 9110;
constexpr Int kTrainNamesDITL = 9120;
constexpr Int kTrainScoreDITL = 9140;
constexpr Int kGameOverDITL = 9150;
constexpr Int kArrivalImages = 9090;
constexpr Int kGameOverImages = 9151;
constexpr Int kScoreWords = 3004;

// The occupation's multiplier times two, by occupation & 7.
extern const std::array<Int, 8> gOccupationBonus;
// The score being entered into a legends table; 0 when this machine does not enter it, -1 when the train's
// average does not rank.
extern Int gFinalScore;
// The first slot of the train that holds a wagon (the name a train without a captain goes by).
extern Int gFirstWagon;

// The score of the wagon in a slot of gState; 0 for an empty slot.
Int WagonScore(Int slot);

// One row of a wagon's score breakdown: its label and its points, as the breakdown shows them. Rows 0 to 7
// are the people, the wagon, the oxen, the spare parts, clothing, bullets, food and money; 8 their sum
// (no label), 9 the occupation's bonus, 10 the total.
struct ScoreRow {
    Bytes label{0};
    Bytes points{0};
};
constexpr Int kScoreRows = 11;
std::array<ScoreRow, kScoreRows> ScoreRows(const Wagon& w);

Int ScorePanel(View view, Msg& msg);
Int TrainScorePanel(View view, Msg& msg);
// Items that answer only the draw message.
Int ScoreItem(View view, Msg& msg);
Int TrainScoreList(View view, Msg& msg);
Int TrainScoreTotal(View view, Msg& msg);

Int ArrivalPanel(View view, Msg& msg);
Int GameOverPanel(View view, Msg& msg);
