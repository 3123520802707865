// Edit fields and the keys inside them, the saved key bindings, and list items.
#include "CoreFixture.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/TextEdit.h"

using namespace core_test;

namespace {

constexpr Int kFields = 800;
constexpr Int kList = 801;

// What the panel procedure was told by clicks, and the bindings it sets when it opens.
std::vector<Int> sClicks;
Int sReturn = 0;
Int sEdits = 0;

// A panel procedure gets the open message twice. The view's data is still empty the first time, so
// the key bindings are set only on the second. Both opens answer with the layout: layer 1,
// rectangle 10 and the item list.
Int FieldsPanel(View view, Msg& msg)
{
    if (msg.what == kMsgOpen) {
        if (view->data.has_value()) {
            gKeyPanel = view;
            gReturnItem = sReturn;
            gCancelItem = 2;
            gEditItems = sEdits;
        }
        return PanelLayout(1, 10, kFields);
    }
    if (msg.what == kMsgClick) sClicks.push_back(msg.param);
    return 1;
}

Int sListFlags = 0;
Int sListRows = 3;
Int sListDrawingAtInstall = -1;

// The first open only picks the text style. The second installs the list item, notes whether the
// list was drawing at that moment, and only then adds the rows, so the list is still empty when
// the item sets it up.
Int ListPanel(View view, Msg& msg)
{
    if (msg.what == kMsgOpen) {
        if (!view->data.has_value()) {
            view->style = gListStyle;
        } else {
            InstallUserItem(view, 1, ListItem, sListFlags);
            // The pointer form of any_cast gives null instead of throwing when the item holds no
            // list.
            const ListHandle* list = std::any_cast<ListHandle>(&GetItem(view, 1)->data);
            if (list) {
                sListDrawingAtInstall = (*list)->drawing ? 1 : 0;
                LAddRow(sListRows, 0, *list);
                for (Int row = 0; row < sListRows; ++row) LSetCell(text("Row"), 3, Cell{row, 0}, *list);
            }
        }
        return PanelLayout(1, 10, kList);
    }
    if (msg.what == kMsgClick) sClicks.push_back(msg.param);
    return 1;
}

class FieldsTest : public CoreTest {
protected:
    View panel;

    void SetUp() override
    {
        CoreTest::SetUp();
        // These are namespace variables that the panel procedures read, so values left by an
        // earlier test would change how the next panel opens.
        sClicks.clear();
        sListFlags = 0;
        sListRows = 3;
        sReturn = 0;
        sEdits = 0;
        TEScrap::resetForTesting();
        // Items 1, 3 and 5 are edit fields and items 2 and 4 push buttons. Fields 1 and 3 are 20
        // high and field 5 is 60 high, which decides between scrolling and wrapping. The list
        // panel has a single user item, 100 high and 150 wide.
        openTestResources({{"DITL", kFields, ditl({
                                                 {16, {10, 10, 30, 100}, text("ab")},
                                                 {4, {40, 10, 60, 70}, text("Cancel")},
                                                 {16, {70, 10, 90, 100}, {}},
                                                 {4, {40, 100, 60, 160}, text("OK")},
                                                 {16, {100, 10, 160, 100}, text("tall")},
                                             })},
                           {"DITL", kList, ditl({{0, {0, 0, 100, 150}, {}}})}});
        openWindow();
    }

    void openFields()
    {
        OpenPanel(FieldsPanel);
        pump();
        panel = FindPanel(FieldsPanel);
        ASSERT_TRUE(panel);
    }

    // Sends the key straight to the root view, past the event queue, and returns its answer: 0
    // means that nothing took the key.
    static Int key(Int ch, Int modifiers = 0) { return SendMsg(gRootView, kMsgKey, ch, modifiers); }
    static void type(const std::string& s)
    {
        // The cast keeps a character above 127 from turning into a negative key code where char is
        // signed.
        for (char c : s) key(static_cast<std::uint8_t>(c));
    }
    std::string fieldText(Int n) const
    {
        Bytes t;
        GetItemText(panel, n, t);
        return str(t);
    }
    // Field 3 focused and empty, with the limits given.
    void emptyField(Int maxChars, Int numeric = 0, bool limitWidth = false, Int maxWidth = 0)
    {
        // Setting the text of the focused field takes its focus away, so the selection has to come
        // after it. The limits are globals and apply to whichever field has the focus.
        SetItemText(panel, 3, {}, 0);
        SelectItemText(panel, 3, 0, 0);
        gTEMaxChars = maxChars;
        gTENumeric = numeric;
        gTELimitWidth = limitWidth;
        gTEMaxWidth = maxWidth;
    }
};

TEST_F(FieldsTest, TheFirstLoadedFieldTakesTheFocusAndTabAndArrowsMoveItAround)
{
    openFields();
    ASSERT_EQ(gFocus, GetItem(panel, 1));
    EXPECT_EQ(gTE->selStart, 0);
    EXPECT_EQ(gTE->selEnd, 2);
    // The shared edit record works on the item's own text handle, not on a copy, so typed
    // characters are in the item at once.
    EXPECT_EQ(gTE->hText, std::any_cast<Handle>(GetItem(panel, 1)->data));
    // Edit fields are numbered among themselves: items 1, 3 and 5 are fields 1, 2 and 3, and a
    // button answers 0.
    EXPECT_EQ(EditItemNumber(GetItem(panel, 3)), 2);
    EXPECT_EQ(EditItemNumber(GetItem(panel, 5)), 3);
    EXPECT_EQ(EditItemNumber(GetItem(panel, 2)), 0);

    struct Case {
        Int ch;
        Int focus;
    };
    // Tab (9) and down (31) go forward and up (30) goes back, wrapping at both ends: 1, 3, 5, 1,
    // then back to 5 and 3, then on to 5 and 1. Each arrival selects the whole text.
    const Case cases[] = {{9, 3}, {9, 5}, {9, 1}, {30, 5}, {30, 3}, {31, 5}, {31, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_NE(key(c.ch), 0);
        EXPECT_EQ(gFocus, GetItem(panel, c.focus));
        EXPECT_EQ(gTE->selEnd - gTE->selStart, gTE->teLength());
    }
    // Typing goes into the focused field's own text.
    key(9);
    type("7");
    EXPECT_EQ(fieldText(3), "7");
    EXPECT_EQ(fieldText(1), "ab");
}

TEST_F(FieldsTest, KeysKeepToTheCharacterDigitAndWidthLimits)
{
    openFields();
    // CharWidth measures in the current port's font, so the window must be the port before the
    // width limits are worked out.
    SetPort(gWindow);
    const Int x = CharWidth('x');
    struct Case {
        const char* name;
        Int maxChars;
        Int numeric;
        bool limitWidth;
        Int maxWidth;
        std::string typed;
        std::string kept;
    };
    // A text exactly as wide as the limit is kept: with a limit of two x widths the second x goes
    // in and the third is refused. A character that is refused is skipped, and the ones after it
    // are still tried, so "1a2-3 4" leaves "1234".
    const Case cases[] = {
        {"no limit set takes ten", 0, 0, false, 0, "xxxxxxxxxxxx", "xxxxxxxxxx"},
        {"character limit", 3, 0, false, 0, "abcde", "abc"},
        {"digits only", 5, 1, false, 0, "1a2-3 4", "1234"},
        {"digits ignore the width", 5, 1, true, 1, "12", "12"},
        {"width limit", 10, 0, true, 2 * x, "xxxx", "xx"},
        {"control characters", 5, 0, false, 0, "a\x01\x02" "b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyField(c.maxChars, c.numeric, c.limitWidth, c.maxWidth);
        type(c.typed);
        EXPECT_EQ(fieldText(3), c.kept);
    }
    emptyField(0);
    type("x");
    EXPECT_EQ(gTEMaxChars, 10) << "the default becomes the limit";

    // At the limit a selection is replaced; Delete and Escape erase backwards.
    emptyField(2);
    type("ab");
    // With "ab" at its limit of 2, typing over the selected "a" leaves the length unchanged and
    // gives "zb" with the caret after the z. Delete then removes the z.
    TESetSelect(0, 1, gTE);
    type("z");
    EXPECT_EQ(fieldText(3), "zb");
    key(127);
    EXPECT_EQ(fieldText(3), "b");
    // The right arrow (29) moves the caret behind the b, so that Escape (27) has a character to
    // erase.
    key(29);
    key(27);
    EXPECT_EQ(fieldText(3), "");
}

TEST_F(FieldsTest, PastingObeysTheCharacterWidthAndDigitsLimits)
{
    openFields();
    TEScrap::bytes() = text("abc");
    emptyField(5);
    EXPECT_NE(key('v', cmdKey), 0);
    EXPECT_EQ(fieldText(3), "abc");
    // A paste is taken whole or not at all: 3 + 3 characters would pass 5, so the two that would
    // still fit are not added either.
    key('V', cmdKey);
    EXPECT_EQ(fieldText(3), "abc") << "six characters would pass the limit";

    SetPort(gWindow);
    // The width has room for one "abc" and one pixel more, so the second paste is refused by width
    // while the limit of 10 characters still has room.
    emptyField(10, 0, true, TextWidth(text("abc"), 0, 3) + 1);
    key('v', cmdKey);
    key('v', cmdKey);
    EXPECT_EQ(fieldText(3), "abc");
    // The Edit menu's paste keeps the same limits.
    EXPECT_TRUE(RootEditCommand(4));
    EXPECT_EQ(fieldText(3), "abc");

    // A digits-only field takes a paste of digits alone, by key and by the Edit menu.
    for (const char* scrap : {"abc", "-9", "1 2", "4x"}) {
        SCOPED_TRACE(scrap);
        TEScrap::bytes() = text(scrap);
        emptyField(5, 1);
        key('v', cmdKey);
        EXPECT_TRUE(RootEditCommand(4));
        EXPECT_EQ(fieldText(3), "");
    }
    TEScrap::bytes() = text("42");
    emptyField(5, 1);
    key('v', cmdKey);
    EXPECT_EQ(fieldText(3), "42");
}

TEST_F(FieldsTest, ReturnMovesOnOrPressesTheReturnButtonAndCommandPeriodCancels)
{
    // With one edit item counted, field 1 is the last, so Return presses the return button instead
    // of moving on. Buttons count from the last loaded: OK (item 4) is button 1 and Cancel (item
    // 2) is button 2.
    sEdits = 1;
    sReturn = 1;
    openFields();
    EXPECT_NE(key(13), 0);
    ASSERT_EQ(sClicks.size(), 1u);
    EXPECT_EQ(sClicks[0] & 0xFFFF, 4) << "button 1 is the last-loaded push button";
    EXPECT_EQ(gFocus, GetItem(panel, 1));

    EXPECT_NE(key('.', cmdKey), 0);
    ASSERT_EQ(sClicks.size(), 2u);
    EXPECT_EQ(sClicks[1] & 0xFFFF, 2);
    EXPECT_EQ(key('q', cmdKey), 0) << "other Command keys go on to the menus";

    // Return or Enter (3) moves to the next field when either condition fails: with 2 edit items
    // field 1 isn't the last, and with a return item of 0 there is no button to press.
    for (const auto& [edits, ret] : {std::pair<Int, Int>{2, 1}, {1, 0}}) {
        SCOPED_TRACE(edits * 10 + ret);
        gEditItems = edits;
        gReturnItem = ret;
        SelectItemText(panel, 1, 0, 0);
        key(3);
        EXPECT_EQ(gFocus, GetItem(panel, 3));
        EXPECT_EQ(sClicks.size(), 2u);
    }
}

TEST_F(FieldsTest, AShortFieldScrollsItsLineAndATallOneWraps)
{
    openFields();
    const Rect shortField = GetItem(panel, 1)->r;
    EXPECT_TRUE(gTE->autoView);
    // A right edge of 32767 leaves the line no margin to wrap at, so the text stays on one line
    // and scrolls sideways. The 60-high field uses its own rectangle instead and wraps.
    EXPECT_EQ(gTE->destRect, (Rect{shortField.top, shortField.left, shortField.bottom, 32767}));
    SelectItemText(panel, 5, 1, 2);
    const Rect tall = GetItem(panel, 5)->r;
    EXPECT_FALSE(gTE->autoView);
    EXPECT_EQ(gTE->destRect, tall);
    EXPECT_EQ(gTE->selStart, 1);
    EXPECT_EQ(gTE->selEnd, 2);
    // A new size reaches the shared record while the field holds the focus.
    SetItemSize(panel, 5, 24);
    EXPECT_EQ(gTE->txSize, 24);
}

TEST_F(FieldsTest, ClicksAndTextChangesMoveTheFocus)
{
    openFields();
    const Rect r = GetItem(panel, 3)->r;
    click(r.left + 2, r.top + 2);
    EXPECT_EQ(gFocus, GetItem(panel, 3));
    ASSERT_EQ(sClicks.size(), 1u);
    // The high half is the item's answer, 1, and the low half the item number, 3.
    EXPECT_EQ(sClicks[0], (1 << 16) | 3);
    SetItemText(panel, 3, text("new"), 3);
    EXPECT_FALSE(gFocus);
    EXPECT_EQ(key('a'), 0) << "no field takes keys without the focus";
    EXPECT_EQ(fieldText(3), "new");
}

TEST_F(FieldsTest, TheEditMenuClearsTheFocusedFieldAndDoesNothingWithoutOne)
{
    openFields();
    // Only a caret is set, with nothing selected, and the command still empties the field.
    TESetSelect(1, 1, gTE);
    EXPECT_TRUE(RootEditCommand(5));
    EXPECT_EQ(fieldText(1), "");
    // This also drops the focus, so the commands below have no field to work on; they answer true
    // and leave both text and scrap alone.
    SetItemText(panel, 1, text("ab"), 2);
    TEScrap::bytes() = text("zz");
    for (Int command : {2, 3, 4, 5}) EXPECT_TRUE(RootEditCommand(command));
    EXPECT_EQ(fieldText(1), "ab");
    EXPECT_EQ(TEScrap::bytes(), text("zz"));
}

TEST_F(FieldsTest, PopKeysRestoresWhatPushKeysSavedAndClearKeysZeroesTheCopy)
{
    openFields();
    gTEMaxChars = 7;
    gTENumeric = 1;
    gOutlineItem = 1;
    gTELimitWidth = true;
    gTEMaxWidth = 50;
    PushKeys();
    EXPECT_FALSE(gKeyPanel);
    EXPECT_EQ(gTEMaxChars, 0);
    EXPECT_TRUE(gTELimitWidth) << "the width limit is neither saved nor cleared";
    PopKeys();
    EXPECT_EQ(gKeyPanel, panel);
    EXPECT_EQ((std::vector<Int>{gReturnItem, gCancelItem, gOutlineItem, gEditItems, gTENumeric, gTEMaxChars}),
              (std::vector<Int>{0, 2, 1, 0, 1, 7}));
    // ClearKeys works on the saved copy, so the bindings must be pushed before it and popped after
    // it to see the effect. gTENumeric is still 1 at the end, unlike the other five values.
    PushKeys();
    ClearKeys();
    PopKeys();
    EXPECT_FALSE(gKeyPanel);
    EXPECT_EQ((std::vector<Int>{gReturnItem, gCancelItem, gOutlineItem, gEditItems, gTENumeric, gTEMaxChars}),
              (std::vector<Int>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(gTEMaxWidth, 50);
}

TEST_F(FieldsTest, AListShowsWholeRowsAndDrawsOnlyFromItsSecondOpen)
{
    sListFlags = lOnlyOne;
    OpenPanel(ListPanel);
    pump();
    const View list = FindPanel(ListPanel);
    ASSERT_TRUE(list);
    const View item = GetItem(list, 1);
    SetPort(gWindow);
    TextStyleRec saved;
    // The row height depends on the item's own font, so that style is set for the measurement and
    // the saved one put back afterwards.
    SetTextStyle(item, saved);
    FontInfo info;
    GetFontInfo(info);
    SetTextStyle(nullptr, saved);
    const Int line = info.ascent + info.descent + info.leading;
    const Int top = gPanelRects[10].top;
    // The height is cut to whole rows plus a one-pixel border above and below: with a line of 16,
    // 100 becomes 96 + 2 = 98.
    EXPECT_EQ(item->r.bottom - top, 100 - 100 % line + 2);
    const ListHandle l = std::any_cast<ListHandle>(item->data);
    EXPECT_EQ(sListDrawingAtInstall, 0);
    EXPECT_TRUE(l->drawing);
    EXPECT_EQ(l->selFlags, lOnlyOne);
    EXPECT_EQ(l->cellSize.v, line);
    EXPECT_EQ(l->rView, (Rect{item->r.top + 1, item->r.left + 1, item->r.bottom - 1, item->r.right - 16}));
}

TEST_F(FieldsTest, AListClickAnswersTheRowNegativeOnceAndPositiveTwice)
{
    OpenPanel(ListPanel);
    pump();
    const View item = GetItem(FindPanel(ListPanel), 1);
    const ListHandle l = std::any_cast<ListHandle>(item->data);
    const Rect row0 = l->rowRect(0);
    const Rect row1 = l->rowRect(1);
    click(row1.left + 2, row1.top + 1);
    // The long wait separates the two clicks; the 5 ticks before the last one are short enough to
    // make a double click.
    advance(40);
    click(row0.left + 2, row0.top + 1);
    advance(5);
    click(row0.left + 2, row0.top + 1);
    ASSERT_EQ(sClicks.size(), 3u);
    // A single click on row r answers -(r + 1) and a double click r + 1, so row 0 has a sign too.
    // The item number in the low half doesn't disturb the shift: (-2 * 65536) + 1 shifted right by
    // 16 is again -2.
    EXPECT_EQ(sClicks[0] >> 16, -2);
    EXPECT_EQ(sClicks[1] >> 16, -1);
    EXPECT_EQ(sClicks[2] >> 16, 1);
    EXPECT_EQ(sClicks[2] & 0xFFFF, 1);

    const View bare = std::make_shared<ViewRec>();
    bare->handler = ListItem;
    EXPECT_EQ(SendMsg(bare, kMsgClick, 0), -1) << "a list that was never made";
}

TEST_F(FieldsTest, ALongerListShowsItsBarAndScrollsByBarAndArrowKeys)
{
    sListRows = 40;
    OpenPanel(ListPanel);
    pump();
    const View item = GetItem(FindPanel(ListPanel), 1);
    const ListHandle l = std::any_cast<ListHandle>(item->data);
    ASSERT_TRUE(l->vScroll);
    const Int shown = l->visibleRows();
    ASSERT_LT(shown, 40);
    EXPECT_TRUE(l->vScroll->contrlVis);
    EXPECT_EQ(l->vScroll->contrlRect, (Rect{item->r.top, item->r.right - 16, item->r.bottom, item->r.right}));
    // The bar is drawn: its arrows carry ink inside the column beside the rows.
    const std::vector<std::string> column = pixelRows(*gWindow->port, Rect{item->r.top + 4, item->r.right - 12,
                                                                            item->r.top + 12, item->r.right - 4});
    EXPECT_NE(column, std::vector<std::string>(8, std::string(8, '.')));

    // The bar's down arrow scrolls one row and chooses nothing.
    const Rect bar = l->vScroll->contrlRect;
    click(bar.left + 8, bar.bottom - 6);
    EXPECT_EQ(l->visible.top, 1);
    EXPECT_TRUE(sClicks.empty());
    // Scrolls back to the top, so the row positions below start from a known view.
    LScroll(0, -1, l);

    // Down and up arrows move the one selected row, scroll it into view and tell the panel its row.
    auto selected = [&] {
        std::vector<Int> rows;
        // LGetSelect moves the cell on to the next selected row at or after it, so stepping one
        // row further each time collects them all.
        for (Cell c{0, 0}; LGetSelect(true, c, l); ++c.v) rows.push_back(c.v);
        return rows;
    };
    EXPECT_EQ(selected(), std::vector<Int>{}) << "the list was empty when it chose its first row";
    key(30);
    EXPECT_EQ(selected(), std::vector<Int>{39}) << "up from nothing chooses the last row";
    EXPECT_EQ(l->visible.top, l->maxTop());
    LScroll(0, -100, l);
    // Row 0 is selected before row 39 is released, so the list is never without a selection
    // between the two calls.
    LSetSelect(true, Cell{0, 0}, l);
    LSetSelect(false, Cell{39, 0}, l);
    key(30);
    EXPECT_EQ(selected(), std::vector<Int>{0}) << "already at the top";
    // Rows 0 to shown - 1 fill the view, so this many steps down from row 0 end on the first row
    // below it and scroll by exactly one.
    for (Int n = 0; n < shown; ++n) EXPECT_NE(key(31), 0);
    EXPECT_EQ(selected(), std::vector<Int>{shown});
    EXPECT_EQ(l->visible.top, 1) << "the row just below the view comes into it at the bottom";
    ASSERT_FALSE(sClicks.empty());
    EXPECT_EQ(sClicks.back() >> 16, -(shown + 1));
    EXPECT_EQ(sClicks.back() & 0xFFFF, 1);
    LScroll(0, 30, l);
    key(30);
    EXPECT_EQ(selected(), std::vector<Int>{shown - 1});
    EXPECT_EQ(l->visible.top, shown - 1) << "a row above the view comes into it at the top";

    // With several rows selected, down goes on from the last of them.
    LSetSelect(true, Cell{shown + 3, 0}, l);
    key(31);
    EXPECT_EQ(selected(), std::vector<Int>{shown + 4});
    EXPECT_EQ(key('a'), 0) << "other keys are not the list's";
}

} // namespace
