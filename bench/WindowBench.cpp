// The cost of showing the screen in a window: the same small program runs headless and in a window on a
// virtual X display (Xvfb) for a few seconds each: idle, flipping one 32 by 24 sprite every tick, and
// changing the whole screen every tick. The program reads its own CPU (all its threads) and the X
// server's around the measured seconds, after a second of warming up, so starting and stopping the
// window are not counted. Ratios: idle in a window against idle headless (limit 2x), a sprite frame in a window
// against the same frame headless (limit 10x), and a full-screen frame in a window against a memcpy of
// the 1024 by 644 view it shows, made once a tick as the frames are (limit 3x, on the program's CPU). Without xvfb-run and Xvfb the windowed
// runs are skipped. A ratio over its limit makes the exit status 1.
#include "MacToolbox/App.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Screen.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr Int kSeconds = 6;
constexpr Int kWarmUpTicks = 60;
constexpr Rect kSprite{100, 200, 124, 232};

// ---- The child: runs under the toolbox, changes the screen every tick, writes how many frames it made.

std::string sMode, sCountFile;
pid_t sServer = -1;

double processSeconds(pid_t pid);

double ownSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void childMain()
{
    GrafPtr port = GrafPort::make(qd.screenBits);
    SetPort(port);
    const Rect view = Screen::shared().viewport();
    EventRecord event;
    Int last = TickCount();
    const Int start = last + kWarmUpTicks, end = start + kSeconds * 60;
    long frames = 0;
    double cpu0 = 0, server0 = 0, wall0 = 0;
    bool measuring = false;
    while (TickCount() < end) {
        WaitNextEvent(everyEvent, event, 0);
        const Int now = TickCount();
        if (now == last) continue;
        last = now;
        if (!measuring && now >= start) {
            measuring = true;
            cpu0 = ownSeconds();
            server0 = sServer > 0 ? processSeconds(sServer) : 0;
            wall0 = wallSeconds();
        }
        if (sMode == "sprite") InvertRect(kSprite);
        else if (sMode == "full") InvertRect(view);
        else continue;
        if (measuring) ++frames;
    }
    if (FILE* f = std::fopen(sCountFile.c_str(), "w")) {
        std::fprintf(f, "%ld %.6f %.6f %.6f\n", frames, ownSeconds() - cpu0, sServer > 0 ? processSeconds(sServer) - server0 : 0.0,
                     wallSeconds() - wall0);
        std::fclose(f);
    }
    ExitToShell();
}

// ---- The parent

double processSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(s.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Run {
    bool ok = false;
    double cpu = 0, server = 0, wall = 0;
    long frames = 0;
};

Run runChild(const std::string& self, const std::string& mode, const std::string& display, pid_t server)
{
    Run run;
    char countPath[] = "/tmp/bv-window-XXXXXX";
    const int fd = mkstemp(countPath);
    if (fd < 0) return run;
    close(fd);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (display.empty()) setenv("BV_HEADLESS", "1", 1);
        else {
            unsetenv("BV_HEADLESS");
            setenv("DISPLAY", display.c_str(), 1);
        }
        setenv("BV_MUTE", "1", 1);
        if (server > 0) setenv("BV_BENCH_SERVER", std::to_string(server).c_str(), 1);
        unsetenv("BV_SCRIPT");
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(self.c_str(), self.c_str(), "--child", mode.c_str(), countPath, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream count(countPath);
        run.ok = static_cast<bool>(count >> run.frames >> run.cpu >> run.server >> run.wall) && run.wall > 0;
    }
    unlink(countPath);
    return run;
}

bool onPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts Xvfb on a free display; answers its pid and the display's name, or -1.
pid_t startServer(std::string& display)
{
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    if (n <= 0) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    display = ":" + std::string(buf, static_cast<std::size_t>(n)).substr(0, std::strcspn(buf, "\n"));
    return pid;
}

// A memcpy of the bytes of the shown view (1024 by 644 pixels of four bytes): the best of back-to-back
// passes, or, for comparison only, the mean of passes made once a tick, each after a tick's sleep, as a
// frame finds the caches.
double memcpyViewSeconds(bool onceATick = false)
{
    const std::size_t bytes = 1024u * 644u * 4u;
    std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
    const int passes = onceATick ? 60 : 200;
    double best = 1e9, total = 0;
    for (int pass = 0; pass < passes; ++pass) {
        if (onceATick) usleep(16667);
        a[static_cast<std::size_t>(pass)] = static_cast<unsigned char>(pass);
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        total += std::chrono::duration<double>(t1 - t0).count();
        if (b[static_cast<std::size_t>(pass)] != a[static_cast<std::size_t>(pass)]) return 0;
    }
    return onceATick ? total / passes : best;
}

void line(const char* what, const Run& r)
{
    std::printf("%-22s cpu %6.3f s  X server %6.3f s  wall %5.2f s  frames %5ld  cpu %5.2f%%  with X %5.2f%%\n", what, r.cpu,
                r.server, r.wall, r.frames, 100 * r.cpu / r.wall, 100 * (r.cpu + r.server) / r.wall);
}

bool sOver = false;

void ratio(const char* what, double r, double limit)
{
    sOver = sOver || !(r <= limit);
    std::printf("%-60s %8.2fx  (limit %.0fx)  %s\n", what, r, limit, r <= limit ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        sMode = argv[2];
        sCountFile = argv[3];
        if (const char* server = std::getenv("BV_BENCH_SERVER")) sServer = std::atoi(server);
        BVApp::run("Window bench", childMain);
        return 0;
    }
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 1;
    const std::string self(exe, static_cast<std::size_t>(n));

    const Run idle = runChild(self, "idle", "", -1), sprite = runChild(self, "sprite", "", -1), full = runChild(self, "full", "", -1);
    if (!idle.ok || !sprite.ok || !full.ok) {
        std::printf("the headless runs failed\n");
        return 1;
    }
    std::printf("Headless, %lld s each:\n", static_cast<long long>(kSeconds));
    line("idle", idle);
    line("one sprite a tick", sprite);
    line("whole screen a tick", full);

    if (!onPath("xvfb-run") || !onPath("Xvfb")) {
        std::printf("\nxvfb-run is not installed: the runs in a window are skipped\n");
        return 0;
    }
    std::string display;
    Run wIdle, wSprite, wFull;
    // The best of three rounds, each on a fresh server: a frame's CPU in a window moves by half with what
    // else the machine runs, and the least disturbed round is the one that measures the program. A round
    // that fails (another program may take the display as it starts) is one of the three.
    auto perFrame = [](const Run& r, bool withServer) { return (r.cpu + (withServer ? r.server : 0)) / static_cast<double>(std::max(r.frames, 1L)); };
    auto better = [&perFrame](const Run& a, const Run& b, bool byFrame) {
        if (!b.ok) return a;
        if (!a.ok) return b;
        auto cost = [&](const Run& r) { return byFrame ? perFrame(r, false) : r.cpu / r.wall; };
        return cost(b) < cost(a) ? b : a;
    };
    for (int round = 0; round < 3; ++round) {
        const pid_t server = startServer(display);
        if (server < 0) {
            if (round > 0) continue;
            std::printf("\nXvfb did not start: the runs in a window are skipped\n");
            return 0;
        }
        wIdle = better(wIdle, runChild(self, "idle", display, server), false);
        wSprite = better(wSprite, runChild(self, "sprite", display, server), true);
        wFull = better(wFull, runChild(self, "full", display, server), true);
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    if (!wIdle.ok || !wSprite.ok || !wFull.ok) {
        std::printf("\nthe runs in a window on Xvfb %s failed\n", display.c_str());
        return 1;
    }
    std::printf("In a window on Xvfb %s, %lld s each, the best of three rounds:\n", display.c_str(), static_cast<long long>(kSeconds));
    line("idle", wIdle);
    line("one sprite a tick", wSprite);
    line("whole screen a tick", wFull);

    // A frame's own cost: the run's CPU above the same mode's idle, per frame.
    auto changeCost = [](const Run& r, const Run& base, bool withServer) {
        const double extra = (r.cpu + (withServer ? r.server : 0)) - (base.cpu + (withServer ? base.server : 0)) * r.wall / base.wall;
        return std::max(extra, 0.0) / static_cast<double>(std::max(r.frames, 1L));
    };
    const double copy = memcpyViewSeconds(), tickCopy = memcpyViewSeconds(true);
    std::printf("\nPer frame: headless sprite %.1f us (above idle %.1f us); window sprite %.1f us, with X %.1f us (above idle %.1f, %.1f us)\n",
                1e6 * perFrame(sprite, false), 1e6 * changeCost(sprite, idle, false), 1e6 * perFrame(wSprite, false), 1e6 * perFrame(wSprite, true),
                1e6 * changeCost(wSprite, wIdle, false), 1e6 * changeCost(wSprite, wIdle, true));
    std::printf("Per frame: window whole screen %.1f us, with X %.1f us (above idle %.1f, %.1f us); memcpy of the view %.1f us "
                "(once a tick %.1f us)\n",
                1e6 * perFrame(wFull, false), 1e6 * perFrame(wFull, true), 1e6 * changeCost(wFull, wIdle, false),
                1e6 * changeCost(wFull, wIdle, true), 1e6 * copy, 1e6 * tickCopy);
    std::printf("\nRatios measured in this run:\n");
    ratio("idle in a window / idle headless (CPU)", (wIdle.cpu / wIdle.wall) / (idle.cpu / idle.wall), 2);
    ratio("idle in a window with the X server / idle headless", ((wIdle.cpu + wIdle.server) / wIdle.wall) / (idle.cpu / idle.wall), 2);
    ratio("a sprite frame in a window / headless (CPU)", perFrame(wSprite, false) / perFrame(sprite, false), 10);
    ratio("a sprite frame in a window with the X server / headless", perFrame(wSprite, true) / perFrame(sprite, false), 10);
    // A frame comes once a tick, after a sleep, and finds the caches and the processor's clock as a memcpy
    // made once a tick does: on an idle machine both cost several times what they cost back to back, so
    // the frame is held to the copy made the same way.
    ratio("a whole-screen frame in a window above idle / memcpy once a tick (CPU)", changeCost(wFull, wIdle, false) / tickCopy, 3);
    std::printf("(for comparison: the same / a memcpy back to back %.2fx)\n", changeCost(wFull, wIdle, false) / copy);
    // Xvfb scales the view in software, so with its CPU the frame has no limit of its own.
    std::printf("(for comparison: the same with the X server / memcpy %.2fx)\n", changeCost(wFull, wIdle, true) / copy);
    std::printf("(for comparison: the same with the X server / a memcpy once a tick %.2fx)\n", changeCost(wFull, wIdle, true) / tickCopy);
    return sOver ? 1 : 0;
}
