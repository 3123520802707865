// The main event loop, fatal errors and quitting.
#include "Game/Main_.h"

#include "MacToolbox/OSUtils.h"

WindowPtr gWindow;
GrafPtr gSavePort;
Boolean gQuit = false;
Boolean gInBackground = false;
RgnHandle gMouseRgn;
Int gPlaying = 0;
Int gArrivedAt = -2;
Int gShownLandmark = -1;

void DoEvent() {}
void ActivateWindow(const WindowPtr&, Boolean) {}
void Fatal(Int, const Bytes&) { ExitToShell(); }
void DiskError(Int, Boolean) {}
Boolean ErrorMessage(const Bytes&, Bytes&) { return false; }
void AppendNumber(Int, Bytes&) {}
void Quit() { gQuit = true; }
void ShowTravelScreen() {}
