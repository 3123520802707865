/*
 * Checks what the status column and the party panel draw, pixel by pixel. The fixture fills a game
 * state and one wagon; a test opens a panel, changes the state, lets the timers run and compares
 * the window's rows with the same words drawn into a port of their own. The column follows a
 * change only once gStateCount has moved during a journey, and then gPrev takes over the new
 * values. The pace and rations panels at the end are driven by item numbers and judged by the
 * packets sent and the panels left open.
 */
#include "CoreFixture.h"

#include "Game/Brenvale.h"
#include "Game/Model.h"
#include "Game/Status.h"

#include "MacToolbox/Fonts.h"

namespace {

using namespace core_test;
using Rows = std::vector<std::string>;

// Where the column starts in the window. The baselines and left edges in its tests count from
// here, and shown adds the two together.
constexpr Int kColumnTop = 9, kColumnLeft = 329;
// The rows of a line from its capitals down to the baseline: the row above them holds the descenders of the
// line before.
constexpr Int kCapRows = 9;

class StatusTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        openWindow();
        GameState& s = *gState;
        s.year = 1848;
        s.month = 5;
        s.day = 3;
        s.weather = 3;
        s.temperature = 2;
        s.toNext = 42;
        s.miles = 1234;
        s.pace = 1;
        s.mode = kModeJourney | kModeMoving;
        s.startWagons = 5;  // the state images copied hold wagons 0-4
        // Slot 2 is the player's and leads to wagon 4, the one wagon() returns; the other slots
        // are empty.
        s.order.fill(kNone);
        s.order[2] = 4;
        s.names[2] = pstr("Hale");
        gMySlot = 2;
        Wagon& w = wagon();
        w.rations = 0;
        w.health = 0;
        // The 3 oxen make 2 yokes, 1 wheel takes the singular and 0 axles the plural, and 100
        // pounds of food is still low enough to blink. The money is in cents.
        w.supply = {3, 4, 50, 1, 0, 2, 100};
        w.money = 123456;
        w.people = 3;
        w.family = {pstr("Ada"), pstr("Bartholomew Quincy"), pstr(""), pstr("")};
        // The first illness is the player's own, and illness[i + 1] belongs to family[i]. With 3
        // people the two empty names are not shown.
        w.illness = {kIllnessWell, kIllnessDead, 4, kIllnessWell, kIllnessWell};
    }
    static Wagon& wagon() { return *gState->wagon[4]; }

    static void openStatus()
    {
        OpenPanel(StatusPanel);
        pump();
    }
    void runTimers(Int passes)
    {
        // The clock goes on by one before each run, so whatever falls due on the way gets its
        // turn. The column's tests allow 15 passes for a refresh.
        for (Int i = 0; i < passes; ++i) {
            advance(1);
            TimersRun();
        }
    }
    static Rows shown(Int top, Int left, Int bottom, Int right, Int originV, Int originH)
    {
        return pixelRows(*gWindow->port, Rect{originV + top, originH + left, originV + bottom, originH + right});
    }
    enum Align { kEnding, kCentred, kStarting };
    // The text as the column draws it: font 6322, size 12, in copy mode, ending or starting at h (or
    // centred in width), the rows above the baseline and columns from left to width.
    static Rows drawn(const std::string& text, Int h, Int baseline, Int face, Int left, Int width,
                      Align align = kEnding, Int above = 10)
    {
        GrafPtr port = testPort(Rect{0, 0, baseline + 4, width});
        GrafPtr saved;
        // The text calls act on the current port, which is shared by all drawing, so it is put
        // back before returning.
        GetPort(saved);
        SetPort(port);
        TextFont(6322);
        TextSize(12);
        TextFace(face);
        TextMode(srcCopy);
        const Bytes s = pstr(text);
        // StringWidth measures in the font, size and face of the port, so those have to be set
        // first. When centred, h is not used.
        MoveTo(align == kCentred ? (width - StringWidth(s)) / 2 : align == kEnding ? h - StringWidth(s) : h, baseline);
        DrawString(s);
        Rows rows = pixelRows(*port, Rect{baseline - above, left, baseline, width});
        SetPort(saved);
        return rows;
    }
    static Rows columnLine(Int baseline, Int left) { return shown(baseline - 10, left, baseline, 119, kColumnTop, kColumnLeft); }

    struct Line {
        std::string text;
        Int baseline;
        Int left;    // the first column compared
        Int width;   // centred in it when not 0, else ending at 116
        Int face = 0;
    };
    static void expectColumn(const std::vector<Line>& lines)
    {
        for (const Line& l : lines) {
            SCOPED_TRACE(l.text);
            // A width of 0 stands for a line ending at 116, compared up to column 119; a centred
            // line is compared over the width it is centred in.
            const Int width = l.width != 0 ? l.width : 119;
            EXPECT_EQ(shown(l.baseline - kCapRows, l.left, l.baseline, width, kColumnTop, kColumnLeft),
                      drawn(l.text, 116, l.baseline, l.face, l.left, width, l.width != 0 ? kCentred : kEnding, kCapRows));
        }
    }
};


TEST_F(StatusTest, ColumnShowsThePlayersWagonAndKeepsThePreviousStateCurrent)
{
    openStatus();
    EXPECT_EQ(gPrev->toNext, 42);
    expectColumn({{"May 3, 1848", 34, 0, 119},
                  {"Light", kWeatherBaseline1, 0, kWeatherWidth},
                  {"rain", kWeatherBaseline2, 0, kWeatherWidth},
                  {"42 mi", 141, 75, 0},
                  {"1,234 mi", 153, 60, 0},
                  {"Steady", 189, 60, 0},
                  {"Full", 201, 60, 0},
                  {"100 lbs", 213, 56, 0},  // low food, but the blink starts in the other phase
                  {"Good", 225, 56, 0},
                  {"Moving", 248, 40, 0}});
}

TEST_F(StatusTest, AtTheLandingTheNextLandmarkIsTheFirstLegAway)
{
    gState->landmark = -1;
    gState->toNext = 0;
    openStatus();
    expectColumn({{"102 mi", 141, 75, 0}});
}

// The lines lie closer than the font's cells, so the line below must not wipe a value's descenders.
TEST_F(StatusTest, ColumnKeepsTheDescendersOfAValue)
{
    openStatus();
    // The next line's baseline is 201, and its 9 rows of capitals begin at 192. The three rows
    // from 189 to 191 are thus all the room there is for the tail of the y.
    constexpr Int kBaseline = 189, kDescent = 3;
    GrafPtr port = testPort(Rect{0, 0, kBaseline + 4, 119});
    GrafPtr saved;
    GetPort(saved);
    SetPort(port);
    TextFont(6322);
    TextSize(12);
    const Bytes steady = pstr("Steady");
    MoveTo(116 - StringWidth(steady), kBaseline);
    DrawString(steady);
    const Rows alone = pixelRows(*port, Rect{kBaseline, 60, kBaseline + kDescent, 119});
    SetPort(saved);
    EXPECT_EQ(shown(kBaseline, 60, kBaseline + kDescent, 119, kColumnTop, kColumnLeft), alone);
}

TEST_F(StatusTest, ColumnRefreshesOnlyWhenANewStateArrived)
{
    openStatus();
    gState->toNext = 7;
    wagon().health = 105;
    // Twice the time of a refresh and still the old figures, because the state changed but
    // gStateCount did not.
    runTimers(30);
    EXPECT_EQ(gPrev->toNext, 42);
    expectColumn({{"42 mi", 141, 75, 0}, {"Good", 225, 56, 0}});

    gStateCount += 1;
    runTimers(15);
    EXPECT_EQ(gPrev->toNext, 7);
    expectColumn({{"7 mi", 141, 75, 0}});

    // Low food and bad health blink together: bold after every other new state.
    auto food = [] { return columnLine(213, 56); };
    auto health = [] { return columnLine(225, 56); };
    const Rows plainFood = drawn("100 lbs", 116, 213, 0, 56, 119), boldFood = drawn("100 lbs", 116, 213, bold, 56, 119);
    const Rows boldHealth = drawn("Failing", 116, 225, bold, 56, 119);
    // The refreshes so far decide the phase, so it is read rather than assumed. Health has to be
    // in the same phase as food, and both have to turn with the next state.
    const Boolean boldFirst = food() == boldFood;
    EXPECT_TRUE(boldFirst || food() == plainFood);
    EXPECT_EQ(health() == boldHealth, boldFirst);
    gStateCount += 1;
    runTimers(15);
    EXPECT_EQ(food() == boldFood, !boldFirst);
    EXPECT_EQ(health() == boldHealth, !boldFirst);

    // 101 pounds and health 104 never blink.
    wagon().supply[kSupplyFood] = 101;
    wagon().health = 104;
    for (int i = 0; i < 2; ++i) {
        gStateCount += 1;
        runTimers(15);
        expectColumn({{"101 lbs", 213, 56, 0}, {"Poor", 225, 56, 0}});
    }

    // Without a journey running neither the column nor gPrev follow.
    gState->mode = 0;
    gState->toNext = 3;
    gStateCount += 1;
    runTimers(15);
    EXPECT_EQ(gPrev->toNext, 7);
    expectColumn({{"7 mi", 141, 75, 0}});
}

TEST_F(StatusTest, ColumnSaysWhatTheTrainIsDoing)
{
    struct Case {
        Int mode;
        Boolean crossed;
        const char* text;
        Boolean blinks;
    } cases[] = {
        {kModeJourney | kModeMoving, false, "Moving", false},
        {kModeJourney | kModeMoving | kModeResting, false, "Resting", true},
        {kModeJourney, false, "Halted", false},
        {kModeJourney | kModeMoving | kModeHeld, false, "Held up", true},
        {kModeJourney | kModeResting, true, "Crossing", false},
    };
    openStatus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Several bits can be set together: resting and held up win over moving, and a wagon that
        // has crossed says so even while resting, without blinking.
        gState->mode = c.mode;
        wagon().flags2 = c.crossed ? kWagonCrossed : 0;
        const Rows plain = drawn(c.text, 116, 248, 0, 40, 119), heavy = drawn(c.text, 116, 248, bold, 40, 119);
        // Two new states: the blinking words are bold in one of them.
        Int bolds = 0;
        for (int i = 0; i < 2; ++i) {
            gStateCount += 1;
            runTimers(15);
            const Rows line = columnLine(248, 40);
            EXPECT_TRUE(line == plain || line == heavy);
            bolds += line == heavy ? 1 : 0;
        }
        EXPECT_EQ(bolds, c.blinks ? 1 : 0);
    }
}

TEST_F(StatusTest, ThermometerStartsEmptyAndFillsToTheTemperature)
{
    openStatus();
    auto glass = [] { return shown(45, 84, 95, 90, kColumnTop, kColumnLeft); };
    EXPECT_EQ(glass(), Rows(50, "......"));
    runTimers(15);
    // The glass is 50 rows high, so 2 of 5 fills 20 rows from the bottom. The resize adds those
    // below the 30 empty ones.
    Rows expected(30, "......");  // temperature 2 of 5
    expected.resize(50, "######");
    EXPECT_EQ(glass(), expected);
}

TEST_F(StatusTest, PartyPanelShowsOccupationSuppliesMoneyAndPeople)
{
    wagon().occupation = 3;
    OpenPanel(PartyPanel);
    pump();
    constexpr Int top = 9, left = 64;
    auto line = [&](Int itemTop, Int itemLeft, Int baseline, Int from, Int to) {
        return shown(itemTop + baseline - 10, itemLeft + from, itemTop + baseline, itemLeft + to, top, left);
    };
    // Supplies: the numbers end at 52, the names start at 58.
    struct Case {
        Int baseline;
        std::string number, name;
    } supplies[] = {{16, "2", "yokes of oxen"}, {30, "4", "sets of clothing"}, {72, "0", "axles"},
                    {58, "1", "wheel"}, {114, "$1,234.56", "in cash"}};
    for (const Case& c : supplies) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line(22, 116, c.baseline, 0, 52), drawn(c.number, 52, c.baseline, 0, 0, 52));
        EXPECT_EQ(line(22, 116, c.baseline, 58, 146), drawn(c.name, 58, c.baseline, 0, 58, 146, kStarting));
    }
    EXPECT_EQ(line(0, 0, 16, 131, 262), drawn("Doctor", 135, 16, 0, 131, 262, kStarting));
}

TEST_F(StatusTest, SuppliesRedrawOnlyWhenTheyChangeDuringAJourney)
{
    OpenPanel(PartyPanel);
    pump();
    auto oxen = [] { return shown(22, 116, 35, 168, 9, 64); };
    const Rows before = oxen();
    // As 65539 this would read differently, but its low 16 bits are the 3 already shown, and no
    // redraw follows.
    wagon().supply[kSupplyOxen] = 0x10003;  // the same low 16 bits
    runTimers(60);
    EXPECT_EQ(oxen(), before);
    gState->mode = 0;
    // One ox would make one yoke where two are shown, but outside a journey the panel does not
    // follow.
    wagon().supply[kSupplyOxen] = 1;
    runTimers(60);
    EXPECT_EQ(oxen(), before);
    gState->mode = kModeJourney;
    wagon().supply[kSupplyOxen] = 2;  // shown again as one yoke, but now the name is singular
    runTimers(60);
    EXPECT_NE(oxen(), before);
}

TEST_F(StatusTest, PartyPanelGivesEachPersonAStateAndAWideNameALineOfItsOwn)
{
    OpenPanel(PartyPanel);
    pump();
    auto line = [](Int baseline, Int from, Int to) { return shown(22 + baseline - 10, from, 22 + baseline, to, 9, 68); };
    struct Case {
        Int baseline;
        const char* name;
        const char* state;
    } cases[] = {{16, "Hale \u2013 ", "Good"}, {30, "Ada \u2013 ", "Dead"}, {58, " \u2013 ", "Flux"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(line(c.baseline, 0, 56), drawn(c.name, 56, c.baseline, 0, 0, 56));
        EXPECT_EQ(line(c.baseline, 56, 112), drawn(c.state, 56, c.baseline, 0, 56, 112, kStarting));
    }
    EXPECT_EQ(line(44, 0, 112), drawn("Bartholomew Quincy", 0, 44, 0, 0, 112, kStarting));

    // A change of health or illness redraws the people.
    wagon().illness[2] = kIllnessWell;
    runTimers(60);
    EXPECT_EQ(line(58, 56, 112), drawn("Good", 56, 58, 0, 56, 112, kStarting));
}

TEST_F(StatusTest, PartyPanelKeepsAWideNameAndItsWordOnOneLineWhereBothFit)
{
    // Too wide for the left half as well, but name, dash and word fit into 112 together, so the
    // line at 58 has to stay blank.
    wagon().family[1] = pstr("Wilhelmina");
    OpenPanel(PartyPanel);
    pump();
    // Not the word alone on a line below the name: the name, its dash and its word on one line.
    EXPECT_EQ(shown(22 + 34, 0, 22 + 44, 112, 9, 68), drawn("Wilhelmina \u2013 Flux", 0, 44, 0, 0, 112, kStarting));
    EXPECT_EQ(shown(22 + 48, 0, 22 + 58, 112, 9, 68), drawn("", 0, 58, 0, 0, 112, kStarting));
}

} // namespace

#include "TravelFixture.h"

#include "Game/Log.h"

namespace {

using namespace travel_test;

// Tests start from pace 1 and rations 0. The items hit count from 1, one more than the value they
// choose, so item 2 is the same pace and item 1 the same rations.
class ChoiceTest : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        openWindow();
        gState->pace = 1;
        mine(*gState).rations = 0;
    }
};

TEST_F(ChoiceTest, ANewPaceIsSentAndAnnouncedTheSamePaceOnlyNoticed)
{
    ASSERT_TRUE(open(PacePanel));
    hit(PacePanel, 3);
    std::vector<Int> actions;
    EXPECT_EQ(commands(&actions), std::vector<Int>{2});
    // The action is in the high byte and the new pace in the low one; item 3 chose pace 2.
    EXPECT_EQ(actions, std::vector<Int>{kActionPace << 8 | 2});
    EXPECT_TRUE(FindPanel(TravelPanel));
    ASSERT_TRUE(open(PacePanel));
    // Sending the command did not change the pace held here. It is still 1, so this item chooses
    // what already holds, and no further command may go out.
    hit(PacePanel, 2);
    EXPECT_TRUE(commands().empty());
    ASSERT_TRUE(FindPanel(SamePacePanel));
    EXPECT_EQ(itemText(SamePacePanel, 2), "The train already goes at the steady pace.");
    EXPECT_EQ(gReturnItem, 1);
    hit(SamePacePanel, 1);
    EXPECT_FALSE(FindPanel(PacePanel));
    EXPECT_TRUE(FindPanel(TravelPanel));
}

TEST_F(ChoiceTest, NewRationsAreSentWithTheirNewsTheSameRationsOnlyNoticed)
{
    gMySlot = 0;
    ASSERT_TRUE(open(RationsPanel));
    hit(RationsPanel, 3);
    std::vector<PacketHeader> sent = takeAll();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, kPacketCommand);
    EXPECT_EQ(sent[0].data, (Bytes{0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sent[1].type, kPacketNews);
    EXPECT_EQ(sent[1].data.size(), 6u);
    EXPECT_EQ(sent[1].data[4], 43);
    // Rations 2 travel in the top three bits of this byte, 2 << 5 being 64, and as the third byte
    // of the command.
    EXPECT_EQ(sent[1].data[5], 2 << 5);
    ASSERT_TRUE(open(RationsPanel));
    hit(RationsPanel, 1);
    EXPECT_TRUE(takeAll().empty());
    ASSERT_TRUE(FindPanel(SameRationsPanel));
    EXPECT_EQ(itemText(SameRationsPanel, 2), "The party already eats full rations.");
}

TEST_F(ChoiceTest, InformationPanelsReturnToTheirChoice)
{
    for (auto [choice, info] : {std::pair<ViewProc, ViewProc>{PacePanel, PaceInfoPanel}, {RationsPanel, RationsInfoPanel}}) {
        ASSERT_TRUE(open(choice));
        // Item 4 of either choice opens its information panel, and closing that has to lead back
        // to the same choice.
        hit(choice, 4);
        const View panel = FindPanel(info);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->style, gInfoStyle);
        EXPECT_EQ(gReturnItem, 1);
        EXPECT_EQ(gKeyPanel, panel);
        hit(info, 1);
        EXPECT_TRUE(FindPanel(choice));
    }
}

TEST(LowerCase, OnlyAToZChange)
{
    struct Case {
        std::string in, first, all;
    };
    // LowerFirst looks at the first character alone, so a leading digit leaves "9 Miles"
    // unchanged. '[' comes right after Z and tests the upper end of the range.
    const Case cases[] = {
        {"Easy", "easy", "easy"},
        {"FULL", "fULL", "full"},
        {"9 Miles", "9 Miles", "9 miles"},
        {"ÄZ", "ÄZ", "Äz"},  // a Mac Roman letter above Z stays
        {"[x", "[x", "[x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Bytes first = pstr(c.in), all = pstr(c.in);
        LowerFirst(first);
        LowerString(all);
        EXPECT_EQ(first, pstr(c.first));
        EXPECT_EQ(all, pstr(c.all));
    }
}

} // namespace
