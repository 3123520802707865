// Icon-button items drawn into a small offscreen port, opened from 'CNTL's, tracked and given new icons.
#include "Game/IconButton.h"

#include "Game/Controls.h"

#include "FontFixtures.h"
#include "TestSupport.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A 'CNTL' image: rectangle, value, visible byte, maximum, minimum, procID, refCon, title.
Bytes cntl(Int procID, Int refCon, const std::string& title, Int visible = 1)
{
    ByteWriter w;
    // The five words are top, left, bottom, right and value, so the rectangle is 20 by 20 and the
    // value starts at 0.
    for (Int v : {0, 0, 20, 20, 0}) w.u16(v);
    w.u8(visible);
    // Fills the other half of the visible byte's word, so that the maximum starts at the even
    // offset 12.
    w.u8(0);
    w.u16(1);
    w.u16(0);
    w.u16(procID);
    w.u32(refCon);
    // The title is a Pascal string at offset 22, so the 20 zero bytes of 'CNTL' 303 end before it.
    w.raw(pstr(title));
    return w.bytes;
}

// Black in its top-left 2 by 2 pixels.
Bytes cornerIcon()
{
    // An 'ICON' is 32 rows of 4 bytes, 128 in all. Bytes 0 and 4 begin rows 0 and 1, and 0xC0 sets
    // the two leftmost bits of each.
    Bytes icon(128, 0);
    icon[0] = icon[4] = 0xC0;
    return icon;
}

// A 42 by 46 frame with a border `width` pixels wide.
BitMap framed(Int width)
{
    // Rect takes top, left, bottom, right, so 46 is the height and 42 the width, while set and get
    // take h before v.
    BitMap bits(Rect{0, 0, 46, 42});
    for (Int v = 0; v < 46; ++v)
        for (Int h = 0; h < 42; ++h)
            if (v < width || v >= 46 - width || h < width || h >= 42 - width) bits.set(h, v, true);
    return bits;
}

// The item's rectangle: the picture area is (2, 0, 48, 42), the icon at v 9 and h 4 (8 pressed).
constexpr Rect kItem{0, 0, 50, 100};

// Gives each test one panel with one item, still handled by CustomControlItem, and a hand-made
// picture list whose two frames differ only in border width. That difference is how the tests tell
// the raised look from the pressed one.
class IconButtonTest : public ::testing::Test {
protected:
    GrafPtr port;
    View panel;
    View item;

    void SetUp() override
    {
        // The managers, input and panels are shared by the whole process, so they are emptied
        // before this fixture's own resources are opened.
        GameThread::reset();
        Events::reset();
        Input::shared().reset();
        ResourceManager::shared().resetForTesting();
        FontManager::shared().resetForTesting();
        PanelsResetForTesting();
        // 70000 is 65536 + 4464, so 'CNTL' 300 leads to the blank icon 4464 once the id is cut to
        // 16 bits. 'ICON' 130 is kept at 100 bytes to be too short, and its set bits would show if
        // it were drawn.
        openTestResources({{"CNTL", 300, cntl(kIconButtonProcID, 70000, "Go")},
                           {"CNTL", 301, cntl(kIconButtonProcID, 128, "Hidden", 0)},
                           {"CNTL", 302, cntl(kIconButtonProcID | 1, 128, "Other")},
                           {"CNTL", 303, Bytes(20, 0)},
                           {"ICON", 128, cornerIcon()},
                           {"ICON", 129, cornerIcon()},
                           {"ICON", 4464, Bytes(128, 0)},
                           {"ICON", 130, Bytes(100, 0xFF)},
                           {"FOND", 0, writeFamily(0, {{12, 0, 100}})},
                           {"NFNT", 100, writeStrike(boxStrike(6, 2, 4, 5))}});
        port = testPort(Rect{0, 0, 50, 112});
        SetPort(port);
        gButtonImages = ImageListRec::make(kButtonImagesID, 0, 0, 2, 1);
        // Frame 0 is the raised picture and frame 1 the pressed one. Filling the list by hand
        // keeps the expected rows independent of the game's resource file.
        gButtonImages->frames = {framed(1), framed(2)};
        panel = std::make_shared<ViewRec>();
        panel->style = TextStyleRec{0, 0, 1, 12, 0};
        item = AddChild(panel);
        item->r = kItem;
        item->type = 7;
        item->handler = CustomControlItem;
    }
    void TearDown() override
    {
        // The waiter refers to a path local to the test, so it must not outlive the test, even one
        // that stopped at a failed assertion.
        Input::setWaiter(nullptr);
        gButtonImages = nullptr;
    }

    Int send(Int what, Int param = 0)
    {
        Msg m{what, param, 0, {}};
        return SendMsg(item, m);
    }
    // An item opened from a 'CNTL', then given an icon of the test's choice.
    void openWithIcon(Int cntlID = 300, Int iconID = 128)
    {
        ASSERT_EQ(send(kMsgOpen, cntlID), 1);
        // The id and the handle are replaced together, because SetIconButtonIcon compares ids to
        // decide whether there is anything to change.
        IconButtonOf(item)->iconID = iconID;
        IconButtonOf(item)->icon = GetResource(os("ICON"), iconID);
    }
    std::string row(Int v, Int left = 0, Int right = 44) const { return pixelRows(*port, Rect{v, left, v + 1, right})[0]; }
    // Column 1 is black under the 2-pixel border and white under the 1-pixel one. Row 20 is clear
    // of the top and bottom borders and of the test icon's black corner.
    bool pressedLook() const { return port->portBits.get(1, 20); }
};

TEST_F(IconButtonTest, OpenTakesTitleIconAndVisibilityFromAnIconButtonCntl)
{
    ASSERT_EQ(send(kMsgOpen, 300), 1);
    IconButton rec = IconButtonOf(item);
    ASSERT_TRUE(rec);
    EXPECT_EQ(item->handler, IconButtonHandler);
    EXPECT_EQ(rec->hilite, 0);
    // The icon id is the refCon's low 16 bits.
    EXPECT_EQ(rec->iconID, 4464);
    EXPECT_EQ(rec->icon, GetResource(os("ICON"), 4464));
    EXPECT_EQ(rec->title, pstr("Go"));
    EXPECT_EQ(item->disabled, 0);
    // A second open keeps the record.
    EXPECT_EQ(send(kMsgOpen, 301), 1);
    EXPECT_EQ(IconButtonOf(item), rec);

    // With the record gone the next open has to read its 'CNTL' again. The visible byte of 301 is
    // 0, which leaves the item disabled.
    item->data.reset();
    EXPECT_EQ(send(kMsgOpen, 301), 1);
    EXPECT_EQ(IconButtonOf(item)->iconID, 128);
    EXPECT_EQ(item->disabled, 1);
}

TEST_F(IconButtonTest, OtherCntlsAreLeftToTheControlItem)
{
    struct Case {
        Int id;
        Int answer;
    };
    // Another procID, a 'CNTL' too short for a title, a missing one.
    const Case cases[] = {{302, 0}, {303, 0}, {999, 1}};
    // One item serves all the cases, since none of them may leave a record or change the handler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(send(kMsgOpen, c.id), c.answer);
        EXPECT_FALSE(IconButtonOf(item));
        EXPECT_EQ(item->handler, CustomControlItem);
        EXPECT_EQ(item->disabled, 0);
    }
}

TEST_F(IconButtonTest, FrameDrawsThePictureAndOrsTheIconShiftedWhenPressed)
{
    openWithIcon();
    const std::string up = "#...##" + std::string(35, '.') + "#..";
    const std::string down = "##......##" + std::string(30, '.') + "##..";
    struct Case {
        Int hilite;
        std::string iconRow;
    };
    // Row 9 is the icon's first row: raised, the border is column 0 and the icon columns 4 and 5;
    // pressed, the border is columns 0 and 1 and the icon columns 8 and 9. Values 254 and 255 show
    // the raised picture without an icon.
    const Case cases[] = {{0, up}, {1, down}, {253, down}, {254, "#" + std::string(40, '.') + "#.."},
                          {255, "#" + std::string(40, '.') + "#.."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hilite);
        // The port is not cleared between cases, so going from 253 to 254 also proves that the
        // picture overwrites the old border and icon instead of being ORed over them.
        DrawButtonFrame(item, c.hilite);
        EXPECT_EQ(row(9), c.iconRow);
        EXPECT_EQ(row(2), std::string(42, '#') + "..");
    }
    // An icon under 128 bytes is not drawn.
    openWithIcon(300, 130);
    DrawButtonFrame(item, 0);
    EXPECT_EQ(row(9), "#" + std::string(40, '.') + "#..");
}

TEST_F(IconButtonTest, NarrowItemsSqueezeThePicture)
{
    openWithIcon();
    // The item is now narrower than the picture, and columns 30 and 31 must stay white because
    // they lie outside it.
    item->r = Rect{0, 0, 50, 30};
    DrawButtonFrame(item, 0);
    // The 42-pixel picture scaled into 30 columns.
    EXPECT_EQ(row(2, 0, 32), std::string(30, '#') + "..");
}

TEST_F(IconButtonTest, TitleLinesAreCentredVerticallyBesideThePicture)
{
    // A title of n lines fills 8n of the item's 50 rows and starts at (50 - 8n) / 2. One line
    // starts at 21. Three lines take 24 rows from 13, and the empty middle line leaves rows 21 to
    // 28 without ink.
    struct Case {
        std::string title;
        std::vector<Int> inkRows;
    };
    // Lines 8 pixels high (ascent 6, descent 2; the boxes fill both), the last line's baseline at the
    // bottom less the pad, the lines above it rising a line height each.
    const Case cases[] = {{"A", {21, 22, 23, 24, 25, 26, 27, 28}},
                          {"A\r\rB", {13, 14, 15, 16, 17, 18, 19, 20, 29, 30, 31, 32, 33, 34, 35, 36}},
                          {"", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh port for each case keeps the ink of the previous title out of the count.
        port = testPort(Rect{0, 0, 50, 112});
        SetPort(port);
        item->data = std::make_shared<IconButtonRec>(IconButtonRec{0, 0, nullptr, pstr(c.title)});
        // Font 20 is only a marker that differs from the panel's font 0, so a font left changed by
        // DrawButtonTitle is noticed below.
        TextFont(20);
        DrawButtonTitle(item);
        std::vector<Int> ink;
        for (Int v = 0; v < 50; ++v)
            if (row(v, 47, 112).find('#') != std::string::npos) ink.push_back(v);
        EXPECT_EQ(ink, c.inkRows);
        EXPECT_EQ(row(21, 0, 47), std::string(47, '.'));
        // The port's font is put back.
        EXPECT_EQ(thePort->txFont, 20);
    }
    // No room right of the picture: no title.
    item->r = Rect{0, 0, 50, 47};
    item->data = std::make_shared<IconButtonRec>(IconButtonRec{0, 0, nullptr, pstr("A")});
    port = testPort(Rect{0, 0, 50, 112});
    SetPort(port);
    DrawButtonTitle(item);
    EXPECT_EQ(pixelRows(*port), pixelRows(*testPort(Rect{0, 0, 50, 112})));
}

TEST_F(IconButtonTest, CountLinesCountsCarriageReturnsPlusOne)
{
    struct Case {
        std::string title;
        Int lines;
    };
    // An empty title still counts as one line, and a return at the end opens another: "A\r\rB\r"
    // has three returns and so four lines.
    const Case cases[] = {{"", 1}, {"Go", 1}, {"Go\rOn", 2}, {"\r", 2}, {"A\r\rB\r", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(CountLines(pstr(c.title)), c.lines);
    }
}

// Plays the mouse along the steps, one per wait of the tracking loop, noting the look shown before each.
struct MousePath {
    struct Step {
        Int h, v;
        bool down;
    };
    std::vector<Step> steps;
    // Grows by one entry per wait, so its size also tells which step comes next.
    std::vector<bool> looks;
};

void play(MousePath& path, const GrafPtr& port)
{
    // The path is held by reference and must outlive the waiter; the port is held by value.
    Input::setWaiter([&path, port](std::uint64_t) {
        Input& in = Input::shared();
        // The look is read before the mouse moves, so looks[0] is the answer to the click itself
        // and looks[k] the answer to step k - 1.
        path.looks.push_back(port->portBits.get(1, 20));
        const std::size_t k = path.looks.size() - 1;
        // Once the steps are used up the button is released where the mouse stands, so a loop that
        // waits longer than expected still ends.
        const MousePath::Step s = k < path.steps.size() ? path.steps[k] : MousePath::Step{in.mouse.h, in.mouse.v, false};
        in.mouse = Point{s.v, s.h};
        in.button = s.down;
    });
}

TEST_F(IconButtonTest, TrackingShowsThePressedLookOnlyWhileInside)
{
    openWithIcon();
    struct Case {
        const char* name;
        std::vector<MousePath::Step> steps;
        Int answer;
        std::vector<bool> looks;
    };
    // In the first case the move to h 120 is step 1, so the raised look appears at looks[2], and
    // the return shows as pressed at looks[3]. In the last case (99, 49) is the item's final pixel
    // inside, while h 100 is already outside because the right edge is exclusive.
    const Case cases[] = {
        {"out and back in", {{10, 10, true}, {120, 10, true}, {10, 10, true}, {10, 10, false}}, 1, {true, true, false, true}},
        {"released outside", {{10, 10, true}, {10, 60, true}, {10, 60, false}}, 0, {true, true, false}},
        {"released at once", {{10, 10, false}}, 1, {true}},
        {"dragged past the edge", {{99, 49, true}, {100, 49, true}, {100, 49, false}}, 0, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::shared().mouse = Point{10, 10};
        Input::shared().button = true;
        MousePath path{c.steps, {}};
        play(path, port);
        EXPECT_EQ(send(kMsgClick, Point{10, 10}.toLong()), c.answer);
        EXPECT_EQ(path.looks, c.looks);
        // The raised look is back when tracking ends, even after a release inside that answers 1.
        EXPECT_FALSE(pressedLook());
        // The path dies at the end of this pass, so the waiter that refers to it is taken away
        // first.
        Input::setWaiter(nullptr);
    }
}

TEST_F(IconButtonTest, AButtonShownInactiveIsNotTracked)
{
    openWithIcon();
    IconButtonOf(item)->hilite = 254;
    Input::shared().button = true;
    EXPECT_EQ(send(kMsgClick, 0), 0);
    EXPECT_FALSE(pressedLook());
    // Opening draws nothing, so a blank row means that the refused click drew nothing either.
    EXPECT_EQ(row(9), std::string(44, '.'));
}

TEST_F(IconButtonTest, SetIconButtonIconChangesOnlyADifferentIcon)
{
    // Starts from the blank icon, so that black corner pixels can only come from a later change of
    // icon.
    openWithIcon(300, 4464);
    const Handle blank = IconButtonOf(item)->icon;
    // The id already shown: nothing changes and nothing is drawn.
    SetIconButtonIcon(panel, 1, 4464, true);
    EXPECT_EQ(IconButtonOf(item)->icon, blank);
    EXPECT_EQ(row(9), std::string(44, '.'));
    // Not an item, or not an icon button: nothing.
    SetIconButtonIcon(panel, 2, 128, true);
    SetIconButtonIcon(nullptr, 1, 128, true);
    EXPECT_EQ(IconButtonOf(item)->iconID, 4464);

    // With the last argument false the record changes but the port stays blank.
    SetIconButtonIcon(panel, 1, 128, false);
    EXPECT_EQ(IconButtonOf(item)->iconID, 128);
    EXPECT_EQ(IconButtonOf(item)->icon, GetResource(os("ICON"), 128));
    EXPECT_EQ(row(9), std::string(44, '.'));
    // 129 has the same pixels as 128 under another id; asking for 128 again would count as no
    // change and draw nothing.
    SetIconButtonIcon(panel, 1, 129, true);
    EXPECT_EQ(row(9), "#...##" + std::string(35, '.') + "#..");
    // A disabled item takes the icon and draws nothing.
    port = testPort(Rect{0, 0, 50, 112});
    SetPort(port);
    item->disabled = 1;
    SetIconButtonIcon(panel, 1, 128, true);
    EXPECT_EQ(IconButtonOf(item)->iconID, 128);
    EXPECT_EQ(row(9), std::string(44, '.'));
}

TEST_F(IconButtonTest, UpdateDrawsFrameAndTitleAndCloseDropsTheRecord)
{
    ASSERT_EQ(send(kMsgOpen, 301), 1);
    // Only the handle is dropped. The record keeps icon id 128, which is what the update needs to
    // load the icon again.
    IconButtonOf(item)->icon = nullptr;
    item->handler = IconButtonHandler;
    EXPECT_EQ(send(kMsgUpdate, 0), 1);
    // The missing icon was loaded again.
    EXPECT_EQ(IconButtonOf(item)->icon, GetResource(os("ICON"), 128));
    EXPECT_EQ(row(9), "#...##" + std::string(35, '.') + "#..");
    // A title of one line covers rows 21 to 28, so row 23 crosses its ink.
    EXPECT_NE(row(23, 47, 112).find('#'), std::string::npos);
    EXPECT_EQ(send(kMsgTimer), 0);
    EXPECT_EQ(send(kMsgClose), 1);
    EXPECT_FALSE(item->data.has_value());
}

TEST(IconButtonImages, LoadedOnceFromTheGameFileAndReloadedAtANewDepth)
{
    ResourceManager::shared().resetForTesting();
    ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc");
    PanelsResetForTesting();
    // The load has to start without a list; the second call below must then keep the very same
    // one.
    gButtonImages = nullptr;
    LoadButtonImages();
    ASSERT_TRUE(gButtonImages);
    const ImageList first = gButtonImages;
    LoadButtonImages();
    EXPECT_EQ(gButtonImages, first);
    EXPECT_EQ(gButtonImages->resID, 129);
    EXPECT_EQ(gButtonImages->colorID, 10129);
    EXPECT_EQ(gButtonImages->depth, 1);
    ASSERT_EQ(gButtonImages->frames.size(), 2u);
    for (const BitMap& frame : gButtonImages->frames) {
        EXPECT_EQ(frame.bounds.width(), 42);
        EXPECT_EQ(frame.bounds.height(), 46);
    }
    // The items show the very pictures of the icon-button control definition.
    for (int down = 0; down < 2; ++down) {
        SCOPED_TRACE(down);
        const BitMap& frame = gButtonImages->frames[static_cast<std::size_t>(down)];
        const BitMap def = buttonBits(down == 1);
        for (Int v = 0; v < 46; ++v) {
            std::string mine, theirs;
            for (Int h = 0; h < 42; ++h) {
                // The frame is read from its own top-left corner, whatever its bounds are, while
                // the control definition's bits are read from 0.
                mine += frame.get(frame.bounds.left + h, frame.bounds.top + v) ? '#' : '.';
                theirs += def.get(h, v) ? '#' : '.';
            }
            EXPECT_EQ(mine, theirs) << "row " << v;
        }
    }
    // Two blank pictures would also match each other, so one pixel known to be black is checked as
    // well.
    EXPECT_TRUE(gButtonImages->frames[0].get(3, 0));

    GrafPtr port = testPort(Rect{0, 0, 50, 50});
    SetPort(port);
    View item = std::make_shared<ViewRec>();
    item->r = Rect{0, 0, 50, 50};
    item->data = std::make_shared<IconButtonRec>();
    // The list was loaded at depth 1. This update, with 8 as its parameter, has to bring it to
    // depth 4 with both frames still there.
    Msg update{kMsgUpdate, 8, 0, {}};
    EXPECT_EQ(CustomControlItem(item, update), 1);
    EXPECT_EQ(gButtonImages->depth, 4);
    EXPECT_EQ(gButtonImages->frames.size(), 2u);
    // A 46-row picture in a 50-row item starts at row 2, so this pixel belongs to the picture's
    // top row.
    EXPECT_TRUE(port->portBits.get(5, 2));
    gButtonImages = nullptr;
}

} // namespace
