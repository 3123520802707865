// The game window over the game's resource files, on an injected tick clock, shared by the tests of the
// view tree, the main loop and the start-up.
#pragma once

#include "FontFixtures.h"
#include "ProcessState.h"
#include "TestSupport.h"

#include "Game/Main_.h"
#include "Game/Panels.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Screen.h"
#include "MacToolbox/Windows.h"

#include <atomic>
#include <mutex>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace core_test {

// A Return key press waiting in the input queue, to answer the next alert.
inline void pressReturn() { Input::shared().key(13, 0x24, 0, true, false); }
// Whether input is still queued (an alert that showed has used its answer).
inline bool keysLeft()
{
    std::lock_guard<std::mutex> held(Input::shared().lock);
    return !Input::shared().queue.empty();
}
// The texts a disk error needs; without them it ends the game.
inline bool diskErrorKnown(Int code)
{
    Bytes number, message;
    AppendNumber(code, number);
    return GetResource(os("ALRT"), 1001) && ErrorMessage(number, message);
}

constexpr std::uint64_t kTick = 16'666'667;

struct ItemSpec {
    Int type;
    Rect rect;
    Bytes data;
};

// A 'DITL' image of the items, with the count word given or counted.
inline Bytes ditl(const std::vector<ItemSpec>& items, std::optional<Int> countMinusOne = std::nullopt)
{
    ByteWriter w;
    w.u16(countMinusOne.value_or(static_cast<Int>(items.size()) - 1));
    for (const ItemSpec& it : items) {
        w.u32(0);
        for (Int v : {it.rect.top, it.rect.left, it.rect.bottom, it.rect.right}) w.u16(v);
        w.u8(it.type);
        w.u8(static_cast<Int>(it.data.size()));
        w.raw(it.data);
        if (it.data.size() & 1) w.u8(0);
    }
    return w.bytes;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string str(const Bytes& pascal) { return pascal.empty() ? "" : std::string(pascal.begin() + 1, pascal.end()); }

class CoreTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        Input::setWaiter(advancingWaiter(now));
        Input::shared().reset();
        GameThread::reset();
        Events::reset();
        WindowManager::shared().resetForTesting();
        ResourceManager::shared().resetForTesting();
        ControlManager::shared().resetForTesting();
        PanelsResetForTesting();
        ResourceManager::shared().open(BV_BINARY_DIR "/Resources/System.rsrc");
        ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc");
    }
    void TearDown() override
    {
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
    }

    void advance(Int ticks) { now += static_cast<std::uint64_t>(ticks) * kTick; }

    // The game window from 'WIND' 1000 with its root view, every pending event taken.
    void openWindow()
    {
        gWindow = GetNewWindow(1000, nullptr, nullptr);
        ASSERT_TRUE(gWindow);
        SetPort(gWindow);
        PanelsInit();
        RootOpen(gWindow, true);
        pump();
    }

    // Event passes until the queue has been empty for a few of them.
    static void pump(int passes = 4)
    {
        for (int idle = 0; idle < passes;) {
            EventRecord e;
            const bool got = WaitNextEvent(everyEvent, e, 0);
            RootEvent(e);
            idle = got ? 0 : idle + 1;
        }
    }

    // A click at a window point (the window's content lies at global v 20).
    // The player presses what the screen shows: the passes before the press draw what just opened.
    static void click(Int h, Int v, Int releaseH, Int releaseV)
    {
        pump();
        Input::shared().setMouse(h, v + 20, true);
        Input::shared().setMouse(releaseH, releaseV + 20, false);
        pump();
    }
    static void click(Int h, Int v) { click(h, v, h, v); }

    static bool updatePending(Point windowPoint)
    {
        return gWindow->updateRgn().contains(windowPoint.h, windowPoint.v + 20);
    }
    static void validateAll()
    {
        SetPort(gWindow);
        ValidRect(Rect{-100, -100, 1000, 1000});
    }
};

} // namespace core_test
