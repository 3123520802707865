// The game window over the game's resource files with a one-wagon journey in gTrain, gState and gPrev, the
// packet bus to catch what the travel screen sends, and the travel screen's own state back at its start.
#pragma once

#include "CoreFixture.h"
#include "QueuedPackets.h"

#include "Game/Brenvale.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Talk.h"
#include "Game/Trade.h"
#include "Game/Travel.h"

#include <algorithm>
#include <vector>

namespace travel_test {

using namespace core_test;

class TravelFixture : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        gTrain = std::make_shared<GameState>();
        gState = std::make_shared<GameState>();
        gPrev = std::make_shared<GameState>();
        gMySlot = 0;
        gShownLandmark = -1;
        gArrivedAt = -2;
        gShownStatus = gShownPace = gShownMiles = 0;
        gTrailDots.fill(nullptr);
        gTradeWithEmigrant = false;
        gTalkTurn = 1;
        GameState& t = *gTrain;
        t.year = 1848;
        t.month = 5;
        t.day = 2;
        t.mode = kModeJourney;
        t.wagons = t.startWagons = t.slots = 1;
        t.order[0] = 0;
        t.names[0] = pstr("Marsh");
        t.leader = gMyID;
        t.landmark = 2;
        t.toNext = 30;
        t.miles = 274;
        Wagon& w = *t.wagon[0];
        w.people = 4;
        w.supply = {6, 8, 140, 1, 1, 1, 700};
        w.money = 4250;
        w.node = gMyID;
        share();
    }
    void TearDown() override
    {
        VBLRunner::reset();
        CoreTest::TearDown();
    }

    // gTrain as the last broadcast brought it.
    static void share()
    {
        CopyState(*gTrain, *gState);
        CopyState(*gTrain, *gPrev);
    }
    static Wagon& mine(GameState& s) { return *s.wagon[0]; }

    // The packets queued since the last call, in queue order; their buffers are freed.
    static std::vector<PacketHeader> takeAll() { return TakeQueuedPackets(); }
    // The data of the queued packets of one type; every queued buffer is freed.
    static std::vector<Bytes> take(Int type)
    {
        std::vector<Bytes> out;
        for (const PacketHeader& p : takeAll())
            if (p.type == type) out.push_back(p.data);
        return out;
    }
    // The command codes queued, and the actions (news kind 109) as code << 8 | argument.
    static std::vector<Int> commands(std::vector<Int>* actions = nullptr)
    {
        std::vector<Int> out;
        for (const PacketHeader& p : takeAll()) {
            const Bytes& d = p.data;
            if (p.type == kPacketCommand && !d.empty()) out.push_back(d[0]);
            if (actions && p.type == kPacketNews && d.size() > 6 && d[4] == 109) actions->push_back(d[5] << 8 | d[6]);
        }
        return out;
    }
    void runTimers(Int passes)
    {
        for (Int i = 0; i < passes; ++i) {
            advance(1);
            TimersRun();
        }
    }
    // Opens the panel and lets the pending ones open.
    static View open(ViewProc proc)
    {
        OpenPanel(proc);
        OpenPending();
        return FindPanel(proc);
    }
    // An item hit sent to the panel's procedure, as a click on it would.
    static void hit(ViewProc proc, Int item)
    {
        const View panel = FindPanel(proc);
        ASSERT_TRUE(panel);
        Msg m{kMsgClick, item, 0, {}};
        proc(panel, m);
        OpenPending();
    }
    static std::string itemText(ViewProc proc, Int item)
    {
        Bytes text;
        GetItemText(FindPanel(proc), item, text);
        return str(text);
    }
};

} // namespace travel_test
