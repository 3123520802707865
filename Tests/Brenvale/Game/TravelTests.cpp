#include "CoreFixture.h"

#include "Game/Model.h"
#include "Game/Travel.h"

namespace {

using namespace core_test;

class TravelTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        openWindow();
        timersBefore = TimerCount();
        gMourning = true;
        OpenPanel(MourningPanel);
        OpenPanel(MourningTextPanel);
        OpenPending();
    }
    // Timer runs, each in a pass where the tick count moved.
    void runTimers(Int passes)
    {
        for (Int i = 0; i < passes; ++i) {
            advance(1);
            TimersRun();
        }
    }
    Int timersBefore = 0;
    static bool mourning() { return FindPanel(MourningPanel) != nullptr; }
};

TEST_F(TravelTest, MourningPictureStaysForBothIntervalsThenGivesWay)
{
    ASSERT_TRUE(mourning());
    EXPECT_TRUE(FindPanel(MourningTextPanel));
    EXPECT_FALSE(gMourning);
    runTimers(599);
    EXPECT_TRUE(mourning());
    runTimers(1);
    EXPECT_FALSE(mourning());
    EXPECT_FALSE(gMourning);
    EXPECT_EQ(TimerCount(), timersBefore);
}

TEST_F(TravelTest, ClickDuringTheFirstIntervalEndsTheMourningAtOnce)
{
    runTimers(10);
    const Rect r = gPanelRects[4];
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_FALSE(mourning());
    EXPECT_FALSE(gMourning);
}

TEST_F(TravelTest, MourningTextIsTheListsFirstLineCentred)
{
    const View text = GetItem(FindPanel(MourningTextPanel), 1);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->style.just, 1);
    Bytes shown;
    GetItemText(FindPanel(MourningTextPanel), 1, shown);
    EXPECT_EQ(str(shown), "The train stops to bury one of its own.");
}

} // namespace
