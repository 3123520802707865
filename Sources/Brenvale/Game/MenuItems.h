// The menus of the menu bar and the items the game enables, disables, marks and renames, by number.
#pragma once

#include "MacToolbox/MacTypes.h"

constexpr Int kAppleMenu = 1000;
constexpr Int kFileMenu = 1001;
constexpr Int kEditMenu = 1002;
constexpr Int kGameMenu = 1003;
constexpr Int kManagementMenu = 1004;

// File menu items.
constexpr Int kOpenItem = 1;
constexpr Int kSaveItem = 2;
constexpr Int kExportItem = 4;
constexpr Int kExitItem = 6;
constexpr Int kQuitItem = 7;
// The File menu's commands of a journey under way, which its scenes withdraw while they play.
constexpr Int kJourneyItems[] = {kSaveItem, kExportItem, kExitItem, kQuitItem};

// Edit menu items; Cut to Clear act on the focused field.
constexpr Int kUndoItem = 1;
constexpr Int kCutItem = 3;
constexpr Int kClearItem = 6;

// Game menu items.
constexpr Int kIntroItem = 1;
constexpr Int kSoundItem = 2;

// Management menu items; the items from Legends to Change Password open only while it is unlocked.
constexpr Int kManagementAboutItem = 1;
constexpr Int kLockItem = 2;
constexpr Int kLegendsItem = 4;
constexpr Int kTimeItem = 5;
constexpr Int kNetworkItem = 6;
constexpr Int kPasswordItem = 7;

// The mark of a checked item.
constexpr Int kCheckMark = 18;
