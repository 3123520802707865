/*
 * Exercises window records, the window manager and its links to resources, fonts and events, by
 * calling the toolbox functions and then reading back screen pixels, regions and queued notices.
 * The screen, the window list, the open resources and the fonts are shared state, so the fixture
 * resets them before each test. Tests of a bare record make it and call drawFrame directly; the
 * others go through NewWindow, which also lays out the screen. Where setup leaves updates or
 * notices pending, a test drains them first, so that what it checks comes from the call under
 * test. Rectangles are written top, left, bottom, right and points v before h, while the pixel
 * helpers take h first.
 */
#include "Windows.h"

#include "Events.h"
#include "Fonts.h"
#include "Memory.h"
#include "Misc.h"
#include "Resources.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// True means black. Coordinates are global screen ones, so a test on a window's local area must
// add the content's top left corner first.
bool pixel(Int h, Int v)
{
    return Screen::shared().bits().get(h, v);
}

// Pixels h0 .. h1 - 1 of screen row v, '#' black and '.' white.
std::string row(Int v, Int h0, Int h1)
{
    // The end column is excluded, so the string has h1 - h0 characters: row(5, 0, 12) covers
    // columns 0 to 11.
    std::string s;
    for (Int h = h0; h < h1; ++h) s += pixel(h, v) ? '#' : '.';
    return s;
}

void clearScreen(bool black = false)
{
    // Writes the bitmap's bytes directly instead of drawing, so no port, clip or visible region
    // can hold it back. One byte holds eight pixels, which makes 0xFF eight black ones.
    Handle block = Screen::shared().bits().baseAddr;
    std::fill(block->bytes.begin(), block->bytes.end(), black ? 0xFF : 0x00);
}

// The first screen pixel inside `area` whose colour differs from expect(h, v), as text; empty when all match.
std::string firstMismatch(const Rect& area, const std::function<bool(Int, Int)>& expect)
{
    // Scans row by row, so the reported pixel is the topmost mismatch and the leftmost in its row.
    // An empty area has nothing to compare and counts as a match.
    for (Int v = area.top; v < area.bottom; ++v) {
        for (Int h = area.left; h < area.right; ++h) {
            if (pixel(h, v) != expect(h, v)) {
                return "pixel (h " + std::to_string(h) + ", v " + std::to_string(v) + ") is " +
                       (pixel(h, v) ? "black" : "white");
            }
        }
    }
    return {};
}

// How far outside the content a pixel lies: 1 for the ring just around it, 0 inside.
Int ringDistance(const Rect& c, Int h, Int v)
{
    // Takes the largest overshoot on any side, so corners belong to the same square ring as edges.
    // Bottom and right are exclusive, hence the - 1. For content {100, 100, 200, 300}, the pixel h
    // 92, v 92 gives max(8, -107, 8, -207, 0) = 8, the dialog frame's outermost ring.
    return std::max({c.top - v, v - (c.bottom - 1), c.left - h, h - (c.right - 1), Int{0}});
}

bool gray(Int h, Int v)
{
    // Looks the pattern up by global screen position, because the desktop pattern is aligned to
    // the screen and not to the area being repainted.
    return qd.gray.bit(h, v);
}

const Rect kScreen = Screen::bounds();

class Windows : public ::testing::Test {
protected:
    // The managers and the screen outlive a single test, so windows, notices, resources, fonts or
    // pixels left by one test would otherwise change the results of the next.
    void SetUp() override
    {
        Events::reset();
        WindowManager::shared().resetForTesting();
        ResourceManager::shared().resetForTesting();
        FontManager::shared().resetForTesting();
        clearScreen();
    }

    // A null `behind` puts the window in front of all others. The default title is a single zero
    // length byte, the empty Pascal string, not an empty byte vector.
    static WindowPtr newWindow(const Rect& bounds, Int procID, bool visible = true, const WindowPtr& behind = nullptr,
                               const Bytes& title = Bytes{0})
    {
        return NewWindow(nullptr, bounds, title, visible, procID, behind, false, 0);
    }

    // Copies the queue in order, oldest first, then empties it, so a second call reports just what
    // was queued in between. True in a pair is an activation, false a deactivation.
    static std::vector<std::pair<WindowPtr, bool>> takeNotices()
    {
        auto& q = WindowManager::shared().pendingActivates;
        std::vector<std::pair<WindowPtr, bool>> out(q.begin(), q.end());
        q.clear();
        return out;
    }

    // The region is in the port's local coordinates, where the content's top left is 0, 0 until
    // SetOrigin is used. Expected global areas have to be shifted before comparing.
    static Region localVis(const WindowPtr& w) { return w->port->visRgn->region; }

    // Answers every pending update as an application would, drawing nothing.
    static void updateAll()
    {
        // BeginUpdate takes the update region away and EndUpdate puts the visible region back, so
        // afterwards no listed window waits for a redraw.
        for (const WindowPtr& w : WindowManager::shared().windows) {
            BeginUpdate(w);
            EndUpdate(w);
        }
    }
};

using Notices = std::vector<std::pair<WindowPtr, bool>>;

// ---------------------------------------------------------------------------------------------------
// Records, geometry and frames

TEST_F(Windows, StructRectGrowsTheContentByTheFrameOfEachKind)
{
    struct Case {
        Int procID;
        Rect content;
        Rect expected;
    };
    // A document frame adds 19 rows on top and 1 pixel on the other sides, so {40, 100, 140, 300}
    // becomes {21, 99, 141, 301}; 16 and 7 get the same frame. The last two cases stay inverted
    // after growing: 100 to 80 grown by 8 is 92 to 88, and 100 to 97 grown by 1 is 99 to 98, so
    // both must give the empty rectangle.
    const Case cases[] = {
        {documentProc, {20, 0, 342, 512}, {1, -1, 343, 513}},
        {noGrowDocProc, {40, 100, 140, 300}, {21, 99, 141, 301}},
        {16, {40, 100, 140, 300}, {21, 99, 141, 301}},
        {7, {40, 100, 140, 300}, {21, 99, 141, 301}},
        {dBoxProc, {100, 100, 200, 300}, {92, 92, 208, 308}},
        {plainDBoxProc, {100, 100, 200, 300}, {99, 99, 201, 301}},
        {altDBoxProc, {100, 100, 200, 300}, {99, 99, 203, 303}},
        {dBoxProc + 16, {100, 100, 200, 300}, {92, 92, 208, 308}},
        // Turned inside out by the frame: kinds 1 and 2 answer the empty rectangle.
        {dBoxProc, {100, 100, 80, 300}, {0, 0, 0, 0}},
        {plainDBoxProc, {100, 100, 97, 300}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("procID " + std::to_string(c.procID) + " content " + c.content.description());
        // make builds a record without adding it to the window list, so the geometry can be
        // checked with no layout or drawing.
        WindowPtr w = WindowRecord::make(c.content, c.procID);
        EXPECT_EQ(w->structRect(), c.expected);
    }
}

TEST_F(Windows, NewRecordIsHiddenWithItsPortOnTheScreenAtTheContent)
{
    WindowPtr w = WindowRecord::make(Rect{40, 100, 140, 300}, documentProc);
    EXPECT_FALSE(w->visible());
    EXPECT_FALSE(w->hilited());
    EXPECT_EQ(w->title(), Bytes{0});
    EXPECT_EQ(w->refCon(), 0);
    EXPECT_EQ(w->windowKind(), userKind);
    EXPECT_FALSE(w->goAwayFlag());
    EXPECT_TRUE(w->updateRgn().isEmpty());
    EXPECT_FALSE(w->savedVis.has_value());
    EXPECT_TRUE(WindowManager::shared().windows.empty());

    const GrafPort& p = *w->port;
    EXPECT_TRUE(p.portBits.sameStorage(Screen::shared().bits()));
    // The bitmap bounds are the screen's bounds shifted by minus the content's corner: 342 - 40 =
    // 302 and 512 - 100 = 412. This shift is what makes local 0, 0 land on global 40, 100 below.
    EXPECT_EQ(p.portBits.bounds, (Rect{-40, -100, 302, 412}));
    EXPECT_EQ(p.portRect, (Rect{0, 0, 100, 200}));
    EXPECT_EQ(w->portRect(), p.portRect);
    EXPECT_TRUE(p.visRgn->region.isEmpty());
    EXPECT_EQ(p.txFont, 0);
    // The port refers back to its window through a weak pointer, so it has to be locked to
    // compare, and the port does not keep the window alive.
    EXPECT_EQ(p.window.lock(), w);

    Point origin{0, 0};
    SetPort(w);
    EXPECT_EQ(thePort, w->port);
    LocalToGlobal(origin);
    EXPECT_EQ(origin, (Point{40, 100}));
    // Passing no window must leave the current port as it was, not clear it.
    SetPort(WindowPtr());
    EXPECT_EQ(thePort, w->port);
}

TEST_F(Windows, DialogBoxFrameHasAnOuterLineAndAThreePixelBand)
{
    // Starts from black so that the frame's white rings show up only if they were really painted,
    // and so that the content stays black if it was left alone.
    clearScreen(true);
    const Rect c{100, 100, 200, 300};
    WindowPtr w = WindowRecord::make(c, dBoxProc);
    w->drawFrame(Region(kScreen));

    EXPECT_EQ(row(92, 92, 308), std::string(216, '#'));
    EXPECT_EQ(row(93, 92, 308), "#" + std::string(214, '.') + "#");
    EXPECT_EQ(row(95, 92, 308), "#." + std::string(212, '#') + ".#");
    // Row 98 is two rows above the content. From the left its pixels are at distances 8 (line), 7
    // (gap), 6 to 4 (band), and from there on at 3 or 2, which are white.
    EXPECT_EQ(row(98, 92, 308), "#.###" + std::string(206, '.') + "###.#");
    // Every frame pixel by its distance from the content; the content itself is never painted over.
    EXPECT_EQ(firstMismatch(w->structRect(), [&](Int h, Int v) {
        Int d = ringDistance(c, h, v);
        // Distance 0 is the untouched black content, 8 the outer line and 4 to 6 the band.
        // Distances 7 and 1 to 3 must have been painted white.
        return d == 0 || d == 8 || (d >= 4 && d <= 6);
    }), "");
}

TEST_F(Windows, PlainAndShadowedBoxesDrawOnlyTheirLines)
{
    struct Case {
        Int procID;
        std::function<bool(const Rect&, Int, Int)> black;
    };
    const Case cases[] = {
        {plainDBoxProc, [](const Rect& c, Int h, Int v) { return ringDistance(c, h, v) == 1; }},
        {altDBoxProc,
         [](const Rect& c, Int h, Int v) {
             if (ringDistance(c, h, v) == 1) return true;
             // The shadow is two pixels thick and starts one pixel in from the top and left. For
             // content {100, 100, 150, 200} the line's last row is 150 and the bottom shadow fills
             // rows 151 and 152, columns 101 to 202, which agrees with the structure growing by 3
             // at the bottom and right.
             bool bottomShadow = v >= c.bottom + 1 && v < c.bottom + 3 && h >= c.left + 1 && h < c.right + 3;
             bool rightShadow = h >= c.right + 1 && h < c.right + 3 && v >= c.top + 1 && v < c.bottom + 3;
             return bottomShadow || rightShadow;
         }},
    };
    const Rect c{100, 100, 150, 200};
    for (const Case& k : cases) {
        SCOPED_TRACE("procID " + std::to_string(k.procID));
        clearScreen();
        WindowPtr w = WindowRecord::make(c, k.procID);
        w->drawFrame(Region(kScreen));
        // The compared area is larger than the structure, so stray drawing outside the frame also
        // fails the test.
        EXPECT_EQ(firstMismatch(Rect{90, 90, 160, 210}, [&](Int h, Int v) { return k.black(c, h, v); }), "");
    }
    // The plain box erases nothing: what lies around its line stays.
    clearScreen(true);
    WindowRecord::make(c, plainDBoxProc)->drawFrame(Region(kScreen));
    EXPECT_EQ(firstMismatch(Rect{90, 90, 160, 210}, [](Int, Int) { return true; }), "");
}

TEST_F(Windows, DocumentFrameShowsStripesOnlyWhenHighlighted)
{
    const Rect c{40, 100, 140, 300};
    for (bool hilited : {true, false}) {
        SCOPED_TRACE(hilited ? "highlighted" : "not highlighted");
        clearScreen(true);
        WindowPtr w = WindowRecord::make(c, documentProc);
        w->setHilited(hilited);
        w->drawFrame(Region(kScreen));
        EXPECT_EQ(firstMismatch(Rect{21, 99, 141, 301}, [&](Int h, Int v) {
            if (c.contains(h, v)) return true;   // untouched content
            // These are the outline's left and right columns, its top row, the line between title
            // bar and content, and its bottom row.
            if (h == 99 || h == 300 || v == 21 || v == 39 || v == 140) return true;
            // Seven stripes lie on the even rows 24 to 36. They stop one white column short of the
            // side lines at 99 and 300. The title is empty here, so no gap interrupts them.
            bool stripe = hilited && v >= 24 && v <= 36 && v % 2 == 0 && h >= 101 && h <= 298;
            return stripe;
        }), "");
    }
}

TEST_F(Windows, DocumentFrameOfAFullScreenWindowIsClippedToTheScreen)
{
    // The structure is {1, -1, 343, 513}, so the side and bottom lines fall off the screen. What
    // remains is the top line at row 1 and the title bar's lower line at row 19, while row 0 stays
    // outside the frame.
    WindowPtr w = WindowRecord::make(Rect{20, 0, 342, 512}, documentProc);
    w->drawFrame(Region(kScreen));
    EXPECT_EQ(row(1, 0, 512), std::string(512, '#'));
    EXPECT_EQ(row(19, 0, 512), std::string(512, '#'));
    EXPECT_EQ(row(10, 0, 512), std::string(512, '.'));
    EXPECT_EQ(row(0, 0, 512), std::string(512, '.'));
}

TEST_F(Windows, FrameStaysInsideItsClip)
{
    const Rect c{100, 100, 200, 300};
    WindowPtr w = WindowRecord::make(c, dBoxProc);
    // The clip removes columns 0 to 199, leaving the right half of the frame to be drawn.
    w->drawFrame(Region(kScreen).subtracting(Region(Rect{0, 0, 342, 200})));
    EXPECT_EQ(firstMismatch(Rect{90, 90, 210, 200}, [](Int, Int) { return false; }), "");
    // Column 200 of the outer line is the first one inside the clip. Without this check the test
    // would also pass if nothing were drawn at all.
    EXPECT_TRUE(pixel(200, 92));
}

// A system font whose letters A to D are solid 8 by 4 blocks, 10 pixels apart on the baseline.
void installBlockFont()
{
    // Blocks without fine detail let the expected title rows be written out by hand. The letters
    // are 4 rows high with an ascent of 4, so they end just above the baseline.
    StrikeSpec spec;
    spec.ascent = 4;
    for (char c : std::string("ABCD")) spec.glyphs.push_back(StrikeGlyph::fromRows(c, 10, 0, {"########", "########", "########", "########"}));
    spec.missing = StrikeGlyph::fromRows(0, 10, 0, {"#", "#", "#", "#"});
    // The family points at strike 400 for size 12, so the id in its table and the id of the NFNT
    // resource must stay the same. Without a match the title would not use these glyphs.
    ResFileBuilder b;
    b.add(os("FOND"), systemFont, writeFamily(systemFont, {{12, 0, 400}}));
    b.add(os("NFNT"), 400, writeStrike(spec));
    ResourceManager::shared().openImage(b.build());
}

TEST_F(Windows, DocumentTitleIsCentredOnAClearedGapInTheStripes)
{
    installBlockFont();
    // The content is 200 pixels wide and the title 4 * 10 = 40, so the text starts at 100 + (200 -
    // 40) / 2 = 180.
    WindowPtr w = WindowRecord::make(Rect{40, 100, 140, 300}, documentProc);
    w->setHilited(true);
    w->setTitle(pstr("ABCD"));
    w->drawFrame(Region(kScreen));
    // 40 pixels of title from column 180; the stripes stop at 173 and start again at 226.
    const std::string stripe = std::string(73, '#') + std::string(52, '.') + std::string(73, '#');
    EXPECT_EQ(row(24, 101, 299), stripe);
    EXPECT_EQ(row(36, 101, 299), stripe);
    EXPECT_EQ(row(22, 101, 299), std::string(198, '.'));
    // Rows 31 to 34 hold the letters, with the baseline at 35. The range crosses striped and plain
    // rows, so both kinds are checked beside the text.
    for (Int v = 31; v <= 34; ++v) {
        SCOPED_TRACE(v);
        const std::string side(73, v % 2 == 0 ? '#' : '.');
        // Six white columns, 174 to 179, come before the first letter. The eight after the last
        // block are the 2 unused columns of its 10 pixel advance plus six more of margin, up to
        // 225.
        EXPECT_EQ(row(v, 101, 299), side + "......########..########..########..########........" + side);
    }
    EXPECT_EQ(row(35, 101, 299), std::string(198, '.'));
    // The port drawing it is a fresh one: the window's own text settings are untouched.
    EXPECT_EQ(w->port->txSize, 0);
}

TEST_F(Windows, TitleIsDrawnWithoutHighlightingAndCutToTheWindowsVisibleFrame)
{
    installBlockFont();
    WindowPtr w = newWindow(Rect{40, 100, 140, 300}, documentProc, true, nullptr, pstr("AB"));
    HiliteWindow(w, false);
    // Changing the highlight does not repaint, so a layout is needed before looking at pixels.
    // Even with an empty exposed region it redraws the frames.
    WindowManager::shared().relayout(Region());
    // Two letters are 20 pixels wide, so they start at 100 + (200 - 20) / 2 = 190.
    EXPECT_EQ(row(32, 180, 220), std::string(10, '.') + "########..########" + std::string(12, '.'));
    EXPECT_EQ(row(24, 101, 299), std::string(198, '.'));
    // A box in front hides part of the title bar; the title does not draw over it.
    newWindow(Rect{10, 190, 60, 260}, plainDBoxProc);
    // The box's structure spans columns 189 to 260, which covers both letters. Its 70 inner
    // columns must be white, so any title pixel drawn through the box shows up here.
    EXPECT_EQ(row(32, 189, 261), "#" + std::string(70, '.') + "#");
    EXPECT_EQ(row(32, 180, 189), std::string(9, '.'));
}

TEST_F(Windows, ProcIDWithHighBitsDrawsLikeItsLowBits)
{
    const Rect c{40, 100, 140, 300};
    WindowPtr a = WindowRecord::make(c, documentProc);
    a->setHilited(true);
    a->drawFrame(Region(kScreen));
    // This has to be a copy, because clearing the screen and drawing the second frame overwrite
    // the same storage.
    const Bytes first = Screen::shared().bits().baseAddr->bytes;
    clearScreen();
    WindowPtr b = WindowRecord::make(c, 16);
    b->setHilited(true);
    b->drawFrame(Region(kScreen));
    EXPECT_TRUE(Screen::shared().bits().baseAddr->bytes == first);
}

// A record derived the way the dialog record is: its own fields first, then the window's.
struct NotedWindow : WindowRecord {
    Int initCalls = 0;
    // The base call comes before the kind is set, so dialogKind stands whatever the base
    // initialisation stored there.
    void init(const Rect& bounds, Int procID) override
    {
        ++initCalls;
        WindowRecord::init(bounds, procID);
        setWindowKind(dialogKind);
    }
};

TEST_F(Windows, SubclassInitRunsOnceAndTheWindowsPortNamesTheSubclass)
{
    std::shared_ptr<NotedWindow> w = WindowRecord::make<NotedWindow>(Rect{100, 100, 200, 300}, dBoxProc);
    EXPECT_EQ(w->initCalls, 1);
    EXPECT_EQ(w->windowKind(), dialogKind);
    EXPECT_EQ(w->port->window.lock(), std::static_pointer_cast<WindowRecord>(w));
    // make does not list the window, so it must be added before ShowWindow can bring it up as the
    // front window.
    WindowManager::shared().add(w, nullptr);
    ShowWindow(w);
    EXPECT_EQ(FrontWindow(), w);
    EXPECT_TRUE(pixel(92, 92));
}

TEST_F(Windows, WindowIdentitiesAreNeverReused)
{
    std::vector<Int> seen;
    for (int i = 0; i < 50; ++i) {
        // Each record dies before the next is made, so the allocator may well hand out the same address.
        WindowPtr w = newWindow(Rect{40, 40, 80, 80}, plainDBoxProc);
        // The id is read before closing and kept as a plain number, so the list does not hold the
        // record alive.
        seen.push_back(w->windowID());
        CloseWindow(w);
    }
    std::vector<Int> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Together with the check for duplicates this means the ids strictly rise in order of
    // creation.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0);
}

// ---------------------------------------------------------------------------------------------------
// 'WIND' resources

Bytes windImage(const Rect& bounds, Int procID, bool visible, bool goAway, Int refCon, const Bytes& titleField)
{
    // Fields are written in resource order: 8 bytes of bounds, three words, a 4 byte refCon, then
    // the title, whose length byte is therefore at offset 18. The flags 0x0100 put the 1 in the
    // high byte of their word.
    ByteWriter w;
    w.u16(bounds.top);
    w.u16(bounds.left);
    w.u16(bounds.bottom);
    w.u16(bounds.right);
    w.u16(procID);
    w.u16(visible ? 0x0100 : 0);
    w.u16(goAway ? 0x0100 : 0);
    w.u32(refCon);
    w.raw(titleField);
    return w.bytes;
}

TEST_F(Windows, GetNewWindowReadsTheWindResource)
{
    Bytes title = pstr("Trail");
    ResFileBuilder b;
    b.add(os("WIND"), 128, windImage(Rect{40, 100, 140, 300}, noGrowDocProc, true, true, -5, title));
    b.add(os("WIND"), 129, windImage(Rect{60, 60, 90, 90}, dBoxProc, false, false, 0x12345678, Bytes{0}));
    ResourceManager::shared().openImage(b.build());

    WindowPtr shown = GetNewWindow(128, nullptr, nullptr);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->contentRect(), (Rect{40, 100, 140, 300}));
    EXPECT_EQ(shown->procID(), noGrowDocProc);
    EXPECT_TRUE(shown->visible());
    EXPECT_TRUE(shown->goAwayFlag());
    // The value was written as the unsigned 0xFFFFFFFB, so reading it back as -5 shows that the
    // field is treated as signed.
    EXPECT_EQ(shown->refCon(), -5);
    EXPECT_EQ(shown->title(), title);

    WindowPtr hidden = GetNewCWindow(129, nullptr, shown);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->visible());
    EXPECT_FALSE(hidden->goAwayFlag());
    EXPECT_EQ(hidden->refCon(), 0x12345678);
    // The list runs front to back and includes hidden windows, which hold their place without
    // being drawn.
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{shown, hidden}));
}

TEST_F(Windows, GetNewWindowWithMissingOrShortResourceGivesNothing)
{
    Bytes full = windImage(Rect{40, 100, 140, 300}, 0, true, false, 0, Bytes{0});
    ResFileBuilder b;
    // Eighteen bytes stop just before the title's length byte, one short of the smallest usable
    // resource.
    b.add(os("WIND"), 1, Bytes(full.begin(), full.begin() + 18));
    b.add(os("WIND"), 2, full);
    ResourceManager::shared().openImage(b.build());

    EXPECT_FALSE(GetNewWindow(1, nullptr, nullptr));
    // No resource has id 3, and it is this call that must leave resNotFound behind.
    EXPECT_FALSE(GetNewWindow(3, nullptr, nullptr));
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_TRUE(WindowManager::shared().windows.empty());
    // Exactly 19 bytes reaches the length byte: an empty title.
    WindowPtr w = GetNewWindow(2, nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), Bytes{0});
}

TEST_F(Windows, WindTitleLongerThanTheResourceKeepsTheBytesThatAreThere)
{
    ResFileBuilder b;
    b.add(os("WIND"), 5, windImage(Rect{40, 100, 140, 300}, 0, false, false, 0, Bytes{10, 'a', 'b', 'c'}));
    ResourceManager::shared().openImage(b.build());
    WindowPtr w = GetNewWindow(5, nullptr, nullptr);
    ASSERT_TRUE(w);
    // The length byte claims 10 characters but 3 follow. The stored title gets a corrected length
    // of 3, so its first byte again agrees with the bytes behind it.
    EXPECT_EQ(w->title(), (Bytes{3, 'a', 'b', 'c'}));
}

// ---------------------------------------------------------------------------------------------------
// The Window Manager

TEST_F(Windows, NewWindowGoesInFrontOrDirectlyBehindTheGivenWindow)
{
    WindowPtr a = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc, false);
    WindowPtr b = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc, false);
    WindowPtr c = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc, false, b);
    WindowPtr stranger = WindowRecord::make(Rect{0, 0, 10, 10}, 0);
    WindowPtr d = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc, false, stranger);
    // The order grows as a; b, a; b, c, a; then d, b, c, a. The window d goes to the front because
    // the one it names is not in the list.
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{d, b, c, a}));
    // Listed windows that are hidden do not count as the front window.
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(Windows, ShowingAWindowInFrontErasesItAndSwapsTheActivation)
{
    WindowPtr game = newWindow(Rect{20, 0, 342, 512}, plainDBoxProc);
    EXPECT_EQ(takeNotices(), (Notices{{game, true}}));
    EXPECT_TRUE(game->hilited());
    EXPECT_EQ(game->updateRgn(), Region(Rect{20, 0, 342, 512}));
    // Paints the game window black, so that white left later by the alert or by erasing can be
    // told apart from pixels nobody touched.
    BeginUpdate(game);
    SetPort(game->port);
    PaintRect(game->portRect());
    EndUpdate(game);

    const Rect small{100, 100, 200, 300};
    WindowPtr alert = newWindow(small, dBoxProc);
    // The deactivation is queued before the activation, so an application handles the old window
    // first.
    EXPECT_EQ(takeNotices(), (Notices{{game, false}, {alert, true}}));
    EXPECT_FALSE(game->hilited());
    EXPECT_TRUE(alert->hilited());
    EXPECT_EQ(FrontWindow(), alert);
    // The new window's whole structure is its frame and white content; the game window around it stays.
    EXPECT_EQ(firstMismatch(Rect{80, 80, 220, 320}, [&](Int h, Int v) {
        if (!alert->structRect().contains(h, v)) return true;
        Int d = ringDistance(small, h, v);
        return d == 8 || (d >= 4 && d <= 6);
    }), "");
    EXPECT_EQ(alert->updateRgn(), Region(small));
    EXPECT_TRUE(game->updateRgn().isEmpty());
    // The game window may no longer draw under the alert.
    EXPECT_EQ(localVis(game), Region(Rect{0, 0, 322, 512}).subtracting(Region(Rect{72, 92, 188, 308})));
    EXPECT_EQ(localVis(alert), Region(Rect{0, 0, 100, 200}));

    CloseWindow(alert);
    // The closed alert gets no deactivation of its own; the window behind it is simply activated.
    EXPECT_EQ(takeNotices(), (Notices{{game, true}}));
    EXPECT_TRUE(game->hilited());
    // What must be redrawn is the alert's whole structure, frame included, since the pixels
    // beneath were not kept. The area is erased to white, and column 91 beside it keeps its black.
    EXPECT_EQ(game->updateRgn(), Region(Rect{92, 92, 208, 308}));
    EXPECT_EQ(firstMismatch(Rect{92, 92, 208, 308}, [](Int, Int) { return false; }), "");
    EXPECT_TRUE(pixel(91, 92));
    EXPECT_EQ(localVis(game), Region(Rect{0, 0, 322, 512}));
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{game}));
    // The record is still alive through the test's pointer, and its empty visible region keeps
    // later drawing in its port off the screen.
    EXPECT_TRUE(localVis(alert).isEmpty());
}

TEST_F(Windows, NoDeactivateNoticeSurvivesTheClosingOfItsWindow)
{
    WindowPtr a = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc);
    WindowPtr b = newWindow(Rect{60, 60, 120, 120}, plainDBoxProc);
    // a's activation, its deactivation and b's activation are all still pending.
    CloseWindow(a);
    // Of the three queued notices, the two naming a are removed and the one for b stays.
    EXPECT_EQ(takeNotices(), (Notices{{b, true}}));
    CloseWindow(b);
    // The queue was already empty, so this shows that closing b adds no notice about b either.
    EXPECT_EQ(takeNotices(), Notices{});
    EXPECT_EQ(WindowManager::shared().lastActive, nullptr);
}

TEST_F(Windows, HidingTheOnlyWindowPaintsTheDesktopAndDeactivatesIt)
{
    const Rect c{40, 100, 140, 300};
    WindowPtr w = newWindow(c, documentProc);
    takeNotices();
    HideWindow(w);
    // Unlike closing, hiding does queue a deactivation, because the window still exists and can be
    // shown again.
    EXPECT_EQ(takeNotices(), (Notices{{w, false}}));
    EXPECT_FALSE(w->hilited());
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_EQ(firstMismatch(w->structRect(), gray), "");
    // Only the structure was exposed: the rest of the screen is untouched.
    EXPECT_FALSE(pixel(98, 21));
    EXPECT_TRUE(localVis(w).isEmpty());
    ShowWindow(w);
    EXPECT_EQ(takeNotices(), (Notices{{w, true}}));
}

TEST_F(Windows, DesktopIsPaintedWhereNoWindowCoversTheExposedArea)
{
    WindowPtr back = newWindow(Rect{40, 40, 200, 200}, plainDBoxProc);
    WindowPtr front = newWindow(Rect{100, 100, 250, 300}, plainDBoxProc);
    // Wiping the screen first means that all black pixels seen below come from this one layout.
    clearScreen();
    WindowManager::shared().relayout(Region(kScreen));
    EXPECT_EQ(firstMismatch(kScreen, [&](Int h, Int v) {
        Point p{v, h};
        // The front window is tested first because it owns the pixels where the two overlap.
        if (front->structRect().contains(p)) return ringDistance(front->contentRect(), h, v) == 1;
        if (back->structRect().contains(p)) return ringDistance(back->contentRect(), h, v) == 1;
        return gray(h, v);
    }), "");
    // The region still includes the corner under the front window. Being covered does not trim a
    // pending update here.
    EXPECT_EQ(back->updateRgn(), Region(Rect{40, 40, 200, 200}));
    EXPECT_EQ(front->updateRgn(), Region(Rect{100, 100, 250, 300}));

    WindowManager::shared().desktop = qd.black;
    WindowManager::shared().relayout(Region(Rect{0, 0, 10, 10}));
    // Columns 0 to 9 take the new black pattern. Columns 10 and 11 lie outside the exposed
    // rectangle and keep the earlier gray.
    EXPECT_EQ(row(5, 0, 12), "##########.#");
}

TEST_F(Windows, SelectBringsAWindowForwardAndActivatesIt)
{
    WindowPtr a = newWindow(Rect{40, 40, 200, 200}, plainDBoxProc);
    WindowPtr b = newWindow(Rect{100, 100, 250, 300}, plainDBoxProc);
    updateAll();
    takeNotices();

    SelectWindow(a);
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{a, b}));
    EXPECT_EQ(takeNotices(), (Notices{{b, false}, {a, true}}));
    // Contents are never kept: all of a is erased and waits for its update, and b loses what a covers.
    EXPECT_EQ(a->updateRgn(), Region(Rect{40, 40, 200, 200}));
    EXPECT_TRUE(b->updateRgn().isEmpty());
    // The structure of a is {39, 39, 201, 201}. Less the corner of b at 100, 100, it becomes {-61,
    // -61, 101, 101} in b's coordinates.
    EXPECT_EQ(localVis(b), Region(Rect{0, 0, 150, 200}).subtracting(Region(Rect{-61, -61, 101, 101})));

    SelectWindow(a);
    EXPECT_EQ(takeNotices(), Notices{});
    BringToFront(b);
    EXPECT_EQ(takeNotices(), (Notices{{a, false}, {b, true}}));
    // Selecting a window that is not in the list neither adds it nor disturbs the order.
    SelectWindow(WindowRecord::make(Rect{0, 0, 10, 10}, 0));
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{b, a}));
}

TEST_F(Windows, MoveErasesAndInvalidatesTheNewPlaceAndUncoversTheOld)
{
    WindowPtr back = newWindow(Rect{20, 0, 342, 512}, plainDBoxProc);
    WindowPtr w = newWindow(Rect{100, 100, 150, 200}, plainDBoxProc);
    updateAll();
    SetPort(w->port);
    InvalRect(Rect{0, 0, 10, 10});

    // The arguments are h before v, so 300, 200 puts the content's top at 200 and its left at 300.
    MoveWindow(w, 300, 200, false);
    EXPECT_EQ(w->contentRect(), (Rect{200, 300, 250, 400}));
    EXPECT_EQ(w->port->portBits.bounds, Screen::bounds().offsetBy(-300, -200));
    EXPECT_EQ(w->portRect(), (Rect{0, 0, 50, 100}));
    // Its pending update moved with it, and all of its new content waits for a redraw.
    EXPECT_EQ(w->updateRgn(), Region(Rect{200, 300, 250, 400}));
    // The window behind has to redraw the old structure, one pixel larger than the old content on
    // each side. The new place adds nothing, as it is now covered.
    EXPECT_EQ(back->updateRgn(), Region(Rect{99, 99, 151, 201}).intersection(Rect{20, 0, 342, 512}));
    EXPECT_EQ(localVis(w), Region(Rect{0, 0, 50, 100}));
    Point origin{0, 0};
    // The port was made current before the move, and its coordinates follow the window without
    // another SetPort.
    LocalToGlobal(origin);
    EXPECT_EQ(origin, (Point{200, 300}));
}

TEST_F(Windows, MoveToTheSamePlaceOnlySelects)
{
    WindowPtr a = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc);
    WindowPtr b = newWindow(Rect{60, 60, 120, 120}, plainDBoxProc);
    takeNotices();
    // The generation number serves as a sign of changes to the screen: if it stays the same, the
    // call repainted nothing.
    const Int before = Screen::shared().generation();
    MoveWindow(a, 40, 40, false);
    EXPECT_EQ(Screen::shared().generation(), before);
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{b, a}));
    MoveWindow(a, 40, 40, true);
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{a, b}));
    EXPECT_EQ(takeNotices(), (Notices{{b, false}, {a, true}}));
}

TEST_F(Windows, MovingAHiddenWindowLaysNothingOut)
{
    WindowPtr shown = newWindow(Rect{40, 40, 100, 100}, plainDBoxProc);
    WindowPtr hidden = newWindow(Rect{60, 60, 120, 120}, plainDBoxProc, false, shown);
    takeNotices();
    const Int before = Screen::shared().generation();
    MoveWindow(hidden, 200, 200, true);
    EXPECT_EQ(Screen::shared().generation(), before);
    // Asking for the front still reorders the list for a hidden window, but it neither draws nor
    // takes the activation from the visible one.
    EXPECT_EQ(WindowManager::shared().windows, (std::vector<WindowPtr>{hidden, shown}));
    EXPECT_EQ(takeNotices(), Notices{});
    EXPECT_EQ(hidden->contentRect(), (Rect{200, 200, 260, 260}));
}

TEST_F(Windows, FindWindowNamesThePartUnderAPoint)
{
    WindowPtr doc = newWindow(Rect{40, 100, 140, 300}, documentProc);
    WindowPtr box = newWindow(Rect{100, 250, 200, 400}, dBoxProc);
    struct Case {
        Point pt;
        Int part;
        WindowPtr window;
    };
    // Points are v before h. The document's structure is {21, 99, 141, 301}, so row 141 is already
    // desktop. The box's is {92, 242, 208, 408}, so row 95 lies in its frame, above the content at
    // 100, and a press there drags.
    const Case cases[] = {
        {{5, 10}, inMenuBar, nullptr},
        {{19, 150}, inMenuBar, nullptr},
        {{22, 150}, inDrag, doc},     // title bar
        {{21, 99}, inDrag, doc},      // the frame's corner
        {{50, 150}, inContent, doc},
        {{141, 150}, inDesk, nullptr},
        {{100, 260}, inContent, box}, // the box is in front
        {{95, 260}, inDrag, box},
        {{300, 10}, inDesk, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pt.description());
        // Starts with a real window, so the cases expecting null prove that FindWindow clears the
        // result and does not leave it alone.
        WindowPtr found = doc;
        EXPECT_EQ(FindWindow(c.pt, found), c.part);
        EXPECT_EQ(found, c.window);
    }
    // A window covering the menu bar still leaves it to the menus.
    WindowPtr top = newWindow(Rect{0, 0, 100, 100}, plainDBoxProc);
    WindowPtr found;
    EXPECT_EQ(FindWindow(Point{5, 10}, found), inMenuBar);
    EXPECT_EQ(found, nullptr);
    HideWindow(top);
    EXPECT_EQ(FindWindow(Point{50, 50}, found), inDesk);
}

TEST_F(Windows, InvalAndValidWorkInTheCurrentPortsLocalCoordinates)
{
    WindowPtr w = newWindow(Rect{100, 100, 200, 300}, plainDBoxProc);
    updateAll();
    SetPort(w->port);

    InvalRect(Rect{-10, -10, 10, 10});
    // InvalRect is cut to the port's rectangle, so the part at negative coordinates is dropped.
    // InvalRgn below takes the same square whole and reaches out to 90, 90.
    EXPECT_EQ(w->updateRgn(), Region(Rect{100, 100, 110, 110}));
    RgnHandle rgn = makeRgnHandle(Region(Rect{-10, -10, 10, 10}));
    InvalRgn(rgn);
    EXPECT_EQ(w->updateRgn(), Region(Rect{90, 90, 110, 110}));
    // ValidRect is not cut to the port: it also clears the part above and left of the content,
    // here {80, 80, 105, 105} in global terms.
    ValidRect(Rect{-20, -20, 5, 5});
    EXPECT_EQ(w->updateRgn(), Region(Rect{90, 90, 110, 110}).subtracting(Region(Rect{80, 80, 105, 105})));
    ValidRect(Rect{-20, -20, 20, 20});
    EXPECT_TRUE(w->updateRgn().isEmpty());

    // SetOrigin moves the local coordinates, and the calls follow.
    SetOrigin(50, 50);
    // With the origin at 50, 50 the content's corner has those local coordinates, so this is the
    // same global square as before.
    InvalRect(Rect{50, 50, 60, 60});
    EXPECT_EQ(w->updateRgn(), Region(Rect{100, 100, 110, 110}));

    // A port of no window takes none of them.
    GrafPtr offscreen = GrafPort::make(Rect{0, 0, 10, 10});
    // The calls find their window through the current port. This port belongs to none, so the
    // pending update of w must stay unchanged.
    SetPort(offscreen);
    InvalRect(Rect{0, 0, 10, 10});
    InvalRgn(rgn);
    EXPECT_EQ(w->updateRgn(), Region(Rect{100, 100, 110, 110}));
}

TEST_F(Windows, UpdateClipsToTheUpdateRegionAndEndUpdateRestoresTheVisibleRegion)
{
    WindowPtr w = newWindow(Rect{100, 100, 200, 300}, plainDBoxProc);
    BeginUpdate(w);
    EXPECT_EQ(localVis(w), Region(Rect{0, 0, 100, 200}));
    // The region is emptied at BeginUpdate, not at EndUpdate, so anything invalidated while
    // drawing is kept for the next update.
    EXPECT_TRUE(w->updateRgn().isEmpty());
    EndUpdate(w);
    EXPECT_EQ(localVis(w), Region(Rect{0, 0, 100, 200}));
    EXPECT_FALSE(w->savedVis.has_value());

    SetPort(w->port);
    InvalRect(Rect{10, 20, 30, 40});
    BeginUpdate(w);
    EXPECT_EQ(localVis(w), Region(Rect{10, 20, 30, 40}));
    EXPECT_TRUE(w->updateRgn().isEmpty());
    // Asks for the whole content to be painted, but the narrowed visible region lets through just
    // local {10, 20, 30, 40}, which is global {110, 120, 130, 140}.
    PaintRect(w->portRect());
    EndUpdate(w);
    EXPECT_EQ(localVis(w), Region(Rect{0, 0, 100, 200}));
    EXPECT_EQ(firstMismatch(w->contentRect(), [](Int h, Int v) { return Rect{110, 120, 130, 140}.contains(h, v); }), "");
    // EndUpdate without BeginUpdate leaves the region alone.
    EndUpdate(w);
    EXPECT_EQ(localVis(w), Region(Rect{0, 0, 100, 200}));
}

TEST_F(Windows, LayoutDuringAnUpdateRefreshesTheRegionThatEndUpdateRestores)
{
    WindowPtr game = newWindow(Rect{20, 0, 342, 512}, plainDBoxProc);
    takeNotices();
    // The update handler opens an alert in front.
    BeginUpdate(game);
    WindowPtr alert = newWindow(Rect{100, 100, 200, 300}, dBoxProc);
    const Region uncovered = Region(Rect{0, 0, 322, 512}).subtracting(Region(Rect{72, 92, 188, 308}));
    // The rest of the update cannot draw over the alert.
    EXPECT_EQ(localVis(game), uncovered);
    EndUpdate(game);
    EXPECT_EQ(localVis(game), uncovered);

    // Closing the alert from inside another update gives the whole window back at EndUpdate.
    BeginUpdate(game);
    CloseWindow(alert);
    EndUpdate(game);
    EXPECT_EQ(localVis(game), Region(Rect{0, 0, 322, 512}));
}

TEST_F(Windows, WindowHiddenOrClosedDuringItsOwnUpdateStaysInvisible)
{
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "hidden");
        WindowPtr w = newWindow(Rect{100, 100, 200, 300}, plainDBoxProc);
        BeginUpdate(w);
        if (close) {
            CloseWindow(w);
        } else {
            HideWindow(w);
        }
        // The visible region saved at BeginUpdate is out of date by now. Restoring it would let a
        // window that is gone from the screen draw again.
        EndUpdate(w);
        EXPECT_TRUE(localVis(w).isEmpty());
        clearScreen();
        SetPort(w->port);
        PaintRect(w->portRect());
        EXPECT_EQ(firstMismatch(w->contentRect(), [](Int, Int) { return false; }), "") << "nothing may be drawn";
    }
}

TEST_F(Windows, TitleAndHighlightChangesWaitForTheNextLayout)
{
    WindowPtr w = newWindow(Rect{40, 100, 140, 300}, documentProc);
    EXPECT_TRUE(w->hilited());
    // Takes a copy of the pixels, so the comparison below notices a repaint by either call.
    const Bytes before = Screen::shared().bits().baseAddr->bytes;
    HiliteWindow(w, false);
    SetWTitle(w, pstr("Fort Hall"));
    EXPECT_TRUE(Screen::shared().bits().baseAddr->bytes == before);
    Bytes title;
    GetWTitle(w, title);
    EXPECT_EQ(title, pstr("Fort Hall"));
    EXPECT_FALSE(w->hilited());
    WindowManager::shared().relayout(Region());
    // Row 24 carries a stripe while the window is highlighted, so white here shows that the layout
    // redrew the title bar in its new state.
    EXPECT_EQ(row(24, 101, 150), std::string(49, '.'));
}

TEST_F(Windows, CallsOnNoWindowDoNothing)
{
    WindowPtr none;
    ShowWindow(none);
    HideWindow(none);
    SelectWindow(none);
    CloseWindow(none);
    MoveWindow(none, 1, 2, true);
    HiliteWindow(none, true);
    SetWTitle(none, pstr("x"));
    SetWRefCon(none, 4);
    BeginUpdate(none);
    EndUpdate(none);
    // Filled beforehand so that the check shows GetWTitle writes an empty title for no window, and
    // does not leave the old text.
    Bytes title = pstr("stale");
    GetWTitle(none, title);
    EXPECT_EQ(title, Bytes{0});
    EXPECT_EQ(GetWRefCon(none), 0);
    EXPECT_FALSE(TrackGoAway(none, Point{}));
    EXPECT_TRUE(WindowManager::shared().windows.empty());

    WindowPtr w = newWindow(Rect{40, 40, 80, 80}, plainDBoxProc, false);
    SetWRefCon(w, 77);
    EXPECT_EQ(GetWRefCon(w), 77);
}

TEST_F(Windows, EventManagerHandsOutTheNoticesThenTheUpdates)
{
    WindowPtr back = newWindow(Rect{20, 0, 342, 512}, plainDBoxProc);
    WindowPtr front = newWindow(Rect{100, 100, 200, 300}, dBoxProc);
    EventRecord e;
    // Activations carry activeFlag in the modifiers and deactivations carry 0. The back window
    // appears twice because it was active until the front one opened.
    const std::pair<WindowPtr, Int> activations[] = {{back, activeFlag}, {back, 0}, {front, activeFlag}};
    for (const auto& [window, modifiers] : activations) {
        ASSERT_TRUE(GetNextEvent(everyEvent, e));
        EXPECT_EQ(e.what, activateEvt);
        EXPECT_EQ(e.window(), window);
        EXPECT_EQ(e.modifiers, modifiers);
    }
    // Updates come front first and repeat until BeginUpdate takes the region.
    for (const WindowPtr& w : {front, back}) {
        // Fetching an update event does not use it up. A program that never calls BeginUpdate
        // would receive the same event again and again.
        for (int repeat = 0; repeat < 2; ++repeat) {
            ASSERT_TRUE(GetNextEvent(everyEvent, e));
            EXPECT_EQ(e.what, updateEvt);
            EXPECT_EQ(e.window(), w);
        }
        BeginUpdate(w);
        EndUpdate(w);
    }
    // With the notices delivered and both update regions taken, nothing is left to report.
    EXPECT_FALSE(EventAvail(everyEvent, e));
}

TEST_F(Windows, GrayRegionIsTheDesktopBelowTheMenuBar)
{
    RgnHandle a = GetGrayRgn();
    RgnHandle b = GrayRgn();
    EXPECT_EQ(a->region, Region(Rect{20, 0, 342, 512}));
    // The two calls return separate handles with equal contents, so changing one region does not
    // change the other.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->region, b->region);
}

} // namespace
