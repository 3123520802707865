// Reads arbitrary bytes as a 'CURS' resource and makes it the cursor.
#include "Cursors.h"
#include "Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    Cursors::shared().reset();
    ResFileBuilder file;
    file.add(os("CURS"), 128, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());

    std::optional<Cursor> cursor = GetCursor(128);
    // A whole cursor is two 16 by 16 images and a hot spot.
    if (cursor.has_value() != (size >= 68)) __builtin_trap();
    SetCursor(cursor);
    InitCursor();
    return 0;
}
