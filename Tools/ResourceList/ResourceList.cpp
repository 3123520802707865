// rsrclist: lists the resources of classic resource files, in map order.
#include "Misc.h"
#include "Resources.h"

#include <cstdio>
#include <string>

namespace {

// Mac Roman text as UTF-8, with control characters and the quote escaped so every name fits one line.
std::string printable(const Bytes& bytes, bool quoteMark)
{
    std::string out;
    for (std::uint8_t b : bytes) {
        // The backslash is escaped as well, so an escape in the output can't be mistaken for
        // literal text: a return prints as \x0D, a real backslash as \x5C. The quote matters only
        // for names, which are printed between quotes.
        if (b < 0x20 || b == 0x7F || b == '\\' || (quoteMark && b == '"')) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
        } else {
            // Mac Roman has one byte per character, so converting byte by byte can't split one.
            out += fromMacRoman(&b, 1);
        }
    }
    return out;
}

std::string typeText(ResType type)
{
    // High byte first: 0x53545220 gives 'STR '.
    Bytes code{static_cast<std::uint8_t>(type >> 24), static_cast<std::uint8_t>(type >> 16),
               static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
    return "'" + printable(code, false) + "'";
}

int list(const char* path)
{
    auto file = ResourceFile::read(path, 0);
    if (!file) {
        std::fprintf(stderr, "rsrclist: %s: cannot be read (missing, a folder, or not a regular file)\n", path);
        return 1;
    }
    if (!file->isResourceFile()) {
        std::fprintf(stderr, "rsrclist: %s: not a resource file: %s\n", path, ResourceFile::describe(file->problem));
        return 1;
    }
    std::printf("%s: %zu resource%s\n", path, file->entries.size(), file->entries.size() == 1 ? "" : "s");
    // An empty resource file is a success; it just gets no table heading.
    if (file->entries.empty()) return 0;
    std::printf("%-8s %6s %5s %8s  %s\n", "Type", "ID", "Attrs", "Size", "Name");
    for (const auto& e : file->entries) {
        // A missing name shows as a bare dash, an empty one as a pair of quotes, so the two can be
        // told apart.
        std::string name = e.name ? "\"" + printable(*e.name, true) + "\"" : "-";
        // The casts make the arguments match %lld and %llX whatever width the fields have.
        std::printf("%-8s %6lld  0x%02llX %8zu  %s\n", typeText(e.type).c_str(), static_cast<long long>(e.id),
                    static_cast<unsigned long long>(e.attrs), e.data.size(), name.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: rsrclist FILE...\n"
                             "Lists each resource (type, id, attributes, size, name) in map order.\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) std::printf("\n");
        // A failing file doesn't stop the ones after it, but the exit status remembers it.
        if (list(argv[i]) != 0) status = 1;
    }
    return status;
}
