/*
 * Builds the inputs of drawing tests in memory and reads the results back as text. Resources pass
 * through a built file image into the shared resource manager, strikes are made from rows of
 * characters, and a port gets a bitmap block of its own. Reading and setting a pixel use the same
 * addressing, so the two must change together.
 */
#include "FontFixtures.h"

#include "Resources.h"

void openTestResources(const std::vector<TestResource>& resources)
{
    ResFileBuilder builder;
    for (const TestResource& r : resources) {
        std::optional<Bytes> name;
        if (r.name) name = Bytes(r.name->begin(), r.name->end());
        builder.add(os(r.type), r.id, r.data, name);
    }
    ResourceManager::shared().openImage(builder.build());
}

StrikeSpec boxStrike(Int ascent, Int descent, Int box, Int advance)
{
    StrikeSpec spec;
    spec.ascent = ascent;
    spec.descent = descent;
    const Int height = ascent + descent;
    std::vector<std::string> solid(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(box), '#'));
    std::vector<std::string> hollow = solid;
    // Only the inside is cleared, which leaves an outline one pixel thick. A box two or fewer
    // pixels wide or high has no inside and stays solid.
    for (Int y = 1; y + 1 < height; ++y)
        for (Int x = 1; x + 1 < box; ++x) hollow[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
    spec.glyphs.push_back(StrikeGlyph::fromRows(' ', advance, 0, {}));
    for (Int c = 0x21; c <= 0x7E; ++c) spec.glyphs.push_back(StrikeGlyph::fromRows(c, advance, 0, solid));
    spec.missing = StrikeGlyph::fromRows(0, advance, 0, hollow);
    return spec;
}

GrafPtr testPort(const Rect& bounds)
{
    // Rounds up to an even number of bytes: width 16 gives 31 >> 3 = 3, then 2; width 17 gives 4.
    const Int rowBytes = ((bounds.width() + 15) >> 3) & ~Int{1};
    return GrafPort::make(BitMap(makeHandle(rowBytes * bounds.height()), 0, rowBytes, bounds));
}

namespace {

bool pixel(const BitMap& bm, Int h, Int v)
{
    // Points outside the bitmap read as white, so a rectangle given to pixelRows may reach past
    // the bounds.
    if (!bm.bounds.contains(h, v)) return false;
    const Int at = bm.offset + (v - bm.bounds.top) * bm.rowBytes + ((h - bm.bounds.left) >> 3);
    return (bm.baseAddr->u8(at) & (0x80 >> ((h - bm.bounds.left) & 7))) != 0;
}

} // namespace

std::vector<std::string> pixelRows(const GrafPort& port, const Rect& r)
{
    std::vector<std::string> rows;
    for (Int v = r.top; v < r.bottom; ++v) {
        std::string row;
        for (Int h = r.left; h < r.right; ++h) row += pixel(port.portBits, h, v) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> pixelRows(const GrafPort& port) { return pixelRows(port, port.portBits.bounds); }

void setPixel(const GrafPort& port, Int h, Int v, bool black)
{
    const BitMap& bm = port.portBits;
    if (!bm.bounds.contains(h, v)) return;
    const Int at = bm.offset + (v - bm.bounds.top) * bm.rowBytes + ((h - bm.bounds.left) >> 3);
    // The leftmost pixel is the high bit: column 10 from the left edge is byte 1, mask 0x20.
    const Int mask = 0x80 >> ((h - bm.bounds.left) & 7);
    bm.baseAddr->set8(at, black ? (bm.baseAddr->u8(at) | mask) : (bm.baseAddr->u8(at) & ~mask));
}
