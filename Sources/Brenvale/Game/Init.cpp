// The game's start-up, in its fixed order: later steps rely on earlier ones.
#include "Game/Init.h"

#include "Game/Main_.h"
#include "Game/Panels.h"

#include "MacToolbox/Cursors.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Screen.h"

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

constexpr Int kGameWindow = 1000;
constexpr Int kMenuBar = 1000;
constexpr Int kErrorTexts = 1001;
constexpr Int kOldSystemText = 4;
constexpr Int kOldMachineText = 5;
constexpr Int kMessageAlert = 2003;
constexpr Int kGameTexts = 3000;
constexpr Int kConfigNameText = 5;

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The folder of the running program.
std::string programFolder()
{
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
    // needs: SetAlertText(text), which prepares the text for alert 2003
    ParamText(text, Bytes{0}, Bytes{0}, Bytes{0});
    StopAlert(kMessageAlert);
    ExitToShell();
}

} // namespace

std::string resourcePathIn(const std::string& appResources, const std::string& module, const std::string& name)
{
    if (!appResources.empty() && exists(appResources + "/" + name)) return appResources + "/" + name;
    if (exists(module + "/" + name)) return module + "/" + name;
    if (exists(module + "/Resources/" + name)) return module + "/Resources/" + name;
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
    // needs: the opening tune: while gChannel plays (its userInfo non-zero) and TickCount() is before the
    //        deadline TickCount() + 180, SoundTask() and Delay(1); at the deadline the channel is silenced
    //        (quiet command, disposed at once, userInfo 0), gPlayingTune = false and gQueued = 0
    // needs: ClearLogText() (the log text)
    // needs: OpenPanel(TitlePanel) (the title screen)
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
    // needs: PacketsInit() (the packet bus); when it reports an error, CloseNetwork() and ExitToShell()
    gPrefersColor = false;
    PanelsInit();
    MessagesInit();
    OpenGameWindow();
    FindLaunchFiles();
    // needs: ConfigInit() (finds or creates the configuration file and reads it)
    MenusInit();
    GetDateTime(qd.randSeed);
    SoundInit();
    StatesInit();
}

void CheckMachine()
{
    Gestalt(os("mach"), gMachine);
    gMachine -= 2;
    Gestalt(os("proc"), gProcessor);
    Gestalt(os("sysv"), gSystemVersion);
    Gestalt(os("atlk"), gATalkVersion);
    if (gSystemVersion < 0x602) Refuse(kOldSystemText);
    else if (gMachine < 0) Refuse(kOldMachineText);
}

void MessagesInit()
{
    // needs: gNewsQueue over a new 1024-byte handle and gNewsQueue2 over a new 256-byte handle (start,
    //        current and end at 0, 0 and the size, nothing lost), gNewsTarget = gNewsQueue
    // needs: gLogBuffer = a new 10240-byte handle with gLogInfo at its offset 0, then ResetLog()
}

void OpenGameWindow()
{
    gWindow = GetNewWindow(kGameWindow, nullptr, nullptr);
    if (!gWindow) Fatal(ResError(), "GetNewWindow");
    GetPort(gSavePort);
    SetPort(gWindow);
    TextFont(6322);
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
    GetIndString(gConfigName, kGameTexts, kConfigNameText);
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
    // needs: SndNewChannel into gChannel (no callback), its userInfo 0, then PlaySound(9007), the opening tune
}

void StatesInit()
{
    // needs: gTrain, gState and gPrev = three new GameState records
    // needs: gLobbyState = 0 (the lobby)
    // needs: ModelInit() (the model: its modes, messages, packet filters and its VBL task)
    // needs: LoadButtonImages() (the icon buttons)
}
