// Reads arbitrary bytes as an 'MBAR' resource over two menus, then installs, draws and dumps the bar.
#include "Menus.h"
#include "Misc.h"
#include "Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    MenuBar::shared().reset();
    ByteWriter menu;
    menu.u16(1);
    menu.zeros(12);
    menu.raw(pstr("File"));
    menu.raw(pstr("Quit"));
    menu.zeros(4);
    menu.u8(0);
    ResFileBuilder file;
    file.add(os("MBAR"), 128, Bytes(data, data + size));
    for (Int id : {1, 2, -1, 0x7FFF}) file.add(os("MENU"), id, menu.bytes);
    ResourceManager::shared().openImage(file.build());

    std::vector<MenuHandle> menus = GetNewMBar(128);
    SetMenuBar(menus);
    DrawMenuBar();
    for (int ch = 0; ch < 128; ++ch) MenuKey(ch);
    MenuBar::shared().dump();
    MenuBar::shared().reset();
    return 0;
}
