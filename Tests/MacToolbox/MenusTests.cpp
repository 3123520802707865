/*
 * Exercises the menu calls from parsing to tracking: item text and 'MENU' bytes become menu
 * objects, the bar collects them, and a key, a host choice or a tracked mouse comes back as (menu
 * id << 16) + item, or 0 for no choice. The tests share process-wide objects (MenuBar, Input,
 * ResourceManager, Screen), and several rely on the bar or the event queue being empty at the
 * start. Readers of the bar see a separate snapshot, so changes to a menu show in dump() only
 * after a publish. The pop-up tests replace the wait inside the tracking loop with scripted mouse
 * steps.
 */
#include "App.h"
#include "Events.h"
#include "Menus.h"
#include "Misc.h"
#include "Fonts.h"
#include "QuickDraw.h"
#include "Resources.h"
#include "Screen.h"
#include "Windows.h"

#include <gtest/gtest.h>

namespace {

// Gives the bare characters without a length byte, the form MenuInfo::Item::text holds, unlike
// pstr.
Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// A 'MENU' resource: id, 8 unused bytes, enable flags, title, items (text, icon, key, mark, style), 0.
Bytes menuResource(Int id, std::uint32_t flags, std::string_view title, const std::vector<MenuInfo::Item>& items)
{
    ByteWriter w;
    w.u16(id);
    w.zeros(8);
    // The items' own enabled members are not written; these bits alone carry that state. Bit 0
    // stands for the whole menu and bit n for item n, so items after 31 have no bit.
    w.u32(flags);
    w.raw(pstr(title));
    for (const MenuInfo::Item& item : items) {
        // The length takes one byte, so a text must stay under 256 bytes, and an empty text would
        // write the 0 that ends the list.
        w.u8(static_cast<Int>(item.text.size()));
        w.raw(item.text);
        w.u8(item.icon);
        w.u8(item.key);
        w.u8(item.mark);
        w.u8(item.style);
    }
    w.u8(0);
    return w.bytes;
}

// Leaves icon and style at their defaults; tests that need them set them on the result.
MenuInfo::Item item(std::string_view t, std::uint8_t key = 0, std::uint8_t mark = 0, bool enabled = true)
{
    MenuInfo::Item i;
    i.text = text(t);
    i.key = key;
    i.mark = mark;
    i.enabled = enabled;
    return i;
}

} // namespace

TEST(Menus, AppendMenuReadsTheItemListSyntax)
{
    struct Case {
        std::string_view data;
        std::vector<MenuInfo::Item> items;
    };
    MenuInfo::Item separator = item("-", 0, 0, false);
    MenuInfo::Item iconic = item("Pic");
    // The icon is kept as the character typed after '^', the byte 0x33, and not as the number 3.
    iconic.icon = '3';
    // Both ';' and return split items, so a trailing ';' or empty data still yields an item with
    // empty text. A '(' disables its item wherever it stands and drops out of the text, and a '/'
    // with nothing after it sets no key.
    const Case cases[] = {
        {"Cut/X;Copy/C;(-;Paste/V", {item("Cut", 'X'), item("Copy", 'C'), separator, item("Paste", 'V')}},
        {"Bold<B", {item("Bold")}},
        {"Speed!\x12", {item("Speed", 0, 0x12)}},
        {"Pic^3", {iconic}},
        {"One;Two", {item("One"), item("Two")}},
        {"One;", {item("One"), item("")}},
        {"", {item("")}},
        {"A\rB", {item("A"), item("B")}},
        {"Dis(abled", {item("Disabled", 0, 0, false)}},
        {"Last/", {item("Last")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.data)));
        MenuHandle m = NewMenu(1, pstr("M"));
        AppendMenu(m, pstr(c.data));
        EXPECT_EQ(m->items, c.items);
    }
    MenuHandle m = NewMenu(1, pstr("M"));
    AppendMenu(m, Bytes{9, 'A', ';', 'B'});
    EXPECT_EQ(m->items, (std::vector<MenuInfo::Item>{item("A"), item("B")})) << "the length byte is cut to the bytes given";
}

TEST(Menus, ParseMenuReadsFlagsItemsAndStopsAtDamage)
{
    std::vector<MenuInfo::Item> forty;
    for (int i = 1; i <= 40; ++i) forty.push_back(item("Item" + std::to_string(i)));
    // With flags 0x1 only bit 0 is set: the menu is enabled and items 1 to 31 are disabled. Items
    // 32 to 40 have no bit and count as enabled, which is index 31 and up in the loop below.
    MenuHandle m = parseMenu(makeHandle(menuResource(300, 0x1, "Many", forty)));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->menuID, 300);
    EXPECT_EQ(m->title, pstr("Many"));
    EXPECT_TRUE(m->enabled);
    ASSERT_EQ(m->items.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(m->items[i].enabled, i >= 31) << "item " << i + 1;

    MenuInfo::Item styled = item("Open", 'O', 0x12);
    styled.icon = 4;
    styled.style = 1;
    // 0xFFFFFFFE clears only bit 0, so the menu is disabled while both items stay enabled. The
    // negative id checks that the two id bytes are read as signed.
    Bytes data = menuResource(-5, 0xFFFFFFFE, "File", {styled, item("Quit", 'Q')});
    m = parseMenu(makeHandle(data));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->menuID, -5);
    EXPECT_FALSE(m->enabled);
    EXPECT_EQ(m->items, (std::vector<MenuInfo::Item>{styled, item("Quit", 'Q')}));

    // Cutting into the second item's four trailing bytes keeps the first item only.
    data.resize(data.size() - 3);
    // The three bytes cut off are the closing 0 and the style and mark of "Quit". Its text, icon
    // and key are still there, yet the item is dropped as a whole.
    m = parseMenu(makeHandle(data));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->items.size(), 1u);
    // 14 bytes hold the id, the unused bytes and the flags (2 + 8 + 4) but no title length, so
    // there is no menu. The 15-byte case below has that length byte and is enough for one.
    EXPECT_FALSE(parseMenu(makeHandle(Bytes(14, 0))));
    EXPECT_FALSE(parseMenu(nullptr));
    m = parseMenu(makeHandle(Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 200}));
    ASSERT_TRUE(m) << "a title running past the end still makes a menu";
    EXPECT_TRUE(m->items.empty());
}

TEST(Menus, GetMenuAndGetNewMBarReadResourcesOnce)
{
    ResFileBuilder file;
    file.add(os("MENU"), 128, menuResource(128, 0xFFFFFFFF, "File", {item("New", 'N')}));
    file.add(os("MENU"), 129, menuResource(129, 0xFFFFFFFF, "Edit", {item("Undo", 'Z')}));
    // An 'MBAR' is a two-byte count followed by two-byte menu ids. This one names 128, 200 and
    // 129; no 'MENU' 200 exists, so it is left out and two menus remain.
    file.add(os("MBAR"), 128, Bytes{0, 3, 0, 128, 0, 200, 0, 129});
    file.add(os("MBAR"), 129, Bytes{0, 5, 0, 129});
    // The count 0xFFFF is taken as negative, so the id after it is not read. As 65535 it would
    // behave like the count 5 above and still deliver menu 128.
    file.add(os("MBAR"), 130, Bytes{0xFF, 0xFF, 0, 128});
    file.add(os("MBAR"), 131, Bytes{0});
    ResourceManager::shared().openImage(file.build());

    MenuHandle first = GetMenu(128);
    ASSERT_TRUE(first);
    first->items[0].enabled = false;
    EXPECT_EQ(GetMenu(128), first) << "the same object, with its changes";
    EXPECT_FALSE(GetMenu(200));
    auto bar = GetNewMBar(128);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0], first);
    EXPECT_EQ(bar[1]->menuID, 129);
    EXPECT_EQ(GetNewMBar(129).size(), 1u) << "ids past the end are not read";
    EXPECT_TRUE(GetNewMBar(130).empty());
    EXPECT_TRUE(GetNewMBar(131).empty());
    EXPECT_TRUE(GetNewMBar(999).empty());
    EXPECT_TRUE(MenuBar::shared().menus.empty()) << "GetNewMBar does not install";
}

TEST(Menus, ItemCallsIgnoreNumbersOutsideTheMenu)
{
    MenuHandle m = NewMenu(7, pstr("M"));
    AppendMenu(m, pstr("A;B"));
    // Item number 0 addresses the menu itself. Items count from 1, so 3 and -1 below fall outside
    // this two-item menu.
    DisableItem(m, 0);
    EXPECT_FALSE(m->enabled);
    EnableItem(m, 0);
    EXPECT_TRUE(m->enabled);
    DisableItem(m, 3);
    DisableItem(m, -1);
    EXPECT_TRUE(m->items[0].enabled && m->items[1].enabled);
    DisableItem(m, 2);
    EXPECT_FALSE(m->items[1].enabled);

    CheckItem(m, 1, true);
    EXPECT_EQ(m->items[0].mark, checkMark);
    CheckItem(m, 1, false);
    EXPECT_EQ(m->items[0].mark, noMark);
    // A mark is one byte, so only the low byte of 0x1A5 is kept.
    SetItemMark(m, 2, 0x1A5);
    EXPECT_EQ(m->items[1].mark, 0xA5);
    SetItem(m, 1, pstr("Renamed"));
    Bytes got;
    GetItem(m, 1, got);
    EXPECT_EQ(got, pstr("Renamed"));
    GetItem(m, 5, got);
    EXPECT_EQ(got, Bytes{0});
    EXPECT_EQ(CountMItems(m), 2);
    EXPECT_EQ(CountMItems(nullptr), 0);
    EnableItem(nullptr, 1);
    GetItem(nullptr, 1, got);
    EXPECT_EQ(got, Bytes{0});
}

TEST(Menus, InsertAndDeleteMenuChangeTheBar)
{
    MenuHandle a = NewMenu(1, pstr("A")), b = NewMenu(2, pstr("B")), pop = NewMenu(300, pstr("Pop"));
    InsertMenu(a, 0);
    // The second argument is the id of the menu to insert before, so b lands ahead of a; 0 appends
    // at the end.
    InsertMenu(b, 1);
    // b is already in the bar, so this call neither moves it nor adds a second entry.
    InsertMenu(b, 0);
    MenuBar& bar = MenuBar::shared();
    ASSERT_EQ(bar.menus, (std::vector<MenuHandle>{b, a}));
    // Cleared by hand, because the inserts above changed the bar and the checks below must see
    // only what later calls set.
    bar.dirty = false;
    InsertMenu(pop, -1);
    EXPECT_FALSE(bar.dirty) << "caching a pop-up changes no bar";
    EXPECT_EQ(bar.menus.size(), 2u);
    EXPECT_EQ(GetMHandle(300), pop);
    DeleteMenu(99);
    EXPECT_FALSE(bar.dirty);
    DeleteMenu(2);
    EXPECT_EQ(bar.menus, (std::vector<MenuHandle>{a}));
    EXPECT_TRUE(bar.dirty);
    EXPECT_EQ(GetMHandle(2), nullptr);
}

// A disabled menu is passed over and the search goes on, but a disabled item with the right key
// ends it with no choice.
TEST(Menus, MenuKeyFoldsCaseAndStopsAtTheFirstMatch)
{
    MenuHandle off = NewMenu(1, pstr("Off"));
    AppendMenu(off, pstr("Hidden/Z"));
    DisableItem(off, 0);
    MenuHandle file = NewMenu(128, pstr("File"));
    AppendMenu(file, pstr("Cut/X;Copy/c;Paste/V;One/1"));
    DisableItem(file, 3);
    MenuHandle edit = NewMenu(129, pstr("Edit"));
    AppendMenu(edit, pstr("Again/V;Zed/Z"));
    SetMenuBar({off, file, edit});
    struct Case {
        Int ch;
        Int choice;
    };
    // 'v' meets the disabled Paste in File first and gives 0, although Edit has an enabled item
    // with the same key. 'z' skips the disabled first menu and finds item 2 of Edit. 0x178 is cut
    // to its low byte 0x78, which is 'x'.
    const Case cases[] = {
        {'x', (128 << 16) + 1}, {'X', (128 << 16) + 1}, {'C', (128 << 16) + 2}, {'c', (128 << 16) + 2},
        {'1', (128 << 16) + 4}, {'v', 0},  {'z', (129 << 16) + 2}, {'q', 0}, {0x178, (128 << 16) + 1}, {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(MenuKey(c.ch), c.choice);
    }
}

TEST(Menus, HostChoiceReachesMenuSelectOnce)
{
    // The choice travels as an event located in the menu bar, and MenuSelect at that place hands
    // it out. Reading it uses it up, so the second MenuSelect answers 0.
    Input::shared().menuChoice(1001, 3);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(e.where, (Point{2, 2}));
    EXPECT_EQ(MenuSelect(e.where), 1001 * 65536 + 3);
    EXPECT_EQ(MenuSelect(e.where), 0);

    // A token whose entry was dropped gives no choice.
    Input::shared().post(EventRecord{mouseDown, -77, 0, Point{2, 2}, btnState});
    // A leftover choice is planted here; it must not come out as the answer to an event whose
    // token is unknown.
    MenuBar::shared().pendingChoice = 5;
    ASSERT_TRUE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(MenuSelect(e.where), 0);
}

TEST(Menus, DumpListsThePublishedSnapshot)
{
    EXPECT_EQ(MenuBar::shared().dump(), "");
    MenuHandle apple = NewMenu(1, Bytes{1, 0x14});
    AppendMenu(apple, pstr("About\xE2\x80\xA6"));
    MenuHandle file = NewMenu(128, pstr("File"));
    // Covers each listing form: plain, disabled, disabled separator, marked, and both at once. In
    // dump() a trailing " -" means disabled and " *" marked, in that order, so "(Gone!" with a
    // mark is listed as "Gone - *".
    AppendMenu(file, pstr("New;(Open;(-;Quit!\x12;(Gone!\x12"));
    MenuHandle off = NewMenu(129, pstr("Off"));
    DisableItem(off, 0);
    SetMenuBar({apple, file, off});
    EXPECT_EQ(MenuBar::shared().dump(), "") << "nothing is published before DrawMenuBar or a service step";
    DrawMenuBar();
    EXPECT_EQ(MenuBar::shared().dump(), "\x14\n  About\xE2\x80\xA6\nFile\n  New\n  Open -\n  - -\n  Quit *\n  Gone - *\nOff -\n");
}

TEST(Menus, SnapshotRebuildsOnlyWhenItChanged)
{
    int rebuilds = 0;
    MenuBar::shared().setRebuild([&] { ++rebuilds; });
    MenuHandle file = NewMenu(128, pstr("File"));
    AppendMenu(file, pstr("New"));
    SetMenuBar({file});
    DrawMenuBar();
    DrawMenuBar();
    // Draining lets posted work finish before the count is read. Two draws of an unchanged bar
    // lead to one rebuild.
    MainQueue::drain();
    EXPECT_EQ(rebuilds, 1);
    DisableItem(file, 1);
    DrawMenuBar();
    MainQueue::drain();
    EXPECT_EQ(rebuilds, 2);
}

TEST(Menus, AModalDialogInFrontIsPublishedAndHoldsTheQuitKey)
{
    Input& in = Input::shared();
    // Takes the input lock itself. The mutex is not recursive, so this must not be called while
    // the test holds the lock.
    auto queued = [&in] {
        std::lock_guard<std::mutex> held(in.lock);
        return in.queue.size();
    };
    const WindowPtr plain = NewWindow(nullptr, Rect{40, 40, 200, 300}, pstr("Game"), true, documentProc, nullptr, false, 0);
    EXPECT_FALSE(MenuBar::shared().published().modal);
    // A quit request with no dialog in front queues its key at once.
    BVApp::requestQuit();
    EXPECT_EQ(queued(), 1u);
    // Drops the key queued by the first request, which would otherwise be counted in the checks
    // below.
    in.reset();

    const WindowPtr dialog = NewWindow(nullptr, Rect{60, 60, 160, 260}, pstr(""), false, dBoxProc, nullptr, false, 0);
    // The window is created hidden and gets its kind before it is shown, so that it already counts
    // as a dialog when ShowWindow brings it to the front.
    dialog->setWindowKind(dialogKind);
    ShowWindow(dialog);
    EXPECT_TRUE(MenuBar::shared().published().modal) << "published without DrawMenuBar";
    EXPECT_EQ(MenuBar::shared().dump(), "") << "the listing shows the menus as the game set them";
    BVApp::requestQuit();
    // The request is remembered in this flag while its key is held back, and disposing of the
    // dialog lets the key through.
    EXPECT_TRUE(in.quitRequested.load());
    EXPECT_EQ(queued(), 0u) << "the dialog's loop must not take the key";
    DisposeWindow(dialog);
    EXPECT_FALSE(MenuBar::shared().published().modal);
    ASSERT_EQ(queued(), 1u) << "the key reaches the main loop once the dialog is gone";
    {
        std::lock_guard<std::mutex> held(in.lock);
        // The low byte 0x71 is the ASCII code of 'q'; with the command modifier checked below it
        // makes the quit shortcut.
        EXPECT_EQ(in.queue[0].message, 0x0C71);
        EXPECT_EQ(in.queue[0].modifiers & cmdKey, cmdKey);
    }
    DisposeWindow(plain);
}

TEST(Menus, SnapshotFollowsChangesMadeWithoutDrawMenuBar)
{
    MenuHandle file = NewMenu(128, pstr("File"));
    AppendMenu(file, pstr("New;Open"));
    SetMenuBar({file});
    DrawMenuBar();
    // Changes the menu object but not the published copy, so the listing still shows Open as
    // enabled until SystemTask runs.
    DisableItem(file, 2);
    EXPECT_EQ(MenuBar::shared().dump(), "File\n  New\n  Open\n");
    SystemTask();
    EXPECT_EQ(MenuBar::shared().dump(), "File\n  New\n  Open -\n") << "the next service step publishes it";
}

namespace {

// Pop-up tests: the wait of the tracking loop is replaced by a script of mouse positions and releases,
// run with the input lock held as the real wait would be.
struct PopUpScript {
    struct Step {
        Point mouse;
        bool button;
    };
    std::vector<Step> steps;
    // Index of the next step to play. Tests read it afterwards to see how many waits the tracking
    // loop made.
    std::size_t next = 0;

    explicit PopUpScript(std::vector<Step> s) : steps(std::move(s))
    {
        // The waiter keeps a pointer to this object, so the script must stay in place until its
        // destructor removes the waiter. The lock is already held on entry and nothing in here may
        // take it again.
        Input::setWaiter([this](std::uint64_t) {
            Input& in = Input::shared();
            if (next < steps.size()) {
                in.mouse = steps[next].mouse;
                // A mouse-up is queued only on the change from held to released, so this must look
                // at in.button before the next line overwrites it.
                if (in.button && !steps[next].button) in.enqueue(EventRecord{mouseUp, 0, 0, steps[next].mouse, btnState});
                in.button = steps[next].button;
                ++next;
            }
        });
    }
    ~PopUpScript() { Input::setWaiter(nullptr); }
};

// Items 2 and 4 are the ones that must not be chosen: Two is disabled by its '(', and the dash is
// a separator.
MenuHandle popUpMenu()
{
    MenuHandle m = NewMenu(300, pstr("Pop"));
    AppendMenu(m, pstr("One;(Two;Three;-"));
    return m;
}

// Works out the row height from the metrics of the 12-point font, so that the expected rows follow
// the font in use. It has to agree with the layout PopUpMenuSelect uses, including the 4 extra
// rows per item.
Int itemHeight()
{
    GrafPort port(Screen::shared().bits());
    port.txSize = 12;
    FontInfo info = FontManager::shared().info(port);
    return info.ascent + info.descent + info.leading + 4;
}

} // namespace

TEST(Menus, PopUpAnswersTheEnabledItemUnderTheRelease)
{
    const Int h = itemHeight();
    struct Case {
        const char* name;
        Int top;
        Int popUpItem;
        Point release;
        Int choice;
    };
    // Points are row first, then column, and the menu's left edge is column 50. The chosen item is
    // normally placed at row top; the first and last cases force the menu to move. If h were 16,
    // the first menu would start at row 20 with item 3 at row 52, and the last would span rows 278
    // to 342 with item 1 at its top.
    const Case cases[] = {
        {"item 3 with the menu moved below the menu bar", 10, 1, Point{20 + 2 * h + 1, 60}, (300 << 16) + 3},
        {"item p lies at row top", 100, 3, Point{100, 60}, (300 << 16) + 3},
        {"a disabled item", 100, 1, Point{100 + h, 60}, 0},
        {"a separator", 100, 1, Point{100 + 3 * h, 60}, 0},
        {"outside, left of the menu", 100, 1, Point{100, 49}, 0},
        {"the bottom clamp ends the menu at row 342", 340, 1, Point{342 - 4 * h, 60}, (300 << 16) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One step is enough: the first wait already reports the button up at the release point.
        PopUpScript script({{c.release, false}});
        EXPECT_EQ(PopUpMenuSelect(popUpMenu(), c.top, 50, c.popUpItem), c.choice);
    }
    EXPECT_EQ(PopUpMenuSelect(nullptr, 100, 50, 1), 0);
}

TEST(Menus, PopUpTracksWhileHeldAndTakesTheRelease)
{
    const Int h = itemHeight();
    Input::shared().setMouse(60, 100, true);
    GrafPtr before = thePort;
    // Holds on item 1, moves to item 3 still held, then releases there. Only the place of the
    // release decides the answer.
    PopUpScript script({{Point{100, 60}, true}, {Point{100 + 2 * h, 60}, true}, {Point{100 + 2 * h, 60}, false}});
    EXPECT_EQ(PopUpMenuSelect(popUpMenu(), 100, 50, 1), (300 << 16) + 3);
    EXPECT_EQ(script.next, 3u);
    EXPECT_EQ(thePort, before) << "the current port is not changed";
    std::lock_guard<std::mutex> held(Input::shared().lock);
    ASSERT_EQ(Input::shared().queue.size(), 1u) << "the release is taken, other events stay";
    EXPECT_EQ(Input::shared().queue[0].what, mouseDown);
}

TEST(Menus, PopUpPutsBackThePixelsItCovered)
{
    GrafPtr port = GrafPort::make(Screen::shared().bits());
    SetPort(port);
    // Fills the screen below the menu bar with a pattern, so pixels put back in the wrong place
    // would differ from the saved copy.
    FillRect(Rect{20, 0, 342, 512}, qd.gray);
    Bytes before = Screen::shared().bits().baseAddr->bytes;
    PopUpScript script({{Point{200, 60}, false}});
    PopUpMenuSelect(popUpMenu(), 200, 50, 2);
    EXPECT_EQ(Screen::shared().bits().baseAddr->bytes, before);

    // The same from a caller whose clip covers only a corner of the menu.
    ClipRect(Rect{200, 50, 210, 60});
    // Replaces the first script's waiter. The caller's clip of 10 by 10 pixels must not limit what
    // is put back, or the rest of the menu would stay on the screen.
    PopUpScript again({{Point{200, 60}, false}});
    PopUpMenuSelect(popUpMenu(), 200, 50, 2);
    EXPECT_EQ(Screen::shared().bits().baseAddr->bytes, before);
}
