/*
 * Drives trade with an emigrant family from the Trade button to the packets it leaves behind. A
 * request fills gWantItem and gWantAmount, ComputeOffer answers in gGiveItem and gGiveCount, and a
 * click on the offer's Trade button turns these four globals into a command and a news record, or
 * into a news record alone when the trade cannot be made. Tests of the price set the request and
 * call ComputeOffer directly over many random seeds. The others go through the panels, and some
 * overwrite the globals while the offer is open to force a given trade.
 */
#include "LandmarkFixture.h"

#include "Game/Log.h"
#include "Game/Talk.h"
#include "Game/Trade.h"

#include "MacToolbox/QuickDraw.h"

namespace {

using namespace core_test;

class TradeTest : public LandmarkTest {
protected:
    // The request and the offer live in globals that outlast a test, so they go back to no request
    // and no offer here. A gNobodyHasIt left set would mislead the loops that search for a real
    // offer.
    void SetUp() override
    {
        LandmarkTest::SetUp();
        gTradeWithEmigrant = false;
        gWantItem = 0;
        gWantAmount = 0;
        gGiveItem = kItemNothing;
        gGiveCount = 0;
        gNobodyHasIt = false;
    }
    void TearDown() override
    {
        gTradeWithEmigrant = false;
        LandmarkTest::TearDown();
    }

    // The want panel with a good chosen (0 to 7) and an amount typed, then OK by Return.
    void want(Int good, const std::string& amount)
    {
        // A failed ASSERT in this helper returns only from the helper, not from the test, so
        // callers still check for the offer or the message themselves.
        TradeButton();
        pump();
        const View panel = FindPanel(TradeWantPanel);
        ASSERT_TRUE(panel);
        const View group = GetItem(panel, 4);
        // Goods count from 0 and the group's items from 1: food, good 6, is item 7, and money,
        // good 7, is item 8.
        const View button = GetItem(group, good + 1);
        ASSERT_TRUE(button);
        click(button->r.left + 4, button->r.top + 4);
        ASSERT_EQ(gWantItem, good);
        SetItemText(panel, 3, pstrChars(pstr(amount)), static_cast<Int>(amount.size()));
        PressButton(gKeyPanel, gReturnItem);
        pump();
    }
    static View offer() { return FindPanel(TradeOfferPanel); }
    // The trail log's text of a queued news record.
    static std::string logText(const Bytes& news)
    {
        // Four bytes stand before the body of a news record, so only the rest goes to
        // FormatMessage. The text comes back in Mac Roman and is converted to compare with
        // ordinary literals.
        LogLine line;
        Int first = 0;
        FormatMessage(nullptr, Ptr(makeHandle(Bytes(news.begin() + 4, news.end())), 0), 0, first, line);
        return fromMacRoman(pstrChars(line.text));
    }
    // The queued trade records (kinds 70 to 84), the other news left out.
    static std::vector<Bytes> tradeNews()
    {
        // Taking the news removes it from the queue, so a second call returns only what was sent
        // since. The kind is the byte at index 4; the size is tested first so that a shorter
        // record is passed over instead of read past its end.
        std::vector<Bytes> out;
        for (const Bytes& b : take(kPacketNews))
            if (b.size() > 4 && b[4] >= 70 && b[4] <= 84) out.push_back(b);
        return out;
    }
    // The value in cents of an amount counted as the offer counts it (yokes, cents, units).
    static double worth(Int item, Int count)
    {
        // The count becomes a double before the multiplication, so a huge count keeps its true
        // worth instead of wrapping. Money is already in cents and needs no factor.
        return item == kItemMoney ? count : static_cast<double>(count) * kTradeOfferValue[static_cast<std::size_t>(item)];
    }
};

TEST_F(TradeTest, TheTradeButtonOpensTheWantPanelOnlyForAWagonAlone)
{
    TradeButton();
    pump();
    EXPECT_TRUE(FindPanel(TradeWantPanel));
    EXPECT_TRUE(gTradeWithEmigrant);
    EXPECT_EQ(param(0), entry(kTalkTexts, 3));
    ClosePanel(TradeWantPanel);

    // The first press set the flag, so it is cleared by hand; the last check then shows that the
    // press in a three-wagon train left it alone.
    gTradeWithEmigrant = false;
    train(3);
    TradeButton();
    pump();
    EXPECT_FALSE(FindPanel(TradeWantPanel));
    EXPECT_FALSE(gTradeWithEmigrant);
}

TEST_F(TradeTest, ThePromptAndEveryRefusalReadInFullInTheirPanels)
{
    TradeButton();
    pump();
    const View prompt = GetItem(FindPanel(TradeWantPanel), 5);
    ASSERT_TRUE(prompt);
    // The height the text needs at the item's own width and style must fit the height the item
    // has, so a longer wording or a smaller item fails here.
    EXPECT_LE(textBoxHeight(pstrChars(paramStrings[0]), prompt->r.right - prompt->r.left, prompt->style),
              prompt->r.bottom - prompt->r.top);
    for (Int n : {4, 13, 21}) {
        SCOPED_TRACE(n);
        ParamText(pstr(entry(kTalkTexts, n)));
        OpenPanel(TradeMessagePanel);
        pump();
        const View text = GetItem(FindPanel(TradeMessagePanel), 2);
        ASSERT_TRUE(text);
        EXPECT_LE(textBoxHeight(pstrChars(paramStrings[0]), text->r.right - text->r.left, text->style),
                  text->r.bottom - text->r.top);
    }
}

TEST_F(TradeTest, RequestsTheWagonCannotMakeAreRefusedBeforeAnyEmigrantIsAsked)
{
    struct Case {
        const char* name;
        Int good;
        std::string amount;
        Int entry;  // 0: the offer panel opens
    };
    // With 1 wheel aboard, 2 more make 3 and pass, while 3 more make 4 and are refused. The 8 oxen
    // are 4 yokes: 16 more make 20 and pass, 19 more make 23 and do not. Food stops at 2000
    // pounds, so 1000 more pass and 1001 do not. An amount too long for the field gets the same
    // answer as zero or nothing typed.
    const Case cases[] = {
        {"no oxen", 0, "0", 13},
        {"no dollars", 7, "0", 13},
        {"nothing typed", 6, "", 13},
        {"three wheels on one", 3, "3", 4},
        {"two wheels on one", 3, "2", 0},
        {"nineteen yokes on four", 0, "19", 21},
        {"sixteen yokes on four", 0, "16", 0},
        {"more than the field holds", 7, "12345", 13},
        {"a fortune in dollars", 7, "9999", 0},
        {"food to the limit", 6, "1000", 0},
        {"food past the limit", 6, "1001", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mine().supply = {8, 10, 100, 1, 1, 1, 1000};
        want(c.good, c.amount);
        if (c.entry == 0) {
            EXPECT_TRUE(offer());
            EXPECT_FALSE(FindPanel(TradeMessagePanel));
        } else {
            EXPECT_FALSE(offer());
            ASSERT_TRUE(FindPanel(TradeMessagePanel));
            EXPECT_EQ(param(0), entry(kTalkTexts, c.entry));
            // OK closes the message.
            PressButton(gKeyPanel, gReturnItem);
            pump();
            EXPECT_FALSE(FindPanel(TradeMessagePanel));
        }
        // A case can leave either panel open, and one left over would answer for the next case's
        // FindPanel.
        ClosePanel(TradeOfferPanel);
        ClosePanel(TradeWantPanel);
        pump();
    }
}

TEST_F(TradeTest, HundredPoundsOfFoodIsWorthOneOrTwoSetsOfClothing)
{
    gWantItem = kSupplyFood;
    gWantAmount = 100;
    Int clothingOffers = 0;
    // The offer depends on the random draw, so the price is checked over a range of fixed seeds,
    // which also lets a failure be repeated.
    for (Int seed = 1; seed < 400; ++seed) {
        qd.randSeed = seed;
        ComputeOffer();
        ASSERT_NE(gGiveItem, kSupplyFood);
        if (gGiveItem != kSupplyClothing) continue;
        ++clothingOffers;
        EXPECT_TRUE(gGiveCount == 1 || gGiveCount == 2) << gGiveCount;
    }
    // Without this the test would pass even if no seed ever led to an offer for clothing.
    EXPECT_GT(clothingOffers, 0);
}

// No request, however large, may wrap into a small asking price: what the emigrant asks is worth at least
// four fifths of what the wagon gets, less one unit lost to truncation.
TEST_F(TradeTest, NoOfferIsWorthLessThanTheRequestWhateverItsSize)
{
    struct Case {
        const char* name;
        Int item, amount;
        std::array<Int, 7> supply;
        Int money;
    };
    // Money is in cents, so 999900 is the 9999 dollars that the want panel still accepts.
    const Case cases[] = {
        {"a fortune for almost nothing", kItemMoney, 999900, {2, 1, 10, 1, 1, 1, 1}, 100},
        {"a fortune from a rich wagon", kItemMoney, 999900, {40, 50, 1980, 3, 3, 3, 2000}, 5000000},
        {"twenty yokes", kSupplyOxen, 20, {40, 50, 1980, 3, 3, 3, 2000}, 90000},
        {"a few bullets", kSupplyBullets, 30, {8, 10, 100, 1, 1, 1, 1000}, 10000},
        {"a wheel", kSupplyWheels, 1, {8, 10, 100, 0, 1, 1, 1000}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mine().supply = c.supply;
        mine().money = c.money;
        gWantItem = c.item;
        gWantAmount = c.amount;
        for (Int seed = 1; seed < 300; ++seed) {
            qd.randSeed = seed;
            ComputeOffer();
            // A draw in which nobody answers has no price to check.
            if (gGiveItem == kItemNothing) continue;
            const Int asked = gGiveItem == kSupplyOxen ? gGiveCount / 2 : gGiveCount;
            // The unit allowed for truncation is a whole dollar for money, 100 cents, and one
            // piece or pound at its table value for goods.
            const double unit = gGiveItem == kItemMoney ? 100 : kTradeOfferValue[static_cast<std::size_t>(gGiveItem)];
            // For 999900 cents the bound is 799920: what is asked, plus one unit, must be worth at
            // least that much. A price that had wrapped to a small number would fall far below it.
            EXPECT_GE(worth(gGiveItem, asked) + unit, 0.8 * worth(c.item, c.amount)) << "seed " << seed;
            EXPECT_GE(asked, 1);
        }
    }
    // With next to nothing aboard nobody can answer such a request at all.
    mine().supply = {2, 1, 10, 1, 1, 1, 1};
    mine().money = 100;
    gWantItem = kItemMoney;
    gWantAmount = 999900;
    qd.randSeed = 7;
    ComputeOffer();
    EXPECT_EQ(gGiveItem, kItemNothing);
    EXPECT_EQ(gGiveCount, 0);
}

TEST_F(TradeTest, AnEmigrantNeverAsksForTheLastYoke)
{
    // Supplies count single oxen, so 2 is one yoke. With all else at zero, that yoke is the only
    // thing an emigrant could ask for.
    mine().supply = {2, 0, 0, 0, 0, 0, 0};
    mine().money = 0;
    gWantItem = kSupplyWheels;
    gWantAmount = 1;
    for (Int seed = 1; seed < 100; ++seed) {
        qd.randSeed = seed;
        ComputeOffer();
        EXPECT_EQ(gGiveItem, kItemNothing) << "seed " << seed;
    }
}

TEST_F(TradeTest, WithNothingToGiveTheOfferPanelSaysNobodyAndCannotBeAccepted)
{
    mine().supply = {2, 0, 0, 0, 0, 0, 0};
    mine().money = 0;
    want(kSupplyFood, "50");
    ASSERT_TRUE(offer());
    EXPECT_TRUE(gNobodyHasIt);
    EXPECT_EQ(param(0).rfind("You ask along the road", 0), 0u) << param(0);
    EXPECT_NE(param(0).find("50 pounds of food"), std::string::npos) << param(0);
    EXPECT_EQ(GetItem(offer(), 4)->disabled, 0) << "declining stays the way back to the trail";
    const View trade = GetItem(offer(), 5);
    EXPECT_NE(trade->disabled, 0);
    // The dimmed Trade button is still drawn: its frame's top row carries ink, its title only every other dot.
    pump();
    const std::vector<std::string> rows = pixelRows(*gWindow->port, trade->r);
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows.front().find('#'), std::string::npos) << "the button's frame";
    click(trade->r.left + 6, trade->r.top + 6);
    EXPECT_TRUE(offer()) << "a dimmed button answers no click";
    const View decline = GetItem(offer(), 4);
    click(decline->r.left + 6, decline->r.top + 6);
    EXPECT_FALSE(offer());
    // Neither the dead click nor declining leaves a trade record.
    EXPECT_TRUE(tradeNews().empty());
}

TEST_F(TradeTest, OfferTextNamesBothSidesAndLeavesTheNameOfMoneyOut)
{
    // Find a draw that offers: the emigrant answers 666 times in 1,000.
    for (Int seed = 1; seed < 50; ++seed) {
        qd.randSeed = seed;
        want(kItemMoney, "50");
        ASSERT_TRUE(offer());
        // The expected sentence is about food, so draws that ask for something else are closed and
        // tried again with the next seed.
        if (!gNobodyHasIt && gGiveItem == kSupplyFood) break;
        ClosePanel(TradeOfferPanel);
        ClosePanel(TradeWantPanel);
        pump();
    }
    // Also catches a loop that ran out of seeds without finding a food offer.
    ASSERT_EQ(gGiveItem, kSupplyFood);
    const std::string expected = "An emigrant family offers $50.00 for " + std::to_string(gGiveCount) +
                                 " pounds of food. Will you trade?";
    EXPECT_EQ(param(0), expected);
}

TEST_F(TradeTest, AcceptingSendsTheGoodsChangeAndTheTradeNews)
{
    for (Int seed = 1; seed < 50 && !offer(); ++seed) {
        qd.randSeed = seed;
        want(kItemMoney, "50");
        // An offer panel that only says nobody has it must be closed, or the loop would end on it
        // and there would be nothing to accept.
        if (offer() && gNobodyHasIt) {
            ClosePanel(TradeOfferPanel);
            pump();
        }
    }
    ASSERT_TRUE(offer());
    // News and commands are emptied one after the other, since taking one type leaves the other
    // queued. What is read after the click can then come only from the click.
    take(kPacketNews);
    take(kPacketCommand);
    // Two yokes asked for fifty dollars.
    gGiveItem = kSupplyOxen;
    gGiveCount = 2;
    const View accept = GetItem(offer(), 5);
    click(accept->r.left + 4, accept->r.top + 4);
    const std::vector<Bytes> commands = take(kPacketCommand);
    ASSERT_EQ(commands.size(), 1u);
    // The 20 bytes are two single bytes, seven 16-bit supply changes and a 32-bit change of money
    // in cents. Two yokes leave as -4 because supplies count oxen, the other six goods stay at 0,
    // and $50.00 arrives as 5000.
    ByteReader r(commands[0]);
    EXPECT_EQ(commands[0].size(), 20u);
    EXPECT_EQ(r.u8(), 20);
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.s16(), -4);
    for (Int k = 1; k < 7; ++k) EXPECT_EQ(r.s16(), 0) << k;
    EXPECT_EQ(r.s32(), 5000);
    const std::vector<Bytes> news = tradeNews();
    ASSERT_EQ(news.size(), 1u);
    // The body starts at 79, the kind of a completed trade. In 0x70 the low half is the good
    // given, oxen as 0, and the high half the good received, money as 7. The two amounts follow in
    // the same order, high byte first: 2 yokes, then 0x1388, which is 5000 cents.
    EXPECT_EQ(news[0], (Bytes{0x07, 0x38, 6, 1, 79, 0, 255, 0x70, 0, 0, 0, 2, 0, 0, 0x13, 0x88}));
    EXPECT_EQ(logText(news[0]), "You traded 2 yokes of oxen for $50.00.");
}

TEST_F(TradeTest, AnAcceptedTradeTheWagonCannotMakeIsOnlyLogged)
{
    struct Case {
        const char* name;
        Int want, wantAmount, give, giveCount, kind;
        const char* log;
    };
    // These are limits met only on acceptance: 1 wheel and 3 more make 4, 4 yokes and 17 more make
    // 21, and 5 yokes would take 10 oxen from 8. Kind 78 reports a lack of room, kind 76 a lack of
    // the goods to give.
    const Case cases[] = {
        {"too many wheels", kSupplyWheels, 3, kSupplyFood, 30, 78, "No room for 3 wheels, so no trade for 30 pounds of food."},
        {"too many oxen", kSupplyOxen, 17, kSupplyFood, 30, 78, "No room for 17 yokes of oxen, so no trade for 30 pounds of food."},
        {"more money than aboard", kSupplyFood, 10, kItemMoney, 20000, 76, "You could not give $200.00 for 10 pounds of food."},
        {"more oxen than aboard", kSupplyFood, 10, kSupplyOxen, 5, 76, "You could not give 5 yokes of oxen for 10 pounds of food."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An offer still open from the case before would end the search below at once, and the
        // click would fall on the old panel.
        ClosePanel(TradeOfferPanel);
        pump();
        for (Int seed = 1; seed < 50 && !(offer() && !gNobodyHasIt); ++seed) {
            ClosePanel(TradeOfferPanel);
            ClosePanel(TradeWantPanel);
            pump();
            qd.randSeed = seed;
            want(kSupplyFood, "10");
        }
        ASSERT_TRUE(offer());
        take(kPacketNews);
        // The trade is overwritten while the offer is open, so the click meets amounts that the
        // want panel or the offer might never have let through.
        gWantItem = c.want;
        gWantAmount = c.wantAmount;
        gGiveItem = c.give;
        gGiveCount = c.giveCount;
        const View accept = GetItem(offer(), 5);
        click(accept->r.left + 4, accept->r.top + 4);
        EXPECT_TRUE(take(kPacketCommand).empty());
        const std::vector<Bytes> news = tradeNews();
        ASSERT_EQ(news.size(), 1u);
        ByteReader r(news[0], 4);
        EXPECT_EQ(r.u8(), c.kind);
        EXPECT_EQ(r.u8(), 255);
        EXPECT_EQ(r.u8(), 0);
        // The good wanted is in the low half and the good given in the high half, the reverse of
        // the record of a completed trade. Wheels, 3, for food, 6, give 0x63.
        EXPECT_EQ(r.u8(), c.want | c.give << 4);
        EXPECT_EQ(r.s32(), c.wantAmount);
        EXPECT_EQ(r.s32(), c.giveCount);
        EXPECT_EQ(logText(news[0]), c.log);
        // With no command sent, the supplies must still be those the wagon started with.
        EXPECT_EQ(mine().supply, (std::array<Int, 7>{8, 10, 100, 1, 1, 1, 1000}));
    }
}

} // namespace
