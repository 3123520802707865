// Loading a saved game and resuming the journey from it, as a one-wagon train led by this machine.
#pragma once

#include "Game/Panels.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"

#include <array>

// The panel that lists a saved train's wagons.
constexpr Int kResumeDITL = 9180;

// The resume record: who loads, the train's name and, for each slot, whether a wagon is in it and its name.
constexpr Int kResumeBytes = 564;
constexpr Int kResumeNameOffset = 3;
constexpr Int kResumeSlotsOffset = 19;
constexpr Int kResumeNamesOffset = 52;

// The resume record while a load is under way; empty otherwise.
extern Handle gResume;
// The resume panel's rows: row to slot.
extern std::array<Int, 32> gResumeSlots;
extern ListHandle gResumeList;
// The selected row, -1 none; the number of rows.
extern Int gResumeChoice;
extern Int gResumeCount;
// Set when a journey has been resumed, so the trail log announces it once.
extern Int gLoaded;

// The File menu's open command.
void LoadGame();
// Fills the list from the resume record (rows in slot order) and keeps the slot of choice selected;
// answers the number of rows.
Int ListResumeWagons(const ListHandle& list, std::array<Int, 32>& slots, Int& choice);
// Starts travelling after a load.
void ResumeJourney();
// The panel that lists the wagons of a saved train: item 1 resumes with the selected wagon, item 2 abandons
// the load, item 3 is the list.
Int ResumePanel(View view, Msg& msg);
