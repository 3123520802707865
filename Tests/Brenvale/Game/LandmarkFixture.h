// The game window with a journey standing at a landmark, as the talk and trade panels find it: gState
// holds the train (slot 0 this player's wagon), and the packets the panels queue wait to be taken.
#pragma once

#include "CoreFixture.h"

#include "Game/Brenvale.h"
#include "Game/Model.h"
#include "Game/Packets.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/TextEdit.h"

#include <algorithm>
#include <vector>

namespace core_test {

// The pixels the text needs when TextBox lays it out in a box of that width, in the given face.
inline Int textBoxHeight(const Bytes& chars, Int width, const TextStyleRec& style)
{
    GrafPtr saved = thePort;
    GrafPtr port = testPort(Rect{0, 0, 400, 400});
    SetPort(port);
    TextFont(style.font);
    TextFace(style.face);
    TextSize(style.size);
    TEHandle te = TENew(Rect{0, 0, 400, width}, Rect{0, 0, 400, width});
    TESetText(chars, static_cast<Int>(chars.size()), te);
    TECalText(te);
    SetPort(saved);
    return te->nLines() * te->lineHeight;
}

// Whether the text reads in full in the text item of the general stop alert (alert 2003 in Utils.r), in
// the system font.
inline bool fitsTheGeneralAlert(const Bytes& chars)
{
    constexpr Rect kText{12, 74, 96, 368};
    return textBoxHeight(chars, kText.right - kText.left, TextStyleRec{0, normal, srcCopy, 12, 0}) <= kText.bottom - kText.top;
}

class LandmarkTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        // Nothing dispatches: the tests read what was queued.
        VRemove(gNetVBL);
        train(1);
        openWindow();
        ParamText(Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0});
    }
    void TearDown() override
    {
        ClearKeys();
        VBLRunner::reset();
        CoreTest::TearDown();
    }

    // A journey of the given wagons in slots 0 up, named after their slots, standing at landmark 4; every
    // wagon holds 8 oxen, 10 sets, 100 bullets, a spare of each part, 1,000 pounds and $100.
    static void train(Int wagons)
    {
        GameState& s = *gState;
        s.year = 1848;
        s.month = 6;
        s.day = 1;
        s.mode = kModeJourney;
        s.landmark = 4;
        s.toNext = 0;
        s.wagons = wagons;
        s.slots = wagons;
        s.startWagons = wagons;
        s.leader = 42;
        s.opt248 = 0;
        s.order.fill(kNone);
        for (Int i = 0; i < wagons; ++i) {
            s.order[static_cast<std::size_t>(i)] = i;
            s.names[static_cast<std::size_t>(i)] = pstr(std::string("Wagon ") + static_cast<char>('A' + i));
            Wagon& w = *s.wagon[static_cast<std::size_t>(i)];
            w.people = 4;
            w.supply = {8, 10, 100, 1, 1, 1, 1000};
            w.money = 10000;
            w.x5E = kNone;
        }
        gMySlot = 0;
    }
    static Wagon& mine() { return *gState->wagon[0]; }

    // The data of the queued packets of one type, in queue order; their buffers are freed, the others' kept.
    static std::vector<Bytes> take(Int type)
    {
        std::vector<std::shared_ptr<PacketBuffer>> queued;
        for (const auto& b : gPackets)
            if (b->state == 1) queued.push_back(b);
        std::sort(queued.begin(), queued.end(), [](const auto& a, const auto& b) { return a->p->serial < b->p->serial; });
        std::vector<Bytes> out;
        for (const auto& b : queued) {
            if (b->p->type != type) continue;
            out.push_back(b->p->data);
            b->state = 0;
        }
        return out;
    }
    static std::string param(Int n) { return str(paramStrings[static_cast<std::size_t>(n)]); }
    static std::string entry(Int id, Int n)
    {
        Bytes s;
        GetIndString(s, id, n);
        return str(s);
    }
};

} // namespace core_test
