// The game's control definitions: icon buttons, the guide book's tab and its page-turn corner.
#pragma once

#include "MacToolbox/Controls.h"
#include "MacToolbox/QuickDraw.h"

// Definition ids (a control's procID >> 4).
constexpr Int kIconButtonDefID = 10;
constexpr Int kGuideTabDefID = 14;
constexpr Int kPageCornerDefID = 8;

// The part every press of an icon button or the tab reports.
constexpr Int kButtonPart = 10;
// The page corner's halves: below its top-left to bottom-right diagonal turns the guide's page forward,
// above it back.
constexpr Int kCornerNext = 1;
constexpr Int kCornerPrevious = 2;

// Dims an inactive control, painted in pattern bit-clear.
constexpr Pattern kGray = Pattern::hex(0xAA55AA55AA55AA55ULL);

// The button pictures: 42 by 46 pixels, taken from 'CDEF' 10 on first use.
constexpr Int kButtonWidth = 42;
constexpr Int kButtonHeight = 46;

Int IconButtonDef(Int variation, const ControlHandle& control, Int message, Int param);
Int GuideTabDef(Int variation, const ControlHandle& control, Int message, Int param);
Int PageCornerDef(Int variation, const ControlHandle& control, Int message, Int param);

// Registers the three definitions under their ids; called once by the program entry.
void RegisterGameControls();

// The up or down button picture as a bitmap of (0, 0, 46, 42).
BitMap buttonBits(bool down);

// Puts a 32 by 32 'ICON' on an icon-button control (nullptr: none); an icon button shows only an icon given
// here, whatever else its contrlData holds.
void SetButtonIcon(const ControlHandle& control, const Handle& icon);

// Tests only: the button pictures read again from the next 'CDEF' and no icons handed out.
void ControlsResetForTesting();
