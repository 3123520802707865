// The game menu: leafing through the introduction's pages and switching the sound with its check mark.
#include "Game/GameMenu.h"
#include "ProcessState.h"

#include "CoreFixture.h"

#include "Game/Commands.h"
#include "Game/Init.h"
#include "Game/Sound_.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Menus.h"

#include <functional>
#include <map>

namespace {

using core_test::CoreTest;

class GameMenuTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        gSoundOn = true;
        gQueued = 0;
    }
    void TearDown() override
    {
        gSoundOn = true;
        gQueued = 0;
        CoreTest::TearDown();
    }
};

// What the dialog showed when a step of the script came due.
struct Seen {
    Int page;
    Int previousHilite;
    Int nextHilite;
    Int defaultItem;
    friend bool operator==(const Seen&, const Seen&) = default;
};

class IntroductionRun : public GameMenuTest {
protected:
    std::map<Int, std::function<void(Input&)>> script;
    std::vector<Seen> seen;

    static DialogPtr front() { return asDialog(FrontWindow()); }
    static Int hilite(Int item)
    {
        Int kind = 0;
        DItemHandle handle;
        Rect r{};
        GetDItem(front(), item, kind, handle, r);
        return handle.control() ? handle.control()->contrlHilite : -1;
    }
    static void pressReturn(Input& in)
    {
        EventRecord key;
        key.what = keyDown;
        key.message = 13;
        key.when = TickCount();
        in.enqueue(key);
    }

    // Runs the introduction with the script's steps by tick; a quit ends a run that would not end itself.
    void run()
    {
        Int start = -1;
        Input::setWaiter([&](std::uint64_t ns) {
            now += ns;
            const Int tick = TickCount();
            if (start < 0) start = tick;
            for (auto it = script.begin(); it != script.end() && it->first <= tick - start;) {
                const DialogPtr d = front();
                if (d) seen.push_back({GetWRefCon(d), hilite(3), hilite(1), d->aDefItem});
                it->second(Input::shared());
                it = script.erase(it);
            }
            if (tick - start > 600) Input::shared().quitRequested = true;
        });
        Introduction();
        Input::setWaiter(advancingWaiter(now));
    }
};

TEST_F(IntroductionRun, ReturnLeafsOnToTheLastPageWhereItIsDone)
{
    openWindow();
    script[10] = pressReturn; // page 1: Return is Next
    script[20] = pressReturn; // page 2: Next again
    script[30] = pressReturn; // page 3: Next is inactive and Return is Done
    script[40] = [](Input&) {};
    run();
    const std::vector<Seen> expected = {{1, 255, 0, 1}, {2, 0, 0, 1}, {3, 0, 255, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(Input::shared().quitRequested.load()) << "Done ended the dialog";
    EXPECT_EQ(script.size(), 1u);
    EXPECT_EQ(FrontWindow(), gWindow);
}

TEST_F(GameMenuTest, TheSoundSwitchSilencesAndKeepsTheCheckMark)
{
    openWindow();
    MenusInit();
    const auto mark = [] { return GetMHandle(kGameMenu)->items[kSoundItem - 1].mark; };
    ASSERT_EQ(mark(), 18);
    gQueued = 3;
    DoMenu(kGameMenu << 16 | kSoundItem);
    EXPECT_FALSE(gSoundOn);
    EXPECT_EQ(mark(), 0);
    EXPECT_EQ(gQueued, 0) << "the waiting sounds are dropped";
    DoMenu(kGameMenu << 16 | kSoundItem);
    EXPECT_TRUE(gSoundOn);
    EXPECT_EQ(mark(), 18);
    EXPECT_EQ(gQueued, 0) << "switching on plays nothing by itself";
}

} // namespace
