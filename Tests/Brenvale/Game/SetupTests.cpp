// The lobby packets and their time-outs, and the set-up screens from the introduction to the month.
#include "ScreenFixture.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Setup.h"
#include "Game/Title.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/TextEdit.h"

#include <set>

namespace {

using namespace core_test;

// Each test starts with an empty packet queue, no packet filters, three new GameState objects and
// an empty clipboard. The helpers drive the panels with clicks and keys as a player would, and the
// tests then read the outcome from the game's globals.
class SetupTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        // Cleared after PacketsInit, so a test sees just the filters it adds itself or that the
        // code under test adds.
        gFilters.clear();
        gTrain = std::make_shared<GameState>();
        // gTrain, gState and gPrev must be three separate objects: the tests compare them and
        // would prove nothing if they shared one.
        gState = std::make_shared<GameState>();
        gPrev = std::make_shared<GameState>();
        TEScrap::resetForTesting();
        // The title leaves the port in the game's bold face, in which the names are measured.
        SetPort(gWindow);
        TextFont(6322);
        TextSize(14);
        TextFace(bold);
    }
    void TearDown() override
    {
        gFilters.clear();
        VBLRunner::reset();
        ScreenTest::TearDown();
    }

    // Looks the panel up afresh on each call, so the result is empty once the panel has closed; a
    // View kept from before would not show that.
    static View party() { return FindPanel(PartyPanel2); }
    // OpenPanel leaves the panel pending and OpenPending puts it up, so both are needed before
    // party() can find it.
    static void openParty()
    {
        OpenPanel(PartyPanel2);
        OpenPending();
    }
    static std::string itemText(const View& panel, Int n)
    {
        Bytes t;
        GetItemText(panel, n, t);
        return str(t);
    }
    // Writes straight into item n (2 is the leader, 3 to 6 the others) without going through the
    // keyboard or paste checks, so it can plant a name longer than a player could type.
    static void setName(Int n, const std::string& s) { SetItemText(party(), n, text(s), static_cast<Int>(s.size())); }
    // Clicks the middle of the item. The rectangle is copied before the click, since the click may
    // close the panel, and OpenPending then puts up whatever panel the click asked for.
    static void press(const View& panel, Int item)
    {
        const Rect r = GetItem(panel, item)->r;
        click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        OpenPending();
    }
    // Return through the main loop, which presses the key panel's Return button.
    static void returnKey()
    {
        pressReturn();
        for (int pass = 0; pass < 4; ++pass) DoEvent();
        OpenPending();
    }
    // Hands the key straight to the root view instead of the event queue, so no DoEvent pass is
    // needed before the result can be read.
    static Int key(Int ch, Int modifiers = 0) { return SendMsg(gRootView, kMsgKey, ch, modifiers); }
    // The lobby packets queued, oldest first.
    static std::vector<Bytes> lobbyPackets()
    {
        // Copies the data of each packet, so the result does not change when the queue moves on.
        // State 1 marks a buffer that is waiting to be sent; buffers in other states are passed
        // over.
        std::vector<Bytes> out;
        for (const auto& b : gPackets)
            if (b->state == 1 && b->p->type == kPacketLobby) out.push_back(b->p->data);
        return out;
    }
    static PacketHeader packet(Int sender, Int state, const std::string& train = "", const std::string& leader = "")
    {
        PacketHeader p;
        p.sender = sender;
        p.type = kPacketLobby;
        // A full-size packet of zeros, so fields that are not set read as 0 and a missing name as
        // an empty Pascal string. The state is byte 0, the train name begins at 21 and the
        // leader's name at 38, as lobbyPacket lays them out.
        Bytes d(kLobbyPacketSize, 0);
        d[0] = static_cast<std::uint8_t>(state);
        const Bytes t = pstr(train), n = pstr(leader);
        std::copy(t.begin(), t.end(), d.begin() + 21);
        std::copy(n.begin(), n.end(), d.begin() + 38);
        p.data = d;
        return p;
    }
};

// MARK: Lobby

TEST_F(SetupTest, TheLobbyPacketLaysOutEveryFieldIn118Bytes)
{
    gLobbyState = 3;
    gOccupation = 4;
    // The bytes of the money, and of supplies 2 and 6, differ from one another, so a swapped byte
    // order would show: 0x01020304 must come out as 1, 2, 3, 4.
    gStartMoney = 0x01020304;
    gStartSupplies = {1, 2, 0x0304, 4, 5, 6, 0x0708};
    gPartySize = 2;
    gTrainName = pstr("");
    gPartyNames[0] = pstr("Fifteen letters");
    gPartyNames[1] = pstr("Ann");
    // Slot 4 lies past the party of two, and its text is expected in the packet all the same: the
    // five name slots are sent whatever the party size.
    gPartyNames[4] = pstr("Left from before");
    const Bytes p = lobbyPacket();
    ASSERT_EQ(p.size(), 118u);
    // State and occupation take a byte each, the money four, the seven supplies two each and the
    // party size one: 1 + 1 + 4 + 14 + 1 = 21 bytes, high byte first.
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 21),
              (Bytes{3, 4, 1, 2, 3, 4, 0, 1, 0, 2, 3, 4, 0, 4, 0, 5, 0, 6, 7, 8, 2}));
    EXPECT_EQ(Bytes(p.begin() + 21, p.begin() + 38), Bytes(17, 0)) << "an empty train name";
    EXPECT_EQ(Bytes(p.begin() + 38, p.begin() + 54), pstr("Fifteen letters"));
    // The names are 16 bytes apart, a length byte and 15 characters, so the second starts at 38 +
    // 16 = 54. "Ann" fills 55 to 57, and byte 58 must be zero padding. Five such slots end at 38 +
    // 80 = 118, the size of the packet.
    EXPECT_EQ(p[54], 3);
    EXPECT_EQ(p[54 + 4], 0);
    // A longer name than its field is cut to the field.
    EXPECT_EQ(p[38 + 64], 16);
    EXPECT_EQ(Bytes(p.begin() + 103, p.end()), text("Left from befor"));
}

// LobbyFilter is called directly, without the bus. It finds an entry by the sender's number:
// states 0 and 1 remove a known sender, and the higher states used here add one or refresh it.
TEST_F(SetupTest, TheFilterKeepsATableOfTheMachinesHeard)
{
    LobbyFilter(packet(7, 1));
    LobbyFilter(packet(7, 0));
    EXPECT_EQ(gLobbyCount, 0) << "a stranger that leaves or is out is not recorded";

    advance(10);
    // In state 2 the names in the packet are not taken over, so both stay empty; the same sender
    // in state 3 has them stored. Each packet also renews the entry's tick, from which LobbyVBL
    // judges silence.
    LobbyFilter(packet(7, 2, "Ignored", "Ignored"));
    ASSERT_EQ(gLobbyCount, 1);
    EXPECT_EQ(gLobby[0], (LobbyEntry{7, 2, TickCount(), Bytes{0}, Bytes{0}}));
    advance(10);
    LobbyFilter(packet(7, 3, "The Quill Train", "Tobias"));
    EXPECT_EQ(gLobby[0], (LobbyEntry{7, 3, TickCount(), pstr("The Quill Train"), pstr("Tobias")}));
    LobbyFilter(packet(8, 5));
    LobbyFilter(packet(9, 4));
    ASSERT_EQ(gLobbyCount, 3);
    EXPECT_EQ(gLobby[1].state, 5);

    // A leaving machine's place goes to the last entry.
    LobbyFilter(packet(7, 1));
    // The table holds 7, 8, 9 before this. Removing 7 moves 9 into slot 0 and clears slot 2, so
    // the used entries stay together but their order is not kept.
    ASSERT_EQ(gLobbyCount, 2);
    EXPECT_EQ(gLobby[0].node, 9);
    EXPECT_EQ(gLobby[1].node, 8);
    EXPECT_EQ(gLobby[2], LobbyEntry{});

    // A short packet reads as zeros past its end: state 0 from a known sender removes it.
    PacketHeader empty;
    empty.sender = 8;
    LobbyFilter(empty);
    EXPECT_EQ(gLobbyCount, 1);

    // The table holds sixty machines; the sixty-first is not recorded.
    for (Int node = 100; gLobbyCount < kLobbyEntries; ++node) LobbyFilter(packet(node, 2));
    // One entry is left before the loop, so nodes 100 to 158 take the 59 free places. 250 lies
    // outside that range and is therefore a new sender, not a refresh of a known one.
    LobbyFilter(packet(250, 2));
    EXPECT_EQ(gLobbyCount, kLobbyEntries);
    for (const LobbyEntry& e : gLobby) EXPECT_NE(e.node, 250);
}

TEST_F(SetupTest, SilentMachinesAndWagonsAreForgottenAndEveryPassAnnounces)
{
    gLobbyState = 2;
    LobbyFilter(packet(1, 2));
    LobbyFilter(packet(2, 2));
    LobbyFilter(packet(3, 2));
    // Node 2 is heard again after the full silence limit, and one more tick puts 1 and 3 past it,
    // while 2 has been quiet for just a tick.
    advance(kLobbySilence);
    LobbyFilter(packet(2, 2));
    advance(1);
    // 1 and 3 are silent: 1 goes, 3 moves into its place and is looked at on the next pass.
    LobbyVBL();
    ASSERT_EQ(gLobbyCount, 2);
    EXPECT_EQ(gLobby[0].node, 3);
    EXPECT_EQ(gLobby[1].node, 2);
    LobbyVBL();
    ASSERT_EQ(gLobbyCount, 1);
    EXPECT_EQ(gLobby[0].node, 2);
    // One announcement for each of the two passes, with the machine's own state in byte 0, whether
    // or not the pass dropped an entry.
    EXPECT_EQ(lobbyPackets().size(), 2u);
    EXPECT_EQ(lobbyPackets()[0][0], 2);

    // The forming train's wagon whose machine fell silent is dropped.
    gTrain->wagons = 2;
    // gHeard runs parallel to the wagons of gTrain. Wagon 0 is one tick past the limit and wagon 1
    // has just been heard, so only the first may go.
    gHeard[0] = TickCount() - kLobbySilence - 1;
    gHeard[1] = TickCount();
    gTrain->wagon[1]->money = 777;
    gTrain->wagon[1]->node = 9;
    LobbyVBL();
    EXPECT_EQ(gTrain->wagons, 1);
    // The 777 marks the second wagon: finding it in slot 0 shows that the wagon moved down. Its
    // heard time must move with it, or the survivor would inherit the silent wagon's time and be
    // dropped on the next pass.
    EXPECT_EQ(gTrain->wagon[0]->money, 777);
    EXPECT_EQ(gHeard[0], TickCount());
    EXPECT_EQ(gHeard[1], 0);
    EXPECT_EQ(gTrain->wagon[1]->node, kNone);
}

TEST_F(SetupTest, TheModelClockRunsTheLobbyOnlyWhileItIsActive)
{
    for (Int state : {0, 2}) {
        SCOPED_TRACE(state);
        // Starts each state with an empty packet queue, so an announcement from one round is not
        // counted in the next.
        PacketsInit();
        gLobbyState = state;
        gTrain->mode = 0;
        ModelVBL(makeVBLTask());
        EXPECT_EQ(lobbyPackets().size(), state == 0 ? 0u : 1u);
    }
}

TEST_F(SetupTest, LeavingTheLobbySendsOneLeavingPacketAndStops)
{
    // The filter, both modes and the menu item are first put in the opposite condition from the
    // one LeaveLobby must leave, so that each check below can fail.
    AddFilter(kPacketLobby, LobbyFilter);
    gLobbyState = 3;
    gTrain->mode = gState->mode = 1;
    DisableItem(GetMHandle(1001), 7);
    LeaveLobby();
    ASSERT_EQ(lobbyPackets().size(), 1u);
    // State 1 is the one that makes LobbyFilter on the other machines drop this one at once,
    // instead of waiting for the silence limit.
    EXPECT_EQ(lobbyPackets()[0][0], 1);
    EXPECT_EQ(gLobbyState, 0);
    EXPECT_TRUE(std::none_of(gFilters.begin(), gFilters.end(), [](const Filter& f) { return f.type == kPacketLobby; }));
    EXPECT_EQ(gTrain->mode, 0);
    EXPECT_EQ(gState->mode, 0);
    EXPECT_TRUE(menuEnabled(1001, 7));
}

// MARK: Set-up

TEST_F(SetupTest, ANewJourneyResetsTheTrainJoinsTheLobbyAndShowsTheIntroduction)
{
    // Leftovers of an earlier journey are planted in both states and in the lobby table, among
    // them a wagon, an order and a lobby entry at higher indexes, so a reset that stops at the
    // first slots is caught.
    gTrain->wagons = 3;
    gTrain->order[5] = 2;
    gState->wagon[4]->node = 42;
    gLobbyCount = 4;
    gLobby[3].node = 5;
    gTrainName = pstr("Old");
    TravelTheTrail();
    // gPlaying is 1 from here through the set-up screens; the choice of a month raises it to 2.
    EXPECT_EQ(gPlaying, 1);
    EXPECT_TRUE(menuEnabled(1001, 6));
    EXPECT_FALSE(menuEnabled(1001, 1));
    EXPECT_EQ(gTrain->wagons, 0);
    EXPECT_EQ(gTrain->leader, kNone);
    EXPECT_EQ(gState->leader, kNone);
    EXPECT_EQ(gTrain->order[5], kNone);
    EXPECT_EQ(gState->wagon[4]->node, kNone);
    EXPECT_EQ(gLobbyCount, 0);
    EXPECT_EQ(gLobby[3], LobbyEntry{});
    EXPECT_EQ(gLobbyState, kLobbyJoined);
    EXPECT_EQ(gTrainName, Bytes{0});
    EXPECT_TRUE(std::any_of(gFilters.begin(), gFilters.end(), [](const Filter& f) { return f.type == kPacketLobby; }));
    // The machine's own announcement comes back over the bus and is its first entry.
    LobbyVBL();
    // LobbyVBL only queues the announcement. DispatchPackets delivers it to the filter that
    // TravelTheTrail added, and that filter makes the entry.
    DispatchPackets(gNetVBL);
    ASSERT_EQ(gLobbyCount, 1);
    EXPECT_EQ(gLobby[0].node, gMyID);
    EXPECT_EQ(gLobby[0].state, kLobbyJoined);

    OpenPending();
    const View intro = FindPanel(IntroPanel);
    ASSERT_TRUE(intro);
    EXPECT_EQ(gReturnItem, 1);
    // Return goes on to the party.
    returnKey();
    EXPECT_FALSE(FindPanel(IntroPanel));
    EXPECT_TRUE(party());
}

TEST_F(SetupTest, ThePartyScreenOffersFourDifferentDefaultNamesAndNoLeader)
{
    for (Int seed : {1, 2, 99}) {
        SCOPED_TRACE(seed);
        // The default names are drawn with QuickDraw's random numbers, so fixed seeds make each
        // round repeatable while still trying different draws.
        qd.randSeed = seed;
        ClosePanel(PartyPanel2);
        openParty();
        ASSERT_TRUE(party());
        EXPECT_EQ(itemText(party(), 2), "");
        std::set<std::string> names;
        std::set<std::string> known;
        // String list 3006 holds the pool of ten names, and GetIndString counts from 1.
        for (Int k = 1; k <= 10; ++k) {
            Bytes s;
            GetIndString(s, 3006, k);
            known.insert(str(s));
        }
        for (Int n = 3; n <= 6; ++n) {
            names.insert(itemText(party(), n));
            EXPECT_TRUE(known.count(itemText(party(), n))) << itemText(party(), n);
        }
        // A set drops duplicates, so a size of 4 proves that the four names differ.
        EXPECT_EQ(names.size(), 4u);
        EXPECT_EQ(gOccupation, 0);
        // The width limit belongs to the open party panel: it is on here and must be off again
        // once the party has been accepted.
        EXPECT_TRUE(gTELimitWidth);
        EXPECT_EQ(gTEMaxWidth, 117);
    }
}

TEST_F(SetupTest, TheNamedPartyClosesUpAndTakesItsTradesMoney)
{
    struct Case {
        const char* what;
        std::array<const char*, 5> names; // items 2 to 6
        Int trade;                         // radio button, 0 for none clicked
        std::vector<std::string> party;
        Int occupation;
    };
    // The radio buttons count from 1 and the occupations from 0: button 5 gives occupation 4, and
    // with no click occupation 0 stays. The gaps in the first case must close up, so items 2, 4
    // and 6 become party members 0, 1 and 2.
    const Case cases[] = {
        {"names in 2, 4 and 6", {"Ezra", "", "Ada", "", "Ned"}, 0, {"Ezra", "Ada", "Ned"}, 0},
        {"a full party, the fifth trade", {"Ezra", "Ada", "Ned", "Cora", "Abe"}, 5, {"Ezra", "Ada", "Ned", "Cora", "Abe"}, 4},
        {"a name past fifteen is dropped", {"Ezra", "Sixteen letters!", "", "", ""}, 8, {"Ezra"}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosePanel(PartyPanel2);
        SetupResetForTesting();
        openParty();
        for (Int n = 0; n < 5; ++n) setName(2 + n, c.names[static_cast<std::size_t>(n)]);
        if (c.trade != 0) {
            // Item 8 of the party panel is the group of radio buttons, and the trade is an item
            // within that group.
            const View button = GetItem(GetItem(party(), 8), c.trade);
            ASSERT_TRUE(button);
            click((button->r.left + button->r.right) / 2, (button->r.top + button->r.bottom) / 2);
        }
        EXPECT_EQ(gOccupation, c.occupation);
        advance(5);
        press(party(), 1);
        EXPECT_FALSE(FindPanel(NoNamePanel));
        const Wagon& w = *gTrain->wagon[0];
        // Fatal on a mismatch, because the loops below index the party by the expected size.
        ASSERT_EQ(gPartySize, static_cast<Int>(c.party.size()));
        EXPECT_EQ(w.people, gPartySize);
        EXPECT_EQ(str(gTrain->names[0]), c.party[0]);
        for (std::size_t k = 0; k < c.party.size(); ++k) EXPECT_EQ(str(gPartyNames[k]), c.party[k]);
        // The leader is stored in the train's names and the family list holds only the others,
        // hence k - 1: for Ezra, Ada and Ned, family[0] is Ada and family[1] is Ned.
        for (std::size_t k = 1; k < c.party.size(); ++k) EXPECT_EQ(str(w.family[k - 1]), c.party[k]);
        EXPECT_EQ(gTrain->wagons, 1);
        EXPECT_EQ(w.occupation, c.occupation);
        EXPECT_EQ(w.node, gMyID);
        EXPECT_EQ(gStartMoney, gOccupationMoney[static_cast<std::size_t>(c.occupation)]);
        EXPECT_EQ(w.money, gStartMoney);
        EXPECT_EQ(gTrainChoice, 8);
        EXPECT_EQ(gTrain->x24B[0], 0);
        EXPECT_EQ(gLobbyState, kLobbyNamed);
        // Zero is the value of an empty wagon slot, so a wagon just joined must carry a real tick,
        // or LobbyVBL could take it for silent.
        EXPECT_GT(gHeard[0], 0);
        EXPECT_LE(gHeard[0], TickCount());
        EXPECT_FALSE(gTELimitWidth);
    }
}

TEST_F(SetupTest, AMissingLeaderOpensTheMessageAndStoresNothing)
{
    openParty();
    // Items 3 to 6 keep their default names, so the leader alone is missing: four other names do
    // not make a valid party.
    setName(2, "");
    press(party(), 1);
    const View message = FindPanel(NoNamePanel);
    ASSERT_TRUE(message);
    // Justification 1 is centred text in TextEdit.
    EXPECT_EQ(GetItem(message, 2)->style.just, 1);
    EXPECT_EQ(gPartySize, 0);
    EXPECT_EQ(gTrain->wagons, 0);
    EXPECT_EQ(gLobbyState, 0);
    // Return closes it; the party is still there to be named.
    returnKey();
    EXPECT_FALSE(FindPanel(NoNamePanel));
    EXPECT_TRUE(party());

    press(party(), 9);
    ASSERT_TRUE(FindPanel(OccupationsInfoPanel));
    EXPECT_EQ(FindPanel(OccupationsInfoPanel)->style, gInfoStyle);
    press(FindPanel(OccupationsInfoPanel), 1);
    EXPECT_FALSE(FindPanel(OccupationsInfoPanel));
}

TEST_F(SetupTest, NamesTypedOrPastedKeepTheirLimitsAndNoControlCharacters)
{
    openParty();
    // An empty selection at 0 puts the insertion point in the leader's field, so the keys that
    // follow go there.
    SelectItemText(party(), 2, 0, 0);
    // Eleven letters are typed and the last is refused. The cast keeps a character above 127 from
    // turning into a negative key code.
    for (char ch : std::string("Bartholomew")) key(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(itemText(party(), 2), "Bartholome") << "ten characters";

    struct Case {
        const char* what;
        std::string scrap;
        std::string kept;
    };
    // Control characters are taken out before the paste, but a paste over ten characters, or wider
    // than the field's 117 pixels, is refused whole instead of cut. Nine W's pass the count and
    // fail on width. The literal with control characters is split so that the b and c after the
    // escapes are not read as hex digits.
    const Case cases[] = {
        {"a plain name", "Hal", "Hal"},
        {"a line end and a tab are left out", "Jed\r\tLee\n", "JedLee"},
        {"other control characters too", std::string("A\x01" "b\x7F" "c", 5), "Abc"},
        {"too many characters", "Elizabetha Ann", ""},
        {"too wide for the field", "WWWWWWWWW", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the field first, since a refused paste leaves the old text and would otherwise
        // show the previous case's name.
        SetItemText(party(), 2, {}, 0);
        SelectItemText(party(), 2, 0, 0);
        TEScrap::bytes() = text(c.scrap);
        RootEditCommand(4);
        EXPECT_EQ(itemText(party(), 2), c.kept);
    }
    TEScrap::bytes() = text("Mo\r");
    SetItemText(party(), 2, {}, 0);
    SelectItemText(party(), 2, 0, 0);
    // Command-V must reach the same checks as the menu's Paste, so the line end is dropped here
    // too.
    key('v', cmdKey);
    EXPECT_EQ(itemText(party(), 2), "Mo");
}

TEST_F(SetupTest, TheMonthButtonsSetTheStartAndTheWeather)
{
    struct Case {
        Int item;
        Int month;
        Int rainFrom;
        bool snow;
    };
    // The month is the item plus 2. Rain is drawn from a band of 100 that depends on the month, so
    // April gives 400 to 499.
    const Case cases[] = {{1, 3, 500, true}, {2, 4, 400, false}, {5, 7, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        gPlaying = 1;
        // No month sets as much as 5000, so the value tells a month that draws new snow (March,
        // below 1200) from those that leave it alone.
        gTrain->snow = 5000;
        Msg m{kMsgClick, c.item, 0, {}};
        // Called without a view: a click on a month is handled from the item number in the message
        // alone.
        MonthPanel(nullptr, m);
        EXPECT_EQ(gTrain->month, c.month);
        EXPECT_EQ(gTrain->startMonth, c.month);
        EXPECT_EQ(gState->month, c.month);
        EXPECT_EQ(gState->startMonth, c.month);
        EXPECT_GE(gTrain->rain, c.rainFrom);
        EXPECT_LT(gTrain->rain, c.rainFrom + 100);
        if (c.snow) EXPECT_LT(gTrain->snow, 1200);
        else EXPECT_EQ(gTrain->snow, 5000);
        EXPECT_EQ(gTrain->day, 1);
        EXPECT_EQ(gState->startDay, 1);
        EXPECT_EQ(gPlaying, 2);
        for (Int item : {2, 4, 6, 7}) EXPECT_TRUE(menuEnabled(1001, item));
    }
}

TEST_F(SetupTest, TheChosenMonthHoldsHoweverLongThePlayerWaitsToChooseIt)
{
    // The model broadcasts the March start every 75 ticks while the month panel waits; one made before the
    // click must not land after it, or the first record of the log is dated March 1.
    for (Int wait = 0; wait < 160; wait += 3) {
        SCOPED_TRACE(wait);
        // Each wait starts from a fresh runner, queue and model, so its broadcasts fall at the
        // same ticks and only the moment of the click shifts.
        VBLRunner::reset();
        ASSERT_EQ(PacketsInit(), noErr);
        gFilters.clear();
        ModelInit();
        gTrain->wagons = 1;
        gTrain->wagon[0]->people = 1;
        gStartSupplies = {6, 10, 200, 1, 1, 1, 800};
        gStartMoney = 12345;
        StartSolo();
        VBLRunner::run();  // the runner's first run only takes its starting tick
        // Moves the clock one tick and runs the due tasks, so that no tick is skipped between two
        // runs.
        auto tick = [this] {
            now += kTick;
            VBLRunner::run();
        };
        for (Int t = 0; t < wait; ++t) tick();
        Msg july{kMsgClick, 5, 0, {}};
        MonthPanel(nullptr, july);
        for (Int t = 0; t < 160; ++t) {
            tick();
            // Tested on every tick and not just at the end, since a March state that lands late
            // could be overwritten by a later July one. The 160 ticks span two broadcast periods
            // of 75.
            ASSERT_EQ(gState->month, 7) << t << " ticks after the click";
            ASSERT_EQ(gState->day, 1);
        }
    }
}

TEST_F(SetupTest, OnlyTheFiveMonthButtonsChooseAMonth)
{
    // Any other item, or a number from outside the panel, must not push the month past the tables.
    for (Int item : {0, 6, 7, 11, 40, 0xFFFF}) {
        SCOPED_TRACE(item);
        gPlaying = 1;
        // Neither value can come from the month buttons tried in these tests, so any write by the
        // handler shows.
        gTrain->month = 0;
        gTrain->rain = 0;
        Msg m{kMsgClick, item, 0, {}};
        MonthPanel(nullptr, m);
        EXPECT_EQ(gTrain->month, 0);
        EXPECT_EQ(gTrain->rain, 0);
        EXPECT_EQ(gPlaying, 1);
    }
    // The panel as laid out: its texts answer no click.
    OpenPanel(MonthPanel);
    OpenPending();
    const View panel = FindPanel(MonthPanel);
    ASSERT_TRUE(panel);
    gPlaying = 1;
    // Walks the items after the five buttons until GetItem finds none, so texts added to the panel
    // later are covered too.
    for (Int n = 6; GetItem(panel, n); ++n) press(panel, n);
    EXPECT_EQ(gTrain->month, 0);
    // A real button must still work, which shows that the presses above reached an open panel and
    // were ignored there.
    press(panel, 3);
    EXPECT_EQ(gTrain->month, 5);
}

TEST_F(SetupTest, StartingAloneMakesAOneWagonTrainThisMachineLeads)
{
    AddFilter(kPacketLobby, LobbyFilter);
    gLobbyState = kLobbySupplied;
    Wagon& w = *gTrain->wagon[0];
    // Occupation, people and family come from the party screen and must survive StartSolo,
    // although the wagon count is 0 when it runs.
    w.occupation = 4;
    w.people = 3;
    w.family[0] = pstr("Ada");
    gTrain->wagons = 0; // dropped by the lobby while the store was open
    gTrain->captain = 3;
    // The supplies and money are taken from these globals, where the store leaves them, and not
    // from the wagon.
    gStartSupplies = {6, 10, 200, 1, 1, 1, 800};
    gStartMoney = 12345;
    StartSolo();
    EXPECT_EQ(gLobbyState, 0);
    EXPECT_TRUE(std::none_of(gFilters.begin(), gFilters.end(), [](const Filter& f) { return f.type == kPacketLobby; }));
    const GameState& t = *gTrain;
    EXPECT_EQ(t.wagons, 1);
    EXPECT_EQ(t.startWagons, 1);
    EXPECT_EQ(t.slots, 1);
    EXPECT_EQ(t.captain, kNone);
    EXPECT_EQ(t.leader, gMyID);
    EXPECT_EQ(t.mode, kModeJourney);
    EXPECT_EQ(gState->mode, kModeJourney);
    EXPECT_EQ(t.wagon[0]->node, gMyID);
    EXPECT_EQ(t.wagon[0]->supply, gStartSupplies);
    EXPECT_EQ(t.wagon[0]->money, 12345);
    EXPECT_EQ(t.wagon[0]->occupation, 4);
    EXPECT_EQ(t.wagon[0]->people, 3);
    EXPECT_EQ(str(t.wagon[0]->family[0]), "Ada");
    // The copies hold the same image apart from the mode set after them.
    const auto image = [](const GameState& state) {
        // Works on a copy so that clearing the mode leaves the real states untouched.
        // StateImageLength then cuts the bytes to the part in use, so the unused rest cannot make
        // two equal states differ.
        GameState s;
        s.copy(state);
        s.mode = 0;
        const Bytes b = s.bytes();
        return Bytes(b.begin(), b.begin() + StateImageLength(s));
    };
    EXPECT_EQ(image(*gState), image(t));
    EXPECT_EQ(image(*gPrev), image(t));
    // StartSolo leaves just the month panel pending, and OpenPending then shows it.
    EXPECT_EQ(PendingPanelCount(), 1);
    OpenPending();
    EXPECT_TRUE(FindPanel(MonthPanel));
}

} // namespace
