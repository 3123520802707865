#include "Picture.h"

#include <gtest/gtest.h>

namespace {

Bytes hex(const char* text)
{
    Bytes out;
    int nibble = -1;
    for (const char* p = text; *p; ++p) {
        int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : -1;
        if (v < 0) continue;
        if (nibble < 0) nibble = v;
        else { out.push_back(static_cast<std::uint8_t>(nibble * 16 + v)); nibble = -1; }
    }
    return out;
}

} // namespace

TEST(PackBits, UnpackBitsDecodesRunsLiteralsAndPadsOrCuts)
{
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
    EXPECT_EQ(packBits(Bytes(200, 0)), hex("81 00 B9 00"));
    EXPECT_EQ(packBits({}), Bytes{});
    Bytes mixed;
    for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<std::uint8_t>((i / 7) % 3 == 0 ? 0x11 : i * 37));
    for (const Bytes& data : {mixed, Bytes(1, 9), Bytes(129, 5), hex("01 02 02 03 03 03")}) {
        Bytes packed = packBits(data);
        EXPECT_EQ(unpackBits(packed, 0, static_cast<Int>(data.size())), data);
        EXPECT_LE(packed.size(), data.size() + (data.size() + 127) / 128);
    }
}

TEST(PictureWriter, WritesHeadersAndAlignsVersionTwoOpcodes)
{
    PictureWriter v1(Rect{0, 0, 10, 20}, 1);
    v1.textFace(5);
    v1.shape(PictShape::rect, PictVerb::paint, Rect{1, 2, 3, 4});
    EXPECT_EQ(v1.finish(), hex("0018 0000 0000 000A 0014 1101 04 05 31 0001 0002 0003 0004 FF"));

    PictureWriter v2(Rect{0, 0, 10, 20}, 2);
    v2.textFace(1);
    v2.shortLineFrom(1, 2);
    Bytes out = v2.finish();
    // size, frame, 0011 02FF, the 0x0C00 header (2 + 24 bytes), then the opcodes at even offsets.
    ASSERT_EQ(out.size(), 2u + 8 + 4 + 26 + 4 + 4 + 2);
    EXPECT_EQ(Bytes(out.begin() + 10, out.begin() + 16), hex("0011 02FF 0C00"));
    EXPECT_EQ(Bytes(out.begin() + 40, out.end()), hex("0004 0100 0023 0102 00FF"));
    EXPECT_EQ(out[0] * 256 + out[1], static_cast<int>(out.size()));
}

TEST(PictureWriter, PacksBitImageRowsWithCountsSizedByRowLength)
{
    struct Case { Int rowBytes; bool packed; Int countBytes; };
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
        const std::size_t record = 12 + 1 + 28; // header, opcode, rowBytes to mode
        const std::size_t rowData = c.countBytes == 0 ? static_cast<std::size_t>(c.rowBytes) : packBits(image.rows).size();
        EXPECT_EQ(out.size(), record + static_cast<std::size_t>(c.countBytes) + rowData + 1);
        EXPECT_EQ(out[12], c.packed ? 0x98 : 0x90);
    }
}
