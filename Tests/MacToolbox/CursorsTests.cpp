/*
 * Runs the cursor calls against a host that only records what it is told. The free functions go
 * through the one shared Cursors object, and the tests drain the main queue before they read the
 * recorder. That object lasts for the whole process, so the fixture resets it around each test.
 * The bitmap conversion and the 'CURS' reader are called directly and need no host.
 */
#include "Cursors.h"

#include "App.h"
#include "Resources.h"

#include <gtest/gtest.h>

namespace {

struct Recorder {
    std::vector<HostCursor> set;
    int hides = 0, shows = 0, obscures = 0;
};

class CursorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        Cursors::shared().reset();
        // The callbacks capture this fixture, so they must not run once it is gone; TearDown
        // resets the shared object before that.
        Cursors::shared().setHost(Cursors::Host{[this](const HostCursor& c) { rec.set.push_back(c); }, [this] { ++rec.hides; },
                                                [this] { ++rec.shows; }, [this] { ++rec.obscures; }});
    }
    void TearDown() override { Cursors::shared().reset(); }
    Recorder rec;
};

Cursor cross()
{
    Cursor c;
    c.data[0] = 0x80;  // row 0, column 0: black
    c.mask[0] = 0xC0;  // column 1: white
    c.data[3] = 0x01;  // row 1, column 15: black without its mask bit
    c.hotSpot = Point{3, 5};
    return c;
}

} // namespace

TEST_F(CursorsTest, RepeatedRequestsReachTheHostOnce)
{
    InitCursor();
    InitCursor();
    // No cursor means the arrow, so this counts as a third identical request.
    SetCursor(std::nullopt);
    MainQueue::drain();
    ASSERT_EQ(rec.set.size(), 1u) << "the first arrow always goes through, repeats never";
    EXPECT_TRUE(rec.set[0].arrow);
    SetCursor(cross());
    SetCursor(cross());
    MainQueue::drain();
    ASSERT_EQ(rec.set.size(), 2u);
    EXPECT_FALSE(rec.set[1].arrow);
    EXPECT_EQ(Cursors::shared().current, rec.set[1]);
    // Only the latest request is compared: going back to the arrow after the cross is a change and
    // goes through.
    InitCursor();
    MainQueue::drain();
    EXPECT_EQ(rec.set.size(), 3u);
}

TEST_F(CursorsTest, HostPictureFollowsDataAndMask)
{
    HostCursor c = Cursors::make(cross());
    EXPECT_EQ(c.pixels[0], 0xFF000000u);
    EXPECT_EQ(c.pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(c.pixels[2], 0u);
    EXPECT_EQ(c.pixels[16 + 15], 0xFF000000u) << "a data bit shows black whatever the mask";
    EXPECT_EQ(c.hotSpot, (Point{3, 5}));
    Cursor shortOne;
    shortOne.data = Bytes{0xFF};
    shortOne.mask = Bytes{};
    HostCursor s = Cursors::make(shortOne);
    // One data byte covers columns 0 to 7; column 8 would need the second byte.
    EXPECT_EQ(s.pixels[7], 0xFF000000u);
    EXPECT_EQ(s.pixels[8], 0u) << "missing bytes count as 0";
}

TEST_F(CursorsTest, HideShowAndObscureArePassedOn)
{
    HideCursor();
    ShowCursor();
    ShowCursor();
    ObscureCursor();
    MainQueue::drain();
    EXPECT_EQ(rec.hides, 1);
    EXPECT_EQ(rec.shows, 2);
    EXPECT_EQ(rec.obscures, 1);
}

TEST(Cursors, HeadlessRequestsAreOnlyRecorded)
{
    Cursors::shared().reset();
    SetCursor(Cursor{});
    HideCursor();
    EXPECT_FALSE(MainQueue::drain());
    EXPECT_TRUE(Cursors::shared().requestedOnce);
    EXPECT_EQ(Cursors::shared().requested, Cursor{});
}

TEST(Cursors, GetCursorReadsTheResource)
{
    ResFileBuilder file;
    // 32 data bytes, 32 mask bytes and two big-endian words, vertical first: FF FF reads as -1, 00
    // 05 as 5.
    Bytes full(68, 0);
    full[0] = 0xAA;
    full[32] = 0x55;
    full[64] = 0xFF;
    full[65] = 0xFF;
    full[66] = 0x00;
    full[67] = 0x05;
    file.add(os("CURS"), 128, full);
    file.add(os("CURS"), 129, Bytes(67, 0));
    std::string path = testing::TempDir() + "/cursors.rsrc";
    ASSERT_TRUE(file.write(path));
    ASSERT_GE(ResourceManager::shared().open(path), 0);
    auto c = GetCursor(128);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->data[0], 0xAA);
    EXPECT_EQ(c->mask[0], 0x55);
    EXPECT_EQ(c->hotSpot, (Point{-1, 5}));
    EXPECT_FALSE(GetCursor(129)) << "67 bytes are too short";
    EXPECT_FALSE(GetCursor(130));
}
