// Reads arbitrary bytes as an 'ICON' resource and plots it into rectangles of several sizes, some reaching
// past the port.
#include "Icons.h"
#include "QuickDraw.h"
#include "Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    ResFileBuilder file;
    file.add(os("ICON"), 128, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());

    static GrafPtr port = GrafPort::make(Rect{0, 0, 64, 64});
    SetPort(port);
    Handle icon = GetIcon(128);
    if (!icon) __builtin_trap();
    for (Rect r : {Rect{0, 0, 32, 32}, Rect{-10, -10, 50, 20}, Rect{40, 40, 41, 100}, Rect{5, 5, 5, 5}}) PlotIcon(r, icon);
    return 0;
}
