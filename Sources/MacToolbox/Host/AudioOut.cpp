// The one player over an SDL audio device: a sound slot that each play replaces, and a beep slot mixed over
// it, filled from SDL's audio thread.
#include "Host/AudioHost.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library, which the sound library loads, prints each failed probe on stderr: without a sound card
// every start would print a page of it. A machine without one just runs silent. The handle stays open, so
// the library loaded later is this one, handler and all.
void quietAlsa()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaError);
}

class DeviceOutput final : public AudioOutput {
public:
    bool start() override { return open(); }

    void play(std::vector<float> frames) override { replace(sound_, soundAt_, std::move(frames)); }

    void cut() override { replace(sound_, soundAt_, {}); }

    void beep() override
    {
        if (open()) replace(beep_, beepAt_, beepFrames());
    }

private:
    // Game thread or main thread. The subsystem and the device are each set up once. A failure is tried
    // again, but no sooner than a growing pause allows: on a machine without a sound card each try costs
    // milliseconds and a page of the sound library's complaints on stderr.
    bool open()
    {
        std::lock_guard<std::mutex> held(lock_);
        if (device_.load() != 0) return true;
        auto now = std::chrono::steady_clock::now();
        if (now < retryAt_) return false;
        if (!openDevice()) {
            retryAt_ = now + backoff_;
            backoff_ = std::min(backoff_ * 2, std::chrono::seconds(60));
            return false;
        }
        return true;
    }

    bool openDevice()
    {
        if (!subsystem_) {
            // The shell owns the process's signals.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            quietAlsa();
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            subsystem_ = true;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(AudioOut::kRate);
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &DeviceOutput::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware wants.
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) return false;
        device_.store(device);
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void replace(std::vector<float>& slot, std::size_t& at, std::vector<float> frames)
    {
        SDL_AudioDeviceID device = device_.load();
        if (device == 0) return;
        SDL_LockAudioDevice(device);
        slot.swap(frames);
        at = 0;
        SDL_UnlockAudioDevice(device);
        // The old frames are freed here, outside the audio thread's lock.
    }

    static std::vector<float> beepFrames()
    {
        constexpr double kSeconds = 0.15, kPitch = 880, kLevel = 0.25;
        auto n = static_cast<std::size_t>(kSeconds * AudioOut::kRate);
        std::vector<float> frames(n);
        for (std::size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / AudioOut::kRate;
            double fade = std::min(1.0, static_cast<double>(n - i) / 400.0);
            frames[i] = static_cast<float>((std::fmod(t * kPitch, 1.0) < 0.5 ? kLevel : -kLevel) * fade);
        }
        return frames;
    }

    // SDL's audio thread, with the device locked.
    static void fill(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<DeviceOutput*>(userdata);
        auto* out = reinterpret_cast<float*>(stream);
        std::size_t n = static_cast<std::size_t>(length) / sizeof(float);
        for (std::size_t i = 0; i < n; ++i) {
            float v = 0;
            if (self->soundAt_ < self->sound_.size()) v += self->sound_[self->soundAt_++];
            if (self->beepAt_ < self->beep_.size()) v += self->beep_[self->beepAt_++];
            out[i] = std::clamp(v, -1.0f, 1.0f);
        }
    }

    std::mutex lock_;
    bool subsystem_ = false;
    std::chrono::steady_clock::time_point retryAt_;
    std::chrono::seconds backoff_{1};
    std::atomic<SDL_AudioDeviceID> device_{0};
    // Under the device's lock.
    std::vector<float> sound_;
    std::size_t soundAt_ = 0;
    std::vector<float> beep_;
    std::size_t beepAt_ = 0;
};

} // namespace

AudioOutput& HostAudio::deviceOutput()
{
    static DeviceOutput* s = new DeviceOutput;
    return *s;
}
