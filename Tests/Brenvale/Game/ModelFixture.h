// The train the model tests start from, and the packets the model queued.
#pragma once

#include "Game/Model.h"
#include "Game/Packets.h"

#include "QueuedPackets.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/QuickDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

class ModelFixture : public ::testing::Test {
protected:
    static constexpr std::uint64_t kTick = 16'666'667;
    static inline std::atomic<std::uint64_t> sNow{1'000'000'000};

    void SetUp() override
    {
        sNow = 1'000'000'000;
        TickClock::setSource([] { return sNow.load(); });
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
    }
    void TearDown() override
    {
        VBLRunner::reset();
        TickClock::setSource(nullptr);
    }
    static void advance(Int ticks) { sNow += static_cast<std::uint64_t>(ticks) * kTick; }

    static GameState& train() { return *gTrain; }
    static Wagon& wagon(Int i = 0) { return *gTrain->wagon[static_cast<std::size_t>(i)]; }

    // A journey under way and moving, led by this machine, with wagons of five people and plenty of
    // everything, in slots 0 up; this player is slot 0. The draws of NewTrain are spent before the seed is
    // set, so a test's seed drives only what it tests.
    static void startTrain(Int wagons = 1, Int seed = 1)
    {
        GameState& t = *gTrain;
        t.month = 4;
        t.day = 10;
        t.wagons = wagons;
        for (Int i = 0; i < wagons; ++i) {
            Wagon& w = wagon(i);
            w.people = 5;
            w.supply = {8, 10, 100, 1, 1, 1, 1000};
            w.money = 10000;
            w.node = i == 0 ? gMyID : gMyID + i;
        }
        NewTrain();
        t.mode = kModeJourney | kModeMoving;
        t.landmark = 2;
        t.toNext = 100;
        t.temperature = 3;
        t.weather = 0;
        gMySlot = 0;
        CopyState(t, *gState);
        takePackets();
        qd.randSeed = seed;
    }

    // The packets queued since the last call, in queue order; their buffers are freed.
    static std::vector<PacketHeader> takePackets() { return TakeQueuedPackets(); }
    // The data of the queued packets of one type.
    static std::vector<Bytes> take(Int type)
    {
        std::vector<Bytes> out;
        for (const PacketHeader& p : takePackets())
            if (p.type == type) out.push_back(p.data);
        return out;
    }
    // The kinds (byte 4, after the date) of the queued news records.
    static std::vector<Int> newsKinds()
    {
        std::vector<Int> kinds;
        for (const Bytes& b : take(kPacketNews)) kinds.push_back(b.size() > 4 ? b[4] : -1);
        return kinds;
    }
};
