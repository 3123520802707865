#include "Events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Whichever thread reads the clock first sets its start; every other thread must see that same start.
TEST(TickClock, ThreadsRacingToTheFirstUseAllSeeOneStart)
{
    constexpr int kThreads = 16;
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    std::vector<std::uint64_t> starts(kThreads);
    std::vector<Int> ticks(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load()) {
            }
            ticks[static_cast<std::size_t>(i)] = TickCount();
            starts[static_cast<std::size_t>(i)] = TickClock::startTime();
        });
    }
    while (ready.load() < kThreads) {
    }
    go = true;
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[static_cast<std::size_t>(i)], starts[0]);
        EXPECT_GE(ticks[static_cast<std::size_t>(i)], 1);
    }
    EXPECT_EQ(TickClock::startTime(), starts[0]);
}
