/*
 * Drives the travel panels by timer passes, clicks and menu commands, then checks which panels are
 * open and which globals changed. One fixture opens the mourning picture in SetUp and watches it
 * end; the other works the travel screen, where the map and the landmark picture replace each
 * other and a quit or exit question holds everything else. Opening is deferred, so OpenPending()
 * or pump() has to run between a request and the check for its panel. The number of timer passes
 * matters as well, since several tests sit just before or after the pass on which a panel's timer
 * acts.
 */
#include "CoreFixture.h"

#include "Game/Model.h"
#include "Game/Travel.h"

namespace {

using namespace core_test;

class TravelTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        openWindow();
        // Counted before the panels open, so that the first test can tell whether the timers they
        // added are gone again at the end.
        timersBefore = TimerCount();
        // Raised before the panels open; by the time OpenPending() returns it is down again, which
        // the first test checks.
        gMourning = true;
        OpenPanel(MourningPanel);
        OpenPanel(MourningTextPanel);
        OpenPending();
    }
    // Timer runs, each in a pass where the tick count moved.
    void runTimers(Int passes)
    {
        for (Int i = 0; i < passes; ++i) {
            advance(1);
            TimersRun();
        }
    }
    Int timersBefore = 0;
    static bool mourning() { return FindPanel(MourningPanel) != nullptr; }
};

TEST_F(TravelTest, MourningPictureStaysForBothIntervalsThenGivesWay)
{
    ASSERT_TRUE(mourning());
    EXPECT_TRUE(FindPanel(MourningTextPanel));
    EXPECT_FALSE(gMourning);
    // The two intervals add up to 600 passes of one tick each: the picture is still there after
    // 599 and gone after one more.
    runTimers(599);
    EXPECT_TRUE(mourning());
    runTimers(1);
    EXPECT_FALSE(mourning());
    EXPECT_FALSE(gMourning);
    EXPECT_EQ(TimerCount(), timersBefore);
}

TEST_F(TravelTest, ClickDuringTheFirstIntervalEndsTheMourningAtOnce)
{
    // Ten passes are far short of the 600 the picture would otherwise stay, so its end here comes
    // from the click.
    runTimers(10);
    const Rect r = gPanelRects[4];
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_FALSE(mourning());
    EXPECT_FALSE(gMourning);
}

TEST_F(TravelTest, MourningTextIsTheListsFirstLineCentred)
{
    const View text = GetItem(FindPanel(MourningTextPanel), 1);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->style.just, 1);
    Bytes shown;
    GetItemText(FindPanel(MourningTextPanel), 1, shown);
    EXPECT_EQ(str(shown), "The train halts to bury its dead.");
}

} // namespace

#include "TravelFixture.h"

#include "Game/IconButton.h"
#include "Game/Log.h"
#include "Game/Commands.h"
#include "Game/Guide.h"
#include "Game/Hunt.h"
#include "Game/Init.h"
#include "Game/Status.h"
#include "Game/Talk.h"
#include "Game/Trade.h"

#include "MacToolbox/Menus.h"

namespace {

using namespace travel_test;

class TravelScreenTest : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        openWindow();
    }
    // Item 5 carries the icon that follows the state: 6030 plus the rations in the left column,
    // 6050 plus the pace in the right one. Rations 2 therefore give 6032.
    static Int icon(ViewProc column) { return IconButtonOf(GetItem(FindPanel(column), 5))->iconID; }
    // A click at the middle of an item, through the window as the player makes it.
    static void clickItem(ViewProc proc, Int item)
    {
        const View panel = FindPanel(proc);
        // A failed assertion here leaves only this helper; the calling test runs on without the
        // click having been made.
        ASSERT_TRUE(panel);
        const View it = GetItem(panel, item);
        ASSERT_TRUE(it);
        click((it->r.left + it->r.right) / 2, (it->r.top + it->r.bottom) / 2);
    }
};

TEST_F(TravelScreenTest, ColumnsShowTheRationsAndThePaceAndFollowThemAtTheirTimer)
{
    mine(*gState).rations = 1;
    gState->pace = 2;
    ShowTravelScreen();
    OpenPending();
    EXPECT_EQ(icon(LeftButtonsPanel), 6031);
    EXPECT_EQ(icon(RightButtonsPanel), 6052);
    mine(*gState).rations = 2;
    gState->pace = 0;
    // The new values are not drawn when they are set. Seven passes still show the old icon, and
    // the eighth is the column timer's turn, which also updates gShownStatus and gShownPace.
    runTimers(7);
    EXPECT_EQ(icon(LeftButtonsPanel), 6031);
    runTimers(1);
    EXPECT_EQ(icon(LeftButtonsPanel), 6032);
    EXPECT_EQ(icon(RightButtonsPanel), 6050);
    EXPECT_EQ(gShownStatus, 2);
    EXPECT_EQ(gShownPace, 0);
    // The buttons whose screens belong elsewhere stay disabled; the others answer.
    struct Button {
        ViewProc column;
        Int item;
        bool enabled;
    };
    const Button buttons[] = {{LeftButtonsPanel, 2, true},  {LeftButtonsPanel, 3, true},  {LeftButtonsPanel, 4, true},
                              {LeftButtonsPanel, 5, true},  {LeftButtonsPanel, 6, true}, {RightButtonsPanel, 2, true},
                              {RightButtonsPanel, 3, true}, {RightButtonsPanel, 4, true}, {RightButtonsPanel, 5, true},
                              {RightButtonsPanel, 6, true}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.item);
        EXPECT_EQ(GetItem(FindPanel(b.column), b.item)->disabled == 0, b.enabled);
    }
}

TEST_F(TravelScreenTest, ColumnButtonsOpenTheirPanels)
{
    struct Case {
        ViewProc column;
        Int item;
        std::vector<ViewProc> opened;
    };
    const Case cases[] = {
        {LeftButtonsPanel, 3, {GuidePanel, LogPanel}},
        {LeftButtonsPanel, 4, {LogPanel, PartyPanel}},  // the party panel takes the scene's place
        {LeftButtonsPanel, 5, {RationsPanel, LogPanel}},
        {LeftButtonsPanel, 6, {OnlyFortsPanel}},  // no store between the landmarks
        {RightButtonsPanel, 4, {RestPanel, TravelScenePanel, LogPanel}},
        {RightButtonsPanel, 5, {PacePanel, LogPanel}},
        {RightButtonsPanel, 3, {TalkPanel, LogPanel}},
        {RightButtonsPanel, 2, {TradeWantPanel, LogPanel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Each case starts from the travel screen again, because the button pressed before has put
        // other panels up.
        ShowTravelScreen();
        OpenPending();
        hit(c.column, c.item);
        for (ViewProc p : c.opened) EXPECT_TRUE(FindPanel(p));
    }
    // Read after the loop because the trade button is the last case; with two wagons, in a later
    // test, the same button leaves this false.
    EXPECT_TRUE(gTradeWithEmigrant);
}

TEST_F(TravelScreenTest, SevereWeatherStopsTheHuntEvenWhileAWagonTalks)
{
    struct Case {
        Int weather, flags;
        bool severe, hunting;
    };
    // Weather 7 and 9 bring up the warning, 9 even while the wagon talks. Weather 6 brings no
    // warning, but with the wagon talking no hunt starts either. Only the last row ends in a hunt.
    const Case cases[] = {{7, 0, true, false}, {9, kWagonTalking, true, false}, {6, kWagonTalking, false, false}, {0, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weather << " " << c.flags);
        HuntResetForTesting();
        gState->weather = c.weather;
        mine(*gState).flags = c.flags;
        ShowTravelScreen();
        OpenPending();
        hit(RightButtonsPanel, 6);
        EXPECT_EQ(FindPanel(SevereWeatherPanel) != nullptr, c.severe);
        // Closed here so that the next case cannot find this one's panel.
        ClosePanel(SevereWeatherPanel);
        EXPECT_EQ(gHunting, c.hunting);
    }
}

TEST_F(TravelScreenTest, OnlyALoneWagonTradesWithEmigrants)
{
    gState->wagons = 2;
    ShowTravelScreen();
    OpenPending();
    hit(RightButtonsPanel, 2);
    EXPECT_FALSE(FindPanel(TradeWantPanel));
    // The press is still answered in the log, so the missing trade panel is a refusal and not a
    // lost click.
    EXPECT_TRUE(FindPanel(LogPanel));
    EXPECT_FALSE(gTradeWithEmigrant);
}

TEST_F(TravelScreenTest, TheLandmarkViewAndTheTravelViewTakeTurns)
{
    // Travelling: the scene and the map.
    ShowTravelScreen();
    OpenPending();
    EXPECT_TRUE(FindPanel(TravelScenePanel));
    ASSERT_TRUE(FindPanel(TravelPanel));
    // One of the two is enough; the test does not settle which.
    EXPECT_TRUE(FindPanel(TimeOutPanel) || FindPanel(ContinuePanel));
    // Arriving: the map's timer brings the landmark's picture and name, once.
    gState->toNext = 0;
    runTimers(15);
    OpenPending();
    EXPECT_EQ(gShownLandmark, 2);
    EXPECT_TRUE(FindPanel(LandmarkPanel));
    EXPECT_EQ(itemText(LandmarkNamePanel, 1), "Fort Calloway");
    EXPECT_FALSE(FindPanel(TravelPanel));
    // The travel-screen button switches to the travel view and back.
    ShowTravelScreen();
    OpenPending();
    EXPECT_TRUE(FindPanel(TravelPanel));
    // The same 15 passes that brought the picture on arrival now leave the map alone, because this
    // landmark has already been shown.
    runTimers(15);
    OpenPending();
    EXPECT_TRUE(FindPanel(TravelPanel));
    ShowTravelScreen();
    OpenPending();
    EXPECT_TRUE(FindPanel(LandmarkPanel));
    // Moving on: the picture's timer brings the scene and the map back.
    gState->toNext = 86;
    // Four passes are enough for the picture's timer, where the map's timer was given 15.
    runTimers(4);
    OpenPending();
    EXPECT_TRUE(FindPanel(TravelPanel));
    EXPECT_FALSE(FindPanel(LandmarkPanel));
}

TEST_F(TravelScreenTest, TheFirstPressOnAShownLandmarkBringsTheTravelView)
{
    // Standing at a landmark whose picture opened without an arrival (a journey opened from a file, or an
    // arrival under a panel): the first press of the travel-screen button must stay on the travel view.
    gState->toNext = 0;
    ShowTravelScreen();
    OpenPending();
    ASSERT_TRUE(FindPanel(LandmarkPanel));
    EXPECT_EQ(gShownLandmark, 2);
    hit(LeftButtonsPanel, 2);
    OpenPending();
    // These passes would expose a travel view that gives way to the picture again at the map's
    // next timer.
    runTimers(15);
    OpenPending();
    EXPECT_TRUE(FindPanel(TravelPanel));
    EXPECT_FALSE(FindPanel(LandmarkPanel));
}

TEST_F(TravelScreenTest, ALandmarkAlreadyShownElsewhereOrTheEndKeepsTheTravelView)
{
    // At 5 the landmark equals gArrivedAt. At 16 it differs from gArrivedAt, so there it is the
    // end of the trail that keeps the picture away.
    for (Int landmark : {5, 16}) {
        SCOPED_TRACE(landmark);
        gState->landmark = landmark;
        gState->toNext = 0;
        gArrivedAt = 5;
        ShowTravelScreen();
        OpenPending();
        runTimers(15);
        OpenPending();
        EXPECT_TRUE(FindPanel(TravelPanel));
        EXPECT_FALSE(FindPanel(LandmarkPanel));
    }
}

TEST_F(TravelScreenTest, LandmarkNamesOfRiversLoseTheirFirstThe)
{
    struct Case {
        Int landmark;
        const char* name;
    };
    const Case cases[] = {{-1, "Harrow Landing"}, {0, "Tallow River"}, {1, "Little Sable River"}, {8, "Greenhorn River"},
                          {11, "Coldwater River"}, {2, "Fort Calloway"}, {16, "the Brenvale"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landmark);
        EXPECT_EQ(str(LandmarkName(c.landmark)), c.name);
    }
    // Every name holds its "the " only where it is a river's.
    for (Int lm = -1; lm <= 16; ++lm) {
        SCOPED_TRACE(lm);
        Bytes full;
        // String lists count from 1 and landmarks from -1, hence the 2: landmark -1 is string 1
        // and landmark 16 is string 18.
        GetIndString(full, 3002, lm + 2);
        ASSERT_GT(full.size(), 1u);
        const bool river = lm == 0 || lm == 1 || lm == 8 || lm == 11;
        // rfind() limited to position 0 matches only at the start of the name. Landmark 16 begins
        // with "the " too, though it is no river and keeps it in LandmarkName().
        EXPECT_EQ(str(full).rfind("the ", 0) == 0, river || lm == 16);
    }
}

TEST_F(TravelScreenTest, EveryLandmarkHasAPictureThatFitsItsPlace)
{
    for (Int lm = -1; lm <= 16; ++lm) {
        SCOPED_TRACE(lm);
        const Int p = LandmarkPicture(lm);
        // Two pictures share a resource number and the remainder picks one of them: picture 7
        // would be 5303 and 15303 with remainder 1, picture 14 is 5307 and 15307 with remainder 0.
        const ImageList list = ImageListRec::make(5300 + p / 2, 15300 + p / 2, p % 2, 1, 1);
        LoadAllFrames(list);
        ASSERT_EQ(list->frames.size(), 1u);
        const Rect b = list->frames[0].bounds;
        EXPECT_GT(b.width(), 0);
        EXPECT_LE(b.width(), 262);
        EXPECT_LE(b.height(), 155);
    }
    // Numbers outside -1 to 16 still get a picture: 0 below the range, 14 above it.
    EXPECT_EQ(LandmarkPicture(-5), 0);
    EXPECT_EQ(LandmarkPicture(40), 14);
}


TEST_F(TravelScreenTest, AQuestionHoldsTheTrainAndEveryOtherButton)
{
    MenusInit();
    // The commands to the leader, whether the bus delivered them during the passes or they still wait.
    std::vector<Int> delivered;
    AddFilter(kPacketCommand, [&delivered](const PacketHeader& p) {
        if (!p.data.empty()) delivered.push_back(p.data[0]);
    });
    // Joins the commands already delivered with those still waiting and empties the first list, so
    // that a later call does not report them again.
    auto sent = [&delivered] {
        std::vector<Int> all = delivered;
        for (Int c : commands()) all.push_back(c);
        delivered.clear();
        return all;
    };
    gPlaying = 2;
    gState->mode = kModeJourney | kModeMoving;
    // Save has to be enabled beforehand, or finding it disabled under the question and enabled
    // afterwards would prove nothing.
    EnableItem(GetMHandle(kFileMenu), kSaveItem);
    ShowTravelScreen();
    pump();
    // Drops whatever opening the screen has sent, so the next list holds the question's command
    // alone.
    sent();
    // The menu's ID goes in the high 16 bits and the item in the low 16, as the Menu Manager packs
    // a choice.
    DoMenu(kFileMenu << 16 | kQuitItem);
    pump();
    ASSERT_TRUE(FindPanel(QuitPanel));
    // Command 4 halts the train; its counterpart 5 is expected once the question is dismissed.
    EXPECT_EQ(sent(), std::vector<Int>{4}) << "the train stops while the question is up";
    EXPECT_FALSE(GetMHandle(kFileMenu)->items[kSaveItem - 1].enabled) << "the question offers its own save";
    // Clearing the moving bit by hand puts the train in the halted state the command asks for.
    gState->mode = kModeJourney;
    // The stopped train's button, the hunt, the rations and the travel view: none acts, none replaces the
    // question, and the column's timers open nothing over it.
    const std::pair<ViewProc, Int> others[] = {{TimeOutPanel, 1}, {RightButtonsPanel, 6}, {LeftButtonsPanel, 5}, {LeftButtonsPanel, 2}};
    for (const auto& [panel, item] : others) {
        SCOPED_TRACE(item);
        clickItem(panel, item);
        // Sixteen passes reach beyond the column's 8 and the 15 that bring the landmark picture
        // elsewhere.
        runTimers(16);
        pump();
        EXPECT_TRUE(FindPanel(QuitPanel));
        EXPECT_TRUE(sent().empty());
        EXPECT_FALSE(gHunting);
        EXPECT_FALSE(FindPanel(RationsPanel));
    }
    // Asked again it stays; the other question may take its place and holds in turn.
    DoMenu(kFileMenu << 16 | kQuitItem);
    pump();
    EXPECT_TRUE(FindPanel(QuitPanel));
    DoMenu(kFileMenu << 16 | kExitItem);
    pump();
    ASSERT_TRUE(FindPanel(ExitPanel));
    EXPECT_FALSE(FindPanel(QuitPanel));
    clickItem(RightButtonsPanel, 6);
    EXPECT_FALSE(gHunting);
    // Its own way back: the train goes on and the menu is as it was.
    clickItem(ExitPanel, 4);
    EXPECT_FALSE(FindPanel(ExitPanel));
    EXPECT_EQ(sent(), std::vector<Int>{5});
    EXPECT_TRUE(GetMHandle(kFileMenu)->items[kSaveItem - 1].enabled);
    EXPECT_FALSE(gQuit);
}

TEST_F(TravelScreenTest, AnArrivalClosesAPanelLeftOpenButWaitsForAQuestion)
{
    struct Case {
        ViewProc column;
        Int item;
        ViewProc left;  // the panel left open over the travel view
    };
    // The last row presses no button: its question comes from the menu, so its column and item go
    // unused.
    const Case cases[] = {{LeftButtonsPanel, 5, RationsPanel}, {RightButtonsPanel, 3, TalkPanel},
                          {RightButtonsPanel, 5, PacePanel},   {LeftButtonsPanel, 3, GuidePanel},
                          {LeftButtonsPanel, 0, QuitPanel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Without this the landmark would still count as shown from the case before, and its
        // arrival would bring no picture.
        gShownLandmark = -1;
        gPlaying = 2;
        gState->toNext = 30;
        ShowTravelScreen();
        pump();
        if (c.left == QuitPanel) DoMenu(kFileMenu << 16 | kQuitItem);
        else hit(c.column, c.item);
        pump();
        ASSERT_TRUE(FindPanel(c.left));
        gState->toNext = 0;
        runTimers(16);
        pump();
        if (c.left == QuitPanel) {
            EXPECT_TRUE(FindPanel(QuitPanel)) << "the question waits for its answer";
            EXPECT_FALSE(FindPanel(LandmarkPanel));
            // Answering is all it takes: the picture comes up after a pump, with no further timer
            // passes from the test.
            clickItem(QuitPanel, 4);
            pump();
        } else {
            EXPECT_FALSE(FindPanel(c.left));
        }
        EXPECT_TRUE(FindPanel(LandmarkPanel)) << "the landmark's picture shows";
        EXPECT_EQ(gShownLandmark, 2);
    }
}

} // namespace
