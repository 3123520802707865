// The Menu Manager: menus read from 'MENU' and 'MBAR' resources or built in code, the menu bar that the host
// mirrors, Command-key equivalents, host menu choices and pop-up menus drawn on the screen.
#pragma once

#include "Events.h"
#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr Int checkMark = 0x12;
constexpr Int noMark = 0;

struct MenuInfo {
    struct Item {
        Bytes text;
        std::uint8_t key = 0;
        std::uint8_t mark = 0;
        std::uint8_t style = 0;
        std::uint8_t icon = 0;
        bool enabled = true;

        bool isSeparator() const { return !text.empty() && text[0] == '-'; }
        friend bool operator==(const Item&, const Item&) = default;
    };

    Int menuID = 0;
    Bytes title;
    std::vector<Item> items;
    bool enabled = true;
};
using MenuHandle = std::shared_ptr<MenuInfo>;

// The process-wide menu state: the live bar on the game thread and the snapshot the host side reads.
class MenuBar {
public:
    struct Snapshot {
        struct M {
            Int id = 0;
            Bytes title;
            bool enabled = true;
            std::vector<MenuInfo::Item> items;
            friend bool operator==(const M&, const M&) = default;
        };
        std::vector<M> menus;
        // A modal dialog is in front: no menu item can act, whatever the menus say.
        bool modal = false;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    // Game thread only.
    std::vector<MenuHandle> menus;
    std::map<Int, MenuHandle> loaded;
    bool dirty = false;
    Int pendingChoice = 0;
    bool modal = false;
    // FlashMenuBar left the bar inverted.
    bool inverted = false;

    static MenuBar& shared();
    // Tests only.
    void reset();

    // Publishes the bar when it changed since the last publish and asks the host to rebuild its menus when
    // the snapshot differs; game thread.
    void syncIfNeeded();
    // The listing of the published snapshot; any thread.
    std::string dump();
    Snapshot published();
    // How a host with menus hears of a changed snapshot: posted to the main queue; nothing headless.
    void setRebuild(std::function<void()> rebuild);
    // Whether a modal dialog is in front, published at once; game thread.
    void setModal(bool inFront);
    // The quit request's Command-Q under a modal dialog: the dialog's loop would take it, so it waits and
    // is queued once no modal dialog is in front. True when it waits; any thread.
    bool holdQuitKey();
    // How the host shows FlashMenuBar in its own bar: told (on the main queue) whether the bar is inverted.
    void setFlash(std::function<void(bool inverted)> flash);
    std::function<void(bool)> flashHost();

private:
    std::mutex lock;
    Snapshot snapshot;
    std::function<void()> rebuild;
    bool quitKeyHeld = false;
    std::function<void(bool)> flash;
};

void InitMenus();
MenuHandle NewMenu(Int menuID, const Bytes& title);
MenuHandle GetMenu(Int resourceID);
std::vector<MenuHandle> GetNewMBar(Int menuBarID);
void SetMenuBar(const std::vector<MenuHandle>& menus);
void ClearMenuBar();
void DrawMenuBar();
void AppendMenu(const MenuHandle& menu, const Bytes& data);
void InsertMenu(const MenuHandle& menu, Int beforeID);
void DeleteMenu(Int menuID);
inline void DisposMenu(const MenuHandle&) {}
inline void DisposeMenu(const MenuHandle&) {}
MenuHandle GetMHandle(Int menuID);
inline void AddResMenu(const MenuHandle&, ResType) {}
inline void HiliteMenu(Int) {}
// Inverts the menu bar, or puts it back: the screen's menu-bar rows and the host's own bar, which
// shows them. Every call toggles, whatever the menu id.
void FlashMenuBar(Int menuID);
void EnableItem(const MenuHandle& menu, Int item);
void DisableItem(const MenuHandle& menu, Int item);
void CheckItem(const MenuHandle& menu, Int item, Boolean checked);
void SetItemMark(const MenuHandle& menu, Int item, Int markChar);
inline void SetItmMark(const MenuHandle& menu, Int item, Int markChar) { SetItemMark(menu, item, markChar); }
void SetItem(const MenuHandle& menu, Int item, const Bytes& itemString);
void GetItem(const MenuHandle& menu, Int item, Bytes& itemString);
Int CountMItems(const MenuHandle& menu);
Int MenuKey(Int ch);
Int MenuSelect(Point startPt);
Int PopUpMenuSelect(const MenuHandle& menu, Int top, Int left, Int popUpItem);
inline Int OpenDeskAcc(const Bytes&) { return 0; }
inline void CloseDeskAcc(Int) {}
inline Boolean SystemEdit(Int) { return false; }
inline void SystemClick(const EventRecord&, const WindowPtr&) {}

// A 'MENU' resource as a menu; none when shorter than its fixed header.
MenuHandle parseMenu(const Handle& handle);
// Called for every event the game takes from the queue: a menu token becomes the pending choice.
void noteMenuEvent(const EventRecord& event);
