// The sound-effect queue.
#include "Game/Sound_.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Resources.h"

SndChannelPtr gChannel;
Handle gSound;
std::array<Int, kSoundQueueLength> gQueue{};
Int gQueued = 0;
Boolean gSoundOn = true;
Boolean gPlayingTune = false;

namespace {

// The callback command's param2 that marks the end of one of our sounds.
const Int kSoundMarker = os("Qesh");

// Cuts the sound and drops the channel's held callbacks; the channel object stays for the next sound.
void quietChannel()
{
    SndDoCommand(gChannel, SndCommand{quietCmd, 0, 0}, false);
    SndDisposeChannel(gChannel, true);
    gChannel->userInfo = kSoundIdle;
}

} // namespace

void SilenceSound()
{
    if (gChannel && gChannel->userInfo != kSoundIdle) quietChannel();
    gQueued = 0;
}

void QueueSound(Int id)
{
    if (gQueued >= kSoundQueueLength) return;
    gQueue[static_cast<std::size_t>(gQueued++)] = id;
}

void PlaySound(Int id)
{
    if (!gSoundOn || !gChannel) return;
    if (gChannel->userInfo != kSoundIdle) {
        QueueSound(id);
        return;
    }
    StartSound(id);
}

void StartSound(Int id)
{
    gSound = GetResource(os("snd "), id);
    if (gSound && gChannel) {
        if (SndNewChannel(gChannel, 0, 0, SoundDone) == noErr) {
            gChannel->userInfo = kSoundPlaying;
            if (SndPlay(gChannel, gSound, true) == noErr &&
                SndDoCommand(gChannel, SndCommand{callBackCmd, 0, kSoundMarker}, false) == noErr)
                return;
        }
    }
    SilenceSound();
}

void SoundDone(const SndChannelPtr& channel, const SndCommand& command)
{
    if (channel && command.param2 == kSoundMarker) channel->userInfo = kSoundFinished;
}

void SoundTask()
{
    if (!gChannel || gChannel->userInfo == kSoundPlaying) return;
    if (gChannel->userInfo == kSoundFinished) quietChannel();
    if (gQueued > 0) {
        PlaySound(gQueue[0]);
        // A failed start emptied the queue; otherwise the started id leaves it.
        if (gQueued > 0) {
            for (Int i = 1; i < gQueued; ++i) gQueue[static_cast<std::size_t>(i - 1)] = gQueue[static_cast<std::size_t>(i)];
            --gQueued;
        }
    }
}

void WaitForSound()
{
    Int deadline = TickCount() + kSoundWaitTicks;
    while (gChannel && gChannel->userInfo != kSoundIdle) {
        if (TickCount() >= deadline) {
            SilenceSound();
            break;
        }
        SoundTask();
        Int finalTicks = 0;
        Delay(1, finalTicks);
    }
}
