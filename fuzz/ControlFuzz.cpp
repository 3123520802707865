// Reads arbitrary bytes as a 'CNTL' resource, then draws, hit-tests and changes the control it makes with
// every standard definition it may name.
#include "Controls.h"
#include "Memory.h"
#include "QuickDraw.h"
#include "Resources.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ResourceManager::shared().resetForTesting();
    ControlManager::shared().resetForTesting();
    ResFileBuilder builder;
    builder.add(os("CNTL"), 128, Bytes(data, data + size));
    ResourceManager::shared().openImage(builder.build());

    GrafPtr port = GrafPort::make(Rect{-8, -8, 72, 120});
    ControlHandle c = GetNewControl(128, port);
    if ((c == nullptr) != (size < 22)) __builtin_trap();
    if (!c) return 0;
    if (c->contrlTitle.empty()) __builtin_trap();
    ShowControl(c);
    for (Int v = -4; v < 72; v += 5)
        for (Int h = -4; h < 120; h += 7) TestControl(c, Point{v, h});
    HiliteControl(c, inUpButton);
    HiliteControl(c, kCtlInactive);
    SetCtlValue(c, c->contrlValue + 1);
    SetCtlMax(c, c->contrlMin - 1);
    if (c->procID() >= 16 && c->contrlValue > std::max(c->contrlMin, c->contrlMax)) __builtin_trap();
    HideControl(c);
    DisposeControl(c);
    return 0;
}
