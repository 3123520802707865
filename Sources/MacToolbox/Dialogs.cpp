/*
 * Builds dialogs from 'DLOG', 'DITL' and 'ALRT' resources, draws them and turns events into item
 * numbers. Creation makes a window record, adds it to the window manager and then loads the items,
 * whose payloads are controls, text, icons, pictures or user procedures. ModalDialog and
 * DialogSelect share one event handler, and an alert runs a whole dialog through ModalDialog
 * before closing it. Edit items share one edit record, textH, which focus moves between them, so
 * editField, textH and the text block it points at have to change together. Drawing goes through
 * the current port, which is swapped in for the work and put back afterwards.
 */
#include "Dialogs.h"

#include "Icons.h"
#include "Misc.h"
#include "Picture.h"
#include "QuickDraw.h"
#include "Resources.h"
#include "Sound.h"

#include <algorithm>
#include <utility>

namespace {

const ResType kDLOG = os("DLOG");
const ResType kDITL = os("DITL");
const ResType kALRT = os("ALRT");
const ResType kICON = os("ICON");
const ResType kPICT = os("PICT");

// The fixed fields and the title's length byte.
constexpr Int kDLOGMinBytes = 21;
// Bounds and 'DITL' id; the stages word is optional.
constexpr Int kALRTMinBytes = 10;
// Reserved, rectangle, type and data length of one 'DITL' entry.
constexpr Int kItemHeaderBytes = 14;
// 32 rows of 32 pixels, one bit a pixel, so 4 bytes a row.
constexpr Int kIconBytes = 128;
constexpr Rect kAlertIconRect{10, 20, 42, 52};
// Ticks the default button stays highlighted after Return or Enter.
constexpr Int kFlashTicks = 8;

// The host beep, posted to the main queue and silent when muted, as SysBeep sounds it.
std::function<void()> hostBeep()
{
    return [] { SysBeep(1); };
}

std::function<void()>& sBeep()
{
    static auto* s = new std::function<void()>(hostBeep());
    return *s;
}

// Makes a port current for a scope and puts the previous one back.
class PortScope {
public:
    explicit PortScope(const GrafPtr& port) : saved_(thePort) { thePort = port; }
    ~PortScope() { thePort = saved_; }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GrafPtr saved_;
};

// Item numbers count from 1 while the vector counts from 0. The result points into the vector, so
// it must not be kept across a change to the number of items.
DItem* itemAt(const DialogPtr& dialog, Int n)
{
    if (!dialog || n < 1 || n > static_cast<Int>(dialog->items.size())) return nullptr;
    return &dialog->items[static_cast<std::size_t>(n - 1)];
}

// A 16-bit resource id from the first two data bytes, 0 when there are fewer.
Int dataID(const HandleRec& ditl, Int at, Int length)
{
    return length >= 2 ? ditl.s16(at) : 0;
}

void drawControl(const ControlHandle& c)
{
    PortScope scope(c->port);
    c->send(drawCntl, 0);
}

void eraseRect(const GrafPtr& port, const Rect& r)
{
    if (!r.isEmpty()) port->fill(Region(r), port->bkPat, patCopy);
}

// The icon's first 128 bytes as a 32 by 32 image, stretched into r; nothing for a short block.
void plotIconBlock(const Handle& icon, const Rect& r)
{
    if (!icon || icon->count() < kIconBytes) return;
    PlotIcon(r, icon);
}

// A new control for a button, check box or radio item, made invisible and then shown without drawing.
ControlHandle standardItemControl(const DialogPtr& dialog, const Rect& r, Int kind, const Bytes& title)
{
    // Made hidden, so that NewControl draws nothing; the dialog draws it with its other items.
    ControlHandle c = NewControl(dialog, r, title, false, 0, 0, 1, kind - ctrlItem, 0);
    if (c) c->contrlVis = true;
    return c;
}

DItemHandle makePayload(const DialogPtr& dialog, const HandleRec& ditl, const Rect& r, Int kind, Int at, Int length)
{
    // Cuts the stated length to what the block holds: with 40 bytes in the block, data at 36 and a
    // length of 10, present is 4.
    const Int present = std::max<Int>(0, std::min<Int>(length, ditl.count() - at));
    auto data = [&] {
        return Bytes(ditl.bytes.begin() + at, ditl.bytes.begin() + at + present);
    };
    switch (kind) {
    case 4:
    case 5:
    case 6: {
        Bytes title = data();
        // Control titles are Pascal strings, so the length goes in front. It fits in a byte
        // because the item's length was itself read from one.
        title.insert(title.begin(), static_cast<std::uint8_t>(present));
        ControlHandle c = standardItemControl(dialog, r, kind, title);
        return c ? DItemHandle::ofControl(c) : DItemHandle::none();
    }
    case 7: {
        ControlHandle c = GetNewControl(dataID(ditl, at, present), dialog);
        if (!c) return DItemHandle::none();
        // The item's rectangle replaces the one from the control's resource, so the control is
        // drawn where handleMouseDown looks for it. It also counts as visible whatever the
        // resource said.
        c->contrlRect = r;
        c->contrlVis = true;
        return DItemHandle::ofControl(c);
    }
    case statText:
    case editText:
        // data() makes a copy, so typing into the item leaves the 'DITL' block as it was.
        return DItemHandle::ofText(makeHandle(data()));
    case iconItem: {
        Handle icon = ResourceManager::shared().get(kICON, dataID(ditl, at, present), false);
        return icon ? DItemHandle::ofIcon(icon) : DItemHandle::none();
    }
    case picItem: {
        Handle picture = ResourceManager::shared().get(kPICT, dataID(ditl, at, present), false);
        return picture ? DItemHandle::ofPicture(picture) : DItemHandle::none();
    }
    default:
        // Any other type becomes a user item; the game can hand it a drawing procedure through
        // SetDItem.
        return DItemHandle::ofUser();
    }
}

// The shared steps of the two creation calls, after the record is made.
void setUpDialog(const DialogPtr& d, Int refCon, const Bytes& title, const WindowPtr& behind, Int itemsID, bool visible)
{
    d->setWindowKind(dialogKind);
    d->setRefCon(refCon);
    d->setTitle(title);
    // The font is set before the items load, because focus copies it from the port into the edit
    // record.
    d->port->txFont = 0;
    d->port->txSize = 12;
    WindowManager::shared().add(d, behind);
    Dialogs::loadItems(d, itemsID);
    // Shown last, so that the first drawing finds the items in place.
    if (visible) ShowWindow(d);
}

// The edit items that Tab moves between: kind 16 and not hidden, in item order.
std::vector<Int> tabOrder(const DialogRecord& d)
{
    std::vector<Int> order;
    for (std::size_t i = 0; i < d.items.size(); ++i)
        if (d.items[i].kind() == editText && !d.items[i].hidden) order.push_back(static_cast<Int>(i));
    return order;
}

// Return or Enter: the default button flashes and reports its number, when it can be pressed.
bool pressDefault(const DialogPtr& d, const EventRecord& event, Int& itemHit)
{
    DItem* item = itemAt(d, d->aDefItem);
    // A disabled default item, or one whose control is inactive, swallows the key and reports
    // nothing.
    if (!item || !item->enabled()) return false;
    ControlHandle c = item->handle.control();
    if (!c || c->contrlHilite == kCtlInactive) return false;
    HiliteControl(c, 1);
    Input& in = Input::shared();
    // The flash is timed from the key event and not from the highlight: a key at tick 100 holds it
    // until tick 108, and one handled later than that does not wait. A quit request cuts it short.
    while (TickCount() < event.when + kFlashTicks && !in.quitRequested.load()) {
        GameThread::service(false);
        in.pollWait();
    }
    HiliteControl(c, 0);
    itemHit = d->aDefItem;
    return true;
}

bool handleKey(const DialogPtr& d, const EventRecord& event, Int& itemHit)
{
    const Int c = event.message & charCodeMask;
    // Command keys edit the focused text but report no item, so a modal loop carries on after a
    // copy, cut or paste.
    if (event.modifiers & cmdKey) {
        PortScope scope(d->port);
        // Setting bit 0x20 folds capitals to small letters, so 'C' (0x43) is matched as 'c'
        // (0x63).
        const Int letter = c | 0x20;
        if (d->editField < 0 || !d->textH) return false;
        if (letter == 'c') TECopy(d->textH);
        else if (letter == 'v') TEPaste(d->textH);
        else if (letter == 'x') TECut(d->textH);
        return false;
    }
    // 13 is Return and 3 is Enter.
    if (c == 13 || c == 3) return pressDefault(d, event, itemHit);
    if (c == 9) {
        std::vector<Int> order = tabOrder(*d);
        auto at = std::find(order.begin(), order.end(), d->editField);
        // Tab does nothing when no visible edit item has the focus or when there is no second one
        // to go to. With edit items at indexes 1, 4 and 6, it goes from 6 back to 1.
        if (at != order.end() && order.size() >= 2) {
            ++at;
            if (at == order.end()) at = order.begin();
            PortScope scope(d->port);
            Dialogs::focus(d, *at, true);
        }
        return false;
    }
    if (d->editField < 0 || !d->textH) return false;
    {
        PortScope scope(d->port);
        TEKey(c, d->textH);
    }
    // The game may have set editField itself; one past the items reports nothing.
    const DItem* field = itemAt(d, d->editField + 1);
    // A disabled field still takes the typing; it just does not report it.
    if (!field || !field->enabled()) return false;
    itemHit = d->editField + 1;
    return true;
}

bool handleMouseDown(const DialogPtr& d, const EventRecord& event, Int& itemHit)
{
    PortScope scope(d->port);
    const Rect bounds = d->port->portBits.bounds;
    // The port's bounds place its origin relative to the event's coordinates: with bounds.top at
    // -40, a click at v 100 is at 60 in the dialog.
    const Point local{event.where.v + bounds.top, event.where.h + bounds.left};
    Int index = -1;
    // Searched backwards because DrawDialog draws forwards, so where two items overlap the click
    // goes to the one drawn on top.
    for (Int i = static_cast<Int>(d->items.size()) - 1; i >= 0; --i) {
        const DItem& it = d->items[static_cast<std::size_t>(i)];
        if (!it.hidden && it.rect.contains(local)) {
            index = i;
            break;
        }
    }
    if (index < 0) return false;
    // A copy, so that nothing below depends on a reference into the vector while the mouse is
    // tracked or the focus moves.
    const DItem item = d->items[static_cast<std::size_t>(index)];
    const Int kind = item.kind();
    if (kind >= 4 && kind <= 7) {
        ControlHandle c = item.handle.control();
        if (!c) return false;
        // Tracking comes before the enabled test, so a disabled item's control can still react to
        // the mouse. Part 0 means the button was let go outside the control, which is no hit.
        const Int part = TrackControl(c, local, nullptr, true);
        if (item.enabled() && part != 0) {
            itemHit = index + 1;
            return true;
        }
        return false;
    }
    if (kind == editText) {
        // The focus moves first, so that TEClick places the insertion point in the clicked field's
        // text. A click in the field already focused skips this and keeps the selection, which a
        // shift-click can then extend.
        if (d->editField != index) Dialogs::focus(d, index, false);
        if (d->textH) TEClick(local, (event.modifiers & shiftKey) != 0, d->textH);
    }
    if (!item.enabled()) return false;
    itemHit = index + 1;
    return true;
}

// Steps of the modal loop after the filter: true when an item reported a hit.
bool handleDialogEvent(const DialogPtr& d, const EventRecord& event, Int& itemHit)
{
    switch (event.what) {
    case nullEvent:
        // The caret blinks only for an insertion point in an active field, at least 32 ticks after
        // caretTime; a selected range has no caret.
        if (d->editField >= 0 && d->textH && d->textH->active && d->textH->selStart == d->textH->selEnd &&
            TickCount() - d->textH->caretTime >= 32) {
            PortScope scope(d->port);
            d->textH->showCaret(!d->textH->caretShown);
        }
        return false;
    case mouseDown:
        return handleMouseDown(d, event, itemHit);
    case keyDown:
    case autoKey:
        return handleKey(d, event, itemHit);
    case updateEvt: {
        PortScope scope(d->port);
        // BeginUpdate limits drawing to the part that needs it and clears the update region;
        // without it the same update event would keep coming back.
        BeginUpdate(d);
        DrawDialog(d);
        EndUpdate(d);
        return false;
    }
    case activateEvt:
        // ModalDialog also passes on activate events of other windows, and those must not switch
        // this dialog's caret.
        if (event.window() == WindowPtr(d) && d->editField >= 0 && d->textH) {
            PortScope scope(d->port);
            if (event.modifiers & activeFlag) TEActivate(d->textH);
            else TEDeactivate(d->textH);
        }
        return false;
    default:
        return false;
    }
}

// The update of a window other than the dialog: not drawn now, but kept for when the dialog goes, so the
// window behind comes back whole whenever the dialog opened.
bool holdForeignUpdate(const DialogPtr& d, const EventRecord& event)
{
    if (event.what != updateEvt) return false;
    WindowPtr w = event.window();
    if (!w || w == WindowPtr(d)) return false;
    WindowManager::shared().holdUpdate(w);
    return true;
}

} // namespace

// ---- Payloads and records

DItemHandle DItemHandle::ofControl(ControlHandle c) { return DItemHandle{Kind::control, std::move(c), nullptr, nullptr}; }
// The makers fill the field that goes with their kind and leave the others null, so code can test
// the kind before using the payload.
DItemHandle DItemHandle::ofText(Handle h) { return DItemHandle{Kind::text, nullptr, std::move(h), nullptr}; }
DItemHandle DItemHandle::ofIcon(Handle h) { return DItemHandle{Kind::icon, nullptr, std::move(h), nullptr}; }
DItemHandle DItemHandle::ofPicture(Handle h) { return DItemHandle{Kind::picture, nullptr, std::move(h), nullptr}; }
DItemHandle DItemHandle::ofUser(UserItemProc proc) { return DItemHandle{Kind::user, nullptr, nullptr, std::move(proc)}; }

void DialogRecord::init(const Rect& bounds, Int procID)
{
    items.clear();
    // -1 stands for no focused field. Key and caret handling test for it before touching textH.
    editField = -1;
    textH = nullptr;
    aDefItem = 1;
    alertIcon.reset();
    WindowRecord::init(bounds, procID);
}

DialogPtr asDialog(const WindowPtr& window)
{
    // Gives null for a plain window as well as for a null one, so callers need a single test.
    return std::dynamic_pointer_cast<DialogRecord>(window);
}

// ---- Loading

void Dialogs::loadItems(const DialogPtr& dialog, Int itemsID)
{
    if (!dialog) return;
    Handle ditl = ResourceManager::shared().get(kDITL, itemsID, false);
    if (!ditl) return;
    PortScope scope(dialog->port);
    // A block shorter than the count word reads a count of 0 but has no room for an item either.
    const Int count = ditl->s16(0) + 1;
    // The items follow the count word, which holds their number less one: a word of 2 means three
    // items.
    Int p = 2;
    for (Int n = 0; n < count; ++n) {
        // A truncated block ends the loading here, and the items read so far are kept.
        if (!ditl->has(p, kItemHeaderBytes)) break;
        DItem item;
        item.rect = ditl->rect(p + 4);
        item.type = ditl->u8(p + 12);
        const Int length = ditl->u8(p + 13);
        // The top bit of the type marks a disabled item, so it is masked off to choose the
        // payload: 132 is a disabled button, type 4. item.type keeps the bit.
        item.handle = makePayload(dialog, *ditl, item.rect, item.type & 127, p + kItemHeaderBytes, length);
        dialog->items.push_back(std::move(item));
        // Item data is padded to an even length: 5 data bytes take 14 + 5 + 1 = 20 bytes with the
        // header.
        p += kItemHeaderBytes + length + (length & 1);
    }
    // Made even when there is no edit item, and before the loop below because focus returns early
    // without it. The first edit item then starts with its text selected.
    dialog->textH = std::make_shared<TERec>(Rect{}, Rect{}, dialog->port);
    for (std::size_t i = 0; i < dialog->items.size(); ++i) {
        if (dialog->items[i].kind() == editText) {
            focus(dialog, static_cast<Int>(i), true);
            break;
        }
    }
}

void Dialogs::focus(const DialogPtr& dialog, Int index, bool selectAll)
{
    if (!dialog || index < 0 || index >= static_cast<Int>(dialog->items.size())) return;
    Handle text = dialog->items[static_cast<std::size_t>(index)].handle.textHandle();
    const TEHandle& te = dialog->textH;
    if (!text || !te) return;
    // Deactivated while the record still describes the old field, so that the caret or highlight
    // is taken off in the right place.
    if (te->active) TEDeactivate(te);
    dialog->editField = index;
    te->hText = text;
    te->destRect = te->viewRect = dialog->items[static_cast<std::size_t>(index)].rect;
    te->txFont = dialog->port->txFont;
    te->txFace = dialog->port->txFace;
    te->txSize = dialog->port->txSize;
    te->measureFont();
    // The line layout depends on the text, rectangle and font, so it is worked out after they have
    // been replaced.
    te->calc();
    const Int length = text->count();
    te->selStart = selectAll ? 0 : length;
    te->selEnd = length;
    // A hidden window must not be drawn in, so the record is just marked active there.
    if (dialog->visible()) TEActivate(te);
    else te->active = true;
}

DialogPtr GetNewDialog(Int dialogID, WindowStorage, const WindowPtr& behind)
{
    Handle dlog = GetResource(kDLOG, dialogID);
    if (!dlog || dlog->count() < kDLOGMinBytes) return nullptr;
    // The rectangle is at offset 0, the window type at 8, the visible byte at 10, the reference
    // value at 14, the 'DITL' id at 18 and the title at 20.
    DialogPtr d = WindowRecord::make<DialogRecord>(dlog->rect(0), dlog->s16(8));
    setUpDialog(d, dlog->s32(14), dlog->pstr(20), behind, dlog->s16(18), dlog->u8(10) != 0);
    return d;
}

DialogPtr NewDialog(WindowStorage, const Rect& bounds, const Bytes& title, Boolean visible, Int procID,
                    const WindowPtr& behind, Boolean, Int refCon, Int itemsID)
{
    DialogPtr d = WindowRecord::make<DialogRecord>(bounds, procID);
    setUpDialog(d, refCon, title, behind, itemsID, visible);
    return d;
}

void CloseDialog(const DialogPtr& dialog)
{
    if (!dialog) return;
    // The controls go first, while their window is still there.
    KillControls(dialog);
    WindowManager::shared().close(dialog);
}

void DisposDialog(const DialogPtr& dialog) { CloseDialog(dialog); }
void DisposeDialog(const DialogPtr& dialog) { CloseDialog(dialog); }

// ---- Drawing

void Dialogs::drawItem(const DialogPtr& dialog, Int index)
{
    if (!dialog || index < 0 || index >= static_cast<Int>(dialog->items.size())) return;
    // A copy, because a user procedure called below may change the dialog's items while this one
    // is being drawn.
    const DItem item = dialog->items[static_cast<std::size_t>(index)];
    if (item.hidden) return;
    const GrafPtr& port = dialog->port;
    const Int kind = item.kind();
    if (kind >= 4 && kind <= 7) {
        if (ControlHandle c = item.handle.control(); c && c->contrlVis) drawControl(c);
    } else if (kind == statText) {
        if (Handle text = item.handle.textHandle()) {
            // Parameter text is put in at drawing time, so the stored text keeps its markers and a
            // redraw picks up new values. Edit text is drawn as it stands.
            Bytes shown = expandParams(text->bytes);
            TextBox(shown, static_cast<Int>(shown.size()), item.rect, teJustLeft);
        }
    } else if (kind == editText) {
        const Rect outer = item.rect.insetBy(-3, -3);
        if (!outer.isEmpty()) {
            const PenState pen = port->penState();
            port->pnSize = Point{1, 1};
            port->pnMode = patCopy;
            port->pnPat = qd.black;
            // The border is the one-pixel ring between the rectangle grown by 3 and by 2. For an
            // item from 10 to 30 it lies between 7 and 8 on one side and 32 and 33 on the other.
            port->frame(Region(outer), Region(item.rect.insetBy(-2, -2)));
            port->setPenState(pen);
        }
        // The focused field is drawn by the edit record, which knows the selection and caret. Its
        // layout is redone first, since the text block can be changed from outside.
        if (dialog->editField == index && dialog->textH) {
            eraseRect(port, item.rect);
            dialog->textH->calc();
            dialog->textH->draw();
        } else if (Handle text = item.handle.textHandle()) {
            TextBox(text->bytes, text->count(), item.rect, teJustLeft);
        }
    } else if (kind == iconItem) {
        // SetDItem can pair a type with a different sort of payload, so the payload's own kind is
        // tested too.
        if (item.handle.kind == DItemHandle::Kind::icon) plotIconBlock(item.handle.block, item.rect);
    } else if (kind == picItem) {
        if (item.handle.kind == DItemHandle::Kind::picture) DrawPicture(item.handle.block, item.rect);
    } else if (item.handle.kind == DItemHandle::Kind::user && item.handle.userProc) {
        item.handle.userProc(dialog, index + 1);
    }
}

void DrawDialog(const DialogPtr& dialog)
{
    if (!dialog) return;
    PortScope scope(dialog->port);
    if (dialog->alertIcon) plotIconBlock(ResourceManager::shared().get(kICON, *dialog->alertIcon, false), kAlertIconRect);
    // The size is read again on each turn and drawItem checks the index, so a user procedure may
    // shorten the list on the way.
    for (std::size_t i = 0; i < dialog->items.size(); ++i) Dialogs::drawItem(dialog, static_cast<Int>(i));
}

// The region is ignored and the whole dialog is drawn.
void UpdtDialog(const DialogPtr& dialog, const RgnHandle&) { DrawDialog(dialog); }

// ---- Item calls

void GetDItem(const DialogPtr& dialog, Int n, Int& type, DItemHandle& handle, Rect& box)
{
    // A number out of range gives type 0, no payload and an empty rectangle. The type comes back
    // with its disabled bit.
    const DItem* item = itemAt(dialog, n);
    type = item ? item->type : 0;
    handle = item ? item->handle : DItemHandle::none();
    box = item ? item->rect : Rect{};
}

void SetDItem(const DialogPtr& dialog, Int n, Int type, const DItemHandle& handle, const Rect& box)
{
    DItem* item = itemAt(dialog, n);
    if (!item) return;
    // Changes the record and draws nothing.
    item->type = type;
    item->handle = handle;
    item->rect = box;
}

void GetIText(const Handle& handle, Bytes& text)
{
    text = Bytes{0};
    if (!handle) return;
    // A Pascal string holds at most 255 characters: from a block of 300 bytes the first 255 are
    // returned behind a length byte of 255. A null handle gives the empty string, a lone 0.
    const std::size_t n = std::min<std::size_t>(handle->bytes.size(), 255);
    text[0] = static_cast<std::uint8_t>(n);
    text.insert(text.end(), handle->bytes.begin(), handle->bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

void GetIText(const DItemHandle& handle, Bytes& text)
{
    GetIText(handle.textHandle(), text);
}

void SetIText(const DItemHandle& handle, const Bytes& text)
{
    Handle block = handle.textHandle();
    if (!block) return;
    // The bytes are replaced inside the same block, so items and the edit record that share it see
    // the new text. The dialog is then found by looking for that block.
    block->bytes = pstrChars(text);
    // The windows may change while items redraw (a user procedure is the game's code), so walk a copy.
    const std::vector<WindowPtr> windows = WindowManager::shared().windows;
    for (const WindowPtr& w : windows) {
        DialogPtr d = asDialog(w);
        if (!d) continue;
        auto at = std::find_if(d->items.begin(), d->items.end(),
                               [&](const DItem& it) { return it.handle.textHandle() == block; });
        if (at == d->items.end()) continue;
        const Int index = static_cast<Int>(at - d->items.begin());
        if (d->editField == index && d->textH) {
            // The old layout and selection belong to the old text and could reach past the end of
            // a shorter one, so both are reset, with the insertion point at the end.
            d->textH->calc();
            d->textH->selStart = d->textH->selEnd = block->count();
        }
        if (d->visible() && !at->hidden) {
            PortScope scope(d->port);
            eraseRect(d->port, at->rect);
            Dialogs::drawItem(d, index);
        }
    }
}

void SelIText(const DialogPtr& dialog, Int n, Int start, Int end)
{
    if (!itemAt(dialog, n)) return;
    PortScope scope(dialog->port);
    Dialogs::focus(dialog, n - 1, false);
    // Comes after focus, which would otherwise leave the insertion point at the end of the text.
    if (dialog->textH) TESetSelect(start, end, dialog->textH);
}

void HideDItem(const DialogPtr& dialog, Int n)
{
    DItem* item = itemAt(dialog, n);
    if (!item || item->hidden) return;
    item->hidden = true;
    if (ControlHandle c = item->handle.control()) HideControl(c);
    if (dialog->visible()) {
        PortScope scope(dialog->port);
        // The erase takes effect at once; the invalidated rectangle then lets the next update
        // redraw whatever the item overlapped.
        eraseRect(dialog->port, item->rect);
        InvalRect(item->rect);
    }
}

void ShowDItem(const DialogPtr& dialog, Int n)
{
    DItem* item = itemAt(dialog, n);
    if (!item || !item->hidden) return;
    item->hidden = false;
    if (ControlHandle c = item->handle.control(); c && !c->contrlVis) {
        // The control is drawn here directly, while the other kinds of item wait for the update
        // event.
        c->contrlVis = true;
        drawControl(c);
    }
    if (dialog->visible()) {
        PortScope scope(dialog->port);
        InvalRect(item->rect);
    }
}

// ---- The modal loop

void ModalDialog(const ModalFilterProc& filter, Int& itemHit)
{
    itemHit = 0;
    DialogPtr d = asDialog(WindowManager::shared().front());
    if (!d) return;
    for (;;) {
        EventRecord event;
        nextEvent(everyEvent, event, true, 0);
        if (Input::shared().quitRequested.load()) {
            // A quit has to end the loop without a choice from the player: it reports item 2, or
            // item 1 in a dialog with fewer than two items.
            itemHit = d->items.size() > 1 ? 2 : 1;
            return;
        }
        // Held before the filter runs, so the filter does not see updates of other windows.
        if (holdForeignUpdate(d, event)) continue;
        if (filter) {
            Int chosen = 0;
            // A filter that returns true ends the loop with its own item number, and the event
            // gets no further handling.
            if (filter(d, event, chosen)) {
                itemHit = chosen;
                return;
            }
        }
        Int hit = 0;
        if (handleDialogEvent(d, event, hit)) {
            itemHit = hit;
            return;
        }
    }
}

Boolean IsDialogEvent(const EventRecord& event)
{
    // An event whose message names a dialog window counts even when that window is not in front.
    if (WindowPtr w = Events::windowForTag(event.message); w && asDialog(w)) return true;
    return asDialog(WindowManager::shared().front()) != nullptr;
}

Boolean DialogSelect(const EventRecord& event, DialogPtr& dialog, Int& itemHit)
{
    itemHit = 0;
    // Updates and activates name their window; the rest go to the front dialog.
    const bool named = event.what == updateEvt || event.what == activateEvt;
    DialogPtr d = asDialog(named ? event.window() : WindowManager::shared().front());
    if (!d) return false;
    // Set even when no item was hit, so the caller can tell which dialog took the event; left
    // alone when there was none.
    dialog = d;
    return handleDialogEvent(d, event, itemHit);
}

// ---- Alerts

void Dialogs::setBeep(std::function<void()> beep) { sBeep() = beep ? std::move(beep) : hostBeep(); }

void Dialogs::SysBeepIfAsked(Int stages)
{
    // The two lowest bits ask for the sound, and a value of 1, 2 or 3 gives a single beep.
    if ((stages & 3) != 0 && sBeep()) sBeep()();
}

void Dialogs::outlineDefault(const DialogPtr& dialog)
{
    const DItem* item = itemAt(dialog, dialog ? dialog->aDefItem : 0);
    if (!item || !item->handle.control()) return;
    // Grown by 4 and drawn with a pen 3 wide, the outline leaves a gap of one pixel around the
    // button.
    const Rect r = item->rect.insetBy(-4, -4);
    if (r.isEmpty()) return;
    PortScope scope(dialog->port);
    const PenState pen = dialog->port->penState();
    dialog->port->pnSize = Point{3, 3};
    dialog->port->frameRoundRect(r, 16, 16);
    dialog->port->setPenState(pen);
}

Int Dialogs::runAlert(Int alertID, std::optional<Int> icon, const ModalFilterProc& filter)
{
    Handle alrt = ResourceManager::shared().get(kALRT, alertID, false);
    if (!alrt || alrt->count() < kALRTMinBytes) return -1;
    // A block without the stages word counts as 0: no beep, and item 1 as the default.
    const Int stages = alrt->count() >= 12 ? alrt->u16(10) : 0;
    DialogPtr d = WindowRecord::make<DialogRecord>(alrt->rect(0), dBoxProc);
    d->setWindowKind(dialogKind);
    d->port->txFont = 0;
    d->port->txSize = 12;
    d->alertIcon = icon;
    WindowManager::shared().add(d, nullptr);
    loadItems(d, alrt->s16(8));
    // Bit 3 makes item 2 the default: stages of 13 have it set, stages of 5 do not.
    d->aDefItem = (stages & 8) ? 2 : 1;
    SysBeepIfAsked(stages);

    const GrafPtr saved = thePort;
    ShowWindow(d);
    // ModalDialog works on the front window, so the alert has to be brought there first.
    WindowManager::shared().select(d);
    thePort = d->port;
    DrawDialog(d);
    outlineDefault(d);
    Int itemHit = 0;
    ModalDialog(filter, itemHit);
    // Put back before the window closes, so that thePort is not left on the alert's port.
    thePort = saved;
    KillControls(d);
    WindowManager::shared().close(d);
    return itemHit;
}

// The plain alert has no icon; the other three pass 'ICON' ids 0, 1 and 2. A result of -1 means
// the alert could not be loaded.
Int Alert(Int alertID, const ModalFilterProc& filter) { return Dialogs::runAlert(alertID, std::nullopt, filter); }
Int StopAlert(Int alertID, const ModalFilterProc& filter) { return Dialogs::runAlert(alertID, 0, filter); }
Int NoteAlert(Int alertID, const ModalFilterProc& filter) { return Dialogs::runAlert(alertID, 1, filter); }
Int CautionAlert(Int alertID, const ModalFilterProc& filter) { return Dialogs::runAlert(alertID, 2, filter); }
