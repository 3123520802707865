// The menu commands.
#include "Game/Commands.h"

#include "Game/About.h"
#include "Game/Config.h"
#include "Game/Files.h"
#include "Game/GameMenu.h"
#include "Game/Journey.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Management.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Setup.h"
#include "Game/Store.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/App.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <optional>
#include <vector>

namespace {

constexpr Int kExitQuestion = 2;
constexpr Int kQuitQuestion = 3;
constexpr Int kOnlyFortsText = 1;
constexpr Int kOnlyInTimeOutText = 2;

// The confirmation's items; its push buttons count from the last loaded: 1 return, 2 leave, 3 save.
constexpr Int kSaveFirstItem = 2;
constexpr Int kLeaveItem = 3;
constexpr Int kBackItem = 4;
constexpr Int kSaveButton = 3;
constexpr Int kBackButton = 1;

// Landmarks -1 to 14 whose bit landmark + 1 is set have a store.
constexpr Int kStoreLandmarks = 0xA929;

Boolean inStore() { return (PlayerWagon().flags & kWagonInStore) != 0 || (FindPanel(StorePanel) && !gFormingShown); }

// Every notice over the set-up screens and the store (the panels of layer 2) closes with them.
void closeNotices()
{
    std::vector<ViewProc> notices;
    for (View c = gRootView ? gRootView->child : nullptr; c; c = c->next)
        if (c->handler == PanelHandler && ((c->type >> 8) & 0xFF) == 2 && c->user) notices.push_back(c->user);
    for (ViewProc notice : notices) ClosePanel(notice);
}

// Saved or not, the journey ends here: for one wagon at once, for a train by a message to every wagon.
void leaveJourney(Boolean quitting)
{
    if (gState->wagons == 1) {
        if (quitting) Quit();
        else ToTitle();
        return;
    }
    SendSystemMessage(kBroadcast, quitting ? kMsgQuitTrain : kMsgExitTrain, 0, 0);
}

// The File menu's commands a question makes no sense under (it offers its own save), and their states
// before it was asked.
constexpr Int kHeldItems[] = {kOpenItem, kSaveItem};
struct HeldMenu {
    MenuHandle file;
    std::vector<Boolean> enabled;
};
std::optional<HeldMenu> sHeldMenu;

// While the question is up the train stands and the File menu offers only what can act.
void holdForQuestion()
{
    PauseTrain();
    if (sHeldMenu) return;
    const MenuHandle file = GetMHandle(kFileMenu);
    if (!file) return;
    std::vector<Boolean> states;
    for (Int item : kHeldItems) {
        states.push_back(item <= static_cast<Int>(file->items.size()) && file->items[static_cast<std::size_t>(item - 1)].enabled);
        DisableItem(file, item);
    }
    sHeldMenu = HeldMenu{file, states};
    DrawMenuBar();
}

void restoreMenu()
{
    if (!sHeldMenu) return;
    const MenuHandle file = GetMHandle(kFileMenu);
    for (std::size_t i = 0; file && file == sHeldMenu->file && i < sHeldMenu->enabled.size(); ++i) {
        if (sHeldMenu->enabled[i]) EnableItem(file, kHeldItems[i]);
    }
    sHeldMenu.reset();
    DrawMenuBar();
}

// The question is answered: the menu as it was; the train goes on only when the journey does.
void endQuestion(Boolean backToJourney, Boolean quitting)
{
    ResumeTrain(backToJourney);
    restoreMenu();
    // Back on the trail, a quit asked of the host is taken back, so later dialogs and closes act as usual.
    if (backToJourney && quitting) BVApp::withdrawQuit();
}

Int confirmation(View view, Msg& msg, ViewProc self, Int question, Boolean quitting)
{
    const Int layout = PanelLayout(1, 3, kConfirmDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) holdForQuestion();
        if (!view->data.has_value()) {
            ParamText(IndString(kConfigStrings, question));
            // Return saves first; Command-period and Escape only go back to the journey.
            gKeyPanel = view;
            gOutlineItem = kSaveButton;
            gReturnItem = kSaveButton;
            gCancelItem = kBackButton;
            gTENumeric = 0;
            gTEMaxChars = 1;
            gEditItems = 0;
        }
        return layout;
    case kMsgClick:
        switch (msg.param & 0xFFFF) {
        case kLeaveItem:
            endQuestion(false, quitting);
            leaveJourney(quitting);
            break;
        case kSaveFirstItem:
            if (TrainMoving()) {
                endQuestion(true, quitting);
                OpenPanel(OnlyInTimeOutPanel);
            } else if (!SaveGame()) {
                endQuestion(true, quitting);
                ShowTravelScreen();
            } else {
                endQuestion(false, quitting);
                leaveJourney(quitting);
            }
            break;
        case kBackItem:
            endQuestion(true, quitting);
            ClosePanel(self);
            ShowTravelScreen();
            break;
        default: break;
        }
        return 1;
    case kMsgClose:
        // Replaced by the other question, which holds the train in turn, or closed with the window.
        if (ScreenHolder() == self) ResumeTrain(false);
        restoreMenu();
        return 1;
    default:
        return 1;
    }
}

// A question asked over a fort's store would leave pieces of the store around it and no trail screen:
// the store is left first, with a moment for the leader to hear of it.
void leaveStoreFirst()
{
    if (!inStore()) return;
    LeaveStore();
    Int ticks = 0;
    Delay(30, ticks);
}

Int notice(View view, Msg& msg, Int text)
{
    const Int layout = PanelLayout(1, 10, kNoticeDITL);
    if (msg.what != kMsgOpen) return 0;
    if (!view->data.has_value()) {
        ParamText(IndString(kNoticeTexts, text));
        BindNoticeKeys(view, 1);
    }
    return layout;
}

} // namespace

void DoMenu(Int choice)
{
    const Int menu = (choice >> 16) & 0xFFFF;
    const Int item = choice & 0xFFFF;
    switch (menu) {
    case kAppleMenu:
        if (item == 1) About();
        break;
    case kFileMenu:
        switch (item) {
        case kOpenItem:
            DisableItem(GetMHandle(kGameMenu), kIntroItem);
            LoadGame();
            break;
        case kSaveItem:
            if (TrainMoving()) OpenPanel(OnlyInTimeOutPanel);
            else SaveGame();
            break;
        case kExportItem: ExportLog(); break;
        case kExitItem:
            leaveStoreFirst();
            ExitGame();
            break;
        case kQuitItem:
            leaveStoreFirst();
            QuitGame();
            break;
        default: break;
        }
        break;
    case kEditMenu:
        if (item >= kCutItem && item <= kClearItem) RootEditCommand(item - 1);
        break;
    case kGameMenu:
        if (item == kIntroItem) Introduction();
        else if (item == kSoundItem) ToggleSound();
        break;
    case kManagementMenu:
        switch (item) {
        case kManagementAboutItem: DCenteredAlert(kManagementAbout); break;
        case kLockItem:
            if (gManagement) DisableManagement();
            else EnableManagement();
            break;
        case kLegendsItem: LegendsDialog(); break;
        case kTimeItem: TimeDialog(); break;
        case kNetworkItem: NetworkDialog(); break;
        case kPasswordItem: ChangePassword(); break;
        default: break;
        }
        break;
    default: break;
    }
    HiliteMenu(0);
}

Boolean ExitGame()
{
    gResume.reset();
    if (gPlaying == 2) {
        HoldScreen(ExitPanel);
        OpenPanel(TravelScenePanel);
        OpenPanel(ExitPanel);
        return false;
    }
    if (gPlaying == 1) {
        LeaveLobby();
        closeNotices();
        ClosePanel(StorePanel);
    }
    ToTitle();
    return true;
}

Boolean QuitGame()
{
    gResume.reset();
    if (gPlaying == 2) {
        HoldScreen(QuitPanel);
        OpenPanel(TravelScenePanel);
        OpenPanel(QuitPanel);
        return false;
    }
    if (gPlaying == 1) LeaveLobby();
    Quit();
    return true;
}

void BuySupplies()
{
    const Int landmark = gState->landmark;
    if (gState->toNext == 0 && landmark >= -1 && landmark <= 14 && ((kStoreLandmarks >> (landmark + 1)) & 1) != 0) {
        gFormingShown = false;
        OpenPanel(StorePanel);
    } else {
        OpenPanel(OnlyFortsPanel);
    }
}

Int ExitPanel(View view, Msg& msg) { return confirmation(std::move(view), msg, ExitPanel, kExitQuestion, false); }
Int QuitPanel(View view, Msg& msg) { return confirmation(std::move(view), msg, QuitPanel, kQuitQuestion, true); }

Int OnlyFortsPanel(View view, Msg& msg)
{
    if (msg.what != kMsgClick) return notice(std::move(view), msg, kOnlyFortsText);
    ClearKeys();
    ClosePanel(OnlyFortsPanel);
    ShowTravelScreen();
    return 1;
}

Int OnlyInTimeOutPanel(View view, Msg& msg)
{
    if (msg.what != kMsgClick) return notice(std::move(view), msg, kOnlyInTimeOutText);
    ClosePanel(OnlyInTimeOutPanel);
    ShowTravelScreen();
    return 1;
}
