// The title's animations, its buttons and timers, and the legends screen it takes turns with.
#include "ScreenFixture.h"

#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Setup.h"
#include "Game/Title.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/TextEdit.h"

#include <vector>

namespace {

using namespace core_test;

// Drives the title panel by hand: the tests open it, then move its sprite world on either by
// single steps, which draw nothing, or by timer runs on an advancing tick count. Frames are read
// straight from the sprite list, so a test can say at which step a frame changes. The helpers that
// step or list the sprites need an open title first.
class TitleTest : public ScreenTest {
protected:
    void TearDown() override
    {
        // The log record is a global, so it is let go before the base teardown and does not carry
        // over into the next test.
        gLogTE = nullptr;
        ScreenTest::TearDown();
    }

    static void openTitle()
    {
        OpenPanel(TitlePanel);
        OpenPending();
    }
    // The sprite with this id, or null when no world exists or no sprite has the id.
    static Sprite sprite(Int id)
    {
        for (Sprite s = TitleWorld() ? TitleWorld()->first : nullptr; s; s = s->next)
            if (s->id == id) return s;
        return nullptr;
    }
    static std::vector<Sprite> sprites()
    {
        std::vector<Sprite> all;
        for (Sprite s = TitleWorld()->first; s; s = s->next) all.push_back(s);
        return all;
    }
    // One animation step without drawing.
    static void step() { SWAnimate(TitleWorld(), std::nullopt, true, false); }
    // Steps until the animation's first pause has run out.
    static void skipWait(Int id)
    {
        // The pause is read once, before stepping, so a new pause set on the way cannot lengthen
        // the loop. The step after these is the one that changes the frame.
        for (Int n = TitleWait(id); n > 0; --n) step();
    }
    // Timer runs, each in a pass where the tick count moved.
    void runTimers(Int passes)
    {
        for (Int i = 0; i < passes; ++i) {
            advance(1);
            TimersRun();
        }
    }
};

using MoveProc = void (*)(const Sprite&);
// target gives a pointer only when the stored callable is exactly a plain function pointer of this
// type; an empty moveProc or another kind of callable gives null and counts as no swing.
bool isSwing(const Sprite& s)
{
    const MoveProc* p = s->moveProc.target<MoveProc>();
    return p && *p == SwingAnimation;
}

TEST_F(TitleTest, TheAnimationsAreMadeInOrderAtTheirPlacesBeforeTheBackdrop)
{
    openTitle();
    const std::vector<Sprite> all = sprites();
    // Eleven animations and the backdrop, which has to come last in the list.
    ASSERT_EQ(all.size(), 12u);
    struct Case {
        Int id, first, last, v, h;
        bool swing;
    };
    // Columns are id, first frame, last frame, v, h and swing. The frame ranges follow on without
    // a gap from 1 to 46.
    const Case cases[] = {
        {0, 1, 9, 113, 222, true},    {1, 10, 12, 152, 79, false},  {2, 13, 15, 128, 19, true},
        {3, 16, 17, 158, 141, false}, {4, 18, 19, 158, 109, false}, {5, 20, 29, 162, 368, false},
        {6, 30, 37, 164, 438, false}, {7, 38, 40, 196, 456, false}, {8, 41, 42, 188, 296, false},
        {9, 43, 44, 275, 326, true},  {10, 45, 46, 205, 212, true},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.id);
        const Sprite& s = all[k];
        EXPECT_EQ(s->id, c.id);
        EXPECT_EQ(s->firstFrame, c.first);
        EXPECT_EQ(s->lastFrame, c.last);
        EXPECT_EQ(s->curFrame, c.first);
        EXPECT_EQ(s->cur.pos, (Point{c.v, c.h}));
        EXPECT_TRUE(s->cur.visible);
        EXPECT_EQ(isSwing(s), c.swing);
        EXPECT_EQ(s->frameInterval, 0);
        EXPECT_EQ(s->moveInterval, 0);
    }
    const Sprite& backdrop = all.back();
    EXPECT_EQ(backdrop->curFrame, 0);
    EXPECT_EQ(backdrop->cur.pos, (Point{9, 9}));
    EXPECT_FALSE(backdrop->moveProc);
}

TEST_F(TitleTest, ADeepScreenSwingsTheMiddleAnimationsAtTheirOwnPlaces)
{
    // Set before the title opens, because the places and the kind of movement are chosen when the
    // animations are made. Animation 7, for example, stands at v 196 and loops in the test above,
    // but here stands at 194 and swings.
    gScreenDepth = 8;
    openTitle();
    struct Case {
        Int id, v;
        bool swing;
    };
    for (const Case& c : {Case{5, 161, false}, Case{6, 166, false}, Case{7, 194, true}, Case{8, 186, true}}) {
        SCOPED_TRACE(c.id);
        const Sprite s = sprite(c.id);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->cur.pos.v, c.v);
        EXPECT_EQ(isSwing(s), c.swing);
    }
}

TEST_F(TitleTest, ALoopRunsItsFramesThreeTimesThenPauses)
{
    openTitle();
    const Sprite s = sprite(1);
    ASSERT_TRUE(s);
    EXPECT_LT(TitleWait(1), 30);
    skipWait(1);
    std::vector<Int> frames;
    // Nine frame changes of five steps each make 45 steps, with the change on the first step of
    // each five. The loop rests on frame 10, so the first change shows 11 and each round of three
    // ends on 10 again.
    for (Int n = 0; n < 9 * 5; ++n) {
        step();
        if (n % 5 == 0) frames.push_back(s->curFrame);
        else EXPECT_EQ(s->curFrame, frames.back()) << "between two frame steps, at step " << n;
    }
    EXPECT_EQ(frames, (std::vector<Int>{11, 12, 10, 11, 12, 10, 11, 12, 10}));
    const Int pause = TitleWait(1);
    EXPECT_GE(pause, 40);
    EXPECT_LT(pause, 70);
    EXPECT_EQ(s->moveInterval, 0);
    // The pause is exact: the frame holds for that many steps and changes on the next one.
    for (Int n = 0; n < pause; ++n) step();
    EXPECT_EQ(s->curFrame, 10);
    step();
    EXPECT_EQ(s->curFrame, 11);
}

TEST_F(TitleTest, ASwingGoesUpAndBackAndRestsAfterItsCycles)
{
    openTitle();
    // Animation 0 has no pause at all: 1 up to 9 and back, every 15 steps.
    const Sprite flag = sprite(0);
    std::vector<Int> frames;
    // Seventeen changes, at steps 0, 15 and so on to 240: eight up to frame 9, eight back to 1,
    // and one more to show that the swing starts again without a rest. The end frames are shown
    // once at each turn, not twice.
    for (Int n = 0; n < 17 * 15; ++n) {
        step();
        if (n % 15 == 0) frames.push_back(flag->curFrame);
    }
    EXPECT_EQ(frames, (std::vector<Int>{2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 2}));
    EXPECT_EQ(TitleWait(0), 0);

    // Animation 9: two frames, one step each, three swings, then a pause of 40 to 139 steps.
    const Sprite s = sprite(9);
    skipWait(9);
    frames.clear();
    // A swing here is 43 to 44 and back, two steps, so six steps are the three swings before the
    // pause.
    for (Int n = 0; n < 6; ++n) {
        step();
        frames.push_back(s->curFrame);
    }
    EXPECT_EQ(frames, (std::vector<Int>{44, 43, 44, 43, 44, 43}));
    EXPECT_GE(TitleWait(9), 40);
    EXPECT_LT(TitleWait(9), 140);
    for (Int n = TitleWait(9); n > 0; --n) step();
    step();
    EXPECT_EQ(s->curFrame, 44);
}

TEST_F(TitleTest, TheTimerStepsOnlyWhileTheWindowIsActiveAtMostEveryTwoTicks)
{
    openTitle();
    const Sprite flag = sprite(0);
    const Int start = flag->curFrame;
    gInBackground = true;
    // A hundred ticks would be 50 steps in an active window, enough for four frame changes, so an
    // unchanged frame shows that the timer did nothing.
    runTimers(100);
    EXPECT_EQ(flag->curFrame, start);
    gInBackground = false;
    // 30 ticks give 15 steps: one frame step at the first and one at the sixteenth.
    runTimers(30);
    EXPECT_EQ(flag->curFrame, start + 1);
    // Two more ticks make one more step, the sixteenth, which brings the second frame change.
    runTimers(2);
    EXPECT_EQ(flag->curFrame, start + 2);
}

TEST_F(TitleTest, ANewScreenDepthRebuildsTheAnimationFromItsStart)
{
    openTitle();
    // Forty steps change the frame at the 1st, 16th and 31st, leaving animation 0 on frame 4; a
    // rebuild can then be told by its return to frame 1.
    for (Int n = 0; n < 40; ++n) step();
    ASSERT_NE(sprite(0)->curFrame, 1);
    const View item = GetItem(FindPanel(TitlePanel), 1);
    gScreenDepth = 8;
    SetPort(gWindow);
    // The 8 in the low half of the message's value makes the item rebuild its world. The plain
    // update further down carries the 8 in the high half and must leave the frame alone.
    SendMsg(item, kMsgUpdate, 8);
    EXPECT_EQ(sprites().size(), 12u);
    EXPECT_EQ(sprite(0)->curFrame, 1);
    EXPECT_TRUE(isSwing(sprite(7))) << "the deep screen's version";
    // A plain update only redraws.
    for (Int n = 0; n < 40; ++n) step();
    const Int frame = sprite(0)->curFrame;
    SendMsg(item, kMsgUpdate, 8 << 16);
    EXPECT_EQ(sprite(0)->curFrame, frame);
}

TEST_F(TitleTest, ClicksOnTheTitle)
{
    struct Case {
        const char* what;
        Int item;
        bool legends;
        Int playing;
    };
    const Case cases[] = {
        {"the picture itself", 1, false, 0},
        {"the legends button", 4, true, 0},
        {"the journey button", 3, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the legends or the intro open, so panels, window and
        // gPlaying start afresh for each click.
        PanelsResetForTesting();
        openWindow();
        gPlaying = 0;
        openTitle();
        const View panel = FindPanel(TitlePanel);
        ASSERT_TRUE(panel);
        const View item = GetItem(panel, c.item);
        const Rect r = item->r;
        // Clear of the buttons for the picture.
        const Int h = c.item == 1 ? 250 : (r.left + r.right) / 2;
        const Int v = c.item == 1 ? 60 : (r.top + r.bottom) / 2;
        click(h, v);
        OpenPending();
        EXPECT_EQ(FindPanel(LegendsPanel) != nullptr, c.legends);
        EXPECT_EQ(gPlaying, c.playing);
        if (c.playing == 1) {
            EXPECT_TRUE(FindPanel(IntroPanel));
            EXPECT_FALSE(menuEnabled(1003, 1));
            EXPECT_EQ(gLobbyState, kLobbyJoined);
        }
    }
}

TEST_F(TitleTest, TitleAndLegendsTakeTurnsOnTheirTimers)
{
    openTitle();
    // One tick short of the interval. OpenPending runs before the check, so a switch asked for too
    // early would show.
    runTimers(kTitleInterval - 1);
    OpenPending();
    EXPECT_TRUE(FindPanel(TitlePanel));
    runTimers(1);
    OpenPending();
    ASSERT_TRUE(FindPanel(LegendsPanel));
    EXPECT_FALSE(FindPanel(TitlePanel));
    runTimers(kLegendsInterval);
    OpenPending();
    EXPECT_TRUE(FindPanel(TitlePanel));
    EXPECT_FALSE(FindPanel(LegendsPanel));
    // The new title starts afresh.
    EXPECT_EQ(sprite(0)->curFrame, 1);
}

TEST_F(TitleTest, TheExportCommandFollowsTheLog)
{
    ClearLogText();
    // Enabled beforehand, so that finding it disabled proves that opening the title with an empty
    // log turned it off.
    EnableItem(GetMHandle(1001), 4);
    openTitle();
    EXPECT_FALSE(menuEnabled(1001, 4));
    LogAppendString(gLogTE, pstr("Left the landing."), true);
    // The title is closed and opened again because the command's state is checked as set by the
    // opening, now with text in the log.
    ClosePanel(TitlePanel);
    openTitle();
    EXPECT_TRUE(menuEnabled(1001, 4));
}

TEST_F(TitleTest, TheLegendsScreenShowsTheFirstTableOfTheConfiguration)
{
    // Values the screen must replace: the first table is number 0 and holds ten legends.
    gLegendFile = 1;
    gLegendCount = 0;
    OpenPanel(LegendsPanel);
    OpenPending();
    const View panel = FindPanel(LegendsPanel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(gLegendFile, 0);
    EXPECT_EQ(gLegendCount, 10);
    EXPECT_EQ(str(gLegends[0].name), "Ada Merriweather");
    // A justification of 1 is centred text in TextEdit.
    EXPECT_EQ(GetItem(panel, 10)->style.just, 1);
    // A press on the list released outside it stays; released inside, the title comes back.
    const Rect list = GetItem(panel, 4)->r;
    click(list.left + 10, list.top + 10, list.right + 5, list.bottom + 5);
    OpenPending();
    EXPECT_TRUE(FindPanel(LegendsPanel));
    EXPECT_FALSE(FindPanel(TitlePanel));
    click(list.left + 10, list.top + 10);
    OpenPending();
    EXPECT_TRUE(FindPanel(TitlePanel));
}

TEST_F(TitleTest, TheLegendsListDrawsTheRatingsAtTheirThresholds)
{
    // Each rating word is drawn into an otherwise empty list; the three words differ.
    struct Case {
        Int points;
        Int rating;
    };
    // Points on both sides of each threshold: 2999 still has the first word and 3000 the second,
    // 5999 the second and 6000 the third.
    const Case cases[] = {{2999, 1}, {3000, 2}, {5999, 2}, {6000, 3}, {90000, 3}};
    OpenPanel(LegendsPanel);
    OpenPending();
    const View item = GetItem(FindPanel(LegendsPanel), 4);
    ASSERT_TRUE(item);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        gLegendCount = 1;
        gLegends[0] = Legend{pstr("Ada"), c.points};
        const Rect r = item->r;
        // The rating's column, drawn alone and then with the word expected there.
        const Rect column{r.top, r.right - 150, r.top + 20, r.right - 80};
        auto pixels = [&] {
            std::vector<bool> bits;
            for (Int v = column.top; v < column.bottom; ++v)
                for (Int h = column.left; h < column.right; ++h) bits.push_back(gWindow->port->portBits.get(h, v));
            return bits;
        };
        SetPort(gWindow);
        // Erased before both drawings, or pixels left from the earlier one would count in the
        // comparison.
        EraseRect(r);
        SendMsg(item, kMsgUpdate);
        const std::vector<bool> drawn = pixels();
        EraseRect(r);
        TextStyleRec saved;
        // Puts the item's style in force and keeps the old one in saved for the restoring call
        // below. The font's measures are read after this, since the ascent depends on the style.
        SetTextStyle(item, saved);
        FontInfo info;
        GetFontInfo(info);
        Bytes word;
        GetIndString(word, 3004, c.rating);
        // The string starts with its length byte, so a size above 1 means at least one letter. An
        // empty word would compare a blank strip and prove nothing.
        ASSERT_GT(word.size(), 1u);
        // Text is drawn from its baseline, which lies one ascent below the top of the list.
        MoveTo(r.right - 150, r.top + info.ascent);
        DrawString(word);
        SetTextStyle(nullptr, saved);
        EXPECT_EQ(drawn, pixels());
    }
}

} // namespace
