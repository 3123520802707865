// The program entry: prepares the toolbox and hands the game to the application shell.
#include "Game/About.h"
#include "Game/Controls.h"
#include "Game/Init.h"

#include "MacToolbox/App.h"
#include "MacToolbox/Resources.h"

int main()
{
    BVApp::openResourceFiles("The Brenvale cannot start", {resourcePath("System.rsrc"), resourcePath("Brenvale.rsrc")},
                             resourceFolders());
    // The game's file was opened last, so it is the current one: the about box reads its version there.
    RecordAppResFile();
    RegisterGameControls();
    BVApp::run("The Brenvale", [] { main_(); });
}
