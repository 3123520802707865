// The train model: the clock that advances the leader's train, the state broadcast every machine rebuilds
// its copy from, the system messages, the leader's commands, the daily step, the random events of the trail
// and the checks that keep a train going or take wagons out of it.
#pragma once

#include "Game/Brenvale.h"
#include "Game/LeaderCommands.h"
#include "Game/Packets.h"

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/OSUtils.h"

#include <array>
#include <memory>

// MARK: Model clock, state broadcast and system messages

// A parked system message; kind 0 marks a free slot.
struct ModelMessage {
    Int kind = 0;
    Int a = 0;
    Int b = 0;
    Int c = 0;
};

constexpr Int kMessageSlots = 8;
constexpr Int kModelInterval = 75;  // ticks between two firings of the model
constexpr Int kStateParts = 8;      // parts the whole image fills

// System message kinds.
constexpr Int kMsgStartHunt = 1;
constexpr Int kMsgJourneyStart = 3;
constexpr Int kMsgTravelScreen = 4;
constexpr Int kMsgTrailEnd = 6;
constexpr Int kMsgExitTrain = 7;
constexpr Int kMsgQuitTrain = 8;
constexpr Int kMsgGameOver = 9;
constexpr Int kMsgStartRaft = 10;
constexpr Int kMsgTalkAnswer = 11;
constexpr Int kMsgTalkEnded = 12;
constexpr Int kMsgMourning = 13;

// Model steps counted towards the next day (0 to 255).
extern Int gModelTicks;
// While a question holds the journey no day passes, moving or resting; the steps wait where they stood.
extern Boolean gModelHeld;
extern std::array<ModelMessage, kMessageSlots> gMessages;
// Busy slots of gMessages.
extern Int gMessageCount;
// Reassembly of the state image, and per part whether it has arrived and with which serial.
extern std::array<std::uint8_t, kGameStateSize> gStateBuffer;
extern std::array<Int, 32> gNodeMissing;
extern std::array<Int, kStateParts> gNodeSerial;
// Complete state images applied since start-up; screens compare it to notice a new state.
extern Int gStateCount;
// This player's slot in the train order.
extern Int gMySlot;
// A death was just announced and the mourning panels are pending.
extern Boolean gMourning;
// The model's VBL task.
extern VBLTaskPtr gModelVBL;

// Clears the modes and the message slots, adds the model's packet filters and installs its clock.
void ModelInit();
// The clock's action, every 75 ticks.
void ModelVBL(const VBLTaskPtr& task);
// Queues one state packet of gTrain.
void BroadcastState();
// The length of the used prefix of a state image: the header and startWagons wagons (one when 0).
Int StateImageLength(const GameState& state);
// Copies the used prefix of one state into another; clamps the source's counts to 32 first.
void CopyState(GameState& source, GameState& target);
// Sends an 8-byte command record to the train leader.
void SendCommand(Int command, Int argument, Int value);
// Queues a four-byte system message to a node (255 everyone).
void SendSystemMessage(Int node, Int kind, Int a, Int b, Int flags = 0);
void StateFilter(const PacketHeader& packet);
void SystemFilter(const PacketHeader& packet);
// Applies the parked system messages; once per main-loop pass.
void ApplyMessages();

// MARK: Train leader's commands

// Raised when a crossing's losses include a death; cleared when their mourning message is sent.
extern Boolean gNewDeaths;

void CommandFilter(const PacketHeader& packet);

// MARK: Daily step

extern const std::array<Int, 12> gDaysInMonth;
// Whether the day is one of the journey's calendar: a year from 1 to the most its 16 bits hold, months 1 to
// 12, and February 29 in a leap year of the Gregorian rule (1900 is none, 2000 is one).
Boolean IsTrailDate(Int year, Int month, Int day);
// Per mille, by region and month.
extern const std::array<std::array<Int, 12>, 6> gRainChance;
// Degrees Fahrenheit, by region and month.
extern const std::array<std::array<Int, 12>, 6> gTemperature;
// Miles of the leg leading to each landmark; column 1 is the other leg of a fork.
extern const std::array<std::array<Int, 2>, 19> gTrailMiles;

constexpr Int kFirstForkLandmark = 7;
constexpr Int kSecondForkLandmark = 14;
constexpr Int kMountainLandmark = 12; // harsher country from here on
constexpr Int kLastLandmark = 16;

// Miles of the leg to a landmark, 0 outside the table.
Int LegMiles(Int landmark, Int column);
Boolean IsRiver(Int landmark);

// One simulated day of gTrain.
void NextDay();
void AdvanceDate();
void DailyUpdate();
// Today's temperature class 0 to 5 for gTrain.
Int Temperature();
// The fewest oxen of an occupied wagon (9999 for none); announces wagons left without oxen.
Int FewestOxen();
void RiverDepth();

// News records of the model, dated with gTrain.
void News(Int code, Int slot, Int argument, Boolean now);
void TrainNews(Int code);
void Arrived(Int code, Int argument);
void SendLosses(Int code, Int slot, const std::array<Int, kSupplyCount>& supplies, Int money);

// The occupied slots of a state (below its slots count), in slot order.
struct SlotList {
    std::array<Int, kWagonSlots> slot{};
    Int count = 0;
};
SlotList OccupiedSlots(const GameState& state);
// The wagon in a slot of a state.
Wagon& SlotWagon(const GameState& state, Int slot);

// MARK: Train membership and wagon checks

void NewTrain();
// Whether a wagon of gState is blocked; changes nothing.
Boolean CantContinue();
// The first wagon of a state, in slot order, that cannot go on, and why: 1 no oxen, 2 to 4 a broken wheel,
// axle or tongue without a spare, 5 hunting, 6 in a store; reason 0 when every wagon can go on. A flag
// that no longer holds the train (oxen found again, a part a spare will mend) is no reason.
struct WagonStop {
    Int slot = kNone;
    Int reason = 0;
};
WagonStop StopReason(const GameState& state);
// The leader's check when the train is told to continue; repairs broken parts from spares.
Boolean CheckWagons();
void CheckEmptyTrain();
void WagonGone(Wagon& w, Int slot);

// MARK: Random events

constexpr Int kOccupationMender1 = 1;
constexpr Int kOccupationMender2 = 2;
constexpr Int kOccupationHealer = 3;
constexpr Int kOccupationOxHand = 4;

struct PickedWagon {
    Wagon* wagon = nullptr;
    Int slot = kNone;
};

void RandomEvents();
PickedWagon PickWagon();
Int PickPerson(const Wagon& w);
Boolean HasOccupation(const GameState& state, Int occupation);
void HoldTrain(Int days);
void LoseSupplies(Int percent, Wagon& w, std::array<Int, kSupplyCount>& losses);
void SomeoneSuffers(Wagon& w, Int slot);
void PersonDies(Wagon& w, Int slot, Int person, Int code);

void Snakebite();
void BrokenBone();
void BrokenPart();
void OxProblem();
void Lost();
void LostTrail();
void RoughTrail();
void Storm();
void Blizzard();
void Drought();
void Berries(Wagon& w, Int slot);
void Accident();
void Thief();
void FindAbandonedWagon();
