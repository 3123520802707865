/*
 * Checks the decisions a player makes on the trail: stopping, going on, resting, choosing a route,
 * paying the toll and learning why the train cannot move. Each test sets up gTrain, the
 * authoritative train, or gState, the one shown, then works a panel or calls the code behind it
 * and reads the queued packets. A decision that goes through usually shows twice, as a command and
 * as a news record of kind 109. Reading the queue also empties it, so each check covers only what
 * was sent since the last one.
 */
#include "TravelFixture.h"

#include "Game/Log.h"

#include "MacToolbox/Misc.h"

namespace {

using namespace travel_test;

// Command codes as they stand in the first byte of a command's data, the byte that commands()
// returns.
constexpr Int kStop = 4, kContinue = 5, kRest = 3;

class DecisionsTest : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        openWindow();
    }
    // Places the train at the landmark itself, with no miles left to go. share() then copies
    // gTrain over gState and gPrev, so a test that needs the two to differ must change them after
    // this call.
    static void standAt(Int landmark, Int route = 0)
    {
        gTrain->landmark = landmark;
        gTrain->toNext = 0;
        gTrain->route = route;
        share();
    }
};

TEST_F(DecisionsTest, TimeOutAndContinueChangePlacesWithTheTrainsMovingBit)
{
    ASSERT_TRUE(open(ContinuePanel));
    gState->mode = kModeJourney | kModeMoving;
    // The timer only queues the other button's panel; the change on screen comes with OpenPending.
    runTimers(6);
    OpenPending();
    EXPECT_FALSE(FindPanel(ContinuePanel));
    ASSERT_TRUE(FindPanel(TimeOutPanel));
    hit(TimeOutPanel, 1);
    std::vector<Int> actions;
    EXPECT_EQ(commands(&actions), std::vector<Int>{kStop});
    EXPECT_EQ(actions, std::vector<Int>{kActionStopped << 8});
    // A one-wagon train waits for its own button to change.
    EXPECT_EQ(PendingPanelCount(), 0);
    // Clearing the moving bit by hand stands for the train having stopped, which the Time Out
    // click alone did not bring about here.
    gState->mode = kModeJourney;
    runTimers(6);
    OpenPending();
    EXPECT_TRUE(FindPanel(ContinuePanel));
}

TEST_F(DecisionsTest, AClickOnTimeOutThatTurnedIntoContinueBeforeTheGameTookItDecidesNothing)
{
    gState->landmark = 2;
    gState->toNext = 30;
    gState->mode = kModeJourney | kModeMoving;
    ASSERT_TRUE(open(TimeOutPanel));
    // The rectangle is copied now because the panel is gone by the time the last click needs it.
    const Rect button = GetItem(FindPanel(TimeOutPanel), 1)->r;
    pump();
    takeAll();
    // The train stops on its own (a landmark reached): the button's timer queues Continue in its place,
    // while the player's click on Time Out waits for the game.
    gState->mode = kModeJourney;
    runTimers(6);
    ASSERT_EQ(PendingPanelCount(), 1);
    // Press and release are queued without a pump between, so both are still waiting when the next
    // pump also has the pending Continue panel to open.
    Input::shared().setMouse(button.left + 5, button.top + 25, true);
    Input::shared().setMouse(button.left + 5, button.top + 25, false);
    pump();
    ASSERT_TRUE(FindPanel(ContinuePanel));
    std::vector<Int> actions;
    EXPECT_TRUE(commands(&actions).empty()) << "the player chose nothing";
    EXPECT_TRUE(actions.empty());
    // Clicked once it shows, Continue goes on.
    click(button.left + 5, button.top + 5);
    EXPECT_EQ(commands(&actions), std::vector<Int>{kContinue});
    // The vector is added to and not cleared, so a single entry here also shows that the early
    // click recorded no action.
    EXPECT_EQ(actions, std::vector<Int>{kActionContinue << 8});
}

TEST_F(DecisionsTest, ContinueGoesOnOrOpensTheRiverOrTheRouteChoice)
{
    struct Case {
        Int landmark, toNext;
        std::vector<Int> sent;
        bool route;
    };
    // The same landmark 2 is tried on the road and on arrival, and goes on both times. Only
    // landmarks 6, 13 and 15, with no miles left, open the route choice.
    const Case cases[] = {
        {2, 30, {kContinue}, false},
        {2, 0, {kContinue}, false},
        {1, 0, {}, false},   // a river: the crossing's choice, nothing sent
        {6, 0, {}, true},
        {13, 0, {}, true},
        {15, 0, {}, true},
        {16, 0, {kContinue}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landmark);
        gState->landmark = c.landmark;
        gState->toNext = c.toNext;
        std::vector<Int> actions;
        // The call with 1 must send nothing in any case; the decision falls in the call with 2.
        // Any action the first call recorded would stay in the vector and fail the later
        // comparison.
        Continue(1);
        EXPECT_TRUE(commands(&actions).empty());
        Continue(2);
        EXPECT_EQ(commands(&actions), c.sent);
        // The decision is written only where the press sets the train going.
        EXPECT_EQ(actions, c.sent.empty() ? std::vector<Int>{} : std::vector<Int>{kActionContinue << 8});
        OpenPending();
        EXPECT_EQ(FindPanel(RoutePanel) != nullptr, c.route);
        ClosePanel(RoutePanel);
    }
}

TEST_F(DecisionsTest, RestTakesOneFigureFromOneToNine)
{
    struct Case {
        const char* typed;
        Int days;  // 0: the range message
    };
    // The text is set directly, past the one-character limit on typing, so "12" does reach the
    // check and must be refused, not cut to 1.
    const Case cases[] = {{"9", 9}, {"1", 1}, {"", 0}, {"0", 0}, {"12", 0}, {"x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const View panel = open(RestPanel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(gReturnItem, 2);
        EXPECT_EQ(gCancelItem, 1);
        EXPECT_EQ(gTEMaxChars, 1);
        EXPECT_EQ(gTENumeric, 1);
        // The first byte of a Pascal string is its length, so it is left out of both the text and
        // the count. An empty entry passes 0.
        const Bytes typed = pstr(c.typed);
        SetItemText(panel, 4, Bytes(typed.begin() + 1, typed.end()), static_cast<Int>(typed.size()) - 1);
        hit(RestPanel, 1);
        const std::vector<Bytes> sent = take(kPacketCommand);
        if (c.days == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(FindPanel(RestRangePanel));
            EXPECT_EQ(gReturnItem, 1);
            hit(RestRangePanel, 1);
            // Dismissing the range message leads back to the rest panel, so the player can enter
            // another figure.
            EXPECT_TRUE(FindPanel(RestPanel));
        } else {
            ASSERT_EQ(sent.size(), 1u);
            // The days travel in the third of eight bytes; the others after the code stay 0.
            EXPECT_EQ(sent[0], (Bytes{kRest, 0, static_cast<std::uint8_t>(c.days), 0, 0, 0, 0, 0}));
        }
    }
}

TEST_F(DecisionsTest, ForksAddTheirOwnRouteBitAndTheFirstChoiceKeepsTheRoute)
{
    struct Case {
        Int landmark, route, item, sent, action;
    };
    // Item 3 adds bit 1 at landmark 6 and bit 2 at landmark 13 to the route so far: route 2 at
    // landmark 6 becomes 3, and so does route 1 at landmark 13. Item 1 sends the route unchanged.
    const Case cases[] = {
        {6, 0, 3, 1, 9}, {6, 2, 3, 3, 9}, {13, 0, 3, 2, 16}, {13, 1, 3, 3, 16},
        {6, 2, 1, 2, 8}, {13, 1, 1, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.landmark << " " << c.route << " " << c.item);
        standAt(c.landmark, c.route);
        ASSERT_TRUE(open(RoutePanel));
        hit(RoutePanel, c.item);
        std::vector<Bytes> sent;
        std::vector<Int> actions;
        // commands() keeps only the code of a command, and the route is in its third byte. As the
        // queue can be read only once, commands and actions are sorted out in one pass.
        for (const PacketHeader& p : takeAll()) {
            if (p.type == kPacketCommand) sent.push_back(p.data);
            if (p.type == kPacketNews && p.data.size() > 6 && p.data[4] == 109) actions.push_back(p.data[5] << 8 | p.data[6]);
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][0], kContinue);
        EXPECT_EQ(sent[0][2], c.sent);
        EXPECT_EQ(actions, std::vector<Int>{kActionRoute << 8 | c.action});
    }
}

TEST_F(DecisionsTest, TheTollIsTakenOnlyWhenTheWagonHoldsItInBothStates)
{
    // Money is in cents, and 500 is just enough while 499 is not. With 500 shown but 300 held,
    // taking the toll would leave the authoritative wagon in debt, so the choice is refused
    // although the screen shows enough.
    struct Case {
        Int shown, authoritative;
        bool paid;
    };
    // The authoritative train may be a broadcast ahead of the shown one: the money never goes below zero.
    const Case cases[] = {{500, 500, true}, {4250, 4250, true}, {499, 499, false}, {500, 300, false}, {300, 500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shown << " " << c.authoritative);
        standAt(15);
        // The amounts are set after standAt, which would otherwise copy the authoritative money
        // over the shown one and make the two equal.
        mine(*gState).money = c.shown;
        mine(*gTrain).money = c.authoritative;
        ASSERT_TRUE(open(RoutePanel));
        hit(RoutePanel, 1);
        EXPECT_EQ(mine(*gTrain).money, c.paid ? c.authoritative - kToll : c.authoritative);
        EXPECT_EQ(take(kPacketCommand).size(), c.paid ? 1u : 0u);
        EXPECT_EQ(FindPanel(NoTollPanel) != nullptr, !c.paid);
        ClosePanel(NoTollPanel);
    }
}

TEST_F(DecisionsTest, TheRaftIsStartedBySystemMessageWithoutACommand)
{
    standAt(15);
    ASSERT_TRUE(open(RoutePanel));
    hit(RoutePanel, 3);
    std::vector<Int> kinds;
    // System messages are listed by their code and other packets by their negated type, so one
    // list checks both content and order. A stray command would show up as an extra entry.
    for (const PacketHeader& p : takeAll()) kinds.push_back(p.type == kPacketSystem ? p.data[0] : -p.type);
    EXPECT_EQ(kinds, (std::vector<Int>{kMsgStartRaft, -kPacketNews}));
    // The raft costs no toll: the money is still what the fixture put aboard.
    EXPECT_EQ(mine(*gTrain).money, 4250);
}

TEST_F(DecisionsTest, TheReasonPanelNamesWhatActuallyStopsTheTrain)
{
    struct Case {
        const char* what;
        Int flags, oxen, wheels;
        std::string reason;  // empty: nothing stops the train, the texts stay as they were
    };
    // Flags alone do not decide. The told-of-no-oxen flag counts for nothing while there are 6
    // oxen, and a broken wheel stops the wagon only with no spare, so the hunt or the store is
    // named instead.
    const Case cases[] = {
        {"no oxen", 0, 0, 1, "has no oxen to pull the wagon"},
        {"told of no oxen, but has oxen again and is hunting", kWagonNoOxenTold | kWagonHunting, 6, 1, "is still out hunting"},
        {"a broken wheel covered by a spare, in a store", kWagonBrokenWheel | kWagonInStore, 6, 1, "is still at the store"},
        {"a broken wheel without a spare", kWagonBrokenWheel, 6, 0, "has a broken wheel and no spare"},
        {"only a stale flag", kWagonNoOxenTold, 6, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dashes fill the four texts first, so a case without a reason shows them untouched and
        // not the words of the case before.
        ParamText(pstr("-"), pstr("-"), pstr("-"), pstr("-"));
        Wagon& w = mine(*gState);
        w.flags = c.flags;
        w.supply[kSupplyOxen] = c.oxen;
        w.supply[kSupplyWheels] = c.wheels;
        ASSERT_TRUE(open(CantContinuePanel));
        EXPECT_EQ(itemText(CantContinuePanel, 2),
                  c.reason.empty() ? "- cannot go on: it -." : "Your party cannot go on: it " + c.reason + ".");
        EXPECT_EQ(gReturnItem, 1);
        hit(CantContinuePanel, 1);
        EXPECT_FALSE(FindPanel(CantContinuePanel));
    }
}

TEST_F(DecisionsTest, TheFirstWagonThatCannotGoOnIsTheOneReported)
{
    gState->slots = 3;
    gState->order = {};
    gState->order.fill(kNone);
    // Place 1 stays empty, so the search has to step over a gap. Wagon 0 carries only a stale
    // flag, having 4 oxen, and must be passed over in favour of wagon 2.
    gState->order[0] = 0;
    gState->order[2] = 2;
    gState->wagon[0]->supply[kSupplyOxen] = 4;
    gState->wagon[0]->flags = kWagonNoOxenTold;
    gState->wagon[2]->supply[kSupplyOxen] = 4;
    gState->wagon[2]->flags = kWagonBrokenAxle;
    const WagonStop stop = StopReason(*gState);
    EXPECT_EQ(stop.slot, 2);
    EXPECT_EQ(stop.reason, 3);
    EXPECT_TRUE(CantContinue());
    // A spare axle covers the broken one although the flag stays set, and reason 0 means that
    // nothing stops the train.
    gState->wagon[2]->supply[kSupplyAxles] = 1;
    EXPECT_EQ(StopReason(*gState).reason, 0);
    EXPECT_FALSE(CantContinue());
}

} // namespace
