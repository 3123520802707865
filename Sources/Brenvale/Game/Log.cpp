// News records, the news queues, the trail log's buffer and its formatting.
#include "Game/Log.h"

#include "Game/Brenvale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Handle gLogBuffer = makeHandle(kLogBufferSize);
LogInfo gLogInfo{Ptr(gLogBuffer, 0), Ptr(gLogBuffer, 0)};
std::array<Int, kLogBlockEntries> gBlockOffsets{};
std::array<Int, kLogBlockEntries> gBlockLines{};
NewsQueuePtr gNewsQueue = std::make_shared<NewsQueue>(kNewsQueueSize);
NewsQueuePtr gNewsQueue2 = std::make_shared<NewsQueue>(kNewsQueue2Size);
NewsQueuePtr gNewsTarget = gNewsQueue;

Int gLogTop = 0;
Int gLogMax = 0;
std::array<LogLine, kLogCacheSize> gLogCache{};
ControlHandle gLogScroll;

namespace {

Int sCacheCount = 0;
// A date line laid out while nothing visible followed it yet, and its record number.
Ptr sPendingDate;
Int sPendingLine = 0;

constexpr Int kLogBaseAddress = 0x00100000;

// needs: Fatal(code, tag) from Main_.h (game-core); this stands in until that branch can be merged.
[[noreturn]] void stop(Int code, const char* tag)
{
    std::fprintf(stderr, "fatal %lld %s\n", static_cast<long long>(code), tag);
    std::abort();
}

// A record's own length, before rounding to even.
Int messageLength(const Ptr& p)
{
    Int kind = p.u8(0);
    if (kind == kNewsDate) return 6;
    if (kind <= 62) return 2;
    if (kind <= 69) return 16;
    if (kind <= 84) return 12;
    if (kind <= 95) return 4;
    if (kind >= 105 && kind <= 111) return 4;
    if (kind == kNewsChatTo) {
        Int message = p.u8(2);
        Int n = p.u8(3 + message);
        return 2 + (1 + message) + (1 + n);
    }
    if (kind == kNewsChat) return 2 + (1 + p.u8(2));
    stop(1, "NextMsg");
}

Boolean slotIsNot(const Ptr& p, Int at, Int me) { return (p.u8(at) & 31) != me; }

Boolean isBlockIndex(Int k) { return k >= 0 && k < kLogBlockEntries; }

} // namespace

// MARK: - News records

ByteWriter newsHeader(Int code)
{
    ByteWriter w;
    w.u16(gState->year);
    w.u8(gState->month);
    w.u8(gState->day);
    w.u8(code);
    return w;
}

void SendAction(Int action, Int argument)
{
    ByteWriter w = newsHeader(kNewsAction);
    w.u8(action);
    w.u8(argument);
    w.u8(0);
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 128);
}

Ptr NextMessage(const Ptr& p)
{
    Int length = messageLength(p);
    return p + (length + (length & 1));
}

Boolean IsHidden(const Ptr& p, Int me)
{
    Int kind = p.u8(0);
    if (kind == kNewsDate) {
        // A date shows only when something shown follows it before the next date.
        for (Ptr q = NextMessage(p); q < gLogInfo.end; q = NextMessage(q)) {
            if (q.u8(0) == kNewsDate) return true;
            if (!IsHidden(q, me)) return false;
        }
        return true;
    }
    if (kind >= 63 && kind <= 69) return kind != kNewsAccident && slotIsNot(p, 1, me);
    if (kind == 20 || kind == 25 || kind == 36 || kind == 43 || kind == kNewsHunt) return slotIsNot(p, 1, me);
    if (kind >= 106 && kind <= 109) return p.u8(1) == kActionCrossing && slotIsNot(p, 2, me);
    if (kind >= 70 && kind <= 84) {
        if (kind == 71 || kind == 72) return false;
        Boolean party = p.u8(1) == me || p.u8(2) == me;
        return kind == 80 ? party : !party;
    }
    if (kind == kNewsChatTo) {
        if (!slotIsNot(p, 1, me)) return false;
        Int message = p.u8(2);
        Int n = p.u8(3 + message);
        for (Int i = 0; i < n; ++i)
            if (p.u8(4 + message + i) == me) return false;
        return true;
    }
    return false;
}

// MARK: - News queue and log buffer

NewsQueue::NewsQueue(Int size) : buffer(makeHandle(size)), start(buffer, 0), cur(buffer, 0), end(buffer, size) {}

Bytes LogInfo::bytes() const
{
    ByteWriter w;
    w.u32(kLogBaseAddress);
    w.u32(kLogBaseAddress + (end - base));
    w.u16(blocks);
    w.u16(trimBytes);
    w.u16(trimMsgs);
    w.u16(trimLines);
    w.u16(trimTop);
    w.u16(count);
    w.u32(0);
    w.u16(lines);
    w.u32(0);
    w.u32(lastDate);
    return std::move(w.bytes);
}

void LogInfo::load(const Bytes& image)
{
    ByteReader r(image);
    Int first = r.s32();
    Int second = r.s32();
    base = Ptr(gLogBuffer, 0);
    end = Ptr(gLogBuffer, std::clamp<Int>(second - first, 0, kLogBufferSize));
    blocks = r.s16();
    trimBytes = r.s16();
    trimMsgs = r.s16();
    trimLines = r.s16();
    trimTop = r.s16();
    count = r.s16();
    r.skip(4);
    lines = r.s16();
    r.skip(4);
    lastDate = r.s32();
}

void NewsFilter(const PacketHeader& packet)
{
    if (gState->mode == 0) return;
    NewsQueue& q = *gNewsTarget;
    Int n = packet.length - kPacketHeaderLength;
    n += n & 1;
    if (n < 0) return;
    if (q.cur + n + 1 >= q.end) {
        q.lost += 1;
        return;
    }
    q.cur.set16(0, n);
    for (Int i = 0; i < n; ++i) {
        Int b = i < static_cast<Int>(packet.data.size()) ? packet.data[static_cast<std::size_t>(i)] : 0;
        q.cur.set8(2 + i, b);
    }
    q.cur += 2 + n;
}

void FlushNews()
{
    if (gNewsQueue->isEmpty()) return;
    gNewsTarget = gNewsQueue2;
    DrainNews(gNewsQueue);
    gNewsTarget = gNewsQueue;
    if (!gNewsQueue2->isEmpty()) DrainNews(gNewsQueue2);
    // needs: View (Panels.h) and LayoutNew (log view) for the form with a view: remember count and end
    // first, then LayoutNew(view, count - (count then - trimMsgs), end then - trimBytes).
}

void DrainNews(const NewsQueuePtr& queue)
{
    queue->lost = 0;
    for (Ptr e = queue->start; e < queue->cur;) {
        Int date = e.s32(2);
        if (date > gLogInfo.lastDate) {
            ByteWriter line;
            line.u16(10);
            line.u32(date);
            line.u8(kNewsDate);
            line.u8(0);
            line.u32(date);
            AppendMessage(Ptr(makeHandle(std::move(line.bytes)), 0));
            gLogInfo.lastDate = date;
        }
        e = AppendMessage(e);
    }
    queue->cur = queue->start;
}

Ptr AppendMessage(const Ptr& entry)
{
    LogInfo& log = gLogInfo;
    Int n = entry.u16(0);
    Ptr record = entry + 6;
    Int size = NextMessage(record) - record;
    if (log.base + kLogBufferSize <= log.end + size) TrimLog();
    BlockMove(record, log.end, size);
    if (log.count % 8 == 0 && isBlockIndex(log.blocks)) {
        gBlockOffsets[static_cast<std::size_t>(log.blocks)] = log.end - log.base;
        log.blocks += 1;
    }
    log.end += size;
    log.count += 1;
    return entry + (2 + n);
}

void TrimLog()
{
    LogInfo& log = gLogInfo;
    Int k = std::max<Int>(log.blocks / 4, 1);
    if (!isBlockIndex(k)) return;
    Int dropBytes = gBlockOffsets[static_cast<std::size_t>(k)];
    Int dropLines = gBlockLines[static_cast<std::size_t>(k)];
    Int dropMsgs = 8 * k;

    BlockMove(log.base + dropBytes, log.base, log.end - log.base - dropBytes);
    for (Int i = k; i < log.blocks && isBlockIndex(i); ++i) {
        auto from = static_cast<std::size_t>(i), to = static_cast<std::size_t>(i - k);
        gBlockOffsets[to] = gBlockOffsets[from] - dropBytes;
        gBlockLines[to] = gBlockLines[from] - dropLines;
    }

    for (Int i = 0; i < sCacheCount; ++i) {
        LogLine& line = gLogCache[static_cast<std::size_t>(i)];
        line.index -= dropMsgs;
        line.firstLine -= dropLines;
        if (line.msg.block) line.msg -= dropBytes;
    }
    Int gone = 0;
    while (gone < sCacheCount && gLogCache[static_cast<std::size_t>(gone)].firstLine < 0) ++gone;
    std::move(gLogCache.begin() + gone, gLogCache.begin() + sCacheCount, gLogCache.begin());
    sCacheCount -= gone;

    log.end -= dropBytes;
    log.count -= dropMsgs;
    log.lines -= dropLines;
    log.blocks -= k;
    log.trimBytes += dropBytes;
    log.trimMsgs += dropMsgs;
    log.trimLines += dropLines;

    log.trimTop = log.trimTop == 0 ? gLogTop - dropLines : log.trimTop - dropLines;
    gLogTop -= dropLines;
    gLogMax -= dropLines;
    // needs: sLogItem (a View, Panels.h): when it exists and is enabled, SetCtlMax(gLogScroll, gLogMax) and
    // SetCtlValue(gLogScroll, gLogTop).

    if (sPendingDate.block) {
        sPendingLine -= dropMsgs;
        if (sPendingLine < 0) sPendingDate = Ptr();
        else sPendingDate -= dropBytes;
    }
}

void ResetLog()
{
    LogInfo& log = gLogInfo;
    log.base = Ptr(gLogBuffer, 0);
    log.end = log.base;
    log.blocks = log.trimBytes = log.trimMsgs = log.trimLines = log.trimTop = 0;
    log.count = log.lines = log.lastDate = 0;
    gNewsQueue->cur = gNewsQueue->start;
    gNewsQueue2->cur = gNewsQueue2->start;
}

// MARK: - Log lines

void ClearLogLine(LogLine& line) { line = LogLine{}; }

Int LogCacheCount() { return sCacheCount; }
void SetLogCacheCount(Int count) { sCacheCount = std::clamp<Int>(count, 0, kLogCacheSize); }
