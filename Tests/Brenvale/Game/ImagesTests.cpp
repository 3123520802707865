/*
 * Checks how packed image frames are decoded, mirrored, loaded into lists and drawn. Most tests
 * build a resource byte by byte, decode it either directly or through LoadAllFrames, and compare
 * the result as hex rows or as pixel pictures; one reads the built game file instead. The resource
 * manager and the mirror switch are shared by the whole process, so tests that reuse a resource id
 * with new data reset the manager first, and the switch is turned off again right after each
 * mirrored load.
 */
#include "Game/Images.h"

#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include "FontFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A frame record: length, reserved, rowBytes, bounds, then the packed data padded to an even length.
Bytes FrameRecord(Int rowBytes, Rect bounds, const Bytes& data)
{
    ByteWriter w;
    Bytes padded = data;
    // The pad byte keeps the next record at an even offset, and it is counted in the length.
    if (padded.size() % 2) padded.push_back(0);
    // The header is 4 + 4 + 2 + 8 = 18 bytes. Two bytes of data therefore give a length of 20,
    // which is also the distance to the next record.
    w.u32(18 + static_cast<Int>(padded.size()));
    w.u32(0);
    w.u16(rowBytes);
    w.u16(bounds.top);
    w.u16(bounds.left);
    w.u16(bounds.bottom);
    w.u16(bounds.right);
    w.raw(padded);
    return w.bytes;
}

Bytes ImagResource(const std::vector<Bytes>& records)
{
    ByteWriter w;
    // Only a count precedes the records. There is no table of offsets, so a record is reached by
    // adding up the lengths of those before it, starting at byte 2.
    w.u16(static_cast<Int>(records.size()));
    for (const auto& r : records) w.raw(r);
    return w.bytes;
}

// Each row of the block as hex bytes, e.g. "a1 b2".
std::vector<std::string> HexRows(const BitMap& bm)
{
    std::vector<std::string> rows;
    // An empty frame gives no rows, which lets the tables below write it as {}.
    if (!bm.baseAddr || bm.rowBytes <= 0) return rows;
    // Rows are counted from the size of the block and not from the bounds, so a block of the wrong
    // size shows up as extra or lacking rows.
    for (Int y = 0; y * bm.rowBytes < bm.baseAddr->count(); ++y) {
        std::string row;
        for (Int x = 0; x < bm.rowBytes; ++x) {
            // Room for a space, two hex digits and the closing zero.
            char b[4];
            std::snprintf(b, sizeof b, "%s%02x", x ? " " : "", static_cast<unsigned>(bm.baseAddr->u8(y * bm.rowBytes + x)));
            row += b;
        }
        rows.push_back(row);
    }
    return rows;
}

// The pixels of r in bm, '#' black and '.' white.
std::vector<std::string> Pixels(const BitMap& bm, const Rect& r) { return pixelRows(GrafPort(bm), r); }

void OpenImag(Int id, const Bytes& data) { openTestResources({{"Imag", id, data}}); }

TEST(Images, UnpackFrameDecodesEachColumnsCodes)
{
    struct Case {
        const char* name;
        Int rowBytes;
        Rect bounds;
        const char* data;
        std::vector<std::string> rows;
        Int next; // offset after the packed data, from the record's start
    };
    std::vector<std::string> pairs128;
    for (int i = 0; i < 128; ++i) pairs128.push_back(i % 2 ? "55" : "aa");
    // The data fills one byte column from top to bottom before the next. A code from 1 to 127
    // copies that many bytes, -2 to -64 repeats one byte, and -65 to -128 writes a byte pair -code
    // - 64 times. In the second case 05 has only 3 rows to fill, so it takes 11 22 33, and fd, or
    // -3, then writes 44 three times into the second column.
    const Case cases[] = {
        {"zero codes change nothing", 1, {0, 0, 5, 8}, "02 a1 a2 00 fd a3", {"a1", "a2", "a3", "a3", "a3"}, 24},
        {"a literal cut by the column's end leaves its rest as codes", 2, {0, 0, 3, 16}, "05 11 22 33 fd 44",
         {"11 44", "22 44", "33 44"}, 24},
        {"a repeat cut by the column's end is consumed whole", 2, {0, 0, 2, 16}, "fd 77 fe 88", {"77 88", "77 88"}, 22},
        {"-65 writes one pair", 1, {0, 0, 2, 8}, "bf 12 34", {"12", "34"}, 22},
        {"-128 writes 64 pairs", 1, {0, 0, 128, 8}, "80 aa 55", pairs128, 22},
        {"a pair on the last row writes its first byte", 2, {0, 0, 3, 16}, "bf 12 34 bf 56 78 fd 9a",
         {"12 9a", "34 9a", "56 9a"}, 26},
        {"bounds away from the origin are kept", 1, {10, 20, 12, 28}, "fe 0f", {"0f", "0f"}, 20},
        {"a frame of no rows reads no codes", 2, {4, 0, 4, 16}, "", {}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle res = makeHandle(FrameRecord(c.rowBytes, c.bounds, hex(c.data)));
        // The offset goes in as the start of the record and comes out just past its packed data,
        // such as 18 + 6 = 24 in the first case.
        Int offset = 0;
        BitMap bm;
        UnpackFrame(res, offset, bm);
        // Even a frame of no rows gets a block here, which sets it apart from the empty bitmap
        // that damaged records give.
        ASSERT_TRUE(bm.baseAddr);
        EXPECT_EQ(bm.rowBytes, c.rowBytes);
        EXPECT_EQ(bm.bounds, c.bounds);
        EXPECT_EQ(bm.offset, 0);
        EXPECT_EQ(HexRows(bm), c.rows);
        EXPECT_EQ(offset, c.next);
    }
}

TEST(Images, UnpackFrameGivesTheEmptyBitMapForEmptyOrDamagedRecords)
{
    struct Case {
        const char* name;
        Bytes record;
        Int offset;
    };
    // Code 04 asks for four bytes. Once the pad byte is cut off, only 01 and 02 follow it.
    Bytes longLiteral = FrameRecord(1, {0, 0, 4, 8}, hex("04 01 02"));
    longLiteral.resize(longLiteral.size() - 1); // the last literal byte is missing
    // Each record fails in a different place: before the header is complete, inside a literal, or
    // when the codes end with rows unfilled. For example fe 01 fills 2 of 4 rows. The 32767 by
    // 32767 frame would need over a billion bytes, which three bytes of codes cannot supply.
    const Case cases[] = {
        {"negative rowBytes marks an empty frame", FrameRecord(-1, {0, 0, 4, 8}, hex("fc ff")), 0},
        {"a header cut short", hex("00000012 00000000 0001 0000"), 0},
        {"codes that run out before the column is full", FrameRecord(1, {0, 0, 4, 8}, hex("fe 01")), 0},
        {"a literal cut by the end of the resource", longLiteral, 0},
        {"zero codes to the end of the resource", FrameRecord(1, {0, 0, 1, 8}, hex("00 00 00 00")), 0},
        {"a height the data could never fill", FrameRecord(32767, {0, 0, 32767, 8}, hex("80 ff ff")), 0},
        {"a record past the end", FrameRecord(1, {0, 0, 1, 8}, hex("01 ff")), 40},
        {"a negative offset", FrameRecord(1, {0, 0, 1, 8}, hex("01 ff")), -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle res = makeHandle(c.record);
        Int offset = c.offset;
        BitMap bm(Rect{0, 0, 1, 8}); // what it held is replaced
        UnpackFrame(res, offset, bm);
        EXPECT_FALSE(bm.baseAddr);
        EXPECT_EQ(bm.rowBytes, 0);
        EXPECT_EQ(bm.bounds, Rect{});
        // A failed decode leaves the offset alone, where a good one moves it past the data.
        EXPECT_EQ(offset, c.offset);
    }
}

TEST(Images, MirrorBitsReversesTheUsedBytesAndRealignsToTheLeftEdge)
{
    struct Case {
        const char* name;
        Int rowBytes, width;
        const char* before;
        std::vector<std::string> after;
    };
    // The used bytes change places and each has its bits reversed, then the row shifts left by the
    // unused bits. For width 12, ab c0 becomes 03 d5 and, shifted by 4, 3d 50. Width 20 uses 3 of
    // its 4 bytes, so ee stays where it is, and the stray low bits of 5f are shifted out.
    const Case cases[] = {
        {"width a multiple of 8 only reverses", 2, 16, "12 f0  80 01", {"0f 48", "80 01"}},
        {"width 12 in 2 bytes shifts left by 4", 2, 12, "ab c0  80 00", {"3d 50", "00 10"}},
        {"width 20 in 4 bytes keeps the pad byte", 4, 20, "12 34 5f ee", {"a2 c4 80 ee"}},
        {"width 1", 1, 1, "80", {"80"}},
        {"width 7", 1, 7, "c2", {"86"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle pixels = makeHandle(hex(c.before));
        const Int height = pixels->count() / c.rowBytes;
        MirrorBits(pixels, c.rowBytes, height, c.width);
        // The bitmap only wraps the same handle, so this reads the block that was mirrored in
        // place.
        EXPECT_EQ(HexRows(BitMap(pixels, 0, c.rowBytes, Rect{0, 0, height, c.width})), c.after);
    }
    // A height or a row size of 0 leaves nothing to mirror, and the bytes must stay as they are.
    Handle untouched = makeHandle(hex("12 34"));
    MirrorBits(untouched, 2, 0, 16);
    MirrorBits(untouched, 0, 1, 16);
    EXPECT_EQ(untouched->bytes, hex("12 34"));
}

TEST(Images, LoadAllFramesClampsIndicesAndFollowsRecordLengths)
{
    // Records 0 to 3: one row each holding 0x10 + index; record 1 is empty.
    OpenImag(200, ImagResource({FrameRecord(1, {0, 0, 1, 8}, hex("01 10")), FrameRecord(-1, {}, {}),
                                FrameRecord(1, {0, 0, 1, 8}, hex("01 12")),
                                FrameRecord(1, {0, 0, 1, 8}, hex("01 13 00 00 00 00"))}));
    struct Case {
        const char* name;
        Int first, count;
        std::vector<std::vector<std::string>> frames;
    };
    // Each index is clamped by itself: 2, 3, 4 become 2, 3, 3, and -1, 0, 1 become 0, 0, 1. Record
    // 1 is empty but still has a length of 18, which must be stepped over to reach record 2.
    const Case cases[] = {
        {"past the end repeats the last record", 2, 3, {{"12"}, {"13"}, {"13"}}},
        {"below 0 takes record 0", -1, 3, {{"10"}, {"10"}, {}}},
        {"count 0 leaves no frames", 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageList list = ImageListRec::make(200, 10200, c.first, c.count, 1);
        // A frame left from earlier must go, even when the count is 0.
        list->frames.push_back(BitMap(Rect{0, 0, 1, 1})); // replaced
        LoadAllFrames(list);
        ASSERT_EQ(list->frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(HexRows(list->frames[i]), c.frames[i]) << "frame " << i;
    }
}

TEST(Images, LoadAllFramesMirrorsWhileMirrorIsSet)
{
    // With one row, each 01 code fills one byte column, so the row is ab c0, of which 12 bits are
    // used.
    OpenImag(201, ImagResource({FrameRecord(2, {0, 0, 1, 12}, hex("01 ab 01 c0"))}));
    ImageList plain = ImageListRec::make(201, 10201, 0, 1, 1);
    ImageList mirrored = ImageListRec::make(201, 10201, 0, 1, 1);
    LoadAllFrames(plain);
    // The switch is read while the frames load. It goes back to false before the checks, so a
    // failed one cannot leave later tests mirrored.
    gMirror = true;
    LoadAllFrames(mirrored);
    gMirror = false;
    // Read after the mirrored load, so this also proves that mirroring did not touch the pixels
    // already given to the plain list.
    EXPECT_EQ(HexRows(plain->frames[0]), std::vector<std::string>{"ab c0"});
    EXPECT_EQ(HexRows(mirrored->frames[0]), std::vector<std::string>{"3d 50"});
}

TEST(Images, LoadAllFramesReusesDecodedFramesUntilTheResourceIsReadAgain)
{
    ResourceManager::shared().resetForTesting();
    OpenImag(203, ImagResource({FrameRecord(1, {0, 0, 1, 8}, hex("01 10")), FrameRecord(1, {0, 0, 1, 8}, hex("01 11"))}));
    ImageList first = ImageListRec::make(203, 10203, 0, 2, 1);
    // Starts at record 1, so its only frame is the one the first list holds at index 1.
    ImageList again = ImageListRec::make(203, 10203, 1, 1, 1);
    LoadAllFrames(first);
    LoadAllFrames(again);
    ASSERT_TRUE(first->frames[1].baseAddr);
    // The same block, not an equal copy: the second load took the frame already decoded.
    EXPECT_EQ(again->frames[0].baseAddr, first->frames[1].baseAddr);

    // The same id in a file opened afresh: its own pixels, whatever was decoded before.
    ResourceManager::shared().resetForTesting();
    OpenImag(203, ImagResource({FrameRecord(1, {0, 0, 1, 8}, hex("01 20")), FrameRecord(1, {0, 0, 1, 8}, hex("01 21"))}));
    LoadAllFrames(again);
    EXPECT_EQ(HexRows(again->frames[0]), std::vector<std::string>{"21"});
    // The list that was not loaded again keeps its old pixels, even though its resource file is
    // gone.
    EXPECT_EQ(HexRows(first->frames[1]), std::vector<std::string>{"11"});
}

TEST(Images, LoadAllFramesGivesEmptyFramesForDamagedResources)
{
    struct Case {
        const char* name;
        Bytes data;
    };
    // Two records claimed; the first one's length runs far past the end.
    Bytes badLength = ImagResource({FrameRecord(1, {0, 0, 1, 8}, hex("01 10"))});
    // Byte 1 is the low byte of the count. Byte 4 belongs to the first record's length and turns
    // 0x14 into 0x1014, or 4116, far beyond the 22 bytes present.
    badLength[1] = 2;
    badLength[4] = 0x10;
    const Case cases[] = {
        {"no records", hex("0000")},
        {"a negative count", hex("ffff") + FrameRecord(1, {0, 0, 1, 8}, hex("01 10"))},
        {"a record length that leads outside", badLength},
        {"a resource of one byte", hex("01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share id 202, so the previous case's file and its decoded frames have to go
        // first.
        ResourceManager::shared().resetForTesting();
        OpenImag(202, c.data);
        ImageList list = ImageListRec::make(202, 10202, 0, 2, 1);
        LoadAllFrames(list);
        // The list keeps the two frames it was asked for. Only the second is checked, because a
        // wrong length in record 0 spoils the way to record 1.
        ASSERT_EQ(list->frames.size(), 2u);
        EXPECT_FALSE(list->frames[1].baseAddr);
    }
}

TEST(Images, CompiledFramesDecodeToTheirSourceRows)
{
    ASSERT_GT(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 0);
    ImageList list = ImageListRec::make(32000, 42000, 0, 3, 1);
    LoadAllFrames(list);
    ASSERT_EQ(list->frames.size(), 3u);
    const std::vector<std::string> wagon = {"....######..", "...#......#.", "############", ".##......##."};
    EXPECT_EQ(list->frames[0].bounds, Rect::tlbr(2, 3, 6, 15));
    EXPECT_EQ(Pixels(list->frames[0], list->frames[0].bounds), wagon);
    EXPECT_FALSE(list->frames[1].baseAddr);
    // 20 pixels need 3 bytes, and the row is padded to 4.
    EXPECT_EQ(list->frames[2].rowBytes, 4);
    EXPECT_EQ(Pixels(list->frames[2], list->frames[2].bounds),
              (std::vector<std::string>{"##..................", "#.#.#.#.#.#.#.#.#..#"}));

    // The same list is loaded again and its frames replaced. The bounds stay the same, and since
    // the wagon's two lower rows are symmetrical, its upper two are the ones that show the
    // mirroring.
    gMirror = true;
    LoadAllFrames(list);
    gMirror = false;
    EXPECT_EQ(Pixels(list->frames[0], list->frames[0].bounds),
              (std::vector<std::string>{"..######....", ".#......#...", "############", ".##......##."}));
    EXPECT_EQ(Pixels(list->frames[2], list->frames[2].bounds),
              (std::vector<std::string>{"..................##", "#..#.#.#.#.#.#.#.#.#"}));
}

TEST(Images, AMissingImageListEndsTheGame)
{
    // Without the game's resources the fatal alert cannot wait for an answer, whatever ran before.
    ResourceManager::shared().resetForTesting();
    // The call runs in a child process, because it ends the process. WIFEXITED takes a regular
    // exit with whatever status and refuses death by a signal.
    EXPECT_EXIT(LoadAllFrames(ImageListRec::make(31999, 41999, 0, 1, 1)), [](int status) { return WIFEXITED(status); }, "");
}

// Draws into a blank port 16 pixels wide and 8 high from a list filled by hand, so no resource is
// needed. The frame lies away from the origin, so a picture in the right place proves that its own
// bounds were used as the source.
class DrawImageFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = GrafPort::make(Rect{0, 0, 8, 16});
        SetPort(port);
        // A 2 by 3 frame at (5, 7): rows "#.#" and ".#.".
        list = ImageListRec::make(0, 0, 0, 1, 1);
        // a0 is 1010 0000 and 40 is 0100 0000. The first three bits of each are the pixels, and
        // the 00 after each fills the row to 2 bytes.
        BitMap frame(makeHandle(hex("a0 00 40 00")), 0, 2, Rect{5, 7, 7, 10});
        list->frames.push_back(frame);
    }
    std::vector<std::string> Screen() const { return Pixels(port->portBits, port->portBits.bounds); }

    GrafPtr port;
    ImageList list;
};

TEST_F(DrawImageFrameTest, AnEmptySideTakesTheFramesOwnSize)
{
    // Bottom and right lie before top and left, so both sides are empty. The frame's 2 rows and 3
    // columns are used, starting at row 1, column 2.
    DrawImageFrame(list, 0, Rect{1, 2, 0, 0}, srcCopy);
    EXPECT_EQ(Screen(), (std::vector<std::string>{"................", "..#.#...........", "...#............",
                                                 "................", "................", "................",
                                                 "................", "................"}));
}

TEST_F(DrawImageFrameTest, AGivenRectangleScalesTheFrame)
{
    // Width given as 6, height left to the frame: each pixel doubles sideways.
    DrawImageFrame(list, 0, Rect{0, 1, -1, 7}, srcCopy);
    EXPECT_EQ(Screen()[0], ".##..##.........");
    EXPECT_EQ(Screen()[1], "...##...........");
    // The bottom of -1 lies above the top of 0, so the height stays at the frame's 2 rows and
    // nothing reaches row 2.
    EXPECT_EQ(Screen()[2], "................");
}

TEST_F(DrawImageFrameTest, DrawsNothingWithoutAListAtDepthZeroOrOutsideTheFrames)
{
    const auto blank = Screen();
    DrawImageFrame(nullptr, 0, Rect{}, srcCopy);
    DrawImageFrame(list, 1, Rect{}, srcCopy);
    DrawImageFrame(list, -1, Rect{}, srcCopy);
    // Comes last because it changes the list: index 0 is valid, so depth 0 alone must stop the
    // drawing.
    list->depth = 0;
    DrawImageFrame(list, 0, Rect{}, srcCopy);
    EXPECT_EQ(Screen(), blank);
}

TEST(Images, BitMapsReadEmptyAndIgnoreWritesOutsideTheirEntries)
{
    BitMaps list = std::make_shared<BitMapsRec>(6);
    // Every valid entry gets a block, so an entry found empty later was cleared by a dispose call.
    for (Int i = 0; i < 6; ++i) list->set(i, BitMap(Rect{0, 0, 1, 1 + i}));
    list->set(6, BitMap(Rect{0, 0, 1, 1}));
    list->set(-1, BitMap(Rect{0, 0, 1, 1}));
    EXPECT_EQ(list->count(), 6);
    // Reading outside the list gives an empty bitmap, which also shows that the two writes above
    // were dropped.
    EXPECT_FALSE((*list)[6].baseAddr);
    EXPECT_FALSE((*list)[-1].baseAddr);
    EXPECT_EQ((*list)[-1].bounds, Rect{});

    // Entries 5, 6 and 7 are named, but only 5 exists, and its neighbour 4 must survive.
    DisposeBitMaps(list, 5, 3);
    EXPECT_FALSE((*list)[5].baseAddr);
    EXPECT_TRUE((*list)[4].baseAddr);
    // The range covers -2, -1 and 0, so only entry 0 is cleared; the start is not moved up to 0
    // with the count kept, which would clear entry 1 too.
    DisposeBitMaps(list, -2, 3);
    EXPECT_FALSE((*list)[0].baseAddr);
    EXPECT_TRUE((*list)[1].baseAddr);
    DisposeBitMaps(nullptr, 0, 3);
    // A count of 0 clears nothing, not even the entry it starts at.
    DisposeBitMaps(list, 1, 0);
    EXPECT_TRUE((*list)[1].baseAddr);
}

} // namespace
