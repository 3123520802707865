// The game's start-up, in its fixed order: later steps rely on earlier ones.
#include "Game/Init.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Files.h"
#include "Game/IconButton.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "Game/Setup.h"
#include "Game/Sound_.h"
#include "Game/Title.h"
#include "Game/Utils.h"

#include "MacToolbox/Cursors.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Screen.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

Int gMachine = 0;
Int gProcessor = 0;
Int gSystemVersion = 0;
Int gATalkVersion = 0;
Boolean gPrefersColor = false;
Int gConfigVRef = -1;
Int gConfigDirID = 2;
Bytes gConfigName{0};

namespace {

constexpr Int kOldSystemText = 4;
constexpr Int kOldMachineText = 5;
constexpr Int kTuneTicks = 180;

bool exists(const std::string& path)
{
    // The error_code overload answers false on a failed lookup instead of throwing, so an
    // unreadable folder counts as not holding the file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The folder of the running program.
std::string programFolder()
{
    // readlink gives a length and adds no terminating zero, so the string is cut to n. A result
    // that fills all 4096 bytes may be cut short and is refused; "." stands in for it.
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return ".";
    exe.resize(static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

void Refuse(Int textIndex)
{
    Bytes text;
    GetIndString(text, kErrorTexts, textIndex);
    ErrorExit(kGeneralAlert, text);
}

} // namespace

void PlayOpeningTune()
{
    // Waits for the tune SoundInit started. No event loop runs yet, so SoundTask is called here, a
    // tick apart. Past the deadline the loop does not break: it tests userInfo again and ends once
    // the channel reads idle. Without a channel it ends at once.
    const Int deadline = TickCount() + kTuneTicks;
    while (gChannel && gChannel->userInfo != kSoundIdle) {
        if (TickCount() < deadline) {
            SoundTask();
            Int ticks = 0;
            Delay(1, ticks);
        } else {
            // A tune longer than its time is cut so that the game starts.
            SilenceSound();
            gPlayingTune = false;
            gQueued = 0;
        }
    }
}

std::vector<std::string> resourceFoldersIn(const std::string& appResources, const std::string& module)
{
    std::vector<std::string> folders;
    if (!appResources.empty()) folders.push_back(appResources);
    // Installed: the program in bin, its files in share/brenvale.
    for (const std::string& folder : {module, module + "/Resources", module + "/../share/brenvale"}) {
        // Order is priority, and a folder already listed is not added again. The comparison is of
        // the text: with appResources equal to module, three folders remain.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> resourceFolders()
{
    return resourceFoldersIn(applicationResourceFolder(), programFolder());
}

std::string resourcePathIn(const std::string& appResources, const std::string& module, const std::string& name)
{
    for (const std::string& folder : resourceFoldersIn(appResources, module)) {
        if (exists(folder + "/" + name)) return folder + "/" + name;
    }
    // Nothing was found, so this path names no regular file; the caller learns that on opening it.
    return module + "/" + name;
}

std::string resourcePath(const std::string& name)
{
    return resourcePathIn(applicationResourceFolder(), programFolder(), name);
}

void main_()
{
    gInBackground = false;
    Initialize();
    // Initialize comes first because it opens the sound channel and starts the tune waited for
    // here.
    PlayOpeningTune();
    ClearLogText();
    OpenPanel(TitlePanel);
    gQuit = false;
    gMouseRgn = NewRgn();
    while (!gQuit) DoEvent();
    ExitToShell();
}

void Initialize()
{
    FlushEvents(everyEvent, 0);
    InitCursor();
    CheckMachine();
    // A failure here ends the process before the game window exists.
    if (PacketsInit() != noErr) {
        CloseNetwork();
        ExitToShell();
    }
    gPrefersColor = false;
    PanelsInit();
    MessagesInit();
    OpenGameWindow();
    FindLaunchFiles();
    RecoverSavedFiles();
    ConfigInit();
    MenusInit();
    GetDateTime(qd.randSeed);
    SoundInit();
    StatesInit();
}

void CheckMachine()
{
    Gestalt(os("mach"), gMachine);
    // An answer of 0 or 1 turns negative and is refused below. The system version holds its parts
    // as hexadecimal digits, 0x602 for 6.0.2, and is tested first.
    gMachine -= 2;
    Gestalt(os("proc"), gProcessor);
    Gestalt(os("sysv"), gSystemVersion);
    Gestalt(os("atlk"), gATalkVersion);
    if (gSystemVersion < 0x602) Refuse(kOldSystemText);
    else if (gMachine < 0) Refuse(kOldMachineText);
}

void MessagesInit()
{
    gNewsQueue = std::make_shared<NewsQueue>(kNewsQueueSize);
    gNewsQueue2 = std::make_shared<NewsQueue>(kNewsQueue2Size);
    gNewsTarget = gNewsQueue;
    gLogBuffer = NewHandle(kLogBufferSize);
    // LogInfo points into the buffer just made, and ResetLog uses it and both queues, so all three
    // must exist by now.
    gLogInfo = LogInfo{Ptr(gLogBuffer, 0), Ptr(gLogBuffer, 0)};
    ResetLog();
}

void OpenGameWindow()
{
    gWindow = GetNewWindow(kGameWindow, nullptr, nullptr);
    if (!gWindow) Fatal(ResError(), "GetNewWindow");
    // Saved before the game window becomes the current port, to which the text settings below
    // apply.
    GetPort(gSavePort);
    SetPort(gWindow);
    TextFont(kTextFont);
    TextSize(14);
    TextFace(1);
    RootOpen(gWindow, true);
    // The host shows exactly the game window.
    Screen::shared().setViewport(gWindow->contentRect());
}

void FindLaunchFiles()
{
    gConfigVRef = -1;
    gConfigDirID = 2;
    GetIndString(gConfigName, kConfigStrings, kConfigNameString);
}

void MenusInit()
{
    const std::vector<MenuHandle> menus = GetNewMBar(kMenuBar);
    if (menus.empty()) Fatal(ResError(), "GetNewMBar");
    SetMenuBar(menus);
    DrawMenuBar();
}

void SoundInit()
{
    SndNewChannel(gChannel, 0, 0, nullptr);
    // Marked idle before the tune is asked for: PlayOpeningTune takes any other value as a sound
    // still playing.
    if (gChannel) gChannel->userInfo = kSoundIdle;
    PlaySound(kSndOpeningTune);
}

void StatesInit()
{
    // Three separate objects, because resuming a journey copies gTrain into both of the others.
    gTrain = std::make_shared<GameState>();
    gState = std::make_shared<GameState>();
    gPrev = std::make_shared<GameState>();
    gLobbyState = 0;
    ModelInit();
    LoadButtonImages();
}
