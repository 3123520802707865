// The status column beside the travel screen (date, weather, distances, pace, rations, food, health and
// what the train is doing) and the party panel (occupation, supplies, money and each person's state). Both
// redraw only what changed; the column also keeps gPrev following gState. The pace and rations panels
// choose what the column shows.
#pragma once

#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"

#include <vector>

// The status column's and the party's panels and frames, the words every screen names people, supplies,
// paces, the weather and dates with, and the pace and rations panels.
constexpr Int kColumnDITL = 5600;
constexpr Int kPartyDITL = 6183;
constexpr Int kStatusImages = 5600;
constexpr Int kStatusColorImages = 15600;
constexpr Int kOccupationNames = 3005;
constexpr Int kHealthWords = 3007;
constexpr Int kIllnessWords = 3008;
constexpr Int kPaceNames = 3009;
constexpr Int kRationNames = 3010;
constexpr Int kGoodsWords = 3011;
constexpr Int kWeatherWords = 3012;
constexpr Int kColumnWords = 3013;
constexpr Int kMonthNames = 3014;
constexpr Int kMoneyWords = 3016;
constexpr Int kPaceDITL = 6050;
constexpr Int kSamePaceDITL = 6051;
constexpr Int kPaceInfoDITL = 6060;
constexpr Int kRationsDITL = 6030;
constexpr Int kSameRationsDITL = 6031;
constexpr Int kRationsInfoDITL = 6040;

// List row to train slot, shared with the talk panels; kWagonMapSize entries, -1 past the last row.
extern std::vector<Int> gWagonMap;

Int StatusPanel(View view, Msg& msg);
Int StatusItem(View view, Msg& msg);
Int ThermometerItem(View view, Msg& msg);
Int PartyPanel(View view, Msg& msg);
Int SuppliesItem(View view, Msg& msg);
Int PartyItem(View view, Msg& msg);
Int OccupationItem(View view, Msg& msg);

// The weather's two lines of words, centred under its picture in a band from the column's left edge to
// the thermometer, a line's height apart.
constexpr Int kWeatherWidth = 60;
constexpr Int kWeatherBaseline1 = 88;
constexpr Int kWeatherBaseline2 = 103;

// Draws the text centred in width at the baseline, erasing only the band beside it, so the line never
// flashes. Coordinates are the current port's.
void DrawCentered(const Bytes& text, Int baseline, Int width);
// The column's text; full also draws the title and the labels.
void DrawStatus(const View& item, Boolean full);
void DrawOccupation(const View& item);
void DrawParty(const View& item);
void DrawSupplies(const View& item);

// The pace and rations choices, their notices for a choice that changes nothing and their information.
Int PacePanel(View view, Msg& msg);
Int SamePacePanel(View view, Msg& msg);
Int PaceInfoPanel(View view, Msg& msg);
Int RationsPanel(View view, Msg& msg);
Int SameRationsPanel(View view, Msg& msg);
Int RationsInfoPanel(View view, Msg& msg);
// Tests only: nothing shown yet and the blink at its start.
void StatusResetForTesting();
