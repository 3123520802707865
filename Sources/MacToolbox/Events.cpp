#include "Events.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

constexpr std::uint64_t kNanosecondsPerTick = 16'666'667;

struct ClockState {
    std::mutex lock;
    std::function<std::uint64_t()> source;
    std::atomic<bool> started{false};
    std::atomic<std::uint64_t> start{0};
};

ClockState& sClock()
{
    // Never destroyed: other threads may still read the clock while the process ends.
    static ClockState* state = new ClockState;
    return *state;
}

std::uint64_t hostUptime()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

} // namespace

std::uint64_t TickClock::uptimeNanoseconds()
{
    ClockState& c = sClock();
    std::function<std::uint64_t()> source;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        source = c.source;
    }
    return source ? source() : hostUptime();
}

std::uint64_t TickClock::startTime()
{
    ClockState& c = sClock();
    if (!c.started.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.started.load(std::memory_order_relaxed)) {
            c.start.store(c.source ? c.source() : hostUptime(), std::memory_order_relaxed);
            c.started.store(true, std::memory_order_release);
        }
    }
    return c.start.load(std::memory_order_relaxed);
}

void TickClock::setSource(std::function<std::uint64_t()> nanoseconds)
{
    ClockState& c = sClock();
    std::lock_guard<std::mutex> guard(c.lock);
    c.source = std::move(nanoseconds);
    c.start.store(c.source ? c.source() : hostUptime(), std::memory_order_relaxed);
    c.started.store(true, std::memory_order_release);
}

Int TickCount()
{
    std::uint64_t start = TickClock::startTime();
    std::uint64_t now = TickClock::uptimeNanoseconds();
    return static_cast<Int>((now - start) / kNanosecondsPerTick + 1);
}
