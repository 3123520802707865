// The AppleDouble companion files that hold Finder information where a filesystem refuses attributes: they
// sit in the user's data folder, so any bytes may be in them.
#include "Host/HostFileOps.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<Bytes> info = HostFileOps::parseCompanion(Bytes(data, data + size));
    if (info && info->size() > 32) __builtin_trap();
    return 0;
}
