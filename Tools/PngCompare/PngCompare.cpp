// The scripted runs' picture tool (black and white PNG pictures):
//   bvpngcmp <actual.png> <expected.png>
//     exit status 0 when the two show the same picture, pixel for pixel; 1 when they differ; 2 when a file
//     cannot be read.
//   bvpngcmp --frame <shot.png>
//     exit status 0 when a shot of the game's screen area (512 by 322) shows the screen's outer frame, the
//     solid rules on rows and columns 1 and 5, or is of another size; 1 when the frame is broken.
//   bvpngcmp --sheet <old.png> <new.png> <out.png>
//     writes the old picture, the new one and their difference (black where they differ) side by side, a
//     few pixels apart.
//   bvpngcmp --strip <out.png> <scale> <left> <top> <width> <height> <frame.png>...
//     writes a filmstrip: each frame cut to the rectangle, scaled by the whole number, four to a row on a
//     grey (checked) ground, in the order given.
#include "Host/Shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr Int kScreenWidth = 512;
constexpr Int kScreenHeight = 322;
// A frame rule is solid but where a dialog's shadow or a sprite may touch it.
constexpr double kRuleInk = 0.9;
constexpr Int kSheetGap = 8;

std::optional<HostShell::Picture> load(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return HostShell::decodePNG(bytes);
}

std::optional<HostShell::Picture> loadOrSay(const char* path)
{
    auto picture = load(path);
    if (!picture) std::fprintf(stderr, "bvpngcmp: cannot read %s as a PNG picture\n", path);
    return picture;
}

std::uint8_t at(const HostShell::Picture& p, Int v, Int h)
{
    return p.pixels[static_cast<std::size_t>(v * p.width + h)];
}

int checkFrame(const char* path)
{
    auto shot = loadOrSay(path);
    if (!shot) return 2;
    if (shot->width != kScreenWidth || shot->height != kScreenHeight) return 0;
    for (Int line : {1, 5}) {
        Int row = 0, column = 0;
        for (Int h = 0; h < shot->width; ++h) row += at(*shot, line, h);
        for (Int v = 0; v < shot->height; ++v) column += at(*shot, v, line);
        if (row < kRuleInk * static_cast<double>(shot->width) || column < kRuleInk * static_cast<double>(shot->height)) {
            std::fprintf(stderr, "bvpngcmp: %s lacks the screen's outer frame (row or column %lld)\n", path,
                         static_cast<long long>(line));
            return 1;
        }
    }
    return 0;
}

int writeSheet(const char* oldPath, const char* newPath, const char* outPath)
{
    auto before = loadOrSay(oldPath);
    auto after = loadOrSay(newPath);
    if (!before || !after) return 2;
    const Int width = std::max(before->width, after->width);
    const Int height = std::max(before->height, after->height);
    const Int sheetWidth = 3 * width + 2 * kSheetGap;
    // The encoder's bytes: 1 black, 0 white.
    Bytes sheet(static_cast<std::size_t>(sheetWidth * height), 0);
    auto put = [&](Int v, Int h, std::uint8_t black) { sheet[static_cast<std::size_t>(v * sheetWidth + h)] = black; };
    auto pixel = [](const HostShell::Picture& p, Int v, Int h) -> int {
        return v < p.height && h < p.width ? at(p, v, h) : -1;
    };
    for (Int v = 0; v < height; ++v) {
        for (Int h = 0; h < width; ++h) {
            const int a = pixel(*before, v, h), b = pixel(*after, v, h);
            if (a >= 0) put(v, h, static_cast<std::uint8_t>(a));
            if (b >= 0) put(v, width + kSheetGap + h, static_cast<std::uint8_t>(b));
            put(v, 2 * (width + kSheetGap) + h, a != b ? 1 : 0);
        }
    }
    std::optional<Bytes> png = HostShell::encodePNG(sheet, sheetWidth, height);
    if (!png) return 2;
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return out ? 0 : 2;
}

int writeStrip(int count, char** argv)
{
    constexpr Int kColumns = 4, kGap = 4;
    Int numbers[5];
    for (int i = 0; i < 5; ++i) {
        char* end = nullptr;
        numbers[i] = std::strtol(argv[1 + i], &end, 10);
        if (!end || *end != '\0' || numbers[i] < (i == 0 ? 1 : 0) || numbers[i] > 4096) {
            std::fprintf(stderr, "bvpngcmp: %s is not a scale or a place\n", argv[1 + i]);
            return 2;
        }
    }
    const auto [scale, left, top, width, height] = numbers;
    const Int frames = count - 6;
    const Int cellW = width * scale + kGap, cellH = height * scale + kGap;
    const Int sheetW = kColumns * cellW + kGap, sheetH = (frames + kColumns - 1) / kColumns * cellH + kGap;
    Bytes sheet(static_cast<std::size_t>(sheetW * sheetH));
    for (Int v = 0; v < sheetH; ++v)
        for (Int h = 0; h < sheetW; ++h) sheet[static_cast<std::size_t>(v * sheetW + h)] = (v + h) & 1;
    for (Int n = 0; n < frames; ++n) {
        auto frame = loadOrSay(argv[6 + n]);
        if (!frame) return 2;
        const Int x0 = kGap + n % kColumns * cellW, y0 = kGap + n / kColumns * cellH;
        for (Int y = 0; y < height * scale; ++y)
            for (Int x = 0; x < width * scale; ++x) {
                const Int sv = top + y / scale, sh = left + x / scale;
                const bool inside = sv < frame->height && sh < frame->width;
                sheet[static_cast<std::size_t>((y0 + y) * sheetW + x0 + x)] = inside ? at(*frame, sv, sh) : 0;
            }
    }
    std::optional<Bytes> png = HostShell::encodePNG(sheet, sheetW, sheetH);
    if (!png) return 2;
    std::ofstream out(argv[0], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return out ? 0 : 2;
}

int compare(const char* actualPath, const char* expectedPath)
{
    auto actual = loadOrSay(actualPath);
    auto expected = loadOrSay(expectedPath);
    if (!actual || !expected) return 2;
    if (actual->width != expected->width || actual->height != expected->height) {
        std::fprintf(stderr, "bvpngcmp: %s is %lldx%lld, expected %lldx%lld\n", actualPath, static_cast<long long>(actual->width),
                     static_cast<long long>(actual->height), static_cast<long long>(expected->width),
                     static_cast<long long>(expected->height));
        return 1;
    }
    Int differing = 0, firstRow = -1;
    for (std::size_t i = 0; i < actual->pixels.size(); ++i) {
        if (actual->pixels[i] == expected->pixels[i]) continue;
        if (firstRow < 0) firstRow = static_cast<Int>(i) / actual->width;
        ++differing;
    }
    if (differing == 0) return 0;
    std::fprintf(stderr, "bvpngcmp: %s differs from %s in %lld pixels, first in row %lld\n", actualPath, expectedPath,
                 static_cast<long long>(differing), static_cast<long long>(firstRow));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--frame") == 0) return checkFrame(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--sheet") == 0) return writeSheet(argv[2], argv[3], argv[4]);
    if (argc >= 9 && std::strcmp(argv[1], "--strip") == 0) return writeStrip(argc - 2, argv + 2);
    if (argc == 3 && argv[1][0] != '-') return compare(argv[1], argv[2]);
    std::fprintf(stderr, "usage: bvpngcmp <actual.png> <expected.png> | --frame <shot.png> | --sheet <old.png> <new.png> "
                         "<out.png> | --strip <out.png> <scale> <left> <top> <width> <height> <frame.png>...\n");
    return 2;
}
