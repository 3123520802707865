// Interim bodies; the model follows.
#include "Game/Model.h"

Int gModelTicks = 0;
std::array<ModelMessage, kMessageSlots> gMessages{};
Int gMessageCount = 0;
std::array<std::uint8_t, kGameStateSize> gStateBuffer{};
std::array<Int, 32> gNodeMissing{};
std::array<Int, kStateParts> gNodeSerial{};
Int gStateCount = 0;
Int gMySlot = 0;
Boolean gMourning = false;
VBLTaskPtr gModelVBL;
Boolean gNewDeaths = false;
const std::array<Int, 12> gDaysInMonth{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::array<std::array<Int, 12>, 6> gRainChance{};
const std::array<std::array<Int, 12>, 6> gTemperature{};
const std::array<std::array<Int, 2>, 19> gTrailMiles{};

void ModelInit() {}
void ModelVBL(const VBLTaskPtr&) {}
void BroadcastState() {}
Int StateImageLength(const GameState&) { return 0; }
void CopyState(GameState&, GameState&) {}
void SendCommand(Int, Int, Int) {}
void SendSystemMessage(Int, Int, Int, Int, Int) {}
void StateFilter(const PacketHeader&) {}
void SystemFilter(const PacketHeader&) {}
void ApplyMessages() {}
void CommandFilter(const PacketHeader&) {}
Int LegMiles(Int, Int) { return 0; }
Boolean IsRiver(Int) { return false; }
void NextDay() {}
void AdvanceDate() {}
void DailyUpdate() {}
Int Temperature() { return 0; }
Int FewestOxen() { return 0; }
void RiverDepth() {}
void News(Int, Int, Int, Boolean) {}
void TrainNews(Int) {}
void Arrived(Int, Int) {}
void SendLosses(Int, Int, const std::array<Int, kSupplyCount>&, Int) {}
SlotList OccupiedSlots(const GameState&) { return {}; }
Wagon& SlotWagon(const GameState&, Int) { return *gTrain->wagon[0]; }
void NewTrain() {}
Boolean CantContinue() { return false; }
Boolean CheckWagons() { return false; }
void CheckEmptyTrain() {}
void WagonGone(Wagon&, Int) {}
void RandomEvents() {}
PickedWagon PickWagon() { return {}; }
Int PickPerson(const Wagon&) { return 0; }
Boolean HasOccupation(const GameState&, Int) { return false; }
void HoldTrain(Int) {}
void LoseSupplies(Int, Wagon&, std::array<Int, kSupplyCount>&) {}
void SomeoneSuffers(Wagon&, Int) {}
void PersonDies(Wagon&, Int, Int, Int) {}
void Snakebite() {}
void BrokenBone() {}
void BrokenPart() {}
void OxProblem() {}
void Lost() {}
void LostTrail() {}
void RoughTrail() {}
void Storm() {}
void Blizzard() {}
void Drought() {}
void Berries(Wagon&, Int) {}
void Accident() {}
void Thief() {}
void FindAbandonedWagon() {}
