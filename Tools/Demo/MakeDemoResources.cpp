// Writes Demo.rsrc: the demo's menus and menu bar. Usage: bvdemo-resources <output path>
#include "DemoResources.h"
#include "Memory.h"
#include "Misc.h"
#include "Resources.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Text is UTF-8 and is converted when the menu is built. The defaults let a brace list stop early:
// {"Copy", 'C'} is enabled, and a key of 0 gives no shortcut.
struct ItemSpec {
    std::string text;
    std::uint8_t key = 0;
    bool enabled = true;
};

// A 'MENU' resource: id, eight unused bytes, enable flags, title, items, a closing zero.
Bytes menu(Int id, const Bytes& title, const std::vector<ItemSpec>& items)
{
    // Bit 0 stands for the whole menu and item i, counted from zero, takes bit i + 1. The File
    // menu, with its third item disabled, gets 1 + 2 + 4 + 16 = 23. The loop ends after 31 items
    // because the word has no more bits.
    std::uint32_t flags = 1;
    for (std::size_t i = 0; i < items.size() && i < 31; ++i) {
        if (items[i].enabled) flags |= 1u << (i + 1);
    }
    ByteWriter w;
    w.u16(id);
    w.zeros(8);
    w.u32(flags);
    w.raw(title);
    for (const ItemSpec& item : items) {
        Bytes text = macRoman(item.text);
        // The length is taken after conversion: the ellipsis is three bytes in UTF-8 but one in
        // Mac Roman, so "Open…" counts 5.
        w.u8(static_cast<Int>(text.size()));
        w.raw(text);
        w.u8(0);
        w.u8(item.key);
        w.u8(0);
        w.u8(0);
    }
    w.u8(0);
    return w.bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bvdemo-resources <output path>\n");
        return 2;
    }
    ResFileBuilder file;
    file.add(os("MENU"), kAppleMenu, menu(kAppleMenu, Bytes{1, 0x14}, {{"About the Demo"}}));
    // The disabled dash line takes number 3, which is why kQuitItem is 4.
    file.add(os("MENU"), kFileMenu, menu(kFileMenu, pstr("File"), {{"Clear", 'K'}, {"Open\xE2\x80\xA6", 'O'}, {"-", 0, false}, {"Quit", 'Q'}}));
    file.add(os("MENU"), kEditMenu, menu(kEditMenu, pstr("Edit"), {{"Copy", 'C'}, {"Paste", 'V'}}));
    file.add(os("MENU"), kShapesMenu, menu(kShapesMenu, pstr("Shapes"), {{"Invert", 'I'}, {"Grid", 'G'}, {"Locked", 0, false}}));
    ByteWriter bar;
    // This count must equal the number of ids written below it.
    bar.u16(4);
    bar.u16(kAppleMenu);
    bar.u16(kFileMenu);
    bar.u16(kEditMenu);
    bar.u16(kShapesMenu);
    file.add(os("MBAR"), kDemoMenuBar, bar.bytes);
    if (!file.write(argv[1])) {
        std::fprintf(stderr, "bvdemo-resources: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
