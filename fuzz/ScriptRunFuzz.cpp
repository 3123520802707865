// Runs arbitrary bytes as an automation script against the input queue, with the host's sleeps, quit, file
// answers and screen left out: every command a script may hold, as the script thread runs it.
#include "Events.h"
#include "ScriptHost.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto lines = ScriptHost::lines(text);
    if (!lines) return 0;
    // The menu listing is written wherever the line names, even outside the output folder: left out here.
    std::erase_if(*lines, [](const std::string& line) {
        auto parsed = ScriptHost::parse(line);
        return parsed && parsed->command == ScriptHost::Command::menudump;
    });
    Input::shared().reset();
    std::ostringstream out, err;
    ScriptHost::Hooks hooks;
    hooks.sleep = [](double seconds) {
        if (!(seconds >= 0 && seconds <= ScriptHost::kMaxWaitSeconds)) __builtin_trap();
    };
    hooks.quit = [] {};
    hooks.screenPNG = [] { return std::optional<Bytes>{}; };
    hooks.pictureSize = [] { return std::pair<Int, Int>{512, 342}; };
    hooks.viewport = [] { return Rect{20, 0, 342, 512}; };
    hooks.queueFile = [](const std::string&) {};
    hooks.out = &out;
    hooks.err = &err;
    // Nothing is written: the output folder does not exist.
    ScriptHost::run(*lines, "/nonexistent/bv-fuzz", hooks);
    std::lock_guard<std::mutex> held(Input::shared().lock);
    if (Input::shared().queue.size() > 100) __builtin_trap();
    return 0;
}
