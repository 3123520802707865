// Reads arbitrary bytes as the 'CDEF' that holds the icon button's up and down pictures, then draws an icon
// button of each look, with and without its icon, as the panels draw them.
#include "Game/Controls.h"
#include "Game/IconButton.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    ControlsResetForTesting();
    ResFileBuilder file;
    file.add(os("CDEF"), kIconButtonDefID, Bytes(data, data + size));
    file.add(os("ICON"), 128, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());

    static GrafPtr port = GrafPort::make(Rect{0, 0, 60, 120});
    SetPort(port);
    for (Int hilite : {0, 1, 255}) {
        ControlHandle c = ControlRecord::make(port, Rect{4, 0, 54, 120}, kIconButtonProcID);
        c->contrlHilite = hilite;
        c->contrlTitle = pstr("Buy\rsupplies");
        SetButtonIcon(c, hilite == 1 ? GetResource(os("ICON"), 128) : nullptr);
        for (Int message : {drawCntl, testCntl}) IconButtonDef(0, c, message, Point{20, 20}.toLong());
    }
    return 0;
}
