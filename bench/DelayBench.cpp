// The cost of a pause: `Delay` of half a second with the input queue empty, and the same pause with a key
// press waiting in the queue (a click or key during a pause of the game). The baseline is the empty queue:
// a pause sleeps tick by tick, and an event it leaves for the game must not turn that sleep into a spin. The
// benchmark reports an error, and exits with status 1, when the pause with a queued event costs more than
// twice the CPU time of the empty one (with a millisecond of slack for timer noise).
#include "Events.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

namespace {

constexpr Int kPauseTicks = 30;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One pause, its wall time as the iteration's time and its CPU time as a counter; answers the CPU time.
double pause(benchmark::State& state)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds();
    Int final = 0;
    Delay(kPauseTicks, final);
    const double used = threadCpuSeconds() - cpu;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return used;
}

double sEmptyCpu = -1;
bool sOver = false;

void BM_DelayEmptyQueue(benchmark::State& state)
{
    Input::shared().reset();
    double cpu = 0;
    for (auto _ : state) cpu = pause(state);
    state.counters["cpu_s"] = cpu;
    sEmptyCpu = cpu;
}

void BM_DelayEventQueued(benchmark::State& state)
{
    Input::shared().reset();
    Input::shared().key('a', 0, 0, true, false);
    double cpu = 0;
    for (auto _ : state) cpu = pause(state);
    state.counters["cpu_s"] = cpu;
    if (sEmptyCpu >= 0) {
        state.counters["ratio_to_empty"] = sEmptyCpu > 0 ? cpu / sEmptyCpu : 0;
        if (cpu > 2 * sEmptyCpu + 0.001) {
            state.SkipWithError("a pause with a queued event spins");
            sOver = true;
        }
    }
    Input::shared().reset();
}

} // namespace

BENCHMARK(BM_DelayEmptyQueue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayEventQueued)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return sOver ? 1 : 0;
}
