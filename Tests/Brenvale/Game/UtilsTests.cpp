// The game utilities: random numbers and their draw order, number and money formatting, string editing,
// wagon names and lists, condition counts, and the dialog and alert helpers.
#include "Game/Utils.h"

#include "Game/Brenvale.h"
#include "Game/Main_.h"
#include "Game/Model.h"

#include "CoreFixture.h"
#include "FontFixtures.h"
#include "TestSupport.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Screen.h"
#include "MacToolbox/Windows.h"

#include <atomic>
#include <string>

namespace {

// Turns a Pascal string into a std::string for comparison. The dialog tests need core_test::text
// for their item data and so write it with its namespace.
std::string text(const Bytes& pascal) { return string(pascal); }

// ---------------------------------------------------------------------------------------------------
// Random numbers

TEST(RandomN, DrawsInOrderFromTheSharedSeed)
{
    qd.randSeed = 1;
    struct Case {
        Int n;
        Int result;
        Int seed;  // after the draw
    };
    // Random() from seed 1 answers 16807, 15089, -21287, 3114, -18558, -9528, -28968.
    const Case draws[] = {
        {100, 7, 16807},       {2, 1, 282475249},      {6, 5, 1622650073}, {1000, 114, 984943658},
        {2, 0, 1144108930},    {7, 1, 470211272},      {3, 0, 101027544},
    };
    for (const Case& c : draws) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(RandomN(c.n), c.result);
        EXPECT_EQ(qd.randSeed, c.seed);
    }
}

TEST(RandomN, ZeroLeavesTheSeedAndOneStillDraws)
{
    qd.randSeed = 1;
    // Zero returns without a draw, while one draws although its answer can only be 0. Changing
    // either would shift the sequence for later callers that share the seed.
    EXPECT_EQ(RandomN(0), 0);
    EXPECT_EQ(qd.randSeed, 1);
    EXPECT_EQ(RandomN(1), 0);
    EXPECT_EQ(qd.randSeed, 16807);
}

// ---------------------------------------------------------------------------------------------------
// Formatting

TEST(Formatting, NumbersGetACommaBeforeEveryThreeDigits)
{
    struct Case {
        Int value;
        const char* expected;
    };
    // Values are taken as signed 32-bit numbers: 4294967296 + 1500 leaves 1500, and 4294967295 has
    // all 32 bits set and reads as -1. The lowest value has no positive counterpart in 32 bits,
    // yet its digits must come out whole.
    const Case cases[] = {
        {0, "0"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {1234567, "1,234,567"},
        {2147483647, "2,147,483,647"},
        {4294967296, "0"},             // only the low 32 bits count
        {4294967296 + 1500, "1,500"},
        {-5, "-5"},
        {-123, "-123"},                // the sign is not grouped with the digits
        {-1234, "-1,234"},
        {-2147483648, "-2,147,483,648"},
        {4294967295, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Bytes out;
        NumToCommas(c.value, out);
        EXPECT_EQ(text(out), c.expected);
        // The first byte counts the characters behind it, so the vector is exactly one byte longer
        // than that count.
        EXPECT_EQ(out[0], out.size() - 1);
    }
}

TEST(Formatting, CentsShowDollarsAPointAndTwoDigits)
{
    struct Case {
        Int cents;
        const char* expected;
    };
    // The dollars are grouped like plain numbers and the cents padded to two digits. At -5 the
    // dollar part is 0, which has no sign of its own, so the minus has to be put there separately.
    const Case cases[] = {
        {0, "0.00"},      {5, "0.05"},          {99, "0.99"},       {100, "1.00"},
        {123456, "1,234.56"}, {100000, "1,000.00"}, {-5, "-0.05"},  {-123456, "-1,234.56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        Bytes out;
        CentsToString(c.cents, out);
        EXPECT_EQ(text(out), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------------
// Strings

TEST(Strings, ReplaceDeletesInsertsAndAppends)
{
    struct Case {
        const char* name;
        Bytes s;
        Int position;
        Int count;
        std::optional<Bytes> with;
        Bytes expected;
    };
    // Positions count characters from 0 and leave out the length byte: position 2 with count 2
    // takes "cd" out of "abcdef". A position equal to the length is still valid, one beyond it is
    // not.
    const Case cases[] = {
        {"replace in the middle", pstr("abcdef"), 2, 2, pstr("XYZ"), pstr("abXYZef")},
        {"delete without a replacement", pstr("abcdef"), 1, 3, std::nullopt, pstr("aef")},
        {"a count past the end stops there", pstr("abcd"), 3, 2, pstr("XY"), pstr("abcXY")},
        {"at the length appends", pstr("abcd"), 4, 0, pstr("!"), pstr("abcd!")},
        {"past the length changes nothing", pstr("abcd"), 5, 1, pstr("!"), pstr("abcd")},
        {"count 0 inserts", pstr("abcd"), 0, 0, pstr(">"), pstr(">abcd")},
        {"a length byte past the bytes is cut", hex("09 61 62 63"), 3, 0, pstr("d"), pstr("abcd")},
        {"empty into empty", Bytes{0}, 0, 0, pstr(""), Bytes{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // StrReplace() edits in place, so each case works on a copy of its input.
        Bytes s = c.s;
        StrReplace(s, c.position, c.count, c.with);
        EXPECT_EQ(s, c.expected);
    }
}

TEST(Strings, ReplaceCutsTheResultTo255Characters)
{
    Bytes s = pstr(std::string(250, 'a'));
    // 250 characters and 10 more make 260, and the last five are dropped. The insertion survives
    // whole, beginning at index 11 because the length byte takes index 0; the loss falls on the
    // tail of a's.
    StrReplace(s, 10, 0, pstr("0123456789"));
    ASSERT_EQ(s.size(), 256u);
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(s[11], '0');
    EXPECT_EQ(s[255], 'a');
}

TEST(Strings, PositionOfAPattern)
{
    struct Case {
        const char* pattern;
        const char* s;
        Int expected;
    };
    // Positions count from 0 and the first match wins, so "c" in "abcabc" is 2 and not 5. Case
    // matters, and an empty pattern is never found, not even in an empty string.
    const Case cases[] = {
        {"", "", -1},          {"", "abc", -1},      {"abcd", "abc", -1}, {"abc", "abc", 0},
        {"c", "abcabc", 2},    {"bca", "abcabc", 1}, {"B", "abc", -1},    {"ab", "xxab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.s);
        EXPECT_EQ(PStrPos(pstr(c.pattern), pstr(c.s)), c.expected);
    }
}

TEST(Strings, CopyKeepsTheLengthByteAndTheBytesThere)
{
    // The output starts with other bytes so that leftovers would show. A length of 3 takes three
    // of the five bytes; a length of 5 with two bytes behind it stays 5 and nothing is padded.
    // Empty input becomes a single zero length byte.
    Bytes out{7, 7};
    PStrCopy(hex("03 61 62 63 64 65"), out);
    EXPECT_EQ(out, hex("03 61 62 63"));
    PStrCopy(hex("05 61 62"), out);
    EXPECT_EQ(out, hex("05 61 62"));
    PStrCopy({}, out);
    EXPECT_EQ(out, Bytes{0});
}

// ---------------------------------------------------------------------------------------------------
// Wagons

class WagonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears resources left open by earlier tests, so that the title list below is the one
        // found.
        ResourceManager::shared().resetForTesting();
        ByteWriter titles;
        // A string list is a 16-bit count followed by its Pascal strings. Nine empty ones place
        // the title at number ten, so reading another entry would give no title.
        titles.u16(10);
        for (int i = 1; i <= 9; ++i) titles.u8(0);
        titles.raw(pstr("Capt. "));
        openTestResources({{"STR#", kCaptainTitleList, titles.bytes}});
        gState = std::make_shared<GameState>();
    }

    // Slots in train order: slot -> wagon index, names "W<slot>".
    static void train(std::initializer_list<std::pair<Int, Int>> slots, Int slotCount)
    {
        // The slot count is passed separately because a train may have gaps: slots says how far to
        // look, wagons how many of them are taken.
        gState->slots = slotCount;
        gState->wagons = static_cast<Int>(slots.size());
        for (auto [slot, wagon] : slots) {
            gState->order[static_cast<std::size_t>(slot)] = wagon;
            gState->names[static_cast<std::size_t>(slot)] = pstr("W" + std::to_string(slot));
            // No wagon has an offer until a test gives it one.
            gState->wagon[static_cast<std::size_t>(wagon)]->x5E = kNone;
        }
    }
};

TEST_F(WagonsTest, WagonNamePutsTheCaptainsTitleFirst)
{
    // Wagon indexes differ from the slots on purpose. The captain is stored as a slot, so captain
    // 1 means the wagon in slot 1, whose index is 4.
    train({{0, 3}, {1, 4}}, 2);
    gState->captain = 1;
    Bytes out;
    WagonName(out, 0);
    EXPECT_EQ(text(out), "W0");
    WagonName(out, 1);
    EXPECT_EQ(text(out), "Capt. W1");
    // The name entry is taken by the slot's low five bits.
    WagonName(out, 32);
    EXPECT_EQ(text(out), "W0");
}

TEST_F(WagonsTest, WagonNameWithoutTheTitleResourceIsTheNameAlone)
{
    // Removes the title list that SetUp opened.
    ResourceManager::shared().resetForTesting();
    train({{0, 0}}, 1);
    gState->captain = 0;
    Bytes out;
    WagonName(out, 0);
    EXPECT_EQ(text(out), "W0");
}

TEST_F(WagonsTest, ListWagonsFillsTheListAndMapInTrainOrder)
{
    // Slots 1 and 4 stay empty, so the map has to skip a gap: row 1 of the list stands for slot 2.
    train({{0, 5}, {2, 6}, {3, 7}}, 5);
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ListHandle list = LNew(Rect{0, 0, 60, 80}, Rect{0, 0, 0, 1}, Point{0, 0}, 0, port, false, false, false, false);
    std::vector<Int> map;
    EXPECT_EQ(ListWagons(list, 0, map), 3);
    // Room for 32 slots and the end mark; unused entries are -1.
    ASSERT_EQ(map.size(), 33u);
    EXPECT_EQ(std::vector<Int>(map.begin(), map.begin() + 5), (std::vector<Int>{0, 2, 3, -1, -1}));
    ASSERT_EQ(list->rows(), 3);
    // List cells hold the bare characters, without the length byte of the stored name.
    EXPECT_EQ(list->cells[0], Bytes({'W', '0'}));
    EXPECT_EQ(list->cells[2], Bytes({'W', '3'}));
    // The search begins above the first row, so finding row 0 shows that it is selected. The
    // second call asks about row 1 alone.
    Cell first{-1, 0};
    ASSERT_TRUE(LGetSelect(true, first, list));
    EXPECT_EQ(first.v, 0);
    Cell second{1, 0};
    EXPECT_FALSE(LGetSelect(false, second, list));
}

TEST_F(WagonsTest, ListWagonsLeavesOutWagonsWithoutAnOffer)
{
    train({{0, 5}, {1, 6}, {2, 7}}, 3);
    gState->wagon[6]->x5E = kItemMoney;
    // A map longer than needed keeps its size. The old nines would show if the end mark were not
    // written behind the last entry.
    std::vector<Int> map(40, 9);
    // Without a list the call still counts the wagons and fills the map.
    EXPECT_EQ(ListWagons(nullptr, kListTraders, map), 1);
    ASSERT_EQ(map.size(), 40u);
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], -1);
    // Nothing to list: no rows, and the map begins with its end mark.
    gState->wagon[6]->x5E = kNone;
    EXPECT_EQ(ListWagons(nullptr, kListTraders, map), 0);
    EXPECT_EQ(map[0], -1);
}

TEST_F(WagonsTest, ListWagonsCanLeaveOutThePlayersOwnPosition)
{
    train({{0, 5}, {1, 6}, {3, 7}, {4, 8}}, 6);
    gState->wagon[7]->x5E = kItemMoney;
    gState->wagon[8]->x5E = kSupplyFood;
    gMySlot = 1;
    struct Case {
        Int flags;
        std::vector<Int> map;
    };
    const Case cases[] = {
        {kListOthers, {0, 3, 4, -1}},
        {kListOthers | kListTraders, {3, 4, -1}},
        {kListTraders, {3, 4, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<Int> map;
        // Each expected map includes its end mark, which the returned count leaves out.
        EXPECT_EQ(ListWagons(nullptr, c.flags, map), static_cast<Int>(c.map.size()) - 1);
        EXPECT_EQ(std::vector<Int>(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(c.map.size())), c.map);
    }
    // The player now holds slot 4, the only one with an offer, so both flags together leave
    // nothing. The rows above could not show this, because the wagon in slot 1 has no offer in the
    // first place.
    gMySlot = 4;
    gState->wagon[7]->x5E = kNone;
    std::vector<Int> map;
    EXPECT_EQ(ListWagons(nullptr, kListOthers | kListTraders, map), 0);
    EXPECT_EQ(map[0], -1);
}

TEST_F(WagonsTest, ListWagonsStopsOnceEveryWagonIsCountedOrAtTheSlotCount)
{
    // The occupied slot past the train's wagon count is never reached.
    train({{0, 1}, {1, 2}}, 4);
    // Placed by hand without raising the wagon count: the scan ends after the two wagons it
    // expects and never gets to slot 3.
    gState->order[3] = 3;
    std::vector<Int> map;
    EXPECT_EQ(ListWagons(nullptr, 0, map), 2);
    // Slots past `slots` are never looked at.
    gState->wagons = 3;
    gState->slots = 2;
    EXPECT_EQ(ListWagons(nullptr, 0, map), 2);
    EXPECT_EQ(map[2], -1);
}

TEST_F(WagonsTest, CountAilmentsCountsEachMaskOncePerWagon)
{
    train({{0, 1}, {1, 2}, {3, 4}}, 4);
    gState->wagon[1]->flags = kWagonBrokenWheel;
    gState->wagon[1]->flags2 = kWagonRafting;
    gState->wagon[2]->flags = kWagonBrokenAxle | kWagonBrokenWheel;
    gState->wagon[4]->flags2 = kWagonRafting;
    gState->wagon[9]->flags = 0xFF;  // in no slot
    const GameState& s = *gState;
    struct Case {
        Int position, m1, m2, expected;
    };
    // Position -1 sums the whole train. In the first row wagon 1 counts twice, once for each mask,
    // and wagons 2 and 4 once each, making 4. In the second row wagon 2 has both bits of one mask
    // but counts once, making 2. Other positions are slots and not wagon indexes: 3 means wagon 4.
    const Case cases[] = {
        {-1, kWagonBrokenWheel, kWagonRafting, 4},
        {-1, kWagonBrokenWheel | kWagonBrokenAxle, 0, 2},
        {-1, 0, 0, 0},
        {0, kWagonBrokenWheel, kWagonRafting, 2},
        {1, kWagonBrokenWheel, kWagonRafting, 1},
        {2, 0xFF, 0xFF, 0},   // an empty slot
        {3, 0, kWagonRafting, 1},
        {4, 0xFF, 0xFF, 0},   // past the slot count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(CountAilments(s, c.position, c.m1, c.m2), c.expected);
    }
}

TEST_F(WagonsTest, ToTitleClearsTheJourneysBookkeeping)
{
    // The game keeps two states, and both have to lose their mode on the way to the title.
    gTrain = std::make_shared<GameState>();
    train({{0, 1}, {1, 2}}, 2);
    gTrain->mode = kModeJourney;
    gState->mode = kModeJourney | kModeMoving;
    gState->captain = 0;
    gState->leader = 1;
    // Wagon 31 is in no slot, so clearing only the wagons of the train would leave this 42 behind.
    gState->wagon[31]->node = 42;
    gPlaying = 2;
    ToTitle();
    EXPECT_EQ(gTrain->mode, 0);
    EXPECT_EQ(gState->mode, 0);
    EXPECT_EQ(gState->captain, kNone);
    EXPECT_EQ(gState->leader, kNone);
    for (std::size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(gState->order[i], kNone);
        EXPECT_EQ(gState->wagon[i]->node, kNone);
    }
    EXPECT_EQ(gPlaying, 0);
}

// ---------------------------------------------------------------------------------------------------
// Dialogs and alerts

void writeRect(ByteWriter& w, const Rect& r)
{
    // QuickDraw stores a rectangle as top, left, bottom, right, 16 bits each.
    for (Int v : {r.top, r.left, r.bottom, r.right}) w.u16(v);
}

using core_test::ItemSpec;
using core_test::ditl;

// Builds a DLOG resource in the Dialog Manager's order: bounds, window kind, the visible and
// close-box bytes each with a filler, a 32-bit reference value, the item list's ID and the title,
// here an empty Pascal string. GetNewDialog() reads by offset, so no field may be left out.
Bytes dlog(const Rect& bounds, bool visible, Int itemsID)
{
    ByteWriter w;
    writeRect(w, bounds);
    w.u16(dBoxProc);
    w.u8(visible ? 1 : 0);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u32(0);
    w.u16(itemsID);
    w.u8(0);
    return w.bytes;
}

class DialogUtilsTest : public core_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Without a game window, centring falls back to the screen; tests that need the window
        // create it themselves.
        gWindow = nullptr;
        thePort = testPort(Rect{0, 0, 8, 8});
    }
    void TearDown() override
    {
        // Let go before the base class tears down, so that no window outlives its test through
        // this global.
        gWindow = nullptr;
        CoreTest::TearDown();
    }

    static DialogPtr dialogWith(const std::vector<ItemSpec>& items, bool visible, const Rect& bounds = {60, 100, 200, 400})
    {
        // The dialog finds its items by ID, so the number inside the DLOG has to match the DITL's,
        // here 128 for both.
        openTestResources({{"DLOG", 128, dlog(bounds, visible, 128)}, {"DITL", 128, ditl(items)}});
        return GetNewDialog(128, nullptr, nullptr);
    }

    static void settle()
    {
        // An update begun and ended empties a window's update region. What a test finds there
        // later was invalidated after this call.
        for (const WindowPtr& w : WindowManager::shared().windows) {
            BeginUpdate(w);
            EndUpdate(w);
        }
    }

    // The dialog's update region in its local coordinates.
    static Region updateOf(const DialogPtr& d)
    {
        // The update region is kept in screen coordinates, while the tests give item rectangles
        // relative to the dialog.
        return d->updateRgn().offsetBy(-d->contentRect().left, -d->contentRect().top);
    }

    static void key(Int c) { Input::shared().key(static_cast<std::uint8_t>(c), 0, 0, true, false); }
};

TEST_F(DialogUtilsTest, CenterRectCentresOnTheGameWindow)
{
    gWindow = NewWindow(nullptr, Rect{20, 0, 342, 512}, pstr(""), true, plainDBoxProc, nullptr, false, 0);
    // The window is 322 high and 512 wide with its top at 20, so the top becomes 20 + (322 - 100)
    // / 2 = 131 and the left (512 - 200) / 2 = 156.
    Rect r{0, 0, 100, 200};
    CenterRect(r);
    EXPECT_EQ(r, (Rect{131, 156, 231, 356}));
    // Odd leftovers round toward zero.
    Rect odd{5, 5, 106, 206};
    CenterRect(odd);
    EXPECT_EQ(odd, (Rect{130, 155, 231, 356}));
}

TEST_F(DialogUtilsTest, CenterRectFallsBackToTheScreenBelowTheMenuBar)
{
    struct Case {
        const char* name;
        bool window;
        Rect r;
        Rect expected;
    };
    // The screen is 342 by 512. A height of 100 gives (342 - 100) / 2 = 121. A height of 330 would
    // start at 6, under the 20-pixel menu bar, so the area below the bar is used: 20 + (322 - 330)
    // / 2 = 16. What does not fit there either sticks out evenly on both sides, as the left edge
    // of -44 shows.
    const Case cases[] = {
        // Without a game window the whole screen is the frame.
        {"no window", false, {0, 0, 100, 200}, {121, 156, 221, 356}},
        // Centred on the full screen it would cover the menu bar.
        {"taller than the space below the menu bar", false, {0, 0, 330, 100}, {16, 206, 346, 306}},
        {"taller, on the window", true, {0, 0, 330, 100}, {16, 206, 346, 306}},
        {"wider than the screen", true, {0, 0, 50, 600}, {156, -44, 206, 556}},
        {"an empty rectangle never counts as outside", true, {0, 0, 0, 0}, {181, 256, 181, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gWindow = c.window ? NewWindow(nullptr, Rect{20, 0, 342, 512}, pstr(""), true, plainDBoxProc, nullptr, false, 0)
                           : nullptr;
        Rect r = c.r;
        CenterRect(r);
        EXPECT_EQ(r, c.expected);
    }
}

TEST_F(DialogUtilsTest, SetDefaultButtonFramesTheButtonAndInvalidatesOnlyOnChange)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {50, 60, 70, 120}, core_test::text("OK")}, {userItem, {0, 0, 0, 0}, {}}}, true);
    ASSERT_TRUE(d);
    settle();
    // Starts on the other item, so the check below proves that the call set it.
    d->aDefItem = 2;
    SetDefaultButton(d, 1, 2);
    EXPECT_EQ(d->aDefItem, 1);
    EXPECT_EQ(d->items[1].type, userItem | itemDisable);
    // The outline is the button's rectangle grown by 4 on each side. Its item is disabled so that
    // a click on the frame is not reported as a hit.
    EXPECT_EQ(d->items[1].rect, (Rect{46, 56, 74, 124}));
    EXPECT_TRUE(d->items[1].handle.userProc);
    EXPECT_EQ(updateOf(d), Region(Rect{46, 56, 74, 124}));
    settle();
    SetDefaultButton(d, 1, 2);
    EXPECT_TRUE(d->updateRgn().isEmpty()) << "the same outline again invalidates nothing";
    // A move invalidates the old outline's ring and the whole new outline.
    SetDItem(d, 1, ctrlItem + btnCtrl, d->items[0].handle, Rect{50, 160, 70, 220});
    SetDefaultButton(d, 1, 2);
    // The old button's own area is not part of the expected region; only the band the outline
    // covered has to be erased.
    Region ring = Region(Rect{46, 56, 74, 124}).subtracting(Region(Rect{50, 60, 70, 120}));
    EXPECT_EQ(updateOf(d), ring.unionWith(Region(Rect{46, 156, 74, 224})));
}

TEST_F(DialogUtilsTest, DefaultOutlineIsAThickRoundedFrame)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {50, 60, 70, 120}, core_test::text("OK")}, {userItem, {0, 0, 0, 0}, {}}}, true);
    SetDefaultButton(d, 1, 2);
    SetPort(d);
    // An uneven pen makes the restoring visible. A Point gives the vertical part first, so width 1
    // and height 2 read back as 2, 1.
    PenSize(1, 2);
    DrawDefaultOutline(d, 2);
    PenState pen;
    GetPenState(pen);
    EXPECT_EQ(pen.pnSize, (Point{2, 1})) << "the pen is put back";
    const BitMap& screen = Screen::shared().bits();
    // The outline's top left corner, converted because the pixels are read from the screen and not
    // from the dialog.
    Point at{46, 56};
    LocalToGlobal(at);
    // Three pixels thick along the middle of the top edge, clear inside and at the rounded corner.
    for (Int v = 0; v < 3; ++v) EXPECT_TRUE(screen.get(at.h + 30, at.v + v)) << v;
    EXPECT_FALSE(screen.get(at.h + 30, at.v + 3));
    EXPECT_FALSE(screen.get(at.h, at.v));
}

TEST_F(DialogUtilsTest, StdFilterReturnAndEnterPressTheDefaultItem)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {50, 60, 70, 120}, core_test::text("OK")}, {ctrlItem + btnCtrl, {80, 60, 100, 120}, core_test::text("No")}}, true);
    d->aDefItem = 2;
    ControlHandle no = d->items[1].handle.control();
    // The button shows pressed while the filter waits.
    Int held = -1;
    // The filter returns only after its wait, so the pressed look has to be caught from inside it.
    // The highest value seen is kept, and -1 means that no wait took place.
    GameThread::addHousekeeping([&] { held = std::max(held, no->contrlHilite); });
    struct Case {
        Int what, ch;
        bool handled;
    };
    // Return is 13 and Enter is 3. A repeated Return is refused, and so is a mouse event carrying
    // the same code, so the kind of event is tested as well as the character.
    const Case cases[] = {{keyDown, 13, true}, {keyDown, 3, true}, {autoKey, 13, false}, {keyDown, 'a', false},
                          {mouseDown, 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        EventRecord e{c.what, c.ch, 0, {}, 0};
        Int item = 0;
        Int before = TickCount();
        held = -1;
        EXPECT_EQ(StdFilter(d, e, item), c.handled);
        EXPECT_EQ(held, c.handled ? 1 : -1);
        EXPECT_EQ(item, c.handled ? 2 : 0);
        // A handled key holds the button down for 8 ticks; an event that is passed on costs no
        // time.
        EXPECT_EQ(TickCount() - before, c.handled ? 8 : 0);
        EXPECT_EQ(no->contrlHilite, 0);
    }
    // A default item that is no control still answers after the wait.
    d->aDefItem = 5;
    EventRecord e{keyDown, 13, 0, {}, 0};
    Int item = 0;
    EXPECT_TRUE(StdFilter(d, e, item));
    EXPECT_EQ(item, 5);
}

TEST_F(DialogUtilsTest, StdFilterTabMovesToTheNextEditFieldAndWraps)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, core_test::text("one")},
                              {ctrlItem + btnCtrl, {50, 60, 70, 120}, core_test::text("OK")},
                              {editText, {30, 10, 46, 100}, core_test::text("two")},
                              {statText, {80, 10, 96, 100}, core_test::text("x")}},
                             true);
    ASSERT_EQ(d->editField, 0);
    // The field is kept as an index from 0, so items 1 and 3 are 0 and 2. Tab skips the button and
    // the static text, then wraps. It also works on a repeated key, unlike Return.
    for (Int expected : {2, 0, 2}) {
        EventRecord e{autoKey, 9, 0, {}, 0};
        Int item = 7;
        EXPECT_TRUE(StdFilter(d, e, item));
        // Tab is handled inside the filter without choosing an item, so the caller's number stays
        // as it was.
        EXPECT_EQ(item, 7);
        EXPECT_EQ(d->editField, expected);
        EXPECT_EQ(d->textH->selStart, 0);
        EXPECT_EQ(d->textH->selEnd, 3);
    }
}

TEST_F(DialogUtilsTest, StdFilterTabWithOneFieldSelectsItAgainAndWithNoneIsIgnored)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {50, 60, 70, 120}, core_test::text("OK")}, {editText, {10, 10, 26, 100}, core_test::text("abc")}}, true);
    // Starts with an empty selection in the middle, so that the full selection from 0 to 3 must
    // come from Tab.
    TESetSelect(1, 1, d->textH);
    EventRecord e{keyDown, 9, 0, {}, 0};
    Int item = 0;
    EXPECT_TRUE(StdFilter(d, e, item));
    EXPECT_EQ(d->editField, 1);
    EXPECT_EQ(d->textH->selStart, 0);
    EXPECT_EQ(d->textH->selEnd, 3);
    // With -1 no field is active, and the key goes back to the caller unhandled.
    d->editField = -1;
    EXPECT_FALSE(StdFilter(d, e, item));
}

TEST_F(DialogUtilsTest, RadioGroupLeavesExactlyTheChosenButtonOn)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {120, 10, 136, 80}, core_test::text("OK")},
                              {ctrlItem + radCtrl, {10, 10, 26, 100}, core_test::text("A")},
                              {ctrlItem + radCtrl, {30, 10, 46, 100}, core_test::text("B")},
                              {ctrlItem + radCtrl, {50, 10, 66, 100}, core_test::text("C")},
                              {ctrlItem + radCtrl, {70, 10, 86, 100}, core_test::text("D")},
                              {ctrlItem + radCtrl, {90, 10, 106, 100}, core_test::text("E")}},
                             true);
    auto control = [&](Int item) { return d->items[static_cast<std::size_t>(item - 1)].handle.control(); };
    // All five start switched on. The group covers items 3 to 5, so 3 and 5 have to go off while 2
    // and 6, just outside it, stay on.
    for (Int i = 2; i <= 6; ++i) control(i)->contrlValue = 1;
    SetRadioGroup(d, 3, 5, 4);
    for (Int i = 2; i <= 6; ++i) EXPECT_EQ(control(i)->contrlValue, (i == 2 || i == 4 || i == 6) ? 1 : 0) << i;
    EXPECT_TRUE(RadioIsOn(d, 4));
    EXPECT_FALSE(RadioIsOn(d, 3));
    // A push button and an item number beyond the list both answer false and raise no error.
    EXPECT_FALSE(RadioIsOn(d, 1));
    EXPECT_FALSE(RadioIsOn(d, 99));
}

TEST_F(DialogUtilsTest, RadioIsOnOnlyForShownActiveButtonsInsideTheDialog)
{
    DialogPtr d = dialogWith({{ctrlItem + radCtrl, {10, 10, 26, 100}, core_test::text("A")}}, true);
    ControlHandle a = d->items[0].handle.control();
    a->contrlValue = 1;
    EXPECT_TRUE(RadioIsOn(d, 1));
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    // One condition is broken at a time and then restored, and the check after undo() shows that
    // nothing else had changed. The dialog is 300 wide, so a button whose left edge is at 300 lies
    // wholly outside it.
    const Case cases[] = {
        {"inactive", [&] { a->contrlHilite = 255; }, [&] { a->contrlHilite = 0; }},
        {"invisible", [&] { a->contrlVis = false; }, [&] { a->contrlVis = true; }},
        {"moved out", [&] { a->contrlRect = Rect{10, 300, 26, 390}; }, [&] { a->contrlRect = Rect{10, 10, 26, 100}; }},
        {"item hidden", [&] { d->items[0].hidden = true; }, [&] { d->items[0].hidden = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_FALSE(RadioIsOn(d, 1));
        c.undo();
        EXPECT_TRUE(RadioIsOn(d, 1));
    }
    // A button that does not count as on is turned on when chosen.
    a->contrlHilite = 255;
    SetRadioGroup(d, 1, 1, 1);
    EXPECT_EQ(a->contrlValue, 1);
}

TEST_F(DialogUtilsTest, DCenteredAlertRunsTheDialogCentredToItsFirstHit)
{
    gWindow = NewWindow(nullptr, Rect{20, 0, 342, 512}, pstr(""), true, plainDBoxProc, nullptr, false, 0);
    openTestResources({{"DLOG", 300, dlog(Rect{0, 0, 100, 200}, false, 300)},
          {"DITL", 300, ditl({{ctrlItem + btnCtrl, {60, 120, 80, 180}, core_test::text("OK")}, {userItem, {0, 0, 0, 0}, {}}})}});
    // The alert makes its own dialog the current port while it runs and has to put this one back.
    GrafPtr before = thePort;
    Rect shown{};
    Int outlineType = 0;
    // The Return key is read once the dialog is up; the filter-less ModalDialog presses the default button.
    Events::idleHooks().push_back([&] {
        if (WindowPtr front = FrontWindow(); front && front != gWindow && shown == Rect{}) {
            shown = front->contentRect();
            outlineType = asDialog(front)->items[1].type;
            key(13);
        }
    });
    EXPECT_EQ(DCenteredAlert(300), 1);
    // The same 100 by 200 size as in the CenterRect test, and the same place on the window.
    EXPECT_EQ(shown, (Rect{131, 156, 231, 356}));
    EXPECT_EQ(outlineType, userItem | itemDisable);
    EXPECT_EQ(thePort, before);
    EXPECT_EQ(FrontWindow(), gWindow) << "the dialog is gone";
}

TEST_F(DialogUtilsTest, SetAlertTextCentresTheCachedAlertAndSetsTheText)
{
    ByteWriter alert;
    writeRect(alert, Rect{0, 0, 140, 380});
    // The item list's ID and the stage word follow the 8 bytes of the rectangle, at offsets 8 and
    // 10. Centring may rewrite the rectangle but must leave these two as they are.
    alert.u16(2003);
    alert.u16(0x5555);
    openTestResources({{"ALRT", kGeneralAlert, alert.bytes}});
    // All four texts are filled first to show that setting the alert's text replaces the first and
    // leaves the second in place.
    ParamText(pstr("a"), pstr("b"), pstr("c"), pstr("d"));
    SetAlertText(pstr("Trail closed"));
    EXPECT_EQ(paramStrings[0], pstr("Trail closed"));
    EXPECT_EQ(paramStrings[1], pstr("b"));
    // This gets the resource already in memory, which is where the new position was written. With
    // no game window the screen is the frame: (342 - 140) / 2 = 101 and (512 - 380) / 2 = 66.
    Handle h = GetResource(os("ALRT"), kGeneralAlert);
    EXPECT_EQ(h->rect(0), (Rect{101, 66, 241, 446}));
    EXPECT_EQ(h->u16(8), 2003);
    EXPECT_EQ(h->u16(10), 0x5555);
}

} // namespace
