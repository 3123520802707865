/*
 * Answers questions about one fixed machine from constants, reads the clocks, and holds the
 * process-wide state behind program exit and the periodic tasks. That state sits in objects
 * created on first use and never deleted, so it stays valid however late a thread reaches for it.
 * The exit hooks are guarded by a lock, and ExitToShell takes copies of them before it hands over
 * to endProcess. The task list has no lock: VInstall and VRemove edit it, VBLRunner::run counts it
 * down, and all three belong on one thread.
 */
#include "OSUtils.h"

#include "Events.h"
#include "Files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr Int kSecondsFrom1904To1970 = 2082844800;
constexpr Int kMemorySize = 0x400000;
// Equal to kMemorySize, so the trap addresses begin where the reported memory ends.
constexpr Int kTrapBase = 0x400000;
constexpr Int kMaxPassesPerRun = 120;

} // namespace

// MARK: System environment

OSErr SysEnvirons(Int, SysEnvRec& theWorld)
{
    theWorld = SysEnvRec();
    return noErr;
}

OSErr Gestalt(OSType selector, Int& response)
{
    switch (selector) {
    case gestaltSystemVersion: response = 0x0701; return noErr;
    case gestaltAppleEventsAttr: response = 1; return noErr;
    case gestaltStandardFileAttr: response = 0; return noErr;
    case gestaltQuickdrawVersion: response = 0; return noErr;
    case gestaltAliasMgrAttr: response = 1; return noErr;
    case gestaltFindFolderAttr: response = 1; return noErr;
    case gestaltMachineType: response = 5; return noErr;
    case gestaltProcessorType: response = 1; return noErr;
    case gestaltFPUType: response = 0; return noErr;
    case gestaltAppleTalkVersion: response = 0; return noErr;
    case gestaltPhysicalRAMSize: response = kMemorySize; return noErr;
    case gestaltLogicalRAMSize: response = kMemorySize; return noErr;
    // gestaltDisplayMgrAttr and gestaltSoundAttr have no case above, so they land here like any
    // unknown selector.
    default: response = 0; return gestaltUndefSelectorErr;
    }
}

Int NGetTrapAddress(Int trapNum, Int)
{
    // Keeps the low 16 bits, so a sign-extended trap word compares equal: -22369 becomes 0xA89F.
    // An ordinary trap such as 0xA860 then answers 0x40A860.
    Int trap = trapNum & 0xFFFF;
    if (trap == 0xA89F || trap == 0xAB03) return kTrapBase;
    return kTrapBase + trap;
}

Int GetTrapAddress(Int trapNum) { return NGetTrapAddress(trapNum, ToolTrap); }

// MARK: Clocks

namespace {

// "yyyy-MM-dd": digits only, a real calendar day.
bool parseDay(const char* text, int& year, int& month, int& day)
{
    // Takes up to maxDigits digits and leaves text on the first character it did not use; no digit
    // at all is a failure. Shorter numbers pass, so "2024-2-3" is accepted.
    auto number = [&text](int maxDigits, int& out) {
        int digits = 0;
        out = 0;
        while (*text >= '0' && *text <= '9' && digits < maxDigits) {
            out = out * 10 + (*text - '0');
            ++text;
            ++digits;
        }
        return digits > 0;
    };
    // The short circuit matters: a failed test ends the chain, so text is not read again after
    // stepping over the terminator. The last test rejects trailing characters.
    if (!number(4, year) || *text++ != '-' || !number(2, month) || *text++ != '-' || !number(2, day) || *text != '\0')
        return false;
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 is divisible by 100 but not by 400, so 1900-02-29 is refused, while 2000-02-29 passes.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = month == 2 && !leap ? 28 : kDays[month - 1];
    return day <= days;
}

} // namespace

void GetDateTime(Int& secs)
{
    std::time_t moment = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    Int seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    int year = 0, month = 0, day = 0;
    // An absent or malformed BV_DATE leaves the system clock's values in place.
    if (const char* fixed = std::getenv("BV_DATE"); fixed && parseDay(fixed, year, month, day)) {
        std::tm noon{};
        noon.tm_year = year - 1900;
        noon.tm_mon = month - 1;
        noon.tm_mday = day;
        noon.tm_hour = 12;
        // A negative value has mktime work out whether daylight saving applies on that day.
        noon.tm_isdst = -1;
        std::time_t t = std::mktime(&noon);
        // On failure the real clock stays in use; moment and seconds change together so the offset
        // below fits the day reported.
        if (t != static_cast<std::time_t>(-1)) {
            moment = t;
            seconds = static_cast<Int>(t);
        }
    }
    std::tm local{};
    // The offset is looked up for the moment itself, so it follows daylight saving; if the lookup
    // fails, the result is in UTC. With the zone at UTC and BV_DATE 1970-01-01, secs is 43200 + 0
    // + 2082844800 = 2082888000.
    Int offset = localtime_r(&moment, &local) ? static_cast<Int>(local.tm_gmtoff) : 0;
    secs = seconds + offset + kSecondsFrom1904To1970;
}

Int Microseconds() { return static_cast<Int>(TickClock::uptimeNanoseconds() / 1000); }

// MARK: Bits and addresses

Int BitAnd(Int a, Int b) { return a & b; }
Int BitOr(Int a, Int b) { return a | b; }
Int BitXor(Int a, Int b) { return a ^ b; }

Int BitShift(Int value, Int count)
{
    // C++ leaves shifts by the full width or more undefined, so both extremes are answered by hand
    // before any shift.
    if (count >= 64) return 0;
    // Shifting as unsigned lets bits pass through the sign bit without signed overflow.
    if (count > 0) return static_cast<Int>(static_cast<std::uint64_t>(value) << count);
    if (count == 0) return value;
    // An arithmetic shift fills with the sign, so a far right shift ends at -1 for negative values
    // and 0 for the others.
    if (count <= -64) return value < 0 ? -1 : 0;
    return value >> -count;
}

Int StripAddress(Int address) { return address; }
Int SetCurrentA5() { return 0; }
Int SetA5(Int) { return 0; }

// MARK: Graphics devices

namespace {

const GDHandle& sMainDevice()
{
    // The rectangle is top, left, bottom, right: 342 rows by 512 columns.
    static GDHandle* device = new GDHandle(std::make_shared<GDevice>(GDevice{Rect{0, 0, 342, 512}, 1}));
    return *device;
}

} // namespace

GDHandle GetDeviceList() { return sMainDevice(); }
GDHandle GetMainDevice() { return sMainDevice(); }
GDHandle GetGDevice() { return sMainDevice(); }
GDHandle GetMaxDevice(const Rect&) { return sMainDevice(); }
// Null ends a walk that starts at GetDeviceList after one device.
GDHandle GetNextDevice(const GDHandle&) { return nullptr; }
void SetGDevice(const GDHandle&) {}

// MARK: The end of the process

namespace {

struct ExitState {
    std::mutex lock;
    std::function<void()> publish;
    std::function<void(std::function<void()>)> post;
};

std::atomic<int> sExitStatus{0};

ExitState& sExit()
{
    static ExitState* state = new ExitState;
    return *state;
}

} // namespace

void ExitHooks::setLastPublish(std::function<void()> publish)
{
    std::lock_guard<std::mutex> guard(sExit().lock);
    sExit().publish = std::move(publish);
}

void ExitHooks::setMainQueuePost(std::function<void(std::function<void()>)> post)
{
    std::lock_guard<std::mutex> guard(sExit().lock);
    sExit().post = std::move(post);
}

void ExitHooks::setExitStatus(int status) { sExitStatus.store(status); }

void ExitHooks::endProcess()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit does not flush the C and C++ streams, hence the flushes above.
    _exit(sExitStatus.load());
}

void ExitToShell()
{
    std::function<void()> publish;
    std::function<void(std::function<void()>)> post;
    {
        // The hooks are copied out and called with the lock released, so a hook may itself use the
        // ExitHooks setters without deadlock.
        std::lock_guard<std::mutex> guard(sExit().lock);
        publish = sExit().publish;
        post = sExit().post;
    }
    // Publishing comes first, because once the work is posted the main thread may end the process
    // at any moment.
    if (publish) publish();
    if (!post) ExitHooks::endProcess();
    post([] { ExitHooks::endProcess(); });
    // The function must not return, so the thread sleeps until the posted work ends the process.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// MARK: VBL tasks

namespace {

struct VBLState {
    std::vector<VBLTaskPtr> tasks;
    // The list as a pass found it; kept to reuse its storage from pass to pass.
    std::vector<VBLTaskPtr> pass;
    bool hooked = false;
    bool running = false;
    Int lastTick = 0;
    std::function<void(std::function<void()>)> addHousekeeping;
};

VBLState& sVBL()
{
    static VBLState* state = new VBLState;
    return *state;
}

} // namespace

OSErr VInstall(const VBLTaskPtr& task)
{
    if (!task) return paramErr;
    VBLState& s = sVBL();
    // Only the first install since start or reset hands over the runner, so the hook does not
    // collect it twice. If no hook is set yet, setHousekeepingHook does it later.
    if (!s.hooked) {
        s.hooked = true;
        if (s.addHousekeeping) s.addHousekeeping(VBLRunner::run);
    }
    s.tasks.push_back(task);
    return noErr;
}

OSErr VRemove(const VBLTaskPtr& task)
{
    auto& tasks = sVBL().tasks;
    tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
    return noErr;
}

void VBLRunner::run()
{
    VBLState& s = sVBL();
    // A task's action that calls the Event Manager comes back here; that nested run does nothing.
    if (!s.hooked || s.running) return;
    s.running = true;
    Int now = TickCount();
    // Zero means no earlier run, so the first run only records the tick and replays nothing.
    if (s.lastTick == 0) s.lastTick = now;
    Int elapsed = now - s.lastTick;
    s.lastTick = now;
    // Ticks beyond the cap are dropped for good, so a long stall costs at most two seconds of catch-up.
    Int passes = std::min(elapsed, kMaxPassesPerRun);
    for (Int i = 0; i < passes; ++i) {
        // Walking a copy lets an action install or remove tasks without invalidating the loop. A
        // task installed by an action starts counting in the next pass.
        s.pass.assign(s.tasks.begin(), s.tasks.end());
        for (const VBLTaskPtr& task : s.pass) {
            if (task->vblCount < 1) continue;
            // The count reaches 0 before the action runs, so an action that sets vblCount to 3
            // runs again three passes later.
            if (--task->vblCount == 0 && task->vblAddr) {
                // A copy, so an action that replaces its own procedure finishes the one that is running.
                std::function<void(const VBLTaskPtr&)> action = task->vblAddr;
                action(task);
            }
        }
    }
    s.pass.clear();
    s.running = false;
}

void VBLRunner::setHousekeepingHook(std::function<void(std::function<void()>)> add)
{
    VBLState& s = sVBL();
    s.addHousekeeping = std::move(add);
    if (s.hooked && s.addHousekeeping) s.addHousekeeping(VBLRunner::run);
}

void VBLRunner::reset()
{
    VBLState& s = sVBL();
    s.tasks.clear();
    s.pass.clear();
    s.hooked = false;
    s.running = false;
    s.lastTick = 0;
    // The way to the service step stays: it is given once, when the program starts.
}
