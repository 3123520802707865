// The store: the outfitting store of a new journey and the fort stores on the trail.
#include "Game/Store.h"

#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Setup.h"
#include "Game/Status.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <algorithm>

// Sells supplies from a panel of typed quantities, either to outfit a new journey before it starts
// or at a stop on the trail. StorePanel sets up the panel and passes a purchase to buy, which
// checks the rows in order and then either starts the journey or queues packets with the changes.
// CostItem polls the fields on a timer and redraws costs when a count changes, while PriceItem and
// HaveItem paint only on update. Failed checks open notices that take over the store's keys until
// clicked. gFormingShown chooses between the two modes throughout: prices, money, held goods,
// buttons and messages.
const std::array<Int, 8> gTradeValue{2000, 1000, 200, 1000, 1000, 1000, 20, 2};
// Limits are in wagon units, while gTradeValue prices the typed units in cents: 40 oxen are 20
// yokes at 2000 cents each, and 1980 bullets are 99 boxes.
const std::array<Int, kSupplyCount> gSupplyLimit{40, 50, 1980, 3, 3, 3, 2000};
// Percentages of the base price, indexed by landmark + 1.
const std::array<Int, 18> gPriceMarkup{100, 100, 100, 125, 125, 150, 150, 150, 175,
                                       175, 175, 200, 200, 225, 250, 250, 250, 250};

Boolean gFormingShown = false;
// Stands in TooManyPanel's text, while a journey is being formed, where a fort uses its own
// phrase.
Bytes gStoreParam{0};

namespace {

constexpr Int kAtFortPhrase = 16;
constexpr Int kOutfitterName = 2;
constexpr Int kOutfittingHint = 3;
constexpr Int kFortHint = 4;

constexpr Int kPictureItem = 1;
constexpr Int kTitleItem = 2;
constexpr Int kCostItem = 13;
constexpr Int kBuyItem = 15;
constexpr Int kHelpItem = 16;
constexpr Int kFirstField = 17;
constexpr Int kPriceItem = 24;
constexpr Int kLeaveItem = 25;
constexpr Int kHaveItem = 27;

constexpr Int kNewsPurchase = 67;

constexpr Int kRowHeight = 18;
constexpr Int kPriceRight = 62;
constexpr Int kHaveRight = 33;
// A count past this many digits is over every limit anyway.
constexpr Int kLargestCount = 999'999'999;

constexpr TextStyleRec kPanelStyle{kTextFont, 0, 0, 12, 0};
constexpr TextStyleRec kTitleStyle{kTextFont, 1, 0, 14, 1};
constexpr TextStyleRec kColumnStyle{kTextFont, 1, 0, 12, -1};
constexpr TextStyleRec kNoteStyle{kTextFont, 1, 0, 12, 0};

// Quantities as of the last timer tick that saw a change. DrawCosts paints from these and not from
// the fields, so an update shows the same numbers the timer last drew.
std::array<Int, kSupplyCount> sShownCounts{};
// Set by buy before it opens TooManyPanel. The item also picks that panel's layout on each
// message, so it must not change while the notice is open.
Int sTooManyItem = 0;
Int sTooManyCount = 0;

// The seven fields are numbered in supply order from kFirstField, so good 2 is read from item 19.
Int fieldQuantity(const View& panel, Int good)
{
    Bytes text{0};
    GetItemText(panel, kFirstField + good, text);
    return StoreQuantity(text);
}

// Counted units (yokes, boxes) into the wagon's units (oxen, bullets).
Int storedCount(Int good, Int quantity)
{
    if (good == kSupplyOxen) return 2 * quantity;
    if (good == kSupplyBullets) return 20 * quantity;
    return quantity;
}

// Puts the origin at the item's top-left corner and the item's style into the port; undoes both.
class ItemOrigin {
public:
    // Shifts the port's origin so the item's corner becomes 0,0: with the port at 0 and the item's
    // left at 40, the origin becomes -40. The current port must already be the item's, since the
    // old origin is read from thePort.
    explicit ItemOrigin(const View& item)
        : originH_(thePort->portRect.left), originV_(thePort->portRect.top)
    {
        SetTextStyle(item, saved_);
        SetOrigin(originH_ - item->r.left, originV_ - item->r.top);
    }
    ~ItemOrigin()
    {
        SetOrigin(originH_, originV_);
        SetTextStyle(nullptr, saved_);
    }
    // A copy would restore the origin and style a second time, so copying is ruled out.
    ItemOrigin(const ItemOrigin&) = delete;
    ItemOrigin& operator=(const ItemOrigin&) = delete;

private:
    Int originH_, originV_;
    TextStyleRec saved_{};
};

// The text ending at right on the baseline; with a band, what a longer text left beside it is erased.
void drawEndingAt(const Bytes& text, Int right, Int baseline, Int bandTop = -1)
{
    const Int h = right - StringWidth(text);
    // The band is 13 high in an 18-high row, so erasing never reaches the next row. Row 0 passes a
    // band top of 0, which is why "no band" is -1.
    if (bandTop >= 0 && h > 0) EraseRect(Rect{bandTop, 0, bandTop + 13, h});
    MoveTo(h, baseline);
    DrawString(text);
}

Bytes moneyText(Int cents, bool withSign)
{
    if (withSign) return DollarsText(cents);
    Bytes text;
    CentsToString(cents, text);
    return text;
}

void setStyle(const View& panel, Int n, const TextStyleRec& style)
{
    // An item number the panel lacks is skipped; the others are invalidated so they repaint in the
    // new style.
    if (const View item = GetItem(panel, n)) {
        item->style = style;
        InvalRect(item->r);
    }
}

// The purchase of the quantities as typed; every check passed or the first failure's notice opened.
void buy(const View& panel)
{
    const Wagon& w = PlayerWagon();
    // A running balance: each row is charged against what the rows above left, so the row that
    // goes below zero is the one refused.
    Int money = gFormingShown ? gStartMoney : w.money;
    std::array<Int, kSupplyCount> bought{};
    for (Int k = 0; k < kSupplyCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        const Int q = fieldQuantity(panel, k);
        // Only a new journey demands oxen and food; at a fort any row may be zero.
        if (gFormingShown && (k == kSupplyOxen || k == kSupplyFood) && q == 0) {
            OpenPanel(NeedOxenFoodPanel);
            return;
        }
        // Affordability is tested before the limit, so a count that is both too dear and too large
        // opens the money notice.
        const Int left = money - StoreCost(k, q);
        if (left < 0) {
            OpenPanel(CantAffordPanel);
            return;
        }
        money = left;
        const Int count = storedCount(k, q);
        const Int held = gFormingShown ? 0 : w.supply[i];
        // The limit covers what is already held: 1000 bullets plus 50 boxes makes 2000, over 1980.
        // A new journey starts from nothing.
        if (held + count > gSupplyLimit[i]) {
            sTooManyItem = k;
            // Oxen are reported in yokes as typed, so 21 yokes fail as 42 oxen but the notice says
            // 21. Other goods are reported in wagon units.
            sTooManyCount = k == kSupplyOxen ? q : std::min(count, kLargestCount);
            OpenPanel(TooManyPanel);
            return;
        }
        // Start supplies are stored row by row, so a later failure leaves earlier rows written;
        // the next attempt overwrites them. gStartMoney changes only once all rows pass.
        if (gFormingShown) gStartSupplies[i] = count;
        else bought[i] = count;
    }
    if (gFormingShown) {
        gStartMoney = money;
        gLobbyState = kLobbySupplied;
        StartSolo();
        return;
    }
    // Every good has a price, so an unchanged balance means nothing was bought and no packets are
    // needed.
    if (money != w.money) {
        ByteWriter news = newsHeader(kNewsPurchase);
        news.u8(gMySlot);
        news.u8(bought[0]);
        news.u8(bought[1]);
        // Goods 2 and 6 take two bytes because their limits, 1980 and 2000, exceed 255; the limit
        // check keeps the other counts at 50 or less.
        news.u16(bought[2]);
        news.u8(bought[3]);
        news.u8(bought[4]);
        news.u8(bought[5]);
        news.u8(0);
        news.u16(bought[6]);
        news.u32(0);
        QueuePackets(kPacketNews, kBroadcast, news.bytes, 20, 0);
        ByteWriter command;
        command.u8(kCommandGoods);
        command.u8(gMySlot);
        for (Int c : bought) command.u16(c);
        // The change in money is negative for a purchase. The wagon itself is not altered here;
        // the command carrying the counts and this change goes to the leader.
        command.u32(money - w.money);
        QueuePackets(kPacketCommand, gState->leader, command.bytes, 20, 0);
    }
    ShowTravelScreen();
}

// A notice over the store: Return and the outline on its one button, the store's keys back on any click.
Int storeNotice(View view, Msg& msg, ViewProc self, Int ditl, bool savesKeys = true)
{
    const Int layout = PanelLayout(2, 13, ditl);
    switch (msg.what) {
    case kMsgOpen:
        // Open arrives first without data, to ask for the layout, and again once data exists; keys
        // are saved and bound only on the second, so the single PopKeys on click balances them.
        if (view->data.has_value() && savesKeys) {
            PushKeys();
            BindNoticeKeys(view, 1);
        }
        return layout;
    case kMsgClick:
        PopKeys();
        ClosePanel(self);
        return 1;
    default:
        return 0;
    }
}

} // namespace

Wagon& PlayerWagon() { return SlotWagon(*gState, gMySlot); }

// Landmark -1, before the first one, gives 100 percent; landmark 2 gives 125; 16 and beyond stay
// at 250.
Int StoreMarkup() { return gPriceMarkup[static_cast<std::size_t>(std::clamp<Int>(gState->landmark + 1, 0, 17))]; }

Int StoreCost(Int good, Int quantity)
{
    const Int base = gTradeValue[static_cast<std::size_t>(good)] * quantity;
    // Multiplying before dividing keeps the markup: 20 cents at 125 percent is 25, whereas 125 /
    // 100 first would give 1.
    return gFormingShown ? base : base * StoreMarkup() / 100;
}

Int StoreQuantity(const Bytes& text)
{
    const Bytes digits = pstrChars(text);
    Int value = 0;
    for (std::uint8_t c : digits) {
        // One non-digit makes the whole text zero, so "12a" counts as 0, as does an empty field.
        if (c < '0' || c > '9') return 0;
        value = std::min(value * 10 + (c - '0'), kLargestCount);
    }
    return value;
}

Int StorePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kStoreDITL);
    switch (msg.what) {
    case kMsgOpen:
        // The first open fills in the panel's texts before its layout is returned; the second,
        // with data present, sets up the items themselves.
        if (!view->data.has_value()) {
            view->style = kPanelStyle;
            Bytes money;
            if (gFormingShown) {
                CentsToString(gStartMoney, money);
                ParamText(IndString(kMoneyWords, kOutfitterName), money, IndString(kMoneyWords, kOutfittingHint));
            } else {
                // Matched by kCommandLeftStore on close; neither is sent while forming a journey.
                SendCommand(kCommandInStore, 0, 0);
                CentsToString(PlayerWagon().money, money);
                const Bytes place = gState->landmark == -1 ? IndString(kMoneyWords, kOutfitterName)
                                                           : IndString(kLandmarkNames, gState->landmark + 2);
                ParamText(place, money, IndString(kMoneyWords, kFortHint));
            }
            return layout;
        }
        for (Int n : {28, 29}) setStyle(view, n, kNoteStyle);
        for (Int n : {10, 11, 12, 26, 14}) setStyle(view, n, kColumnStyle);
        setStyle(view, kTitleItem, kTitleStyle);
        for (Int k = 0; k < kSupplyCount; ++k)
            if (const View field = GetItem(view, kFirstField + k)) field->user = StoreEditKey;
        InstallUserItem(view, kHaveItem, HaveItem);
        InstallUserItem(view, kCostItem, CostItem);
        InstallUserItem(view, kPriceItem, PriceItem);
        ClearKeys();
        gCancelItem = gFormingShown ? 0 : 2;
        gTENumeric = 1;
        gTEMaxChars = 2;
        gEditItems = kSupplyCount;
        PushKeys();
        PopKeys();
        InstallUserItem(view, kPictureItem, ImageItemProc, 0,
                        ImageSpec{kStoreImages, kStoreImages + kColorOffset, 0, 1, std::min<Int>(gScreenDepth, 8)});
        // A new journey cannot be left without buying, so its leave button is off; at a fort the
        // help button is off instead.
        DisableView(GetItem(view, gFormingShown ? kLeaveItem : kHelpItem));
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case kBuyItem: buy(view); break;
        case kHelpItem: OpenPanel(StoreHelpPanel); break;
        case kLeaveItem: ShowTravelScreen(); break;
        default: break;
        }
        return 1;
    case kMsgClose:
        ClearKeys();
        if (!gFormingShown) SendCommand(kCommandLeftStore, 0, 0);
        return 1;
    default:
        return 0;
    }
}

Int CantAffordPanel(View view, Msg& msg) { return storeNotice(std::move(view), msg, CantAffordPanel, kCantAffordDITL); }
Int NeedOxenFoodPanel(View view, Msg& msg) { return storeNotice(std::move(view), msg, NeedOxenFoodPanel, kNeedOxenFoodDITL); }
Int StoreHelpPanel(View view, Msg& msg) { return storeNotice(std::move(view), msg, StoreHelpPanel, kHelpDITL); }

Int TooManyPanel(View view, Msg& msg)
{
    // The store's keys were saved when it opened; this notice takes them over without saving them again.
    if (msg.what == kMsgOpen && !view->data.has_value()) {
        Bytes count;
        NumToCommas(sTooManyCount, count);
        // Plural names start at string 1 and singular ones at 8: holding three of good 3 and
        // buying one more gives a count of 1 and string 11.
        const Bytes name = IndString(kGoodsWords, sTooManyItem + (sTooManyCount == 1 ? 8 : 1));
        ParamText(count, gFormingShown ? gStoreParam : IndString(kGoodsWords, kAtFortPhrase), name);
        BindNoticeKeys(view, 1);
    }
    return storeNotice(std::move(view), msg, TooManyPanel, sTooManyItem == kSupplyOxen ? kTooManyOxenDITL : kTooManyDITL,
                       false);
}

void LeaveStore()
{
    // Notices are closed first, and even when the store panel itself is not found.
    for (ViewProc notice : {CantAffordPanel, NeedOxenFoodPanel, StoreHelpPanel, TooManyPanel}) ClosePanel(notice);
    if (!FindPanel(StorePanel)) return;
    if (!gFormingShown) ShowTravelScreen();
    ClosePanel(StorePanel);
}

Int StoreEditKey(View view, Msg&)
{
    const Int n = EditItemNumber(view);
    // Fields count from 1, and each width fits its good's limit: four digits for 2000 food, one
    // for the goods limited to 3, two for the rest.
    gTEMaxChars = n == 7 ? 4 : (n >= 4 && n <= 6) ? 1 : 2;
    return 1;
}

Int CostItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        // Removing first keeps a repeated open from leaving two timers on the item.
        RemoveTimer(view);
        AddTimer(view, 15);
        sShownCounts.fill(0);
        return 1;
    case kMsgTimer: {
        if (view->disabled != 0) return 1;
        const View panel = view->parent.lock();
        bool changed = false;
        for (Int k = 0; k < kSupplyCount; ++k) {
            const Int n = fieldQuantity(panel, k);
            Int& shown = sShownCounts[static_cast<std::size_t>(k)];
            if (n != shown) {
                shown = n;
                changed = true;
            }
        }
        if (changed) {
            GrafPtr saved;
            // A timer tick arrives outside an update, so the port is focused here before drawing
            // and put back afterwards.
            FocusPort(view, saved);
            DrawCosts(view);
            FocusPort(nullptr, saved);
        }
        return 1;
    }
    case kMsgUpdate: DrawCosts(view); return 1;
    case kMsgClose: RemoveTimer(view); return 1;
    default: return 0;
    }
}

void DrawCosts(const View& item)
{
    ItemOrigin origin(item);
    Int total = 0;
    for (Int k = 0; k < kSupplyCount; ++k) {
        const Int cost = StoreCost(k, sShownCounts[static_cast<std::size_t>(k)]);
        total += cost;
        const Int y = kRowHeight * k;
        drawEndingAt(moneyText(cost, k == 0), kCostRight, y + 11, y);
    }
    const Int y = kRowHeight * kSupplyCount;
    drawEndingAt(moneyText(total, true), kCostRight, y + 11, y);
}

Int PriceItem(View view, Msg& msg)
{
    if (msg.what != kMsgUpdate) return 0;
    ItemOrigin origin(view);
    for (Int k = 0; k < kSupplyCount; ++k) drawEndingAt(moneyText(StoreCost(k, 1), k == 0), kPriceRight, kRowHeight * k + 11);
    return 1;
}

Int HaveItem(View view, Msg& msg)
{
    if (msg.what != kMsgUpdate) return 0;
    ItemOrigin origin(view);
    const Wagon& w = PlayerWagon();
    for (Int k = 0; k < kSupplyCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        // While forming, the column shows the most that may be bought instead of what is held.
        const Int v = static_cast<std::int32_t>(gFormingShown ? gSupplyLimit[i] : w.supply[i]);
        // An odd ox rounds up and a part box rounds down: 5 oxen show as 3 yokes, 199 bullets as 9
        // boxes.
        const Int shown = k == kSupplyOxen ? (v + 1) / 2 : k == kSupplyBullets ? v / 20 : v;
        Bytes text;
        NumToString(shown, text);
        drawEndingAt(text, kHaveRight, kRowHeight * k + 11);
    }
    return 1;
}
