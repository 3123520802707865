// The process-wide state every test starts from: one reset that the fixtures call, and that also runs
// before and after every test of both test programs, so a test run alone or among all the others in one
// process sees the same world.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// Every manager of the toolbox back to its start (clocks, input, threads, windows, resources, files,
// menus, cursors, fonts, sound, text), then the resets the test program added.
void resetProcessState();
// A test program's own state (the game's globals) added to the reset, run after the toolbox's. Call it
// from a static initialiser.
bool addProcessReset(std::function<void()> reset);
// The input waiter of a test on an injected clock: each wait moves `now` on by its length at once. A modal
// dialog whose scripted answer was not taken (a key or click its items do not act on) would so wait for
// ever at full speed; once one has waited a minute of that clock with nothing queued, the test fails there
// and the dialog ends as at a quit request.
std::function<void(std::uint64_t nanoseconds)> advancingWaiter(std::atomic<std::uint64_t>& now);
