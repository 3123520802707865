// Shared fixtures of the text and picture tests: strikes from glyph rows, resources opened in memory, and
// offscreen ports whose pixels read back as rows of text.
#pragma once

#include "Fonts.h"
#include "QuickDraw.h"

#include <optional>
#include <string>
#include <vector>

struct TestResource {
    std::string type;
    Int id = 0;
    Bytes data;
    std::optional<std::string> name;
};

// Opens one resource file image holding the resources, after any opened before.
void openTestResources(const std::vector<TestResource>& resources);

// A strike whose printable codes 0x21-0x7E are solid boxes `box` columns wide, advance `advance`; the space
// has no ink. The missing-character glyph is a hollow box of the same size.
StrikeSpec boxStrike(Int ascent, Int descent, Int box, Int advance);

// A port over its own white block (the rows are padded to whole words) with the given bounds.
GrafPtr testPort(const Rect& bounds);
// The port's pixels inside r (bitmap coordinates), '#' for black and '.' for white, top row first.
std::vector<std::string> pixelRows(const GrafPort& port, const Rect& r);
std::vector<std::string> pixelRows(const GrafPort& port);
void setPixel(const GrafPort& port, Int h, Int v, bool black);
