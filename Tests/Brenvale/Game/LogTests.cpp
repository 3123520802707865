/*
 * Follows travel news from packet to screen. The filter copies a packet's data into a queue, and
 * the flush drains the queues into one buffer of variable-length records, adding date lines and an
 * index of every eighth record and dropping old blocks when room runs out. Formatting turns a
 * record into a sentence from numbered templates, seen from this player's side, and wrapping
 * splits it into display lines. Queues, buffer, counters and game state are globals that outlive a
 * test, so the fixtures set up what they need and tests outside them reset the log themselves.
 */
#include "Game/Log.h"

#include "Game/Brenvale.h"
#include "Game/Model.h"
#include "FontFixtures.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "Game/Utils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The packet's length counts its own header as well as the data, so it must be derived from the
// data rather than set apart.
PacketHeader newsPacket(const Bytes& data)
{
    PacketHeader p;
    p.type = kPacketNews;
    p.length = static_cast<Int>(data.size()) + kPacketHeaderLength;
    p.data = data;
    return p;
}

// A news packet's data: the date header, then the record.
Bytes news(Int year, Int month, Int day, const Bytes& record)
{
    // Two bytes of year, then month and day, make a four-byte date: 1 April 1848 is 07 38 04 01.
    // Read as one number, later dates compare greater.
    ByteWriter w;
    w.u16(year);
    w.u8(month);
    w.u8(day);
    w.raw(record);
    return w.bytes;
}

// The record gets a block of its own outside the log buffer, so code that looks at neighbouring
// log records has none to find.
Ptr record(const Bytes& bytes) { return Ptr(makeHandle(bytes), 0); }

// Nothing checks the range, so it must lie inside the log buffer.
Bytes logBytes(Int from, Int n) { return Bytes(gLogBuffer->bytes.begin() + from, gLogBuffer->bytes.begin() + from + n); }

// Places records back to back in the log buffer, as the drain would, without date lines.
void placeLog(const std::vector<Bytes>& records)
{
    ResetLog();
    for (const Bytes& r : records) {
        // The bytes must be in place before the end moves, because NextMessage reads the record's
        // kind, and for chat its lengths, to find where it stops. The record count and block index
        // stay at zero, which is enough for tests that walk by pointer.
        std::copy(r.begin(), r.end(), gLogBuffer->bytes.begin() + gLogInfo.end.offset);
        gLogInfo.end = NextMessage(gLogInfo.end);
    }
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The filter drops news while the mode is 0, so the queue tests need some journey mode,
        // and teardown puts the 0 back.
        gState->mode = 1;
        ResetLog();
    }
    void TearDown() override { gState->mode = 0; }
};

} // namespace

TEST(NewsRecords, LengthsFollowTheKindRoundedUpToEven)
{
    struct Case {
        const char* record;
        Int occupies;
    };
    // The fixed sizes are probed at both ends of a range: 3F and 45 give 16 bytes, 46 and 54 give
    // 12. Chat is measured from its own length bytes: 77 01 02 plus two characters is 5 bytes,
    // which rounds up to 6.
    const Case cases[] = {
        {"00 00", 2},
        {"3E 21", 2},
        {"3F 01 00", 16},
        {"45 00", 16},
        {"46 00", 12},
        {"54 00", 12},
        {"55 00", 4},
        {"5F 00", 4},
        {"69 00", 4},
        {"6F 00", 4},
        {"78 00", 6},
        {"76 01 05 4869206D61 02 00 03", 12},  // 11 bytes: 5-character message, 2 addressees
        {"76 01 00 00", 4},
        {"77 01 00", 4},                       // 3 bytes: empty message
        {"77 01 02 4869", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Ptr p = record(hex(c.record));
        EXPECT_EQ(NextMessage(p) - p, c.occupies);
    }
}

TEST(NewsRecords, AnInvalidKindIsFatal)
{
    // These kinds lie in the gaps between the valid ranges or above the last one. A record of
    // unknown length would leave no way to find the next, so the walk has to end there.
    for (const char* kind : {"60", "68", "70", "75", "79", "FF"}) {
        SCOPED_TRACE(kind);
        // The predicate accepts any way of ending, as it is the stop itself that counts and not
        // its status.
        EXPECT_EXIT(NextMessage(record(hex(kind))), [](int) { return true; }, "");
    }
}

TEST(NewsRecords, HeaderCarriesTheLocalDateAndSendActionQueuesEightBytesToEveryone)
{
    gState->year = 1848;
    gState->month = 5;
    gState->day = 31;
    EXPECT_EQ(newsHeader(45).bytes, hex("0738 05 1F 2D"));

    // Fresh packet buffers make the first one, index 0, the one that SendAction takes.
    ASSERT_EQ(PacketsInit(), noErr);
    SendAction(kActionRest, 3);
    const auto& buffer = *gPackets[0];
    EXPECT_EQ(buffer.state, 1);
    EXPECT_EQ(buffer.dest, 255);
    EXPECT_EQ(buffer.p->type, 0);
    EXPECT_EQ(buffer.p->flags, 128);
    // The date header is followed by the kind 6D, the action 04, its value 03 and a zero that
    // keeps the record even.
    EXPECT_EQ(buffer.p->data, hex("0738 05 1F 6D 04 03 00"));
    CloseNetwork();
}

TEST(NewsRecords, VisibilityFollowsTheKindAndTheSlots)
{
    constexpr Int me = 1;
    struct Case {
        const char* record;
        Boolean hidden;
    };
    // In wagon news the second byte holds the slot in its low five bits and an argument in the top
    // three, so 21 and 41 both mean slot 1. Crossing choices carry the slot the same way in their
    // third byte. Kind 4B compares its two parties as whole bytes, so 21 there is not slot 1.
    const Case cases[] = {
        {"00 00", false},
        {"14 02", true},   // food found by another wagon
        {"14 21", false},  // mine, whatever the argument
        {"19 02", true},
        {"24 41", false},
        {"2B 02", true},
        {"15 02", false},  // a delay is train news
        {"3F 02 00", true},
        {"3F 21 00", false},
        {"40 02", true},   // a theft: only the robbed wagon
        {"41 02", false},  // an accident: everyone
        {"69 02 00 00", true},
        {"69 01 00 00", false},
        {"6A 82 02", true},  // a crossing choice of another slot
        {"6A 82 41", false},
        {"6C 82 21", false},
        {"6D 82 41", false},
        {"6D 03 02", false},
        {"47 02 03", false},  // a trade wanted: everyone
        {"48 02 03", false},
        {"50 02 03", false},  // kind 80: everyone but the parties
        {"50 01 03", true},
        {"50 02 01", true},
        {"4B 02 03", true},   // kind 75: only the parties
        {"4B 03 01", false},
        {"4B 21 03", true},   // whole bytes compared
        {"76 01 00 00", false},            // my own message
        {"76 02 02 4869 02 03 01", false}, // addressed to me
        {"76 02 02 4869 01 03", true},
        {"76 02 02 4869 01 21", true},
        {"77 03 00", false},
        {"55 03 00 00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(IsHidden(record(hex(c.record)), me), c.hidden);
    }
}

TEST(NewsRecords, ADateLineShowsOnlyWhenAShownRecordFollowsBeforeTheNextDate)
{
    constexpr Int me = 1;
    const Bytes date = hex("78 00 07380501");
    const Bytes hidden = hex("14 02");
    const Bytes shown = hex("00 00");
    struct Case {
        const char* what;
        std::vector<Bytes> log;
        Boolean hidden;
    };
    // The look-ahead stops at the next date line: in the last row the shown record belongs to the
    // second date and cannot bring up the first.
    const Case cases[] = {
        {"nothing after it", {date}, true},
        {"only hidden records", {date, hidden, hidden}, true},
        {"hidden then shown", {date, hidden, shown}, false},
        {"another date first", {date, hidden, date, shown}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These records must sit in the real log, since the answer for a date line depends on what
        // follows it up to the log's end.
        placeLog(c.log);
        EXPECT_EQ(IsHidden(gLogInfo.base, me), c.hidden);
    }
    // This test has no fixture to clean up, so it empties the log itself for those that follow.
    ResetLog();
}

TEST_F(LogTest, FilterQueuesEvenEntriesUntilTheQueueIsFull)
{
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    // An entry is a length word and then the data: 2 bytes plus 4 of date and 2 of record make 8.
    EXPECT_EQ(gNewsQueue->cur - gNewsQueue->start, 8);
    EXPECT_EQ(Bytes(gNewsQueue->buffer->bytes.begin(), gNewsQueue->buffer->bytes.begin() + 8),
              hex("0006 0738 04 01 00 00"));
    NewsFilter(newsPacket(news(1848, 4, 1, hex("77 01 00"))));  // 7 data bytes, stored as 8
    // The second entry takes 2 bytes of length and 8 of data, 10 in all, and ends at 18; its last
    // byte is the zero added for evenness.
    EXPECT_EQ(gNewsQueue->cur - gNewsQueue->start, 18);
    EXPECT_EQ(gNewsQueue->buffer->u16(8), 8);
    EXPECT_EQ(gNewsQueue->buffer->u8(17), 0);

    // An entry that exactly fills the rest is taken; one byte more is refused and counted.
    Int room = gNewsQueue->end - gNewsQueue->cur;
    // Rounding decides this: in a queue of 1,024 bytes 1,006 are left, and 1,005 data bytes become
    // 1,006 plus the length word, 1,008 in all. The second packet's 1,004 bytes plus 2 fill the
    // rest exactly.
    NewsFilter(newsPacket(Bytes(static_cast<std::size_t>(room - 1), 0)));
    EXPECT_EQ(gNewsQueue->lost, 1);
    NewsFilter(newsPacket(Bytes(static_cast<std::size_t>(room - 2), 0)));
    EXPECT_EQ(gNewsQueue->cur, gNewsQueue->end);
    EXPECT_EQ(gNewsQueue->lost, 1);
}

TEST_F(LogTest, FilterIgnoresNewsWhileNoJourneyRuns)
{
    gState->mode = 0;
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    EXPECT_TRUE(gNewsQueue->isEmpty());
    // Flushing empty queues must add nothing, not even a date line.
    FlushNews();
    EXPECT_EQ(gLogInfo.count, 0);
}

TEST_F(LogTest, DrainPutsADateLineBeforeEachNewDay)
{
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    NewsFilter(newsPacket(news(1848, 4, 1, hex("15 01"))));
    NewsFilter(newsPacket(news(1848, 4, 2, hex("77 01 01 41"))));
    // A made-up loss count shows that the drain clears it along with the queue.
    gNewsQueue->lost = 3;
    FlushNews();
    EXPECT_TRUE(gNewsQueue->isEmpty());
    EXPECT_EQ(gNewsQueue->lost, 0);
    // Three records and two date lines, since the second record shares its day with the first.
    EXPECT_EQ(gLogInfo.count, 5);
    // The date is packed as year, month and day in one number, so 30 March, 0738031E, compares
    // below 2 April, 07380402, and the late arrival further down goes under the newer date.
    EXPECT_EQ(gLogInfo.lastDate, 0x07380402);
    EXPECT_EQ(gLogInfo.end - gLogInfo.base, 6 + 2 + 2 + 6 + 4);
    EXPECT_EQ(logBytes(0, 20), hex("78 00 07380401 0000 1501 78 00 07380402 77 01 01 41"));

    // An older date adds no line.
    NewsFilter(newsPacket(news(1848, 3, 30, hex("00 05"))));
    FlushNews();
    EXPECT_EQ(gLogInfo.count, 6);
    EXPECT_EQ(logBytes(20, 2), hex("00 05"));
}

TEST_F(LogTest, OnlyTheFirstRecordOfAnEntryIsLogged)
{
    Bytes crossing = news(1848, 6, 1, hex("6D 82 41 00"));
    // The extra zeros would read as a run of storm records, kind 00, if the drain walked through
    // the whole entry. Just the four bytes of the crossing choice are to be kept.
    crossing.resize(22, 0);
    NewsFilter(newsPacket(crossing));
    NewsFilter(newsPacket(news(1848, 6, 1, hex("00 00"))));
    FlushNews();
    EXPECT_EQ(gLogInfo.count, 3);
    EXPECT_EQ(logBytes(6, 6), hex("6D 82 41 00 0000"));
}

TEST_F(LogTest, NewsArrivingDuringTheDrainWaitsInTheSmallQueue)
{
    // The filter's target is the small queue while the main one drains, so both end up in the log.
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    // Switching the target by hand puts the filter in the state it has while a drain is under way,
    // without having to interrupt one.
    gNewsTarget = gNewsQueue2;
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 01"))));
    gNewsTarget = gNewsQueue;
    FlushNews();
    EXPECT_EQ(gNewsTarget, gNewsQueue);
    EXPECT_TRUE(gNewsQueue2->isEmpty());
    EXPECT_EQ(gLogInfo.count, 3);
    // The main queue is emptied first, so the news that arrived later also comes later in the log.
    EXPECT_EQ(logBytes(6, 4), hex("0000 0001"));
}

TEST_F(LogTest, EveryEighthRecordIsIndexed)
{
    for (int i = 0; i < 16; ++i) NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    FlushNews();
    EXPECT_EQ(gLogInfo.count, 17);  // the date line and 16 records
    // Blocks begin at records 0, 8 and 16, so 17 records make three. The date line is record 0 and
    // counts towards the first block, which therefore holds 6 + 7 * 2 = 20 bytes.
    EXPECT_EQ(gLogInfo.blocks, 3);
    EXPECT_EQ(gBlockOffsets[0], 0);
    EXPECT_EQ(gBlockOffsets[1], 6 + 7 * 2);
    EXPECT_EQ(gBlockOffsets[2], 6 + 15 * 2);
}

TEST_F(LogTest, TrimDropsTheOldestQuarterOfTheBlocks)
{
    struct Case {
        int records;
        Int blocksBefore;
        Int dropped;
    };
    // A quarter of 10 blocks, rounded down, is 2, or 16 records. A quarter of 3 would round to
    // nothing, so at least one block of 8 goes.
    for (Case c : {Case{80, 10, 16}, Case{24, 3, 8}}) {
        SCOPED_TRACE(c.records);
        ResetLog();
        for (int i = 0; i < c.records; ++i) {
            Bytes entry = hex("0006 07380401 00");
            // The second byte numbers the records, which lets the test see which one is first
            // after the trim. Appending directly adds no date lines, so 80 records are exactly 10
            // blocks.
            entry.push_back(static_cast<std::uint8_t>(i));
            AppendMessage(record(entry));
        }
        ASSERT_EQ(gLogInfo.blocks, c.blocksBefore);
        for (Int k = 0; k < gLogInfo.blocks; ++k) gBlockLines[static_cast<std::size_t>(k)] = 3 * 8 * k;
        gLogInfo.lines = 3 * c.records;
        gLogTop = 30;
        gLogMax = 40;
        gLogCache[0].index = 7;
        gLogCache[0].firstLine = 21;
        gLogCache[1].index = c.dropped + 1;
        gLogCache[1].firstLine = 3 * (c.dropped + 1);
        gLogCache[1].msg = gLogInfo.base + 2 * (c.dropped + 1);
        SetLogCacheCount(2);

        TrimLog();
        EXPECT_EQ(gLogInfo.count, c.records - c.dropped);
        EXPECT_EQ(gLogInfo.blocks, c.blocksBefore - c.dropped / 8);
        EXPECT_EQ(gLogInfo.end - gLogInfo.base, 2 * (c.records - c.dropped));
        EXPECT_EQ(gLogInfo.trimMsgs, c.dropped);
        EXPECT_EQ(gLogInfo.trimBytes, 2 * c.dropped);
        EXPECT_EQ(gLogInfo.trimLines, 3 * c.dropped);
        EXPECT_EQ(gLogInfo.lines, 3 * (c.records - c.dropped));
        EXPECT_EQ(gLogInfo.trimTop, 30 - 3 * c.dropped);
        // The scroll position moves with the text and is not held at zero: with 16 records dropped
        // it becomes 30 - 48 = -18.
        EXPECT_EQ(gLogTop, 30 - 3 * c.dropped);
        EXPECT_EQ(gLogMax, 40 - 3 * c.dropped);
        EXPECT_EQ(logBytes(0, 2), (Bytes{0, static_cast<std::uint8_t>(c.dropped)}));
        for (Int k = 0; k < gLogInfo.blocks; ++k) {
            // The offsets are rebased as well as shifted down, so the first remaining block starts
            // at 0 again.
            EXPECT_EQ(gBlockOffsets[static_cast<std::size_t>(k)], 16 * k);
            EXPECT_EQ(gBlockLines[static_cast<std::size_t>(k)], 24 * k);
        }
        // The cache keeps the entries still in the log, moved down with it.
        ASSERT_EQ(LogCacheCount(), 1);
        EXPECT_EQ(gLogCache[0].index, 1);
        EXPECT_EQ(gLogCache[0].firstLine, 3);
        EXPECT_EQ(gLogCache[0].msg.offset, 2);
    }
}

TEST_F(LogTest, AFullBufferTrimsBeforeAppendingAndTheTrimCountsAddUp)
{
    // 5,200 records of 2 bytes need 10,400 bytes, more than the buffer's 10,240, so at least one
    // trim has to happen on the way.
    for (int i = 0; i < 5200; ++i) AppendMessage(record(hex("0006 07380401 0000")));
    EXPECT_LE(gLogInfo.end - gLogInfo.base, kLogBufferSize);
    EXPECT_EQ(gLogInfo.trimMsgs % 8, 0);
    // Whatever the number of trims, records kept and records dropped must add up to those
    // appended; a trim that overwrote the totals would break this.
    EXPECT_EQ(gLogInfo.count + gLogInfo.trimMsgs, 5200);
    EXPECT_EQ(gLogInfo.end - gLogInfo.base, 2 * gLogInfo.count);
}

TEST_F(LogTest, LongRecordsAfterShortOnesStillFitAfterTrimming)
{
    // Eight 2-byte records, then 514-byte ones: dropping the first block alone frees only 16 bytes.
    for (int i = 0; i < 8; ++i) AppendMessage(record(hex("0006 07380401 0000")));
    ByteWriter chat;
    // The record is kind, sender, a length and 255 characters, a count and 255 addressees: 514
    // bytes, the longest the two count bytes allow. The entry adds 4 bytes of date.
    chat.u16(4 + 514);
    chat.u32(0x07380401);
    chat.u8(kNewsChatTo);
    chat.u8(1);
    chat.u8(255);
    chat.zeros(255);
    chat.u8(255);
    chat.zeros(255);
    // The twentieth long record is the hard one. The log then holds 16 + 19 * 514 = 9,782 bytes,
    // and 514 more make 10,296. Dropping the first block leaves 10,280, still over 10,240, so a
    // second block must go.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // Byte 9 follows the length word, the date, the kind, the sender and the message length.
        // In the logged record, which has no length word or date, it is byte 3.
        chat.bytes[9] = static_cast<std::uint8_t>(i);  // the message's first character
        AppendMessage(record(chat.bytes));
        ASSERT_LE(gLogInfo.end - gLogInfo.base, kLogBufferSize);
        Ptr last = gLogInfo.end - 514;
        EXPECT_EQ(last.u8(0), kNewsChatTo);
        EXPECT_EQ(last.u8(3), i);
    }
}

TEST(LogInfo, ImageHoldsTheEndAsAnAddressAndTheCountsAsWords)
{
    ResetLog();
    gLogInfo.end = gLogInfo.base + 0x1234;
    gLogInfo.blocks = 3;
    gLogInfo.trimBytes = 0x10;
    gLogInfo.trimMsgs = 8;
    gLogInfo.trimLines = 0x11;
    // A negative value checks the sign: it is written as FFFE and must be read back as -2, not
    // 65534.
    gLogInfo.trimTop = -2;
    // The count has more digits than a word can hold, so the image keeps the low 16 bits, 2345,
    // and that is what loading returns.
    gLogInfo.count = 0x12345;
    gLogInfo.lines = 0x20;
    gLogInfo.lastDate = 0x07380401;
    const char* fixture = "00100000 00101234 0003 0010 0008 0011 FFFE 2345 00000000 0020 00000000 07380401";
    EXPECT_EQ(gLogInfo.bytes(), hex(fixture));

    LogInfo back;
    back.load(hex(fixture));
    EXPECT_EQ(back.base, Ptr(gLogBuffer, 0));
    // Loading takes the distance between the stored addresses and applies it to the current
    // buffer; the addresses themselves mean nothing in memory.
    EXPECT_EQ(back.end, Ptr(gLogBuffer, 0x1234));
    EXPECT_EQ(back.trimTop, -2);
    EXPECT_EQ(back.count, 0x2345);
    EXPECT_EQ(back.bytes(), hex(fixture));
}

TEST(LogInfo, LoadClampsTheEndIntoTheBuffer)
{
    struct Case {
        const char* words;
        Int end;
    };
    // An end before the base becomes 0, and a distance of 3000 hex, 12,288 bytes, is cut to the
    // buffer size. Any base will do as long as the distance is right, and missing bytes read as
    // zero.
    const Case cases[] = {
        {"00100010 00100000", 0},
        {"00100000 00103000", kLogBufferSize},
        {"00000000 00000010", 0x10},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        LogInfo info;
        info.load(hex(c.words));
        EXPECT_EQ(info.end - info.base, c.end);
        EXPECT_EQ(info.end.block, gLogBuffer);
        EXPECT_EQ(info.lastDate, 0);
    }
}

TEST_F(LogTest, ResetEmptiesTheLogAndBothQueues)
{
    // One record is logged and one waits in each queue, so the reset has all three places to
    // empty.
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    FlushNews();
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    gNewsTarget = gNewsQueue2;
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    gNewsTarget = gNewsQueue;
    ResetLog();
    EXPECT_EQ(gLogInfo.end, gLogInfo.base);
    EXPECT_EQ(gLogInfo.count, 0);
    EXPECT_EQ(gLogInfo.blocks, 0);
    EXPECT_EQ(gLogInfo.lastDate, 0);
    EXPECT_TRUE(gNewsQueue->isEmpty());
    EXPECT_TRUE(gNewsQueue2->isEmpty());
}

// MARK: - Formatting

namespace {

// A string list resource is a count word followed by strings that each start with a length byte.
Bytes stringList(const std::vector<std::string>& entries)
{
    ByteWriter w;
    w.u16(static_cast<Int>(entries.size()));
    for (const std::string& e : entries) w.raw(pstr(e));
    return w.bytes;
}

// Every template of the news lists names itself and shows which placeholders were filled.
// Each template ends in a sign that takes no period, so that an unfilled "^7" does not end the text.
std::string generic(Int list, Int n) { return std::to_string(list) + "." + std::to_string(n) + " ^0 ^1 ^2 ^3 ^4 ^5 ^6 ^7 ~"; }

// Builds the text expected from a generic template: given values replace their signs and the
// others stay visible. For list 1502, entry 7 and 0 set to Bob it gives "1502.7 Bob ^1 ^2 ^3 ^4 ^5
// ^6 ^7 ~", so a wrong list, entry or placeholder shows up in the failure.
std::string filled(Int list, Int n, const std::map<int, std::string>& values)
{
    std::string text = std::to_string(list) + "." + std::to_string(n);
    for (int d = 0; d < 8; ++d) {
        auto v = values.find(d);
        text += " " + (v == values.end() ? "^" + std::to_string(d) : v->second);
    }
    text += " ~";
    return text;
}

// Supplies made-up text lists and a small train, so the expected sentences depend on the formatter
// and not on the game's wording. This player is slot 1; Jones in slot 2 is the usual other wagon.
class LogFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<TestResource> lists;
        // Each list gets 48 entries, enough for the highest number the cases reach, so a wrong
        // choice still yields a text that names itself.
        for (Int list : {1501, 1502, 1503, 1504, 1505, 1506, 1507, 1522, 1523, 1524, 1525, 1526}) {
            std::vector<std::string> entries;
            for (Int n = 1; n <= 48; ++n) entries.push_back(generic(list, n));
            // These entries end in different characters to probe the rule for the closing period.
            if (list == 1501) entries = {"Storm", "Buzz", "ZZZ", "Why", "End]", "", "Done.", "abc{", "Gray"};
            // Uses one placeholder twice, because this request names two wagons through the same
            // sign.
            if (list == 1506) entries[7] = "1506.8 ^6 asks ^5^6";
            lists.push_back({"STR#", list, stringList(entries)});
        }
        lists.push_back({"STR#", 1500, stringList({"someone of ^0", "Your party", "the ", "", " and", "one ", " ", ", ",
                                                   "off", "on", "alone", "The train"})});
        lists.push_back({"STR#", 3011, stringList({"yokes", "sets", "bullets", "wheels", "axles", "tongues", "pounds",
                                                   "yoke", "set", "bullet", "wheel", "axle", "tongue", "pound", "nothing"})});
        lists.push_back({"STR#", 3014, stringList({"January", "February", "March", "April", "May", "June", "July",
                                                   "August", "September", "October", "November", "December"})});
        std::vector<std::string> landmarks;
        for (int i = 1; i <= 30; ++i) landmarks.push_back("Place" + std::to_string(i));
        lists.push_back({"STR#", 3002, stringList(landmarks)});
        lists.push_back({"STR#", 3009, stringList({"Steady", "Strenuous", "Grueling"})});
        lists.push_back({"STR#", 3010, stringList({"Filling", "Meager", "Bare bones"})});
        lists.push_back({"STR#", 3019, stringList({"they: no oxen", "they: broken wheel"})});
        lists.push_back({"STR#", 3020, stringList({"you: no oxen", "you: broken wheel"})});
        lists.push_back({"STR#", 3018, stringList({"", "", "", "", "", "", "", "", "", "Captain "})});
        openTestResources(lists);

        gMySlot = 1;
        gState->captain = 255;
        gState->wagons = 2;
        gState->slots = 3;
        gState->names[0] = pstr("Smith");
        gState->names[1] = pstr("Mine");
        gState->names[2] = pstr("Jones");
        gState->names[3] = pstr("Brown");
        // Slot 1 holds wagon 4, so family names come out right only if the slot is first looked up
        // in the order.
        gState->order[1] = 4;
        gState->wagon[4]->family = {pstr("Ann"), pstr("Bob"), pstr("Cy"), pstr("Di")};
    }

    static std::string format(const Bytes& bytes, Int* face = nullptr)
    {
        LogLine line;
        Int first = 7;
        FormatMessage(nullptr, record(bytes), 3, first, line);
        EXPECT_EQ(first, 7);  // no view: nothing is laid out
        EXPECT_EQ(line.index, 3);
        EXPECT_EQ(line.firstLine, 7);
        EXPECT_EQ(line.nLines, 0);
        if (face) *face = line.face;
        // The text is in Mac Roman and is converted so that bullets and curly apostrophes match
        // the literals of the cases.
        return fromMacRoman(pstrChars(line.text));
    }
};

struct FormatCase {
    const char* record;
    std::string text;
    Int face = 0;
};

// The format helper is a protected member that a free function cannot name, so each test passes it
// in as a pointer.
void expectAll(const std::vector<FormatCase>& cases, std::string (*format)(const Bytes&, Int*))
{
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.record);
        // Starts at a value no case expects, so a face that was not set cannot pass for plain.
        Int face = -1;
        EXPECT_EQ(format(hex(c.record), &face), c.text);
        EXPECT_EQ(face, c.face);
    }
}

} // namespace

TEST_F(LogFormat, TrainNewsGetsAPeriodAfterALetterUpToLowerY)
{
    // Kind 00 uses entry 1, and so on. The period depends on the last character's code: Z, ] and y
    // take one, while z and { lie beyond the limit and a final period is not doubled.
    expectAll({
                  {"00 00", "Storm."},
                  {"01 00", "Buzz"},
                  {"02 00", "ZZZ."},
                  {"03 00", "Why."},
                  {"04 00", "End]."},
                  {"05 00", ""},
                  {"06 00", "Done."},
                  {"07 00", "abc{"},
                  {"08 00", "Gray."},
                  {"60 00", ""},    // nor does an invalid kind
                  {"78 00 0738 05 1F", "• May 31, 1848 •"},
              },
              format);
}

TEST_F(LogFormat, WagonNewsNamesThisPlayerAndOthersFromTheirSide)
{
    // The entry is usually the kind less 19: 1A is 26 and uses entry 7. The top three bits of the
    // second byte are the argument, so 41 is person 2, Bob, and 62 is part 3, a wheel, in slot 2.
    // Kind 2E breaks the rule and uses entry 48.
    expectAll({
                  {"14 01", filled(1502, 1, {})},
                  {"15 01", filled(1502, 2, {})},
                  {"15 02", filled(1522, 2, {{6, "Jones"}})},
                  {"17 02", filled(1522, 4, {{6, "Jones"}})},
                  {"17 01", filled(1502, 4, {}), 1},
                  {"1A 41", filled(1502, 7, {{0, "Bob"}}), 1},
                  {"1A 01", filled(1502, 7, {{0, "Mine"}}), 1},
                  {"1A 02", filled(1502, 7, {{0, "someone of Jones"}})},
                  {"1F 62", filled(1522, 12, {{2, "wheel"}, {6, "Jones"}})},
                  {"22 A1", filled(1502, 15, {{2, "tongue"}}), 1},
                  {"2B 41", filled(1502, 24, {{5, "bare bones"}})},
                  {"2C 01", filled(1522, 25, {})},
                  {"2C 02", filled(1502, 25, {{6, "Jones"}})},
                  {"2D 03", filled(1502, 26, {{5, "Place4"}})},
                  {"2F 22", filled(1502, 28, {{5, "2"}})},
                  {"2F 01", filled(1522, 28, {{6, "your party"}})},
                  {"30 02", filled(1502, 29, {{5, "3"}, {6, "Jones"}})},
                  {"30 FF", filled(1522, 29, {{5, "3"}})},
                  {"32 FF", filled(1522, 31, {{5, "2"}})},
                  {"35 62", filled(1502, 34, {{5, "s "}, {6, "Jones’s"}, {7, "3"}})},
                  {"35 21", filled(1502, 34, {{5, " "}, {6, "your"}, {7, "1"}}), 1},
                  {"3C 00", filled(1522, 41, {})},
                  {"3E 00", filled(1502, 43, {})},
                  {"2E 41", filled(1502, 48, {{0, "Bob"}}), 1},  // one drowned, named
                  {"2E 02", filled(1502, 48, {{0, "someone of Jones"}})},
                  {"36 41", filled(1502, 35, {{0, "Bob"}}), 1},  // a death the log cannot trace
              },
              format);
    // Alone on the trail, some news is worded differently: an arrival takes entry 27 instead of
    // 26, and kind 30 shrinks to a single word.
    gState->wagons = 1;
    gState->slots = 1;
    EXPECT_EQ(format(hex("2D 03")), filled(1502, 27, {{5, "Place4"}}));
    EXPECT_EQ(format(hex("30 02")), "alone.");
}

// A death of kind 54 takes its cause from the last illness or injury the log told of the same person.
TEST_F(LogFormat, ADeathNamesTheIllnessOrInjuryTheLogToldBefore)
{
    struct Case {
        std::vector<const char*> before;
        Int entry;
    };
    // The latest matching record wins, so a broken leg after a fever gives entry 47. A recovery
    // wipes out the illness before it, and records of another person or wagon are passed over;
    // entry 35 then names no cause.
    const Case cases[] = {
        {{"25 41"}, 44},                  // a fever
        {{"2A 41"}, 45},                  // the chills
        {{"1A 41"}, 46},                  // a broken arm
        {{"25 41", "1B 41"}, 47},         // a fever, then a broken leg
        {{"25 41", "24 41"}, 35},         // well again before: untold
        {{"25 21", "2A 42"}, 35},         // another person, another wagon
        {{}, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<Bytes> records;
        for (const char* r : c.before) records.push_back(hex(r));
        records.push_back(hex("36 41"));
        // The cause is found by looking back through the log, so the history has to be in the
        // buffer with the death as its last record.
        placeLog(records);
        // The death record is two bytes long, so it starts two before the end.
        const Ptr death = Ptr(gLogBuffer, gLogInfo.end.offset - 2);
        LogLine line;
        Int first = 0;
        FormatMessage(nullptr, death, 0, first, line);
        EXPECT_EQ(fromMacRoman(pstrChars(line.text)), filled(1502, c.entry, {{0, "Bob"}}));
        EXPECT_EQ(line.face, 1);
    }
}

TEST_F(LogFormat, GoodsListsJoinTheirAmountsAndNameTheWagonWhenThereAreNone)
{
    // After kind and slot come oxen, sets, a word of bullets, the spare parts, a word of pounds
    // and the money in cents: 4E2 hex is 1,250, or $12.50. Oxen are told in yokes, rounded up, so
    // 3 make 2 yokes. With nothing to list, some kinds switch to the list numbered 20 higher,
    // which names the wagon.
    expectAll({
                  {"43 01 03 01 0000 00 00 00 00 0000 000004E2",
                   filled(1503, 5, {{2, "2 yokes, one set, and $12.50"}})},
                  {"43 01 00 00 0001 00 00 00 00 03E8 00000000", filled(1503, 5, {{2, "one bullet and 1,000 pounds"}})},
                  {"43 01 FF 80 8000 00 00 00 00 0000 80000000", filled(1503, 5, {{2, ""}})},  // negative amounts are left out
                  {"3F 01 00 00 0000 00 00 00 00 0000 00000000", filled(1523, 1, {{6, "Your party"}})},
                  {"42 01 00 00 0000 00 00 00 00 0000 00000000", filled(1523, 4, {{6, "Your party"}}), 1},
                  {"41 01 00 00 0000 00 00 00 00 0000 00000000", filled(1503, 3, {{2, ""}}), 1},
                  {"40 02 00 00 0000 00 00 01 00 0000 00000000", filled(1523, 2, {{6, "Jones"}})},
              },
              format);
}

TEST_F(LogFormat, TradesReadFromEitherPartyOrAThirdWagon)
{
    // The fourth byte holds two goods numbers, the first in its low half: 21 is sets, 1, against
    // bullets, 2. Two long words give the amounts, so 64 hex is 100 bullets. Number 7 is money in
    // cents and 8 stands for nothing.
    expectAll({
                  {"48 02 03 00 00000000 00000000", filled(1505, 11, {{0, "Jones"}, {3, "Brown"}})},
                  {"4C 02 01 21 00000005 00000064", filled(1505, 7, {{2, "5 sets"}, {4, "100 bullets"}, {6, "Jones"}})},
                  {"4C 01 02 21 00000005 00000064", filled(1525, 7, {{2, "5 sets"}, {4, "100 bullets"}, {6, "Jones"}})},
                  {"47 01 02 07 00002710 00000000", filled(1525, 2, {{2, "$100.00"}, {6, "Jones"}}), 1},
                  {"46 FF 01 06 00000032 00000000", filled(1505, 1, {{2, "50 pounds"}})},
                  {"46 FF 01 08 00000001 00000000", filled(1505, 1, {{2, "nothing"}})},
              },
              format);
}

TEST_F(LogFormat, RequestsFillTheirValue)
{
    // The entry is the kind less 84, so 58, which is 88, uses entry 4. For another wagon's request
    // a value of 0 takes entry 5 instead. Kind 5D treats any value but 0 as on, and 5C fills its
    // two ^6 signs with different wagons.
    expectAll({
                  {"58 02 01 00", filled(1526, 4, {{6, "Jones"}}), 1},
                  {"58 02 00 00", filled(1526, 5, {{6, "Jones"}}), 1},
                  {"58 01 07 00", filled(1506, 4, {{5, "7"}, {6, "Your party"}}), 1},
                  {"59 02 01 00", filled(1506, 5, {{5, "strenuous"}, {6, "Jones"}})},
                  {"5C 02 03 00", "1506.8 Jones asks the Brown."},
                  {"5D 02 00 00", filled(1506, 9, {{5, "off"}, {6, "Jones"}})},
                  {"5D 02 05 00", filled(1506, 9, {{5, "on"}, {6, "Jones"}})},
              },
              format);
}

TEST_F(LogFormat, DecisionsAppendTheirActions)
{
    // The kind picks the opening sentence, 69 the first and 6D the fifth, and the action adds a
    // second one. Action 4 has separate entries for one and for several, so value 3 takes 17 and
    // value 1 takes 16. An unknown action, as in the last row, adds nothing.
    expectAll({
                  {"69 01 96 00", filled(1507, 1, {{5, "150 pounds"}})},
                  {"6E 01 02 00", filled(1507, 6, {{0, "The train"}, {6, "your party"}}) + "you: broken wheel."},
                  {"6E 02 01 00", filled(1507, 6, {{0, "The train"}, {6, "Jones"}}) + "they: no oxen."},
                  {"6F 01 00 00", filled(1507, 25, {})},
                  {"6F 03 02 00", filled(1507, 24, {{5, "5"}, {7, "3"}})},
                  {"6D 04 03 00", filled(1507, 5, {}) + filled(1507, 17, {{5, "3"}})},
                  {"6D 04 01 00", filled(1507, 5, {}) + filled(1507, 16, {})},
                  {"6D 05 02 00", filled(1507, 5, {}) + filled(1507, 18, {{5, "grueling"}})},
                  {"6A 07 22 00", filled(1507, 2, {}) + filled(1507, 21, {{6, "Jones"}})},
                  {"6B 08 FF 00", filled(1507, 3, {}) + filled(1507, 22, {{5, "off"}})},
                  {"6D 09 01 00", filled(1507, 5, {}) + filled(1507, 23, {{6, "your party"}})},
                  {"6D 42 05 00", filled(1507, 5, {}) + filled(1507, 9, {}) + "Place6."},  // a figure at the end takes its period too
                  {"6D 42 11 00", filled(1507, 5, {}) + filled(1507, 27, {})},
                  {"6D 42 12 00", filled(1507, 5, {}) + filled(1507, 28, {})},
                  {"6C 82 41 00", filled(1507, 10, {{5, filled(1507, 13, {})}})},
                  {"6D 63 00 00", filled(1507, 5, {})},
              },
              format);
    // With a single wagon there is no train to speak of, so the same record speaks of the party
    // instead.
    gState->wagons = 1;
    EXPECT_EQ(format(hex("6E 02 01 00")), filled(1507, 6, {{0, "Your party"}, {6, "Jones"}}) + "they: no oxen.");
}

TEST_F(LogFormat, ChatQuotesTheMessageAndNamesTheOtherSide)
{
    // A message from this player uses the 1504 list in plain type, and one from another wagon uses
    // 1524 in bold. A single addressee gets wording of its own; for several, their number is
    // given.
    expectAll({
                  {"77 02 02 4869", filled(1524, 2, {{1, "Hi"}, {6, "Jones"}}), 1},
                  {"77 01 02 4869", filled(1504, 2, {{1, "Hi"}})},
                  {"76 01 02 4869 01 02", filled(1504, 3, {{1, "Hi"}, {5, "Jones"}})},
                  {"76 02 02 4869 01 01", filled(1524, 3, {{1, "Hi"}, {6, "Jones"}}), 1},
                  {"76 02 02 4869 02 01 03", filled(1524, 1, {{1, "Hi"}, {5, "2"}, {6, "Jones"}}), 1},
              },
              format);
}

TEST_F(LogFormat, WagonReferencesCarryTheCaptainsTitle)
{
    // The title goes before the captain's name, and this player's own wagon stays "your party"
    // whoever leads.
    gState->captain = 2;
    Bytes text;
    WagonRef(text, 2, false);
    EXPECT_EQ(text, pstr("Captain Jones"));
    WagonRef(text, 1, false);
    EXPECT_EQ(text, pstr("your party"));
    WagonRef(text, 1, true);
    EXPECT_EQ(text, pstr("Your party"));
    // The person number is E1 shifted right by five, which is 7; with no such member the result is
    // an empty string, a lone zero length byte.
    PersonRef(text, 0xE1);  // person 7 of a family of four
    EXPECT_EQ(text, Bytes{0});
    // Positions count from 1, so 0 can mean not found, and a comma counts only when a space
    // follows it.
    EXPECT_EQ(LastComma(pstr("a, b, c")), 5);
    EXPECT_EQ(LastComma(pstr("a,b")), 0);
    Bytes words = pstr("Bare Bones AZ[z");
    // Only A to Z change; the bracket, the next code after Z, shows that the range does not run
    // over.
    LowerString(words);
    EXPECT_EQ(words, pstr("bare bones az[z"));
}

// MARK: - Display lines

namespace {

// Adds a port, a view and a font of one fixed width to the formatting fixture, so that line breaks
// can be worked out by counting characters.
class LogWrap : public LogFormat {
protected:
    GrafPtr port;
    View view = std::make_shared<ViewRec>();

    void SetUp() override
    {
        LogFormat::SetUp();
        // Every character of the strike is 3 pixels wide.
        openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(3, 1, 2, 3))}});
        port = testPort(Rect{0, 0, 100, 200});
        SetPort(port);
        TextFont(0);
        TextSize(12);
        view->r = Rect{0, 0, 20, 66};  // 60 pixels of text: 19 characters on the first line, 15 after it
        view->style = TextStyleRec{0, 0, 1, 12, 0};
    }

    LogLine wrap(const std::string& text)
    {
        LogLine line;
        line.text = pstr(text);
        WrapLogLine(view, line);
        return line;
    }
};

} // namespace

TEST_F(LogWrap, LinesBreakAtTheLastSpaceThatFits)
{
    struct Case {
        const char* what;
        std::string text;
        Int nLines;
        std::array<Int, 5> starts;
    };
    // Starts are positions from 1, and the entry after the last line is one past the text. In the
    // two-line case 19 characters fit, but the space after the fourth word is the twentieth, so
    // the break falls back to the one at 15. A carriage return stays with the line it ends.
    const Case cases[] = {
        {"empty", "", 0, {0, 0, 0, 0, 0}},
        {"one line", "aaaa bbbb", 1, {1, 10, 0, 0, 0}},
        {"two lines", "aaaa bbbb cccc dddd eeee ffff", 2, {1, 16, 30, 0, 0}},
        {"a carriage return", "ab\rcd", 2, {1, 4, 6, 0, 0}},
        {"a word wider than the line", std::string(30, 'a'), 2, {1, 20, 31, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogLine line = wrap(c.text);
        EXPECT_EQ(line.nLines, c.nLines);
        EXPECT_EQ(line.lineStart, c.starts);
        EXPECT_EQ(line.text, pstr(c.text));
    }
}

TEST_F(LogWrap, TextTooLongForFourLinesEndsInAnEllipsis)
{
    std::string text;
    for (int i = 0; i < 20; ++i) text += "aaaa ";
    LogLine line = wrap(text);
    EXPECT_EQ(line.nLines, 4);
    // Lines of 15 characters start at 1, 16, 31 and 46. The fourth keeps 12 characters and the
    // ellipsis, 46 to 58, so the entry after it is 59.
    EXPECT_EQ(line.lineStart, (std::array<Int, 5>{1, 16, 31, 46, 59}));
    ASSERT_EQ(line.text[0], 58);
    // C9 is the ellipsis in Mac Roman, a single character that replaces the rest of the text; the
    // length byte shrinks to match.
    EXPECT_EQ(line.text[58], 0xC9);
    EXPECT_EQ(Bytes(line.text.begin() + 1, line.text.begin() + 58), macRoman(text.substr(0, 57)));
}

TEST_F(LogWrap, FormattingWithAViewAdvancesTheFirstLine)
{
    gState->names[2] = pstr("Jones");
    LogLine line;
    Int first = 4;
    FormatMessage(view, record(hex("15 02")), 0, first, line);
    EXPECT_EQ(line.firstLine, 4);
    // The filled template is 35 characters long and splits into 19, 15 and 1. The next record
    // therefore starts three lines on, at 4 + 3 = 7.
    EXPECT_EQ(line.nLines, 3);
    EXPECT_EQ(first, 7);
}

TEST(LogTemplates, TheGameFileHoldsEveryEntryTheFormattersReach)
{
    // Here the game's own resource file is read, since made-up lists cannot show that the real
    // ones are long enough.
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    struct Case {
        Int list;
        Int entries;
    };
    const Case cases[] = {{1500, 12}, {1501, 20}, {1502, 48}, {1503, 7}, {1504, 3}, {1505, 15}, {1506, 11},
                          {1507, 28}, {1522, 41}, {1523, 7},  {1524, 3},  {1525, 15}, {1526, 5},  {3019, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        Handle h = GetResource(os("STR#"), c.list);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->u16(0), c.entries);
        Bytes last;
        GetIndString(last, c.list, c.entries);
        // Fetching the last entry as well as the count shows that the list really reaches that far
        // with text in it.
        EXPECT_GT(last.size(), 1u);
    }
    // The numbering holds: landmark arrivals sit where kind 45 looks for them.
    Bytes arrival;
    GetIndString(arrival, 1502, 26);
    EXPECT_NE(PStrPos(pstr("^5"), arrival), -1);
    // A crossing choice replaces the whole decision text, so its template must read as a sentence.
    Bytes crossing;
    GetIndString(crossing, 1507, 10);
    // The size is checked first because the next line reads the first character, which follows the
    // length byte.
    ASSERT_GT(crossing.size(), 3u);
    EXPECT_TRUE(crossing[1] >= 'A' && crossing[1] <= 'Z');
    EXPECT_NE(PStrPos(pstr("^5"), crossing), -1);
}
