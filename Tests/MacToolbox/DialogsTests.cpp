/*
 * Exercises dialogs, their items and alerts from resource bytes to screen pixels. Small builders
 * write the resource images, the fixture opens them, and the tests then inspect the dialog record
 * or the shared screen. Mouse and key events are queued first; the modal loop then works through
 * them while a waiter moves a fake clock forward. The managers, the screen, the input queue and
 * thePort are shared by the whole process, so SetUp puts them back to a known state before each
 * test. Where no item should be reported, the run helper ends the loop after a stretch of null
 * events.
 */
#include "Dialogs.h"
#include "ProcessState.h"

#include "Controls.h"
#include "Events.h"
#include "FontFixtures.h"
#include "Fonts.h"
#include "Memory.h"
#include "Misc.h"
#include "Resources.h"
#include "Screen.h"
#include "TestSupport.h"
#include "TextEdit.h"
#include "Windows.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kTick = 16'666'667;

// Four 16-bit words, top and left before bottom and right, so a rectangle takes 8 bytes in each
// image built here.
void writeRect(ByteWriter& w, const Rect& r)
{
    for (Int v : {r.top, r.left, r.bottom, r.right}) w.u16(v);
}

// One item before encoding. What data holds depends on the type: a title, a text or a two-byte
// resource id. Its length is written as a single byte, so it must stay within 255.
struct ItemSpec {
    Int type;
    Rect rect;
    Bytes data;
};

// A 'DITL' image of the items, with the count word given or counted.
Bytes ditl(const std::vector<ItemSpec>& items, std::optional<Int> countMinusOne = std::nullopt)
{
    ByteWriter w;
    // The list stores its count less one: three items give 2 and an empty list gives -1. Passing a
    // count lets a test contradict the items that follow.
    w.u16(countMinusOne.value_or(static_cast<Int>(items.size()) - 1));
    for (const ItemSpec& it : items) {
        // Four zero bytes come before the rectangle, so an item's header is 4 + 8 + 1 + 1 = 14
        // bytes.
        w.u32(0);
        writeRect(w, it.rect);
        w.u8(it.type);
        w.u8(static_cast<Int>(it.data.size()));
        w.bytes.insert(w.bytes.end(), it.data.begin(), it.data.end());
        // Items start at even offsets. "abc" takes four bytes here while its length byte still
        // says 3, so a reader has to skip the padding itself.
        if (it.data.size() & 1) w.u8(0);
    }
    return w.bytes;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// High byte first: 77 becomes 00 4D.
Bytes id16(Int id) { return Bytes{static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)}; }

// The fixed part is 20 bytes and the title follows as a Pascal string, so an empty title makes the
// smallest image, 21 bytes.
Bytes dlog(const Rect& bounds, Int procID, bool visible, Int refCon, Int itemsID, const std::string& title)
{
    ByteWriter w;
    writeRect(w, bounds);
    w.u16(procID);
    w.u8(visible ? 1 : 0);
    w.u8(0);
    w.u8(1);
    w.u8(0);
    w.u32(refCon);
    w.u16(itemsID);
    Bytes t = pstr(title);
    w.bytes.insert(w.bytes.end(), t.begin(), t.end());
    return w.bytes;
}

// Without stages the image ends after the item list id, at 10 bytes; with them it has 12.
Bytes alrt(const Rect& bounds, Int itemsID, std::optional<Int> stages)
{
    ByteWriter w;
    writeRect(w, bounds);
    w.u16(itemsID);
    if (stages) w.u16(*stages);
    return w.bytes;
}

// An icon whose 32 rows are all black in the left half.
Bytes halfIcon()
{
    Bytes icon(128, 0);
    // Each row is four bytes, and its first two are the left 16 pixels.
    for (int r = 0; r < 32; ++r) icon[static_cast<std::size_t>(r * 4)] = icon[static_cast<std::size_t>(r * 4 + 1)] = 0xFF;
    return icon;
}

bool pixel(Int h, Int v) { return Screen::shared().bits().get(h, v); }

// Screen pixels h0 .. h1 - 1 of row v, '#' black and '.' white.
std::string row(Int v, Int h0, Int h1)
{
    std::string s;
    for (Int h = h0; h < h1; ++h) s += pixel(h, v) ? '#' : '.';
    return s;
}

// The bottom and right edges are left out, so neighbouring rectangles share no pixel and an empty
// one counts 0.
Int blackIn(const Rect& global)
{
    Int n = 0;
    for (Int v = global.top; v < global.bottom; ++v)
        for (Int h = global.left; h < global.right; ++h) n += pixel(h, v) ? 1 : 0;
    return n;
}

// Writes the bitmap directly, past the window manager, so update regions stay as they are. Black
// found afterwards was drawn after this call.
void clearScreen()
{
    Handle block = Screen::shared().bits().baseAddr;
    std::fill(block->bytes.begin(), block->bytes.end(), 0x00);
}

// A missing handle reads differently from an empty text, so a comparison with "" cannot pass by
// accident.
std::string bytesText(const Handle& h) { return h ? std::string(h->bytes.begin(), h->bytes.end()) : "<none>"; }

// The dialogs' content lies at global (h 100, v 60); local (0, 0) is that pixel.
const Rect kBounds{60, 100, 200, 400};
// These repeat the left and top of kBounds and have to change with it, because clicks and pixel
// checks are converted with them.
constexpr Int kLeft = 100;
constexpr Int kTop = 60;

// Font 0 at 12 points: solid boxes 4 wide on an advance of 5, 6 above the baseline and 2 below.
class DialogsTest : public ::testing::Test {
protected:
    // Fake time in nanoseconds, read by the tick clock and moved on by the waiter. It starts at 5
    // seconds, so ticks do not begin at 0.
    std::atomic<std::uint64_t> now{5'000'000'000};

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        Input::setWaiter(advancingWaiter(now));
        Input::shared().reset();
        GameThread::reset();
        Events::reset();
        WindowManager::shared().resetForTesting();
        ResourceManager::shared().resetForTesting();
        FontManager::shared().resetForTesting();
        ControlManager::shared().resetForTesting();
        TEScrap::resetForTesting();
        Dialogs::setBeep([] {});
        clearScreen();
        // A small unrelated port is current when a test starts, so a call that leaves the dialog's
        // port behind is noticed.
        thePort = testPort(Rect{0, 0, 8, 8});
    }
    void TearDown() override
    {
        // The waiter and the clock source both refer to now, which goes away with the fixture, so
        // they are removed first.
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
    }

    static void open(std::vector<TestResource> resources)
    {
        // Every test gets font 0: the family leads size 12 to strike 100, whose boxes give the
        // pixel rows their predictable pattern.
        resources.push_back({"FOND", 0, writeFamily(0, {{12, 0, 100}})});
        resources.push_back({"NFNT", 100, writeStrike(boxStrike(6, 2, 4, 5))});
        openTestResources(resources);
    }

    // A dialog from 'DLOG' 128 over 'DITL' 128 holding the items.
    static DialogPtr dialogWith(const std::vector<ItemSpec>& items, bool visible = true,
                                std::vector<TestResource> more = {})
    {
        more.push_back({"DLOG", 128, dlog(kBounds, dBoxProc, visible, 0, 128, "")});
        more.push_back({"DITL", 128, ditl(items)});
        open(more);
        // With no window to go behind, the dialog opens in front, where the modal loop looks for
        // it.
        DialogPtr d = GetNewDialog(128, nullptr, nullptr);
        // A new visible window starts with its content waiting to be drawn. Answering that here
        // means an update region found later comes from the call being tested.
        if (d && visible) updateAll();
        return d;
    }

    // Answers every pending update without drawing, as a settled screen would be.
    static void updateAll()
    {
        for (const WindowPtr& w : WindowManager::shared().windows) {
            BeginUpdate(w);
            EndUpdate(w);
        }
    }

    // Horizontal comes first here, the reverse of Point and Rect: click(20, 90) is global h 120, v
    // 150.
    static void click(Int localH, Int localV) { press(localH, localV, localH, localV); }
    // The release is queued before the dialog runs, so tracking the button finds it waiting
    // instead of needing a second thread.
    static void press(Int h, Int v, Int releaseH, Int releaseV)
    {
        Input::shared().setMouse(kLeft + h, kTop + v, true);
        Input::shared().setMouse(kLeft + releaseH, kTop + releaseV, false);
    }
    static void key(Int c, Int modifiers = 0) { Input::shared().key(static_cast<std::uint8_t>(c), 0, modifiers, true, false); }

    // ModalDialog until an item is hit, or -99 once the queue has been empty for a few ticks.
    static Int run(std::vector<EventRecord>* seen = nullptr)
    {
        int idle = 0;
        Int hit = 0;
        ModalDialog(
            [&](const DialogPtr&, EventRecord& e, Int& item) {
                if (seen) seen->push_back(e);
                // A real event starts the count again, so the loop gives up only after 41 null
                // events in a row, when all queued input has been handled.
                if (e.what != nullEvent) idle = 0;
                else if (++idle > 40) {
                    // No item has a negative number, so -99 cannot be mistaken for a hit.
                    // Returning true ends the loop with this value; returning false leaves the
                    // event to the dialog.
                    item = -99;
                    return true;
                }
                return false;
            },
            hit);
        return hit;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Loading

TEST_F(DialogsTest, ItemsOfEveryKindLoadWithTheirPayloads)
{
    DialogPtr d = dialogWith(
        {
            {ctrlItem + btnCtrl, {10, 10, 30, 70}, text("Yes")},
            {ctrlItem + chkCtrl + itemDisable, {40, 10, 56, 100}, text("Box")},
            {statText, {60, 10, 80, 200}, text("Hi ^0")},
            {editText, {90, 10, 106, 200}, {}},
            {iconItem, {10, 200, 42, 232}, id16(5)},
            {picItem, {10, 240, 50, 280}, id16(9)},
            {userItem, {50, 240, 60, 250}, {}},
            {ctrlItem + resCtrl, {100, 200, 120, 260}, id16(77)},
            {99, {0, 0, 1, 1}, text("x")},
        },
        false, {{"ICON", 5, halfIcon()}});
    ASSERT_TRUE(d);
    ASSERT_EQ(d->items.size(), 9u);
    using K = DItemHandle::Kind;
    // 'ICON' 5 is supplied, but no picture 9 and no control 77, so those two items keep their
    // place in the list with an empty handle. The unknown type 99 is treated as a user item.
    const K kinds[] = {K::control, K::control, K::text, K::text, K::icon, K::none, K::user, K::none, K::user};
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d->items[i].handle.kind, kinds[i]);
        EXPECT_FALSE(d->items[i].hidden);
    }
    EXPECT_EQ(d->items[1].type, ctrlItem + chkCtrl + itemDisable);
    EXPECT_EQ(d->items[2].rect, (Rect{60, 10, 80, 200}));

    ControlHandle yes = d->items[0].handle.control();
    ControlHandle box = d->items[1].handle.control();
    EXPECT_EQ(yes->contrlTitle, pstr("Yes"));
    EXPECT_EQ(yes->procID(), pushButProc);
    EXPECT_EQ(box->procID(), checkBoxProc);
    // The dialog itself is hidden; this flag is the control's own and does not follow its window.
    EXPECT_TRUE(box->contrlVis);
    EXPECT_EQ(box->contrlMax, 1);
    EXPECT_EQ(box->contrlRect, (Rect{40, 10, 56, 100}));
    // Newest first, so the last control loaded is the first one hit-tested.
    auto list = ControlManager::shared().list(d);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], box);
    EXPECT_EQ(list[1], yes);

    EXPECT_EQ(bytesText(d->items[2].handle.textHandle()), "Hi ^0");
    EXPECT_EQ(d->items[4].handle.block->count(), 128);
    EXPECT_FALSE(d->items[6].handle.userProc);
    ASSERT_TRUE(d->textH);
    EXPECT_EQ(d->editField, 3) << "the first edit item takes the focus";
    // The edit record works on the item's own handle, so typing changes the item's text with no
    // copying back.
    EXPECT_EQ(d->textH->hText, d->items[3].handle.textHandle());
}

TEST_F(DialogsTest, ResourceControlItemLoadsItsCNTLAtTheItemRectangle)
{
    // A 'CNTL' 0 at another place, hidden: the item's rectangle and visibility win.
    ByteWriter cntl;
    writeRect(cntl, Rect{0, 0, 10, 10});
    cntl.u16(0);
    cntl.u8(0);
    cntl.u8(0);
    cntl.u16(1);
    cntl.u16(0);
    cntl.u16(checkBoxProc);
    cntl.u32(42);
    cntl.u8(0);
    DialogPtr d = dialogWith({{ctrlItem + resCtrl, {20, 30, 40, 90}, text("x")}}, false, {{"CNTL", 0, cntl.bytes}});
    ControlHandle c = d->items[0].handle.control();
    ASSERT_TRUE(c) << "fewer than two data bytes name 'CNTL' 0";
    EXPECT_EQ(c->contrlRect, (Rect{20, 30, 40, 90}));
    EXPECT_TRUE(c->contrlVis);
    // The value 42 stands only in the resource, which shows that the control was read from it and
    // then moved and shown.
    EXPECT_EQ(c->contrlRfCon, 42);
}

TEST_F(DialogsTest, MalformedItemListsGiveTheItemsThatFitAndNeverReadPastTheEnd)
{
    const Bytes two = ditl({{statText, {0, 0, 10, 10}, text("abc")}, {statText, {0, 0, 10, 10}, text("de")}});
    Bytes cutData = ditl({{statText, {0, 0, 10, 10}, text("abcdef")}});
    // Six text bytes become two while the length byte still says 6, so the reader must stop at
    // "ab".
    cutData.resize(cutData.size() - 4);
    Bytes cutHeader = two;
    // 2 bytes of count, 18 for the first item (14 of header, 3 of text, 1 of padding) and 13 of
    // the 14 bytes of the second header.
    cutHeader.resize(2 + 18 + 13);
    struct Case {
        const char* name;
        Bytes items;
        std::size_t count;
        std::string lastText;
    };
    const Case cases[] = {
        {"count -1: no items", ditl({{statText, {0, 0, 10, 10}, text("a")}}, -1), 0, ""},
        {"count 0: one item", ditl({{statText, {0, 0, 10, 10}, text("a")}, {statText, {0, 0, 10, 10}, text("b")}}, 0), 1, "a"},
        {"odd length padded", two, 2, "de"},
        {"count above the items present", ditl({{statText, {0, 0, 10, 10}, text("abc")}}, 5), 1, "abc"},
        {"data cut at the end", cutData, 1, "ab"},
        {"second header cut", cutHeader, 1, "abc"},
        {"one byte", Bytes{0}, 0, ""},
        {"empty", Bytes{}, 0, ""},
        {"empty static text", ditl({{statText, {0, 0, 10, 10}, {}}}), 1, ""},
    };
    Int id = 200;
    std::vector<TestResource> resources;
    for (const Case& c : cases) resources.push_back({"DITL", id++, c.items});
    open(resources);
    // The numbering starts again so that each case meets the list stored for it above; both loops
    // must step in the same order.
    id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes{0} is an empty Pascal string, only its length byte.
        DialogPtr d = NewDialog(nullptr, kBounds, Bytes{0}, false, dBoxProc, nullptr, false, 0, id++);
        ASSERT_EQ(d->items.size(), c.count);
        EXPECT_TRUE(d->textH) << "a record even without items";
        if (c.count > 0) {
            EXPECT_EQ(bytesText(d->items.back().handle.textHandle()), c.lastText);
        }
    }

    // A list that cannot be found differs from an empty one: no edit record is made at all, so
    // textH has to be tested before use.
    DialogPtr none = NewDialog(nullptr, kBounds, Bytes{0}, false, dBoxProc, nullptr, false, 0, 999);
    EXPECT_TRUE(none->items.empty());
    EXPECT_FALSE(none->textH);
    EXPECT_EQ(none->editField, -1);
}

TEST_F(DialogsTest, GetNewDialogReadsTheDLOGAndRefusesAShortOne)
{
    // The image is 21 bytes with an empty title. Dropping the last one removes the title's length
    // byte, and the dialog is refused.
    Bytes shortDlog = dlog(kBounds, dBoxProc, true, 0, 128, "");
    shortDlog.pop_back();
    Bytes cutTitle = dlog(kBounds, dBoxProc, false, 0, 128, "Title");
    // Here the length byte survives and says 5, but only "Tit" follows it.
    cutTitle.resize(cutTitle.size() - 2);
    open({{"DLOG", 1, dlog(kBounds, plainDBoxProc, false, -5, 128, "Hello")},
          {"DLOG", 2, shortDlog},
          {"DLOG", 3, cutTitle},
          {"DITL", 128, ditl({{statText, {0, 0, 10, 10}, text("a")}})}});

    WindowPtr other = NewWindow(nullptr, Rect{200, 10, 300, 100}, Bytes{0}, true, documentProc, nullptr, false, 0);
    DialogPtr d = GetNewDialog(1, nullptr, other);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowKind(), dialogKind);
    EXPECT_EQ(d->refCon(), -5);
    EXPECT_EQ(d->title(), pstr("Hello"));
    EXPECT_EQ(d->procID(), plainDBoxProc);
    EXPECT_FALSE(d->visible());
    EXPECT_EQ(d->contentRect(), kBounds);
    EXPECT_EQ(d->port->txFont, 0);
    EXPECT_EQ(d->port->txSize, 12);
    EXPECT_EQ(d->aDefItem, 1);
    EXPECT_EQ(d->items.size(), 1u);
    // The port's own coordinates start at 0: 200 - 60 = 140 high and 400 - 100 = 300 wide.
    EXPECT_EQ(d->portRect_(), (Rect{0, 0, 140, 300}));
    const auto& list = WindowManager::shared().windows;
    ASSERT_EQ(list.size(), 2u);
    // The window list runs from front to back.
    EXPECT_EQ(list[1], WindowPtr(d)) << "behind the given window";

    EXPECT_FALSE(GetNewDialog(2, nullptr, nullptr));
    EXPECT_FALSE(GetNewDialog(4, nullptr, nullptr));
    DialogPtr cut = GetNewDialog(3, nullptr, nullptr);
    ASSERT_TRUE(cut);
    Bytes expected = pstr("Tit");
    // The length byte is kept as it was read, so it may claim more characters than the title
    // holds.
    expected[0] = 5;
    EXPECT_EQ(cut->title(), expected) << "the title is cut at the end of the resource";

    CloseDialog(d);
    CloseDialog(nullptr);
    // The list was taken by reference, so it shows the removal. The record itself is still held by
    // d, which lets the next line ask for its controls.
    EXPECT_EQ(std::count(list.begin(), list.end(), WindowPtr(d)), 0);
    EXPECT_TRUE(ControlManager::shared().list(d).empty());
}

// ---------------------------------------------------------------------------------------------------
// Item calls

TEST_F(DialogsTest, ItemCallsAnswerEmptyResultsOutOfRange)
{
    DialogPtr d = dialogWith({{statText, {10, 10, 20, 60}, text("a")}}, false);
    // The outputs start with values that are not empty, so the checks show that GetDItem clears
    // them and does not merely leave them alone.
    Int type = 7;
    DItemHandle h = DItemHandle::ofText(makeHandle(Bytes{1}));
    Rect r{1, 1, 2, 2};
    // Items count from 1. With a single item, 0, 2 and -1 all lie outside, and the setters called
    // below must change nothing.
    for (Int n : {Int{0}, Int{2}, Int{-1}}) {
        SCOPED_TRACE(n);
        GetDItem(d, n, type, h, r);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(h.kind, DItemHandle::Kind::none);
        EXPECT_EQ(r, Rect{});
        SetDItem(d, n, 4, h, r);
        HideDItem(d, n);
        ShowDItem(d, n);
        SelIText(d, n, 0, 1);
    }
    GetDItem(nullptr, 1, type, h, r);
    EXPECT_EQ(type, 0);
    HideDItem(nullptr, 1);
    DrawDialog(nullptr);

    // The real item still answers as it was loaded, so the calls with bad numbers did not reach
    // it.
    GetDItem(d, 1, type, h, r);
    EXPECT_EQ(type, statText);
    EXPECT_EQ(h.textHandle(), d->items[0].handle.textHandle()) << "the item's own handle";
    EXPECT_EQ(r, (Rect{10, 10, 20, 60}));

    d->items[0].hidden = true;
    SetDItem(d, 1, userItem + itemDisable, DItemHandle::ofUser(), Rect{1, 2, 3, 4});
    EXPECT_EQ(d->items[0].type, userItem + itemDisable);
    EXPECT_EQ(d->items[0].rect, (Rect{1, 2, 3, 4}));
    EXPECT_TRUE(d->items[0].hidden) << "the hidden flag stays";
}

TEST_F(DialogsTest, GetITextAnswersAtMost255Bytes)
{
    Bytes s;
    GetIText(makeHandle(Bytes(300, 'a')), s);
    // One length byte and 255 characters; the other 45 of the 300 are dropped.
    ASSERT_EQ(s.size(), 256u);
    EXPECT_EQ(s[0], 255);
    GetIText(Handle(), s);
    EXPECT_EQ(s, Bytes{0});
    // The kind of the handle decides, not its bytes: an icon gives an empty string although it has
    // data.
    GetIText(DItemHandle::ofIcon(makeHandle(Bytes{1, 2})), s);
    EXPECT_EQ(s, Bytes{0});
    GetIText(DItemHandle::ofText(makeHandle(text("ok"))), s);
    EXPECT_EQ(s, pstr("ok"));
}

TEST_F(DialogsTest, FocusStartsOnTheFirstFieldAndSelITextMovesIt)
{
    DialogPtr d = dialogWith({{userItem, {0, 0, 10, 10}, {}},
                              {editText, {20, 10, 36, 200}, text("first")},
                              {editText, {50, 10, 66, 200}, text("second")}});
    // editField is an index from 0, while the item calls count from 1: item 2 is field 1, and -1
    // means no field.
    EXPECT_EQ(d->editField, 1);
    // A field that gains the focus at the start has its whole text selected, 0 to 5 for "first".
    EXPECT_EQ(d->textH->selStart, 0);
    EXPECT_EQ(d->textH->selEnd, 5);
    EXPECT_TRUE(d->textH->active);
    EXPECT_EQ(d->textH->destRect, (Rect{20, 10, 36, 200}));

    GrafPtr before = thePort;
    // The call draws in the dialog's port, so it has to put the caller's port back.
    SelIText(d, 3, 2, 99);
    EXPECT_EQ(thePort, before);
    EXPECT_EQ(d->editField, 2);
    EXPECT_EQ(d->textH->hText, d->items[2].handle.textHandle());
    EXPECT_EQ(d->textH->selStart, 2);
    EXPECT_EQ(d->textH->selEnd, 6) << "clamped to the text";
    EXPECT_EQ(d->textH->viewRect, (Rect{50, 10, 66, 200}));

    SelIText(d, 1, 0, 1);
    EXPECT_EQ(d->editField, 2) << "an item without text takes no focus; the focused field's selection is set";
    EXPECT_EQ(d->textH->selStart, 0);
    EXPECT_EQ(d->textH->selEnd, 1);
}

TEST_F(DialogsTest, SetITextChangesTheHandleAndRedrawsOnlyWhatIsShown)
{
    DialogPtr d = dialogWith({{editText, {20, 10, 36, 200}, text("old")}, {statText, {50, 10, 66, 200}, text("x")}});
    // The copied handle still refers to the item's text. SetIText receives nothing else, so it is
    // from the handle that it finds what to redraw.
    DItemHandle field = d->items[0].handle;
    SetIText(field, pstr("longer"));
    EXPECT_EQ(bytesText(field.textHandle()), "longer");
    EXPECT_EQ(d->textH->selStart, 6);
    EXPECT_EQ(d->textH->selEnd, 6) << "the caret goes to the end of the focused field";
    // The text and the caret are drawn: 6 boxes of 4 pixels, then the caret just left of offset 6.
    EXPECT_EQ(row(kTop + 20 + 3, kLeft + 10, kLeft + 41), "####.####.####.####.####.#####.");

    HideDItem(d, 2);
    // Cleared after the hide, so anything black in the rectangle would come from SetIText drawing
    // a hidden item.
    clearScreen();
    SetIText(d->items[1].handle, pstr("hidden"));
    EXPECT_EQ(bytesText(d->items[1].handle.textHandle()), "hidden");
    EXPECT_EQ(blackIn(Rect{kTop + 50, kLeft + 10, kTop + 66, kLeft + 200}), 0);

    SetIText(d->items[1].handle, Bytes{});
    EXPECT_EQ(d->items[1].handle.textHandle()->count(), 0);
    // A handle that carries no text is passed over.
    SetIText(DItemHandle::ofUser(), pstr("nothing"));
}

TEST_F(DialogsTest, HideAndShowEraseInvalidateAndOnlyOnce)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {10, 10, 30, 70}, text("OK")}, {statText, {40, 10, 60, 100}, text("abc")}});
    // dialogWith answered the first update without drawing, so the items have to be drawn before
    // erasing them can be seen.
    DrawDialog(d);
    ASSERT_GT(blackIn(Rect{kTop + 40, kLeft + 10, kTop + 60, kLeft + 100}), 0);
    HideDItem(d, 2);
    EXPECT_TRUE(d->items[1].hidden);
    EXPECT_EQ(blackIn(Rect{kTop + 40, kLeft + 10, kTop + 60, kLeft + 100}), 0);
    EXPECT_FALSE(d->updateRgn().isEmpty());
    // The region is emptied between the calls; otherwise the second hide could not be told from
    // the first.
    updateAll();
    HideDItem(d, 2);
    EXPECT_TRUE(d->updateRgn().isEmpty()) << "the second hide does nothing";

    HideDItem(d, 1);
    ControlHandle ok = d->items[0].handle.control();
    // A control item is hidden through its control's own flag as well as the item's, so a later
    // redraw of controls leaves it out too.
    EXPECT_FALSE(ok->contrlVis);
    updateAll();
    ShowDItem(d, 1);
    EXPECT_TRUE(ok->contrlVis);
    EXPECT_GT(blackIn(Rect{kTop + 10, kLeft + 10, kTop + 30, kLeft + 70}), 0) << "the control is drawn at once";
    EXPECT_FALSE(d->updateRgn().isEmpty());
    updateAll();
    ShowDItem(d, 1);
    EXPECT_TRUE(d->updateRgn().isEmpty()) << "showing a shown item does nothing";
}

// ---------------------------------------------------------------------------------------------------
// Drawing

TEST_F(DialogsTest, DrawDialogDrawsEachKindAndSkipsHiddenItems)
{
    ParamText(pstr("AB"), pstr(""));
    DialogPtr d = dialogWith(
        {
            {statText, {10, 10, 20, 100}, text("^0!")},
            {statText, {25, 10, 35, 100}, text("^1x")},
            {editText, {40, 10, 50, 100}, text("a")},
            {editText, {60, 10, 70, 100}, text("^0")},
            {iconItem, {80, 10, 112, 42}, id16(5)},
            {userItem, {80, 60, 90, 70}, {}},
            {statText, {120, 10, 130, 100}, text("hid")},
        },
        true, {{"ICON", 5, halfIcon()}});
    std::vector<Int> userCalls;
    // The procedure gets the item's number, 6 for index 5, and runs with the dialog's port
    // current, so it can draw in local coordinates.
    d->items[5].handle.userProc = [&](const DialogPtr& dlg, Int n) {
        EXPECT_EQ(dlg, d);
        EXPECT_EQ(thePort, d->port);
        userCalls.push_back(n);
    };
    // The flag is set directly, without HideDItem, so that the skipping is done by DrawDialog
    // alone and not by an earlier erase.
    d->items[6].hidden = true;
    GrafPtr before = thePort;
    DrawDialog(d);
    EXPECT_EQ(thePort, before);
    EXPECT_EQ(userCalls, std::vector<Int>{6});

    // Static text expands the parameters: "AB!" is three boxes; "^1x" shows just "x".
    EXPECT_EQ(row(kTop + 13, kLeft + 10, kLeft + 26), "####.####.####..");
    EXPECT_EQ(row(kTop + 28, kLeft + 10, kLeft + 21), "####.......");
    // Edit texts lie inside a frame 3 pixels out; the focused one shows its selection (all of "a")
    // inverted, the other its characters as they are.
    EXPECT_EQ(row(kTop + 36, kLeft + 6, kLeft + 16), "..........");
    // The field begins at h 10, v 40, so its frame begins at h 7, v 37. The row above, 36, is
    // still white.
    EXPECT_EQ(row(kTop + 37, kLeft + 6, kLeft + 16), ".#########");
    // Column 7 is the frame. The selected "a" covers columns 10 to 14; inverted, its four box
    // pixels turn white and the gap at column 14 turns black.
    EXPECT_EQ(row(kTop + 43, kLeft + 6, kLeft + 20), ".#......#.....");
    EXPECT_EQ(row(kTop + 63, kLeft + 6, kLeft + 20), ".#..####.####.");
    // The icon's left half.
    EXPECT_EQ(row(kTop + 90, kLeft + 8, kLeft + 28), "..################..");
    EXPECT_EQ(blackIn(Rect{kTop + 120, kLeft + 10, kTop + 130, kLeft + 100}), 0);
}

// ---------------------------------------------------------------------------------------------------
// The modal loop

TEST_F(DialogsTest, QuitRequestAnswersTheSecondItemOrTheOnlyOne)
{
    for (std::size_t count : {1u, 2u, 3u}) {
        SCOPED_TRACE(count);
        // Dialogs from earlier rounds are removed, so the one made in this round is the only one
        // the loop can find.
        WindowManager::shared().resetForTesting();
        std::vector<ItemSpec> items(count, ItemSpec{statText, {0, 0, 10, 10}, text("a")});
        open({{"DITL", 300 + static_cast<Int>(count), ditl(items)}});
        NewDialog(nullptr, kBounds, Bytes{0}, true, dBoxProc, nullptr, false, 0, 300 + static_cast<Int>(count));
        // The request is looked at before any event is fetched, which is why the filter below must
        // not be called.
        Input::shared().quitRequested.store(true);
        bool filtered = false;
        Int hit = -1;
        // The assignment is also the return value, so a call would both be noticed and end the
        // loop.
        ModalDialog([&](const DialogPtr&, EventRecord&, Int&) { return filtered = true; }, hit);
        EXPECT_EQ(hit, count > 1 ? 2 : 1);
        EXPECT_FALSE(filtered);
    }
}

TEST_F(DialogsTest, ModalDialogAnswersZeroWithoutAFrontDialog)
{
    // Starting from -1 shows that the 0 is really written.
    Int hit = -1;
    ModalDialog(nullptr, hit);
    EXPECT_EQ(hit, 0);
    ASSERT_TRUE(dialogWith({{statText, {0, 0, 10, 10}, text("a")}}, false));
    NewWindow(nullptr, Rect{200, 10, 300, 100}, Bytes{0}, true, documentProc, nullptr, false, 0);
    hit = -1;
    // A hidden dialog behind an ordinary window does not count as the front one, so the loop
    // returns before this filter can accept anything.
    ModalDialog([](const DialogPtr&, EventRecord&, Int&) { return true; }, hit);
    EXPECT_EQ(hit, 0);
}

TEST_F(DialogsTest, ADialogWhoseAnswerIsNotTakenFailsTheTestAtOnce)
{
    // A click on a disabled item: the dialog takes it and waits on; the test's waiter gives up after a
    // minute of its clock rather than spinning until the test's time limit.
    ASSERT_TRUE(dialogWith({{statText + itemDisable, {10, 10, 30, 50}, text("off")}, {userItem, {40, 10, 60, 50}, {}}}));
    click(20, 20);
    const std::uint64_t before = now.load();
    Int hit = -1;
    // The waiter reports its timeout as a test failure. The macro catches it and passes only if
    // the message contains this text.
    EXPECT_NONFATAL_FAILURE(ModalDialog(nullptr, hit), "never came");
    EXPECT_EQ(hit, 2) << "ended as at a quit request";
    // One minute of fake time with a second to spare, in nanoseconds.
    EXPECT_LE(now.load() - before, 61'000'000'000u);
}

TEST_F(DialogsTest, ClicksReportTheTopmostEnabledItem)
{
    DialogPtr d = dialogWith({
        {userItem, {10, 10, 50, 50}, {}},
        {userItem, {30, 30, 70, 70}, {}},
        {statText + itemDisable, {80, 10, 100, 50}, text("off")},
        {iconItem, {80, 60, 100, 90}, id16(404)},
    });
    click(40, 40);
    EXPECT_EQ(run(), 2) << "the overlap belongs to the higher-numbered item";
    click(15, 15);
    EXPECT_EQ(run(), 1);
    // All three clicks are queued at once. The run ends at the third, so the first two were taken
    // without ending it.
    click(20, 90);
    click(200, 5);
    click(70, 90);
    EXPECT_EQ(run(), 4) << "a disabled item and empty space report nothing; a missing icon still reports";
    d->items[1].hidden = true;
    click(40, 40);
    EXPECT_EQ(run(), 1) << "a hidden item is not hit";
}

TEST_F(DialogsTest, PushButtonReportsOnlyWhenReleasedInside)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {10, 10, 30, 70}, text("OK")},
                              {ctrlItem + btnCtrl + itemDisable, {40, 10, 60, 70}, text("No")},
                              {ctrlItem + resCtrl, {70, 10, 90, 70}, id16(500)}});
    // Pressed inside the button at (20, 20) and let go at (150, 100), outside it.
    press(20, 20, 150, 100);
    EXPECT_EQ(run(), -99);
    click(20, 50);
    click(20, 80);
    EXPECT_EQ(run(), -99) << "a disabled button and a control item without its control report nothing";
    click(20, 20);
    EXPECT_EQ(run(), 1);
    {
        // The queue is shared with the input side, so its lock is held while it is read. The
        // braces let it go right after the check.
        std::lock_guard<std::mutex> held(Input::shared().lock);
        EXPECT_TRUE(Input::shared().queue.empty()) << "the mouse-up of the press is taken";
    }
}

TEST_F(DialogsTest, ReturnPressesTheActiveDefaultButtonForEightTicks)
{
    DialogPtr d = dialogWith({{ctrlItem + btnCtrl, {10, 10, 30, 70}, text("OK")}, {editText, {40, 10, 56, 200}, text("t")}});
    ControlHandle ok = d->items[0].handle.control();
    // A highlight of 255 makes the button inactive, and 0 makes it active again below.
    HiliteControl(ok, 255);
    // 13 is Return and 3 is Enter; both stand for the default button.
    key(13);
    key(3);
    EXPECT_EQ(run(), -99);
    EXPECT_EQ(bytesText(d->items[1].handle.textHandle()), "t") << "nothing is typed";

    HiliteControl(ok, 0);
    key(13);
    const Int pressed = TickCount();
    Int sawHilite = -1;
    // The press is over by the time ModalDialog returns, so the highlight has to be caught by work
    // that runs while the dialog waits.
    GameThread::addHousekeeping([&] {
        if (ok->contrlHilite == 1) sawHilite = 1;
    });
    Int hit = 0;
    ModalDialog(nullptr, hit);
    EXPECT_EQ(hit, 1);
    EXPECT_GE(TickCount(), pressed + 8);
    // One extra tick is allowed, since the start may fall anywhere within a tick.
    EXPECT_LE(TickCount(), pressed + 9);
    EXPECT_EQ(sawHilite, 1);
    EXPECT_EQ(ok->contrlHilite, 0);

    // aDefItem counts from 1, so this names the edit field, which cannot be pressed.
    d->aDefItem = 2;
    key(3);
    EXPECT_EQ(run(), -99) << "a default item without a control does nothing";
}

TEST_F(DialogsTest, TabMovesAmongTheShownFieldsSelectingAll)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("one")},
                              {editText, {40, 10, 56, 100}, text("two")},
                              {editText, {70, 10, 86, 100}, text("three")}});
    // The middle field is passed over, so Tab leads from index 0 to index 2, and the selection
    // covers the five letters of "three".
    d->items[1].hidden = true;
    key(9);
    EXPECT_EQ(run(), -99);
    EXPECT_EQ(d->editField, 2);
    EXPECT_EQ(d->textH->selStart, 0);
    EXPECT_EQ(d->textH->selEnd, 5);
    key(9);
    run();
    EXPECT_EQ(d->editField, 0) << "after the last comes the first";

    DialogPtr single = dialogWith({{editText, {10, 10, 26, 100}, text("only")}});
    // A bare caret is set first, because a Tab that selected everything would move selStart to 0.
    SelIText(single, 1, 2, 2);
    key(9);
    run();
    EXPECT_EQ(single->textH->selStart, 2) << "one field: Tab does nothing";
    EXPECT_EQ(bytesText(single->textH->hText), "only");
}

TEST_F(DialogsTest, KeysTypeIntoTheFocusedFieldAndReportIt)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("ab")}, {editText + itemDisable, {40, 10, 56, 100}, {}}});
    // The field starts with all of its text selected, and typing would replace it; a caret at the
    // end makes the key append.
    SelIText(d, 1, 2, 2);
    // Escape has no special meaning in this loop and is typed like any other character.
    key(27);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(bytesText(d->items[0].handle.textHandle()), std::string("ab\x1b"));
    SelIText(d, 2, 0, 0);
    key('z');
    EXPECT_EQ(run(), -99) << "a disabled field takes the key but reports nothing";
    EXPECT_EQ(bytesText(d->items[1].handle.textHandle()), "z");
}

TEST_F(DialogsTest, ActivateEventsOfTheDialogShowAndHideItsFieldAndThePortStays)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("ab")}});
    WindowPtr other = NewWindow(nullptr, Rect{220, 10, 300, 100}, Bytes{0}, false, documentProc, nullptr, false, 0);
    // The event names its window and carries the direction in its modifiers: activeFlag for
    // activation, nothing for deactivation.
    auto activate = [](const WindowPtr& w, bool on) {
        EventRecord e{activateEvt, 0, TickCount(), Point{}, on ? activeFlag : 0};
        e.setWindow(w);
        Input::shared().post(e);
    };
    GrafPtr before = thePort;
    activate(d, false);
    EXPECT_EQ(run(), -99);
    EXPECT_FALSE(d->textH->active);
    activate(other, true);
    run();
    EXPECT_FALSE(d->textH->active) << "another window's activation is ignored";
    activate(d, true);
    run();
    EXPECT_TRUE(d->textH->active);
    EXPECT_EQ(thePort, before);
}

TEST_F(DialogsTest, AFocusSetPastTheItemsTakesKeysButReportsNothing)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("ab")}});
    // There is one item, so index 5 leads nowhere. The edit record still takes the key, but the
    // item must be checked for range before it is reported; the default item 40 below needs the
    // same check.
    d->editField = 5;
    key('z');
    key(9);
    EXPECT_EQ(run(), -99);
    d->aDefItem = 40;
    key(13);
    EXPECT_EQ(run(), -99);
}

TEST_F(DialogsTest, CommandKeysCopyCutAndPasteWithoutReporting)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("hello")}, {editText, {40, 10, 56, 100}, text("")}});
    SelIText(d, 1, 0, 2);
    // Capital and small letters work alike. The copy takes "he", then the cut takes it again and
    // leaves "llo".
    key('C', cmdKey);
    key('x', cmdKey);
    EXPECT_EQ(run(), -99);
    EXPECT_EQ(bytesText(d->items[0].handle.textHandle()), "llo");
    SelIText(d, 2, 0, 0);
    key('v', cmdKey);
    // Each paste leaves the caret after the new text, so two of them give "hehe".
    key('v', cmdKey);
    // Command keys without a meaning here are neither typed nor reported.
    key('a', cmdKey);
    key('.', cmdKey);
    EXPECT_EQ(run(), -99);
    EXPECT_EQ(bytesText(d->items[1].handle.textHandle()), "hehe");

    ASSERT_TRUE(dialogWith({{statText, {10, 10, 26, 100}, text("s")}}));
    key('v', cmdKey);
    key('q');
    EXPECT_EQ(run(), -99) << "no focused field: nothing happens";
}

TEST_F(DialogsTest, ClickOnAFieldMovesTheFocusAndReportsAfterRelease)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("abc")}, {editText, {40, 10, 56, 100}, text("defg")}});
    // h 13 is 3 pixels into the field. With an advance of 5 that is past the middle of the first
    // character, so the caret goes to offset 1.
    click(13, 45);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(d->editField, 1);
    EXPECT_EQ(d->textH->selStart, 1) << "the caret lands at the click";
    EXPECT_EQ(d->textH->selEnd, 1);
    std::lock_guard<std::mutex> held(Input::shared().lock);
    EXPECT_TRUE(Input::shared().queue.empty());
}

TEST_F(DialogsTest, UpdatesOfOtherWindowsAreEmptiedUnseenAndTheDialogsAreDrawn)
{
    WindowPtr other = NewWindow(nullptr, Rect{220, 10, 300, 100}, Bytes{0}, true, documentProc, nullptr, false, 0);
    DialogPtr d = dialogWith({{statText, {10, 10, 20, 100}, text("abc")}});
    // InvalRect works on the current port, so each window is made current before its area is
    // marked.
    SetPort(other);
    InvalRect(Rect{0, 0, 10, 10});
    SetPort(d);
    InvalRect(Rect{0, 0, 40, 200});
    // Neither window's port is current when the loop starts, so it must choose the right one
    // itself before drawing.
    thePort = testPort(Rect{0, 0, 8, 8});
    std::vector<EventRecord> seen;
    EXPECT_EQ(run(&seen), -99);
    EXPECT_TRUE(other->updateRgn().isEmpty());
    EXPECT_TRUE(d->updateRgn().isEmpty());
    // The filter never sees the other window's update, although its region is empty afterwards:
    // the loop answers that one by itself.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](const EventRecord& e) { return e.what == updateEvt && e.window() == other; }), 0);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](const EventRecord& e) { return e.what == updateEvt && e.window() == WindowPtr(d); }), 1);
    EXPECT_EQ(row(kTop + 13, kLeft + 10, kLeft + 25), "####.####.####.");
    EXPECT_EQ(blackIn(Rect{220, 10, 300, 100}), 0) << "the other window is not drawn";
}

TEST_F(DialogsTest, TheCaretBlinksEvery32Ticks)
{
    DialogPtr d = dialogWith({{editText, {10, 10, 26, 100}, text("")}});
    DrawDialog(d);
    ASSERT_TRUE(d->textH->caretShown);
    std::vector<std::pair<Int, bool>> toggles;
    bool last = true;
    Int hit = 0;
    const Int start = TickCount();
    ModalDialog(
        [&](const DialogPtr&, EventRecord&, Int& item) {
            // Only changes are kept. The assignment inside the pair records the new state and
            // remembers it for the next comparison.
            if (d->textH->caretShown != last) toggles.push_back({TickCount() - start, last = d->textH->caretShown});
            // The dialog has a single item; the number set by a filter that returns true is passed
            // on as it is.
            item = 5;
            return TickCount() - start > 70;
        },
        hit);
    EXPECT_EQ(hit, 5);
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_FALSE(toggles[0].second);
    EXPECT_TRUE(toggles[1].second);
    // The gap between the two changes is measured, because the first depends on when the caret was
    // last drawn. One tick either way is allowed.
    EXPECT_NEAR(toggles[1].first - toggles[0].first, 32, 1);
}

TEST_F(DialogsTest, IsDialogEventLooksAtTheNamedWindowThenTheFront)
{
    EventRecord e;
    EXPECT_FALSE(IsDialogEvent(e));
    DialogPtr d = dialogWith({{statText, {0, 0, 10, 10}, text("a")}}, false);
    WindowPtr w = NewWindow(nullptr, Rect{200, 10, 300, 100}, Bytes{0}, true, documentProc, nullptr, false, 0);
    // An event that names no window is judged by the front window, and that is the ordinary one.
    EXPECT_FALSE(IsDialogEvent(e));
    e.setWindow(d);
    EXPECT_TRUE(IsDialogEvent(e)) << "named, even when hidden";
    e.setWindow(w);
    EXPECT_FALSE(IsDialogEvent(e));
    ShowWindow(d);
    SelectWindow(d);
    // The event still names the ordinary window, so the answer comes from the dialog now being in
    // front.
    EXPECT_TRUE(IsDialogEvent(e));
}

TEST_F(DialogsTest, DialogSelectHandlesOneEventWithoutAFilter)
{
    DialogPtr d = dialogWith({{userItem, {10, 10, 50, 50}, {}}});
    // Point takes the vertical value first. This one is local (20, 20), inside the user item, and
    // is handed over directly without the queue.
    EventRecord e{mouseDown, 0, TickCount(), Point{kTop + 20, kLeft + 20}, 0};
    DialogPtr which;
    Int hit = 0;
    EXPECT_TRUE(DialogSelect(e, which, hit));
    EXPECT_EQ(which, d);
    EXPECT_EQ(hit, 1);
    // A click on empty space is not a hit: the call answers false and sets the item back to 0.
    e.where = Point{kTop + 100, kLeft + 100};
    EXPECT_FALSE(DialogSelect(e, which, hit));
    EXPECT_EQ(hit, 0);
}

// ---------------------------------------------------------------------------------------------------
// Alerts

TEST_F(DialogsTest, AlertStagesChooseTheDefaultAndTheBeep)
{
    const Rect alertBounds{80, 120, 180, 420};
    Bytes ten = alrt(alertBounds, 128, std::nullopt);
    Bytes eleven = ten;
    // Eleven bytes hold only half of the stages word. Case 4 expects the same as the ten-byte
    // image: item 1 and no beep.
    eleven.push_back(8);
    open({{"ALRT", 1, alrt(alertBounds, 128, 8)},
          {"ALRT", 2, alrt(alertBounds, 128, 1)},
          {"ALRT", 3, ten},
          {"ALRT", 4, eleven},
          {"ALRT", 5, Bytes(9, 0)},
          {"DITL", 128, ditl({{ctrlItem + btnCtrl, {60, 200, 80, 260}, text("OK")}, {ctrlItem + btnCtrl, {60, 100, 80, 160}, text("No")}})}});
    int beeps = 0;
    Dialogs::setBeep([&] { ++beeps; });
    struct Case {
        Int id;
        Int defItem;
        int beeps;
    };
    // A stages word of 8 makes item 2 the default and stays silent; 1 keeps item 1 and beeps once.
    for (const Case& c : {Case{1, 2, 0}, Case{2, 1, 1}, Case{3, 1, 0}, Case{4, 1, 0}}) {
        SCOPED_TRACE(c.id);
        beeps = 0;
        GrafPtr before = thePort;
        DialogPtr shown;
        Int defItem = 0;
        // Return is queued before the alert opens and presses whichever button is the default, so
        // the hit has to equal the default item.
        key(13);
        Int hit = Alert(c.id, [&](const DialogPtr& dlg, EventRecord&, Int&) {
            shown = dlg;
            defItem = dlg->aDefItem;
            // The filter only looks on. Keeping the dialog in shown lets its record be examined
            // after the alert has closed it.
            return false;
        });
        EXPECT_EQ(hit, c.defItem);
        EXPECT_EQ(defItem, c.defItem);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(thePort, before);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->procID(), dBoxProc);
        EXPECT_TRUE(WindowManager::shared().windows.empty()) << "the alert is gone";
        EXPECT_TRUE(ControlManager::shared().list(shown).empty());
    }
    EXPECT_EQ(Alert(5, nullptr), -1) << "too short to hold its 'DITL' id";
    EXPECT_EQ(StopAlert(99, nullptr), -1);
    EXPECT_TRUE(WindowManager::shared().windows.empty());
}

TEST_F(DialogsTest, AlertsDrawTheirIconAndOutlineTheDefaultButton)
{
    const Rect alertBounds{80, 120, 180, 420};
    // Only icons 0 and 2 are supplied. NoteAlert finds none for itself and still runs, just
    // without a picture.
    open({{"ALRT", 1, alrt(alertBounds, 128, 0)},
          {"ICON", 0, halfIcon()},
          {"ICON", 2, halfIcon()},
          {"DITL", 128, ditl({{ctrlItem + btnCtrl, {60, 200, 80, 260}, text("OK")}})}});
    struct Case {
        const char* name;
        Int (*call)(Int, const ModalFilterProc&);
        bool icon;
    };
    const Case cases[] = {{"Alert", Alert, false}, {"StopAlert", StopAlert, true}, {"NoteAlert", NoteAlert, false},
                          {"CautionAlert", CautionAlert, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearScreen();
        std::string iconRow, outlineRow;
        Int hit = c.call(1, [&](const DialogPtr&, EventRecord&, Int& item) {
            // The pixels are read inside the filter because the alert is gone once the call
            // returns; it is already drawn at the first filter call. The row starts two pixels
            // before the icon, so black begins at h 140.
            iconRow = row(80 + 20, 120 + 18, 120 + 40);
            // The outline: 3 pixels thick, 4 pixels outside the button's top edge, in its straight middle.
            outlineRow.clear();
            // The button's top edge is at v 140. The loop reads 134 to 139: the outline fills 136
            // to 138, and 139 stays white between it and the button.
            for (Int v = 80 + 60 - 6; v < 80 + 60; ++v) outlineRow += pixel(120 + 230, v) ? '#' : '.';
            item = 7;
            return true;
        });
        EXPECT_EQ(hit, 7);
        EXPECT_EQ(iconRow, c.icon ? "..################...." : "......................");
        EXPECT_EQ(outlineRow, "..###.");
    }
}

TEST_F(DialogsTest, AWindowBehindAModalDialogIsDrawnWholeOnceTheDialogGoes)
{
    // The game window opens and, before it has drawn, a menu command puts a dialog in front of it.
    const Rect screen{20, 0, 342, 512};
    WindowPtr game = NewWindow(nullptr, screen, Bytes{0}, true, plainDBoxProc, nullptr, false, 0);
    // The dialog is opened without dialogWith, whose closing updateAll would answer the game
    // window's pending update and remove the situation being tested.
    open({{"DLOG", 128, dlog(kBounds, dBoxProc, true, 0, 128, "")}, {"DITL", 128, ditl({{statText, {0, 0, 10, 10}, text("a")}})}});
    DialogPtr d = GetNewDialog(128, nullptr, nullptr);
    ASSERT_TRUE(d);
    std::vector<EventRecord> seen;
    EXPECT_EQ(run(&seen), -99);
    // The dialog's loop is handed the game window's update once, not at every fetch...
    const auto gameUpdates = std::count_if(seen.begin(), seen.end(), [&](const EventRecord& e) { return e.what == updateEvt; });
    EXPECT_LE(gameUpdates, 1);
    // The region is emptied although nothing was drawn, so the undrawn content has to be
    // remembered elsewhere until the dialog closes.
    EXPECT_TRUE(game->updateRgn().isEmpty());
    // ...and the whole window, not only the dialog's place, is to be drawn when the dialog goes.
    DisposDialog(d);
    EXPECT_EQ(game->updateRgn(), Region(screen));
}
