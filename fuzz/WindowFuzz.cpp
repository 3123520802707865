// Reads arbitrary bytes as a 'WIND' resource, then shows, updates, moves, sizes and closes the window it
// makes.
#include "Events.h"
#include "QuickDraw.h"
#include "Resources.h"
#include "Windows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    WindowManager::shared().resetForTesting();
    ResFileBuilder file;
    file.add(os("WIND"), 128, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());

    WindowPtr w = GetNewWindow(128, nullptr, nullptr);
    if (!w) return 0;
    ShowWindow(w);
    SelectWindow(w);
    SetPort(w);
    BeginUpdate(w);
    EraseRect(w->port->portRect);
    EndUpdate(w);
    MoveWindow(w, 10, 40, true);
    HideWindow(w);
    DisposeWindow(w);
    return 0;
}
