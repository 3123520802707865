// The host's audio device behind the toolbox's one player. Only Host/ code and Sound.cpp include this.
#pragma once

#include "Sound.h"

namespace HostAudio {
// The default audio device, opened at its first start and never before.
AudioOutput& deviceOutput();
} // namespace HostAudio
