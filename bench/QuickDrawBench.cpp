// The raster engine's frame-rate paths measured against the memory operations they cannot beat,
// all in one run: full-screen fills against memset, full-screen blits against memcpy, many small
// blits for the per-call overhead, publish against memcpy of its output, and a fill through a
// complex visible region against the same fill through a rectangle. Prints each ratio at the end.
#include "QuickDraw.h"
#include "Screen.h"

#include "BestTimeReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A row of 512 one-bit pixels takes 64 bytes, so a full screen is 64 * 342 = 21,888 bytes. Both
// this and kPublishBytes become part of benchmark names through Arg, and main rebuilds those names
// from the same constants.
constexpr std::size_t kScreenBytes = 64 * 342;
// The published area is the 322 rows from 20 to 342 that PublishForce sets as its viewport, at a
// byte a pixel: 164,864. The printed label in main spells these numbers out, so they change
// together.
constexpr std::size_t kPublishBytes = 512 * 322;

// Made once and shared, so building a port is never inside a timed loop. It draws into the shared
// screen's own bits, and whatever one benchmark leaves there is what the next one starts from.
GrafPtr screenPort()
{
    static GrafPtr p = GrafPort::make(Screen::shared().bits());
    return p;
}

BitMap& offscreen()
{
    static BitMap bm = [] {
        BitMap b(Screen::bounds());
        // A fixed seed gives the same noise on every run, so results from different runs compare
        // the same pixels.
        std::mt19937 rng(1);
        for (auto& x : b.baseAddr->bytes) x = static_cast<std::uint8_t>(rng());
        return b;
    }();
    return bm;
}

// --- baselines ------------------------------------------------------------------------------------

void Memset(benchmark::State& state)
{
    std::vector<std::uint8_t> buf(kScreenBytes);
    int v = 0;
    for (auto _ : state) {
        // The fill value steps through 0 to 255 so that successive passes write different bytes.
        // The two calls below make the compiler treat the buffer as read, or it could drop the
        // memset altogether.
        std::memset(buf.data(), v++ & 0xFF, buf.size());
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
}

void Memcpy(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

// --- fills ----------------------------------------------------------------------------------------

void FillRectScreen(benchmark::State& state)
{
    // FillRect takes no port argument and draws in the current one, so the port has to be set here
    // before timing; another benchmark may have left coveredPort current.
    SetPort(screenPort());
    const Rect all = Screen::bounds();
    for (auto _ : state) {
        FillRect(all, qd.gray);
        benchmark::ClobberMemory();
    }
}

void EraseRectScreen(benchmark::State& state)
{
    SetPort(screenPort());
    const Rect all = Screen::bounds();
    for (auto _ : state) {
        EraseRect(all);
        benchmark::ClobberMemory();
    }
}

void InvertRectScreen(benchmark::State& state)
{
    SetPort(screenPort());
    const Rect all = Screen::bounds();
    for (auto _ : state) {
        InvertRect(all);
        benchmark::ClobberMemory();
    }
}

// A window under two others: its visible region is the screen minus their rectangles.
GrafPtr coveredPort()
{
    // Rect runs top, left, bottom, right, so the covering windows are 200 by 160 and 220 by 180
    // and share a 50 by 50 corner. They hide 32,000 + 39,600 - 2,500 = 69,100 pixels. The fill
    // through this region thus writes fewer pixels than the plain one, and its extra time is the
    // cost of following the region's edges.
    static GrafPtr p = [] {
        GrafPtr q = GrafPort::make(Screen::shared().bits());
        q->visRgn->region = Region(Screen::bounds())
                                .subtracting(Region(Rect{40, 100, 200, 300}))
                                .subtracting(Region(Rect{150, 250, 330, 470}));
        return q;
    }();
    return p;
}

void FillThroughRectVis(benchmark::State& state)
{
    SetPort(screenPort());
    const Rect all = Screen::bounds();
    for (auto _ : state) {
        FillRect(all, qd.dkGray);
        benchmark::ClobberMemory();
    }
}

void FillThroughComplexVis(benchmark::State& state)
{
    // Everything but the port must stay the same as in FillThroughRectVis, since main divides one
    // time by the other to isolate the visible region's cost.
    SetPort(coveredPort());
    const Rect all = Screen::bounds();
    for (auto _ : state) {
        FillRect(all, qd.dkGray);
        benchmark::ClobberMemory();
    }
}

// --- blits ----------------------------------------------------------------------------------------

void CopyBitsScreen(benchmark::State& state)
{
    SetPort(screenPort());
    // The two arguments also form the name, as in CopyBitsScreen/1/3. The keys in main are written
    // out by hand and count on srcCopy being 0 and srcOr being 1.
    const Int mode = state.range(0), shift = state.range(1);
    const Rect src = Screen::bounds();
    // A shift of 3 puts source and destination bits at different places within their bytes, so the
    // blit must shift and merge instead of moving whole bytes. The last 3 columns then land beyond
    // the right edge and are left to clipping.
    const Rect dst = src.offsetBy(shift, 0);
    for (auto _ : state) {
        CopyBits(offscreen(), screenPort()->portBits, src, dst, mode, nullptr);
        benchmark::ClobberMemory();
    }
}

void SmallCopyBits(benchmark::State& state)
{
    SetPort(screenPort());
    std::mt19937 rng(5);
    std::vector<Rect> dsts;
    for (int i = 0; i < 1000; ++i) {
        // The largest h is 479 and the largest v is 317, so a 32 by 24 rectangle ends at 511 and
        // 341 at most and no blit is clipped by the screen's edge.
        const Int h = static_cast<Int>(rng() % (512 - 32)), v = static_cast<Int>(rng() % (342 - 24));
        dsts.push_back(Rect{v, h, v + 24, h + 32});
    }
    const Rect src{8, 16, 32, 48};
    for (auto _ : state) {
        // One iteration is 1000 calls; main divides by 1000 to get the time per call, so the two
        // numbers must agree.
        for (const Rect& d : dsts) CopyBits(offscreen(), screenPort()->portBits, src, d, srcOr, nullptr);
        benchmark::ClobberMemory();
    }
}

// --- publish --------------------------------------------------------------------------------------

void PublishForce(benchmark::State& state)
{
    Screen& s = Screen::shared();
    s.setViewport(Rect{20, 0, 342, 512});
    for (auto _ : state) s.publish(true);
}

void PublishUnchanged(benchmark::State& state)
{
    Screen& s = Screen::shared();
    // A forced publish first brings the output up to date, so the timed calls find nothing
    // changed. The viewport is whatever was set last, which is PublishForce's when that ran
    // before.
    s.publish(true);
    for (auto _ : state) s.publish(false);
}


constexpr int kRepetitions = 7;

} // namespace

BENCHMARK(Memset)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(FillRectScreen)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(EraseRectScreen)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(InvertRectScreen)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(Memcpy)->Arg(kScreenBytes)->Arg(kPublishBytes)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(CopyBitsScreen)->Args({srcCopy, 0})->Args({srcOr, 0})->Args({srcCopy, 3})->Args({srcOr, 3})->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(SmallCopyBits)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(PublishForce)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(PublishUnchanged)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(FillThroughRectVis)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(FillThroughComplexVis)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.ns;
    bool allOk = true;
    auto ratio = [&](const char* what, const std::string& ours, const std::string& base, double limit) {
        // Checked before indexing, because operator[] on the map would insert a zero and the
        // division would use it. A benchmark left out by a filter, or renamed without its key
        // here, therefore reports as not measured and makes the exit status 1.
        if (!t.count(ours) || !t.count(base)) {
            std::printf("%-44s not measured\n", what);
            allOk = false;
            return;
        }
        const double r = t[ours] / t[base];
        const bool ok = r <= limit;
        allOk = allOk && ok;
        std::printf("%-44s %8.2fx  (limit %.0fx)  %s\n", what, r, limit, ok ? "ok" : "OVER");
    };
    const std::string mc = "Memcpy/" + std::to_string(kScreenBytes);
    std::printf("\nRatios against the physical limit measured in this run:\n");
    ratio("FillRect full screen / memset", "FillRectScreen", "Memset", 3);
    ratio("EraseRect full screen / memset", "EraseRectScreen", "Memset", 3);
    ratio("InvertRect full screen / memset", "InvertRectScreen", "Memset", 3);
    ratio("CopyBits srcCopy aligned / memcpy", "CopyBitsScreen/0/0", mc, 3);
    ratio("CopyBits srcOr aligned / memcpy", "CopyBitsScreen/1/0", mc, 3);
    ratio("CopyBits srcCopy 3 px misaligned / memcpy", "CopyBitsScreen/0/3", mc, 6);
    ratio("CopyBits srcOr 3 px misaligned / memcpy", "CopyBitsScreen/1/3", mc, 6);
    ratio("publish(force) 512x322 / memcpy 164864", "PublishForce", "Memcpy/" + std::to_string(kPublishBytes), 2);
    ratio("fill through complex vis / through rect", "FillThroughComplexVis", "FillThroughRectVis", 3);
    if (t.count("SmallCopyBits")) {
        // For example, 400,000 ns per iteration is 400 ns per call, under the limit of 1000.
        const double perCall = t["SmallCopyBits"] / 1000.0;
        const bool ok = perCall < 1000.0;
        allOk = allOk && ok;
        std::printf("%-44s %8.1f ns per call (limit 1000 ns)  %s\n", "CopyBits 32x24 at random positions", perCall, ok ? "ok" : "OVER");
    }
    std::printf("(each ratio from the best of %d repetitions of both sides)\n", kRepetitions);
    if (t.count("PublishUnchanged"))
        std::printf("%-44s %8.1f ns\n", "publish with nothing changed", t["PublishUnchanged"]);
    std::printf("%s\n", allOk ? "all within their limits" : "SOME OVER THEIR LIMITS");
    return allOk ? 0 : 1;
}
