#include "TextEdit.h"

#include "App.h"
#include "Events.h"
#include "FontFixtures.h"
#include "Misc.h"
#include "TestSupport.h"

#include <atomic>
#include <thread>

namespace {

constexpr std::uint64_t kTick = 16'666'667;

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string asString(const Handle& h) { return h ? std::string(h->bytes.begin(), h->bytes.end()) : "<none>"; }

// The system font at 12 points is a box strike: every byte 3 pixels wide, boxes of 2 columns, lines 4
// pixels tall (ascent 3, descent 1), so pixel pictures stay small.
class TextEditTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};
    // Runs inside each tracking wait, with the input lock held: tests move the mouse here.
    std::function<void(Input&)> duringWait;
    int waitCount = 0;

    void SetUp() override
    {
        openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(3, 1, 2, 3))}});
        TickClock::setSource([this] { return now.load(); });
        Input::setWaiter([this](std::uint64_t ns) {
            now += ns;
            ++waitCount;
            if (duringWait) duringWait(Input::shared());
        });
        TEScrap::resetForTesting();
    }
    void TearDown() override
    {
        Input::setWaiter(nullptr);
        TickClock::setSource(nullptr);
    }
    void advanceTicks(Int n) { now += static_cast<std::uint64_t>(n) * kTick; }

    GrafPtr port = testPort(Rect{0, 0, 16, 24});

    TEHandle record(std::string_view s, const Rect& dest, const Rect& view)
    {
        SetPort(port);
        TEHandle te = TENew(dest, view);
        TESetText(text(s), static_cast<Int>(s.size()), te);
        return te;
    }
    TEHandle record(std::string_view s, Int width = 24) { return record(s, Rect{0, 0, 16, width}, Rect{0, 0, 16, 24}); }

    // Button held (or not) at local point pt of the test port, whose bounds start at (0, 0).
    static void holdMouse(Point pt, bool down)
    {
        Input& in = Input::shared();
        std::lock_guard<std::mutex> held(in.lock);
        in.mouse = pt;
        in.button = down;
    }
};

TEST_F(TextEditTest, LineBreakingByTable)
{
    struct Case {
        const char* text;
        Int width;
        Int crOnly;
        std::vector<Int> starts;
    };
    const Case cases[] = {
        {"", 24, 0, {0, 0}},
        {"ab\r", 24, 0, {0, 3}},
        {"ab\r\r", 24, 0, {0, 3, 4}},
        {"\r", 24, 0, {0, 1}},
        {"abcd", 12, 0, {0, 4}},             // exactly as wide as the line: fits
        {"abcdef", 12, 0, {0, 4, 6}},        // a long word is cut before the byte that overflows
        {"abc", 2, 0, {0, 1, 2, 3}},         // a byte wider than the line stays alone on it
        {"ab cd", 9, 0, {0, 3, 5}},          // the break falls after the space, which stays above
        {"ab cd ef", 18, 0, {0, 6, 8}},      // the last space before the overflow wins
        {"abcd ef", 12, 0, {0, 4, 7}},       // a space at the overflowing byte is no candidate
        {"abcdefgh", 6, -1, {0, 8}},         // crOnly: nothing wraps
        {"ab\rcdefgh", 6, -1, {0, 3, 9}},
        {"ab\rcd", 24, 0, {0, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" width " << c.width);
        TEHandle te = record(c.text, c.width);
        te->crOnly = c.crOnly;
        te->calc();
        EXPECT_EQ(te->lineStarts, c.starts);
        EXPECT_EQ(te->nLines(), static_cast<Int>(c.starts.size()) - 1);
    }
}

TEST_F(TextEditTest, NewRecordMeasuresThePortFontAndHoldsTheEmptyText)
{
    SetPort(port);
    TEHandle te = TENew(Rect{2, 5, 14, 20}, Rect{0, 0, 16, 24});
    EXPECT_EQ(te->lineHeight, 4);
    EXPECT_EQ(te->fontAscent, 3);
    EXPECT_EQ(te->lineStarts, (std::vector<Int>{0, 0}));
    EXPECT_EQ(te->teLength(), 0);
    ASSERT_TRUE(te->hText);
    EXPECT_EQ(te->hText->resType, 0u);
    EXPECT_EQ(te->pointOf(0), (TEPoint{5, 2}));
    EXPECT_EQ(te->offsetAt(Point{50, 50}), 0);
}

TEST_F(TextEditTest, PointsAndOffsetsByTable)
{
    // Lines "ab " and "cd\r" and "e", destRect at left 10, top 20, 9 pixels wide.
    TEHandle te = record("ab cd\re", Rect{20, 10, 40, 19}, Rect{0, 0, 16, 24});
    ASSERT_EQ(te->lineStarts, (std::vector<Int>{0, 3, 6, 7}));
    struct PointCase {
        Int offset;
        TEPoint point;
    };
    const PointCase points[] = {
        {0, {10, 20}}, {2, {16, 20}},
        {3, {10, 24}},  // after a soft break the insertion point opens the next line
        {5, {16, 24}}, {6, {10, 28}}, {7, {13, 28}},
        {99, {13, 28}}, // measured at most to the end of the text
    };
    for (const PointCase& c : points) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(te->pointOf(c.offset), c.point);
    }
    struct OffsetCase {
        Point pt;
        Int offset;
    };
    const OffsetCase offsets[] = {
        {{21, 10}, 0}, {{21, 10}, 0}, {{21, 11}, 1}, // a byte's middle (halved 3 = 1) decides
        {{21, 12}, 1}, {{21, 14}, 2},
        {{21, 40}, 3},           // right of a line broken after a space: the next line's start
        {{25, 40}, 5},           // right of a line ending in CR: before the CR
        {{0, 13}, 1},            // above the text: line 0
        {{90, 40}, 7},           // below it: the last line
        {{28, 0}, 6},
    };
    for (const OffsetCase& c : offsets) {
        SCOPED_TRACE(testing::Message() << "v " << c.pt.v << " h " << c.pt.h);
        EXPECT_EQ(te->offsetAt(c.pt), c.offset);
    }
}

TEST_F(TextEditTest, FinalReturnKeepsTheInsertionPointOnTheLastLine)
{
    TEHandle te = record("ab\r");
    EXPECT_EQ(te->lineStarts, (std::vector<Int>{0, 3}));
    EXPECT_EQ(te->pointOf(3), (TEPoint{9, 0})); // the CR's own width is measured
}

TEST_F(TextEditTest, JustificationUsesTheVisiblePartOfEachLine)
{
    struct Case {
        Int just;
        Int left0;
        Int left1;
    };
    // Lines "ab\r" (visible width 6) and "c" (3) in a destRect from 1 to 12.
    const Case cases[] = {{teJustRight, 6, 9}, {teJustCenter, 3, 5}, {teJustLeft, 1, 1}, {7, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.just);
        TEHandle te = record("ab\rc", Rect{0, 1, 16, 12}, Rect{0, 0, 16, 24});
        TESetJust(c.just, te);
        EXPECT_EQ(te->lineLeft(0), c.left0);
        EXPECT_EQ(te->lineLeft(1), c.left1);
        EXPECT_EQ(te->lineLeft(2), te->just == teJustRight ? 12 : te->just == teJustCenter ? 6 : 1);
    }
}

TEST_F(TextEditTest, UpdateDrawsTheLinesAndAnActiveCaret)
{
    TEHandle te = record("ab c", Rect{0, 1, 16, 10}, Rect{0, 0, 16, 12});
    TESetSelect(1, 1, te);
    te->active = true;
    TEUpdate(Rect{}, te);
    EXPECT_TRUE(te->caretShown);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 8, 12}), (std::vector<std::string>{
                                                       ".#####......", // the caret fills the gap left of offset 1
                                                       ".#####......",
                                                       ".#####......",
                                                       ".#####......",
                                                       ".##.........",
                                                       ".##.........",
                                                       ".##.........",
                                                       ".##.........",
                                                   }));
    te->showCaret(true); // already shown: nothing drawn
    EXPECT_EQ(pixelRows(*port, Rect{3, 0, 4, 12}), (std::vector<std::string>{".#####......"}));
    te->showCaret(false);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 4, 12}), (std::vector<std::string>{
                                                       ".##.##......",
                                                       ".##.##......",
                                                       ".##.##......",
                                                       ".##.##......",
                                                   }));
}

TEST_F(TextEditTest, SelectionOverThreeLinesInvertsToTheViewEdge)
{
    // Lines "ab " "cd " "ef" in a 9-pixel destRect, viewed 12 wide; nothing drawn but the selection.
    TEHandle te = record("ab cd ef", Rect{0, 0, 16, 9}, Rect{0, 0, 12, 12});
    ASSERT_EQ(te->lineStarts, (std::vector<Int>{0, 3, 6, 8}));
    te->selStart = 1;
    te->selEnd = 7;
    te->hilite();
    const std::vector<std::string> shown = {
        "...#########", "...#########", "...#########", "...#########",
        "############", "############", "############", "############",
        "###.........", "###.........", "###.........", "###.........",
        "............",
    };
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 13, 12}), shown);
    te->hilite();
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 13, 12}), std::vector<std::string>(13, "............"));

    // A selection ending exactly at a line start reaches that line but inverts nothing on it.
    te->selStart = 0;
    te->selEnd = 3;
    te->hilite();
    EXPECT_EQ(pixelRows(*port, Rect{3, 0, 5, 12}), (std::vector<std::string>{"############", "............"}));
}

TEST_F(TextEditTest, DrawingIsClippedToTheViewAndRestoresThePort)
{
    TEHandle te = record("abcdefgh", Rect{0, 0, 16, 24}, Rect{1, 1, 3, 7});
    port->txFont = 5;
    port->txSize = 9;
    port->txMode = srcXor;
    RgnHandle clip = port->clipRgn;
    te->txFont = 0;
    te->txSize = 12;
    te->draw();
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 4, 9}), (std::vector<std::string>{
                                                      ".........",
                                                      ".#.##.#..",
                                                      ".#.##.#..",
                                                      ".........",
                                                  }));
    EXPECT_EQ(port->txFont, 5);
    EXPECT_EQ(port->txSize, 9);
    EXPECT_EQ(port->txMode, srcXor);
    EXPECT_EQ(port->clipRgn, clip);
}

TEST_F(TextEditTest, AutoViewBringsTheEndOfTheSelectionIntoView)
{
    // Six lines of 4 pixels in a view 8 tall: line 5's bottom goes to the view's bottom.
    TEHandle te = record("a\rb\rc\rd\re\rf", Rect{0, 0, 40, 24}, Rect{0, 0, 8, 24});
    te->selStart = te->selEnd = 11;
    TESelView(te);
    EXPECT_EQ(te->destRect, (Rect{0, 0, 40, 24})); // without autoView nothing moves
    TEAutoView(true, te);
    TESelView(te);
    EXPECT_EQ(te->destRect, (Rect{-16, 0, 24, 24}));
    te->selStart = te->selEnd = 0;
    TESelView(te);
    EXPECT_EQ(te->destRect, (Rect{0, 0, 40, 24}));

    // Horizontally: a caret right of the view moves it left so the caret sits at the last column.
    TEHandle wide = record("abcdefghij", Rect{0, 0, 16, 100}, Rect{0, 0, 16, 12});
    TEAutoView(true, wide);
    TESetSelect(10, 10, wide);
    EXPECT_EQ(wide->destRect.left, 11 - 30);
}

TEST_F(TextEditTest, KeysEditAndMoveByTable)
{
    struct Case {
        const char* text;
        Int selStart, selEnd;
        Int key;
        const char* result;
        Int newStart, newEnd;
    };
    const Case cases[] = {
        {"hello", 5, 5, 8, "hell", 4, 4},
        {"hello", 1, 4, 8, "ho", 1, 1},
        {"hello", 2, 6 /* clamped on entry */, 'X', "heX", 3, 3},
        {"abcdefgh", 2, 6, 28, "abcdefgh", 2, 2},
        {"abcdefgh", 2, 6, 29, "abcdefgh", 6, 6},
        {"abc", 3, 3, 29, "abc", 3, 3},
        {"abc", 0, 0, 28, "abc", 0, 0},
        {"ab", 1, 1, 13, "a\rb", 2, 2},
        {"ab", 1, 1, 9, "a\tb", 2, 2},
        {"ab", 1, 1, 27, "a\x1b" "b", 2, 2},
        {"ab", 1, 1, 0x1234 + 'z' - 0x34, "azb", 2, 2}, // only the low byte counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " key " << c.key);
        TEHandle te = record(c.text);
        TESetSelect(c.selStart, c.selEnd, te);
        TEKey(c.key, te);
        EXPECT_EQ(asString(te->hText), c.result);
        EXPECT_EQ(te->selStart, c.newStart);
        EXPECT_EQ(te->selEnd, c.newEnd);
    }
}

TEST_F(TextEditTest, BackspaceAtTheStartChangesAndDrawsNothing)
{
    TEHandle te = record("ab");
    TESetSelect(0, 0, te);
    setPixel(*port, 20, 10, true);
    TEKey(8, te);
    EXPECT_EQ(asString(te->hText), "ab");
    EXPECT_EQ(pixelRows(*port, Rect{10, 20, 11, 21}), (std::vector<std::string>{"#"}));
    TESetSelect(1, 1, te);
    TEKey(8, te);
    EXPECT_EQ(asString(te->hText), "b");
    EXPECT_EQ(pixelRows(*port, Rect{10, 20, 11, 21}), (std::vector<std::string>{"."})); // the edit erased the view
}

TEST_F(TextEditTest, UpAndDownArrowsMoveByLinesAndStopAtTheEnds)
{
    // Lines "abc\r" "de\r" "fgh".
    TEHandle te = record("abc\rde\rfgh");
    struct Case {
        Int from;
        Int key;
        Int to;
    };
    const Case cases[] = {{2, 31, 6}, {6, 31, 9}, {9, 30, 6}, {5, 30, 1}, {1, 30, 1}, {9, 31, 9}, {3, 31, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        TESetSelect(c.from, c.from, te);
        TEKey(c.key, te);
        EXPECT_EQ(te->selStart, c.to);
        EXPECT_EQ(te->selEnd, c.to);
    }
}

TEST_F(TextEditTest, ActivationShowsAndRemovesTheSelection)
{
    TEHandle te = record("abcd");
    TESetSelect(1, 3, te);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 13}), (std::vector<std::string>{"............."}));
    TEActivate(te);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 13}), (std::vector<std::string>{"...######...."}));
    TEActivate(te); // already active: nothing drawn
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 13}), (std::vector<std::string>{"...######...."}));
    TESetSelect(2, 2, te);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 13}), (std::vector<std::string>{".....#......."}));
    TEDeactivate(te);
    EXPECT_FALSE(te->active);
    EXPECT_FALSE(te->caretShown);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 13}), (std::vector<std::string>{"............."}));
}

TEST_F(TextEditTest, IdleBlinksTheCaretEveryThirtyTwoTicks)
{
    TEHandle te = record("ab");
    TEActivate(te);
    ASSERT_TRUE(te->caretShown);
    advanceTicks(31);
    TEIdle(te);
    EXPECT_TRUE(te->caretShown);
    advanceTicks(1);
    TEIdle(te);
    EXPECT_FALSE(te->caretShown);
    EXPECT_EQ(pixelRows(*port, Rect{0, 5, 4, 6}), std::vector<std::string>(4, "."));
    advanceTicks(32);
    TEIdle(te);
    EXPECT_TRUE(te->caretShown);
    EXPECT_EQ(pixelRows(*port, Rect{0, 5, 4, 6}), std::vector<std::string>(4, "#"));

    TESetSelect(0, 1, te); // a range never blinks
    advanceTicks(100);
    TEIdle(te);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 3}), (std::vector<std::string>{"###"}));

    // A scripted run's caret stays shown, whatever the moment of its screenshots.
    TESetSelect(1, 1, te);
    setenv("BV_SCRIPT", "steady.script", 1);
    for (int i = 0; i < 3; ++i) {
        advanceTicks(32);
        TEIdle(te);
        EXPECT_TRUE(te->caretShown);
    }
    unsetenv("BV_SCRIPT");
}

TEST_F(TextEditTest, DoubleClickSelectsTheWordByTable)
{
    struct Case {
        const char* text;
        Int offset;
        Int selStart, selEnd;
    };
    const Case cases[] = {
        {"ab cd", 2, 0, 2}, {"ab cd", 3, 3, 5}, {"ab,cd", 2, 0, 2}, {"ab.cd", 4, 3, 5},
        {"ab cd", 5, 3, 5}, // at the end of the text: from the word start to the end
        {"ab\rcd", 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.offset);
        TEHandle te = record(c.text, 100);
        const Point pt{1, c.offset * 3};
        ASSERT_EQ(te->offsetAt(pt), c.offset);
        TEClick(pt, false, te); // its tracking poll waits one tick
        advanceTicks(28);
        TEClick(pt, false, te);
        EXPECT_EQ(te->selStart, c.selStart);
        EXPECT_EQ(te->selEnd, c.selEnd);
    }
}

TEST_F(TextEditTest, ClicksTooSlowOrElsewhereAreSingle)
{
    TEHandle te = record("ab cd", 100);
    TEClick(Point{1, 0}, false, te); // a record's first click is never a double, even at the clock's start
    EXPECT_EQ(te->selEnd, 0);
    advanceTicks(29); // plus the tick of the first click's poll
    TEClick(Point{1, 0}, false, te);
    EXPECT_EQ(te->selEnd, 0);
    advanceTicks(2);
    TEClick(Point{1, 3}, false, te);
    EXPECT_EQ(te->selStart, 1);
    EXPECT_EQ(te->selEnd, 1);
}

TEST_F(TextEditTest, ShiftClickExtendsFromTheOldStart)
{
    TEHandle te = record("abcdef", 100);
    TESetSelect(4, 4, te);
    TEClick(Point{1, 3}, true, te);
    EXPECT_EQ(te->selStart, 1);
    EXPECT_EQ(te->selEnd, 4);
}

TEST_F(TextEditTest, DragTracksUntilTheMouseUpAndRemovesIt)
{
    TEHandle te = record("abcdef", 100);
    holdMouse(Point{1, 3}, true);
    int pass = 0;
    duringWait = [&](Input& in) {
        ++pass;
        if (pass == 1) in.mouse = Point{1, 12};
        if (pass == 2) in.mouse = Point{1, 15};
        if (pass == 3) {
            in.button = false;
            in.enqueue(EventRecord{mouseUp, 0, 0, in.mouse, 0});
        }
    };
    TEClick(Point{1, 3}, false, te);
    EXPECT_EQ(te->selStart, 1);
    EXPECT_EQ(te->selEnd, 5);
    EXPECT_FALSE(Input::shared().take(everyEvent, false)); // the mouse-up of the press is gone
}

TEST_F(TextEditTest, KeysQueuedDuringAPressStayAndEveryPassWaits)
{
    TEHandle te = record("abcdef", 100);
    holdMouse(Point{1, 3}, true);
    Input::shared().post(EventRecord{keyDown, 'k', 0, Point{}, 0});
    duringWait = [&](Input& in) { in.button = waitCount < 4; };
    TEClick(Point{1, 3}, false, te);
    EXPECT_EQ(waitCount, 4);
    std::optional<EventRecord> key = Input::shared().take(everyEvent, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->what, keyDown);
}

TEST_F(TextEditTest, DoubleClickStillHeldSelectsFromTheWordStartToTheMouse)
{
    TEHandle te = record("ab cdef", 100);
    TEClick(Point{1, 12}, false, te);
    advanceTicks(5);
    holdMouse(Point{1, 18}, true);
    duringWait = [&](Input& in) { in.button = waitCount < 3; };
    TEClick(Point{1, 12}, false, te);
    EXPECT_EQ(te->selStart, 3);
    EXPECT_EQ(te->selEnd, 6);
}

TEST_F(TextEditTest, CutCopyPasteThroughTheScrap)
{
    TEHandle a = record("hello world");
    TESetSelect(0, 5, a);
    TECut(a);
    EXPECT_EQ(asString(a->hText), " world");
    EXPECT_EQ(TEScrpLength(), 5);
    TEHandle b = record("ab");
    TESetSelect(1, 1, b);
    TEPaste(b);
    EXPECT_EQ(asString(b->hText), "ahellob");
    EXPECT_EQ(b->selStart, 6);
    EXPECT_EQ(asString(TEScrapHandle()), "hello");

}

TEST_F(TextEditTest, CopyAndCutOfNothingKeepTheClipboard)
{
    std::optional<std::string> board = "from elsewhere";
    int writes = 0;
    HostPasteboard::setHost([&](const std::string& t) { ++writes; board = t; }, [&] { return board; });
    TEHandle te = record("Ezra");
    TESetSelect(0, 4, te);
    TECopy(te);
    EXPECT_EQ(board, "Ezra");
    for (auto edit : {TECopy, TECut}) {
        TESetSelect(2, 2, te);
        edit(te);
        EXPECT_EQ(board, "Ezra");
        EXPECT_EQ(asString(TEScrapHandle()), "Ezra");
        EXPECT_EQ(asString(te->hText), "Ezra");
    }
    EXPECT_EQ(writes, 1);
    // The next paste brings back what was copied rather than deleting the selection.
    TESetSelect(0, 4, te);
    TEPaste(te);
    EXPECT_EQ(asString(te->hText), "Ezra");
}

TEST_F(TextEditTest, PasteboardTextConvertsByTable)
{
    std::optional<std::string> board;
    std::vector<std::string> writes;
    HostPasteboard::setHost([&](const std::string& t) { writes.push_back(t); board = t; }, [&] { return board; });
    struct Case {
        std::optional<std::string> board;
        Bytes scrap;
    };
    const Case cases[] = {
        {"a\nb", hex("61 0d 62")},
        {"a\r\nb\rc", hex("61 0d 62 0d 63")},           // CR LF is one line end
        {"caf\xc3\xa9", hex("63 61 66 8e")},             // é has a Mac Roman form
        {"\xc3\xa9\xe2\x82\xac\xe4\xb8\xad!", hex("3f 3f 3f 21")}, // 中 has no Mac Roman form: every non-ASCII one is '?'
        {"\xc3\xa9\xe4\xb8\xad", hex("3f 3f")},
        {"a\xff" "b", hex("61 3f 62")},                  // malformed host text
        {std::nullopt, hex("61 3f 62")},                   // no text: the scrap is kept
        {"", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board.value_or("<none>"));
        board = c.board;
        TEScrap::fromPasteboard();
        EXPECT_EQ(TEScrap::bytes(), c.scrap);
    }
    TEHandle te = record("x\ry\xa5");
    TESetSelect(0, 4, te);
    TECopy(te);
    EXPECT_EQ(writes.back(), "x\ry\xe2\x80\xa2"); // CR stays CR; 0xA5 is the bullet
}

TEST_F(TextEditTest, GameThreadWritesArePostedAndReadsWaitForTheMainQueue)
{
    std::atomic<bool> done{false};
    Bytes pasted;
    std::thread game([&] {
        TEScrap::bytes() = text("from game");
        TEScrap::toPasteboard();
        TEScrap::bytes().clear();
        TEScrap::fromPasteboard();
        pasted = TEScrap::bytes();
        done = true;
    });
    while (!done) MainQueue::runFor(1'000'000);
    game.join();
    EXPECT_EQ(pasted, text("from game"));
}

TEST_F(TextEditTest, SetTextReplacesTheHandleAndLeavesTheOldOneAlone)
{
    TEHandle te = record("abc");
    Handle item = makeHandle(text("item text"));
    te->hText = item;
    TESetText(text("new!"), 3, te);
    EXPECT_EQ(asString(item), "item text");
    EXPECT_EQ(asString(TEGetText(te)), "new");
    EXPECT_EQ(te->selStart, 3);
    TESetText(text("xy"), 99, te);
    EXPECT_EQ(asString(te->hText), "xy");
    TESetText(text("xy"), -1, te);
    EXPECT_EQ(asString(te->hText), "");
    TEInsert(text("pqr"), 2, te);
    EXPECT_EQ(asString(te->hText), "pq");
    EXPECT_EQ(te->selStart, 2);
}

TEST_F(TextEditTest, LengthOverrideAndTruncation)
{
    TEHandle te = record("abcdef");
    te->lenOverride = 3;
    EXPECT_EQ(te->teLength(), 3);
    te->lenOverride = 50; // longer than the text: layout still reads only what exists
    te->calc();
    EXPECT_EQ(te->lineStarts.back(), 6);
    te->setTeLength(2);
    EXPECT_FALSE(te->lenOverride);
    EXPECT_EQ(asString(te->hText), "ab");
    te->setTeLength(4);
    EXPECT_EQ(te->hText->bytes, hex("61 62 00 00"));
}

TEST_F(TextEditTest, SelectionIsClampedAndOrdered)
{
    TEHandle te = record("abcd");
    TESetSelect(9, -3, te);
    EXPECT_EQ(te->selStart, 0);
    EXPECT_EQ(te->selEnd, 4);
}

TEST_F(TextEditTest, CallsWithoutARecordOrTextDoNothing)
{
    TEHandle none;
    TESetText(text("a"), 1, none);
    TEKey('a', none);
    TEClick(Point{}, false, none);
    TEPaste(none);
    TEScroll(1, 1, none);
    EXPECT_EQ(TEGetText(none), nullptr);

    TEHandle te = record("ab");
    te->hText = nullptr;
    TEKey('x', te);
    TECopy(te);
    TEClick(Point{1, 1}, false, te);
    TEClick(Point{1, 1}, false, te);
    EXPECT_EQ(te->teLength(), 0);
    EXPECT_EQ(te->lineStarts, (std::vector<Int>{0, 0}));

    // A text changed behind the record's back draws what is left until the lines are recomputed.
    TEHandle stale = record("abcdef");
    stale->hText->bytes.resize(2);
    stale->active = true;
    TEUpdate(Rect{}, stale);
    stale->hText = nullptr;
    stale->draw();
    stale->hilite();
    EXPECT_EQ(stale->offsetAt(Point{1, 30}), 0);
}

TEST_F(TextEditTest, TextBoxWrapsErasesAndClips)
{
    SetPort(port);
    setPixel(*port, 9, 2, true);
    setPixel(*port, 0, 12, true);
    TextBox(text("ab cd ef"), 5, Rect{0, 1, 6, 10}, teJustRight);
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 7, 12}), (std::vector<std::string>{
                                                       ".##.##......", // "ab " flush right: its space counts
                                                       ".##.##......",
                                                       ".##.##......",
                                                       ".##.##......",
                                                       "....##.##...", // "cd" flush right, cut at rect's bottom
                                                       "....##.##...",
                                                       "............",
                                                   }));
    EXPECT_EQ(pixelRows(*port, Rect{12, 0, 13, 1}), (std::vector<std::string>{"#"})); // outside rect: kept
}

TEST_F(TextEditTest, ScrollMovesTheTextAndRedraws)
{
    TEHandle te = record("ab\rcd");
    TEScroll(2, -4, te);
    EXPECT_EQ(te->destRect, (Rect{-4, 2, 12, 26}));
    EXPECT_EQ(pixelRows(*port, Rect{0, 0, 1, 9}), (std::vector<std::string>{"..##.##.."}));
}

} // namespace
