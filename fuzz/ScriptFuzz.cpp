// Parses arbitrary bytes as an automation script: line splitting, command words, numbers, waits and points.
// Nothing is run, so no input reaches the queue or the file system.
#include "ScriptHost.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto lines = ScriptHost::lines(text);
    if (!lines) return 0;
    for (const std::string& raw : *lines) {
        auto line = ScriptHost::parse(raw);
        if (!line) continue;
        if (line->words.empty()) __builtin_trap();
        double seconds = ScriptHost::waitSeconds(*line);
        if (!(seconds >= 0 && seconds <= ScriptHost::kMaxWaitSeconds)) __builtin_trap();
        auto [h, v] = ScriptHost::point(line->words, Rect{20, 0, 342, 512});
        if (h < -1'000'000 || h > 1'000'512 || v < -999'980 || v > 1'000'020) __builtin_trap();
        for (const std::string& word : line->words) {
            ScriptHost::integer(word);
            ScriptHost::decimal(word);
        }
    }
    return 0;
}
