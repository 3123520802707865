// The game window with its menu bar and a configuration file in a fresh data folder: what the title and
// set-up screens need to open.
#pragma once

#include "CoreFixture.h"

#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Setup.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/QuickDraw.h"

namespace core_test {

class ScreenTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        HostFiles::shared().reset();
        HostFiles::shared().setDataFolder(testFolder());
        ResetConfig();
        gConfigVRef = -1;
        gConfigDirID = 2;
        GetIndString(gConfigName, kConfigStrings, 5);
        ConfigInit();
        SetupResetForTesting();
        gPlaying = 0;
        gScreenDepth = 1;
        gInBackground = false;
        qd.randSeed = 1;
        MenusInit();
        openWindow();
    }
    void TearDown() override
    {
        // A journey begun here leaves the lobby's filter and state behind.
        RemoveFilter(kPacketLobby);
        SetupResetForTesting();
        gPlaying = 0;
        gScreenDepth = 1;
        ResetConfig();
        HostFiles::shared().reset();
        CoreTest::TearDown();
    }

    static bool menuEnabled(Int menu, Int item)
    {
        return GetMHandle(menu)->items[static_cast<std::size_t>(item - 1)].enabled;
    }
};

} // namespace core_test
