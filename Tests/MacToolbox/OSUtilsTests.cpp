/*
 * Checks the system calls around the toolbox: fixed machine answers, bit operations, the screen
 * device, clocks, process exit and VBL tasks. Time is controlled from outside, through BV_DATE for
 * the calendar and TickClock::setSource for the monotonic clock, so the tests need no sleeping.
 * The exit tests run ExitToShell in a child process and judge it by the log it leaves. The VBL
 * tests move a fake clock forward and call VBLRunner::run, which replays the elapsed ticks on the
 * installed tasks.
 */
#include "OSUtils.h"

#include "Events.h"
#include "Files.h"
#include "Memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// One sixtieth of a second in nanoseconds, rounded up so that an advance by n ticks is never short
// of n sixtieths.
constexpr std::uint64_t kTick = 16'666'667;

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// MARK: System environment

TEST(OSUtils, Gestalt_AnswersTheFixedMachineAndRefusesEverythingElse)
{
    struct Case {
        OSType selector;
        Int response;
        OSErr result;
    };
    // An answer of 0 does not mean refusal, since several known selectors answer 0 with noErr;
    // only the result code tells them apart.
    const Case cases[] = {
        {gestaltSystemVersion, 0x0701, noErr},   {gestaltAppleEventsAttr, 1, noErr},
        {gestaltStandardFileAttr, 0, noErr},     {gestaltQuickdrawVersion, 0, noErr},
        {gestaltAliasMgrAttr, 1, noErr},         {gestaltFindFolderAttr, 1, noErr},
        {gestaltMachineType, 5, noErr},          {gestaltProcessorType, 1, noErr},
        {gestaltFPUType, 0, noErr},              {gestaltAppleTalkVersion, 0, noErr},
        {gestaltPhysicalRAMSize, 0x400000, noErr}, {gestaltLogicalRAMSize, 0x400000, noErr},
        {gestaltDisplayMgrAttr, 0, gestaltUndefSelectorErr}, {gestaltSoundAttr, 0, gestaltUndefSelectorErr},
        {0x3F3F3F3F, 0, gestaltUndefSelectorErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(osString(c.selector));
        // Refused selectors must set the response to 0, so it starts with a value no case expects.
        Int response = 12345;
        EXPECT_EQ(Gestalt(c.selector, response), c.result);
        EXPECT_EQ(response, c.response);
    }
    EXPECT_EQ(gestaltSystemVersion, os("sysv"));
    EXPECT_EQ(gestaltQuickdrawVersion, os("qd  "));
    EXPECT_EQ(gestaltSoundAttr, os("snd "));
}

TEST(OSUtils, SysEnvirons_FillsTheSameRecordWhateverVersionIsAsked)
{
    for (Int version : {Int{0}, Int{1}, Int{2}, Int{99}, Int{-1}}) {
        SCOPED_TRACE(version);
        SysEnvRec world;
        // These fields start with wrong values to prove that the call writes them.
        world.systemVersion = 0;
        world.sysVRefNum = 0;
        world.hasColorQD = true;
        EXPECT_EQ(SysEnvirons(version, world), noErr);
        // The version reported is 2 even when 0, 99 or -1 was asked for.
        EXPECT_EQ(world.environsVersion, 2);
        // Machine type is 4 here but 5 through Gestalt; the two calls are expected to give
        // different numbers.
        EXPECT_EQ(world.machineType, 4);
        EXPECT_EQ(world.systemVersion, 0x0701);
        EXPECT_EQ(world.processor, 1);
        EXPECT_FALSE(world.hasFPU);
        EXPECT_FALSE(world.hasColorQD);
        EXPECT_EQ(world.keyBoardType, 4);
        EXPECT_EQ(world.atDrvrVersNum, 0);
        EXPECT_EQ(world.sysVRefNum, -1);
    }
}

TEST(OSUtils, TrapAddress_IsTheUnimplementedOneOnlyFor0xAB03)
{
    struct Case {
        Int trap;
        Int address;
    };
    // The address is 0x400000 plus the low 16 bits of the trap number, so 0x1A860 and 0xA860
    // agree. 0xA89F and 0xAB03 both give the bare 0x400000, which lets a caller that compares
    // against 0xA89F find 0xAB03 missing.
    const Case cases[] = {
        {0xA89F, 0x400000}, {0xAB03, 0x400000}, {0xA860, 0x40A860}, {0x1A860, 0x40A860},
        {-0x10000 + 0xA89F, 0x400000}, {0, 0x400000}, {0xA198, 0x40A198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        EXPECT_EQ(NGetTrapAddress(c.trap, ToolTrap), c.address);
        EXPECT_EQ(NGetTrapAddress(c.trap, OSTrap), c.address);
        EXPECT_EQ(GetTrapAddress(c.trap), c.address);
    }
}

TEST(OSUtils, BitCalls_WorkOnSigned64BitValues)
{
    struct Case {
        Int value;
        Int count;
        Int expected;
    };
    // Positive counts shift left and negative counts shift right with the sign kept, so -16 by -2
    // is -4. Counts of 64 or more either way are outside what the C++ shift operators define: left
    // gives 0, right gives 0 or -1 by sign. The smallest Int is tried as a count because it cannot
    // be negated.
    const Case cases[] = {
        {1, 3, 8}, {-16, -2, -4}, {1, 64, 0}, {1, 63, std::numeric_limits<Int>::min()}, {-1, 200, 0},
        {5, 0, 5}, {-1, -64, -1}, {123, -64, 0}, {-5, -1000, -1}, {0x70, -4, 7},
        {1, std::numeric_limits<Int>::max(), 0}, {-3, std::numeric_limits<Int>::min(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " by " + std::to_string(c.count));
        EXPECT_EQ(BitShift(c.value, c.count), c.expected);
    }
    EXPECT_EQ(BitAnd(0xF0F0, -256), 0xF000);
    EXPECT_EQ(BitOr(0x0F, 0x30), 0x3F);
    EXPECT_EQ(BitXor(-1, 0x0F), -16);
    EXPECT_EQ(StripAddress(0x12345678), 0x12345678);
    EXPECT_EQ(SetCurrentA5(), 0);
    EXPECT_EQ(SetA5(77), 0);
    // This call and the next two have no result to compare; the test only needs them to return.
    UnloadSeg(nullptr);
    SetGrowZone(nullptr);
    ResrvMem(100);
}

TEST(OSUtils, Devices_AreOneSharedScreenDevice)
{
    GDHandle main = GetMainDevice();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->gdRect, (Rect{0, 0, 342, 512}));
    EXPECT_EQ(main->pixelSize, 1);
    EXPECT_EQ(GetMaxDevice(Rect{-100, -100, 100, 100}), main);
    EXPECT_EQ(GetDeviceList(), main);
    EXPECT_EQ(GetGDevice(), main);
    EXPECT_EQ(GetNextDevice(main), nullptr);
    // Setting no device has no effect: the next lines still reach the main device, and see the
    // change made through its handle.
    SetGDevice(nullptr);
    main->pixelSize = 8;
    EXPECT_EQ(GetGDevice()->pixelSize, 8);
}

// MARK: Clocks

TEST(OSUtils, GetDateTime_WithBVDateIsNoonLocalTimeOfThatDayInEveryZone)
{
    // 1990-06-15 12:00 counted from 1904 as local time: the same number wherever the clock is.
    constexpr Int kNoon = 2728296000;
    ::setenv("BV_DATE", "1990-06-15", 1);
    // POSIX zone strings count westward, so JST-9 is nine hours ahead of UTC. In June the second
    // zone is on daylight time and the last one is not, which covers both cases.
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "JST-9", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Two readings must be equal, because with BV_DATE set the clock stands at noon.
        Int first = 0, second = 0;
        GetDateTime(first);
        GetDateTime(second);
        EXPECT_EQ(first, kNoon);
        EXPECT_EQ(second, kNoon);
    }
    ::setenv("BV_DATE", "2000-02-29", 1);
    // 2000 is a leap year although it divides by 100; 1900 is not, and the next test has its 29
    // February refused.
    Int leap = 0;
    GetDateTime(leap);
    EXPECT_EQ(leap, 3034670400);
}

TEST(OSUtils, GetDateTime_IgnoresADateThatDoesNotParse)
{
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    Int now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // 2082844800 is the number of seconds from 1904 to 1970, and the nine hours turn UTC into the
    // local time of the zone set above.
    Int expected = now + 9 * 3600 + 2082844800;
    // The whole value has to be a real date in the form YYYY-MM-DD. Leading blanks, trailing text,
    // other separators and impossible days all fall back to the real clock.
    for (const char* value : {"", "yesterday", "1990-13-01", "1990-02-30", "1900-02-29", "1990-06-15x", " 1990-06-15",
                              "1990/06/15", "1990-06-15 08:00", "12345-01-01"}) {
        SCOPED_TRACE(value);
        ::setenv("BV_DATE", value, 1);
        Int secs = 0;
        GetDateTime(secs);
        // The expected value is taken before the loop, so later readings can only be equal or
        // larger; 60 seconds leave room for a slow run.
        EXPECT_GE(secs, expected);
        EXPECT_LE(secs, expected + 60);
    }
    ::unsetenv("BV_DATE");
    Int secs = 0;
    GetDateTime(secs);
    EXPECT_GE(secs, expected);
    EXPECT_LE(secs, expected + 60);
}

TEST(OSUtils, Microseconds_CountsTheMonotonicClock)
{
    std::atomic<std::uint64_t> now{5'000'000'999};
    // The source refers to a local variable, so it has to be removed before the test returns.
    TickClock::setSource([&now] { return now.load(); });
    EXPECT_EQ(Microseconds(), 5'000'000);
    now += 2'500;
    // 5,000,003,499 nanoseconds are cut to whole microseconds, not rounded.
    EXPECT_EQ(Microseconds(), 5'000'003);
    TickClock::setSource(nullptr);
}

// MARK: The end of the process

class OSUtilsExit : public ::testing::Test {
protected:
    std::filesystem::path log;
    void SetUp() override
    {
        // In this style the child runs the test again from the start, SetUp included, instead of
        // carrying on from a fork.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The death test's child is a fresh run of this program; it finds the parent's log through the
        // environment.
        if (const char* inherited = std::getenv("BV_TEST_EXIT_LOG")) {
            log = inherited;
        } else {
            // The process id keeps parallel runs apart. Computed in the child it would give
            // another name, which is why the path is handed down.
            log = std::filesystem::temp_directory_path() / ("bvexit" + std::to_string(::getpid()) + ".txt");
            ::setenv("BV_TEST_EXIT_LOG", log.c_str(), 1);
        }
        std::filesystem::remove(log);
    }
    void TearDown() override { std::filesystem::remove(log); }
};

namespace {

// Written only by a destructor that must not run when the process ends.
struct DestructorWitness {
    std::string path;
    ~DestructorWitness()
    {
        // The path is set only inside the child, so the parent's own exit writes nothing.
        if (path.empty()) return;
        std::FILE* f = std::fopen(path.c_str(), "a");
        if (f) { std::fputs(" destructor", f); std::fclose(f); }
    }
};

// A global object, so an ordinary exit that runs static destructors would append its word to the
// log.
DestructorWitness sWitness;

} // namespace

TEST_F(OSUtilsExit, ExitToShell_PublishesThenHasTheMainThreadEndTheProcessWithBufferedOutputFlushed)
{
    // The child's stdout goes to the log with a 4096-byte buffer. The few words written never fill
    // it, so they reach the file only if the exit flushes. Their order shows that the last publish
    // comes before the work is posted.
    EXPECT_EXIT(
        {
            ASSERT_NE(std::freopen(log.c_str(), "w", stdout), nullptr);
            std::setvbuf(stdout, nullptr, _IOFBF, 4096);
            sWitness.path = log.string();
            ExitHooks::setLastPublish([] { std::fputs(" publish", stdout); });
            ExitHooks::setMainQueuePost([](std::function<void()> work) {
                std::fputs(" posted", stdout);
                // The main thread runs the exit; this thread stays parked in ExitToShell.
                std::thread(std::move(work)).detach();
            });
            std::fputs("last words", stdout);
            ExitToShell();
        },
        ::testing::ExitedWithCode(0), "");
    // No destructor ran: the witness would have added its word.
    EXPECT_EQ(readText(log), "last words publish posted");
}

TEST_F(OSUtilsExit, ExitToShell_WithoutAMainQueueEndsTheProcessItself)
{
    // With no main queue hook set, the calling thread has to flush and end the process itself.
    EXPECT_EXIT(
        {
            ASSERT_NE(std::freopen(log.c_str(), "w", stdout), nullptr);
            std::setvbuf(stdout, nullptr, _IOFBF, 4096);
            std::fputs("unflushed", stdout);
            ExitToShell();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readText(log), "unflushed");
}

// MARK: VBL tasks

class VBL : public ::testing::Test {
protected:
    // Static because the clock source is a lambda without captures; SetUp puts it back to one
    // second for each test.
    static inline std::atomic<std::uint64_t> sNow{1'000'000'000};

    void SetUp() override
    {
        sNow = 1'000'000'000;
        TickClock::setSource([] { return sNow.load(); });
        // The runner's state is shared by the whole process, so tasks left by an earlier test are
        // dropped here and again in TearDown.
        VBLRunner::reset();
    }
    void TearDown() override
    {
        VBLRunner::reset();
        TickClock::setSource(nullptr);
    }
    static void advance(Int ticks) { sNow += static_cast<std::uint64_t>(ticks) * kTick; }

    // Builds a task without installing it, so a test can still change it first. Without an action
    // it only counts down.
    static VBLTaskPtr task(Int count, std::function<void(const VBLTaskPtr&)> action = nullptr)
    {
        VBLTaskPtr t = makeVBLTask();
        t->vblCount = count;
        t->vblAddr = std::move(action);
        return t;
    }
};

TEST_F(VBL, NewTask_StartsIdleWithTheClassicQueueType)
{
    VBLTaskPtr t = makeVBLTask();
    EXPECT_EQ(t->qType, vType);
    EXPECT_EQ(t->vblCount, 0);
    EXPECT_EQ(t->vblPhase, 0);
    EXPECT_FALSE(t->vblAddr);
    EXPECT_EQ(VInstall(nullptr), paramErr);
}

TEST_F(VBL, FirstRunAfterInstallReplaysNothingAndTheNextReplaysTheTicksBetween)
{
    VBLTaskPtr t = task(100);
    // Before the first VInstall the runner is not hooked and counts nothing.
    VBLRunner::run();
    advance(50);
    EXPECT_EQ(VInstall(t), noErr);
    EXPECT_EQ(t->vblCount, 100);
    // The first run after an install only notes the current tick. Neither the 50 ticks before it
    // nor any others are charged to the task.
    VBLRunner::run();
    EXPECT_EQ(t->vblCount, 100);
    advance(5);
    VBLRunner::run();
    EXPECT_EQ(t->vblCount, 95);
    // No tick has passed since the previous run, so there is nothing to count down.
    VBLRunner::run();
    EXPECT_EQ(t->vblCount, 95);
}

TEST_F(VBL, TaskWithCountZeroIsIdleUntilItsCountIsSet)
{
    int runs = 0;
    VBLTaskPtr t = task(0, [&runs](const VBLTaskPtr&) { ++runs; });
    ASSERT_EQ(VInstall(t), noErr);
    VBLRunner::run();
    advance(10);
    VBLRunner::run();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(t->vblCount, 0);
    // A task at 0 stays installed, and giving it a count is enough to start it again.
    t->vblCount = 3;
    advance(2);
    VBLRunner::run();
    EXPECT_EQ(runs, 0);
    advance(1);
    VBLRunner::run();
    EXPECT_EQ(runs, 1);
    advance(10);
    VBLRunner::run();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(t->vblCount, 0);

    // A negative count is idle as well and is left as it is, not counted further down.
    t->vblCount = -4;
    advance(3);
    VBLRunner::run();
    EXPECT_EQ(t->vblCount, -4);
}

TEST_F(VBL, TaskThatReArmsItselfRunsOnceEvery75Ticks)
{
    std::vector<Int> ranAt;
    VBLTaskPtr model = task(75, [&ranAt](const VBLTaskPtr& self) {
        ranAt.push_back(TickCount());
        // The action sets the count again within the pass, so the ticks still to be replayed in
        // the same run already count toward the next period.
        self->vblCount = 75;
    });
    ASSERT_EQ(VInstall(model), noErr);
    VBLRunner::run();
    Int start = TickCount();
    // The service step comes at uneven intervals; the task still keeps its period.
    for (Int step : {1, 7, 3, 20, 2, 9, 40, 1, 5, 60, 13, 4, 50, 11, 75}) {
        advance(step);
        VBLRunner::run();
    }
    // Ticks replayed within one run all carry that run's tick; the count of runs is what must hold.
    EXPECT_EQ(TickCount() - start, 301);
    // 301 ticks hold four full periods, ending at 75, 150, 225 and 300. The one tick left over has
    // taken the new count from 75 to 74.
    EXPECT_EQ(ranAt.size(), 4u);
    EXPECT_EQ(model->vblCount, 75 - 1);
}

TEST_F(VBL, StallReplaysAtMost120TicksAndDropsTheRest)
{
    VBLTaskPtr t = task(1000);
    ASSERT_EQ(VInstall(t), noErr);
    VBLRunner::run();
    advance(600);
    VBLRunner::run();
    // Of the 600 ticks only 120 are replayed, 1000 - 120 = 880. The other 480 are gone, so three
    // more ticks give 877.
    EXPECT_EQ(t->vblCount, 880);
    advance(3);
    VBLRunner::run();
    EXPECT_EQ(t->vblCount, 877);
}

TEST_F(VBL, NestedRunFromAnActionDoesNothing)
{
    VBLTaskPtr other = task(1000);
    int nested = 0;
    VBLTaskPtr caller = task(1, [&nested](const VBLTaskPtr& self) {
        ++nested;
        // Time moves on while the action runs, but the run in progress keeps to the number of
        // ticks it found at its start, and the inner run returns without counting.
        advance(30);
        VBLRunner::run();
        self->vblCount = 1;
    });
    ASSERT_EQ(VInstall(caller), noErr);
    ASSERT_EQ(VInstall(other), noErr);
    VBLRunner::run();
    advance(4);
    VBLRunner::run();
    EXPECT_EQ(nested, 4);
    EXPECT_EQ(other->vblCount, 996);
    // The ticks that passed inside the actions are replayed by the next run, up to the cap.
    VBLRunner::run();
    // Four actions of 30 ticks each left 120 ticks waiting, exactly the cap, and 996 - 120 = 876.
    EXPECT_EQ(other->vblCount, 876);
}

TEST_F(VBL, EachPassSeesTheListAsItStoodWhenThePassBegan)
{
    std::vector<std::string> order;
    VBLTaskPtr late = task(1, [&order](const VBLTaskPtr&) { order.push_back("late"); });
    VBLTaskPtr removed = task(2, [&order](const VBLTaskPtr&) { order.push_back("removed"); });
    VBLTaskPtr installer = task(1, [&](const VBLTaskPtr&) {
        order.push_back("installer");
        // Changes the list in the middle of a pass. The removed task still runs in that pass, and
        // the new one is not counted until the next, so its count is still 1 afterwards.
        VInstall(late);
        VRemove(removed);
    });
    removed->vblCount = 1;
    ASSERT_EQ(VInstall(installer), noErr);
    ASSERT_EQ(VInstall(removed), noErr);
    VBLRunner::run();
    advance(1);
    VBLRunner::run();
    EXPECT_EQ(order, (std::vector<std::string>{"installer", "removed"}));
    EXPECT_EQ(late->vblCount, 1);
    advance(1);
    VBLRunner::run();
    EXPECT_EQ(order, (std::vector<std::string>{"installer", "removed", "late"}));
}

TEST_F(VBL, TaskInstalledTwiceCountsDownTwiceAndVRemoveTakesBothEntries)
{
    VBLTaskPtr twice = task(100);
    VBLTaskPtr once = task(100);
    VBLTaskPtr stranger = task(100);
    ASSERT_EQ(VInstall(twice), noErr);
    ASSERT_EQ(VInstall(once), noErr);
    ASSERT_EQ(VInstall(twice), noErr);
    VBLRunner::run();
    advance(3);
    VBLRunner::run();
    // Each entry counts on its own: two entries over three ticks take 6 from the shared count,
    // while the task installed once loses 3.
    EXPECT_EQ(twice->vblCount, 94);
    EXPECT_EQ(once->vblCount, 97);

    // Removing a task that is not installed is no error, and the second removal of the same task
    // below gives noErr too.
    EXPECT_EQ(VRemove(stranger), noErr);
    EXPECT_EQ(VRemove(twice), noErr);
    EXPECT_EQ(VRemove(twice), noErr);
    advance(3);
    VBLRunner::run();
    EXPECT_EQ(twice->vblCount, 94);
    EXPECT_EQ(once->vblCount, 94);
    EXPECT_EQ(stranger->vblCount, 100);
}

TEST_F(VBL, ActionGetsItsOwnTaskAndATaskWithoutActionStopsAtZero)
{
    VBLTaskPtr seen;
    VBLTaskPtr withAction = task(2, [&seen](const VBLTaskPtr& self) { seen = self; });
    VBLTaskPtr silent = task(2);
    ASSERT_EQ(VInstall(withAction), noErr);
    ASSERT_EQ(VInstall(silent), noErr);
    VBLRunner::run();
    advance(5);
    VBLRunner::run();
    EXPECT_EQ(seen, withAction);
    // Five ticks pass but the count stops at 0 and does not go on to -3, with or without an
    // action.
    EXPECT_EQ(silent->vblCount, 0);
    EXPECT_EQ(withAction->vblCount, 0);
}

TEST_F(VBL, HousekeepingHookGetsTheRunnerOnceAtTheFirstInstall)
{
    std::vector<std::function<void()>> housekeeping;
    // Stores the function the runner hands over, so the test can call it in place of the service
    // step.
    VBLRunner::setHousekeepingHook([&housekeeping](std::function<void()> hook) { housekeeping.push_back(std::move(hook)); });
    EXPECT_TRUE(housekeeping.empty());
    VBLTaskPtr t = task(10);
    ASSERT_EQ(VInstall(t), noErr);
    ASSERT_EQ(VInstall(task(5)), noErr);
    ASSERT_EQ(housekeeping.size(), 1u);
    // The first call only notes the tick, as a first run does; the second then replays four ticks,
    // 10 - 4 = 6.
    housekeeping[0]();
    advance(4);
    housekeeping[0]();
    EXPECT_EQ(t->vblCount, 6);

    // A hook set after the first install is given the runner at once.
    std::vector<std::function<void()>> later;
    VBLRunner::setHousekeepingHook([&later](std::function<void()> hook) { later.push_back(std::move(hook)); });
    EXPECT_EQ(later.size(), 1u);
}
