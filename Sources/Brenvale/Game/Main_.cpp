// The main event loop, fatal errors and quitting.
#include "Game/Main_.h"

#include "Game/Brenvale.h"
#include "Game/Commands.h"
#include "Game/IconButton.h"
#include "Game/Log.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "Game/Sound_.h"
#include "Game/Status.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/App.h"
#include "MacToolbox/Cursors.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/Resources.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Runs the program one event at a time and holds the ways it stops. DoEvent first lets sound and
// waiting messages advance, offers the event to RootEvent, and handles only what that leaves:
// menus, keys, updates and activation. Fatal, ErrorExit and a fatal DiskError report on standard
// error, show an alert if one can be answered, close the network and leave through ExitToShell,
// while Quit takes things down and raises gQuit. ShowTravelScreen picks the panels from gState
// together with gArrivedAt and gShownLandmark.
WindowPtr gWindow;
GrafPtr gSavePort;
Boolean gQuit = false;
Boolean gInBackground = false;
RgnHandle gMouseRgn;
Int gPlaying = 0;
// ShowTravelScreen shows the travel panels at this landmark even while toNext is 0; -2 stands for
// none.
Int gArrivedAt = -2;
Int gShownLandmark = -1;

namespace {

// These two index kErrorTable, the list ErrorMessage searches for codes; the two after them index
// kErrorTexts.
constexpr Int kFatalSentence = 14;
constexpr Int kDiskSentence = 15;
constexpr Int kFatalText = 2;
constexpr Int kOutOfMemoryText = 3;

void StopSound()
{
    SilenceSound();
    gPlayingTune = false;
}

void EnableMenuItem(Int menu, Int item, bool enable)
{
    if (enable) EnableItem(GetMHandle(menu), item);
    else DisableItem(GetMHandle(menu), item);
}

// A program that had to stop says so to whatever started it.
constexpr int kFailedExit = 1;

void reportError(const Bytes& text, const Bytes& detail)
{
    const std::string more = fromMacRoman(pstrChars(detail));
    std::fprintf(stderr, "The Brenvale: %s%s%s\n", fromMacRoman(pstrChars(text)).c_str(), more.empty() ? "" : " ", more.c_str());
}

} // namespace

void SayOnStandardError(const Bytes& text) { reportError(text, Bytes{0}); }

// A headless run without BV_SCRIPT skips the alerts, so the text on standard error is then the
// only report.
bool AlertsCanBeAnswered() { return !BVApp::isHeadless() || std::getenv("BV_SCRIPT") != nullptr; }

void DoEvent()
{
    SoundTask();
    ApplyMessages();
    EventRecord event;
    const bool got = WaitNextEvent(everyEvent, event, 0, gMouseRgn.get());
    // RootEvent runs even when no event came, so it must stay on the left of the test.
    if (RootEvent(event) || !got) return;
    const Int ch = event.message & charCodeMask;
    switch (event.what) {
    case mouseDown: {
        WindowPtr window;
        const Int part = FindWindow(event.where, window);
        if (part == inMenuBar) DoMenu(MenuSelect(event.where));
        else if (part == inContent && window && window != FrontWindow()) SelectWindow(window);
        break;
    }
    case autoKey:
        // A held Return or Command key must not repeat its button or command.
        if ((event.modifiers & cmdKey) != 0 || ch == 13 || ch == 3) break;
        [[fallthrough]];
    case keyDown:
        if ((event.modifiers & cmdKey) != 0) {
            // Command-period falls through to the menus when no cancel button is set.
            if (ch == '.' && gCancelItem != 0) PressButton(gKeyPanel, gCancelItem);
            else DoMenu(MenuKey(ch));
        } else if ((ch == 13 || ch == 3) && gReturnItem != 0) {
            PressButton(gKeyPanel, gReturnItem);
        } else if (ch == 27 && gCancelItem != 0) {
            // Escape, like Command-period, presses the cancel button.
            PressButton(gKeyPanel, gCancelItem);
        }
        break;
    case updateEvt:
        if (const WindowPtr w = event.window()) {
            // The empty pair clears the window's update region; without it the same update event
            // would keep coming back.
            BeginUpdate(w);
            EndUpdate(w);
        }
        break;
    case activateEvt:
        ActivateWindow(event.window(), (event.modifiers & activeFlag) != 0);
        break;
    default:
        break;
    }
}

void ActivateWindow(const WindowPtr& window, Boolean active)
{
    if (!window || window != gWindow) return;
    if (active) {
        // Acts only on a real change of state, so a repeated activation, or the first one at
        // launch, leaves the menus alone.
        if (!gInBackground) return;
        gInBackground = false;
        EnableMenuItem(kFileMenu, kExitItem, gPlaying != 0);
        EnableMenuItem(kFileMenu, kOpenItem, gPlaying == 0);
        EnableMenuItem(kEditMenu, kUndoItem, false);
        // Item 0 stands for the whole menu, whose title changes on screen only with DrawMenuBar.
        EnableMenuItem(kGameMenu, 0, true);
        EnableMenuItem(kManagementMenu, 0, true);
        DrawMenuBar();
        InitCursor();
    } else {
        if (gInBackground) return;
        gInBackground = true;
        EnableMenuItem(kFileMenu, kExitItem, false);
        EnableMenuItem(kFileMenu, kOpenItem, false);
        EnableMenuItem(kEditMenu, kUndoItem, true);
        EnableMenuItem(kGameMenu, 0, false);
        EnableMenuItem(kManagementMenu, 0, false);
        StopSound();
        DrawMenuBar();
    }
}

void Fatal(Int code, const Bytes& tag)
{
    // A failure inside this exit (the alert's dialog missing, the bus failing to close) ends the program at
    // once with the first failure's texts instead of recursing.
    static bool sInFatal = false;
    if (sInFatal) ExitToShell();
    sInFatal = true;
    // Set before anything below can fail, so that a nested failure also exits with this status.
    ExitHooks::setExitStatus(kFailedExit);
    InitCursor();
    Bytes text;
    GetIndString(text, kErrorTexts, code == memFullErr ? kOutOfMemoryText : kFatalText);
    Bytes number{0};
    AppendNumber(code, number);
    Bytes volq{0};
    if (const Handle h = GetResource(os("VOLQ"), 2)) {
        volq = h->pstr(0);
        if (volq.empty()) volq = Bytes{0};
        // The length byte is rebuilt from the bytes really held; the line above ensures there is
        // one to write.
        volq[0] = static_cast<std::uint8_t>(volq.size() - 1);
    }
    ParamText(text, number, tag, volq);
    Bytes detail = pstr("(error ");
    AppendNumber(code, detail);
    detail.push_back(' ');
    detail.insert(detail.end(), tag.begin() + (tag.empty() ? 0 : 1), tag.end());
    detail.push_back(')');
    // push_back and insert leave the length byte behind, so it is set here, at most 255. Code -108
    // with tag "DiskError" gives "(error -108 DiskError)", length 22.
    detail[0] = static_cast<std::uint8_t>(std::min<std::size_t>(detail.size() - 1, 255));
    reportError(text, detail);
    if (AlertsCanBeAnswered()) DCenteredAlert(kFatalAlert);
    CloseNetwork();
    ExitToShell();
}

void DiskError(Int code, Boolean fatal)
{
    Bytes number{0};
    AppendNumber(code, number);
    Bytes message{0};
    // A code without a table entry ends the program, even when the caller asked for a non-fatal
    // report.
    if (!ErrorMessage(number, message)) Fatal(code, "DiskError");
    Bytes sentence;
    GetIndString(sentence, kErrorTable, fatal ? kFatalSentence : kDiskSentence);
    ParamText(message, sentence);
    const Handle alert = GetResource(os("ALRT"), kDiskAlert);
    if (!alert) Fatal(ResError(), "DiskError");
    // Must come before StopAlert, which takes the alert's position from this resource.
    CenterAlert(alert);
    reportError(message, sentence);
    if (AlertsCanBeAnswered()) StopAlert(kDiskAlert);
    if (!fatal) return;
    ExitHooks::setExitStatus(kFailedExit);
    CloseNetwork();
    ExitToShell();
}

void ErrorExit(Int alertID, const Bytes& text)
{
    ExitHooks::setExitStatus(kFailedExit);
    reportError(text, Bytes{0});
    SetAlertText(text);
    if (AlertsCanBeAnswered()) StopAlert(alertID, nullptr);
    CloseNetwork();
    ExitToShell();
}

// Finds the table entry that starts with the code and a comma, and puts the rest into message as a
// Pascal string. Without a match message stays untouched.
Boolean ErrorMessage(const Bytes& codeText, Bytes& message)
{
    Bytes key = chars(codeText);
    // The comma makes the match exact: "-3," does not match "-34,Full", while "-34," does and
    // yields "Full" with length 4.
    key.push_back(',');
    for (Int n = 1;; ++n) {
        Bytes entry;
        GetIndString(entry, kErrorTable, n);
        const Bytes line = chars(entry);
        // The first empty string ends the search, as GetIndString gives one past the end of the
        // list.
        if (line.empty()) return false;
        if (line.size() >= key.size() && std::equal(key.begin(), key.end(), line.begin())) {
            message = Bytes{static_cast<std::uint8_t>(line.size() - key.size())};
            message.insert(message.end(), line.begin() + static_cast<std::ptrdiff_t>(key.size()), line.end());
            return true;
        }
    }
}

void AppendNumber(Int value, Bytes& text)
{
    if (text.empty()) text.push_back(0);
    auto append = [&text](char c) {
        // A Pascal string holds 255 characters; further digits are dropped.
        if (text[0] == 255) return;
        text.push_back(static_cast<std::uint8_t>(c));
        text[0] = static_cast<std::uint8_t>(text[0] + 1);
    };
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        append('-');
        // Negating as unsigned avoids overflow for the lowest value: -5 becomes 2^64 - 5, its
        // complement is 4, and adding 1 gives 5.
        magnitude = ~magnitude + 1;
    }
    for (char c : std::to_string(magnitude)) append(c);
}

void Quit()
{
    StopSound();
    RemoveFilter(1);
    RemoveFilter(2);
    RemoveFilter(7);
    if (gModelVBL) VRemove(gModelVBL);
    gLogTE = nullptr;
    CloseNetwork();
    RootClose(gWindow);
    // Each pass closes the front window, so the loop ends when every visible window is gone.
    for (WindowPtr w = FrontWindow(); w; w = FrontWindow()) {
        CloseWindow(w);
        // A window still in front after closing would otherwise keep this loop going forever.
        if (FrontWindow() == w) break;
    }
    if (gButtonImages) gButtonImages->frames.clear();
    gButtonImages = nullptr;
    // The current port may belong to a window just closed, so the saved one is put back.
    if (gSavePort) SetPort(gSavePort);
    gQuit = true;
}

void ShowTravelScreen()
{
    // Landmarks only rise within a journey, so a lower one than last shown means another has
    // begun.
    if (gState && gState->landmark < gShownLandmark) {
        // A new journey.
        gShownLandmark = -1;
        gArrivedAt = -2;
    }
    OpenPanel(LeftButtonsPanel);
    const GameState& s = *gState;
    const Boolean travelling = s.toNext != 0 || s.landmark > 15 || s.landmark == gArrivedAt;
    // Calling this again while the landmark panel is open without the travel panel moves on to
    // travel. At landmark 3 with toNext 0 and gArrivedAt -2, the first call shows the landmark and
    // the next one the trail.
    if (travelling || (FindPanel(LandmarkPanel) && !FindPanel(TravelPanel))) {
        OpenPanel(TravelScenePanel);
        OpenPanel(TravelPanel);
    } else {
        OpenPanel(LandmarkPanel);
        OpenPanel(LandmarkNamePanel);
    }
    OpenPanel(LogPanel);
    OpenPanel(StatusPanel);
    OpenPanel((s.mode & kModeMoving) != 0 ? TimeOutPanel : ContinuePanel);
    OpenPanel(RightButtonsPanel);
    ClearKeys();
}
