// The game's start-up: the resource files, the machine check, the game window, the menus and the defaults
// of the game's global states, in their fixed order.
#pragma once

#include "MacToolbox/MacTypes.h"

#include <string>
#include <vector>

// The game window and the menu bar.
constexpr Int kGameWindow = 1000;
constexpr Int kMenuBar = 1000;

// Machine facts, shown by the about box.
extern Int gMachine;
extern Int gProcessor;
extern Int gSystemVersion;
extern Int gATalkVersion;
extern Boolean gPrefersColor;

// Where the configuration file lives.
extern Int gConfigVRef;
extern Int gConfigDirID;
extern Bytes gConfigName;

// The path of a resource file of the game: the application's resource folder when it holds the file, else
// the first of module/name and module/Resources/name that exists, else module/name.
std::string resourcePath(const std::string& name);
std::string resourcePathIn(const std::string& appResources, const std::string& module, const std::string& name);
// The folders looked in, in order: the application's resource folder, the program's folder, its Resources
// folder and, for an installed copy, ../share/brenvale beside it.
std::vector<std::string> resourceFolders();
std::vector<std::string> resourceFoldersIn(const std::string& appResources, const std::string& module);
// The game's main routine on the game thread; ends the process.
[[noreturn]] void main_();
void Initialize();
// Lets the opening tune play, at most 180 ticks.
void PlayOpeningTune();
void CheckMachine();
void MessagesInit();
void OpenGameWindow();
void FindLaunchFiles();
void MenusInit();
void SoundInit();
void StatesInit();
