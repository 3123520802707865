// Reads arbitrary bytes as a 'DLOG', as the 'DITL' it names and as an 'ALRT' over the same list, then
// works every item call on the dialog and runs the alert once (the quit request ends its loop at once).
#include "Controls.h"
#include "Dialogs.h"
#include "Events.h"
#include "Misc.h"
#include "Resources.h"
#include "Windows.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Files the input under all three resource types, taking the list numbers from its own bytes so
// that both lookups find a list. The managers outlive an input, so each run resets them first. The
// quit request comes after the item calls and covers both modal loops.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::atomic<std::uint64_t> now{1'000'000'000};
    static bool once = [] {
        // Time moves only by the waits asked for, so no input sleeps for real.
        TickClock::setSource([] { return now.load(); });
        Input::setWaiter([](std::uint64_t ns) { now += ns; });
        return true;
    }();
    (void)once;

    ResourceManager::shared().resetForTesting();
    WindowManager::shared().resetForTesting();
    ControlManager::shared().resetForTesting();
    Input::shared().reset();

    Bytes bytes(data, data + size);
    // Big-endian and signed: bytes 01 2C give list 300, FF FF give -1.
    const Int itemsID = size >= 20 ? static_cast<std::int16_t>((data[18] << 8) | data[19]) : 128;
    const Int alertItemsID = size >= 10 ? static_cast<std::int16_t>((data[8] << 8) | data[9]) : 128;
    ResFileBuilder file;
    file.add(os("DLOG"), 1, bytes);
    file.add(os("ALRT"), 1, bytes);
    file.add(os("DITL"), itemsID, bytes);
    if (alertItemsID != itemsID) file.add(os("DITL"), alertItemsID, bytes);
    ResourceManager::shared().openImage(file.build());

    DialogPtr d = GetNewDialog(1, nullptr, nullptr);
    if (!d) {
        // From 21 bytes on, a dialog must come back; shorter input gets a plain one over the same
        // list.
        if (size >= 21) __builtin_trap();
        d = NewDialog(nullptr, Rect{40, 40, 200, 300}, Bytes{0}, true, dBoxProc, nullptr, false, 0, itemsID);
    }
    ShowWindow(d);
    DrawDialog(d);
    const Int count = static_cast<Int>(d->items.size());
    for (Int i = -1; i <= count + 1; ++i) {
        Int type = 0;
        DItemHandle h;
        Rect r;
        GetDItem(d, i, type, h, r);
        Bytes text;
        GetIText(h, text);
        // Even for -1, 0 and count + 1, which name no item, the text must be a whole Pascal
        // string.
        if (text.empty() || text[0] + 1u != text.size()) __builtin_trap();
        SetIText(h, pstr("^0^1"));
        SelIText(d, i, -3, 400);
        HideDItem(d, i);
        ShowDItem(d, i);
    }
    DrawDialog(d);
    Input::shared().quitRequested.store(true);
    Int hit = 0;
    ModalDialog(nullptr, hit);
    // Quitting must report item 2, or 1 if the list has fewer than two.
    if (hit != (count > 1 ? 2 : 1)) __builtin_trap();
    CloseDialog(d);
    StopAlert(1, nullptr);
    return 0;
}
