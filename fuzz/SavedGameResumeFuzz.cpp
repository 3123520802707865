// Opens arbitrary bytes as a saved game through the open command and travels on with it: the journey
// resumes (a saved train with its first wagon), the trail log lays out what the file holds and then news
// heard after it (trimming a log near full), the reader scrolls through it, its text is formatted as the
// export takes it, and the journey is left for the title, which drains and empties the log. The first byte
// chooses the Finder type: even a one-wagon game, odd a saved train.
#include "LogFuzzSupport.h"

#include "Game/Brenvale.h"
#include "Game/Files.h"
#include "Game/Init.h"
#include "Game/Journey.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "Game/Utils.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace logfuzz;

// The log's timer and then the events it leaves for the screen.
void drain()
{
    runLogTimer();
    pump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-resume-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        openGameWindow();
        return f;
    }();
    if (size < 1 || !gWindow) return 0;
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    // A message about a damaged file ends at once, as no one is there to answer it.
    Input::shared().reset();
    Input::shared().quitRequested.store(true);
    // The states start afresh in place: making three new ones, each with its wagons, cost more than
    // reading the file.
    static const GameState fresh;
    gState->copy(fresh);
    gTrain->copy(fresh);
    gPrev->copy(fresh);
    ResetLog();

    const std::uint8_t* type = (data[0] & 1) ? reinterpret_cast<const std::uint8_t*>("ZVDC") : reinterpret_cast<const std::uint8_t*>("BRDC");
    writeTypedFile(folder / "Journey", Bytes(data + 1, data + size), 0, type, kGameCreator);
    HostFiles::shared().queueScriptedFile("Journey");
    LoadGame();
    pump();
    if (gResume) {
        // A saved train: travel on with the first wagon the panel lists.
        gResumeChoice = 0;
        gResumeCount = ListResumeWagons(nullptr, gResumeSlots, gResumeChoice);
        Msg resume{kMsgClick, 1, 0, {}};
        ResumePanel(std::make_shared<ViewRec>(), resume);
        pump();
    }
    if (gPlaying == 2) {
        if (!gLogView) __builtin_trap();
        drain();
        hearNews(drain);
        scrollAbout();
        drain();
        if (gLogInfo.end < gLogInfo.base || gLogInfo.end - gLogInfo.base > kLogBufferSize) __builtin_trap();
    }
    // The text the export writes, every visible record formatted; the target keeps no text copy, whose
    // appends would take most of its time.
    LogUpdate(nullptr);
    Input::shared().quitRequested.store(false);
    ToTitle();
    pump();
    if (gLogView || gLogInfo.count != 0 || gSaveRef != -1) __builtin_trap();
    return 0;
}
