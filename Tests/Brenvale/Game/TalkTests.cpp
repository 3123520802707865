/*
 * Checks the talk screens in two halves: hearing the people of a place, and sending messages
 * between the wagons of a train. TalkButton starts both: it opens TalkPanel, or TalkChoicePanel
 * when the train has several wagons and opt248 is set. From the choice the path runs through
 * TalkToPanel, where recipients are picked, to SayPanel, where a line is typed and sent as a news
 * packet. gTalkTurn carries the turn from one talk to the next, and gTalkTo with gTalkToCount
 * carries the recipients from one panel to the other.
 */
#include "LandmarkFixture.h"

#include "Game/Status.h"
#include "Game/Talk.h"

#include "MacToolbox/Lists.h"

namespace {

using namespace core_test;

class TalkTest : public LandmarkTest {
protected:
    // The turn is a global that outlives a test, so it starts at 1 here. TalkButton moves it on
    // before showing anything, so the first talk in a test is turn 2.
    void SetUp() override
    {
        LandmarkTest::SetUp();
        gTalkTurn = 1;
        gTalkToCount = 0;
        gTalkTo.fill(0);
    }
    void TearDown() override
    {
        gTalkTurn = 1;
        LandmarkTest::TearDown();
    }

    static View talk() { return FindPanel(TalkPanel); }
    // The first frame of the image list an item shows, -1 for none.
    static Int frameOf(const View& panel, Int n)
    {
        const View item = GetItem(panel, n);
        // The pointer form of any_cast gives null when the item holds some other type, so a wrong
        // item ends as -1 instead of an exception.
        const ImageList* list = item ? std::any_cast<ImageList>(&item->data) : nullptr;
        return list && *list ? (*list)->first : -1;
    }
    // Clicks at a point just inside the item's corner, so the press has to find its item by
    // position. A failed assertion leaves only this helper and the caller runs on, so callers
    // check for the panel they expect next.
    static void pressItem(ViewProc proc, Int n)
    {
        const View item = GetItem(FindPanel(proc), n);
        ASSERT_TRUE(item);
        click(item->r.left + 3, item->r.top + 3);
    }
    // A three-wagon train that talks between its wagons, at the recipients panel.
    void toRecipients(Int wagons = 3)
    {
        train(wagons);
        gState->opt248 = 1;
        TalkButton();
        pump();
        ASSERT_TRUE(FindPanel(TalkChoicePanel));
        pressItem(TalkChoicePanel, 1);
        ASSERT_TRUE(FindPanel(TalkToPanel));
    }
    static void selectRows(std::initializer_list<Int> rows)
    {
        // Rows may already be selected, so all are cleared before the wanted ones are set. An
        // empty list therefore means nobody.
        for (Int r = 0; r < gTalkCount; ++r) LSetSelect(false, Cell{r, 0}, gTalkList);
        for (Int r : rows) LSetSelect(true, Cell{r, 0}, gTalkList);
    }
    static void typeMessage(const std::string& m)
    {
        const View say = FindPanel(SayPanel);
        SetItemText(say, 4, text(m), static_cast<Int>(m.size()));
    }
};

TEST_F(TalkTest, EveryPlaceSaysItsThreeThingsInTurnWithTheSpeakersPortrait)
{
    // Landmark -1 is the start, so the list number adds 1 to begin at kTalkSayings itself. The
    // turns run 2, 3, 1 and end where they began, ready for the next landmark.
    for (Int landmark = -1; landmark <= 16; ++landmark) {
        gState->landmark = landmark;
        for (Int turn : {2, 3, 1}) {
            SCOPED_TRACE(testing::Message() << "landmark " << landmark << " turn " << turn);
            TalkButton();
            pump();
            ASSERT_TRUE(talk());
            EXPECT_EQ(gTalkTurn, turn);
            const Int id = kTalkSayings + 1 + landmark;
            // Each turn has two entries, the speaker's portrait digit and then the saying: 1 and 2
            // for turn 1, 3 and 4 for turn 2, 5 and 6 for turn 3.
            const std::string speaker = entry(id, 2 * turn - 1);
            ASSERT_EQ(speaker.size(), 1u);
            ASSERT_TRUE(speaker[0] >= '0' && speaker[0] <= '8');
            EXPECT_EQ(frameOf(talk(), 1), speaker[0] - '0');
            EXPECT_EQ(frameOf(talk(), 2), kTalkCampFrame);
            const std::string saying = entry(id, 2 * turn);
            EXPECT_EQ(param(0), saying);

            // The saying reads in full in its text item, in the panel's 12-point face.
            const View item = GetItem(talk(), 3);
            EXPECT_EQ(item->style.size, 12);
            EXPECT_LE(textBoxHeight(text(saying), item->r.right - item->r.left, item->style), item->r.bottom - item->r.top);
        }
    }
}

// At a place its own people speak; on the road (the landmark ahead already set) the people of the place
// just left, the landmark a fork's short road passes by skipped.
TEST_F(TalkTest, OnTheRoadThePeopleOfThePlaceJustLeftSpeak)
{
    struct Case {
        Int landmark, toNext, route, heard;
    };
    // With distance left, the speakers are those of the landmark before: 3 with 40 to go hears 2.
    // On a fork's route one more is skipped, so 8 hears 6 and 15 hears 13.
    const Case cases[] = {
        {-1, 0, 0, -1}, {0, 102, 0, -1}, {0, 0, 0, 0},     {3, 40, 0, 2},  {3, 0, 0, 3},
        {8, 162, 0, 7}, {8, 90, kRouteFirstFork, 6},  {15, 120, 0, 14}, {15, 30, kRouteSecondFork, 13},
        {16, 10, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " to next " << c.toNext << " route " << c.route);
        gState->landmark = c.landmark;
        gState->toNext = c.toNext;
        gState->route = c.route;
        // Setting the turn back makes every row hear turn 2, whose saying is entry 4.
        gTalkTurn = 1;
        TalkButton();
        pump();
        ASSERT_TRUE(talk());
        EXPECT_EQ(param(0), entry(kTalkSayings + 1 + c.heard, 4));
    }
}

TEST_F(TalkTest, AOneWagonJourneyAlwaysHearsThePeople)
{
    gState->opt248 = 1;
    TalkButton();
    pump();
    EXPECT_TRUE(talk());
    EXPECT_FALSE(FindPanel(TalkChoicePanel));
}

TEST_F(TalkTest, AskingForTheRightToTalkSendsTheRequestAndChangesNothing)
{
    train(3);
    gState->opt248 = 1;
    TalkButton();
    pump();
    ASSERT_TRUE(FindPanel(TalkChoicePanel));
    pressItem(TalkChoicePanel, 2);
    pressItem(TalkChoicePanel, 2);
    const std::vector<Bytes> commands = take(kPacketCommand);
    ASSERT_EQ(commands.size(), 2u);
    for (const Bytes& c : commands) EXPECT_EQ(c, (Bytes{12, 0, 255, 0, 0, 0, 0, 42}));
    EXPECT_TRUE(FindPanel(TalkChoicePanel));

    pressItem(TalkChoicePanel, 3);
    EXPECT_TRUE(talk());
    EXPECT_EQ(gTalkTurn, 2);
}

TEST_F(TalkTest, EveryOtherWagonChosenSendsAMessageToEveryone)
{
    toRecipients();
    EXPECT_EQ(param(0), entry(3015, 1));
    EXPECT_EQ(gTalkCount, 2);
    pressItem(TalkToPanel, 5);
    PressButton(gKeyPanel, gReturnItem);
    pump();
    ASSERT_TRUE(FindPanel(SayPanel));
    EXPECT_EQ(gTalkToCount, 1);
    EXPECT_EQ(gTalkTo[0], kTalkEveryone);
    EXPECT_EQ(param(0), "");
    typeMessage("Ford at dawn");
    PressButton(gKeyPanel, gReturnItem);
    pump();
    const std::vector<Bytes> news = take(kPacketNews);
    ASSERT_EQ(news.size(), 1u);
    // After the four leading bytes come 119 for everyone, the length as two bytes, high byte
    // first, and the text. No recipient list follows.
    Bytes expected{0x07, 0x38, 6, 1, 119, 0, 12};
    const Bytes m = text("Ford at dawn");
    expected.insert(expected.end(), m.begin(), m.end());
    EXPECT_EQ(news[0], expected);
    // The field is emptied for the next line, and an empty line is not sent.
    Bytes left;
    GetItemText(FindPanel(SayPanel), 4, left);
    EXPECT_EQ(str(left), "");
    PressButton(gKeyPanel, gReturnItem);
    pump();
    EXPECT_TRUE(take(kPacketNews).empty());
}

TEST_F(TalkTest, OneWagonChosenIsNamedAndAddressed)
{
    toRecipients();
    selectRows({1});
    PressButton(gKeyPanel, gReturnItem);
    pump();
    ASSERT_TRUE(FindPanel(SayPanel));
    EXPECT_EQ(param(0), " to ");
    EXPECT_EQ(param(1), "Wagon C");
    typeMessage("Hello");
    pressItem(SayPanel, 1);
    const std::vector<Bytes> news = take(kPacketNews);
    ASSERT_EQ(news.size(), 1u);
    // A message to chosen wagons has 118 in place of 119 and ends with a count and the wagons'
    // slots. The list leaves out the player's own wagon, so row 1 is slot 2.
    EXPECT_EQ(Bytes(news[0].begin() + 4, news[0].end()), (Bytes{118, 0, 5, 'H', 'e', 'l', 'l', 'o', 1, 2}));
}

TEST_F(TalkTest, AFullLineToTwoOfThreeOthersIsThirtySevenBytes)
{
    toRecipients(4);
    selectRows({0, 2});
    pressItem(TalkToPanel, 1);
    ASSERT_TRUE(FindPanel(SayPanel));
    EXPECT_EQ(gTalkToCount, 2);
    typeMessage(std::string(kTalkMessageChars, 'x'));
    pressItem(SayPanel, 1);
    const std::vector<Bytes> news = take(kPacketNews);
    ASSERT_EQ(news.size(), 1u);
    // The 37 bytes are 1 for the kind, 2 for the length, 31 of text, 1 for the count and 2 for the
    // slots. The first four bytes are counted apart.
    EXPECT_EQ(news[0].size(), 4u + 37u);
    EXPECT_EQ(Bytes(news[0].end() - 3, news[0].end()), (Bytes{2, 1, 3}));
}

TEST_F(TalkTest, ChoosingNobodyGoesBackToTheChoice)
{
    toRecipients();
    selectRows({});
    PressButton(gKeyPanel, gReturnItem);
    pump();
    EXPECT_TRUE(FindPanel(TalkChoicePanel));
    EXPECT_FALSE(FindPanel(SayPanel));
}

} // namespace
