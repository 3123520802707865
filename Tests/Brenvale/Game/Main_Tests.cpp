// The main loop's key and menu handling, the window's activation, the error exits and their texts, the
// orderly quit and the travel screen's bookkeeping.
#include "CoreFixture.h"

#include "Game/Brenvale.h"
#include "Game/Init.h"

#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/OSUtils.h"

#include <cstdio>

using namespace core_test;

namespace {

// Builds the bytes of a STR# resource: a 16-bit count, then each entry as a length byte followed
// by its characters. An empty list gives just a count of zero.
Bytes strList(const std::vector<std::string>& entries)
{
    ByteWriter w;
    w.u16(static_cast<Int>(entries.size()));
    for (const std::string& e : entries) w.raw(pstr(e));
    return w.bytes;
}

// The texts the fatal alert was given, written out as the process ends.
void printParamTextsAtExit()
{
    // The texts go to stderr because an exit test matches its pattern against what the child
    // process wrote there.
    ExitHooks::setLastPublish([] {
        std::fprintf(stderr, "texts[%s|%s|%s|%s]\n", str(paramStrings[0]).c_str(), str(paramStrings[1]).c_str(),
                     str(paramStrings[2]).c_str(), str(paramStrings[3]).c_str());
    });
    // As under a script, the alerts are shown; they answer at once once the program is asked to quit.
    setenv("BV_SCRIPT", "-", 1);
    Input::shared().quitRequested = true;
}

std::vector<Int> sClicks;

// Stands in for a real panel: opening with its view data present makes it the owner of the Return
// and cancel keys, and clicks are only recorded, so a test can see which item a key press reached.
Int KeyPanel(View view, Msg& msg)
{
    if (msg.what == kMsgOpen && view->data.has_value()) {
        gKeyPanel = view;
        gReturnItem = 1;
        gCancelItem = 2;
    }
    // The low 16 bits of the parameter carry the item number; the rest is masked off before it is
    // compared.
    if (msg.what == kMsgClick) sClicks.push_back(msg.param & 0xFFFF);
    return PanelLayout(1, 3, 800);
}

class MainTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The list is a global that outlives each fixture, so clicks of an earlier test would
        // otherwise be counted here.
        sClicks.clear();
    }

    // Opens the game window with its menus and a panel of two push buttons owning the keys.
    void openKeyPanel()
    {
        openTestResources({{"DITL", 800, ditl({{4, {10, 10, 30, 70}, text("Cancel")}, {4, {10, 100, 30, 160}, text("OK")}})}});
        openWindow();
        MenusInit();
        OpenPanel(KeyPanel);
        pump();
    }

    // Queues one key press and gives the main loop four turns. Cases that expect no click get the
    // same turns, so an empty list there does not come from looking too early.
    static void key(Int ch, Int modifiers = 0, bool repeat = false)
    {
        Input::shared().key(static_cast<std::uint8_t>(ch), 0, modifiers, true, repeat);
        for (int i = 0; i < 4; ++i) DoEvent();
    }

    // Item 0 asks about the menu as a whole; items count from one, so item 6 is read from index 5.
    static bool enabled(Int menu, Int item)
    {
        const MenuHandle m = GetMHandle(menu);
        return item == 0 ? m->enabled : m->items[static_cast<std::size_t>(item - 1)].enabled;
    }
};

TEST_F(MainTest, AppendNumberWritesDecimalDigitsAfterTheText)
{
    struct Case {
        Int value;
        const char* before;
        const char* after;
    };
    // The values cover zero, a negative number, zeros inside the number, and 100000, which no
    // longer fits in 16 bits.
    const std::vector<Case> cases = {
        {0, "", "0"}, {7, "x", "x7"}, {-108, "", "-108"}, {-5000, "code ", "code -5000"}, {32767, "", "32767"},
        {10000, "", "10000"}, {100000, "", "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Bytes t = pstr(c.before);
        AppendNumber(c.value, t);
        EXPECT_EQ(str(t), c.after);
        // The length byte has to grow with the text: "x" with 7 appended holds three bytes, and
        // the first must be 2.
        EXPECT_EQ(t[0], t.size() - 1);
    }
}

TEST_F(MainTest, ErrorMessageMatchesTheCodeWithItsComma)
{
    // The longer code stands first on purpose: a search for "-34" that ignored the comma would
    // stop at "-341" and return "Long". Likewise "-3" begins all three entries but equals none, so
    // the message must stay as it was.
    openTestResources({{"STR#", 1000, strList({"-341,Long", "-34,Full", "-3x,Odd"})}});
    struct Case {
        const char* code;
        bool found;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"-34", true, "Full"}, {"-341", true, "Long"}, {"-3", false, "unchanged"}, {"-35", false, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Bytes message = pstr("unchanged");
        EXPECT_EQ(ErrorMessage(pstr(c.code), message), c.found);
        EXPECT_EQ(str(message), c.message);
    }
}

TEST_F(MainTest, FatalShowsTheTextOfTheCodeItsNumberTagAndVersion)
{
    openWindow();
    Bytes fatal, memory;
    GetIndString(fatal, 1001, 2);
    GetIndString(memory, 1001, 3);
    // More than the length byte must be present, since an empty text would leave the patterns
    // below with nothing to tell the two messages apart.
    ASSERT_GT(fatal.size(), 1u);
    // The statement runs in a child process, so the exit and the hook do not reach this one. Code
    // -108 selects string 3 of list 1001, while -43 below gets the general string 2.
    EXPECT_EXIT(
        {
            printParamTextsAtExit();
            Fatal(-108, "ModelInit2");
        },
        ::testing::ExitedWithCode(1), "texts\\[" + str(memory) + "\\|-108\\|ModelInit2\\|The Brenvale 1.0\\]");
    EXPECT_EXIT(
        {
            printParamTextsAtExit();
            Fatal(-43, pstr("PktInit5"));
        },
        ::testing::ExitedWithCode(1), "texts\\[" + str(fatal) + "\\|-43\\|PktInit5\\|");
}

TEST_F(MainTest, FatalWithoutItsAlertEndsWithTheFirstFailure)
{
    // With no resources loaded the message and the version come out empty, but the number and the
    // tag, which are passed in by the caller, must still be reported.
    ResourceManager::shared().resetForTesting();
    EXPECT_EXIT(
        {
            printParamTextsAtExit();
            Fatal(-5000, "GetNewWindow");
        },
        ::testing::ExitedWithCode(1), "texts\\[\\|-5000\\|GetNewWindow\\|\\]");
}

TEST_F(MainTest, ADiskErrorOfAnUnknownCodeIsFatal)
{
    openWindow();
    // The tag "DiskError" in the output shows that the fatal exit was reached through DiskError
    // itself.
    EXPECT_EXIT(
        {
            printParamTextsAtExit();
            DiskError(-9999, false);
        },
        ::testing::ExitedWithCode(1), "\\|-9999\\|DiskError\\|");
}

TEST_F(MainTest, AnOrdinaryDiskErrorShowsItsCentredAlertAndReturns)
{
    openWindow();
    DiskError(-43, false);
    Bytes message;
    ErrorMessage(pstr("-43"), message);
    Bytes sentence;
    GetIndString(sentence, 1000, 15);
    EXPECT_EQ(paramStrings[0], message);
    EXPECT_EQ(paramStrings[1], sentence);
    // The rectangle is read back from the loaded resource, so the centring has to be visible
    // there: a 360-wide alert on a 512-wide screen starts at 76.
    const Handle alert = GetResource(os("ALRT"), 1001);
    const Rect r = alert->rect(0);
    EXPECT_EQ(r.height(), 120);
    EXPECT_EQ(r.left, (512 - 360) / 2);
}

TEST_F(MainTest, ReturnAndCommandPeriodPressTheKeyPanelsButtonsOnce)
{
    openKeyPanel();
    struct Case {
        Int ch;
        Int modifiers;
        bool repeat;
        std::vector<Int> clicks;
    };
    // Push buttons count from the last loaded: Return's 1 is "OK" (item 2), cancel's 2 is "Cancel" (item 1).
    const std::vector<Case> cases = {
        {13, 0, false, {2}}, {3, 0, false, {2}},     {13, 0, true, {}},    {'.', cmdKey, false, {1}},
        {'.', cmdKey, true, {}}, {'x', 0, false, {}},
    };
    // Codes 13 and 3 are Return and Enter, and both press the same button. A held key sends
    // repeats, which must not press it again.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ch) + (c.repeat ? " repeated" : ""));
        sClicks.clear();
        key(c.ch, c.modifiers, c.repeat);
        EXPECT_EQ(sClicks, c.clicks);
    }
    // Without a cancel button Command-period goes to the menus, where it names nothing.
    gCancelItem = 0;
    sClicks.clear();
    key('.', cmdKey);
    EXPECT_TRUE(sClicks.empty());
    EXPECT_FALSE(gQuit);
}

TEST_F(MainTest, CommandQQuitsAndClosesEverything)
{
    openKeyPanel();
    key('q', cmdKey);
    EXPECT_TRUE(gQuit);
    EXPECT_FALSE(gRootView);
    EXPECT_FALSE(FrontWindow());
}

TEST_F(MainTest, TheHostMenusQuitChoiceQuits)
{
    openKeyPanel();
    Input::shared().menuChoice(1001, 7);
    // The loop stops as soon as the quit is seen, so no further event is handled after it.
    for (int i = 0; i < 4 && !gQuit; ++i) DoEvent();
    EXPECT_TRUE(gQuit);
}

TEST_F(MainTest, DeactivatingTwiceChangesTheMenusOnce)
{
    openKeyPanel();
    ActivateWindow(gWindow, false);
    EXPECT_TRUE(gInBackground);
    EXPECT_FALSE(enabled(1001, 6));
    EXPECT_FALSE(enabled(1001, 1));
    EXPECT_TRUE(enabled(1002, 1));
    EXPECT_FALSE(enabled(1003, 0));
    EXPECT_FALSE(enabled(1004, 0));
    // Menu 1003 is enabled by hand as a marker: the window is already in the background, so a
    // second deactivation must return without disabling it again.
    EnableItem(GetMHandle(1003), 0);
    ActivateWindow(gWindow, false);
    EXPECT_TRUE(enabled(1003, 0));

    // With a game in progress, activation restores item 6 of menu 1001 and menu 1004, while item 1
    // of menu 1001 stays disabled.
    gPlaying = 2;
    ActivateWindow(gWindow, true);
    EXPECT_FALSE(gInBackground);
    EXPECT_TRUE(enabled(1001, 6));
    EXPECT_FALSE(enabled(1001, 1));
    EXPECT_FALSE(enabled(1002, 1));
    EXPECT_TRUE(enabled(1004, 0));
}

TEST_F(MainTest, TheTravelScreenForgetsTheLastLandmarkOfAnEarlierJourney)
{
    gState = std::make_shared<GameState>();
    struct Case {
        Int landmark;
        Int shownBefore;
        Int shownAfter;
        Int arrivedAfter;
    };
    // Landmark 2 with 5 shown is a mismatch, so the shown landmark becomes -1 and the arrival -2.
    // With 5 and 5 both values are kept. Landmark -1 against a shown 0 also resets them.
    const std::vector<Case> cases = {{2, 5, -1, -2}, {5, 5, 5, 3}, {-1, 0, -1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landmark);
        gState->landmark = c.landmark;
        gShownLandmark = c.shownBefore;
        gArrivedAt = 3;
        // A nonzero Return item is set before each call, because the screen must clear it whether
        // or not the landmark matched.
        gReturnItem = 4;
        ShowTravelScreen();
        EXPECT_EQ(gShownLandmark, c.shownAfter);
        EXPECT_EQ(gArrivedAt, c.arrivedAfter);
        EXPECT_EQ(gReturnItem, 0);
    }
}

} // namespace
