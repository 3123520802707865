#include "Events.h"

#include "App.h"
#include "Menus.h"
#include "OSUtils.h"
#include "QuickDraw.h"
#include "Screen.h"
#include "Sound.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr std::uint64_t kNanosecondsPerTick = 16'666'667;

struct ClockState {
    std::mutex lock;
    std::function<std::uint64_t()> source;
    std::atomic<bool> started{false};
    std::atomic<std::uint64_t> start{0};
};

ClockState& sClock()
{
    // Never destroyed: other threads may still read the clock while the process ends.
    static ClockState* state = new ClockState;
    return *state;
}

std::uint64_t hostUptime()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

} // namespace

std::uint64_t TickClock::uptimeNanoseconds()
{
    ClockState& c = sClock();
    std::function<std::uint64_t()> source;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        source = c.source;
    }
    return source ? source() : hostUptime();
}

std::uint64_t TickClock::startTime()
{
    ClockState& c = sClock();
    if (!c.started.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.started.load(std::memory_order_relaxed)) {
            c.start.store(c.source ? c.source() : hostUptime(), std::memory_order_relaxed);
            c.started.store(true, std::memory_order_release);
        }
    }
    return c.start.load(std::memory_order_relaxed);
}

void TickClock::setSource(std::function<std::uint64_t()> nanoseconds)
{
    ClockState& c = sClock();
    std::lock_guard<std::mutex> guard(c.lock);
    c.source = std::move(nanoseconds);
    c.start.store(c.source ? c.source() : hostUptime(), std::memory_order_relaxed);
    c.started.store(true, std::memory_order_release);
}

namespace {

// The tick clock as the toolbox itself reads it: never a poll of the program's.
Int ticksNow()
{
    std::uint64_t start = TickClock::startTime();
    std::uint64_t now = TickClock::uptimeNanoseconds();
    return static_cast<Int>((now - start) / kNanosecondsPerTick + 1);
}

// The program's polls, which on script time may wait (countPoll).
enum class Poll { clock, button, mouse };
void countPoll(Poll kind);

} // namespace

Int TickCount()
{
    countPoll(Poll::clock);
    return ticksNow();
}

// ---- Script time

namespace {

// How long, in real seconds, the script waits for the game to wait before it gives up on script time: a
// game that never waits again would otherwise hold the script for ever.
constexpr int kSettleLimitSeconds = 60;

struct ScriptTime {
    std::atomic<bool> on{false};
    std::atomic<bool> released{false};
    // Script time in nanoseconds; after release the host clock's advance since releasedAt is added.
    std::atomic<std::uint64_t> now{0};
    std::atomic<std::uint64_t> releasedAt{0};
    // Under Input::lock: the game thread's wait in progress.
    bool gameWaiting = false;
    std::uint64_t waitDeadline = 0;
    std::uint64_t waitWakeups = 0;
    std::condition_variable settled;
    // Game thread only: the program's polls of the clock, the button and the mouse since it last waited,
    // and the broadcast count the last of them saw.
    std::uint64_t polls = 0;
    std::uint64_t pollWakeups = 0;
    // The calls polled since then, one bit each.
    unsigned pollsMade = 0;
};

ScriptTime& sScript()
{
    // Never destroyed, like the clock it drives.
    static ScriptTime* s = new ScriptTime;
    return *s;
}

std::uint64_t scriptNow()
{
    ScriptTime& s = sScript();
    std::uint64_t now = s.now.load();
    if (!s.released.load()) return now;
    return now + (hostUptime() - s.releasedAt.load());
}

// True while the game thread waits on script time with nothing that would wake it: no broadcast since the
// wait began, its deadline still ahead, no posted work.
bool gameSettled(Input& in)
{
    ScriptTime& s = sScript();
    return s.gameWaiting && in.wakeups == s.waitWakeups && s.now.load() < s.waitDeadline && !GameThread::hasPendingWork();
}

} // namespace

void ScriptClock::start()
{
    ScriptTime& s = sScript();
    s.now.store(0);
    s.released.store(false);
    s.on.store(true);
    TickClock::setSource(scriptNow);
    // A sound's end comes on the game thread at its tick, not from a thread of its own on the host's clock.
    SoundTimer::setManual(true);
    GameThread::addHousekeeping(SoundTimer::fireDue);
}

bool ScriptClock::running()
{
    ScriptTime& s = sScript();
    return s.on.load() && !s.released.load();
}

void ScriptClock::settle()
{
    if (!running()) return;
    Input& in = Input::shared();
    std::unique_lock<std::mutex> held(in.lock);
    if (sScript().settled.wait_for(held, std::chrono::seconds(kSettleLimitSeconds), [&] { return gameSettled(in) || !running(); }))
        return;
    held.unlock();
    std::fprintf(stderr, "script: the game has not waited for %d s; the script goes on in real time\n", kSettleLimitSeconds);
    release();
}

void ScriptClock::advance(double seconds)
{
    if (!running()) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    const auto ticks = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * 60));
    Input& in = Input::shared();
    ScriptTime& s = sScript();
    for (std::uint64_t k = 0; k < ticks && running(); ++k) {
        settle();
        std::lock_guard<std::mutex> held(in.lock);
        s.now.store(s.now.load() + kNanosecondsPerTick);
        // Not a broadcast: the game's wait sees its deadline, and no event arrived.
        in.cond.notify_all();
    }
    settle();
}

void ScriptClock::release()
{
    ScriptTime& s = sScript();
    if (!s.on.load() || s.released.load()) return;
    Input& in = Input::shared();
    std::lock_guard<std::mutex> held(in.lock);
    s.releasedAt.store(hostUptime());
    s.released.store(true);
    in.cond.notify_all();
    s.settled.notify_all();
}

void ScriptClock::reset()
{
    ScriptTime& s = sScript();
    if (!s.on.load()) return;
    s.on.store(false);
    s.released.store(false);
    s.gameWaiting = false;
    s.polls = 0;
    s.pollWakeups = 0;
    s.pollsMade = 0;
    TickClock::setSource(nullptr);
    SoundTimer::setManual(false);
}

// ---- Event records and window tags

namespace {

struct WindowTags {
    std::map<Int, WindowPtr> byTag;
    std::map<const WindowRecord*, Int> byWindow;
    Int nextTag = 1;
    EventWindowSource* source = nullptr;
    std::vector<std::function<void()>> idleHooks;
    // The tick of the last null event a looping fetch answered; a second one within the same tick waits.
    Int lastIdleTick = 0;
};

// Game thread only; never destroyed.
WindowTags& sWindows()
{
    static WindowTags* s = new WindowTags;
    return *s;
}

} // namespace

WindowPtr EventRecord::window() const
{
    return Events::windowForTag(message);
}

void EventRecord::setWindow(const WindowPtr& w)
{
    if (w) message = Events::windowTag(w);
}

bool eventMatches(const EventRecord& event, Int mask)
{
    return event.what >= 0 && event.what < 64 && ((static_cast<std::uint64_t>(mask) >> event.what) & 1) != 0;
}

Int menuToken(const EventRecord& event)
{
    bool isToken = event.what == mouseDown && event.message < 0 && event.message > INT64_MIN;
    return isToken ? -event.message : 0;
}

Int Events::windowTag(const WindowPtr& window)
{
    WindowTags& t = sWindows();
    auto found = t.byWindow.find(window.get());
    if (found != t.byWindow.end()) return found->second;
    Int tag = t.nextTag++;
    t.byTag[tag] = window;
    t.byWindow[window.get()] = tag;
    return tag;
}

WindowPtr Events::windowForTag(Int tag)
{
    WindowTags& t = sWindows();
    auto found = t.byTag.find(tag);
    return found == t.byTag.end() ? nullptr : found->second;
}

std::vector<std::function<void()>>& Events::idleHooks()
{
    return sWindows().idleHooks;
}

void Events::setWindowSource(EventWindowSource* source)
{
    sWindows().source = source;
}

EventWindowSource* Events::windowSource()
{
    return sWindows().source;
}

void Events::reset()
{
    WindowTags& t = sWindows();
    t.byTag.clear();
    t.byWindow.clear();
    t.nextTag = 1;
    t.source = nullptr;
    t.idleHooks.clear();
    t.lastIdleTick = 0;
}

// ---- The input queue

namespace {

std::function<void(std::uint64_t)>& sWaiter()
{
    static auto* s = new std::function<void(std::uint64_t)>;
    return *s;
}

std::mutex& sWaiterLock()
{
    static auto* s = new std::mutex;
    return *s;
}

} // namespace

Input& Input::shared()
{
    static Input* s = new Input;
    return *s;
}

void Input::reset()
{
    std::lock_guard<std::mutex> held(lock);
    queue.clear();
    mouse = Point{180, 256};
    button = false;
    mods = 0;
    keysDown.fill(false);
    menuChoices.clear();
    nextMenuTag = 1;
    wakeups = 0;
    quitRequested.store(false);
}

void Input::setWaiter(std::function<void(std::uint64_t)> waiter)
{
    std::lock_guard<std::mutex> held(sWaiterLock());
    sWaiter() = std::move(waiter);
}

void Input::broadcastLocked()
{
    ++wakeups;
    cond.notify_all();
}

void Input::wake()
{
    std::lock_guard<std::mutex> held(lock);
    broadcastLocked();
}

void Input::enqueue(const EventRecord& event)
{
    if (queue.size() >= kQueueLimit) {
        auto victim = std::find_if(queue.begin(), queue.end(), [](const EventRecord& e) { return e.what == autoKey; });
        if (victim == queue.end()) victim = queue.begin();
        // A dropped menu choice is forgotten with its event.
        if (Int token = menuToken(*victim)) menuChoices.erase(token);
        queue.erase(victim);
    }
    queue.push_back(event);
}

void Input::setMouse(Int h, Int v, bool down)
{
    std::lock_guard<std::mutex> held(lock);
    mouse = Point{v, h};
    if (down == button) return;
    button = down;
    enqueue(EventRecord{down ? mouseDown : mouseUp, 0, ticksNow(), mouse, down ? mods : (mods | btnState)});
    broadcastLocked();
}

void Input::enqueueKeyDown(Int message, Int keyCode)
{
    if (keyCode >= 0 && keyCode < 128) keysDown[static_cast<std::size_t>(keyCode)] = true;
    enqueue(EventRecord{keyDown, message, ticksNow(), mouse, mods | (button ? 0 : btnState)});
}

void Input::key(std::uint8_t ch, std::uint8_t keyCode, Int modifiers, bool down, bool isRepeat)
{
    std::lock_guard<std::mutex> held(lock);
    mods = modifiers;
    if (keyCode < 128) keysDown[keyCode] = down;
    if (!down) return;
    enqueue(EventRecord{isRepeat ? autoKey : keyDown, Int{ch} + Int{keyCode} * 256, ticksNow(), mouse,
                        mods | (button ? 0 : btnState)});
    broadcastLocked();
}

void Input::setModifiers(Int m)
{
    std::lock_guard<std::mutex> held(lock);
    mods = m;
}

void Input::menuChoice(Int menuID, Int item)
{
    std::lock_guard<std::mutex> held(lock);
    Int token = nextMenuTag++;
    menuChoices[token] = (menuID << 16) + (item & 0xFFFF);
    enqueue(EventRecord{mouseDown, -token, ticksNow(), Point{2, 2}, mods | btnState});
    broadcastLocked();
}

void Input::post(const EventRecord& event)
{
    std::lock_guard<std::mutex> held(lock);
    enqueue(event);
    broadcastLocked();
}

std::optional<EventRecord> Input::take(Int mask, bool remove)
{
    std::lock_guard<std::mutex> held(lock);
    seenWakeups = wakeups;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!eventMatches(*it, mask)) continue;
        EventRecord found = *it;
        if (remove) queue.erase(it);
        return found;
    }
    return std::nullopt;
}

void Input::timedWait(std::unique_lock<std::mutex>& held, std::uint64_t nanoseconds)
{
    std::function<void(std::uint64_t)> waiter;
    {
        std::lock_guard<std::mutex> w(sWaiterLock());
        waiter = sWaiter();
    }
    if (waiter) {
        waiter(nanoseconds);
        return;
    }
    std::uint64_t start = wakeups;
    if (ScriptClock::running()) {
        // Everything drawn and every menu change is out before the script may look at it.
        held.unlock();
        MenuBar::shared().syncIfNeeded();
        Screen::shared().publish(false);
        held.lock();
        ScriptTime& s = sScript();
        s.gameWaiting = true;
        s.polls = 0;
        s.waitDeadline = s.now.load() + nanoseconds;
        s.waitWakeups = start;
        s.settled.notify_all();
        cond.wait(held, [&] { return wakeups != start || s.now.load() >= s.waitDeadline || !ScriptClock::running(); });
        s.gameWaiting = false;
        return;
    }
    cond.wait_for(held, std::chrono::nanoseconds(nanoseconds), [&] { return wakeups != start; });
}

void Input::wait(Int ticks)
{
    if (ticks <= 0) return;
    std::unique_lock<std::mutex> held(lock);
    if (!queue.empty() || GameThread::hasPendingWork()) return;
    timedWait(held, static_cast<std::uint64_t>(ticks) * kNanosecondsPerTick);
}

void Input::waitForTick(Int tick)
{
    std::uint64_t deadline = TickClock::startTime() + static_cast<std::uint64_t>(tick > 1 ? tick - 1 : 0) * kNanosecondsPerTick;
    std::unique_lock<std::mutex> held(lock);
    // Anything that arrived since the fetch looked at the queue ends the idle wait before it starts.
    if (wakeups != seenWakeups || GameThread::hasPendingWork()) return;
    std::uint64_t now = TickClock::uptimeNanoseconds();
    if (now >= deadline) return;
    timedWait(held, deadline - now);
}

void Input::pollWait()
{
    std::unique_lock<std::mutex> held(lock);
    if (GameThread::hasPendingWork()) return;
    timedWait(held, kNanosecondsPerTick);
}

namespace {

// A program that waits the classic way polls the clock, the button or the mouse in a loop of its own. On
// script time nothing would ever change for it, as the clock moves only while the program waits; so past a
// run of polls far longer than any pass of an event loop makes, a poll waits a tick when the same call has
// been made since the program last waited or saw something new (an event, posted work), until the program
// waits of its own accord. The first look at the clock after the button changed still answers its tick.
constexpr std::uint64_t kPollsBeforeWaiting = 10000;

void countPoll(Poll kind)
{
    if (!ScriptClock::running() || !GameThread::isGameThread()) return;
    ScriptTime& s = sScript();
    if (s.polls < kPollsBeforeWaiting) {
        ++s.polls;
        return;
    }
    const unsigned bit = 1u << static_cast<unsigned>(kind);
    Input& in = Input::shared();
    {
        std::lock_guard<std::mutex> held(in.lock);
        if (in.wakeups != s.pollWakeups) {
            // Something new: every call gets to see it before one waits again.
            s.pollWakeups = in.wakeups;
            s.pollsMade = bit;
            return;
        }
        if ((s.pollsMade & bit) == 0) {
            s.pollsMade |= bit;
            return;
        }
    }
    in.pollWait();
    std::lock_guard<std::mutex> held(in.lock);
    s.pollWakeups = in.wakeups;
    s.pollsMade = bit;
    s.polls = kPollsBeforeWaiting;
}

} // namespace

Point Input::mouseLocation()
{
    std::lock_guard<std::mutex> held(lock);
    return mouse;
}

bool Input::isButtonDown()
{
    std::lock_guard<std::mutex> held(lock);
    return button;
}

Int Input::modifiers()
{
    std::lock_guard<std::mutex> held(lock);
    return mods;
}

// ---- The game thread

namespace {

struct GameThreadState {
    std::mutex lock;
    std::vector<std::function<void()>> deferred;
    std::atomic<bool> pending{false};
    // Which start the calling thread belongs to; a later start replaces the game thread.
    std::atomic<std::uint64_t> generation{0};
    // Game thread only.
    bool servicing = false;
    std::vector<std::function<void()>> housekeeping;
};

GameThreadState& sGame()
{
    static GameThreadState* s = new GameThreadState;
    return *s;
}

thread_local std::uint64_t tGameGeneration = 0;

// The VBL runner joins the service step at the first VInstall, whoever starts the game thread.
const bool sVBLHooked = [] {
    VBLRunner::setHousekeepingHook([](std::function<void()> runner) { GameThread::addHousekeeping(std::move(runner)); });
    return true;
}();

} // namespace

void GameThread::start(std::function<void()> game, std::function<void()> exit)
{
    GameThreadState& g = sGame();
    std::uint64_t generation = g.generation.load() + 1;
    g.generation.store(generation);
    auto body = [game = std::move(game), exit = std::move(exit), generation]() mutable {
        tGameGeneration = generation;
        game();
        Screen::shared().publish(true);
        MainQueue::post(std::move(exit));
    };
    if (!startHostThread(std::move(body), kStackSize, kName)) {
        // Without a game thread there is no program to run.
        std::fputs("The game thread could not be started\n", stderr);
        std::fflush(nullptr);
        _exit(1);
    }
}

bool GameThread::isGameThread()
{
    return tGameGeneration != 0 && tGameGeneration == sGame().generation.load();
}

void GameThread::perform(std::function<void()> work)
{
    GameThreadState& g = sGame();
    {
        std::lock_guard<std::mutex> held(g.lock);
        g.deferred.push_back(std::move(work));
        g.pending.store(true);
    }
    Input::shared().wake();
}

bool GameThread::hasPendingWork()
{
    return sGame().pending.load();
}

void GameThread::service(bool force)
{
    GameThreadState& g = sGame();
    if (g.servicing) return;
    g.servicing = true;
    std::vector<std::function<void()>> work;
    if (g.pending.load()) {
        std::lock_guard<std::mutex> held(g.lock);
        work.swap(g.deferred);
        g.pending.store(false);
    }
    for (auto& w : work) w();
    // Hooks added while the step runs wait for the next one.
    std::size_t hooks = g.housekeeping.size();
    for (std::size_t i = 0; i < hooks; ++i) g.housekeeping[i]();
    // The host reads the menu snapshot at any time, so it follows every change, not only DrawMenuBar.
    MenuBar::shared().syncIfNeeded();
    Screen::shared().publish(force);
    g.servicing = false;
}

void GameThread::addHousekeeping(std::function<void()> hook)
{
    sGame().housekeeping.push_back(std::move(hook));
}

void GameThread::reset()
{
    GameThreadState& g = sGame();
    std::lock_guard<std::mutex> held(g.lock);
    g.deferred.clear();
    g.pending.store(false);
    g.servicing = false;
    g.housekeeping.clear();
}

void GameThread::onMainVoid(std::function<void()> body)
{
    if (MainQueue::isMainThread()) {
        body();
        return;
    }
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    MainQueue::post([&] {
        body();
        std::lock_guard<std::mutex> held(m);
        finished = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> held(m);
    done.wait(held, [&] { return finished; });
}

void GameThread::waitForMainVoid(std::function<void(std::function<void()> done)> body)
{
    service(true);
    struct Slot {
        std::mutex m;
        std::condition_variable cv;
        bool filled = false;
    };
    auto slot = std::make_shared<Slot>();
    auto completion = [slot] {
        std::lock_guard<std::mutex> held(slot->m);
        slot->filled = true;
        slot->cv.notify_all();
    };
    if (!MainQueue::isMainThread()) {
        MainQueue::post([body, completion] { body(completion); });
        std::unique_lock<std::mutex> held(slot->m);
        slot->cv.wait(held, [&] { return slot->filled; });
        return;
    }
    body(completion);
    for (;;) {
        {
            std::lock_guard<std::mutex> held(slot->m);
            if (slot->filled) return;
        }
        MainQueue::runFor(10'000'000);
    }
}

// ---- Event Manager calls

namespace {

EventRecord nullEventNow()
{
    Input& in = Input::shared();
    std::lock_guard<std::mutex> held(in.lock);
    return EventRecord{nullEvent, 0, ticksNow(), in.mouse, in.mods | (in.button ? 0 : btnState)};
}

} // namespace

Boolean nextEvent(Int mask, EventRecord& event, bool remove, Int wait)
{
    GameThread::service(false);
    WindowTags& t = sWindows();
    for (std::size_t i = 0; i < t.idleHooks.size(); ++i) t.idleHooks[i]();
    Input& in = Input::shared();

    if ((mask & activMask) != 0 && t.source) {
        WindowPtr window;
        bool activate = false;
        if (t.source->nextActivate(window, activate, remove)) {
            event = EventRecord{activateEvt, 0, ticksNow(), in.mouseLocation(), activate ? 1 : 0};
            event.setWindow(window);
            return true;
        }
    }

    if (auto queued = in.take(mask, remove)) {
        event = *queued;
        if (remove) noteMenuEvent(event);
        return true;
    }

    if ((mask & updateMask) != 0 && t.source) {
        if (WindowPtr window = t.source->nextUpdate()) {
            event = EventRecord{updateEvt, 0, ticksNow(), in.mouseLocation(), 0};
            event.setWindow(window);
            return true;
        }
    }

    if (wait > 0) in.wait(wait);
    if (remove && ticksNow() == t.lastIdleTick) {
        // A loop that polls (with no sleep, or over events its mask leaves queued) gets one null event per
        // tick: every timer counts ticks, so the extra passes would only burn the core.
        in.waitForTick(t.lastIdleTick + 1);
    }
    event = nullEventNow();
    if (remove) t.lastIdleTick = event.when;
    return false;
}

Boolean GetNextEvent(Int mask, EventRecord& event)
{
    return nextEvent(mask, event, true, 0);
}

Boolean WaitNextEvent(Int mask, EventRecord& event, Int sleep, const void*)
{
    return nextEvent(mask, event, true, std::min<Int>(sleep, 2));
}

Boolean EventAvail(Int mask, EventRecord& event)
{
    return nextEvent(mask, event, false, 0);
}

Boolean OSEventAvail(Int mask, EventRecord& event)
{
    if (auto queued = Input::shared().take(mask & 0x3E, false)) {
        event = *queued;
        return true;
    }
    event = nullEventNow();
    return false;
}

void FlushEvents(Int whichMask, Int)
{
    Input& in = Input::shared();
    std::lock_guard<std::mutex> held(in.lock);
    for (auto it = in.queue.begin(); it != in.queue.end();) {
        if (!eventMatches(*it, whichMask)) {
            ++it;
            continue;
        }
        if (Int token = menuToken(*it)) in.menuChoices.erase(token);
        it = in.queue.erase(it);
    }
}

void SystemTask()
{
    GameThread::service(false);
}

Boolean Button()
{
    GameThread::service(false);
    countPoll(Poll::button);
    return Input::shared().isButtonDown();
}

namespace {

bool mouseUpQueued(Input& in)
{
    std::lock_guard<std::mutex> held(in.lock);
    return std::any_of(in.queue.begin(), in.queue.end(), [](const EventRecord& e) { return e.what == mouseUp; });
}

} // namespace

Boolean StillDown()
{
    GameThread::service(false);
    Input& in = Input::shared();
    in.pollWait();
    if (mouseUpQueued(in)) return false;
    return in.isButtonDown();
}

Boolean WaitMouseUp()
{
    GameThread::service(false);
    Input& in = Input::shared();
    in.pollWait();
    {
        std::lock_guard<std::mutex> held(in.lock);
        auto up = std::find_if(in.queue.begin(), in.queue.end(), [](const EventRecord& e) { return e.what == mouseUp; });
        if (up == in.queue.end() && in.button) return true;
        if (up != in.queue.end()) in.queue.erase(up);
    }
    return false;
}

void GetMouse(Point& pt)
{
    GameThread::service(false);
    countPoll(Poll::mouse);
    Point global = Input::shared().mouseLocation();
    const GrafPtr& port = qd.thePort;
    Rect bounds = port ? port->portBits.bounds : Rect{};
    pt = Point{global.v + bounds.top, global.h + bounds.left};
}

void GetKeys(Bytes& keys)
{
    keys.assign(16, 0);
    Input& in = Input::shared();
    std::lock_guard<std::mutex> held(in.lock);
    for (std::size_t k = 0; k < in.keysDown.size(); ++k) {
        if (in.keysDown[k]) keys[k >> 3] = static_cast<std::uint8_t>(keys[k >> 3] | (1u << (k & 7)));
    }
}

void Delay(Int ticks, Int& finalTicks)
{
    Int target = ticksNow() + ticks;
    Input& in = Input::shared();
    while (ticksNow() < target) {
        GameThread::service(false);
        // Not `wait`: that returns at once while an event is queued, and the pause would spin until its end.
        in.pollWait();
        if (in.quitRequested.load()) break;
    }
    finalTicks = ticksNow();
}

OSErr PostEvent(Int eventCode, Int eventMsg)
{
    Input& in = Input::shared();
    std::lock_guard<std::mutex> held(in.lock);
    in.enqueue(EventRecord{eventCode, eventMsg, ticksNow(), in.mouse, 0});
    in.broadcastLocked();
    return noErr;
}
