// The cost of an idle program: the demo runs headless on the host's real clock (its script is empty, so
// script time ends at once), its main loop polling WaitNextEvent with no sleep as the game's does, and the
// CPU time it uses over some seconds, after a second to start, is compared with the wall time. The
// baseline is a child that sleeps for the same time (the physical limit: no work at all). The demo must
// stay under 2% of one core; the benchmark reports an error, and exits with status 1, when it does not.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kIdleSeconds = 5;
constexpr double kStartSeconds = 1;
constexpr double kBudgetPercent = 2;

bool sOver = false;

std::string buildFolder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/'));
}

// A process's CPU time so far, in seconds (its own and its threads'), or -1.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The command name may hold spaces; the fields after it are fixed.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field); // utime, stime
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct ChildCost {
    double cpuSeconds = -1;
    double wallSeconds = 0;
    bool ran = false;
};

// Starts argv with the given extra environment, lets it start, measures its CPU over the idle seconds on
// the wall clock, and kills it.
ChildCost measureChild(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    ChildCost cost;
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0) return cost;
    std::this_thread::sleep_for(std::chrono::duration<double>(kStartSeconds));
    const double before = cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const double after = cpuSeconds(pid);
    cost.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Still running at the end: it did not stop or fail on the way.
    int status = 0;
    cost.ran = before >= 0 && after >= 0 && waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (cost.ran) cost.cpuSeconds = after - before;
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
    for (auto _ : state) report(state, measureChild({"/bin/sleep", std::to_string(kStartSeconds + kIdleSeconds + 5)}, {}));
}

void BM_IdleDemo(benchmark::State& state)
{
    std::string demo = buildFolder() + "/Tools/Demo/bvdemo";
    char scriptPath[] = "/tmp/bv-idle-XXXXXX";
    int fd = mkstemp(scriptPath);
    if (fd < 0) {
        state.SkipWithError("cannot write the idle script");
        sOver = true;
        return;
    }
    close(fd);
    for (auto _ : state) {
        ChildCost cost = measureChild({demo}, {"BV_HEADLESS=1", std::string("BV_SCRIPT=") + scriptPath, "BV_OUT=/tmp", "BV_MUTE=1"});
        report(state, cost);
        if (!cost.ran) {
            state.SkipWithError(("the demo did not run: " + demo).c_str());
            sOver = true;
        } else if (100 * cost.cpuSeconds / cost.wallSeconds >= kBudgetPercent) {
            state.SkipWithError("the idle demo used 2% of a core or more");
            sOver = true;
        }
    }
    unlink(scriptPath);
}

} // namespace

BENCHMARK(BM_SleepingChild)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return sOver ? 1 : 0;
}
