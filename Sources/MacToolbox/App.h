// The application shell: the main thread's queue of work, the start-up in either mode and the process exit.
#pragma once

#include "MacTypes.h"

#include <cstddef>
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

// Starts a detached host thread with the given stack size (0: the default) and name; false when the host
// cannot make one.
bool startHostThread(std::function<void()> body, std::size_t stackSize, const char* name);

class BVApp {
public:
    // The shell's entry: the headless start-up when BV_HEADLESS is present (whatever its value), else the
    // windowed shell (GTK). Without a display the windowed shell says so on standard error and runs
    // headless when BV_SCRIPT names a script, or ends the process with status 1 when none is given.
    // Never returns.
    [[noreturn]] static void run(const std::string& title, std::function<void()> game);
    // Hooks run once, in order, before the game thread starts.
    static std::vector<std::function<void()>>& willStart();
    // Opens the resource files in order; when one cannot be read, says which and why (and, when given,
    // the folders they were looked for in) on standard error and, windowed, in a message window titled as
    // given, then ends the process with status 1.
    static void openResourceFiles(const std::string& title, const std::vector<std::string>& paths,
                                  const std::vector<std::string>& searched = {});
    // Asks the game to quit: the quit flag and a Command-Q key-down, which waits while a modal dialog is in
    // front (the flag ends the dialog; the key then reaches the game's main loop).
    static void requestQuit();
    // The game answered the quit request with a way back: dialogs and pauses no longer end on the flag, and
    // the next close asks the game again rather than ending the process.
    static void withdrawQuit();
    // Queues the quit request's Command-Q key-down; any thread.
    static void queueQuitKey();
    // Ends the process with status 0: flushes the standard streams and leaves without running destructors,
    // since other threads may still be using process-wide state.
    [[noreturn]] static void exitProcess();
    // Replaces the windowed shell (tests); nullptr leaves only the headless one.
    static void setWindowedShell(std::function<void(const std::string& title, std::function<void()> game)> shell);
    // True when the process runs (or is to run) without a host application: BV_HEADLESS is present, no
    // windowed shell is there, or the windowed shell found no display.
    static bool isHeadless();
    // The windowed shell's fallback when it finds no display; main thread, before the start-up.
    static void becomeHeadless();
    // Tests only: the linked windowed shell, no fallback taken and no start hooks.
    static void resetForTesting();
};

// The host's plain-text pasteboard (the clipboard). Main thread only; headless, a text kept in the process
// stands in for it, so copy and paste still meet.
namespace HostPasteboard {
void setText(const std::string& utf8);
// Nothing when the pasteboard holds no text.
std::optional<std::string> text();
// The windowed shell's clipboard; tests and headless runs leave it unset.
void setHost(std::function<void(const std::string&)> write, std::function<std::optional<std::string>()> read);
// Tests only: no host and an empty in-process store.
void resetForTesting();
} // namespace HostPasteboard
