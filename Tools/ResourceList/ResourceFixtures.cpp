// rsrcfixtures: writes the demo resource file that rsrclist is shown on, and the seed corpus of the
// resource file fuzzer. Both are made with the library's writer so they never need committing by hand
// (the seeds are committed because the fuzzer starts from them).
#include "Misc.h"
#include "Resources.h"

#include <cstdio>
#include <string>

namespace {

Bytes chars(const char* utf8) { return macRoman(utf8); }

// A 'STR#' body: a two-byte count, then each text as a Pascal string without padding between them.
Bytes stringList(std::initializer_list<const char*> texts)
{
    ByteWriter w;
    w.u16(static_cast<Int>(texts.size()));
    for (const char* t : texts) w.raw(pstr(t));
    return w.bytes;
}

ResFileBuilder demo()
{
    ResFileBuilder b;
    b.add(os("STR "), 128, pstr("Hello, trail!"), chars("Greeting"), 0x20);
    b.add(os("STR "), 129, pstr(""), Bytes{});
    // Repeats type and id of the first entry, so the file holds a duplicate id under another text.
    b.add(os("STR "), 128, pstr("Dupe"));
    b.add(os("STR#"), 200, stringList({"Ford the river", "Caulk the wagon", "Wait a day"}), chars("Tips"));
    Bytes icon(128, 0);
    // Each row of the icon is 4 bytes (32 pixels), so i / 4 is the row number. Even rows get 0x55
    // and odd rows 0xAA, which makes a one-pixel checkerboard.
    for (std::size_t i = 0; i < icon.size(); ++i) icon[i] = (i / 4) % 2 ? 0xAA : 0x55;
    b.add(os("ICON"), 128, icon, chars("Wagon"));
    // The bounds are 40, 40, 120, 300 (1 * 256 + 44), followed by item list id 1 and two bytes of
    // stages. The name is given in UTF-8 and its last letter becomes a single Mac Roman byte.
    b.add(os("ALRT"), -4096, Bytes{0, 40, 0, 40, 0, 120, 1, 44, 0, 1, 0x55, 0x55}, chars("Caf\xC3\xA9"), 0x30);
    return b;
}

std::vector<std::pair<std::string, ResFileBuilder>> seeds()
{
    std::vector<std::pair<std::string, ResFileBuilder>> out;
    out.emplace_back("demo.rsrc", demo());
    out.emplace_back("empty-map.rsrc", ResFileBuilder{});
    ResFileBuilder one;
    one.add(os("TEXT"), 1, chars("x"), chars("n"));
    out.emplace_back("one.rsrc", one);
    ResFileBuilder dup;
    dup.add(os("PICT"), 5, Bytes{1, 2}).add(os("snd "), 5, Bytes{}).add(os("PICT"), 5, Bytes{3}, Bytes{});
    out.emplace_back("duplicates.rsrc", dup);
    ResFileBuilder shared = one;
    shared.add(os("TEXT"), 2, chars("yy"));
    // Offset 0 is where the first entry's data and name begin, so both entries point at the same
    // bytes.
    shared.resources[1].dataOffset = 0;
    shared.resources[1].nameOffset = 0;
    out.emplace_back("shared-data.rsrc", shared);
    ResFileBuilder overlap = dup;
    // The type list is a two-byte count and 8 bytes for each of the two types, so 2 + 8 * 2 = 18
    // is where the first reference list starts. With countMinusOne at 2, 'snd ' claims three
    // references from there although only one was added for it.
    overlap.typeOverrides[os("snd ")].refListOffset = 2 + 8 * 2;
    overlap.typeOverrides[os("snd ")].countMinusOne = 2;
    out.emplace_back("overlapping-lists.rsrc", overlap);
    ResFileBuilder cut = demo();
    // The file is built once just to learn its length; the seed then lacks the last three bytes.
    cut.truncateTo = static_cast<Int>(cut.build().size()) - 3;
    out.emplace_back("cut.rsrc", cut);
    return out;
}

bool write(const ResFileBuilder& b, const std::string& path)
{
    if (b.write(path)) return true;
    std::fprintf(stderr, "rsrcfixtures: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // With any other number of arguments the mode stays empty and control falls through to the
    // usage text, so argv[2] is read only when it exists.
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "demo") return write(demo(), argv[2]) ? 0 : 1;
    if (mode == "seeds") {
        // The first failed write ends the run; seeds already written stay in the folder.
        for (const auto& [name, b] : seeds())
            if (!write(b, std::string(argv[2]) + "/" + name)) return 1;
        return 0;
    }
    std::fprintf(stderr, "usage: rsrcfixtures demo FILE | rsrcfixtures seeds FOLDER\n");
    return 2;
}
