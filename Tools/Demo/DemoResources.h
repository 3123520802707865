// The ids the demo and its resource generator share.
#pragma once

#include "MacTypes.h"

constexpr Int kDemoMenuBar = 128;
constexpr Int kAppleMenu = 128;
constexpr Int kFileMenu = 129;
constexpr Int kShapesMenu = 130;
constexpr Int kEditMenu = 131;

// Items of the File menu.
constexpr Int kClearItem = 1;
constexpr Int kOpenItem = 2;
constexpr Int kQuitItem = 4;
// Items of the Shapes menu.
constexpr Int kInvertItem = 1;
constexpr Int kGridItem = 2;
// Items of the Edit menu.
constexpr Int kCopyItem = 1;
constexpr Int kPasteItem = 2;
