// The windowed shell's pure logic, kept apart from GTK so it is tested without a display: the mapping of
// view points, host modifiers, characters and key codes into classic input, the picture words of the
// screen, and the model of the host menus built from the menu snapshot.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "Menus.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ShellModel {

// Host modifier masks, as the host reports them in an event's state.
constexpr std::uint32_t kHostShift = 1u << 0;
constexpr std::uint32_t kHostLock = 1u << 1;
constexpr std::uint32_t kHostControl = 1u << 2;
constexpr std::uint32_t kHostAlt = 1u << 3;
constexpr std::uint32_t kHostSuper = 1u << 26;
constexpr std::uint32_t kHostMeta = 1u << 28;

// The global screen point (h, v) of a view point: divided by the scale, then moved by the viewport's
// top-left. Not clamped: a drag beyond the view gives points outside the viewport.
std::pair<Int, Int> globalPoint(double x, double y, Int scale, const Rect& viewport);

// Host points per screen pixel for a window that shows a view of viewWidth by viewHeight screen pixels
// beside extraWidth by extraHeight host points (its menu bar and frame): 2 where a work area of areaWidth
// by areaHeight host points holds that window at 2, else 1.
Int viewScale(Int viewWidth, Int viewHeight, Int extraWidth, Int extraHeight, Int areaWidth, Int areaHeight);

// The GSettings backend a windowed run sets for the host's panels: "memory" when the user chose none
// (userBackend) and no session bus is there to reach the settings service (no busAddress, no bus socket),
// so the panels keep their settings for the run instead of warning on every read; nothing otherwise.
std::optional<std::string> settingsBackend(const char* userBackend, const char* busAddress, bool busSocket);

// Classic modifier bits of a host state. The PC keyboard has no Command key: Control stands in for it,
// as Linux programs use it for their shortcuts; Alt is Option and Super is the classic Control.
Int macModifiers(std::uint32_t hostState);
// The host state once a modifier key (keyval) is pressed or released; the state of a key event is the
// one before it. Caps Lock toggles on its press. Any other key leaves the state alone.
std::uint32_t stateAfterModifierKey(std::uint32_t hostState, std::uint32_t keyval, bool pressed);

// The classic character of a key: the host's special keys by keyval, else its Unicode scalar (0 for
// none) below 128, else its one Mac OS Roman byte; 256 when the key has none and is to be ignored.
Int macChar(std::uint32_t keyval, std::uint32_t unicode);
// The character of a Command-key chord on any layout, as the host's own accelerators match: the key's
// character when it is plain ASCII, else the first ASCII symbol the key has in another layout group
// (layoutKeyvals: the keyvals of the hardware key in every group and level, as the keymap lists them),
// else the US layout's symbol at the hardware key; 256 when none of them gives one.
Int commandChar(std::uint32_t keyval, std::uint32_t unicode, const std::vector<std::uint32_t>& layoutKeyvals,
                std::uint32_t hardwareKeycode);
// The classic (Apple extended keyboard) key code of a host hardware key code (evdev + 8, as X11 and
// Wayland report it); 127 for a key that has none.
Int macKeyCode(std::uint32_t hardwareKeycode);

// The 32-bit pixel words of a byte-per-pixel picture (0 white 0xFFFFFFFF, anything else black
// 0xFF000000), row by row; nothing for a size below 1 or a buffer too short.
std::optional<std::vector<std::uint32_t>> imageWords(const Bytes& pixels, Int width, Int height);
// The same for count pixels into out, for a surface changed row by row.
void rowWords(const std::uint8_t* pixels, Int count, std::uint32_t* out);
// Brings one row of the view's words up to date with count pixels: shown holds the pixels it shows now.
// Only the columns that differ from shown are written (every column with all); answers them as
// [left, right), empty (left == right) when none did.
std::pair<Int, Int> updateRowWords(const std::uint8_t* pixels, Int count, std::uint8_t* shown, std::uint32_t* out, bool all);

// What the shell does with a request to close the program (the close box, the host's Quit, SIGTERM): the
// first asks the game to quit, a second ends the process, since a game that did not act on the first
// may never; one made while an open or save panel is up is held and made when the panel closes.
class QuitGate {
public:
    enum class Action { None, AskGame, EndProcess };
    Action closeRequested();
    void panelOpened() { ++panels_; }
    bool panelUp() const { return panels_ > 0; }
    // The held request's action, once the last panel is closed.
    Action panelClosed();
    // The game took back the quit it was asked for: the next close asks it again.
    void withdrawn() { asked_ = false; }
    void resetForTesting() { *this = QuitGate{}; }

private:
    int panels_ = 0;
    bool held_ = false;
    bool asked_ = false;
};

// The host menus that mirror a snapshot.
struct Choice {
    Int menuID = 0;
    Int item = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};
struct MenuItemModel {
    bool separator = false;
    std::string title;   // UTF-8
    char32_t key = 0;    // the key equivalent in lower case, 0 for none; Command (Control here) is implied
    Choice choice;
    bool enabled = true;
    bool checked = false;
    friend bool operator==(const MenuItemModel&, const MenuItemModel&) = default;
};
struct MenuModel {
    std::string title;
    bool enabled = true;
    std::vector<MenuItemModel> items;
    friend bool operator==(const MenuModel&, const MenuModel&) = default;
};
struct MenuBarModel {
    // The first item of the apple menu, shown at the top of the application menu.
    std::optional<MenuItemModel> appleItem;
    // The mirrored menus, the apple menu left out.
    std::vector<MenuModel> menus;
};
// Under a modal dialog every mirrored item is disabled.
MenuBarModel buildMenus(const MenuBar::Snapshot& snapshot);
// Whether a mirrored item is enabled in the snapshot: no modal dialog in front, its menu (the first with
// the id) enabled and the item there and enabled.
bool choiceEnabled(const MenuBar::Snapshot& snapshot, const Choice& choice);

} // namespace ShellModel
