// The packets queued on the local bus, taken in queue order for a test to read.
#pragma once

#include "Game/Packets.h"

#include <algorithm>
#include <memory>
#include <vector>

// The packets queued since the last call, in queue order; their buffers are freed.
inline std::vector<PacketHeader> TakeQueuedPackets()
{
    std::vector<std::shared_ptr<PacketBuffer>> queued;
    for (const auto& b : gPackets)
        if (b->state == 1) queued.push_back(b);
    std::sort(queued.begin(), queued.end(), [](const auto& a, const auto& b) { return a->p->serial < b->p->serial; });
    std::vector<PacketHeader> out;
    for (const auto& b : queued) {
        out.push_back(*b->p);
        b->state = 0;
    }
    return out;
}
