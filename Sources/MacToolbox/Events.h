// The Event Manager: the tick clock, event records, the input queue the host fills, the game thread with its
// service step, and the calls that fetch events and wait.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The tick clock: sixtieths of a second of the host's monotonic clock, counted from its first use, the
// first tick being 1. Every event stamp, wait and VBL count reads it.
namespace TickClock {
// The monotonic uptime in nanoseconds that the clock counts from; set once, by whichever thread reads the
// clock first.
std::uint64_t startTime();
// The host's monotonic uptime in nanoseconds (or the injected source's).
std::uint64_t uptimeNanoseconds();
// Tests replace the host clock with their own nanosecond source; nullptr restores the host clock.
// The start time is taken afresh from the new source.
void setSource(std::function<std::uint64_t()> nanoseconds);
} // namespace TickClock

Int TickCount();

// Script time: while a script drives the game without a window, the tick clock stands still but for the
// time the script lets pass, and that time passes only while the game waits, a tick at a time, each tick
// running until the game waits again. The same script then gives the same frames on any machine at any
// load, and the game runs as fast as the machine allows.
namespace ScriptClock {
// Puts the tick clock on script time; called before the game thread starts.
void start();
// True from start until release.
bool running();
// Script thread: lets the given seconds of game time pass, in whole ticks.
void advance(double seconds);
// Script thread: returns once the game waits with nothing left to do, its screen and menus published.
void settle();
// The clock runs on in real time from where it stands (the script has ended, or the game stopped
// waiting); waits in progress end.
void release();
// Tests only: back to the host clock.
void reset();
} // namespace ScriptClock

// Event codes, masks and modifier bits.
constexpr Int nullEvent = 0;
constexpr Int mouseDown = 1;
constexpr Int mouseUp = 2;
constexpr Int keyDown = 3;
constexpr Int keyUp = 4;
constexpr Int autoKey = 5;
constexpr Int updateEvt = 6;
constexpr Int diskEvt = 7;
constexpr Int activateEvt = 8;
constexpr Int osEvt = 15;
constexpr Int kHighLevelEvent = 23;

constexpr Int mDownMask = 0x2;
constexpr Int mUpMask = 0x4;
constexpr Int keyDownMask = 0x8;
constexpr Int keyUpMask = 0x10;
constexpr Int autoKeyMask = 0x20;
constexpr Int updateMask = 0x40;
constexpr Int diskMask = 0x80;
constexpr Int activMask = 0x100;
constexpr Int highLevelEventMask = 0x400;
constexpr Int osMask = 0x8000;
constexpr Int everyEvent = 0xFFFF;

constexpr Int charCodeMask = 0xFF;
constexpr Int keyCodeMask = 0xFF00;
constexpr Int activeFlag = 1;
constexpr Int btnState = 0x80;
constexpr Int cmdKey = 0x100;
constexpr Int shiftKey = 0x200;
constexpr Int alphaLock = 0x400;
constexpr Int optionKey = 0x800;
constexpr Int controlKey = 0x1000;
constexpr Int suspendResumeMessage = 1;
constexpr Int resumeFlag = 1;

// The Window Manager's record; events name windows by a tag in their message.
struct WindowRecord;
using WindowPtr = std::shared_ptr<WindowRecord>;

struct EventRecord {
    Int what = 0;
    Int message = 0;
    Int when = 0;
    Point where;
    Int modifiers = 0;

    // The window of an update or activate event: the one registered under the message's tag, or none.
    WindowPtr window() const;
    // Names a window: it keeps one tag for the life of the process; nullptr changes nothing.
    void setWindow(const WindowPtr& w);

    friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

// True when the event's code lies in 0..63 and its bit is set in the mask.
bool eventMatches(const EventRecord& event, Int mask);
// The token of a host menu choice (a mouse-down whose message is minus the token), else 0.
Int menuToken(const EventRecord& event);

// The input state shared between the host threads (producers) and the game thread (consumer). Every field
// but quitRequested is read and written only under `lock`; `cond` is broadcast whenever an event is queued
// or work is posted to the game thread.
class Input {
public:
    static constexpr std::size_t kQueueLimit = 100;

    std::mutex lock;
    std::condition_variable cond;
    std::deque<EventRecord> queue;
    Point mouse{180, 256};
    bool button = false;
    Int mods = 0;
    std::array<bool, 128> keysDown{};
    std::map<Int, Int> menuChoices;
    Int nextMenuTag = 1;
    // Counts broadcasts, so a waiter tells a real wake from a spurious one; seenWakeups is the count when
    // the game thread last looked at the queue.
    std::uint64_t wakeups = 0;
    std::uint64_t seenWakeups = 0;
    // Set once by the quit request and never cleared; read without the lock.
    std::atomic<bool> quitRequested{false};

    static Input& shared();
    // Tests only: every field back to its start value.
    void reset();

    // Producers: each takes the lock, changes the state, queues and broadcasts.
    void setMouse(Int h, Int v, bool down);
    void key(std::uint8_t ch, std::uint8_t keyCode, Int modifiers, bool down, bool isRepeat);
    void setModifiers(Int m);
    void menuChoice(Int menuID, Int item);
    void post(const EventRecord& event);
    // Appends under the cap; the caller holds the lock and broadcasts afterwards.
    void enqueue(const EventRecord& event);
    // Queues a key-down built from the current state, as the host keyboard and the script do; the caller
    // holds the lock and broadcasts afterwards.
    void enqueueKeyDown(Int message, Int keyCode);
    // Ends waits on `cond`; the caller holds the lock.
    void broadcastLocked();
    // Takes the lock and broadcasts.
    void wake();

    // Consumers, each under the lock.
    std::optional<EventRecord> take(Int mask, bool remove);
    // Waits up to ticks/60 s while the queue is empty; a broadcast ends the wait early.
    void wait(Int ticks);
    // Waits until the given tick begins; an event or posted work that arrived since the last `take` ends
    // it at once.
    void waitForTick(Int tick);
    // The wait of the mouse-tracking loops: at most one tick, ended by any broadcast, skipped while posted
    // work waits. Stale events in the queue do not end it, so a loop over them never spins.
    void pollWait();
    Point mouseLocation();
    bool isButtonDown();
    Int modifiers();

    // The timed wait on `cond` at the bottom of every wait: for the given nanoseconds of the tick clock, or
    // until a broadcast. Tests replace it (the replacement runs with the lock held and usually moves their
    // clock on); nullptr restores the condition wait.
    static void setWaiter(std::function<void(std::uint64_t nanoseconds)> waiter);

private:
    // Waits with the lock held until the broadcast count moves or the time runs out.
    void timedWait(std::unique_lock<std::mutex>& held, std::uint64_t nanoseconds);
};

// The game thread: runs the game's main function and every toolbox call, work posted from other threads,
// the housekeeping hooks and the screen's publish.
class GameThread {
public:
    static constexpr std::size_t kStackSize = 0x4000000;
    static constexpr const char* kName = "The Brenvale";

    // Starts the thread: game(), a forced publish, then exit posted to the main queue. Returns at once.
    static void start(std::function<void()> game, std::function<void()> exit);
    static bool isGameThread();
    // Queues work for the next service step; callable from any thread.
    static void perform(std::function<void()> work);
    // True while posted work waits for a service step.
    static bool hasPendingWork();
    // Runs posted work, the housekeeping hooks and the publish; does nothing when called from inside itself.
    static void service(bool force);
    // Appends a hook run in every service step (the VBL runner); game thread only.
    static void addHousekeeping(std::function<void()> hook);
    // Runs body on the main thread and waits for its value.
    template <typename T> static T onMain(std::function<T()> body);
    // Runs body on the main thread and blocks until it calls its completion.
    template <typename T> static T waitForMain(std::function<void(std::function<void(T)>)> body);

    // Tests only: the thread handle, posted work and hooks back to their start.
    static void reset();

private:
    static void onMainVoid(std::function<void()> body);
    static void waitForMainVoid(std::function<void(std::function<void()> done)> body);
};

// The event fetch behind GetNextEvent, WaitNextEvent, EventAvail and ModalDialog.
Boolean nextEvent(Int mask, EventRecord& event, bool remove, Int wait);

Boolean GetNextEvent(Int mask, EventRecord& event);
// `mouseRgn` is ignored; the sleep is capped at 2 ticks.
Boolean WaitNextEvent(Int mask, EventRecord& event, Int sleep, const void* mouseRgn = nullptr);
Boolean EventAvail(Int mask, EventRecord& event);
Boolean OSEventAvail(Int mask, EventRecord& event);
void FlushEvents(Int whichMask, Int stopMask);
void SystemTask();
Boolean Button();
Boolean StillDown();
Boolean WaitMouseUp();
// The mouse in the current port's local coordinates.
void GetMouse(Point& pt);
void GetKeys(Bytes& keys);
void Delay(Int ticks, Int& finalTicks);
inline Int GetDblTime() { return 30; }
inline Int GetCaretTime() { return 32; }
OSErr PostEvent(Int eventCode, Int eventMsg);

// What the Event Manager needs of the Window Manager, which registers itself here: its pending activate
// notices and the front-to-back search for a window that needs updating.
class EventWindowSource {
public:
    virtual ~EventWindowSource() = default;
    // The first pending notice (the window and true for activation), removed only when `remove` is true.
    virtual bool nextActivate(WindowPtr& window, bool& activate, bool remove) = 0;
    // The frontmost visible window whose update region is not empty, or nullptr.
    virtual WindowPtr nextUpdate() = 0;
};

namespace Events {
// Hooks run at the start of every event fetch, after the service step.
std::vector<std::function<void()>>& idleHooks();
// The registered window source, or nullptr while there is no Window Manager.
void setWindowSource(EventWindowSource* source);
EventWindowSource* windowSource();
// The tag under which a window is registered, registering it when new.
Int windowTag(const WindowPtr& window);
WindowPtr windowForTag(Int tag);
// Tests only: the window tags, the source, the hooks and the idle pacing back to their start.
void reset();
} // namespace Events

template <typename T> T GameThread::onMain(std::function<T()> body)
{
    std::optional<T> result;
    onMainVoid([&] { result = body(); });
    return *result;
}

template <typename T> T GameThread::waitForMain(std::function<void(std::function<void(T)>)> body)
{
    std::optional<T> result;
    waitForMainVoid([&](std::function<void()> done) {
        body([&result, done](T value) {
            result = std::move(value);
            done();
        });
    });
    return *result;
}
