#include "Game/Log.h"

#include "Game/Brenvale.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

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
    ByteWriter w;
    w.u16(year);
    w.u8(month);
    w.u8(day);
    w.raw(record);
    return w.bytes;
}

Ptr record(const Bytes& bytes) { return Ptr(makeHandle(bytes), 0); }

Bytes logBytes(Int from, Int n) { return Bytes(gLogBuffer->bytes.begin() + from, gLogBuffer->bytes.begin() + from + n); }

// Places records back to back in the log buffer, as the drain would, without date lines.
void placeLog(const std::vector<Bytes>& records)
{
    ResetLog();
    for (const Bytes& r : records) {
        std::copy(r.begin(), r.end(), gLogBuffer->bytes.begin() + gLogInfo.end.offset);
        gLogInfo.end = NextMessage(gLogInfo.end);
    }
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    for (const char* kind : {"60", "68", "70", "75", "79", "FF"}) {
        SCOPED_TRACE(kind);
        EXPECT_EXIT(NextMessage(record(hex(kind))), [](int) { return true; }, "");
    }
}

TEST(NewsRecords, HeaderCarriesTheLocalDateAndSendActionQueuesEightBytesToEveryone)
{
    gState->year = 1848;
    gState->month = 5;
    gState->day = 31;
    EXPECT_EQ(newsHeader(45).bytes, hex("0738 05 1F 2D"));

    ASSERT_EQ(PacketsInit(), noErr);
    SendAction(kActionRest, 3);
    const auto& buffer = *gPackets[0];
    EXPECT_EQ(buffer.state, 1);
    EXPECT_EQ(buffer.dest, 255);
    EXPECT_EQ(buffer.p->type, 0);
    EXPECT_EQ(buffer.p->flags, 128);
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
    const Case cases[] = {
        {"nothing after it", {date}, true},
        {"only hidden records", {date, hidden, hidden}, true},
        {"hidden then shown", {date, hidden, shown}, false},
        {"another date first", {date, hidden, date, shown}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeLog(c.log);
        EXPECT_EQ(IsHidden(gLogInfo.base, me), c.hidden);
    }
    ResetLog();
}

TEST_F(LogTest, FilterQueuesEvenEntriesUntilTheQueueIsFull)
{
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    EXPECT_EQ(gNewsQueue->cur - gNewsQueue->start, 8);
    EXPECT_EQ(Bytes(gNewsQueue->buffer->bytes.begin(), gNewsQueue->buffer->bytes.begin() + 8),
              hex("0006 0738 04 01 00 00"));
    NewsFilter(newsPacket(news(1848, 4, 1, hex("77 01 00"))));  // 7 data bytes, stored as 8
    EXPECT_EQ(gNewsQueue->cur - gNewsQueue->start, 18);
    EXPECT_EQ(gNewsQueue->buffer->u16(8), 8);
    EXPECT_EQ(gNewsQueue->buffer->u8(17), 0);

    // An entry that exactly fills the rest is taken; one byte more is refused and counted.
    Int room = gNewsQueue->end - gNewsQueue->cur;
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
    FlushNews();
    EXPECT_EQ(gLogInfo.count, 0);
}

TEST_F(LogTest, DrainPutsADateLineBeforeEachNewDay)
{
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    NewsFilter(newsPacket(news(1848, 4, 1, hex("15 01"))));
    NewsFilter(newsPacket(news(1848, 4, 2, hex("77 01 01 41"))));
    gNewsQueue->lost = 3;
    FlushNews();
    EXPECT_TRUE(gNewsQueue->isEmpty());
    EXPECT_EQ(gNewsQueue->lost, 0);
    EXPECT_EQ(gLogInfo.count, 5);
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
    gNewsTarget = gNewsQueue2;
    NewsFilter(newsPacket(news(1848, 4, 1, hex("00 01"))));
    gNewsTarget = gNewsQueue;
    FlushNews();
    EXPECT_EQ(gNewsTarget, gNewsQueue);
    EXPECT_TRUE(gNewsQueue2->isEmpty());
    EXPECT_EQ(gLogInfo.count, 3);
    EXPECT_EQ(logBytes(6, 4), hex("0000 0001"));
}

TEST_F(LogTest, EveryEighthRecordIsIndexed)
{
    for (int i = 0; i < 16; ++i) NewsFilter(newsPacket(news(1848, 4, 1, hex("00 00"))));
    FlushNews();
    EXPECT_EQ(gLogInfo.count, 17);  // the date line and 16 records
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
    for (Case c : {Case{80, 10, 16}, Case{24, 3, 8}}) {
        SCOPED_TRACE(c.records);
        ResetLog();
        for (int i = 0; i < c.records; ++i) {
            Bytes entry = hex("0006 07380401 00");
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
        EXPECT_EQ(gLogTop, 30 - 3 * c.dropped);
        EXPECT_EQ(gLogMax, 40 - 3 * c.dropped);
        EXPECT_EQ(logBytes(0, 2), (Bytes{0, static_cast<std::uint8_t>(c.dropped)}));
        for (Int k = 0; k < gLogInfo.blocks; ++k) {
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
    for (int i = 0; i < 5200; ++i) AppendMessage(record(hex("0006 07380401 0000")));
    EXPECT_LE(gLogInfo.end - gLogInfo.base, kLogBufferSize);
    EXPECT_EQ(gLogInfo.trimMsgs % 8, 0);
    EXPECT_EQ(gLogInfo.count + gLogInfo.trimMsgs, 5200);
    EXPECT_EQ(gLogInfo.end - gLogInfo.base, 2 * gLogInfo.count);
}

TEST(LogInfo, ImageHoldsTheEndAsAnAddressAndTheCountsAsWords)
{
    ResetLog();
    gLogInfo.end = gLogInfo.base + 0x1234;
    gLogInfo.blocks = 3;
    gLogInfo.trimBytes = 0x10;
    gLogInfo.trimMsgs = 8;
    gLogInfo.trimLines = 0x11;
    gLogInfo.trimTop = -2;
    gLogInfo.count = 0x12345;
    gLogInfo.lines = 0x20;
    gLogInfo.lastDate = 0x07380401;
    const char* fixture = "00100000 00101234 0003 0010 0008 0011 FFFE 2345 00000000 0020 00000000 07380401";
    EXPECT_EQ(gLogInfo.bytes(), hex(fixture));

    LogInfo back;
    back.load(hex(fixture));
    EXPECT_EQ(back.base, Ptr(gLogBuffer, 0));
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
