/*
 * Exercises single-column lists of text rows: geometry, cell data, selection, drawing, mouse
 * tracking and the scroll bar. The fixture replaces the clock and the input waiter, so time moves
 * only when a test advances it or when tracking waits. Each wait also runs the duringWait hook,
 * which is how a test moves the pointer or releases the button while LClick is still running.
 * Results are read from the list's fields, from the pixels of a small port, or from the selection
 * as LGetSelect reports it. Mouse state must be set with press before LClick is called.
 */
#include "Lists.h"

#include "Events.h"
#include "FontFixtures.h"
#include "TestSupport.h"

#include <atomic>

namespace {

// Nanoseconds in one sixtieth of a second, the unit in which the double-click tests count.
constexpr std::uint64_t kTick = 16'666'667;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The system font is a box strike with ascent 3, descent 1 and no leading: rows of 4 pixels, each byte
// a 2-column box on a 3-pixel advance.
class ListsTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};
    // Called on every wait with the shared input. A test sets it before LClick to script what the
    // user does during tracking.
    std::function<void(Input&)> duringWait;
    int waitCount = 0;
    GrafPtr port = testPort(Rect{0, 0, 24, 40});

    void SetUp() override
    {
        // Size 12 of family 0 uses strike 100 and size 9 uses strike 101. NewListGeometry selects
        // the second one through txSize to see the cell height follow the font.
        openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}, {9, 0, 101}})},
                           {"NFNT", 100, writeStrike(boxStrike(3, 1, 2, 3))},
                           {"NFNT", 101, writeStrike(strikeWithLeading())}});
        TickClock::setSource([this] { return now.load(); });
        // Waiting does not sleep: the clock jumps by the requested time and then the hook runs, so
        // the hook already sees the later time.
        Input::setWaiter([this](std::uint64_t ns) {
            now += ns;
            ++waitCount;
            if (duringWait) duringWait(Input::shared());
        });
        SetPort(port);
    }
    void TearDown() override
    {
        // Both callbacks capture the fixture, so they must be removed before it is destroyed.
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
    }
    static StrikeSpec strikeWithLeading()
    {
        StrikeSpec spec = boxStrike(9, 2, 2, 3);
        spec.leading = 1;
        return spec;
    }
    void advanceTicks(Int n) { now += static_cast<std::uint64_t>(n) * kTick; }

    // A list of `rows` rows of 4 pixels in rView (0, 0, 4 * shown, 20), without a scroll bar.
    ListHandle list(Int rows, Int shown = 3, bool drawIt = true)
    {
        // A cell size of 0 by 0 makes the list take the row height from the font (3 + 1 = 4
        // pixels) and the width from the view (20).
        return LNew(Rect{0, 0, 4 * shown, 20}, Rect{0, 0, rows, 1}, Point{0, 0}, 0, port, drawIt, false, false, false);
    }
    static std::vector<Int> selectedRows(const ListHandle& l)
    {
        std::vector<Int> out;
        Cell c{0, 0};
        // LGetSelect searches from c onwards and moves c to the row it finds. Stepping one row
        // past the hit is what makes the loop advance and end.
        while (LGetSelect(true, c, l)) {
            out.push_back(c.v);
            c.v += 1;
        }
        return out;
    }
    static void press(Point pt, bool down)
    {
        Input& in = Input::shared();
        // The pointer and button change together under the input lock, so no reader that takes the
        // lock sees one without the other.
        std::lock_guard<std::mutex> held(in.lock);
        in.mouse = pt;
        in.button = down;
    }
    // A press at the row's middle that is already released when tracking starts.
    static Boolean clickRow(const ListHandle& l, Int row, Int modifiers = 0)
    {
        // With row 5 and the view at the top, v is 5 * 4 + 1 = 21. The arithmetic holds only for
        // 4-pixel rows and a view that starts at 0.
        press(Point{(row - l->visible.top) * 4 + 1, 5}, false);
        return LClick(Point{(row - l->visible.top) * 4 + 1, 5}, modifiers, l);
    }
    // Holds the button down and moves the pointer to each point in turn, one per tracking poll, then releases.
    void dragThrough(std::vector<Point> points)
    {
        // The counter is shared rather than captured by value, so copies of the hook continue one
        // script. Tests that wrap duringWait in their own lambda rely on this.
        auto step = std::make_shared<std::size_t>(0);
        duringWait = [points, step](Input& in) {
            if (*step < points.size()) {
                in.mouse = points[(*step)++];
            } else {
                in.button = false;
                // The release also queues a mouseUp event, as a real button would.
                // ModifiersAndDragsSelectByTable checks that tracking takes it off the queue.
                in.enqueue(EventRecord{mouseUp, 0, 0, in.mouse, 0});
            }
        };
    }
};

TEST_F(ListsTest, NewListGeometry)
{
    // 100 pixels at 12 per row give 8 whole rows, and the cell width is the view's 60. The
    // indent's vertical part is the font's ascent, 3. An empty data rectangle still gets one
    // column, and visible spans 8 rows although none exist.
    ListHandle a = LNew(Rect{10, 5, 110, 65}, Rect{0, 0, 0, 0}, Point{12, 0}, 0, port, true, false, false, false);
    EXPECT_EQ(a->visibleRows(), 8);
    EXPECT_EQ(a->cellSize, (Point{12, 60}));
    EXPECT_EQ(a->indent, (Point{3, 4}));
    EXPECT_EQ(a->dataBounds, (Rect{0, 0, 0, 1}));
    EXPECT_EQ(a->visible, (Rect{0, 0, 8, 1}));
    EXPECT_EQ(a->port, port);
    EXPECT_FALSE(a->vScroll);
    EXPECT_TRUE(a->lActive);
    EXPECT_EQ(LLastClick(a), (Cell{-1, -1}));

    port->txSize = 9; // ascent 9, descent 2, leading 1
    // A null port means the current one. The row height is now 9 + 2 + 1 = 12. The 3 columns stay
    // in dataBounds, but there is still only one cell per row, 4 in all.
    ListHandle b = LNew(Rect{0, 0, 100, 50}, Rect{0, 0, 4, 3}, Point{0, 0}, 0, nullptr, true, false, false, false);
    EXPECT_EQ(b->port, thePort);
    EXPECT_EQ(b->cellSize, (Point{12, 50}));
    EXPECT_EQ(b->indent, (Point{9, 4}));
    EXPECT_EQ(b->dataBounds, (Rect{0, 0, 4, 3}));
    EXPECT_EQ(b->cells.size(), 4u);

    ListHandle flat = LNew(Rect{0, 0, 3, 20}, Rect{}, Point{0, 0}, 0, port, true, false, false, false);
    EXPECT_EQ(flat->visibleRows(), 1); // at least one row, however short the rectangle
}

TEST_F(ListsTest, RowsComeAndGoKeepingTheViewInRange)
{
    ListHandle l = LNew(Rect{0, 0, 96, 20}, Rect{0, 0, 20, 1}, Point{12, 0}, 0, port, false, false, false, false);
    // 96 / 12 = 8 rows fit, so the last useful top row is 20 - 8 = 12. The scroll by 100 stops
    // there.
    EXPECT_EQ(l->maxTop(), 12);
    LScroll(0, 100, l);
    EXPECT_EQ(l->visible, (Rect{12, 0, 20, 1}));
    // The first argument, the column amount, has no effect: 12 - 3 leaves row 9 at the top.
    LScroll(7, -3, l);
    EXPECT_EQ(l->visible.top, 9);
    // Five rows fit in the view of eight, so the top must fall back from 9 to 0.
    LDelRow(15, 0, l);
    EXPECT_EQ(l->rows(), 5);
    EXPECT_EQ(l->visible, (Rect{0, 0, 8, 1}));

    struct Case {
        Int count, rowNum;
        Int answer;
        Int rows;
    };
    // Starting from 5 rows, the insert position is limited to the existing range and returned: 100
    // becomes 5 and -4 becomes 0. A count of zero or less adds nothing but still returns the
    // position. The cell and selection arrays must grow together.
    const Case adds[] = {{3, 100, 5, 8}, {1, -4, 0, 9}, {0, 2, 2, 9}, {-2, 1, 1, 9}};
    for (const Case& c : adds) {
        SCOPED_TRACE(testing::Message() << "add " << c.count << " at " << c.rowNum);
        EXPECT_EQ(LAddRow(c.count, c.rowNum, l), c.answer);
        EXPECT_EQ(l->rows(), c.rows);
        EXPECT_EQ(l->cells.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(l->selected.size(), static_cast<std::size_t>(c.rows));
    }
    // Carries on from the 9 rows left above, so the order of cases matters. A negative count
    // deletes nothing, while a count of 0 deletes every row whatever the row number. A run past
    // the end is cut short: 2 rows from row 8 of 9 removes one. The huge values check that start
    // plus count does not overflow.
    const Case dels[] = {{-1, 0, 0, 9}, {2, 8, 0, 8}, {3, 20, 0, 8}, {2, -5, 0, 6}, {1, 0x7FFFFFFFFFFFFFFF, 0, 6},
                         {0x7FFFFFFFFFFFFFFF, 1, 0, 1}, {0, 99, 0, 0}};
    for (const Case& c : dels) {
        SCOPED_TRACE(testing::Message() << "delete " << c.count << " at " << c.rowNum);
        LDelRow(c.count, c.rowNum, l);
        EXPECT_EQ(l->rows(), c.rows);
    }
}

TEST_F(ListsTest, DeletingKeepsTheRightRowsAndTheirSelection)
{
    ListHandle l = list(5);
    for (Int r = 0; r < 5; ++r) LSetCell(text(std::string(1, char('a' + r))), 1, Cell{r, 0}, l);
    LSetSelect(true, Cell{3, 0}, l);
    // Removes "b" and "c". The selection belongs to the row and not to its index, so "d" stays
    // selected as it moves from 3 to 1, and then to 2 when a blank row is inserted before it.
    LDelRow(2, 1, l);
    EXPECT_EQ(l->cells, (std::vector<Bytes>{text("a"), text("d"), text("e")}));
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{1}));
    LAddRow(1, 1, l);
    EXPECT_EQ(l->cells, (std::vector<Bytes>{text("a"), Bytes{}, text("d"), text("e")}));
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{2}));
}

TEST_F(ListsTest, CellDataByTable)
{
    ListHandle l = list(2);
    struct Case {
        Int row;
        Int setLen;
        Int getLen;
        Bytes data;
        Int len;
    };
    // Lengths are limited to what exists: setting 99 bytes of "abcdef" stores 6, and reading with
    // room for 2 returns "ab". Negative lengths count as 0, so setting -1 empties the cell.
    const Case cases[] = {
        {0, 3, 10, text("abc"), 3}, {0, 99, 10, text("abcdef"), 6}, {0, 6, 2, text("ab"), 2},
        {0, -1, 10, Bytes{}, 0}, {0, 6, -3, Bytes{}, 0},
        {2, 6, 10, text("keep"), 0}, {-1, 6, 10, text("keep"), 0}, // outside the rows: data left alone, length 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " set " << c.setLen << " get " << c.getLen);
        // Written through column 7 and read back through column 0: the column number is ignored.
        LSetCell(text("abcdef"), c.setLen, Cell{c.row, 7}, l);
        Bytes data = text("keep");
        Int len = c.getLen;
        LGetCell(data, len, Cell{c.row, 0}, l);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(len, c.len);
    }
}

TEST_F(ListsTest, SelectionCallsAndOnlyOne)
{
    ListHandle l = list(6);
    LSetSelect(true, Cell{1, 0}, l);
    LSetSelect(true, Cell{4, 0}, l);
    // Row 9 does not exist in a list of 6, so the call is ignored.
    LSetSelect(true, Cell{9, 0}, l);
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{1, 4}));
    // A search may start above the first row. On a hit the whole cell is replaced, so column 3
    // becomes 0; on a miss, as from row 5 below, the cell keeps its value.
    Cell c{-5, 3};
    EXPECT_TRUE(LGetSelect(true, c, l));
    EXPECT_EQ(c, (Cell{1, 0}));
    c = Cell{5, 0};
    EXPECT_FALSE(LGetSelect(true, c, l));
    EXPECT_EQ(c, (Cell{5, 0}));
    // With false as the first argument only the given row is tested, without searching on, and its
    // column is ignored.
    c = Cell{4, 9};
    EXPECT_TRUE(LGetSelect(false, c, l));
    c = Cell{-1, 0};
    EXPECT_FALSE(LGetSelect(false, c, l));

    // Under lOnlyOne, selecting row 2 also clears rows 1 and 4, which were selected before the
    // flag was set.
    l->selFlags = lOnlyOne;
    LSetSelect(true, Cell{2, 0}, l);
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{2}));
    LSetSelect(false, Cell{2, 0}, l);
    EXPECT_TRUE(selectedRows(l).empty());
}

TEST_F(ListsTest, RowsDrawAsTextWithTheSelectionInverted)
{
    ListHandle l = list(4, 2);
    LSetCell(text("ab"), 2, Cell{0, 0}, l);
    LSetCell(text("c"), 1, Cell{1, 0}, l);
    LSetCell(text("hidden"), 6, Cell{2, 0}, l); // off view: not drawn
    LSetSelect(true, Cell{1, 0}, l);
    // Text starts 4 pixels in, so "ab" covers columns 4 to 5 and 7 to 8. The selected row is
    // inverted over its full width, which leaves the letter white. The ninth line lies below the
    // view and stays blank.
    const std::vector<std::string> shown = {
        "....##.##...........", "....##.##...........", "....##.##...........", "....##.##...........",
        "####..##############", "####..##############", "####..##############", "####..##############",
        "....................",
    };
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 9, 20}), shown);
    LScroll(0, 1, l);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 20}), (std::vector<std::string>{"####..##############"}));
    // "hidden" is now in the second row. Its sixth box would cover columns 19 and 20, and only
    // column 19 is inside the view.
    EXPECT_EQ(pixelRows(*port, Rect{4, 0, 5, 20}), (std::vector<std::string>{"....##.##.##.##.##.#"})); // clipped at rView
    EXPECT_EQ(thePort, port);
}

TEST_F(ListsTest, DrawingOffFillsSilentlyAndDrawsOnceWhenTurnedOn)
{
    // Starts with no rows and drawing off. The changes are stored but leave the port blank until
    // LDoDraw draws the stored state: the text of row 0 and the solid bar of the empty selected
    // row 1.
    ListHandle l = list(0, 2, false);
    LAddRow(2, 0, l);
    LSetCell(text("a"), 1, Cell{0, 0}, l);
    LSetSelect(true, Cell{1, 0}, l);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 8, 20}), std::vector<std::string>(8, std::string(20, '.')));
    LDoDraw(true, l);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 20}), (std::vector<std::string>{"....##.............."}));
    EXPECT_EQ(pixelRows(*port, Rect{4, 0, 5, 20}), (std::vector<std::string>{std::string(20, '#')}));
}

TEST_F(ListsTest, DefinitionProcedureGetsEveryMessage)
{
    std::vector<std::string> log;
    // Logs the message number, the selection sign, the rectangle's top and bottom, the row and the
    // data. It draws nothing itself.
    ListDefProc def = [&](Int message, Boolean sel, const Rect& r, Cell cell, const Bytes& data, const ListHandle&) {
        log.push_back(std::to_string(message) + (sel ? "+" : "-") + " " + std::to_string(r.top) + "," + std::to_string(r.bottom) +
                      " row " + std::to_string(cell.v) + " " + std::string(data.begin(), data.end()));
    };
    ListHandle l = LNew(Rect{0, 0, 8, 20}, Rect{0, 0, 1, 1}, Point{0, 0}, 0, port, true, false, false, false, def);
    LSetCell(text("x"), 1, Cell{0, 0}, l);
    LSetSelect(true, Cell{0, 0}, l);
    LSetSelect(true, Cell{0, 0}, l); // no change: no message
    LDispose(l);
    // In order: 0 when the list is made, 1 for the first draw, 1 again for the new text, 2 for the
    // selection change, and 3 on disposal. Messages 0 and 3 carry an empty rectangle and no data.
    EXPECT_EQ(log, (std::vector<std::string>{"0- 0,0 row 0 ", "1- 0,4 row 0 ", "1- 0,4 row 0 x", "2+ 0,4 row 0 x",
                                             "3- 0,0 row 0 "}));
    // With a custom procedure the list draws no text or highlight of its own, so the rows stay
    // blank.
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 4, 20}), std::vector<std::string>(4, "...................."));
}

TEST_F(ListsTest, RectAndAutoScroll)
{
    ListHandle l = list(10, 3);
    Rect r{1, 1, 1, 1};
    LRect(r, Cell{1, 0}, l);
    EXPECT_EQ(r, (Rect{4, 0, 8, 20}));
    // Row 3 is just below the three visible rows, so the rectangle comes back empty.
    LRect(r, Cell{3, 0}, l);
    EXPECT_EQ(r, (Rect{}));
    LAutoScroll(l); // nothing selected
    EXPECT_EQ(l->visible.top, 0);
    LSetSelect(true, Cell{5, 0}, l);
    LSetSelect(true, Cell{9, 0}, l);
    // Scrolls so that the first selected row, 5, is at the top. Row 9 does not matter until row 5
    // is deselected; then the top would be 9 but stops at 10 - 3 = 7.
    LAutoScroll(l);
    EXPECT_EQ(l->visible.top, 5);
    LRect(r, Cell{6, 0}, l);
    EXPECT_EQ(r, (Rect{4, 0, 8, 20}));
    LSetSelect(false, Cell{5, 0}, l);
    LAutoScroll(l); // row 9 lies below: the top stops at maxTop
    EXPECT_EQ(l->visible.top, 7);
}

TEST_F(ListsTest, DoubleClicksByTiming)
{
    // A second press counts as a double click when it lands on the same row less than 30 ticks
    // after the previous one: 29 apart succeeds and 30 fails. A press on another row, even a few
    // ticks later, is a new single click.
    ListHandle l = list(10, 6);
    EXPECT_FALSE(clickRow(l, 3));
    advanceTicks(28); // plus the tick the press's poll waited: 29 apart
    EXPECT_TRUE(clickRow(l, 3));
    EXPECT_EQ(LLastClick(l), (Cell{3, 0}));
    advanceTicks(5);
    EXPECT_FALSE(clickRow(l, 4));
    advanceTicks(29);
    EXPECT_FALSE(clickRow(l, 4)); // 30 ticks apart

    // A click that ends on row 5 after a drag makes a second press on row 5 a double click.
    advanceTicks(100);
    press(Point{9, 5}, true);
    // The press starts on row 2 (v 9) and ends on row 5 (v 21). The row where tracking ended is
    // the one remembered.
    dragThrough({Point{21, 5}});
    EXPECT_FALSE(LClick(Point{9, 5}, 0, l));
    EXPECT_EQ(LLastClick(l), (Cell{5, 0}));
    // Any further wait would run the script's release step again and queue another mouseUp.
    duringWait = nullptr;
    EXPECT_TRUE(clickRow(l, 5));
}

TEST_F(ListsTest, ClicksOutsideTheRowsChangeNothing)
{
    ListHandle l = list(2, 4);
    LSetSelect(true, Cell{0, 0}, l);
    // v 9 would be row 2, inside the view but past the two rows that exist. Such a click neither
    // clears the selection nor is remembered as the last one.
    EXPECT_FALSE(LClick(Point{9, 5}, 0, l));  // below the last row
    EXPECT_FALSE(LClick(Point{1, 30}, 0, l)); // right of rView
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{0}));
    EXPECT_EQ(LLastClick(l), (Cell{-1, -1}));
}

TEST_F(ListsTest, ModifiersAndDragsSelectByTable)
{
    struct Case {
        const char* name;
        Int selFlags;
        Int modifiers;
        Int from;
        std::vector<Int> dragRows;
        std::vector<Int> before;
        std::vector<Int> after;
    };
    // A plain drag selects the run between the pressed row and the current one, worked out anew at
    // each move: from 1 down to 4 and back to 2 leaves 1 and 2. With shift or command only the
    // pressed row changes and the drag is ignored. lOnlyOne overrides both modifiers, and the
    // selection follows the pointer.
    const Case cases[] = {
        {"plain click", 0, 0, 2, {}, {4, 5}, {2}},
        {"plain drag up", 0, 0, 2, {1, 0}, {4, 5}, {0, 1, 2}},
        {"drag down and back", 0, 0, 1, {4, 2}, {}, {1, 2}},
        {"shift adds the row", 0, shiftKey, 2, {0}, {4}, {2, 4}},
        {"command toggles on", 0, cmdKey, 2, {}, {4}, {2, 4}},
        {"command toggles off", 0, cmdKey, 4, {}, {2, 4}, {2}},
        {"only one: drag moves it", lOnlyOne, shiftKey | cmdKey, 2, {4}, {0}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListHandle l = list(6, 6);
        l->selFlags = c.selFlags;
        for (Int r : c.before) LSetSelect(true, Cell{r, 0}, l);
        std::vector<Point> points;
        for (Int r : c.dragRows) points.push_back(Point{r * 4 + 2, 5});
        press(Point{c.from * 4 + 1, 5}, true);
        dragThrough(points);
        advanceTicks(100);
        LClick(Point{c.from * 4 + 1, 5}, c.modifiers, l);
        EXPECT_EQ(selectedRows(l), c.after);
        // The mouseUp queued by the script must be gone, or the caller would handle the same
        // release twice.
        EXPECT_FALSE(Input::shared().take(everyEvent, false));
    }
}

TEST_F(ListsTest, HoldingBelowTheListScrollsOneRowPerPoll)
{
    ListHandle l = list(8, 3);
    press(Point{1, 5}, true);
    // v 30 is below the view, which ends at 12. The pointer stays there for nine polls, and the
    // tenth releases the button.
    dragThrough(std::vector<Point>(9, Point{30, 5}));
    std::vector<Int> tops;
    auto move = duringWait;
    duringWait = [&, move](Input& in) {
        // The top is recorded before the scripted move, so the first entry is 0. It then rises by
        // one per poll and stops at 8 - 3 = 5.
        tops.push_back(l->visible.top);
        move(in);
    };
    LClick(Point{1, 5}, 0, l);
    EXPECT_EQ(tops, (std::vector<Int>{0, 1, 2, 3, 4, 5, 5, 5, 5, 5}));
    EXPECT_EQ(l->visible.top, 5);
    // The selection runs from the pressed row to the last one, including rows that scrolled out of
    // view.
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(LLastClick(l), (Cell{7, 0}));
}

TEST_F(ListsTest, ScrollBarFollowsTheRows)
{
    ListHandle l = LNew(Rect{0, 0, 96, 20}, Rect{0, 0, 20, 1}, Point{12, 0}, 0, port, true, false, false, true);
    ASSERT_TRUE(l->vScroll);
    const ControlHandle bar = l->vScroll;
    // The bar sits just right of the view, 16 pixels wide, and reaches one pixel beyond it at top
    // and bottom. Its maximum is the list's maxTop, 20 - 8 = 12.
    EXPECT_EQ(bar->contrlRect, (Rect{-1, 20, 97, 36}));
    EXPECT_EQ(bar->procID(), scrollBarProc);
    EXPECT_TRUE(bar->contrlVis);
    EXPECT_EQ(bar->contrlMin, 0);
    EXPECT_EQ(bar->contrlMax, 12);
    LScroll(0, 100, l);
    EXPECT_EQ(bar->contrlValue, 12);
    // The remaining 5 rows all fit, so the bar's maximum and value must both drop to 0 with the
    // view.
    LDelRow(15, 0, l);
    EXPECT_EQ(bar->contrlMax, 0);
    EXPECT_EQ(bar->contrlValue, 0);
    EXPECT_EQ(l->visible.top, 0);
    // A press on the bar never changes the selection and is never a double click.
    LSetSelect(true, Cell{1, 0}, l);
    EXPECT_FALSE(LClick(Point{50, 25}, 0, l));
    EXPECT_FALSE(LClick(Point{50, 25}, 0, l));
    EXPECT_EQ(selectedRows(l), (std::vector<Int>{1}));
}

TEST_F(ListsTest, ArrowsAndPageAreasOfTheBarScrollTheRows)
{
    ListHandle l = LNew(Rect{0, 0, 96, 20}, Rect{0, 0, 20, 1}, Point{12, 0}, 0, port, true, false, false, true);
    // Each press is released at once; 8 rows are on view, so a page is 7 rows.
    struct Case {
        Int v;
        Int part;
        Int top;
    };
    // Each case starts from the top left by the one before, and the thumb moves with it, so the
    // order matters. Paging down goes 0, 7, then 14 cut to 12; paging up goes 5, then -2 cut to 0.
    const Case cases[] = {{90, inDownButton, 1}, {5, inUpButton, 0}, {70, inPageDown, 7}, {70, inPageDown, 12},
                          {20, inPageUp, 5}, {20, inPageUp, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(TestControl(l->vScroll, Point{c.v, 28}), c.part);
        press(Point{c.v, 28}, false);
        EXPECT_FALSE(LClick(Point{c.v, 28}, 0, l));
        EXPECT_EQ(l->visible.top, c.top);
        EXPECT_EQ(l->vScroll->contrlValue, c.top);
    }
}

TEST_F(ListsTest, RowsFollowTheThumbWhenItIsReleased)
{
    ListHandle l = LNew(Rect{0, 0, 96, 20}, Rect{0, 0, 20, 1}, Point{12, 0}, 0, port, true, false, false, true);
    ASSERT_EQ(TestControl(l->vScroll, Point{20, 28}), inThumb);
    // The press starts on the thumb, which covers v 20 while the value is 0, and two moves pull it
    // down.
    press(Point{20, 28}, true);
    dragThrough({Point{40, 28}, Point{60, 28}});
    std::vector<Int> tops;
    auto move = duringWait;
    duringWait = [&, move](Input& in) {
        tops.push_back(l->visible.top);
        move(in);
    };
    LClick(Point{20, 28}, 0, l);
    // Every poll must have seen the top still at 0: the rows move only after the release, and then
    // to the value the bar ended with.
    EXPECT_EQ(tops, std::vector<Int>(tops.size(), 0));
    EXPECT_GT(l->visible.top, 0);
    EXPECT_EQ(l->visible.top, l->vScroll->contrlValue);
}

TEST_F(ListsTest, ListMadeWithoutDrawingShowsItsBarOnceDrawingIsOn)
{
    GrafPtr big = testPort(Rect{0, 0, 40, 60});
    // The view shows 24 / 4 = 6 of 10 rows, so there is room to scroll and the later press on the
    // down arrow can move the top to 1.
    ListHandle l = LNew(Rect{0, 0, 24, 20}, Rect{0, 0, 10, 1}, Point{0, 0}, 0, big, false, false, false, true);
    ASSERT_TRUE(l->vScroll);
    const std::vector<std::string> blank(26, std::string(16, '.'));
    // While it is filled the bar is neither drawn nor pressed.
    EXPECT_FALSE(l->vScroll->contrlVis);
    press(Point{20, 28}, false);
    EXPECT_FALSE(LClick(Point{20, 28}, 0, l));
    EXPECT_EQ(l->visible.top, 0);
    EXPECT_EQ(pixelRows(*big, Rect{0, 20, 26, 36}), blank);

    LDoDraw(true, l);
    EXPECT_TRUE(l->vScroll->contrlVis);
    EXPECT_NE(pixelRows(*big, Rect{0, 20, 26, 36}), blank);
    press(Point{20, 28}, false);
    EXPECT_FALSE(LClick(Point{20, 28}, 0, l)); // the down arrow
    EXPECT_EQ(l->visible.top, 1);
    // Drawing off again leaves the bar where it is.
    LDoDraw(false, l);
    EXPECT_TRUE(l->vScroll->contrlVis);
}

TEST_F(ListsTest, CallsWithoutAListDoNothing)
{
    // An empty handle. Each call must return quietly with a neutral answer, and the output
    // arguments are still set: the length becomes 0 and the rectangle empty.
    ListHandle none;
    EXPECT_EQ(LAddRow(3, 0, none), 0);
    LDelRow(0, 0, none);
    Bytes data = text("x");
    Int len = 5;
    LGetCell(data, len, Cell{0, 0}, none);
    EXPECT_EQ(len, 0);
    Cell c{0, 0};
    EXPECT_FALSE(LGetSelect(true, c, none));
    EXPECT_FALSE(LClick(Point{}, 0, none));
    EXPECT_EQ(LLastClick(none), (Cell{-1, -1}));
    Rect r{1, 1, 2, 2};
    LRect(r, Cell{0, 0}, none);
    EXPECT_EQ(r, (Rect{}));
    LDispose(none);
}

} // namespace
