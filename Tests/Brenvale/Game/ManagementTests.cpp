// The management area: the stored password form, the password dialogs with their masked fields, the
// legends dialog and the settings dialogs, run against a temporary configuration file.
#include "Game/Management.h"
#include "ProcessState.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Utils.h"

#include "TestSupport.h"

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Screen.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// MARK: The stored form

TEST(Password, StoredFormIsASaltedHashThatFitsTheField)
{
    Bytes stored = EncodePassword(pstr("Wagon7"));
    ASSERT_EQ(stored.size(), 11u);
    EXPECT_EQ(stored[0], 10);
    EXPECT_EQ(stored[1], 0x01);
    Bytes clear = pstrChars(pstr("Wagon7"));
    EXPECT_EQ(std::search(stored.begin(), stored.end(), clear.begin(), clear.end()), stored.end());
    // A fresh salt each time: the same password is stored differently, and both forms match it.
    Bytes again = EncodePassword(pstr("Wagon7"));
    EXPECT_TRUE(PasswordMatches(pstr("Wagon7"), stored));
    EXPECT_TRUE(PasswordMatches(pstr("wAGON7"), again));
    EXPECT_FALSE(PasswordMatches(pstr("Wagon8"), stored));
    EXPECT_FALSE(PasswordMatches(pstr(""), stored));
    EXPECT_EQ(EncodePassword(pstr("")), Bytes{0});
}

TEST(Password, HashIsPbkdf2OfTheCapitalisedPassword)
{
    Bytes stored = hex("0a 01 abcd 60b94c672eed69");
    EXPECT_TRUE(PasswordMatches(pstr("secret"), stored));
    EXPECT_TRUE(PasswordMatches(pstr("SeCrEt"), stored));
    EXPECT_FALSE(PasswordMatches(pstr("secret!"), stored));
}

TEST(Password, PasswordsInTheClearStillCompareCaseBlind)
{
    EXPECT_TRUE(PasswordMatches(pstr("trail"), pstr("TRAIL")));
    EXPECT_FALSE(PasswordMatches(pstr("trails"), pstr("TRAIL")));
    EXPECT_TRUE(PasswordMatches(pstr(""), Bytes{0}));
    EXPECT_TRUE(PasswordMatches(Bytes{0}, Bytes{}));
}

// MARK: The dialogs

constexpr Int kBackspace = 8;
constexpr Int kReturn = 13;

class ManagementTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};
    fs::path file;
    std::vector<Int> alerts;

    void SetUp() override
    {
        // The clock moves on a little at every look too, so waits end while events are still queued.
        TickClock::setSource([this] { return now += 1'000'000; });
        Input::setWaiter(advancingWaiter(now));
        Input::shared().reset();
        WindowManager::shared().resetForTesting();
        ResourceManager::shared().resetForTesting();
        HostFiles::shared().reset();
        fs::path folder = testFolder();
        HostFiles::shared().setDataFolder(folder);
        ASSERT_GE(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/System.rsrc"), 1);
        ASSERT_GE(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 1);
        ResetConfig();
        SetConfigAlertHook([this](Int n) { alerts.push_back(n); });
        GetIndString(gConfigName, kConfigStrings, kConfigNameString);
        file = folder / string(gConfigName);
        ConfigInit();
        // The setting dialogs run only in the unlocked area; the password tests lock it first.
        gManagement = true;
    }

    void TearDown() override
    {
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
        HostFiles::shared().reset();
    }

    Bytes readFile() const
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Bytes storedOptions() const
    {
        Bytes b = readFile();
        return Bytes(b.begin() + kConfigOptionsOffset, b.begin() + kConfigOptionsOffset + kOptionsSize);
    }
    Options fileOptions() const
    {
        Options o;
        o.load(storedOptions());
        return o;
    }

    // Stores options in the file as another copy of the game would, so the dialogs read them afresh.
    void storeOptions(const std::function<void(Options&)>& change)
    {
        OpenConfigForUpdate();
        CopyOptionsOut();
        change(*gOptions);
        WriteOptions();
        CloseConfig();
    }

    static void type(const std::string& text, Int modifiers = 0)
    {
        for (char c : text) Input::shared().key(static_cast<std::uint8_t>(c), 0, modifiers, true, false);
    }
    static void key(Int c, Int modifiers = 0) { Input::shared().key(static_cast<std::uint8_t>(c), 0, modifiers, true, false); }

    // A point inside an item of dialog id, which opens centred on the screen (global coordinates).
    static Point itemPoint(Int dialogID, Int item)
    {
        Handle dlog = GetResource(os("DLOG"), dialogID);
        Handle ditl = GetResource(os("DITL"), dialogID);
        EXPECT_TRUE(dlog && ditl);
        if (!dlog || !ditl) return Point{};
        Rect bounds = dlog->rect(0);
        Rect r{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
        CenterRect(r);
        // Items follow the count: 4 bytes of handle, the rectangle, the kind, the data's length and data.
        Int at = 2;
        for (Int i = 1; i < item; ++i) at += 14 + ((ditl->u8(at + 13) + 1) & ~Int{1});
        Rect box = ditl->rect(at + 4);
        return Point{r.top + box.top + 3, r.left + box.left + 3};
    }
    static void clickItem(Int dialogID, Int item)
    {
        Point p = itemPoint(dialogID, item);
        Input::shared().setMouse(p.h, p.v, true);
        Input::shared().setMouse(p.h, p.v, false);
    }
    // The same from inside a waiter, which runs with the input lock held.
    static void clickHeld(Point p, Int modifiers = 0)
    {
        Input& in = Input::shared();
        in.mouse = p;
        in.enqueue(EventRecord{mouseDown, 0, 0, p, modifiers});
        in.enqueue(EventRecord{mouseUp, 0, 0, p, modifiers | btnState});
    }
    static void keyHeld(Int c) { Input::shared().enqueue(EventRecord{keyDown, c, 0, Input::shared().mouse, 0}); }
};

TEST_F(ManagementTest, EmptyPasswordUnlocksAndTheMenuCommandLocks)
{
    DisableManagement();
    key(kReturn);
    EnableManagement();
    EXPECT_TRUE(gManagement);
    DisableManagement();
    EXPECT_FALSE(gManagement);
}

TEST_F(ManagementTest, TypedPasswordIsMaskedAndComparedCaseBlind)
{
    DisableManagement();
    storeOptions([](Options& o) { o.password = EncodePassword(pstr("Trail")); });
    // Space, Escape and Delete are swallowed; Backspace takes back the last character.
    type("tR ");
    key(27);
    key(127);
    type("AX");
    key(kBackspace);
    type("iL");
    key(kReturn);
    EnableManagement();
    EXPECT_TRUE(gManagement);
}

TEST_F(ManagementTest, WrongPasswordWarnsAndKeepsTheAreaLocked)
{
    DisableManagement();
    storeOptions([](Options& o) { o.password = EncodePassword(pstr("Trail")); });
    type("wrong");
    key(kReturn);
    key(kReturn); // dismisses the note alert
    clickItem(2041, 2);
    EnableManagement();
    EXPECT_FALSE(gManagement);
    Bytes wrong;
    GetIndString(wrong, 3003, 1);
    EXPECT_EQ(paramStrings[0], wrong);
}

TEST_F(ManagementTest, PasswordFilterMasksTheFieldAndKeepsTheRealText)
{
    DialogPtr dialog = GetNewDialog(2041, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    SelIText(dialog, 5, 0, 0);
    InstallPasswordTE(dialog, 5);
    struct Case {
        Int c;
        bool swallowed;
        Int shown;
    };
    for (Case k : {Case{'p', false, 0xA5}, Case{' ', true, ' '}, Case{27, true, 27}, Case{200, true, 200},
                   Case{kBackspace, false, kBackspace}, Case{28, false, 28}}) {
        SCOPED_TRACE(k.c);
        EventRecord e;
        e.what = keyDown;
        e.message = 0x2300 | k.c;
        Int item = 7;
        EXPECT_EQ(PasswordFilter(dialog, e, item), k.swallowed);
        EXPECT_EQ(e.message & 0xFF, k.shown);
        EXPECT_EQ(e.message & 0xFF00, 0x2300);
        if (k.swallowed) {
            EXPECT_EQ(item, 0);
        }
    }
    DisposDialog(dialog);
}

TEST_F(ManagementTest, CommandChordsNeverTypeIntoTheHiddenPassword)
{
    DisableManagement();
    storeOptions([](Options& o) { o.password = EncodePassword(pstr("Trail")); });
    type("Tr");
    type("x", cmdKey);
    type("ail");
    key(kReturn);
    EnableManagement();
    EXPECT_TRUE(gManagement);
    // The same in the masked fields of the change dialog: the chord adds nothing to the new password.
    type("Trail");
    key(kReturn);
    type("Ne");
    type("v", cmdKey);
    type("w");
    clickItem(2044, 1);
    ChangePassword();
    EXPECT_TRUE(PasswordMatches(pstr("New"), fileOptions().password));
}

TEST_F(ManagementTest, AClearPasswordFromAnOlderFileIsStoredHashedAfterUnlocking)
{
    DisableManagement();
    storeOptions([](Options& o) {
        o.password = pstr("TRAIL");
        o.speed = 5;
    });
    type("trail");
    key(kReturn);
    EnableManagement();
    EXPECT_TRUE(gManagement);
    Options stored = fileOptions();
    EXPECT_EQ(stored.password.size(), 11u);
    EXPECT_EQ(stored.password[1], 0x01);
    EXPECT_TRUE(PasswordMatches(pstr("Trail"), stored.password));
    EXPECT_EQ(stored.speed, 5);
    const Bytes file = readFile();
    const std::string clear = "TRAIL";
    EXPECT_EQ(std::search(file.begin(), file.end(), clear.begin(), clear.end()), file.end());
}

TEST_F(ManagementTest, ChangePasswordStoresTheHashAndHintAndKeepsOtherChanges)
{
    storeOptions([](Options& o) { o.speed = 8; });
    gOptions->speed = 2; // our copy is behind the file
    // Old password empty; Return moves on to the new password, then to the hint.
    key(kReturn);
    type("FordRiver123"); // the eleventh and twelfth characters beep and are refused
    key(kReturn);
    type("the crossing");
    clickItem(2044, 1);
    ChangePassword();
    Options stored = fileOptions();
    EXPECT_TRUE(PasswordMatches(pstr("fordriver1"), stored.password));
    EXPECT_FALSE(PasswordMatches(pstr("fordriver12"), stored.password));
    EXPECT_EQ(string(stored.hint), "the crossing");
    EXPECT_EQ(stored.speed, 8);
    EXPECT_EQ(gOptions->password, stored.password);
}

TEST_F(ManagementTest, HintKeepsAtMostThreeLinesOfItsField)
{
    std::string words;
    for (int i = 0; i < 60; ++i) words += "wagon ";
    // More keys than the event queue holds: they are handed over a line at a time.
    std::vector<std::function<void()>> steps = {[] {
        keyHeld(kReturn);
        keyHeld('p');
        keyHeld('w');
        keyHeld(kReturn);
    }};
    for (std::size_t at = 0; at < words.size(); at += 60)
        steps.push_back([&words, at] {
            for (std::size_t i = at; i < std::min(words.size(), at + 60); ++i) keyHeld(words[i]);
        });
    const Point ok = itemPoint(2044, 1);
    steps.push_back([ok] { clickHeld(ok); });
    std::size_t next = 0;
    // Once the steps are done, a dialog still waiting fails the test rather than spinning.
    auto unanswered = advancingWaiter(now);
    Input::setWaiter([&, unanswered](std::uint64_t ns) {
        if (next == steps.size()) return unanswered(ns);
        now += ns;
        steps[next++]();
    });
    ChangePassword();
    EXPECT_EQ(next, steps.size());
    Bytes hint = fileOptions().hint;
    ASSERT_GT(hint[0], 20);
    EXPECT_LT(hint[0], words.size());
    // Laid out as the field lays it out, the kept hint fills three lines and a fourth would begin.
    DialogPtr dialog = GetNewDialog(2044, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    SetPort(dialog);
    const Rect field{118, 16, 166, 344}; // item 8
    TEHandle te = TENew(field, field);
    Bytes chars = pstrChars(hint);
    TESetText(chars, static_cast<Int>(chars.size()), te);
    EXPECT_EQ(te->nLines(), 3);
    chars.insert(chars.end(), {'w', 'a', 'g', 'o', 'n', ' ', 'w', 'a', 'g', 'o', 'n'});
    TESetText(chars, static_cast<Int>(chars.size()), te);
    EXPECT_GE(te->nLines(), 4);
    DisposDialog(dialog);
}

TEST_F(ManagementTest, ChangePasswordRefusesAWrongOldOrEmptyNewPassword)
{
    storeOptions([](Options& o) { o.password = EncodePassword(pstr("Trail")); });
    Bytes before = readFile();
    type("nope");
    key(kReturn);
    type("new");
    clickItem(2044, 1);
    key(kReturn); // the note alert
    clickItem(2044, 2);
    ChangePassword();
    EXPECT_EQ(readFile(), before);

    // The right old password with an empty new one: the stop alert, and still nothing written.
    type("trail");
    clickItem(2044, 1);
    key(kReturn);
    clickItem(2044, 2);
    ChangePassword();
    EXPECT_EQ(readFile(), before);
    Bytes empty;
    GetIndString(empty, 3003, 2);
    EXPECT_EQ(paramStrings[0], empty);
}

TEST_F(ManagementTest, LegendsDialogDeletesSelectedRowsOnDone)
{
    Bytes table = GetLegends(0);
    ASSERT_EQ(table[1], 10);
    key('a', cmdKey);
    clickItem(2042, 1);
    key(kReturn);
    LegendsDialog();
    setLegends(ReadLegends(0));
    EXPECT_EQ(gLegendCount, 0);
    EXPECT_EQ(gLegendMax, 10);
    Bytes b = readFile();
    // The train table is untouched.
    EXPECT_EQ(Bytes(b.begin() + kConfigLegendsOffset + kLegendsImageSize, b.end()), GetLegends(1));
}

// Clicks on the legends list need the mouse to stand where each click was when the list tracks it, so the
// clicks are handed over one at a time, each when the dialog has taken the ones before.
TEST_F(ManagementTest, LegendsDialogRemovesEveryChosenRowOnDoneOnly)
{
    OpenConfigForUpdate();
    setLegends(GetLegends(0));
    gLegendCount = 0;
    for (auto [name, points] : {std::pair{"Ada", 50}, {"Bea", 40}, {"Ada", 50}, {"Cal", 30}}) AddLegend(points, pstr(name));
    WriteLegends(0, legendBytes());
    CloseConfig();
    Bytes before = readFile();

    Handle dlog = GetResource(os("DLOG"), 2042);
    ASSERT_TRUE(dlog);
    Rect origin{0, 0, dlog->rect(0).bottom - dlog->rect(0).top, dlog->rect(0).right - dlog->rect(0).left};
    CenterRect(origin);
    GrafPort port(Screen::shared().bits());
    port.txSize = 12;
    FontInfo info = FontManager::shared().info(port);
    const Int row = info.ascent + info.descent + info.leading;
    auto rowPoint = [&](Int r) { return Point{origin.top + 35 + r * row + row / 2, origin.left + 100}; };
    const Point deleteButton = itemPoint(2042, 1);
    std::vector<std::function<void()>> steps = {
        // Equal points keep their order: the rows are Ada, Ada, Bea, Cal.
        [&] { clickHeld(rowPoint(2)); },
        [&] { clickHeld(rowPoint(0)); },         // a plain click leaves only its own row chosen
        [&] { clickHeld(rowPoint(1), cmdKey); }, // Command adds a row: both entries of one name and score
        [&] { clickHeld(deleteButton); },        // the rows leave the list; the file is not touched yet
        [&] { EXPECT_EQ(readFile(), before); },
        [&] { keyHeld(kReturn); },
    };
    std::size_t next = 0;
    // Once the steps are done, a dialog still waiting fails the test rather than spinning.
    auto unanswered = advancingWaiter(now);
    Input::setWaiter([&, unanswered](std::uint64_t ns) {
        if (next == steps.size()) return unanswered(ns);
        now += ns;
        steps[next++]();
    });
    LegendsDialog();
    EXPECT_EQ(next, steps.size());
    setLegends(ReadLegends(0));
    ASSERT_EQ(gLegendCount, 2);
    EXPECT_EQ(string(gLegends[0].name), "Bea");
    EXPECT_EQ(string(gLegends[1].name), "Cal");
}

TEST_F(ManagementTest, LegendsRestoreRebuildsTheDefaultTable)
{
    Bytes defaults = GetLegends(0);
    OpenConfigForUpdate();
    setLegends(GetLegends(0));
    RemoveLegend(0);
    RemoveLegend(3);
    WriteLegends(0, legendBytes());
    CloseConfig();
    clickItem(2042, 6);
    key(kReturn); // the alert's default item keeps the table
    clickItem(2042, 6);
    Handle alert = GetResource(os("ALRT"), 2045);
    ASSERT_TRUE(alert);
    Rect r = Rect{0, 0, alert->rect(0).bottom - alert->rect(0).top, alert->rect(0).right - alert->rect(0).left};
    CenterRect(r);
    Input::shared().setMouse(r.left + 160, r.top + 90, true); // "Restore", item 2
    Input::shared().setMouse(r.left + 160, r.top + 90, false);
    key(kReturn);
    LegendsDialog();
    EXPECT_EQ(ReadLegends(0), defaults);
}

TEST_F(ManagementTest, LegendCellsShowThePointsWithCommas)
{
    setLegends(ReadLegends(0));
    ASSERT_GT(gLegends[0].points, 999);
    DialogPtr dialog = GetNewDialog(2042, nullptr, nullptr);
    ASSERT_TRUE(dialog);
    SetPort(dialog);
    ListHandle list = LNew(Rect{0, 0, 100, 200}, Rect{0, 0, 0, 1}, Point{0, 0}, 0, dialog, true, false, false, false, DrawLegendCell);
    FillLegendList(list);
    EXPECT_EQ(list->rows(), gLegendCount);
    Bytes cell(64, 0);
    Int length = 64;
    LGetCell(cell, length, Cell{0, 0}, list);
    cell.resize(static_cast<std::size_t>(length));
    Bytes chars = pstrChars(gLegends[0].name);
    ASSERT_EQ(cell.size(), 4 + chars.size());
    EXPECT_EQ(ByteReader(cell).s32(), gLegends[0].points);
    EXPECT_EQ(Bytes(cell.begin() + 4, cell.end()), chars);
    LDispose(list);
    DisposDialog(dialog);
}

TEST_F(ManagementTest, TimeDialogStoresTheChosenSpeed)
{
    struct Case {
        Int stored;
        Int click;
        Int expected;
    };
    for (Case c : {Case{4, 3, 2}, Case{3, 0, 8}, Case{2, 4, 4}}) {
        SCOPED_TRACE(c.stored);
        storeOptions([&](Options& o) { o.speed = c.stored; o.huntTime = 3; });
        if (c.click) clickItem(2047, c.click);
        key(kReturn);
        TimeDialog();
        EXPECT_EQ(fileOptions().speed, c.expected);
        EXPECT_EQ(fileOptions().huntTime, 3);
    }
}

TEST_F(ManagementTest, HuntingTimePopUpChangesTheTimeOnlyForANewChoice)
{
    Handle dlog = GetResource(os("DLOG"), 2047);
    ASSERT_TRUE(dlog);
    Rect origin{0, 0, dlog->rect(0).bottom - dlog->rect(0).top, dlog->rect(0).right - dlog->rect(0).left};
    CenterRect(origin);
    GrafPort port(Screen::shared().bits());
    port.txSize = 12;
    FontInfo info = FontManager::shared().info(port);
    const Int itemHeight = info.ascent + info.descent + info.leading + 4;
    // Pressed in the pop-up box, released over hunting time `item` (or `outside` the menu); the current
    // time's item opens at the box.
    auto choose = [&](Int item, bool outside = false) {
        Input::shared().setMouse(origin.left + 190, origin.top + 140, true);
        Int v = origin.top + 130 + (item - 3) * itemHeight + itemHeight / 2;
        Input::shared().setMouse(outside ? origin.left + 2 : origin.left + 190, v, false);
    };
    struct Case {
        const char* what;
        Int item;
        bool outside;
        Int end; // the key that closes the dialog
        Int expected;
    };
    const Case cases[] = {
        {"a new time", 5, false, kReturn, 5},
        {"the same time", 3, false, kReturn, 3},
        {"outside the menu", 6, true, kReturn, 3},
        {"a new time, then Cancel", 1, false, '.', 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeOptions([](Options& o) { o.huntTime = 3; });
        choose(c.item, c.outside);
        key(c.end, c.end == '.' ? cmdKey : 0);
        TimeDialog();
        EXPECT_EQ(fileOptions().huntTime, c.expected);
    }
}

TEST_F(ManagementTest, SettingCommandsDoNothingWhileLocked)
{
    DisableManagement();
    Bytes before = readFile();
    // Every dialog would take these; none opens, so they stay queued.
    clickItem(2047, 3);
    key(kReturn);
    TimeDialog();
    NetworkDialog();
    LegendsDialog();
    ChangePassword();
    EXPECT_EQ(readFile(), before);
    EXPECT_TRUE(WindowManager::shared().windows.empty());
    std::lock_guard<std::mutex> held(Input::shared().lock);
    EXPECT_EQ(Input::shared().queue.size(), 3u);
}

TEST_F(ManagementTest, TimeDialogCancelWritesNothing)
{
    Bytes before = readFile();
    clickItem(2047, 5);
    key('.', cmdKey);
    TimeDialog();
    EXPECT_EQ(readFile(), before);
}

TEST_F(ManagementTest, NetworkDialogAsksBeforeModeOneAndWarnsForOthers)
{
    Bytes before = readFile();
    // The stored mode again: nothing written.
    key(kReturn);
    NetworkDialog();
    EXPECT_EQ(readFile(), before);

    // Mode 1: the confirmation's default answer is Cancel.
    clickItem(2043, 5);
    key(kReturn);
    key(kReturn);
    NetworkDialog();
    EXPECT_EQ(readFile(), before);

    clickItem(2043, 6);
    key(kReturn);
    alerts.clear();
    NetworkDialog();
    EXPECT_EQ(fileOptions().mode, 2);
    EXPECT_EQ(alerts, std::vector<Int>{kConfigModeMessage});
}

} // namespace
