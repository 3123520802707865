// The game menu: the introduction's three picture pages and the sound switch with its check mark.
#pragma once

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/MacTypes.h"

constexpr Int kIntroDialog = 2050;
constexpr Int kFirstPicture = 2049;

// Runs the introduction until Done.
void Introduction();
// Sound effects on or off; the menu item's check mark follows.
void ToggleSound();
// The hilite states of Previous (item 3) and Next (item 1).
void HiliteButtons(const DialogPtr& dialog, Int previous, Int next);
// Draws the page the dialog's refCon names.
void DrawPage(const DialogPtr& dialog, Int item);
