/*
 * Exercises the event layer of a Mac Toolbox emulation from the input queue up: posting and
 * masking events, fetching them along with window activates and updates, idle waiting, the game
 * thread's service step, and script-driven time. The EventsTest cases run under an injected clock
 * and waiter, so a wait returns at once and moves the fake time on. Code that inspects the shared
 * input queue directly takes its lock first, because host input and the game may touch it from
 * different threads. The last section uses a script clock and a real second thread, so its tests
 * settle that thread before they read what it did. The tests named GameThread and TickClock use
 * plain TEST and work with real threads or the main queue.
 */
#include "App.h"
#include "Events.h"
#include "Menus.h"
#include "OSUtils.h"
#include "Screen.h"
#include "ScriptHost.h"
#include "ProcessState.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Nanoseconds in a sixtieth of a second, rounded up, so adding n of these is never short of n
// ticks: 3 * kTick is 50,000,001, just past an exact 50,000,000.
constexpr std::uint64_t kTick = 16'666'667;

// Windows are only compared by identity here, so a stand-in object serves without the Window Manager.
WindowPtr fakeWindow()
{
    auto owner = std::make_shared<long>(0);
    // The aliasing constructor shares ownership of the long while pointing at its address as a
    // WindowRecord. The address is distinct as long as the owner lives, which is all that
    // comparison needs; the pointer must not be dereferenced, since no WindowRecord exists there.
    return WindowPtr(owner, reinterpret_cast<WindowRecord*>(owner.get()));
}

struct FakeWindows : EventWindowSource {
    struct Notice {
        WindowPtr window;
        bool activate;
    };
    // Handed out from the front, so a test lists a deactivate before the activate that follows it.
    std::vector<Notice> pending;
    std::vector<WindowPtr> needingUpdate;

    bool nextActivate(WindowPtr& window, bool& activate, bool remove) override
    {
        if (pending.empty()) return false;
        window = pending.front().window;
        activate = pending.front().activate;
        // With remove false this is a peek, and the same notice comes back on the next call.
        if (remove) pending.erase(pending.begin());
        return true;
    }
    // The window stays listed after it is reported, so the update repeats until the test clears
    // the list, much as a real window keeps asking until it is redrawn.
    WindowPtr nextUpdate() override { return needingUpdate.empty() ? nullptr : needingUpdate.front(); }
};

// Every test runs on an injected clock; a timed wait moves it on by the time asked and is recorded.
class EventsTest : public ::testing::Test {
protected:
    // Starting at five seconds shows that ticks count from the clock's own start and not from
    // zero: the first TickCount is 1, where counting from zero would give 301.
    std::atomic<std::uint64_t> now{5'000'000'000};
    std::vector<std::uint64_t> waits;

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        Input::setWaiter([this](std::uint64_t ns) {
            waits.push_back(ns);
            // Moving the clock here is what lets a waiting loop finish; without it Delay would
            // sleep again and again at the same tick.
            now += ns;
        });
    }
    void TearDown() override
    {
        // Both callbacks capture the fixture, so they must be unset before it is destroyed.
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
        Events::setWindowSource(nullptr);
    }
    void advanceTicks(Int n) { now += static_cast<std::uint64_t>(n) * kTick; }
    static Input& input() { return Input::shared(); }
    // Takes the input lock itself, so it must not be called while the caller holds that lock:
    // std::mutex cannot be locked twice by one thread.
    static std::size_t queued()
    {
        std::lock_guard<std::mutex> held(input().lock);
        return input().queue.size();
    }
};

} // namespace

TEST_F(EventsTest, TickCountStartsAtOneAndCountsWholeTicks)
{
    EXPECT_EQ(TickCount(), 1);
    // One nanosecond short of kTick must still read as the first tick; the next nanosecond
    // completes it and gives 2, and 58 more ticks give 60.
    now += kTick - 1;
    EXPECT_EQ(TickCount(), 1);
    now += 1;
    EXPECT_EQ(TickCount(), 2);
    advanceTicks(58);
    EXPECT_EQ(TickCount(), 60);
}

TEST_F(EventsTest, QueueCapDropsOldestAutoKeyElseOldest)
{
    struct Case {
        const char* name;
        Int autoKeyAt; // -1: none
        Int expectFirstMessage;
        Int expectGone;
    };
    const Case cases[] = {
        {"no auto-key: the oldest goes", -1, 1, 0},
        {"an auto-key goes even when not the oldest", 40, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty queue, otherwise the events left by the case before would
        // already fill it.
        input().reset();
        // The message doubles as the event's place in line, 0 to 99, so the survivors show which
        // one was dropped when the 101st arrives.
        for (Int i = 0; i < 100; ++i) input().post(EventRecord{i == c.autoKeyAt ? autoKey : keyDown, i, 0, {}, 0});
        input().post(EventRecord{keyDown, 100, 0, {}, 0});
        std::lock_guard<std::mutex> held(input().lock);
        ASSERT_EQ(input().queue.size(), 100u);
        EXPECT_EQ(input().queue.front().message, c.expectFirstMessage);
        EXPECT_EQ(input().queue.back().message, 100);
        for (const EventRecord& e : input().queue) EXPECT_NE(e.message, c.expectGone);
    }
}

TEST_F(EventsTest, DroppedMenuChoiceForgetsOnlyItsOwnChoice)
{
    input().menuChoice(1001, 3);
    input().menuChoice(1002, 4);
    // Two menu tokens and 99 keys make 101 events, one over the cap of 100. With no auto-key to
    // sacrifice, the oldest goes, which is the token of choice 1, and its map entry must go with
    // it while choice 2 keeps its own.
    for (Int i = 0; i < 99; ++i) PostEvent(keyDown, i);
    std::lock_guard<std::mutex> held(input().lock);
    EXPECT_EQ(input().queue.size(), 100u);
    EXPECT_EQ(input().menuChoices.count(1), 0u);
    ASSERT_EQ(input().menuChoices.count(2), 1u);
    EXPECT_EQ(input().menuChoices[2], (1002 << 16) + 4);
}

TEST_F(EventsTest, MouseQueuesOnlyButtonChanges)
{
    input().setMouse(10, 30, true);
    input().setMouse(50, 60, true);
    input().setMouse(55, 65, true);
    input().setMouse(70, 80, false);
    input().setMouse(71, 81, false);
    std::lock_guard<std::mutex> held(input().lock);
    ASSERT_EQ(input().queue.size(), 2u);
    // setMouse takes x then y, while Point holds the vertical first, so (10, 30) becomes Point{30,
    // 10}. The btnState bit means the button is up, which is why the press carries 0 and the
    // release carries the bit.
    EXPECT_EQ(input().queue[0], (EventRecord{mouseDown, 0, 1, Point{30, 10}, 0}));
    EXPECT_EQ(input().queue[1], (EventRecord{mouseUp, 0, 1, Point{80, 70}, btnState}));
    // The last move queued nothing, yet the current position still follows it.
    EXPECT_EQ(input().mouse, (Point{81, 71}));
}

TEST_F(EventsTest, KeysCarryCharacterKeyCodeAndButtonState)
{
    input().key('a', 0, 0, true, false);
    input().key('a', 0, 0, true, true);
    input().key('a', 0, 0, false, false);
    input().key('q', 12, cmdKey, true, false);
    std::lock_guard<std::mutex> held(input().lock);
    // Four calls leave three events: releasing a key clears its keysDown entry but queues nothing.
    ASSERT_EQ(input().queue.size(), 3u);
    EXPECT_EQ(input().queue[0].what, keyDown);
    EXPECT_EQ(input().queue[0].message, 0x61);
    EXPECT_EQ(input().queue[0].modifiers, btnState);
    EXPECT_EQ(input().queue[1].what, autoKey);
    // The key code sits in the high byte and the character in the low one: code 12 is 0x0C and 'q'
    // is 0x71, giving 0x0C71.
    EXPECT_EQ(input().queue[2].message, 0x0C71);
    EXPECT_EQ(input().queue[2].modifiers, cmdKey | btnState);
    EXPECT_TRUE(input().keysDown[12]);
    EXPECT_FALSE(input().keysDown[0]);
}

TEST_F(EventsTest, MenuChoiceIsATokenMouseDownInTheMenuBar)
{
    input().menuChoice(1001, 3);
    // Only the low word of the item is kept, so 0x10004 is stored as item 4. Without that cut the
    // extra bit would spill into the menu ID held in the high word.
    input().menuChoice(1001, 0x10004);
    std::lock_guard<std::mutex> held(input().lock);
    ASSERT_EQ(input().queue.size(), 2u);
    // The message is the negated key into menuChoices: -1 finds entry 1, whose value is 1001 *
    // 65536 + 3.
    EXPECT_EQ(input().queue[0], (EventRecord{mouseDown, -1, 1, Point{2, 2}, btnState}));
    EXPECT_EQ(input().queue[1].message, -2);
    EXPECT_EQ(input().menuChoices[1], 1001 * 65536 + 3);
    EXPECT_EQ(input().menuChoices[2], 1001 * 65536 + 4);
}

TEST_F(EventsTest, TakeMatchesOnlyCodesWhoseMaskBitIsSet)
{
    input().post(EventRecord{23, 1, 0, {}, 0});
    // Neither -1 nor 64 can serve as a shift count for a mask bit, as such a shift is undefined in
    // C++. These events match none of the masks tried here and are the two left at the end.
    input().post(EventRecord{-1, 2, 0, {}, 0});
    input().post(EventRecord{64, 3, 0, {}, 0});
    EXPECT_FALSE(input().take(0, false));
    EXPECT_FALSE(input().take(everyEvent, false));
    auto found = input().take(Int{1} << 23, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->message, 1);
    EXPECT_EQ(queued(), 2u);
}

TEST_F(EventsTest, InputWaitSkipsForNothingAndForAQueuedEvent)
{
    input().wait(0);
    // Zero and negative tick counts return without reaching the waiter, so a negative number never
    // turns into a huge unsigned time.
    input().wait(-5);
    EXPECT_TRUE(waits.empty());
    input().wait(3);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], 3 * kTick);
    PostEvent(keyDown, 0);
    input().wait(3);
    EXPECT_EQ(waits.size(), 1u);
}

TEST_F(EventsTest, ServiceStepRunsPostedWorkThenHooksAndDefersNestedWork)
{
    std::vector<std::string> log;
    GameThread::addHousekeeping([&] {
        log.push_back("hook");
        GameThread::service(false); // re-entry does nothing
    });
    GameThread::perform([&] {
        log.push_back("first");
        // Work posted while the step is running waits for the next step, so a task that keeps
        // posting itself cannot hold one step open forever. That is why "nested" appears only
        // after the first "hook".
        GameThread::perform([&] { log.push_back("nested"); });
        // A call from inside posted work is ignored, just as it is from a hook; otherwise "nested"
        // would run here, ahead of the hook.
        GameThread::service(false);
    });
    EXPECT_TRUE(GameThread::hasPendingWork());
    GameThread::service(false);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "hook"}));
    EXPECT_TRUE(GameThread::hasPendingWork());
    GameThread::service(false);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "hook", "nested", "hook"}));
    EXPECT_FALSE(GameThread::hasPendingWork());
}

TEST_F(EventsTest, FetchOrderIsActivateThenQueueThenUpdate)
{
    FakeWindows windows;
    Events::setWindowSource(&windows);
    WindowPtr back = fakeWindow(), front = fakeWindow();
    windows.pending = {{back, false}, {front, true}};
    windows.needingUpdate = {front};
    PostEvent(keyDown, 0x61);

    EventRecord e;
    ASSERT_TRUE(EventAvail(everyEvent, e));
    EXPECT_EQ(e.what, activateEvt);
    // For an activate event the low modifier bit tells the direction: 0 for the window being
    // deactivated, 1 for the one coming to the front.
    EXPECT_EQ(e.modifiers, 0);
    EXPECT_EQ(e.window(), back);
    // EventAvail only peeks, so both notices are still pending and the next fetch returns the same
    // deactivate.
    EXPECT_EQ(windows.pending.size(), 2u);

    ASSERT_TRUE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(e.what, activateEvt);
    EXPECT_EQ(e.window(), back);
    ASSERT_TRUE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(e.what, activateEvt);
    EXPECT_EQ(e.modifiers, 1);
    EXPECT_EQ(e.window(), front);
    ASSERT_TRUE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(e.what, keyDown);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GetNextEvent(everyEvent, e));
        EXPECT_EQ(e.what, updateEvt);
        EXPECT_EQ(e.window(), front);
    }
    windows.needingUpdate.clear();
    EXPECT_FALSE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(e.what, nullEvent);
}

TEST_F(EventsTest, MasksKeepActivatesAndUpdatesOut)
{
    FakeWindows windows;
    Events::setWindowSource(&windows);
    WindowPtr w = fakeWindow();
    windows.pending = {{w, true}};
    windows.needingUpdate = {w};
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(everyEvent & ~activMask & ~updateMask, e));
    // An activate that the mask leaves out is not consumed; it stays pending for a later call that
    // allows it, and does not block the update fetched next.
    EXPECT_EQ(windows.pending.size(), 1u);
    ASSERT_TRUE(GetNextEvent(updateMask, e));
    EXPECT_EQ(e.what, updateEvt);
}

TEST_F(EventsTest, OSEventAvailSeesOnlyMouseAndKeysWithoutServicing)
{
    FakeWindows windows;
    Events::setWindowSource(&windows);
    windows.pending = {{fakeWindow(), true}};
    windows.needingUpdate = {fakeWindow()};
    bool ran = false;
    GameThread::perform([&] { ran = true; });
    // The queue now holds an event whose mask bit is in everyEvent, yet OSEventAvail must pass
    // over it, because it answers for mouse and key events alone. The mouseUp posted below is then
    // found behind it.
    PostEvent(updateEvt, 0);
    EventRecord e;
    EXPECT_FALSE(OSEventAvail(everyEvent, e));
    EXPECT_EQ(e.what, nullEvent);
    PostEvent(mouseUp, 7);
    ASSERT_TRUE(OSEventAvail(everyEvent, e));
    EXPECT_EQ(e.message, 7);
    EXPECT_EQ(queued(), 2u);
    EXPECT_FALSE(ran);

    // Keys and their repeats too, each under its own mask bit.
    FlushEvents(everyEvent, 0);
    PostEvent(keyDown, 'a');
    PostEvent(autoKey, 'b');
    ASSERT_TRUE(OSEventAvail(autoKeyMask, e));
    EXPECT_EQ(e.what, autoKey);
    EXPECT_EQ(e.message, 'b');
    ASSERT_TRUE(OSEventAvail(keyDownMask | autoKeyMask, e));
    EXPECT_EQ(e.what, keyDown);
    EXPECT_FALSE(OSEventAvail(mDownMask | mUpMask | keyUpMask, e));
    EXPECT_EQ(queued(), 2u);
}

TEST_F(EventsTest, WaitNextEventSleepsAtMostTwoTicksAndReportsButtonUp)
{
    EventRecord e;
    EXPECT_FALSE(WaitNextEvent(everyEvent, e, 60));
    ASSERT_EQ(waits.size(), 1u);
    // The request for 60 ticks is cut to 2, so the loop comes back for service often. Starting at
    // tick 1, the null event is therefore stamped 3.
    EXPECT_EQ(waits[0], 2 * kTick);
    EXPECT_EQ(e.what, nullEvent);
    EXPECT_EQ(e.when, 3);
    EXPECT_EQ(e.modifiers, btnState);
    EXPECT_EQ(e.where, (Point{180, 256}));
}

TEST_F(EventsTest, PollingLoopGetsOneNullEventPerTick)
{
    EventRecord e;
    // Half a tick is 8,333,333 ns. The second null event then has to wait the remaining 8,333,334
    // ns, which lands exactly on kTick and so on tick 2.
    now += kTick / 2;
    EXPECT_FALSE(WaitNextEvent(everyEvent, e, 0));
    EXPECT_TRUE(waits.empty()) << "the first null event of a tick comes at once";
    EXPECT_FALSE(WaitNextEvent(everyEvent, e, 0));
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], kTick / 2 + 1) << "waits only to the start of the next tick";
    EXPECT_EQ(e.when, 2);

    // Work posted after the service step, or an event queued after the queue was looked at, ends the idle
    // wait before it starts; an event the mask leaves out does not.
    bool postOnce = true;
    // Idle hooks run after the service step, so the work posted from here is still pending when
    // the wait would begin.
    Events::idleHooks().push_back([&] {
        if (postOnce) GameThread::perform([] {});
        postOnce = false;
    });
    EXPECT_FALSE(WaitNextEvent(everyEvent, e, 0));
    EXPECT_EQ(waits.size(), 1u);
    struct QueueingWindows : FakeWindows {
        bool queueOnce = true;
        WindowPtr nextUpdate() override
        {
            // The window source is asked for updates only after the queue has been searched, so
            // posting from here reproduces an event that arrives in that gap. The flag limits it
            // to one, leaving the next call with an old event and nothing new.
            if (queueOnce) PostEvent(keyDown, 1);
            queueOnce = false;
            return nullptr;
        }
    } queueing;
    Events::setWindowSource(&queueing);
    EXPECT_FALSE(WaitNextEvent(everyEvent & ~keyDownMask, e, 0));
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_FALSE(WaitNextEvent(everyEvent & ~keyDownMask, e, 0));
    EXPECT_EQ(waits.size(), 2u) << "a stale event left out by the mask does not keep the loop spinning";
    FlushEvents(everyEvent, 0);

    // A moved tick answers at once, so VBL tasks still see every tick.
    advanceTicks(1);
    std::size_t before = waits.size();
    EXPECT_FALSE(WaitNextEvent(everyEvent, e, 0));
    EXPECT_EQ(waits.size(), before);
    EventAvail(everyEvent, e);
    EventAvail(everyEvent, e);
    EXPECT_EQ(waits.size(), before) << "peeking never waits";

    // A short sleep over a queue that holds only events the mask leaves out still waits for the tick.
    PostEvent(keyDown, 2);
    // Input::wait returns at once when an event is queued, but a masked-out key must not cut this
    // sleep short, or a loop using the same mask would spin.
    EXPECT_FALSE(WaitNextEvent(everyEvent & ~keyDownMask, e, 1));
    EXPECT_EQ(waits.size(), before + 1);
}

TEST_F(EventsTest, FlushEventsRemovesMatchingAndKeepsOrder)
{
    PostEvent(keyDown, 1);
    PostEvent(mouseDown, 2);
    PostEvent(keyDown, 3);
    PostEvent(autoKey, 4);
    FlushEvents(keyDownMask, 0);
    {
        // The inner braces release the lock before queued() takes it again. The auto-key survives
        // the flush because it has its own mask bit, apart from keyDownMask.
        std::lock_guard<std::mutex> held(input().lock);
        ASSERT_EQ(input().queue.size(), 2u);
        EXPECT_EQ(input().queue[0].message, 2);
        EXPECT_EQ(input().queue[1].message, 4);
    }
    FlushEvents(everyEvent, 0);
    EXPECT_EQ(queued(), 0u);
}

TEST_F(EventsTest, StillDownEndsAtAQueuedMouseUpAndWaitMouseUpTakesIt)
{
    input().setMouse(5, 5, true);
    EXPECT_TRUE(StillDown());
    EXPECT_TRUE(WaitMouseUp());
    {
        // The host still reports the button down, but the release is already queued.
        std::lock_guard<std::mutex> held(input().lock);
        // enqueue is called with the lock already held. Queuing the release by hand, instead of
        // through setMouse, leaves the host's button state down, which sets the two sources
        // against each other.
        input().enqueue(EventRecord{mouseUp, 0, 0, {}, 0});
    }
    EXPECT_FALSE(StillDown());
    // Asking twice shows that StillDown leaves the mouse-up in the queue. WaitMouseUp removes it,
    // after which StillDown sees only the host's button and answers true again.
    EXPECT_FALSE(StillDown());
    EXPECT_FALSE(WaitMouseUp());
    EXPECT_TRUE(StillDown());
    EXPECT_EQ(waits.size(), 6u) << "each poll waits one tick for new input, stale events or not";
}

TEST_F(EventsTest, DelayWaitsTheTicksOrEndsAtQuit)
{
    Int start = TickCount(), final = 0;
    int steps = 0;
    GameThread::addHousekeeping([&] { ++steps; });
    Delay(30, final);
    EXPECT_GE(final, start + 30);
    // The service step runs once for each tick waited, so housekeeping goes on during a long
    // Delay.
    EXPECT_EQ(steps, 30);

    Delay(0, final);
    Delay(-4, final);
    EXPECT_EQ(steps, 30) << "no service step for nothing to wait";

    input().quitRequested.store(true);
    start = TickCount();
    Delay(30, final);
    // Even with quit requested, Delay passes one tick and makes one service step before it
    // returns, taking the count from 30 to 31.
    EXPECT_EQ(final, start + 1);
    EXPECT_EQ(steps, 31);
}

TEST_F(EventsTest, DelaySleepsEachTickWhateverTheQueueHolds)
{
    GameThread::reset();
    input().reset();
    // Leaves a key event in the queue that Delay will never take, the situation in which a wait
    // that ends on any queued event would return at once.
    input().key('a', 0, 0, true, false);
    int steps = 0;
    // A pause that spun would never see the clock move; the quit ends such a run instead of hanging it.
    GameThread::addHousekeeping([&] {
        if (++steps > 1000) input().quitRequested.store(true);
    });
    const Int start = TickCount();
    Int final = 0;
    Delay(30, final);
    EXPECT_EQ(final, start + 30);
    EXPECT_EQ(steps, 30) << "one service step a tick";
    EXPECT_EQ(waits, std::vector<std::uint64_t>(30, kTick));
    EXPECT_EQ(queued(), 1u) << "the event stays for the game";
    input().reset();
    GameThread::reset();
}

TEST_F(EventsTest, GetKeysSetsOneBitPerKeyHeld)
{
    input().key('a', 0, 0, true, false);
    input().key('q', 12, 0, true, false);
    input().key(0, 127, 0, true, false);
    Bytes keys;
    GetKeys(keys);
    // Sixteen bytes hold 128 keys. The code divided by 8 picks the byte and the remainder the bit:
    // code 12 is byte 1, bit 4, or 0x10, and code 127 is byte 15, bit 7, or 0x80.
    Bytes expected(16, 0);
    expected[0] = 0x01;
    expected[1] = 0x10;
    expected[15] = 0x80;
    EXPECT_EQ(keys, expected);
}

TEST_F(EventsTest, PostEventStampsTickAndMouseWithNoModifiers)
{
    input().setMouse(40, 50, false);
    advanceTicks(4);
    EXPECT_EQ(PostEvent(kHighLevelEvent, 99), noErr);
    EventRecord e;
    // High-level events have code 23 while highLevelEventMask is bit 10, so the mask is shifted by
    // 13 to reach the bit that the code is matched against.
    ASSERT_TRUE(GetNextEvent(highLevelEventMask << 13, e));
    // The modifiers stay 0 although the button is up; events from the host's mouse and keys would
    // carry btnState here.
    EXPECT_EQ(e, (EventRecord{kHighLevelEvent, 99, 5, Point{50, 40}, 0}));
}

TEST_F(EventsTest, WindowsKeepOneTagForTheRun)
{
    WindowPtr a = fakeWindow(), b = fakeWindow();
    EventRecord e1, e2, e3;
    e1.setWindow(a);
    e2.setWindow(a);
    e3.setWindow(b);
    EXPECT_EQ(e1.message, 1);
    EXPECT_EQ(e2.message, 1);
    EXPECT_EQ(e3.message, 2);
    e3.setWindow(nullptr);
    // Setting a null window leaves the earlier tag in the message, so the event still names b.
    EXPECT_EQ(e3.window(), b);
    EventRecord none;
    none.message = 77;
    // A message that was never handed out as a tag yields null instead of a stray window.
    EXPECT_EQ(none.window(), nullptr);
}

TEST_F(EventsTest, RemovedMenuTokenBecomesThePendingChoice)
{
    input().menuChoice(1001, 3);
    EventRecord e;
    ASSERT_TRUE(EventAvail(everyEvent, e));
    EXPECT_EQ(MenuSelect(e.where), 0) << "a peek does not take the choice";
    ASSERT_TRUE(GetNextEvent(everyEvent, e));
    EXPECT_EQ(MenuSelect(e.where), 1001 * 65536 + 3);
    // The choice is handed over once; a second MenuSelect without a new token finds nothing.
    EXPECT_EQ(MenuSelect(e.where), 0);
}

TEST(GameThread, RunsTheGameNamedWithItsStackThenPublishesAndPostsExit)
{
    ASSERT_TRUE(MainQueue::isMainThread());
    EXPECT_FALSE(GameThread::isGameThread());
    std::atomic<bool> onGameThread{false};
    std::atomic<bool> exited{false};
    std::string name;
    // The name and stack size need no atomics: the body has finished writing them before the exit
    // callback runs, and they are read only after exited is seen.
    std::size_t stack = 0;
    Int publishedBefore = Screen::shared().published();
    GameThread::start(
        [&] {
            onGameThread = GameThread::isGameThread();
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            name = buffer;
            pthread_attr_t attr;
            // This GNU call fills in the attributes of the running thread, and they must be
            // destroyed afterwards.
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        },
        [&] { exited = MainQueue::isMainThread(); });
    while (!exited) MainQueue::runFor(10'000'000);
    EXPECT_TRUE(onGameThread);
    EXPECT_FALSE(GameThread::isGameThread());
    EXPECT_EQ(name, "The Brenvale");
    EXPECT_GE(stack, std::size_t{64} << 20);
    EXPECT_EQ(publishedBefore, -1);
    EXPECT_EQ(Screen::shared().published(), Screen::shared().generation()) << "the game's end publishes";
    EXPECT_EQ(Screen::shared().snapshot().width, 512);
}

TEST_F(EventsTest, VBLTasksRunInTheServiceStep)
{
    int runs = 0;
    VBLTaskPtr task = makeVBLTask();
    task->vblCount = 3;
    task->vblAddr = [&](const VBLTaskPtr& t) {
        ++runs;
        // A task is due again only if it sets its own count. Six ticks then pass before the next
        // service step, which catches up by running it twice, at the third and the sixth.
        t->vblCount = 3;
    };
    VInstall(task);
    SystemTask();
    advanceTicks(6);
    SystemTask();
    EXPECT_EQ(runs, 2);
    VRemove(task);
}

TEST(GameThread, PostedWorkEndsAWaitOnTheInputCondition)
{
    // The wait is an hour long: only the broadcast of perform (or its pending flag) can end it.
    std::atomic<bool> ran{false};
    std::thread game([&] {
        // The count is in ticks: 60 per second over 3,600 seconds makes 216,000.
        Input::shared().wait(60 * 60 * 60);
        GameThread::service(false);
    });
    GameThread::perform([&] { ran = true; });
    game.join();
    EXPECT_TRUE(ran);
}

TEST(GameThread, WaitForMainOnTheMainThreadTurnsTheQueueUntilCompletion)
{
    std::function<void(int)> complete;
    int answer = GameThread::waitForMain<int>([&](std::function<void(int)> done) {
        complete = done;
        // The completion is itself main-thread work, so waitForMain must run the queue while it
        // waits. If it just blocked here, the posted call could never run.
        MainQueue::post([&] { complete(42); });
    });
    EXPECT_EQ(answer, 42);
}

TEST_F(EventsTest, GetMouseAnswersThePortsLocalCoordinates)
{
    GrafPtr saved = thePort;
    // The bounds put the screen's top left corner at (-40, -10) in local coordinates, so global v
    // 60 becomes 20 and global h 100 becomes 90.
    BitMap bits(Screen::shared().bits().baseAddr, 0, Screen::kRowBytes, Rect{-40, -10, 302, 502});
    SetPort(GrafPort::make(bits));
    input().setMouse(100, 60, false);
    Point local;
    GetMouse(local);
    EXPECT_EQ(local, (Point{20, 90}));
    // thePort is global, so it is put back to keep this port from reaching later tests.
    thePort = saved;
}

// Whichever thread reads the clock first sets its start; every other thread must see that same start.
TEST(TickClock, ThreadsRacingToTheFirstUseAllSeeOneStart)
{
    constexpr int kThreads = 16;
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    std::vector<std::uint64_t> starts(kThreads);
    std::vector<Int> ticks(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            // The threads spin until all sixteen have started, so that their first clock reads
            // fall as close together as possible.
            while (!go.load()) {
            }
            // Each thread writes only its own element, so the vectors need no lock; the results
            // are read after the joins.
            ticks[static_cast<std::size_t>(i)] = TickCount();
            starts[static_cast<std::size_t>(i)] = TickClock::startTime();
        });
    }
    while (ready.load() < kThreads) {
    }
    go = true;
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[static_cast<std::size_t>(i)], starts[0]);
        EXPECT_GE(ticks[static_cast<std::size_t>(i)], 1);
    }
    EXPECT_EQ(TickClock::startTime(), starts[0]);
}

// ---------------------------------------------------------------------------------------------------
// Script time

namespace {

// A stand-in for the game thread: waits a tick at a time, as the main loop's idle pass does, and keeps
// the tick of every event it takes.
class ScriptClockTest : public ::testing::Test {
protected:
    std::atomic<bool> stop{false};
    std::mutex seenLock;
    std::vector<EventRecord> seen;
    std::thread game;

    void SetUp() override
    {
        resetProcessState();
        ScriptClock::start();
    }
    void TearDown() override
    {
        // The order matters: stop is set before the clock is released, so a thread woken from its
        // wait sees it and leaves its loop. The join comes before the reset, so that the thread no
        // longer uses the state being cleared.
        stop = true;
        ScriptClock::release();
        // Some tests never start this thread, and joining it then would throw.
        if (game.joinable()) game.join();
        resetProcessState();
    }
    void startGame()
    {
        game = std::thread([this] {
            while (!stop) {
                if (auto e = Input::shared().take(everyEvent, true)) {
                    // The test body reads this list while the thread is still alive, hence its own
                    // lock.
                    std::lock_guard<std::mutex> held(seenLock);
                    seen.push_back(*e);
                }
                Input::shared().pollWait();
            }
        });
    }
};

} // namespace

TEST_F(ScriptClockTest, TimePassesOnlyAsTheScriptLetsIt)
{
    std::atomic<Int> delayed{0};
    game = std::thread([&] {
        Int finalTicks = 0;
        Delay(30, finalTicks);
        delayed = finalTicks;
        while (!stop) Input::shared().pollWait();
    });
    // Settling first makes sure Delay has begun at tick 1; otherwise it could start after an
    // advance and end later than 31.
    ScriptClock::settle();
    // However long the machine takes, the game's clock stands until the script lets time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(TickCount(), 1);
    ScriptClock::advance(0.25);
    // A quarter of a second is 15 ticks, so the clock goes from 1 to 16 and then to 31. Delay(30)
    // is still waiting at 16 and ends exactly at 31.
    EXPECT_EQ(TickCount(), 16);
    EXPECT_EQ(delayed.load(), 0);
    ScriptClock::advance(0.25);
    EXPECT_EQ(TickCount(), 31);
    EXPECT_EQ(delayed.load(), 31);
}

TEST_F(ScriptClockTest, AScriptsInputLandsOnTheSameTicksEveryTime)
{
    startGame();
    ScriptHost::Hooks hooks = ScriptHost::Hooks::live();
    hooks.viewport = [] { return Rect{0, 0, 342, 512}; };
    std::ostringstream out;
    // Errors go to the same stream as output, so the empty-string check at the end also proves
    // that no command complained.
    hooks.out = hooks.err = &out;
    // The ticks add up as follows: the half second leads from 1 to 31, the release comes at 36, 6
    // more ticks and the 60 of the wait give 102, the typing starts 6 later at 108, and its second
    // character falls at 111.
    ScriptHost::run({"wait 0.5", "click 10 30", "wait 1", "key return", "type ab"}, "/tmp", hooks);
    ScriptClock::settle();
    std::lock_guard<std::mutex> held(seenLock);
    std::vector<std::pair<Int, Int>> whatWhen;
    for (const EventRecord& e : seen) whatWhen.emplace_back(e.what, e.when);
    // The press at 0.5 s, its release 5 ticks on, the key after the click's 6 ticks and a second, the
    // typed characters 3 ticks apart.
    EXPECT_EQ(whatWhen, (std::vector<std::pair<Int, Int>>{
                            {mouseDown, 31}, {mouseUp, 36}, {keyDown, 102}, {keyDown, 108}, {keyDown, 111}}));
    EXPECT_EQ(out.str(), "");
}

TEST_F(ScriptClockTest, AProgramThatPollsInALoopMovesOnWithTheScript)
{
    // The classic waits of a small program: for the button, for its release while following the mouse,
    // and for a tick to come round; then it idles as an event loop does.
    std::atomic<Int> pressedAt{0}, releasedAt{0}, timedAt{0};
    std::atomic<bool> exited{false};
    // The program runs on the thread GameThread starts, so the fixture's own thread stays unused
    // and teardown has nothing to join.
    GameThread::start(
        [&] {
            while (!Button()) {
            }
            pressedAt = TickCount();
            Point p;
            while (Button()) GetMouse(p);
            releasedAt = TickCount();
            const Int t = releasedAt + 30;
            Int now = 0;
            while ((now = TickCount()) < t) {
            }
            timedAt = now;
            while (!stop) Input::shared().pollWait();
        },
        [&] { exited = true; });
    ScriptHost::Hooks hooks = ScriptHost::Hooks::live();
    hooks.viewport = [] { return Rect{0, 0, 342, 512}; };
    std::ostringstream out;
    hooks.out = hooks.err = &out;
    const auto start = std::chrono::steady_clock::now();
    ScriptHost::run({"wait 0.5", "click 10 30", "wait 1"}, "/tmp", hooks);
    ScriptClock::settle();
    // On the script's ticks, not the settle limit's real minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(ScriptClock::running());
    EXPECT_EQ(pressedAt.load(), 31);
    EXPECT_EQ(releasedAt.load(), 36);
    // The timed wait begins at the release, tick 36, and runs 30 ticks to 66, well inside the
    // script's last second, which ends at 102.
    EXPECT_EQ(timedAt.load(), 66);
    EXPECT_EQ(TickCount(), 102);
    // The program must be let go and its exit callback received before the test returns, because
    // both lambdas refer to local variables here.
    stop = true;
    ScriptClock::release();
    while (!exited) MainQueue::runFor(10'000'000);
}
