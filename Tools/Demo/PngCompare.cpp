// Compares two PNG pictures pixel by pixel (black and white).
//   bvpngcmp [--mask MASK] <actual.png> <expected.png>
//     exit status 0 when they show the same picture outside the mask's rectangles, 1 when they differ,
//     2 when a file cannot be read.
//   bvpngcmp --where <actual.png> <expected.png>
//     prints, as mask lines, the cells of 16 by 16 pixels in which the two differ, widened by 16 pixels
//     and joined along each row of cells; exit status 0, or 2 when a file cannot be read.
// A mask is text, one rectangle a line as "top left bottom right" in the picture's pixels (bottom and right
// outside), for the places of a screen that animate; blank lines and lines from '#' on are skipped.
#include "Host/Shell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Box {
    long long top, left, bottom, right;
};

std::optional<HostShell::Picture> load(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return HostShell::decodePNG(bytes);
}

std::optional<std::vector<Box>> loadMask(const char* path)
{
    std::ifstream f(path);
    if (!f) return std::nullopt;
    std::vector<Box> boxes;
    std::string line;
    while (std::getline(f, line)) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream words(line);
        Box b{};
        if (!(words >> b.top >> b.left >> b.bottom >> b.right)) return std::nullopt;
        boxes.push_back(b);
    }
    return boxes;
}

bool masked(const std::vector<Box>& mask, long long v, long long h)
{
    return std::any_of(mask.begin(), mask.end(),
                       [&](const Box& b) { return v >= b.top && v < b.bottom && h >= b.left && h < b.right; });
}

// The cells where the pictures differ, widened and joined into runs along each row of cells.
void printWhere(const HostShell::Picture& a, const HostShell::Picture& b)
{
    constexpr long long kCell = 16, kMargin = 16;
    const long long cols = (a.width + kCell - 1) / kCell, rows = (a.height + kCell - 1) / kCell;
    std::vector<char> differs(static_cast<std::size_t>(cols * rows), 0);
    for (long long v = 0; v < a.height; ++v)
        for (long long h = 0; h < a.width; ++h) {
            const auto i = static_cast<std::size_t>(v * a.width + h);
            if (a.pixels[i] != b.pixels[i]) differs[static_cast<std::size_t>((v / kCell) * cols + h / kCell)] = 1;
        }
    for (long long r = 0; r < rows; ++r) {
        for (long long c = 0; c < cols; ++c) {
            if (!differs[static_cast<std::size_t>(r * cols + c)]) continue;
            long long end = c;
            while (end + 1 < cols && differs[static_cast<std::size_t>(r * cols + end + 1)]) ++end;
            std::printf("%lld %lld %lld %lld\n", std::max(0LL, r * kCell - kMargin), std::max(0LL, c * kCell - kMargin),
                        std::min<long long>(a.height, (r + 1) * kCell + kMargin),
                        std::min<long long>(a.width, (end + 1) * kCell + kMargin));
            c = end;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool where = false;
    const char* maskPath = nullptr;
    int first = 1;
    if (argc == 4 && std::strcmp(argv[1], "--where") == 0) {
        where = true;
        first = 2;
    } else if (argc == 5 && std::strcmp(argv[1], "--mask") == 0) {
        maskPath = argv[2];
        first = 3;
    } else if (argc != 3) {
        std::fprintf(stderr, "usage: bvpngcmp [--mask MASK | --where] <actual.png> <expected.png>\n");
        return 2;
    }
    const char* actualPath = argv[first];
    const char* expectedPath = argv[first + 1];
    auto actual = load(actualPath);
    auto expected = load(expectedPath);
    for (const char* path : {actualPath, expectedPath}) {
        if (!(path == actualPath ? actual : expected)) {
            std::fprintf(stderr, "bvpngcmp: cannot read %s as a PNG picture\n", path);
            return 2;
        }
    }
    std::vector<Box> mask;
    if (maskPath) {
        auto boxes = loadMask(maskPath);
        if (!boxes) {
            std::fprintf(stderr, "bvpngcmp: cannot read %s as a mask\n", maskPath);
            return 2;
        }
        mask = std::move(*boxes);
    }
    if (actual->width != expected->width || actual->height != expected->height) {
        std::fprintf(stderr, "bvpngcmp: %s is %lldx%lld, expected %lldx%lld\n", actualPath, static_cast<long long>(actual->width),
                     static_cast<long long>(actual->height), static_cast<long long>(expected->width),
                     static_cast<long long>(expected->height));
        // Another size differs everywhere: the whole picture is where.
        if (where) std::printf("0 0 %lld %lld\n", static_cast<long long>(expected->height), static_cast<long long>(expected->width));
        return where ? 0 : 1;
    }
    if (where) {
        printWhere(*actual, *expected);
        return 0;
    }
    Int differing = 0, firstRow = -1;
    for (std::size_t i = 0; i < actual->pixels.size(); ++i) {
        if (actual->pixels[i] == expected->pixels[i]) continue;
        const auto v = static_cast<long long>(i) / actual->width, h = static_cast<long long>(i) % actual->width;
        if (!mask.empty() && masked(mask, v, h)) continue;
        if (firstRow < 0) firstRow = static_cast<Int>(v);
        ++differing;
    }
    if (differing == 0) return 0;
    std::fprintf(stderr, "bvpngcmp: %s differs from %s in %lld pixels, first in row %lld\n", actualPath, expectedPath,
                 static_cast<long long>(differing), static_cast<long long>(firstRow));
    return 1;
}
