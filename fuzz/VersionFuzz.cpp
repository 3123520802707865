// Reads arbitrary bytes as the game's 'vers' 1 resource, as the about box shows it.
#include "Game/About.h"

#include "MacToolbox/Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    ResFileBuilder file;
    file.add(os("vers"), 1, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());
    RecordAppResFile();

    Bytes text;
    GetVersion(text);
    if (text.empty() || text[0] + 1u != text.size()) __builtin_trap();
    return 0;
}
