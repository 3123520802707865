// The store: one panel serves as the outfitting store of a new journey and as the store of every fort on
// the trail, with the goods' prices, the fort markups, the most a wagon may hold, the quantity fields with
// their live cost column, and the notices that refuse a purchase.
#pragma once

#include "Game/Brenvale.h"
#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"

#include <array>

// The store's panels and frames.
constexpr Int kStoreDITL = 9030;
constexpr Int kHelpDITL = 9031;
constexpr Int kCantAffordDITL = 9032;
constexpr Int kTooManyDITL = 9033;
constexpr Int kTooManyOxenDITL = 9034;
constexpr Int kNeedOxenFoodDITL = 9035;
constexpr Int kStoreImages = 9030;

// Cents per counted unit (a yoke, a set, a box of 20 bullets, a part, a pound); the eighth entry is money's
// own value in trades.
extern const std::array<Int, 8> gTradeValue;
// The most of each good a wagon may hold, in the wagon's units (oxen, sets, bullets, parts, pounds).
extern const std::array<Int, kSupplyCount> gSupplyLimit;
// Percent of the base price, by the landmark + 1 the train stands at.
extern const std::array<Int, 18> gPriceMarkup;

// True: the store opens as the outfitting store; false: as a fort's store.
extern Boolean gFormingShown;
// The too-many notice's second parameter in the outfitting store.
extern Bytes gStoreParam;


// The player's own wagon in gState.
Wagon& PlayerWagon();
// The markup percent at the train's landmark.
Int StoreMarkup();
// The cents q counted units of good k cost in the store as it stands (outfitting or fort).
Int StoreCost(Int good, Int quantity);
// What a quantity field holds as a count: its digits, and 0 for anything that is not a plain count.
Int StoreQuantity(const Bytes& text);

// Where the cost column's figures end, from the column's left: room for the total of the largest counts
// the fields take at the dearest fort.
constexpr Int kCostRight = 80;
// The store panel and its notices.
Int StorePanel(View view, Msg& msg);
Int CantAffordPanel(View view, Msg& msg);
Int NeedOxenFoodPanel(View view, Msg& msg);
Int StoreHelpPanel(View view, Msg& msg);
Int TooManyPanel(View view, Msg& msg);
// Closes the store and its notices as its leave button would, so the wagon is no longer in the store.
void LeaveStore();

// Items of the store panel.
Int StoreEditKey(View view, Msg& msg);
Int CostItem(View view, Msg& msg);
Int PriceItem(View view, Msg& msg);
Int HaveItem(View view, Msg& msg);
void DrawCosts(const View& item);
