/*
 * Carries the program from start to exit and gives other threads a way to run work on the main
 * one. Posted procedures wait in one locked queue, which the main thread empties for a time, until
 * it is empty, or for good. Resource files are opened and checked before the run begins; the run
 * then goes to a windowed shell or, without a display, to a headless one. A request to quit
 * travels as a flag and a Command-Q key event, so the game ends through its ordinary input path.
 * Text for the pasteboard goes to the host's callbacks, or to a local copy when there are none.
 */
#include "App.h"

#include "Events.h"
#include "Host/Shell.h"
#include "Menus.h"
#include "OSUtils.h"
#include "Resources.h"
#include "Screen.h"
#include "ScriptHost.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The lock guards both the queue and the wake hook; cond is signalled at every post.
struct MainQueueState {
    std::mutex lock;
    std::condition_variable cond;
    std::deque<std::function<void()>> work;
    std::function<void()> wakeHook;
};

MainQueueState& sMain()
{
    // Allocated once and never freed, so detached threads can still post while the process is
    // ending and static objects are being destroyed.
    static MainQueueState* s = new MainQueueState;
    return *s;
}

// Static initialisation runs on the main thread, before any other thread exists.
const std::thread::id sMainThread = std::this_thread::get_id();

// pasteLock covers the three paste fields, and fellBack is atomic; the start list and the shell
// have no lock of their own. pasteText is written only while no host writer is set.
struct AppState {
    std::vector<std::function<void()>> willStart;
    std::function<void(const std::string&, std::function<void()>)> windowedShell = HostShell::runWindowed;
    std::atomic<bool> fellBack{false};
    std::mutex pasteLock;
    std::function<void(const std::string&)> pasteWrite;
    std::function<std::optional<std::string>()> pasteRead;
    std::optional<std::string> pasteText;
};

AppState& sApp()
{
    static AppState* s = new AppState;
    return *s;
}

// Runs one posted procedure if there is one, waiting until the deadline for it; answers whether one ran.
bool runOne(std::chrono::steady_clock::time_point deadline, bool waitForever)
{
    MainQueueState& m = sMain();
    std::function<void()> next;
    {
        std::unique_lock<std::mutex> held(m.lock);
        if (waitForever) {
            // The condition is tested again after every wake-up, so a spurious one does not lead
            // to taking from an empty queue. The deadline is ignored in this case.
            m.cond.wait(held, [&] { return !m.work.empty(); });
        } else if (!m.cond.wait_until(held, deadline, [&] { return !m.work.empty(); })) {
            return false;
        }
        // Taken out under the lock but run after its release, so a procedure can post more work
        // without deadlocking.
        next = std::move(m.work.front());
        m.work.pop_front();
    }
    next();
    return true;
}

} // namespace

namespace {

// pthread_create passes a single pointer, so the body and the name travel together in this heap
// object.
struct HostThreadStart {
    std::function<void()> body;
    std::string name;
};

void* hostThreadBody(void* arg)
{
    // Ownership passes to the new thread here; the object is freed when the body returns.
    std::unique_ptr<HostThreadStart> start(static_cast<HostThreadStart*>(arg));
    // Named from inside, so the name is in place before the body's first line runs.
    if (!start->name.empty()) pthread_setname_np(pthread_self(), start->name.c_str());
    start->body();
    return nullptr;
}

} // namespace

bool startHostThread(std::function<void()> body, std::size_t stackSize, const char* name)
{
    auto* start = new HostThreadStart{std::move(body), name ? name : ""};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A detached thread cannot be joined, so a caller that needs to know when the body ends has to
    // arrange its own signal. The result tells only whether the thread started.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, hostThreadBody, start);
    pthread_attr_destroy(&attr);
    // The thread that would have taken ownership never ran, so the object is freed here.
    if (rc != 0) delete start;
    return rc == 0;
}

void MainQueue::post(std::function<void()> work)
{
    MainQueueState& m = sMain();
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> held(m.lock);
        m.work.push_back(std::move(work));
        // Copied under the lock and called outside it, so the hook may itself use the queue and
        // cannot be replaced halfway through the call.
        hook = m.wakeHook;
        m.cond.notify_all();
    }
    if (hook) hook();
}

bool MainQueue::isMainThread()
{
    return std::this_thread::get_id() == sMainThread;
}

void MainQueue::runFor(std::uint64_t nanoseconds)
{
    // One deadline serves the whole call, but it limits only the waiting: work already queued is
    // still run after it has passed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds);
    while (runOne(deadline, false)) {
    }
}

bool MainQueue::drain()
{
    // The deadline used below lies in the past, so an empty queue ends the loop at once. Work
    // posted by a procedure that runs here is run in the same call.
    bool ran = false;
    while (runOne(std::chrono::steady_clock::time_point::min(), false)) ran = true;
    return ran;
}

void MainQueue::serve()
{
    // Never returns; the main thread stays here and sleeps while the queue is empty.
    for (;;) runOne({}, true);
}

void MainQueue::setWakeHook(std::function<void()> hook)
{
    MainQueueState& m = sMain();
    std::lock_guard<std::mutex> held(m.lock);
    m.wakeHook = std::move(hook);
}

std::vector<std::function<void()>>& BVApp::willStart()
{
    return sApp().willStart;
}

void BVApp::setWindowedShell(std::function<void(const std::string&, std::function<void()>)> shell)
{
    sApp().windowedShell = std::move(shell);
}

bool BVApp::isHeadless()
{
    // The variable counts by being present, whatever its value. An empty shell function or an
    // earlier fallback has the same effect, so the answer can change during a run.
    return std::getenv("BV_HEADLESS") != nullptr || !sApp().windowedShell || sApp().fellBack.load();
}

void BVApp::becomeHeadless()
{
    sApp().fellBack.store(true);
}

void BVApp::resetForTesting()
{
    AppState& a = sApp();
    // The environment variable still decides after this, and the pasteboard has its own reset.
    a.windowedShell = HostShell::runWindowed;
    a.fellBack.store(false);
    a.willStart.clear();
}

void HostPasteboard::setHost(std::function<void(const std::string&)> write, std::function<std::optional<std::string>()> read)
{
    AppState& a = sApp();
    // Both callbacks change under one lock, so no caller sees a writer from one host with a reader
    // from another.
    std::lock_guard<std::mutex> held(a.pasteLock);
    a.pasteWrite = std::move(write);
    a.pasteRead = std::move(read);
}

void HostPasteboard::resetForTesting()
{
    AppState& a = sApp();
    std::lock_guard<std::mutex> held(a.pasteLock);
    a.pasteWrite = nullptr;
    a.pasteRead = nullptr;
    a.pasteText.reset();
}

void HostPasteboard::setText(const std::string& utf8)
{
    AppState& a = sApp();
    std::function<void(const std::string&)> write;
    {
        std::lock_guard<std::mutex> held(a.pasteLock);
        // The host's writer is copied and then called without the lock, so a slow call, or one
        // that comes back here, does not block.
        write = a.pasteWrite;
        if (!write) a.pasteText = utf8;
    }
    if (write) write(utf8);
}

std::optional<std::string> HostPasteboard::text()
{
    AppState& a = sApp();
    std::function<std::optional<std::string>()> read;
    {
        std::lock_guard<std::mutex> held(a.pasteLock);
        read = a.pasteRead;
        // Without a host reader the answer is the text last kept locally, or nothing when none was
        // set.
        if (!read) return a.pasteText;
    }
    return read();
}

void BVApp::run(const std::string& title, std::function<void()> game)
{
    // ExitToShell's last publish and its hand-off of the exit to the main thread, which serves the queue
    // from here on in either mode.
    ExitHooks::setLastPublish([] { Screen::shared().publish(true); });
    ExitHooks::setMainQueuePost([](std::function<void()> work) { MainQueue::post(std::move(work)); });
    ScriptHost::refuseUnreadable();
    if (!isHeadless()) {
        // Returns only when it found no display and fell back to headless.
        sApp().windowedShell(title, game);
        // Asked a second time because the shell may have fallen back meanwhile. The shell was
        // given a copy of the game procedure, so the original is still there for the headless run.
        if (!isHeadless()) exitProcess();
    }
    HostShell::runHeadless(std::move(game));
}

void BVApp::openResourceFiles(const std::string& title, const std::vector<std::string>& paths, const std::vector<std::string>& searched)
{
    // Problems are gathered over all paths before the program stops, so one message names every
    // bad file.
    std::string reason;
    for (const std::string& path : paths) {
        ResourceManager& rm = ResourceManager::shared();
        const Int refNum = rm.open(path);
        if (refNum < 0) {
            std::error_code ec;
            // The form with an error code does not throw; a path that cannot be examined is
            // reported as missing.
            const bool there = std::filesystem::exists(path, ec);
            reason += "Cannot read " + path + (there ? ": not a readable file.\n" : ": no such file.\n");
            continue;
        }
        // The file just opened is the current one.
        const std::vector<ResourceFileRef> opened = rm.searchOrder(true);
        // A file can open and still not hold resources. The number is compared so that the verdict
        // falls on the file just opened.
        if (!opened.empty() && opened.front()->refNum == refNum && !opened.front()->isResourceFile())
            reason += "Cannot read " + path + ": not a resource file (" + ResourceFile::describe(opened.front()->problem) + ").\n";
    }
    if (reason.empty()) return;
    if (!searched.empty()) {
        reason += "They were looked for in ";
        for (std::size_t i = 0; i < searched.size(); ++i) {
            // The last folder is joined with "and", the earlier ones with commas: three folders
            // read as a, b and c.
            if (i > 0) reason += i + 1 == searched.size() ? " and " : ", ";
            reason += std::filesystem::path(searched[i]).lexically_normal().string();
        }
        reason += ".\n";
    }
    reason += "The program's files are incomplete; build or install it again.";
    std::fprintf(stderr, "%s\n", reason.c_str());
    std::fflush(stderr);
    if (!isHeadless()) HostShell::showFailure(title, reason);
    // _exit does not flush the standard streams, so buffered output has to be written out first.
    std::fflush(nullptr);
    _exit(1);
}

void BVApp::requestQuit()
{
    Input& in = Input::shared();
    // Set before the key is handled, so a modal loop woken below already finds the flag.
    in.quitRequested.store(true);
    // A modal dialog ends on the flag; its Command-Q waits for the main loop, where the game's Quit acts.
    if (MenuBar::shared().holdQuitKey()) {
        in.wake();
        return;
    }
    queueQuitKey();
}

void BVApp::withdrawQuit()
{
    // Clears the flag only; a Command-Q already queued stays in the queue.
    Input::shared().quitRequested.store(false);
}

void BVApp::queueQuitKey()
{
    Input& in = Input::shared();
    // The modifier, the key event and the wake-up form one step under the input lock, so no reader
    // sees the key without Command.
    std::lock_guard<std::mutex> held(in.lock);
    in.mods = cmdKey;
    // The low byte 0x71 is the character q; the byte above it, 0x0C, is the same 12 that is passed
    // as the key code.
    in.enqueueKeyDown(0x0C71, 12);
    in.broadcastLocked();
}

void BVApp::exitProcess()
{
    ExitHooks::endProcess();
}
