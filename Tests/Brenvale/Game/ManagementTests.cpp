// The management area: the stored password form, the password dialogs with their masked fields, the
// legends dialog and the settings dialogs, run against a temporary configuration file.
#include "Game/Management.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Utils.h"

#include "TestSupport.h"

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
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
        Input::setWaiter([this](std::uint64_t ns) { now += ns; });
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
        gManagement = false;
        ConfigInit();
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

    // A click on an item of dialog id, which opens centred on the screen.
    static void clickItem(Int dialogID, Int item)
    {
        Handle dlog = GetResource(os("DLOG"), dialogID);
        ASSERT_TRUE(dlog);
        Rect bounds = dlog->rect(0);
        Rect r{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
        CenterRect(r);
        Handle ditl = GetResource(os("DITL"), dialogID);
        ASSERT_TRUE(ditl);
        // Items follow the count: 4 bytes of handle, the rectangle, the kind, the data's length and data.
        Int at = 2;
        for (Int i = 1; i < item; ++i) at += 14 + ((ditl->u8(at + 13) + 1) & ~Int{1});
        Rect box = ditl->rect(at + 4);
        Input::shared().setMouse(r.left + box.left + 3, r.top + box.top + 3, true);
        Input::shared().setMouse(r.left + box.left + 3, r.top + box.top + 3, false);
    }
};

TEST_F(ManagementTest, EmptyPasswordUnlocksAndTheMenuCommandLocks)
{
    key(kReturn);
    EnableManagement();
    EXPECT_TRUE(gManagement);
    DisableManagement();
    EXPECT_FALSE(gManagement);
}

TEST_F(ManagementTest, TypedPasswordIsMaskedAndComparedCaseBlind)
{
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
