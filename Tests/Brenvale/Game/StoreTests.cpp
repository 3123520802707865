// The store: purchases in the outfitting store and at every fort, the notices that refuse them, what a
// fort purchase sends, and the quantity fields as outside input.
#include "Game/Store.h"

#include "StoreFixture.h"

#include "Game/Utils.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/TextEdit.h"

#include <string>

namespace {

using core_test::str;
using store_test::StoreFixture;

using Quantities = std::array<const char*, kSupplyCount>;

// Drives the store through its panel: the seven quantity fields are filled, item 15 is clicked,
// and the test then reads which notice opened, what the money and goods hold and which packets
// were queued. The outfitting form works on gStartMoney and gStartSupplies directly, while a fort
// purchase leaves the wagon in gState alone and goes out as packets. Money is in cents in both.
class StoreTest : public StoreFixture {
protected:
    // The commands and the purchase news queued since the last call; the travel screen's own news is
    // left out.
    static std::vector<std::pair<Int, Bytes>> storePackets()
    {
        // takePackets empties the whole queue, so the packets filtered out here are gone as well.
        // That is why some tests call this just to discard what opening the store queued. The size
        // is tested before byte 4 is read, so a short news packet is skipped instead of being read
        // past its end.
        std::vector<std::pair<Int, Bytes>> out;
        for (auto& p : takePackets())
            if (p.first == kPacketCommand || (p.first == kPacketNews && p.second.size() > 4 && p.second[4] == 67))
                out.push_back(p);
        return out;
    }
};

std::string param(Int n) { return str(paramStrings[static_cast<std::size_t>(n)]); }

// The rows share one set of globals, so each pass sets the money and goods again, and ends by
// dismissing the notice and closing the store.
TEST_F(StoreTest, OutfittingPurchasesAreCheckedGoodByGoodInOrder)
{
    struct Case {
        const char* name;
        Int money;
        Quantities typed;
        ViewProc notice;                       // none: the purchase is accepted
        std::array<Int, kSupplyCount> supplies; // accepted: the goods the wagon starts with
        Int left;                               // accepted: the money left
        Int tooManyCount = 0;                   // the too-many notice's ^0
    };
    // Prices are 2000 a yoke, 1000 a set of clothing, 200 a box, 1000 a part and 20 a pound. The
    // full outfit costs 10000 + 4000 + 2000 + 3000 + 16000 = 35000, which leaves 125000 of 160000.
    // A yoke is stored as 2 oxen and a box as 20 bullets, so 5 and 10 typed become 10 and 200. The
    // count past 32 bits breaks the food limit too, yet expects the money notice: for one good,
    // money is tested before the limit.
    const Case cases[] = {
        {"a full outfit", 160000, {"5", "4", "10", "1", "1", "1", "800"}, nullptr, {10, 4, 200, 1, 1, 1, 800}, 125000},
        {"the limits exactly", 400000, {"20", "50", "99", "3", "3", "3", "2000"}, nullptr,
         {40, 50, 1980, 3, 3, 3, 2000}, 400000 - 40000 - 50000 - 19800 - 9000 - 40000},
        {"every penny", 2020, {"1", "", "", "", "", "", "1"}, nullptr, {2, 0, 0, 0, 0, 0, 1}, 0},
        {"no oxen", 160000, {"0", "4", "10", "1", "1", "1", "800"}, NeedOxenFoodPanel, {}, 0},
        {"empty oxen field", 160000, {"", "", "", "", "", "", "800"}, NeedOxenFoodPanel, {}, 0},
        // The food check comes last: a limit broken before it wins.
        {"no food but too much clothing", 160000, {"5", "60", "", "", "", "", "0"}, TooManyPanel, {}, 0, 60},
        {"no food", 160000, {"5", "4", "", "", "", "", ""}, NeedOxenFoodPanel, {}, 0},
        {"21 yokes", 160000, {"21", "", "", "", "", "", "10"}, TooManyPanel, {}, 0, 21},
        {"too much food", 160000, {"1", "", "", "", "", "", "2001"}, TooManyPanel, {}, 0, 2001},
        {"four wheels", 160000, {"1", "", "", "4", "", "", "10"}, TooManyPanel, {}, 0, 4},
        {"short of money on clothing", 40000, {"20", "1", "", "", "", "", "10"}, CantAffordPanel, {}, 0},
        {"short of money on food", 2019, {"1", "", "", "", "", "", "1"}, CantAffordPanel, {}, 0},
        // Quantities are outside input: nothing but a plain count is ever bought.
        {"a negative count", 160000, {"2", "-9", "", "", "", "", "100"}, nullptr, {4, 0, 0, 0, 0, 0, 100}, 154000},
        {"a negative food count", 160000, {"2", "", "", "", "", "", "-9"}, NeedOxenFoodPanel, {}, 0},
        {"letters", 160000, {"2", "x1", "", "", "", "", "100"}, nullptr, {4, 0, 0, 0, 0, 0, 100}, 154000},
        {"a count past 32 bits", 160000, {"1", "", "", "", "", "", "99999999999999"}, CantAffordPanel, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gStartMoney = c.money;
        // Sevens stand in every good beforehand, so an accepted purchase has to replace the old
        // goods. Adding to them, or leaving the goods not bought untouched, would fail the
        // comparison.
        gStartSupplies = {7, 7, 7, 7, 7, 7, 7};
        const View store = openStore(true);
        ASSERT_TRUE(store);
        type(store, c.typed);
        click(store, 15);
        EXPECT_EQ(openNotice(), c.notice);
        if (c.notice == nullptr) {
            EXPECT_EQ(gStartSupplies, c.supplies);
            EXPECT_EQ(gStartMoney, c.left);
        } else {
            EXPECT_EQ(gStartMoney, c.money) << "a refusal keeps the money";
            EXPECT_TRUE(FindPanel(StorePanel)) << "and the store stays open";
        }
        if (c.notice == TooManyPanel) {
            // The expected count goes through NumToCommas because the notice shows a formatted
            // number, not bare digits.
            Bytes count;
            NumToCommas(c.tooManyCount, count);
            EXPECT_EQ(param(0), str(count));
            EXPECT_EQ(param(1), "") << "the outfitting store's second parameter is empty";
        }
        EXPECT_TRUE(takePackets().empty()) << "the outfitting store sends nothing";
        // The notice has to go before the next row, or openNotice would report this row's refusal
        // again.
        if (const ViewProc notice = openNotice()) click(FindPanel(notice), 1);
        EXPECT_EQ(openNotice(), nullptr);
        ClosePanel(StorePanel);
    }
}

// Walks one purchase through each markup step. Opening the store queues one command, buying queues
// the news and the purchase command, and leaving queues a last command, so the order of the
// packets is checked along with their bytes.
TEST_F(StoreTest, FortPurchasesCarryTheFortsMarkupAndGoToTheLeader)
{
    struct Fort {
        Int landmark;
        Int percent;
    };
    // The first row is the plain price with no fort. In the others the markup grows by 25 percent
    // from one listed landmark to the next.
    const Fort forts[] = {{-1, 100}, {2, 125}, {4, 150}, {7, 175}, {10, 200}, {12, 225}, {14, 250}};
    for (const Fort& f : forts) {
        SCOPED_TRACE(f.landmark);
        gState->landmark = f.landmark;
        // The purchase is not applied to the wagon here, but both values are set on each pass so
        // that no row depends on the one before. The goods leave room under the limits, for
        // example 4 oxen plus 2 against 40, so no notice can get in the way.
        wagon().money = 100000;
        wagon().supply = {4, 2, 40, 0, 1, 0, 300};
        const View store = openStore(false);
        ASSERT_TRUE(store);
        auto packets = storePackets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].first, kPacketCommand);
        EXPECT_EQ(packets[0].second[0], 7) << "the leader marks the wagon as in the store";

        // One yoke and ten pounds: 2000 and 200 cents before the markup.
        type(store, {"1", "", "", "", "", "", "10"});
        click(store, 15);
        EXPECT_EQ(openNotice(), nullptr);
        // The markup is taken on each good's own total and then summed. At 125 percent that is
        // 2500 + 250 = 2750, and at 250 percent 5000 + 500 = 5500.
        const Int cost = 2000 * f.percent / 100 + 200 * f.percent / 100;
        // The travel screen replaces the store, which tells the leader it has been left.
        packets = storePackets();
        ASSERT_EQ(packets.size(), 3u);
        EXPECT_EQ(packets[0].first, kPacketNews);
        const Bytes& news = packets[0].second;
        ASSERT_EQ(news.size(), 20u);
        EXPECT_EQ(news[4], 67);
        EXPECT_EQ(Bytes(news.begin() + 5, news.end()), Bytes({0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0}));
        EXPECT_EQ(packets[1].first, kPacketCommand);
        // The purchase command is 20 bytes: two single bytes, seven 16-bit amounts to add to the
        // goods, and a 32-bit change in money. Oxen travel as head, so one yoke is 2, and the
        // money is negative because it is spent: -2750 at 125 percent.
        ByteWriter command;
        command.u8(20);
        command.u8(0);
        for (Int c : {2, 0, 0, 0, 0, 0, 10}) command.u16(c);
        command.u32(-cost);
        EXPECT_EQ(packets[1].second, command.bytes);
        EXPECT_EQ(wagon().money, 100000) << "the leader applies the purchase, not the store";
        EXPECT_EQ(packets[2].second[0], 8) << "the leader unmarks the wagon";
        EXPECT_FALSE(FindPanel(StorePanel));
    }
    // The markup table's own examples: a yoke at 250 percent, a pound of food at 125.
    gState->landmark = 14;
    // StoreCost takes no landmark argument and prices by the one in gState, so the landmark has to
    // be set before each call.
    EXPECT_EQ(StoreCost(kSupplyOxen, 1), 5000);
    gState->landmark = 2;
    EXPECT_EQ(StoreCost(kSupplyFood, 1), 25);
}

// Landmark 4 charges 150 percent. The wagon already holds the most oxen and wheels allowed, 40 and
// 3, and has just enough money that a single yoke or wheel is affordable, so those rows are
// refused for the limit and not for the price.
TEST_F(StoreTest, AFortRefusalChangesNothingAndAnEmptyListSendsNothing)
{
    gState->landmark = 4;
    wagon().money = 3500;
    wagon().supply = {40, 2, 40, 3, 1, 0, 300};
    View store = openStore(false);
    storePackets();

    // Empty fields buy nothing: the store is left for the trail, and the leader hears only that.
    click(store, 15);
    auto packets = storePackets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].second[0], 8);
    EXPECT_FALSE(FindPanel(StorePanel));
    store = openStore(false);
    storePackets();

    struct Case {
        const char* name;
        Quantities typed;
        ViewProc notice;
        Int tooManyItem;
        std::string count, goodName;
    };
    // In the first row two sets of clothing take 3000 of the 3500 and a box of bullets 300, which
    // leaves 200 for a tongue at 1500. The goods that passed must not be bought on their own.
    const Case cases[] = {
        // Oxen at 30 dollars a yoke, clothing 15, a box of bullets 3 and a part 15.
        {"money fails on the tongue after the goods before it passed", {"", "2", "1", "", "", "1", ""}, CantAffordPanel, 0, "", ""},
        {"a yoke more than the wagon holds", {"1", "", "", "", "", "", ""}, TooManyPanel, 0, "1", "yoke of oxen"},
        {"one wheel more than the wagon holds", {"", "", "", "1", "", "", ""}, TooManyPanel, 3, "1", "wheel"},
    };
    // One store serves all the rows, because a refusal leaves it open. Typing writes all seven
    // fields, blanks included, so nothing carries over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(store, c.typed);
        click(store, 15);
        EXPECT_EQ(openNotice(), c.notice);
        EXPECT_TRUE(storePackets().empty());
        EXPECT_EQ(wagon().money, 3500);
        if (c.notice == TooManyPanel) {
            EXPECT_EQ(param(0), c.count);
            EXPECT_EQ(param(1), " on top of what it holds now");
            EXPECT_EQ(param(2), c.goodName);
        }
        if (c.notice) click(FindPanel(c.notice), 1);
    }
    // With 2 wheels held there is room for one. Two more cost 3000 of the 3500, so the limit is
    // again what refuses them.
    wagon().supply[kSupplyWheels] = 2;
    type(store, {"", "", "", "2", "", "", ""});
    click(store, 15);
    EXPECT_EQ(openNotice(), TooManyPanel);
    EXPECT_EQ(param(2), "wheels") << "more than one takes the plural";
}

TEST_F(StoreTest, TheStoreSetsItsFieldsKeysAndButtonsByItsForm)
{
    for (const Boolean outfitting : {true, false}) {
        SCOPED_TRACE(outfitting);
        gStartMoney = 80000;
        const View store = openStore(outfitting);
        ASSERT_TRUE(store);
        EXPECT_EQ(gKeyPanel, nullptr);
        EXPECT_EQ(gReturnItem, 0);
        EXPECT_EQ(gCancelItem, outfitting ? 0 : 2);
        EXPECT_EQ(gTENumeric, 1);
        EXPECT_EQ(gEditItems, 7);
        EXPECT_EQ(GetItem(store, 25)->disabled != 0, outfitting) << "leave";
        EXPECT_EQ(GetItem(store, 16)->disabled != 0, !outfitting) << "help";
        // The outfitting form shows gStartMoney, 80000 cents, and the fort form shows the wagon's
        // own money, the 100000 cents from SetUp.
        EXPECT_EQ(param(1), outfitting ? "800.00" : "1,000.00");
        // Two digits in every field but the parts' one and the food's four.
        const Int limits[] = {2, 2, 2, 1, 1, 1, 4};
        // A field sets gTEMaxChars when it handles a key, so each one is sent a digit before the
        // shared limit is read.
        for (Int k = 0; k < kSupplyCount; ++k) {
            Msg key{kMsgKey, '1', 0, {}};
            const View field = GetItem(store, 17 + k);
            EXPECT_EQ(field->user(field, key), 1);
            EXPECT_EQ(gTEMaxChars, limits[k]) << "field " << k;
        }
        if (outfitting) {
            click(store, 16);
            EXPECT_EQ(openNotice(), StoreHelpPanel);
            // The help notice puts its own keys in the same globals the store uses. Closing it
            // must therefore set the store's values again, which the checks after the click
            // confirm.
            EXPECT_EQ(gReturnItem, 1);
            click(FindPanel(StoreHelpPanel), 1);
            EXPECT_EQ(gCancelItem, 0) << "the store's keys come back";
            EXPECT_EQ(gTENumeric, 1);
        }
        ClosePanel(StorePanel);
        storePackets();
    }
}

// The column is redrawn by a timer, not by typing, so the test moves the clock itself and compares
// the ink in the column's rectangle before and after.
TEST_F(StoreTest, TheCostColumnFollowsTheFieldsWithinFifteenTicks)
{
    gStartMoney = 160000;
    const View store = openStore(true);
    const View cost = GetItem(store, 13);
    ASSERT_TRUE(cost);
    const Rect r = cost->r;
    auto inkInColumn = [&r] {
        Int ink = 0;
        for (const std::string& row : pixelRows(*gWindow->port, r)) ink += std::count(row.begin(), row.end(), '#');
        return ink;
    };
    // Ticks pass one at a time with the timers run after each, so a timer that falls due partway
    // is served on its own tick.
    auto passes = [this](Int ticks) {
        for (Int i = 0; i < ticks; ++i) {
            advance(1);
            TimersRun();
        }
    };
    SetPort(gWindow);
    // Twenty ticks let the empty column be drawn before its ink is counted as the baseline. The
    // sixteen after typing are one more than the fifteen allowed.
    passes(20);
    const Int empty = inkInColumn();
    type(store, {"12", "", "", "", "", "", "1500"});
    passes(16);
    EXPECT_GT(inkInColumn(), empty) << "the costs of the typed lines are drawn";
}

TEST_F(StoreTest, TheEditMenusPasteKeepsTheLimitsOfTheFieldItPastesInto)
{
    gStartMoney = 80000;
    const View store = openStore(true);
    ASSERT_TRUE(store);
    // The scrap is shared static state, so it is cleared before this test fills it.
    TEScrap::resetForTesting();
    TEScrap::bytes() = core_test::text("1234");
    // Typing in the food field leaves its four-digit limit behind; the wheels field then takes the focus.
    SelectItemText(store, 23, 0, 0);
    Msg typed{kMsgKey, '5', 0, {}};
    SendMsg(GetItem(store, 23), typed);
    // Moving the focus sends the wheels field no key, so gTEMaxChars may still hold the food
    // field's 4. A paste that trusted it would let "1234" in, so the paste has to work from the
    // limit of the focused field.
    SelectItemText(store, 20, 0, 0);
    EXPECT_TRUE(RootEditCommand(4));
    Bytes wheels;
    GetItemText(store, 20, wheels);
    EXPECT_EQ(str(wheels), "") << "four digits never fit the one-digit field";
    TEScrap::bytes() = core_test::text("3");
    EXPECT_TRUE(RootEditCommand(4));
    GetItemText(store, 20, wheels);
    EXPECT_EQ(str(wheels), "3");
    ClosePanel(StorePanel);
    storePackets();
}

} // namespace
