/*
 * Lets a lone wagon barter with a passing emigrant. The want panel takes a good and an amount,
 * which are checked against the wagon's limits; the offer panel then decides whether anyone has it
 * and what they ask in return. Accepting checks the wagon once more, sends the leader a command
 * with the changes and broadcasts the news. The want and give variables carry the deal from panel
 * to panel, with oxen counted in yokes and money in cents, while the wagon itself counts single
 * oxen.
 */
#include "Game/Trade.h"

#include "Game/Brenvale.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Status.h"
#include "Game/Store.h"
#include "Game/Talk.h"
#include "Game/Utils.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

Boolean gTradeWithEmigrant = false;
Int gWantItem = 0;
// Cents when money is wanted, yokes for oxen, else the wagon's own units.
Int gWantAmount = 0;
Int gGiveItem = kItemNothing;
// Counted like gWantAmount, except that ComputeOffer leaves single oxen here until the offer panel
// halves them.
Int gGiveCount = 0;
Boolean gNobodyHasIt = false;

namespace {

constexpr Int kNewsTraded = 79;
constexpr Int kNewsCannotGive = 76;
constexpr Int kNewsTooMuch = 78;
constexpr Int kMostOxen = 40;

// 'STR#' 3015 entries.
constexpr Int kWantPrompt = 3;
constexpr Int kTooManyGoods = 4;
constexpr Int kNothingWanted = 13;
constexpr Int kTooManyOxen = 21;

// The want panel's items.
constexpr Int kOKItem = 1;
constexpr Int kCancelItem = 2;
constexpr Int kAmountItem = 3;
constexpr Int kGoodsItem = 4;

// The offer panel's items.
constexpr Int kEmigrantItem = 1;
constexpr Int kFrameItem = 2;
constexpr Int kAcceptItem = 5;

// What the wagon holds of each good, counted as the offer counts it.
std::array<Int, 8> holdings(const Wagon& w)
{
    std::array<Int, 8> have{};
    for (Int g = 0; g < kSupplyCount; ++g) have[static_cast<std::size_t>(g)] = w.supply[static_cast<std::size_t>(g)];
    // Whole yokes only: 5 oxen count as 2.
    have[kSupplyOxen] = w.supply[kSupplyOxen] / 2;
    // Whole dollars, the cents dropped: 12345 cents count as 123.
    have[kItemMoney] = static_cast<std::int16_t>(static_cast<std::uint16_t>(w.money / 100));
    return have;
}

// Return and the outline press OK (button 2 from the last-loaded item), Command-period cancel.
void bindWant(const View& panel)
{
    BindNoticeKeys(panel, 2);
    gCancelItem = 1;
    gTENumeric = 1;
    gTEMaxChars = 4;
    gEditItems = 1;
}

void showMessage(Int entry)
{
    Bytes text;
    GetIndString(text, kTalkTexts, entry);
    ParamText(text);
    OpenPanel(TradeMessagePanel);
}

// The refusal entry for the amount asked, 0 when the request may go to an emigrant.
Int refusal(Int n)
{
    // gWantItem is -1 when the goods group answers 0, so the range is tested before it is used as
    // an index.
    if (gWantItem < 0 || gWantItem > kItemMoney || n > kMostWanted) return kNothingWanted;
    if (gWantItem == kItemMoney) return n == 0 ? kNothingWanted : 0;
    if (n < 1) return kNothingWanted;
    // Yokes are doubled because the wagon's supply and limit are in single oxen: asking for 3
    // yokes needs room for 6.
    const Int extra = gWantItem == kSupplyOxen ? 2 * n : n;
    const Wagon& w = PlayerWagon();
    if (w.supply[static_cast<std::size_t>(gWantItem)] + extra > gSupplyLimit[static_cast<std::size_t>(gWantItem)])
        return gWantItem == kSupplyOxen ? kTooManyOxen : kTooManyGoods;
    return 0;
}

void askForTrade(const View& panel)
{
    Bytes typed;
    GetItemText(panel, kAmountItem, typed);
    Int n = 0;
    StringToNum(pstrChars(typed).empty() ? Bytes{0} : typed, n);
    // An empty field and a negative number both end as 0, which refusal turns down.
    n = std::max<Int>(n, 0);
    // Typed dollars become cents, so 25 is stored as 2500; refusal is still given the number as
    // typed.
    gWantAmount = gWantItem == kItemMoney ? n * 100 : n;
    if (const Int entry = refusal(n)) {
        showMessage(entry);
        return;
    }
    // Takes back the key bindings the want panel pushed when it opened.
    PopKeys();
    OpenPanel(TradeOfferPanel);
}

// Dollars and cents for money, else the count.
Bytes amountText(Int item, Int count)
{
    if (item == kItemMoney) return DollarsText(count);
    Bytes text;
    NumToString(count, text);
    return text;
}

// The good's name for the count, empty for money.
Bytes goodsName(Int item, Int count)
{
    Bytes name{0};
    // The words for a count of one start at entry 8 and the others at entry 1: for item 2, one
    // reads entry 10 and any other count entry 3.
    if (item != kItemMoney) GetIndString(name, kGoodsWords, count == 1 ? item + 8 : item + 1);
    return name;
}

// Replaces the first placeholder, or " ^n" with the space before it for money.
void fill(Bytes& text, char digit, Boolean money, const Bytes& with)
{
    // Money has no goods name, so the space before the placeholder goes with it and no double
    // space is left in the sentence.
    const Bytes placeholder = pstr(money ? std::string(" ^") + digit : std::string("^") + digit);
    const Int at = PStrPos(placeholder, text);
    // The size includes the length byte, which is not part of the text to replace. A text without
    // the placeholder is left as it is.
    if (at >= 0) StrReplace(text, at, static_cast<Int>(placeholder.size()) - 1, with);
}

Bytes offerText()
{
    Bytes text;
    GetIndString(text, kOfferTexts, gNobodyHasIt ? 1 : 2);
    // The give half is filled only when there is an offer; otherwise gGiveItem names no good.
    if (!gNobodyHasIt) {
        const Boolean money = gGiveItem == kItemMoney;
        fill(text, '2', false, amountText(gGiveItem, gGiveCount));
        fill(text, '3', money, goodsName(gGiveItem, gGiveCount));
    }
    const Boolean money = gWantItem == kItemMoney;
    fill(text, '0', false, amountText(gWantItem, gWantAmount));
    fill(text, '1', money, goodsName(gWantItem, gWantAmount));
    return text;
}

// The low four bits of goods name the good of the first amount and the next four that of the
// second; a and b are the sides handing them over, with kNone for the emigrant. Items 2 and 5 pack
// as 2 + 5 * 16 = 82. Callers must keep the slots, goods and amounts in the same order.
void queueTradeNews(Int kind, Int a, Int b, Int goods, Int first, Int second)
{
    ByteWriter w = newsHeader(kind);
    w.u8(a);
    w.u8(b);
    w.u8(goods);
    w.u32(first);
    w.u32(second);
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 0);
}

void acceptOffer()
{
    // With no offer gGiveItem is not a good and could not index the supplies.
    if (gNobodyHasIt || gGiveItem < 0 || gGiveItem > kItemMoney) return;
    const Wagon& w = PlayerWagon();
    Int kind = 0;
    // The wagon is measured again at the moment of accepting, as its goods may have changed since
    // the offer was made. Room for the wanted good is tested first, so that refusal wins when both
    // fail; wanted money has no limit.
    if (gWantItem == kSupplyOxen ? w.supply[kSupplyOxen] + 2 * gWantAmount > kMostOxen
                                 : gWantItem < kSupplyCount &&
                                       w.supply[static_cast<std::size_t>(gWantItem)] + gWantAmount >
                                           gSupplyLimit[static_cast<std::size_t>(gWantItem)]) {
        kind = kNewsTooMuch;
    } else if (gGiveItem == kSupplyOxen ? w.supply[kSupplyOxen] < 2 * gGiveCount
               : gGiveItem == kItemMoney ? w.money < gGiveCount
                                         : w.supply[static_cast<std::size_t>(gGiveItem)] < gGiveCount) {
        kind = kNewsCannotGive;
    }
    if (kind != 0) {
        // A failed trade is only announced, and the wagon's goods stay as they were.
        queueTradeNews(kind, kNone, gMySlot, gWantItem | gGiveItem << 4, gWantAmount, gGiveCount);
        return;
    }
    // Changes in the wagon's units: 2 yokes wanted for 30 of another good give +4 and -30. Money
    // is kept apart, in cents.
    std::array<Int, kSupplyCount> delta{};
    Int money = 0;
    if (gWantItem == kItemMoney) money += gWantAmount;
    else delta[static_cast<std::size_t>(gWantItem)] += gWantItem == kSupplyOxen ? 2 * gWantAmount : gWantAmount;
    if (gGiveItem == kItemMoney) money -= gGiveCount;
    else delta[static_cast<std::size_t>(gGiveItem)] -= gGiveItem == kSupplyOxen ? 2 * gGiveCount : gGiveCount;
    // The wagon is not changed here; the changes go to the leader as a command, with an entry for
    // each supply, zeros included, and then the money.
    ByteWriter command;
    command.u8(kCommandGoods);
    command.u8(gMySlot);
    for (Int d : delta) command.u16(d);
    command.u32(money);
    QueuePackets(kPacketCommand, gState->leader, command.bytes, 0);
    queueTradeNews(kNewsTraded, gMySlot, kNone, gGiveItem | gWantItem << 4, gGiveCount, gWantAmount);
}

} // namespace

void TradeButton()
{
    // Trading with emigrants is open only to a train of one wagon.
    if (gState->wagons != 1) return;
    gTradeWithEmigrant = true;
    OpenPanel(TradeWantPanel);
}

// Draws goods at random until the wagon can pay the asking price in one of them, or each has
// failed at least once. A good that failed may be drawn again and can pass at a lower random
// price. Needs gWantItem and gWantAmount to be set.
void ComputeOffer()
{
    const std::array<Int, 8> have = holdings(PlayerWagon());
    std::array<Boolean, 8> candidate{};
    candidate.fill(true);
    // The wanted good counts as tried from the start, since it is never drawn and would otherwise
    // keep the loop from ending.
    candidate[static_cast<std::size_t>(gWantItem & 7)] = false;
    const bool alone = gState->wagons == 1;
    const Int base = alone ? 80 : 100;
    const Int spread = alone ? 41 : 51;
    for (;;) {
        Int g = 0;
        do {
            g = std::abs(Random()) & 7;
        } while (g == gWantItem);
        const auto want = static_cast<float>(kTradeOfferValue[static_cast<std::size_t>(gWantItem & 7)]);
        const auto give = static_cast<float>(kTradeOfferValue[static_cast<std::size_t>(g)]);
        // The fair price in the good asked for: 10 wanted of something worth a quarter of it make
        // 2.5, which at a factor of 1.00 is cut to 2. The price is never less than 1.
        auto x = static_cast<float>(static_cast<double>(want) / static_cast<double>(give) * static_cast<double>(gWantAmount));
        // Wanted money is in cents, while its value here is reckoned by the dollar.
        if (gWantItem == kItemMoney) x = x / 100.0f;
        const auto factor = static_cast<float>(static_cast<double>(base + RandomN(spread)) / 100.0);
        // In 64 bits: a large request must never wrap into a small asking price.
        const std::int64_t amount = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(static_cast<double>(factor * x))), 1);
        const Int held = have[static_cast<std::size_t>(g)];
        // The wagon may be asked for all it has of a good, but not for its last yoke: with 3 yokes
        // the most is 2. As the price is at least 1, a good it does not hold is never asked for.
        if (amount < held || (g != kSupplyOxen && amount == held)) {
            gGiveItem = g;
            // Oxen leave as single animals and money as cents.
            gGiveCount = static_cast<Int>(g == kSupplyOxen ? amount * 2 : g == kItemMoney ? amount * 100 : amount);
            return;
        }
        candidate[static_cast<std::size_t>(g)] = false;
        if (std::none_of(candidate.begin(), candidate.end(), [](Boolean c) { return c; })) {
            gGiveItem = kItemNothing;
            gGiveCount = 0;
            return;
        }
    }
}

Int TradeWantPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kWantDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            Bytes prompt;
            GetIndString(prompt, kTalkTexts, kWantPrompt);
            ParamText(prompt);
            ClearKeys();
            bindWant(view);
            PushKeys();
            bindWant(view);
            return layout;
        }
        InstallUserItem(view, kGoodsItem, RadioGroup, PanelLayout(1, 10, kGoodsDITL));
        gWantItem = 0;
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        // The group's answer counts from 1 and the goods from 0.
        case kGoodsItem: gWantItem = (msg.param >> 16) - 1; return 1;
        case kCancelItem: ShowTravelScreen(); return 1;
        case kOKItem: askForTrade(view); return 1;
        default: return 0;
        }
    default: return 0;
    }
}

Int TradeOfferPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kOfferDITL);
    switch (msg.what) {
    case kMsgOpen:
        // The whole deal is settled on this first open, because the panel's text needs it; the
        // later open only adds the pictures.
        if (!view->data.has_value()) {
            const Int threshold = gState->wagons == 1 ? 333 : 500;
            // Nobody has the good about one time in three for a lone wagon and about one in two
            // otherwise, whatever the wagon holds.
            gNobodyHasIt = threshold >= RandomN(1000);
            if (!gNobodyHasIt) {
                ComputeOffer();
                gNobodyHasIt = gGiveItem == kItemNothing;
            }
            if (gNobodyHasIt) {
                gGiveItem = kItemNothing;
                gGiveCount = 0;
            } else if (gGiveItem == kSupplyOxen) {
                // Back to yokes, the unit that both offerText and acceptOffer expect.
                gGiveCount /= 2;
            }
            ParamText(offerText());
            view->style.face = 0;
            view->style.size = 12;
            return layout;
        }
        // With nothing offered only the trade goes dim: declining stays the way back to the trail.
        if (gNobodyHasIt) {
            if (const View item = GetItem(view, kAcceptItem)) DisableView(item);
        }
        {
            Int portrait = 0;
            // Draws again until the frame is one of 0 to 8 other than 6.
            do {
                portrait = std::abs(Random()) % 9;
            } while (portrait == 6);
            const Int depth = std::min<Int>(gScreenDepth, 8);
            InstallUserItem(view, kEmigrantItem, ImageItemProc, 0, ImageSpec{kTalkImages, kTalkColorImages, portrait, 1, depth});
            InstallUserItem(view, kFrameItem, ImageItemProc, 0,
                            ImageSpec{kTalkImages, kTalkColorImages, kTalkCampFrame, 1, depth});
        }
        return layout;
    case kMsgClick:
        // Any click leads back to the trail; the accept item trades first.
        if ((msg.param & 0xFFFF) == kAcceptItem) acceptOffer();
        ShowTravelScreen();
        return 1;
    default: return 0;
    }
}

Int TradeMessagePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 10, kMessageDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) {
            BindNoticeKeys(view, 1);
        }
        return layout;
    case kMsgClick:
        if ((msg.param & 0xFFFF) != 1) return 0;
        // A refused request ends the trade here: the player returns to the travel screen and not
        // to the want panel.
        ClosePanel(TradeMessagePanel);
        ShowTravelScreen();
        return 1;
    default: return 0;
    }
}
