// Loads arbitrary bytes as a panel's 'DITL' through the game's item loader, with the 'CNTL' its resource
// controls name (an icon button among them), then draws the panel and its items, runs their timers and
// closes it. Input: one byte giving the 'DITL' length in 4-byte steps, the 'DITL', then the bytes of every
// 'CNTL' 128 to 131.
#include "FuzzSupport.h"

#include "Game/IconButton.h"
#include "Game/Main_.h"
#include "Game/Panels.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The game's own files are read once: a reset empties the chain and the handles, and a file read is
    // never changed, so opening them again gives every input the same start.
    static const ResourceFileRef sSystem = ResourceFile::parse(gameResourceFile("System.rsrc"));
    static const ResourceFileRef sGame = ResourceFile::parse(gameResourceFile("Brenvale.rsrc"));
    static bool sOpened = [] {
        static std::atomic<std::uint64_t> now{1'000'000'000};
        TickClock::setSource([] { return now.load(); });
        Input::setWaiter([](std::uint64_t ns) { now += ns; });
        ResourceManager::shared().open(sSystem);
        ResourceManager::shared().open(sGame);
        gWindow = GetNewWindow(1000, nullptr, nullptr);
        if (!gWindow) return false;
        SetPort(gWindow);
        PanelsInit();
        RootOpen(gWindow, true);
        return true;
    }();
    if (!sOpened || size < 1) return 0;

    const std::size_t ditlSize = std::min<std::size_t>(size - 1, std::size_t{data[0]} * 4);
    ResFileBuilder file;
    file.add(os("DITL"), 128, Bytes(data + 1, data + 1 + ditlSize));
    for (Int id = 128; id < 132; ++id) file.add(os("CNTL"), id, Bytes(data + 1 + ditlSize, data + size));
    ResourceManager::shared().resetForTesting();
    ResourceManager::shared().open(sSystem);
    ResourceManager::shared().open(sGame);
    ResourceManager::shared().openImage(file.build());

    // A panel's own handler, so the update draws it with its items and the close reaches every item.
    const View panel = AddChild(gRootView);
    panel->handler = PanelHandler;
    panel->r = gPanelRects[10];
    LoadItems(panel, 128);
    SendMsg(panel, kMsgUpdate, 1 << 16);
    for (View item = panel->child; item; item = item->next) {
        SendMsg(item, kMsgUpdate, 1 << 16);
        SendMsg(item, kMsgTimer);
    }
    // Closed as the game closes a panel, so no item's control or state outlives its input.
    SendMsg(panel, kMsgClose);
    DisposeView(panel);
    return 0;
}
