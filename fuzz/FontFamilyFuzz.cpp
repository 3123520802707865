// Reads arbitrary bytes as a 'FOND' font family (with one strike it may name), then measures and draws
// text in that family at several sizes and faces.
#include "Fonts.h"
#include "Misc.h"
#include "QuickDraw.h"
#include "Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    FontManager::shared().resetForTesting();
    ResFileBuilder file;
    file.add(os("FOND"), 300, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());

    static GrafPtr port = GrafPort::make(Rect{0, 0, 40, 200});
    SetPort(port);
    const Bytes text = pstr("Wagons, oxen & 12 barrels");
    for (Int fontSize : {0, 9, 12, 24}) {
        for (Int face : {0, 1, 3}) {
            TextFont(300);
            TextSize(fontSize);
            TextFace(face);
            FontInfo info;
            GetFontInfo(info);
            MoveTo(2, 20);
            DrawString(text);
            StringWidth(text);
        }
    }
    return 0;
}
