// The cost of an idle game: the demo runs headless with a script that only waits, its main loop polling
// WaitNextEvent with no sleep as the game's does, and the CPU time it used is compared with the wall time.
// The baseline is a child that sleeps for the same time (the physical limit: no work at all). The demo must
// stay under 2% of one core; the benchmark reports an error when it does not.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr double kIdleSeconds = 10;
constexpr double kBudgetPercent = 2;

std::string buildFolder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/'));
}

struct ChildCost {
    double cpuSeconds = -1;
    double wallSeconds = 0;
    int status = -1;
};

// Runs argv in a child with the given extra environment and answers its CPU and wall time.
ChildCost runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(args[0], args.data());
        _exit(127);
    }
    ChildCost cost;
    if (pid < 0) return cost;
    rusage usage{};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid) return cost;
    cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                      + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return cost;
}

void report(benchmark::State& state, const ChildCost& cost)
{
    state.SetIterationTime(cost.wallSeconds);
    state.counters["cpu_s"] = cost.cpuSeconds;
    state.counters["wall_s"] = cost.wallSeconds;
    state.counters["cpu_percent"] = cost.wallSeconds > 0 ? 100 * cost.cpuSeconds / cost.wallSeconds : 0;
}

void BM_SleepingChild(benchmark::State& state)
{
    for (auto _ : state) report(state, runChild({"/bin/sleep", std::to_string(kIdleSeconds)}, {}));
}

void BM_IdleDemo(benchmark::State& state)
{
    std::string folder = buildFolder();
    std::string demo = folder + "/Tools/Demo/bvdemo";
    char scriptPath[] = "/tmp/bv-idle-XXXXXX";
    int fd = mkstemp(scriptPath);
    if (fd < 0) {
        state.SkipWithError("cannot write the idle script");
        return;
    }
    std::string script = "wait " + std::to_string(kIdleSeconds) + "\nquit\n";
    bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    for (auto _ : state) {
        ChildCost cost = written ? runChild({demo}, {"BV_HEADLESS=1", std::string("BV_SCRIPT=") + scriptPath, "BV_OUT=/tmp", "BV_MUTE=1"})
                                 : ChildCost{};
        report(state, cost);
        if (cost.status != 0) {
            state.SkipWithError(("the demo did not run: " + demo).c_str());
        } else if (100 * cost.cpuSeconds / cost.wallSeconds >= kBudgetPercent) {
            state.SkipWithError("the idle demo used 2% of a core or more");
        }
    }
    unlink(scriptPath);
}

} // namespace

BENCHMARK(BM_SleepingChild)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
