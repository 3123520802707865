/*
 * Tests sampled sounds from resource bytes to the end-of-sound callback. Small builders make sound
 * resources, the reader and resampler are checked by table, and the channel tests play them
 * through a fixture with its own clock and a recording player. A sound's end travels in two steps,
 * from a timer to work queued for the game thread and then to the channel's callback in a service
 * step, so tests move the clock, fire timers and service in that order. Muting, a missing device
 * and oversized sounds silence the output but must leave that timing alone. The closing test uses
 * the real timer thread.
 */
#include "Sound.h"

#include "App.h"
#include "Events.h"
#include "Menus.h"
#include "Screen.h"
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>

namespace {

// The time of n ticks, rounded up to a whole nanosecond.
constexpr std::uint64_t ticks(std::uint64_t n)
{
    // Rounding up makes sure the tick has been reached: 1 tick gives 16,666,667 ns, while 6 ticks
    // are exactly 100,000,000. Rounding down would stop just short of ticks that are no whole
    // number of nanoseconds.
    return (n * 1'000'000'000 + 59) / 60;
}

// A standard sound header followed by its samples.
Bytes soundHeader(Int length, Int rate, Int encoding, const Bytes& samples)
{
    // The header takes 22 bytes before the samples. The rate is 16.16 fixed point, so 0x2B110000
    // is 11025 and 0x56220000 is 22050. The length is written as given, whatever the number of
    // samples, which lets tests make headers that lie.
    ByteWriter w;
    w.u32(0);
    w.u32(length);
    w.u32(rate);
    w.u32(0);
    w.u32(0);
    w.u8(encoding);
    w.u8(60);
    w.raw(samples);
    return w.bytes;
}

// Format 2: one command, padding up to the header at offset 20.
Bytes format2(Int cmd, Int param2, const Bytes& header)
{
    // The fields fill 14 bytes and the padding adds six. param2 is separate from the real header
    // position so that a test can point it elsewhere.
    ByteWriter w;
    w.u16(2);
    w.u16(0);
    w.u16(1);
    w.u16(cmd);
    w.u16(0);
    w.u32(param2);
    w.pad(20);
    w.raw(header);
    return w.bytes;
}

Bytes ramp(std::size_t n)
{
    Bytes b(n);
    // Values wrap after 255, so a long ramp repeats every 256 samples.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// 1000 samples at 11,025 Hz: 4,000 output frames, an end after 6 ticks.
Handle elevenKHz()
{
    // 1000 * 60 / 11025 is 5.4, so five whole ticks plus one.
    return makeHandle(format2(0x8051, 20, soundHeader(1000, 0x2B110000, 0, ramp(1000))));
}

// Records what the toolbox asks of the host player.
class FakeOutput : public AudioOutput {
public:
    // What start answers; false stands for a machine without a sound device.
    bool works = true;
    int starts = 0;
    int cuts = 0;
    int beeps = 0;
    std::vector<std::vector<float>> played;

    bool start() override
    {
        ++starts;
        return works;
    }
    // Keeps each buffer whole, so tests can count plays as well as their frames.
    void play(std::vector<float> frames) override { played.push_back(std::move(frames)); }
    void cut() override { ++cuts; }
    void beep() override { ++beeps; }
};

// Every test runs on an injected clock with the end timers fired by hand, unmuted into a fake player.
class SoundTest : public ::testing::Test {
protected:
    // Five seconds is exactly tick 300, so a sound started at once has its end on a whole tick
    // boundary.
    std::atomic<std::uint64_t> now{5'000'000'000};
    FakeOutput output;
    // Filled by the callback that channel() installs, in the order of delivery.
    std::vector<std::pair<SndChannelPtr, SndCommand>> delivered;

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        SoundTimer::setManual(true);
        // The environment must be set before AudioOut is reset and used, because the muted state
        // is settled at its first use. The player goes in after the reset.
        setenv("BV_MUTE", "0", 1);
        unsetenv("BV_SCRIPT");
        AudioOut::shared().reset();
        AudioOut::shared().setOutput(&output);
    }
    void TearDown() override
    {
        // AudioOut holds a pointer to output, and queued work and the clock source may refer to
        // this fixture, so all three are let go before it is destroyed.
        AudioOut::shared().reset();
        GameThread::reset();
        TickClock::setSource(nullptr);
    }
    // Moves the clock on, fires the timers that came due and runs a service step.
    void advance(std::uint64_t nanoseconds)
    {
        // The order matters: the timers compare with the new time, and what they queue is then run
        // by the service step. Fired the other way round, an end would only arrive one call later.
        now += nanoseconds;
        SoundTimer::fireDue();
        GameThread::service(false);
    }
    // Passing an empty pointer makes SndNewChannel create the channel. The callback captures the
    // fixture. EXPECT is used because an ASSERT can't return from a function with a result.
    SndChannelPtr channel()
    {
        SndChannelPtr chan;
        EXPECT_EQ(SndNewChannel(chan, 5, 0x80, [this](const SndChannelPtr& c, const SndCommand& cmd) { delivered.emplace_back(c, cmd); }), noErr);
        return chan;
    }
    std::vector<SndCommand> commands() const
    {
        std::vector<SndCommand> out;
        for (const auto& d : delivered) out.push_back(d.second);
        return out;
    }
};

TEST(SoundReader, SampledSoundsByTable)
{
    Bytes header1000 = soundHeader(1000, 0x2B110000, 0, ramp(1000));
    // Ten bytes of format and synthesizer entry, two for the command count and eight for the
    // command place the header at 20, which is the 0x14 in the command.
    Bytes rezOutput = hex("0001 0001 0005 00000080 0001 8051 0000 00000014"
                          "00000000 00000003 2B110000 00000000 00000000 00 3C  80 FF 00");
    // Six bytes, two commands of eight and two of padding place the header at 24, or 0x18. The
    // reader has to step over the first command to find it.
    Bytes twoCommands = hex("0002 0000 0002 0000 0000 00000000 8050 0000 00000018 0000"
                            "00000000 00000002 56220000 00000000 00000000 00 3C  10 20");
    struct Case {
        const char* name;
        Bytes resource;
        bool found;
        std::size_t samples = 0;
        double rate = 0;
    };
    // A command counts only with the 0x8000 offset flag, so 0x8051 is found and 0x0051 is not.
    // Damaged counts, offsets and headers yield no sound, whereas a length beyond the data is
    // merely cut: 50000 claimed over 10 bytes gives 10 samples. A rate of 0 takes a default, and a
    // length of 0 is still a sound. The header cut short has 21 bytes, one less than needed.
    const Case cases[] = {
        {"format 2, bufferCmd with the offset flag", format2(0x8051, 20, header1000), true, 1000, 11025},
        {"format 2, soundCmd with the offset flag", format2(0x8050, 20, header1000), true, 1000, 11025},
        {"soundCmd without the offset flag", format2(0x0050, 20, header1000), false},
        {"bufferCmd without the offset flag", format2(0x0051, 20, header1000), false},
        {"format 1 from the resource compiler: count at offset 10", rezOutput, true, 3, 11025},
        {"the sound command after a nullCmd", twoCommands, true, 2, 22050},
        {"any other format reads as format 2", [&] { Bytes b = format2(0x8051, 20, header1000); b[1] = 7; return b; }(), true, 1000, 11025},
        {"a rate of 0", format2(0x8051, 20, soundHeader(2, 0, 0, hex("8080"))), true, 2, 22254.5454},
        {"a length past the end is cut there", format2(0x8051, 20, soundHeader(50000, 0x2B110000, 0, ramp(10))), true, 10, 11025},
        {"a length of 0", format2(0x8051, 20, soundHeader(0, 0x2B110000, 0, {})), true, 0, 11025},
        {"encoding 0xFF", format2(0x8051, 20, soundHeader(4, 0x2B110000, 0xFF, ramp(4))), false},
        {"encoding 0xFE", format2(0x8051, 20, soundHeader(4, 0x2B110000, 0xFE, ramp(4))), false},
        {"a negative length", format2(0x8051, 20, soundHeader(-1, 0x2B110000, 0, ramp(4))), false},
        {"a header offset with the top bit set", format2(0x8051, 0x80000014, header1000), false},
        {"a header cut short", format2(0x8051, 20, Bytes(header1000.begin(), header1000.begin() + 21)), false},
        {"a header offset past the end", format2(0x8051, 4000, header1000), false},
        {"no commands", hex("0002 0000 0000 0000 0000 0000"), false},
        {"a negative command count", hex("0002 0000 FFFF 8051 0000 00000014"), false},
        {"a command count past what is there", hex("0002 0000 0002 0000 0000 00000000 8051"), false},
        {"a negative synthesizer count", hex("0001 FFFF 0001 8051 0000 00000014"), false},
        {"synthesizer entries past the end", hex("0001 0010 0005 00000080 0001"), false},
        {"shorter than 10 bytes", hex("0002 0000 0001 8051 00"), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = sampledSound(makeHandle(c.resource));
        ASSERT_EQ(sound.has_value(), c.found);
        if (!sound) continue;
        EXPECT_EQ(sound->samples.size(), c.samples);
        EXPECT_DOUBLE_EQ(sound->rate, c.rate);
    }
    EXPECT_FALSE(sampledSound(nullptr));
    EXPECT_EQ(sampledSound(makeHandle(rezOutput))->samples, hex("80 FF 00"));
}

TEST(SoundReader, DurationIsWholeTicksPlusOne)
{
    // The fraction is dropped before the one is added: 5.4 becomes 6, exactly 60 becomes 61, and
    // an empty sound still lasts one tick.
    EXPECT_EQ(soundDurationTicks(1000, 11025), 6);
    EXPECT_EQ(soundDurationTicks(0, 11025), 1);
    EXPECT_EQ(soundDurationTicks(22050, 22050), 61);
    EXPECT_EQ(soundDurationTicks(10, 22254.5454), 1);
}

TEST(AudioOutResample, NearestEarlierSampleAtHalfVolume)
{
    // The output runs at 44,100 frames a second, four for each sample at 11,025.
    EXPECT_EQ(AudioOut::resample(ramp(1000), 11025).size(), 4000u);
    // A byte becomes (value - 128) / 256: 0 gives -0.5, 0x80 gives silence and 0xFF gives 127 /
    // 256. At 22,050 Hz each sample fills two frames.
    EXPECT_EQ(AudioOut::resample(hex("00 80 FF"), 22050), (std::vector<float>{-0.5f, -0.5f, 0.0f, 0.0f, 127.0f / 256, 127.0f / 256}));
    // Faster than the output: samples are skipped, never blended.
    EXPECT_EQ(AudioOut::resample(hex("00 40 80 C0 FF"), 88200), (std::vector<float>{-0.5f, 0.0f}));
    EXPECT_TRUE(AudioOut::resample({}, 11025).empty());
    // A header's smallest rate would ask for terabytes of output: none is made.
    EXPECT_TRUE(AudioOut::resample(ramp(100), 1.0 / 65536).empty());
}

TEST_F(SoundTest, NewChannelStartsIdleAndKeepsItsCallbackUnlessGivenOne)
{
    SndChannelPtr chan = channel();
    ASSERT_TRUE(chan);
    EXPECT_EQ(chan->userInfo, 0);
    EXPECT_TRUE(chan->pendingCallbacks.empty());
    EXPECT_FALSE(chan->playing);
    SndChannelPtr same = chan;
    // A channel passed in is reused, not replaced, and a null callback leaves the old one in
    // place; only a real one takes over, as the next call shows.
    EXPECT_EQ(SndNewChannel(same, 0, 0, nullptr), noErr);
    EXPECT_EQ(same, chan);
    EXPECT_TRUE(chan->callback);
    int replaced = 0;
    EXPECT_EQ(SndNewChannel(same, 0, 0, [&](const SndChannelPtr&, const SndCommand&) { ++replaced; }), noErr);
    SndDoCommand(chan, {callBackCmd, 0, 0}, false);
    GameThread::service(false);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SoundTest, MissingChannelsAndSoundsAnswerTheirErrors)
{
    SndChannelPtr chan = channel();
    SndChannelPtr none;
    EXPECT_EQ(SndPlay(none, elevenKHz(), true), notEnoughHardwareErr);
    EXPECT_EQ(SndPlay(chan, nullptr, true), notEnoughHardwareErr);
    // A well-formed resource whose soundCmd lacks the offset flag, so the reader finds no sound in
    // it.
    EXPECT_EQ(SndPlay(chan, makeHandle(hex("0002 0000 0001 0050 0000 00000014")), true), notEnoughHardwareErr);
    EXPECT_EQ(SndDoCommand(none, {callBackCmd, 0, 0}, false), badChannel);
    EXPECT_EQ(SndDoImmediate(none, {quietCmd, 0, 0}), badChannel);
    // Disposing of no channel is accepted, unlike commanding one.
    EXPECT_EQ(SndDisposeChannel(none, true), noErr);
    // A failed play plays nothing and times no end.
    EXPECT_FALSE(chan->playing);
    EXPECT_TRUE(output.played.empty());
    EXPECT_EQ(SoundTimer::armedCount(), 0u);
}

TEST_F(SoundTest, CallbackArrivesOnceAtTheComputedEndInsideAServiceStep)
{
    SndChannelPtr chan = channel();
    ASSERT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
    ASSERT_EQ(output.played.size(), 1u);
    EXPECT_EQ(output.played[0].size(), 4000u);
    EXPECT_TRUE(chan->playing);
    EXPECT_EQ(SndDoCommand(chan, {callBackCmd, 7, 0x12345}, false), noErr);
    EXPECT_EQ(chan->pendingCallbacks.size(), 1u);

    // One nanosecond before tick 6 the sound must still be playing.
    advance(ticks(6) - 1);
    EXPECT_TRUE(delivered.empty());
    now += 1;
    // The timer is fired without servicing, unlike in advance, to show the two steps apart: the
    // end is queued but the callback has not run.
    SoundTimer::fireDue();
    EXPECT_TRUE(delivered.empty()) << "the end waits for the game thread";
    EXPECT_TRUE(GameThread::hasPendingWork());
    GameThread::service(false);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, chan);
    EXPECT_EQ(delivered[0].second, (SndCommand{callBackCmd, 7, 0x12345}));
    EXPECT_FALSE(chan->playing);
    EXPECT_TRUE(chan->pendingCallbacks.empty());
    // Waits far past the end to show that it is not delivered a second time.
    advance(ticks(600));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(SoundTest, CallbackOnAnIdleChannelArrivesAtTheNextServiceStep)
{
    SndChannelPtr chan = channel();
    // Even with nothing playing, the callback is queued and not called from inside the command, so
    // callers are not re-entered. No timer is needed for it.
    EXPECT_EQ(SndDoImmediate(chan, {callBackCmd, 1, 2}), noErr);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(SoundTimer::armedCount(), 0u);
    GameThread::service(false);
    EXPECT_EQ(commands(), (std::vector<SndCommand>{{callBackCmd, 1, 2}}));
    // No callback: the command is dropped.
    SndChannelPtr bare;
    SndNewChannel(bare, 0, 0, nullptr);
    SndDoCommand(bare, {callBackCmd, 3, 4}, false);
    GameThread::service(false);
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(SoundTest, QuietFlushAndDisposeDropPendingCallbacksForGood)
{
    struct Case {
        const char* name;
        std::function<void(const SndChannelPtr&)> stop;
        int cuts;
    };
    // All four ways stop the channel and drop its callbacks. They differ in the player: disposing
    // without quiet leaves the sound running, hence no cut.
    const Case cases[] = {
        {"quietCmd", [](const SndChannelPtr& c) { SndDoImmediate(c, {quietCmd, 0, 0}); }, 1},
        {"flushCmd", [](const SndChannelPtr& c) { SndDoCommand(c, {flushCmd, 0, 0}, false); }, 1},
        {"dispose, quiet now", [](const SndChannelPtr& c) { SndDisposeChannel(c, true); }, 1},
        {"dispose, playing on", [](const SndChannelPtr& c) { SndDisposeChannel(c, false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so the records are cleared to keep one row's results out of
        // the next.
        delivered.clear();
        output.cuts = 0;
        SndChannelPtr chan = channel();
        ASSERT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
        SndDoCommand(chan, {callBackCmd, 9, 9}, false);
        c.stop(chan);
        EXPECT_EQ(output.cuts, c.cuts);
        EXPECT_FALSE(chan->playing);
        EXPECT_TRUE(chan->pendingCallbacks.empty());
        // Goes well past the stopped sound's end at tick 6, where a leftover timer would deliver
        // the dropped callback.
        advance(ticks(60));
        EXPECT_TRUE(delivered.empty());
        // The channel lives on and plays again.
        ASSERT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
        SndDoCommand(chan, {callBackCmd, 10, 0}, false);
        advance(ticks(6));
        EXPECT_EQ(commands(), (std::vector<SndCommand>{{callBackCmd, 10, 0}}));
    }
}

TEST_F(SoundTest, QuietBeforeAnyPlayCutsNothing)
{
    SndChannelPtr chan = channel();
    // With no sound played yet there is nothing to cut, and quieting must not open the device
    // either.
    SndDoImmediate(chan, {quietCmd, 0, 0});
    SndDisposeChannel(chan, true);
    EXPECT_EQ(output.cuts, 0);
    EXPECT_EQ(output.starts, 0) << "the device opens only for a sound";
}

TEST_F(SoundTest, ASecondPlayCutsTheFirstAndCarriesItsCallbacks)
{
    SndChannelPtr chan = channel();
    // 22969 * 60 / 22050 is just over 62.5, hence 62 + 1 ticks. Started at tick 3, it ends at tick
    // 66.
    Handle longer = makeHandle(format2(0x8051, 20, soundHeader(22969, 0x56220000, 0, Bytes(22969, 128)))); // 63 ticks
    ASSERT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
    // Queued during the first sound, this callback moves to the end of the second and comes once,
    // at tick 66 instead of tick 6.
    SndDoCommand(chan, {callBackCmd, 1, 0}, false);
    advance(ticks(3));
    ASSERT_EQ(SndPlay(chan, longer, true), noErr);
    EXPECT_EQ(output.played.size(), 2u);
    EXPECT_EQ(output.starts, 1) << "the output stays started";
    advance(ticks(3)); // the first sound's end: nothing
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(chan->playing);
    // Six ticks have gone by, so this stops one nanosecond short of tick 66.
    advance(ticks(60) - 1);
    EXPECT_TRUE(delivered.empty());
    advance(1);
    EXPECT_EQ(commands(), (std::vector<SndCommand>{{callBackCmd, 1, 0}}));
}

TEST_F(SoundTest, CallbacksRunInOrderAndMayPlayTheNextSound)
{
    std::vector<Int> order;
    SndChannelPtr chan;
    SndNewChannel(chan, 0, 0, [&](const SndChannelPtr& c, const SndCommand& cmd) {
        // Commands added inside a callback wait for the sound just started, not for the end being
        // delivered. userInfo counts the restarts and stops them at two, so there are three sounds
        // in all.
        order.push_back(cmd.param1);
        // The game's sound queue: the end of one sound starts the next.
        if (cmd.param1 == 2 && c->userInfo < 2) {
            ++c->userInfo;
            SndPlay(c, elevenKHz(), true);
            SndDoCommand(c, {callBackCmd, 1, 0}, false);
            SndDoCommand(c, {callBackCmd, 2, 0}, false);
        }
    });
    SndPlay(chan, elevenKHz(), true);
    SndDoCommand(chan, {callBackCmd, 1, 0}, false);
    SndDoCommand(chan, {callBackCmd, 2, 0}, false);
    // Each step ends one sound and starts the next within the same service step, so the ends fall
    // on ticks 6, 12 and 18.
    for (int i = 0; i < 3; ++i) advance(ticks(6));
    EXPECT_EQ(order, (std::vector<Int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(chan->userInfo, 2);
    EXPECT_EQ(output.played.size(), 3u);
}

TEST_F(SoundTest, ChannelsShareOnePlayerButEndSeparately)
{
    SndChannelPtr a = channel(), b = channel();
    SndPlay(a, elevenKHz(), true);
    SndDoCommand(a, {callBackCmd, 1, 0}, false);
    advance(ticks(3));
    SndPlay(b, elevenKHz(), true);
    SndDoCommand(b, {callBackCmd, 2, 0}, false);
    // Quieting b cuts the player, whichever channel started the sound, but a's end still comes.
    SndDoImmediate(b, {quietCmd, 0, 0});
    EXPECT_EQ(output.cuts, 1);
    // Reaches tick 6, the end of a's sound. b's own end would have been at tick 9, but quieting
    // dropped its callback, as the longer wait afterwards confirms.
    advance(ticks(3));
    EXPECT_EQ(commands(), (std::vector<SndCommand>{{callBackCmd, 1, 0}}));
    advance(ticks(60));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(SoundTest, OtherCommandsAreIgnored)
{
    SndChannelPtr chan = channel();
    SndPlay(chan, elevenKHz(), true);
    // Commands meant for sound resources, and unknown numbers, answer noErr without touching the
    // sound in progress.
    for (Int cmd : {nullCmd, freqDurationCmd, restCmd, soundCmd, bufferCmd, Int{0x8051}, Int{-1}}) EXPECT_EQ(SndDoCommand(chan, {cmd, 1, 2}, false), noErr);
    EXPECT_TRUE(chan->playing);
    EXPECT_TRUE(chan->pendingCallbacks.empty());
    EXPECT_EQ(output.cuts, 0);
}

TEST_F(SoundTest, WithoutADeviceSoundsAreSilentButEndOnTime)
{
    output.works = false;
    SndChannelPtr chan = channel();
    ASSERT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
    SndDoCommand(chan, {callBackCmd, 5, 0}, false);
    // The failed start keeps frames from reaching the player, but the end is timed all the same.
    EXPECT_TRUE(output.played.empty());
    advance(ticks(6));
    EXPECT_EQ(commands(), (std::vector<SndCommand>{{callBackCmd, 5, 0}}));
    // Each later play tries the device again; once it opens, it stays open.
    output.works = true;
    SndPlay(chan, elevenKHz(), true);
    SndPlay(chan, elevenKHz(), true);
    // One failed start, then one that worked; the third play finds the output open and doesn't
    // start it again.
    EXPECT_EQ(output.starts, 2);
    EXPECT_EQ(output.played.size(), 2u);
}

TEST_F(SoundTest, SoundsTooLongToMakeAreSilentButTimed)
{
    // 8 samples at 1/65536 Hz: hours long, no output buffer.
    SndChannelPtr chan = channel();
    ASSERT_EQ(SndPlay(chan, makeHandle(format2(0x8051, 20, soundHeader(8, 1, 0, ramp(8)))), true), noErr);
    SndDoCommand(chan, {callBackCmd, 1, 0}, false);
    EXPECT_TRUE(output.played.empty());
    // 8 samples of 65,536 seconds each make 31,457,280 ticks plus one. The clock goes to the tick
    // before the end, then over it.
    Int duration = soundDurationTicks(8, 1.0 / 65536);
    advance(ticks(static_cast<std::uint64_t>(duration - 1)));
    EXPECT_TRUE(delivered.empty());
    advance(ticks(1));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(SoundTest, BeepGoesToTheMainQueue)
{
    SysBeep(30);
    // SysBeep only queues the beep; the player hears of it when the main queue is drained.
    EXPECT_EQ(output.beeps, 0);
    ASSERT_TRUE(MainQueue::isMainThread());
    EXPECT_TRUE(MainQueue::drain());
    EXPECT_EQ(output.beeps, 1);
}

TEST_F(SoundTest, MutedByTheEnvironment)
{
    struct Case {
        const char* mute;
        const char* script;
        bool muted;
    };
    // BV_MUTE mutes only as exactly "1"; "yes" and "11" do not count. BV_SCRIPT mutes by being set
    // at all and wins over a BV_MUTE of 0.
    const Case cases[] = {
        {"1", nullptr, true}, {nullptr, "", true}, {nullptr, "/tmp/run.script", true}, {"0", "x", true},
        {"0", nullptr, false}, {"", nullptr, false}, {"yes", nullptr, false}, {"11", nullptr, false}, {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("BV_MUTE=") + (c.mute ? c.mute : "(unset)") + " BV_SCRIPT=" + (c.script ? c.script : "(unset)"));
        if (c.mute) setenv("BV_MUTE", c.mute, 1);
        else unsetenv("BV_MUTE");
        if (c.script) setenv("BV_SCRIPT", c.script, 1);
        else unsetenv("BV_SCRIPT");
        // Without the reset, the answer settled for the previous row would be given again.
        AudioOut::shared().reset();
        EXPECT_EQ(AudioOut::shared().muted(), c.muted);
    }
    // Fixed at its first use.
    setenv("BV_MUTE", "1", 1);
    EXPECT_FALSE(AudioOut::shared().muted());
}

TEST_F(SoundTest, MutedSoundsAreSilentButEndAndCallBackOnTime)
{
    setenv("BV_MUTE", "1", 1);
    // The fixture set up unmuted, so AudioOut has to be reset to read the new variable, and then
    // given the player again.
    AudioOut::shared().reset();
    AudioOut::shared().setOutput(&output);
    SndChannelPtr chan = channel();
    ASSERT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
    SndDoCommand(chan, {callBackCmd, 3, 0}, false);
    advance(ticks(6) - 1);
    EXPECT_TRUE(delivered.empty());
    advance(1);
    EXPECT_EQ(commands(), (std::vector<SndCommand>{{callBackCmd, 3, 0}}));
    SndPlay(chan, elevenKHz(), true);
    SndDoImmediate(chan, {quietCmd, 0, 0});
    SysBeep(1);
    EXPECT_FALSE(MainQueue::drain());
    // Playing, quieting and beeping while muted never reach the player, not even to start it.
    EXPECT_EQ(output.starts, 0);
    EXPECT_EQ(output.cuts, 0);
    EXPECT_TRUE(output.played.empty());
}

TEST_F(SoundTest, ABeepNothingCanHearFlashesTheMenuBar)
{
    const BitMap& screen = Screen::shared().bits();
    std::vector<bool> host;
    MenuBar::shared().setFlash([&host](bool inverted) { host.push_back(inverted); });
    struct Case {
        const char* mute;
        bool device;
        bool flashes;
    };
    // A muted beep and one without a device both flash; only an unmuted beep with a working device
    // sounds. The two beeps in each row therefore make either two beeps or one flash.
    for (const Case& c : {Case{"1", true, true}, Case{"0", false, true}, Case{"0", true, false}}) {
        SCOPED_TRACE(testing::Message() << c.mute << c.device);
        setenv("BV_MUTE", c.mute, 1);
        AudioOut::shared().reset();
        AudioOut::shared().setOutput(&output);
        output.works = c.device;
        output.beeps = 0;
        host.clear();
        SysBeep(1);
        // A second refusal during the flash keeps the bar inverted until the later one's time is over.
        advance(ticks(kSilentBeepTicks / 2));
        SysBeep(1);
        // The beeps and the host's flash calls wait in the main queue, so it is drained until
        // empty before they are checked.
        while (MainQueue::drain()) {}
        EXPECT_EQ(output.beeps, c.flashes ? 0 : 2);
        // The flash covers the 20 rows above the view: the corner points 0, 0 and 511, 19 are
        // inverted and row 20 is not.
        EXPECT_EQ(screen.get(0, 0), c.flashes) << "the screen's menu-bar rows";
        EXPECT_EQ(screen.get(511, 19), c.flashes);
        EXPECT_FALSE(screen.get(0, 20)) << "the view below is left alone";
        // This is one tick after the first beep's flash would have ended. The second beep, half a
        // period later, has moved the end to one and a half periods.
        advance(ticks(kSilentBeepTicks / 2 + 1));
        EXPECT_EQ(screen.get(0, 0), c.flashes) << "still up for the second refusal";
        advance(ticks(kSilentBeepTicks));
        while (MainQueue::drain()) {}
        EXPECT_FALSE(screen.get(0, 0));
        // The second beep extends the flash without a new call to the host: it gets one true and
        // one false.
        const std::vector<bool> once = c.flashes ? std::vector<bool>{true, false} : std::vector<bool>();
        EXPECT_EQ(host, once) << "the host's bar flashes once";
    }
}

TEST(SoundHeadless, HeadlessOutputIsSilentAndNeedsNoDevice)
{
    // The test runner is headless: no windowed shell is linked in.
    ASSERT_TRUE(BVApp::isHeadless());
    // Runs without the fixture, so it clears the muting itself; otherwise the silence could come
    // from that and prove nothing about the device.
    setenv("BV_MUTE", "0", 1);
    unsetenv("BV_SCRIPT");
    AudioOut::shared().reset();
    EXPECT_FALSE(AudioOut::shared().start());
    SndChannelPtr chan;
    SndNewChannel(chan, 0, 0, nullptr);
    // Playing still succeeds, though the output stays unstarted.
    EXPECT_EQ(SndPlay(chan, elevenKHz(), true), noErr);
    EXPECT_FALSE(AudioOut::shared().isStarted());
}

} // namespace

namespace {

TEST(SoundTimerThread, AnEndDueNowReachesTheGameThread)
{
    // Atomic because the timer's thread writes it and this one reads it. ended can be a plain
    // bool: the work that sets it runs in the service step below, on this thread.
    std::atomic<bool> onTimerThread{false};
    bool ended = false;
    // A due time of 0 is already past. The callback captures locals by reference, so the loop
    // below has to see it through before the test returns.
    SoundTimer::arm(0, [&] {
        onTimerThread = !MainQueue::isMainThread();
        GameThread::perform([&] { ended = true; });
    });
    // Waits on the game thread's wake-up, not on time; the bound only stops a broken timer hanging the run.
    for (int i = 0; i < 600 && !GameThread::hasPendingWork(); ++i) Input::shared().wait(1);
    EXPECT_TRUE(onTimerThread);
    EXPECT_FALSE(ended) << "nothing runs before the service step";
    GameThread::service(false);
    EXPECT_TRUE(ended);
    EXPECT_EQ(SoundTimer::armedCount(), 0u);
}

} // namespace
