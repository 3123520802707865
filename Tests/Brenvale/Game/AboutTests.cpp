// The about box over the game's resource file: its version and system texts, its keys, and a scripted run
// that switches the pane with quick clicks.
#include "Game/About.h"
#include "ProcessState.h"

#include "CoreFixture.h"

#include "Game/Init.h"

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/OSUtils.h"

#include <functional>
#include <map>

namespace {

using core_test::CoreTest;
using core_test::kTick;
using core_test::str;

// Gives each test the same starting facts: machine 3, processor 1, system 7.0.1 and AppleTalk
// version 0. A test that needs other facts overwrites the globals itself, and the next test's
// set-up puts them back.
class AboutTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Recorded before a test opens files of its own, so the file remembered as the game's
        // cannot be one of those.
        RecordAppResFile();
        gMachine = 3;
        gProcessor = 1;
        // The high byte is the major version and each half of the low byte is one further digit,
        // so 0x0701 reads as 7.0.1 and 0x0710 as 7.1, the zero third part being dropped.
        gSystemVersion = 0x0701;
        gATalkVersion = 0;
    }
};

TEST_F(AboutTest, VersionComesFromTheGameFileWhateverFileIsCurrent)
{
    // A decoy version resource with the same type and number, whose short text is "9.9". The newly
    // opened file is the current one, so a lookup that began there would give "9.9" instead of
    // "1.0d".
    openTestResources({{"vers", 1, hex("0100 8000 0000 03 392E39 00")}});
    const Int current = CurResFile();
    Bytes version;
    GetVersion(version);
    EXPECT_EQ(str(version), "1.0d");
    // Reading the version may switch files on the way but has to leave the caller's current file
    // as it was.
    EXPECT_EQ(CurResFile(), current);
}

TEST_F(AboutTest, SystemInfoShowsTheMachineFacts)
{
    struct Case {
        const char* name;
        Int machine, processor, system, appleTalk;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"the toolbox's answers", 3, 1, 0x0701, 0, {"Brenvale host", "68000", "7.0.1", "0", "1,000K", "4,096K", "4,096K"}},
        {"no third part", 3, 2, 0x0710, 57, {"Brenvale host", "68010", "7.1", "57", "1,000K", "4,096K", "4,096K"}},
        // An empty entry and one past the list fall back to entry 1 and the number.
        {"unnamed", 1, 9, 0x0602, 1, {"Machine 1", "Processor 9", "6.0.2", "1", "1,000K", "4,096K", "4,096K"}},
        {"past the list", 12, 5, 0x0755, 0, {"Machine 12", "68040", "7.5.5", "0", "1,000K", "4,096K", "4,096K"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMachine = c.machine;
        gProcessor = c.processor;
        gSystemVersion = c.system;
        gATalkVersion = c.appleTalk;
        // Lines count from 1 and the expected values from 0, hence the index line - 1.
        for (Int line = 1; line <= 7; ++line) {
            Bytes value;
            SystemInfoValue(line, value);
            EXPECT_EQ(str(value), c.values[static_cast<std::size_t>(line - 1)]) << "line " << line;
        }
    }
}

TEST_F(AboutTest, StartUpFactsOfTheToolboxNameAMachineAndProcessor)
{
    CheckMachine();
    Bytes machine, processor, system;
    SystemInfoValue(1, machine);
    SystemInfoValue(2, processor);
    SystemInfoValue(3, system);
    EXPECT_EQ(str(machine), "Brenvale host");
    EXPECT_EQ(str(processor), "68000");
    EXPECT_EQ(str(system), "7.0.1");
}

TEST_F(AboutTest, OnlyReturnAndEnterCloseTheBox)
{
    openWindow();
    DialogPtr dialog = GetNewDialog(kAboutDialog, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    struct Case {
        Int character;
        Int modifiers;
        bool closes;
    };
    // Character 13 is Return and 3 is Enter. Escape and Command-period, the usual ways to cancel a
    // dialog, must leave this box open just as a plain letter does.
    const Case cases[] = {{13, 0, true}, {3, 0, true}, {27, 0, false}, {'.', cmdKey, false}, {'a', 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        EventRecord e;
        e.what = keyDown;
        e.message = c.character;
        e.modifiers = c.modifiers;
        // Cleared for each key, so a 1 afterwards can only have come from the filter: it reports
        // item 1 when it closes the box and leaves the item alone when it does not.
        Int item = 0;
        EXPECT_EQ(AboutFilter(dialog, e, item), c.closes);
        EXPECT_EQ(item, c.closes ? 1 : 0);
    }
    // A mouse click is not the filter's business. It returns false, with the item untouched, so
    // that the dialog can handle the click itself.
    EventRecord mouse;
    mouse.what = mouseDown;
    Int item = 0;
    EXPECT_FALSE(AboutFilter(dialog, mouse, item));
    DisposDialog(dialog);
}

// Runs the box, doing each scripted action at its tick (counted from the box's first wait) and noting the
// pane's title just before it.
class AboutRun : public AboutTest {
protected:
    // Keyed by tick, and the map's ascending order matters: run() stops at the first entry that is
    // not yet due.
    std::map<Int, std::function<void(Input&)>> script;
    std::vector<std::string> titles;

    // Reads the title from item 8 of the front dialog. When the front window is not a dialog it
    // gives "(none)", so a box that closed too early shows up as a wrong title rather than a
    // crash.
    static std::string paneTitle()
    {
        DialogPtr d = asDialog(FrontWindow());
        if (!d) return "(none)";
        Int kind = 0;
        DItemHandle handle;
        Rect r{};
        GetDItem(d, 8, kind, handle, r);
        Bytes text;
        GetIText(handle, text);
        return str(text);
    }
    // Queues a press and a release at a point 5 pixels inside item 9 of the front dialog. Both
    // carry the present tick, so the time between two clicks is the distance between their script
    // entries.
    static void clickSwitch(Input& in)
    {
        DialogPtr d = asDialog(FrontWindow());
        Int kind = 0;
        DItemHandle handle;
        Rect r{};
        GetDItem(d, 9, kind, handle, r);
        Point p{r.top + 5, r.left + 5};
        GrafPtr saved;
        GetPort(saved);
        // LocalToGlobal converts through the current port, so the dialog's port has to be current
        // for the conversion. The earlier port is put back because this runs in the middle of the
        // box's own event loop.
        SetPort(d->port);
        LocalToGlobal(p);
        SetPort(saved);
        EventRecord down;
        down.what = mouseDown;
        down.where = p;
        down.when = TickCount();
        EventRecord up = down;
        up.what = mouseUp;
        in.enqueue(down);
        in.enqueue(up);
    }
    static void pressReturn(Input& in)
    {
        EventRecord key;
        key.what = keyDown;
        key.message = 13;
        key.when = TickCount();
        in.enqueue(key);
    }

    // Drives About(), which does not return until the box closes, by hooking the waiter that the
    // event loop calls when it has nothing to do. The script's actions run inside that call, and
    // time moves only there.
    void run()
    {
        Int start = -1;
        // Once the script is done, a dialog still waiting fails the test rather than spinning.
        auto unanswered = advancingWaiter(now);
        // The clock is advanced before the script is looked at, and the first wait fixes the
        // start. An entry at 10 therefore runs in the first wait that ends at least 10 ticks after
        // that one.
        Input::setWaiter([&, unanswered](std::uint64_t ns) {
            if (script.empty()) return unanswered(ns);
            now += ns;
            const Int tick = TickCount();
            if (start < 0) start = tick;
            // One long wait can make several entries due, so all of them run, in order. Erasing
            // returns the next entry, which keeps the iterator valid.
            for (auto it = script.begin(); it != script.end() && it->first <= tick - start;) {
                titles.push_back(paneTitle());
                it->second(Input::shared());
                it = script.erase(it);
            }
        });
        About();
        // The scripted waiter refers to locals of this function, so it must be replaced before
        // they go out of scope.
        Input::setWaiter(advancingWaiter(now));
    }
};

TEST_F(AboutRun, TwoQuickClicksSwitchThePaneAndReturnCloses)
{
    openWindow();
    // A switch, a third click too soon after it, two clicks 31 ticks apart, and a quick pair again.
    for (Int t : {10, 20, 30, 61, 70}) script[t] = clickSwitch;
    script[90] = pressReturn;
    run();
    // Titles are noted before each action. The clicks at 10 and 20 make a pair, so 30 sees the
    // machine pane. The click at 30 does not pair with the one at 20, and 61 comes 31 ticks after
    // 30, so the pane stays. 61 and 70 are 9 apart and switch it back, as Return at 90 sees.
    const std::vector<std::string> expected = {"Credits", "Credits", "About This Machine", "About This Machine",
                                               "About This Machine", "Credits"};
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(FrontWindow(), gWindow);
    EXPECT_TRUE(script.empty());
}

TEST_F(AboutRun, AQuitEndsTheBox)
{
    openWindow();
    // This is the only entry, so the script is empty afterwards and a box that ignored the quit
    // would reach the failing waiter.
    script[5] = [](Input& in) { in.quitRequested = true; };
    run();
    EXPECT_EQ(FrontWindow(), gWindow);
}

// The runs of rows with ink in columns [left, right) of the rows, as (first, last) pairs.
std::vector<std::pair<Int, Int>> inkBands(const std::vector<std::string>& rows, std::size_t left, std::size_t right)
{
    std::vector<std::pair<Int, Int>> bands;
    for (std::size_t v = 0; v < rows.size(); ++v) {
        if (rows[v].substr(left, right - left).find('#') == std::string::npos) continue;
        const Int row = static_cast<Int>(v);
        // A row directly below the last band extends it; otherwise a new band starts. Ink in rows
        // 3, 4, 5 and 9 gives (3, 5) and (9, 9).
        if (!bands.empty() && bands.back().second == row - 1) bands.back().second = row;
        else bands.push_back({row, row});
    }
    return bands;
}

TEST_F(AboutTest, CreditsAreOneColumnTwoColumnsOrAParagraph)
{
    openWindow();
    struct Case {
        Int entries;
        std::size_t leftBands, besideBands, middleBands;
    };
    // 5: centred lines, none at the left edge; 9: five on the left and four just beside them; 20: one
    // paragraph of two lines, the second ending before the middle.
    const Case cases[] = {{5, 0, 0, 5}, {9, 5, 4, 0}, {20, 2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // Every case needs its own credits list, so the files are reopened from nothing. The
        // test's file comes last, because the most recently opened file is searched first and its
        // list must hide the game's.
        ResourceManager::shared().resetForTesting();
        ResourceManager::shared().open(BV_BINARY_DIR "/Resources/System.rsrc");
        ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc");
        std::vector<std::string> lines(static_cast<std::size_t>(c.entries), "IIII");
        // A string list is a 16-bit count followed by that many Pascal strings.
        ByteWriter w;
        w.u16(c.entries);
        for (const std::string& l : lines) w.raw(pstr(l));
        openTestResources({{"STR#", 2003, w.bytes}});
        DialogPtr dialog = GetNewDialog(kAboutDialog, nullptr, nullptr);
        ASSERT_TRUE(dialog);
        ShowWindow(dialog);
        SetPort(dialog->port);
        DrawPane(dialog);
        Int kind = 0;
        DItemHandle handle;
        Rect pane{};
        GetDItem(dialog, 6, kind, handle, pane);
        const std::vector<std::string> rows = pixelRows(*dialog->port, pane);
        const std::size_t w2 = static_cast<std::size_t>(pane.width());
        // Each line of text makes one band, so the band counts are line counts: columns 0 to 11
        // show lines starting at the left edge, 16 to 59 what stands just beside them, and the 40
        // columns round the middle the centred lines.
        EXPECT_EQ(inkBands(rows, 0, 12).size(), c.leftBands);
        EXPECT_EQ(inkBands(rows, 16, 60).size(), c.besideBands);
        EXPECT_EQ(inkBands(rows, w2 / 2 - 20, w2 / 2 + 20).size(), c.middleBands);
        // Nothing leaks past the pane's right part in the column layouts.
        if (c.entries < 15) {
            EXPECT_TRUE(inkBands(rows, w2 / 2 + 20, w2).empty());
        }
        Bytes title;
        GetDItem(dialog, 8, kind, handle, pane);
        GetIText(handle, title);
        EXPECT_EQ(str(title), "Credits");
        // The dialog's port is still current and is about to go away, so the game window's port is
        // made current first.
        SetPort(gWindow);
        DisposDialog(dialog);
    }
}

TEST_F(AboutTest, AMissingDialogDoesNothing)
{
    openWindow();
    // With no resource file open the dialog's template cannot be found. About() must then return
    // without having changed the port or the front window.
    ResourceManager::shared().resetForTesting();
    const GrafPtr before = thePort;
    About();
    EXPECT_EQ(thePort, before);
    EXPECT_EQ(FrontWindow(), gWindow);
}

} // namespace
