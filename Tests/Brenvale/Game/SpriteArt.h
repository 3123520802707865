// What the eye checks in a sprite's frames, measured on the compiled bitmaps: holes in a mask, where a
// frame's feet are, how big its ink is. Shared by the tests of the scenes that move sprites.
#pragma once

#include "Game/Images.h"
#include "Game/Sprites.h"

#include "MacToolbox/QuickDraw.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace sprite_art {

// The pixels a mask leaves clear although the frame's outline closes round them but for a one-pixel gap:
// flooding in from the frame's edges through white pixels that do not stand between two ink pixels (a
// break in a line) must reach every pixel the real mask leaves clear.
inline std::vector<Point> MaskHoles(const BitMap& frame)
{
    std::vector<Point> holes;
    if (!frame.baseAddr || frame.baseAddr->count() == 0) return holes;
    auto frames = std::make_shared<BitMapsRec>(1), masks = std::make_shared<BitMapsRec>(1);
    frames->set(0, frame);
    MakeMask(frames, 0, masks);
    const BitMap mask = (*masks)[0];
    const Rect& b = frame.bounds;
    const Int w = b.width(), h = b.height();
    auto ink = [&](Int x, Int y) { return x >= 0 && y >= 0 && x < w && y < h && frame.get(b.left + x, b.top + y); };
    auto open = [&](Int x, Int y) {
        return !ink(x, y) && !(ink(x - 1, y) && ink(x + 1, y)) && !(ink(x, y - 1) && ink(x, y + 1));
    };
    std::vector<bool> outside(static_cast<std::size_t>(w * h));
    std::deque<Point> todo;
    auto reach = [&](Int x, Int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || !open(x, y)) return;
        auto at = static_cast<std::size_t>(y * w + x);
        if (outside[at]) return;
        outside[at] = true;
        todo.push_back(Point{y, x});
    };
    for (Int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
    for (Int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
    while (!todo.empty()) {
        const Point p = todo.front();
        todo.pop_front();
        reach(p.h - 1, p.v), reach(p.h + 1, p.v), reach(p.h, p.v - 1), reach(p.h, p.v + 1);
    }
    // A few clear pixels in a crook (a corner, between two horns) are not a hole; a hole is more together.
    std::vector<bool> seen(outside.size());
    for (Int y = 0; y < h; ++y)
        for (Int x = 0; x < w; ++x) {
            auto clear = [&](Int cx, Int cy) {
                return cx >= 0 && cy >= 0 && cx < w && cy < h && !outside[static_cast<std::size_t>(cy * w + cx)] &&
                       !mask.get(b.left + cx, b.top + cy);
            };
            if (!clear(x, y) || seen[static_cast<std::size_t>(y * w + x)]) continue;
            std::vector<Point> part{Point{y, x}};
            seen[static_cast<std::size_t>(y * w + x)] = true;
            for (std::size_t i = 0; i < part.size(); ++i) {
                const Point p = part[i];
                for (const Point d : {Point{0, -1}, Point{0, 1}, Point{-1, 0}, Point{1, 0}}) {
                    const Int nx = p.h + d.h, ny = p.v + d.v;
                    if (!clear(nx, ny) || seen[static_cast<std::size_t>(ny * w + nx)]) continue;
                    seen[static_cast<std::size_t>(ny * w + nx)] = true;
                    part.push_back(Point{ny, nx});
                }
            }
            if (part.size() < 6) continue;
            for (const Point p : part) holes.push_back(Point{b.top + p.v, b.left + p.h});
        }
    return holes;
}

// The lowest row of the frame with ink, in the frame's own coordinates; the frame's top for no ink.
inline Int LowestInkRow(const BitMap& frame)
{
    const Rect& b = frame.bounds;
    for (Int v = b.bottom - 1; v >= b.top; --v)
        for (Int h = b.left; h < b.right; ++h)
            if (frame.get(h, v)) return v;
    return b.top;
}

// The box round the frame's ink.
inline Rect InkBox(const BitMap& frame)
{
    const Rect& b = frame.bounds;
    Rect box{b.bottom, b.right, b.top, b.left};
    for (Int v = b.top; v < b.bottom; ++v)
        for (Int h = b.left; h < b.right; ++h)
            if (frame.get(h, v)) {
                box.top = std::min(box.top, v);
                box.bottom = std::max(box.bottom, v + 1);
                box.left = std::min(box.left, h);
                box.right = std::max(box.right, h + 1);
            }
    return box;
}

}  // namespace sprite_art
