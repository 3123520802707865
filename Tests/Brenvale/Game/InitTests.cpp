// The start-up steps: the resource-file lookup, the machine facts, the game window and its root, the menus,
// the news and log storage, the configuration file's name and the opening tune's limit.
#include "CoreFixture.h"

#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Sound_.h"

#include "MacToolbox/Menus.h"
#include "MacToolbox/Sound.h"

#include <fstream>

using namespace core_test;

namespace {

namespace fs = std::filesystem;

class InitTest : public CoreTest {};

// An output stream does not create missing directories, so the parents are made first; without
// them the open would fail silently and the lookup would find nothing.
void touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST_F(InitTest, ResourceFilesAreLookedUpInTheApplicationFolderFirst)
{
    const fs::path root = testFolder();
    const std::string app = (root / "app").string();
    const std::string module = (root / "module").string();
    touch(root / "module" / "Resources" / "System.rsrc");
    touch(root / "module" / "Brenvale.rsrc");
    touch(root / "module" / "Resources" / "Brenvale.rsrc");
    touch(root / "app" / "Both.rsrc");
    touch(root / "module" / "Both.rsrc");
    touch(root / "share" / "brenvale" / "Installed.rsrc");
    struct Case {
        std::string appFolder;
        const char* name;
        std::string path;
    };
    // The rows trace the order of the search. Both.rsrc exists in two folders and the application
    // folder wins, but an empty application folder is skipped. Brenvale.rsrc lies both beside the
    // module and in its Resources folder, and the nearer one wins. A name found nowhere still
    // yields the plain module path, not an empty string.
    const std::vector<Case> cases = {
        {app, "System.rsrc", module + "/Resources/System.rsrc"},
        {app, "Brenvale.rsrc", module + "/Brenvale.rsrc"},
        {app, "Both.rsrc", app + "/Both.rsrc"},
        {"", "Both.rsrc", module + "/Both.rsrc"},
        {app, "Missing.rsrc", module + "/Missing.rsrc"},
        {app, "Installed.rsrc", module + "/../share/brenvale/Installed.rsrc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + c.appFolder);
        EXPECT_EQ(resourcePathIn(c.appFolder, module, c.name), c.path);
    }
}

TEST_F(InitTest, TheToolboxMachineIsAccepted)
{
    CheckMachine();
    EXPECT_EQ(gMachine, 3);
    EXPECT_EQ(gProcessor, 1);
    EXPECT_EQ(gSystemVersion, 0x701);
    EXPECT_EQ(gATalkVersion, 0);
}

TEST_F(InitTest, TheGameWindowFillsTheScreenBelowTheMenuBar)
{
    // Opening the window changes the current port, so the old one is noted here to compare with
    // what gSavePort keeps.
    const GrafPtr before = thePort;
    PanelsInit();
    OpenGameWindow();
    ASSERT_TRUE(gWindow);
    EXPECT_EQ(gSavePort, before);
    // Rectangles run top, left, bottom, right. The window starts 20 pixels down, so the root view,
    // in the window's own coordinates, is 342 - 20 = 322 high.
    EXPECT_EQ(gWindow->contentRect(), (Rect{20, 0, 342, 512}));
    EXPECT_EQ(Screen::shared().viewport(), (Rect{20, 0, 342, 512}));
    EXPECT_TRUE(gWindow->visible());
    ASSERT_TRUE(gRootView);
    EXPECT_EQ(gRootView->r, (Rect{0, 0, 322, 512}));
    EXPECT_EQ(gRootView->style, gDefaultStyle);
    EXPECT_EQ(gRootView->type, -1);
    EXPECT_TRUE(gTE);
    EXPECT_EQ(gBorderImages->frames.size(), 4u);
    // The caret timer.
    EXPECT_EQ(TimerCount(), 1);
    EXPECT_EQ(gWindow->port->txFont, 6322);
    EXPECT_EQ(gWindow->port->txSize, 14);
    EXPECT_EQ(gWindow->port->txFace, 1);
}

TEST_F(InitTest, AMissingWindowOrMenuBarIsFatal)
{
    // With just the system file open, neither the window nor the menu bar resource can be found.
    ResourceManager::shared().resetForTesting();
    ResourceManager::shared().open(BV_BINARY_DIR "/Resources/System.rsrc");
    EXPECT_EXIT(OpenGameWindow(), ::testing::ExitedWithCode(1), "");
    EXPECT_FALSE(GetResource(os("WIND"), 1000));
    ExitHooks::setLastPublish(nullptr);
    // The hook is installed inside the EXPECT_EXIT statement, so it exists in the child process
    // alone and the parent's stays null. It prints the third parameter text, which the patterns
    // below match.
    auto tagAtExit = [] {
        ExitHooks::setLastPublish([] { std::fprintf(stderr, "tag[%s]\n", str(paramStrings[2]).c_str()); });
    };
    EXPECT_EXIT((tagAtExit(), OpenGameWindow()), ::testing::ExitedWithCode(1), "tag\\[GetNewWindow\\]");
    EXPECT_EXIT((tagAtExit(), MenusInit()), ::testing::ExitedWithCode(1), "tag\\[GetNewMBar\\]");
}

TEST_F(InitTest, TheMenuBarHoldsTheFiveMenus)
{
    MenusInit();
    for (Int id = 1000; id <= 1004; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(GetMHandle(id));
    }
    // A menu choice packs the menu's ID in the high word and the item number in the low word.
    EXPECT_EQ(MenuKey('q'), (1001 << 16) | 7);
}

TEST_F(InitTest, TheNewsQueuesAndTheLogBufferAreMadeAfresh)
{
    MessagesInit();
    ASSERT_TRUE(gNewsQueue && gNewsQueue2);
    EXPECT_EQ(gNewsQueue->buffer->count(), 1024);
    EXPECT_EQ(gNewsQueue2->buffer->count(), 256);
    EXPECT_EQ(gNewsTarget, gNewsQueue);
    EXPECT_EQ(gNewsQueue->end - gNewsQueue->start, 1024);
    EXPECT_EQ(gLogBuffer->count(), 10240);
    EXPECT_EQ(gLogInfo.base.block, gLogBuffer);
    EXPECT_EQ(gLogInfo.base.offset, 0);
}

TEST_F(InitTest, TheConfigurationFileIsNamedByTheGamesTexts)
{
    FindLaunchFiles();
    Bytes name;
    GetIndString(name, 3000, 5);
    // The first byte is the length, so a size above 1 means real text; two empty names would
    // otherwise compare equal.
    EXPECT_GT(name.size(), 1u);
    EXPECT_EQ(gConfigName, name);
    EXPECT_EQ(gConfigVRef, -1);
    EXPECT_EQ(gConfigDirID, 2);
}

TEST_F(InitTest, TheOpeningTuneIsCutAfterThreeSeconds)
{
    const Int start = TickCount();
    PlayOpeningTune();
    EXPECT_EQ(TickCount(), start);  // a silent start goes straight on

    SndNewChannel(gChannel, 0, 0, nullptr);
    // Marking the channel busy by hand makes the second call wait, where the first had nothing to
    // wait for.
    gChannel->userInfo = kSoundPlaying;
    gPlayingTune = true;
    PlayOpeningTune();
    // Ticks run at 60 a second, so three seconds are 180; the upper bound leaves a few ticks for
    // the polling.
    EXPECT_GE(TickCount() - start, 180);
    EXPECT_LT(TickCount() - start, 190);
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
    EXPECT_FALSE(gPlayingTune);
    EXPECT_EQ(gQueued, 0);
}

} // namespace
