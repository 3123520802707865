// The game's start-up.
#include "Game/Init.h"

#include "MacToolbox/OSUtils.h"

Int gMachine = 0;
Int gProcessor = 0;
Int gSystemVersion = 0;
Int gATalkVersion = 0;
Boolean gPrefersColor = false;
Int gConfigVRef = -1;
Int gConfigDirID = 2;
Bytes gConfigName;

std::string resourcePath(const std::string& name) { return name; }
void main_() { ExitToShell(); }
void Initialize() {}
void CheckMachine() {}
void MessagesInit() {}
void OpenGameWindow() {}
void FindLaunchFiles() {}
void MenusInit() {}
void SoundInit() {}
void StatesInit() {}
