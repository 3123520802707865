// The program entry: prepares the toolbox and hands the game to the application shell.
#include "Game/About.h"
#include "Game/Controls.h"
#include "Game/Init.h"

#include "MacToolbox/App.h"
#include "MacToolbox/Resources.h"

int main()
{
    for (const char* name : {"System.rsrc", "Brenvale.rsrc"}) OpenGameResourceFile(resourcePath(name));
    // The game's file was opened last, so it is the current one: the about box reads its version there.
    RecordAppResFile();
    RegisterGameControls();
    BVApp::run("The Brenvale", [] { main_(); });
}
