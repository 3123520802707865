/*
 * Samples the scene's pixels before and after a number of timer steps and compares the samples, so
 * movement and rest are judged by what is on screen. A test sets the train's state, opens the
 * scene panel in the window made by SetUp, then calls steps(). Pace, speed and distance are
 * written to gTrain and passed on with share() before the scene opens, while the mode is set in
 * gPrev directly.
 */
#include "TravelFixture.h"

#include "Game/Status.h"

namespace {

using namespace travel_test;

using Rows = std::vector<std::string>;

class SceneTest : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        openWindow();
    }
    static Rows scene() { return pixelRows(*gWindow->port, gPanelRects[2]); }
    // Rows of the scene left of the oxen.
    static Rows band(Int top, Int bottom) { return pixelRows(*gWindow->port, Rect{top, gPanelRects[2].left, bottom, 256}); }
    // Timer passes three ticks apart, each one animation step.
    void steps(Int n)
    {
        for (Int i = 0; i < n; ++i) {
            advance(3);
            TimersRun();
        }
    }
    void openScene()
    {
        open(TravelScenePanel);
        pump();
    }
};

TEST_F(SceneTest, TheSceneStandsWhileTheTrainStandsAndMovesWhileItTravels)
{
    openScene();
    const Rows standing = scene();
    steps(10);
    EXPECT_EQ(scene(), standing);
    gPrev->mode = kModeJourney | kModeMoving;
    steps(10);
    EXPECT_NE(scene(), standing);
    // Resting or held is standing too.
    gPrev->mode = kModeJourney | kModeMoving | kModeResting;
    const Rows resting = scene();
    steps(10);
    EXPECT_EQ(scene(), resting);
}

TEST_F(SceneTest, TheStripScrollsOnePixelAStepAtTheEasyPaceAndThreeAtTheHard)
{
    for (Int pace : {0, 2}) {
        SCOPED_TRACE(pace);
        gTrain->pace = pace;
        share();
        gPrev->mode = kModeJourney | kModeMoving;
        openScene();
        for (Int i = 0; i < 5; ++i) {
            const Rows before = band(82, 86);
            steps(1);
            const Rows after = band(82, 86);
            for (std::size_t k = 0; k < after.size(); ++k) {
                // The picture moves right by pace + 1 pixels: at pace 2, column 3 onward must
                // equal the old row without its last 3 columns. The columns entering at the left
                // are not compared.
                const std::size_t n = after[k].size() - static_cast<std::size_t>(pace + 1);
                EXPECT_EQ(after[k].substr(static_cast<std::size_t>(pace + 1)), before[k].substr(0, n));
            }
        }
    }
}

TEST_F(SceneTest, AtTheLandmarkEverythingComesToRest)
{
    for (Int speed : {0, 4}) {
        SCOPED_TRACE(speed);
        gTrain->toNext = 0;
        gTrain->speed = speed;
        share();
        gPrev->mode = kModeJourney | kModeMoving;
        openScene();
        // 200 steps leave time to roll to a stop; the 20 after them must change nothing, whether
        // the speed began at 0 or 4.
        steps(200);
        const Rows arrived = scene();
        steps(20);
        EXPECT_EQ(scene(), arrived);
    }
}

} // namespace
