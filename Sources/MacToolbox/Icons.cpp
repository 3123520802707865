/*
 * Looks up one-bit icon resources and draws them by treating the resource's bytes directly as a
 * bitmap, with colour icon calls falling back on the same path.
 */
#include "Icons.h"

#include "QuickDraw.h"
#include "Resources.h"

namespace {

// 32 rows of 4 bytes, one bit a pixel: 32 * 4 = 128.
constexpr Int kIconBytes = 128;
constexpr Rect kIconBounds{0, 0, 32, 32};

} // namespace

Handle GetIcon(Int id) { return GetResource(os("ICON"), id); }

void PlotIcon(const Rect& r, const Handle& icon)
{
    if (!icon || icon->count() < kIconBytes) return;
    // The icon's own block is the bitmap: no copy.
    const BitMap bits(icon, 0, 4, kIconBounds);
    thePort->copyBits(bits, thePort->portBits, kIconBounds, r, srcCopy);
}

CIconHandle GetCIcon(Int) { return nullptr; }

void PlotCIcon(const Rect& r, const CIconHandle& icon) { PlotIcon(r, icon); }
