// The Event Manager: the tick clock, event records and the calls that fetch events and wait.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <cstdint>
#include <functional>

// The tick clock: sixtieths of a second of the host's monotonic clock, counted from its first use, the
// first tick being 1. Every event stamp, wait and VBL count reads it.
namespace TickClock {
// The monotonic uptime in nanoseconds that the clock counts from; set once, by whichever thread reads the
// clock first.
std::uint64_t startTime();
// The host's monotonic uptime in nanoseconds (or the injected source's).
std::uint64_t uptimeNanoseconds();
// Tests replace the host clock with their own nanosecond source; nullptr restores the host clock.
// The start time is taken afresh from the new source.
void setSource(std::function<std::uint64_t()> nanoseconds);
} // namespace TickClock

Int TickCount();
