// The raft run down the last river: the mouse steers the raft past rocks that the current brings down, a
// small map shows how far the run has come, a rock that hits costs supplies, oxen and lives from the raft's
// own copy of the wagon, and the total is reported to the train leader when the run ends and the train
// arrives.
#pragma once

#include "Game/Brenvale.h"
#include "Game/Panels.h"
#include "Game/Sprites.h"

#include "MacToolbox/MacTypes.h"

#include <array>
#include <vector>

// The raft's panels, frames and texts.
constexpr Int kRaftIntroDITL = 9201;
constexpr Int kRaftDITL = 9200;
constexpr Int kArrivingDITL = 9202;
constexpr Int kRaftImages = 9200;
constexpr Int kBankImages = 9201;
constexpr Int kWaterImages = 9202;
constexpr Int kArrivingTexts = 3026;

constexpr Int kRaftSteps = 1340;
constexpr Int kRaftRockSlots = 3;

// The raft's copy of my wagon, from which crashes take their losses.
extern Wagon gRaftWagon;
// The start command, then the last crash's losses, then the final report.
extern LossPacket gRaftLoss;
extern std::array<Boolean, kPersons> gRaftDrowned;

void StartRaft();
Int RaftIntroPanel(View view, Msg& msg);
Int RaftPanel(View view, Msg& msg);
Int RaftItem(View view, Msg& msg);
Int ArrivingPanel(View view, Msg& msg);

void NewRaft();
void NewMarker();
void NewBanks(const SpriteWorld& world);
void NewRock();
void MoveRaft(const Sprite& sprite);
void MoveMarker(const Sprite& sprite);
void SlowBank(const Sprite& sprite);
void MoveRock(const Sprite& sprite);
void DrawRiver(const Rect& r);
Boolean RockHits(const Sprite& rock);

void LoseSupplies3(Int pct);
void LoseOxen2(Int pct);
void Drown2(Int pct);
void DrawRaftLosses();
// The pause's loss list under its heading: the goods, then each person drowned.
std::vector<Bytes> RaftLossLines();
void FinishRaft();

// The most rocks on the river at once, by the rain.
Int RaftMaxRocks(Int rain);

// Tests only: the run's state, its world and its counters.
struct RaftRun {
    SpriteWorld world;
    Int riverLeft = 0;
    Int steer = 0;
    Int raftH = 0;
    Int raftWidth = 0;
    Int crashPause = 0;
    Int rocks = 0;
    Int maxRocks = 0;
    Int rockWait = 0;
    Int lastRockX = 0;
    std::array<Boolean, kRaftRockSlots> rockUsed{};
};
RaftRun RaftRunForTesting();
void SetRaftForTesting(Int raftH, Int steer, Int rocks, Int maxRocks, Int rockWait, Int riverLeft);
void RaftResetForTesting();
