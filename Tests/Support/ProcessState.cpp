/*
 * Puts process-wide state back to its starting values around each test. A listener registered
 * during static initialisation calls the reset before and after a test; the first reset also takes
 * the snapshot that later ones restore from. Resets added by a test program wait in a list and run
 * last, in the order they were added. The waiter at the end stands apart: it drives a test's clock
 * and stops a dialog that nobody answers.
 */
#include "ProcessState.h"

#include "App.h"
#include "Controls.h"
#include "Cursors.h"
#include "Dialogs.h"
#include "Events.h"
#include "Files.h"
#include "Fonts.h"
#include "Host/HostFileOps.h"
#include "Menus.h"
#include "QuickDraw.h"
#include "OSUtils.h"
#include "Resources.h"
#include "Screen.h"
#include "Sound.h"
#include "StandardFile.h"
#include "TextEdit.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The list is a local static so that it exists whenever another file's static initialiser adds to
// it, whatever order the files are initialised in.
std::vector<std::function<void()>>& programResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

class ResetAroundEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetProcessState(); }
    // Also after: hooks a test installed may capture its locals, which are gone by now.
    void OnTestEnd(const ::testing::TestInfo&) override { resetProcessState(); }
};

// What the program started with, taken at the first reset (before any test ran): the game's environment
// variables, the current port and the random seed.
struct StartState {
    std::map<std::string, std::string> environment;
    GrafPtr port;
    Int randSeed = 0;
};

std::map<std::string, std::string> gameEnvironment()
{
    std::map<std::string, std::string> found;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("BV_", 0) != 0) continue;
        // Splits at the first equals sign only, so a value may contain more of them: BV_X=a=b
        // gives BV_X the value a=b.
        std::size_t eq = entry.find('=');
        if (eq != std::string::npos) found[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return found;
}

const StartState& startState()
{
    static const StartState start{gameEnvironment(), thePort, qd.randSeed};
    return start;
}

void restoreEnvironment(const std::map<std::string, std::string>& start)
{
    // Walks a copy of the variables, so unsetenv can change environ during the loop. Variables a
    // test added go here; those it changed or removed are set back below.
    for (const auto& [name, value] : gameEnvironment())
        if (!start.contains(name)) ::unsetenv(name.c_str());
    for (const auto& [name, value] : start) ::setenv(name.c_str(), value.c_str(), 1);
}

// The listener list takes ownership of the listener and deletes it.
const bool sInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
    return true;
}();

} // namespace

bool addProcessReset(std::function<void()> reset)
{
    programResets().push_back(std::move(reset));
    return sInstalled;
}

void resetProcessState()
{
    // Must stay first: on the first call this takes the snapshot, before the resets below change
    // anything.
    const StartState& start = startState();
    restoreEnvironment(start.environment);
    thePort = start.port;
    qd.randSeed = start.randSeed;
    BVApp::resetForTesting();
    HostPasteboard::resetForTesting();
    Input::setWaiter(nullptr);
    ScriptClock::reset();
    TickClock::setSource(nullptr);
    Input::shared().reset();
    GameThread::reset();
    Events::reset();
    VBLRunner::reset();
    MainQueue::setWakeHook(nullptr);
    WindowManager::shared().resetForTesting();
    ControlManager::shared().resetForTesting();
    ResourceManager::shared().resetForTesting();
    HostFiles::shared().reset();
    HostFiles::setAttributesRefused(false);
    HostFileOps::setStepHook(nullptr);
    Screen::shared().resetForTesting();
    MenuBar::shared().reset();
    Cursors::shared().reset();
    FontManager::shared().resetForTesting();
    TEScrap::resetForTesting();
    AudioOut::shared().reset();
    SoundTimer::reset();
    StandardFile::setPanels({});
    for (const auto& reset : programResets()) reset();
}

std::function<void(std::uint64_t)> advancingWaiter(std::atomic<std::uint64_t>& now)
{
    constexpr std::uint64_t kUnanswered = 60'000'000'000;
    // Shared, because std::function may be copied and the copies must add to one count. The clock
    // is held by reference and must outlive the waiter.
    auto waited = std::make_shared<std::uint64_t>(0);
    return [&now, waited](std::uint64_t nanoseconds) {
        now += nanoseconds;
        // Called with the input lock held, on the thread that runs the dialog.
        Input& in = Input::shared();
        // Queued input, no dialog or a quit already requested starts the count again, so only an
        // unbroken wait adds up.
        if (!in.queue.empty() || !IsDialogEvent(EventRecord{}) || in.quitRequested.load()) {
            *waited = 0;
            return;
        }
        *waited += nanoseconds;
        // With waits of 16,000,000 ns, the 3,750th reaches the limit and fails the test.
        if (*waited < kUnanswered) return;
        ADD_FAILURE() << "a modal dialog waited a minute for an answer that never came";
        // The next wait sees this flag and returns early, so the failure is not reported again
        // while it stays set.
        in.quitRequested.store(true);
    };
}
