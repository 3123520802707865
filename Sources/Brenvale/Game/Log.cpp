// News records, the news queues, the trail log's buffer and its formatting.
#include "Game/Log.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Files.h"
#include "Game/Journey.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Sound_.h"
#include "Game/Status.h"
#include "Game/Travel.h"
#include "Game/Utils.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/StandardFile.h"

#include <algorithm>

// The order of these definitions matters: the log's pointers are taken from the buffer above them,
// and gNewsTarget from the queue above it.
Handle gLogBuffer = makeHandle(kLogBufferSize);
LogInfo gLogInfo{Ptr(gLogBuffer, 0), Ptr(gLogBuffer, 0)};
// An index into the log with one entry for every eight records: the byte offset of the block's
// first record and the display line it starts on. Record 17 lies in block 2, which begins at
// record 16. FillCache uses it to avoid walking the log from its start.
std::array<Int, kLogBlockEntries> gBlockOffsets{};
std::array<Int, kLogBlockEntries> gBlockLines{};
NewsQueuePtr gNewsQueue = std::make_shared<NewsQueue>(kNewsQueueSize);
NewsQueuePtr gNewsQueue2 = std::make_shared<NewsQueue>(kNewsQueue2Size);
// The queue NewsFilter writes to. FlushNews points it at the small queue while the main one
// drains.
NewsQueuePtr gNewsTarget = gNewsQueue;

// The display line at the top of the box, and the highest value it may take: the number of lines
// less the visible ones, at least 0. With 40 lines and 12 visible that is 28.
Int gLogTop = 0;
Int gLogMax = 0;
// Laid-out records around the visible window, in log order. The first sCacheCount entries are in
// use, and their msg pointers refer into the log buffer, so TrimLog has to move them along.
std::array<LogLine, kLogCacheSize> gLogCache{};
ControlHandle gLogScroll;

namespace {

// The log item as the layout code sees it.
View sLogItem;
Int sCacheCount = 0;
// A date line laid out while nothing visible followed it yet, and its record number.
Ptr sPendingDate;
Int sPendingLine = 0;
Int sLineHeight = 0;
Int sVisibleLines = kLogMostLines;
FontInfo sLogFont;
// The tick of the last ScrollLog call, even one that moved nothing; LayoutNew leaves a reader who
// scrolled lately where he is.
Int sLastScroll = 0;
Boolean sSendSupplies = false;

// The saved image holds the log's start and end as addresses. Loading uses their difference alone,
// so this start is arbitrary as long as both are written from it.
constexpr Int kLogBaseAddress = 0x00100000;

// A record's own length, before rounding to even; a kind the log cannot hold stops the game.
Int messageLength(const Ptr& p)
{
    const Int length = p.block ? RecordLength(p.block->bytes, p.offset) : 0;
    if (length == 0) Fatal(1, "NextMsg");
    return length;
}

// The low five bits of such a byte are the slot; in many kinds the upper three carry a person or
// an amount, which the mask removes.
Boolean slotIsNot(const Ptr& p, Int at, Int me) { return (p.u8(at) & 31) != me; }

Boolean isBlockIndex(Int k) { return k >= 0 && k < kLogBlockEntries; }

} // namespace

// MARK: - News records

Int RecordLength(const Bytes& log, Int at)
{
    // Reads outside the buffer give 0, so measuring a record cut off at the end does not run past
    // it. The caller still has to compare the length with the end.
    auto byteAt = [&log](Int i) -> Int { return i >= 0 && i < static_cast<Int>(log.size()) ? log[static_cast<std::size_t>(i)] : 0; };
    const Int kind = byteAt(at);
    if (kind == kNewsDate) return 6;
    if (kind <= 62) return 2;
    if (kind <= 69) return 16;
    if (kind <= 84) return 12;
    if (kind <= 95) return 4;
    if (kind >= 105 && kind <= 111) return 4;
    // The text is a length byte and its characters from offset 2. A chat to chosen wagons adds a
    // count and that many slots: "Hi" to two wagons is 2 + 3 + 1 + 2 = 8 bytes. Kinds without a
    // case get 0, which callers take as no record.
    const Int message = 1 + byteAt(at + 2);
    if (kind == kNewsChatTo) return 2 + message + 1 + byteAt(at + 2 + message);
    if (kind == kNewsChat) return 2 + message;
    return 0;
}

ByteWriter newsHeader(Int code) { return newsHeader(code, *gState); }

// Every news packet built on this starts with four date bytes and the record's code. DrainNews
// reads the date as one number: the year in the upper half, then month and day, so a later day
// compares greater.
ByteWriter newsHeader(Int code, const GameState& dated)
{
    ByteWriter w;
    w.u16(dated.year);
    w.u8(dated.month);
    w.u8(dated.day);
    w.u8(code);
    return w;
}

void SendAction(Int action, Int argument)
{
    ByteWriter w = newsHeader(kNewsAction);
    w.u8(action);
    w.u8(argument);
    // Fills the record up to four bytes after code, action and argument.
    w.u8(0);
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 128);
}

Ptr NextMessage(const Ptr& p)
{
    // Records start at even offsets from one another, so an odd length is rounded up: a chat of
    // "Hi" has 5 bytes and the next record begins 6 further on.
    Int length = messageLength(p);
    return p + (length + (length & 1));
}

Boolean IsHidden(const Ptr& p) { return IsHidden(p, gMySlot); }

Boolean IsHidden(const Ptr& p, Int me)
{
    Int kind = p.u8(0);
    if (kind == kNewsDate) {
        // A date shows only when something shown follows it before the next date.
        for (Ptr q = NextMessage(p); q < gLogInfo.end; q = NextMessage(q)) {
            // The scan runs to the log's end, so a date record passed here must lie in the log
            // buffer. The call below gets a record that is not a date, so it goes no deeper than
            // one level.
            if (q.u8(0) == kNewsDate) return true;
            if (!IsHidden(q, me)) return false;
        }
        return true;
    }
    // In this range an accident is shown to all; the rest are shown to the wagon they concern.
    if (kind >= 63 && kind <= 69) return kind != kNewsAccident && slotIsNot(p, 1, me);
    if (kind == 20 || kind == 25 || kind == 36 || kind == 43 || kind == kNewsHunt) return slotIsNot(p, 1, me);
    // For these kinds byte 1 is the action. A crossing is private to the wagon whose slot is in
    // the low bits of byte 2; other actions are shown to all.
    if (kind >= 106 && kind <= 109) return p.u8(1) == kActionCrossing && slotIsNot(p, 2, me);
    if (kind >= 70 && kind <= 84) {
        // Kinds 71 and 72 reach everyone, and the others the two wagons named in bytes 1 and 2.
        // Kind 80 is the reverse: the two parties are the ones who do not see it.
        if (kind == 71 || kind == 72) return false;
        Boolean party = p.u8(1) == me || p.u8(2) == me;
        return kind == 80 ? party : !party;
    }
    if (kind == kNewsChatTo) {
        // The sender sees his own message, as does each slot in the list after the text. That list
        // starts with its count at 3 + message.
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

// Writes the fields in the order load and SavedLogIsSound read them; a change here must be made in
// all three. The two zero longs keep places that the readers skip.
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
    // A length outside the buffer is clamped, so end stays within it whatever the image says. The
    // block index is not part of the image; RelayoutLog rebuilds it from the records.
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

// Checks a saved buffer and its image before use by walking the records and comparing what it
// finds with the image's counts. The size test comes first, since byteAt reads the buffer without
// a range check.
Boolean SavedLogIsSound(const Bytes& buffer, const Bytes& image)
{
    if (static_cast<Int>(buffer.size()) < kLogBufferSize || static_cast<Int>(image.size()) < kLogInfoSize) return false;
    ByteReader r(image);
    const Int first = r.s32();
    const Int end = r.s32() - first;
    const Int blocks = r.s16();
    const Int trimBytes = r.s16();
    const Int trimMsgs = r.s16();
    const Int trimLines = r.s16();
    const Int trimTop = r.s16();
    const Int count = r.s16();
    r.skip(4);
    const Int lines = r.s16();
    r.skip(4);
    const Int lastDate = r.s32();
    if (end < 0 || end > kLogBufferSize) return false;
    // These counts describe trims that the display has yet to catch up with; a stored log must
    // have none outstanding.
    if (trimBytes != 0 || trimMsgs != 0 || trimLines != 0 || trimTop != 0) return false;
    const auto byteAt = [&buffer](Int i) -> Int { return buffer[static_cast<std::size_t>(i)]; };
    const auto isDate = [](Int date) { return IsTrailDate(date >> 16, (date >> 8) & 0xFF, date & 0xFF); };
    Int records = 0;
    Int latest = 0;
    Int at = 0;
    while (at < end) {
        const Int length = RecordLength(buffer, at);
        // A length of 0 would keep the walk in place for ever, and a record past the end would
        // read bytes outside the log.
        if (length == 0 || at + length > end) return false;
        if (byteAt(at) == kNewsDate) {
            const Int date = byteAt(at + 2) << 24 | byteAt(at + 3) << 16 | byteAt(at + 4) << 8 | byteAt(at + 5);
            // Date lines must rise strictly, as DrainNews adds one only for a date later than the
            // last.
            if (!isDate(date) || date <= latest) return false;
            latest = date;
        }
        at += length + (length & 1);
        ++records;
    }
    // Rounding the last record up may carry at past end, which fails here. Blocks round up too: 17
    // records need (17 + 7) / 8 = 3.
    if (at != end || count != records || blocks != (records + 7) / 8) return false;
    // A record takes at most four lines; a hidden one none.
    if (lines < 0 || lines > 4 * records) return false;
    // A lastDate of 0 means that no date line was written, so none may be found. Otherwise it may
    // not lie before the latest one.
    return lastDate == 0 ? latest == 0 : isDate(lastDate) && lastDate >= latest;
}

void NewsFilter(const PacketHeader& packet)
{
    // News that arrives while the state's mode is 0 is dropped.
    if (gState->mode == 0) return;
    NewsQueue& q = *gNewsTarget;
    Int n = packet.length - kPacketHeaderLength;
    // The payload is padded to an even size; the loop below writes 0 for the pad and for bytes the
    // packet claims but does not carry.
    n += n & 1;
    if (n < 0) return;
    // An entry takes its 2-byte size and n bytes. With n = 10 it needs 12, and it is refused when
    // 11 or fewer are left; an exact fit is accepted. A refused entry is counted in lost and goes
    // no further.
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

// Moves queued news into the log and, given a view, lays out just the new part. Without a view the
// records are stored and no lines are made for them.
void FlushNews(const View& view)
{
    if (gNewsQueue->isEmpty()) return;
    Int count = gLogInfo.count;
    Ptr end = gLogInfo.end;
    // News that arrives while the main queue drains waits in the small one.
    gNewsTarget = gNewsQueue2;
    DrainNews(gNewsQueue);
    gNewsTarget = gNewsQueue;
    if (!gNewsQueue2->isEmpty()) DrainNews(gNewsQueue2);
    if (!view) return;
    // A trim during the drain shifts the old count and end, so both are corrected. With 100
    // records before, 24 trimmed and 2 added, the count is 78 and 78 - (100 - 24) = 2 are new.
    LayoutNew(view, gLogInfo.count - (count - gLogInfo.trimMsgs), end - gLogInfo.trimBytes);
}

// Appends the queue's entries in order of arrival, putting a date line before the first one of a
// later day. An entry is a 2-byte size, a 4-byte date and the record.
void DrainNews(const NewsQueuePtr& queue)
{
    queue->lost = 0;
    for (Ptr e = queue->start; e < queue->cur;) {
        Int date = e.s32(2);
        // News dated on or before the last date line gets no line of its own and stands under the
        // current one.
        if (date > gLogInfo.lastDate) {
            ByteWriter line;
            // The date line is built as a queue entry so that AppendMessage can take it: 4 date
            // bytes and a 6-byte record make 10.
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

// Copies the record of one queue entry to the log's end and answers the entry after it. The step
// to the next entry uses the stored size n, while the bytes copied are the record's own length
// rounded to even.
Ptr AppendMessage(const Ptr& entry)
{
    LogInfo& log = gLogInfo;
    Int n = entry.u16(0);
    Ptr record = entry + 6;
    Int size = NextMessage(record) - record;
    // One trim may free less than a long record needs when the oldest blocks hold short ones; trimming
    // again keeps the record from running past the buffer.
    while (log.base + kLogBufferSize <= log.end + size && log.blocks >= 2) TrimLog();
    BlockMove(record, log.end, size);
    // Each eighth record opens a block. Only its offset is known here; its display line is filled
    // in by LayoutNew or RelayoutLog.
    if (log.count % 8 == 0 && isBlockIndex(log.blocks)) {
        gBlockOffsets[static_cast<std::size_t>(log.blocks)] = log.end - log.base;
        log.blocks += 1;
    }
    log.end += size;
    log.count += 1;
    return entry + (2 + n);
}

// Frees room by dropping the oldest quarter of the blocks, at least one: of 10 blocks 2 go, which
// is 16 records. Whatever counts from the log's start, be it bytes, records or lines, must then
// move back by the same amounts.
void TrimLog()
{
    LogInfo& log = gLogInfo;
    Int k = std::max<Int>(log.blocks / 4, 1);
    if (!isBlockIndex(k)) return;
    // Block k is the first one kept, so its offset and line are exactly what goes. AppendMessage
    // trims with two blocks or more, so that entry 1 is in use.
    Int dropBytes = gBlockOffsets[static_cast<std::size_t>(k)];
    Int dropLines = gBlockLines[static_cast<std::size_t>(k)];
    Int dropMsgs = 8 * k;

    // Source and target overlap, which the Toolbox's BlockMove handles.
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
    // Cached entries whose first line is now negative belonged to the dropped part. They lie at
    // the front, as the cache is in log order.
    Int gone = 0;
    while (gone < sCacheCount && gLogCache[static_cast<std::size_t>(gone)].firstLine < 0) ++gone;
    std::move(gLogCache.begin() + gone, gLogCache.begin() + sCacheCount, gLogCache.begin());
    sCacheCount -= gone;

    log.end -= dropBytes;
    log.count -= dropMsgs;
    log.lines -= dropLines;
    log.blocks -= k;
    // Added up rather than set, because one flush may trim several times; FlushNews and LayoutNew
    // need the total.
    log.trimBytes += dropBytes;
    log.trimMsgs += dropMsgs;
    log.trimLines += dropLines;

    // The first trim of a flush starts from the visible top, later ones from the value already
    // moved. It may fall below 0 when the lines at the top were themselves dropped.
    log.trimTop = log.trimTop == 0 ? gLogTop - dropLines : log.trimTop - dropLines;
    gLogTop -= dropLines;
    gLogMax -= dropLines;
    if (sLogItem && sLogItem->disabled == 0) {
        SetCtlMax(gLogScroll, gLogMax);
        SetCtlValue(gLogScroll, gLogTop);
    }

    // A waiting date line moves with the log, or is forgotten if its record was dropped.
    if (sPendingDate.block) {
        sPendingLine -= dropMsgs;
        if (sPendingLine < 0) sPendingDate = Ptr();
        else sPendingDate -= dropBytes;
    }
}

// Empties the log and both queues. The cache, the scroll position and the waiting date line are
// left alone; InitLogView clears those when a log item opens.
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

namespace {

constexpr std::uint8_t kBullet = 0xA5;
constexpr std::uint8_t kEllipsis = 0xC9;
constexpr std::uint8_t kRightQuote = 0xD5;

// Appends characters to a length-prefixed string, keeping at most 255.
void appendBytes(Bytes& text, const std::uint8_t* chars, std::size_t count)
{
    if (text.empty()) text.push_back(0);
    // Bytes beyond the length byte's count are cut off first, so that new characters follow
    // directly on the text.
    text.resize(std::min<std::size_t>(text.size(), std::size_t{1} + text[0]));
    for (std::size_t i = 0; i < count && text.size() < 256; ++i) text.push_back(chars[i]);
    text[0] = static_cast<std::uint8_t>(text.size() - 1);
}

void append(Bytes& text, const Bytes& more)
{
    Bytes tail = pstrChars(more);
    appendBytes(text, tail.data(), tail.size());
}

void appendChars(Bytes& text, std::initializer_list<std::uint8_t> chars) { appendBytes(text, chars.begin(), chars.size()); }

Bytes wagonRef(Int slot, Boolean keepCase)
{
    Bytes text;
    WagonRef(text, slot, keepCase);
    return text;
}

Bytes wagonName(Int slot)
{
    Bytes text;
    WagonName(text, slot);
    return text;
}

// The mask keeps the index within 32 names, whatever upper bits the byte carries.
const Bytes& slotName(Int slot) { return gState->names[static_cast<std::size_t>(slot & 31)]; }

Int u32At(const Ptr& p, Int at) { return (p.u16(at) << 16) | p.u16(at + 2); }

Bytes goodsList(Int goods, Int amount)
{
    Bytes list{0};
    AppendAmount(list, goods, amount);
    return list;
}

// Reads the date record DrainNews makes: year at offset 2, month at 4, day at 5. The bullets at
// both ends and the comma with its space are what IsExportedLog recognises a date line by.
Bytes formatDate(const Ptr& m)
{
    Bytes text{0};
    appendChars(text, {kBullet, ' '});
    append(text, IndString(kMonthNames, m.u8(4)));
    appendChars(text, {' '});
    append(text, NumberText(m.u8(5)));
    appendChars(text, {',', ' '});
    append(text, NumberText(m.u16(2)));
    appendChars(text, {' ', kBullet});
    return text;
}

Bytes personRef(Int x)
{
    Bytes person;
    PersonRef(person, x);
    return person;
}

// STR# 1502 entries past the kinds' own: the causes a death of kind 54 may have, and one drowned person.
constexpr Int kDeathEntries = 44;  // after a fever, the chills, a broken arm, a broken leg
constexpr Int kDrownedEntry = 48;

// Kind 54 is a death of a fever, the chills or a broken bone; the log told which when the person fell ill,
// in the last record of those kinds about the same person before this one.
Int deathEntry(const Ptr& m)
{
    // Starts from the plain wording for a death and lets each earlier record about the same person
    // replace it, so the last one counts. A record outside the log, which has nothing before it to
    // search, keeps the plain wording.
    Int entry = kNewsDied - 19;
    if (m.block != gLogInfo.base.block || m < gLogInfo.base || !(m < gLogInfo.end)) return entry;
    for (Ptr p = gLogInfo.base; p < m; p = NextMessage(p)) {
        // The whole byte is compared, so both slot and person must match.
        if (p.u8(1) != m.u8(1)) continue;
        switch (p.u8(0)) {
        case 37: entry = kDeathEntries; break;
        case 42: entry = kDeathEntries + 1; break;
        case 26: entry = kDeathEntries + 2; break;
        case 27: entry = kDeathEntries + 3; break;
        case 36: entry = kNewsDied - 19; break;  // well again: a later illness is told anew
        default: break;
        }
    }
    return entry;
}

// Words the news of one wagon. Most kinds take their own entry of the string list, which is kind -
// 19, so 26 gives 7; the special cases pick an entry by what byte 1 holds.
Bytes formatEvent(const Ptr& m, Int kind)
{
    Int x = m.u8(1);
    // Byte 1 is packed: 67 is 2 * 32 + 3, so slot 3 and arg 2. Depending on the kind, arg is a
    // person, goods, a ration level or a number.
    Int slot = x & 31;
    Int arg = x >> 5;
    Boolean mine = slot == gMySlot;
    Int n = kind - 19;
    Bytes text{0};
    // The list for other wagons lies kOthersOffset further on and uses the same entry numbers,
    // with the wagon's name filled in.
    auto mineOrOthers = [&] {
        if (mine) {
            text = IndString(kWagonNews, n);
        } else {
            text = IndString(kWagonNews + kOthersOffset, n);
            FillParam(text, 6, wagonRef(slot, true));
        }
    };
    auto withPerson = [&] {
        text = IndString(kWagonNews, n);
        Bytes person;
        PersonRef(person, x);
        FillParam(text, 0, person);
    };
    switch (kind) {
    case 20:
    case 25:
        text = IndString(kWagonNews, n);
        break;
    case 21: case 22: case 23: case 24: case 35:
        mineOrOthers();
        break;
    case 26: case 27: case 28: case 29:
    case 36: case 37: case 38: case 39: case 40: case 41: case 42:
    case 52:
    case 55: case 56: case 57: case 58: case 59:
        withPerson();
        break;
    case kNewsPersonDrowned:
        text = IndString(kWagonNews, kDrownedEntry);
        FillParam(text, 0, personRef(x));
        break;
    case kNewsDied:
        text = IndString(kWagonNews, deathEntry(m));
        FillParam(text, 0, personRef(x));
        break;
    case 30: case 31: case 32: case 33: case 34:
        mineOrOthers();
        // arg is at most 7, so 8 | arg equals arg + 8, the entry AppendAmount uses for a single
        // item.
        FillParam(text, 2, IndString(kGoodsWords, 8 | arg));
        break;
    case 43: {
        text = IndString(kWagonNews, 24);
        Bytes rations = IndString(kRationNames, arg + 1);
        LowerString(rations);
        FillParam(text, 5, rations);
        break;
    }
    case 44:
        // Here the lists change places: the player's own wording is in the list that elsewhere
        // serves the others.
        if (mine) {
            text = IndString(kWagonNews + kOthersOffset, 25);
        } else {
            text = IndString(kWagonNews, 25);
            FillParam(text, 6, wagonRef(slot, false));
        }
        break;
    case 45:
        text = IndString(kWagonNews, gState->wagons == 1 ? 27 : 26);
        // For this kind the whole byte is the landmark's number, counted from 0, while string
        // entries count from 1.
        FillParam(text, 5, IndString(kLandmarkNames, x + 1));
        break;
    case 47:
        // With upper bits set, the low five bits are a number to show and not a slot; with none
        // set they are the wagon's slot.
        if (arg != 0) {
            text = IndString(kWagonNews, 28);
            FillParam(text, 5, NumberText(slot));
        } else {
            text = IndString(kWagonNews + kOthersOffset, 28);
            FillParam(text, 6, wagonRef(slot, false));
        }
        break;
    case 48:
        if (gState->slots == 1) {
            // A train with a single slot has its own wording. Otherwise 255 means that no wagon is
            // named, and the wording without a name is taken.
            text = IndString(kLogWords, 11);
        } else if (x < 255) {
            text = IndString(kWagonNews, 29);
            FillParam(text, 6, slotName(slot));
        } else {
            text = IndString(kWagonNews + kOthersOffset, 29);
        }
        FillParam(text, 5, NumberText(gState->slots));
        break;
    case 49:
        text = IndString(kWagonNews, 30);
        FillParam(text, 6, wagonRef(slot, false));
        break;
    case 50:
        if (x < 255) {
            text = IndString(kWagonNews, 31);
            FillParam(text, 6, slotName(slot));
        } else {
            text = IndString(kWagonNews + kOthersOffset, 31);
        }
        FillParam(text, 5, NumberText(gState->wagons));
        break;
    case 51:
        text = IndString(kWagonNews, 32);
        FillParam(text, 6, slotName(slot));
        break;
    case 53: {
        text = IndString(kWagonNews, 34);
        FillParam(text, 7, NumberText(arg));
        // The singular takes a space and the plural an s with a space, so the list's text needs no
        // space of its own after the word.
        FillParam(text, 5, arg < 2 ? pstr(" ") : pstr("s "));
        Bytes whose = pstr("your");
        if (!mine) {
            whose = slotName(slot);
            appendChars(whose, {kRightQuote, 's'});
        }
        FillParam(text, 6, whose);
        break;
    }
    case 60:
        text = IndString(kWagonNews + kOthersOffset, 41);
        break;
    case 61:
    case 62:
        text = IndString(kWagonNews, kind - 19);
        break;
    default:
        break;
    }
    return text;
}

// Words a supply record, whose byte layout is the one sendStartingSupplies writes. Only amounts
// above 0 are listed, so a loss or an unchanged supply adds nothing.
Bytes formatSupplies(const Ptr& m, Int kind)
{
    Int slot = m.u8(1) & 31;
    Bytes list{0};
    // Oxen are told in pairs, rounded up: 5 oxen give (5 + 1) / 2 = 3.
    if (m.s8(2) > 0) AppendAmount(list, kSupplyOxen, (m.s8(2) + 1) / 2);
    if (m.s8(3) > 0) AppendAmount(list, kSupplyClothing, m.s8(3));
    if (m.s16(4) > 0) AppendAmount(list, kSupplyBullets, m.s16(4));
    if (m.s8(6) > 0) AppendAmount(list, kSupplyWheels, m.s8(6));
    if (m.s8(7) > 0) AppendAmount(list, kSupplyAxles, m.s8(7));
    if (m.s8(8) > 0) AppendAmount(list, kSupplyTongues, m.s8(8));
    if (m.s16(10) > 0) AppendAmount(list, kSupplyFood, m.s16(10));
    if (m.s32(12) > 0) AppendAmount(list, kItemMoney, m.s32(12));
    JoinLastWithAnd(list);
    Boolean empty = list[0] == 0;
    Bytes text;
    // An empty list for kinds 63 and 66 has nothing to fill the player's own wording with, so the
    // wording without a list is used, even for the own wagon.
    if (slot == gMySlot && (!empty || (kind != 63 && kind != 66))) {
        text = IndString(kSupplyNews, kind - 62);
        FillParam(text, 2, list);
    } else {
        text = IndString(kSupplyNews + kOthersOffset, kind - 62);
        FillParam(text, 6, wagonRef(slot, true));
    }
    return text;
}

// Words a trade between the wagons in bytes 1 and 2. Kind 72 is also shown to those who had no
// part in it, and they are told just who traded with whom.
Bytes formatTrade(const Ptr& m, Int kind)
{
    Int a = m.u8(1);
    Int b = m.u8(2);
    Int goods = m.u8(3);
    Int me = gMySlot;
    Bytes text;
    if (me != a && me != b && kind == 72) {
        text = IndString(kTradeNews, 11);
        FillParam(text, 0, wagonName(a));
        FillParam(text, 3, wagonName(b));
        return text;
    }
    if (me != b) {
        text = IndString(kTradeNews + kOthersOffset, kind - 69);
        if (kind >= 71) FillParam(text, 6, wagonRef(b, false));
    } else {
        text = IndString(kTradeNews, kind - 69);
        if (kind >= 72) FillParam(text, 6, wagonRef(a, false));
    }
    // Byte 3 holds two goods: 0x52 means goods 2 with the amount at offset 4, and goods 5 with the
    // amount at 8. The second pair is used from kind 72 on.
    FillParam(text, 2, goodsList(goods & 15, u32At(m, 4)));
    if (kind >= 72) FillParam(text, 4, goodsList(goods >> 4, u32At(m, 8)));
    return text;
}

Bytes formatRequest(const Ptr& m, Int kind)
{
    Int slot = m.u8(1);
    Int v = m.u8(2);
    Bytes text = IndString(kRequestNews, kind - 84);
    FillParam(text, 6, wagonRef(slot, true));
    switch (kind) {
    case 88:
        // The values 0 and 1 have wordings of their own, entries 5 and 4; a larger number is
        // filled into the general text.
        if (v == 1 || v == 0) {
            text = IndString(kRequestNews + kOthersOffset, v == 1 ? 4 : 5);
            FillParam(text, 6, wagonRef(slot, true));
        } else {
            FillParam(text, 5, NumberText(v));
        }
        break;
    case 89: {
        Bytes pace = IndString(kPaceNames, v + 1);
        LowerString(pace);
        FillParam(text, 5, pace);
        break;
    }
    case 92:
        FillParam(text, 5, IndString(kLogWords, 3));
        FillParam(text, 6, wagonName(v));
        break;
    case 93:
        FillParam(text, 5, IndString(kLogWords, v != 0 ? 10 : 9));
        break;
    default:
        break;
    }
    return text;
}

Bytes formatAction(Int a, Int b)
{
    Bytes piece{0};
    switch (a) {
    case 1: piece = IndString(kDecisionNews, 7); break;
    case 2: piece = IndString(kDecisionNews, 8); break;
    case 3: piece = IndString(kDecisionNews, 15); break;
    case 4:
        // The value 1 has its own entry, which takes no number.
        piece = IndString(kDecisionNews, b == 1 ? 16 : 17);
        if (b != 1) FillParam(piece, 5, NumberText(b));
        break;
    case 5: {
        piece = IndString(kDecisionNews, 18);
        Bytes pace = IndString(kPaceNames, b + 1);
        LowerString(pace);
        FillParam(piece, 5, pace);
        break;
    }
    case 6: piece = IndString(kDecisionNews, 20); break;
    case 7:
        piece = IndString(kDecisionNews, 21);
        FillParam(piece, 6, slotName(b));
        break;
    case 8:
        piece = IndString(kDecisionNews, 22);
        FillParam(piece, 5, IndString(kLogWords, b == 255 ? 9 : 10));
        break;
    case 9:
        piece = IndString(kDecisionNews, 23);
        FillParam(piece, 6, wagonRef(b, false));
        break;
    case 10: piece = IndString(kDecisionNews, 19); break;
    case 17: piece = IndString(kDecisionNews, 26); break;
    case 66:
        // The last choice's two ways lead to no landmark of their own: each is told by its own words.
        if (b <= 16) {
            piece = IndString(kDecisionNews, 9);
            append(piece, IndString(kLandmarkNames, b + 1));
        } else {
            // The values above 16 map onto entries of this list: 17 gives 27 and 18 gives 28.
            piece = IndString(kDecisionNews, b + 10);
        }
        break;
    default: break;
    }
    return piece;
}

Bytes formatDecision(const Ptr& m, Int kind)
{
    Int a = m.u8(1);
    Int b = m.u8(2);
    Bytes text = IndString(kDecisionNews, kind - 104);
    switch (kind) {
    case 105:
        // "1 pound of food", "48 pounds of food".
        FillParam(text, 5, JoinStrings(JoinStrings(NumberText(b), pstr(" ")), IndString(kGoodsWords, b == 1 ? 14 : 7)));
        break;
    case 110:
        FillParam(text, 0, IndString(kLogWords, gState->wagons == 1 ? 2 : 12));
        FillParam(text, 6, wagonRef(a, false));
        // b picks the reason, told from one list to the blocked wagon and from another to the
        // rest.
        append(text, IndString((a & 31) == gMySlot ? kWhyYouCannotGoOn : kOthersBlocked, b));
        break;
    case 111:
        if (a == 1) {
            text = IndString(kDecisionNews, 25);
        } else {
            text = IndString(kDecisionNews, 24);
            FillParam(text, 7, NumberText(a));
            FillParam(text, 5, NumberText(a + b));
        }
        break;
    default:  // 106 to 109
        if (a == kActionCrossing) {
            text = IndString(kDecisionNews, 10);
            // Byte 2 of a crossing holds the slot in its low bits and the way across in the upper
            // three: 0x43 is slot 3 and way 2, so entry 13.
            FillParam(text, 5, IndString(kDecisionNews, 11 + (b >> 5)));
        } else {
            append(text, formatAction(a, b));
        }
        break;
    }
    return text;
}

// Words a chat line. The number of receivers follows the text at 3 + its length, and the first
// receiver's slot comes right after; with one receiver the sender sees the name, with more the
// number.
Bytes formatChat(const Ptr& m, Int kind)
{
    Int slot = m.u8(1) & 31;
    Boolean mine = slot == gMySlot;
    Int list = mine ? kChatNews : kChatNews + kOthersOffset;
    Bytes message = m.block ? m.block->pstr(m.offset + 2) : Bytes{0};
    if (message.empty()) message = Bytes{0};
    Bytes text;
    if (kind == kNewsChat) {
        text = IndString(list, 2);
        if (!mine) FillParam(text, 6, wagonRef(slot, false));
    } else {
        Int n = m.u8(3 + m.u8(2));
        if (n == 1) {
            text = IndString(list, 3);
            if (mine) FillParam(text, 5, wagonName(m.u8(4 + m.u8(2))));
            else FillParam(text, 6, wagonRef(slot, false));
        } else {
            text = IndString(list, 1);
            FillParam(text, 5, NumberText(n));
            if (!mine) FillParam(text, 6, wagonRef(slot, false));
        }
    }
    // The message is filled in last, so the names and numbers above go into the list's own wording
    // before any typed text stands in the line.
    FillParam(text, 1, message);
    return text;
}

Boolean isBold(const Ptr& m, Int kind)
{
    // In most kinds listed here bold marks news of the player's own wagon. Kinds 71 and 88 are
    // bold for all, and chat is bold when it comes from someone else.
    Boolean mine = (m.u8(1) & 31) == gMySlot;
    switch (kind) {
    case 23: case 24: case 26: case 27: case 29: case 34: case 35:
    case 37: case 38: case 39: case 40: case 41: case 42:
    case kNewsPersonDrowned:
    case 53: case 54: case 55: case 56: case 57: case 58: case 59:
    case 64: case 65: case 66:
        return mine;
    case 71:
    case 88:
        return true;
    case kNewsChatTo:
    case kNewsChat:
        return !mine;
    default:
        return false;
    }
}

} // namespace

// Field by field, keeping the text's storage: every record laid out starts from a cleared line.
void ClearLogLine(LogLine& line)
{
    line.index = -1;
    line.firstLine = -1;
    line.msg = Ptr();
    line.text.assign(1, 0);
    line.nLines = 0;
    line.lineStart.fill(0);
    line.face = 0;
}

// Turns one record into a finished line: the text by kind, its period, its style and, with a view,
// its wrapping. firstLine moves on by the lines made; without a view it stays, as no lines are
// counted. Whether the record is hidden is for the caller to ask.
void FormatMessage(const View& view, const Ptr& record, Int index, Int& firstLine, LogLine& line)
{
    ClearLogLine(line);
    Int kind = record.u8(0);
    Bytes text;
    if (kind == kNewsDate) text = formatDate(record);
    else if (kind <= 19) text = IndString(kTrainNews, kind + 1);
    else if (kind <= 62) text = formatEvent(record, kind);
    else if (kind <= 69) text = formatSupplies(record, kind);
    else if (kind <= 84) text = formatTrade(record, kind);
    else if (kind <= 95) text = formatRequest(record, kind);
    else if (kind >= 105 && kind <= 111) text = formatDecision(record, kind);
    else if (kind == kNewsChatTo || kind == kNewsChat) text = formatChat(record, kind);
    if (text.empty()) text = Bytes{0};

    line.face = isBold(record, kind) ? 1 : 0;
    // The number of characters the length byte gives and the text holds; every record shown comes here.
    const std::size_t last = std::min<std::size_t>(text.size() - 1, text[0]);
    // An empty text stays empty and gets no period; wrapping then gives it 0 lines, and layOut
    // keeps it out of the cache.
    if (last == 0) text = Bytes{0};
    // "A" to "y": a text ending in a letter (or one of the few signs between the cases) gets its period; so
    // does one ending in a figure, as an amount of money does.
    if (last > 0 && ((text[last] >= 65 && text[last] <= 121) || (text[last] >= '0' && text[last] <= '9')))
        appendChars(text, {'.'});
    line.text = std::move(text);
    line.index = index;
    line.firstLine = firstLine;
    line.msg = record;
    if (view) {
        WrapLogLine(view, line);
        firstLine += line.nLines;
    }
}

// Breaks the text into at most four lines. Line k runs from lineStart[k] up to but not including
// lineStart[k + 1], counted from 1 as the length byte is at 0. The text itself is shortened when
// it does not fit.
void WrapLogLine(const View& view, LogLine& line)
{
    line.nLines = 0;
    Bytes& text = line.text;
    Int length = text.empty() ? 0 : std::min<Int>(text[0], static_cast<Int>(text.size()) - 1);
    if (length == 0 || !view) return;

    TextStyleRec saved;
    SetTextStyle(view, saved);
    TextFace(line.face);
    // Kept between calls: every record laid out is measured here.
    thread_local std::vector<Int> widths;
    MeasureText(length, text, 1, widths);
    SetTextStyle(nullptr, saved);
    // Gives widths an entry for each character even if measuring returned fewer, so that through
    // stays in range for 1 to length.
    widths.resize(static_cast<std::size_t>(length) + 1, widths.empty() ? 0 : widths.back());
    auto through = [&](Int i) { return widths[static_cast<std::size_t>(i)]; };
    auto at = [&](Int i) { return text[static_cast<std::size_t>(i)]; };

    // Three pixels of margin on each side; DrawLogLines starts its text 3 in from the left.
    const Int w = view->r.right - view->r.left - 6;
    Int start = 1;
    Int limit = w;
    line.lineStart[0] = 1;
    for (Int k = 0; k < 4; ++k) {
        Int i = start;
        while (i <= length && through(i) < limit && at(i) != 13) ++i;
        Int next;
        if (i > length) {
            next = length + 1;
        } else if (k == 3) {
            // The fourth line cannot hold the rest: end it with an ellipsis in place of its last three.
            Int kept = std::max(i - 1 - 3, start - 1);
            text.resize(static_cast<std::size_t>(kept) + 1);
            text.push_back(kEllipsis);
            text[0] = static_cast<std::uint8_t>(kept + 1);
            length = kept + 1;
            next = length + 1;
        } else if (at(i) == 13) {
            // The return itself belongs to the line it ends, and the next one starts after it.
            next = i + 1;
        } else {
            Int space = i - 1;
            while (space >= start && at(space) != ' ') --space;
            // A word wider than the line breaks inside the word, always moving on by one character at least.
            next = space >= start ? space + 1 : std::max(i, start + 1);
        }
        line.lineStart[static_cast<std::size_t>(k) + 1] = next;
        line.nLines = k + 1;
        if (next > length) break;
        start = next;
        // Widths count from the start of the text, so the limit moves along with the line. Later
        // lines are narrower by 15, which leaves room for their indent of 12.
        limit = through(start) + w - 15;
    }
}

// The player's own wagon gets a fixed word, lowered at its first letter unless keepCase asks for
// it as it stands, as at the start of a sentence. Other wagons get their name, whatever keepCase
// says.
void WagonRef(Bytes& text, Int slot, Boolean keepCase)
{
    if (slot != gMySlot) {
        WagonName(text, slot);
        return;
    }
    text = IndString(kLogWords, 2);
    if (!keepCase) LowerFirst(text);
}

// Names the person packed in x. In the player's own wagon 0 is the slot's name and 1 upward the
// family: for slot 3, x = 35 is person 1, family[0]. A number beyond the family gives an empty
// text. People of other wagons are told by their slot's name.
void PersonRef(Bytes& text, Int x)
{
    Int slot = x & 31;
    if (slot != gMySlot) {
        text = IndString(kLogWords, 1);
        FillParam(text, 0, slotName(slot));
        return;
    }
    Int person = x >> 5;
    if (person == 0) {
        text = slotName(slot);
    } else if (person <= kFamilySize) {
        text = SlotWagon(*gState, gMySlot).family[static_cast<std::size_t>(person - 1)];
    } else {
        text = Bytes{0};
    }
}

void AppendAmount(Bytes& list, Int goods, Int amount)
{
    if (amount == 0) return;
    // The separator goes in only before a second item, so a list begins without one.
    if (!list.empty() && list[0] != 0) append(list, IndString(kLogWords, 8));
    if (goods == kItemMoney) {
        append(list, DollarsText(amount));
    } else if (goods == kItemNothing) {
        append(list, IndString(kGoodsWords, 15));
    } else if (amount == 1) {
        append(list, IndString(kLogWords, 6));
        // One word list holds both forms: singular at goods + 8, plural at goods + 1. Goods 6 give
        // 14 and 7, the pair formatDecision uses for pounds of food.
        append(list, IndString(kGoodsWords, goods + 8));
    } else {
        Bytes digits;
        NumToCommas(amount, digits);
        append(list, digits);
        append(list, IndString(kLogWords, 7));
        append(list, IndString(kGoodsWords, goods + 1));
    }
}

// Answers the position of the last comma that a space follows, counted from 1, or 0 for none: "ox,
// food" gives 3. A comma inside a number, as in 1,000, has no space after it and is passed over.
Int LastComma(const Bytes& text)
{
    Bytes chars = pstrChars(text);
    for (std::size_t i = chars.size(); i >= 2; --i)
        if (chars[i - 2] == ',' && chars[i - 1] == ' ') return static_cast<Int>(i - 1);
    return 0;
}

void JoinLastWithAnd(Bytes& list)
{
    // LastComma counts from 1 and StrReplace gets an offset from 0, so comma - 1 is the comma
    // itself and comma the place right after it.
    const Int comma = LastComma(list);
    if (comma == 0) return;
    const Bytes chars = pstrChars(list);
    Int commas = 0;
    for (std::size_t i = 1; i < chars.size(); ++i)
        if (chars[i - 1] == ',' && chars[i] == ' ') commas += 1;
    // Two goods take " and" in place of their comma; three or more keep the last comma before it.
    if (commas == 1)
        StrReplace(list, comma - 1, 1, IndString(kLogWords, 5));
    else
        StrReplace(list, comma, 0, IndString(kLogWords, 5));
}

void LowerFirst(Bytes& text)
{
    if (text.size() > 1 && text[0] > 0 && text[1] >= 'A' && text[1] <= 'Z') text[1] = static_cast<std::uint8_t>(text[1] + 32);
}

void LowerString(Bytes& text)
{
    // Starts at 1 to leave the length byte alone, which could otherwise be taken for a capital.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<std::uint8_t>(text[i] + 32);
}

Int LogCacheCount() { return sCacheCount; }
void SetLogCacheCount(Int count) { sCacheCount = std::clamp<Int>(count, 0, kLogCacheSize); }

// MARK: - Log view

View gLogView;

namespace {

constexpr Int kLogPanelRect = 6;
// A click on the panel arrives with the control part in the upper half and the item number in the
// lower.
constexpr Int kLogThumbHit = (inThumb << 16) | kLogScrollItem;
constexpr Int kLogLayoutKept = 19;
constexpr Int kContinuationIndent = 12;

ControlHandle controlOfItem(const View& item)
{
    if (!item) return nullptr;
    // The pointer form of any_cast gives null for data of another type instead of throwing.
    if (const ControlHandle* c = std::any_cast<ControlHandle>(&item->data)) return *c;
    return nullptr;
}

Boolean isEnabled(const View& view) { return view && view->disabled == 0; }

// The 6-inset window of the view that scrolling moves.
Rect scrollArea(const View& view)
{
    Rect r = view->r;
    r.top += 3;
    r.bottom -= 3;
    return r;
}

void scrollPixels(const View& view, Int lines)
{
    // Lines below 0 move the picture up, lines above 0 move it down. The update region is not
    // used; the caller draws the uncovered lines itself.
    RgnHandle update = NewRgn();
    ScrollRect(scrollArea(view), 0, lines * sLineHeight, update);
}

void setScrollMax(Int max)
{
    if (gLogScroll && gLogScroll->contrlMax != max) SetCtlMax(gLogScroll, max);
}

void setScrollValue(Int value)
{
    if (gLogScroll && gLogScroll->contrlValue != value) SetCtlValue(gLogScroll, value);
}

// Lays one record out, adding the lines it produced to out: with the pending rule a hidden date waits for
// the first visible record after it.
void layOut(const View& view, const Ptr& record, Int index, Int& line, std::vector<LogLine>* out,
            Boolean pendingRule)
{
    // Formatting moves line on by reference, so records laid out one after another get consecutive
    // lines. A record without lines is not kept.
    auto emit = [&](const Ptr& p, Int i) {
        LogLine laid;
        FormatMessage(view, p, i, line, laid);
        if (out && laid.nLines > 0) out->push_back(std::move(laid));
    };
    const Boolean date = record.u8(0) == kNewsDate;
    // A new date replaces one still waiting: nothing visible came between them, so the earlier day
    // has nothing to show.
    if (pendingRule && date) sPendingDate = Ptr();
    if (IsHidden(record)) {
        if (pendingRule && date) {
            sPendingDate = record;
            sPendingLine = index;
        }
        return;
    }
    if (pendingRule && !date && sPendingDate.block) {
        // The waiting date takes its lines here, directly before the first visible record that
        // follows it. The comparison keeps a date that does not precede this record out of the
        // log.
        if (sPendingLine < index) emit(sPendingDate, sPendingLine);
        sPendingDate = Ptr();
    }
    emit(record, index);
}

// Keeps at most 18 entries, giving up first those wholly above line top, then the last ones.
void storeCache(std::vector<LogLine> lines, Int top)
{
    std::size_t drop = 0;
    while (lines.size() - drop > static_cast<std::size_t>(kLogCacheSize) &&
           lines[drop].firstLine + lines[drop].nLines <= top)
        ++drop;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
    if (lines.size() > static_cast<std::size_t>(kLogCacheSize)) lines.resize(kLogCacheSize);
    sCacheCount = static_cast<Int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) gLogCache[i] = std::move(lines[i]);
    // Clears the unused rest, so no old text or pointer into the log stays behind.
    for (std::size_t i = lines.size(); i < gLogCache.size(); ++i) ClearLogLine(gLogCache[i]);
}

std::vector<LogLine> cacheLines()
{
    return std::vector<LogLine>(gLogCache.begin(), gLogCache.begin() + sCacheCount);
}

// Brings the cache to cover the window of lines from top.
void coverWindow(const View& view, Int top)
{
    // Reuses what is cached where it can. If the cache already spans the window nothing is done;
    // if it overlaps the window or ends within 10 lines above it, just the missing side is laid
    // out; otherwise the cache is built anew.
    const Int bottom = top + sVisibleLines;
    if (sCacheCount > 0) {
        const LogLine& last = gLogCache[static_cast<std::size_t>(sCacheCount - 1)];
        const Int first = gLogCache[0].firstLine;
        const Int after = last.firstLine + last.nLines;
        if (first < bottom && top - 10 < after) {
            if (first <= top && after - sVisibleLines >= top) return;
            std::vector<LogLine> lines = cacheLines();
            if (first <= top) {
                std::vector<LogLine> more = FillCacheAfter(view, bottom, gLogInfo.lines);
                lines.insert(lines.end(), more.begin(), more.end());
                // The oldest go first: they lie above the window.
                if (lines.size() > static_cast<std::size_t>(kLogCacheSize))
                    lines.erase(lines.begin(), lines.end() - kLogCacheSize);
            } else {
                // Lays out up to the first cached line, so the new entries join the old ones
                // without an overlap.
                std::vector<LogLine> more = FillCache(view, top, first);
                lines.insert(lines.begin(), more.begin(), more.end());
            }
            storeCache(std::move(lines), top);
            return;
        }
    }
    storeCache(FillCache(view, top, bottom), top);
}

} // namespace

Int LogLineHeight() { return sLineHeight; }
Int LogVisibleLines() { return sVisibleLines; }

// Starts the log view afresh: clears the cache and scroll position, measures the font in the
// view's own style and finds the scroll bar in the parent panel. It also empties both news queues,
// so news still waiting there is not shown. The records in the log stay.
void InitLogView(const View& view)
{
    sCacheCount = 0;
    for (LogLine& line : gLogCache) ClearLogLine(line);
    sPendingDate = Ptr();
    GrafPtr port;
    FocusPort(view, port);
    TextStyleRec saved;
    SetTextStyle(view, saved);
    GetFontInfo(sLogFont);
    SetTextStyle(nullptr, saved);
    FocusPort(nullptr, port);
    sLineHeight = sLogFont.ascent + sLogFont.descent + sLogFont.leading;
    // Only whole lines between the margins of 3 at top and bottom, or the newest would fall below the box.
    sVisibleLines = view && sLineHeight > 0 ? std::clamp<Int>((view->r.height() - 6) / sLineHeight, 1, kLogMostLines)
                                            : kLogMostLines;
    sLogItem = view;
    const View panel = view ? view->parent.lock() : nullptr;
    gLogScroll = panel ? controlOfItem(GetItem(panel, kLogScrollItem)) : nullptr;
    gLogTop = gLogMax = 0;
    gNewsQueue->cur = gNewsQueue->start;
    gNewsQueue2->cur = gNewsQueue2->start;
}

// Rebuilds all that follows from the records, namely the block index, the counts and the line
// numbers. LogItem uses it when it opens on a log that already has records, such as a loaded one.
void RelayoutLog()
{
    if (!gLogView) return;
    InitLogView(gLogView);
    LogInfo& log = gLogInfo;
    const Int size = log.end - log.base;
    // The pointers are taken anew from the current buffer; only the length of the log carries
    // over.
    log.base = Ptr(gLogBuffer, 0);
    log.end = log.base + size;
    log.blocks = log.count = log.lines = 0;
    Int line = 0;
    Int i = 0;
    for (Ptr p = log.base; p < log.end; p = NextMessage(p), ++i) {
        if (i % 8 == 0 && isBlockIndex(log.blocks)) {
            gBlockOffsets[static_cast<std::size_t>(log.blocks)] = p - log.base;
            gBlockLines[static_cast<std::size_t>(log.blocks)] = line;
            log.blocks += 1;
        }
        layOut(gLogView, p, i, line, nullptr, true);
        log.count = i + 1;
        log.lines = line;
    }
    GrafPtr port;
    FocusPort(gLogView, port);
    gLogMax = std::max<Int>(log.lines - sVisibleLines, 0);
    if (isEnabled(sLogItem)) setScrollMax(gLogMax);
    // From -1 differs from any possible top, so ScrollLog erases the box and draws the whole
    // window.
    if (sLogItem) ScrollLog(sLogItem, -1, gLogMax);
    FocusPort(nullptr, port);
}

// Lays out the newCount records starting at from, extends the block index and the line count, and
// then decides whether the view follows. It relies on the trim totals and clears them at the end,
// so it must run once after each drain with a view.
void LayoutNew(const View& view, Int newCount, const Ptr& from)
{
    LogInfo& log = gLogInfo;
    std::vector<LogLine> made;
    Int produced = 0;
    Int line = log.lines;
    Int i = log.count - newCount;
    for (Ptr p = from; p < log.end; p = NextMessage(p), ++i) {
        // Completes the block entries that AppendMessage opened with an offset alone.
        if (i % 8 == 0 && isBlockIndex(i / 8)) gBlockLines[static_cast<std::size_t>(i / 8)] = line;
        std::vector<LogLine> out;
        layOut(view, p, i, line, &out, true);
        produced += static_cast<Int>(out.size());
        made.insert(made.end(), out.begin(), out.end());
        // Only the tail can be visible at the end of the log, so older entries are given up while
        // a long batch is laid out.
        if (made.size() > static_cast<std::size_t>(kLogLayoutKept))
            made.erase(made.begin(), made.end() - kLogLayoutKept);
        log.lines = line;
    }
    const Int oldMax = gLogMax;
    gLogMax = std::max<Int>(log.lines - sVisibleLines, 0);
    if (isEnabled(view)) setScrollMax(gLogMax);
    // The view stood at the end before, so it follows the new lines. TrimLog moves both values by
    // the same amount, which keeps this comparison true after a trim.
    if (produced > 0 && oldMax == gLogTop) {
        std::vector<LogLine> lines = cacheLines();
        const std::size_t n = std::min<std::size_t>(made.size(), kLogCacheSize);
        lines.insert(lines.end(), made.end() - static_cast<std::ptrdiff_t>(n), made.end());
        if (lines.size() > static_cast<std::size_t>(kLogCacheSize))
            lines.erase(lines.begin(), lines.end() - kLogCacheSize);
        storeCache(std::move(lines), gLogMax);
        ScrollToEnd(view);
    } else if (log.trimLines != 0 && log.trimTop < log.trimLines) {
        ScrollLog(view, log.trimTop, gLogMax);
    } else if (produced > 0 && TickCount() - sLastScroll > kLogFollowDelay) {
        ScrollLog(view, gLogTop, gLogMax);
    }
    // The trims are now accounted for; left standing, they would be subtracted again at the next
    // flush.
    log.trimBytes = log.trimMsgs = log.trimLines = log.trimTop = 0;
}

// Shows the last window, taking it from the cache as it is. LayoutNew stores the new lines there
// first, since nothing is laid out here.
void ScrollToEnd(const View& view)
{
    const Int old = gLogTop;
    gLogTop = gLogMax;
    const Int now = gLogTop;
    if (!isEnabled(view)) return;
    GrafPtr port;
    FocusPort(view, port);
    setScrollValue(now);
    if (old - now != 0) {
        scrollPixels(view, old - now);
        // After the shift only the uncovered lines are drawn. With 10 visible, going from 5 to 7
        // moves the picture up two lines and draws 15 and 16. From top 0, or after a jump of more
        // than a window, the whole window is drawn.
        DrawLogLines(view, old == 0 ? now : std::max(old + sVisibleLines, now), now + sVisibleLines);
    } else {
        DrawLogLines(view, now, now + sVisibleLines);
    }
    FocusPort(nullptr, port);
}

// Moves the view's top from one line to another. The cache is brought up to date before gLogTop
// changes and also for a disabled view, so a later update can draw from it.
void ScrollLog(const View& view, Int from, Int to)
{
    sLastScroll = TickCount();
    if (from == to) return;
    coverWindow(view, to);
    gLogTop = to;
    if (!isEnabled(view)) return;
    GrafPtr port;
    FocusPort(view, port);
    setScrollValue(to);
    if (from < 0) {
        EraseRect(view->r);
        DrawLogLines(view, to, to + sVisibleLines);
    } else {
        // Going from 20 to 17 shifts the picture down three lines and draws 17 to 19. A jump
        // longer than the window draws no more than the window.
        scrollPixels(view, from - to);
        if (from >= to) DrawLogLines(view, to, std::min(to + sVisibleLines, from));
        else DrawLogLines(view, std::max(to, from + sVisibleLines), to + sVisibleLines);
    }
    FocusPort(nullptr, port);
}

// Lays out the records that cover fromLine up to toLine. It starts at the last block that begins
// at or before fromLine, so up to seven records above the range may come along; storeCache gives
// those up first if there are too many.
std::vector<LogLine> FillCache(const View& view, Int fromLine, Int toLine)
{
    std::vector<LogLine> out;
    const LogInfo& log = gLogInfo;
    const Int limit = std::min(log.lines, toLine);
    Int block = -1;
    for (Int k = 0; k < log.blocks && isBlockIndex(k); ++k) {
        if (gBlockLines[static_cast<std::size_t>(k)] <= fromLine) block = k;
    }
    if (block < 0) return out;
    Ptr p = log.base + gBlockOffsets[static_cast<std::size_t>(block)];
    Int line = gBlockLines[static_cast<std::size_t>(block)];
    for (Int i = 8 * block; line < limit && p < log.end; p = NextMessage(p), ++i) {
        // Without the pending rule, as this may walk an older part of the log and must not disturb
        // a date waiting at its end.
        layOut(view, p, i, line, &out, false);
    }
    return out;
}

// Goes on from the record after the last cached one, whose number and line give the starting
// values. An empty cache gives nothing, so the caller must have entries to extend.
std::vector<LogLine> FillCacheAfter(const View& view, Int toLine, Int lastLine)
{
    std::vector<LogLine> out;
    if (sCacheCount == 0) return out;
    const LogLine& last = gLogCache[static_cast<std::size_t>(sCacheCount - 1)];
    Int line = last.firstLine + last.nLines;
    const Int limit = std::min(toLine, lastLine);
    if (!last.msg.block || line >= limit) return out;
    Int i = last.index + 1;
    for (Ptr p = NextMessage(last.msg); line < limit && p < gLogInfo.end; p = NextMessage(p), ++i) {
        layOut(view, p, i, line, &out, true);
    }
    return out;
}

// Draws the cached lines from fromLine up to but not including toLine. It lays nothing out, so
// lines missing from the cache are not drawn.
void DrawLogLines(const View& view, Int fromLine, Int toLine)
{
    if (!isEnabled(view)) return;
    GrafPtr port;
    FocusPort(view, port);
    TextStyleRec saved;
    SetTextStyle(view, saved);
    // Nothing lands in the margins or below the item, where no scroll moves or erases it.
    const RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    const RgnHandle area = NewRgn();
    RectRgn(area, scrollArea(view));
    SectRgn(area, savedClip, area);
    SetClip(area);
    // The baseline belongs to line gLogTop. Lines above the top are skipped without moving it,
    // while those between the top and fromLine move it without being drawn.
    Int baseline = view->r.top + 3 + sLogFont.ascent + sLogFont.leading;
    const Int left = view->r.left + 3;
    for (Int c = 0; c < sCacheCount; ++c) {
        const LogLine& entry = gLogCache[static_cast<std::size_t>(c)];
        for (Int k = 0; k < entry.nLines && k < 4; ++k) {
            const Int n = entry.firstLine + k;
            if (n < gLogTop) continue;
            // Leaves both loops at once and still reaches the code that puts clip, style and port
            // back.
            if (n >= toLine) goto done;
            if (n >= fromLine) {
                const auto at = [&](Int j) { return entry.lineStart[static_cast<std::size_t>(j)]; };
                MoveTo(left + (k > 0 ? kContinuationIndent : 0), baseline);
                TextFace(entry.face);
                DrawText(entry.text, at(k), at(k + 1) - at(k));
            }
            baseline += sLineHeight;
        }
    }
done:
    SetClip(savedClip);
    SetTextStyle(nullptr, saved);
    FocusPort(nullptr, port);
}

namespace {

void sendResumed()
{
    ByteWriter w;
    // The date comes from gTrain, the state just loaded, and so newsHeader, which takes gState's
    // unless told otherwise, is not used.
    w.u16(gTrain->year);
    w.u8(gTrain->month);
    w.u8(gTrain->day);
    w.u8(gGameType == kSavedTrainType ? kNewsResumedTrain : kNewsResumed);
    w.u8(gTrain->captain);
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 0);
}

void sendStartingSupplies()
{
    const Int index = gState->order[static_cast<std::size_t>(gMySlot & 31)] & 31;
    const std::shared_ptr<Wagon>& wagon = gState->wagon[static_cast<std::size_t>(index)];
    if (!wagon) return;
    ByteWriter w = newsHeader(kNewsStartSupplies);
    w.u8(gMySlot);
    w.u8(wagon->supply[kSupplyOxen]);
    w.u8(wagon->supply[kSupplyClothing]);
    w.u16(wagon->supply[kSupplyBullets]);
    w.u8(wagon->supply[kSupplyWheels]);
    w.u8(wagon->supply[kSupplyAxles]);
    w.u8(wagon->supply[kSupplyTongues]);
    // A filler byte at offset 9 of the record, which puts food at 10 and money at 12, where
    // formatSupplies reads them.
    w.u8(0);
    w.u16(wagon->supply[kSupplyFood]);
    w.u32(wagon->money);
    QueuePackets(kPacketNews, kBroadcast, w.bytes, 0);
}

// A wagon that has left the train gets back its place and its last state, so the end screens show it.
void restoreLeavingWagon()
{
    const auto slot = static_cast<std::size_t>(gMySlot & 31);
    if (gState->order[slot] != 255) return;
    gState->order[slot] = gPrev->order[slot];
    // Read after the slot's place is back, as 255 would lead to another index.
    const auto index = static_cast<std::size_t>(gState->order[slot] & 31);
    if (gState->wagon[index] && gPrev->wagon[index]) gState->wagon[index]->copy(*gPrev->wagon[index]);
}

} // namespace

// Runs the log while its panel is open. Opening prepares the lines and starts the news filter and
// the timer, each timer message moves waiting news into the log, and closing turns the log into
// text and empties it.
Int LogItem(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen:
        // The item hears both open messages of its panel; its set-up is done once.
        if (gLogView == view) return 1;
        gLogView = view;
        if (gLogInfo.count == 0) {
            InitLogView(view);
            // A log without records is a new journey: the supplies are announced at the first
            // timer message, when the filter is already in place to receive the news.
            sSendSupplies = true;
        } else {
            RelayoutLog();
        }
        AddFilter(kPacketNews, NewsFilter);
        if (gLoaded) {
            gLoaded = 0;
            sendResumed();
        }
        AddTimer(view, kLogTimer);
        return 1;
    case kMsgUpdate:
        setScrollMax(gLogMax);
        setScrollValue(gLogTop);
        DrawLogLines(view, gLogTop, gLogTop + sVisibleLines);
        return 1;
    case kMsgTimer:
        FlushNews(view);
        if (sSendSupplies) {
            sendStartingSupplies();
            sSendSupplies = false;
        }
        return 1;
    case kMsgClose:
        RemoveFilter(kPacketNews);
        RemoveTimer(view);
        // Takes in the last news without laying it out. The filter is gone by now, so nothing is
        // added to the queue after this.
        FlushNews();
        restoreLeavingWagon();
        // Must come before ResetLog, which would leave no records to make the text from.
        if (gLogTE) LogUpdate(gLogTE);
        ResetLog();
        gLogView = nullptr;
        return 1;
    default: return 0;
    }
}

// Scrolls while a button or page area of the bar is held. It acts when both halves of param name
// the same part, and the target is clamped to 0 and gLogMax.
Int LogScrollAction(View view, Msg& msg)
{
    (void)view;
    if (msg.what != kMsgClick) return 0;
    const Int part = msg.param & 0xFFFF;
    if (((msg.param >> 16) & 0xFFFF) != part) return 0;
    Int to = gLogTop;
    switch (part) {
    case inUpButton: to -= 1; break;
    case inDownButton: to += 1; break;
    // A page is one line less than the window, so one line stays in sight: with 10 visible it
    // moves 9.
    case inPageUp: to -= sVisibleLines - 1; break;
    case inPageDown: to += sVisibleLines - 1; break;
    default: return 0;
    }
    ScrollLog(sLogItem, gLogTop, std::clamp<Int>(to, 0, gLogMax));
    return 1;
}

Int LogPanel(View view, Msg& msg)
{
    switch (msg.what) {
    case kMsgOpen: {
        // The first open message finds no data and just asks for the layout; the items are set up
        // on the next.
        if (!view->data.has_value()) return PanelLayout(0, kLogPanelRect, kLogPanelItems);
        SetItemSize(view, kLogTextItem, 12);
        InstallUserItem(view, kLogTextItem, LogItem);
        if (view->disabled == 0) EnableItem2(view, kLogScrollItem);
        if (const View bar = GetItem(view, kLogScrollItem)) {
            bar->user = LogScrollAction;
            if (const ControlHandle c = controlOfItem(bar)) SetCtlAction(c, ControlAction);
        }
        return PanelLayout(0, kLogPanelRect, kLogPanelItems);
    }
    case kMsgClick:
        if (msg.param != kLogThumbHit) return 0;
        // The thumb has already been moved, so the control's value is the new top and gLogTop
        // still the old one.
        if (gLogScroll) ScrollLog(GetItem(view, kLogTextItem), gLogTop, GetCtlValue(gLogScroll));
        return 1;
    case kMsgClose: return 1;
    default: return 0;
    }
}

// MARK: - Log text and export

TEHandle gLogTE;
// -1 means that no file is open; ExportLog closes the file only for another value.
Int gLogRef = -1;
Int gLogVRef = 0;

namespace {

constexpr Int kTextAll = 32767;
constexpr Int kOpenTries = 10;
constexpr Int kExportOwnFileMessage = 6;
constexpr Int kNotAnExportMessage = 7;
// The most WriteFile takes in one call.
constexpr Int kWriteChunk = 32768;

// The text as this desktop reads it: UTF-8, a line feed ending each line.
Bytes ExportedText(const TEHandle& te)
{
    if (!te || !te->hText || te->teLength() <= 0) return {};
    const Bytes& mac = te->hText->bytes;
    std::string text = fromMacRoman(mac.data(), std::min<std::size_t>(mac.size(), static_cast<std::size_t>(te->teLength())));
    std::replace(text.begin(), text.end(), '\r', '\n');
    return Bytes(text.begin(), text.end());
}

// The longest export: the text copy at its most, each Mac Roman character three bytes at most in UTF-8.
constexpr Int kLongestExport = (kLogTextLimit + 256) * 3;

// Whether a file is an export by its contents alone: nothing (an empty log's), or text as ExportedText
// writes it (characters Mac Roman holds, each line ended by a line feed) holding a day's date line.
bool IsExportedLog(const Bytes& file)
{
    if (file.empty()) return true;
    if (static_cast<Int>(file.size()) > kLongestExport || file.back() != '\n') return false;
    const std::string text(file.begin(), file.end());
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return (c < 32 && c != '\n') || c == 127; })) return false;
    // A character Mac Roman lacks does not survive the way there and back, so the text would
    // differ.
    if (fromMacRoman(macRoman(text)) != text) return false;
    const std::string open = fromMacRoman(Bytes{kBullet, ' '});
    const std::string close = fromMacRoman(Bytes{' ', kBullet});
    for (std::size_t start = 0; start < text.size();) {
        // Finds a line feed each time, because the file was checked above to end with one.
        const std::size_t end = text.find('\n', start);
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.size() > open.size() + close.size() && line.starts_with(open) && line.ends_with(close) &&
            line.find(", ") != std::string_view::npos)
            return true;
    }
    return false;
}

// An export replaces only an earlier export: a text file the game wrote, or its copy that lost its type.
const FileKind kExportKind{{kTextType}, kTextCreator, kExportOwnFileMessage, kNotAnExportMessage, IsExportedLog, kLongestExport};

// Puts the finished export in place of any earlier file of the name, in one step. Only a file is
// replaced: a folder of that name stays and the export is refused.
OSErr replaceExport(const Bytes& temp, const Bytes& name) { return HReplaceFile(gLogVRef, 0, temp, name); }

} // namespace

// The first call makes the text record; later calls select everything in it and delete it. The
// negative crOnly makes TextEdit break lines at returns alone, so a long line stays one line.
void ClearLogText()
{
    if (!gLogTE) {
        gLogTE = TENew(Rect{0, 0, 100, 100}, Rect{-100, 0, -1, 100});
        if (gLogTE) gLogTE->crOnly = -1;
        return;
    }
    TESetSelect(0, kTextAll, gLogTE);
    TEDelete(gLogTE);
}

// Adds one line at the end of the text. A text already over the limit first loses its oldest line,
// and a line of 255 characters gets no return. LogUpdate follows the same two rules.
void LogAppendString(const TEHandle& te, const Bytes& text, Boolean addReturn)
{
    if (!te) return;
    Bytes line = chars(text);
    if (addReturn && line.size() < 255) line.push_back(13);
    if (te->teLength() > kLogTextLimit) {
        const Int cut = te->lineStarts.size() > 1 ? te->lineStarts[1] : te->teLength();
        TESetSelect(0, cut, te);
        TEDelete(te);
    }
    TESetSelect(kTextAll, kTextAll, te);
    TEInsert(line, static_cast<Int>(line.size()), te);
}

void LogUpdate(const TEHandle& te)
{
    // The text is built whole and laid out once: an insert per record would lay it all out every time. The
    // oldest lines go as LogAppendString drops them, so the text is the same.
    Bytes text;
    // Starts from the text already there, so the log's lines are appended to it; a caller who
    // wants the log alone clears the text first.
    if (te && te->hText) text.assign(te->hText->bytes.begin(), te->hText->bytes.begin() + std::clamp<Int>(te->teLength(), 0, te->hText->count()));
    std::size_t start = 0;
    Ptr p = gLogInfo.base;
    // One line for every record, as formatting clears it first.
    LogLine line;
    for (Int i = 0; i < gLogInfo.count && p < gLogInfo.end; ++i, p = NextMessage(p)) {
        if (IsHidden(p)) continue;
        Int first = 0;
        FormatMessage(nullptr, p, i, first, line);
        if (static_cast<Int>(text.size() - start) > kLogTextLimit) {
            // Dropping a line moves start past its return; the bytes themselves are erased once,
            // after the loop.
            const auto cr = std::find(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), 13);
            start = cr == text.end() ? text.size() : static_cast<std::size_t>(cr - text.begin()) + 1;
        }
        // The line's characters, as chars gives them.
        const std::size_t added = line.text.empty() ? 0 : std::min<std::size_t>(line.text.size() - 1, line.text[0]);
        if (added > 0) text.insert(text.end(), line.text.begin() + 1, line.text.begin() + 1 + static_cast<std::ptrdiff_t>(added));
        if (added < 255) text.push_back(13);
    }
    if (!te) return;
    text.erase(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start));
    TESetText(text, static_cast<Int>(text.size()), te);
    TESetSelect(kTextAll, kTextAll, te);
}

// Opens the file for reading and writing, trying up to ten times while it is busy or permission is
// refused; other errors end the tries at once. refNum is set on success alone, so after a failure
// the caller's value stands.
OSErr OpenFile(const Bytes& name, Int& refNum)
{
    ParmBlkPtr pb = makeParamBlock();
    OSErr err = noErr;
    for (Int attempt = 1; attempt <= kOpenTries; ++attempt) {
        pb->ioNamePtr = name;
        pb->ioVRefNum = gLogVRef;
        pb->ioVersNum = 0;
        pb->ioPermssn = fsRdWrPerm;
        err = PBOpen(pb, false);
        if (err == noErr) {
            refNum = pb->ioRefNum;
            return noErr;
        }
        if (err == opWrErr) {
            // Busy: another program has it; give it a moment.
            Int ignored = 0;
            Delay(30 + RandomN(30), ignored);
        } else if (err != permErr) {
            break;
        }
    }
    DiskError(err, false);
    return err;
}

OSErr WriteFile(Int refNum, const Ptr& buffer, Int count)
{
    for (;;) {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = refNum;
        pb->ioBuffer = buffer;
        // The count is cut to 16 bits, so 65536 would become 0. ExportLog passes at most
        // kWriteChunk.
        pb->ioReqCount = count & 0xFFFF;
        // Mode 0 writes at the file's current position, so successive calls put their pieces one
        // after another.
        pb->ioPosMode = 0;
        pb->ioPosOffset = 0;
        OSErr err = PBWrite(pb, false);
        if (err == noErr) return noErr;
        // The player may make room while the alert shows; then the write is tried again.
        if (!TryWriteAgain(err)) {
            if (err != kWriteCancelled) DiskError(err, false);
            return err;
        }
    }
}

// Writes the log to a side file and puts it in place of the chosen name once it is complete. A
// failure at any step removes the side file and leaves an earlier export as it was.
void ExportLog()
{
    SFReply reply;
    if (!AskNameToWrite(pstr("Export log to:"), pstr("Trail Log.txt"), kExportKind, reply)) return;
    gLogVRef = reply.vRefNum;
    const Bytes temp = SideName(reply.fName, ".export");
    // Removes a side file left over from an earlier try, or creating it would fail.
    HDelete(gLogVRef, 0, temp);
    // Typed only once complete, so a cut-short export is never taken for the log.
    if (const OSErr made = HCreate(gLogVRef, 0, temp, kTextCreator, 0); made != noErr) {
        DiskError(made, false);
        return;
    }
    // During a journey the text is not kept up to date, so it is built from the log for this
    // export. Otherwise the text made when the log closed is written as it stands.
    const Boolean journey = gPlaying == 2;
    if (journey && gLogTE) {
        ClearLogText();
        LogUpdate(gLogTE);
    }
    OSErr err = OpenFile(temp, gLogRef);
    const Handle text = makeHandle(ExportedText(gLogTE));
    for (Int at = 0; err == noErr && at < text->count(); at += kWriteChunk) {
        err = WriteFile(gLogRef, Ptr(text, at), std::min(kWriteChunk, text->count() - at));
    }
    // Typed before the close, whose flush then takes the type to the disk with the text.
    if (err == noErr && SetFInfo(temp, gLogVRef, FInfo{kTextType, kTextCreator}) != noErr) {
        err = ioErr;
        DiskError(err, false);
    }
    if (gLogRef != -1) {
        // The file is closed even after a failed write. An error in closing is reported when
        // nothing failed before it, so one failure shows one alert.
        const OSErr closed = FSClose(gLogRef);
        if (err == noErr && closed != noErr) {
            DiskError(closed, false);
            err = closed;
        }
    }
    gLogRef = -1;
    if (err == noErr) {
        // Done after the close, when the whole text has been handed over.
        err = replaceExport(temp, reply.fName);
        if (err != noErr) DiskError(err, false);
    }
    if (err != noErr) {
        HDelete(gLogVRef, 0, temp);
        return;
    }
    // Emptied again because closing the log appends its records to this text, and the lines would
    // otherwise stand there twice.
    if (journey && gLogTE) ClearLogText();
}
