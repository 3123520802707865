// A saved game's trail log, as the resumed journey's log panel takes it: the input is the log's 34-byte
// bookkeeping image and then its records. A log the loader would accept is laid out in the panel's box (every
// record formatted and wrapped), hears news after it (trimming a log near full) and is scrolled through while
// the log is covered, as under a dialog, is uncovered and drawn, and gives the export's text; the next
// input closes it as a journey leaving does, and finds it empty. The panel is opened once and the input is
// only the log's own bytes, so the records' kinds and fields get the fuzzer's time; the whole resume,
// screens and all, is the resume target's.
#include "LogFuzzSupport.h"

#include "Game/Brenvale.h"
#include "Game/Init.h"
#include "Game/Journey.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Panels.h"
#include "Game/Utils.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace logfuzz;

View logItem()
{
    static const View item = [] {
        openGameWindow();
        // A journey on the trail, whose wagon hears the news.
        gState = std::make_shared<GameState>();
        gState->mode = kModeJourney;
        gState->year = 1848;
        gState->month = 5;
        gState->day = 1;
        gMySlot = 0;
        gState->names[0] = pstr("Marsh");
        return openLogPanel();
    }();
    return item;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const View item = logItem();
    if (!item || size < static_cast<std::size_t>(kLogInfoSize)) return 0;
    const Bytes image(data, data + kLogInfoSize);
    Bytes buffer(data + kLogInfoSize, data + std::min<std::size_t>(size, kLogInfoSize + kLogBufferSize));
    buffer.resize(kLogBufferSize, 0);
    if (!SavedLogIsSound(buffer, image)) return 0;

    // The journey's log closes (its text and bookkeeping emptied) and opens again on the loaded log, as a
    // resumed journey's panel does.
    SendMsg(item, kMsgClose);
    if (gLogView || gLogInfo.count != 0) __builtin_trap();
    std::copy(buffer.begin(), buffer.end(), gLogBuffer->bytes.begin());
    gLogInfo.load(image);
    gLoaded = 1;
    DisableView(item);
    SendMsg(item, kMsgOpen);
    if (gLogView != item) __builtin_trap();
    runLogTimer();
    hearNews(runLogTimer);
    scrollAbout();
    runLogTimer();
    if (gLogInfo.end < gLogInfo.base || gLogInfo.end - gLogInfo.base > kLogBufferSize) __builtin_trap();
    EnableItem2(FindPanel(LogPanel), kLogTextItem);
    SendMsg(item, kMsgUpdate);
    // The text the export writes, every visible record formatted.
    LogUpdate(nullptr);
    return 0;
}
