#include "Game/Files.h"

GameFile gSaveFile;
Int gSaveRef = -1;
Handle gSave;
OSType gGameType = 0;

Boolean SaveGame() { return false; }
Boolean LoadGameFile() { return false; }
