#include "Game/Journey.h"

Handle gResume;
std::array<Int, 32> gResumeSlots{};
ListHandle gResumeList;
Int gResumeChoice = -1;
Int gResumeCount = 0;
Int gLoaded = 0;

void LoadGame() {}
Int ListResumeWagons(const ListHandle&, std::array<Int, 32>&, Int&) { return 0; }
void ResumeJourney() {}
