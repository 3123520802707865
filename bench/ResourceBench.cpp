// Resource lookups by type and id: GetResource among 30,000 resources of one type against the same call
// among 100, both through the search chain of two open files and the shared handle cache. A lookup that
// scans the entries grows with the file; an indexed one does not. Both ask for the same number of
// distinct resources (64, spread over the file), so the caches hold the same working set and the ratio
// shows the lookup's cost, not the memory's.
#include "MacToolbox/Resources.h"

#include "BestTimeReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kRepetitions = 7;
constexpr Int kSmall = 100, kLarge = 30000;

// Opens a file of `count` 'TEST' resources (ids from -count / 2 up) under a small second file, so each
// lookup walks the chain; answers the ids to ask for, in a fixed random order.
std::vector<Int> OpenFiles(Int count)
{
    ResourceManager::shared().resetForTesting();
    ResFileBuilder big;
    for (Int i = 0; i < count; ++i) big.add(os("TEST"), i - count / 2, Bytes{1, 2, 3, 4});
    ResourceManager::shared().openImage(big.build(), "big");
    ResFileBuilder top;
    top.add(os("OTHR"), 1, Bytes{1});
    ResourceManager::shared().openImage(top.build(), "top");
    std::mt19937 rng(7);
    std::vector<Int> ids(64);
    for (auto& id : ids) id = static_cast<Int>(rng() % static_cast<unsigned>(count)) - count / 2;
    return ids;
}

void Lookup(benchmark::State& state)
{
    std::vector<Int> ids = OpenFiles(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetResource(os("TEST"), ids[i++ & 63]));
    }
}

} // namespace

BENCHMARK(Lookup)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.ns;
    const std::string small = "Lookup/" + std::to_string(kSmall), large = "Lookup/" + std::to_string(kLarge);
    if (!t.count(small) || !t.count(large)) {
        std::printf("not measured\n");
        return 1;
    }
    constexpr double kLimit = 2;
    const double r = t[large] / t[small];
    std::printf("\nRatio measured in this run:\n");
    std::printf("%-52s %8.2fx  (limit %.0fx)  %s\n", "GetResource among 30,000 / among 100", r, kLimit, r <= kLimit ? "ok" : "OVER");
    std::printf("(from the best of %d repetitions of both sides)\n", kRepetitions);
    return r <= kLimit ? 0 : 1;
}
