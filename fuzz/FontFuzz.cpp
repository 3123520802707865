// Parses arbitrary bytes as an 'NFNT' strike and measures and draws every code in each face through the
// Font Manager, as the system font.
#include "Fonts.h"
#include "Resources.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    FontManager::shared().resetForTesting();
    ResFileBuilder b;
    b.add(os("FOND"), 0, writeFamily(0, {{12, 0, 100}}));
    b.add(os("NFNT"), 100, Bytes(data, data + size));
    ResourceManager::shared().openImage(b.build());

    static GrafPtr port = GrafPort::make(BitMap(makeHandle(16 * 40), 0, 16, Rect{-10, -20, 30, 108}));
    Bytes all(256);
    for (int c = 0; c < 256; ++c) all[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    const Int faces[] = {normal, bold, italic, underline, outline, shadow, condense, extend, 0x7F};
    const Int modes[] = {srcCopy, srcOr, srcXor, srcBic};
    int k = 0;
    for (Int face : faces) {
        port->txFace = face;
        port->txMode = modes[k++ % 4];
        port->spExtra = face;
        FontManager::shared().info(*port);
        FontManager::shared().width(*port, all);
        port->pnLoc = Point{10, -30};
        FontManager::shared().draw(*port, all);
    }
    return 0;
}
