// The wagon's score and its breakdown, the train's average, the legends entries through the configuration
// file, the log lines of the score screens, and the arrival and game-over panels.
#include "CoreFixture.h"
#include "QueuedPackets.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Images.h"
#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Model.h"
#include "Game/Score.h"
#include "Game/Title.h"
#include "Game/Travel.h"
#include "Game/Utils.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"

#include <fstream>
#include <iterator>

namespace {

using namespace core_test;

// Zeros by default, so a test case fills in just the terms it is about. Money is in cents, so
// 10000 is $100. Health counts upward as it worsens: 0 is good, 35 is fair and 140 is grave. The
// supply order is oxen, clothing, bullets, three kinds of spare part, then food.
struct Goods {
    Int occupation = 0;
    Int people = 0;
    Int health = 0;
    std::array<Int, kSupplyCount> supply{};
    Int money = 0;
};

// The wagon of a slot of gState, in wagon index `slot` and named as given.
void putWagon(Int slot, const Goods& g, const std::string& name = "The Quills")
{
    const std::size_t i = static_cast<std::size_t>(slot);
    // The order entry marks the slot as taken. A slot left at kNone has no wagon and scores 0, so
    // tests of departed wagons set this entry back by hand.
    gState->order[i] = slot;
    gState->names[i] = pstr(name);
    Wagon& w = *gState->wagon[i];
    w.occupation = g.occupation;
    w.people = g.people;
    w.health = g.health;
    w.supply = g.supply;
    w.money = g.money;
}

// The example of a teacher's wagon: 4 healthy people, 6 oxen, 2 sets of clothing, 100 bullets, 200 pounds
// of food and $100.
const Goods kTeachers{5, 4, 0, {6, 2, 100, 0, 0, 0, 200}, 10000};

// The whole log as UTF-8 text, or an empty string while there is no log text. Log lines end in a
// carriage return, not a newline, and the expected strings below have to do the same.
std::string logText()
{
    if (!gLogTE || !gLogTE->hText) return "";
    const Bytes& b = gLogTE->hText->bytes;
    // Only the first teLength() bytes are taken, so the result follows the length the text record
    // reports and not the size of its buffer.
    return fromMacRoman(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(gLogTE->teLength())));
}

// Gives each test a configuration file in its own folder, fresh game states dated September 14,
// 1848 with one slot and one wagon, an empty log and an open window. The tests fill wagons with
// putWagon and call follow before they open a score panel.
class ScoreTest : public CoreTest {
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        CoreTest::SetUp();
        HostFiles::shared().reset();
        folder = testFolder();
        HostFiles::shared().setDataFolder(folder);
        ResetConfig();
        gConfigVRef = -1;
        gConfigDirID = 2;
        GetIndString(gConfigName, kConfigStrings, kConfigNameString);
        // Set before ConfigInit, so that a configuration message raised while the file is being
        // set up fails the test as well as one raised later.
        SetConfigAlertHook([](Int n) { ADD_FAILURE() << "configuration message " << n; });
        ConfigInit();
        // Three separate states: the train's, the local one that putWagon fills, and the status
        // column's copy. Tests change them one at a time to see which of them a panel reads.
        gTrain = std::make_shared<GameState>();
        gState = std::make_shared<GameState>();
        gPrev = std::make_shared<GameState>();
        gState->year = 1848;
        gState->month = 9;
        gState->day = 14;
        gState->slots = 1;
        gState->wagons = 1;
        gState->startWagons = 1;
        gMySlot = 0;
        gPlaying = 2;
        gMourning = false;
        gFinalScore = 0;
        gLegendFile = 0;
        for (ModelMessage& m : gMessages) m = ModelMessage{};
        gMessageCount = 0;
        ClearLogText();
        // The window comes last, when the states and the configuration that its panels draw from
        // are in place.
        openWindow();
    }
    void TearDown() override
    {
        // Fresh states in place of the test's own, so that no wagon, mode or date carries over
        // into the next test.
        gState = std::make_shared<GameState>();
        gPrev = std::make_shared<GameState>();
        gTrain = std::make_shared<GameState>();
        gPlaying = 0;
        SetConfigAlertHook(nullptr);
        ResetConfig();
        HostFiles::shared().reset();
        CoreTest::TearDown();
    }

    // The status column's copy follows the local state, as it does on the trail.
    static void follow() { CopyState(*gState, *gPrev); }

    // Legends table k as the configuration file on disk holds it.
    std::vector<Legend> storedLegends(Int k) const
    {
        // Read from the disk and not from memory, so a test sees an entry only once the panel has
        // really saved it.
        std::ifstream in(folder / "Brenvale Configuration", std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The tables lie one after another, each kLegendsImageSize bytes long: table 0, the
        // wagons', starts at the offset itself and table 1, the trains', one image further on.
        const std::size_t at = static_cast<std::size_t>(kConfigLegendsOffset + k * kLegendsImageSize);
        // A file too short to hold the whole table gives an empty vector, which is why tests that
        // index the result check its size first.
        if (file.size() < at + kLegendsImageSize) return {};
        // Decoding goes through the game's own globals: each call overwrites gLegends and
        // gLegendCount with the stored table. The vector returned is a copy, so a table kept from
        // before stays as it was through later calls.
        setLegends(Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                         file.begin() + static_cast<std::ptrdiff_t>(at + kLegendsImageSize)));
        return std::vector<Legend>(gLegends.begin(), gLegends.begin() + gLegendCount);
    }

    static void openAndDraw(ViewProc proc)
    {
        // Opening alone is not enough for the log tests: the pump lets the panel draw, and the
        // tests look at the log only after that.
        OpenPanel(proc);
        pump();
    }
    static std::string itemText(ViewProc proc, Int n)
    {
        Bytes text;
        GetItemText(FindPanel(proc), n, text);
        return str(text);
    }
    // Uncovers the whole window again, as a window moved off it would.
    static void redraw()
    {
        // The rectangle is top, left, bottom, right, so it covers 342 rows by 512 columns and
        // makes every panel in the window draw again.
        SetPort(gWindow);
        InvalRect(Rect{0, 0, 342, 512});
        pump();
    }
};

// A wagon by itself is worth 50, which is why nearly empty cases still score. The sum of the terms
// is then multiplied by the occupation's bonus; occupation 0 multiplies by 1.
TEST_F(ScoreTest, WagonScoreFollowsTheWorkedExamples)
{
    struct Case {
        const char* what;
        Goods goods;
        Int expected;
    };
    // Some of these traced: 7 oxen make 4 yokes, 4 * 4 + 50 = 66. 149 bullets and 74 pounds of
    // food give 2 points each, 54 in all. Occupation 13 is 5 in its low three bits, a teacher, so
    // 50 * 1.5 = 75. The two people in health 210 bring the sum to 50 - 200 = -150, and -149 fits
    // a half being added before the fraction is cut towards zero.
    const Case cases[] = {
        {"the teacher's wagon", kTeachers, 3144},
        {"fair health, 400 a person", {0, 1, 35, {}, 0}, 450},
        {"health 69 still fair", {0, 1, 69, {}, 0}, 450},
        {"health 210, the people count against", {0, 2, 210, {}, 0}, -149},
        {"150 cents score nothing", {0, 0, 0, {}, 150}, 50},
        {"7 oxen are 4 yokes", {0, 0, 0, {7, 0, 0, 0, 0, 0, 0}, 0}, 66},
        {"spare parts 2 each", {0, 0, 0, {0, 0, 0, 1, 2, 3, 0}, 0}, 62},
        {"bullets and food round down", {0, 0, 0, {0, 0, 149, 0, 0, 0, 74}, 0}, 54},
        {"a farmer triples", {4, 0, 0, {}, 0}, 150},
        {"a merchant's 2.5 rounds up", {6, 0, 0, {}, 0}, 125},
        {"a preacher's 3.5", {7, 0, 0, {}, 0}, 175},
        {"the occupation is taken by its low bits", {13, 0, 0, {}, 0}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putWagon(0, c.goods);
        EXPECT_EQ(WagonScore(0), c.expected);
    }
    // An empty slot scores nothing at all, not even the 50 for a wagon, although the wagon's
    // record still holds the last case's goods.
    gState->order[0] = kNone;
    EXPECT_EQ(WagonScore(0), 0);
}

TEST_F(ScoreTest, BreakdownShowsEachTermWithTheSameTotal)
{
    // The eight terms add up to 2,096, and 2,096 * 1.5 is 3,144, the same figure the first case of
    // the previous test expects from WagonScore.
    putWagon(0, kTeachers);
    const std::vector<std::pair<std::string, std::string>> teachers{
        {"4 people in good health at 500 each", "2,000"},
        {"1 wagon at 50", "50"},
        {"3 yokes of oxen at 4 each", "12"},
        {"0 spare parts at 2 each", "0"},
        {"2 sets of clothing at 2 each", "4"},
        {"100 bullets, 1 for every 50", "2"},
        {"200 pounds of food, 1 for every 25", "8"},
        {"100 dollars, 1 for every 5", "20"},
        {"", "2,096"},
        {"Teacher's bonus", "1.5"},
        {"Final score: ", "3,144"},
    };
    const std::array<ScoreRow, kScoreRows> rows = ScoreRows(*gState->wagon[0]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(str(rows[i].label), teachers[i].first);
        EXPECT_EQ(str(rows[i].points), teachers[i].second);
    }

    // One of each, and a dollar and a half that scores nothing.
    putWagon(0, Goods{3, 1, 35, {1, 1, 1, 1, 0, 0, 1}, 150});
    // A count of one drops both the plural and the word "each". Here the rounded terms fall to 0,
    // leaving 400 + 50 + 4 + 2 + 2 = 458.
    const std::array<ScoreRow, kScoreRows> ones = ScoreRows(*gState->wagon[0]);
    EXPECT_EQ(str(ones[0].label), "1 person in fair health at 400");
    EXPECT_EQ(str(ones[2].label), "1 yoke of oxen at 4");
    EXPECT_EQ(str(ones[3].label), "1 spare part at 2");
    EXPECT_EQ(str(ones[5].label), "1 bullet, 1 for every 50");
    EXPECT_EQ(str(ones[7].label), "1 dollar, 1 for every 5");
    EXPECT_EQ(str(ones[7].points), "0");
    EXPECT_EQ(str(ones[9].label), "Doctor's bonus");
    EXPECT_EQ(str(ones[9].points), "1");
    // Comparing with to_string works because 458 is below 1,000; a larger score would have a comma
    // in the row and none here.
    EXPECT_EQ(str(ones[10].points), std::to_string(WagonScore(0)));
}

// Follows one ranking score from the panel to the disk: the name field starts with the wagon's
// name, the player types another, and the button writes the entry.
TEST_F(ScoreTest, RankingScoreEntersTheNamedWagonInTheLegendsFile)
{
    putWagon(0, kTeachers);
    follow();
    openAndDraw(ScorePanel);
    ASSERT_TRUE(FindPanel(ScorePanel));
    EXPECT_EQ(gFinalScore, 3144);
    EXPECT_EQ(GetItem(FindPanel(ScorePanel), 2)->handler, ScoreItem);
    EXPECT_EQ(itemText(ScorePanel, 3), "The Quills");
    EXPECT_EQ(itemText(ScorePanel, 4), "Your wagon reached the Brenvale on September 14, 1848.");
    EXPECT_EQ(gReturnItem, 1);
    EXPECT_EQ(gTEMaxChars, 26);
    EXPECT_TRUE(gTELimitWidth);
    EXPECT_EQ(gTEMaxWidth, 240);

    const Bytes typed = text("Hiram Quill");
    SetItemText(FindPanel(ScorePanel), 3, typed, static_cast<Int>(typed.size()));
    PressButton(FindPanel(ScorePanel), 1);
    const std::vector<Legend> table = storedLegends(0);
    ASSERT_EQ(table.size(), 10u);
    // 3,144 goes in at index 4 and pushes the 2,500 entry down to index 5, so the table must be in
    // falling order of score.
    EXPECT_EQ(table[4], (Legend{pstr("Hiram Quill"), 3144}));
    EXPECT_EQ(table[5], (Legend{pstr("Prudence Hale"), 2500}));
    // The trains' table keeps its five entries, since a wagon's score belongs in table 0 only.
    EXPECT_EQ(storedLegends(1).size(), 5u);
    // The width limit is a global of text editing, so it has to be lifted when the panel goes or
    // it would still hold for the next text field.
    EXPECT_FALSE(gTELimitWidth);
    EXPECT_EQ(gPlaying, 0);
}

TEST_F(ScoreTest, EmptyNameEntersAsTheBraveTraveller)
{
    putWagon(0, kTeachers);
    follow();
    openAndDraw(ScorePanel);
    SetItemText(FindPanel(ScorePanel), 3, Bytes{}, 0);
    PressButton(FindPanel(ScorePanel), 1);
    EXPECT_EQ(storedLegends(0)[4], (Legend{pstr("A Brave Traveller"), 3144}));
}

TEST_F(ScoreTest, ScoreBelowTheTableShowsItAndLeavesTheLegendsAlone)
{
    putWagon(0, Goods{0, 1, 140, {}, 0});  // 1 person in grave health: 100 + 50
    follow();
    const std::vector<Legend> before = storedLegends(0);
    openAndDraw(ScorePanel);
    // gFinalScore holds the score to be entered, not the score reached. It stays 0 here, while the
    // log still gives the 150.
    EXPECT_EQ(gFinalScore, 0);
    EXPECT_EQ(itemText(ScorePanel, 3),
              "Your score does not reach the legends this time, but the Brenvale welcomes you all the same.");
    PressButton(FindPanel(ScorePanel), 1);
    EXPECT_EQ(storedLegends(0), before);
    EXPECT_NE(logText().find("1 traveller reached the valley in grave health.\rFinal score: 150\r"), std::string::npos);
}

// Each showing of a score screen puts its lines into the log text once, however often it is drawn again.
TEST_F(ScoreTest, BreakdownLinesEnterTheLogOncePerShowing)
{
    // The log lines are tied to the showing, not to the drawing: two more redraws add nothing, but
    // closing the panel and opening it again adds the pair of lines a second time.
    putWagon(0, kTeachers);
    follow();
    openAndDraw(ScorePanel);
    const std::string once = "4 travellers reached the valley in good health.\rFinal score: 3,144\r";
    EXPECT_EQ(logText(), once);
    redraw();
    redraw();
    EXPECT_EQ(logText(), once);
    ClosePanel(ScorePanel);
    openAndDraw(ScorePanel);
    EXPECT_EQ(logText(), once + once);
}

TEST_F(ScoreTest, TrainAverageCountsEverySlotAndRanksInTheTrainTable)
{
    // Three slots but two wagons left. The average divides by the slots: (1,000 + 2,000 + 0) / 3 =
    // 1,000, where dividing by the wagons would give 1,500. The 225000 cents are $2,250, worth 450
    // points.
    gState->slots = 3;
    gState->wagons = 2;
    gState->captain = kNone;
    putWagon(0, Goods{0, 1, 0, {}, 225000}, "The Quills");   // 500 + 50 + 450
    putWagon(1, Goods{0, 3, 0, {}, 225000}, "The Hales");    // 1,500 + 50 + 450
    gState->order[2] = kNone;
    follow();
    openAndDraw(TrainScorePanel);
    ASSERT_TRUE(FindPanel(TrainScorePanel));
    EXPECT_EQ(gFinalScore, 1000);
    EXPECT_EQ(gFirstWagon, 0);
    EXPECT_EQ(GetItem(FindPanel(TrainScorePanel), 2)->handler, TrainScoreList);
    EXPECT_EQ(logText(), "Train score: 1,000\r");
    redraw();
    EXPECT_EQ(logText(), "Train score: 1,000\r");
    PressButton(FindPanel(TrainScorePanel), 1);
    const std::vector<Legend> table = storedLegends(1);
    ASSERT_EQ(table.size(), 6u);
    // The trains' table had five entries, so 1,000 is added as a sixth at the end and nobody is
    // pushed out. The name is the one offered when the player types nothing.
    EXPECT_EQ(table[5], (Legend{pstr("A Brave Company"), 1000}));
}

TEST_F(ScoreTest, TrainScreenChoosesWhoNamesTheTrain)
{
    struct Case {
        const char* what;
        Int wagons;
        Int captain;
        Int mySlot;
        Int finalScore;
        Int item2Kind;  // which list item shows the train
    };
    // Both wagons score 1,000 in each case, so the average is always 1,000 and only the right to
    // name the train varies. A final score of 0 means that another wagon names it.
    const Case cases[] = {
        {"the captain names it", 2, 1, 1, 1000, 0},
        {"another wagon's captain names it", 2, 1, 0, 0, 0},
        {"without a captain the first wagon names it", 2, kNone, 0, 1000, 0},
        {"without a captain a later wagon does not", 2, kNone, 1, 0, 0},
        {"a lone wagon always names it", 1, 1, 0, 1000, 0},
        {"more than eight wagons show the total", 9, kNone, 0, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gState->slots = 2;
        // Set apart from the slots: the last case claims 9 wagons with just 2 slots filled, since
        // it is this count that decides between the list and the total.
        gState->wagons = c.wagons;
        gState->captain = c.captain;
        gMySlot = c.mySlot;
        putWagon(0, Goods{0, 1, 0, {}, 225000}, "The Quills");
        putWagon(1, Goods{0, 1, 0, {}, 225000}, "The Hales");
        follow();
        // The log outlives the panel, so without this the second case would find the first one's
        // line in front of its own. The line itself appears whoever names the train.
        ClearLogText();
        openAndDraw(TrainScorePanel);
        const View panel = FindPanel(TrainScorePanel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(gFinalScore, c.finalScore);
        EXPECT_EQ(GetItem(panel, 2)->handler, c.item2Kind == 0 ? TrainScoreList : TrainScoreTotal);
        EXPECT_EQ(logText(), "Train score: 1,000\r");
        if (c.finalScore == 0) {
            Bytes who;
            // With no captain the name comes from slot 0, the Quills; with captain 1 it is the
            // Hales' train.
            WagonName(who, c.captain != kNone ? c.captain : 0);
            EXPECT_EQ(itemText(TrainScorePanel, 3), str(who) + "'s train");
        }
        ClosePanel(TrainScorePanel);
    }
}

TEST_F(ScoreTest, TrainAverageBelowTheTableEntersNothing)
{
    // The train's table has room, so only an average of 0 stays out: slots whose wagons have all gone.
    gState->slots = 2;
    gState->wagons = 0;
    gState->order[0] = gState->order[1] = kNone;
    follow();
    const std::vector<Legend> before = storedLegends(1);
    openAndDraw(TrainScorePanel);
    // -1 means the average does not rank, as against 0 on this panel, which means that someone
    // else enters it.
    EXPECT_EQ(gFinalScore, -1);
    PressButton(FindPanel(TrainScorePanel), 1);
    EXPECT_EQ(storedLegends(1), before);
}

TEST_F(ScoreTest, ScoreOfATrainLeadsOnToTheTrainScreen)
{
    gState->slots = 2;
    gState->wagons = 2;
    putWagon(0, kTeachers);
    putWagon(1, kTeachers, "The Hales");
    follow();
    openAndDraw(ScorePanel);
    PressButton(FindPanel(ScorePanel), 1);
    // With more than one slot the wagon's screen is followed by the train's. The pump comes before
    // the check so that the change of panels is complete.
    pump();
    EXPECT_TRUE(FindPanel(TrainScorePanel));
    EXPECT_FALSE(FindPanel(ScorePanel));
}

TEST_F(ScoreTest, EndOfTrailClosesTheLogAndGreetsThePartyOnce)
{
    putWagon(0, kTeachers);
    follow();
    gState->mode = kModeJourney | kModeMoving;
    OpenPanel(LogPanel);
    pump();
    ASSERT_TRUE(FindPanel(LogPanel));
    // The message is put straight into the queue array, without the network, so ApplyMessages is
    // tested alone.
    gMessages[0] = ModelMessage{kMsgTrailEnd, 0, 0, 0};
    gMessageCount = 1;
    ApplyMessages();
    EXPECT_EQ(gPlaying, 0);
    EXPECT_EQ(gState->mode, 0);
    EXPECT_FALSE(FindPanel(LogPanel));
    pump();
    ASSERT_TRUE(FindPanel(ArrivalPanel));
    EXPECT_EQ(gReturnItem, 1);
    EXPECT_EQ(gCancelItem, 0);
    EXPECT_EQ(gKeyPanel, FindPanel(ArrivalPanel));
    // A redraw before the log is read, so a greeting added at each drawing would show up twice.
    redraw();
    const std::string greeting = "The party came down into the Brenvale at the journey's end.\r";
    EXPECT_EQ(logText(), greeting);

    PressButton(FindPanel(ArrivalPanel), 1);
    pump();
    EXPECT_FALSE(FindPanel(ArrivalPanel));
    ASSERT_TRUE(FindPanel(ScorePanel));
    EXPECT_EQ(gKeyPanel, FindPanel(ScorePanel));
    EXPECT_EQ(logText(), greeting + "4 travellers reached the valley in good health.\rFinal score: 3,144\r");
}

TEST_F(ScoreTest, TheScoreGivesTheDateTheArrivalCameWith)
{
    putWagon(0, kTeachers);
    follow();  // the status column last copied September 14
    gState->mode = kModeJourney | kModeMoving;
    ASSERT_EQ(PacketsInit(), noErr);
    // The leader's last day, September 15: the end of the trail, and the state broadcast after it, both handed
    // on in one pass of the dispatcher before the status column's timer comes round.
    CopyState(*gState, *gTrain);
    // Only the train's state moves on to September 15. gState and gPrev are still at the 14th, so
    // the panel can give the right date only if it uses the state that the broadcast brings.
    gTrain->day = 15;
    gTrain->leader = gMyID;
    SendSystemMessage(kBroadcast, kMsgTrailEnd, 0, 0);
    BroadcastState();
    // The packets are handed to the filters in the order they were sent, the end of the trail
    // first. ApplyMessages runs after both, when the later date has already arrived, while gPrev
    // has not been copied again.
    for (const PacketHeader& p : TakeQueuedPackets()) {
        if (p.type == kPacketSystem) SystemFilter(p);
        if (p.type == kPacketState) StateFilter(p);
    }
    ApplyMessages();
    pump();
    ASSERT_TRUE(FindPanel(ArrivalPanel));
    PressButton(FindPanel(ArrivalPanel), 1);
    pump();
    ASSERT_TRUE(FindPanel(ScorePanel));
    EXPECT_EQ(itemText(ScorePanel, 4), "Your wagon reached the Brenvale on September 15, 1848.");
    CloseNetwork();
}

TEST_F(ScoreTest, GameOverCoversTheScreenUntilAClickReturnsToTheTitle)
{
    putWagon(0, kTeachers);
    gState->mode = kModeJourney | kModeMoving;
    gPrev->mode = kModeJourney;
    // The last death's mourning picture is up when the wagon leaves the train.
    OpenPanel(MourningPanel);
    pump();
    // Counted with the mourning picture up but before the log opens, so the picture's own timer is
    // in this figure and the log's are not.
    const Int timers = TimerCount();
    OpenPanel(LogPanel);
    pump();
    gMourning = true;
    // Entry 3 is used although the count is 1, so ApplyMessages has to search the array and cannot
    // stop after the first gMessageCount entries.
    gMessages[3] = ModelMessage{kMsgGameOver, 0, 0, 0};
    gMessageCount = 1;
    ApplyMessages();
    EXPECT_EQ(gPlaying, 0);
    EXPECT_EQ(gState->mode, 0);
    EXPECT_EQ(gPrev->mode, 0);
    EXPECT_FALSE(FindPanel(LogPanel));
    pump();
    const View over = FindPanel(GameOverPanel);
    ASSERT_TRUE(over);
    EXPECT_FALSE(gMourning);
    EXPECT_EQ(TimerCount(), timers + 1);  // the log's timers went, the panel's came
    EXPECT_EQ(GetItem(over, 4)->handler, FrameItem);
    EXPECT_EQ(GetItem(over, 3)->handler, ImageItemProc);
    // The grave fits its item, clear of the lines beside and below it.
    const View grave = GetItem(over, 3);
    // This form of any_cast gives a null pointer when the item holds another type, so a wrong item
    // fails the check below instead of throwing.
    const ImageList* pictures = std::any_cast<ImageList>(&grave->data);
    ASSERT_TRUE(pictures && *pictures && !(*pictures)->frames.empty());
    const Rect bounds = (*pictures)->frames[0].bounds;
    EXPECT_LE(bounds.right - bounds.left, grave->r.right - grave->r.left);
    EXPECT_LE(bounds.bottom - bounds.top, grave->r.bottom - grave->r.top);
    ASSERT_TRUE(FindPanel(MourningPanel));
    // The mourning panel is still open beneath, but disabled, so that it cannot take clicks meant
    // for the panel above it.
    EXPECT_GT(FindPanel(MourningPanel)->disabled, 0);

    // A click on the mourning picture's place reaches the game-over panel, not the picture beneath it.
    gMourning = true;
    const Rect picture = gPanelRects[4];
    click((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2);
    EXPECT_FALSE(FindPanel(GameOverPanel));
    // The title comes back over the whole window, the mourning picture with it gone.
    EXPECT_TRUE(FindPanel(TitlePanel));
    EXPECT_FALSE(FindPanel(MourningPanel));
    EXPECT_FALSE(gMourning);
    EXPECT_EQ(TimerCount(), timers + 1);  // the picture's timer went, the title's and its animation's came
    EXPECT_EQ(gState->order[0], kNone);  // the journey's bookkeeping is gone

    // The panel's margin, outside its frame, answers a click too.
    OpenPanel(GameOverPanel);
    pump();
    ASSERT_TRUE(FindPanel(GameOverPanel));
    click(gPanelRects[13].left + 4, gPanelRects[13].bottom - 4);
    EXPECT_FALSE(FindPanel(GameOverPanel));
}

} // namespace
