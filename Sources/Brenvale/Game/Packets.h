// The local packet bus: messages queued in sixteen buffers, split into parts, and handed every 10 ticks to
// the one filter registered for their type. Nothing leaves the machine and nothing is serialized.
#pragma once

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/OSUtils.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// Packet types.
constexpr Int kPacketNews = 0;
constexpr Int kPacketState = 1;
constexpr Int kPacketCommand = 2;
constexpr Int kPacketLobby = 6;
constexpr Int kPacketSystem = 7;

constexpr Int kBroadcast = 255;        // destination: every node
constexpr Int kPacketBuffers = 16;
constexpr Int kMaxFilters = 12;
constexpr Int kPacketDataMax = 572;     // data bytes of one part
constexpr Int kPacketHeaderLength = 14; // `length` is the data bytes plus this
constexpr Int kDispatchTicks = 10;

// One part of a message; one per buffer, reused.
class PacketHeader {
public:
    Int serial = 0;  // this part's number from the running gSerial
    Int length = 0;  // data bytes + 14
    Int sender = 0;  // always gMyID
    Int parts = 0;   // parts of the whole message
    Int part = 0;    // this part's number, from 1
    Int flags = 0;   // the sender's value, 0 or 128; no filter acts on it
    Int type = 0;
    Int x0C = 0;     // always 2
    Bytes data;      // at most 572 bytes
};

class PacketBuffer {
public:
    Int state = 0;   // 0 free, 1 queued
    Int busy = 0;    // claim counter while a sender tests the buffer
    // Delivery bookkeeping; nothing on the local bus reads it.
    Int dest = 0;
    Int time = 0;
    Int retries = 0;
    Int waiting = 0;
    std::array<Int, 32> acked{};
    std::shared_ptr<PacketHeader> p = std::make_shared<PacketHeader>();
};

using PacketFilterProc = std::function<void(const PacketHeader&)>;

struct Filter {
    PacketFilterProc proc;
    Int type = 0;
};

// The sixteen buffers: empty before PacketsInit and after CloseNetwork.
extern std::vector<std::shared_ptr<PacketBuffer>> gPackets;
// At most twelve filters, at most one per type.
extern std::vector<Filter> gFilters;
extern VBLTaskPtr gNetVBL;
// This machine's node.
extern Int gMyID;
extern Int gSerial;
// Machines in the train; only the delivery bookkeeping reads it.
extern Int gMachines;
// Set when no buffer was free for a part.
extern Boolean gQueueFull;

// Makes the buffers and installs the dispatch task; answers the VInstall result.
OSErr PacketsInit();
// Replaces the procedure of the filter of that type (low 8 bits), or adds one.
void AddFilter(Int type, PacketFilterProc proc);
void RemoveFilter(Int type);
// Queues the first length bytes (zero-padded) as parts of at most 572 bytes; answers the serial of the first
// part, 0 for an empty message, -1 when a buffer was missing (the parts queued before stay queued).
Int QueuePackets(Int type, Int destination, const Bytes& bytes, Int length, Int flags);
inline Int QueuePackets(Int type, Int destination, const Bytes& bytes, Int flags)
{
    return QueuePackets(type, destination, bytes, static_cast<Int>(bytes.size()), flags);
}
// Frees the queued buffers of one type without handing them on: messages a local change has overtaken.
void DropQueued(Int type);
// The VBL action: hands every queued buffer to its filter and frees it.
void DispatchPackets(const VBLTaskPtr& task);
// Removes every filter and lets the queued packets be dropped, for at most 300 ticks.
void DrainPackets();
void CloseNetwork();
