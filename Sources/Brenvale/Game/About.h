// The about box: the game's version and a pane showing the credits or a page of system information.
#pragma once

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/MacTypes.h"

// The 'STR#' lists of the credits and of the system information.
constexpr Int kCredits = 2003;
constexpr Int kSystemLabels = 2004;
constexpr Int kMachineNames = 2000;
constexpr Int kProcessorNames = 2001;

constexpr Int kAboutDialog = 2001;

// Records the current resource file as the game's own, whose 'vers' 1 the box shows; called once the
// program entry has opened the game's resource file.
void RecordAppResFile();
// Runs the box until OK, Return or Enter.
void About();
// The short version text of 'vers' 1 of the game's resource file; its absence ends the game.
void GetVersion(Bytes& text);
Boolean AboutFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit);
void DrawAbout(const DialogPtr& dialog);
void DrawPane(const DialogPtr& dialog);
void DrawSystemInfo();
void DrawCredits();
// The value shown on line 1 to 7 of the system information.
void SystemInfoValue(Int line, Bytes& text);
