// Setting up a journey: the lobby announcements that tell the packet bus how far this machine's party has
// got, and the screens from the introduction to the choice of the starting month.
#pragma once

#include "Game/Brenvale.h"
#include "Game/Packets.h"
#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"

#include <array>

// The set-up panels and the default names.
constexpr Int kIntroDITL = 9220;
constexpr Int kPartySetupDITL = 9020;
constexpr Int kOccupationsDITL = 9022;
constexpr Int kNoNameDITL = 9019;
constexpr Int kOccupationsInfoDITL = 9021;
constexpr Int kMonthDITL = 9080;
constexpr Int kDefaultNames = 3006;

// MARK: Lobby

// gLobbyState: 0 not in the lobby, 1 leaving (sent once), 2 party not yet named, 3 party named, 4 supplies
// bought; a received 5 counts like 4.
constexpr Int kLobbyOut = 0;
constexpr Int kLobbyLeaving = 1;
constexpr Int kLobbyJoined = 2;
constexpr Int kLobbyNamed = 3;
constexpr Int kLobbySupplied = 4;

constexpr Int kLobbyEntries = 60;
constexpr Int kLobbyPacketSize = 118;
// A machine or wagon not heard for longer than this many ticks is forgotten.
constexpr Int kLobbySilence = 2250;

// A machine heard on the bus.
struct LobbyEntry {
    Int node = 0;
    Int state = 0;
    Int heard = 0;
    Bytes train{0};
    Bytes name{0};

    friend bool operator==(const LobbyEntry&, const LobbyEntry&) = default;
};

extern Int gLobbyState;
extern std::array<LobbyEntry, kLobbyEntries> gLobby;
extern Int gLobbyCount;
// Per train slot, the tick its machine was last heard.
extern std::array<Int, kWagonSlots> gHeard;

// The 118-byte announcement of this machine's set-up.
Bytes lobbyPacket();
// The lobby's housekeeping: silent wagons and machines forgotten, then the announcement queued.
void LobbyVBL();
void LobbyFilter(const PacketHeader& packet);
// Leaves set-up: one leaving announcement, then no more.
void LeaveLobby();

// MARK: Party set-up

constexpr Int kOccupations = 8;
constexpr Int kTrainNameCount = 9;

extern std::array<Bytes, kPersons> gPartyNames;
extern Int gPartySize;
extern Int gOccupation;
// Starting money in cents, by occupation.
extern const std::array<Int, kOccupations> gOccupationMoney;
extern Int gStartMoney;
extern std::array<Int, kSupplyCount> gStartSupplies;
extern Bytes gTrainName;
extern std::array<Bytes, kTrainNameCount> gTrainNames;
extern std::array<Boolean, kTrainNameCount - 1> gTrainNameUsed;
extern Int gTrainChoice;

// The title's button that starts a journey: a fresh train, the lobby joined, the introduction shown.
void TravelTheTrail();
// After the outfitting store: the one-wagon train made ready and the month asked for.
void StartSolo();

Int IntroPanel(View view, Msg& msg);
Int PartyPanel2(View view, Msg& msg);
Int NoNamePanel(View view, Msg& msg);
Int OccupationsInfoPanel(View view, Msg& msg);
Int MonthPanel(View view, Msg& msg);

// Tests only: the lobby and the party back to their start.
void SetupResetForTesting();
