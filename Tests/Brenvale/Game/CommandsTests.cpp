// The menu commands: leaving and quitting with their confirmation, the refusals, buying at a fort, the Edit
// menu on a field, and the menus' states at start-up.
#include "Game/Commands.h"

#include "StoreFixture.h"

#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Status.h"
#include "Game/Travel.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/TextEdit.h"

#include <filesystem>


namespace {

using store_test::StoreFixture;

// Packs a menu command as the toolbox's menu selection does, with the menu's number in the high 16
// bits and the item's in the low 16.
constexpr Int choice(Int menu, Int item) { return menu << 16 | item; }

// Runs the commands against the store fixture's game, with the menus set up anew for each test, so
// no test sees items that an earlier one enabled or disabled.
class CommandsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        gQuit = false;
        MenusInit();
    }
    void TearDown() override
    {
        // The quit flag is global, and a test that ends by quitting would otherwise leave it set
        // for whatever runs next.
        gQuit = false;
        StoreFixture::TearDown();
    }

    // Goes through the shared input queue and the event loop, as a real key press would, so it
    // reaches whichever panel has the keys. The loop turns several times because other events may
    // be waiting ahead of the key.
    static void key(Int ch, Int modifiers = 0)
    {
        Input::shared().key(static_cast<std::uint8_t>(ch), 0, modifiers, true, false);
        for (int i = 0; i < 4; ++i) DoEvent();
    }
    // Menu items count from 1 and the vector from 0, hence the step down. An item of 0 would wrap
    // round to an index far outside it.
    static bool enabled(Int menu, Int item)
    {
        const MenuHandle m = GetMHandle(menu);
        return m->items[static_cast<std::size_t>(item - 1)].enabled;
    }
    // Takes the waiting packets and keeps the contents of the system ones. The others are dropped,
    // so a test that wants both kinds must call takePackets itself.
    static std::vector<Bytes> systemMessages()
    {
        std::vector<Bytes> out;
        for (auto& p : takePackets())
            if (p.first == kPacketSystem) out.push_back(p.second);
        return out;
    }
};

TEST_F(CommandsTest, TheMenusStartWithTheJourneyAndManagementCommandsOff)
{
    for (Int item : {kSaveItem, kExportItem, kExitItem}) EXPECT_FALSE(enabled(kFileMenu, item)) << item;
    for (Int item : {kOpenItem, kQuitItem}) EXPECT_TRUE(enabled(kFileMenu, item)) << item;
    for (Int item = 4; item <= 7; ++item) EXPECT_FALSE(enabled(kManagementMenu, item)) << item;
    for (Int item : {1, 2}) EXPECT_TRUE(enabled(kManagementMenu, item)) << item;
    // The index counts from 0, so this is the menu's second item.
    EXPECT_EQ(GetMHandle(kGameMenu)->items[1].mark, 18) << "the sound starts on";
}

TEST_F(CommandsTest, QuitAndLeaveAskFirstOnlyDuringAJourney)
{
    // A playing value of 2 is a journey under way, 1 is set-up and 0 the title. Only at 2 is there
    // something to lose, so only there does a panel ask.
    struct Case {
        Int playing;
        Int item;
        Boolean quits;
        ViewProc asks;
    };
    // The quitting cases come last: quitting closes the game window.
    const Case cases[] = {
        {2, kQuitItem, false, QuitPanel}, {0, kExitItem, false, nullptr}, {1, kExitItem, false, nullptr},
        {2, kExitItem, false, ExitPanel}, {1, kQuitItem, true, nullptr},  {0, kQuitItem, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing * 10 + c.item);
        gQuit = false;
        gPlaying = c.playing;
        DoMenu(choice(kFileMenu, c.item));
        pump();
        EXPECT_EQ(gQuit, c.quits);
        if (c.asks) {
            EXPECT_TRUE(FindPanel(c.asks));
            EXPECT_EQ(gPlaying, 2) << "nothing is left before the answer";
        } else if (!c.quits) {
            EXPECT_EQ(gPlaying, 0) << "straight back to the title";
        }
        if (!gQuit) {
            // Closes whichever question the case opened, so that the next case cannot find it and
            // pass by mistake.
            ClosePanel(ExitPanel);
            ClosePanel(QuitPanel);
        }
    }
}

TEST_F(CommandsTest, CommandPeriodAndEscapeNeverThrowTheJourneyAway)
{
    gPlaying = 2;
    // With the train moving, a save is refused, which the Return check below relies on.
    gState->mode = kModeJourney | kModeMoving;
    for (ViewProc confirmation : {ExitPanel, QuitPanel}) {
        // The command key stands for Command-period and no modifier for Escape; both must work as
        // the question's cancel.
        for (const Int modifiers : {Int{cmdKey}, Int{0}}) {
            SCOPED_TRACE(modifiers);
            DoMenu(choice(kFileMenu, confirmation == ExitPanel ? kExitItem : kQuitItem));
            pump();
            ASSERT_TRUE(FindPanel(confirmation));
            // As the close box asks: the flag stays up while the question does.
            Input::shared().quitRequested.store(true);
            key(modifiers != 0 ? '.' : 27, modifiers);
            EXPECT_FALSE(FindPanel(confirmation)) << "back to the journey";
            EXPECT_EQ(gPlaying, 2);
            EXPECT_FALSE(gQuit);
            EXPECT_TRUE(systemMessages().empty());
            // Back on the trail a quit is taken back, so the next dialog does not end at once; the leave
            // question never touches it.
            EXPECT_EQ(Input::shared().quitRequested.load(), confirmation == ExitPanel);
            // After the leave question the flag is still up, so it is lowered here before the next
            // pass.
            Input::shared().quitRequested.store(false);
        }
        // Return saves first, which the moving train refuses.
        DoMenu(choice(kFileMenu, confirmation == ExitPanel ? kExitItem : kQuitItem));
        pump();
        // Return picks the question's default, saving first. The refusal opens the time-out notice
        // instead, and the journey goes on.
        key(13);
        pump();
        EXPECT_TRUE(FindPanel(OnlyInTimeOutPanel));
        EXPECT_EQ(gPlaying, 2);
        ClosePanel(OnlyInTimeOutPanel);
    }
}

TEST_F(CommandsTest, LeavingWithoutSavingEndsAOneWagonJourneyOrTellsTheTrain)
{
    struct Case {
        // The number of wagons decides the result. A lone wagon ends its journey or quits at once,
        // while in a train of three the player stays in the journey, still at 2, and a message
        // goes out to the others.
        ViewProc confirmation;
        Int wagons;
        Boolean quits;
        Int playingAfter;
        Int message;  // the system message to the train; 0 none
    };
    // Quitting closes the game window, so it comes last.
    const Case cases[] = {
        {ExitPanel, 1, false, 0, 0},
        {ExitPanel, 3, false, 2, kMsgExitTrain},
        {QuitPanel, 3, false, 2, kMsgQuitTrain},
        {QuitPanel, 1, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wagons * 10 + (c.confirmation == QuitPanel));
        gQuit = false;
        gPlaying = 2;
        gState->mode = kModeJourney;
        gState->wagons = c.wagons;
        OpenPanel(c.confirmation);
        pump();
        // Drops whatever opening the panel may have sent, so the packets counted below come from
        // the click alone.
        takePackets();
        // Item 3 of either question is the button that leaves without saving. The click is handed
        // straight to the panel's own procedure.
        Msg leave{kMsgClick, 3, 0, {}};
        FindPanel(c.confirmation)->user(FindPanel(c.confirmation), leave);
        EXPECT_EQ(gQuit, c.quits);
        if (!c.quits) {
            EXPECT_EQ(gPlaying, c.playingAfter);
        }
        const std::vector<Bytes> messages = systemMessages();
        if (c.message == 0) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // The message is four bytes, the command first and then zeros.
            EXPECT_EQ(messages[0], Bytes({static_cast<std::uint8_t>(c.message), 0, 0, 0}));
        }
        ClosePanel(c.confirmation);
    }
}

TEST_F(CommandsTest, SaveFirstLeavesOnlyWhenTheSaveIsMade)
{
    // Without a screen the file question takes its answer from the scripted queue, and an empty
    // queue counts as a cancel.
    setenv("BV_HEADLESS", "1", 1);
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(testFolder());
    gPlaying = 2;
    gState->mode = kModeJourney;
    // The cancelled save has to come first: it leaves the journey running, while the answered one
    // ends it and sets gPlaying to 0.
    for (const Boolean answered : {false, true}) {
        SCOPED_TRACE(answered);
        if (answered) HostFiles::shared().queueScriptedFile("Trail");
        OpenPanel(ExitPanel);
        pump();
        Msg save{kMsgClick, 2, 0, {}};
        FindPanel(ExitPanel)->user(FindPanel(ExitPanel), save);
        EXPECT_EQ(gPlaying, answered ? 0 : 2) << "a cancelled save stays on the trail";
        ClosePanel(ExitPanel);
    }
    // The folder, the queue and the environment variable outlive the test, so they are put back
    // for the tests after it.
    HostFiles::shared().reset();
    unsetenv("BV_HEADLESS");
}

TEST_F(CommandsTest, SavingNeedsATimeOut)
{
    // The save question takes the queued answer only when saving goes ahead.
    setenv("BV_HEADLESS", "1", 1);
    const std::filesystem::path folder = testFolder();
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    gPlaying = 2;
    gState->mode = kModeJourney | kModeMoving;
    HostFiles::shared().queueScriptedFile("Trail");
    DoMenu(choice(kFileMenu, kSaveItem));
    pump();
    EXPECT_TRUE(FindPanel(OnlyInTimeOutPanel));
    EXPECT_TRUE(HostFiles::shared().scriptedAnswer()) << "nothing asked while the train moves";
    Msg ok{kMsgClick, 1, 0, {}};
    FindPanel(OnlyInTimeOutPanel)->user(FindPanel(OnlyInTimeOutPanel), ok);
    EXPECT_FALSE(FindPanel(OnlyInTimeOutPanel));

    // Clearing the moving flag is the only change to the state; the same command now goes through
    // and writes the file.
    gState->mode = kModeJourney;
    HostFiles::shared().queueScriptedFile("Trail");
    DoMenu(choice(kFileMenu, kSaveItem));
    pump();
    EXPECT_FALSE(FindPanel(OnlyInTimeOutPanel));
    EXPECT_FALSE(HostFiles::shared().scriptedAnswer()) << "the time-out's save asked for its name";
    EXPECT_TRUE(std::filesystem::exists(folder / "Trail"));
    HostFiles::shared().reset();
    unsetenv("BV_HEADLESS");
}

TEST_F(CommandsTest, BuySuppliesOpensTheStoreOnlyAtAFort)
{
    for (Int landmark = -1; landmark <= 16; ++landmark) {
        // Each landmark is tried standing at it and with 40 miles to go, because a fort ahead
        // sells nothing yet. Landmark 7 opens the store at 0 and the notice at 40.
        for (const Int toNext : {0, 40}) {
            SCOPED_TRACE(landmark * 100 + toNext);
            gState->landmark = landmark;
            gState->toNext = toNext;
            // Raised before every try, so that finding it down afterwards shows the store's
            // opening cleared it.
            gFormingShown = true;
            BuySupplies();
            pump();
            // Landmark -1, before the first one is reached, counts as a place with a store. It has
            // no name to look up, so the check of the names below starts at 0.
            const bool fort = toNext == 0 && (landmark == -1 || landmark == 2 || landmark == 4 || landmark == 7 ||
                                              landmark == 10 || landmark == 12 || landmark == 14);
            EXPECT_EQ(FindPanel(StorePanel) != nullptr, fort);
            EXPECT_EQ(FindPanel(OnlyFortsPanel) != nullptr, !fort);
            if (toNext == 0 && landmark >= 0) {
                // The player is told he stands at a fort exactly where a store opens.
                EXPECT_EQ(core_test::str(LandmarkName(landmark)).find("Fort") != std::string::npos, fort)
                    << core_test::str(LandmarkName(landmark));
            }
            if (fort) {
                EXPECT_FALSE(gFormingShown) << "a fort's store";
            }
            ClosePanel(StorePanel);
            ClosePanel(OnlyFortsPanel);
        }
    }
}

TEST_F(CommandsTest, QuitOrLeaveFromAFortStoreLeavesTheStoreFirst)
{
    struct Case {
        Int item;
        ViewProc question;
    };
    for (const Case& c : {Case{kQuitItem, QuitPanel}, Case{kExitItem, ExitPanel}}) {
        SCOPED_TRACE(c.item);
        gPlaying = 2;
        gState->landmark = 7;
        BuySupplies();
        pump();
        ASSERT_TRUE(FindPanel(StorePanel));
        // Marks the wagon as being in the store, the state in which leaving has to be reported.
        // The packets are then dropped so that only those of the menu command remain.
        wagon().flags |= kWagonInStore;
        takePackets();
        DoMenu(choice(kFileMenu, c.item));
        pump();
        EXPECT_FALSE(FindPanel(StorePanel));
        const auto packets = takePackets();
        ASSERT_FALSE(packets.empty());
        // The order matters here: the command packet about the store has to be the first one sent.
        EXPECT_EQ(packets[0].first, kPacketCommand);
        EXPECT_EQ(packets[0].second[0], 8) << "the leader hears the store was left";
        EXPECT_TRUE(FindPanel(c.question)) << "then the question asks as on the trail";
        // The question must also have taken over the keys, or Return and Escape would go to
        // another panel.
        EXPECT_EQ(gKeyPanel, FindPanel(c.question));
        // The trail's screen stands whole around the question.
        EXPECT_TRUE(FindPanel(StatusPanel));
        EXPECT_TRUE(FindPanel(LeftButtonsPanel));
        EXPECT_TRUE(FindPanel(RightButtonsPanel));
        ClosePanel(c.question);
        // Cleared by hand so that the second pass starts outside the store, like the first.
        wagon().flags &= ~kWagonInStore;
    }
}

TEST_F(CommandsTest, LeavingSetUpClosesTheStoreAndEveryNotice)
{
    // Each of these notices can stand in front of the store. Leaving has to close both, or a
    // notice would be left over on the title screen.
    for (ViewProc notice : {CantAffordPanel, NeedOxenFoodPanel, StoreHelpPanel, TooManyPanel}) {
        gPlaying = 1;
        gStartMoney = 80000;
        openStore(true);
        OpenPanel(notice);
        pump();
        ASSERT_TRUE(FindPanel(notice));
        DoMenu(choice(kFileMenu, kExitItem));
        pump();
        EXPECT_FALSE(FindPanel(notice));
        EXPECT_FALSE(FindPanel(StorePanel));
        EXPECT_EQ(gPlaying, 0);
        // Leaving set-up takes this machine out of the lobby, but the outfitting store tells the leader nothing.
        for (const auto& p : takePackets()) EXPECT_NE(p.first, kPacketCommand) << "the outfitting store tells the leader nothing";
    }
}

TEST_F(CommandsTest, TheEditMenuWorksOnTheFocusedField)
{
    gStartMoney = 80000;
    const View store = openStore(true);
    // Item 17 is the field that has the focus when the store opens, so the Edit commands below act
    // on it without a click.
    ASSERT_EQ(gFocus, GetItem(store, 17));
    // A paste with anything but digits is refused whole, not filtered: if "-9" had left its 9
    // behind, the field would end as 912 instead of 12.
    for (const char* scrap : {"-9", "x", "12"}) {
        TEScrap::bytes() = core_test::text(scrap);
        DoMenu(choice(kEditMenu, 5));
    }
    Bytes text;
    GetItemText(store, 17, text);
    EXPECT_EQ(core_test::str(text), "12") << "only the digits were pasted";
    // Item 6 clears the field, as the empty text read next shows.
    DoMenu(choice(kEditMenu, 6));
    GetItemText(store, 17, text);
    EXPECT_EQ(core_test::str(text), "");
}

TEST_F(CommandsTest, TheEditMenuIsEnabledOnlyWhileAFieldHasTheFocus)
{
    // Collects the four items from Cut to Clear, so that one comparison catches a single item out
    // of step with the rest.
    auto editEnabled = [] {
        std::vector<bool> out;
        for (Int item = kCutItem; item <= kClearItem; ++item) out.push_back(enabled(kEditMenu, item));
        return out;
    };
    pump();
    EXPECT_EQ(editEnabled(), std::vector<bool>(4, false)) << "no field, nothing to cut or paste";
    gStartMoney = 80000;
    const View store = openStore(true);
    ASSERT_TRUE(gFocus);
    // The items follow the focus only when events are handled, so each check comes after a pump.
    pump();
    EXPECT_EQ(editEnabled(), std::vector<bool>(4, true));
    ClosePanel(StorePanel);
    pump();
    EXPECT_EQ(editEnabled(), std::vector<bool>(4, false));
}

} // namespace
