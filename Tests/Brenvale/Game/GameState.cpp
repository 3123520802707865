// The game's own process-wide state, added to the reset every test starts from.
#include "ProcessState.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Controls.h"
#include "Game/Hunt.h"
#include "Game/IconButton.h"
#include "Game/Images.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "Game/Status.h"

namespace {

// Registering happens while static objects are initialised, before main runs; the bool is there
// just to make that call possible.
const bool sGameReset = addProcessReset([] {
    gWindow = nullptr;
    gQuit = false;
    gInBackground = false;
    gPlaying = 0;
    gArrivedAt = -2;
    gShownLandmark = -1;
    // Three separate objects, so a change a test makes to one of them does not show up in the
    // others.
    gTrain = std::make_shared<GameState>();
    gState = std::make_shared<GameState>();
    gPrev = std::make_shared<GameState>();
    gModelTicks = 0;
    gModelHeld = false;
    gMessages = {};
    gMessageCount = 0;
    gStateBuffer = {};
    gNodeMissing = {};
    gNodeSerial = {};
    gStateCount = 0;
    gMySlot = 0;
    gMourning = false;
    gModelVBL = nullptr;
    gNewDeaths = false;
    gPackets.clear();
    gFilters.clear();
    gMyID = 42;
    gSerial = 0;
    gMachines = 0;
    gQueueFull = false;
    gButtonImages = nullptr;
    gLogTE = nullptr;
    gLogView = nullptr;
    gLogRef = -1;
    // The log is emptied only once its buffer and both news queues exist. In a process that has
    // not set them up yet, this step is skipped and the resets below still run.
    if (gLogBuffer && gNewsQueue && gNewsQueue2) ResetLog();
    gMirror = false;
    PanelsResetForTesting();
    ControlsResetForTesting();
    StatusResetForTesting();
    HuntResetForTesting();
    ResetConfig();
});

} // namespace
