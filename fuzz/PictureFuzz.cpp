// Draws arbitrary picture bytes into an offscreen port, with and without a scaled destination; the port
// must come back with the fields it went in with.
#include "Fonts.h"
#include "Picture.h"
#include "Resources.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A font, so the text opcodes draw glyphs.
void openFont()
{
    StrikeSpec spec;
    spec.ascent = 7;
    spec.descent = 2;
    for (Int c = 0x20; c < 0x80; ++c) {
        StrikeGlyph g;
        g.code = c;
        g.advance = 6;
        g.width = 5;
        g.bits.assign(5 * 9, (c & 1) != 0);
        spec.glyphs.push_back(g);
    }
    ResFileBuilder b;
    b.add(os("FOND"), 0, writeFamily(0, {{12, 0, 100}}));
    b.add(os("NFNT"), 100, writeStrike(spec));
    ResourceManager::shared().openImage(b.build());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool opened = (openFont(), true);
    (void)opened;
    static GrafPtr port = GrafPort::make(BitMap(makeHandle(64 * 96), 0, 64, Rect{-8, -16, 88, 496}));
    SetPort(port);
    PicHandle pic = makeHandle(Bytes(data, data + size));
    const Rect frame = picFrame(pic);
    const RgnHandle clip = port->clipRgn;
    const Point pen = port->pnLoc;
    DrawPicture(pic, frame);
    DrawPicture(pic, Rect{0, 0, 80, 300});
    if (port->clipRgn != clip || port->pnLoc != pen || port->txFont != 0 || port->txMode != srcOr) std::abort();
    return 0;
}
