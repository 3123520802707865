/*
 * Checks the byte images in which the game state, wagons, options and loss packets are stored,
 * against fixtures written out by hand. The fill helpers set known values, the classes write them,
 * and the tests compare slices at fixed offsets and then load the bytes back. Numbers are
 * big-endian and cut to the width of their field, names are padded with zeros, and a short image
 * reads as though zeros followed it. Loading and copying a state fill its existing wagon objects
 * rather than replace them, which the tests check by comparing pointers.
 */
#include "Game/Brenvale.h"

#include "MacToolbox/Misc.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The range must lie inside the bytes; nothing here checks it, so the tests assert the image's
// size before slicing at fixed offsets.
Bytes slice(const Bytes& b, std::size_t from, std::size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

Bytes image(const Wagon& w)
{
    ByteWriter out;
    w.write(out);
    return out.bytes;
}

// Fills a wagon with values that tell its fields apart, so a swapped pair shows in the image. It
// includes negative numbers, bytes of 255, an empty name, a name with no bytes at all, and one of
// 17 characters that has to be cut.
void fillWagon(Wagon& w)
{
    w.flags = 0x82;
    w.flags2 = 0x09;
    w.rations = 2;
    w.occupation = 3;
    w.people = 4;
    w.startPeople = 5;
    w.family = {pstr("Ann"), pstr(""), pstr("Bartholomew-Jones"), Bytes{}};
    w.node = 42;
    w.x47 = 7;
    w.supply = {6, 20, 0x1234, 1, 2, 3, -5};
    w.money = 0x01020304;
    w.x5A = -2;
    w.x5E = 255;
    w.x5F = 9;
    w.health = 139;
    w.sickness = 16;
    w.x62 = 1;
    w.illness = {255, 0, 2, 9, 3};
    w.illDays = {0, 1, 2, 3, 4};
    w.x6D = 0x6D;
}

// The 110 bytes that fillWagon's values must give: 6 single bytes, four names of 16, 2 bytes,
// seven 16-bit supplies from offset 72, two 32-bit numbers from 86, and 16 single bytes from 94.
// The long name is cut to 15 characters, hence its 0F, and -5 becomes FFFB.
const char* kWagonImage =
    "82 09 02 03 04 05"
    "03 41 6E 6E 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "0F 42 61 72 74 68 6F 6C 6F 6D 65 77 2D 4A 6F 6E"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "2A 07"
    "0006 0014 1234 0001 0002 0003 FFFB"
    "01020304 FFFFFFFE"
    "FF 09 8B 10 01"
    "FF 00 02 09 03"
    "00 01 02 03 04"
    "6D";

// Sets the first and last entries of the names and of x101C, so a wrong array length moves
// something visible. Only wagon 2 is filled; the others keep their zeros, which shows that each
// wagon is written at its own place.
void fillState(GameState& s)
{
    s.year = 1848;
    s.month = 4;
    s.day = 15;
    s.pace = 2;
    s.mode = 3;
    s.delayDays = 1;
    s.restDays = 2;
    s.wagons = 3;
    s.captain = 0;
    s.order[0] = 0;
    s.order[1] = 1;
    s.order[2] = 2;
    s.names[0] = pstr("Smith");
    s.names[31] = pstr("Last");
    s.riverDepth = 5;
    s.riverWidth = 200;
    s.region = 1;
    s.weather = 0x83;
    s.temperature = 4;
    s.x22F = 0x2F;
    s.rain = 300;
    s.snow = 0x0102;
    s.rainToday = 20;
    s.snowToday = 640;
    s.landmark = 11;
    s.toNext = 45;
    s.miles = 2040;
    s.x23C = 0x3C;
    s.milesToday = 18;
    s.route = 3;
    s.startWagons = 3;
    s.slots = 3;
    s.startMonth = 4;
    s.startDay = 1;
    s.speed = 6;
    s.opt244 = 0x44;
    s.opt245 = 0x45;
    s.opt246 = 0x46;
    s.huntTime = 5;
    s.opt248 = 0x48;
    s.x249 = 255;
    s.leader = 42;
    Bytes name = pstr("Trail");
    std::copy(name.begin(), name.end(), s.x24B.begin());
    fillWagon(*s.wagon[2]);
    s.x101C[0] = 0xAB;
    s.x101C[109] = 0xCD;
}

} // namespace

TEST(GameState, NewImageHoldsOnlyTheNoneDefaults)
{
    GameState s;
    Bytes full = s.bytes();
    // A head of 604 bytes, 32 wagons of 110 and a tail of 110: 604 + 3520 + 110 = 4234.
    ASSERT_EQ(full.size(), 4234u);
    for (std::size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(i);
        // The bytes that begin as FF, meaning none, are the captain at 9, the 32 entries of the
        // order from 10, the landmark at 568 and the leader at 586. All the rest must be zero.
        bool none = i == 9 || (i >= 10 && i <= 41) || i == 586 || i == 568;
        EXPECT_EQ(full[i], none ? 0xFF : 0x00);
    }
    EXPECT_EQ(s.landmark, -1);
}

TEST(GameState, ImageLaysOutEveryFieldInOrder)
{
    GameState s;
    fillState(s);
    Bytes full = s.bytes();
    ASSERT_EQ(full.size(), 4234u);
    EXPECT_EQ(slice(full, 0, 13), hex("0738 04 0F 02 03 01 02 03 00 00 01 02"));
    // Only three entries of the order were set, so the fourth still holds its none value.
    EXPECT_EQ(full[13], 0xFF);
    EXPECT_EQ(slice(full, 42, 16), hex("05 536D697468 00000000000000000000"));
    EXPECT_EQ(slice(full, 42 + 31 * 16, 16), hex("04 4C617374 00000000000000000000 00"));
    // The single fields between the names and the wagons. The 16-bit ones can be read off: 012C is
    // the rain of 300, 0280 the snow today of 640 and 07F8 the 2040 miles.
    EXPECT_EQ(slice(full, 554, 50), hex("05 C8 01 83 04 2F 012C 0102 0014 0280 0B 2D 07F8 3C 12 03 03 03 04 01 06"
                                         "44 45 46 05 48 FF 2A 05 547261696C 0000000000000000000000"));
    EXPECT_EQ(slice(full, 604, 110), Bytes(110, 0));
    EXPECT_EQ(slice(full, 604 + 2 * 110, 110), hex(kWagonImage));
    // The tail begins where the 32 wagons end, at 604 + 32 * 110 = 4124, and its last byte is the
    // last of the image.
    EXPECT_EQ(full[4124], 0xAB);
    EXPECT_EQ(full[4233], 0xCD);
}

TEST(GameState, LoadedImageWritesBackTheSameBytesIntoTheSameWagons)
{
    GameState s;
    fillState(s);
    GameState t;
    // Held across the load to show that the wagon is filled in place, so a pointer taken earlier
    // still sees the loaded values.
    std::shared_ptr<Wagon> kept = t.wagon[2];
    t.load(s.bytes());
    EXPECT_EQ(t.bytes(), s.bytes());
    EXPECT_EQ(t.wagon[2], kept);
    EXPECT_EQ(t.year, 1848);
    EXPECT_EQ(t.names[0], pstr("Smith"));
    // The name went in with 17 characters and comes back with 15; only what the image holds
    // survives the trip.
    EXPECT_EQ(t.wagon[2]->family[2], pstr("Bartholomew-Jon"));
    EXPECT_EQ(t.wagon[2]->supply[6], -5);
    EXPECT_EQ(t.wagon[2]->x5A, -2);
}

TEST(GameState, ValuesKeepTheLowBitsOfTheirWidthAndReadBackSignedWhereTheFieldIs)
{
    // One field for each case: how to set it, where its bytes lie, what they must be, and what a
    // second state reads from them. The accessors are plain function pointers, so the lambdas may
    // capture nothing.
    struct Case {
        const char* what;
        void (*set)(GameState&);
        std::size_t offset;
        const char* stored;
        Int (*get)(const GameState&);
        Int loaded;
    };
    // 70000 is 0x11170 and keeps 0x1170. 40000 is 0x9C40, which reads back as 40000 - 65536 =
    // -25536 where the field is signed, as miles and supplies are, but as 40000 for the rain. 300
    // is 0x12C, and one byte keeps 0x2C, or 44.
    const Case cases[] = {
        {"year -1", [](GameState& s) { s.year = -1; }, 0, "FFFF", [](const GameState& s) { return s.year; }, -1},
        {"year 70000", [](GameState& s) { s.year = 70000; }, 0, "1170", [](const GameState& s) { return s.year; }, 0x1170},
        {"month 257", [](GameState& s) { s.month = 257; }, 2, "01", [](const GameState& s) { return s.month; }, 1},
        {"landmark -1", [](GameState& s) { s.landmark = -1; }, 568, "FF", [](const GameState& s) { return s.landmark; }, -1},
        {"miles 40000", [](GameState& s) { s.miles = 40000; }, 570, "9C40", [](const GameState& s) { return s.miles; }, -25536},
        {"rain 40000 unsigned", [](GameState& s) { s.rain = 40000; }, 560, "9C40", [](const GameState& s) { return s.rain; }, 40000},
        {"supply 40000", [](GameState& s) { s.wagon[0]->supply[6] = 40000; }, 604 + 72 + 12, "9C40",
         [](const GameState& s) { return s.wagon[0]->supply[6]; }, -25536},
        {"money 3e9", [](GameState& s) { s.wagon[0]->money = 3000000000; }, 604 + 86, "B2D05E00",
         [](const GameState& s) { return s.wagon[0]->money; }, Int{3000000000} - (Int{1} << 32)},
        {"health 300", [](GameState& s) { s.wagon[1]->health = 300; }, 604 + 110 + 96, "2C",
         [](const GameState& s) { return s.wagon[1]->health; }, 0x2C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState s;
        c.set(s);
        Bytes full = s.bytes();
        Bytes stored = hex(c.stored);
        EXPECT_EQ(slice(full, c.offset, stored.size()), stored);
        GameState t;
        t.load(full);
        EXPECT_EQ(c.get(t), c.loaded);
    }
}

TEST(GameState, NamesAreStoredAsAtMostFifteenCharactersInSixteenBytes)
{
    GameState s;
    s.names[0] = pstr("Twentycharactername!");
    s.names[1] = Bytes{};
    s.names[2] = pstr("Ox");
    Bytes stored = s.bytes();
    // The length byte is lowered along with the text: twenty characters become 0F and the first
    // fifteen, filling the 16 bytes exactly.
    EXPECT_EQ(slice(stored, 42, 16), hex("0F 5477656E7479636861726163746572"));
    EXPECT_EQ(slice(stored, 58, 16), Bytes(16, 0));
    EXPECT_EQ(slice(stored, 74, 16), hex("02 4F78 00000000000000000000000000"));
    GameState t;
    t.load(stored);
    EXPECT_EQ(t.names[0], pstr("Twentycharacter"));
    // A name without any bytes comes back as a single zero length byte, so the two forms of an
    // empty name are equal in the image but not in memory.
    EXPECT_EQ(t.names[1], Bytes{0});
}

TEST(GameState, ShortImageReadsAsIfZeroPadded)
{
    GameState s;
    fillState(s);
    Bytes full = s.bytes();
    GameState t;
    // Filled beforehand so that the load has old values to clear. Wagons beyond the end of the
    // image must become zero, not keep what they held.
    fillWagon(*t.wagon[5]);
    t.load(slice(full, 0, 604));
    EXPECT_EQ(slice(t.bytes(), 0, 604), slice(full, 0, 604));
    for (const auto& w : t.wagon) EXPECT_EQ(image(*w), Bytes(110, 0));
    EXPECT_EQ(t.wagon[5]->illness[0], 0);
    EXPECT_EQ(t.wagon[5]->family[0], Bytes{0});

    GameState empty;
    empty.load(Bytes{});
    // The missing bytes count as zero, so captain and landmark become 0 here and not the -1 of a
    // new state.
    EXPECT_EQ(empty.captain, 0);
    EXPECT_EQ(empty.landmark, 0);
    EXPECT_EQ(empty.order[31], 0);
    EXPECT_EQ(empty.bytes(), Bytes(4234, 0));
}

TEST(GameState, CopyTakesEveryFieldWithoutSharingWagons)
{
    GameState s;
    fillState(s);
    GameState t;
    std::shared_ptr<Wagon> kept = t.wagon[2];
    t.copy(s);
    EXPECT_EQ(t.bytes(), s.bytes());
    EXPECT_EQ(t.wagon[2], kept);
    // Changes the source after the copy; a shared wagon or name would show the change in the copy
    // too.
    s.wagon[2]->money = 7;
    s.names[0] = pstr("Other");
    EXPECT_EQ(t.wagon[2]->money, 0x01020304);
    EXPECT_EQ(t.names[0], pstr("Smith"));
}

TEST(Wagon, ImageMatchesItsFixtureAndReadsBack)
{
    Wagon w;
    fillWagon(w);
    EXPECT_EQ(image(w), hex(kWagonImage));
    Wagon back;
    ByteReader r(hex(kWagonImage));
    back.read(r);
    // Reading has to use up exactly the 110 bytes, since the next wagon in a state's image starts
    // right behind.
    EXPECT_EQ(r.pos, 110);
    EXPECT_EQ(image(back), hex(kWagonImage));
    EXPECT_EQ(back.family[0], pstr("Ann"));
    EXPECT_EQ(back.family[3], Bytes{0});
    EXPECT_EQ(back.illness[0], 255);
}

TEST(Str15, CutsNamesToFifteenCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // The length byte and the text are limited separately. 0x10 becomes 0F and loses the sixteenth
    // character, while FF with two characters becomes 0F and keeps both. No input at all gives a
    // zero length byte.
    const Case cases[] = {
        {"", "00"},
        {"00", "00"},
        {"03 41 42 43 44", "03 41 42 43"},
        {"05 41 42", "05 41 42"},  // a short input stays short
        {"0F 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50", "0F 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F"},
        {"10 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50", "0F 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F"},
        {"FF 41 42", "0F 41 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(str15(hex(c.in)), hex(c.out));
    }
    // Takes as many characters as the length byte says, but no more than there are: 3 with two
    // present gives two, and 1 with two present gives one.
    EXPECT_EQ(chars(hex("03 41 42")), hex("41 42"));
    EXPECT_EQ(chars(hex("01 41 42")), hex("41"));
    EXPECT_EQ(chars(Bytes{}), Bytes{});
}

TEST(Options, ImageLaysOutEveryFieldInOrder)
{
    Options o;
    o.hint = pstr("Mother");
    o.password = pstr("wagon");
    o.x10B = 0x0B;
    o.mode = 2;
    o.x10E = 0x0E;
    o.speed = 6;
    o.huntTime = 3;
    o.x111[0] = 1;
    o.x111[140] = 0x8D;
    o.opt248 = 0x48;
    o.opt244 = 0x44;
    o.opt245 = 0x45;
    o.opt246 = 0x46;
    Bytes full = o.bytes();
    ASSERT_EQ(full.size(), 418u);
    EXPECT_EQ(slice(full, 0, 8), hex("06 4D6F74686572 00"));
    EXPECT_EQ(slice(full, 7, 249), Bytes(249, 0));
    // The password has a length byte and ten characters, 256 to 266, and the signed mode is the
    // two bytes at 268. The 141 bytes of x111 begin at 273, the last byte of this slice.
    EXPECT_EQ(slice(full, 256, 18), hex("05 7761676F6E 00000000 00 0B 0002 0E 06 03 01"));
    // x111 ends at 413, and opt248 is stored ahead of opt244, opt245 and opt246.
    EXPECT_EQ(slice(full, 413, 5), hex("8D 48 44 45 46"));

    Options back;
    back.load(full);
    EXPECT_EQ(back.bytes(), full);
    EXPECT_EQ(back.hint, pstr("Mother"));
    EXPECT_EQ(back.password, pstr("wagon"));
}

TEST(Options, LoadKeepsTenPasswordCharactersAndReadsTheModeSigned)
{
    // The stored length is 12, with eleven characters written behind it. The eleventh, 41, lands
    // at 267, outside the password's field.
    Bytes full = Options().bytes();
    Bytes password = hex("0C 3132333435363738393041");
    std::copy(password.begin(), password.end(), full.begin() + 256);
    full[268] = 0xFF;
    full[269] = 0xFF;
    Options o;
    o.load(full);
    // Unlike the names, the length byte is kept as stored, so it can be larger than the ten
    // characters that follow it.
    EXPECT_EQ(o.password, hex("0C 31323334353637383930"));
    EXPECT_EQ(o.mode, -1);

    Options none;
    none.load(Bytes{});
    EXPECT_EQ(none.hint, Bytes{0});
    EXPECT_EQ(none.password, Bytes{0});
    EXPECT_EQ(none.bytes(), Bytes(418, 0));
}

TEST(Options, LongHintIsCutToItsField)
{
    Options o;
    o.hint = Bytes(300, 'h');
    o.hint[0] = 255;
    Bytes full = o.bytes();
    ASSERT_EQ(full.size(), 418u);
    EXPECT_EQ(full[255], 'h');
    // The hint's field ends at 255. The byte after it is the password's length, which the surplus
    // characters must not reach.
    EXPECT_EQ(full[256], 0);
}

TEST(LossPacket, ImageIsTwentyTwoBytesAndReadsAmountsSigned)
{
    LossPacket p;
    p.command = 60;
    p.slot = 2;
    p.supply = {2, 0, 100, 0, 1, 0, 500};
    p.people = {0, 1, 0, 0, 1};
    // Two single bytes, seven 16-bit supplies (0064 is 100, 01F4 is 500), five single bytes for
    // the people and a closing zero: 2 + 14 + 5 + 1 = 22.
    const char* fixture = "3C 02 0002 0000 0064 0000 0001 0000 01F4 00 01 00 00 01 00";
    EXPECT_EQ(p.bytes(), hex(fixture));
    LossPacket back = LossPacket::load(hex(fixture));
    EXPECT_EQ(back.bytes(), hex(fixture));
    // Four bytes are enough to load: FFFF is a signed -1 and the supplies after it read as zero.
    EXPECT_EQ(LossPacket::load(hex("3D 01 FFFF")).supply[0], -1);
    EXPECT_EQ(LossPacket::load(hex("3D 01 FFFF")).supply[1], 0);
}

TEST(Globals, TheThreeStatesExistFromTheStart)
{
    ASSERT_TRUE(gTrain && gState && gPrev);
    // The three must be separate objects, or a change to one state would show in another.
    EXPECT_NE(gTrain, gState);
    EXPECT_NE(gState, gPrev);
    EXPECT_EQ(gState->mode, 0);
}
