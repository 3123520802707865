/*
 * Checks the choice of the guide's start page, the reading of its long texts, and the book and
 * topic list as a player works them. Panel tests go through a window: openGuide puts up the book,
 * clicks, keys and button presses act on it, and the outcome is read from gGuidePage, from the
 * panels found and from the pixels drawn. Opening the book picks the page from gState's landmark,
 * toNext and route, so a test sets those before openGuide and sets gGuidePage itself only
 * afterwards. Pages count from 1 and list rows from 0, so row 26 is page 27.
 */
#include "LandmarkFixture.h"

#include "Game/Brenvale.h"
#include "Game/Controls.h"
#include "Game/Guide.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/TextEdit.h"

namespace {

using namespace core_test;

// A 'WST#' image of the texts; a stored length given for an entry replaces its true one (and ends the
// image there, as a resource cut short would).
Bytes wst(const std::vector<std::string>& texts, std::optional<Int> lastStored = std::nullopt)
{
    // The image is a 16-bit count, then for each text a 16-bit length and its bytes, each length
    // starting at an even offset. For "odd" and "even" the count fills bytes 0 and 1, the first
    // length 2 and 3, "odd" 4 to 6, a pad byte 7, and the next length starts at 8.
    ByteWriter w;
    w.u16(static_cast<Int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Padding goes in before an entry, not after one, so an odd last text ends the image with
        // its own last byte.
        if (w.bytes.size() & 1) w.u8(0);
        const bool last = i + 1 == texts.size();
        w.u16(last && lastStored ? *lastStored : static_cast<Int>(texts[i].size()));
        w.raw(text(texts[i]));
    }
    return w.bytes;
}

// A null handle and an empty one give different strings, so a test can tell "no entry" from "an
// entry without text".
std::string handleText(const Handle& h) { return h ? std::string(h->bytes.begin(), h->bytes.end()) : "<none>"; }

class GuideTest : public CoreTest {
protected:
    // With landmark -1 the book would open at page 33. TearDown puts the same values back because
    // they live in process-wide variables.
    void SetUp() override
    {
        CoreTest::SetUp();
        RegisterGameControls();
        gState->landmark = -1;
        gState->toNext = 0;
        gState->route = 0;
        gGuidePage = 1;
    }
    void TearDown() override
    {
        gState->landmark = -1;
        gState->toNext = 0;
        gState->route = 0;
        gGuidePage = 1;
        CoreTest::TearDown();
    }

    void openGuide()
    {
        openWindow();
        OpenPanel(GuidePanel);
        pump();
    }
    static View topics() { return FindPanel(GuideTopicsPanel); }
    static ListHandle topicList()
    {
        // The list is kept in the item's std::any. The pointer form of any_cast gives null when
        // the item holds something else, so callers get a null list instead of an exception.
        const View item = GetItem(topics(), 3);
        const ListHandle* list = item ? std::any_cast<ListHandle>(&item->data) : nullptr;
        return list ? *list : nullptr;
    }
    // A window point inside item n of a panel.
    static Point inside(const View& panel, Int n, Int dv = 2, Int dh = 2)
    {
        // A Point takes v before h, so the vertical offset comes first here and in the calls
        // below.
        const View item = GetItem(panel, n);
        return Point{item->r.top + dv, item->r.left + dh};
    }
    // The row of the topic list at a window point.
    static Point rowPoint(Int row)
    {
        Rect r;
        // LRect leaves an empty rectangle for a row scrolled out of view; a click there would land
        // on something else, so the helper reports it.
        LRect(r, Cell{row, 0}, topicList());
        EXPECT_FALSE(r.isEmpty()) << "row " << row << " is not in view";
        return Point{r.top + 2, r.left + 4};
    }
    // click takes h first while Point stores v first; going through this helper keeps the two from
    // being swapped.
    void clickAt(Point p) { click(p.h, p.v); }
    // The corner's halves: near its bottom-left corner is below the diagonal.
    void turnForward() { clickAt(inside(FindPanel(GuidePanel), 2, 19, 2)); }
    // The same offsets swapped: 2 down and 19 across lies above the diagonal, in the half that
    // turns back.
    void turnBack() { clickAt(inside(FindPanel(GuidePanel), 2, 2, 19)); }
};

TEST_F(GuideTest, StartPageFollowsTheTrainsPlace)
{
    struct Case {
        Int landmark, toNext, route, page;
    };
    // A toNext of 0 means the train stands at the landmark: landmark 4 gives page 27 there but
    // page 13 with 9 still to go. The route matters at some places, as at landmark 8 with 5 to go,
    // where route 0 gives 24 and route 1 gives 54. The landmarks tried outside -1 to 16 fall back
    // to page 1.
    const Case cases[] = {
        {-1, 0, 0, 33},  {-1, 40, 0, 33}, {0, 0, 0, 37},   {0, 20, 0, 33},  {4, 0, 0, 27},   {4, 9, 0, 13},
        {7, 0, 0, 24},   {7, 0, 1, 54},   {7, 5, 0, 54},   {8, 5, 1, 54},   {8, 5, 0, 24},   {8, 0, 1, 32},
        {14, 0, 2, 30},  {14, 0, 0, 28},  {15, 3, 2, 30},  {15, 3, 0, 28},  {15, 0, 0, 17},  {16, 0, 0, 61},
        {16, 8, 0, 17},  {-2, 0, 0, 1},   {17, 0, 0, 1},   {200, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "landmark " << c.landmark << " toNext " << c.toNext << " route " << c.route);
        gState->landmark = c.landmark;
        gState->toNext = c.toNext;
        gState->route = c.route;
        // No case expects 99, so a call that left the page alone would fail.
        gGuidePage = 99;
        GuideStartPage();
        EXPECT_EQ(gGuidePage, c.page);
    }
}

TEST_F(GuideTest, LongStringsAreFoundPastOddTextsAndMissingEntriesGiveNone)
{
    // "odd" forces a pad byte before "even", resource 9001 holds no entries, and 9002 is not in
    // the set at all. Entries count from 1, so 0 and 4 both miss in a list of three.
    openTestResources({{"WST#", 9000, wst({"odd", "even", "x"})}, {"WST#", 9001, wst({})}});
    struct Case {
        Int id, n;
        std::string text;
        Int length;
    };
    const Case cases[] = {
        {9000, 1, "odd", 3}, {9000, 2, "even", 4}, {9000, 3, "x", 1}, {9000, 0, "<none>", 0},
        {9000, 4, "<none>", 0}, {9001, 1, "<none>", 0}, {9002, 1, "<none>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " #" << c.n);
        // The handle and the length start with leftovers, which shows that a miss clears both and
        // does not just leave them as they were.
        Handle h = makeHandle(Bytes{1, 2});
        Int length = -7;
        GetLongString(c.id, c.n, h, length);
        EXPECT_EQ(handleText(h), c.text);
        EXPECT_EQ(length, c.length);
    }
}

TEST_F(GuideTest, AnEntryRunningPastTheEndYieldsOnlyTheBytesThereButTheStoredLength)
{
    // The 9 bytes of "cut short" are stored with a length of 400. The handle ends up with 9 bytes
    // while the length still says 400, so a caller must bound its reads by the handle's size.
    openTestResources({{"WST#", 9000, wst({"first", "cut short"}, 400)}});
    Handle h;
    Int length = 0;
    GetLongString(9000, 2, h, length);
    EXPECT_EQ(handleText(h), "cut short");
    EXPECT_EQ(length, 400);
}

// The page's text item draws the bytes the resource holds, not the length it claims.
TEST_F(GuideTest, APageWhoseStoredLengthRunsPastTheEndDrawsOnlyItsText)
{
    openTestResources({{"WST#", kGuideTexts, wst({"Water the oxen."}, 30000)}});
    openGuide();
    // Opening with landmark -1 chose page 33. Page 1 is set by hand, and its text, entry 1 of the
    // first text resource, appears only once the item is invalidated and redrawn.
    gGuidePage = 1;
    const View item = GetItem(FindPanel(GuidePanel), 5);
    ASSERT_TRUE(item);
    SetPort(gWindow);
    InvalRect(item->r);
    pump();
    // Cut to the size of the text box, so the rows can be compared one for one with the reference
    // port below.
    const Rect box{item->r.top, item->r.left, item->r.top + kGuideTextHeight, item->r.left + kGuideTextWidth};
    const std::vector<std::string> drawn = pixelRows(*gWindow->port, box);

    GrafPtr port = testPort(Rect{0, 0, kGuideTextHeight, kGuideTextWidth});
    SetPort(port);
    TextFont(6322);
    TextSize(12);
    TextFace(normal);
    TextMode(srcCopy);
    // The reference picture: just the 15 characters of the text, in the same font, size and mode.
    // Any stray byte drawn after them in the panel would make the pixels differ.
    TextBox(text("Water the oxen."), 15, Rect{0, 0, kGuideTextHeight, kGuideTextWidth}, teJustLeft);
    EXPECT_EQ(drawn, pixelRows(*port));
}

TEST_F(GuideTest, EveryPageReadsInFullInItsBoxAndEveryTitleFitsItsLine)
{
    GrafPtr port = testPort(Rect{0, 0, 400, 400});
    SetPort(port);
    TextFont(6322);
    for (Int page = 1; page <= kGuidePages; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        Handle h;
        Int length = 0;
        // Three texts share a resource. Page 5 is in resource kGuideTexts + 1, since (5 - 1) / 3
        // is 1, as entry 4 % 3 + 1 = 2.
        GetLongString(kGuideTexts + (page - 1) / 3, (page - 1) % 3 + 1, h, length);
        ASSERT_TRUE(h);
        EXPECT_EQ(length, h->count());
        // Measured with the wrapping width and 12-point style the panel draws with, so a text too
        // long for its page fails here by page number.
        EXPECT_LE(textBoxHeight(h->bytes, kGuideTextWidth, TextStyleRec{6322, normal, srcCopy, 12, 0}), kGuideTextHeight);

        Bytes title;
        GetIndString(title, kGuideTitles, page);
        EXPECT_GT(title.size(), 1u);
        TextSize(14);
        TextFace(bold);
        EXPECT_LE(StringWidth(title), 224);
    }
}

TEST_F(GuideTest, TheBookOpensAtTheLandmarksPageWithItsControlsShown)
{
    // With toNext at 0 the train is at landmark 16, whose page is 61.
    gState->landmark = 16;
    openGuide();
    const View book = FindPanel(GuidePanel);
    ASSERT_TRUE(book);
    EXPECT_EQ(gGuidePage, 61);
    for (Int n : {2, 6}) {
        SCOPED_TRACE(n);
        const ControlHandle* control = std::any_cast<ControlHandle>(&GetItem(book, n)->data);
        ASSERT_TRUE(control);
        EXPECT_TRUE((*control)->contrlVis);
    }
}

TEST_F(GuideTest, TheCornerTurnsOnePageAtATimeAndStopsAtEitherEnd)
{
    gState->landmark = 16;
    openGuide();
    // 61 is the last page, so this turn must change nothing.
    turnForward();
    EXPECT_EQ(gGuidePage, 61);
    turnBack();
    EXPECT_EQ(gGuidePage, 60);
    // Title, text and number are drawn anew.
    const View book = FindPanel(GuidePanel);
    std::vector<std::vector<std::string>> before;
    for (Int n : {4, 5, 7}) before.push_back(pixelRows(*gWindow->port, GetItem(book, n)->r));
    turnBack();
    EXPECT_EQ(gGuidePage, 59);
    // Index 0, 1 and 2 stand for items 4, 5 and 7; the expression below maps them back.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(pixelRows(*gWindow->port, GetItem(book, static_cast<Int>(4 + (i == 2 ? 3 : i)))->r), before[i]) << i;
    turnForward();
    EXPECT_EQ(gGuidePage, 60);

    // Setting the page directly saves turning back through the whole book to try the other end.
    gGuidePage = 1;
    turnBack();
    EXPECT_EQ(gGuidePage, 1);
    turnForward();
    EXPECT_EQ(gGuidePage, 2);
}

TEST_F(GuideTest, PageNumbersBelowTenStandTwoSpacesIn)
{
    openGuide();
    const View number = GetItem(FindPanel(GuidePanel), 7);
    ASSERT_TRUE(number);
    // The first column with ink in the number's item.
    auto firstInk = [&](Int page) {
        gGuidePage = page;
        SetPort(gWindow);
        InvalRect(number->r);
        pump();
        const std::vector<std::string> rows = pixelRows(*gWindow->port, number->r);
        std::size_t first = std::string::npos;
        // Each row is searched for its leftmost inked pixel, and the smallest column over the rows
        // is where the number starts.
        for (const std::string& row : rows) first = std::min(first, row.find('#'));
        return static_cast<Int>(first);
    };
    // CharWidth measures in the current port's font, so the port and text style are set to those
    // of the number first.
    SetPort(gWindow);
    TextFont(6322);
    TextSize(12);
    TextFace(normal);
    const Int spaces = 2 * CharWidth(' ');
    // "12" starts within the first two columns; "7" starts at the width of two spaces, with one
    // column allowed for the blank edge of the digit itself.
    EXPECT_LT(firstInk(12), 2);
    EXPECT_GE(firstInk(7), spaces);
    EXPECT_LT(firstInk(7), spaces + 2);
}

TEST_F(GuideTest, ReturnInTheTopicListGoesBackAndCommandPeriodOpensTheChosenTopic)
{
    gState->landmark = 4;  // page 27
    openGuide();
    clickAt(inside(FindPanel(GuidePanel), 6, 30, 4));
    ASSERT_TRUE(topics());
    EXPECT_FALSE(FindPanel(GuidePanel));
    Cell selected{0, 0};
    ASSERT_TRUE(LGetSelect(true, selected, topicList()));
    // Page 27 is row 26. The second search starts at row 27 and must find nothing, so just one
    // topic is selected from there down.
    EXPECT_EQ(selected.v, 26);
    EXPECT_FALSE(LGetSelect(true, selected = Cell{27, 0}, topicList()));

    // Back (item 2) owns Return and the outline; the chosen-topic button (item 1) Command-period.
    const View panel = topics();
    EXPECT_EQ(gKeyPanel, panel);
    clickAt(rowPoint(28));
    ASSERT_TRUE(topics());
    // Row 28 has been chosen, yet Return must go back to page 27, where the book was left, and not
    // to the chosen topic.
    PressButton(panel, gReturnItem);
    pump();
    EXPECT_TRUE(FindPanel(GuidePanel));
    EXPECT_EQ(gGuidePage, 27);
    EXPECT_FALSE(gKeyPanel);

    clickAt(inside(FindPanel(GuidePanel), 6, 30, 4));
    clickAt(rowPoint(28));
    // The same choice of row 28, confirmed this time, leads to page 29.
    PressButton(topics(), gCancelItem);
    pump();
    EXPECT_TRUE(FindPanel(GuidePanel));
    EXPECT_EQ(gGuidePage, 29);
}

TEST_F(GuideTest, TheOutlineMarksTheBackButton)
{
    openGuide();
    clickAt(inside(FindPanel(GuidePanel), 6, 30, 4));
    const View panel = topics();
    ASSERT_TRUE(panel);
    // Push buttons count from the last-loaded item.
    std::vector<View> buttons;
    for (View item = panel->child; item; item = item->next)
        if (item->type == 4) buttons.push_back(item);
    ASSERT_EQ(buttons.size(), 2u);
    // The three item numbers count push buttons from 1 in the order of the child list, not panel
    // items, hence the - 1 before they are compared with items 2 and 1.
    EXPECT_EQ(buttons[static_cast<std::size_t>(gOutlineItem - 1)], GetItem(panel, 2));
    EXPECT_EQ(buttons[static_cast<std::size_t>(gReturnItem - 1)], GetItem(panel, 2));
    EXPECT_EQ(buttons[static_cast<std::size_t>(gCancelItem - 1)], GetItem(panel, 1));
}

TEST_F(GuideTest, ADoubleClickOnATopicOpensItsPageAtOnce)
{
    openGuide();
    clickAt(inside(FindPanel(GuidePanel), 6, 30, 4));
    ASSERT_TRUE(topics());
    // Taken once, before the clicks: both must hit the same point to count as a double click, and
    // the second one closes the list.
    const Point row = rowPoint(34);
    click(row.h, row.v);
    click(row.h, row.v);
    EXPECT_TRUE(FindPanel(GuidePanel));
    EXPECT_FALSE(topics());
    EXPECT_EQ(gGuidePage, 35);
}

TEST_F(GuideTest, TheTopicListScrollsByItsBarAndTheArrowKeysChooseATopic)
{
    gState->landmark = 16; // page 61, the last row
    openGuide();
    clickAt(inside(FindPanel(GuidePanel), 6, 30, 4));
    ASSERT_TRUE(topics());
    const ListHandle list = topicList();
    ASSERT_TRUE(list && list->vScroll);
    EXPECT_TRUE(list->vScroll->contrlVis) << "the bar is shown beside the rows";
    EXPECT_EQ(list->visible.top, list->maxTop());

    // The bar's up arrow scrolls the rows and leaves the topic chosen.
    const Rect bar = list->vScroll->contrlRect;
    click(bar.left + 8, bar.top + 6);
    EXPECT_EQ(list->visible.top, list->maxTop() - 1);
    EXPECT_TRUE(topics());
    // Scrolls far past the first row, so the list stops at its top and the chosen row 60 is out of
    // view before the keys are tried.
    LScroll(0, -100, list);

    // Up moves the selection a row at a time, bringing it back into view; Command-period opens that topic.
    for (const std::uint8_t key : {std::uint8_t{30}, std::uint8_t{30}}) {
        Input::shared().key(key, 0x7E, 0, true, false);
        Input::shared().key(key, 0x7E, 0, false, false);
        pump();
    }
    Cell chosen{0, 0};
    ASSERT_TRUE(LGetSelect(true, chosen, list));
    // Two presses take the selection from row 60 to 58, which opens as page 59.
    EXPECT_EQ(chosen.v, 58);
    EXPECT_TRUE(list->onView(58));
    PressButton(topics(), gCancelItem);
    pump();
    EXPECT_TRUE(FindPanel(GuidePanel));
    EXPECT_EQ(gGuidePage, 59);
}

} // namespace
