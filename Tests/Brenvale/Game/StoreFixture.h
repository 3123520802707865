// The game window with a one-wagon journey in gState and the packet bus, for the store and the menu
// commands: the player's wagon, its goods and money, and the packets the screens queued.
#pragma once

#include "CoreFixture.h"

#include "Game/Brenvale.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Setup.h"
#include "Game/Store.h"

#include "MacToolbox/OSUtils.h"

#include <algorithm>
#include <vector>

namespace store_test {

class StoreFixture : public core_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        // The packets stay queued for the test to read: no dispatcher hands them on.
        VRemove(gNetVBL);
        gState->copy(GameState{});
        gState->mode = kModeJourney;
        gState->wagons = 1;
        gState->slots = 1;
        gState->order.fill(kNone);
        gState->order[0] = 0;
        gState->leader = gMyID;
        gState->landmark = -1;
        gState->toNext = 0;
        gMySlot = 0;
        wagon().money = 100000;
        wagon().supply = {};
        wagon().flags = 0;
        gStartMoney = 0;
        gStartSupplies = {};
        gFormingShown = false;
        gPlaying = 2;
        openWindow();
        takePackets();
    }
    void TearDown() override
    {
        VBLRunner::reset();
        CoreTest::TearDown();
    }

    static Wagon& wagon() { return *gState->wagon[0]; }

    // The packets queued since the last call, in queue order, as (type, data); their buffers are freed.
    static std::vector<std::pair<Int, Bytes>> takePackets()
    {
        std::vector<std::shared_ptr<PacketBuffer>> queued;
        for (const auto& b : gPackets)
            if (b->state == 1) queued.push_back(b);
        std::sort(queued.begin(), queued.end(), [](const auto& a, const auto& b) { return a->p->serial < b->p->serial; });
        std::vector<std::pair<Int, Bytes>> out;
        for (const auto& b : queued) {
            out.push_back({b->p->type, b->p->data});
            b->state = 0;
        }
        return out;
    }

    // Opens the store in one form and lets it open.
    static View openStore(Boolean outfitting)
    {
        gFormingShown = outfitting;
        OpenPanel(StorePanel);
        pump();
        return FindPanel(StorePanel);
    }
    static void type(const View& store, const std::array<const char*, kSupplyCount>& quantities)
    {
        for (Int k = 0; k < kSupplyCount; ++k) {
            const std::string q = quantities[static_cast<std::size_t>(k)];
            SetItemText(store, 17 + k, core_test::text(q), static_cast<Int>(q.size()));
        }
    }
    static void click(const View& panel, Int item)
    {
        Msg msg{kMsgClick, item, 0, {}};
        panel->user(panel, msg);
        pump();
    }
    // The notice now over the store, by its procedure; none when no notice is open.
    static ViewProc openNotice()
    {
        for (ViewProc p : {CantAffordPanel, NeedOxenFoodPanel, StoreHelpPanel, TooManyPanel})
            if (FindPanel(p)) return p;
        return nullptr;
    }
};

} // namespace store_test
