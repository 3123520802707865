// The host backends of the application shell. Only Host/ code and App.cpp include this.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace HostShell {
// Runs the start hooks, the game thread and the script host, then serves the main queue for ever.
[[noreturn]] void runHeadless(std::function<void()> game);
// The GTK window, its view and the host menus, panels, cursor and clipboard; runs until the process
// exits. Without a display it reports so and either falls back (BVApp::becomeHeadless, then returns) or,
// with no script to drive a windowless run, ends the process with status 1.
void runWindowed(const std::string& title, std::function<void()> game);
// Shows why the program cannot start in a message window, when there is a display and no script drives
// the run; returns once the user closed it (at once without a display).
void showFailure(const std::string& title, const std::string& reason);
// The PNG file of a one-byte-per-pixel picture (0 white, anything else black); nothing for an empty or
// short buffer or when the encoder fails.
std::optional<Bytes> encodePNG(const Bytes& pixels, Int width, Int height);

struct Picture {
    Bytes pixels; // one byte per pixel, row by row; 1 black, 0 white
    Int width = 0;
    Int height = 0;
    friend bool operator==(const Picture&, const Picture&) = default;
};
// A PNG file's pixels, grey below one half counting as black; nothing for a damaged or huge file.
std::optional<Picture> decodePNG(const Bytes& file);
} // namespace HostShell
