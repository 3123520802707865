// The view tree: panel opening and its phases, layers, replacement and covering, event routing, key
// bindings, items from 'DITL' resources, and the view timers counted in passes in which the tick moved.
#include "CoreFixture.h"

#include "Game/IconButton.h"

#include "MacToolbox/Misc.h"

#include <map>

using namespace core_test;

namespace {

// What the panel procedures and the recording items saw.
struct Seen {
    std::string who;
    Int what;
    Int param;
    bool dataEmpty;
};
std::vector<Seen> sSeen;
// Procedures are told apart by address, so each panel in a test needs a function of its own to get
// a name.
std::map<ViewProc, std::string> sNames;

std::vector<Seen> seenBy(const std::string& who)
{
    std::vector<Seen> out;
    for (const Seen& s : sSeen)
        if (s.who == who) out.push_back(s);
    return out;
}

std::vector<Int> whats(const std::string& who)
{
    std::vector<Int> out;
    for (const Seen& s : seenBy(who)) out.push_back(s.what);
    return out;
}

constexpr Int kItems = 500;      // the test panel's items
constexpr Int kUserItem = 5;

// An item that records its messages under the name in its param and takes every key.
Int Recorder(View view, Msg& msg)
{
    // The first open carries the param given to InstallUserItem. It is kept in the view's data
    // because later messages use param for other things, and the check stops the second open from
    // overwriting it.
    if (msg.what == kMsgOpen && !view->data.has_value()) view->data = Int{msg.param};
    const Int* tag = std::any_cast<Int>(&view->data);
    sSeen.push_back({"item" + std::to_string(tag ? *tag : 0), msg.what, msg.param, false});
    if (msg.what == kMsgKey) return 1;
    return 1;
}

// A panel of the layer in the rectangle; the items of 'DITL' 500 with a recording user item 5 when Ditl is
// non-zero. N tells panels of the same layout apart.
template <Int Layer, Int RectIndex, Int Ditl, int N = 0> Int TestPanel(View view, Msg& msg)
{
    // Each set of template arguments is a separate function, so its own address finds its name. A
    // procedure missing from the map is recorded under an empty name.
    const ViewProc self = TestPanel<Layer, RectIndex, Ditl, N>;
    sSeen.push_back({sNames[self], msg.what, msg.param, !view->data.has_value()});
    if (msg.what == kMsgOpen) {
        // The items are loaded only by the second open, so item 5 doesn't exist to be installed
        // before then.
        if (view->data.has_value() && Ditl != 0) InstallUserItem(view, kUserItem, Recorder, N);
        return PanelLayout(Layer, RectIndex, Ditl);
    }
    return 1;
}

// The layer decides what happens on overlap: a newcomer replaces a panel of its own layer and
// covers one of a lower layer. kContinue shares layer, rectangle and items with kTravel, so its
// buttons lie exactly where the old ones were.
const ViewProc kTravel = TestPanel<1, 3, kItems>;       // rectangle 3
const ViewProc kMessage = TestPanel<1, 10, kItems, 1>;  // rectangle 10, over rectangle 3
const ViewProc kNotice = TestPanel<2, 10, 0>;
const ViewProc kNotice2 = TestPanel<3, 3, 0, 1>;
const ViewProc kScene = TestPanel<3, 13, 0>;
const ViewProc kLog = TestPanel<0, 6, 0>;
const ViewProc kContinue = TestPanel<1, 3, kItems, 2>; // takes the travel panel's place

class PanelsTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        sSeen.clear();
        sNames = {{kTravel, "travel"}, {kMessage, "message"}, {kNotice, "notice"},
                  {kNotice2, "notice2"}, {kScene, "scene"}, {kLog, "log"}, {kContinue, "continue"}};
        // Item 3 has bit 7 set in its type, which makes it a button that doesn't react. Item 5 is
        // the user item that the panel procedure replaces with the recorder.
        openTestResources({{"DITL", kItems, ditl({
                                                {4, {10, 10, 30, 70}, text("One")},
                                                {8, {40, 10, 60, 200}, text("Text ^0")},
                                                {4 | 0x80, {70, 10, 90, 70}, text("Dim")},
                                                {4, {70, 100, 90, 160}, text("Two")},
                                                {0, {95, 10, 115, 200}, {}},
                                                {5, {40, 210, 60, 260}, text("Box")},
                                            })}});
        openWindow();
        sSeen.clear();
    }

    // One event pass without an event: the waiting panels open, nothing is drawn yet.
    static void openPass()
    {
        EventRecord none;
        RootEvent(none);
    }
    static void open(std::initializer_list<ViewProc> procs)
    {
        for (ViewProc p : procs) OpenPanel(p);
        openPass();
    }
};

TEST_F(PanelsTest, APanelOpensOnceAtTheNextPassInTwoPhases)
{
    OpenPanel(kTravel);
    // The second request for a panel that is already waiting is ignored, which the two recorded
    // opens show: they are the two phases of one opening.
    OpenPanel(kTravel);
    EXPECT_FALSE(FindPanel(kTravel));
    openPass();
    const View panel = FindPanel(kTravel);
    ASSERT_TRUE(panel);
    const std::vector<Seen> opens = seenBy("travel");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_TRUE(opens[0].dataEmpty);
    EXPECT_FALSE(opens[1].dataEmpty);
    EXPECT_EQ(std::any_cast<Int>(panel->data), -1);
    EXPECT_EQ(panel->r, gPanelRects[3]);
    // The layer is in the high byte and the rectangle number in the low byte.
    EXPECT_EQ(panel->type, 0x103);
    // Six items, numbered from the first loaded, their rectangles relative to the panel.
    EXPECT_TRUE(GetItem(panel, 6));
    EXPECT_FALSE(GetItem(panel, 7));
    EXPECT_EQ(GetItem(panel, 0), panel);
    // The resource gives {10, 10, 30, 70}, and the panel's corner at 89, 64 is added to it. The
    // frame point tested below, 87, 62, therefore lies two pixels outside that corner.
    EXPECT_EQ(GetItem(panel, 1)->r, (Rect{99, 74, 119, 134}));
    EXPECT_EQ(GetItem(panel, 6)->type, 5);
    // The recording item was installed in the second phase and then got its second open.
    EXPECT_EQ(whats("item0"), (std::vector<Int>{kMsgOpen, kMsgOpen}));
    // A panel whose place was empty invalidates its frame too.
    EXPECT_TRUE(updatePending(Point{87, 62}));
}

TEST_F(PanelsTest, TheQueueHoldsTwentyFourPanelsInOrder)
{
    // Panels in the empty rectangle 0 overlap nothing, so all of them stay open.
    const std::vector<ViewProc> procs = [] {
        std::vector<ViewProc> v;
        // The fold instantiates 25 different procedures, with N from 10 to 34. One procedure
        // queued 25 times would count as a single panel.
        [&]<std::size_t... I>(std::index_sequence<I...>) { (v.push_back(TestPanel<0, 0, 0, static_cast<int>(I) + 10>), ...); }
        (std::make_index_sequence<25>{});
        return v;
    }();
    for (ViewProc p : procs) OpenPanel(p);
    EXPECT_EQ(PendingPanelCount(), 24);
    openPass();
    for (std::size_t i = 0; i < procs.size(); ++i) {
        SCOPED_TRACE(i);
        // Panel n is the n-th opened, counted from the tail of the root's children.
        EXPECT_EQ(GetItem(gRootView, static_cast<Int>(i) + 1), i < 24 ? FindPanel(procs[i]) : nullptr);
    }
    EXPECT_FALSE(FindPanel(procs[24]));
}

TEST_F(PanelsTest, ANoticeCoversTheLowerPanelUntilItCloses)
{
    open({kTravel});
    const View travel = FindPanel(kTravel);
    validateAll();
    sSeen.clear();
    open({kNotice, kNotice2});
    // disabled is a count, one for each covering panel. The items hear of it only when the count
    // leaves 0 or returns to it, so their own count stays at 1 while the panel's is 2.
    EXPECT_EQ(travel->disabled, 2);
    // Message 9 reached the covered panel's items once, and the panel stays undrawn.
    EXPECT_EQ(whats("item0"), (std::vector<Int>{kMsgDisable}));
    EXPECT_EQ(GetItem(travel, 1)->disabled, 1);
    sSeen.clear();
    Msg update{kMsgUpdate, 1 << 16, 0, {}};
    SendMsg(gRootView, update);
    EXPECT_TRUE(whats("item0").empty());

    ClosePanel(kNotice);
    EXPECT_EQ(travel->disabled, 1);
    EXPECT_TRUE(whats("item0").empty());
    // Clears what the first close invalidated, so the update region below comes from the second
    // close alone.
    validateAll();
    ClosePanel(kNotice2);
    EXPECT_EQ(travel->disabled, 0);
    EXPECT_EQ(whats("item0"), (std::vector<Int>{kMsgEnable}));
    EXPECT_EQ(GetItem(travel, 1)->disabled, 0);
    // Uncovered by a panel of the same place: its area is redrawn, not its frame.
    EXPECT_TRUE(updatePending(Point{100, 100}));
    EXPECT_FALSE(updatePending(Point{87, 62}));
}

TEST_F(PanelsTest, ClosingANoticeOfAnotherPlaceRedrawsTheUncoveredFrame)
{
    open({kTravel, kNotice});
    validateAll();
    // kNotice lies in rectangle 10 and the travel panel in 3, so the frames don't coincide and the
    // uncovered one has to be drawn again. In the test above the last cover had the same
    // rectangle, and the frame could stay.
    ClosePanel(kNotice);
    EXPECT_TRUE(updatePending(Point{87, 62}));
}

TEST_F(PanelsTest, APanelReplacesTheOverlappingPanelOfItsLayerBeforeItsItemsLoad)
{
    open({kTravel, kLog});
    sSeen.clear();
    // Rectangle 10 overlaps rectangle 3 in layer 1, so the travel panel goes. The log panel is in
    // layer 0 and stays.
    open({kMessage});
    EXPECT_FALSE(FindPanel(kTravel));
    EXPECT_TRUE(FindPanel(kLog));
    std::vector<std::string> order;
    for (const Seen& s : sSeen) order.push_back(s.who + ":" + std::to_string(s.what));
    // The old panel closes between the new one's two phases; its items close with it.
    EXPECT_EQ(order, (std::vector<std::string>{"message:1", "travel:5", "item0:5", "message:1", "item1:1", "item1:1"}));
}

TEST_F(PanelsTest, APanelOpenedUnderASceneStaysCoveredAndUndrawnUntilTheSceneCloses)
{
    // Both open in the same pass. The travel panel arrives in layer 1 under a scene in layer 3, so
    // it starts with a count of 1 without ever having been drawn.
    open({kScene, kTravel});
    const View travel = FindPanel(kTravel);
    ASSERT_TRUE(travel);
    EXPECT_EQ(travel->disabled, 1);
    sSeen.clear();
    Msg update{kMsgUpdate, 1 << 16, 0, {}};
    SendMsg(gRootView, update);
    EXPECT_TRUE(whats("item0").empty());
    ClosePanel(kScene);
    EXPECT_EQ(travel->disabled, 0);
    SendMsg(gRootView, update);
    EXPECT_EQ(whats("item0"), (std::vector<Int>{kMsgEnable, kMsgUpdate}));
}

TEST_F(PanelsTest, AClickReachesThePanelProcedureWithTheItemAndItsAnswer)
{
    open({kTravel});
    const Rect two = GetItem(FindPanel(kTravel), 4)->r;
    sSeen.clear();
    click(two.left + 5, two.top + 5);
    const std::vector<Seen> hits = seenBy("travel");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].what, kMsgClick);
    // The control's part code is in the high half and the item number in the low half.
    EXPECT_EQ(hits[0].param, (inButton << 16) | 4);
}

TEST_F(PanelsTest, ClicksThatHitNothingReportNothing)
{
    open({kTravel});
    const View travel = FindPanel(kTravel);
    struct Case {
        const char* name;
        Rect item;
        Int releaseDh;
    };
    // The release is moved 300 to the right where the case is about letting go outside. The static
    // text and the button are pressed inside first, so what is checked is the tracking and not the
    // hit.
    const std::vector<Case> cases = {
        {"a button whose type has bit 7", GetItem(travel, 3)->r, 0},
        {"a static text released outside", GetItem(travel, 2)->r, 300},
        {"a button released outside", GetItem(travel, 1)->r, 300},
        {"outside every panel", Rect{2, 2, 4, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sSeen.clear();
        click(c.item.left + 3, c.item.top + 3, c.item.left + 3 + c.releaseDh, c.item.top + 3);
        EXPECT_TRUE(seenBy("travel").empty());
    }
    // A disabled panel is not hit at all.
    DisableView(travel);
    sSeen.clear();
    click(GetItem(travel, 4)->r.left + 3, GetItem(travel, 4)->r.top + 3);
    EXPECT_TRUE(seenBy("travel").empty());
}

TEST_F(PanelsTest, APressGoesToNothingWhenWhatItFellOnGaveWayBeforeItWasHandled)
{
    struct Case {
        const char* name;
        // Between the travel panel's drawing and the press: the continue panel queued to open, or opened.
        bool openedBeforePress;
    };
    for (const Case& c : {Case{"pressed as a timer queued the newcomer", false}, Case{"pressed before the newcomer was drawn", true}}) {
        SCOPED_TRACE(c.name);
        open({kTravel});
        // Taken while the travel panel is still there. The newcomer has a button at the same
        // place, so a press that was passed on would press it.
        const Rect two = GetItem(FindPanel(kTravel), 4)->r;
        pump();
        OpenPanel(kContinue);
        // Opens the newcomer without drawing it, so the screen still shows the old panel when the
        // press comes.
        if (c.openedBeforePress) openPass();
        sSeen.clear();
        // The mouse is set in screen coordinates, which lie 20 below the window's: 25 here is 5
        // inside the button plus 20. Press and release are both waiting before the next pass
        // handles them.
        Input::shared().setMouse(two.left + 5, two.top + 25, true);
        Input::shared().setMouse(two.left + 5, two.top + 25, false);
        pump();
        ASSERT_TRUE(FindPanel(kContinue));
        EXPECT_TRUE(seenBy("continue").empty() || seenBy("continue").back().what != kMsgClick);
        for (const Seen& seen : sSeen) EXPECT_NE(seen.what, kMsgClick) << seen.who;
        // Pressed once it is on the screen, the newcomer's button acts.
        click(two.left + 5, two.top + 5);
        ASSERT_FALSE(seenBy("continue").empty());
        EXPECT_EQ(seenBy("continue").back().what, kMsgClick);
        EXPECT_EQ(seenBy("continue").back().param, (inButton << 16) | 4);
        ClosePanel(kContinue);
    }
    // A press made by the keys is no mouse press: it acts on what is there.
    open({kTravel});
    sSeen.clear();
    PressButton(FindPanel(kTravel), 1);
    ASSERT_FALSE(seenBy("travel").empty());
    EXPECT_EQ(seenBy("travel").back().what, kMsgClick);
}

TEST_F(PanelsTest, KeysAnswerWithTheItemAndPanelNumbersAndRepeatsOfReturnAreNotOffered)
{
    open({kLog, kTravel});
    // The recording item (5) of panel 2 takes the key.
    EXPECT_EQ(SendMsg(gRootView, kMsgKey, 'a'), (5 << 16) | 2);
    struct Case {
        Int what;
        Int message;
        Int modifiers;
        bool offered;
    };
    // A held Return (13) or Enter (3), or a held Command key combination, is dropped before any
    // view sees it, so that one long press doesn't act again and again. First presses are offered,
    // with Command too.
    const std::vector<Case> cases = {
        {keyDown, 13, 0, true},   {autoKey, 13, 0, false},      {autoKey, 3, 0, false},
        {autoKey, 'a', 0, true},  {autoKey, 'q', cmdKey, false}, {keyDown, 'q', cmdKey | shiftKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.what) + " " + std::to_string(c.message));
        sSeen.clear();
        EventRecord e{c.what, c.message, 0, {}, c.modifiers};
        EXPECT_EQ(RootEvent(e), c.offered);
        EXPECT_EQ(whats("item0").size(), c.offered ? 1u : 0u);
    }
}

TEST_F(PanelsTest, PressButtonCountsPushButtonsFromTheLastLoaded)
{
    open({kTravel});
    const View travel = FindPanel(kTravel);
    // The real mouse is far away and up: the press lands all the same.
    Input::shared().setMouse(500, 300, false);
    pump();
    // Items 1, 3 and 4 look like push buttons, but item 3 has bit 7 set and isn't counted. Button
    // 2 is therefore item 1.
    for (const auto& [n, item] : std::vector<std::pair<Int, Int>>{{1, 4}, {2, 1}}) {
        SCOPED_TRACE(n);
        sSeen.clear();
        PressButton(travel, n);
        const std::vector<Seen> hits = seenBy("travel");
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].param, (inButton << 16) | item);
    }
    DisableView(travel);
    sSeen.clear();
    PressButton(travel, 1);
    EXPECT_TRUE(seenBy("travel").empty());
}

TEST_F(PanelsTest, TheOutlineFramesTheKeyPanelsButton)
{
    open({kTravel});
    gKeyPanel = FindPanel(kTravel);
    gOutlineItem = 2;  // item 1, the second push button from the last loaded
    const Rect one = GetItem(gKeyPanel, 1)->r;
    SetPort(gWindow);
    DrawOutline();
    const BitMap& screen = Screen::shared().bits();
    // Three pixels thick, four outside the button, on its middle row.
    const Int v = (one.top + one.bottom) / 2 + 20;
    std::string row;
    for (Int h = one.left - 6; h < one.left; ++h) row += screen.get(h, v) ? '#' : '.';
    // The six pixels run from left - 6 to left - 1: the frame covers left - 4 to left - 2 and
    // leaves one white pixel next to the button.
    EXPECT_EQ(row, "..###.");
}

TEST_F(PanelsTest, APanelDrawsItsGrayAndBlackFrame)
{
    open({kTravel});
    pump();
    const BitMap& screen = Screen::shared().bits();
    const Rect r = gPanelRects[3];
    std::string gray, black;
    for (Int h = r.left; h < r.left + 8; ++h) {
        gray += screen.get(h, r.top - 2 + 20) ? '#' : '.';
        black += screen.get(h, r.top - 1 + 20) ? '#' : '.';
    }
    // Whether the gray pattern starts with a black or a white pixel depends on where the frame
    // lies on the screen, so either phase is accepted.
    EXPECT_TRUE(gray == "#.#.#.#." || gray == ".#.#.#.#") << gray;
    EXPECT_EQ(black, "########");
}

TEST_F(PanelsTest, ClosingTheRootClosesEveryPanelAndTheWindow)
{
    open({kTravel, kLog});
    sSeen.clear();
    // Closing must leave no timers, edit record, frame images or window behind, since these are
    // globals that the next opening would find.
    RootClose(gWindow);
    EXPECT_EQ(whats("travel"), (std::vector<Int>{kMsgClose}));
    EXPECT_EQ(whats("log"), (std::vector<Int>{kMsgClose}));
    EXPECT_EQ(TimerCount(), 0);
    EXPECT_FALSE(gTE);
    EXPECT_FALSE(gRootView);
    EXPECT_TRUE(gBorderImages->frames.empty());
    EXPECT_FALSE(FrontWindow());
}

// ---- Items ---------------------------------------------------------------------------------------------

TEST_F(PanelsTest, ItemsLoadFromTheDitlAsTheResourceSays)
{
    struct Case {
        const char* name;
        Bytes resource;
        Int answer;
        Int items;
    };
    // The last argument makes the resource's count promise more items than its data holds.
    Bytes truncated = ditl({{4, {0, 0, 10, 10}, text("OK")}}, 3);
    // The count word is the number of items less one, so 0 means one item. On a failure LoadItems
    // answers -1 but keeps the items it read before the bad one, and it doesn't go on to the items
    // after it.
    const std::vector<Case> cases = {
        {"a count word of 0", ditl({{0, {1, 2, 3, 4}, {}}}), 0, 1},
        {"an odd text and its pad byte", ditl({{8, {0, 0, 10, 10}, text("odd")}, {0, {5, 6, 7, 8}, {}}}), 0, 2},
        {"an unknown kind keeps the items before it", ditl({{8, {0, 0, 10, 10}, text("a")}, {9, {0, 0, 1, 1}, {}},
                                                         {0, {0, 0, 1, 1}, {}}}), -1, 1},
        {"items past the end of the resource", truncated, -1, 1},
    };
    // Each case has its own resource number, because the resources opened earlier stay reachable;
    // 601 is loaded again below.
    Int id = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openTestResources({{"DITL", id, c.resource}});
        const View panel = AddChild(gRootView);
        panel->r = gPanelRects[10];
        EXPECT_EQ(LoadItems(panel, id), c.answer);
        EXPECT_TRUE(GetItem(panel, c.items));
        EXPECT_FALSE(GetItem(panel, c.items + 1));
        DisposeView(panel);
        ++id;
    }
    const View panel = AddChild(gRootView);
    // -192 is the Resource Manager's "resource not found" code, and no item is added.
    EXPECT_EQ(LoadItems(panel, 999), -192);
    // The second item after an odd text lies where it says, moved by the panel.
    panel->r = gPanelRects[13];
    LoadItems(panel, 601);
    // The resource has {5, 6, 7, 8} and the panel's corner is at 9, 9. A reader that skipped the
    // pad byte after "odd" would take the rectangle from the wrong bytes.
    EXPECT_EQ(GetItem(panel, 2)->r, (Rect{14, 15, 16, 17}));
}

TEST_F(PanelsTest, TextsTakeTheParamTextsCurrentWhenTheyAreSet)
{
    ParamText(pstr("first"));
    open({kTravel});
    const View travel = FindPanel(kTravel);
    Bytes got;
    GetItemText(travel, 2, got);
    EXPECT_EQ(str(got), "Text first");
    ParamText(pstr("second"));
    const Bytes again = text("Now ^0");
    SetItemText(travel, 2, again, static_cast<Int>(again.size()));
    GetItemText(travel, 2, got);
    EXPECT_EQ(str(got), "Now second");
    // Only the first length bytes are taken; other kinds are left alone.
    SetItemText(travel, 2, again, 3);
    GetItemText(travel, 2, got);
    EXPECT_EQ(str(got), "Now");
    // A button is not a text item, so the call must leave the caller's buffer as it was.
    got = pstr("kept");
    GetItemText(travel, 1, got);
    EXPECT_EQ(str(got), "kept");
    const Bytes longText(300, 'x');
    SetItemText(travel, 2, longText, 300);
    GetItemText(travel, 2, got);
    // A Pascal string holds its length in one byte, so 300 characters are cut to 255, plus that
    // byte.
    EXPECT_EQ(got.size(), 256u);
    EXPECT_EQ(got[0], 255);
}

TEST_F(PanelsTest, EditTextsAreNotExpanded)
{
    openTestResources({{"DITL", 700, ditl({{16, {10, 10, 30, 100}, text("^0")}})}});
    ParamText(pstr("x"));
    const View panel = AddChild(gRootView);
    LoadItems(panel, 700);
    Bytes got;
    GetItemText(panel, 1, got);
    // What the user may edit is kept literally, while the same "^0" in a static text would have
    // become "x".
    EXPECT_EQ(str(got), "^0");
    SetItemText(panel, 1, text("^0 y"), 4);
    GetItemText(panel, 1, got);
    EXPECT_EQ(str(got), "^0 y");
}

TEST_F(PanelsTest, ACheckBoxTogglesOnEachCompletedClick)
{
    open({kTravel});
    const View box = GetItem(FindPanel(kTravel), 6);
    const ControlHandle control = std::any_cast<ControlHandle>(box->data);
    const Point p{box->r.top + 5, box->r.left + 5};
    click(p.h, p.v);
    EXPECT_EQ(control->contrlValue, 1);
    // Released 300 to the right of the box, so the click isn't completed and the value stays 1.
    click(p.h, p.v, p.h + 300, p.v);
    EXPECT_EQ(control->contrlValue, 1);
    click(p.h, p.v);
    EXPECT_EQ(control->contrlValue, 0);
}

constexpr Int kRadios = 701;

Int RadioPanel(View view, Msg& msg)
{
    sSeen.push_back({"radio", msg.what, msg.param, !view->data.has_value()});
    // The param is the number of a second item list, which the group loads as its own children.
    if (msg.what == kMsgOpen && view->data.has_value()) InstallUserItem(view, 1, RadioGroup, kRadios);
    return PanelLayout(1, 10, kItems + 1);
}

TEST_F(PanelsTest, ARadioGroupKeepsOneButtonOnAndReportsIt)
{
    openTestResources({{"DITL", kItems + 1, ditl({{0, {10, 10, 100, 200}, {}}})},
                       {"DITL", kRadios, ditl({{6, {0, 0, 20, 100}, text("A")},
                                               {6, {20, 0, 40, 100}, text("B")},
                                               {6, {40, 0, 60, 100}, text("C")}})}});
    open({RadioPanel});
    const View group = GetItem(FindPanel(RadioPanel), 1);
    auto values = [&] {
        std::string s;
        for (Int k = 1; k <= 3; ++k) s += std::to_string(std::any_cast<ControlHandle>(GetItem(group, k)->data)->contrlValue);
        return s;
    };
    EXPECT_EQ(values(), "100");
    const Rect c = GetItem(group, 3)->r;
    // The offsets add up through both levels: the panel's corner 9, 64 and the group's 10, 10 give
    // 19, 74, and button 3 starts 40 below that.
    EXPECT_EQ(c, (Rect{19 + 40, 74, 19 + 60, 174}));
    sSeen.clear();
    click(c.left + 5, c.top + 5);
    EXPECT_EQ(values(), "001");
    const std::vector<Seen> hits = seenBy("radio");
    ASSERT_EQ(hits.size(), 1u);
    // The group's answer, button 3, is in the high half, and the group's own item number in the
    // panel, 1, in the low half.
    EXPECT_EQ(hits[0].param, (3 << 16) | 1);
}

TEST_F(PanelsTest, AnItemWithoutItsResourceDrawsNothingAndStillAnswersClicks)
{
    // Kinds 32 and 64 are an icon and a picture; both name resource 0x7F00, which is not in the
    // list opened here.
    openTestResources({{"DITL", 702, ditl({{32, {10, 10, 42, 42}, {0x7F, 0x00}}, {64, {50, 10, 80, 80}, {0x7F, 0x00}}})}});
    const View panel = AddChild(gRootView);
    LoadItems(panel, 702);
    for (Int n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(GetItem(panel, n)->data.has_value());
        EXPECT_EQ(SendMsg(GetItem(panel, n), kMsgUpdate), 1);
    }
    // The button is up and the pointer over the icon, 20 lower on the screen than in the window,
    // so tracking ends at once inside the item.
    Input::shared().setMouse(20, 40, false);
    EXPECT_EQ(SendMsg(GetItem(panel, 1), kMsgClick, Point{20, 20}.toLong()), 1);
}

// ---- View timers ---------------------------------------------------------------------------------------

std::vector<int> sFired;

// N makes each instance a separate procedure, so sFired shows which timer ran and in which order.
template <int N> Int Ticking(View, Msg& msg)
{
    if (msg.what == kMsgTimer) sFired.push_back(N);
    return 1;
}

// The view belongs to no tree and has only a handler, which is enough for a timer.
View timedView(ViewProc proc)
{
    View v = std::make_shared<ViewRec>();
    v->handler = proc;
    return v;
}

class TimersTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        TimersInit();
        sFired.clear();
    }
};

TEST_F(TimersTest, IntervalsCountRunsInWhichTheTickMoved)
{
    const View every = timedView(Ticking<0>);
    const View once = timedView(Ticking<1>);
    const View third = timedView(Ticking<3>);
    const View thirdToo = timedView(Ticking<4>);
    AddTimer(every, 0);
    AddTimer(once, 1);
    AddTimer(third, 3);
    AddTimer(thirdToo, 3);
    struct Step {
        Int ticks;  // the clock moves by this before the run
        std::vector<int> fired;
    };
    // Interval 0 fires on every run, even when the tick stands still. The others count runs in
    // which it moved, however far: the jump of 5 counts once. Interval 3 therefore fires on the
    // third and sixth such run, the fifth and eighth steps here.
    const std::vector<Step> steps = {
        {0, {0}},          {1, {0, 1}},       {0, {0}},    {5, {0, 1}},
        {1, {0, 1, 3, 4}}, {1, {0, 1}},       {1, {0, 1}}, {1, {0, 1, 3, 4}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        advance(steps[i].ticks);
        sFired.clear();
        TimersRun();
        EXPECT_EQ(sFired, steps[i].fired);
    }
}

TEST_F(TimersTest, SlotsAreFreedOneByRemoveAndAllByDispose)
{
    const View twice = timedView(Ticking<1>);
    // Adding the same view again takes a second slot, so a view can have several timers.
    // RemoveTimer frees one of them, and does nothing when there is none.
    AddTimer(twice, 0);
    AddTimer(twice, 0);
    EXPECT_EQ(TimerCount(), 2);
    RemoveTimer(twice);
    EXPECT_EQ(TimerCount(), 1);
    TimersRun();
    EXPECT_EQ(sFired, (std::vector<int>{1}));
    AddTimer(twice, 0);
    DisposeView(twice);
    EXPECT_EQ(TimerCount(), 0);
    RemoveTimer(twice);
    EXPECT_EQ(TimerCount(), 0);
    // Sixteen slots; a seventeenth timer is not installed.
    std::vector<View> views;
    for (int i = 0; i < 17; ++i) {
        views.push_back(timedView(Ticking<2>));
        AddTimer(views.back(), 0);
    }
    EXPECT_EQ(TimerCount(), 16);
    sFired.clear();
    TimersRun();
    EXPECT_EQ(sFired.size(), 16u);
}

Int SelfDisposing(View view, Msg& msg)
{
    if (msg.what == kMsgTimer) {
        sFired.push_back(9);
        DisposeView(view);
    }
    return 1;
}

TEST_F(TimersTest, AViewMayDisposeItselfFromItsTimer)
{
    // The views are temporaries, so the timer slots alone keep them alive until they fire.
    AddTimer(timedView(SelfDisposing), 0);
    AddTimer(timedView(Ticking<1>), 0);
    TimersRun();
    TimersRun();
    // The first view fires once and frees its slot in the middle of the run. The second is still
    // reached in that run, and fires again in the next.
    EXPECT_EQ(sFired, (std::vector<int>{9, 1, 1}));
    EXPECT_EQ(TimerCount(), 1);
}

TEST_F(TimersTest, NoTimerRunsWhileAnUpdateWaitsAndAnActivationRestartsTheCount)
{
    openWindow();
    const View once = timedView(Ticking<1>);
    AddTimer(once, 1);
    // InvalRect works on the current port, so the window must be set first.
    SetPort(gWindow);
    InvalRect(Rect{0, 0, 10, 10});
    advance(2);
    EventRecord none;
    RootEvent(none);
    EXPECT_TRUE(sFired.empty());
    pump();
    sFired.clear();
    // The tick has moved, so the timer would be due on an ordinary pass; the activation event is
    // what holds it back.
    advance(2);
    EventRecord activate{activateEvt, 0, 0, {}, activeFlag};
    activate.setWindow(gWindow);
    RootEvent(activate);
    EXPECT_TRUE(sFired.empty());
}

TEST_F(PanelsTest, AResourceControlOfTheIconButtonKindBecomesAnIconButton)
{
    // 'CNTL' images: visible, maximum 1, the procID at 16, an empty title.
    const auto cntl = [](Int procID) {
        Bytes b(23, 0);
        b[11] = 1;
        b[13] = 1;
        b[16] = static_cast<std::uint8_t>(procID >> 8);
        b[17] = static_cast<std::uint8_t>(procID & 0xFF);
        return b;
    };
    openTestResources({{"CNTL", 700, cntl(kIconButtonProcID)},
                       {"CNTL", 701, cntl(0)},
                       {"DITL", 702, ditl({{7, {0, 0, 40, 50}, hex("02BC")}, {7, {0, 60, 20, 120}, hex("02BD")}})}});
    const View panel = AddChild(gRootView);
    panel->handler = PanelHandler;
    SetPort(gWindow);
    ASSERT_EQ(LoadItems(panel, 702), 0);
    // The procID decides what the item becomes: only the first control gets the icon button's
    // handler, while the second keeps the ordinary one and holds a ControlHandle.
    EXPECT_EQ(GetItem(panel, 1)->handler, IconButtonHandler);
    EXPECT_TRUE(IconButtonOf(GetItem(panel, 1)));
    EXPECT_EQ(GetItem(panel, 2)->handler, ControlItem);
    EXPECT_TRUE(std::any_cast<ControlHandle>(&GetItem(panel, 2)->data));
}

} // namespace
