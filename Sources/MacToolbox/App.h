// The application shell: the main thread's queue of work, the start-up in either mode and the process exit.
#pragma once

#include "MacTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Work for the main thread, run in posting order. Headless, the main thread serves it for ever; a windowed
// shell drains it from its own loop when told that work arrived.
namespace MainQueue {
void post(std::function<void()> work);
bool isMainThread();
// Runs the work posted so far and whatever arrives for the given nanoseconds; main thread only.
void runFor(std::uint64_t nanoseconds);
// Runs the work posted so far, without waiting; main thread only. Answers whether anything ran.
bool drain();
// Serves the queue and never returns.
[[noreturn]] void serve();
// Told (on any thread) after each post; a windowed shell uses it to schedule a drain.
void setWakeHook(std::function<void()> hook);
} // namespace MainQueue

// The PNG file of the published screen, one pixel per screen pixel; nothing before the first publish.
// Any thread.
std::optional<Bytes> screenPNG();

class BVApp {
public:
    // Host points per screen pixel.
    static constexpr Int scale = 2;

    // The shell's entry: the headless start-up when BV_HEADLESS is present (whatever its value), else the
    // windowed shell when one is linked in. Never returns.
    [[noreturn]] static void run(const std::string& title, std::function<void()> game);
    // Hooks run once, in order, before the game thread starts.
    static std::vector<std::function<void()>>& willStart();
    // Asks the game to quit: the quit flag and a Command-Q key-down.
    static void requestQuit();
    // Ends the process with status 0: flushes the standard streams and leaves without running destructors,
    // since other threads may still be using process-wide state.
    [[noreturn]] static void exitProcess();
    // The windowed shell registers itself here; without one, run() stays headless.
    static void setWindowedShell(std::function<void(const std::string& title, std::function<void()> game)> shell);
    static bool isHeadless();
};
