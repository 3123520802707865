// The Sound Manager: channels that play sampled 'snd ' resources on one shared host player, the quiet,
// flush and callback commands, and the system beep.
//
// The host never says when a sound ends: the end is computed from the sample count and rate when the sound
// starts, and a timer hands it to the game thread, where the channel's pending callbacks are delivered.
// Muted or silent output keeps every end and callback at the same tick, so the game runs the same.
#pragma once

#include "Memory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

constexpr OSErr notEnoughHardwareErr = -201;
constexpr OSErr badChannel = -205;

constexpr Int nullCmd = 0;
constexpr Int quietCmd = 3;
constexpr Int flushCmd = 4;
constexpr Int callBackCmd = 13;
constexpr Int freqDurationCmd = 40;
constexpr Int restCmd = 41;
constexpr Int soundCmd = 80;
constexpr Int bufferCmd = 81;
// Set in a command stored in a 'snd ' resource when param2 is an offset into the resource.
constexpr Int dataOffsetFlag = 0x8000;

struct SndCommand {
    Int cmd = 0;
    Int param1 = 0;
    Int param2 = 0;

    friend bool operator==(const SndCommand&, const SndCommand&) = default;
};

struct SndChannel;
using SndChannelPtr = std::shared_ptr<SndChannel>;
using SndCallBackProcPtr = std::function<void(const SndChannelPtr& chan, const SndCommand& cmd)>;

// Touched on the game thread only, so it needs no lock.
struct SndChannel {
    Int userInfo = 0;
    SndCallBackProcPtr callback;
    // Callback commands waiting for the end of the sound this channel plays.
    std::vector<SndCommand> pendingCallbacks;
    // The token of the sound this channel plays now; nothing when idle.
    std::optional<std::uint64_t> playing;
};

// Makes a channel when chan is null; otherwise replaces its callback when a user routine is given.
OSErr SndNewChannel(SndChannelPtr& chan, Int synth, Int init, SndCallBackProcPtr userRoutine);
// The channel lives on while it is held, idle and without pending callbacks; quietNow cuts the player.
OSErr SndDisposeChannel(const SndChannelPtr& chan, Boolean quietNow);
// Every play is asynchronous: the end arrives as the channel's pending callbacks.
OSErr SndPlay(const SndChannelPtr& chan, const Handle& sndHdl, Boolean async);
OSErr SndDoCommand(const SndChannelPtr& chan, const SndCommand& cmd, Boolean noWait);
OSErr SndDoImmediate(const SndChannelPtr& chan, const SndCommand& cmd);
// The host's beep; when nothing can be heard (muted, or no audio device) the menu bar flashes instead for
// kSilentBeepTicks. The duration is ignored.
void SysBeep(Int duration);
constexpr Int kSilentBeepTicks = 12;

// The samples (unsigned 8-bit, 128 silence) and rate in Hz of a sampled 'snd ' resource.
struct SampledSound {
    Bytes samples;
    double rate = 0;
};
// Nothing for a missing, short or corrupt resource, or one that holds no sampled sound.
std::optional<SampledSound> sampledSound(const Handle& sound);
// Whole ticks from the start of a sound to its end, one tick more than its length.
Int soundDurationTicks(Int sampleCount, double rate);

// The host side of the one audio player: 44,100 Hz mono, 32-bit float frames. The toolbox uses it from the
// game thread, and the beep from the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the device and sets the player playing; false when there is no device. Called again after a
    // failure, so it must never open twice.
    virtual bool start() = 0;
    // Cuts whatever plays and plays these frames once.
    virtual void play(std::vector<float> frames) = 0;
    // Cuts whatever plays; the player stays ready for the next sound.
    virtual void cut() = 0;
    // The host's system beep, beside whatever plays.
    virtual void beep() = 0;
};

// The process-wide audio output: the mute switch, the started state and the resampling.
class AudioOut {
public:
    static constexpr Int kRate = 44100;
    static constexpr double kVolume = 0.5;
    // Longer output (a header's tiny rate can ask for billions of frames) is not made, and the sound is
    // silent; its end is timed as usual.
    static constexpr Int kMaxFrames = kRate * 60 * 10;

    static AudioOut& shared();

    // True when BV_MUTE is exactly "1" or BV_SCRIPT is present; read once, at the first use.
    bool muted();
    // Answers whether sound can be heard: false when muted or without a device (tried again next time).
    bool start();
    bool isStarted() const { return started_; }
    // Resamples and plays, cutting whatever plays; silent when start answers false.
    void play(const Bytes& samples, double rate);
    // Cuts the sound when the output is started.
    void cut();
    // Main thread: the beep unless muted.
    void beep();

    // The output frames of n samples at a rate, nearest earlier sample, at half volume; empty when there
    // are no samples or the output would pass kMaxFrames.
    static std::vector<float> resample(const Bytes& samples, double rate);

    // Tests only: another output (nullptr: the host's), the mute switch read again, not started.
    void setOutput(AudioOutput* output);
    void reset();

private:
    AudioOutput& output();

    AudioOutput* output_ = nullptr;
    std::optional<bool> muted_;
    bool started_ = false;
};

// The one-shot timers that hand each sound's end to the game thread, on the tick clock's time.
namespace SoundTimer {
// Calls fire on the timer's thread once the given ticks have passed.
void arm(Int ticks, std::function<void()> fire);
// Tests only: with manual set there is no thread, and fireDue calls every timer whose time has come by the
// tick clock, in order of their times.
void setManual(bool manual);
void fireDue();
std::size_t armedCount();
// Tests only: no timers armed, not manual.
void reset();
} // namespace SoundTimer
