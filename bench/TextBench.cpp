// Text drawing against its physical limit: a 40-character line drawn with DrawText, against CopyBits of
// the same pixel area from an offscreen bitmap, at 12 and 14 points. Prints the ratio for each size.
#include "Fonts.h"
#include "QuickDraw.h"
#include "Resources.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Size {
    Int points, ascent, descent, advance;
};
// The benchmarks' argument, 0 or 1, is an index into this table, and main's loop counts over the
// same two entries.
constexpr Size kSizes[] = {{12, 9, 3, 7}, {14, 11, 3, 8}};

// Glyphs with some ink in every row, like real letters.
StrikeSpec benchStrike(const Size& s)
{
    StrikeSpec spec;
    spec.ascent = s.ascent;
    spec.descent = s.descent;
    for (Int c = 0x20; c < 0x7F; ++c) {
        StrikeGlyph g;
        g.code = c;
        g.advance = s.advance;
        // One column less than the advance leaves a blank column between letters.
        g.width = s.advance - 1;
        g.bits.resize(static_cast<std::size_t>(g.width * (s.ascent + s.descent)));
        // Every third pixel is set, and since rows are 6 or 7 wide, each has some. The character
        // code shifts the start: for code 32 the first are at i = 1 and 4.
        for (std::size_t i = 0; i < g.bits.size(); ++i) g.bits[i] = ((i * 7 + static_cast<std::size_t>(c)) % 3) == 0;
        spec.glyphs.push_back(g);
    }
    return spec;
}

void openFonts()
{
    // The library may call a benchmark function several times, and the font file must be opened
    // only once.
    static bool done = false;
    if (done) return;
    done = true;
    ResFileBuilder b;
    // Each entry's last number is the id of the NFNT resource added below for that size, so the
    // ids must match.
    b.add(os("FOND"), 0, writeFamily(0, {{12, 0, 100}, {14, 0, 101}}));
    b.add(os("NFNT"), 100, writeStrike(benchStrike(kSizes[0])));
    b.add(os("NFNT"), 101, writeStrike(benchStrike(kSizes[1])));
    ResourceManager::shared().openImage(b.build());
}

const Bytes kLine = [] {
    const char* text = "The wagon train left Independence at dawn";
    // Takes the first 40 characters, the count BM_CopyBits uses for its width; the text itself is
    // one longer.
    return Bytes(text, text + 40);
}();

GrafPtr screenSizedPort()
{
    return GrafPort::make(BitMap(makeHandle(64 * 342), 0, 64, Rect{0, 0, 342, 512}));
}

void BM_DrawText(benchmark::State& state)
{
    openFonts();
    const Size& s = kSizes[state.range(0)];
    GrafPtr port = screenSizedPort();
    port->txSize = s.points;
    FontManager::shared().draw(*port, kLine); // styled glyphs cached before timing
    for (auto _ : state) {
        // Drawing text moves the pen, so it is put back to make each pass draw over the same
        // pixels.
        port->pnLoc = Point{100, 13};
        FontManager::shared().draw(*port, kLine);
        benchmark::DoNotOptimize(port->portBits.baseAddr->bytes.data());
    }
}

void BM_CopyBits(benchmark::State& state)
{
    const Size& s = kSizes[state.range(0)];
    GrafPtr port = screenSizedPort();
    const Int width = 40 * s.advance, height = s.ascent + s.descent;
    const Rect srcRect{0, 0, height, width};
    // Rounds up to whole bytes and then to an even count: a width of 280 gives 36 bytes, 320 gives
    // 40.
    const Int rowBytes = ((width + 15) >> 3) & ~Int{1};
    BitMap src(makeHandle(rowBytes * height), 0, rowBytes, srcRect);
    for (std::size_t i = 0; i < src.baseAddr->bytes.size(); ++i) src.baseAddr->bytes[i] = static_cast<std::uint8_t>(i * 37);
    // The pen's row, 100, is the baseline, so the text's area starts one ascent above it. At 12
    // points that is rows 91 to 103 and columns 13 to 293, the same area the text line takes.
    const Rect dstRect{100 - s.ascent, 13, 100 - s.ascent + height, 13 + width};
    for (auto _ : state) {
        port->copyBits(src, port->portBits, srcRect, dstRect, srcOr);
        benchmark::DoNotOptimize(port->portBits.baseAddr->bytes.data());
    }
}

BENCHMARK(BM_DrawText)->Arg(0)->Arg(1);
BENCHMARK(BM_CopyBits)->Arg(0)->Arg(1);

// Collects each run's time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The time is per iteration in the run's own unit. Neither benchmark sets a unit, so the
        // two divide directly.
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int i = 0; i < 2; ++i) {
        const std::string arg = "/" + std::to_string(i);
        auto text = reporter.times.find("BM_DrawText" + arg), copy = reporter.times.find("BM_CopyBits" + arg);
        // A filter can leave out either side; that size then prints no ratio.
        if (text != reporter.times.end() && copy != reporter.times.end() && copy->second > 0)
            std::printf("%lld pt: DrawText of 40 characters / CopyBits of the same area = %.2f\n",
                        static_cast<long long>(kSizes[i].points), text->second / copy->second);
    }
    benchmark::Shutdown();
    return 0;
}
