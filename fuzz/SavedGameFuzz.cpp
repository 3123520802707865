// The saved-game reader: any bytes as a file's head and log buffer, read as either type of file. A file it
// accepts must also lay out in the trail log, whose walk stops the game at a record it cannot measure.
#include "Game/Files.h"
#include "Game/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t headSize = std::min<std::size_t>(size, kSaveHeadBytes);
    Bytes head(data, data + headSize);
    Bytes log(data + headSize, data + size);
    for (OSType type : {kSavedGameType, kSavedTrainType}) {
        std::optional<SavedGame> saved = ReadSavedGame(head, log, type);
        if (!saved) continue;
        if (static_cast<Int>(saved->state->bytes().size()) != kGameStateSize) std::abort();
        if (static_cast<Int>(saved->log.size()) != kSaveLogBytes) std::abort();
        std::copy(saved->log.begin(), saved->log.end(), gLogBuffer->bytes.begin());
        gLogInfo.load(saved->logInfo);
        for (Ptr p = gLogInfo.base; p < gLogInfo.end; p = NextMessage(p)) IsHidden(p, 0);
    }
    return 0;
}
