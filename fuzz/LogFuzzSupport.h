// What the targets that run the trail log in the game's window share: the window opened headless on a tick
// source the target moves, the events pumped to the root view, news heard on the packet bus and the
// reader's scrolling.
#pragma once

#include "FuzzSupport.h"

#include "Game/Brenvale.h"
#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "Game/Utils.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <cstdlib>

#include <atomic>
#include <cstdint>

namespace logfuzz {

inline std::atomic<std::uint64_t> gNow{1'000'000'000};
constexpr std::uint64_t kTick = 16'666'667;

// The game's window, headless, with its resources, texts and root view, on a tick clock and event waits
// that only the target moves (gNow).
inline void openGameWindow()
{
    setenv("BV_HEADLESS", "1", 1);
    unsetenv("BV_SCRIPT");
    TickClock::setSource([] { return gNow.load(); });
    Input::setWaiter([](std::uint64_t ns) { gNow += ns; });
    ResourceManager::shared().openImage(gameResourceFile("System.rsrc"));
    ResourceManager::shared().openImage(gameResourceFile("Brenvale.rsrc"));
    MessagesInit();
    gWindow = GetNewWindow(1000, nullptr, nullptr);
    SetPort(gWindow);
    PanelsInit();
    RootOpen(gWindow, true);
}

inline void pump()
{
    for (int idle = 0; idle < 4;) {
        EventRecord e;
        const bool got = WaitNextEvent(everyEvent, e, 0);
        RootEvent(e);
        idle = got ? 0 : idle + 1;
    }
}

// The log panel opened alone on the root, as the travel screen opens it among others; its text item.
inline View openLogPanel()
{
    OpenPanel(LogPanel);
    pump();
    return GetItem(FindPanel(LogPanel), kLogTextItem);
}

// Time for the log item's timer to drain the news queues and lay the new records out.
inline void runLogTimer()
{
    for (Int i = 0; i <= kLogTimer; ++i) {
        gNow += kTick;
        TimersRun();
    }
}

// One piece of news as the dispatcher hands it to the log's filter: its day, its kind and the slot it
// names, then for talk its words (a length-prefixed string).
inline void hear(Int year, Int month, Int day, Int kind, Int slot, const Bytes& words = {})
{
    ByteWriter w;
    w.u16(year);
    w.u8(month);
    w.u8(day);
    w.u8(kind);
    w.u8(slot);
    w.raw(words);
    PacketHeader packet;
    packet.type = kPacketNews;
    packet.data = w.bytes;
    packet.length = static_cast<Int>(packet.data.size()) + kPacketHeaderLength;
    NewsFilter(packet);
}

// The next day's storm and a word from this wagon, a few times over, the log's timer running after every
// fourth: a log near full is trimmed.
template <typename Drain>
void hearNews(Drain drain)
{
    for (Int i = 0; i < 12; ++i) {
        const GameState& s = *gState;
        if (i % 2 == 0) hear(s.year, s.month, s.day + 1, 0, 0);
        else hear(s.year, s.month, s.day + 1, kNewsChat, gMySlot, pstr("Fording at dawn"));
        if (i % 4 == 3) drain();
    }
}

// The reader's clicks in the log's scroll bar: up a page twice, a line up, a page and a line down.
inline void scrollAbout()
{
    for (Int part : {inPageUp, inPageUp, inUpButton, inPageDown, inDownButton}) {
        Msg m{kMsgClick, part << 16 | part, 0, {}};
        LogScrollAction(gLogView, m);
    }
}

} // namespace logfuzz
