// The management area: password, legends dialog, time and network settings.
#include "Game/Management.h"

#include "Game/Config.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Sound_.h"
#include "Game/Utils.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Sound.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>

#include <openssl/evp.h>

// Guards the game's settings behind a password and runs the dialogs that change them.
// EnableManagement sets gManagement once the password matches; while it is false the password,
// legends, time and network dialogs return before opening. Masked fields show bullets while
// off-screen text records hold the real characters, and the event filters keep the two in step.
// Option changes go through updateOptions, and legend changes follow the same pattern of opening
// the file, rereading, changing, writing and closing. The dialogs share file-level state with
// their filters and drawing procedures, so that state must be set up before ModalDialog runs.
Boolean gManagement = false;

// MARK: Stored passwords

namespace {

// The stored form: length 10, a marker no password can hold (the fields take only characters 33 to 126),
// two bytes of salt and the first seven bytes of PBKDF2-HMAC-SHA256 over the capitalised password.
constexpr std::uint8_t kHashedMarker = 0x01;
constexpr std::size_t kSaltSize = 2;
// The salt size, hash size and iteration count are not stored with a password. Changing any of
// them stops passwords that are already stored from matching.
constexpr std::size_t kHashSize = 7;
// 1 + 2 + 7 = 10, the same length as the longest password the fields accept, so both forms carry a
// length byte of at most 10.
constexpr std::size_t kStoredLength = 1 + kSaltSize + kHashSize;
constexpr int kIterations = 20000;

using Digest = std::array<std::uint8_t, 32>;

// The first block of PBKDF2-HMAC-SHA256, through the system's library.
Digest pbkdf2(const Bytes& password, const std::uint8_t* salt, std::size_t saltSize)
{
    Digest out{};
    const char* text = password.empty() ? "" : reinterpret_cast<const char*>(password.data());
    if (PKCS5_PBKDF2_HMAC(text, static_cast<int>(password.size()), salt, static_cast<int>(saltSize), kIterations,
                          EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
        // Without a hash nothing can match: a digest no stored form holds is as good as a refusal.
        out.fill(0xFF);
    }
    return out;
}

// The characters with a to z as capitals, as the case-blind comparison sees them.
Bytes capitals(const Bytes& pascal)
{
    Bytes chars = pstrChars(pascal);
    for (auto& c : chars)
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
    return chars;
}

// Needs 11 bytes, a length byte of 10 and then the marker. Anything else, an empty password
// included, is treated as plain text by PasswordMatches.
bool isHashed(const Bytes& stored)
{
    return stored.size() >= kStoredLength + 1 && stored[0] == kStoredLength && stored[1] == kHashedMarker;
}

// Builds the 11 bytes as length, marker, salt at 2 and 3, and hash at 4 to 10. The same typed text
// and salt give the same bytes, which is what lets PasswordMatches compare by rebuilding.
Bytes hashedForm(const Bytes& typed, const std::uint8_t* salt)
{
    Digest key = pbkdf2(capitals(typed), salt, kSaltSize);
    Bytes out(kStoredLength + 1, 0);
    out[0] = static_cast<std::uint8_t>(kStoredLength);
    out[1] = kHashedMarker;
    std::copy_n(salt, kSaltSize, out.begin() + 2);
    std::copy_n(key.begin(), kHashSize, out.begin() + 2 + kSaltSize);
    return out;
}

} // namespace

// An empty password stays a single zero length byte and is not hashed. Otherwise a fresh salt is
// drawn on each call, so encoding the same password twice normally gives different bytes; compare
// with PasswordMatches, not byte by byte.
Bytes EncodePassword(const Bytes& typed)
{
    if (typed.empty() || typed[0] == 0) return Bytes{0};
    std::random_device random;
    std::uint8_t salt[kSaltSize];
    for (auto& b : salt) b = static_cast<std::uint8_t>(random());
    return hashedForm(typed, salt);
}

// A plain stored password is compared without regard to case but with regard to accents. A hashed
// one is checked by hashing the typed text with the salt found at bytes 2 and 3 of the stored
// form. An empty entry can match only an empty plain password.
Boolean PasswordMatches(const Bytes& typed, const Bytes& stored)
{
    if (!isHashed(stored)) return EqualString(typed, stored, false, true);
    Bytes again = hashedForm(typed, stored.data() + 2);
    // Every byte is compared, so the time taken does not tell how much of a guess was right.
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < again.size(); ++i) difference |= static_cast<std::uint8_t>(again[i] ^ stored[i]);
    return difference == 0 && typed.size() > 0 && typed[0] != 0;
}

// MARK: The password dialogs

namespace {

constexpr Int kWrongPassword = 1;
constexpr Int kEmptyPassword = 2;
constexpr Int kLockedText = 1;
constexpr Int kUnlockedText = 2;
constexpr Int kBullet = 0xA5;
constexpr Int kMaxPassword = 10;

// The masked fields of the change-password dialog: old, new, and the hint.
constexpr Int kOldItem = 6;
constexpr Int kNewItem = 7;
constexpr Int kHintItem = 8;

TEHandle sPasswordTE;
Int sPasswordItem = 5;
TEHandle sOldTE;
TEHandle sNewTE;

// The modal dialogs of the management area open centred and shown; a missing one ends the game.
DialogPtr openManagementDialog(Int id)
{
    WaitForSound();
    DialogPtr dialog = GetNewDialog(id, nullptr, nullptr);
    if (!dialog) Fatal(ResError(), "OpenModalDialog");
    Rect r = dialog->port->portRect;
    CenterRect(r);
    MoveWindow(dialog, r.left, r.top, false);
    ShowWindow(dialog);
    return dialog;
}

// What GetDItem reports for one dialog item, gathered so that callers can take just the part they
// need.
struct ItemParts {
    Int kind = 0;
    DItemHandle handle;
    Rect box{};
};

ItemParts itemParts(const DialogPtr& dialog, Int item)
{
    ItemParts parts;
    GetDItem(dialog, item, parts.kind, parts.handle, parts.box);
    return parts;
}

Rect itemBox(const DialogPtr& dialog, Int item) { return itemParts(dialog, item).box; }
ControlHandle itemControl(const DialogPtr& dialog, Int item) { return itemParts(dialog, item).handle.control(); }

void setItemText(const DialogPtr& dialog, Int item, const Bytes& text) { SetIText(itemParts(dialog, item).handle, text); }

Bytes itemText(const DialogPtr& dialog, Int item)
{
    // Starts as a valid empty string, with a zero length byte.
    Bytes text{0};
    GetIText(itemParts(dialog, item).handle, text);
    return text;
}

// The options changed through the update protocol, so what other copies stored meanwhile is kept.
void updateOptions(const std::function<void(Options&)>& change)
{
    // The reread must come before the change: CopyOptionsOut refreshes gOptions, so anything a
    // caller altered there earlier could be overwritten. The callback should set only the fields
    // it means to change.
    OpenConfigForUpdate();
    CopyOptionsOut();
    change(*gOptions);
    WriteOptions();
    CloseConfig();
}

// The record's text as a length-prefixed string, at most 255 characters.
Bytes hiddenText(const TEHandle& te)
{
    Handle h = TEGetText(te);
    std::size_t n = 0;
    // The length is held to what the handle really contains and to 255, the most a length byte can
    // express. A null record gives an empty string.
    if (h && te) n = static_cast<std::size_t>(std::clamp<Int>(te->textLength(), 0, std::min<Int>(h->count(), 255)));
    Bytes out(n + 1, 0);
    out[0] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) out[i + 1] = h->bytes[i];
    return out;
}

// An off-screen record for a masked field: 512 pixels right of and below it, outside the screen.
TEHandle hiddenRecord(const DialogPtr& dialog, Int item)
{
    Rect r = itemBox(dialog, item);
    Rect away{r.top + 512, r.left + 512, r.bottom + 512, r.right + 512};
    return TENew(away, away);
}

// Typed characters no longer needed are wiped from the record before it is let go.
void releaseHidden(TEHandle& te)
{
    if (te && te->hText) std::fill(te->hText->bytes.begin(), te->hText->bytes.end(), 0);
    te = nullptr;
}

// The dialog record keeps the number of the active text item less one, so item 5 is held as 4.
// With no text item active it holds -1, which gives 0 and matches no item.
Int focusedItem(const DialogPtr& dialog) { return dialog->editField + 1; }

bool isKey(const EventRecord& event) { return event.what == keyDown || event.what == autoKey; }

// The masking of one key in a masked field: the hidden record takes the field's selection and the real
// character (or Backspace); the field itself gets a bullet.
void maskKey(const DialogPtr& dialog, EventRecord& event, Int c, const TEHandle& hidden)
{
    // Bullets and real characters correspond one to one, so the field's selection is valid in the
    // hidden record too. With "abc" hidden and the second bullet selected, typing x leaves "axc".
    if (dialog->textH) TESetSelect(dialog->textH->selStart, dialog->textH->selEnd, hidden);
    // Only the low byte, the character, is replaced; the key code above it stays. An a, 0x61,
    // becomes 0xA5. The caller must therefore have read the real character into c beforehand.
    if (c > 32) event.message = (event.message & ~Int{0xFF}) | kBullet;
    // Tab and the arrow keys change no text. Where they leave the insertion point is picked up
    // from the field at the next key.
    if (c == 9 || (c >= 28 && c <= 31)) return;
    TEKey(c, hidden);
}

// Switches the setting commands, the lock command's wording and gManagement together, so the menu
// and the flag the dialogs test agree. The items from kLegendsItem to kPasswordItem must stay
// consecutive in the menu.
void setManagementMenu(bool unlocked)
{
    MenuHandle menu = GetMenu(kManagementMenu);
    for (Int item = kLegendsItem; item <= kPasswordItem; ++item) {
        if (unlocked) EnableItem(menu, item);
        else DisableItem(menu, item);
    }
    Bytes text;
    GetIndString(text, kManagementStrings, unlocked ? kUnlockedText : kLockedText);
    if (menu) SetItem(menu, kLockItem, text);
    gManagement = unlocked;
}

void passwordMessage(Int n, bool stop)
{
    Bytes text;
    GetIndString(text, kPasswordStrings, n);
    SetAlertText(text);
    if (stop) StopAlert(kGeneralAlert, nullptr);
    else NoteAlert(kGeneralAlert, nullptr);
}

} // namespace

// Call this after the dialog is open, because the record is placed from the item's box, and before
// PasswordFilter runs, because the filter masks only the item remembered here.
void InstallPasswordTE(const DialogPtr& dialog, Int item)
{
    sPasswordTE = hiddenRecord(dialog, item);
    sPasswordItem = item;
}

// Returning true ends the ModalDialog call with itemHit; returning false lets the dialog handle
// the event, by then carrying a bullet instead of the typed character. Keys for other items pass
// through unchanged.
bool PasswordFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    if (StdFilter(dialog, event, itemHit)) return true;
    if (!isKey(event) || focusedItem(dialog) != sPasswordItem || !sPasswordTE) return false;
    Int c = event.message & 0xFF;
    // A Command-key chord is a command, never a character of the password.
    bool accepted = (event.modifiers & cmdKey) == 0 && ((c >= 33 && c <= 126) || c == 8 || c == 9 || (c >= 28 && c <= 31));
    // A refused key is swallowed by reporting item 0, which EnableManagement's loop ignores. A
    // space, 32, is refused this way, while Backspace, Tab and the arrows are let through.
    if (!accepted) {
        itemHit = 0;
        return true;
    }
    maskKey(dialog, event, c, sPasswordTE);
    return false;
}

// Loops until Cancel, item 2, or until OK, item 1, finds a matching password. A wrong entry leaves
// the dialog open for another try, and both ways out wipe the hidden record.
void EnableManagement()
{
    DialogPtr dialog = openManagementDialog(kPasswordDialog);
    SetDefaultButton(dialog, 1, 3);
    // With no hint stored, the text of item 6 is blanked as well as the hint in item 7.
    if (gOptions->hint.empty() || gOptions->hint[0] == 0) setItemText(dialog, 6, Bytes{0});
    setItemText(dialog, 7, gOptions->hint);
    InstallPasswordTE(dialog, 5);
    for (;;) {
        Int item = 0;
        ModalDialog(PasswordFilter, item);
        if (item == 2) break;
        if (item != 1) continue;
        Bytes typed = hiddenText(sPasswordTE);
        if (PasswordMatches(typed, gOptions->password)) {
            // A password an older file kept in the clear is stored hashed from now on.
            if (!isHashed(gOptions->password) && typed[0] != 0) {
                updateOptions([&](Options& o) {
                    // Tested again because updateOptions has just reread the options: if another
                    // copy changed the password meanwhile, that newer one is left alone.
                    if (!isHashed(o.password) && PasswordMatches(typed, o.password)) o.password = EncodePassword(typed);
                });
            }
            std::fill(typed.begin(), typed.end(), 0);
            setManagementMenu(true);
            break;
        }
        // Selects the whole entry, so the next key replaces all of it, and maskKey carries that
        // selection over to the hidden record.
        SelIText(dialog, sPasswordItem, 0, 2000);
        passwordMessage(kWrongPassword, false);
    }
    releaseHidden(sPasswordTE);
    DisposDialog(dialog);
}

void DisableManagement() { setManagementMenu(false); }

// Masks the old and new password fields, limits their length and holds the hint to its three
// lines. As in PasswordFilter, true with itemHit 0 swallows a key and false passes it on to the
// dialog.
bool ChangePasswordFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    // Tested before StdFilter, so Return and Enter become a Tab before that filter can act on
    // them.
    if (isKey(event) && ((event.message & 0xFF) == 13 || (event.message & 0xFF) == 3)) {
        // Return and Enter move to the next field; the buttons are clicked.
        event.message = 9;
        return false;
    }
    if (StdFilter(dialog, event, itemHit)) return true;
    if (!isKey(event)) return false;
    Int c = event.message & 0xFF;
    // Escape and Delete act as Backspace, but only when StdFilter has not already taken the key.
    // Both c and the event are changed, so the hidden record and the visible field do the same
    // thing.
    if (c == 27 || c == 127) {
        c = 8;
        event.message = (event.message & ~Int{0xFF}) | 8;
    }
    Int field = focusedItem(dialog);
    if (field == kOldItem || field == kNewItem) {
        const TEHandle& hidden = field == kOldItem ? sOldTE : sNewTE;
        // Plain Backspace skips these tests, so a full field can still be shortened. A Command
        // chord is refused even with Backspace.
        if (c != 8 || (event.modifiers & cmdKey) != 0) {
            bool typed = (event.modifiers & cmdKey) == 0 && ((c >= 33 && c <= 126) || (c >= 28 && c <= 31));
            if (!typed) {
                itemHit = 0;
                return true;
            }
            const TEHandle& te = dialog->textH;
            // The characters that remain once the key has replaced the selection. In a full field
            // of 10 with 3 selected, 7 remain and the key is taken; with nothing selected 10
            // remain, which is over 9, so it beeps.
            Int kept = te ? te->teLength() - (te->selEnd - te->selStart) : 0;
            if (kept > kMaxPassword - 1) {
                SysBeep(1);
                itemHit = 0;
                return true;
            }
        }
        if (hidden) maskKey(dialog, event, c, hidden);
        return false;
    }
    if (field == kHintItem && dialog->textH) {
        // The key is tried on a copy: a hint keeps at most three lines as wrapped in its field.
        const TEHandle& te = dialog->textH;
        GrafPtr saved;
        GetPort(saved);
        SetPort(te->inPort ? te->inPort : saved);
        // The copy wraps at the same width as the real field, while its empty view rectangle keeps
        // it from drawing.
        TEHandle scratch = TENew(te->destRect, Rect{});
        // Font, face and size decide where lines break, so the copy needs the field's own for its
        // line count to hold.
        scratch->txFont = te->txFont;
        scratch->txFace = te->txFace;
        scratch->txSize = te->txSize;
        scratch->txMode = te->txMode;
        scratch->inPort = te->inPort;
        Handle text = TEGetText(te);
        Bytes bytes = text ? text->bytes : Bytes{};
        // The handle may hold more bytes than the text uses, so the copy is cut to the text
        // length.
        bytes.resize(static_cast<std::size_t>(std::max<Int>(te->textLength(), 0)));
        TESetText(bytes, static_cast<Int>(bytes.size()), scratch);
        // With the same selection, a key typed over selected text replaces it in the trial just as
        // it will in the field.
        TESetSelect(te->selStart, te->selEnd, scratch);
        TEKey(c, scratch);
        TECalText(scratch);
        bool tooLong = scratch->nLines() >= 4;
        SetPort(saved);
        if (tooLong) {
            SysBeep(1);
            itemHit = 0;
            return true;
        }
    }
    return false;
}

// The old password is checked first, then the new one must not be empty; either failure keeps the
// dialog open. Password and hint are stored together in one update, and Cancel stores neither.
void ChangePassword()
{
    // The setting commands belong to the unlocked area, whatever state the menu shows.
    if (!gManagement) return;
    DialogPtr dialog = openManagementDialog(kChangeDialog);
    setItemText(dialog, kHintItem, gOptions->hint);
    sOldTE = hiddenRecord(dialog, kOldItem);
    sNewTE = hiddenRecord(dialog, kNewItem);
    for (;;) {
        Int item = 0;
        ModalDialog(ChangePasswordFilter, item);
        if (item == 2) break;
        if (item != 1) continue;
        if (!PasswordMatches(hiddenText(sOldTE), gOptions->password)) {
            SelIText(dialog, kOldItem, 0, 1000);
            passwordMessage(kWrongPassword, false);
            continue;
        }
        Bytes typed = hiddenText(sNewTE);
        if (typed[0] == 0) {
            passwordMessage(kEmptyPassword, true);
            continue;
        }
        // The filter already stops typing at 10 characters; this bounds the text itself. Twelve
        // characters arrive as 13 bytes and are cut to 11, with the length byte set to 10 to
        // agree.
        if (typed[0] > kMaxPassword) {
            typed.resize(kMaxPassword + 1);
            typed[0] = kMaxPassword;
        }
        Bytes hint = itemText(dialog, kHintItem);
        updateOptions([&](Options& o) {
            o.password = EncodePassword(typed);
            o.hint = hint;
        });
        break;
    }
    releaseHidden(sOldTE);
    releaseHidden(sNewTE);
    DisposDialog(dialog);
}

// MARK: The legends dialog

namespace {

constexpr Int kDeleteItem = 1;
constexpr Int kDoneItem = 2;
constexpr Int kListItem = 4;
constexpr Int kRestoreItem = 6;
// Codes LegendsFilter reports for the list, well above the real item numbers. The row is added to
// the code: a single click on row 2 gives 515 and a double click 1539.
constexpr Int kListClicked = 512;
constexpr Int kRowClicked = 513;
constexpr Int kRowDoubleClicked = 1537;
// Enough for 4 bytes of points and a name of 255 characters, 259 in all.
constexpr Int kMaxCell = 260;

// Set only while the legends dialog has its list. The filter, the drawing procedure and
// DisposeList test it for null.
ListHandle sLegendList;
Int sNameWidth = 0;

// A cell: the points as 4 bytes big-endian, then the name's characters.
Bytes cellBytes(const Legend& entry)
{
    Bytes chars = pstrChars(entry.name);
    Bytes out(4 + chars.size(), 0);
    // The shifts run 24, 16, 8, 0, so 1000 points are stored as 00 00 03 E8.
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(entry.points >> (24 - 8 * i));
    for (std::size_t i = 0; i < chars.size(); ++i) out[4 + i] = chars[i];
    return out;
}

Int cellPoints(const Bytes& data)
{
    ByteReader r(data);
    return r.s32();
}

// Takes what follows the 4 bytes of points, up to 255 characters. A cell of 4 bytes or fewer gives
// an empty name.
Bytes cellName(const Bytes& data)
{
    std::size_t n = data.size() > 4 ? std::min<std::size_t>(data.size() - 4, 255) : 0;
    Bytes name(n + 1, 0);
    name[0] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) name[i + 1] = data[4 + i];
    return name;
}

bool anySelected(const ListHandle& list)
{
    Cell cell{0, 0};
    return list && LGetSelect(true, cell, list);
}

// Centres an alert's rectangle in the resource as it stands in memory, so the alert shown next is centred.
void centreAlert(Int id, const char* tag)
{
    Handle alert = GetResource(os("ALRT"), id);
    if (!alert) Fatal(ResError(), tag);
    CenterAlert(alert);
}

// The default table: the single-wagon table of 'CONF' 1000, each entry put at its rank.
void restoreDefaultLegends()
{
    Handle conf = GetResource(os("CONF"), kConfigTemplateID);
    if (!conf) Fatal(ResError(), "HSDialog()");
    OpenConfigForUpdate();
    setLegends(GetLegends(0));
    gLegendCount = 0;
    // Only the ten entries of the table are read; a larger count would run into the next table.
    Int n = std::min<Int>(conf->s16(kConfigLegendsOffset), kLegendEntries);
    for (Int i = 0; i < n; ++i) {
        // Entries are 32 bytes apart and start 6 bytes into the table, so entry 3 begins at 6 + 96
        // = 102 from the table's offset. The name stands first and the points at kLegendNameField.
        Int base = kConfigLegendsOffset + 6 + 32 * i;
        AddLegend(conf->s32(base + kLegendNameField), conf->pstr(base));
    }
    WriteLegends(gLegendFile, legendBytes());
    CloseConfig();
}

} // namespace

// Replaces the rows with the legends now in gLegends, row i showing entry i. Drawing is off
// meanwhile, so the list does not redraw for each row; the old selection goes with the old rows.
void FillLegendList(const ListHandle& list)
{
    LDoDraw(false, list);
    LDelRow(kLegendEntries, 0, list);
    for (Int i = 0; i < gLegendCount; ++i) {
        Bytes bytes = cellBytes(gLegends[static_cast<std::size_t>(i)]);
        LAddRow(1, i, list);
        LSetCell(bytes, static_cast<Int>(bytes.size()), Cell{i, 0}, list);
    }
    LDoDraw(true, list);
}

// Installed as the list item's drawing procedure and also called directly after rows change in
// bulk. The port is restored, because it can be called while another one is current.
void DrawListItem(const DialogPtr& dialog, Int item)
{
    GrafPtr saved;
    GetPort(saved);
    SetPort(dialog);
    Rect r = itemBox(dialog, item);
    EraseRect(r);
    FrameRect(r);
    if (sLegendList) LUpdate(nullptr, sLegendList);
    SetPort(saved);
}

void DisposeList(const DialogPtr& dialog)
{
    if (!sLegendList) return;
    ItemParts parts = itemParts(dialog, sLegendList->refCon);
    // The drawing procedure is taken off the item before the list is freed, so a later redraw of
    // the dialog does not call it. The item number comes from refCon, which LegendsDialog must
    // have set.
    SetDItem(dialog, sLegendList->refCon, parts.kind, DItemHandle::ofUser(), parts.box);
    LDispose(sLegendList);
    sLegendList = nullptr;
}

// Called by the list for each cell. Setup places the baseline from the font, highlighting inverts
// the cell, so doing it twice restores it, and drawing puts the name at the left and the points at
// the right.
void DrawLegendCell(Int message, Boolean selected, const Rect& r, Cell, const Bytes& data, const ListHandle& list)
{
    if (message == lInitMsg) {
        FontInfo info;
        GetFontInfo(info);
        if (list) list->indent = Point{info.ascent + info.leading - 1, 4};
        return;
    }
    if (message == lHiliteMsg) {
        InvertRect(r);
        return;
    }
    if (message != lDrawMsg) return;
    EraseRect(r);
    Bytes text;
    NumToCommas(cellPoints(data), text);
    Int w = StringWidth(text);
    // Keeps nine digit widths free for the points, less 4 pixels. In a cell 200 wide with digits
    // of 7, the name gets 200 - 63 + 4 = 141.
    sNameWidth = (r.right - r.left) - 9 * CharWidth('0') + 4;
    Bytes name = cellName(data);
    // The name loses characters from its end until it fits, and only on screen; the cell's data
    // keeps the full name.
    Int n = name[0];
    while (n > 0 && TextWidth(name, 1, n) > sNameWidth) --n;
    Point indent = list ? list->indent : Point{};
    MoveTo(r.left + indent.h, r.top + indent.v);
    DrawText(name, 1, n);
    MoveTo(r.right - 4 - w, r.top + indent.v);
    DrawString(text);
    // Comes last, since the erase above removed any earlier highlight and the inversion has to
    // cover the finished text.
    if (selected) InvertRect(r);
}

// Handles Command-A and clicks in the list and leaves other events to the dialog. Clicks are
// turned into the row codes, which make ModalDialog return so that LegendsDialog can update its
// Delete button.
bool LegendsFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    if (!sLegendList) return false;
    if (StdFilter(dialog, event, itemHit)) return true;
    if (event.what == keyDown && (sLegendList->selFlags & lOnlyOne) == 0) {
        if ((event.message & 0xFF) != 'a' || (event.modifiers & cmdKey) == 0) return false;
        for (Int row = 0; row < sLegendList->rows(); ++row) LSetSelect(true, Cell{row, 0}, sLegendList);
        itemHit = 0;
        return true;
    }
    if (event.what != mouseDown) return false;

    GrafPtr saved;
    GetPort(saved);
    SetPort(dialog);
    Point p = event.where;
    GlobalToLocal(p);
    Rect box = itemBox(dialog, sLegendList->refCon);
    // The same one-pixel inset LegendsDialog uses for the list's view, so the frame around it does
    // not count as a hit.
    InsetRect(box, 1, 1);
    if (!PtInRect(p, box)) {
        SetPort(saved);
        return false;
    }
    // Without Command or Shift, selected rows that are not under the pointer are deselected before
    // LClick runs, so a plain click does not add to an earlier selection.
    if ((event.modifiers & (cmdKey | shiftKey)) == 0) {
        for (Int row = sLegendList->rows() - 1; row >= 0; --row) {
            Cell cell{row, 0};
            Rect cellRect;
            LRect(cellRect, cell, sLegendList);
            if (LGetSelect(false, cell, sLegendList) && !PtInRect(p, cellRect)) LSetSelect(false, cell, sLegendList);
        }
    }
    bool twice = LClick(p, event.modifiers, sLegendList);
    Rect first, last, rows;
    LRect(first, Cell{0, 0}, sLegendList);
    LRect(last, Cell{sLegendList->rows() - 1, 0}, sLegendList);
    // The area the rows really cover, cut to the visible part. A release in the blank space below
    // the last row therefore reports kListClicked and no row.
    SectRect(Rect{first.top, first.left, last.bottom, last.right}, sLegendList->rView, rows);
    EventRecord up;
    OSEventAvail(mUpMask, up);
    Point release = up.where;
    GlobalToLocal(release);
    SetPort(saved);
    // The search starts at row 0, so with several rows selected the code names the first of them,
    // not necessarily the one clicked.
    Cell chosen{0, 0};
    if (PtInRect(release, rows) && LGetSelect(true, chosen, sLegendList))
        itemHit = (twice ? kRowDoubleClicked : kRowClicked) + chosen.v;
    else
        itemHit = kListClicked;
    return true;
}

// Deleted rows leave the list at once but are only collected; the file is changed when Done is
// chosen, which is also what ends the loop. Restoring the defaults writes the file immediately
// after confirmation.
void LegendsDialog()
{
    // The setting commands belong to the unlocked area, whatever state the menu shows.
    if (!gManagement) return;
    GrafPtr saved;
    GetPort(saved);
    DialogPtr dialog = openManagementDialog(kLegendsDialog);
    SetPort(dialog);

    ItemParts place = itemParts(dialog, kListItem);
    Rect view = place.box;
    InsetRect(view, 1, 1);
    sLegendList = LNew(view, Rect{0, 0, 0, 1}, Point{0, 0}, 0, dialog, true, false, false, false, DrawLegendCell);
    sLegendList->selFlags = 0;
    // Set before any event is handled: the filter and DisposeList read the list's item number from
    // here.
    sLegendList->refCon = kListItem;
    SetDItem(dialog, kListItem, place.kind, DItemHandle::ofUser(DrawListItem), place.box);

    gLegendFile = 0;
    setLegends(ReadLegends(0));
    FillLegendList(sLegendList);
    SetDefaultButton(dialog, kDoneItem, 3);
    // 255 makes the button inactive; nothing is selected yet.
    HiliteControl(itemControl(dialog, kDeleteItem), 255);

    std::vector<Legend> pending;
    for (;;) {
        Int item = 0;
        ModalDialog(LegendsFilter, item);
        if (item == kDeleteItem) {
            LDoDraw(false, sLegendList);
            Cell cell{0, 0};
            while (LGetSelect(true, cell, sLegendList)) {
                Bytes data(kMaxCell, 0);
                Int length = kMaxCell;
                LGetCell(data, length, cell, sLegendList);
                data.resize(static_cast<std::size_t>(std::clamp<Int>(length, 0, kMaxCell)));
                pending.push_back(Legend{cellName(data), cellPoints(data)});
                LDelRow(1, cell.v, sLegendList);
                // Deleting a row moves the later ones up, so the search starts again from the top
                // and does not skip a row.
                cell = Cell{0, 0};
            }
            LDoDraw(true, sLegendList);
            DrawListItem(dialog, kListItem);
        } else if (item == kDoneItem) {
            if (!pending.empty()) {
                OpenConfigForUpdate();
                // The legends are read again under the update, so entries other copies added since
                // the dialog opened are kept. The match is by name and points, because ranks may
                // have shifted.
                setLegends(GetLegends(0));
                // Entries another copy removed meanwhile are no longer found and are skipped.
                for (const Legend& gone : pending) RemoveLegend(FindLegend(gone.name, gone.points));
                WriteLegends(gLegendFile, legendBytes());
                CloseConfig();
                pending.clear();
            }
        } else if (item == kRestoreItem) {
            centreAlert(kRestoreAlert, "HSDialog()");
            if (StopAlert(kRestoreAlert, nullptr) == 2) {
                restoreDefaultLegends();
                gLegendFile = 0;
                setLegends(ReadLegends(0));
                FillLegendList(sLegendList);
                DrawListItem(dialog, kListItem);
            }
        }
        // Runs after every event the dialog reports, so Delete is active only while a row is
        // selected.
        HiliteControl(itemControl(dialog, kDeleteItem), anySelected(sLegendList) ? 0 : 255);
        if (item == kDoneItem) break;
    }

    SetPort(saved);
    HideWindow(dialog);
    // The list goes before the dialog, since DisposeList still needs the dialog's item.
    DisposeList(dialog);
    DisposDialog(dialog);
    // Marks the whole game window for redrawing, if there is one.
    if (gWindow) {
        GrafPtr current;
        GetPort(current);
        SetPort(gWindow);
        InvalRect(gWindow->port->portRect);
        SetPort(current);
    }
}

// MARK: Time and network settings

namespace {

constexpr Int kNetworkQuestion = 23;
// No real item has this number; TimeFilter reports it for a click in the hunt-time box.
constexpr Int kPopupHit = 998;
constexpr Int kPopupTop = 130;
constexpr Int kPopupBottom = 150;
constexpr Int kPopupRight = 194;
constexpr Int kLabelBaseline = 145;

// The working copy of the hunt time, also the item number in the popup menu. It reaches the
// options only through OK.
Int sHuntTime = 0;
// Set by DrawTimeDialog and tested by TimeFilter, so the dialog has to be drawn once before a
// click can find the popup.
Rect sPopupRect{};
Int sPopupLeft = 0;
Point sClick{};

Int controlValue(const DialogPtr& dialog, Int item)
{
    ControlHandle c = itemControl(dialog, item);
    return c ? c->contrlValue : 0;
}

Bytes huntText(Int huntTime)
{
    Bytes text;
    // String 1 is the label, so the choices start at string 2: hunt time 2 reads string 3.
    GetIndString(text, kHuntStrings, huntTime + 1);
    return text;
}

Bytes huntLabel()
{
    Bytes label;
    GetIndString(label, kHuntStrings, 1);
    return label;
}

// Runs the popup menu from the box and redraws the box if the choice changed. The menu is inserted
// only while in use, so each way out after that removes it and inverts the highlight back.
void huntPopup()
{
    TextFont(0);
    TextSize(12);
    MenuHandle menu = GetMenu(kHuntMenu);
    if (!menu) return;
    InsertMenu(menu, -1);
    // Must agree with the box in DrawTimeDialog. For a label 90 wide both put the left edge at 108
    // and the text at 123.
    sPopupLeft = StringWidth(huntLabel()) + 18;
    const Rect highlight{kPopupTop, 8, kPopupBottom, kPopupRight};
    InvertRect(highlight);
    sClick = Point{kPopupTop, sPopupLeft};
    LocalToGlobal(sClick);
    SetItemMark(menu, sHuntTime, kCheckMark);
    // The low word is the chosen item. It is 0 when the mouse is released outside the menu, which
    // counts as no change below.
    Int choice = PopUpMenuSelect(menu, sClick.v, sClick.h, sHuntTime) & 0xFFFF;
    if (choice == sHuntTime || choice < 1) {
        DeleteMenu(kHuntMenu);
        InvertRect(highlight);
        return;
    }
    SetItemMark(menu, sHuntTime, 0);
    sHuntTime = choice;
    DeleteMenu(kHuntMenu);
    InvertRect(highlight);
    Rect box{kPopupTop, sPopupLeft, kPopupBottom, kPopupRight};
    // Erases only the inside of the box, so its frame stays.
    InsetRect(box, 1, 1);
    EraseRect(box);
    MoveTo(sPopupLeft + 15, kLabelBaseline);
    DrawString(huntText(sHuntTime));
}

} // namespace

// Draws into the current port, which TimeDialog has set to the dialog. The frames, label and popup
// box are drawn by hand here; DrawDialog then adds the dialog's own items.
void DrawTimeDialog(const DialogPtr& dialog)
{
    Rect ok = itemBox(dialog, 1);
    InsetRect(ok, -4, -4);
    PenSize(3, 3);
    FrameRoundRect(ok, 16, 16);
    PenSize(1, 1);
    PenPat(qd.gray);
    FrameRect(Rect{37, 41, 111, 173});
    PenNormal();

    TextFont(0);
    TextSize(12);
    MoveTo(13, kLabelBaseline);
    Bytes label = huntLabel();
    DrawString(label);
    Int w = StringWidth(label);
    Rect box{kPopupTop, w + 18, kPopupBottom, kPopupRight};
    EraseRect(box);
    MoveTo(w + 33, kLabelBaseline);
    DrawString(huntText(sHuntTime));
    FrameRect(box);
    sPopupRect = box;
    // A second line along the bottom and right edges gives the box its shadow.
    MoveTo(w + 19, kPopupBottom);
    LineTo(kPopupRight, kPopupBottom);
    LineTo(kPopupRight, kPopupTop + 1);
    DrawDialog(dialog);
}

bool TimeFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    // The update is drawn here, between BeginUpdate and EndUpdate, because the hand-drawn parts
    // are not dialog items.
    if (event.what == updateEvt) {
        BeginUpdate(dialog);
        DrawTimeDialog(dialog);
        EndUpdate(dialog);
        return false;
    }
    if (event.what == keyDown) {
        Int c = event.message & 0xFF;
        if (c == 13 || c == 3) itemHit = 1;
        else if (c == '.' && (event.modifiers & cmdKey)) itemHit = 2;
        else return false;
        HiliteControl(itemControl(dialog, itemHit), 10);
        return true;
    }
    if (event.what == mouseDown) {
        // Kept in the dialog's coordinates, since TimeDialog tests it against the popup box again
        // before opening the menu.
        sClick = event.where;
        GlobalToLocal(sClick);
        if (!PtInRect(sClick, sPopupRect)) return false;
        itemHit = kPopupHit;
        return true;
    }
    return false;
}

// Works on copies: the radio buttons and sHuntTime hold the choices until OK writes both in one
// update. Cancel drops them. A missing dialog resource just returns here and does not end the
// game.
void TimeDialog()
{
    // The setting commands belong to the unlocked area, whatever state the menu shows.
    if (!gManagement) return;
    DialogPtr dialog = GetNewDialog(kTimeDialog, nullptr, nullptr);
    if (!dialog) return;
    Rect r = dialog->port->portRect;
    CenterRect(r);
    MoveWindow(dialog, r.left, r.top, false);
    ShowWindow(dialog);
    SelectWindow(dialog);
    GrafPtr saved;
    GetPort(saved);
    SetPort(dialog);

    sHuntTime = gOptions->huntTime;
    // Speeds 2, 4 and 8 select radio buttons 3, 4 and 5. Another value selects none.
    Int on = gOptions->speed == 8 ? 5 : gOptions->speed == 4 ? 4 : gOptions->speed == 2 ? 3 : 0;
    if (on) SetCtlValue(itemControl(dialog, on), 1);
    DrawTimeDialog(dialog);

    Int item = 0;
    do {
        item = 0;
        ModalDialog(TimeFilter, item);
        if (item >= 3 && item <= 5) {
            for (Int radio = 3; radio <= 5; ++radio) SetCtlValue(itemControl(dialog, radio), 0);
            SetCtlValue(itemControl(dialog, item), 1);
        } else if (item == kPopupHit && PtInRect(sClick, sPopupRect)) {
            huntPopup();
        }
    } while (item != 1 && item != 2);

    if (item == 1) {
        updateOptions([&](Options& o) {
            o.huntTime = sHuntTime;
            // The reverse mapping; when neither button 3 nor button 4 is on, 8 is stored.
            o.speed = controlValue(dialog, 3) ? 2 : controlValue(dialog, 4) ? 4 : 8;
        });
    }
    SetPort(saved);
    DisposDialog(dialog);
}

// Waits for the sound to finish, then asks with the given text. True means button 1 was chosen;
// NetworkDialog stores the mode only then.
Boolean NetworkAlert(const Bytes& text)
{
    WaitForSound();
    ParamText(text);
    centreAlert(kNetworkAlertID, "NetworkAlert");
    return CautionAlert(kNetworkAlertID, nullptr) == 1;
}

void NetworkDialog()
{
    // The setting commands belong to the unlocked area, whatever state the menu shows.
    if (!gManagement) return;
    DialogPtr dialog = openManagementDialog(kNetworkDialog);
    SetDefaultButton(dialog, 1, 3);
    Int stored = gOptions->mode;
    // Modes 0 to 2 belong to radio buttons 4 to 6, so mode 1 lights button 5; the loop after the
    // dialog takes the 4 off again.
    SetRadioGroup(dialog, 4, 6, stored + 4);
    Int item = 0;
    do {
        item = 0;
        ModalDialog(nullptr, item);
        if (item >= 4 && item <= 6) SetRadioGroup(dialog, 4, 6, item);
    } while (item != 1 && item != 2);

    // Starts from the stored mode, so a dialog with no button on counts as no change.
    Int chosen = stored;
    for (Int radio = 4; radio <= 6; ++radio)
        if (RadioIsOn(dialog, radio)) chosen = radio - 4;
    if (item == 1 && chosen != stored) {
        Bytes question;
        GetIndString(question, kConfigStrings, kNetworkQuestion);
        // Only mode 1 needs the question answered. Declining leaves the stored mode as it was, and
        // the dialog closes all the same.
        if (chosen != 1 || NetworkAlert(question)) {
            updateOptions([&](Options& o) { o.mode = chosen; });
            // Has to follow updateOptions, which ends by closing the configuration.
            OpenConfig();
        }
    }
    DisposDialog(dialog);
}
