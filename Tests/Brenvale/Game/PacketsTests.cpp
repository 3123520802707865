/*
 * Drives the packet queue along its path: QueuePackets cuts a message into numbered parts and puts
 * them in free buffers, the vertical-blanking task walks the buffers, and the filter registered
 * for a part's type receives it. The fixture swaps the tick clock for a counter moved by hand, so
 * the dispatcher's ten-tick period can be checked exactly; other cases call DispatchPackets
 * directly and need no time to pass. Buffers, filters and the serial counter are globals, so
 * PacketsInit runs before each case, and closing the network and clearing the filters follows it.
 */
#include "Game/Packets.h"

#include "MacToolbox/Events.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Rounded up from 1,000,000,000 / 60, so a run of ticks lands just past its boundary, not just
// short: ten come to 166,666,670.
constexpr std::uint64_t kTick = 16'666'667;

class PacketBus : public ::testing::Test {
protected:
    static inline std::atomic<std::uint64_t> sNow{1'000'000'000};
    struct Seen {
        Int filter;
        Int type;
        Int serial;
        Int part;
        Bytes data;
    };
    std::vector<Seen> seen;

    void SetUp() override
    {
        sNow = 1'000'000'000;
        // The lambda captures nothing and so can read only static state, which is why the time is
        // a static member.
        TickClock::setSource([] { return sNow.load(); });
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        VBLRunner::run();  // the runner's first run only sets its starting tick
    }
    void TearDown() override
    {
        CloseNetwork();
        // Filters made by recorder() hold this fixture's address, so none may outlive it.
        gFilters.clear();
        VBLRunner::reset();
        TickClock::setSource(nullptr);
    }
    static void advance(Int ticks) { sNow += static_cast<std::uint64_t>(ticks) * kTick; }
    static Int queued()
    {
        Int n = 0;
        for (const auto& b : gPackets) n += b->state == 1;
        return n;
    }
    // Copies the part's bytes into seen, because the buffer is free for another part once the
    // dispatcher has passed it.
    PacketFilterProc recorder(Int filter)
    {
        return [this, filter](const PacketHeader& p) { seen.push_back({filter, p.type, p.serial, p.part, p.data}); };
    }
};

} // namespace

TEST_F(PacketBus, InitMakesSixteenFreeBuffersAndArmsTheDispatcher)
{
    EXPECT_EQ(gPackets.size(), 16u);
    EXPECT_EQ(queued(), 0);
    ASSERT_TRUE(gNetVBL);
    EXPECT_EQ(gNetVBL->qType, 1);
    EXPECT_EQ(gNetVBL->vblCount, 10);
    EXPECT_EQ(gMyID, 42);
}

TEST_F(PacketBus, MessagesSplitIntoPartsOfAtMost572Bytes)
{
    gSerial = 5;
    Bytes data(573, 0);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    // 573 bytes make parts of 572 and 1, each 14 longer in its length field: 586 and 15. The
    // answer is the first part's serial, and type 0x102 is stored as its low byte, 2.
    EXPECT_EQ(QueuePackets(0x102, 255, data, 573, 128), 5);
    ASSERT_EQ(queued(), 2);
    const PacketHeader& first = *gPackets[0]->p;
    const PacketHeader& second = *gPackets[1]->p;
    EXPECT_EQ(first.serial, 5);
    EXPECT_EQ(second.serial, 6);
    EXPECT_EQ(gSerial, 7);
    EXPECT_EQ(first.length, 586);
    EXPECT_EQ(second.length, 15);
    EXPECT_EQ(second.data, Bytes{static_cast<std::uint8_t>(572 & 0xFF)});
    for (const PacketHeader* p : {&first, &second}) {
        EXPECT_EQ(p->sender, 42);
        EXPECT_EQ(p->parts, 2);
        EXPECT_EQ(p->flags, 128);
        EXPECT_EQ(p->type, 2);
        EXPECT_EQ(p->x0C, 2);
    }
    EXPECT_EQ(first.part, 1);
    EXPECT_EQ(second.part, 2);
    EXPECT_EQ(gPackets[0]->dest, 255);
    EXPECT_EQ(gPackets[0]->retries, 40);
    EXPECT_EQ(gPackets[0]->busy, 0);

    // Exactly 572 bytes still fit one part. The destination also keeps only its low byte, so 0x107
    // becomes 7.
    EXPECT_EQ(QueuePackets(2, 0x107, Bytes(572, 1), 572, 0), 7);
    EXPECT_EQ(queued(), 3);
    EXPECT_EQ(gPackets[2]->dest, 7);
    EXPECT_EQ(gPackets[2]->waiting, 1);
}

TEST_F(PacketBus, ShortBytesArePaddedAndEmptyMessagesQueueNothing)
{
    EXPECT_EQ(QueuePackets(0, 255, hex("01 02"), 5, 0), 0);
    EXPECT_EQ(gPackets[0]->p->data, hex("01 02 00 00 00"));
    EXPECT_EQ(gPackets[0]->p->length, 19);
    // 0 is also a valid first serial, so the answer alone can't show that nothing was queued; the
    // buffer count and the unmoved gSerial do.
    EXPECT_EQ(QueuePackets(0, 255, hex("01 02"), 0, 0), 0);
    EXPECT_EQ(QueuePackets(0, 255, hex("01 02"), -3, 0), 0);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(gSerial, 1);
}

TEST_F(PacketBus, FiltersAreOnePerTypeAndRemovalMovesTheLastIntoTheGap)
{
    AddFilter(1, recorder(1));
    AddFilter(2, recorder(2));
    AddFilter(7, recorder(7));
    AddFilter(0x102, recorder(22));  // same low byte: replaces
    ASSERT_EQ(gFilters.size(), 3u);
    QueuePackets(2, 255, hex("AA"), 1, 0);
    DispatchPackets(gNetVBL);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].filter, 22);

    // The table goes from types 1, 2, 7 to 7, 2: the last entry fills the hole, so order is not
    // kept.
    RemoveFilter(1);
    ASSERT_EQ(gFilters.size(), 2u);
    EXPECT_EQ(gFilters[0].type, 7);
    RemoveFilter(9);
    EXPECT_EQ(gFilters.size(), 2u);
    // Removal tells types apart as adding does, by the low byte.
    RemoveFilter(0x202);
    ASSERT_EQ(gFilters.size(), 1u);
    EXPECT_EQ(gFilters[0].type, 7);
}

TEST_F(PacketBus, AThirteenthFilterTypeIsFatal)
{
    for (Int type = 0; type < 12; ++type) AddFilter(type, recorder(type));
    // Type 3 is already present and is replaced, so a full table still accepts it; only a new type
    // overflows.
    AddFilter(3, recorder(3));
    EXPECT_EQ(gFilters.size(), 12u);
    // The fatal exit ends the process whatever its status; it must not come back.
    EXPECT_EXIT(AddFilter(12, recorder(12)), [](int) { return true; }, "");
}

TEST_F(PacketBus, DispatcherRunsEveryTenTicksAndDeliversEachTypeToItsFilter)
{
    for (Int type : {0, 1, 2, 6, 7}) AddFilter(type, recorder(type));
    // The six packets fill buffers 0 to 5 in this order, and type 3 has no filter.
    for (Int type : {7, 6, 2, 1, 0, 3}) QueuePackets(type, 255, Bytes{static_cast<std::uint8_t>(type)}, 1, 0);
    advance(9);
    VBLRunner::run();
    EXPECT_TRUE(seen.empty());
    advance(1);
    VBLRunner::run();
    ASSERT_EQ(seen.size(), 5u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].filter, seen[i].type);
        EXPECT_EQ(seen[i].data, Bytes{static_cast<std::uint8_t>(seen[i].type)});
    }
    EXPECT_EQ(seen[0].type, 7);  // in buffer order
    EXPECT_EQ(queued(), 0);      // the type without a filter was dropped too
    EXPECT_EQ(gNetVBL->vblCount, 10);

    QueuePackets(1, 255, hex("01"), 1, 0);
    advance(10);
    VBLRunner::run();
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(PacketBus, SeventeenthPartFailsUntilTheNextPass)
{
    for (int i = 0; i < 16; ++i) EXPECT_GE(QueuePackets(0, 255, hex("01"), 1, 0), 0);
    EXPECT_FALSE(gQueueFull);
    EXPECT_EQ(QueuePackets(0, 255, hex("01"), 1, 0), -1);
    EXPECT_TRUE(gQueueFull);
    DispatchPackets(gNetVBL);
    EXPECT_EQ(queued(), 0);
    gQueueFull = false;
    // A message too long for the free buffers keeps the parts that were queued.
    for (int i = 0; i < 14; ++i) QueuePackets(0, 255, hex("01"), 1, 0);
    // Two of the three parts take the last two buffers before the third fails, so -1 doesn't mean
    // that nothing was queued.
    EXPECT_EQ(QueuePackets(0, 255, Bytes(572 * 3, 0), 572 * 3, 0), -1);
    EXPECT_EQ(queued(), 16);
}

TEST_F(PacketBus, PartsQueuedByAFilterWaitUnlessTheirBufferComesLater)
{
    // Buffer 0 holds the first packet; its filter's reply takes buffer 1 (later: this pass). The second
    // filter's reply finds buffer 0 free again (earlier: the next pass).
    AddFilter(1, [this](const PacketHeader& p) {
        seen.push_back({1, p.type, p.serial, p.part, p.data});
        QueuePackets(2, 255, hex("02"), 1, 0);
    });
    AddFilter(2, [this](const PacketHeader& p) {
        seen.push_back({2, p.type, p.serial, p.part, p.data});
        // The size is 2 on this filter's first call, so it queues one type 6 packet; the bound
        // stops it from replying without end.
        if (seen.size() < 3) QueuePackets(6, 255, hex("06"), 1, 0);
    });
    AddFilter(6, recorder(6));
    QueuePackets(1, 255, hex("01"), 1, 0);
    DispatchPackets(gNetVBL);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].filter, 2);
    EXPECT_EQ(queued(), 1);
    DispatchPackets(gNetVBL);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].filter, 6);
}

TEST_F(PacketBus, DrainDropsFiltersAndPacketsAndCloseEndsQueueing)
{
    AddFilter(0, recorder(0));
    QueuePackets(0, 255, hex("01"), 1, 0);
    DrainPackets();
    EXPECT_TRUE(gFilters.empty());
    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(seen.empty());

    CloseNetwork();
    EXPECT_TRUE(gPackets.empty());
    // Cleared first, so that the flag seen below can come only from the call after closing.
    gQueueFull = false;
    EXPECT_EQ(QueuePackets(0, 255, hex("01"), 1, 0), -1);
    EXPECT_TRUE(gQueueFull);
    // Twenty ticks are two full periods; an installed task would have counted down in them.
    advance(20);
    VBLRunner::run();  // the dispatcher is no longer installed
    EXPECT_EQ(gNetVBL->vblCount, 10);
}
