// Compares two PNG pictures pixel by pixel (black and white). Usage: bvpngcmp <actual.png> <expected.png>
// Exit status 0 when they show the same picture, 1 when they differ, 2 when one cannot be read.
#include "Host/Shell.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

std::optional<HostShell::Picture> load(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return HostShell::decodePNG(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bvpngcmp <actual.png> <expected.png>\n");
        return 2;
    }
    auto actual = load(argv[1]);
    auto expected = load(argv[2]);
    for (int i : {1, 2}) {
        if (!(i == 1 ? actual : expected)) {
            std::fprintf(stderr, "bvpngcmp: cannot read %s as a PNG picture\n", argv[i]);
            return 2;
        }
    }
    if (actual->width != expected->width || actual->height != expected->height) {
        std::fprintf(stderr, "bvpngcmp: %s is %lldx%lld, expected %lldx%lld\n", argv[1], static_cast<long long>(actual->width),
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
    std::fprintf(stderr, "bvpngcmp: %s differs from %s in %lld pixels, first in row %lld\n", argv[1], argv[2],
                 static_cast<long long>(differing), static_cast<long long>(firstRow));
    return 1;
}
