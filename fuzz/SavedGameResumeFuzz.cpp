// Opens arbitrary bytes as a saved game through the open command and travels on with it: the journey
// resumes (a saved train with its first wagon), the trail log lays out what the file holds and then news
// heard after it (trimming a log near full), the reader scrolls through it, its text is formatted as the
// export takes it, and the journey is left for the title, which drains and empties the log. The first byte
// chooses the Finder type: even a one-wagon game, odd a saved train.
#include "FuzzSupport.h"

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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::atomic<std::uint64_t> sNow{1'000'000'000};
constexpr std::uint64_t kTick = 16'666'667;

void pump()
{
    for (int idle = 0; idle < 4;) {
        EventRecord e;
        const bool got = WaitNextEvent(everyEvent, e, 0);
        RootEvent(e);
        idle = got ? 0 : idle + 1;
    }
}

// Time for the log item's timer to drain the news queues and lay the new records out.
void drain()
{
    for (Int i = 0; i <= kLogTimer; ++i) {
        sNow += kTick;
        TimersRun();
    }
    pump();
}

// News heard on the packet bus, as the dispatcher hands it to the log's filter: the next day's storm and a
// word from this wagon, a few times over, so that a log near full is trimmed.
void hearNews()
{
    for (Int i = 0; i < 12; ++i) {
        ByteWriter w;
        w.u16(gState->year);
        w.u8(gState->month);
        w.u8(gState->day + 1);
        if (i % 2 == 0) {
            w.u8(0);
            w.u8(0);
        } else {
            w.u8(kNewsChat);
            w.u8(gMySlot);
            w.raw(pstr("Fording at dawn"));
        }
        PacketHeader packet;
        packet.type = kPacketNews;
        packet.data = w.bytes;
        packet.length = static_cast<Int>(packet.data.size()) + kPacketHeaderLength;
        NewsFilter(packet);
        if (i % 4 == 3) drain();
    }
}

void scroll(Int part)
{
    Msg m{kMsgClick, part << 16 | part, 0, {}};
    LogScrollAction(gLogView, m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-resume-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        setenv("BV_HEADLESS", "1", 1);
        unsetenv("BV_SCRIPT");
        TickClock::setSource([] { return sNow.load(); });
        Input::setWaiter([](std::uint64_t ns) { sNow += ns; });
        ResourceManager::shared().openImage(gameResourceFile("System.rsrc"));
        ResourceManager::shared().openImage(gameResourceFile("Brenvale.rsrc"));
        MessagesInit();
        gWindow = GetNewWindow(1000, nullptr, nullptr);
        SetPort(gWindow);
        PanelsInit();
        RootOpen(gWindow, true);
        return f;
    }();
    if (size < 1 || !gWindow) return 0;
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    // A message about a damaged file ends at once, as no one is there to answer it.
    Input::shared().reset();
    Input::shared().quitRequested.store(true);
    gState = std::make_shared<GameState>();
    gTrain = std::make_shared<GameState>();
    gPrev = std::make_shared<GameState>();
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
        hearNews();
        for (Int part : {inPageUp, inPageUp, inUpButton, inPageDown, inDownButton}) scroll(part);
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
