/*
 * Drives the sprite engine and reads the outcome back as rows of '#' and '.', as list order or as
 * a record of calls. The drawing tests share a fixture in which a small port is made current, a
 * world is opened over the same bounds and sprites are added with their state set by hand.
 * SWAnimate then runs a move pass, a draw pass or both, as its last two arguments say. The script
 * tests open no port: they step scripts and note in which step a procedure was called.
 */
#include "Game/Sprites.h"

#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include "FontFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// The pixels of r in bm, '#' black and '.' white.
std::vector<std::string> Pixels(const BitMap& bm, const Rect& r) { return pixelRows(GrafPort(bm), r); }

// A bitmap drawn as rows of '#' and '.', its top-left corner at (top, left).
BitMap Picture(const std::vector<std::string>& rows, Int top = 0, Int left = 0)
{
    // The first row sets the width, so the rows must be equally long: a longer one is cut and a
    // shorter one would be read past its end. No rows make an empty bitmap.
    const Int width = rows.empty() ? 0 : static_cast<Int>(rows[0].size());
    BitMap bm(Rect{top, left, top + static_cast<Int>(rows.size()), left + width});
    for (Int v = 0; v < static_cast<Int>(rows.size()); ++v)
        for (Int h = 0; h < width; ++h) bm.set(left + h, top + v, rows[static_cast<std::size_t>(v)][static_cast<std::size_t>(h)] == '#');
    return bm;
}

// Follows the owning next links from the front. Together with the walk below it shows up a link
// that was mended in one direction only.
std::vector<Sprite> Order(const SpriteWorld& world)
{
    std::vector<Sprite> out;
    for (Sprite s = world->first; s; s = s->next) out.push_back(s);
    return out;
}

std::vector<Sprite> BackToFront(const SpriteWorld& world)
{
    std::vector<Sprite> out;
    for (Sprite s = world->last.lock(); s; s = s->prev.lock()) out.push_back(s);
    return out;
}

// A world of bounds (0, 0, 4, 12) shown in a window-sized port whose pixels the tests read.
class SpriteWorldTest : public ::testing::Test {
protected:
    // The screen must be current before SWOpenPort, because the world notes the current port as
    // its savePort, and the bounds must be set before it, because the new port is made over them.
    void SetUp() override
    {
        screen = GrafPort::make(Rect{0, 0, 4, 12});
        SetPort(screen);
        world = SpriteWorldRec::make();
        world->bounds = Rect{0, 0, 4, 12};
        SWOpenPort(world);
    }
    std::vector<std::string> Screen() const { return Pixels(screen->portBits, screen->portBits.bounds); }
    // A visible sprite showing the picture at (v, h).
    Sprite Add(const BitMap& image, Int v, Int h, Int mode = srcCopy, const BitMap& mask = BitMap{})
    {
        Sprite s = SWAddSprite(world);
        s->cur.visible = true;
        s->cur.image = image;
        s->cur.mask = mask;
        s->cur.src = image.bounds;
        s->cur.pos = Point{v, h};
        // Without SpriteSetFrame dst has to be worked out here. offsetBy takes across before down,
        // while Point takes down before across: bounds (0, 0, 1, 4) at v 1, h 2 give (1, 2, 2, 6).
        s->cur.dst = image.bounds.offsetBy(h, v);
        s->cur.mode = mode;
        // A pass without a rectangle redraws only changed sprites, so a new one has to be marked
        // to appear in it.
        s->changed = true;
        return s;
    }

    GrafPtr screen;
    SpriteWorld world;
};

TEST(Sprites, SetFrameWrapsOnceIntoTheFrameRange)
{
    BitMaps frames = std::make_shared<BitMapsRec>(5);
    // Frame i lies in row i of its own bounds, so the top of dst tells which frame was laid: 13
    // for frame 3 at row 10.
    for (Int i = 0; i < 5; ++i) frames->set(i, BitMap(Rect{i, 0, i + 1, 8}));
    struct Case {
        Int n, frame;
        bool hasImage;
    };
    // One count of five is added or taken off, no more: 5 becomes 0 and -1 becomes 4, but 12
    // becomes 7. That number is kept as curFrame although no frame has it, and the image is left
    // empty.
    const Case cases[] = {{5, 0, true}, {-1, 4, true}, {12, 7, false}, {3, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Sprite s = std::make_shared<SpriteRec>();
        s->lastFrame = 4;
        s->curFrame = 1;
        s->frames = frames;
        s->cur.pos = Point{10, 20};
        SpriteSetFrame(s, c.n);
        EXPECT_EQ(s->curFrame, c.frame);
        EXPECT_TRUE(s->changed);
        EXPECT_EQ(bool(s->cur.image.baseAddr), c.hasImage);
        if (c.hasImage) {
            EXPECT_EQ(s->cur.dst, Rect::tlbr(10 + c.frame, 20, 11 + c.frame, 28));
        }
    }
    // Setting the frame that is already current does not even mark the sprite, which is why other
    // tests start from curFrame -1 to have frame 0 taken up.
    Sprite same = std::make_shared<SpriteRec>();
    same->curFrame = 1;
    SpriteSetFrame(same, 1);
    EXPECT_FALSE(same->changed);
}

TEST(Sprites, GlidesRoundToTheNearestPixelAndMovesOnlyEverMarkChanged)
{
    Sprite s = std::make_shared<SpriteRec>();
    s->cur.dst = Rect{0, 0, 2, 2};
    SpriteMove(s, 3, 10, -5);
    EXPECT_FALSE(s->changed);
    std::vector<Int> hs, vs;
    for (int i = 0; i < 3; ++i) {
        SpriteStep(s);
        hs.push_back(s->cur.pos.h);
        vs.push_back(s->cur.pos.v);
    }
    // Places are rounded from the whole way, not added up from rounded steps: 3.33, 6.67 and 10
    // give 3, 7 and 10, where adding 3 each time would end at 9. Down, -1.67 and -3.33 give -2 and
    // -3.
    EXPECT_EQ(hs, (std::vector<Int>{3, 7, 10}));
    EXPECT_EQ(vs, (std::vector<Int>{-2, -3, -5}));
    EXPECT_EQ(s->cur.dst, Rect::tlbr(-5, 10, -3, 12));
    EXPECT_TRUE(s->changed);

    Sprite back = std::make_shared<SpriteRec>();
    // With 0 steps the move is made at once. Going there and back restores the position, but the
    // mark set by the first move is not taken back.
    SpriteMove(back, 0, 5, 0);
    SpriteMove(back, 0, -5, 0);
    EXPECT_EQ(back->cur.pos, Point{});
    EXPECT_TRUE(back->changed);
}

TEST(Sprites, InsertTakesThePositionCountedFromTheFront)
{
    struct Case {
        Int n;
        std::vector<int> order; // 0 = A, 1 = B, 2 = the new sprite
    };
    // The number is how many sprites stay in front of the new one, so 1 puts it between A and B. A
    // negative number counts as 0, and one past the end puts it at the back.
    const Case cases[] = {{0, {2, 0, 1}}, {-3, {2, 0, 1}}, {1, {0, 2, 1}}, {2, {0, 1, 2}}, {5, {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        SpriteWorld world = SpriteWorldRec::make();
        std::vector<Sprite> s = {SWAddSprite(world), SWAddSprite(world), std::make_shared<SpriteRec>()};
        EXPECT_EQ(SWInsertSprite(world, s[2], c.n), s[2]);
        std::vector<Sprite> expected;
        for (int i : c.order) expected.push_back(s[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Order(world), expected);
        EXPECT_EQ(BackToFront(world), std::vector<Sprite>(expected.rbegin(), expected.rend()));
    }
    SpriteWorld empty = SpriteWorldRec::make();
    Sprite made = SWInsertSprite(empty, nullptr, 3);
    ASSERT_TRUE(made);
    EXPECT_EQ(Order(empty), std::vector<Sprite>{made});
    EXPECT_EQ(empty->last.lock(), made);
}

TEST(Sprites, RemoveAndDisposeUnlinkAndFixTheEnds)
{
    SpriteWorld world = SpriteWorldRec::make();
    Sprite a = SWAddSprite(world), b = SWAddSprite(world), c = SWAddSprite(world);
    // The argument is the very link that the removal rewrites. The sprite taken out must still be
    // a, not whatever first names afterwards.
    SWRemoveSprite(world, world->first); // a link of the list itself
    EXPECT_EQ(Order(world), (std::vector<Sprite>{b, c}));
    EXPECT_FALSE(a->next);
    SWRemoveSprite(world, c);
    EXPECT_EQ(Order(world), std::vector<Sprite>{b});
    EXPECT_EQ(world->last.lock(), b);
    SWRemoveSprite(world, a); // no longer in the list
    SWRemoveSprite(world, nullptr);
    EXPECT_EQ(Order(world), std::vector<Sprite>{b});

    // c goes back in after its removal. The test itself holds b and c, so they outlive the list,
    // and SWDispose has to clear their links and script rather than leave that to their
    // destruction.
    c->script = std::make_shared<const Bytes>(hex("02ff"));
    SWAddSprite(world, c);
    SWDispose(world);
    EXPECT_FALSE(world->first);
    EXPECT_FALSE(world->last.lock());
    EXPECT_FALSE(b->next);
    EXPECT_FALSE(c->prev.lock());
    EXPECT_FALSE(c->script);
}

TEST(Sprites, ALongListIsReleasedWithoutRecursion)
{
    SpriteWorld world = SpriteWorldRec::make();
    // Each sprite owns the next, so merely letting go of the first would nest 200000 destructors
    // and overflow the stack. The list has to be taken apart link by link; reaching SUCCEED is the
    // result.
    for (int i = 0; i < 200000; ++i) SWAddSprite(world);
    world.reset();
    SUCCEED();
}

TEST_F(SpriteWorldTest, OpenPortGivesAWhitePortOverTheBoundsAndKeepsTheCurrentPort)
{
    EXPECT_EQ(thePort, screen);
    EXPECT_EQ(world->savePort, screen);
    ASSERT_TRUE(world->port);
    EXPECT_EQ(world->port->portBits.bounds, world->bounds);
    EXPECT_EQ(world->port->portRect, world->bounds);
    EXPECT_EQ(Pixels(world->port->portBits, world->bounds), std::vector<std::string>(4, "............"));
}

TEST_F(SpriteWorldTest, PlottingModesCombineTheImageWithTheBackground)
{
    // Background columns 0-5 black; a 1 by 4 image "#.#." drawn across the edge at h 4.
    world->drawBackground = [](const Rect& r) {
        FastEraseRect(r);
        PaintRect(Rect{r.top, 0, r.bottom, 6}.intersection(r));
    };
    struct Case {
        Int mode;
        const char* row;
    };
    // The image lies over black columns 4 and 5 and white columns 6 and 7, so a row shows all four
    // pairs of image and background pixel. With srcXor black on black turns white, white on black
    // stays black, black on white is black and white on white stays white: ".##." from column 4.
    const Case cases[] = {
        {srcCopy, "#####.#....."},    {srcOr, "#######....."}, {srcXor, "####.##....."},
        {srcBic, "####.#......"},     {notSrcCopy, "####.#.#...."}, {notSrcOr, "######.#...."},
        {patCopy | srcOr, "#######....."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Emptied by hand so that a mode is drawn by its own sprite alone; last has to go with
        // first, since the next sprite is added at the back.
        world->first = nullptr;
        world->last.reset();
        Add(Picture({"#.#."}), 0, 4, c.mode);
        SWAnimate(world, Rect{0, 0, 1, 12}, false, true);
        EXPECT_EQ(Screen()[0], c.row);
    }
}

TEST_F(SpriteWorldTest, MaskedPlottingClearsUnderTheMaskAndInvertsUnderTheImage)
{
    PaintRect(Rect{0, 0, 4, 12});
    world->drawBackground = [](const Rect& r) { PaintRect(r); };
    // The mask covers columns 1-3 only; the image's pixel at column 0 falls outside it.
    const BitMap image = Picture({"#.#.", "##.."}, 0, 0);
    const BitMap mask = Picture({".###", ".##."}, 0, 0);
    // Mode -1 whitens the pixels under the mask, then inverts those under the image. In row 1 the
    // mask clears columns 3 to 5 and the image inverts 2 and 4, so 2 turns white although the mask
    // misses it and 4 comes back black: "..#." from column 2.
    Add(image, 1, 2, -1, mask);
    SWAnimate(world, Rect{0, 0, 4, 12}, false, true);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"############", "##..#.######", "##.#.#######", "############"}));
}

// A sprite covers exactly the pixels its plotting changes over a white or a black background, in every
// mode: masked where its mask or its image is set, the whole image in copy mode, only the bits that count
// in the others; never the rest of its rectangle.
TEST_F(SpriteWorldTest, ASpriteCoversThePixelsItsPlottingChanges)
{
    // In the empty third row srcCopy still writes its white, while srcOr, srcXor and srcBic leave
    // the background as it is, so the row tells them apart.
    const BitMap image = Picture({"#.#.", "##..", "...."}, 0, 0);
    const BitMap mask = Picture({".###", ".##.", "...."}, 0, 0);
    for (const Int mode : {Int{-1}, srcCopy, srcOr, srcXor, srcBic, notSrcCopy, notSrcOr}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> changed(4, std::string(12, '.'));
        Sprite s;
        // One background cannot show every change: srcOr leaves black alone and srcBic leaves
        // white alone. A pixel counts as changed if it differs over either.
        for (const Boolean black : {false, true}) {
            world->first = nullptr;
            world->last.reset();
            world->drawBackground = [black](const Rect& r) {
                FastEraseRect(r);
                if (black) PaintRect(r);
            };
            s = Add(image, 1, 3, mode, mode == -1 ? mask : BitMap{});
            SWAnimate(world, Rect{0, 0, 4, 12}, false, true);
            const std::vector<std::string> shown = Screen();
            for (std::size_t v = 0; v < shown.size(); ++v)
                for (std::size_t h = 0; h < shown[v].size(); ++h)
                    if ((shown[v][h] == '#') != black) changed[v][h] = '#';
        }
        std::vector<std::string> covers(4, std::string(12, '.'));
        for (Int v = 0; v < 4; ++v)
            for (Int h = 0; h < 12; ++h)
                if (SpriteCovers(s->cur, Point{v, h})) covers[static_cast<std::size_t>(v)][static_cast<std::size_t>(h)] = '#';
        EXPECT_EQ(covers, changed);
    }
}

TEST_F(SpriteWorldTest, FramesAreLaidByTheirBoundsFromTheSpritesOrigin)
{
    // A frame whose bounds start at (1, 2) shows 1 row down and 2 columns right of the origin.
    BitMaps frames = std::make_shared<BitMapsRec>(std::vector<BitMap>{Picture({"##"}, 1, 2)});
    Sprite s = SWAddSprite(world);
    s->frames = frames;
    s->cur.visible = true;
    s->cur.pos = Point{1, 3};
    // Origin (1, 3) and bounds (1, 2) should add up to row 2, column 5. The current frame is put
    // out of range first, or setting frame 0 could be passed over as no change.
    s->curFrame = -1;
    SpriteSetFrame(s, 0);
    SWAnimate(world, std::nullopt, false, true);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"............", "............", ".....##.....", "............"}));
}

TEST_F(SpriteWorldTest, AStepRedrawsOldAndNewRectanglesOfChangedSpritesOnly)
{
    Sprite mover = Add(Picture({"##"}), 0, 0);
    Add(Picture({"#"}), 3, 11);
    SWAnimate(world, std::nullopt, false, true);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"##..........", "............", "............", "...........#"}));
    // Something drawn over the still sprite behind the engine's back stays: the still one is not redrawn.
    PaintRect(Rect{2, 8, 4, 12});
    // With 0 steps the sprite is moved within the move pass, so the draw pass after it has the old
    // place at (0, 0) to restore and the new one at (1, 3) to draw.
    mover->moveProc = [](const Sprite& s) { SpriteMove(s, 0, 3, 1); };
    SWAnimate(world, std::nullopt, true, true);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"............", "...##.......", "........####", "........####"}));
}

TEST_F(SpriteWorldTest, ASpriteTurningInvisibleIsRedrawnWithThoseBehindInTheirOldState)
{
    Sprite front = Add(Picture({"####"}), 0, 0);
    Sprite back = Add(Picture({"#"}), 0, 1);
    SWAnimate(world, std::nullopt, false, true);
    // In one step the front sprite hides and the one behind moves away. The draw pass is run by hand to
    // look between the two redraws: while the front one's rectangle is redrawn, the one behind has not had
    // its turn and is shown where the screen still shows it.
    front->moveProc = [](const Sprite& s) {
        s->cur.visible = false;
        s->changed = true;
    };
    back->moveProc = [](const Sprite& s) { SpriteMove(s, 0, 4, 2); };
    // After the move pass alone cur holds the new state of both sprites, while old still holds
    // what the screen shows.
    SWAnimate(world, std::nullopt, true, false);
    SWDraw(world, front, front->old.dst, false);
    EXPECT_EQ(Screen()[0], ".#..........");
    SWDraw(world, back, Rect::tlbr(0, 1, 3, 6), true);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"............", "............", ".....#......", "............"}));
}

TEST_F(SpriteWorldTest, AWorldWithoutSpritesDrawsNothingNotEvenItsBackground)
{
    int painted = 0;
    world->drawBackground = [&](const Rect&) { ++painted; };
    PaintRect(Rect{0, 0, 1, 12});
    SWAnimate(world, Rect{0, 0, 4, 12}, true, true);
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(Screen()[0], "############");
}

TEST_F(SpriteWorldTest, ADeadSpriteLeavesTheListButStaysOnScreen)
{
    Sprite s = Add(Picture({"##"}), 0, 0);
    SWAnimate(world, std::nullopt, false, true);
    // The sprite neither hides nor marks itself changed. The pass unlinks it without redrawing its
    // rectangle, so its last image stays.
    s->moveProc = [](const Sprite& self) { self->dead = true; };
    SWAnimate(world, std::nullopt, true, true);
    EXPECT_FALSE(world->first);
    EXPECT_EQ(Screen()[0], "##..........");
}

TEST_F(SpriteWorldTest, CountersAdvanceFramesAndPositionsEveryIntervalPasses)
{
    BitMaps frames = std::make_shared<BitMapsRec>(std::vector<BitMap>{Picture({"#"}), Picture({"##"})});
    Sprite s = SWAddSprite(world);
    s->frames = frames;
    s->cur.visible = true;
    s->curFrame = -1;
    SpriteSetFrame(s, 0);
    s->frameInterval = 2;
    s->moveInterval = 3;
    s->moveDH = 2;
    s->moveDV = 1;
    std::vector<std::string> trace;
    for (int i = 0; i < 6; ++i) {
        SWAnimate(world, std::nullopt, true, true);
        // An entry is frame@h,v after the pass, with a star while changed is set. The frame turns
        // on passes 2, 4 and 6 and the place on 3 and 6; on pass 5 neither does and the mark is
        // gone.
        trace.push_back(std::to_string(s->curFrame) + "@" + std::to_string(s->cur.pos.h) + "," + std::to_string(s->cur.pos.v) +
                        (s->changed ? "*" : ""));
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"0@0,0", "1@0,0*", "1@2,1*", "0@2,1*", "0@2,1", "1@4,2*"}));
    EXPECT_EQ(Screen(), (std::vector<std::string>{"............", "............", "....##......", "............"}));
}

TEST(Sprites, MakeMaskFillsTheSilhouetteOverTheWholeStoredRow)
{
    BitMaps frames = std::make_shared<BitMapsRec>(std::vector<BitMap>{Picture({"###.....", "#.#.....", "###....#"}, 5, 1)});
    BitMaps masks = std::make_shared<BitMapsRec>(1);
    MakeMask(frames, 0, masks);
    const BitMap mask = (*masks)[0];
    EXPECT_EQ(mask.bounds, (*frames)[0].bounds);
    EXPECT_EQ(mask.rowBytes, (*frames)[0].rowBytes);
    // Rows are stored in whole 16-bit words, so eight pixels lie in rows of sixteen, and the spare
    // half must stay white. The white pixel inside the ring is filled; the gap before the lone
    // pixel in the bottom row is open to the outside and stays clear.
    const Rect stored{5, 1, 8, 1 + 16};
    EXPECT_EQ(Pixels(mask, stored), (std::vector<std::string>{"###.............", "###.............", "###....#........"}));
    MakeMask(frames, 1, masks); // outside the frames: the empty mask, ignored outside the masks
    EXPECT_EQ(masks->count(), 1);
    BitMaps two = std::make_shared<BitMapsRec>(2);
    MakeMask(frames, 1, two);
    EXPECT_FALSE((*two)[1].baseAddr);
}

TEST(Sprites, FastEraseRectIgnoresTheClipAndRestoresPortState)
{
    GrafPtr port = GrafPort::make(Rect{0, 0, 2, 8});
    SetPort(port);
    PaintRect(Rect{0, 0, 2, 8});
    // The painting has to come before this, as the empty clip would stop it. Under this clip and
    // the gray pattern an ordinary erase would change nothing, while FastEraseRect has to whiten
    // columns 2 to 4.
    ClipRect(Rect{});
    BackPat(qd.gray);
    FastEraseRect(Rect{0, 2, 2, 5});
    EXPECT_EQ(Pixels(port->portBits, port->portBits.bounds), (std::vector<std::string>{"##...###", "##...###"}));
    EXPECT_EQ(port->bkPat, qd.gray);
    EXPECT_TRUE(port->clipRgn->region.isEmpty());
}

// ---------------------------------------------------------------------------------------------------
// Scripts

// A scripted sprite in a world of its own; the world's procedure (opcode 13) records "value@step".
struct ScriptRun {
    SpriteWorld world = SpriteWorldRec::make();
    std::vector<std::string> calls;
    int step = 0;

    // The procedure keeps a pointer to this object, so a ScriptRun has to stay where it was made
    // for as long as its world runs.
    ScriptRun() { world->scriptProc = [this](Int v) { calls.push_back(std::to_string(v) + "@" + std::to_string(step)); }; }
    Sprite Add(const char* script)
    {
        Sprite s = SWAddSprite(world);
        s->script = std::make_shared<const Bytes>(hex(script));
        s->lastFrame = 9;
        return s;
    }
    // Move passes only, numbered from 1.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Counted before the pass, so that a call made during the first pass reads @1.
            ++step;
            SWAnimate(world, std::nullopt, true, false);
        }
    }
};

// Instructions: length, opcode, arguments.
constexpr const char* kEnd = "02ff";
// Length 4, opcode 13 and the value in four hex digits: Call(1) is 040d0001. The mask keeps a
// negative value to four digits.
std::string Call(int v) { char b[16]; std::snprintf(b, sizeof b, "040d%04x", v & 0xFFFF); return b; }

TEST(SpriteScripts, InstructionsThatTakeTimeEndTheStep)
{
    struct Case {
        const char* name;
        std::string script;
        int steps;
        std::vector<std::string> calls;
    };
    // The step in which an instruction is met counts towards its time: a wait of 3 uses up steps 1
    // to 3 and the call comes in step 4. A loop's count is of repeats: with 1 the body runs in
    // steps 1 and 2, and step 3 goes past it. Its last four bytes are the place in the script to
    // go back to.
    const Case cases[] = {
        {"a wait of 3 takes three steps", "04010003" + Call(1) + kEnd, 5, {"1@4"}},
        {"a wait of 0 goes on at once", "04010000" + Call(1) + kEnd, 2, {"1@1"}},
        {"a glide over 2 steps takes two", "0802000200050000" + Call(1) + kEnd, 4, {"1@3"}},
        {"a glide of 0 steps goes on", "0802000000050000" + Call(1) + kEnd, 2, {"1@1"}},
        {"zero-time instructions run on in one step", "0200" + Call(1) + "0209" + "04040002" + Call(2) + "04010001" + Call(3) + kEnd,
         3, {"1@1", "2@1", "3@2"}},
        {"a loop of count 1 runs its body twice", Call(1) + "04010001" + "0807000100000000" + Call(2) + kEnd, 4,
         {"1@1", "1@2", "2@3"}},
        {"a loop of count 0 runs for ever", Call(1) + "04010001" + "0807000000000000" + kEnd, 4, {"1@1", "1@2", "1@3", "1@4"}},
        {"a negative wait never completes", "0401ffff" + Call(1) + kEnd, 6, {}},
        {"an unsatisfied flag wait holds", "040b0001" + Call(1) + kEnd, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun run;
        run.Add(c.script.c_str());
        run.Steps(c.steps);
        EXPECT_EQ(run.calls, c.calls);
    }
}

TEST(SpriteScripts, StepsShowSetFramesAndGlide)
{
    ScriptRun run;
    BitMaps frames = std::make_shared<BitMapsRec>(10);
    for (Int i = 0; i < 10; ++i) frames->set(i, BitMap(Rect{0, 0, 1, i + 1}));
    // show; frame 2; glideTo 2, (10, 4); next frame; previous frame x2; wait 1; mode -1; hide; end
    Sprite s = run.Add("0209 04040002 08030002000a0004 0205 0206 0206 04010001 040cffff 0208 02ff");
    s->frames = frames;
    run.Steps(1);
    EXPECT_TRUE(s->cur.visible);
    EXPECT_EQ(s->curFrame, 2);
    // The show and the frame take no time, so the first half of the glide falls in the same step.
    // Its arguments are across, then down: halfway to h 10, v 4 is (2, 5), and frame 2 is 3 wide.
    EXPECT_EQ(s->cur.pos, (Point{2, 5}));
    EXPECT_EQ(s->cur.dst, Rect::tlbr(2, 5, 3, 8));
    EXPECT_TRUE(s->changed);
    run.Steps(1);
    EXPECT_EQ(s->cur.pos, (Point{4, 10}));
    run.Steps(1);
    EXPECT_EQ(s->curFrame, 1);
    EXPECT_EQ(s->cur.mode, 0);
    run.Steps(1);
    EXPECT_EQ(s->cur.mode, -1);
    EXPECT_FALSE(s->cur.visible);
    EXPECT_TRUE(s->changed);
    EXPECT_TRUE(s->dead);
    EXPECT_FALSE(run.world->first);
    EXPECT_FALSE(s->script);

    // The glide to a place counts from where the sprite stands, across and down.
    ScriptRun placed;
    Sprite p = placed.Add("08030002000a0004 02ff");
    p->frames = frames;
    p->cur.pos = Point{6, 3};
    placed.Steps(1);
    // From (6, 3) to (4, 10) half the way is -1 down and 3.5 across, and 6.5 is rounded up to 7.
    EXPECT_EQ(p->cur.pos, (Point{5, 7}));
    placed.Steps(1);
    EXPECT_EQ(p->cur.pos, (Point{4, 10}));
}

TEST(SpriteScripts, AFlagSetLaterInThePassIsSeenInTheNextStep)
{
    ScriptRun run;
    run.Add(("040b0005" + Call(1) + kEnd).c_str());       // front: waits for 5
    run.Add(("040a0005 04010003" + Call(2) + kEnd).c_str()); // behind: sets 5
    // Sprites are stepped from the front. In step 1 the front one looks before 5 is set and holds;
    // in step 2 it finds the flag, which the world keeps. The wait of 3 holds back the second
    // sprite's own call.
    run.Steps(2);
    EXPECT_EQ(run.calls, std::vector<std::string>{"1@2"});
    EXPECT_EQ(run.world->scriptFlag, 5);
}

TEST(SpriteScripts, SpriteProceduresGoOnOrEndTheStep)
{
    ScriptRun run;
    // callSprite 1; callWorld 1; callSprite 2; callWorld 2; callSprite 3; callWorld 3; end
    Sprite s = run.Add(("04fe0001" + Call(1) + "04fe0002" + Call(2) + "04fe0003" + Call(3) + kEnd).c_str());
    std::vector<std::string> seen;
    s->scriptProc = [&](Int v, const Sprite& self, Boolean first) {
        seen.push_back(std::to_string(v) + (first ? "f" : "") + "@" + std::to_string(run.step));
        // Instructions here are four bytes long, so place 4 is Call(1). After a true answer the
        // engine moves on by the length of the instruction that scriptPC now names, arriving at 8.
        if (v == 1) self->scriptPC = 4; // onto the call after it, which is then passed over
        if (v == 3) self->scriptProc = nullptr;
        return v != 2;
    };
    run.Steps(3);
    // A false answer ends the step; the instruction after it runs in the next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"1f@1", "2f@1", "3f@2"}));
    EXPECT_EQ(run.calls, (std::vector<std::string>{"2@2", "3@2"}));
    EXPECT_TRUE(s->dead);

    // A replaced script is taken up at once.
    ScriptRun replaced;
    Sprite r = replaced.Add(("04fe0000" + Call(1) + kEnd).c_str());
    r->scriptProc = [](Int, const Sprite& self, Boolean) {
        self->script = std::make_shared<const Bytes>(hex("0200 0200" + Call(9) + kEnd));
        // Place 2 is the second short instruction of the new script. It is passed over by its own
        // length, so the call of 9 at place 4 follows in the same step.
        self->scriptPC = 2;
        return true;
    };
    replaced.Steps(1);
    EXPECT_EQ(replaced.calls, std::vector<std::string>{"9@1"});
}

TEST(SpriteScripts, RunningOffTheEndEndsTheSpriteOrBreaksTheScript)
{
    struct Case {
        const char* name;
        const char* script;
        bool ok;
        bool dead;
    };
    // After 0200 the counter stands at 2. One byte there is too few for a length and an opcode and
    // ends the sprite; none at all breaks the script. A loop that takes no time would turn for
    // ever within one step, so it has to count as broken too.
    const Case cases[] = {
        {"one byte left at the program counter ends the sprite", "0200 09", true, true},
        {"going on past the end breaks it", "0200", false, false},
        {"an unknown opcode breaks it", "0263 02ff", false, false},
        {"a loop to outside the script breaks it", "0807000100000040 02ff", false, false},
        {"a loop through instructions that take no time breaks it", "0200 0807000000000000", false, false},
        {"an instruction of length 0 breaks it", "0000 02ff", false, false},
        {"an empty script breaks it", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun run;
        Sprite s = run.Add(c.script);
        // Stepped directly, because a move pass over a broken script ends the program.
        EXPECT_EQ(SWStepScript(run.world, s), c.ok);
        EXPECT_EQ(s->dead, c.dead);
    }
    // An argument half outside the script reads as 0: frame 0, then the script is broken.
    ScriptRun run;
    // Length 3 leaves one byte for a two-byte argument. The argument reads as 0, not 7f00, and the
    // counter then stands at the end, so the step fails.
    Sprite s = run.Add("0304 7f");
    s->curFrame = 5;
    EXPECT_FALSE(SWStepScript(run.world, s));
    EXPECT_EQ(s->curFrame, 0);
}

TEST(SpriteScripts, ABrokenScriptEndsTheGame)
{
    // Without the game's resources the fatal alert cannot wait for an answer, whatever ran before.
    ResourceManager::shared().resetForTesting();
    // The block runs in a child process, so its exit does not end the tests. Any exit status
    // passes, but death by a signal does not.
    EXPECT_EXIT(
        {
            ScriptRun run;
            run.Add("0263");
            run.Steps(1);
        },
        [](int status) { return WIFEXITED(status); }, "");
}

TEST(SpriteScripts, ScriptRecordsAreFoundByTheirLengths)
{
    // A count, then records whose four-byte length includes itself: 6 is 4 and the two bytes 0209.
    // The last one says 9 though only two bytes follow its length, and those two are returned.
    Handle res = makeHandle(hex("0003 00000006 0209 00000008 0401 0003 00000009 02ff"));
    struct Case {
        Int k;
        const char* bytes; // nullptr: none
    };
    const Case cases[] = {{0, "0209"}, {1, "04010003"}, {2, "02ff"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        SpriteScript s = ScriptRecord(res, c.k);
        if (!c.bytes) {
            EXPECT_FALSE(s);
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(*s, hex(c.bytes));
    }
    EXPECT_FALSE(ScriptRecord(makeHandle(hex("0001 00000002 0000 00000006 02ff")), 1));
    EXPECT_FALSE(ScriptRecord(nullptr, 0));
}

TEST(SpriteScripts, CompiledScriptsRunFromTheGamesResources)
{
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    Handle res = GetResource(os("Scpt"), 32000);
    ASSERT_TRUE(res);
    ScriptRun run;
    Sprite s = SWAddSprite(run.world);
    s->lastFrame = 3;
    s->script = ScriptRecord(res, 0);
    Sprite looping = SWAddSprite(run.world);
    looping->lastFrame = 2;
    looping->script = ScriptRecord(res, 1);
    ASSERT_TRUE(s->script && looping->script);
    run.Steps(6);
    // The first script calls once, in step 5, and has ended by step 6, so its sprite is off the
    // list; the second keeps turning through its three frames, one a step.
    EXPECT_EQ(run.calls, std::vector<std::string>{"7@5"});
    EXPECT_EQ(s->cur.pos, (Point{0, 10}));
    EXPECT_EQ(Order(run.world), std::vector<Sprite>{looping});
    EXPECT_EQ(looping->curFrame, 0); // 1, 2, 0, 1, 2, 0
}

} // namespace
