/*
 * Checks the byte packing, writing and drawing of pictures. A test records opcodes with a
 * PictureWriter, or spells the bytes out as hex text, turns them into a handle and plays them with
 * DrawPicture into a fresh port that SetPort has made current. The result is read back either as
 * text rows or as the box and count of the black pixels. The current port is shared between tests
 * and is not put back, so a test sets its own before it draws. A writer's opcodes must all be
 * recorded before finish is called, since finish hands over the complete block.
 */
#include "Picture.h"

#include "FontFixtures.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pairs hex digits into bytes and passes over other characters, so spaces can group the digits in
// whatever way reads best. A digit left without a partner at the end of the text is dropped.
Bytes hex(const char* text)
{
    Bytes out;
    int nibble = -1;
    for (const char* p = text; *p; ++p) {
        int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : -1;
        if (v < 0) continue;
        // The first digit of a pair waits in nibble, where -1 means that none is waiting. For "FE"
        // the 15 waits, then 15 * 16 + 14 gives 254.
        if (nibble < 0) nibble = v;
        else { out.push_back(static_cast<std::uint8_t>(nibble * 16 + v)); nibble = -1; }
    }
    return out;
}

} // namespace

// A control byte below 128 is followed by that many literals plus one, and a byte above 128
// repeats the next byte 257 minus itself times. In the first case FE gives 257 - 254 = 3 copies of
// AA, then 02 brings the 3 literals 80 00 2A. The result has exactly `count` bytes however much
// the data yields.
TEST(PackBits, UnpackBitsDecodesRunsLiteralsAndPadsOrCuts)
{
    // A null `expected` stands for 128 bytes of 0x77, which the else branch below checks.
    struct Case { const char* source; Int at; Int count; const char* expected; };
    const Case cases[] = {
        {"FE AA 02 80 00 2A", 0, 6, "AA AA AA 80 00 2A"},
        {"80 FD 11", 0, 4, "11 11 11 11"},            // the 128 flag is passed over
        {"FD 11", 0, 6, "11 11 11 11 00 00"},         // short data pads with zeros
        {"FD 11", 0, 2, "11 11"},                     // a longer run is cut
        {"03 01 02", 0, 4, "01 02 00 00"},            // a literal cut by the end of the data
        {"FF", 0, 2, "00 00"},                        // a run whose byte lies past the end adds nothing
        {"00 55 00 66", 2, 1, "66"},                  // decoding starts at `at`
        {"00 55", 5, 2, "00 00"},
        {"00 55", -1, 2, "00 00"},
        {"00 55", 0, 0, ""},
        {"81 77", 0, 128, nullptr},                   // 257 - 0x81 = 128 copies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Bytes out = unpackBits(hex(c.source), c.at, c.count);
        if (c.expected) EXPECT_EQ(out, hex(c.expected));
        else EXPECT_EQ(out, Bytes(128, 0x77));
    }
}

TEST(PackBits, PackBitsRoundTripsAndUsesRunRecords)
{
    EXPECT_EQ(packBits(hex("AA AA AA 80 00 2A")), hex("FE AA 02 80 00 2A"));
    // A run record holds at most 128 copies, so 200 zeros need two: 81 gives 257 - 129 = 128 and
    // B9 gives 257 - 185 = 72.
    EXPECT_EQ(packBits(Bytes(200, 0)), hex("81 00 B9 00"));
    EXPECT_EQ(packBits({}), Bytes{});
    Bytes mixed;
    // Seven bytes of 0x11 alternate with fourteen changing bytes, so the packer has to switch
    // between run and literal records many times within one input.
    for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<std::uint8_t>((i / 7) % 3 == 0 ? 0x11 : i * 37));
    for (const Bytes& data : {mixed, Bytes(1, 9), Bytes(129, 5), hex("01 02 02 03 03 03")}) {
        Bytes packed = packBits(data);
        EXPECT_EQ(unpackBits(packed, 0, static_cast<Int>(data.size())), data);
        // The worst case is one control byte for 128 literals. The 300 mixed bytes may therefore
        // grow to at most 300 + 427 / 128 = 303 bytes.
        EXPECT_LE(packed.size(), data.size() + (data.size() + 127) / 128);
    }
}

TEST(PictureWriter, WritesHeadersAndAlignsVersionTwoOpcodes)
{
    PictureWriter v1(Rect{0, 0, 10, 20}, 1);
    v1.textFace(5);
    v1.shape(PictShape::rect, PictVerb::paint, Rect{1, 2, 3, 4});
    // The leading size word counts the whole block: 2 for itself, 8 for the frame, 2 for the
    // version, 2 for the face, 9 for the rectangle and 1 for the end opcode make 24, or 0x18.
    // Version 1 opcodes are single bytes and are not aligned.
    EXPECT_EQ(v1.finish(), hex("0018 0000 0000 000A 0014 1101 04 05 31 0001 0002 0003 0004 FF"));

    PictureWriter v2(Rect{0, 0, 10, 20}, 2);
    v2.textFace(1);
    v2.shortLineFrom(1, 2);
    Bytes out = v2.finish();
    // size, frame, 0011 02FF, the 0x0C00 header (2 + 24 bytes), then the opcodes at even offsets.
    ASSERT_EQ(out.size(), 2u + 8 + 4 + 26 + 4 + 4 + 2);
    EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 16), hex("0011 02FF 0C00"));
    // The opcodes begin at 2 + 8 + 4 + 26 = 40. The face has one byte of data, so a zero follows
    // it to bring the next opcode back to an even offset; the short line has two bytes and needs
    // no filler.
    EXPECT_EQ(Bytes(out.begin() + 40, out.end()), hex("0004 0100 0023 0102 00FF"));
    // The size word is stored high byte first and must equal the block length, here 50.
    EXPECT_EQ(out[0] * 256 + out[1], static_cast<int>(out.size()));
}

TEST(PictureWriter, PacksBitImageRowsWithCountsSizedByRowLength)
{
    struct Case { Int rowBytes; bool packed; Int countBytes; };
    // Rows shorter than 8 bytes are stored raw even under the packed opcode, so they carry no
    // count. From 8 to 250 bytes a row the count of packed bytes takes one byte, and from 251 it
    // takes two.
    const Case cases[] = {{6, true, 0}, {8, true, 1}, {250, true, 1}, {251, true, 2}, {8, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowBytes);
        PictBitImage image;
        image.rowBytes = c.rowBytes;
        image.bounds = Rect{0, 0, 1, c.rowBytes * 8};
        image.packed = c.packed;
        image.rows = Bytes(static_cast<std::size_t>(c.rowBytes), 0);
        PictureWriter w(Rect{0, 0, 1, 1}, 1);
        w.bits(image);
        Bytes out = w.finish();
        // The 12 bytes are size, frame and version. The 28 are rowBytes (2), three rectangles of 8
        // and the mode (2).
        const std::size_t record = 12 + 1 + 28; // header, opcode, rowBytes to mode
        // A count of zero bytes means raw rows, so the row length itself is expected. The 1 added
        // in the check below is the end opcode.
        const std::size_t rowData = c.countBytes == 0 ? static_cast<std::size_t>(c.rowBytes) : packBits(image.rows).size();
        EXPECT_EQ(out.size(), record + static_cast<std::size_t>(c.countBytes) + rowData + 1);
        EXPECT_EQ(out[12], c.packed ? 0x98 : 0x90);
    }
}

// ---- Drawing pictures

namespace {

// Calls finish on the writer, so nothing may be recorded in it afterwards.
PicHandle picture(PictureWriter& w) { return makeHandle(w.finish()); }

// The bounding box of the black pixels and their count.
struct Ink {
    // The box keeps its default value while count is 0, which lets a port without ink compare
    // equal to Ink{}.
    Rect box;
    Int count = 0;
    friend bool operator==(const Ink&, const Ink&) = default;
};

Ink ink(const GrafPort& port)
{
    Ink out;
    const Rect& b = port.portBits.bounds;
    auto rows = pixelRows(port);
    for (Int v = 0; v < static_cast<Int>(rows.size()); ++v)
        for (Int h = 0; h < static_cast<Int>(rows[static_cast<std::size_t>(v)].size()); ++h)
            if (rows[static_cast<std::size_t>(v)][static_cast<std::size_t>(h)] == '#') {
                // The rows are indexed from 0, so the top and left of the bounds are added to get
                // port coordinates. With bounds starting at -4, row 5 is v 1.
                const Rect px{b.top + v, b.left + h, b.top + v + 1, b.left + h + 1};
                // The first black pixel sets the box outright, so the default rectangle has no
                // influence on the union.
                out.box = out.count == 0 ? px : out.box.unionWith(px);
                ++out.count;
            }
    return out;
}

// Draws `pic` into `dst` of a new port whose bitmap covers `bounds`. DrawPicture draws in the
// current port, so SetPort has to come first, and the new port is still current on return.
GrafPtr drawn(const Bytes& pic, const Rect& bounds, const Rect& dst)
{
    GrafPtr port = testPort(bounds);
    SetPort(port);
    DrawPicture(makeHandle(pic), dst);
    return port;
}

} // namespace

// A coordinate maps to the destination's edge plus its distance from the frame's edge times the
// destination size over the frame size. In the scaled case the ratio is one half: top 50 becomes
// 10 + 25 = 35 and right 108 becomes 20 + 54 = 74. In the negative case -1 * 2 / 3 truncates to 0,
// where rounding down would give -1 and show in the bounds, which start at -4.
TEST(DrawPicture, MapsFrameCoordinatesTruncatingTowardZero)
{
    struct Case { const char* name; Rect frame; Rect dst; Rect shape; Rect bounds; Rect expected; };
    const Case cases[] = {
        {"scaled", {0, 0, 100, 200}, {10, 20, 60, 120}, {50, 100, 54, 108}, {0, 0, 40, 80}, {35, 70, 37, 74}},
        {"negative offsets truncate toward zero", {0, 0, 3, 3}, {0, 0, 2, 2}, {-1, -1, 3, 3}, {-4, -4, 4, 4}, {0, 0, 2, 2}},
        {"translated", {100, 100, 110, 110}, {0, 0, 10, 10}, {102, 103, 104, 105}, {0, 0, 10, 10}, {2, 3, 4, 5}},
        {"zero-height frame leaves v unmapped", {5, 0, 5, 10}, {0, 0, 20, 20}, {1, 1, 3, 2}, {0, 0, 20, 20}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureWriter w(c.frame, 1);
        w.shape(PictShape::rect, PictVerb::paint, c.shape);
        GrafPtr port = drawn(w.finish(), c.bounds, c.dst);
        // The count must equal the area of the expected box, so a shape with the right box but
        // with gaps in it fails too.
        EXPECT_EQ(ink(*port), (Ink{c.expected, c.expected.width() * c.expected.height()}));
    }
}

TEST(DrawPicture, PenSizeOvalSizeAndLineDeltasStayUnscaled)
{
    PictureWriter w(Rect{0, 0, 10, 10}, 2);
    w.penSize(2, 1);
    w.shortLine(Point{1, 1}, 3, 0); // mapped start (2, 2), unscaled delta: to h 5
    GrafPtr port = drawn(w.finish(), Rect{0, 0, 20, 20}, Rect{0, 0, 20, 20});
    // The frame is stretched by 2, yet the pen stays 2 wide and 1 high. The line runs from h 2 to
    // h 5, and the pen's width adds one column, which gives h 2 to 6, five pixels.
    EXPECT_EQ(ink(*port), (Ink{Rect{2, 2, 3, 7}, 5}));
}

TEST(DrawPicture, PutsThePortBackOnEveryWayOut)
{
    // The number in `ending` picks how the picture stops: 0 keeps the normal end, 1 adds opcode
    // 0x35 before it, 2 swaps the end opcode for an unfinished record and 3 just cuts the end
    // opcode off.
    struct Case { const char* name; int ending; };
    for (const Case& c : {Case{"end opcode", 0}, Case{"stopping opcode", 1}, Case{"cut record", 2}, Case{"no end", 3}}) {
        SCOPED_TRACE(c.name);
        PictureWriter w(Rect{0, 0, 20, 20}, 2);
        w.clipRect(Rect{0, 0, 5, 5});
        w.backPattern(Bytes(8, 0xAA));
        w.textFont(3); w.textFace(7); w.textMode(srcXor); w.spaceExtra(0x30000); w.textSize(24);
        w.penSize(3, 3); w.penMode(patXor); w.penPattern(Bytes(8, 0x55));
        w.foreColor(whiteColor); w.backColor(blackColor);
        w.line(Point{1, 1}, Point{4, 4});
        if (c.ending == 1) w.opcode(0x35);
        Bytes pic = w.finish();
        // The end opcode of a version 2 picture is two bytes, so those go first. Opcode 0x30 then
        // follows with a single byte of the eight its rectangle needs.
        if (c.ending == 2) { pic.resize(pic.size() - 2); pic.insert(pic.end(), {0x00, 0x30, 0x00}); }
        if (c.ending == 3) pic.resize(pic.size() - 2);

        GrafPtr port = testPort(Rect{0, 0, 20, 20});
        SetPort(port);
        // These values differ both from what the picture sets and from a new port's defaults, so a
        // leaked picture setting and a port merely reset to defaults would both be caught.
        port->pnLoc = Point{7, 8};
        port->pnSize = Point{2, 2};
        port->pnMode = patOr;
        port->pnPat = qd.gray;
        port->bkPat = qd.ltGray;
        port->txFont = 4; port->txFace = 1; port->txMode = srcBic; port->txSize = 9; port->spExtra = 1;
        port->fgColor = RGBColor(1, 2, 3);
        port->bkColor = RGBColor(4, 5, 6);
        // The handles are kept so that the port can be checked for holding the same regions as
        // before, although the picture sets a clip of its own.
        const RgnHandle clip = port->clipRgn;
        const RgnHandle vis = port->visRgn;
        DrawPicture(makeHandle(pic), Rect{0, 0, 20, 20});
        EXPECT_EQ(port->pnLoc, (Point{7, 8}));
        EXPECT_EQ(port->pnSize, (Point{2, 2}));
        EXPECT_EQ(port->pnMode, patOr);
        EXPECT_EQ(port->pnPat, qd.gray);
        EXPECT_EQ(port->bkPat, qd.ltGray);
        EXPECT_EQ(port->txFont, 4);
        EXPECT_EQ(port->txFace, 1);
        EXPECT_EQ(port->txMode, srcBic);
        EXPECT_EQ(port->txSize, 9);
        EXPECT_EQ(port->spExtra, 1);
        EXPECT_EQ(port->fgColor, RGBColor(1, 2, 3));
        EXPECT_EQ(port->bkColor, RGBColor(4, 5, 6));
        EXPECT_EQ(port->clipRgn, clip);
        EXPECT_EQ(port->visRgn, vis);
        EXPECT_EQ(thePort, port);
    }
}

TEST(DrawPicture, StartsFromResetPenAndColours)
{
    PictureWriter w(Rect{0, 0, 10, 10}, 1);
    // If the port's own pen were used, the line would start at (5, 5) with a 4 by 4 pen, and the
    // white foreground would leave no ink. The expected four pixels, h 0 to 3 in row 0, need
    // location, size, mode and colour all reset.
    w.lineFrom(Point{0, 3}); // from the reset pen location (0, 0), with a 1 by 1 pen
    GrafPtr port = testPort(Rect{0, 0, 10, 10});
    SetPort(port);
    port->pnLoc = Point{5, 5};
    port->pnSize = Point{4, 4};
    port->pnMode = patBic;
    port->fgColor = RGBColor::white;
    DrawPicture(picture(w), Rect{0, 0, 10, 10});
    EXPECT_EQ(ink(*port), (Ink{Rect{0, 0, 1, 4}, 4}));
}

TEST(DrawPicture, MissingOrShortPicturesLeaveThePortAlone)
{
    GrafPtr port = testPort(Rect{0, 0, 8, 8});
    SetPort(port);
    port->pnLoc = Point{3, 3};
    DrawPicture(nullptr, Rect{0, 0, 8, 8});
    PictureWriter w(Rect{0, 0, 8, 8}, 1);
    Bytes pic = w.finish();
    // Twelve bytes hold the size, frame and version words but no opcode. The frame lies within the
    // first ten, so picFrame still finds it below.
    pic.resize(12);
    DrawPicture(makeHandle(pic), Rect{0, 0, 8, 8});
    EXPECT_EQ(port->pnLoc, (Point{3, 3}));
    EXPECT_EQ(ink(*port).count, 0);
    EXPECT_EQ(picFrame(makeHandle(pic)), (Rect{0, 0, 8, 8}));
    EXPECT_EQ(picFrame(nullptr), Rect{});
    KillPicture(makeHandle(pic));
}

TEST(DrawPicture, ReadsVersionsAndAlignsVersionTwoOpcodes)
{
    // An unknown version word: version 1 opcodes from offset 10, the word itself read as opcodes 0x00 0x00.
    Bytes odd = hex("0000 0000 0000 0008 0008 0000 31 0001 0001 0003 0003 FF");
    // The rectangle from 1 to 3 both ways covers 4 pixels, a count reached just when the reader
    // arrives at opcode 31 in step.
    EXPECT_EQ(ink(*drawn(odd, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8})).count, 4);

    // Version 2: the face opcode takes two bytes, the version opcode one byte and then aligns.
    Bytes v2 = hex("0000 0000 0000 0008 0008 0011 02FF 0004 0100 0011 02 00 0031 0001 0001 0003 0003 00FF");
    // The second version opcode starts at offset 18 and its data byte 02 sits at 20. The reader
    // must pass over the filler at 21 to find 0031 at 22; taken without aligning, the opcode would
    // be read as 0000.
    EXPECT_EQ(ink(*drawn(v2, Rect{0, 0, 8, 8}, Rect{0, 0, 8, 8})).count, 4);
}

TEST(DrawPicture, EachClipIntersectsTheEntryClipOnly)
{
    PictureWriter w(Rect{0, 0, 20, 20}, 2);
    w.clipRect(Rect{0, 0, 5, 5});
    w.clipRect(Rect{10, 10, 15, 15});
    w.shape(PictShape::rect, PictVerb::paint, Rect{0, 0, 20, 20});
    GrafPtr port = testPort(Rect{0, 0, 20, 20});
    SetPort(port);
    ClipRect(Rect{0, 0, 12, 20});
    port->clipRgn = makeRgnHandle(Region(Rect{0, 0, 12, 20}));
    DrawPicture(picture(w), Rect{0, 0, 20, 20});
    // The second clip cut by the port's clip leaves v 10 to 12 and h 10 to 15, ten pixels. Had the
    // clips been combined with each other, the first would have left nothing, as the two do not
    // overlap.
    EXPECT_EQ(ink(*port), (Ink{Rect{10, 10, 12, 15}, 10}));
}

TEST(DrawPicture, ShapeOpcodesShareTheLastRectangleAndRegionsPaintTheirBox)
{
    PictureWriter w(Rect{0, 0, 20, 20}, 1);
    w.shape(PictShape::oval, PictVerb::frame, Rect{0, 0, 8, 8});
    w.sameShape(PictShape::rect, PictVerb::frame);   // frames the oval's rectangle
    w.shape(PictShape::region, PictVerb::paint, Rect{10, 10, 13, 14});
    GrafPtr port = drawn(w.finish(), Rect{0, 0, 20, 20}, Rect{0, 0, 20, 20});
    auto rows = pixelRows(*port, Rect{0, 0, 8, 8});
    // An oval's outline alone would leave the corners of row 0 white; the full row shows that the
    // rectangle opcode reused the oval's box.
    EXPECT_EQ(rows.front(), "########");
    EXPECT_EQ(rows[3], "#......#");
    EXPECT_EQ(pixelRows(*port, Rect{10, 10, 13, 14}), (std::vector<std::string>(3, "####")));
}

TEST(DrawPicture, VerbsPaintEraseInvertAndFill)
{
    struct Case { PictVerb verb; const char* row; };
    // Pixels 0 and 1 are black before drawing and the shape covers pixels 0 to 3. Inverting
    // therefore swaps the two halves of the shape to "..##", and filling with 0xAA gives "#.#."
    // whatever was there.
    for (const Case& c : {Case{PictVerb::paint, "####...."}, Case{PictVerb::erase, "........"},
                          Case{PictVerb::invert, "..##...."}, Case{PictVerb::fill, "#.#....."}}) {
        SCOPED_TRACE(static_cast<int>(c.verb));
        PictureWriter w(Rect{0, 0, 1, 8}, 2);
        w.penPattern(Bytes(8, 0xFF));
        w.fillPattern(Bytes(8, 0xAA));
        w.shape(PictShape::rect, c.verb, Rect{0, 0, 1, 4});
        GrafPtr port = testPort(Rect{0, 0, 1, 8});
        setPixel(*port, 0, 0, true);
        setPixel(*port, 1, 0, true);
        SetPort(port);
        DrawPicture(picture(w), Rect{0, 0, 1, 8});
        EXPECT_EQ(pixelRows(*port)[0], c.row);
    }
}

TEST(DrawPicture, PolygonsFillEvenOddAndFrameWithoutClosing)
{
    PictureWriter w(Rect{0, 0, 10, 10}, 1);
    w.polygon(PictVerb::paint, {{0, 0}, {4, 0}, {4, 4}});
    w.polygon(PictVerb::frame, {{6, 0}, {6, 4}, {9, 4}});
    GrafPtr port = drawn(w.finish(), Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10});
    // The painted triangle gains one pixel a row. The framed path runs along row 6 and down column
    // 4, with no line from its last point back to its first.
    EXPECT_EQ(pixelRows(*port), (std::vector<std::string>{
        "#.........", "##........", "###.......", "####......", "..........",
        "..........", "#####.....", "....#.....", "....#.....", "....#....."}));
}

TEST(DrawPicture, StoppingOpcodesEndThePicture)
{
    // A paint of the whole port follows the opcode under test, so a single black pixel would show
    // that the reader went on.
    for (Int op : {0x2F, 0x35, 0x88, 0x9A, 0x9B, 0x12, 0x24, 0xB0}) {
        SCOPED_TRACE(op);
        PictureWriter w(Rect{0, 0, 4, 4}, 1);
        w.opcode(op);
        w.shape(PictShape::rect, PictVerb::paint, Rect{0, 0, 4, 4});
        EXPECT_EQ(ink(*drawn(w.finish(), Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4})).count, 0);
    }
    // Skipped opcodes carry on.
    PictureWriter w(Rect{0, 0, 4, 4}, 2);
    // A skipped opcode has to be passed over by its exact data length, or the paint at the end is
    // read out of step. The lengths here are 4 bytes for 0C, a count word and 3 bytes for 2C, and
    // 12 bytes for 60.
    w.opcode(0x0C); w.longWord(0);
    w.opcode(0x2C); w.word(3); w.raw(hex("010203"));
    w.shortComment(100);
    w.longComment(200, Bytes(5, 0xFF));
    w.opcode(0x60); w.raw(Bytes(12, 0));
    // The high byte of the opcode gives the length of its data: 2 * 0x7F = 254 bytes.
    w.opcode(0x7F00); w.raw(Bytes(254, 0));
    w.shape(PictShape::rect, PictVerb::paint, Rect{0, 0, 4, 4});
    EXPECT_EQ(ink(*drawn(w.finish(), Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4})).count, 16);
}

TEST(DrawPicture, MalformedRecordsEndThePictureCleanly)
{
    struct Case { const char* name; Bytes ops; };
    const Case cases[] = {
        {"region size past the block", hex("01 FFF0 0000 0000 0004 0004")},
        {"region size below its box", hex("80 0004 0000 0000 0004 0004")},
        {"polygon size past the block", hex("71 8000 0000 0000 0004 0004")},
        {"long comment past the block", hex("A1 0001 7FFF 00")},
        {"rectangle cut by the end", hex("31 0000 0000 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pic = hex("0000 0000 0000 0004 0004 1101");
        pic.insert(pic.end(), c.ops.begin(), c.ops.end());
        // This paint of the whole port would turn up as ink if the reader skipped a record with a
        // bad size and carried on after it.
        pic.insert(pic.end(), {0x31, 0, 0, 0, 0, 0, 4, 0, 4, 0xFF});
        EXPECT_EQ(ink(*drawn(pic, Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4})).count, 0);
    }
}

TEST(DrawPicture, TextOpcodesMoveFromTheLastTextLocation)
{
    // The fonts must be in place before the picture is drawn. In this strike a character has one
    // black column and advances by 3.
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(1, 0, 1, 3))}});
    PictureWriter w(Rect{0, 0, 4, 40}, 1);
    w.longText(Point{1, 2}, Bytes{'a', 'b', 'c', 'd'});
    w.dhText(10, Bytes{'a'});
    w.dhText(10, Bytes{'a'});
    w.dvText(2, Bytes{'a'});
    w.dhdvText(1, 0, Bytes{'a'});
    GrafPtr port = drawn(w.finish(), Rect{0, 0, 4, 40}, Rect{0, 0, 4, 40});
    auto rows = pixelRows(*port);
    // The offsets count from the start of the last text, not from where it ended. The first string
    // starts at h 2 and inks 2, 5, 8 and 11; adding 10 to 2 gives 12, and adding 10 again gives
    // 22.
    EXPECT_EQ(rows[0], "..#..#..#..##.........#.................");
    // The vertical move keeps h at 22 and goes down 2 rows, then the combined move adds 1 to h, so
    // the two characters touch at 22 and 23.
    EXPECT_EQ(rows[2], "......................##................");
}

TEST(DrawPicture, TextCutByTheEndOfTheBlockDrawsWhatIsThere)
{
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(1, 0, 1, 2))}});
    // The count byte promises 9 characters and the block ends after 2, which are both drawn.
    Bytes pic = hex("0000 0000 0000 0004 0010 1101 28 0001 0000 09 61 61");
    EXPECT_EQ(pixelRows(*drawn(pic, Rect{0, 0, 4, 16}, Rect{0, 0, 4, 16}))[0], "#.#.............");
}

// ---- Bit images

namespace {

// The image's bounds serve as its source rectangle too, so the whole image is copied. Callers turn
// it into a packed, masked or colour image by changing fields afterwards.
PictBitImage oneBit(Rect bounds, Int rowBytes, Bytes rows, Rect dst, Int mode = srcCopy)
{
    PictBitImage image;
    image.rowBytes = rowBytes;
    image.bounds = bounds;
    image.srcRect = bounds;
    image.dstRect = dst;
    image.mode = mode;
    image.rows = std::move(rows);
    return image;
}

} // namespace

TEST(PictureBits, CopiesPackedAndUnpackedOneBitImages)
{
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        // 8 bytes a row so the packed form really packs.
        Bytes rows(16, 0);
        rows[0] = 0xC0; rows[8] = 0x3F; rows[15] = 0x01;
        PictureWriter w(Rect{0, 0, 2, 64}, 2);
        PictBitImage image = oneBit(Rect{0, 0, 2, 64}, 8, rows, Rect{0, 0, 2, 64});
        image.packed = packed;
        w.bits(image);
        GrafPtr port = drawn(w.finish(), Rect{0, 0, 2, 64}, Rect{0, 0, 2, 64});
        auto r = pixelRows(*port);
        EXPECT_EQ(r[0], "##" + std::string(62, '.'));
        // Row 1 begins at byte 8: 0x3F leaves two white pixels and then six black ones, and the
        // 0x01 in byte 15 is the very last pixel of the row.
        EXPECT_EQ(r[1], "..######" + std::string(55, '.') + "#");
    }
}

TEST(PictureBits, MaskBoxClipsAndModesApply)
{
    PictureWriter w(Rect{0, 0, 1, 16}, 1);
    PictBitImage image = oneBit(Rect{0, 0, 1, 16}, 2, hex("FFFF"), Rect{0, 0, 1, 16}, srcXor);
    image.maskBox = Rect{0, 4, 1, 12};
    w.bits(image);
    GrafPtr port = testPort(Rect{0, 0, 1, 16});
    for (Int h = 0; h < 16; h += 2) setPixel(*port, h, 0, true);
    SetPort(port);
    DrawPicture(picture(w), Rect{0, 0, 1, 16});
    // The source is solid black, so srcXor flips the alternating row, but just inside the mask
    // box, h 4 to 11. Pixels outside it keep their even-column pattern.
    EXPECT_EQ(pixelRows(*port)[0], "#.#..#.#.#.##.#.");
}

TEST(PictureBits, ColourImagesReduceByLuminanceAndCopyInSrcCopy)
{
    struct Case { const char* name; Int depth; bool byIndex; Int mode; Bytes rows; std::vector<PictColor> colors; const char* expected; };
    // The value 7 has no entry in this table and comes out white. Read by index instead, the value
    // is the position in the list, so 1 and 2 name the two black entries and F lies past the end
    // and is white.
    const std::vector<PictColor> fourBit{{0, 65535, 65535, 65535}, {15, 0, 0, 0}, {3, 0, 0, 0}};
    const Case cases[] = {
        {"4-bit by value", 4, false, srcOr, hex("F0 3F 07 00"), fourBit, "#.##...."},
        {"4-bit by index", 4, true, srcOr, hex("F0 12 00 00"), fourBit, "..##...."},
        {"8-bit", 8, false, srcOr, hex("01 00 01 02 00 00 00 00"), {{1, 0, 0, 0}, {2, 32767, 32767, 32767}}, "#.##...."},
        {"2-bit", 2, false, srcOr, hex("1B 00"), {{1, 0, 0, 0}, {3, 0, 0, 0}}, ".#.#...."},
        {"1-bit keeps its own mode", 1, false, srcOr, hex("A0"), {{0, 0, 0, 0}}, "#.###..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictBitImage image = oneBit(Rect{0, 0, 1, 8}, static_cast<Int>(c.rows.size()), c.rows, Rect{0, 0, 1, 8}, c.mode);
        image.pixelSize = c.depth;
        image.colors = c.colors;
        image.indexedTable = c.byIndex;
        PictureWriter w(Rect{0, 0, 1, 8}, 2);
        w.bits(image);
        GrafPtr port = testPort(Rect{0, 0, 1, 8});
        // Black pixels under h 2 to 4 reveal the mode used. The deeper images clear h 4 although
        // they ask for srcOr, which shows a plain copy; the 1-bit image keeps it black.
        for (Int h = 2; h < 5; ++h) setPixel(*port, h, 0, true);
        SetPort(port);
        DrawPicture(picture(w), Rect{0, 0, 1, 8});
        EXPECT_EQ(pixelRows(*port)[0], c.expected);
    }
}

TEST(PictureBits, UnusableImagesAreSkippedOrEndThePicture)
{
    struct Case { const char* name; PictBitImage image; bool carriesOn; };
    PictBitImage deep = oneBit(Rect{0, 0, 1, 8}, 16, Bytes(16, 0xFF), Rect{0, 0, 1, 8});
    deep.pixelSize = 16;
    deep.colors = {{0, 0, 0, 0}};
    // A row of 32 pixels needs 4 bytes and has 2. The colour image below is short in the same way,
    // as 8 pixels of 4 bits also need 4 bytes.
    PictBitImage narrow = oneBit(Rect{0, 0, 1, 32}, 2, Bytes(2, 0xFF), Rect{0, 0, 1, 32});
    PictBitImage narrowColour = oneBit(Rect{0, 0, 1, 8}, 2, Bytes(2, 0xFF), Rect{0, 0, 1, 8});
    narrowColour.pixelSize = 4;
    narrowColour.colors = {{0, 0, 0, 0}};
    // Unpacked, this image would take 2000 rows of 2000 bytes, 4,000,000 bytes in all.
    PictBitImage huge = oneBit(Rect{0, 0, 2000, 16000}, 2000, {}, Rect{0, 0, 1, 8});
    huge.packed = true;
    const Case cases[] = {{"16 bits per pixel", deep, true}, {"row too short", narrow, false},
                          {"colour row too short", narrowColour, false}, {"image over the cap", huge, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureWriter w(Rect{0, 0, 4, 4}, 2);
        w.bits(c.image);
        // One pixel in the far corner, outside the images' destination, tells whether reading went
        // on after the image.
        w.shape(PictShape::rect, PictVerb::paint, Rect{3, 3, 4, 4});
        GrafPtr port = drawn(w.finish(), Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4});
        EXPECT_EQ(ink(*port), c.carriesOn ? (Ink{Rect{3, 3, 4, 4}, 1}) : Ink{});
    }
}

TEST(PictureBits, RowsCutAtTheEndOfTheBlockCopyAsWhite)
{
    PictureWriter w(Rect{0, 0, 3, 8}, 1);
    w.bits(oneBit(Rect{0, 0, 3, 8}, 2, hex("FF00 FF00 FF00"), Rect{0, 0, 3, 8}));
    Bytes pic = w.finish();
    pic.resize(pic.size() - 4); // the end opcode and most of the last two rows
    GrafPtr port = testPort(Rect{0, 0, 3, 8});
    // The bottom row starts black. Its bytes are gone from the block and count as zero, so the
    // copy turns it white, which tells a row copied as white from a row left out.
    for (Int h = 0; h < 8; ++h) setPixel(*port, h, 2, true);
    SetPort(port);
    DrawPicture(makeHandle(pic), Rect{0, 0, 3, 8});
    EXPECT_EQ(pixelRows(*port), (std::vector<std::string>{"########", "########", "........"}));
}

TEST(DrawPicture, HugeMappedShapesAndPensAreClippedToThePort)
{
    // A 1 by 1 frame stretched 30000 times: every coordinate lands far outside the 8 by 8 port.
    struct Case { const char* name; std::function<void(PictureWriter&)> ops; Ink expected; };
    // The pen is not stretched, so the round rectangle's frame shows as one row and one column, 8
    // + 7 = 15 pixels. The polygon keeps the pixels with h greater than v, 7 + 6 + 5 + 4 + 3 + 2 +
    // 1 = 28.
    const Case cases[] = {
        {"oval", [](PictureWriter& w) { w.shape(PictShape::oval, PictVerb::paint, Rect{-1, -1, 2, 2}); }, {Rect{0, 0, 8, 8}, 64}},
        {"round rectangle frame", [](PictureWriter& w) { w.ovalSize(1, 1); w.shape(PictShape::roundRect, PictVerb::frame, Rect{0, 0, 2, 2}); },
         {Rect{0, 0, 8, 8}, 15}},
        {"polygon", [](PictureWriter& w) { w.polygon(PictVerb::paint, {{-1, -1}, {-1, 2}, {2, 2}}); }, {Rect{0, 1, 7, 8}, 28}},
        {"huge pen", [](PictureWriter& w) { w.penSize(30000, 30000); w.line(Point{-1000, -1000}, Point{1000, 1000}); }, {Rect{0, 0, 8, 8}, 64}},
        {"long line", [](PictureWriter& w) { w.line(Point{0, -1000}, Point{0, 1000}); }, {Rect{0, 0, 1, 8}, 8}},
        {"line far away", [](PictureWriter& w) { w.line(Point{-1000, -1000}, Point{-1000, 1000}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureWriter w(Rect{0, 0, 1, 1}, 2);
        c.ops(w);
        GrafPtr port = drawn(w.finish(), Rect{0, 0, 8, 8}, Rect{0, 0, 30000, 30000});
        EXPECT_EQ(ink(*port), c.expected);
    }
}

TEST(DrawPicture, ShapesPartlyOutsideThePortMatchTheDirectCalls)
{
    // A negative `ow` marks an oval; otherwise `ow` and `oh` are the corner sizes of a round
    // rectangle.
    struct Case { const char* name; Rect r; Int ow, oh; };
    const Case cases[] = {{"oval over the corner", {-7, -5, 9, 12}, -1, -1}, {"wide oval", {3, -40, 14, 60}, -1, -1},
                          {"round rectangle", {-3, 2, 18, 13}, 7, 9}, {"odd sizes", {1, 1, 6, 16}, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool oval = c.ow < 0;
        for (PictVerb verb : {PictVerb::frame, PictVerb::paint}) {
            // Frame and destination are the same rectangle, so coordinates pass through unchanged
            // and the two ports can be compared pixel by pixel.
            PictureWriter w(Rect{-50, -50, 50, 50}, 2);
            w.penSize(2, 1);
            if (!oval) w.ovalSize(c.ow, c.oh);
            w.shape(oval ? PictShape::oval : PictShape::roundRect, verb, c.r);
            GrafPtr viaPicture = drawn(w.finish(), Rect{0, 0, 12, 16}, Rect{-50, -50, 50, 50});
            GrafPtr direct = testPort(Rect{0, 0, 12, 16});
            SetPort(direct);
            PenSize(2, 1);
            if (oval) (verb == PictVerb::frame ? FrameOval(c.r) : PaintOval(c.r));
            else (verb == PictVerb::frame ? FrameRoundRect(c.r, c.ow, c.oh) : PaintRoundRect(c.r, c.ow, c.oh));
            EXPECT_EQ(pixelRows(*viaPicture), pixelRows(*direct));
        }
    }
    const std::vector<Point> star{{-4, 6}, {14, 15}, {3, -6}, {3, 20}, {14, -2}};
    PictureWriter w(Rect{-50, -50, 50, 50}, 2);
    w.polygon(PictVerb::paint, star);
    GrafPtr viaPicture = drawn(w.finish(), Rect{0, 0, 12, 16}, Rect{-50, -50, 50, 50});
    GrafPtr direct = testPort(Rect{0, 0, 12, 16});
    std::vector<std::pair<Point, Point>> edges;
    // The modulo joins the last point to the first, which closes the outline for fromEdges.
    for (std::size_t k = 0; k < star.size(); ++k) edges.emplace_back(star[k], star[(k + 1) % star.size()]);
    direct->paint(Region::fromEdges(edges));
    EXPECT_EQ(pixelRows(*viaPicture), pixelRows(*direct));
}
