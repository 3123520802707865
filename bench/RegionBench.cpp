// Building a region from N rectangles by UnionRgn into one handle, as a program collects an area: the cost
// per rectangle at N = 10,000 against N = 100. The region grows with N in both shapes: random rectangles
// over a square whose area grows with N, and rows of rectangles added top to bottom. A union that rewrites
// the whole region each time grows with N per rectangle; one that does not stays flat.
#include "MacToolbox/Region.h"

#include "BestTimeReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 5;
constexpr Int kSmall = 100, kLarge = 10000;

// Rectangles of 8 to 24 pixels a side over a square of about 16 pixels a side per square root of N.
std::vector<Rect> RandomRects(Int n)
{
    std::mt19937 rng(22);
    const Int side = static_cast<Int>(16 * std::sqrt(static_cast<double>(n)));
    std::vector<Rect> rects;
    for (Int i = 0; i < n; ++i) {
        const Int t = static_cast<Int>(rng() % static_cast<unsigned>(side)), l = static_cast<Int>(rng() % static_cast<unsigned>(side));
        rects.push_back(Rect{t, l, t + 8 + static_cast<Int>(rng() % 17), l + 8 + static_cast<Int>(rng() % 17)});
    }
    return rects;
}

// Ten rectangles a row across 640 pixels, rows of 8 to 16 scan lines, each row below the last.
std::vector<Rect> TopToBottomRects(Int n)
{
    std::mt19937 rng(23);
    std::vector<Rect> rects;
    Int top = 0;
    while (static_cast<Int>(rects.size()) < n) {
        const Int height = 8 + static_cast<Int>(rng() % 9);
        for (Int k = 0; k < 10 && static_cast<Int>(rects.size()) < n; ++k) {
            const Int l = k * 64 + static_cast<Int>(rng() % 16);
            rects.push_back(Rect{top, l, top + height, l + 24 + static_cast<Int>(rng() % 40)});
        }
        top += height - static_cast<Int>(rng() % 4);
    }
    return rects;
}

void Build(benchmark::State& state, const std::vector<Rect>& rects)
{
    RgnHandle acc = NewRgn(), add = NewRgn();
    for (auto _ : state) {
        SetEmptyRgn(acc);
        for (const Rect& r : rects) {
            RectRgn(add, r);
            UnionRgn(acc, add, acc);
        }
        benchmark::DoNotOptimize(EmptyRgn(acc)); // a read, so the region is complete
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rects.size()));
}

void Random(benchmark::State& state) { Build(state, RandomRects(state.range(0))); }
void TopToBottom(benchmark::State& state) { Build(state, TopToBottomRects(state.range(0))); }

} // namespace

BENCHMARK(Random)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(TopToBottom)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    constexpr double kLimit = 4;
    bool ok = true;
    std::printf("\nRatios measured in this run (cost per rectangle):\n");
    for (const std::string shape : {"Random", "TopToBottom"}) {
        const std::string small = shape + "/" + std::to_string(kSmall), large = shape + "/" + std::to_string(kLarge);
        if (!reporter.ns.count(small) || !reporter.ns.count(large)) {
            std::printf("%s: not measured\n", shape.c_str());
            ok = false;
            continue;
        }
        const double perSmall = reporter.ns[small] / kSmall, perLarge = reporter.ns[large] / kLarge;
        const double r = perLarge / perSmall;
        ok = ok && r <= kLimit;
        std::printf("%-40s %8.0f ns / %6.0f ns = %6.2fx  (limit %.0fx)  %s\n", (shape + ": at 10,000 / at 100").c_str(), perLarge, perSmall, r,
                    kLimit, r <= kLimit ? "ok" : "OVER");
    }
    std::printf("(from the best of %d repetitions of each)\n", kRepetitions);
    return ok ? 0 : 1;
}
