/*
 * Plays sampled 'snd ' resources and tells their channels when they end. SndPlay decodes the
 * resource, passes resampled frames to the audio output and arms a timer for the computed length;
 * the end comes from that timer and not from the device, so callbacks also arrive when nothing is
 * audible. Timers fire outside the game thread's control, so their work is handed to
 * GameThread::perform before it touches a channel. A token for each play tells the current sound
 * from those already replaced or silenced.
 */
#include "Sound.h"

#include "App.h"
#include "Events.h"
#include "Host/AudioHost.h"
#include "Menus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

// ---- Reading 'snd ' resources

std::optional<SampledSound> sampledSound(const Handle& sound)
{
    constexpr Int kMinSize = 10;
    constexpr Int kHeaderSize = 22;
    constexpr Int kCommandSize = 8;
    constexpr Int kSynthEntrySize = 6;
    constexpr double kDefaultRate = 22254.5454;
    if (!sound || sound->count() < kMinSize) return std::nullopt;
    const HandleRec& r = *sound;

    // Where the command count stands. A first word of 1 puts a list of six-byte entries before it:
    // with one entry p is 4 + 6 = 10 and the first command is at 12. Otherwise the count is at 4.
    Int p = 4;
    if (r.u16(0) == 1) {
        Int synths = r.s16(2);
        if (synths < 0) return std::nullopt;
        p += kSynthEntrySize * synths;
    }
    if (!r.has(p, 2)) return std::nullopt;
    Int commands = r.s16(p);
    if (commands < 1) return std::nullopt;

    std::optional<Int> header;
    for (Int i = 0; i < commands; ++i) {
        Int at = p + 2 + kCommandSize * i;
        if (!r.has(at, kCommandSize)) return std::nullopt;
        // Clearing the lowest bit lets both soundCmd and bufferCmd match. The data offset flag
        // must be set, since the parameter is then an offset into this resource.
        if ((r.u16(at) & ~Int{1}) == (dataOffsetFlag | soundCmd)) {
            header = r.u32(at + 4);
            break;
        }
    }
    if (!header || *header >= 0x80000000) return std::nullopt;
    Int h = *header;
    // All 22 header bytes must be present, and the encoding byte at 20 must be 0, the standard
    // header with 8-bit samples; other encodings are refused.
    if (!r.has(h, kHeaderSize) || r.u8(h + 20) != 0) return std::nullopt;
    Int length = r.s32(h + 4);
    if (length < 0) return std::nullopt;

    SampledSound out;
    Int first = h + kHeaderSize;
    // A length that runs past the resource is cut to the bytes that are there, so a truncated
    // sound plays as far as it goes.
    Int end = std::min(first + length, r.count());
    out.samples.assign(r.bytes.begin() + first, r.bytes.begin() + end);
    // The rate is 16.16 fixed point: 0x56220000 / 65536 is 22050. A zero is replaced below because
    // soundDurationTicks() divides by it.
    out.rate = static_cast<double>(r.u32(h + 8)) / 65536.0;
    if (out.rate == 0) out.rate = kDefaultRate;
    return out;
}

Int soundDurationTicks(Int sampleCount, double rate)
{
    // The fraction is dropped and one tick added, so the end never comes before the last sample:
    // 22050 samples at 22050 give 61 ticks, and an empty sound still takes one.
    return static_cast<Int>(static_cast<double>(sampleCount) / rate * 60.0) + 1;
}

// ---- The audio output

namespace {

// Headless runs have no one to hear them.
class SilentOutput final : public AudioOutput {
public:
    // Refusing to start is what makes play() return early and SysBeep() fall back to the menu bar
    // flash.
    bool start() override { return false; }
    void play(std::vector<float>) override {}
    void cut() override {}
    void beep() override {}
};

std::mutex sOutputLock;

// Silent beeps whose flash is still up; the bar is put back when the last one ends. Game thread.
int sFlashes = 0;

} // namespace

AudioOut& AudioOut::shared()
{
    static AudioOut* s = new AudioOut;
    return *s;
}

bool AudioOut::muted()
{
    std::lock_guard<std::mutex> held(sOutputLock);
    if (!muted_) {
        const char* mute = std::getenv("BV_MUTE");
        // The answer is kept until reset(), so later changes to the environment have no effect.
        // BV_SCRIPT mutes by being set at all, BV_MUTE only with the value 1.
        muted_ = (mute && std::strcmp(mute, "1") == 0) || std::getenv("BV_SCRIPT") != nullptr;
    }
    return *muted_;
}

AudioOutput& AudioOut::output()
{
    std::lock_guard<std::mutex> held(sOutputLock);
    // The output is chosen on first use, which lets setOutput() put another in place before a
    // device is asked for; setting null makes the next call choose again.
    if (!output_) {
        static SilentOutput* silent = new SilentOutput;
        output_ = BVApp::isHeadless() ? static_cast<AudioOutput*>(silent) : &HostAudio::deviceOutput();
    }
    return *output_;
}

bool AudioOut::start()
{
    if (muted()) return false;
    if (started_) return true;
    started_ = output().start();
    return started_;
}

std::vector<float> AudioOut::resample(const Bytes& samples, double rate)
{
    std::vector<float> frames;
    if (samples.empty() || !(rate > 0)) return frames;
    double n = static_cast<double>(samples.size());
    double count = std::trunc(n * static_cast<double>(kRate) / rate);
    // Written as a negated comparison so that infinity and NaN fail too. A sound too long to hold
    // gives no frames and is not played.
    if (!(count <= static_cast<double>(kMaxFrames))) return frames;
    frames.resize(static_cast<std::size_t>(count));
    std::size_t last = samples.size() - 1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Takes the source sample at or just before each frame, without blending. At half of
        // kRate, 100 samples become 200 frames and frame 3 reads sample 1. The min below guards
        // the last index against rounding.
        auto s = static_cast<std::size_t>(static_cast<double>(i) * rate / static_cast<double>(kRate));
        Int sample = samples[std::min(last, s)];
        // Samples are unsigned around 128: 128 becomes 0, 0 becomes -kVolume and 255 becomes
        // 0.9921875 * kVolume.
        frames[i] = static_cast<float>(static_cast<double>(sample - 128) * (1.0 / 128.0) * kVolume);
    }
    return frames;
}

void AudioOut::play(const Bytes& samples, double rate)
{
    if (!start() || samples.empty()) return;
    std::vector<float> frames = resample(samples, rate);
    if (frames.empty()) return;
    output().play(std::move(frames));
}

void AudioOut::cut()
{
    // Checked first so that silencing does not choose an output when none was ever started.
    if (started_) output().cut();
}

void AudioOut::beep()
{
    if (!muted()) output().beep();
}

void AudioOut::setOutput(AudioOutput* output)
{
    std::lock_guard<std::mutex> held(sOutputLock);
    output_ = output;
    started_ = false;
}

void AudioOut::reset()
{
    // setOutput() takes sOutputLock itself and the mutex is not recursive, so this call has to
    // come before the lock below.
    setOutput(nullptr);
    std::lock_guard<std::mutex> held(sOutputLock);
    muted_.reset();
    sFlashes = 0;
}

// ---- The end timers

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

struct TimerState {
    std::mutex lock;
    std::condition_variable changed;
    // Sorted by due time in uptime nanoseconds, so the first entry is the next to fire; a
    // multimap, as several timers may share one time.
    std::multimap<std::uint64_t, std::function<void()>> armed;
    bool manual = false;
    bool threadStarted = false;
};

TimerState& sTimers()
{
    static TimerState* s = new TimerState;
    return *s;
}

// Takes the earliest timer whose time has come, with the lock held.
std::function<void()> takeDue(TimerState& t)
{
    if (t.armed.empty() || t.armed.begin()->first > TickClock::uptimeNanoseconds()) return nullptr;
    auto fire = std::move(t.armed.begin()->second);
    t.armed.erase(t.armed.begin());
    return fire;
}

void runTimers()
{
    TimerState& t = sTimers();
    std::unique_lock<std::mutex> held(t.lock);
    for (;;) {
        if (auto fire = takeDue(t)) {
            // The callback runs without the lock, because it may arm another timer and arm() takes
            // the same lock.
            held.unlock();
            fire();
            held.lock();
            continue;
        }
        if (t.armed.empty()) {
            // Every wake goes back to the top and looks at the map again, so a spurious wake does
            // no harm and a newly armed, earlier timer is picked up.
            t.changed.wait(held);
            continue;
        }
        // Woken at least once a second, so an end far away never overflows the host's clock.
        std::uint64_t now = TickClock::uptimeNanoseconds();
        std::uint64_t due = t.armed.begin()->first;
        std::uint64_t wait = std::min<std::uint64_t>(due > now ? due - now : 0, kNanosecondsPerSecond);
        t.changed.wait_for(held, std::chrono::nanoseconds(wait));
    }
}

} // namespace

void SoundTimer::arm(Int ticks, std::function<void()> fire)
{
    TimerState& t = sTimers();
    // A header's tiny rate can make a sound last longer than the clock can count: it never ends.
    constexpr auto kNever = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t wait = kNever;
    // Zero or negative ticks are due at once. Otherwise 60 ticks make 1,000,000,000 ns; the bound
    // in the next branch keeps that product from overflowing, and the sum below stops at kNever
    // instead of wrapping.
    if (ticks <= 0) wait = 0;
    else if (static_cast<std::uint64_t>(ticks) < kNever / kNanosecondsPerSecond) wait = static_cast<std::uint64_t>(ticks) * kNanosecondsPerSecond / 60;
    std::uint64_t now = TickClock::uptimeNanoseconds();
    std::uint64_t due = wait > kNever - now ? kNever : now + wait;
    bool startThread = false;
    {
        std::lock_guard<std::mutex> held(t.lock);
        t.armed.emplace(due, std::move(fire));
        if (!t.manual && !t.threadStarted) {
            // Set under the lock, so two threads arming at once cannot both start the timer
            // thread. It stays set after a failed start, which keeps the housekeeping step from
            // being added twice.
            t.threadStarted = true;
            startThread = true;
        }
    }
    t.changed.notify_all();
    if (startThread && !startHostThread(runTimers, 0, "Sound timer")) {
        // Without a timer thread the ends still come, late, from the game thread's service step.
        std::fputs("The sound timer could not be started\n", stderr);
        GameThread::addHousekeeping(SoundTimer::fireDue);
    }
}

void SoundTimer::setManual(bool manual)
{
    std::lock_guard<std::mutex> held(sTimers().lock);
    sTimers().manual = manual;
}

void SoundTimer::fireDue()
{
    TimerState& t = sTimers();
    for (;;) {
        std::function<void()> fire;
        {
            std::lock_guard<std::mutex> held(t.lock);
            fire = takeDue(t);
        }
        if (!fire) return;
        fire();
    }
}

// threadStarted is left alone: a timer thread never returns, and clearing the flag would start a
// second one.
void SoundTimer::reset()
{
    std::lock_guard<std::mutex> held(sTimers().lock);
    sTimers().armed.clear();
    sTimers().manual = false;
}

std::size_t SoundTimer::armedCount()
{
    std::lock_guard<std::mutex> held(sTimers().lock);
    return sTimers().armed.size();
}

// ---- The calls

namespace {

std::uint64_t newToken()
{
    static std::uint64_t sNext = 0;
    return ++sNext;
}

void deliver(const SndChannelPtr& chan, const SndCommand& cmd)
{
    // Looked up anew each time: a callback may replace the channel's callback.
    if (SndCallBackProcPtr callback = chan->callback) callback(chan, cmd);
}

// Game thread: the sound with this token has ended.
void endSound(const SndChannelPtr& chan, std::uint64_t token)
{
    // A sound that was replaced, silenced or disposed of no longer matches, so its late timer does
    // nothing.
    if (chan->playing != token) return;
    chan->playing.reset();
    std::vector<SndCommand> due;
    // The list is emptied and the channel marked idle before any callback runs, so a callback may
    // play the next sound and queue commands for it without disturbing this loop.
    due.swap(chan->pendingCallbacks);
    for (const SndCommand& cmd : due) deliver(chan, cmd);
}

void quiet(const SndChannelPtr& chan)
{
    AudioOut::shared().cut();
    chan->playing.reset();
    chan->pendingCallbacks.clear();
}

} // namespace

OSErr SndNewChannel(SndChannelPtr& chan, Int, Int, SndCallBackProcPtr userRoutine)
{
    if (!chan) {
        chan = std::make_shared<SndChannel>();
        chan->callback = std::move(userRoutine);
    } else if (userRoutine) {
        // An existing channel is kept along with its state; an empty routine leaves its callback
        // as it was.
        chan->callback = std::move(userRoutine);
    }
    return noErr;
}

OSErr SndDisposeChannel(const SndChannelPtr& chan, Boolean quietNow)
{
    if (!chan) return noErr;
    if (quietNow) AudioOut::shared().cut();
    // Dropping the token and the pending commands silences the callbacks even when the sound
    // itself plays on. The channel object lives until the last armed timer lets go of it.
    chan->pendingCallbacks.clear();
    chan->playing.reset();
    return noErr;
}

OSErr SndPlay(const SndChannelPtr& chan, const Handle& sndHdl, Boolean)
{
    if (!chan) return notEnoughHardwareErr;
    std::optional<SampledSound> sound = sampledSound(sndHdl);
    if (!sound) return notEnoughHardwareErr;
    AudioOut::shared().play(sound->samples, sound->rate);
    Int ticks = soundDurationTicks(static_cast<Int>(sound->samples.size()), sound->rate);
    std::uint64_t token = newToken();
    chan->playing = token;
    // The timer is armed even if the output is muted, so a program waiting for the end of a sound
    // still gets it. The closure shares ownership of the channel.
    SoundTimer::arm(ticks, [chan, token] { GameThread::perform([chan, token] { endSound(chan, token); }); });
    return noErr;
}

OSErr SndDoCommand(const SndChannelPtr& chan, const SndCommand& cmd, Boolean)
{
    if (!chan) return badChannel;
    switch (cmd.cmd) {
    case quietCmd:
    case flushCmd:
        quiet(chan);
        break;
    case callBackCmd: {
        SndCommand callback{callBackCmd, cmd.param1, cmd.param2};
        // A callback command waits for the end of the current sound; on an idle channel it is
        // handed to the game thread right away.
        if (chan->playing) chan->pendingCallbacks.push_back(callback);
        else GameThread::perform([chan, callback] { deliver(chan, callback); });
        break;
    }
    default:
        break;
    }
    return noErr;
}

OSErr SndDoImmediate(const SndChannelPtr& chan, const SndCommand& cmd)
{
    return SndDoCommand(chan, cmd, false);
}

void SysBeep(Int)
{
    if (AudioOut::shared().start()) {
        MainQueue::post([] { AudioOut::shared().beep(); });
        return;
    }
    // Nothing to hear it on: the classic silent beep, a flash of the menu bar, so a refusal is still seen.
    if (sFlashes++ == 0) FlashMenuBar(0);
    SoundTimer::arm(kSilentBeepTicks, [] {
        GameThread::perform([] {
            if (sFlashes > 0 && --sFlashes == 0) FlashMenuBar(0);
        });
    });
}
