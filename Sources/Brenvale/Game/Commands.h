// The menu commands: every item of the five menus, the File menu's leaving commands with their
// confirmations, the notices that refuse a command, and the buy-supplies command of the trail.
#pragma once

#include "Game/MenuItems.h"
#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"

// The refused commands' texts, the leaving confirmation, and the notice panel other areas open too.
constexpr Int kNoticeTexts = 3024;
constexpr Int kConfirmDITL = 5230;
constexpr Int kNoticeDITL = 6320;

// Runs the command of a menu choice (menu id << 16 | item); 0 does nothing.
void DoMenu(Int choice);
// Leave the journey for the title, or quit; true when done at once, false when a confirmation asks first.
Boolean ExitGame();
Boolean QuitGame();
// Opens the store where the train stands at a fort (or at the journey's start), else says where stores are.
void BuySupplies();

// The confirmations: item 2 saves first, item 3 leaves without saving, item 4 returns to the journey.
Int ExitPanel(View view, Msg& msg);
Int QuitPanel(View view, Msg& msg);
// The notices that refuse a command: buying away from a fort, saving while the train moves.
Int OnlyFortsPanel(View view, Msg& msg);
Int OnlyInTimeOutPanel(View view, Msg& msg);
