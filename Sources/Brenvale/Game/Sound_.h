// The sound-effect queue: one channel plays one 'snd ' at a time, later requests wait in a short queue, and
// screens wait for the playing sound before dialogs and file writes.
#pragma once

#include "MacToolbox/Memory.h"
#include "MacToolbox/Sound.h"

#include <array>

// The channel's userInfo: the play state.
constexpr Int kSoundIdle = 0;
constexpr Int kSoundPlaying = 1;
constexpr Int kSoundFinished = 2;  // the callback came; SoundTask has not collected it yet

constexpr Int kSoundQueueLength = 8;
// WaitForSound's bound.
constexpr Int kSoundWaitTicks = 180;

// The game's sounds.
constexpr Int kSndMourning = 9001;
constexpr Int kSndShot = 9002;
constexpr Int kSndBulletArrives = 9003;
constexpr Int kSndNoShot = 9004;
constexpr Int kSndRock = 9006;
constexpr Int kSndOpeningTune = 9007;

extern SndChannelPtr gChannel;  // made at start-up
extern Handle gSound;           // the 'snd ' started last
extern std::array<Int, kSoundQueueLength> gQueue;  // waiting ids, oldest first
extern Int gQueued;
extern Boolean gSoundOn;        // the game menu's switch
extern Boolean gPlayingTune;    // the opening tune still plays

// Plays at once when the channel is idle, else queues; nothing with sound off or no channel.
void PlaySound(Int id);
// Appends to the queue whatever the switch and the channel say; a full queue drops the id.
void QueueSound(Int id);
// Collects a finished sound and starts the next waiting one; once per main-loop pass.
void SoundTask();
// Starts one sound; any failure silences the channel and empties the queue.
void StartSound(Int id);
// The channel's callback: the end-of-sound marker makes the state finished.
void SoundDone(const SndChannelPtr& channel, const SndCommand& command);
// Lets the playing and queued sounds end, at most 180 ticks, then silences the channel.
void WaitForSound();
// Cuts the playing sound, drops the channel's pending work, marks it idle and empties the queue.
void SilenceSound();
