// The sound-effect queue on an injected clock: play, queue, collect, and the bounded wait.
#include "Game/Sound_.h"
#include "ProcessState.h"

#include "FontFixtures.h"
#include "TestSupport.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Sound.h"

#include <atomic>
#include <vector>

namespace {

// One sixtieth of a second in nanoseconds, rounded up: n steps are then never short of n whole
// ticks, so a sound due after ten ticks is due after ten steps.
constexpr std::uint64_t kTick = 16'666'667;

// A sampled 'snd ' (format 2) of n samples at 11,025 Hz; it lasts n / 11025 * 60 + 1 ticks.
Bytes sound(Int samples)
{
    ByteWriter w;
    w.u16(2);
    w.u16(0);
    w.u16(1);
    w.u16(0x8051);
    w.u16(0);
    // The offset in the command must match the padding that follows: the sampled sound's header
    // starts at byte 20.
    w.u32(20);
    w.pad(20);
    w.u32(0);
    w.u32(samples);
    // The rate is a 16.16 fixed-point number: 0x2B11 is 11,025 and the fraction is zero.
    w.u32(0x2B110000);
    w.u32(0);
    w.u32(0);
    w.u8(0);
    w.u8(60);
    w.zeros(samples);
    return w.bytes;
}

// Accepts sounds and plays nothing. It need not report when one is over, because in these tests
// the end comes from SoundTimer on the injected clock.
class SilentOutput : public AudioOutput {
public:
    bool start() override { return true; }
    void play(std::vector<float>) override {}
    void cut() override {}
    void beep() override {}
};

// Sounds 1 to 9 last one tick, 10 lasts 10 ticks and 11 lasts 301; 12 holds no sampled sound; 13 is missing.
class SoundQueueTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};
    SilentOutput output;
    // The ids in the order they started.
    std::vector<Int> started;

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        // Waiting moves the injected clock on instead of sleeping, so WaitForSound runs through
        // its ticks at once and its length can be measured exactly.
        Input::setWaiter(advancingWaiter(now));
        Input::shared().reset();
        GameThread::reset();
        // In manual mode a timer goes off only when fireDue is called, here from the housekeeping,
        // so a sound ends at a tick the test controls.
        SoundTimer::setManual(true);
        AudioOut::shared().reset();
        AudioOut::shared().setOutput(&output);
        GameThread::addHousekeeping(SoundTimer::fireDue);
        // Runs after fireDue in the housekeeping, so starts are also noted inside WaitForSound,
        // where the test has no turn of its own.
        GameThread::addHousekeeping([this] { noteStart(); });
        ResourceManager::shared().resetForTesting();
        std::vector<TestResource> sounds;
        // By the formula at sound(), 100 samples give 0.54 + 1, so one tick; 1700 give 9.25 + 1,
        // so ten; 55,125 give exactly 300 + 1 = 301.
        for (Int id = 1; id <= 9; ++id) sounds.push_back({"snd ", id, sound(100)});
        sounds.push_back({"snd ", 10, sound(1700)});
        sounds.push_back({"snd ", 11, sound(55125)});
        // A well-formed resource whose single command is 0 and brings no samples: it loads, unlike
        // 13, but there is nothing to play.
        sounds.push_back({"snd ", 12, hex("0002 0000 0001 0000 0000 00000000")});
        openTestResources(sounds);
        gChannel = nullptr;
        ASSERT_EQ(SndNewChannel(gChannel, 0, 0, nullptr), noErr);
        // The channel's userInfo holds the play state (idle, playing or finished) that PlaySound,
        // SoundDone and SoundTask hand on to one another.
        gChannel->userInfo = kSoundIdle;
        gSound = nullptr;
        gQueued = 0;
        gSoundOn = true;
    }
    void TearDown() override
    {
        AudioOut::shared().reset();
        // The housekeeping and the clock source capture this fixture, so they must be removed
        // before it is destroyed.
        GameThread::reset();
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
    }

    void noteStart()
    {
        // A start is recognised by a change of handle, so the same sound started twice in a row is
        // recorded once. The tests that check the order use different ids for that reason.
        if (gSound && (started.empty() || gSound != lastStarted_)) {
            started.push_back(gSound->resID);
            lastStarted_ = gSound;
        }
    }
    // One main-loop pass a tick later: the sound's end and its callback arrive, then SoundTask.
    void pass()
    {
        now += kTick;
        for (int i = 0; i < 3; ++i) GameThread::service(false);
        SoundTask();
        // Noted again after SoundTask, since a sound it has just started could otherwise end
        // before the next housekeeping.
        noteStart();
    }
    // Only the first gQueued entries are waiting; what lies behind them in the array is left over.
    std::vector<Int> queue() const { return std::vector<Int>(gQueue.begin(), gQueue.begin() + gQueued); }

private:
    Handle lastStarted_;
};

TEST_F(SoundQueueTest, ASoundRunsFromPlayingToFinishedToIdle)
{
    PlaySound(10);
    ASSERT_TRUE(gSound);
    EXPECT_EQ(gSound->resID, 10);
    EXPECT_EQ(gChannel->userInfo, kSoundPlaying);
    // The channel is busy, so this request waits in the queue instead of cutting off sound 10.
    PlaySound(1);
    EXPECT_EQ(queue(), std::vector<Int>{1});
    for (int i = 0; i < 9; ++i) pass();
    EXPECT_EQ(gChannel->userInfo, kSoundPlaying) << "still inside its 10 ticks";
    // The tenth tick is done by hand and not with pass(), which would call SoundTask and collect
    // the sound before the finished state could be seen.
    now += kTick;
    for (int i = 0; i < 3; ++i) GameThread::service(false);
    EXPECT_EQ(gChannel->userInfo, kSoundFinished);
    SoundTask();
    EXPECT_EQ(gSound->resID, 1) << "the waiting sound starts as the finished one is collected";
    EXPECT_EQ(gChannel->userInfo, kSoundPlaying);
    EXPECT_EQ(gQueued, 0);
    pass();
    pass();
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
    EXPECT_EQ(gChannel->pendingCallbacks.size(), 0u);
}

TEST_F(SoundQueueTest, NineRequestsWhileOnePlaysKeepTheFirstEightInOrder)
{
    PlaySound(10);
    // Sound 10 has left the queue free, so ids 1 to 8 fill its eight places and 9 is dropped
    // without disturbing them.
    for (Int id : {1, 2, 3, 4, 5, 6, 7, 8, 9}) PlaySound(id);
    EXPECT_EQ(queue(), (std::vector<Int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Well over the 10 + 8 ticks of sound, so the queue has run dry by the end.
    for (int i = 0; i < 40; ++i) pass();
    EXPECT_EQ(started, (std::vector<Int>{10, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
}

TEST_F(SoundQueueTest, WithSoundOffQueuedIdsAreDroppedOnePerPass)
{
    gSoundOn = false;
    PlaySound(1);
    EXPECT_FALSE(gSound);
    EXPECT_EQ(gQueued, 0);
    // QueueSound does not look at the sound switch as PlaySound does: the ids are stored, and
    // SoundTask discards them one per call.
    QueueSound(1);
    QueueSound(2);
    QueueSound(3);
    EXPECT_EQ(gQueued, 3);
    for (Int left : {2, 1, 0}) {
        SoundTask();
        EXPECT_EQ(gQueued, left);
        EXPECT_EQ(queue(), left == 2 ? (std::vector<Int>{2, 3}) : left == 1 ? std::vector<Int>{3} : std::vector<Int>{});
    }
    EXPECT_FALSE(gSound);
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
}

TEST_F(SoundQueueTest, NothingPlaysWithoutAChannel)
{
    gChannel = nullptr;
    PlaySound(1);
    EXPECT_FALSE(gSound);
    QueueSound(2);
    SoundTask();
    // Without a channel SoundTask leaves the queue alone, so the id is still waiting.
    EXPECT_EQ(gQueued, 1);
    // There is nothing to check afterwards: the call has to return without following the null
    // channel.
    WaitForSound();
}

TEST_F(SoundQueueTest, AQueuedSoundThatCannotStartEmptiesTheQueue)
{
    // Two ways to fail: 13 is not in the resource file, and 12 is there but has no samples. Either
    // one, at the head of the queue, takes the playable sounds 1 and 2 down with it.
    for (Int missing : {13, 12}) {
        SCOPED_TRACE(missing);
        QueueSound(missing);
        QueueSound(1);
        QueueSound(2);
        SoundTask();
        EXPECT_EQ(gQueued, 0);
        EXPECT_EQ(gChannel->userInfo, kSoundIdle);
        EXPECT_FALSE(gChannel->playing);
    }
    // A failure while a sound plays silences it.
    PlaySound(10);
    // StartSound skips the queue and acts on the busy channel. The pending callback of sound 10
    // must go as well, or it would later mark whatever plays next as finished.
    StartSound(13);
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
    EXPECT_FALSE(gChannel->playing);
    EXPECT_TRUE(gChannel->pendingCallbacks.empty());
}

TEST_F(SoundQueueTest, OnlyTheEndMarkerFinishesASound)
{
    gChannel->userInfo = kSoundPlaying;
    // The marker counts only when it is exact and in the second parameter: first one letter
    // differs, then the right marker stands in the first parameter.
    SoundDone(gChannel, SndCommand{callBackCmd, 0, os("Qesi")});
    SoundDone(gChannel, SndCommand{callBackCmd, os("Qesh"), 0});
    EXPECT_EQ(gChannel->userInfo, kSoundPlaying);
    SoundDone(gChannel, SndCommand{callBackCmd, 0, os("Qesh")});
    EXPECT_EQ(gChannel->userInfo, kSoundFinished);
}

TEST_F(SoundQueueTest, WaitForSoundReturnsOnceTheLastQueuedSoundEnds)
{
    PlaySound(10);
    PlaySound(1);
    PlaySound(2);
    Int start = TickCount();
    WaitForSound();
    Int waited = TickCount() - start;
    EXPECT_EQ(started, (std::vector<Int>{10, 1, 2}));
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
    EXPECT_EQ(gQueued, 0);
    // 10 + 1 + 1 ticks of sound and a tick or so to collect each.
    EXPECT_GE(waited, 12);
    // Twelve ticks of sound and up to seven to collect them; a wait that ran to its time-out would
    // take 180.
    EXPECT_LT(waited, 20);
}

TEST_F(SoundQueueTest, WaitForSoundGivesUpAfter180TicksAndSilences)
{
    // At 301 ticks, sound 11 outlasts the limit of 180, so the wait must end by time-out, and the
    // queued sound 1 must never start.
    PlaySound(11);
    PlaySound(1);
    Int start = TickCount();
    WaitForSound();
    EXPECT_EQ(TickCount() - start, kSoundWaitTicks);
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
    EXPECT_EQ(gQueued, 0);
    EXPECT_FALSE(gChannel->playing);
    EXPECT_TRUE(gChannel->pendingCallbacks.empty());
    EXPECT_EQ(started, std::vector<Int>{11});
    // Idle, it does not wait at all.
    start = TickCount();
    WaitForSound();
    EXPECT_EQ(TickCount(), start);
}

TEST_F(SoundQueueTest, SilenceSoundCutsAndEmptiesTheQueue)
{
    PlaySound(10);
    PlaySound(1);
    SilenceSound();
    EXPECT_EQ(gChannel->userInfo, kSoundIdle);
    EXPECT_EQ(gQueued, 0);
    EXPECT_FALSE(gChannel->playing);
    // The channel stays and plays again.
    PlaySound(2);
    // Playing at once shows that the silenced sound left no state behind that would send a new one
    // to the queue.
    EXPECT_EQ(gChannel->userInfo, kSoundPlaying);
}

// The game's own sounds as built: a click is a sample that leaves the curve the samples before it drew
// (a second difference) far more than any sample near it does; a player hears it where a note is cut.
TEST(GameSounds, TheBuiltSoundsEndInSilenceWithoutClicksAndTheTunesAreHeard)
{
    struct Case {
        Int id;
        const char* name;
        bool tonal;
    };
    const Case cases[] = {
        {9001, "mourning phrase", true}, {9007, "opening tune", true}, {9002, "shot", false},
        {9003, "bullet's thud", false},  {9004, "empty click", false},  {9006, "raft crash", false},
    };
    ResourceManager::shared().resetForTesting();
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = sampledSound(GetResource(os("snd "), c.id));
        ASSERT_TRUE(sound);
        const Bytes& x = sound->samples;
        const Int n = static_cast<Int>(x.size());
        ASSERT_GT(n, 100);
        // Silence is 128; the last five milliseconds fall to it.
        EXPECT_EQ(x.back(), 128);
        // n stands for "nothing loud found"; the loop stops at the first sample more than 2 away
        // from silence. A 200th of the rate is five milliseconds, about 110 samples at 22,050 Hz.
        Int loud = n;
        for (Int i = n - static_cast<Int>(sound->rate / 200); i < n && loud == n; ++i)
            if (std::abs(Int{x[i]} - 128) > 2) loud = i;
        EXPECT_EQ(loud, n) << "still sounding at sample " << loud << " of " << n;
        // The noises are full of sharp jumps by nature, so the loudness and click checks apply to
        // the tunes alone.
        if (!c.tonal) continue;

        EXPECT_EQ(sound->rate, 22050.0);
        // A tune as long as the limit would be cut off by WaitForSound.
        EXPECT_LT(soundDurationTicks(n, sound->rate), kSoundWaitTicks);
        Int peak = 0;
        for (std::uint8_t s : x) peak = std::max(peak, std::abs(Int{s} - 128));
        // The peak must be high enough to be heard and stay clear of 128, where 8-bit samples
        // would clip.
        EXPECT_GE(peak, 96) << "peak " << peak << " of 128";
        EXPECT_LE(peak, 121) << "peak " << peak << " of 128";

        std::vector<Int> bend(x.size(), 0);
        // The second difference is 0 on a straight line (128, 130, 132) and large at a jump (128,
        // 128, 148 gives 20). The first two entries stay 0, having no two samples before them.
        for (Int i = 2; i < n; ++i) bend[i] = std::abs(Int{x[i]} - 2 * Int{x[i - 1]} + Int{x[i - 2]});
        constexpr Int kAround = 160; // longer than a period of the lowest note
        for (Int i = 2; i < n; ++i) {
            Int around = 0;
            // One displaced sample raises the bend at its own place and the next two, so i - 1 to
            // i + 2 are left out: a click must not be measured against its own traces.
            for (Int j = std::max<Int>(2, i - kAround); j <= std::min(n - 1, i + kAround); ++j)
                if (j < i - 1 || j > i + 2) around = std::max(around, bend[j]);
            // The 4 allows for rounding in quiet stretches, where the bends nearby may all be 0.
            // With a largest neighbour of 5, a bend of up to 19 passes.
            ASSERT_LE(bend[i], 3 * around + 4) << "a click at sample " << i << " of " << n;
        }
    }
}

} // namespace
