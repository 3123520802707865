// The main event loop, the error exits every area uses, the orderly quit and the travel screen's rebuild.
#pragma once

#include "MacToolbox/Events.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Windows.h"

#include <string_view>

// The disk-error table, the error texts, and the fatal and disk-error alerts.
constexpr Int kErrorTable = 1000;
constexpr Int kErrorTexts = 1001;
constexpr Int kDiskAlert = 1001;
constexpr Int kFatalAlert = 1000;

// The game's own error code.
constexpr OSErr kGameError = -5000;

// The game window and the port that was current before it.
extern WindowPtr gWindow;
extern GrafPtr gSavePort;
// The main loop runs until this is set.
extern Boolean gQuit;
// True while the game window is inactive.
extern Boolean gInBackground;
// The empty mouse region passed to WaitNextEvent.
extern RgnHandle gMouseRgn;
// 0 at the title, 1 while a game is being set up, 2 on the trail.
extern Int gPlaying;
// The landmark just arrived at (-2 none) and the one last shown by the travel screen (-1 none).
extern Int gArrivedAt;
extern Int gShownLandmark;

// One pass of the main loop.
void DoEvent();
void ActivateWindow(const WindowPtr& window, Boolean active);
// Shows the fatal alert, closes the network and ends the program.
[[noreturn]] void Fatal(Int code, const Bytes& tag);
[[noreturn]] inline void Fatal(Int code, std::string_view tag) { Fatal(code, pstr(tag)); }
// Returns only for a non-fatal error whose text is known.
void DiskError(Int code, Boolean fatal);
// Whether anyone can answer an alert: a window, or a script driving a headless run. Without either, an
// error is told on standard error and nothing waits for an answer.
bool AlertsCanBeAnswered();
// Says a message to whatever started the game as well, so a run without a screen tells it too.
void SayOnStandardError(const Bytes& text);
// Ends the run over an error the game cannot go on from: the text goes to standard error, then to stop
// alert alertID where someone can answer it.
[[noreturn]] void ErrorExit(Int alertID, const Bytes& text);
// Looks up "code,text" in the disk-error table.
Boolean ErrorMessage(const Bytes& codeText, Bytes& message);
// Appends the decimal text of value to the length-prefixed text.
void AppendNumber(Int value, Bytes& text);
// The orderly shutdown; the main loop ends after this pass.
void Quit();
// Queues the panels of the travel screen.
void ShowTravelScreen();
