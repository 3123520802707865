/*
 * Exercises the control manager from creation through drawing to mouse tracking. Most tests
 * register a recording definition procedure and check which messages arrive; others compare the
 * port's pixels row by row with pictures drawn as text. Tracking runs without real time or input:
 * a replaced waiter moves the clock, pointer and button one step each time the tracking loop
 * waits. The managers, input queue and clock are shared by the whole process, so the fixture
 * resets them around each test. Rectangles are written top, left, bottom, right, and points
 * vertical before horizontal.
 */
#include "Controls.h"

#include "Events.h"
#include "FontFixtures.h"
#include "Fonts.h"
#include "Memory.h"
#include "Misc.h"
#include "QuickDraw.h"
#include "Resources.h"
#include "Screen.h"
#include "TestSupport.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A sixtieth of a second in nanoseconds, rounded up from 16,666,666.67 so that a number of waits
// never falls short of the same number of ticks.
constexpr std::uint64_t kTick = 16'666'667;

// A definition that records every message it gets and answers `part` inside the rectangle.
struct Recorder {
    std::vector<std::pair<std::string, Int>> log; // (title, message)
    Int part = 77;

    // The closure points back at this Recorder, which must therefore outlive every message sent to
    // its controls. One recorder may be registered under several ids; they then share the log in
    // the order of arrival.
    ControlDefProc proc()
    {
        return [this](Int, const ControlHandle& c, Int message, Int param) -> Int {
            // The title is copied when the message arrives, so an entry keeps the name the control
            // had then.
            log.emplace_back(string(c->contrlTitle), message);
            // For a hit test the parameter is a point packed into one integer. Other messages, and
            // points outside the rectangle, get 0.
            if (message == testCntl && c->contrlRect.contains(Point::fromLong(param))) return part;
            return 0;
        };
    }
    // Picks out one control's messages in their order, which works only while the controls in a
    // test have different titles.
    std::vector<Int> messages(const std::string& title) const
    {
        std::vector<Int> out;
        for (const auto& [t, m] : log)
            if (t == title) out.push_back(m);
        return out;
    }
    // Counts the draws of all logged controls together; tests clear the log first to leave out the
    // drawing done at creation.
    Int draws() const
    {
        Int n = 0;
        for (const auto& e : log) n += e.second == drawCntl;
        return n;
    }
};

// A box font under family 0, 12 points: ascent 9, descent 3, glyphs 5 wide on an advance of 7.
void useBoxFont()
{
    // The family's single entry sends 12 points, plain style, to strike 100, so both resources
    // have to be opened together.
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(9, 3, 5, 7))}});
}

// Opens a visible window whose content starts at screen row 60, column 40 by default. Opening may
// leave an update region, so it is emptied to let later checks see only what the control calls
// add.
WindowPtr openWindow(const Rect& bounds = Rect{60, 40, 200, 300})
{
    WindowPtr w = NewWindow(nullptr, bounds, pstr("W"), true, plainDBoxProc, nullptr, false, 0);
    w->setUpdateRgn(Region());
    return w;
}

// Makes a visible control through NewControl, so it has already been drawn in the port when this
// returns. A caller that wants other pixels underneath must set them first.
ControlHandle button(const GrafPtr& port, const Rect& r, Int procID, const std::string& title = "", Int value = 0,
                     Int min = 0, Int max = 0)
{
    return NewControl(port, r, pstr(title), true, value, min, max, procID, 0);
}

// Process-wide state back to its start around every test, so the suite also runs in one process.
class ControlsTest : public ::testing::Test {
protected:
    // Seven seconds are exactly 420 ticks. Starting on a tick boundary, with the step rounded up,
    // makes TickCount rise by exactly one per wait.
    std::uint64_t now = 7'000'000'000;

    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    void resetAll()
    {
        // The waiter and the clock source hold pointers to this fixture, so they must be gone
        // before it is destroyed.
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
        ControlManager::shared().resetForTesting();
        WindowManager::shared().resetForTesting();
        ResourceManager::shared().resetForTesting();
        FontManager::shared().resetForTesting();
        Input::shared().reset();
        GameThread::reset();
    }

    // One step of a scripted press, applied at each wait of the tracking loop: the pointer (global) and
    // the button; a release queues its mouse-up there.
    struct Step {
        Point mouse;
        bool button = true;
    };
    std::vector<Step> steps;
    // The number of waits so far, which is also the index of the step to apply next.
    std::size_t polls = 0;
    // Set once the loop waits more often than the script has steps; tests that fix the whole
    // course check that it stays false.
    bool overran = false;

    // The clock moves one tick per wait; the press starts down at `start` (global).
    void script(Point start, std::vector<Step> s)
    {
        steps = std::move(s);
        polls = 0;
        // The clock reads the member on each call, so advancing it in the waiter is seen at once.
        TickClock::setSource([this] { return now; });
        Input& in = Input::shared();
        {
            // The block gives the lock back before any tracking begins.
            std::lock_guard<std::mutex> held(in.lock);
            in.mouse = start;
            in.button = true;
        }
        Input::setWaiter([this](std::uint64_t) {
            Input& in = Input::shared();
            now += kTick;
            // Past the last step the pointer stays where it is with the button up, so a loop that
            // runs too long still ends and the overrun flag reports it instead of a hang.
            Step step = polls < steps.size() ? steps[polls] : Step{in.mouse, false};
            if (polls >= steps.size()) overran = true;
            ++polls;
            // The event is queued only when the button goes from down to up, so further steps with
            // the button up add none. This has to come before the assignments below, which
            // overwrite the old button state.
            if (in.button && !step.button) in.enqueue(EventRecord{mouseUp, 0, TickCount(), step.mouse, btnState});
            in.mouse = step.mouse;
            in.button = step.button;
        });
    }
    // Counts the mouse-ups still queued. Tracking has to consume the one that ends it, or the
    // caller's event loop would see a release without a press.
    static std::size_t queuedMouseUps()
    {
        Input& in = Input::shared();
        std::lock_guard<std::mutex> held(in.lock);
        return static_cast<std::size_t>(std::count_if(in.queue.begin(), in.queue.end(), [](const EventRecord& e) { return e.what == mouseUp; }));
    }
};

} // namespace

// ---- Registry, lists and creation

TEST_F(ControlsTest, DefinitionIsChosenByTheHighBitsAndKeptFromCreation)
{
    GrafPtr port = testPort(Rect{0, 0, 40, 40});
    std::vector<Int> variations;
    ControlManager::shared().registerDef(10, [&](Int variation, const ControlHandle&, Int, Int) -> Int {
        variations.push_back(variation);
        return 5;
    });
    // 160 is 10 * 16 + 0 and 167 is 10 * 16 + 7: the part above the low four bits names definition
    // 10, and the low four bits reach it as the variation.
    ControlHandle custom = ControlRecord::make(port, Rect{0, 0, 10, 10}, 160);
    ControlHandle customVariant = ControlRecord::make(port, Rect{0, 0, 10, 10}, 167);
    EXPECT_EQ(TestControl(custom, Point{1, 1}), 5);
    EXPECT_EQ(TestControl(customVariant, Point{1, 1}), 5);
    EXPECT_EQ(variations, (std::vector<Int>{0, 7}));

    // 17 is the scroll bar with variation 1; an unregistered id (also a negative one) is a push button.
    ControlHandle bar = ControlRecord::make(port, Rect{0, 0, 100, 16}, 17);
    bar->contrlMax = 10;
    EXPECT_EQ(TestControl(bar, Point{5, 5}), inUpButton);
    // The fallback keeps the variation. 48 and -16 have low bits 0 and act as a push button; -1
    // has low bits 15, whose last two bits are 3, and answers as a check box or radio button does.
    for (Int procID : {Int{48}, Int{-16}, Int{-1}}) {
        SCOPED_TRACE(procID);
        ControlHandle fallback = ControlRecord::make(port, Rect{0, 0, 10, 10}, procID);
        EXPECT_EQ(TestControl(fallback, Point{1, 1}), (procID & 3) == 0 ? inButton : inCheckBox);
    }

    // A later registration only reaches controls made after it.
    ControlManager::shared().registerDef(10, [](Int, const ControlHandle&, Int, Int) -> Int { return 6; });
    // The existing control still answers 5, because it holds on to the procedure it was given when
    // it was made.
    EXPECT_EQ(TestControl(custom, Point{1, 1}), 5);
    EXPECT_EQ(TestControl(ControlRecord::make(port, Rect{0, 0, 10, 10}, 160), Point{1, 1}), 6);
    // Replacing a built-in id works too; an empty procedure brings back the fallback.
    ControlManager::shared().registerDef(0, [](Int, const ControlHandle&, Int, Int) -> Int { return 9; });
    EXPECT_EQ(TestControl(ControlRecord::make(port, Rect{0, 0, 10, 10}, 0), Point{1, 1}), 9);
    ControlManager::shared().registerDef(0, nullptr);
    EXPECT_EQ(TestControl(ControlRecord::make(port, Rect{0, 0, 10, 10}, 0), Point{1, 1}), inButton);
}

TEST_F(ControlsTest, RecordStartsWithTheCreationValues)
{
    WindowPtr w = openWindow();
    // 24 is 1 * 16 + 8, so this is definition 1 with variation 8.
    ControlHandle c = ControlRecord::make(w->port, Rect{1, 2, 3, 4}, 24);
    EXPECT_EQ(c->contrlRect, (Rect{1, 2, 3, 4}));
    EXPECT_TRUE(c->contrlVis);
    EXPECT_EQ(c->contrlHilite, 0);
    EXPECT_EQ(c->contrlValue, 0);
    // An empty Pascal string is one length byte of zero, not an empty byte vector.
    EXPECT_EQ(c->contrlTitle, Bytes{0});
    EXPECT_EQ(c->contrlOwner.lock(), w);
    EXPECT_EQ(c->port, w->port);
    EXPECT_EQ(c->procID(), 24);
    EXPECT_EQ(c->variation(), 8);
    EXPECT_FALSE(c->useWindowFont()); // 24 is no standard button
    // Variation 8 is the window-font flag, but it counts only under definition 0; the control
    // above has the same variation and does not use the window font.
    EXPECT_TRUE(ControlRecord::make(w->port, Rect{}, pushButProc + useWFont)->useWindowFont());
    EXPECT_TRUE(ControlManager::shared().list(w).empty()); // made, not registered

    GrafPtr offscreen = testPort(Rect{0, 0, 8, 8});
    // The owner is a weak reference, and a port that belongs to no window leaves it expired.
    EXPECT_TRUE(ControlRecord::make(offscreen, Rect{}, 0)->contrlOwner.expired());
}

TEST_F(ControlsTest, NewControlListsNewestFirstAndDrawControlsPaintsOldestFirst)
{
    Recorder rec;
    ControlManager::shared().registerDef(10, rec.proc());
    WindowPtr w = openWindow();
    ControlHandle first = NewControl(w, Rect{0, 0, 10, 10}, pstr("first"), true, 0, 0, 1, 160, 7);
    ControlHandle second = NewControl(w, Rect{5, 5, 15, 15}, pstr("second"), false, 3, 9, 1, 160, 0);
    EXPECT_EQ(ControlManager::shared().list(w), (std::vector<ControlHandle>{second, first}));
    // initCntl then, only when visible, drawCntl; no clamping of value against min and max.
    EXPECT_EQ(rec.messages("first"), (std::vector<Int>{initCntl, drawCntl}));
    EXPECT_EQ(rec.messages("second"), (std::vector<Int>{initCntl}));
    EXPECT_EQ(second->contrlValue, 3);
    EXPECT_EQ(second->contrlMin, 9);
    EXPECT_EQ(first->contrlRfCon, 7);

    // The field is set directly because ShowControl would draw the control and blur what
    // DrawControls does.
    second->contrlVis = true;
    rec.log.clear();
    DrawControls(w);
    // The list runs newest first but painting goes the other way, so where the two rectangles
    // overlap the newer control ends up on top.
    ASSERT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[0].first, "first");
    EXPECT_EQ(rec.log[1].first, "second");
    rec.log.clear();
    // The region is empty, yet both controls are drawn: it does not filter them.
    UpdtControl(w, NewRgn());
    EXPECT_EQ(rec.log.size(), 2u);

    EXPECT_TRUE(ControlManager::shared().list(nullptr).empty());
    EXPECT_TRUE(ControlManager::shared().list(openWindow()).empty());
}

TEST_F(ControlsTest, NewControlDrawsInItsPortAndPutsThePortBack)
{
    WindowPtr w = openWindow();
    GrafPtr offscreen = testPort(Rect{0, 0, 8, 8});
    GrafPtr current = testPort(Rect{0, 0, 4, 4});
    std::vector<GrafPtr> drawnIn;
    ControlManager::shared().registerDef(10, [&](Int, const ControlHandle&, Int message, Int) -> Int {
        // The port is sampled inside the definition, which draws into whatever port is current, so
        // NewControl has to switch ports before sending the message.
        if (message == drawCntl) drawnIn.push_back(thePort);
        return 0;
    });
    SetPort(current);
    ControlHandle inWindow = NewControl(w, Rect{}, pstr(""), true, 0, 0, 0, 160, 0);
    ControlHandle onPort = NewControl(offscreen, Rect{}, pstr(""), true, 0, 0, 0, 160, 0);
    // With a null owner the control takes the port that is current at the call; a null window on
    // the next line gives the same result.
    ControlHandle onCurrent = NewControl(nullptr, Rect{}, pstr(""), true, 0, 0, 0, 160, 0);
    ControlHandle onNoWindow = NewControl(WindowPtr{}, Rect{}, pstr(""), true, 0, 0, 0, 160, 0);
    EXPECT_EQ(drawnIn, (std::vector<GrafPtr>{w->port, offscreen, current, current}));
    EXPECT_EQ(thePort, current);
    EXPECT_EQ(onCurrent->port, current);
    EXPECT_EQ(onNoWindow->port, current);
    // Only the window's control is listed; the others are held by their creator alone.
    EXPECT_EQ(ControlManager::shared().list(w), (std::vector<ControlHandle>{inWindow}));
}

TEST_F(ControlsTest, InitCntlMayHideTheControlBeforeItIsDrawn)
{
    Int draws = 0;
    ControlManager::shared().registerDef(10, [&](Int, const ControlHandle& c, Int message, Int) -> Int {
        // This shows that visibility is read after initCntl has returned. If it were read from the
        // argument beforehand, the control would be drawn in spite of being hidden here.
        if (message == initCntl) c->contrlVis = false;
        draws += message == drawCntl;
        return 0;
    });
    ControlHandle c = NewControl(testPort(Rect{0, 0, 8, 8}), Rect{}, pstr(""), true, 0, 0, 0, 160, 0);
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(c->contrlVis);
}

TEST_F(ControlsTest, WindowListsAreKeyedByWindowIdentityNotAddress)
{
    Int firstID = 0;
    {
        // The inner scope drops the test's only pointer to the window, so its memory may be
        // reused. The id is saved outside because the window cannot be asked afterwards.
        WindowPtr w = openWindow();
        firstID = w->windowID();
        // The control is not disposed here, to see whether anything of its list can surface under
        // another window.
        NewControl(w, Rect{}, pstr(""), false, 0, 0, 0, 0, 0);
        CloseWindow(w);
    }
    // A window made later, perhaps at the same address, never sees the old list.
    WindowPtr later = openWindow();
    EXPECT_NE(later->windowID(), firstID);
    EXPECT_TRUE(ControlManager::shared().list(later).empty());
}

// ---- Values and settings

TEST_F(ControlsTest, SetCtlValueClampsScrollBarsOnlyAndRedrawsOnlyOnAChange)
{
    struct Case {
        const char* name;
        Int procID, min, max, start, set;
        Int stored;
        bool redrawn;
    };
    // The value is limited to the maximum first and the minimum last, so the minimum wins when
    // they cross. With minimum 10 and maximum 3, setting 0 stays at 0 after the maximum and
    // becomes 10 after the minimum. That is a change from 2, which redraws, but not from 10, which
    // does not. Check boxes are neither clamped nor compared.
    const Case cases[] = {
        {"check box takes any value", checkBoxProc, 0, 1, 0, 5, 5, true},
        {"check box redraws an equal value", checkBoxProc, 0, 1, 1, 1, 1, true},
        {"scroll bar is kept in range", scrollBarProc, 0, 10, 0, 500, 10, true},
        {"scroll bar: equal after clamping", scrollBarProc, 0, 10, 10, 500, 10, false},
        {"scroll bar below the range", scrollBarProc, 0, 10, 4, -3, 0, true},
        {"scroll bar with min above max", scrollBarProc, 10, 3, 10, 0, 10, false},
        {"min above max, from outside", scrollBarProc, 10, 3, 2, 0, 10, true},
        {"custom kind is clamped like a bar", 160, 0, 10, 0, 50, 10, true},
    };
    Recorder rec;
    // The recorder also replaces the two built-in definitions. Clamping must therefore follow from
    // the control's id, not from the procedure behind it.
    ControlManager::shared().registerDef(1, rec.proc());
    ControlManager::shared().registerDef(0, rec.proc());
    ControlManager::shared().registerDef(10, rec.proc());
    GrafPtr port = testPort(Rect{0, 0, 8, 8});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The starting value goes in through NewControl, which stores it unclamped; that is how a
        // case can begin outside its own range.
        ControlHandle c = NewControl(port, Rect{}, pstr(""), true, k.start, k.min, k.max, k.procID, 0);
        rec.log.clear();
        SetCtlValue(c, k.set);
        EXPECT_EQ(GetCtlValue(c), k.stored);
        EXPECT_EQ(rec.draws(), k.redrawn ? 1 : 0);
    }
    // A hidden control stores the value but is not drawn.
    ControlHandle hidden = NewControl(port, Rect{}, pstr(""), false, 0, 0, 1, checkBoxProc, 0);
    rec.log.clear();
    SetCtlValue(hidden, 1);
    EXPECT_EQ(GetCtlValue(hidden), 1);
    EXPECT_EQ(rec.draws(), 0);
}

TEST_F(ControlsTest, SetCtlMaxPullsTheValueDownButNeverBelowTheMinimum)
{
    struct Case {
        Int value, min, newMax, expected;
    };
    // In the first case 8 falls to the new maximum 5 and is then raised to the minimum 7, so it
    // ends above the maximum. In the second the minimum is 2, and 5 stands.
    const Case cases[] = {{8, 7, 5, 7}, {8, 2, 5, 5}, {3, 0, 5, 3}, {5, 0, 5, 5}};
    Recorder rec;
    ControlManager::shared().registerDef(1, rec.proc());
    GrafPtr port = testPort(Rect{0, 0, 8, 8});
    for (const Case& k : cases) {
        // Packs the case into one number for the failure message: value 8 with minimum 7 shows as
        // 807.
        SCOPED_TRACE(k.value * 100 + k.min);
        ControlHandle c = NewControl(port, Rect{}, pstr(""), true, k.value, k.min, 10, scrollBarProc, 0);
        rec.log.clear();
        SetCtlMax(c, k.newMax);
        EXPECT_EQ(GetCtlMax(c), k.newMax);
        EXPECT_EQ(GetCtlValue(c), k.expected);
        EXPECT_EQ(rec.draws(), 1); // drawn also when nothing changed
    }
    // SetCtlMin stores the minimum and leaves the value below it.
    ControlHandle c = NewControl(port, Rect{}, pstr(""), true, 2, 0, 10, scrollBarProc, 0);
    rec.log.clear();
    SetCtlMin(c, 6);
    EXPECT_EQ(GetCtlMin(c), 6);
    EXPECT_EQ(GetCtlValue(c), 2);
    EXPECT_EQ(rec.draws(), 1);
}

TEST_F(ControlsTest, TitleRefConActionAndAuxAccessors)
{
    Recorder rec;
    ControlManager::shared().registerDef(0, rec.proc());
    ControlHandle c = NewControl(testPort(Rect{0, 0, 8, 8}), Rect{}, pstr("Old"), true, 0, 0, 0, 0, 0);
    rec.log.clear();
    SetCTitle(c, pstr("New"));
    Bytes title;
    GetCTitle(c, title);
    EXPECT_EQ(title, pstr("New"));
    EXPECT_EQ(rec.draws(), 1);
    SetCRefCon(c, -9);
    EXPECT_EQ(GetCRefCon(c), -9);
    Int calls = 0;
    SetCtlAction(c, [&](const ControlHandle&, Int) { ++calls; });
    // What comes back is the callable itself, so calling it must reach the counter.
    GetCtlAction(c)(c, 1);
    EXPECT_EQ(calls, 1);
    // Starts out non-null so that the reset to null by the failing lookup can be seen.
    AuxCtlHandle aux = std::make_shared<AuxCtlRec>();
    EXPECT_FALSE(GetAuxCtl(c, aux));
    EXPECT_EQ(aux, nullptr);
}

TEST_F(ControlsTest, CallsWithoutAControlDoNothing)
{
    ControlHandle none;
    ShowControl(none);
    HideControl(none);
    Draw1Control(none);
    HiliteControl(none, 1);
    MoveControl(none, 1, 1);
    SizeControl(none, 1, 1);
    SetCtlValue(none, 1);
    SetCtlMin(none, 1);
    SetCtlMax(none, 1);
    SetCTitle(none, pstr("x"));
    SetCRefCon(none, 1);
    SetCtlAction(none, nullptr);
    DisposeControl(none);
    KillControls(nullptr);
    DrawControls(nullptr);
    EXPECT_EQ(GetCtlValue(none) + GetCtlMin(none) + GetCtlMax(none) + GetCRefCon(none), 0);
    // Filled beforehand, so the check shows that the title is overwritten with an empty one and
    // not merely left alone.
    Bytes title = pstr("keep");
    GetCTitle(none, title);
    EXPECT_EQ(title, Bytes{0});
    EXPECT_EQ(TestControl(none, Point{}), 0);
    EXPECT_EQ(TrackControl(none, Point{}, nullptr, false), 0);
    // A real control is put in first, because a failed search has to clear the caller's variable
    // as well as return 0.
    ControlHandle found = ControlRecord::make(thePort, Rect{}, 0);
    EXPECT_EQ(FindControl(Point{}, nullptr, found), 0);
    EXPECT_EQ(found, nullptr);
}

// ---- Showing, hiding, moving

TEST_F(ControlsTest, HideErasesAndInvalidatesOnceAndShowDrawsOnce)
{
    Recorder rec;
    ControlManager::shared().registerDef(10, rec.proc());
    WindowPtr w = openWindow(Rect{60, 40, 200, 300});
    ControlHandle c = NewControl(w, Rect{10, 20, 30, 50}, pstr(""), true, 0, 0, 0, 160, 0);
    SetPort(w);
    // The recorder draws nothing, so the area is painted black by hand to make an erase visible.
    PaintRect(Rect{10, 20, 30, 50});
    GrafPtr other = testPort(Rect{0, 0, 4, 4});
    // With another port current, HideControl has to switch to the control's port for the erase and
    // then put this one back.
    SetPort(other);

    HideControl(c);
    EXPECT_FALSE(c->contrlVis);
    EXPECT_EQ(thePort, other);
    const BitMap& screen = Screen::shared().bits();
    // The pixel lookup takes horizontal before vertical. Local row 10, column 20 lies at screen
    // row 70, column 60. The next line probes row 29, column 49, the last pixel inside, since
    // bottom and right are exclusive.
    EXPECT_FALSE(screen.get(40 + 20, 60 + 10));
    EXPECT_FALSE(screen.get(40 + 49, 60 + 29));
    // The update region is kept in screen coordinates: the local rectangle 10, 20, 30, 50 moved by
    // 60 down and 40 right.
    EXPECT_EQ(w->updateRgn(), Region(Rect{70, 60, 90, 90}));

    // Hidden again: no erase, no invalidation.
    w->setUpdateRgn(Region());
    SetPort(w);
    // Painted again so that a second erase would leave a white pixel.
    PaintRect(Rect{10, 20, 30, 50});
    HideControl(c);
    EXPECT_TRUE(screen.get(60, 70));
    EXPECT_TRUE(w->updateRgn().isEmpty());

    rec.log.clear();
    ShowControl(c);
    EXPECT_EQ(rec.draws(), 1);
    // Showing a visible control is no change and draws nothing, while Draw1Control below draws
    // without asking for one.
    ShowControl(c);
    EXPECT_EQ(rec.draws(), 1);
    Draw1Control(c);
    EXPECT_EQ(rec.draws(), 2);
}

TEST_F(ControlsTest, MoveAndSizeChangeOnlyTheRectangle)
{
    Recorder rec;
    ControlManager::shared().registerDef(10, rec.proc());
    GrafPtr port = testPort(Rect{0, 0, 16, 16});
    ControlHandle c = NewControl(port, Rect{2, 3, 6, 10}, pstr(""), true, 0, 0, 0, 160, 0);
    SetPort(port);
    PaintRect(Rect{0, 0, 16, 16});
    rec.log.clear();
    // The arguments are horizontal then vertical, the reverse of a Rect. Height 4 and width 7 are
    // kept: top 40, left -5, bottom 44, right 2.
    MoveControl(c, -5, 40);
    EXPECT_EQ(c->contrlRect, (Rect{40, -5, 44, 2}));
    // Width 3 and height -2 are added to the top left corner, giving right -5 + 3 = -2 and bottom
    // 40 - 2 = 38. A negative size is stored as it is, which leaves an inverted rectangle.
    SizeControl(c, 3, -2);
    EXPECT_EQ(c->contrlRect, (Rect{40, -5, 38, -2}));
    EXPECT_EQ(rec.draws(), 0);
    // The port was painted black, so an unbroken picture shows that neither call erases the old
    // place or draws the new one. A caller has to hide and show the control for that.
    for (const std::string& row : pixelRows(*port)) EXPECT_EQ(row, std::string(16, '#'));
}

TEST_F(ControlsTest, HiliteRedrawsOnlyOnAChangeOfState)
{
    Recorder rec;
    ControlManager::shared().registerDef(10, rec.proc());
    ControlHandle c = NewControl(testPort(Rect{0, 0, 8, 8}), Rect{}, pstr(""), true, 0, 0, 0, 160, 0);
    rec.log.clear();
    HiliteControl(c, 255);
    // The repeated state is no change, so the two calls cost one draw.
    HiliteControl(c, 255);
    EXPECT_EQ(c->contrlHilite, 255);
    EXPECT_EQ(rec.draws(), 1);
    c->contrlVis = false;
    // A hidden control takes the new state without being drawn; it shows up at the next draw.
    HiliteControl(c, 0);
    EXPECT_EQ(c->contrlHilite, 0);
    EXPECT_EQ(rec.draws(), 1);
}

TEST_F(ControlsTest, DisposeAndKillSendDispCntlAndEmptyTheList)
{
    Recorder rec;
    ControlManager::shared().registerDef(10, rec.proc());
    WindowPtr w = openWindow();
    ControlHandle a = NewControl(w, Rect{0, 0, 10, 10}, pstr("a"), true, 0, 0, 0, 160, 0);
    ControlHandle b = NewControl(w, Rect{20, 0, 30, 10}, pstr("b"), true, 0, 0, 0, 160, 0);
    ControlHandle c = NewControl(w, Rect{40, 0, 50, 10}, pstr("c"), true, 0, 0, 0, 160, 0);
    ControlManager::shared().insert(b); // listed twice; disposal removes both

    rec.log.clear();
    DisposeControl(b);
    // One dispCntl arrives although the control was listed twice, so a definition that frees
    // something in response does so once.
    EXPECT_EQ(rec.messages("b"), (std::vector<Int>{dispCntl}));
    EXPECT_FALSE(b->contrlVis);
    EXPECT_EQ(ControlManager::shared().list(w), (std::vector<ControlHandle>{c, a}));

    // KillControls: newest first, nothing erased or invalidated.
    SetPort(w);
    PaintRect(Rect{0, 0, 10, 10});
    rec.log.clear();
    // Disposing of b may have invalidated its area, so the region is emptied to judge KillControls
    // alone.
    w->setUpdateRgn(Region());
    KillControls(w);
    ASSERT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(rec.log[0], std::make_pair(std::string("c"), dispCntl));
    EXPECT_EQ(rec.log[1], std::make_pair(std::string("a"), dispCntl));
    EXPECT_TRUE(ControlManager::shared().list(w).empty());
    // This is the window's top left content pixel, where control a stood, and it is still black.
    EXPECT_TRUE(Screen::shared().bits().get(40, 60));
    EXPECT_TRUE(w->updateRgn().isEmpty());
}

// ---- 'CNTL' resources

namespace {

// rect 10 20 30 80, value -2, visible, max 300, min -5, procID 1, refCon 0x01020304, title "Go".
Bytes cut(Bytes b, std::size_t n)
{
    // Shortening the bytes gives a resource that ends inside its fixed part.
    b.resize(n);
    return b;
}

// Builds a resource from hex fragments. The fixed part is rectangle 8 bytes, value 2, visible flag
// and filler 2, maximum 2, minimum 2, procID 2 and refCon 4, which makes 22, with the Pascal title
// behind it. The maximum comes before the minimum here, while NewControl takes them the other way
// round.
Bytes cntl(std::string visible = "01", std::string title = "02 47 6f", std::string procID = "0001")
{
    return hex("000a 0014 001e 0050 fffe" + visible + "00 012c fffb" + procID + "01020304" + title);
}

} // namespace

TEST_F(ControlsTest, GetNewControlReadsTheResource)
{
    Recorder rec;
    ControlManager::shared().registerDef(10, rec.proc());
    // 129 is hidden and uses procID 0x00A0 = 160, the recorder's definition. 130 stops after the
    // fixed 22 bytes, 131 claims nine title characters but holds one, and 132 is one byte short of
    // the fixed part.
    openTestResources({{"CNTL", 128, cntl()}, {"CNTL", 129, cntl("00", "02 47 6f", "00a0")},
                       {"CNTL", 130, cntl("01", "")}, {"CNTL", 131, cntl("01", "09 41")},
                       {"CNTL", 132, cut(cntl(), 21)}});
    WindowPtr w = openWindow();

    ControlHandle c = GetNewControl(128, w);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->contrlRect, (Rect{10, 20, 30, 80}));
    EXPECT_EQ(c->contrlValue, -2);
    EXPECT_EQ(c->contrlMin, -5);
    EXPECT_EQ(c->contrlMax, 300);
    EXPECT_EQ(c->procID(), 1);
    EXPECT_EQ(c->contrlRfCon, 0x01020304);
    EXPECT_EQ(c->contrlTitle, pstr("Go"));
    EXPECT_TRUE(c->contrlVis);
    EXPECT_EQ(ControlManager::shared().list(w).front(), c);

    // Sent initCntl while still hidden, and not drawn until shown.
    ControlHandle hidden = GetNewControl(129, w);
    ASSERT_NE(hidden, nullptr);
    // The first control has the same title but procID 1, which is definition 0, so the log holds
    // the hidden control's messages alone.
    EXPECT_EQ(rec.messages("Go"), (std::vector<Int>{initCntl}));
    EXPECT_FALSE(hidden->contrlVis);
    ShowControl(hidden);
    EXPECT_EQ(rec.messages("Go"), (std::vector<Int>{initCntl, drawCntl}));

    // Exactly 22 bytes: no title; a title longer than the resource is cut at its end.
    ControlHandle untitled = GetNewControl(130, w);
    ASSERT_NE(untitled, nullptr);
    EXPECT_EQ(untitled->contrlTitle, Bytes{0});
    ControlHandle cut = GetNewControl(131, w);
    ASSERT_NE(cut, nullptr);
    // The length byte still says 9 with one character behind it. Code that reads such a title must
    // limit itself to the bytes present.
    EXPECT_EQ(cut->contrlTitle, hex("09 41"));

    // Short or missing: no control, and nothing listed.
    const std::size_t listed = ControlManager::shared().list(w).size();
    EXPECT_EQ(GetNewControl(132, w), nullptr);
    EXPECT_EQ(GetNewControl(999, w), nullptr);
    EXPECT_EQ(ControlManager::shared().list(w).size(), listed);
}

// ---- Standard definitions: pixels

TEST_F(ControlsTest, PushButtonCentresItsTitleInvertsWhenPressedAndDimsWhenInactive)
{
    useBoxFont();
    GrafPtr port = testPort(Rect{0, 0, 20, 40});
    // Title "I": 7 wide, left (0 + 40 - 7) / 2 = 16; baseline 9 + (20 - 12) / 2 = 13, so rows 4..15.
    const std::vector<std::string> plain = {
        ".....##############################.....", "...##..............................##...",
        "..##................................##..", ".##..................................##.",
        ".#..............#####.................#.", "#...............#####..................#",
        "#...............#####..................#", "#...............#####..................#",
        "#...............#####..................#", "#...............#####..................#",
        "#...............#####..................#", "#...............#####..................#",
        "#...............#####..................#", "#...............#####..................#",
        "#...............#####..................#", ".#..............#####.................#.",
        ".##..................................##.", "..##................................##..",
        "...##..............................##...", ".....##############################.....",
    };
    // The corners outside the rounding keep what was there.
    setPixel(*port, 0, 0, true);
    ControlHandle c = button(port, Rect{0, 0, 20, 40}, pushButProc, "I");
    std::vector<std::string> expected = plain;
    expected[0][0] = '#';
    EXPECT_EQ(pixelRows(*port), expected);

    // Pressing inverts what lies inside the frame and draws the title white on black. The top and
    // bottom frame rows and the corner pixel outside the rounding stay the same.
    HiliteControl(c, inButton);
    const std::vector<std::string> inverted = pixelRows(*port);
    EXPECT_EQ(inverted[0], expected[0]);
    EXPECT_EQ(inverted[1], "...##################################...");
    EXPECT_EQ(inverted[7], "################.....###################");
    EXPECT_EQ(inverted[19], ".....##############################.....");
    // Releasing has to restore the first picture exactly, with nothing left of the inverted state.
    HiliteControl(c, 0);
    EXPECT_EQ(pixelRows(*port), expected);

    // Dimmed, the gray pattern takes every other pixel of the frame and the title alike.
    HiliteControl(c, kCtlInactive);
    const std::vector<std::string> dimmed = pixelRows(*port);
    EXPECT_EQ(dimmed[4], ".#...............#.#....................");
    EXPECT_EQ(dimmed[5], "#...............#.#.#...................");
    EXPECT_EQ(dimmed[19], "......#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.....");
    EXPECT_EQ(dimmed[0][0], '#');
    // The text settings and pen are the port's own again.
    EXPECT_EQ(port->txSize, 0);
    EXPECT_EQ(port->pnLoc, (Point{0, 0}));
}

TEST_F(ControlsTest, PushButtonTitleSitsOnTheComputedBaseline)
{
    useBoxFont();
    GrafPtr port = testPort(Rect{0, 0, 50, 100});
    // The button does not start at the port's origin, so a title centred on the size alone,
    // without the position, would land in the wrong place.
    button(port, Rect{20, 10, 40, 90}, pushButProc, "OK");
    // Baseline 9 + (60 - 12) / 2 = 33: glyph rows 24..35. "OK" is 14 wide: left (100 - 14) / 2 = 43.
    std::vector<std::string> expected(14, "...#####..#####...");
    expected.front() = expected.back() = std::string(18, '.');
    EXPECT_EQ(pixelRows(*port, Rect{23, 40, 37, 58}), expected);
}

TEST_F(ControlsTest, CheckBoxAndRadioButtonMarksRingsAndDimming)
{
    useBoxFont();
    struct Case {
        const char* name;
        Int procID, value, hilite;
        std::vector<std::string> rows; // rows 2..13, columns 0..15 (the title at 18 is not shown)
    };
    // Values 2 and -1 both draw the mark, so on means nonzero and not exactly 1. Pressing makes
    // the outline two pixels thick and leaves the mark alone. Adding 1 to the radio button's id
    // gives variation 3, which looks like variation 2.
    const Case cases[] = {
        {"check box, value 2", checkBoxProc, 2, 0,
         {"..############..", "..##........##..", "..#.#......#.#..", "..#..#....#..#..", "..#...#..#...#..",
          "..#....##....#..", "..#....##....#..", "..#...#..#...#..", "..#..#....#..#..", "..#.#......#.#..",
          "..##........##..", "..############.."}},
        {"check box pressed", checkBoxProc, 0, 11,
         {"..############..", "..############..", "..##........##..", "..##........##..", "..##........##..",
          "..##........##..", "..##........##..", "..##........##..", "..##........##..", "..##........##..",
          "..############..", "..############.."}},
        {"check box dimmed", checkBoxProc, 1, 255,
         {"...#.#.#.#.#.#..", "..#.........#...", "...........#.#..", "..#.......#.....", ".........#...#..",
          "..#.....#.......", ".......#.....#..", "..#...#.........", ".....#.......#..", "..#.#...........",
          "...#.........#..", "..#.#.#.#.#.#..."}},
        {"radio, value -1", radioButProc, -1, 0,
         {"......####......", "....##....##....", "...#........#...", "...#..####..#...", "..#..######..#..",
          "..#..######..#..", "..#..######..#..", "..#..######..#..", "...#..####..#...", "...#........#...",
          "....##....##....", "......####......"}},
        {"radio variation 3, off", radioButProc + 1, 0, 0,
         {"......####......", "....##....##....", "...#........#...", "...#........#...", "..#..........#..",
          "..#..........#..", "..#..........#..", "..#..........#..", "...#........#...", "...#........#...",
          "....##....##....", "......####......"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrafPtr port = testPort(Rect{0, 0, 16, 32});
        ControlHandle c = button(port, Rect{0, 0, 16, 32}, k.procID, "I", k.value);
        // A state of 0 changes nothing here, so those cases show the picture from creation; the
        // others are drawn a second time over it.
        HiliteControl(c, k.hilite);
        EXPECT_EQ(pixelRows(*port, Rect{2, 0, 14, 16}), k.rows);
        // The title: h 18, baseline 9 + (16 - 12) / 2 = 11, rows 2..13.
        if (k.hilite != 255) {
            // The strip starts one column before the title and ends one after its glyph, so it
            // catches a shift to either side.
            EXPECT_EQ(pixelRows(*port, Rect{2, 17, 3, 24})[0], ".#####.");
        }
    }
}

TEST_F(ControlsTest, CheckBoxDimmedDrawsEverythingThenGraysItsBoxAndThickInk)
{
    useBoxFont();
    GrafPtr port = testPort(Rect{0, 0, 16, 32});
    ControlHandle c = button(port, Rect{0, 0, 16, 32}, checkBoxProc, "I", 1);
    // The outline of the box is one pixel thick and is grayed all the same, unlike thin strokes
    // handled by DimRect. The title's glyph is five pixels wide, so it counts as thick ink.
    std::vector<std::string> full = pixelRows(*port);
    HiliteControl(c, kCtlInactive);
    std::vector<std::string> dimmed = pixelRows(*port);
    // patBic with 50% gray: every pixel on the gray's black squares is cleared, the rest unchanged.
    for (Int v = 0; v < 16; ++v)
        for (Int h = 0; h < 32; ++h) {
            // The pattern is looked up with port coordinates, so it is anchored to the port and
            // not to the control.
            const bool gray = qd.gray.bit(h, v);
            EXPECT_EQ(dimmed[v][h], gray ? '.' : full[v][h]) << h << "," << v;
        }
}

// A dimmed title stays legible at 1x: ink one pixel thick in either direction is left whole, and thicker
// ink loses the gray's pixels.
TEST_F(ControlsTest, DimRectKeepsOnePixelStrokesWholeAndGraysThickerInk)
{
    GrafPtr port = testPort(Rect{0, 0, 6, 12});
    // A vertical and a horizontal line, a diagonal and a bar three wide.
    const std::vector<std::string> ink = {
        "#.###.......", "#.###.####..", "#.###.......", "#.###..#....", "#.###...#...", "#........#..",
    };
    for (Int v = 0; v < 6; ++v)
        for (Int h = 0; h < 12; ++h) setPixel(*port, h, v, ink[v][h] == '#');
    SetPort(port);
    // The gray clears pixels whose h + v is even. In row 0 the wide bar loses columns 2 and 4 and
    // keeps 3. Column 0 would lose rows 0, 2 and 4 by the same rule, but it is one pixel wide and
    // stays whole.
    DimRect(Rect{0, 0, 6, 12});
    EXPECT_EQ(pixelRows(*port), (std::vector<std::string>{
                                    "#..#........", "#.#.#.####..", "#..#........", "#.#.#..#....",
                                    "#..#....#...", "#........#..",
                                }));
}

TEST_F(ControlsTest, VerticalScrollBarArrowsTrackAndThumb)
{
    GrafPtr port = testPort(Rect{0, 0, 64, 16});
    ControlHandle c = button(port, Rect{0, 0, 64, 16}, scrollBarProc, "", 5, 0, 10);
    // span 64 - 48 = 16: thumb offset 16 + 5 * 16 / 10 = 24, so rows 24..39.
    const std::vector<std::string> rows = pixelRows(*port);
    const std::vector<std::string> up = {"################", "#..............#", "#..............#",
                                         "#.......#......#", "#......#.#.....#", "#.....#...#....#",
                                         "#....#.....#...#", "#...#.......#..#", "#..###.....###.#",
                                         "#.....#...#....#", "#.....#...#....#", "#.....#...#....#",
                                         "#.....#####....#", "#..............#", "#..............#",
                                         "################"};
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 16), up);
    // The gray runs between the frame columns 0 and 15, which stay black on each row of the track.
    EXPECT_EQ(rows[16], "#.#.#.#.#.#.#.##");
    EXPECT_EQ(rows[23], "##.#.#.#.#.#.#.#");
    EXPECT_EQ(rows[24], "################");
    EXPECT_EQ(rows[30], "#..............#");
    EXPECT_EQ(rows[39], "################");
    EXPECT_EQ(rows[40], "#.#.#.#.#.#.#.##");
    // The down box holds the same arrow upside down.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(63 - i)], up[static_cast<std::size_t>(i)]) << i;

    // The highlight holds a part code, and only that part changes: the up arrow is filled in while
    // its box, the thumb and the down arrow look as before.
    HiliteControl(c, inUpButton);
    const std::vector<std::string> pressed = pixelRows(*port);
    EXPECT_EQ(pressed[4], "#......###.....#");
    EXPECT_EQ(pressed[8], "#..###########.#");
    EXPECT_EQ(pressed[9], "#.....#####....#");
    EXPECT_EQ(pressed[58], rows[58]); // the down arrow stays an outline
}

TEST_F(ControlsTest, ScrollBarWithoutThumbAndHorizontalBarsDrawNoGlyphs)
{
    struct Case {
        const char* name;
        Rect r;
        Int min, max, hilite;
        Rect trackProbe;
    };
    // The last bar is 48 long, exactly two arrows and a thumb, so the thumb has 48 - 48 = 0 pixels
    // of travel and is left out along with the gray.
    const Case cases[] = {
        {"empty range", Rect{0, 0, 64, 16}, 4, 4, 0, Rect{20, 1, 44, 15}},
        {"inactive", Rect{0, 0, 64, 16}, 0, 10, 255, Rect{20, 1, 44, 15}},
        {"too short", Rect{0, 0, 48, 16}, 0, 10, 0, Rect{16, 1, 32, 15}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GrafPtr port = testPort(k.r);
        ControlHandle c = button(port, k.r, scrollBarProc, "", 0, k.min, k.max);
        // The bar has just been drawn in its active state. Setting the field directly and drawing
        // again means the new picture must also wipe out the old thumb and gray.
        c->contrlHilite = k.hilite;
        Draw1Control(c);
        for (const std::string& row : pixelRows(*port, k.trackProbe)) EXPECT_EQ(row, std::string(14, '.'));
    }
    GrafPtr port = testPort(Rect{0, 0, 16, 64});
    button(port, Rect{0, 0, 16, 64}, scrollBarProc, "", 0, 0, 10);
    const std::vector<std::string> rows = pixelRows(*port);
    // Framed boxes with nothing inside them; the thumb at value 0 sits at h 16..31.
    EXPECT_EQ(rows[0], std::string(64, '#'));
    EXPECT_EQ(rows[5].substr(0, 16), "#..............#");
    EXPECT_EQ(rows[5].substr(48), "#..............#");
    EXPECT_EQ(rows[5].substr(16, 16), "#..............#");
    EXPECT_EQ(rows[5].substr(32, 16), ".#.#.#.#.#.#.#.#");
}

TEST_F(ControlsTest, ScrollBarParts)
{
    struct Case {
        Point pt;
        Int part;
    };
    GrafPtr port = testPort(Rect{0, 0, 100, 200});
    ControlHandle vertical = button(port, Rect{0, 0, 100, 16}, scrollBarProc, "", 5, 0, 10);
    // span 52, offset 16 + 26 = 42, thumb (42, 0, 58, 16).
    const Case vCases[] = {{{10, 5}, 20}, {{90, 5}, 21}, {{45, 5}, 129}, {{30, 5}, 22}, {{70, 5}, 23},
                           {{41, 5}, 22}, {{58, 5}, 23}, {{100, 5}, 0},  {{50, 16}, 0},  {{-1, 5}, 0},
                           // The arrows are 16 pixels long.
                           {{15, 5}, 20}, {{16, 5}, 22}, {{83, 5}, 23}, {{84, 5}, 21}};
    for (const Case& k : vCases) {
        SCOPED_TRACE(k.pt.description());
        EXPECT_EQ(TestControl(vertical, k.pt), k.part);
    }
    ControlHandle horizontal = button(port, Rect{0, 0, 16, 200}, scrollBarProc, "", 0, 0, 10);
    // span 152, thumb at h 16..31.
    const Case hCases[] = {{{5, 10}, 20},  {{5, 190}, 21}, {{5, 20}, 129}, {{5, 100}, 23},
                           {{5, 15}, 20},  {{5, 16}, 129}, {{5, 183}, 23}, {{5, 184}, 21}};
    for (const Case& k : hCases) {
        SCOPED_TRACE(k.pt.description());
        EXPECT_EQ(TestControl(horizontal, k.pt), k.part);
    }
    // At the maximum the thumb starts at 16 + 152 = 168, so column 100, which was behind the thumb
    // before, is now ahead of it and pages up.
    horizontal->contrlValue = 10;
    EXPECT_EQ(TestControl(horizontal, Point{5, 100}), 22);

    // No thumb: the middle answers nothing, the arrows still answer.
    ControlHandle flat = button(port, Rect{0, 0, 100, 16}, scrollBarProc, "", 3, 3, 3);
    EXPECT_EQ(TestControl(flat, Point{50, 5}), 0);
    EXPECT_EQ(TestControl(flat, Point{2, 5}), 20);
    EXPECT_EQ(TestControl(flat, Point{98, 5}), 21);
    ControlHandle stubby = button(port, Rect{0, 0, 48, 16}, scrollBarProc, "", 0, 0, 10);
    EXPECT_EQ(TestControl(stubby, Point{24, 5}), 0);

    // Dimmed or hidden: nothing anywhere, for both standard definitions.
    ControlHandle push = button(port, Rect{0, 0, 20, 20}, pushButProc);
    EXPECT_EQ(TestControl(push, Point{5, 5}), inButton);
    EXPECT_EQ(TestControl(push, Point{20, 5}), 0);
    for (ControlHandle c : {vertical, push}) {
        // The two conditions are tested one at a time: inactive while visible, then active while
        // hidden.
        c->contrlHilite = 255;
        EXPECT_EQ(TestControl(c, Point{10, 5}), 0);
        c->contrlHilite = 0;
        c->contrlVis = false;
        EXPECT_EQ(TestControl(c, Point{10, 5}), 0);
    }
}

TEST_F(ControlsTest, FindControlAnswersTheNewestVisibleActiveControl)
{
    WindowPtr w = openWindow();
    ControlHandle older = NewControl(w, Rect{0, 0, 20, 20}, pstr(""), true, 0, 0, 0, pushButProc, 0);
    ControlHandle newer = NewControl(w, Rect{10, 10, 30, 30}, pstr(""), true, 0, 0, 0, checkBoxProc, 0);
    ControlHandle found;
    EXPECT_EQ(FindControl(Point{15, 15}, w, found), inCheckBox);
    EXPECT_EQ(found, newer);
    EXPECT_EQ(FindControl(Point{5, 5}, w, found), inButton);
    EXPECT_EQ(found, older);
    // An inactive control does not block the ones beneath it: the search goes on, and the older
    // button answers at the same point.
    newer->contrlHilite = 255;
    EXPECT_EQ(FindControl(Point{15, 15}, w, found), inButton);
    older->contrlVis = false;
    EXPECT_EQ(FindControl(Point{15, 15}, w, found), 0);
    EXPECT_EQ(found, nullptr);
    // Skipped before testing: a custom definition that ignores the flags is not asked.
    Int tests = 0;
    ControlManager::shared().registerDef(10, [&](Int, const ControlHandle&, Int message, Int) -> Int {
        tests += message == testCntl;
        return 1;
    });
    // Being newest and covering the point, this control would be asked first if hidden ones were
    // not passed over.
    ControlHandle custom = NewControl(w, Rect{0, 0, 50, 50}, pstr(""), false, 0, 0, 0, 160, 0);
    EXPECT_EQ(FindControl(Point{15, 15}, w, found), 0);
    EXPECT_EQ(tests, 0);
    EXPECT_EQ(TestControl(custom, Point{15, 15}), 1); // TestControl itself does not look at the flags
}

// ---- Tracking

namespace {

// Bitmap bounds at (100, 200): local = global + (100, 200).
GrafPtr offsetPort() { return testPort(Rect{100, 200, 160, 300}); }

} // namespace

TEST_F(ControlsTest, TrackingAButtonAnswersThePartOnlyWhenReleasedOverIt)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Int part;
        std::vector<Int> hilites; // contrlHilite seen at each draw after the press
    };
    // These are global points. In the port the control's rectangle 110, 210, 130, 260 is global
    // 10, 10, 30, 60, which holds the first point and not the second.
    const Point in{20, 30}, out{50, 90};
    // The release position decides, not the last sample: in the fourth case the pointer was last
    // seen inside, but the mouse-up happened outside, so the answer is 0. The highlight is redrawn
    // only on crossing the edge, so repeated samples on one side add no entry.
    const Case cases[] = {
        {"released inside", {{in}, {in, false}}, inButton, {inButton, 0}},
        {"left and released outside", {{in}, {out}, {out, false}}, 0, {inButton, 0}},
        {"left and came back", {{out}, {out}, {in}, {in, false}}, inButton, {inButton, 0, inButton, 0}},
        {"released away from the last sample", {{in}, {out, false}}, 0, {inButton, 0}},
        {"button found up with no mouse-up queued", {{in}}, inButton, {inButton, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Int> hilites;
        ControlManager::shared().registerDef(10, [&](Int v, const ControlHandle& c, Int message, Int param) -> Int {
            if (message == drawCntl) hilites.push_back(c->contrlHilite);
            return standardButton(v, c, message, param);
        });
        GrafPtr port = offsetPort();
        // Created hidden and then switched on by hand, so the list of highlights starts with the
        // press and not with the drawing at creation.
        ControlHandle c = NewControl(port, Rect{110, 210, 130, 260}, pstr(""), false, 0, 0, 0, 160, 0);
        c->contrlVis = true;
        std::vector<Step> steps = k.steps;
        script(in, steps);
        if (std::string(k.name) == "button found up with no mouse-up queued") {
            // Replaces the scripted waiter with one that lets go of the button without queueing an
            // event. The loop must notice the button state itself, or it would wait forever for a
            // mouse-up.
            Input::setWaiter([this](std::uint64_t) {
                now += kTick;
                ++polls;
                Input::shared().button = false;
            });
        }
        // TrackControl takes the press in local coordinates, 120, 230, while the input reports the
        // same place globally as 20, 30.
        EXPECT_EQ(TrackControl(c, Point{120, 230}, nullptr, false), k.part);
        EXPECT_EQ(c->contrlHilite, 0);
        EXPECT_EQ(hilites, k.hilites);
        EXPECT_FALSE(overran);
        EXPECT_EQ(queuedMouseUps(), 0u);
    }
}

TEST_F(ControlsTest, TrackingCallsTheActionAtThePressAfter24TicksThenEvery4WhileInside)
{
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ControlHandle c = NewControl(port, Rect{0, 0, 40, 40}, pstr(""), true, 0, 0, 0, pushButProc, 0);
    std::vector<Step> steps(30, Step{{10, 10}});                 // ticks 1..30 inside
    steps.insert(steps.end(), 10, Step{{10, 60}});              // 31..40 outside
    steps.insert(steps.end(), 3, Step{{10, 10}});               // 41..43 inside again
    steps.push_back(Step{{10, 10}, false});
    script(Point{10, 10}, steps);
    const Int start = TickCount();
    std::vector<Int> at;
    // Calls fall due at ticks 0, 24, 28 and 32. The pointer has left by 31, so the fourth waits
    // until it is back at 41. The next would be due at 45, but the button comes up at 44.
    const Int part = TrackControl(c, Point{10, 10}, [&](const ControlHandle& who, Int p) {
        EXPECT_EQ(who, c);
        EXPECT_EQ(p, inButton);
        // The part is highlighted before the action runs, so the action already finds it pressed.
        EXPECT_EQ(who->contrlHilite, inButton);
        at.push_back(TickCount() - start);
    }, false);
    EXPECT_EQ(part, inButton);
    // Not while outside; back inside the old schedule is due at once, then 4 ticks later.
    EXPECT_EQ(at, (std::vector<Int>{0, 24, 28, 41}));
    EXPECT_FALSE(overran);
}

TEST_F(ControlsTest, TrackingWithAMouseUpAlreadyQueuedRunsTheActionOnceAfterOnePoll)
{
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ControlHandle c = NewControl(port, Rect{0, 0, 40, 40}, pstr(""), true, 0, 0, 0, pushButProc, 0);
    script(Point{10, 10}, {});
    {
        Input& in = Input::shared();
        std::lock_guard<std::mutex> held(in.lock);
        in.enqueue(EventRecord{keyDown, 'a', 0, Point{}, 0}); // stays queued; must not make the loop spin
        in.enqueue(EventRecord{mouseUp, 0, 0, Point{10, 10}, btnState});
        // Clearing the button here keeps the waiter from seeing a second release, which would
        // queue another mouse-up.
        in.button = false;
    }
    Int calls = 0;
    EXPECT_EQ(TrackControl(c, Point{10, 10}, [&](const ControlHandle&, Int) { ++calls; }, false), inButton);
    EXPECT_EQ(calls, 1);
    // The queued release does not skip the wait: the loop polls once before it ends.
    EXPECT_EQ(polls, 1u);
    EXPECT_EQ(queuedMouseUps(), 0u);
    EventRecord e;
    // Tracking takes only the mouse-up out of the queue; the key press is left for the caller's
    // event loop.
    EXPECT_TRUE(OSEventAvail(keyDownMask, e));
}

TEST_F(ControlsTest, UseDefaultTakesTheControlsOwnActionEvenWhenItHasNone)
{
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ControlHandle c = NewControl(port, Rect{0, 0, 40, 40}, pstr(""), true, 0, 0, 0, pushButProc, 0);
    Int passed = 0, own = 0;
    ControlActionProc action = [&](const ControlHandle&, Int) { ++passed; };
    script(Point{10, 10}, {{{10, 10}, false}});
    // Asking for the default rules out the passed action altogether. It is not a fallback, so a
    // control without its own action calls nothing.
    EXPECT_EQ(TrackControl(c, Point{10, 10}, action, true), inButton);
    EXPECT_EQ(passed, 0);
    SetCtlAction(c, [&](const ControlHandle&, Int) { ++own; });
    // The script is armed again because the first run used its only step and left the button up.
    script(Point{10, 10}, {{{10, 10}, false}});
    EXPECT_EQ(TrackControl(c, Point{10, 10}, action, true), inButton);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(passed, 0);
}

TEST_F(ControlsTest, PressOutsideEveryPartReturnsAtOnce)
{
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ControlHandle c = NewControl(port, Rect{0, 0, 40, 40}, pstr(""), true, 0, 0, 0, pushButProc, 0);
    script(Point{60, 60}, {});
    Int calls = 0;
    EXPECT_EQ(TrackControl(c, Point{60, 60}, [&](const ControlHandle&, Int) { ++calls; }, false), 0);
    // No part is hit, so the call returns without waiting, although the button is still down. The
    // mouse-up is then left to the caller.
    EXPECT_EQ(polls, 0u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(c->contrlHilite, 0);
}

TEST_F(ControlsTest, DraggingTheThumbCentresItUnderThePointer)
{
    struct Case {
        Int v;
        Int value;
    };
    // The thumb is 16 long, so its top is the pointer minus 8, and its travel of 52 starts at 16:
    // the value is (v - 24) * 10 / 52. At 50 that is 260 / 52 = 5, and at 37 it is 2.5, stored as
    // 2. Positions 0 and 99 fall outside the travel and are held at the ends of the range.
    const Case cases[] = {{24, 0}, {50, 5}, {76, 10}, {0, 0}, {99, 10}, {30, 1}, {37, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.v);
        Int draws = 0;
        ControlManager::shared().registerDef(1, [&](Int var, const ControlHandle& c, Int message, Int param) -> Int {
            draws += message == drawCntl;
            return scrollBar(var, c, message, param);
        });
        GrafPtr port = offsetPort();
        // The bar starts 100 below the port's top: pos = local v - 100 = global v. Value 3: thumb at 31..47.
        ControlHandle c = NewControl(port, Rect{100, 200, 200, 216}, pstr(""), true, 3, 0, 10, scrollBarProc, 0);
        draws = 0;
        // The press at 40 lies inside the thumb at 31 to 46. The first sample repeats it, then the
        // pointer jumps to the case's position and rests there for a second sample before the
        // release.
        script(Point{40, 5}, {{{40, 5}}, {{k.v, 5}}, {{k.v, 5}}, {{k.v, 5}, false}});
        Int calls = 0;
        EXPECT_EQ(TrackControl(c, Point{140, 205}, [&](const ControlHandle&, Int) { ++calls; }, false), inThumb);
        EXPECT_EQ(c->contrlValue, k.value);
        // The action is passed but not called: a caller learns of a thumb drag only from the
        // returned part and the new value.
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(c->contrlHilite, 0);
        // Drawn once for the one change of value; the unmoved samples draw nothing.
        EXPECT_EQ(draws, k.value == 3 ? 0 : 1);
        EXPECT_EQ(queuedMouseUps(), 0u);
    }
}

TEST_F(ControlsTest, ThumbReleasedAtOnceKeepsItsValue)
{
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ControlHandle c = NewControl(port, Rect{0, 0, 100, 16}, pstr(""), true, 5, 0, 10, scrollBarProc, 0);
    script(Point{45, 5}, {{{45, 5}, false}});
    EXPECT_EQ(TrackControl(c, Point{45, 5}, nullptr, false), inThumb);
    // Centring the thumb under row 45 would give (45 - 24) * 10 / 52, about 4. The value stays 5,
    // so a press without movement does not make the thumb jump.
    EXPECT_EQ(c->contrlValue, 5);
    EXPECT_EQ(queuedMouseUps(), 0u);
}

TEST_F(ControlsTest, TrackingKeepsTheServiceStepRunning)
{
    GrafPtr port = testPort(Rect{0, 0, 100, 100});
    ControlHandle c = NewControl(port, Rect{0, 0, 40, 40}, pstr(""), true, 0, 0, 0, pushButProc, 0);
    Int served = 0;
    script(Point{10, 10}, {{{10, 10}}, {{10, 10}}, {{10, 10}, false}});
    // Work posted from the action (as another thread would) runs in the loop's service step.
    TrackControl(c, Point{10, 10}, [&](const ControlHandle&, Int) { GameThread::perform([&] { ++served; }); }, false);
    // The release comes at tick 3, well before the first repeat at 24, so the action posts once.
    // The posted work must have run by the time TrackControl returns.
    EXPECT_EQ(served, 1);
}
