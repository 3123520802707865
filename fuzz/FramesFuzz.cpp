// Loads arbitrary bytes as an 'Imag' resource through LoadAllFrames, as every image list of the game is
// loaded: the first two bytes choose the list's first frame and count, the rest is the resource.
#include "Game/Images.h"

#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    ResourceManager::shared().resetForTesting();
    ResFileBuilder file;
    file.add(os("Imag"), 128, Bytes(data + 2, data + size));
    ResourceManager::shared().openImage(file.build());

    ImageList list = ImageListRec::make(128, 10128, data[0] % 8, data[1] % 12, 1);
    LoadAllFrames(list);
    if (list->frames.size() != static_cast<std::size_t>(list->count)) __builtin_trap();
    static GrafPtr port = GrafPort::make(Rect{0, 0, 64, 64});
    SetPort(port);
    for (Int n = -1; n <= list->count; ++n) DrawImageFrame(list, n, Rect{-4, -4, 40, 40}, 0);
    return 0;
}
