// Icons: 32 by 32 one-bit 'ICON' resources drawn into the current port, stretched to any rectangle.
// Colour icons are not supported; their calls exist for classic callers and never find one.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"

using CIconHandle = Handle;

// The 'ICON' resource of that id, or nothing.
Handle GetIcon(Int id);
// Copies the icon into thePort scaled to r in srcCopy; nothing for a missing icon or one under 128 bytes.
void PlotIcon(const Rect& r, const Handle& icon);
// Always nothing.
CIconHandle GetCIcon(Int id);
// A block of 128 bytes or more is drawn as a one-bit icon.
void PlotCIcon(const Rect& r, const CIconHandle& icon);
inline void DisposCIcon(const CIconHandle&) {}
