// Reads arbitrary bytes as a 'snd ' resource, resamples what it finds, and plays it muted on a channel
// whose end is fired at once.
#include "Events.h"
#include "Sound.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {
// Every end is timed from the same moment and fired by moving the clock to its last instant.
std::uint64_t sNow = 1'000'000'000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool sSetUp = [] {
        setenv("BV_MUTE", "1", 1);
        SoundTimer::setManual(true);
        TickClock::setSource([] { return sNow; });
        return true;
    }();
    (void)sSetUp;
    Handle sound = makeHandle(Bytes(data, data + size));
    auto sampled = sampledSound(sound);
    if (sampled) {
        if (sampled->samples.size() > size || !(sampled->rate > 0)) __builtin_trap();
        // Long output is correct but slow; the reader is what is fuzzed here.
        double frames = static_cast<double>(sampled->samples.size()) * AudioOut::kRate / sampled->rate;
        if (frames < 65536) {
            auto out = AudioOut::resample(sampled->samples, sampled->rate);
            for (float f : out)
                if (!(f >= -0.5f && f < 0.5f)) __builtin_trap();
        }
    }
    SndChannelPtr chan;
    SndNewChannel(chan, 0, 0, [](const SndChannelPtr&, const SndCommand&) {});
    OSErr err = SndPlay(chan, sound, true);
    if ((err == noErr) != sampled.has_value()) __builtin_trap();
    SndDoCommand(chan, {callBackCmd, 1, 2}, false);
    SndDisposeChannel(chan, true);
    sNow = std::numeric_limits<std::uint64_t>::max();
    SoundTimer::fireDue();
    sNow = 1'000'000'000;
    GameThread::service(false);
    if (SoundTimer::armedCount() != 0) __builtin_trap();
    return 0;
}
