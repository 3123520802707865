// Trading with emigrants met on the trail: the wagon names a good and an amount it wants, an emigrant has
// nothing to offer or asks for an amount of another of the wagon's goods, and an accepted trade goes to the
// train leader as a change of goods.
#pragma once

#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"

#include <array>

// The trade panels and the answers to an offer.
constexpr Int kWantDITL = 6120;
constexpr Int kGoodsDITL = 6121;
constexpr Int kOfferDITL = 6310;
constexpr Int kMessageDITL = 6290;
constexpr Int kOfferTexts = 2051;

// Cents per counted unit: a yoke, a set, a bullet, a wheel, an axle, a tongue, a pound of food, a dollar.
constexpr std::array<Int, 8> kTradeOfferValue{2000, 1000, 10, 1000, 1000, 1000, 20, 100};
// The most the amount field holds; more could only come from outside the field and is refused.
constexpr Int kMostWanted = 9999;

// The trade under way is with an emigrant (the leader's trade between wagons then does nothing).
extern Boolean gTradeWithEmigrant;
// The good wanted (0 to 7) and how much: yokes for oxen, cents for money, else the good's units.
extern Int gWantItem;
extern Int gWantAmount;
// The good the emigrant asks for (8: no offer) and how much, counted like the wanted amount.
extern Int gGiveItem;
extern Int gGiveCount;
extern Boolean gNobodyHasIt;

// The travel screen's trade button: only a wagon travelling alone trades.
void TradeButton();
// The emigrant's answer to gWantItem and gWantAmount, from the player's wagon in gState.
void ComputeOffer();

Int TradeWantPanel(View view, Msg& msg);
Int TradeOfferPanel(View view, Msg& msg);
Int TradeMessagePanel(View view, Msg& msg);
