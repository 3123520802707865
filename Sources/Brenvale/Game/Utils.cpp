// Shared game utilities and the dialog and alert helpers.
#include "Game/Utils.h"

#include "Game/Brenvale.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Sound_.h"
#include "Game/Title.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxChars = 255;

// Characters of a length-prefixed string with a new length byte, cut to 255.
Bytes pascal(Bytes chars)
{
    // The cut has to come before the length byte is made: a count of 300 cast to one byte would
    // give 44.
    if (chars.size() > kMaxChars) chars.resize(kMaxChars);
    chars.insert(chars.begin(), static_cast<std::uint8_t>(chars.size()));
    return chars;
}

// Borrows the wagon at a train position from the state; null when no wagon is held there. The
// callers test the order entry against kNone first, because the mask turns every entry, even the
// empty mark, into a usable index.
const Wagon* wagonAt(const GameState& state, Int position)
{
    Int index = state.order[static_cast<std::size_t>(position)];
    // A stored order entry is a byte: only its low 5 bits can name one of the 32 wagons.
    return state.wagon[static_cast<std::size_t>(index & 31)].get();
}

} // namespace

Int RandomN(Int n)
{
    // Returning before the draw leaves the generator untouched, and it also keeps the remainder
    // below from dividing by zero.
    if (n == 0) return 0;
    Int r = Random();
    if (n == 2) return r & 1;
    // Random is signed, so the sign goes before the remainder is taken: with n = 5 a draw of -7
    // gives 2, where -7 % 5 would give -2.
    return std::abs(r) % n;
}

void NumToCommas(Int value, Bytes& out)
{
    Int v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // A negative value groups only its digits, so a sign never stands before a comma.
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string text = v < 0 ? "-" : "";
    std::size_t len = digits.size();
    for (std::size_t i = 1; i <= len; ++i) {
        text += digits[i - 1];
        // A comma follows a digit when the digits still to come are a whole number of threes but
        // not none: 1234567 has six left after the 1 and three after the 4, giving 1,234,567.
        if (len - i > 0 && (len - i) % 3 == 0) text += ',';
    }
    out = pascal(Bytes(text.begin(), text.end()));
}

void CentsToString(Int cents, Bytes& out)
{
    // A negative amount shows as the minus sign before the amount it lacks.
    if (cents < 0) {
        // Working on the positive amount keeps the quotient and the remainder from turning
        // negative, which would spoil the digit arithmetic below. -5 is formatted as 0.05 and then
        // becomes -0.05.
        CentsToString(-cents, out);
        Bytes chars = pstrChars(out);
        chars.insert(chars.begin(), '-');
        out = pascal(std::move(chars));
        return;
    }
    NumToCommas(cents / 100, out);
    Bytes chars = pstrChars(out);
    Int rest = cents % 100;
    chars.push_back('.');
    // Both cent digits are written even when the first is zero: 1234505 cents give 12,345 from the
    // whole dollars, then a point, 0 and 5.
    chars.push_back(static_cast<std::uint8_t>('0' + rest / 10));
    chars.push_back(static_cast<std::uint8_t>('0' + rest % 10));
    out = pascal(std::move(chars));
}

Bytes DollarsText(Int cents)
{
    Bytes amount;
    CentsToString(cents, amount);
    // The sign belongs to the amount, so it follows the dollar sign: -1234 cents read $-12.34.
    return JoinStrings(pstr("$"), amount);
}

void StrReplace(Bytes& s, Int position, Int count, const std::optional<Bytes>& replacement)
{
    Bytes chars = pstrChars(s);
    Int len = static_cast<Int>(chars.size());
    // A position equal to the length passes, so a replacement can be appended at the end.
    if (position < 0 || position > len) return;
    // The end is held within the string, and a negative count removes nothing, which makes the
    // call a plain insertion. In ABCDE, position 1 and count 2 with the replacement x leave A,
    // then x, then DE.
    Int end = std::min(len, position + std::max<Int>(count, 0));
    Bytes result(chars.begin(), chars.begin() + position);
    if (replacement) {
        Bytes with = pstrChars(*replacement);
        result.insert(result.end(), with.begin(), with.end());
    }
    result.insert(result.end(), chars.begin() + end, chars.end());
    s = pascal(std::move(result));
}

Bytes IndString(Int list, Int index)
{
    Bytes text;
    GetIndString(text, list, index);
    // A list or entry that yields nothing leaves the bytes empty, without even a length byte; {0}
    // gives the caller a well-formed empty string.
    if (text.empty()) text = Bytes{0};
    return text;
}

Bytes NumberText(Int value)
{
    Bytes text;
    NumToString(value, text);
    return text;
}

Bytes JoinStrings(const Bytes& a, const Bytes& b)
{
    Bytes chars = pstrChars(a);
    const Bytes more = pstrChars(b);
    chars.insert(chars.end(), more.begin(), more.end());
    // The second string loses the overflow: 200 characters joined with 100 keep only the first 55
    // of the latter.
    if (chars.size() > 255) chars.resize(255);
    chars.insert(chars.begin(), static_cast<std::uint8_t>(chars.size()));
    return chars;
}

void FillParam(Bytes& text, Int digit, const Bytes& value)
{
    // The pattern is itself length-prefixed: 2, the caret and one digit character, so digit has to
    // lie within 0 to 9.
    const Int at = PStrPos(Bytes{2, '^', static_cast<std::uint8_t>('0' + digit)}, text);
    // Each call searches the whole text again, including values put in earlier. A value that
    // contains a caret and a digit can therefore be hit by a later call for that digit.
    if (at >= 0) StrReplace(text, at, 2, value);
}

Int PStrPos(const Bytes& pattern, const Bytes& s)
{
    Bytes p = pstrChars(pattern);
    Bytes t = pstrChars(s);
    // An empty pattern must be turned away here, since std::search would report it as found at
    // position 0.
    if (p.empty() || p.size() > t.size()) return -1;
    auto at = std::search(t.begin(), t.end(), p.begin(), p.end());
    return at == t.end() ? -1 : static_cast<Int>(at - t.begin());
}

void PStrCopy(const Bytes& source, Bytes& destination)
{
    if (source.empty()) {
        destination = Bytes{0};
        return;
    }
    // The length byte may claim more characters than the vector holds, so the smaller count bounds
    // the copy. Bytes past the claimed length are dropped: {2, a, b, c} becomes {2, a, b}.
    std::size_t n = std::min<std::size_t>(source[0], source.size() - 1);
    destination.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n + 1));
}

void WagonName(Bytes& out, Int slot)
{
    Bytes chars;
    // Nothing is put between title and name, so a space between them has to be part of the title's
    // own text.
    if (slot == gState->captain) {
        Bytes title;
        GetIndString(title, kCaptainTitleList, kCaptainTitleIndex);
        chars = pstrChars(title);
    }
    Bytes name = pstrChars(gState->names[static_cast<std::size_t>(slot & 31)]);
    chars.insert(chars.end(), name.begin(), name.end());
    out = pascal(std::move(chars));
}

Int ListWagons(const ListHandle& list, Int flags, std::vector<Int>& map)
{
    // A map that is already large enough is reused as it is; a shorter one is rebuilt to hold
    // every row and the end mark.
    if (map.size() < static_cast<std::size_t>(kWagonMapSize)) map.assign(static_cast<std::size_t>(kWagonMapSize), -1);
    const GameState& state = *gState;
    // Counts down the wagons not yet met, so the scan can stop at the last one instead of walking
    // the empty positions behind it.
    Int remaining = state.wagons;
    Int row = 0;
    for (Int p = 0; p < kWagonSlots && p < state.slots; ++p) {
        // The mark is written before the position is judged, so the map is terminated whichever
        // way this step ends. An admitted wagon then overwrites it and moves row on.
        map[static_cast<std::size_t>(row)] = -1;
        if (state.order[static_cast<std::size_t>(p)] == kNone) {
            if (remaining == 0) break;
            continue;
        }
        --remaining;
        const Wagon* wagon = wagonAt(state, p);
        bool noOffer = !wagon || wagon->x5E == kNone;
        // With both flags set, a wagon has to pass both tests. For two wagons at positions 0 and
        // 2, with 1 empty and no flags, the map reads 0, 2, -1 and the result is 2; leaving out
        // the player's own position 0 gives 2, -1 and 1.
        bool skip = ((flags & kListTraders) && noOffer) || ((flags & kListOthers) && p == gMySlot);
        if (!skip) {
            map[static_cast<std::size_t>(row)] = p;
            if (list) {
                // A row number beyond the end appends; the returned number is the row really
                // added, and the name goes into that one.
                Int at = LAddRow(1, 0x7FFF, list);
                Bytes name = pstrChars(state.names[static_cast<std::size_t>(p)]);
                LSetCell(name, static_cast<Int>(name.size()), Cell{at, 0}, list);
            }
            ++row;
        }
        if (remaining == 0) break;
    }
    // A reused map keeps no stale entry after the last row.
    if (row < static_cast<Int>(map.size())) map[static_cast<std::size_t>(row)] = -1;
    if (row > 0 && list) LSetSelect(true, Cell{0, 0}, list);
    return row;
}

Int CountAilments(const GameState& state, Int position, Int m1, Int m2)
{
    auto count = [&](Int p) {
        const Wagon* wagon = wagonAt(state, p);
        if (!wagon) return Int{0};
        // A mask counts once however many of its bits match, so a single wagon adds 0, 1 or 2.
        return Int{(wagon->flags & m1) != 0} + Int{(wagon->flags2 & m2) != 0};
    };
    Int slots = std::min<Int>(state.slots, kWagonSlots);
    if (position < 0) {
        Int sum = 0;
        for (Int p = 0; p < slots; ++p)
            if (state.order[static_cast<std::size_t>(p)] != kNone) sum += count(p);
        return sum;
    }
    // A position past the used slots, or an empty one, counts as 0, so callers need not check it
    // beforehand.
    if (position >= slots || state.order[static_cast<std::size_t>(position)] == kNone) return 0;
    return count(position);
}

void EnableJourneyItems(Boolean on)
{
    const MenuHandle file = GetMHandle(kFileMenu);
    for (Int item : kJourneyItems) {
        if (on) EnableItem(file, item);
        else DisableItem(file, item);
    }
}

void ToTitle()
{
    gMachines = 0;
    gTrain->mode = 0;
    gState->mode = 0;
    gState->captain = kNone;
    gState->leader = kNone;
    // Only the order and each wagon's node are cleared; the wagon objects themselves stay
    // allocated in the state.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kWagonSlots); ++i) {
        gState->order[i] = kNone;
        if (gState->wagon[i]) gState->wagon[i]->node = kNone;
    }
    gPlaying = 0;
    DisableItem(GetMHandle(kFileMenu), kExitItem);
    DisableItem(GetMHandle(kFileMenu), kSaveItem);
    EnableItem(GetMHandle(kFileMenu), kOpenItem);
    EnableItem(GetMHandle(kGameMenu), kIntroItem);
    // The log panel lies in layer 0, which the title's opening would leave open.
    if (View log = FindPanel(LogPanel)) {
        // The panel gets the close message while it still exists; disposing of it comes after.
        SendMsg(log, kMsgClose);
        DisposeView(log);
    }
    OpenPanel(TitlePanel);
}

void CenterRect(Rect& r)
{
    const Rect screen = qd.screenBits.bounds;
    Rect b = screen;
    if (gWindow) {
        GrafPtr saved;
        GetPort(saved);
        // LocalToGlobal converts by the current port's origin, so the game window has to be
        // current for both corners. The caller's port is put back straight afterwards.
        SetPort(gWindow);
        Point topLeft{gWindow->port->portRect.top, gWindow->port->portRect.left};
        Point bottomRight{gWindow->port->portRect.bottom, gWindow->port->portRect.right};
        LocalToGlobal(topLeft);
        LocalToGlobal(bottomRight);
        SetPort(saved);
        b = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    }
    Int h = r.bottom - r.top;
    Int w = r.right - r.left;
    // Half of the spare room goes before the rectangle: a window from 100 to 500 and a width of
    // 200 give a left edge of 200. A rectangle wider than the window gets a negative share and
    // overhangs both sides.
    r.left = b.left + (b.right - b.left - w) / 2;
    r.top = b.top + (b.bottom - b.top - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    const Rect belowMenuBar{20, 0, 342, 512};
    bool empty = r.top >= r.bottom || r.left >= r.right;
    bool outside = r.top < belowMenuBar.top || r.left < belowMenuBar.left || r.bottom > belowMenuBar.bottom ||
                   r.right > belowMenuBar.right;
    // The fallback is judged against the fixed area above but centred on the actual screen. With a
    // screen bottom of 342 and a height of 100, the top becomes 20 + (322 - 100) / 2 = 131.
    if (!empty && outside) {
        r.left = (screen.right - w) / 2;
        r.top = 20 + (screen.bottom - 20 - h) / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
}

void DrawDefaultOutline(const DialogPtr& dialog, Int item)
{
    Int kind = 0;
    DItemHandle handle;
    Rect box{};
    GetDItem(dialog, item, kind, handle, box);
    PenState saved;
    GetPenState(saved);
    // The frame is drawn inside its box, which SetDefaultButton makes 4 pixels larger than the
    // button on each side, so a pen of 3 leaves a gap of one pixel. The pen belongs to the port,
    // hence the save and restore around it.
    PenSize(3, 3);
    FrameRoundRect(box, 16, 16);
    SetPenState(saved);
}

void SetDefaultButton(const DialogPtr& dialog, Int button, Int outline)
{
    Int kind = 0;
    DItemHandle handle;
    Rect buttonRect{}, oldRect{};
    GetDItem(dialog, button, kind, handle, buttonRect);
    GetDItem(dialog, outline, kind, handle, oldRect);
    Rect newRect = buttonRect;
    InsetRect(newRect, -4, -4);
    // A disabled item still gets its drawing procedure called, but a click on it is not reported
    // as a hit.
    SetDItem(dialog, outline, userItem | itemDisable, DItemHandle::ofUser(DrawDefaultOutline), newRect);
    // StdFilter reads this field to learn which item Return and Enter press.
    dialog->aDefItem = button;
    if (newRect != oldRect && dialog->visible()) {
        GrafPtr saved;
        GetPort(saved);
        SetPort(dialog->port);
        InvalRect(oldRect);
        // The old outline only covered a border of 4 pixels, so its interior is taken out of the
        // update region again and the old button is not redrawn for nothing.
        Rect inside = oldRect;
        InsetRect(inside, 4, 4);
        ValidRect(inside);
        InvalRect(newRect);
        SetPort(saved);
    }
}

DialogPtr OpenCenteredDialog(Int id, const char* tag, GrafPtr& saved)
{
    WaitForSound();
    DialogPtr dialog = GetNewDialog(id, nullptr, nullptr);
    // The lines below use the dialog without another test, so they rely on Fatal not returning.
    if (!dialog) Fatal(ResError(), tag);
    GetPort(saved);
    SetPort(dialog->port);
    // The port rectangle is in local coordinates, but only its size matters: CenterRect replaces
    // the position with a global one.
    Rect r = dialog->port->portRect;
    CenterRect(r);
    MoveWindow(dialog, r.left, r.top, false);
    return dialog;
}

Int DCenteredAlert(Int id)
{
    GrafPtr saved;
    DialogPtr dialog = OpenCenteredDialog(id, "DCenteredAlert", saved);
    // Set while the dialog is still hidden, so the outline is in place for the first drawing and
    // needs no invalidation.
    SetDefaultButton(dialog, 1, 2);
    ShowWindow(dialog);
    Int itemHit = 0;
    ModalDialog(nullptr, itemHit);
    // The earlier port comes back before the dialog goes, so the current port never points at a
    // disposed window.
    SetPort(saved);
    DisposDialog(dialog);
    return itemHit;
}

void SetAlertText(const Bytes& text)
{
    WaitForSound();
    ParamText(text, std::nullopt, std::nullopt, std::nullopt);
    Handle alert = GetResource(os("ALRT"), kGeneralAlert);
    if (!alert) Fatal(ResError(), "GetAlert");
    // The centred bounds are written into the loaded copy of the resource, so they count only for
    // an alert shown while that copy stays in memory.
    CenterAlert(alert);
}

void CenterAlert(const Handle& alert)
{
    // The bounds are four 16-bit values at the front, in the order top, left, bottom, right; a
    // shorter block is left alone.
    if (!alert || !alert->has(0, 8)) return;
    Rect r = alert->rect(0);
    CenterRect(r);
    alert->set16(0, r.top);
    alert->set16(2, r.left);
    alert->set16(4, r.bottom);
    alert->set16(6, r.right);
}

void FlashButton(const DialogPtr& dialog, Int item)
{
    Int kind = 0;
    DItemHandle handle;
    Rect box{};
    GetDItem(dialog, item, kind, handle, box);
    // The item has to be a control, as the handle is used without a test.
    ControlHandle button = handle.control();
    HiliteControl(button, 1);
    Int finalTicks = 0;
    // Eight ticks of a sixtieth of a second are about 0.13 seconds, long enough to see the button
    // go down.
    Delay(8, finalTicks);
    HiliteControl(button, 0);
}

bool StdFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    if (event.what != keyDown && event.what != autoKey) return false;
    Int ch = event.message & 0xFF;
    // 13 is Return and 3 is Enter. A repeat from a held key is not accepted, so a key still down
    // from an earlier dialog does not dismiss this one.
    if ((ch == 13 || ch == 3) && event.what == keyDown) {
        itemHit = dialog->aDefItem;
        FlashButton(dialog, itemHit);
        return true;
    }
    if (ch == 9) {
        if (dialog->editField == -1) return false;
        Int count = static_cast<Int>(dialog->items.size());
        // editField is one less than the item number, while the toolbox calls count items from 1.
        Int focused = dialog->editField + 1;
        Int next = focused;
        for (Int step = 1; step <= count; ++step) {
            // Starts with the item after the focused one and wraps round: with 5 items and item 4
            // focused it tries 5, 1, 2, 3 and finally 4 again, so a lone edit field keeps the
            // focus.
            Int n = (focused - 1 + step) % count + 1;
            if (dialog->items[static_cast<std::size_t>(n - 1)].kind() == editText) {
                next = n;
                break;
            }
        }
        // The range covers the field's whole text, so typing after Tab replaces it. itemHit is
        // left as it was.
        SelIText(dialog, next, 0, 32767);
        return true;
    }
    return false;
}

bool RadioIsOn(const DialogPtr& dialog, Int item)
{
    Int kind = 0;
    DItemHandle handle;
    Rect box{};
    GetDItem(dialog, item, kind, handle, box);
    ControlHandle c = handle.control();
    if (!c || c->contrlValue == 0 || c->contrlHilite == kCtlInactive || !c->contrlVis) return false;
    // The control's own corner is tested as well as the item's hidden flag, so a control moved out
    // of the dialog does not count as on.
    if (!PtInRect(Point{c->contrlRect.top, c->contrlRect.left}, dialog->port->portRect)) return false;
    return !dialog->items[static_cast<std::size_t>(item - 1)].hidden;
}

void SetRadioGroup(const DialogPtr& dialog, Int first, Int last, Int on)
{
    for (Int item = first; item <= last; ++item) {
        bool isOn = RadioIsOn(dialog, item);
        Int kind = 0;
        DItemHandle handle;
        Rect box{};
        GetDItem(dialog, item, kind, handle, box);
        // A button already in the wanted state is not written. With items 3 to 5, item 4 on and 5
        // asked for, 3 is left alone, 4 goes to 0 and 5 to 1.
        if (isOn && item != on) SetCtlValue(handle.control(), 0);
        else if (!isOn && item == on) SetCtlValue(handle.control(), 1);
    }
}
