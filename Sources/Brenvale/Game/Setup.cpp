/*
 * Takes a player from the start of party set-up to the first day of the journey, and keeps a list
 * of other machines in the lobby. TravelTheTrail empties the shared state and opens IntroPanel,
 * which leads to PartyPanel2 and on to the store; StartSolo makes a train of one wagon and opens
 * MonthPanel, which sets date and weather and begins the travel. The party's choices live in
 * globals and are copied into slot 0 of gTrain, from which StartSolo fills gState and gPrev.
 * LobbyVBL broadcasts lobbyPacket and drops silent machines, while LobbyFilter reads the same
 * packet from others.
 */
#include "Game/Setup.h"

#include "Game/Config.h"
#include "Game/Main_.h"
#include "Game/MenuItems.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Store.h"
#include "Game/Title.h"
#include "Game/Utils.h"

#include "MacToolbox/Menus.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr Int kDefaultNameCount = 10;

constexpr Int kNameWidth = 117;
// With the length byte, a name of 15 characters exactly fills the 16-byte fields of the lobby
// packet.
constexpr Int kNameMax = 15;
constexpr Int kMonths = 5;      // the panel offers March to July
constexpr Int kFirstMonth = 3;

// PartyPanel2's items.
constexpr Int kOKItem = 1;
// Items 3 to 6, addressed by number further down, are the other four names, and 13 to 16 the
// pictures.
constexpr Int kLeaderItem = 2;
constexpr Int kFrameItem = 7;
constexpr Int kOccupationItem = 8;
constexpr Int kHelpItem = 9;

// The name's length byte and characters, zero-padded or cut to exactly n bytes.
Bytes nameField(const Bytes& name, Int n)
{
    Bytes b = name.empty() ? Bytes{0} : name;
    b.resize(static_cast<std::size_t>(n), 0);
    return b;
}

// The pointer is followed without a check, so the slot must be in range and its wagon must exist.
Wagon& trainWagon(GameState& state, Int slot) { return *state.wagon[static_cast<std::size_t>(slot)]; }

void resetEntry(LobbyEntry& e) { e = LobbyEntry{}; }

// Return on button 1, outlined, and no cancel, for the panels of a single button.
void bindReturn(const View& view)
{
    gKeyPanel = view;
    gReturnItem = 1;
    gOutlineItem = 1;
    gCancelItem = 0;
}

// Treats a text with no bytes at all like one whose length byte is 0.
Int nameLength(const Bytes& name) { return name.empty() ? 0 : name[0]; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lobby

Int gLobbyState = kLobbyOut;
// The first gLobbyCount entries are in use and the rest are reset. A removal moves the last entry
// into the gap, so the order changes and an index must not be kept from one call to the next.
std::array<LobbyEntry, kLobbyEntries> gLobby{};
Int gLobbyCount = 0;
// The tick at which each wagon of gTrain was last heard, by the same slot number. Whoever moves a
// wagon must move its tick too.
std::array<Int, kWagonSlots> gHeard{};

Bytes lobbyPacket()
{
    ByteWriter w;
    w.u8(gLobbyState);
    w.u8(gOccupation);
    w.u32(gStartMoney);
    for (Int supply : gStartSupplies) w.u16(supply);
    w.u8(gPartySize);
    // The train's name has to begin at byte 21 and the first party name at 21 + 17 = 38, because
    // LobbyFilter reads them from there. A field added or widened ahead of them would shift both.
    w.raw(nameField(gTrainName, 17));
    for (const Bytes& name : gPartyNames) w.raw(nameField(name, 16));
    w.pad(kLobbyPacketSize);
    return w.bytes;
}

void LobbyVBL()
{
    const Int now = TickCount();
    GameState& t = *gTrain;
    // Going down from the last slot means that a wagon moved into a gap has already been checked
    // in this pass.
    for (Int slot = std::min<Int>(t.wagons, kWagonSlots) - 1; slot >= 0; --slot) {
        const auto s = static_cast<std::size_t>(slot);
        // A wagon stays while its last sign of life is at most kLobbySilence ticks old.
        if (gHeard[s] + kLobbySilence >= now) continue;
        const Int last = std::min<Int>(t.wagons, kWagonSlots) - 1;
        const auto l = static_cast<std::size_t>(last);
        // The last wagon fills the gap together with its tick, so that slots 0 to wagons - 1 stay
        // without holes; the slot it leaves then loses its node. When the silent wagon is itself
        // the last, clearing is enough.
        if (slot != last) {
            gHeard[s] = gHeard[l];
            trainWagon(t, slot).copy(trainWagon(t, last));
        }
        t.wagons = last;
        gHeard[l] = 0;
        trainWagon(t, last).node = kNone;
    }
    for (Int i = 0; i < gLobbyCount; ++i) {
        if (gLobby[static_cast<std::size_t>(i)].heard + kLobbySilence >= now) continue;
        // The count falls first and so becomes the index of the last entry: of 4 entries with
        // entry 1 silent, entry 3 moves to 1 and place 3 is reset.
        --gLobbyCount;
        if (i != gLobbyCount) gLobby[static_cast<std::size_t>(i)] = gLobby[static_cast<std::size_t>(gLobbyCount)];
        resetEntry(gLobby[static_cast<std::size_t>(gLobbyCount)]);
    }
    // Sent on every call, since the other machines drop this one by the same rule once they stop
    // hearing it.
    QueuePackets(kPacketLobby, kBroadcast, lobbyPacket(), kLobbyPacketSize, 128);
}

void LobbyFilter(const PacketHeader& packet)
{
    Bytes d = packet.data;
    // The padding lets the fixed offsets below be read from a short packet too; missing bytes
    // count as 0, so an empty packet reads as state 0 with empty names.
    d.insert(d.end(), 128, 0);
    const Int s = d[0];
    const Int sender = packet.sender;
    for (Int i = 0; i < gLobbyCount; ++i) {
        LobbyEntry& e = gLobby[static_cast<std::size_t>(i)];
        if (e.node != sender) continue;
        // A state up to kLobbyLeaving takes the machine off the list at once, without waiting for
        // its silence to run out.
        if (s <= kLobbyLeaving) {
            --gLobbyCount;
            if (i != gLobbyCount) e = gLobby[static_cast<std::size_t>(gLobbyCount)];
            resetEntry(gLobby[static_cast<std::size_t>(gLobbyCount)]);
            return;
        }
        e.state = s;
        e.heard = TickCount();
        // Below kLobbyNamed the sender has not settled its names yet, so those fields are left
        // unread and the entry shows none.
        if (s >= kLobbyNamed) {
            e.train = str15(Bytes(d.begin() + 21, d.end()));
            e.name = str15(Bytes(d.begin() + 38, d.end()));
        } else {
            e.train = Bytes{0};
            e.name = Bytes{0};
        }
        return;
    }
    // An unknown sender is added only from kLobbyJoined on and while there is room. It starts with
    // empty names, and a later packet from it fills them in.
    if (s < kLobbyJoined || gLobbyCount >= kLobbyEntries) return;
    gLobby[static_cast<std::size_t>(gLobbyCount++)] = LobbyEntry{sender, s, TickCount(), Bytes{0}, Bytes{0}};
}

void LeaveLobby()
{
    // The packet's bytes are built during the call, so the leaving state must be set before it and
    // kLobbyOut only after; otherwise the others would be told the wrong state.
    gLobbyState = kLobbyLeaving;
    QueuePackets(kPacketLobby, kBroadcast, lobbyPacket(), kLobbyPacketSize, 128);
    gLobbyState = kLobbyOut;
    RemoveFilter(kPacketLobby);
    gState->mode = 0;
    gTrain->mode = 0;
    EnableItem(GetMHandle(kFileMenu), kQuitItem);
}

// ---------------------------------------------------------------------------------------------------
// Party set-up

std::array<Bytes, kPersons> gPartyNames{Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0}};
Int gPartySize = 0;
Int gOccupation = 0;
// Hundredths of a dollar, indexed from 0 by occupation: 160000 is 1,600 dollars. PartyPanel2 looks
// the amount up once the party is accepted.
const std::array<Int, kOccupations> gOccupationMoney{160000, 80000, 80000, 120000, 40000, 120000, 80000, 40000};
Int gStartMoney = 0;
std::array<Int, kSupplyCount> gStartSupplies{};
Bytes gTrainName{0};
std::array<Bytes, kTrainNameCount> gTrainNames{Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0},
                                                Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0}};
// One flag fewer than there are names: the last name has none, because it is the one taken when
// the search among the flags finds nothing.
std::array<Boolean, kTrainNameCount - 1> gTrainNameUsed{};
Int gTrainChoice = 0;

void TravelTheTrail()
{
    // 1 stands for the set-up; MonthPanel raises it to 2 when the journey begins.
    gPlaying = 1;
    MenuHandle file = GetMHandle(kFileMenu);
    EnableItem(file, kExitItem);
    DisableItem(file, kOpenItem);
    GameState& t = *gTrain;
    GameState& s = *gState;
    t.wagons = 0;
    t.leader = s.leader = kNone;
    t.mode = s.mode = 0;
    gTrainName = Bytes{0};
    gLobbyState = kLobbyJoined;
    for (LobbyEntry& e : gLobby) resetEntry(e);
    // The wagon objects are kept and only their nodes cleared, so no wagon of an earlier game
    // still claims a machine. Slots without an object are passed over.
    for (Int slot = 0; slot < kWagonSlots; ++slot) {
        t.order[static_cast<std::size_t>(slot)] = kNone;
        for (GameState* state : {&s, &t})
            if (const auto& w = state->wagon[static_cast<std::size_t>(slot)]) w->node = kNone;
    }
    gLobbyCount = 0;
    gMachines = 0;
    // Added after the list has been emptied, so that the first packet to arrive isn't wiped again.
    AddFilter(kPacketLobby, LobbyFilter);
    OpenPanel(IntroPanel);
}

Int IntroPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kIntroDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (!view->data.has_value()) {
            view->style = gDefaultStyle;
            return layout;
        }
        ClearKeys();
        // Saved so that a panel opened over the introduction can give them back.
        for (int pass = 0; pass < 2; ++pass) {
            bindReturn(view);
            gTENumeric = 0;
            gTEMaxChars = 1;
            gEditItems = 0;
            if (pass == 0) PushKeys();
        }
        return layout;
    case kMsgClick:
        if ((msg.param & 0xFFFF) != 1) return 0;
        ClosePanel(IntroPanel);
        OpenPanel(PartyPanel2);
        return 1;
    default: return 0;
    }
}

Int PartyPanel2(View view, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kPartySetupDITL);
    switch (msg.what) {
    case kMsgOpen: {
        if (!view->data.has_value()) {
            ClearKeys();
            gTELimitWidth = true;
            gTEMaxWidth = kNameWidth;
            return layout;
        }
        ReadConfig();
        InstallUserItem(view, kFrameItem, FrameItem, 0, qd.black);
        InstallUserItem(view, kOccupationItem, RadioGroup, PanelLayout(1, 13, kOccupationsDITL));
        const Int depth = std::min<Int>(gScreenDepth, 8);
        constexpr std::array<Int, 4> kFrames{0, 2, 3, 4};
        for (std::size_t k = 0; k < kFrames.size(); ++k)
            InstallUserItem(view, 13 + static_cast<Int>(k), ImageItemProc, 0,
                            ImageSpec{kLegendsImages, kLegendsColorImages, kFrames[k], 1, depth});
        gOccupation = 0;
        gTrainChoice = 0;
        // Shuffles the numbers 0 to 9 by swaps alone. Each number stays in the array exactly once,
        // so the names taken from it below differ.
        std::array<Int, kDefaultNameCount> a{};
        for (Int i = 0; i < kDefaultNameCount; ++i) a[static_cast<std::size_t>(i)] = i;
        for (Int i = 0; i < kDefaultNameCount; ++i) {
            const Int r = std::abs(Random()) % kDefaultNameCount;
            if (r != i) std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(r)]);
        }
        for (Int k = 0; k < 4; ++k) {
            Bytes name;
            // Places 5 to 8 of the shuffled array supply items 3 to 6, with 1 added because string
            // lists count from 1: if a[5] is 7, item 3 gets string 8.
            GetIndString(name, kDefaultNames, a[static_cast<std::size_t>(5 + k)] + 1);
            const Bytes text = chars(name);
            SetItemText(view, 3 + k, text, static_cast<Int>(text.size()));
        }
        ClearKeys();
        gTELimitWidth = true;
        gTEMaxWidth = kNameWidth;
        return layout;
    }
    case kMsgClick: {
        const Int item = msg.param & 0xFFFF;
        if (item == kHelpItem) {
            OpenPanel(OccupationsInfoPanel);
        } else if (item == kOccupationItem) {
            // The chosen button travels in the high word of the parameter. The casts restore its
            // sign, so 0xFFFF reads as -1 and fails the range test, which leaves the earlier
            // occupation in place.
            const Int choice = static_cast<std::int16_t>(static_cast<std::uint16_t>((msg.param >> 16) & 0xFFFF));
            if (choice >= 1 && choice <= kOccupations) gOccupation = choice - 1;
        } else if (item == kOKItem) {
            // gTrainChoice counts among the flagged names and is turned into an index into
            // gTrainNames: with flags 1 and 4 set, choice 1 becomes index 4, and choice 2 finds
            // nothing and becomes the last name.
            Int used = 0;
            Int chosen = kTrainNameCount - 1;
            for (std::size_t i = 0; i < gTrainNameUsed.size(); ++i) {
                if (!gTrainNameUsed[i]) continue;
                if (used++ == gTrainChoice) {
                    chosen = static_cast<Int>(i);
                    break;
                }
            }
            gTrainChoice = chosen;
            Bytes leader;
            GetItemText(view, kLeaderItem, leader);
            // The leader's name is the one that must be given. A bad length ends the click here,
            // before anything is written to gTrain.
            if (nameLength(leader) < 1 || nameLength(leader) > kNameMax) {
                OpenPanel(NoNamePanel);
                return 1;
            }
            GameState& t = *gTrain;
            t.wagons = 1;
            gPartyNames[0] = leader;
            t.names[0] = leader;
            gPartySize = 1;
            Wagon& w = trainWagon(t, 0);
            for (Int n = 3; n <= 6; ++n) {
                Bytes name;
                GetItemText(view, n, name);
                // The other names are optional: one that is empty or too long is passed over and
                // leaves no gap. With items 3 and 5 filled, they become family 0 and 1 and
                // gPartyNames 1 and 2, and the party size is 3. The leader is not in family, hence
                // the index one lower.
                if (nameLength(name) < 1 || nameLength(name) > kNameMax) continue;
                w.family[static_cast<std::size_t>(gPartySize - 1)] = name;
                gPartyNames[static_cast<std::size_t>(gPartySize)] = name;
                ++gPartySize;
            }
            w.occupation = gOccupation;
            w.people = gPartySize;
            w.supply = gStartSupplies;
            w.node = gMyID;
            gStartMoney = gOccupationMoney[static_cast<std::size_t>(gOccupation)];
            w.money = gStartMoney;
            gTrainName = gTrainNames[static_cast<std::size_t>(std::min<Int>(gTrainChoice, kTrainNameCount - 1))];
            // Copies the length byte and the characters, at most 16 bytes: a name of 4 characters
            // takes 5. The text's own size bounds the copy as well, so an empty text copies
            // nothing.
            const std::size_t n = std::min<std::size_t>({gTrainName.size(), std::size_t{16},
                                                         std::size_t{gTrainName.empty() ? 1u : gTrainName[0] + 1u}});
            std::copy_n(gTrainName.begin(), n, t.x24B.begin());
            // Set once the names are stored, because from this state on the receiving machines
            // read them from the packet.
            gLobbyState = kLobbyNamed;
            // A fresh tick for the player's own wagon, which LobbyVBL would otherwise take for
            // silent.
            gHeard[0] = TickCount();
            gFormingShown = true;
            gTELimitWidth = false;
            OpenPanel(StorePanel);
        }
        return 1;
    }
    default: return 0;
    }
}

Int NoNamePanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(2, 13, kNoNameDITL);
    switch (msg.what) {
    case kMsgOpen:
        if (view->data.has_value()) {
            SetItemJust(view, 2, 1);
            bindReturn(view);
        }
        return layout;
    case kMsgClick:
        ClearKeys();
        ClosePanel(NoNamePanel);
        return 1;
    default: return 0;
    }
}

constexpr Int kOccupationsHeadingItem = 2;

Int OccupationsInfoPanel(View view, Msg& msg)
{
    const Int layout = PanelLayout(2, 13, kOccupationsInfoDITL);
    switch (msg.what) {
    case kMsgOpen:
        view->style = gInfoStyle;
        if (view->data.has_value()) {
            bindReturn(view);
            // The heading stands a size above the paragraphs, as the introduction's does.
            SetItemSize(view, kOccupationsHeadingItem, 14);
        }
        return layout;
    case kMsgClick:
        ClearKeys();
        ClosePanel(OccupationsInfoPanel);
        return 1;
    default: return 0;
    }
}

void StartSolo()
{
    gLobbyState = kLobbyOut;
    RemoveFilter(kPacketLobby);
    GameState& t = *gTrain;
    t.captain = kNone;
    // March 1 is provisional; MonthPanel puts the chosen month over it.
    t.month = kFirstMonth;
    t.day = 1;
    gState->mode = 0;
    gState->leader = kNone;
    NewTrain();
    trainWagon(*gState, 0).node = gMyID;
    Wagon& w = trainWagon(t, 0);
    w.node = gMyID;
    // Supplies and money are set from the start values after NewTrain, so these are what the
    // copies below carry into gState and gPrev.
    w.supply = gStartSupplies;
    w.money = gStartMoney;
    t.startWagons = 1;
    t.slots = 1;
    t.leader = gMyID;
    t.wagons = 1;
    t.captain = kNone;
    // Both copies come after gTrain is filled, so the three states begin from the same train. The
    // journey mode is set afterwards, on gTrain and gState alone.
    CopyState(t, *gState);
    CopyState(t, *gPrev);
    t.mode = gState->mode = kModeJourney;
    OpenPanel(MonthPanel);
}

Int MonthPanel(View, Msg& msg)
{
    const Int layout = PanelLayout(1, 13, kMonthDITL);
    if (msg.what == kMsgOpen) return layout;
    if (msg.what != kMsgClick) return 0;
    // Only the month buttons choose: a month past the tables would break the weather of the whole journey.
    const Int item = msg.param & 0xFFFF;
    if (item < 1 || item > kMonths) return 1;
    // Button 1 gives 1 + 3 - 1 = 3, March, and button 5 gives 7, July.
    const Int m = item + kFirstMonth - 1;
    GameState& t = *gTrain;
    t.month = m;
    // Snow is drawn anew for a March start alone; a later start leaves the value as it was.
    if (m == kFirstMonth) t.snow = RandomN(1200);
    // Earlier starts are wetter: March begins at 500 plus the random part, July at 100 plus it.
    t.rain = RandomN(100) + (8 - m) * 100;
    t.weather = 0;
    t.temperature = Temperature();
    t.startMonth = m;
    gState->month = m;
    gState->startMonth = m;
    t.day = t.startDay = gState->day = gState->startDay = 1;
    // A broadcast of the March start still on the bus would put it back over the chosen month.
    DropQueued(kPacketState);
    ShowTravelScreen();
    gPlaying = 2;
    EnableJourneyItems(true);
    return 1;
}

// Covers the lobby and party globals defined here, not gTrain, gState or gPrev. A new global of
// that kind needs its line here too, or its value carries over from one test to the next.
void SetupResetForTesting()
{
    gLobbyState = kLobbyOut;
    for (LobbyEntry& e : gLobby) resetEntry(e);
    gLobbyCount = 0;
    gHeard.fill(0);
    gPartyNames.fill(Bytes{0});
    gPartySize = 0;
    gOccupation = 0;
    gStartMoney = 0;
    gStartSupplies.fill(0);
    gTrainName = Bytes{0};
    gTrainNames.fill(Bytes{0});
    gTrainNameUsed.fill(false);
    gTrainChoice = 0;
}
