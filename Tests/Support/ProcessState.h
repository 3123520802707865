// The process-wide state every test starts from: one reset that the fixtures call, and that also runs
// before and after every test of both test programs, so a test run alone or among all the others in one
// process sees the same world.
#pragma once

#include <functional>

// Every manager of the toolbox back to its start (clocks, input, threads, windows, resources, files,
// menus, cursors, fonts, sound, text), then the resets the test program added.
void resetProcessState();
// A test program's own state (the game's globals) added to the reset, run after the toolbox's. Call it
// from a static initialiser.
bool addProcessReset(std::function<void()> reset);
