// The Dialog Manager: dialog windows whose content is a list of items read from a 'DITL' resource
// (controls, static and edit texts, icons, pictures, user items), the modal event loop, and alerts made
// from 'ALRT' resources.
//
// Every edit-text item keeps its text in its own Handle; the dialog's one TextEdit record follows the
// focus and edits the focused item's Handle in place. Item numbers of the calls count from 1.
#pragma once

#include "Controls.h"
#include "Events.h"
#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"
#include "TextEdit.h"
#include "Windows.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct DialogRecord;
using DialogPtr = std::shared_ptr<DialogRecord>;

// Draws a user item: the dialog and the item's number.
using UserItemProc = std::function<void(const DialogPtr& dialog, Int item)>;
// Sees each event of ModalDialog first; answering true makes ModalDialog return the item it set.
using ModalFilterProc = std::function<bool(const DialogPtr& dialog, EventRecord& event, Int& itemHit)>;

// Item kinds: the kind lies in bits 0-6 of an item's type, itemDisable marks an item that reports no hits.
constexpr Int ctrlItem = 4;
constexpr Int btnCtrl = 0;
constexpr Int chkCtrl = 1;
constexpr Int radCtrl = 2;
constexpr Int resCtrl = 3;
constexpr Int statText = 8;
constexpr Int editText = 16;
constexpr Int iconItem = 32;
constexpr Int picItem = 64;
constexpr Int userItem = 0;
constexpr Int itemDisable = 128;

// An item's payload: one of a control, a text Handle, an 'ICON' or 'PICT' Handle, a user procedure (which
// may be absent), or nothing. A value; the objects inside are shared.
struct DItemHandle {
    enum class Kind { control, text, icon, picture, user, none };

    Kind kind = Kind::none;
    ControlHandle controlRecord;
    Handle block;          // the text, icon or picture
    UserItemProc userProc; // may be empty for a user item

    static DItemHandle ofControl(ControlHandle c);
    static DItemHandle ofText(Handle h);
    static DItemHandle ofIcon(Handle h);
    static DItemHandle ofPicture(Handle h);
    static DItemHandle ofUser(UserItemProc proc = nullptr);
    static DItemHandle none() { return DItemHandle{}; }

    // The payload of one case, or nothing.
    ControlHandle control() const { return kind == Kind::control ? controlRecord : nullptr; }
    Handle textHandle() const { return kind == Kind::text ? block : nullptr; }
};

struct DItem {
    Int type = 0;         // kind plus itemDisable
    Rect rect{};          // local to the dialog's port
    DItemHandle handle;
    bool hidden = false;  // not drawn, not hit, skipped by Tab

    Int kind() const { return type & 127; }
    bool enabled() const { return (type & itemDisable) == 0; }
};

// A window with items. Made by GetNewDialog, NewDialog and the alerts; closed by CloseDialog.
struct DialogRecord : WindowRecord {
    std::vector<DItem> items;
    // 0-based index of the focused edit item, -1 for none.
    Int editField = -1;
    // The one TextEdit record, made when the items are loaded.
    TEHandle textH;
    // 1-based number of the item that Return and Enter press.
    Int aDefItem = 1;
    // The 'ICON' the alert runner draws at the alert icon place.
    std::optional<Int> alertIcon;

    void init(const Rect& bounds, Int procID) override;
    Rect portRect_() const { return port->portRect; }
};

// The dialog a window is, or nullptr.
DialogPtr asDialog(const WindowPtr& window);

template <class T = std::nullptr_t> void InitDialogs(const T& = nullptr) {}
inline void CouldDialog(Int) {}
inline void FreeDialog(Int) {}
inline void CouldAlert(Int) {}
inline void FreeAlert(Int) {}

// From 'DLOG' id and its 'DITL'; nullptr when the 'DLOG' is missing or shorter than its fixed fields.
DialogPtr GetNewDialog(Int dialogID, WindowStorage storage, const WindowPtr& behind);
DialogPtr NewDialog(WindowStorage storage, const Rect& bounds, const Bytes& title, Boolean visible, Int procID,
                    const WindowPtr& behind, Boolean goAwayFlag, Int refCon, Int itemsID);
// Disposes of the dialog's controls and removes its window; nothing for nullptr.
void CloseDialog(const DialogPtr& dialog);
void DisposDialog(const DialogPtr& dialog);
void DisposeDialog(const DialogPtr& dialog);
// The alert icon and every item that is not hidden; nothing is erased first.
void DrawDialog(const DialogPtr& dialog);
void UpdtDialog(const DialogPtr& dialog, const RgnHandle& updateRgn);

// Out of range: type 0, no payload and the empty rectangle.
void GetDItem(const DialogPtr& dialog, Int item, Int& type, DItemHandle& handle, Rect& box);
// Replaces the item's type, payload and rectangle; draws nothing.
void SetDItem(const DialogPtr& dialog, Int item, Int type, const DItemHandle& handle, const Rect& box);
// The first 255 bytes at most, as a length-prefixed string; the empty string for no text.
void GetIText(const Handle& handle, Bytes& text);
void GetIText(const DItemHandle& handle, Bytes& text);
// Sets the text and redraws the item wherever a visible dialog shows it.
void SetIText(const DItemHandle& handle, const Bytes& text);
// Focuses edit item n and selects start .. end in it.
void SelIText(const DialogPtr& dialog, Int item, Int start, Int end);
void HideDItem(const DialogPtr& dialog, Int item);
void ShowDItem(const DialogPtr& dialog, Int item);

// Runs the front visible dialog until an item reports a hit; 0 at once when the front visible window is
// no dialog. Once the host has asked to quit it answers item 2, or 1 for a dialog of one item.
void ModalDialog(const ModalFilterProc& filter, Int& itemHit);
// Whether the event names a dialog window, or else whether the front visible window is a dialog.
Boolean IsDialogEvent(const EventRecord& event);
// Handles one event for the dialog it concerns, as ModalDialog does without a filter; true with the
// dialog and the item when an item reported a hit.
Boolean DialogSelect(const EventRecord& event, DialogPtr& dialog, Int& itemHit);

// Run 'ALRT' id once and answer the item hit; -1 when the 'ALRT' is missing.
Int Alert(Int alertID, const ModalFilterProc& filter = nullptr);
Int StopAlert(Int alertID, const ModalFilterProc& filter = nullptr);
Int NoteAlert(Int alertID, const ModalFilterProc& filter = nullptr);
Int CautionAlert(Int alertID, const ModalFilterProc& filter = nullptr);

namespace Dialogs {
// Reads 'DITL' id into the dialog's items and makes its TextEdit record; nothing for a missing 'DITL'.
void loadItems(const DialogPtr& dialog, Int itemsID);
// Gives the edit item at the 0-based index the focus, its text all selected or the caret at its end.
void focus(const DialogPtr& dialog, Int index, bool selectAll);
// Draws the item at the 0-based index on thePort, which the caller has set to the dialog's port.
void drawItem(const DialogPtr& dialog, Int index);
// The shared runner behind the four alert calls.
Int runAlert(Int alertID, std::optional<Int> icon, const ModalFilterProc& filter);
// The host beep when the stages word asks for one.
void SysBeepIfAsked(Int stages);
// Frames the default button with a thick rounded outline.
void outlineDefault(const DialogPtr& dialog);
// What sounds the beep: SysBeep by default (and again for an empty procedure); tests count beeps here.
void setBeep(std::function<void()> beep);
} // namespace Dialogs
