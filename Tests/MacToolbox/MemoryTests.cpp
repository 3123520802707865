/*
 * Checks memory blocks reached through handles, offset pointers into them, block copies,
 * four-character codes, and big-endian byte readers and writers. Handle and Ptr accesses that do
 * not fit wholly inside the block read as zero or are dropped, whereas ByteReader fills in only
 * the missing bytes with zeros. Most tests build a block from hex text, act on it and compare all
 * its bytes, so a stray write also shows. The last test covers the calls that create, resize,
 * empty and duplicate handles.
 */
#include "Memory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Memory, AccessOutsideTheBlockReadsZeroAndDropsWrites)
{
    Handle h = makeHandle(Bytes{0xFF, 0xFE});
    EXPECT_EQ(h->s16(0), -2);
    EXPECT_EQ(h->u16(0), 65534);
    // Only one of the two bytes exists, and the result is 0, not 0xFE00.
    EXPECT_EQ(h->u16(1), 0);
    EXPECT_EQ(h->u32(-1), 0);
    h->set16(1, 0x1234);
    EXPECT_EQ(h->bytes, (Bytes{0xFF, 0xFE}));
}

TEST(Memory, TypedReadsAreBigEndianAndZeroOutsideTheBlock)
{
    Handle h = makeHandle(hex("80 00 00 00 7f ff 00 0a 00 14 00 1e"));
    struct Case {
        const char* what;
        Int got, want;
    };
    // Multi-byte reads need every byte inside: u16 at 11 of 12 gives 0. The unsigned 32-bit result
    // 2147483648 stays positive because Int is wider than 32 bits.
    const Case cases[] = {
        {"u8", h->u8(0), 0x80},
        {"s8", h->s8(0), -128},
        {"s8 positive", h->s8(4), 127},
        {"u16", h->u16(4), 0x7FFF},
        {"s16", h->s16(0), -32768},
        {"u32", h->u32(0), 2147483648},
        {"s32", h->s32(0), -2147483648LL},
        {"u8 at count", h->u8(12), 0},
        {"u16 across the end", h->u16(11), 0},
        {"s32 across the end", h->s32(9), 0},
        {"u32 at a huge offset", h->u32(Int{1} << 40), 0},
        {"s16 before the start", h->s16(-1), 0},
        {"u8 far before the start", h->u8(-(Int{1} << 40)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
    EXPECT_EQ(h->rect(4), (Rect{32767, 10, 20, 30}));
    EXPECT_EQ(h->rect(6), (Rect{10, 20, 30, 0}));  // the last word lies outside: 0
}

TEST(Memory, WritesStoreTheLowBitsAndStayInside)
{
    Handle h = makeHandle(6);
    h->set8(0, 0x1234);
    h->set16(1, -1);
    // Bits above 32 are discarded, and the write covers byte 2, which the previous call had set to
    // ff.
    h->set32(2, 0x1'0203'0405);
    EXPECT_EQ(h->bytes, hex("34 ff 02 03 04 05"));
    // Starts inside but would need bytes 3 to 6 of a 6-byte block, so nothing is written, not even
    // the part that fits.
    h->set32(3, -1);
    h->set16(5, -1);
    h->set8(6, 1);
    h->set8(-1, 1);
    EXPECT_EQ(h->bytes, hex("34 ff 02 03 04 05"));
}

TEST(Memory, PstrIsCutAtTheEndOfTheBlockKeepingTheLengthByte)
{
    Handle h = makeHandle(hex("0a 41 42 43"));
    // The length byte says 10 but only 3 bytes follow. It is returned unchanged, so a caller must
    // go by the size of the result and not by its first byte.
    EXPECT_EQ(h->pstr(0), hex("0a 41 42 43"));
    EXPECT_EQ(h->pstr(3), hex("43"));
    EXPECT_EQ(h->pstr(4), Bytes{});
    EXPECT_EQ(makeHandle(hex("02 41 42 43"))->pstr(0), hex("02 41 42"));
}

TEST(Memory, HandlesAndTheirDerivedValues)
{
    Handle h = makeHandle(Int{-5});
    // A negative size gives an empty block.
    EXPECT_EQ(h->count(), 0);
    EXPECT_EQ(makeHandle(Int{3})->bytes, Bytes(3, 0));
    EXPECT_FALSE(h->isResource());
    EXPECT_EQ(makeHandle(Bytes{1, 2})->description(), "Handle(2 bytes)");
}

TEST(Memory, PtrArithmeticAndComparisons)
{
    Handle a = makeHandle(hex("01 02 03 04"));
    // Same contents as a but a separate block, which is what the comparisons below depend on.
    Handle b = makeHandle(hex("01 02 03 04"));
    Ptr p(a, 1);
    Ptr q = p + 2;
    EXPECT_EQ(q.offset, 3);
    EXPECT_EQ(q - p, 2);
    EXPECT_EQ((q - 3).offset, 0);
    q -= 1;
    q += 0;
    EXPECT_EQ(q.offset, 2);
    EXPECT_EQ(Ptr(a, 1), p);
    // Different blocks: never equal, and with equal offsets neither is less.
    Ptr other(b, 1);
    EXPECT_NE(other, p);
    EXPECT_FALSE(other < p);
    EXPECT_FALSE(p < other);
    // Ordering and subtraction look only at the offsets, while equality also needs the same block.
    // Two pointers can therefore satisfy both <= and >= without being equal.
    EXPECT_TRUE(p <= other && p >= other);
    EXPECT_TRUE(Ptr(b, 0) < p);
    EXPECT_EQ(Ptr(b, 5) - p, 4);
}

TEST(Memory, PtrAccessIsRelativeToItsOffsetAndBoundsChecked)
{
    Handle h = makeHandle(hex("00 ff fe 00 00 00 01"));
    Ptr p(h, 1);
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p.u8(1), 0xFE);
    EXPECT_EQ(p.s8(0), -1);
    EXPECT_EQ(p.u16(0), 0xFFFE);
    EXPECT_EQ(p.s16(0), -2);
    // Index 2 from offset 1 is bytes 3 to 6, the last four of the block. Index 3 would run one
    // byte past the end and reads 0.
    EXPECT_EQ(p.s32(2), 1);
    EXPECT_EQ(p[-2], 0);
    EXPECT_EQ(p.s32(3), 0);
    p.set16(4, 0xABCD);
    p.set8(-1, 7);
    // Would start at byte 6 and run past the end, so it is dropped and byte 6 keeps the cd written
    // above.
    p.set32(5, 1);
    EXPECT_EQ(h->bytes, hex("07 ff fe 00 00 ab cd"));
    // A Ptr without a block reads zeros and ignores writes.
    Ptr none;
    EXPECT_EQ(none.u16(0), 0);
    none.set8(0, 1);
}

TEST(Memory, BlockMoveHandlesOverlapAndRefusesRangesOutside)
{
    struct Case {
        const char* what;
        Int from, to, count;
        Bytes want;
    };
    // Overlapping moves must act as if the source were copied first: a simple ascending copy in
    // the first case would give 01 02 01 02 01 02. A range that does not fit at either end is
    // refused whole: 4 bytes to offset 3 of 6 changes nothing.
    const Case cases[] = {
        {"forward overlap", 0, 2, 4, hex("01 02 01 02 03 04")},
        {"backward overlap", 2, 0, 4, hex("03 04 05 06 05 06")},
        {"zero count", 0, 2, 0, hex("01 02 03 04 05 06")},
        {"negative count", 0, 2, -3, hex("01 02 03 04 05 06")},
        {"destination past the end", 0, 3, 4, hex("01 02 03 04 05 06")},
        {"source past the end", 4, 0, 3, hex("01 02 03 04 05 06")},
        {"huge count", 0, 0, INT64_MAX, hex("01 02 03 04 05 06")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle h = makeHandle(hex("01 02 03 04 05 06"));
        BlockMove(Ptr(h, c.from), Ptr(h, c.to), c.count);
        EXPECT_EQ(h->bytes, c.want);
    }
    Handle src = makeHandle(hex("aa bb"));
    Handle dst = makeHandle(Int{3});
    BlockMove(Ptr(src, 0), Ptr(dst, 1), 2);
    EXPECT_EQ(dst->bytes, hex("00 aa bb"));
    BlockMove(Ptr(), Ptr(dst, 0), 1);
}

TEST(Memory, FourCharacterCodes)
{
    EXPECT_EQ(os("STR#"), 0x53545223u);
    // Characters after the fourth are ignored. Shorter text ends up in the low bytes without
    // padding, so "ab" is 0x6162.
    EXPECT_EQ(os("STR#x"), 0x53545223u);
    EXPECT_EQ(os(""), 0u);
    EXPECT_EQ(os("ab"), 0x6162u);
    // The literal is split because a, b and c are hex digits and would otherwise join the \xA9
    // escape. The two UTF-8 bytes are one character, U+00E9, giving the byte E9.
    EXPECT_EQ(os("\xC3\xA9" "abc"), 0xE9616263u);  // a scalar's low 8 bits
    EXPECT_EQ(osString(0x53545223), "STR#");
    EXPECT_EQ(osString(0), std::string(4, '\0'));
    // The explicit length of 5 is needed because the text contains zero bytes: E9 becomes two
    // UTF-8 bytes, followed by two zeros and 'A'.
    EXPECT_EQ(osString(0xE9000041), std::string("\xC3\xA9\0\0A", 5));  // each byte as Latin-1
}

TEST(Memory, ByteWriterAppendsLowBitsBigEndian)
{
    ByteWriter w;
    // Each write keeps only the low bits that fit: 0x12345 becomes 23 45 and 256 becomes 00.
    w.u16(0x12345);
    w.u32(-2);
    w.u8(256);
    w.raw(Bytes{7});
    w.zeros(-1);
    w.zeros(1);
    EXPECT_EQ(w.bytes, hex("2345 fffffffe 00 07 00"));
    // pad takes a total length, not a number of bytes to add. The 9 bytes already exceed 3, so
    // nothing changes, and pad(12) adds 3 zeros.
    w.pad(3);
    EXPECT_EQ(w.bytes.size(), 9u);
    w.pad(12);
    EXPECT_EQ(w.bytes, hex("2345 fffffffe 00 07 00 000000"));
}

TEST(Memory, ByteReaderReadsZerosPastTheEndAndAdvancesAnyway)
{
    ByteReader r(hex("01 02"));
    EXPECT_EQ(r.u16(), 258);
    EXPECT_EQ(r.u16(), 0);
    // The position moves by the full width even when nothing was there to read, so skip(-4)
    // returns to the start.
    EXPECT_EQ(r.pos, 4);
    r.skip(-4);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.raw(5), hex("02 00 00 00 00"));
    EXPECT_EQ(r.u8(), 0);
    EXPECT_EQ(r.raw(-1), Bytes{});
    // A run from before the start to past the end reads zeros on both sides.
    ByteReader around(hex("01 02 03"), -2);
    EXPECT_EQ(around.raw(7), hex("00 00 01 02 03 00 00"));
    EXPECT_EQ(around.pos, 5);

    ByteReader s(hex("ff ff ff fe"));
    EXPECT_EQ(s.s32(), -2);
    ByteReader t(hex("ff fe"));
    EXPECT_EQ(t.s16(), -2);
    t.pos = 0;
    EXPECT_EQ(t.u16(), 65534);
    t.skip(-2);
    EXPECT_EQ(t.s8(), -1);
    ByteReader last(hex("ab"));
    // Unlike a Handle read, a partly covered word keeps the byte that exists: ab followed by a
    // missing byte is AB00, and preceded by one it is 00AB.
    EXPECT_EQ(last.u16(), 0xAB00);
    ByteReader before(hex("ab"), -1);
    EXPECT_EQ(before.u16(), 0x00AB);
}

TEST(Memory, ByteReaderKeepsItsOwnCopy)
{
    Bytes image = hex("05");
    ByteReader r(image, 0);
    // Changing the source afterwards must not affect what the reader returns.
    image[0] = 9;
    EXPECT_EQ(r.u8(), 5);
}

TEST(Memory, MemoryManagerCalls)
{
    Handle h = NewHandle(-5);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(NewHandleClear(3)->bytes, Bytes(3, 0));

    Handle g = makeHandle(hex("01 02 03"));
    // Growing keeps the contents and adds zeros, shrinking cuts the end, and a negative size
    // empties the block.
    SetHandleSize(g, 5);
    EXPECT_EQ(g->bytes, hex("01 02 03 00 00"));
    SetHandleSize(g, 2);
    EXPECT_EQ(g->bytes, hex("01 02"));
    SetHandleSize(g, -1);
    EXPECT_EQ(g->count(), 0);
    SetHandleSize(nullptr, 4);
    ReallocHandle(g, 2);
    EXPECT_EQ(g->bytes, hex("00 00"));
    EmptyHandle(g);
    EXPECT_EQ(g->count(), 0);
    EmptyHandle(nullptr);
    ReallocHandle(nullptr, 3);

    Handle res = makeHandle(hex("0a"));
    res->resType = os("ALRT");
    res->resID = 128;
    Handle copy = res;
    // Replaces the caller's handle with a duplicate. The copy has its own bytes and loses the
    // resource type and ID, so changing it leaves the resource as it was.
    EXPECT_EQ(HandToHand(copy), noErr);
    EXPECT_NE(copy, res);
    EXPECT_EQ(copy->resType, 0u);
    EXPECT_EQ(copy->resID, 0);
    copy->set8(0, 1);
    EXPECT_EQ(res->u8(0), 0x0A);
    Handle nothing;
    // A null handle stays null and is not an error.
    EXPECT_EQ(HandToHand(nothing), noErr);
    EXPECT_FALSE(nothing);
    EXPECT_EQ(PtrToHand(hex("01"))->bytes, hex("01"));

    Int total = 0, contiguous = 0;
    // The free-memory calls report fixed figures, 0x400000 bytes here, regardless of the handles
    // allocated above.
    PurgeSpace(total, contiguous);
    EXPECT_EQ(total, 0x400000);
    EXPECT_EQ(contiguous, 0x400000);
    EXPECT_EQ(FreeMem(), 0x400000);
    EXPECT_EQ(MaxBlock(), 0x400000);
    EXPECT_EQ(CompactMem(10), 0x7FFFFFFF);
    EXPECT_EQ(HGetState(h), 0);
}
