// A one-wagon journey at a river, over the game's own resources and menus, shared by the crossing's and
// the raft's tests.
#pragma once

#include "CoreFixture.h"
#include "ModelFixture.h"

#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Raft.h"
#include "Game/River.h"
#include "Game/Utils.h"

#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/OSUtils.h"

#include <algorithm>

namespace river_test {

using namespace core_test;

// The model tests' view of the packets queued so far.
struct QueuedPackets : ModelFixture {
    using ModelFixture::take;
    using ModelFixture::takePackets;
};

// This machine leads; this player is slot 0.
class RiverTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        RiverResetForTesting();
        RaftResetForTesting();
        gMourning = false;
        gArrivedAt = -2;
        gMySlot = 0;
        for (auto* s : {gState.get(), gTrain.get()}) {
            GameState fresh;
            s->copy(fresh);
            s->mode = kModeJourney;
            s->wagons = 1;
            s->slots = 1;
            s->startWagons = 1;
            s->order[0] = 0;
            s->leader = gMyID;
            s->landmark = 0;
            s->riverDepth = 7;
            s->riverWidth = 620;
            s->rain = 150;
            Wagon& w = *s->wagon[0];
            w.people = 5;
            w.startPeople = 5;
            w.illness.fill(kIllnessWell);
            w.supply = {6, 8, 200, 2, 1, 1, 900};
            w.money = 10000;
            w.node = gMyID;
            w.family = {pstr("Abel"), pstr("Hester"), pstr("Tobiah"), pstr("Ruth")};
        }
        openWindow();
        MenusInit();
        takePackets();
    }
    void TearDown() override
    {
        PanelsResetForTesting();
        RiverResetForTesting();
        RaftResetForTesting();
        VBLRunner::reset();
        CoreTest::TearDown();
    }

    static Wagon& mine() { return *gState->wagon[0]; }

    // A new window with no panels, for the next case of a table.
    void fresh()
    {
        PanelsResetForTesting();
        WindowManager::shared().resetForTesting();
        Events::reset();
        RiverResetForTesting();
        openWindow();
        MenusInit();
    }

    // A solo crossing decided as given, its scene open and built: its world.
    SpriteWorld startCrossing(Int method, Int outcome)
    {
        fresh();
        gCrossWagons = 1;
        gCrossMethod = method;
        gCrossOutcome = gCrossResult = outcome;
        OpenPanel(CrossingPanel);
        OpenPending();
        return CrossingWorldForTesting();
    }

    // Timer runs, each in a pass where the tick count moved.
    void runTimers(Int passes)
    {
        for (Int i = 0; i < passes; ++i) {
            advance(1);
            TimersRun();
            OpenPending();
        }
    }
    // Sends the panel an item hit, as its button would.
    static void hit(ViewProc proc, Int item)
    {
        const View panel = FindPanel(proc);
        ASSERT_TRUE(panel);
        Msg m{kMsgClick, item, 0, {}};
        proc(panel, m);
        OpenPending();
    }
    static void openRiver()
    {
        OpenPanel(RiverPanel);
        OpenPending();
    }
    static std::vector<PacketHeader> takePackets() { return QueuedPackets::takePackets(); }
    static std::vector<Bytes> take(Int type) { return QueuedPackets::take(type); }
    static bool gameItemEnabled(Int item) { return GetMHandle(1001)->items[static_cast<std::size_t>(item - 1)].enabled; }
    static std::string itemText(ViewProc proc, Int n)
    {
        Bytes s;
        GetItemText(FindPanel(proc), n, s);
        return str(s);
    }
    // A seed whose first draw of RandomN(n) is the wanted value; 0 when none is found.
    static Int seedDrawing(Int n, Int value)
    {
        for (Int seed = 1; seed < 200000; ++seed) {
            qd.randSeed = static_cast<std::int32_t>(seed);
            if (RandomN(n) == value) return seed;
        }
        return 0;
    }
    // The seed after k draws from seed.
    static Int advanced(Int seed, Int k)
    {
        qd.randSeed = static_cast<std::int32_t>(seed);
        for (Int i = 0; i < k; ++i) RandomN(100);
        return qd.randSeed;
    }
};

} // namespace river_test
