// Reads arbitrary bytes as a 'MENU' resource and as AppendMenu's item list, then works every item call on
// the result.
#include "Menus.h"
#include "Misc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes(data, data + size);
    MenuHandle menu = parseMenu(makeHandle(bytes));
    if (!menu) {
        if (size >= 15) __builtin_trap();
        menu = NewMenu(1, pstr("M"));
    }
    AppendMenu(menu, bytes);
    Int count = CountMItems(menu);
    for (Int i = -1; i <= count + 1; ++i) {
        Bytes text;
        GetItem(menu, i, text);
        if (text.empty() || text[0] + 1u != text.size()) __builtin_trap();
        SetItemMark(menu, i, checkMark);
        DisableItem(menu, i);
    }
    SetMenuBar({menu});
    for (int ch = 0; ch < 256; ++ch) MenuKey(ch);
    DrawMenuBar();
    MenuBar::shared().dump();
    MenuBar::shared().reset();
    return 0;
}
