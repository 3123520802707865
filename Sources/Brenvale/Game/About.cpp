// The about box.
#include "Game/About.h"

#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Main_.h"
#include "Game/Sound_.h"
#include "Game/Utils.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <algorithm>

namespace {

// Runs a modal about box whose lower pane shows either credits or system information. About owns
// the dialog and its event loop, AboutFilter answers update events and the confirming keys, and
// DrawAbout redraws the whole box. Both a redraw and a double click on the switch item reach
// DrawPane, which reads sShowSystem to choose the page. DrawPane also shifts the port's origin to
// the pane and sets sPane, so DrawSystemInfo and DrawCredits rely on being called from there.
constexpr Int kCreditsTitle = 25;
constexpr Int kSystemTitle = 26;
constexpr Int kSystemLines = 7;

constexpr Int kOKItem = 1;
constexpr Int kVersionItem = 2;
constexpr Int kPaneItem = 6;
constexpr Int kFrameItem = 7;
constexpr Int kPaneTitleItem = 8;
constexpr Int kSwitchItem = 9;
// Two clicks on the switch item at most this far apart switch the pane.
constexpr Int kDoubleClickTicks = 30;

constexpr Int kPaneFont = 3;
constexpr Int kPaneSize = 9;
constexpr Int kCharReturn = 13;
constexpr Int kCharEnter = 3;

Boolean sShowSystem = false;
// The pane in its own coordinates, top left at 0, 0; DrawPane sets it before either page is drawn.
Rect sPane{};
// Recorded by the program entry; until then UseResFile ignores the 0 and the version comes from the current
// file.
Int sAppResFile = 0;

Rect itemRect(const DialogPtr& dialog, Int n)
{
    Int kind = 0;
    DItemHandle handle;
    Rect r{};
    GetDItem(dialog, n, kind, handle, r);
    return r;
}

// The port's font, size and face, put back at the end of the scope.
class TextScope {
public:
    // The initializers save the port's settings before the body changes them, so a scope must open
    // before anything is measured in the pane's font.
    TextScope() : font_(thePort->txFont), size_(thePort->txSize), face_(thePort->txFace)
    {
        TextFont(kPaneFont);
        TextSize(kPaneSize);
    }
    ~TextScope()
    {
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
    }
    // A copy would restore the settings a second time when it is destroyed.
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    Int font_, size_, face_;
};

Int lineHeight()
{
    FontInfo info;
    GetFontInfo(info);
    return info.ascent + info.descent;
}

// Entry `index` of the list, or entry 1 followed by the number when that entry is empty.
void nameOrNumber(Int list, Int number, Bytes& text)
{
    // Entry 1 is the fallback's prefix, so number 0 has its name in entry 2 and number 4 in entry
    // 5. A size of 1 is a lone length byte, hence an empty entry.
    GetIndString(text, list, number + 1);
    if (text.size() > 1) return;
    GetIndString(text, list, 1);
    AppendNumber(number, text);
}

Bytes withK(Int kilobytes)
{
    Bytes text;
    NumToCommas(kilobytes, text);
    if (text.empty()) text = {0};
    // At 255 the length byte would wrap to 0 and hide the text, so the K is left off.
    if (text[0] < 255) {
        text.push_back('K');
        text[0] += 1;
    }
    return text;
}

} // namespace

void RecordAppResFile() { sAppResFile = CurResFile(); }

void GetVersion(Bytes& text)
{
    const Int saved = CurResFile();
    // Get1Resource searches the current resource file alone, so the game's file is made current
    // first and the caller's is put back at the end.
    UseResFile(sAppResFile);
    const Handle vers = Get1Resource(os("vers"), 1);
    if (!vers) Fatal(ResError(), "GetVersNumber");
    // In a 'vers' resource the short version string follows four bytes of version number and two
    // of region code.
    text = vers->pstr(6);
    // A version cut short keeps only the characters there are.
    if (text.empty()) text = {0};
    // The length byte is made to match what was read: 4 bytes in all give a length of 3, whatever
    // the resource claimed.
    text[0] = static_cast<std::uint8_t>(text.size() - 1);
    UseResFile(saved);
}

void About()
{
    sShowSystem = false;
    GrafPtr saved;
    GetPort(saved);
    WaitForSound();
    const DialogPtr dialog = GetNewDialog(kAboutDialog, nullptr, nullptr);
    if (!dialog) return;
    SetPort(dialog->port);
    Rect r = dialog->port->portRect;
    CenterRect(r);
    // Only the position changes here; the false leaves bringing the window to the front to
    // SelectWindow.
    MoveWindow(dialog, r.left, r.top, false);
    ShowWindow(dialog);
    SelectWindow(dialog);
    for (Int n = 15; n <= 20; ++n) HideDItem(dialog, n);
    Int kind = 0;
    DItemHandle handle;
    Rect box{};
    GetDItem(dialog, kVersionItem, kind, handle, box);
    Bytes version;
    GetVersion(version);
    SetIText(handle, version);
    for (Int n : {3, 4, 5, 12, 13}) HideDItem(dialog, n);
    Int last = 0;
    for (;;) {
        Int hit = 0;
        ModalDialog(AboutFilter, hit);
        // A quit answers the dialog's second item, which would otherwise keep the box open for ever.
        if (hit == kOKItem || Input::shared().quitRequested.load()) break;
        if (hit != kSwitchItem) continue;
        const Int now = TickCount();
        // After a first click at tick 1000, one at 1029 switches the pane, while one at 1030
        // counts as a new first click.
        if (last != 0 && now < last + kDoubleClickTicks) {
            sShowSystem = !sShowSystem;
            DrawPane(dialog);
            // With 0 meaning no pending click, a quick third click starts a new pair instead of
            // switching back.
            last = 0;
        } else {
            last = now;
        }
    }
    // The caller's port is made current before the dialog goes, so the current port is never a
    // disposed window.
    SetPort(saved);
    DisposDialog(dialog);
}

// Returns true only for Return and Enter, which makes ModalDialog report OK to the loop in About;
// for other events false leaves the handling to ModalDialog.
Boolean AboutFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    if (!dialog) return false;
    if (event.what == updateEvt) {
        // BeginUpdate limits drawing to the damaged area and clears it; without the pair the same
        // update event would keep coming back.
        BeginUpdate(dialog);
        DrawAbout(dialog);
        EndUpdate(dialog);
        return false;
    }
    if (event.what == keyDown) {
        const Int c = event.message & 0xFF;
        if (c != kCharReturn && c != kCharEnter) return false;
        itemHit = kOKItem;
        Int kind = 0;
        DItemHandle handle;
        Rect r{};
        GetDItem(dialog, kOKItem, kind, handle, r);
        // Part 10 is a push button's, so the key shows OK as pressed.
        HiliteControl(handle.control(), 10);
        return true;
    }
    return false;
}

void DrawAbout(const DialogPtr& dialog)
{
    Int kind = 0;
    DItemHandle handle;
    Rect r{};
    GetDItem(dialog, kOKItem, kind, handle, r);
    if (const ControlHandle ok = handle.control()) {
        const Rect cr = ok->contrlRect;
        PenSize(3, 3);
        // QuickDraw frames inside the rectangle: for a button top at 100 the 3-pixel pen covers
        // rows 96 to 98 and leaves row 99 clear.
        FrameRoundRect(Rect{cr.top - 4, cr.left - 4, cr.bottom + 4, cr.right + 4}, 16, 16);
        // DrawPane frames the pane with the current pen size, so the thick pen must not last until
        // then.
        PenSize(1, 1);
    }
    DrawPane(dialog);
    DrawDialog(dialog);
}

void DrawPane(const DialogPtr& dialog)
{
    Bytes title;
    GetIndString(title, kConfigStrings, sShowSystem ? kSystemTitle : kCreditsTitle);
    Int kind = 0;
    DItemHandle handle;
    Rect r{};
    GetDItem(dialog, kPaneTitleItem, kind, handle, r);
    // The old title is erased at its old width, before the box is fitted to the new text; a longer
    // old title would otherwise leave its end behind.
    EraseRect(r);
    r.right = r.left + StringWidth(title) + 4;
    SetDItem(dialog, kPaneTitleItem, kind, handle, r);
    SetIText(handle, title);

    PenPat(qd.gray);
    FrameRect(itemRect(dialog, kFrameItem));
    PenNormal();

    const RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    const Rect r6 = itemRect(dialog, kPaneItem);
    const Int h = r6.bottom - r6.top;
    const Int w = r6.right - r6.left;
    // Makes the pane's top left corner 0, 0: with the pane at left 20 the port's left edge becomes
    // -20. The clip set next is in these shifted coordinates.
    SetOrigin(-r6.left, -r6.top);
    ClipRect(Rect{0, 0, h, w});
    EraseRect(Rect{0, 0, h, w});
    sPane = Rect{0, 0, h, w};
    if (sShowSystem) DrawSystemInfo();
    else DrawCredits();
    // The origin goes back to 0, 0 and not to a saved value, so callers must come in with that
    // origin.
    SetOrigin(0, 0);
    SetClip(savedClip);
}

void SystemInfoValue(Int line, Bytes& text)
{
    text = {0};
    auto put = [&](Int c) {
        text.push_back(static_cast<std::uint8_t>(c & 0xFF));
        text[0] += 1;
    };
    switch (line) {
    case 1: nameOrNumber(kMachineNames, gMachine, text); break;
    case 2: nameOrNumber(kProcessorNames, gProcessor, text); break;
    case 3:
        // The version holds one digit in each group of four bits below the major number: 0x0755
        // gives 7.5.5, and 0x0700 gives 7.0 because a last digit of zero is dropped.
        put('0' + (gSystemVersion >> 8));
        put('.');
        put('0' + ((gSystemVersion >> 4) & 15));
        if ((gSystemVersion & 15) != 0) {
            put('.');
            put('0' + (gSystemVersion & 15));
        }
        break;
    case 4: AppendNumber(gATalkVersion, text); break;
    case 5: text = withK(1000); break;
    case 6:
    case 7: text = withK(4096); break;
    default: break;
    }
}

void DrawSystemInfo()
{
    TextScope text;
    const Int lineH = lineHeight();
    const Int h = sPane.bottom - sPane.top;
    const Int mid = (sPane.right - sPane.left) / 2;
    // The spare height is shared among the lines: height 100 and line height 12 leave 16, so the
    // step is 2 + 12 = 14 and the baselines run from 12 to 96.
    const Int step = (h - kSystemLines * lineH) / kSystemLines + lineH;
    for (Int i = 1; i <= kSystemLines; ++i) {
        const Int baseline = lineH + (i - 1) * step;
        Bytes label;
        GetIndString(label, kSystemLabels, i);
        // Labels end 2 pixels left of the middle: with the middle at 100, a label 60 wide starts
        // at 38.
        MoveTo(mid - (StringWidth(label) + 2), baseline);
        DrawString(label);
        Bytes value;
        SystemInfoValue(i, value);
        MoveTo(i == 1 ? mid + 2 : mid, baseline);
        DrawString(value);
    }
}

// Picks the layout by the number of entries: up to 7 centred on a line each, up to 14 in two
// columns, and more as one running text.
void DrawCredits()
{
    TextScope text;
    const Int lineH = lineHeight();
    const Int h = sPane.bottom - sPane.top;
    const Int w = sPane.right - sPane.left;
    std::vector<Bytes> entries;
    for (Int i = 1;; ++i) {
        Bytes entry;
        GetIndString(entry, kCredits, i);
        // The first empty entry ends the list, so entries after a gap are not shown.
        if (entry.size() <= 1) break;
        entries.push_back(entry);
    }
    const Int n = static_cast<Int>(entries.size());
    auto entry = [&](Int i) -> const Bytes& { return entries[static_cast<std::size_t>(i - 1)]; };
    // Also keeps the division by n below from meeting zero.
    if (n < 1) return;
    if (n <= 7) {
        const Int step = (h - n * lineH) / n + lineH;
        for (Int i = 1; i <= n; ++i) {
            MoveTo(w / 2 - StringWidth(entry(i)) / 2, lineH + (i - 1) * step);
            DrawString(entry(i));
        }
    } else if (n <= 14) {
        // An odd count puts the extra entry on the left: 9 entries give 5 and 4.
        const Int half = (n + 1) / 2;
        const Int step = (h - half * lineH) / half + lineH;
        Int widest = 0;
        for (Int i = 1; i <= half; ++i) {
            widest = std::max(widest, StringWidth(entry(i)));
            MoveTo(0, lineH + (i - 1) * step);
            DrawString(entry(i));
        }
        for (Int i = half + 1; i <= n; ++i) {
            // The right column starts 15 pixels past the widest left entry, so the whole left
            // column has to be measured first.
            MoveTo(widest + 15, lineH + (i - half - 1) * step);
            DrawString(entry(i));
        }
    } else {
        Bytes joined;
        for (Int i = 1; i <= n; ++i) {
            Bytes part = pstrChars(entry(i));
            if (i < n) part.insert(part.end(), {',', ' '});
            // An entry of 255 characters grows to 257 with its separator and is cut back, losing
            // the separator.
            if (part.size() > 255) part.resize(255);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        // TextBox takes a plain run of characters and a count, so the joined text carries no
        // length byte and may pass 255.
        TextBox(joined, static_cast<Int>(joined.size()), sPane, 0);
    }
}
