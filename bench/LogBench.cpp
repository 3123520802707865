// The trail log of a long journey against its physical limit: a full log buffer (about 1,000 records of
// days, events and talk) laid out again as a resumed journey's log panel opens on it (every record
// formatted and wrapped to the box), and its text formatted for the export, against measuring every
// character of the same texts once, the least any layout must do. Prints both ratios.
#include "../fuzz/LogFuzzSupport.h"

#include "MacToolbox/Fonts.h"

#include "BestTimeReporter.h"

#include <cstdio>

namespace {

using namespace logfuzz;

struct FullLog {
    View item;
    Bytes buffer;
    Bytes image;
    std::vector<Bytes> texts; // each record's text as the log shows it
};

// A day of news: the date moves on every few records, the kinds cycle through the events and talk.
void hearDay(Int day)
{
    const Int year = 1848 + day / 300, month = 1 + day / 28 % 10, date = 1 + day % 28;
    for (Int k = 0; k < 3; ++k) hear(year, month, date, (day * 3 + k) % 63, k);
    hear(year, month, date, kNewsChat, 0, pstr("We ford at dawn if the river falls"));
    FlushNews(nullptr);
}

const FullLog& fullLog()
{
    static const FullLog log = [] {
        FullLog made;
        openGameWindow();
        gState = std::make_shared<GameState>();
        gState->mode = kModeJourney;
        for (Int slot = 0; slot < 5; ++slot) gState->names[static_cast<std::size_t>(slot)] = pstr("Abernathy");
        made.item = openLogPanel();
        SendMsg(made.item, kMsgClose);
        for (Int day = 0; gLogInfo.end - gLogInfo.base < kLogBufferSize - 256; ++day) hearDay(day);
        made.buffer = gLogBuffer->bytes;
        made.image = gLogInfo.bytes();
        Int line = 0, i = 0;
        for (Ptr p = gLogInfo.base; p < gLogInfo.end; p = NextMessage(p), ++i) {
            LogLine laid;
            FormatMessage(nullptr, p, i, line, laid);
            made.texts.push_back(laid.text);
        }
        return made;
    }();
    return log;
}

void BM_LayOutFullLog(benchmark::State& state)
{
    const FullLog& log = fullLog();
    for (auto _ : state) {
        SendMsg(log.item, kMsgClose);
        gLogBuffer->bytes = log.buffer;
        gLogInfo.load(log.image);
        SendMsg(log.item, kMsgOpen);
        benchmark::DoNotOptimize(gLogInfo.lines);
    }
    state.counters["records"] = static_cast<double>(log.texts.size());
}

void BM_ExportText(benchmark::State& state)
{
    fullLog();
    for (auto _ : state) {
        LogUpdate(nullptr);
        benchmark::ClobberMemory();
    }
}

// The limit: every character of every record's text measured once, in the log's style.
void BM_MeasureEveryCharacter(benchmark::State& state)
{
    const FullLog& log = fullLog();
    TextStyleRec saved;
    SetTextStyle(log.item, saved);
    std::vector<Int> offsets;
    for (auto _ : state) {
        for (const Bytes& text : log.texts) MeasureText(text.empty() ? 0 : text[0], text, 1, offsets);
        benchmark::DoNotOptimize(offsets.data());
    }
    SetTextStyle(nullptr, saved);
}

BENCHMARK(BM_LayOutFullLog)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_MeasureEveryCharacter)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double limit = reporter.ns["BM_MeasureEveryCharacter"];
    if (limit > 0) {
        std::printf("laying out a full log / measuring its characters = %.1f\n", reporter.ns["BM_LayOutFullLog"] / limit);
        std::printf("the export's text of a full log / measuring its characters = %.1f\n", reporter.ns["BM_ExportText"] / limit);
    }
    benchmark::Shutdown();
    return 0;
}
