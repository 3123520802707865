// The local packet bus.
#include "Game/Packets.h"

#include "Game/Main_.h"
#include "MacToolbox/Events.h"

#include <algorithm>

std::vector<std::shared_ptr<PacketBuffer>> gPackets;
std::vector<Filter> gFilters;
VBLTaskPtr gNetVBL;
Int gMyID = 42;
Int gSerial = 0;
Int gMachines = 0;
Boolean gQueueFull = false;

namespace {

constexpr Int kDrainTicks = 300;

// A sender claims a buffer by raising its busy count; the claim holds only when nobody held it before and
// the buffer is free.
std::shared_ptr<PacketBuffer> claimBuffer()
{
    for (const auto& buffer : gPackets) {
        Int before = buffer->busy++;
        if (buffer->state == 0 && before == 0) return buffer;
        buffer->busy -= 1;
    }
    return nullptr;
}

} // namespace

OSErr PacketsInit()
{
    if (gNetVBL) VRemove(gNetVBL);
    gPackets.clear();
    for (Int i = 0; i < kPacketBuffers; ++i) gPackets.push_back(std::make_shared<PacketBuffer>());
    gNetVBL = makeVBLTask();
    gNetVBL->qType = vType;
    gNetVBL->vblCount = kDispatchTicks;
    gNetVBL->vblPhase = 0;
    gNetVBL->vblAddr = DispatchPackets;
    OSErr err = VInstall(gNetVBL);
    if (err != noErr) Fatal(err, "PktInit5");
    gMyID = 42;
    return err;
}

namespace {

// Filters are told apart by the low byte of their type, in adding and removing alike.
bool sameFilterType(Int a, Int b) { return (a & 0xFF) == (b & 0xFF); }

} // namespace

void AddFilter(Int type, PacketFilterProc proc)
{
    for (Filter& f : gFilters) {
        if (sameFilterType(f.type, type)) {
            f.proc = std::move(proc);
            return;
        }
    }
    if (static_cast<Int>(gFilters.size()) >= kMaxFilters) Fatal(kGameError, "PktAddFilter");
    gFilters.push_back(Filter{std::move(proc), type});
}

void RemoveFilter(Int type)
{
    for (std::size_t i = 0; i < gFilters.size(); ++i) {
        if (sameFilterType(gFilters[i].type, type)) {
            gFilters[i] = std::move(gFilters.back());
            gFilters.pop_back();
            return;
        }
    }
}

Int QueuePackets(Int type, Int destination, const Bytes& bytes, Int length, Int flags)
{
    if (length < 1) return 0;
    Bytes data(static_cast<std::size_t>(length), 0);
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), data.size()), data.begin());

    Int parts = (length + kPacketDataMax - 1) / kPacketDataMax;
    Int offset = 0;
    Int first = -1;
    for (Int part = 1; part <= parts; ++part) {
        std::shared_ptr<PacketBuffer> buffer = claimBuffer();
        if (!buffer) {
            gQueueFull = true;
            return -1;
        }
        PacketHeader& p = *buffer->p;
        p.serial = gSerial++;
        if (part == 1) first = p.serial;
        p.sender = gMyID;
        p.parts = parts;
        p.part = part;
        p.flags = flags;
        p.type = type & 0xFF;
        p.x0C = 2;

        buffer->time = TickCount() + 15;
        buffer->retries = 40;
        buffer->dest = destination & 0xFF;
        if (buffer->dest == kBroadcast) {
            buffer->waiting = gMachines;
            buffer->acked.fill(0);
        } else {
            buffer->waiting = 1;
        }

        Int n = std::min(length - offset, kPacketDataMax);
        p.length = n + kPacketHeaderLength;
        p.data.assign(data.begin() + offset, data.begin() + offset + n);
        offset += n;

        buffer->state = 1;
        buffer->busy -= 1;
    }
    return first;
}

void DispatchPackets(const VBLTaskPtr& task)
{
    if (task) task->vblCount = kDispatchTicks;
    // By index and re-checking the size: a filter may queue parts, change the filters or close the bus.
    for (std::size_t i = 0; i < gPackets.size(); ++i) {
        std::shared_ptr<PacketBuffer> buffer = gPackets[i];
        if (buffer->state != 1) continue;
        PacketFilterProc proc;
        for (const Filter& f : gFilters) {
            if (f.type == buffer->p->type) {
                proc = f.proc;
                break;
            }
        }
        if (proc) proc(*buffer->p);
        buffer->state = 0;
    }
}

void DropQueued(Int type)
{
    for (const std::shared_ptr<PacketBuffer>& buffer : gPackets)
        if (buffer->state == 1 && buffer->p->type == type) buffer->state = 0;
}

void DrainPackets()
{
    gFilters.clear();
    Int deadline = TickCount() + kDrainTicks;
    do {
        bool allFree = std::all_of(gPackets.begin(), gPackets.end(), [](const auto& b) { return b->state == 0; });
        if (allFree) break;
        DispatchPackets(gNetVBL);
    } while (TickCount() < deadline);
}

void CloseNetwork()
{
    if (!gPackets.empty()) DrainPackets();
    if (gNetVBL) VRemove(gNetVBL);
    gPackets.clear();
}
