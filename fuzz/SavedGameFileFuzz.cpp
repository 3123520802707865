// Opens arbitrary bytes as a saved game on disk, typed with the Finder type that the input's first 4 bytes
// give, through the open question as a player does: the file panel's filter, the read, the check and the
// journey taking it.
#include "FuzzSupport.h"

#include "Game/Brenvale.h"
#include "Game/Files.h"
#include "Game/Init.h"
#include "Game/Log.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Resources.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-saved-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        setenv("BV_HEADLESS", "1", 1);
        unsetenv("BV_SCRIPT");
        // The open question's dialog, the alerts and their texts are the game's own.
        ResourceManager::shared().openImage(gameResourceFile("System.rsrc"));
        ResourceManager::shared().openImage(gameResourceFile("Brenvale.rsrc"));
        MessagesInit();
        return f;
    }();
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    // A message about a damaged file ends at once, as no one is there to answer it.
    Input::shared().reset();
    Input::shared().quitRequested.store(true);

    writeTypedFile(folder / "Journey", Bytes(data + 4, data + size), 0, data, kGameCreator);
    const OSType type = HostFiles::finderInfo(folder / "Journey").fdType;
    HostFiles::shared().queueScriptedFile("Journey");
    const bool loaded = LoadGameFile();
    if (loaded && type != kSavedGameType && type != kSavedTrainType) __builtin_trap();
    if (gSaveRef != -1) __builtin_trap();
    return 0;
}
