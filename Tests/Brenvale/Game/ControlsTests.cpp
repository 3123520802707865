// The game's control definitions drawn into small offscreen ports and hit-tested.
#include "Game/Controls.h"

#include "FontFixtures.h"
#include "TestSupport.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <string>
#include <vector>

namespace {

// A procID holds the definition's resource ID in its upper bits and a variation code in the low
// four, hence the shift by 4; kIconButton | 8 is the same definition with variation 8.
constexpr Int kIconButton = kIconButtonDefID << 4;
constexpr Int kGuideTab = kGuideTabDefID << 4;
constexpr Int kPageCorner = kPageCornerDefID << 4;

// 'CDEF' 10: no code, the up picture a 1-pixel frame, the down picture a 2-pixel frame.
Bytes buttonDef()
{
    // The two pictures lie end to end and close the resource: each takes 46 rows of 6 bytes, 276
    // in all, so the first runs from 1256 to 1532 and the second from 1532 to 1808.
    Bytes def(1808, 0);
    // Sets the bits of a hollow frame, width pixels thick, in a 42 by 46 picture. The leftmost
    // pixel is a byte's highest bit: h = 41 falls in byte 5 of its row under mask 0x40, and the
    // last 6 bits of each row stay clear.
    auto frame = [&](Int offset, Int width) {
        for (Int v = 0; v < 46; ++v)
            for (Int h = 0; h < 42; ++h)
                if (v < width || v >= 46 - width || h < width || h >= 42 - width)
                    def[static_cast<std::size_t>(offset + v * 6 + h / 8)] |= static_cast<std::uint8_t>(0x80 >> (h % 8));
    };
    frame(1256, 1);
    frame(1532, 2);
    return def;
}

// Black in its left 16 columns.
Bytes halfIcon()
{
    // An icon is 32 rows of 4 bytes; the first two bytes of a row are its left 16 pixels.
    Bytes icon(128, 0);
    for (std::size_t r = 0; r < 32; ++r) icon[r * 4] = icon[r * 4 + 1] = 0xFF;
    return icon;
}

// Gives each test a white port of 60 rows by 120 columns and helpers to build controls and read
// pixels back. Most tests call a definition function directly with a message, then compare rows of
// the port as text, '#' for black and '.' for white.
class ControlsTest : public ::testing::Test {
protected:
    GrafPtr port;

    void SetUp() override
    {
        // These managers are shared by the whole process, so each test starts by resetting them.
        // That also means a test that sends through a procID has to register the game's
        // definitions itself.
        ResourceManager::shared().resetForTesting();
        FontManager::shared().resetForTesting();
        ControlManager::shared().resetForTesting();
        port = testPort(Rect{0, 0, 60, 120});
        // TextFont, PenSize and EraseRect act on the current port, so it has to be the one the
        // tests read from.
        SetPort(port);
    }

    // Kept out of SetUp because one test needs the icon button to run without its 'CDEF' resource.
    void withButtonsAndFont()
    {
        openTestResources({{"CDEF", 10, buttonDef()},
                           {"FOND", 0, writeFamily(0, {{12, 0, 100}})},
                           {"NFNT", 100, writeStrike(boxStrike(6, 2, 4, 5))}});
        TextFont(0);
        TextSize(12);
    }

    // Writes highlight and title straight into the record; nothing about them is checked until the
    // test passes the control to a definition.
    ControlHandle control(const Rect& r, Int procID, Int hilite = 0, const std::string& title = "")
    {
        ControlHandle c = ControlRecord::make(port, r, procID);
        c->contrlHilite = hilite;
        c->contrlTitle = pstr(title);
        return c;
    }

    // Takes h before v, the other way round from at() and Point.
    bool black(Int h, Int v) const { return port->portBits.get(h, v); }
    std::vector<std::string> rows(const Rect& r) const { return pixelRows(*port, r); }
    // A black background tells a pixel drawn white from one that was not touched.
    void fillBlack() const { std::fill(port->portBits.baseAddr->bytes.begin(), port->portBits.baseAddr->bytes.end(), 0xFF); }
};

// Packs a point as the testCntl parameter carries it, v first.
Int at(Int v, Int h) { return Point{v, h}.toLong(); }

TEST_F(ControlsTest, RegisteredDefinitionsAnswerForTheirProcIDs)
{
    // Needed here because this test goes through send, which finds the definition by procID; the
    // other tests name the function themselves.
    RegisterGameControls();
    struct Case {
        Int procID;
        Point p;
        Int part;
    };
    // Variation 8 must reach the same definition as variation 0. For the page corner, (18, 1) lies
    // below the diagonal and (1, 18) above it, so the two parts also show that v and h are not
    // swapped.
    const Case cases[] = {
        {kIconButton, {5, 5}, kButtonPart},
        {kIconButton | 8, {5, 5}, kButtonPart},
        {kGuideTab, {5, 5}, kButtonPart},
        {kPageCorner, {18, 1}, kCornerNext},
        {kPageCorner, {1, 18}, kCornerPrevious},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procID);
        ControlHandle ctl = control(Rect{0, 0, 20, 20}, c.procID);
        EXPECT_EQ(ctl->send(testCntl, c.p.toLong()), c.part);
        EXPECT_EQ(ctl->send(calcCRgns, 0), 0);
    }
}

TEST_F(ControlsTest, IconButtonAndTabHitInsideTheirRectangleUnlessInactive)
{
    // Both definitions follow the same hit rule. The control keeps the icon button's procID in
    // both rounds, which does not matter as the function is called directly.
    for (auto def : {IconButtonDef, GuideTabDef}) {
        ControlHandle c = control(Rect{10, 20, 40, 60}, kIconButton);
        struct Case {
            Int v, h;
            Int part;
        };
        // Top and left edges belong to the control, bottom and right do not: (10, 20) and (39, 59)
        // hit, while row 40 and column 60 miss.
        const Case cases[] = {{10, 20, 10}, {39, 59, 10}, {40, 30, 0}, {20, 60, 0}, {9, 30, 0}, {20, 19, 0}};
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string(k.v) + "," + std::to_string(k.h));
            EXPECT_EQ(def(0, c, testCntl, at(k.v, k.h)), k.part);
        }
        // The packed point's halves are signed.
        EXPECT_EQ(def(0, control(Rect{-10, -10, 5, 5}, 0), testCntl, at(-3, -2)), kButtonPart);
        c->contrlHilite = kCtlInactive;
        EXPECT_EQ(def(0, c, testCntl, at(20, 30)), 0);
        // A control already shown pressed must still answer a hit; only the inactive highlight
        // turns hits off.
        c->contrlHilite = 10;
        EXPECT_EQ(def(0, c, testCntl, at(20, 30)), kButtonPart);
    }
}

TEST_F(ControlsTest, PageCornerSplitsAtItsDiagonal)
{
    ControlHandle c = control(Rect{0, 0, 20, 20}, kPageCorner);
    struct Case {
        Int v, h;
        Int part;
    };
    // The diagonal itself goes to kCornerPrevious: (10, 10) is on it, and one row down (11, 10) is
    // already kCornerNext. Row 20 and column 20 are outside and give 0.
    const Case cases[] = {
        {10, 10, kCornerPrevious},  // on the diagonal of a square
        {15, 2, kCornerNext},      {19, 0, kCornerNext},    {11, 10, kCornerNext},
        {2, 15, kCornerPrevious},   {0, 0, kCornerPrevious},  {20, 5, 0}, {5, 20, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.v) + "," + std::to_string(k.h));
        EXPECT_EQ(PageCornerDef(0, c, testCntl, at(k.v, k.h)), k.part);
    }
    c->contrlHilite = kCtlInactive;
    EXPECT_EQ(PageCornerDef(0, c, testCntl, at(15, 2)), 0);
}

TEST_F(ControlsTest, IconButtonDrawsThePictureAndTheIcon)
{
    withButtonsAndFont();
    // The control is 50 rows high, 4 more than the picture, so the picture sits 2 rows below its
    // top. The icon starts at column 4, and its 16 black columns read back as columns 4 to 19
    // inside the frame at columns 0 and 41.
    ControlHandle c = control(Rect{4, 0, 54, 120}, kIconButton);
    SetButtonIcon(c, makeHandle(halfIcon()));
    // pt = (4 + 54 - 46) / 2 = 6: the picture covers rows 6 to 51, the icon rows 13 to 44.
    IconButtonDef(0, c, drawCntl, 0);
    EXPECT_EQ(rows(Rect{6, 0, 7, 44})[0], std::string(42, '#') + "..");
    EXPECT_EQ(rows(Rect{5, 0, 6, 44})[0], std::string(44, '.'));
    EXPECT_EQ(rows(Rect{13, 0, 14, 44})[0], "#..." + std::string(16, '#') + std::string(21, '.') + "#..");
    EXPECT_EQ(rows(Rect{12, 0, 13, 8})[0], "#.......");
    EXPECT_EQ(rows(Rect{45, 0, 46, 8})[0], "#.......");
    // Pressed: the down picture and the icon 4 pixels further right.
    c->contrlHilite = kButtonPart;
    // Drawn over the first result without erasing: columns 4 to 7 must turn white again, which
    // shows that the picture is laid down afresh under the shifted icon.
    IconButtonDef(0, c, drawCntl, 0);
    EXPECT_EQ(rows(Rect{13, 0, 14, 44})[0], "##......" + std::string(16, '#') + std::string(16, '.') + "##..");
}

TEST_F(ControlsTest, IconButtonSqueezesItsPictureIntoANarrowControl)
{
    withButtonsAndFont();
    struct Case {
        Int width;
        Int pictureWidth;
    };
    // The picture is as wide as the control up to its own 42 pixels: 40 gives 40, while 43 and 60
    // both give 42.
    for (const Case& k : {Case{40, 40}, Case{42, 42}, Case{43, 42}, Case{60, 42}}) {
        SCOPED_TRACE(k.width);
        EraseRect(port->portRect);
        IconButtonDef(0, control(Rect{4, 0, 54, k.width}, kIconButton), drawCntl, 0);
        // Row 6 is the top of the frame, black from end to end, so the length of its black run is
        // the width drawn.
        std::string top = rows(Rect{6, 0, 7, 60})[0];
        EXPECT_EQ(top, std::string(static_cast<std::size_t>(k.pictureWidth), '#') + std::string(static_cast<std::size_t>(60 - k.pictureWidth), '.'));
    }
}

TEST_F(ControlsTest, IconButtonTitleLinesAreCentredFirstLineOnTop)
{
    withButtonsAndFont();
    // Variation 8 keeps the port's font: boxes 4 wide, 6 above the baseline and 2 below, 8-pixel lines.
    ControlHandle c = control(Rect{4, 0, 54, 120}, kIconButton | 8, 0, "AAA\rB\rCC");
    IconButtonDef(8, c, drawCntl, 0);
    // pad = (50 - 24) / 2 = 13: baselines at 23, 31 and 39, each line's boxes from 6 above to 2 below.
    std::vector<std::string> expected;
    // One pixel row of a title line over three character cells. A cell is a 4-pixel box and a
    // white column, so three cells fill the 15 columns from 47 to 61 that are compared; a shorter
    // line starts at the same left edge.
    auto line = [](int boxes) {
        std::string s;
        for (int i = 0; i < 3; ++i) s += i < boxes ? std::string("####.") : std::string(".....");
        return s;
    };
    // Rows 16 and 41 are the white rows just outside the text. Rows 17 to 24 show three boxes, 25
    // to 32 one and 33 to 40 two; for row 16 the division also gives 0, so ink has to decide
    // first.
    for (Int v = 16; v < 42; ++v) {
        Int inLine = (v - 17) / 8;
        bool ink = v >= 17 && v < 41;
        expected.push_back(ink ? line(inLine == 0 ? 3 : inLine == 1 ? 1 : 2) : line(0));
    }
    EXPECT_EQ(rows(Rect{16, 47, 42, 62}), expected);
    EXPECT_EQ(port->txFont, 0);
    EXPECT_EQ(port->txSize, 12);
}

TEST_F(ControlsTest, IconButtonTitleIsClippedToTheControl)
{
    withButtonsAndFont();
    // Eight letters would run from column 47 to 86, but the control ends at column 60: two whole
    // boxes and three columns of the third remain.
    IconButtonDef(8, control(Rect{4, 0, 54, 60}, kIconButton | 8, 0, "AAAAAAAA"), drawCntl, 0);
    // One line: pad 21, baseline 31, ink on rows 25 to 32.
    EXPECT_EQ(rows(Rect{28, 47, 29, 66})[0], "####.####.###" + std::string(6, '.'));
}

TEST_F(ControlsTest, InactiveIconButtonShowsTheUpPictureWithoutIconAndADimmedTitle)
{
    withButtonsAndFont();
    // The icon is black from column 4 on, so a row 13 with nothing after the frame's first column
    // proves that it was left out. The pixels left of the title are those where h + v is odd.
    ControlHandle c = control(Rect{4, 0, 54, 120}, kIconButton | 8, kCtlInactive, "A");
    SetButtonIcon(c, makeHandle(halfIcon()));
    IconButtonDef(8, c, drawCntl, 0);
    EXPECT_EQ(rows(Rect{13, 0, 14, 8})[0], "#.......");
    // The checkerboard, anchored at the port's origin, clears every other pixel of the title's boxes.
    EXPECT_EQ(rows(Rect{25, 47, 29, 51}), (std::vector<std::string>{".#.#", "#.#.", ".#.#", "#.#."}));
}

TEST_F(ControlsTest, IconButtonWithoutItsResourceDrawsAWhitePicture)
{
    fillBlack();
    // The last argument names the part to draw, 0 being the whole control; here just the button
    // part is asked for.
    IconButtonDef(0, control(Rect{4, 0, 54, 60}, kIconButton), drawCntl, kButtonPart);
    for (const std::string& r : rows(Rect{6, 0, 52, 42})) EXPECT_EQ(r, std::string(42, '.'));
    EXPECT_TRUE(black(42, 6)) << "a part redraw erases nothing first";
}

TEST_F(ControlsTest, IconButtonShowsOnlyAnIconGivenToIt)
{
    withButtonsAndFont();
    ControlHandle c = control(Rect{4, 0, 54, 60}, kIconButton);
    // Bytes put straight into contrlData would make a valid icon, but they did not come through
    // SetButtonIcon and must not be drawn. The pixel at h 4, v 13 is the icon's top left corner.
    c->contrlData = std::make_shared<Bytes>(halfIcon());
    IconButtonDef(0, c, drawCntl, 0);
    EXPECT_FALSE(black(4, 13));
    // A short icon draws what it has and white after.
    SetButtonIcon(c, makeHandle(hex("FFFFFFFF 80000000")));
    IconButtonDef(0, c, drawCntl, 0);
    EXPECT_EQ(rows(Rect{13, 4, 16, 38}), (std::vector<std::string>{std::string(32, '#') + "..", "#" + std::string(33, '.'),
                                                                   std::string(34, '.')}));
    SetButtonIcon(c, nullptr);
    IconButtonDef(0, c, drawCntl, 0);
    EXPECT_FALSE(black(4, 13));
}

TEST_F(ControlsTest, DefinitionsPutThePenBackAndSkipHiddenControls)
{
    withButtonsAndFont();
    // An unusual size, mode and pattern, so that a definition leaving the pen at its defaults or
    // at its own settings is noticed.
    PenSize(3, 2);
    PenMode(patXor);
    PenPat(Pattern::hex(0x0102040810204080ULL));
    PenState before;
    GetPenState(before);
    for (auto def : {IconButtonDef, GuideTabDef, PageCornerDef}) {
        for (Int hilite : {0, 1, 2, 10, 255}) {
            ControlHandle c = control(Rect{2, 2, 52, 52}, 0, hilite, "T");
            def(0, c, drawCntl, 0);
            PenState after;
            GetPenState(after);
            EXPECT_EQ(after.pnSize, before.pnSize);
            EXPECT_EQ(after.pnMode, before.pnMode);
            EXPECT_EQ(after.pnPat.rows, before.pnPat.rows);
            // The clip must be wide open again after a draw, or later drawing in the port would be
            // cut to the control.
            EXPECT_EQ(port->clipRgn->region, Region(Rect{-32767, -32767, 32767, 32767}));
        }
        EraseRect(port->portRect);
        ControlHandle hidden = control(Rect{2, 2, 52, 52}, 0, 0, "T");
        hidden->contrlVis = false;
        def(0, hidden, drawCntl, 0);
        for (const std::string& r : rows(port->portRect)) EXPECT_EQ(r.find('#'), std::string::npos);
    }
}

TEST_F(ControlsTest, GuideTabDrawsItsLabelInAHalfRoundedTab)
{
    fillBlack();
    // The control is 50 by 20 and the label 35 rows by 9 columns, so label[n] below is port row 7
    // + n: label[17] is row 24.
    ControlHandle c = control(Rect{0, 0, 50, 20}, kGuideTab);
    GuideTabDef(0, c, drawCntl, 0);
    // The label lies at (7, 6, 42, 15).
    std::vector<std::string> label = rows(Rect{7, 6, 42, 15});
    EXPECT_EQ(label[0], "#.......#");
    EXPECT_EQ(label[1], "#########");
    EXPECT_EQ(label[4], ".........");
    EXPECT_EQ(label[17], "#....#..#");
    EXPECT_EQ(label[34], "#....#...");
    // Across the middle: the tab's left edge, the label, the closing line, and the untouched outside.
    EXPECT_EQ(rows(Rect{25, 0, 26, 24})[0], "#.....#########....#####");
    EXPECT_TRUE(black(0, 0)) << "the corner outside the rounding is left as it was";
    EXPECT_TRUE(black(19, 0)) << "the closing line on the right";
    EXPECT_TRUE(black(19, 49));
    EXPECT_TRUE(black(20, 25)) << "nothing outside the control";
}

TEST_F(ControlsTest, GuideTabPressedIsInvertedAndInactiveIsDimmed)
{
    ControlHandle c = control(Rect{0, 0, 50, 20}, kGuideTab, kButtonPart);
    GuideTabDef(0, c, drawCntl, 0);
    // The same row unpressed begins "#.....", so every pixel here is the opposite.
    EXPECT_EQ(rows(Rect{25, 0, 26, 6})[0], ".#####");
    c->contrlHilite = kCtlInactive;
    GuideTabDef(0, c, drawCntl, 0);
    // Column 0 was white in the pressed tab. Black at row 25 shows that the tab was redrawn before
    // dimming, and white at row 24 that the checkerboard took every other pixel.
    EXPECT_EQ(rows(Rect{24, 0, 26, 1}), (std::vector<std::string>{".", "#"}));
}

TEST_F(ControlsTest, PageCornerDrawsItsDiagonalAndInvertsTheHalfPressed)
{
    ControlHandle c = control(Rect{0, 0, 8, 8}, kPageCorner);
    PageCornerDef(0, c, drawCntl, 0);
    EXPECT_EQ(rows(Rect{0, 0, 8, 8}), (std::vector<std::string>{
                                          "########",
                                          "##.....#",
                                          "#.#....#",
                                          "#..#...#",
                                          "#...#..#",
                                          "#....#.#",
                                          "#.....##",
                                          "########",
                                      }));
    c->contrlHilite = kCornerNext;
    PageCornerDef(0, c, drawCntl, 0);
    // back holds the picture for kCornerNext and forward the one for kCornerPrevious. The diagonal
    // stays black in both.
    std::vector<std::string> back = rows(Rect{0, 0, 8, 8});
    c->contrlHilite = kCornerPrevious;
    PageCornerDef(0, c, drawCntl, 0);
    std::vector<std::string> forward = rows(Rect{0, 0, 8, 8});
    // The pressed half is inverted inside the frame: the part below the diagonal, or the part above it.
    EXPECT_EQ(back, (std::vector<std::string>{
                        "########",
                        "##.....#",
                        "###....#",
                        "####...#",
                        "#####..#",
                        "######.#",
                        "########",
                        "########",
                    }));
    EXPECT_EQ(forward, (std::vector<std::string>{
                           "########",
                           "########",
                           "#.######",
                           "#..#####",
                           "#...####",
                           "#....###",
                           "#.....##",
                           "########",
                       }));
    c->contrlHilite = kCtlInactive;
    PageCornerDef(0, c, drawCntl, 0);
    // Dimming keeps pixels whose h + v is odd: the top edge keeps columns 1, 3, 5 and 7, and row 1
    // keeps column 0 but loses the diagonal at column 1 and the right edge at column 7.
    EXPECT_EQ(rows(Rect{0, 0, 2, 8}), (std::vector<std::string>{".#.#.#.#", "#......."}));
}

} // namespace
