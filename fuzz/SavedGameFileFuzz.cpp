// Opens arbitrary bytes as a saved game on disk, typed with the Finder type that the input's first 4 bytes
// give, through the open question as a player does: the file panel's filter, the read, the check and the
// journey taking it.
#include "GameResources.h"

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
#include <fstream>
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

    // A file shorter than a saved game is a read error, whose report needs the game's texts: padded.
    Bytes bytes(data + 4, data + size);
    bytes.resize(std::max<std::size_t>(bytes.size(), static_cast<std::size_t>(kSaveFileBytes)), 0);
    const std::filesystem::path file = folder / "Journey";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    FInfo info;
    info.fdType = static_cast<OSType>(data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3]);
    info.fdCreator = kGameCreator;
    HostFiles::setFinderInfo(file, info);
    HostFiles::shared().queueScriptedFile("Journey");
    const bool loaded = LoadGameFile();
    if (loaded && info.fdType != kSavedGameType && info.fdType != kSavedTrainType) __builtin_trap();
    if (gSaveRef != -1) __builtin_trap();
    return 0;
}
