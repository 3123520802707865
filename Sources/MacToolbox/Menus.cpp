/*
 * Keeps the live list of menus on the game thread and publishes a copy of it for the host to read
 * from other threads. Building and editing functions change shared MenuInfo objects and mark the
 * bar dirty; syncIfNeeded then compares a fresh copy with the last snapshot and posts the host's
 * rebuild callback only when they differ. Choices come back through noteMenuEvent, which stores
 * one pending result for MenuSelect, or through MenuKey, which searches the live bar. Results pack
 * the menu ID into the high word and the 1-based item number into the low word, with 0 for no
 * choice. PopUpMenuSelect stands apart: it draws on the screen and tracks the mouse itself until
 * the button is up.
 */
#include "Menus.h"

#include "App.h"
#include "Fonts.h"
#include "Misc.h"
#include "QuickDraw.h"
#include "Resources.h"
#include "Screen.h"

#include <algorithm>

MenuBar& MenuBar::shared()
{
    // The instance is never deleted, so it stays usable while other statics are being destroyed at
    // exit.
    static MenuBar* s = new MenuBar;
    return *s;
}

void MenuBar::reset()
{
    menus.clear();
    loaded.clear();
    dirty = false;
    pendingChoice = 0;
    modal = false;
    inverted = false;
    // The fields above belong to the game thread; those below are shared with the host and change
    // only under the lock.
    std::lock_guard<std::mutex> held(lock);
    snapshot = Snapshot{};
    rebuild = nullptr;
    quitKeyHeld = false;
    flash = nullptr;
}

void MenuBar::setFlash(std::function<void(bool)> f)
{
    std::lock_guard<std::mutex> held(lock);
    flash = std::move(f);
}

std::function<void(bool)> MenuBar::flashHost()
{
    std::lock_guard<std::mutex> held(lock);
    return flash;
}

void MenuBar::setModal(bool inFront)
{
    if (modal == inFront) return;
    modal = inFront;
    dirty = true;
    syncIfNeeded();
}

bool MenuBar::holdQuitKey()
{
    // The test and the flag share the lock with syncIfNeeded. A key can be held only while the
    // published snapshot is modal, so the later change to non-modal always differs from that
    // snapshot and releases the key.
    std::lock_guard<std::mutex> held(lock);
    if (!snapshot.modal) return false;
    quitKeyHeld = true;
    return true;
}

void MenuBar::setRebuild(std::function<void()> r)
{
    std::lock_guard<std::mutex> held(lock);
    rebuild = std::move(r);
}

// Copies the live bar without the lock, since only the game thread touches it, then swaps the copy
// in under the lock. The items are copied by value, so later edits to a MenuInfo do not reach a
// reader of the snapshot.
void MenuBar::syncIfNeeded()
{
    if (!dirty) return;
    dirty = false;
    Snapshot next;
    next.menus.reserve(menus.size());
    for (const MenuHandle& m : menus) next.menus.push_back(Snapshot::M{m->menuID, m->title, m->enabled, m->items});
    next.modal = modal;
    std::function<void()> post;
    bool quitKey = false;
    {
        std::lock_guard<std::mutex> held(lock);
        // Dirty means only that something may have changed. An edit to a menu outside the bar, or
        // one that sets the same value again, ends here without a host rebuild.
        if (next == snapshot) return;
        snapshot = std::move(next);
        post = rebuild;
        quitKey = quitKeyHeld && !snapshot.modal;
        if (quitKey) quitKeyHeld = false;
    }
    // The key and the callback are posted after the lock is released, so neither call runs with it
    // held and a callback may call published() without deadlock.
    if (quitKey) BVApp::queueQuitKey();
    if (post) MainQueue::post(std::move(post));
}

void FlashMenuBar(Int)
{
    MenuBar& menus = MenuBar::shared();
    GrafPtr bar = GrafPort::make(Screen::shared().bits());
    // Covers the rows from the top of the screen down to where the viewport begins, at full width.
    // Inverting the same pixels twice restores them, which is why calls must come in pairs.
    bar->invert(Region(Rect{0, 0, Screen::shared().viewport().top, Screen::kWidth}));
    menus.inverted = !menus.inverted;
    // The state is captured by value because another call may toggle it before the main queue runs
    // this task.
    if (auto flash = menus.flashHost()) MainQueue::post([flash, inverted = menus.inverted] { flash(inverted); });
}

MenuBar::Snapshot MenuBar::published()
{
    std::lock_guard<std::mutex> held(lock);
    return snapshot;
}

std::string MenuBar::dump()
{
    Snapshot s = published();
    std::string out;
    for (const Snapshot::M& m : s.menus) {
        out += string(m.title);
        if (!m.enabled) out += " -";
        out += '\n';
        for (const MenuInfo::Item& item : m.items) {
            out += "  ";
            out += fromMacRoman(item.text);
            if (!item.enabled) out += " -";
            if (item.mark != 0) out += " *";
            out += '\n';
        }
    }
    return out;
}

void InitMenus() {}

MenuHandle NewMenu(Int menuID, const Bytes& title)
{
    auto menu = std::make_shared<MenuInfo>();
    menu->menuID = menuID;
    menu->title = title;
    return menu;
}

// Reads the packed resource: after the header and title come items, each a length byte, the text
// and four attribute bytes, ended by a zero length. With a four-character title the items start at
// offset 19; a four-character item there has its attributes at 24 to 27, and the next item begins
// at 28.
MenuHandle parseMenu(const Handle& handle)
{
    // Menu ID, eight unused bytes, the enable flags and the title's length byte.
    constexpr Int kHeaderSize = 15;
    if (!handle || handle->count() < kHeaderSize) return nullptr;
    const HandleRec& h = *handle;
    auto menu = std::make_shared<MenuInfo>();
    menu->menuID = h.s16(0);
    Int flags = h.u32(10);
    menu->title = h.pstr(14);
    menu->enabled = (flags & 1) != 0;
    Int at = 15 + h.u8(14);
    for (Int number = 1;; ++number) {
        Int length = h.u8(at);
        // The text and all four attribute bytes must fit, so a list that is cut short keeps the
        // complete items before the cut.
        if (!h.has(at, 1) || length == 0 || !h.has(at + 1, length + 4)) break;
        MenuInfo::Item item;
        item.text.assign(h.bytes.begin() + at + 1, h.bytes.begin() + at + 1 + length);
        Int tail = at + 1 + length;
        item.icon = static_cast<std::uint8_t>(h.u8(tail));
        item.key = static_cast<std::uint8_t>(h.u8(tail + 1));
        item.mark = static_cast<std::uint8_t>(h.u8(tail + 2));
        item.style = static_cast<std::uint8_t>(h.u8(tail + 3));
        // Bit 0 of the flags is the menu itself and bits 1 to 31 are the items of the same number.
        // Later items have no bit and start enabled; testing the number first also avoids a shift
        // past the flag width.
        item.enabled = number >= 32 || ((flags >> number) & 1) != 0;
        menu->items.push_back(std::move(item));
        at = tail + 4;
    }
    return menu;
}

MenuHandle GetMenu(Int resourceID)
{
    // A menu already known is returned as the same object, so its marks, texts and enabled states
    // survive a second call instead of being read afresh.
    if (MenuHandle known = GetMHandle(resourceID)) return known;
    MenuHandle menu = parseMenu(GetResource(os("MENU"), resourceID));
    if (menu) MenuBar::shared().loaded[resourceID] = menu;
    return menu;
}

std::vector<MenuHandle> GetNewMBar(Int menuBarID)
{
    std::vector<MenuHandle> menus;
    Handle bar = GetResource(os("MBAR"), menuBarID);
    if (!bar || bar->count() < 2) return menus;
    Int count = bar->s16(0);
    // The resource is a count followed by two-byte menu IDs. The bounds test ends the loop when
    // the count promises more IDs than are present, and menus that fail to load are left out.
    for (Int i = 0; i < count && bar->has(2 + 2 * i, 2); ++i) {
        if (MenuHandle menu = GetMenu(bar->s16(2 + 2 * i))) menus.push_back(menu);
    }
    return menus;
}

void SetMenuBar(const std::vector<MenuHandle>& menus)
{
    MenuBar& bar = MenuBar::shared();
    bar.menus.clear();
    for (const MenuHandle& m : menus) {
        if (m) bar.menus.push_back(m);
    }
    bar.dirty = true;
}

void ClearMenuBar()
{
    MenuBar& bar = MenuBar::shared();
    // Menus in the loaded table stay there, so GetMHandle can still find them after the bar is
    // emptied.
    bar.menus.clear();
    bar.dirty = true;
}

void DrawMenuBar()
{
    MenuBar& bar = MenuBar::shared();
    // Forces a comparison even if no function here flagged a change, which catches edits made
    // directly through a MenuHandle.
    bar.dirty = true;
    bar.syncIfNeeded();
}

// Parses a Pascal string in which some characters are commands. "Open/O;(-" adds an enabled item
// "Open" with key O, then a disabled item "-", which counts as a separator. A semicolon or a
// carriage return ends an item.
void AppendMenu(const MenuHandle& menu, const Bytes& data)
{
    if (!menu) return;
    Bytes chars = pstrChars(data);
    MenuInfo::Item item;
    // Steps the caller's index onto the command's argument, so the loop does not also read it as
    // text. A command at the very end gets 0.
    auto next = [&](std::size_t& i) -> std::uint8_t { return ++i < chars.size() ? chars[i] : 0; };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::uint8_t c = chars[i];
        switch (c) {
        case ';':
        case 13:
            menu->items.push_back(std::move(item));
            item = MenuInfo::Item{};
            break;
        case '/': item.key = next(i); break;
        case '!': item.mark = next(i); break;
        case '^': item.icon = next(i); break;
        // The style character is consumed and dropped; without this step it would appear in the
        // item's text.
        case '<': next(i); break;
        case '(': item.enabled = false; break;
        default: item.text.push_back(c); break;
        }
    }
    // The last item has no terminator, so it is added here; even empty data therefore appends one
    // item.
    menu->items.push_back(std::move(item));
    MenuBar::shared().dirty = true;
}

void InsertMenu(const MenuHandle& menu, Int beforeID)
{
    if (!menu) return;
    MenuBar& bar = MenuBar::shared();
    if (std::find(bar.menus.begin(), bar.menus.end(), menu) != bar.menus.end()) return;
    // The menu becomes findable by ID without joining the bar, so there is nothing to publish.
    if (beforeID == -1) {
        bar.loaded[menu->menuID] = menu;
        return;
    }
    auto before = std::find_if(bar.menus.begin(), bar.menus.end(), [&](const MenuHandle& m) { return m->menuID == beforeID; });
    // When no menu has the given ID, the search ends at end() and the menu goes last in the bar.
    bar.menus.insert(before, menu);
    bar.dirty = true;
}

void DeleteMenu(Int menuID)
{
    MenuBar& bar = MenuBar::shared();
    auto gone = std::remove_if(bar.menus.begin(), bar.menus.end(), [&](const MenuHandle& m) { return m->menuID == menuID; });
    if (gone == bar.menus.end()) return;
    bar.menus.erase(gone, bar.menus.end());
    bar.dirty = true;
}

MenuHandle GetMHandle(Int menuID)
{
    MenuBar& bar = MenuBar::shared();
    for (const MenuHandle& m : bar.menus) {
        if (m->menuID == menuID) return m;
    }
    auto found = bar.loaded.find(menuID);
    return found == bar.loaded.end() ? nullptr : found->second;
}

namespace {

// Items are numbered from 1. The pointer refers into the vector and must not be kept across
// AppendMenu, which may move the items.
MenuInfo::Item* itemAt(const MenuHandle& menu, Int item)
{
    if (!menu || item < 1 || item > static_cast<Int>(menu->items.size())) return nullptr;
    return &menu->items[static_cast<std::size_t>(item - 1)];
}

void setEnabled(const MenuHandle& menu, Int item, bool enabled)
{
    if (!menu) return;
    // Item 0 stands for the whole menu; the items keep their own flags, so enabling the menu again
    // brings back the former mix.
    if (item == 0) {
        menu->enabled = enabled;
    } else if (MenuInfo::Item* it = itemAt(menu, item)) {
        it->enabled = enabled;
    }
    MenuBar::shared().dirty = true;
}

std::uint8_t foldKey(Int ch)
{
    auto c = static_cast<std::uint8_t>(ch & 0xFF);
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

} // namespace

void EnableItem(const MenuHandle& menu, Int item)
{
    setEnabled(menu, item, true);
}

void DisableItem(const MenuHandle& menu, Int item)
{
    setEnabled(menu, item, false);
}

void CheckItem(const MenuHandle& menu, Int item, Boolean checked)
{
    SetItemMark(menu, item, checked ? checkMark : noMark);
}

void SetItemMark(const MenuHandle& menu, Int item, Int markChar)
{
    if (MenuInfo::Item* it = itemAt(menu, item)) {
        it->mark = static_cast<std::uint8_t>(markChar & 0xFF);
        MenuBar::shared().dirty = true;
    }
}

void SetItem(const MenuHandle& menu, Int item, const Bytes& itemString)
{
    if (MenuInfo::Item* it = itemAt(menu, item)) {
        it->text = pstrChars(itemString);
        MenuBar::shared().dirty = true;
    }
}

void GetItem(const MenuHandle& menu, Int item, Bytes& itemString)
{
    const MenuInfo::Item* it = itemAt(menu, item);
    if (!it) {
        itemString = Bytes{0};
        return;
    }
    itemString.clear();
    itemString.push_back(static_cast<std::uint8_t>(it->text.size()));
    itemString.insert(itemString.end(), it->text.begin(), it->text.end());
}

Int CountMItems(const MenuHandle& menu)
{
    return menu ? static_cast<Int>(menu->items.size()) : 0;
}

// The first item with the key in an enabled menu decides the result: if it is disabled, the answer
// is 0 and later menus are not tried. Item 3 of menu 129 gives 129 * 65536 + 3 = 8454147.
Int MenuKey(Int ch)
{
    std::uint8_t wanted = foldKey(ch);
    for (const MenuHandle& m : MenuBar::shared().menus) {
        if (!m->enabled) continue;
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const MenuInfo::Item& item = m->items[i];
            if (item.key == 0 || foldKey(item.key) != wanted) continue;
            return item.enabled ? (m->menuID << 16) + static_cast<Int>(i + 1) : 0;
        }
    }
    return 0;
}

Int MenuSelect(Point)
{
    MenuBar& bar = MenuBar::shared();
    Int choice = bar.pendingChoice;
    // Reading the choice clears it, so one menu event is acted on once and a second call returns
    // 0.
    bar.pendingChoice = 0;
    return choice;
}

void noteMenuEvent(const EventRecord& event)
{
    Int token = menuToken(event);
    if (token == 0) return;
    Int choice = 0;
    {
        Input& in = Input::shared();
        std::lock_guard<std::mutex> held(in.lock);
        auto found = in.menuChoices.find(token);
        if (found != in.menuChoices.end()) {
            choice = found->second;
            // A token is good for one use. An unknown token leaves the choice at 0, which also
            // replaces any earlier pending choice.
            in.menuChoices.erase(found);
        }
    }
    MenuBar::shared().pendingChoice = choice;
}

namespace {

constexpr Int kMenuBarHeight = 20;

// One pop-up menu on the screen: its geometry from the system font, and its drawing on a port of its own.
struct PopUp {
    MenuHandle menu;
    GrafPtr port;
    FontInfo font;
    Int itemHeight = 0;
    Rect bounds;

    // Draws on the pop-up's port, leaving the caller's port current afterwards.
    void draw(Int highlighted) const
    {
        GrafPtr previous = thePort;
        SetPort(port);
        EraseRect(bounds);
        PenSize(1, 1);
        // The frame lies one pixel outside the bounds and the shadow reaches three beyond the
        // bottom and right. PopUpMenuSelect saves exactly this area, so both must change together.
        FrameRect(bounds.insetBy(-1, -1));
        PaintRect(Rect{bounds.bottom + 1, bounds.left + 1, bounds.bottom + 3, bounds.right + 3});
        PaintRect(Rect{bounds.top + 1, bounds.right + 1, bounds.bottom + 3, bounds.right + 3});
        for (std::size_t i = 0; i < menu->items.size(); ++i) {
            const MenuInfo::Item& item = menu->items[i];
            Int y = bounds.top + static_cast<Int>(i) * itemHeight;
            Int baseline = y + font.ascent + 2;
            if (item.mark != 0) {
                MoveTo(bounds.left + 4, baseline);
                DrawChar(item.mark);
            }
            MoveTo(bounds.left + 16, baseline);
            DrawText(item.text, 0, static_cast<Int>(item.text.size()));
            // Inverted after the text is drawn. Each draw erases the bounds first, so highlights
            // never pile up.
            if (static_cast<Int>(i) + 1 == highlighted) InvertRect(Rect{y, bounds.left, y + itemHeight, bounds.right});
        }
        SetPort(previous);
        Screen::shared().publish(false);
    }

    // The enabled, non-separator item under the point, or 0.
    Int itemAt(Point p) const
    {
        if (!bounds.contains(p) || itemHeight <= 0) return 0;
        // With rows 16 high and the top at 68, a point at 101 gives 33 / 16 + 1 = item 3.
        Int number = (p.v - bounds.top) / itemHeight + 1;
        if (number < 1 || number > static_cast<Int>(menu->items.size())) return 0;
        const MenuInfo::Item& item = menu->items[static_cast<std::size_t>(number - 1)];
        return item.enabled && !item.isSeparator() ? number : 0;
    }
};

} // namespace

Int PopUpMenuSelect(const MenuHandle& menu, Int top, Int left, Int popUpItem)
{
    if (!menu) return 0;
    PopUp popUp;
    popUp.menu = menu;
    popUp.port = GrafPort::make(Screen::shared().bits());
    // Font and size must be set before the port is measured, since the row height and width come
    // from it.
    popUp.port->txFont = 0;
    popUp.port->txSize = 12;
    FontManager& fonts = FontManager::shared();
    popUp.font = fonts.info(*popUp.port);
    popUp.itemHeight = popUp.font.ascent + popUp.font.descent + popUp.font.leading + 4;
    Int widest = 0;
    for (const MenuInfo::Item& item : menu->items) widest = std::max(widest, fonts.width(*popUp.port, item.text));

    Int count = static_cast<Int>(menu->items.size());
    Int p = std::max<Int>(popUpItem, 1);
    // Places the requested item at the given top: for item 3, rows of 16 and top 100, the menu
    // starts at 68. The limits below may then shift it to stay under the menu bar and above the
    // screen's bottom.
    Int t = top - (p - 1) * popUp.itemHeight;
    Int height = popUp.itemHeight * count;
    if (t < kMenuBarHeight) t = kMenuBarHeight;
    if (t + height > Screen::kHeight) t = Screen::kHeight - height;
    popUp.bounds = Rect{t, left, t + height, left + widest + 32};

    // The pixels under the menu, its frame and its shadow, put back when it closes.
    const Rect& b = popUp.bounds;
    Rect under{b.top - 1, b.left - 1, b.bottom + 3, b.right + 3};
    // Through the pop-up's own port: the caller's clip must not cut the save or the restore short.
    BitMap saved(under);
    popUp.port->copyBits(Screen::shared().bits(), saved, under, under, srcCopy, nullptr);
    popUp.draw(0);

    Input& in = Input::shared();
    Int highlighted = 0;
    bool down = true;
    do {
        GameThread::service(false);
        in.pollWait();
        // The position is read before the button, so the pass that sees the release has already
        // updated the highlight. Redrawing only on a change avoids needless screen work.
        Int now = popUp.itemAt(in.mouseLocation());
        if (now != highlighted) {
            highlighted = now;
            popUp.draw(highlighted);
        }
        down = in.isButtonDown();
    } while (down);

    in.take(mUpMask, true);
    popUp.port->copyBits(saved, Screen::shared().bits(), under, under, srcCopy, nullptr);
    Screen::shared().publish(false);
    return highlighted == 0 ? 0 : (menu->menuID << 16) + highlighted;
}
