// Reads arbitrary bytes as a configuration file's image: the header check, the options and both legends
// tables, then edits a table as the score screens and the legends dialog do. The file system is not used.
#include "Game/Config.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes input(data, data + size);
    Bytes image = input;
    image.resize(static_cast<std::size_t>(kConfigSize), 0);
    gConfig->bytes = image;
    ConfigIsValid();
    CopyOptionsOut();
    if (gOptions->bytes().size() != static_cast<std::size_t>(kOptionsSize)) __builtin_trap();

    for (Int k = 0; k < kLegendTables; ++k) {
        setLegends(GetLegends(k));
        if (gLegendCount < 0 || gLegendCount > kLegendEntries || gLegendMax < 0 || gLegendMax > kLegendEntries) __builtin_trap();
        Bytes once = legendBytes();
        setLegends(once);
        if (legendBytes() != once || once.size() != static_cast<std::size_t>(kLegendsImageSize)) __builtin_trap();
        // The bytes past the image drive a few edits.
        for (std::size_t i = static_cast<std::size_t>(kConfigSize); i + 1 < input.size(); i += 2) {
            Int points = static_cast<std::int8_t>(input[i]) * 97;
            Bytes name{static_cast<std::uint8_t>(input[i + 1] % 40)};
            name.resize(name[0] + 1u, 'a');
            if (input[i + 1] & 0x80) RemoveLegend(FindLegend(name, points));
            else AddLegend(points, name);
            if (gLegendCount < 0 || gLegendCount > kLegendEntries) __builtin_trap();
        }
        if (legendBytes().size() != static_cast<std::size_t>(kLegendsImageSize)) __builtin_trap();
    }
    return 0;
}
