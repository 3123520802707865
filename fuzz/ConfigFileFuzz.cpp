// Reads arbitrary bytes as the configuration file on disk, typed with the Finder type and creator that the
// input's first 8 bytes give, as a start reads it: the type check, the locked read and the image's check.
// A refusal ends a run of the game; here it ends the input.
#include "FuzzSupport.h"

#include "Game/Config.h"
#include "Game/Init.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
struct Refused {};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0;
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-config-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    ResetConfig();
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    gConfigVRef = -1;
    gConfigDirID = 2;
    gConfigName = pstr("Brenvale Config");
    SetConfigAlertHook([](Int message) {
        if (message != kConfigModeMessage) throw Refused{};
    });

    // A file shorter than the image is a fatal read error, which ends the process: the bytes are padded.
    const OSType creator = static_cast<OSType>(data[4] << 24 | data[5] << 16 | data[6] << 8 | data[7]);
    writeTypedFile(folder / "Brenvale Config", Bytes(data + 8, data + size), static_cast<std::size_t>(kConfigSize), data, creator);
    try {
        ConfigInit();
        if (!ConfigIsValid()) __builtin_trap();
    } catch (const Refused&) {
    }
    ResetConfig();
    return 0;
}
