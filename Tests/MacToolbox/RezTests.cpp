// The resource compiler: its errors, each template's byte layout read back through the toolbox's readers,
// and the authored resource files.
#include "Rez.h"

#include "Fonts.h"
#include "Icons.h"
#include "Menus.h"
#include "Windows.h"
#include "Memory.h"
#include "Misc.h"
#include "Picture.h"
#include "QuickDraw.h"
#include "Resources.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// One compile's result with its messages. The references that data hands out point into output, so
// a Compiled must stay alive while such a reference is in use.
struct Compiled {
    rez::Output output;
    std::vector<std::string> errors;

    // Finds a resource by type and id. A miss records a failure without stopping the test and
    // returns empty bytes, so a caller that indexes the result should have checked the errors
    // first.
    const Bytes& data(const char* type, Int id) const
    {
        // Static, because the function returns a reference and a local would be gone by the time
        // the caller reads it.
        static const Bytes none;
        for (const auto& r : output.resources)
            if (r.type == os(type) && r.id == id) return r.data;
        ADD_FAILURE() << "no '" << type << "' " << id;
        return none;
    }
};

// Compiles text held in memory. The path need not exist: it is the name that error messages start
// with, and its folder is where data files named in the source are looked for, which is why the
// tests with WAV, BDF, PNG and SVG files pass a path inside their test folder.
Compiled compile(const std::string& source, const std::string& path = "test.r")
{
    rez::Diagnostics diag;
    Compiled c;
    c.output = rez::compileText(source, path, diag);
    c.errors = diag.messages();
    return c;
}

// Returns a copy, since the Compiled it comes from dies here. The check is an EXPECT because
// googletest's fatal ASSERT macros can't be used in a function that returns a value; after a
// failed compile the lookup adds its own failure.
Bytes compileOne(const std::string& source, const char* type, Int id)
{
    Compiled c = compile(source);
    EXPECT_TRUE(c.errors.empty()) << (c.errors.empty() ? "" : c.errors[0]);
    return c.data(type, id);
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // Binary mode keeps line ends as written, so line numbers in messages and byte counts in data
    // files are the same on each platform.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The rows of a strike's glyph as text, '#' for ink, as the text drawing reads them.
std::vector<std::string> glyphRows(const FontStrike& s, Int code)
{
    // A strike keeps its glyphs side by side in one wide bitmap. Glyph i covers the columns from
    // loc[i] up to, but not including, loc[i + 1], so the rows hold the ink's width and not the
    // advance. Column 10, for example, is byte 1 of a row, mask 0x20.
    Int i = s.glyphIndex(code);
    std::vector<std::string> rows;
    for (Int r = 0; r < s.fRectHeight; ++r) {
        std::string row;
        for (Int x = s.loc[static_cast<std::size_t>(i)]; x < s.loc[static_cast<std::size_t>(i + 1)]; ++x)
            row.push_back(s.image[static_cast<std::size_t>(r * s.rowBytes + x / 8)] & (0x80 >> (x % 8)) ? '#' : '.');
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// ---- Errors

TEST(Rez, SourceErrorsNameTheirFileAndLine)
{
    // The message is compared as the start of the first error, so a case may leave out the tail of
    // a longer message.
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"resource 'ZZZZ' (1) { 1; };", "t.r:1: no template for 'ZZZZ'"},
        {"resource 'STR#' (1) {\n \"a\";\n $\"" "00" "\";\n 5; };", "t.r:4: string: expected a string, found a number"},
        {"resource 'CNTL' (1) { $\"0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 00\"; };",
         "t.r:1: 'CNTL' 1: a control needs at least 22 bytes, has 21"},
        {"resource 'DITL' (1) {\n $\"0001 00000000 0000000a000a0014 0800\";\n};",
         "t.r:1: 'DITL' 1: the count says 2 items, but only 1 are there"},
        {"resource 'Imag' (1) {\n frame {0, 0, 2, 20} rowBytes 2 packed $\"02AAAA 02AAAA\";\n};",
         "t.r:2: rowBytes 2 does not fit a width of 20 pixels"},
        {"resource 'Imag' (1) {\n frame {0, 0, 2, 8} rowBytes 1 packed $\"03AAAAAA\";\n};",
         "t.r:1: 'Imag' 1: frame 0: a code in column 0 runs 1 rows past its end"},
        {"resource 'WIND' (1) {\n bounds = {0, 0, 10, 10};\n colour = 3;\n};", "t.r:3: unknown field 'colour'"},
        {"resource 'WIND' (1) {\n procID = 4;\n};", "t.r:1: missing field 'bounds'"},
        {"resource 'CNTL' (1) {\n bounds = {0, 0, 10, 10};\n value = 40000;\n};", "t.r:3: value: 40000 is outside -32768..32767"},
        {"resource 'STR ' (1) { \"x\"; };\nresource 'STR ' (1) { \"y\"; };", "t.r:2: 'STR ' 1 is already defined at t.r:1"},
        {"resource 'STR ' (1) { \"unterminated; };", "t.r:1: unterminated string"},
        {"resource 'STR ' (1) { \"two\nlines\"; };", "t.r:1: string runs past the end of its line"},
        {"resource 'STR ' (1) { \"\xE2\x82\xAC \xE4\xB8\xAD\"; };", "t.r:1: character U+4E2D has no Mac Roman code"},
        {"resource 'STR ' (kMissing) { \"x\"; };", "t.r:1: unknown constant 'kMissing'"},
        {"resource 'STR ' (99999999999999999999) { \"x\"; };", "t.r:1: number too large"},
        {"const k = 3037000500 * 3037000500;", "t.r:1: value too large"},
        {"resource 'MENU' (1) {\n title = \"F\";\n \xB8 separator;\n};", "t.r:3: unexpected character"},
        {"resource 'MENU' (1) {\n title = \"File\";\n item \"\";\n};", "t.r:3: an empty item text would end the menu"},
        {"resource 'Scpt' (1) {\n script { show; wait 2; };\n};", "t.r:2: the script runs off its end"},
        {"resource 'Scpt' (1) {\n script { loop 1, nowhere; end; };\n};", "t.r:2: a loop goes back to a label"},
        {"resource 'HVof' (1) {\n start = {0, 0};\n {200, 0};\n};", "t.r:3: a move of (200, 0) does not fit two signed bytes"},
        {"resource 'DITL' (1) {\n item 9 {0, 0, 10, 10} \"x\";\n};", "t.r:2: item kind 9 is none of 0, 4-8, 16, 32, 64"},
        {"resource 'FOND' (5) {\n strike 12, plain, 300;\n};", "t.r:2: no 'NFNT' or 'FONT' 300 in this file"},
        {"resource 'ICON' (1) { rows { \"##\"; \"##\"; }; };", "t.r:1: an icon is 32 by 32 pixels, the image 2 by 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto result = compile(c.source, "t.r");
        // Fatal, since the next check reads errors[0].
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors[0].substr(0, std::string(c.message).size()), c.message) << result.errors[0];
        // One error leaves the output without resources, even those that compiled. The case that
        // defines 'STR ' 1 twice shows it: its first definition is valid, yet nothing comes out.
        EXPECT_TRUE(result.output.resources.empty());
    }
}

TEST(Rez, LengthBytesOver255AreErrors)
{
    auto str = compile("resource 'STR ' (1) {\n \"" + std::string(256, 'a') + "\";\n};", "t.r");
    ASSERT_EQ(str.errors.size(), 1u);
    EXPECT_EQ(str.errors[0], "t.r:2: string: 256 characters, at most 255 fit");
    auto title = compile("resource 'WIND' (1) {\n bounds = {0, 0, 10, 10};\n title = \"" + std::string(300, 'x') + "\";\n};", "t.r");
    ASSERT_EQ(title.errors.size(), 1u);
    EXPECT_EQ(title.errors[0], "t.r:3: title: 300 characters, at most 255 fit");
}

TEST(Rez, EveryErrorOfARunIsReported)
{
    // The compiler must pick up again after each bad resource. The two errors come in source
    // order, and the valid third resource adds none. A missing field has no line of its own, so it
    // is reported at the resource's line.
    auto result = compile("resource 'STR ' (1) { 5; };\nresource 'WIND' (2) { };\nresource 'STR ' (3) { \"fine\"; };", "t.r");
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0], "t.r:1: string: expected a string, found a number");
    EXPECT_EQ(result.errors[1], "t.r:2: missing field 'bounds'");
}

TEST(Rez, RawHexOfAnUnknownTypeIsKeptAsWritten)
{
    // A type without a template is accepted as long as its body is hex. The two strings are joined
    // with nothing between them: no count, length or padding. A number in such a body gives the
    // "no template" error instead.
    EXPECT_EQ(compileOne("resource 'xyzw' (7) { $\"01 02\"; $\"0304\"; };", "xyzw", 7), hex("01020304"));
}

// ---- Layouts, read back through the toolbox

TEST(Rez, ResourceFileRoundTripsThroughTheReaderAndTheStringCalls)
{
    // A raw literal, so the backslash and r of the third string reach the compiler as two
    // characters and its own escape handling turns them into byte 13. The source also covers a
    // constant used in an id expression, 128 + 1, and adjacent strings joined into one.
    auto c = compile(R"(
        const kList = 128;
        resource 'STR#' (kList, "Messages", purgeable) {
            "First";
            "Café …";
            "Line\rbreak";
        };
        resource 'STR ' (kList + 1) { "Alone" " joined"; };
        resource 'xyzw' (-5) { $"FF"; };
    )");
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    // The image is read back twice: first by the file parser, to see names, ids and attributes,
    // then through the Resource Manager, as a program would load it.
    Bytes image = rez::buildResourceFile(c.output);
    auto file = ResourceFile::parse(image);
    ASSERT_EQ(file->entries.size(), 3u);
    EXPECT_EQ(file->entries[0].type, os("STR#"));
    EXPECT_EQ(file->entries[0].name, macRoman("Messages"));
    // 32 is the Resource Manager's purgeable bit, the one attribute the source asks for.
    EXPECT_EQ(file->entries[0].attrs, 32);
    EXPECT_EQ(file->entries[2].id, -5);
    EXPECT_FALSE(file->entries[2].name.has_value());

    // The manager is one shared object, so files opened by an earlier test are dropped first;
    // otherwise a lookup of 'STR#' 128 could be answered from one of them.
    ResourceManager::shared().resetForTesting();
    ResourceManager::shared().openImage(image);
    Bytes s;
    // String list indexes count from 1, so 2 is the accented string. Its UTF-8 source text must
    // come back as Mac Roman, one byte for each character.
    GetIndString(s, 128, 2);
    EXPECT_EQ(s, pstr("Café …"));
    GetIndString(s, 128, 3);
    // Length 10: four letters, the return as byte 13, then five letters.
    EXPECT_EQ(s, (Bytes{10, 'L', 'i', 'n', 'e', 13, 'b', 'r', 'e', 'a', 'k'}));
    EXPECT_EQ(GetString(129), pstr("Alone joined"));
}

TEST(Rez, RecordTemplatesLayTheirFieldsOutAsTheReadersRead)
{
    struct Case {
        const char* type;
        const char* source;
        const char* bytes;
    };
    // Expected bytes worked out by hand. In 'WIND' each boolean takes a byte and a filler byte
    // follows it, hence 01 00 00 00. In 'ALRT', default item 2 gives bit 3, the drawn box bit 2
    // and one beep the value 1, so a stage is 1101, or D, repeated for four stages; stages =
    // 0x1234 sets the word directly. 'HVof' stores signed byte steps and not its start: from {294,
    // 192} to {296, 193} is 02 01, the move of -1, 0 is FF 00 and leads to {295, 193}, and from
    // there {290, 190} is FB FD. 'vers' numbers are decimal digits in nibbles: major 12 is byte
    // 12.
    const Case cases[] = {
        {"WIND", "bounds = {40, 2, 342, 510}; procID = 2; visible = true; goAway = false; refCon = -2; title = \"Hi\";",
         "0028 0002 0156 01FE 0002 01 00 00 00 FFFFFFFE 02 4869"},
        {"DLOG", "bounds = {1, 2, 3, 4}; procID = 1; visible = false; refCon = 7; items = 2001; title = \"\";",
         "0001 0002 0003 0004 0001 00 00 00 00 00000007 07D1 00"},
        {"ALRT", "bounds = {10, 20, 100, 300}; items = 2003; defaultItem = 2; beep = 1;",
         "000A 0014 0064 012C 07D3 DDDD"},
        {"ALRT", "bounds = {0, 0, 1, 1}; items = 5; stages = 0x1234;", "0000 0000 0001 0001 0005 1234"},
        {"CNTL", "bounds = {1, 2, 3, 4}; value = 5; visible = false; max = 9; min = -1; procID = 160; refCon = 1; title = \"Go\";",
         "0001 0002 0003 0004 0005 00 00 0009 FFFF 00A0 00000001 02 476F"},
        {"MBAR", "128; 129, 130;", "0003 0080 0081 0082"},
        {"HVof", "start = {294, 192}; {296, 193}; move -1, 0; {290, 190};", "02 01 FF 00 FB FD"},
        {"vers", "major = 12; minor = 3; bugFix = 4; stage = beta; nonRelease = 2; region = 0; short = \"1\"; long = \"Hi\";",
         "12 34 60 02 0000 01 31 02 4869"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string source = std::string("resource '") + c.type + "' (1) {" + c.source + "};";
        EXPECT_EQ(compileOne(source, c.type, 1), hex(c.bytes));
    }
}

TEST(Rez, ItemListsPadOddDataAndCountFromZero)
{
    // One item for each way to give data: text, a resource id, nothing, and raw hex with an
    // explicit kind.
    Bytes ditl = compileOne(R"(resource 'DITL' (1) {
        button {10, 20, 30, 80} "OK";
        staticText disabled {40, 20, 60, 200} "Hi ^0";
        icon {0, 0, 32, 32} 2;
        control {5, 5, 10, 10} 130;
        userItem {1, 1, 2, 2};
        item 64 {0, 0, 1, 1} $"0080";
    };)", "DITL", 1);
    // The first word is the count less one, 5 for six items. An item is four zero bytes, its
    // rectangle, a kind byte, a length byte and the data. Disabled sets the kind's high bit, so
    // static text 08 becomes 88. "Hi ^0" has five bytes, so a zero follows to keep the next item
    // on an even offset, while the length byte stays 5.
    EXPECT_EQ(ditl, hex("0005"
                        "00000000 000A 0014 001E 0050 04 02 4F4B"
                        "00000000 0028 0014 003C 00C8 88 05 4869205E30 00"
                        "00000000 0000 0000 0020 0020 20 02 0002"
                        "00000000 0005 0005 000A 000A 07 02 0082"
                        "00000000 0001 0001 0002 0002 00 00"
                        "00000000 0000 0000 0001 0001 40 02 0080"));
    // With no items, the count less one is -1, stored as FFFF.
    EXPECT_EQ(compileOne("resource 'DITL' (2) { };", "DITL", 2), hex("FFFF"));
}

TEST(Rez, MenusCarryTheirEnableFlagsAndItemParts)
{
    Bytes menu = compileOne(R"(resource 'MENU' (129) {
        title = "File";
        item "New" key "N";
        separator;
        item "Check" mark check style bold italic;
        item "Off" disabled icon 3;
    };)", "MENU", 129);
    // The enable flags are 0000000B, binary 1011: bit 0 is the menu, bit 1 "New", bit 3 "Check".
    // Bits 2 and 4 are clear for the separator, which is disabled without being told to be, and
    // for "Off". After its text an item has four bytes: icon, key, mark and style. Bold 1 and
    // italic 2 add up to 03. A zero byte, read as an empty item text, ends the list, which is why
    // an empty text in the source is an error.
    EXPECT_EQ(menu, hex("0081 0000000000000000 0000000B 0446696C65"
                        "034E6577 00 4E 00 00"
                        "012D 00 00 00 00"
                        "05436865636B 00 00 12 03"
                        "034F6666 03 00 00 00"
                        "00"));
    // The flags are 32 bits and bit 0 belongs to the menu, so items 1 to 31 have a bit each. The
    // disabled item comes after 32 others, making it number 33, which has no bit to clear.
    std::string many = "resource 'MENU' (1) { title = \"M\";";
    for (int i = 1; i <= 32; ++i) many += " item \"x\";";
    many += " item \"last\" disabled; };";
    auto result = compile(many, "t.r");
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors[0], "t.r:1: item 33 cannot be disabled: items past 31 are always enabled");
}

TEST(Rez, LongStringListsAlignEachLengthWordToAnEvenOffset)
{
    // "abc" ends at offset 7, since the count and its length word take four bytes, so a zero
    // brings the next length word to offset 8. The length stays 3. "de" ends on an even offset and
    // gets no padding.
    EXPECT_EQ(compileOne("resource 'WST#' (3151) { \"abc\"; \"de\"; };", "WST#", 3151), hex("0002 0003 616263 00 0002 6465"));
}

TEST(Rez, ScriptsEncodeLengthsOpcodesAndLoopTargets)
{
    Bytes s = compileOne(R"(resource 'Scpt' (5310) {
        script { show; label top; glideBy 2, 10, -1; frame 3; loop 1, top; end; };
        script { label again; wait 4; loop 0, again; };
    };)", "Scpt", 5310);
    // After the script count, each script opens with a four-byte length that includes itself: 4 +
    // 2 + 8 + 4 + 8 + 2 = 28, or 1C. A command opens with its own length byte, then its opcode.
    // Labels take no bytes; a loop stores its label's offset from the first command, so top, just
    // after the two-byte show, is 2. The second script closes with loop 0 and no end, and is not
    // reported as running off its end.
    EXPECT_EQ(s, hex("0002"
                     "0000001C 0209 08020002000AFFFF 04040003 0807000100000002 02FF"
                     "00000010 04010004 0807000000000000"));
}

TEST(Rez, ConfigurationLaysOutItsHeaderOptionsAndLegends)
{
    Bytes conf = compileOne(R"(resource 'CONF' (1000) {
        name = "Brenvale Config";
        password = "pw";
        mode = 0;
        speed = 3;
        huntTime = 2;
        opt246 = 9;
        legends0 = { capacity = 10; entry "Ezra Meeker", 7650; entry "Narcissa", 5000; };
    };)", "CONF", 1000);
    // The size is fixed by the two legend tables that close the record. Each has a 6-byte header
    // and ten entries of 32 bytes, 326 bytes in all: 456 + 326 = 782, and 782 + 326 = 1108.
    ASSERT_EQ(conf.size(), 1108u);
    HandleRec h(conf);
    EXPECT_EQ(h.u32(0), Int{os("VOLQ")});
    // The word at 4 is 1 although the source never gives it, and the string at 38 is empty because
    // its field was left out.
    EXPECT_EQ(h.s16(4), 1);
    EXPECT_EQ(h.pstr(6), pstr("Brenvale Config"));
    EXPECT_EQ(h.pstr(38), pstr(""));
    EXPECT_EQ(h.pstr(294), pstr("pw"));
    EXPECT_EQ(h.u8(309), 3);
    EXPECT_EQ(h.u8(310), 2);
    EXPECT_EQ(h.u8(455), 9);
    EXPECT_EQ(h.s16(456), 2);
    EXPECT_EQ(h.s16(458), 10);
    // Entries are 32 bytes apart from 462, with the name at the start and the number 28 bytes in,
    // hence 490.
    EXPECT_EQ(h.pstr(462), pstr("Ezra Meeker"));
    EXPECT_EQ(h.s32(490), 7650);
    EXPECT_EQ(h.pstr(462 + 32), pstr("Narcissa"));
    EXPECT_EQ(h.s32(490 + 32), 5000);
    // The second table was not given, yet it is laid out in full with no entries and room for ten.
    EXPECT_EQ(h.s16(782), 0);
    EXPECT_EQ(h.s16(784), 10);
}

TEST(Rez, IconButtonPicturesSitBehindTheDefinitionsCode)
{
    // The two pictures differ in a way that shows their place: the first has ink across its top
    // row, the second down its last column. A swap of the two, or a shift by a row, would change
    // the bytes checked below.
    std::string up = "rows {", down = "rows {";
    for (int y = 0; y < 46; ++y) {
        up += "\"" + std::string(y == 0 ? 42 : 0, '#') + std::string(y == 0 ? 0 : 42, '.') + "\";";
        down += "\"" + std::string(41, '.') + "#\";";
    }
    Bytes cdef = compileOne("resource 'CDEF' (10) { code = $\"4E75\"; buttonUp = " + up + "}; buttonDown = " + down + "}; };", "CDEF", 10);
    // 42 pixels need 6 bytes when rows are rounded up to an even number, so 46 rows take 276. The
    // first picture starts at 1256, the second at 1256 + 276 = 1532, and that one ends at 1808,
    // the end of the resource. Between the two bytes of code and the first picture the space is
    // filled with zeros.
    ASSERT_EQ(cdef.size(), 1808u);
    EXPECT_EQ(Bytes(cdef.begin(), cdef.begin() + 3), hex("4E7500"));
    // 42 set bits are five bytes of FF and the top two bits of the sixth, C0. Column 41 alone is
    // 40 in that sixth byte, as the later rows expect.
    EXPECT_EQ(Bytes(cdef.begin() + 1256, cdef.begin() + 1262), hex("FFFFFFFFFFC0"));
    EXPECT_EQ(Bytes(cdef.begin() + 1262, cdef.begin() + 1268), hex("000000000000"));
    EXPECT_EQ(Bytes(cdef.begin() + 1532, cdef.begin() + 1538), hex("000000000040"));
    EXPECT_EQ(Bytes(cdef.end() - 6, cdef.end()), hex("000000000040"));
}

TEST(Rez, CursorsTakeBlackAsDataAndBlackOrWhiteAsMask)
{
    // Row 0 has one black pixel, one white and fourteen clear; the other rows are clear.
    std::string rows = "image = rows {";
    for (int r = 0; r < 16; ++r) rows += r == 0 ? "\"#o..............\";" : "\"................\";";
    Bytes curs = compileOne("resource 'CURS' (1) {" + rows + "}; hotSpot = {3, 4}; };", "CURS", 1);
    // 32 bytes of data, 32 of mask and 4 for the hot spot. Black sets the bit in both halves and
    // white in the mask alone, so row 0 starts 80 in the data and C0 in the mask.
    ASSERT_EQ(curs.size(), 68u);
    EXPECT_EQ(curs[0], 0x80);
    EXPECT_EQ(curs[32], 0xC0);
    EXPECT_EQ(Bytes(curs.begin() + 64, curs.end()), hex("0003 0004"));
}

// The decoder of packed frames, as the game reads them: column by column, codes that stop at the
// column's last row.
Bytes unpackFrame(const Bytes& d, std::size_t at, Int rowBytes, Int height)
{
    Bytes out(static_cast<std::size_t>(rowBytes * height), 0);
    std::size_t p = at;
    // The packed bytes run down one byte column before the next starts, with no marker between
    // them; what ends a column is reaching the frame's height.
    for (Int c = 0; c < rowBytes; ++c) {
        Int row = 0;
        while (row < height) {
            // The code is read as a signed byte. Above zero, that many bytes follow as they are;
            // from -1 to -64, one byte repeats -k times; below -64, two bytes alternate for -k -
            // 64 pairs. BD is -67, so BD 80 00 fills six rows. Reading through at() makes a stream
            // that ends too soon throw instead of running past its end.
            auto k = static_cast<std::int8_t>(d.at(p++));
            if (k > 0) for (int i = 0; i < k && row < height; ++i) out[static_cast<std::size_t>(row++ * rowBytes + c)] = d.at(p++);
            else if (k >= -64 && k < 0) { std::uint8_t v = d.at(p++); for (int i = 0; i < -k && row < height; ++i) out[static_cast<std::size_t>(row++ * rowBytes + c)] = v; }
            else if (k < -64) {
                std::uint8_t a = d.at(p++), b = d.at(p++);
                for (int i = 0; i < -k - 64 && row < height; ++i) {
                    out[static_cast<std::size_t>(row++ * rowBytes + c)] = a;
                    // A pair can start on the last row of a column of odd height, and then its
                    // second byte is dropped.
                    if (row < height) out[static_cast<std::size_t>(row++ * rowBytes + c)] = b;
                }
            }
        }
    }
    return out;
}

TEST(Rez, ImageFramesPackEachColumnAndDecodeToTheirRows)
{
    // Column 0 is a run, column 1 alternates (pairs), column 2 varies (literals).
    std::vector<std::string> rows = {
        "########" "#......." "#.......",
        "########" "........" ".#......",
        "########" "#......." "..#.....",
        "########" "........" "...#....",
        "########" "#......." "....#...",
        "########" "........" ".....#..",
    };
    std::string src = "resource 'Imag' (1) { frame {10, 20, 16, 44} rows {";
    for (const auto& r : rows) src += "\"" + r + "\";";
    src += "}; empty; frame rowBytes 4 rows { \"#\"; }; };";
    Bytes imag = compileOne(src, "Imag", 1);
    ASSERT_GE(imag.size(), 2u);
    EXPECT_EQ(imag[0] << 8 | imag[1], 3);
    // A frame record is its own length, four zero bytes, rowBytes and the bounds, 18 bytes, then
    // the packed columns. Here those take 2 + 3 + 7 = 12, so the length is 30, or 1E. 24 pixels
    // give rowBytes 3, not rounded to an even number. FA is -6, a run of six; BD alternates three
    // pairs; 06 is six plain bytes.
    EXPECT_EQ(Bytes(imag.begin() + 2, imag.begin() + 32), hex("0000001E 00000000 0003 000A 0014 0010 002C"
                                                            "FAFF  BD8000  06804020100804"));
    // The rows are packed into bytes here from the source text, so the decoded frame is compared
    // with something the compiler had no part in.
    Bytes expected;
    for (const auto& r : rows)
        for (int b = 0; b < 3; ++b) {
            std::uint8_t v = 0;
            for (int x = 0; x < 8; ++x) if (r[static_cast<std::size_t>(b * 8 + x)] == '#') v |= static_cast<std::uint8_t>(0x80 >> x);
            expected.push_back(v);
        }
    // The columns start at 20: two bytes of frame count and 18 of record header.
    EXPECT_EQ(unpackFrame(imag, 20, 3, 6), expected);
    // The empty frame, then a one-pixel frame whose rowBytes the source chose.
    EXPECT_EQ(Bytes(imag.begin() + 32, imag.begin() + 50), hex("00000012 00000000 FFFF 0000000000000000"));
    // One pixel would fit a single byte, but the source chose four, so four columns are stored.
    // Each is one literal byte, 01 80 and then 01 00 three times, and the length is 18 + 8 = 26,
    // or 1A.
    EXPECT_EQ(Bytes(imag.begin() + 50, imag.end()), hex("0000001A 00000000 0004 0000 0000 0001 0001  0180 0100 0100 0100"));
}

TEST(Rez, PicturesHoldTheImageAsPackedRowsOnTheirFrame)
{
    std::string src = "resource 'PICT' (128) { frame = {0, 0, 2, 20}; image = rows {";
    src += "\"#..................#\"; \"####################\"; }; };";
    Bytes pict = compileOne(src, "PICT", 128);
    ASSERT_GE(pict.size(), 14u);
    // Skips the size word in front. The frame follows, then 0011, the version opcode of a version
    // 2 picture.
    EXPECT_EQ(Bytes(pict.begin() + 2, pict.begin() + 12), hex("0000 0000 0002 0014 0011"));
    // 00FF is the opcode that ends a picture.
    EXPECT_EQ(Int{pict[pict.size() - 2]} << 8 | pict.back(), 0x00FF);
    // The rows follow the bit image's header: rowBytes 4, raw since rows under 8 bytes are never packed.
    const Bytes header = hex("0004 0000 0000 0002 0014  0000 0000 0002 0014  0000 0000 0002 0014  0000");
    // The header is searched for instead of read at a fixed offset, so opcodes placed before the
    // image may change without breaking the test.
    auto at = std::search(pict.begin(), pict.end(), header.begin(), header.end());
    ASSERT_NE(at, pict.end());
    std::size_t rowsAt = static_cast<std::size_t>(at - pict.begin()) + header.size();
    // Pixels 0 and 19 give 80 00 10 00, and twenty set pixels give FF FF F0 00. The fourth byte is
    // padding.
    EXPECT_EQ(Bytes(pict.begin() + static_cast<std::ptrdiff_t>(rowsAt), pict.begin() + static_cast<std::ptrdiff_t>(rowsAt + 8)),
              hex("80001000 FFFFF000"));
}

TEST(Rez, SoundsFromSixteenBitWavesBecomeUnsignedEightBitSamples)
{
    auto dir = testFolder();
    ByteWriter le;
    // WAV numbers are little-endian, so these write the low byte first, and the 32-bit one sends
    // its low half first.
    auto u16le = [&](Int v) { le.u8(v); le.u8(v >> 8); };
    auto u32le = [&](Int v) { u16le(v); u16le(v >> 16); };
    // A minimal WAV: 36 bytes of headers after the size field plus 6 of samples, PCM, mono, 11025
    // samples a second at 2 bytes each, so 22050 bytes a second. The samples are zero, the highest
    // and the lowest 16-bit value.
    le.raw(Bytes{'R', 'I', 'F', 'F'}); u32le(36 + 6); le.raw(Bytes{'W', 'A', 'V', 'E'});
    le.raw(Bytes{'f', 'm', 't', ' '}); u32le(16); u16le(1); u16le(1); u32le(11025); u32le(22050); u16le(2); u16le(16);
    le.raw(Bytes{'d', 'a', 't', 'a'}); u32le(6); u16le(0); u16le(0x7FFF); u16le(0x8000);
    writeFile(dir / "beep.wav", le.bytes);
    auto result = compile("resource 'snd ' (9006) { wav = \"beep.wav\"; };", (dir / "s.r").string());
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    // The sample's top byte is kept and moved up by 128, so 0, 32767 and -32768 become 80, FF and
    // 00. The sound header starts 20 bytes in, which is the offset 00000014 in the play command,
    // and 2B110000 is 11025 as a 16.16 fixed-point rate.
    EXPECT_EQ(result.data("snd ", 9006), hex("0001 0001 0005 00000080 0001 8051 0000 00000014"
                                            "00000000 00000003 2B110000 00000000 00000000 00 3C  80 FF 00"));
    // Byte 22 is the low byte of the channel count: 12 bytes of RIFF header, 8 of chunk header and
    // 2 of format tag come before it.
    writeFile(dir / "stereo.wav", [&] { Bytes b = le.bytes; b[22] = 2; return b; }());
    auto stereo = compile("resource 'snd ' (1) {\n wav = \"stereo.wav\";\n};", (dir / "s.r").string());
    ASSERT_EQ(stereo.errors.size(), 1u);
    EXPECT_NE(stereo.errors[0].find("s.r:2: WAV file"), std::string::npos);
    EXPECT_NE(stereo.errors[0].find("2 channels; only mono is played"), std::string::npos);
}

// Compiles, opens the result as the only resource file and hands back nothing: the toolbox's own readers
// then take it from the Resource Manager.
void openCompiled(const std::string& source)
{
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // whatever the Resource Manager held before.
    auto c = compile(source);
    ASSERT_TRUE(c.errors.empty()) << c.errors[0];
    ResourceManager::shared().resetForTesting();
    ResourceManager::shared().openImage(rez::buildResourceFile(c.output));
}

TEST(Rez, WindowsMenusAndMenuBarsComeBackThroughTheirReaders)
{
    openCompiled(R"(
        resource 'WIND' (128) { bounds = {40, 100, 140, 300}; procID = 4; visible = false; goAway = true; refCon = -5; title = "Trail"; };
        resource 'MENU' (1004) { title = "Game"; item "Save" key "S"; separator; item "Sound" mark check; item "Off" disabled; };
        resource 'MBAR' (128) { 1004; 999; };
    )");
    // Windows live in a shared manager as well, so those of earlier tests are cleared before this
    // one is made.
    WindowManager::shared().resetForTesting();
    WindowPtr w = GetNewWindow(128, nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->contentRect(), (Rect{40, 100, 140, 300}));
    EXPECT_EQ(w->procID(), 4);
    EXPECT_FALSE(w->visible());
    EXPECT_TRUE(w->goAwayFlag());
    EXPECT_EQ(w->refCon(), -5);
    EXPECT_EQ(w->title(), pstr("Trail"));

    auto bar = GetNewMBar(128);
    ASSERT_EQ(bar.size(), 1u); // menu 999 does not exist
    const MenuHandle& m = bar[0];
    EXPECT_EQ(m->menuID, 1004);
    EXPECT_EQ(m->title, pstr("Game"));
    ASSERT_EQ(m->items.size(), 4u);
    EXPECT_EQ(m->items[0].text, macRoman("Save"));
    EXPECT_EQ(m->items[0].key, 'S');
    EXPECT_TRUE(m->items[1].isSeparator());
    // The source does not mark the separator disabled; the compiler cleared its enable bit, and
    // the reader gives that back.
    EXPECT_FALSE(m->items[1].enabled);
    EXPECT_EQ(m->items[2].mark, checkMark);
    EXPECT_TRUE(m->items[2].enabled);
    EXPECT_FALSE(m->items[3].enabled);
    EXPECT_TRUE(m->enabled);
}

// The pixels a port holds, as rows of '#' and '.'.
std::vector<std::string> portRows(const BitMap& bits)
{
    std::vector<std::string> rows;
    // Walks the bitmap's own bounds, so an origin other than zero would still give its full rows.
    for (Int v = bits.bounds.top; v < bits.bounds.bottom; ++v) {
        std::string row;
        for (Int h = bits.bounds.left; h < bits.bounds.right; ++h) row.push_back(bits.get(h, v) ? '#' : '.');
        rows.push_back(row);
    }
    return rows;
}

TEST(Rez, PicturesAndIconsDrawTheirSourceImages)
{
    const std::vector<std::string> image = {
        "#..........#......##",
        ".##########.######..",
        "#.#.#.#.#.#.#.#.#.#.",
    };
    std::string rows;
    for (const auto& r : image) rows += "\"" + r + "\";";
    std::string iconRows;
    // The first and last rows differ from each other and from the blank ones between, so an icon
    // drawn upside down or a row off would show.
    for (int y = 0; y < 32; ++y) iconRows += std::string("\"") + (y == 0 ? "#" + std::string(30, '.') + "#" : y == 31 ? std::string(32, '#') : std::string(32, '.')) + "\";";
    // The same image goes through both forms: 128 leaves frame, version and packing to the
    // defaults, while 129 asks for version 1, unpacked rows and a frame that starts at {10, 10}.
    // That frame is still 3 by 20, like the destination, so drawing has to move it but not scale
    // it.
    openCompiled("resource 'PICT' (128) { image = rows {" + rows + "}; };\n"
                 "resource 'PICT' (129) { version = 1; packed = false; frame = {10, 10, 13, 30}; image = rows {" + rows + "}; };\n"
                 "resource 'ICON' (7) { rows {" + iconRows + "}; };");
    for (Int id : {128, 129}) {
        SCOPED_TRACE(id);
        BitMap bits(Rect{0, 0, 3, 20});
        // A new bitmap for each picture, so ink left by the first can't make the second pass.
        SetPort(GrafPort::make(bits));
        auto pict = GetPicture(id);
        ASSERT_TRUE(pict);
        DrawPicture(pict, Rect{0, 0, 3, 20});
        EXPECT_EQ(portRows(bits), image);
    }
    BitMap bits(Rect{0, 0, 32, 32});
    SetPort(GrafPort::make(bits));
    PlotIcon(Rect{0, 0, 32, 32}, GetIcon(7));
    auto drawn = portRows(bits);
    EXPECT_EQ(drawn[0], "#" + std::string(30, '.') + "#");
    EXPECT_EQ(drawn[31], std::string(32, '#'));
}

// ---- Fonts

const char* kTinyBdf = R"(STARTFONT 2.1
FONT -test-tiny
SIZE 8 75 75
FONTBOUNDINGBOX 4 6 0 -1
STARTPROPERTIES 4
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
FONT_ASCENT 4
FONT_DESCENT 1
ENDPROPERTIES
CHARS 4
STARTCHAR A
ENCODING 65
DWIDTH 4 0
BBX 3 4 0 0
BITMAP
40
A0
E0
A0
ENDCHAR
STARTCHAR bullet
ENCODING 8226
DWIDTH 3 0
BBX 2 2 0 1
BITMAP
C0
C0
ENDCHAR
STARTCHAR Aring
ENCODING 197
DWIDTH 4 0
BBX 3 6 0 0
BITMAP
40
00
40
A0
E0
A0
ENDCHAR
STARTCHAR hanzi
ENCODING 20013
DWIDTH 4 0
BBX 3 3 0 0
BITMAP
E0
E0
E0
ENDCHAR
ENDFONT
)";

TEST(Rez, StrikesMapUnicodeToMacRomanAndGrowToHoldEveryGlyph)
{
    auto dir = testFolder();
    writeFile(dir / "tiny.bdf", std::string(kTinyBdf));
    auto result = compile(R"(
        resource 'FOND' (77, "Tiny") { strike 8, plain, 300; };
        resource 'NFNT' (300) {
            bdf = "tiny.bdf";
            missing = box;
            require = {0x41, 0xA5};
            glyph 0x12 advance 3 left 1 top 2 rows { "#."; ".#"; };
        };
    )", (dir / "f.r").string());
    // Later checks read the compiled strike, so an error stops here with its message.
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    auto strike = FontStrike::parse(result.data("NFNT", 300), 0);
    ASSERT_TRUE(strike);
    // Å reaches 6 rows above the baseline: the strike's ascent grows from 4 to 6.
    EXPECT_EQ(strike->ascent, 6);
    EXPECT_EQ(strike->descent, 1);
    EXPECT_EQ(strike->firstChar, 0x12);
    EXPECT_EQ(strike->lastChar, 0xA5);
    // Rows count down from the ascent. With ascent 6 the baseline lies under row 5, so the
    // four-row A fills rows 2 to 5 and row 6 is the descent.
    EXPECT_EQ(glyphRows(*strike, 'A'), (std::vector<std::string>{"...", "...", ".#.", "#.#", "###", "#.#", "..."}));
    // U+2022 is A5 in Mac Roman. Its box starts one pixel above the baseline, which puts its two
    // rows at 3 and 4.
    EXPECT_EQ(glyphRows(*strike, 0xA5), (std::vector<std::string>{"..", "..", "..", "##", "##", "..", ".."}));
    EXPECT_EQ(glyphRows(*strike, 0x81), (std::vector<std::string>{".#.", "...", ".#.", "#.#", "###", "#.#", "..."}));
    // The glyph written in the source joins those of the font file. Its top of 2 places it on the
    // two rows above the baseline.
    EXPECT_EQ(glyphRows(*strike, 0x12), (std::vector<std::string>{"..", "..", "..", "..", "#.", ".#", ".."}));
    // The low byte of an ow entry is the advance, 3 as given, which is wider than the two columns
    // of ink.
    EXPECT_EQ(strike->ow[static_cast<std::size_t>(0x12 - strike->firstChar)] & 0xFF, 3);
    // Codes the source lacks (and the CJK glyph, which Mac Roman has no code for) take the missing box.
    Int missing = strike->lastChar - strike->firstChar + 1;
    // The missing glyph comes right after the last character's: A5 - 12 + 1 in hex, index 148. A
    // code inside the range but without a glyph is sent there too.
    EXPECT_EQ(strike->glyphIndex('B'), missing);
    EXPECT_EQ(glyphRows(*strike, 'B'), (std::vector<std::string>{"....", "....", "####", "#..#", "#..#", "####", "...."}));
    auto family = parseFamily(result.data("FOND", 77));
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0].size, 8);
    EXPECT_EQ(family[0].resID, 300);
}

TEST(Rez, StrikeErrorsNameTheMissingGlyphAndTheBadFile)
{
    auto dir = testFolder();
    writeFile(dir / "tiny.bdf", std::string(kTinyBdf));
    writeFile(dir / "bad.bdf", std::string("STARTFONT 2.1\nSTARTCHAR x\nENCODING 65\nBBX 2 2 0 0\nBITMAP\nC0\nENDCHAR\n"));
    auto missing = compile("resource 'NFNT' (1) {\n bdf = \"tiny.bdf\";\n require = {0xC9};\n};", (dir / "f.r").string());
    ASSERT_EQ(missing.errors.size(), 1u);
    // The error points at the line of the require list, not at the font, and gives the code in
    // decimal: C9 is 201.
    EXPECT_EQ(missing.errors[0], (dir / "f.r").string() + ":3: the font has no glyph for code 201");
    auto bad = compile("resource 'NFNT' (1) {\n bdf = \"bad.bdf\";\n};", (dir / "f.r").string());
    ASSERT_EQ(bad.errors.size(), 1u);
    // Two places are named: the line in the resource source that asked for the font, and further
    // on the line within the font file.
    EXPECT_NE(bad.errors[0].find("f.r:2: BDF font"), std::string::npos);
    EXPECT_NE(bad.errors[0].find("line 7: the bitmap has 1 rows, BBX says 2"), std::string::npos);
}

// ---- The authored resource files

std::shared_ptr<ResourceFile> builtFile(const char* name)
{
    auto file = ResourceFile::read(std::string(BV_BINARY_DIR) + "/Resources/" + name, 2);
    // Not fatal, because the function returns a value. The pointer may come back null, so callers
    // assert it before use.
    EXPECT_TRUE(file) << name << " was not built";
    return file;
}

// Returns a pointer into the file's own entries, valid while the file is alive, or null when
// nothing matches.
const ResourceFile::Entry* entry(const ResourceFile& f, const char* type, Int id)
{
    for (const auto& e : f.entries)
        if (e.type == os(type) && e.id == id) return &e;
    return nullptr;
}

TEST(Rez, AuthoredFontsServeEveryFamilyAndSizeWithTheLogGlyphs)
{
    struct Case {
        const char* file;
        Int family;
        std::vector<std::pair<Int, Int>> sizes; // size, style
    };
    // Sizes are listed in the order the family holds them, since the test compares them index by
    // index.
    const Case cases[] = {
        {"System.rsrc", 0, {{12, 0}}},
        {"System.rsrc", 3, {{9, 0}, {12, 0}}},
        {"System.rsrc", 20, {{14, 0}, {14, 1}}},
        {"Brenvale.rsrc", 6322, {{12, 0}, {12, 1}, {14, 0}, {14, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        auto file = builtFile(c.file);
        ASSERT_TRUE(file);
        const auto* fond = entry(*file, "FOND", c.family);
        ASSERT_TRUE(fond);
        auto entries = parseFamily(fond->data);
        ASSERT_EQ(entries.size(), c.sizes.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].size, c.sizes[i].first);
            EXPECT_EQ(entries[i].style, c.sizes[i].second);
            const auto* nfnt = entry(*file, "NFNT", entries[i].resID);
            ASSERT_TRUE(nfnt);
            auto strike = FontStrike::parse(nfnt->data, entries[i].style);
            ASSERT_TRUE(strike);
            Int missing = strike->lastChar - strike->firstChar + 1;
            // Besides two letters, these are the Mac Roman codes for the bullet, the ellipsis, the
            // right single quote and é. A code that fell back to the missing glyph would return
            // its index.
            for (Int code : {Int{'A'}, Int{'z'}, Int{0xA5}, Int{0xC9}, Int{0xD5}, Int{0x8E}})
                EXPECT_NE(strike->glyphIndex(code), missing) << "code " << code;
            // -1 in ow marks a code without a glyph. The missing glyph itself must have a real
            // entry, as it stands in for the others.
            EXPECT_NE(strike->ow[static_cast<std::size_t>(missing)], -1);
        }
    }
    auto system = builtFile("System.rsrc");
    auto strike = FontStrike::parse(entry(*system, "NFNT", 12)->data, 0);
    // Code 12 hex is the check mark that menus draw beside an item, so the strike read here needs
    // a real glyph for it.
    EXPECT_NE(strike->glyphIndex(0x12), strike->lastChar - strike->firstChar + 1);
}

TEST(Rez, AuthoredAlertIconsAreWholeIcons)
{
    auto system = builtFile("System.rsrc");
    ASSERT_TRUE(system);
    for (Int id : {0, 1, 2}) {
        SCOPED_TRACE(id);
        const auto* icon = entry(*system, "ICON", id);
        ASSERT_TRUE(icon);
        // 32 by 32 pixels at one bit each: 32 * 32 / 8 = 128 bytes.
        EXPECT_EQ(icon->data.size(), 128u);
    }
}

// A line of text in each authored font, drawn through the Font Manager and compared with its stored
// picture (rows of '#' and '.'). BV_UPDATE_PICTURES=1 rewrites the pictures from what is drawn.
TEST(Rez, AuthoredFontsDrawTheirStoredPictures)
{
    struct Case {
        Int family, size, face;
    };
    const Case cases[] = {
        {0, 12, 0}, {3, 9, 0}, {3, 12, 0}, {20, 14, 0}, {20, 14, 1}, {6322, 12, 0}, {6322, 12, 1}, {6322, 14, 0}, {6322, 14, 1},
    };
    // Both managers are reset, the font one too, so that neither open files nor fonts from earlier
    // tests serve the requests below.
    ResourceManager::shared().resetForTesting();
    FontManager::shared().resetForTesting();
    ASSERT_EQ(ResourceManager::shared().open(std::string(BV_BINARY_DIR) + "/Resources/System.rsrc"), 2);
    ASSERT_EQ(ResourceManager::shared().open(std::string(BV_BINARY_DIR) + "/Resources/Brenvale.rsrc"), 3);
    const bool update = std::getenv("BV_UPDATE_PICTURES") != nullptr;
    for (const auto& c : cases) {
        std::string name = std::to_string(c.family) + "-" + std::to_string(c.size) + (c.face ? "-bold" : "");
        SCOPED_TRACE(name);
        BitMap bits(Rect{0, 0, 24, 320});
        auto port = GrafPort::make(bits);
        SetPort(port);
        TextFont(c.family);
        TextSize(c.size);
        TextFace(c.face);
        FontInfo info;
        // Read after font, size and face are set, because the result is for the current port's
        // text settings.
        GetFontInfo(info);
        EXPECT_GT(info.ascent, 0);
        // The pen sits on the baseline, so going down by the ascent leaves two clear rows above
        // the tallest glyph.
        MoveTo(2, 2 + info.ascent);
        // Family 0 gets a check mark in front. The escapes are UTF-8 for é, the bullet, the
        // ellipsis, the right quote and the fi ligature, each of which has a Mac Roman code.
        DrawString(pstr(c.family == 0 ? "\x12 Wagons ho! Caf\xC3\xA9, 1848 \xE2\x80\xA2 \xE2\x80\xA6 \xE2\x80\x99\xEF\xAC\x81"
                                      : "Wagons ho! Caf\xC3\xA9, 1848 \xE2\x80\xA2 \xE2\x80\xA6 \xE2\x80\x99\xEF\xAC\x81"));
        std::string drawn;
        for (Int v = 0; v < 24; ++v) {
            for (Int h = 0; h < 320; ++h) drawn.push_back(bits.get(h, v) ? '#' : '.');
            drawn.push_back('\n');
        }
        auto path = std::filesystem::path(BV_SOURCE_DIR) / "Tests/MacToolbox/RezPictures" / (name + ".txt");
        // Writing comes before reading, so an update run compares the new picture with itself.
        // Without an update, a file that isn't there reads as empty and the test fails, printing
        // what was drawn.
        if (update) writeFile(path, drawn);
        std::ifstream in(path);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(drawn, stored) << "drawn:\n" << drawn;
    }
}

// The command line the build runs: errors on standard error and no file left behind; on success the file
// and a depfile that names the data files read.
TEST(Rez, CommandLineFailsWithoutOutputAndNamesItsInputsInTheDepfile)
{
    auto dir = testFolder();
    const std::string rez = std::string(BV_BINARY_DIR) + "/Tools/Rez/rez";
    writeFile(dir / "tiny.bdf", std::string(kTinyBdf));
    writeFile(dir / "bad.r", std::string("resource 'STR ' (1) {\n 12;\n};\n"));
    writeFile(dir / "good.r", std::string("resource 'NFNT' (1) { bdf = \"tiny.bdf\"; };\n"));
    auto out = dir / "out.rsrc", dep = dir / "out.d", err = dir / "err.txt";
    // An output from an earlier run is put in place first: the failing run must remove it, or a
    // build could take the old file for a fresh one.
    writeFile(out, std::string("stale"));
    // Runs the built tool in a shell, with paths in quotes and standard error sent to a file, and
    // returns the shell's status.
    auto run = [&](const char* source) {
        std::string cmd = "'" + rez + "' -o '" + out.string() + "' -d '" + dep.string() + "' '" + (dir / source).string() + "' 2>'" +
                          err.string() + "'";
        return std::system(cmd.c_str());
    };
    EXPECT_NE(run("bad.r"), 0);
    std::ifstream errIn(err);
    std::string message((std::istreambuf_iterator<char>(errIn)), std::istreambuf_iterator<char>());
    // Compared whole, so nothing but the one message may appear on standard error.
    EXPECT_EQ(message, (dir / "bad.r").string() + ":2: string: expected a string, found a number\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    EXPECT_EQ(run("good.r"), 0);
    auto file = ResourceFile::read(out.string(), 2);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->entries.size(), 1u);
    EXPECT_EQ(file->entries[0].type, os("NFNT"));
    std::ifstream depIn(dep);
    std::string deps((std::istreambuf_iterator<char>(depIn)), std::istreambuf_iterator<char>());
    // rfind from position 0 tests for a prefix: the depfile must open with the output's path and a
    // colon, as a make rule does.
    EXPECT_EQ(deps.rfind(out.string() + ":", 0), 0u) << deps;
    EXPECT_NE(deps.find((dir / "good.r").string()), std::string::npos) << deps;
    EXPECT_NE(deps.find((dir / "tiny.bdf").string()), std::string::npos) << deps;
}

// A 4 by 2 grey-and-alpha PNG: black, white, clear black, dark grey; clear white, light grey, black,
// half-grey mostly opaque.
const char* kTinyPng = "89504e470d0a1a0a0000000d4948445200000004000000020804000000d5a1b5e80000001949444154789c6360f8ffff3f"
                       "0383c67f86ff0c278044c309004efb0932326aaa300000000049454e44ae426082";

TEST(Rez, PngPixelsAreInkWhenDarkAndOpaque)
{
    auto dir = testFolder();
    writeFile(dir / "t.png", hex(kTinyPng));
    // The eight signature bytes and one more: recognised as a PNG, but cut off before its first
    // chunk.
    writeFile(dir / "broken.png", hex("89504e470d0a1a0a00"));
    auto result = compile("resource 'Imag' (1) { frame png \"t.png\"; };", (dir / "i.r").string());
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    // Row 0 has ink in pixels 0 and 3, which is 90; row 1 has it in pixel 2, which is 20. The two
    // rows are one literal code, 02 90 20. A zero evens out the three bytes, and the length counts
    // it: 18 + 4 = 22, or 16 hex.
    EXPECT_EQ(result.data("Imag", 1), hex("0001 00000016 00000000 0001 0000 0000 0002 0004 029020 00"));
    auto broken = compile("resource 'ICON' (1) {\n png \"broken.png\";\n};", (dir / "i.r").string());
    ASSERT_EQ(broken.errors.size(), 1u);
    EXPECT_EQ(broken.errors[0].rfind((dir / "i.r").string() + ":2: not a PNG image I can read", 0), 0u) << broken.errors[0];
    auto missing = compile("resource 'ICON' (1) {\n png \"nowhere.png\";\n};", (dir / "i.r").string());
    ASSERT_EQ(missing.errors.size(), 1u);
    // The message gives the path that was tried, which shows that names are taken relative to the
    // source's folder.
    EXPECT_EQ(missing.errors[0], (dir / "i.r").string() + ":2: cannot read " + (dir / "nowhere.png").string());
}

namespace {

// 16 by 16: four columns each of black, dark grey (75% ink), middle grey (50%), then clear.
const char* kToneSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
  <g id="dark"><rect x="0" y="0" width="4" height="16" fill="#000"/><rect x="4" y="0" width="4" height="16" fill="#404040"/></g>
  <g id="middle"><rect x="8" y="0" width="4" height="16" fill="#808080"/></g>
</svg>)";

// Row v of a compiled cursor's data (or its mask), '#' for a set bit.
std::string cursorRow(const Bytes& curs, Int v, bool mask)
{
    std::string row;
    // The data comes first and the mask 32 bytes later. A row is one big-endian word, its high bit
    // the leftmost pixel.
    Int word = curs[static_cast<std::size_t>((mask ? 32 : 0) + 2 * v)] << 8 | curs[static_cast<std::size_t>((mask ? 32 : 0) + 2 * v + 1)];
    for (int x = 0; x < 16; ++x) row.push_back(word & (0x8000 >> x) ? '#' : '.');
    return row;
}

} // namespace

TEST(Rez, SvgSourcesBecomeOneBitByTheMethodTheyName)
{
    auto dir = testFolder();
    writeFile(dir / "tones.svg", std::string(kToneSvg));
    auto cursor = [&](const std::string& image) {
        auto c = compile("resource 'CURS' (1) { image = " + image + "; };", (dir / "c.r").string());
        EXPECT_TRUE(c.errors.empty()) << (c.errors.empty() ? "" : c.errors[0]);
        // After a failed compile, a blank record of full size keeps the row checks below within
        // bounds.
        return c.errors.empty() ? c.data("CURS", 1) : Bytes(68, 0);
    };
    struct Case {
        const char* image;
        std::vector<std::string> rows; // rows 0 and 1
        std::string mask;
    };
    // The two ordered rows together show the share of ink. Columns 4 to 7 have 4 + 2 of 8 pixels
    // set, which is 75%, and columns 8 to 11 have 2 + 2, which is 50%. Choosing an element by id
    // leaves it in columns 8 to 11, and the mask shrinks to those four columns as well.
    const Case cases[] = {
        // Grey darker than half is ink; clear stays out of the mask.
        {"svg \"tones.svg\"", {"########........", "########........"}, "############...."},
        {"svg \"tones.svg\" threshold", {"########........", "########........"}, "############...."},
        // Each tone is one repeating pattern of the 8 by 8 matrix: 75% and 50% here.
        {"svg \"tones.svg\" ordered", {"#########.#.....", "####.#.#.#.#...."}, "############...."},
        // One element, placed as in the whole document.
        {"svg \"tones.svg\" id \"middle\" ordered", {"........#.#.....", ".........#.#...."}, "........####...."},
        // A size scales the document: the black columns double.
        {"svg \"tones.svg\" size {32, 16} threshold", {"################", "################"}, "################"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // The image given a size is 32 wide, too wide for a cursor, so it goes into an 'Imag'
        // frame and its bounds are checked.
        if (std::string(c.image).find("size") != std::string::npos) {
            auto big = compile(std::string("resource 'Imag' (2) { frame ") + c.image + "; };", (dir / "c.r").string());
            ASSERT_TRUE(big.errors.empty()) << big.errors[0];
            // 32 by 16: the frame's bounds come from the size.
            const Bytes& imag = big.data("Imag", 2);
            EXPECT_EQ(Bytes(imag.begin() + 12, imag.begin() + 20), hex("0000 0000 0010 0020"));
            continue;
        }
        Bytes curs = cursor(c.image);
        EXPECT_EQ(cursorRow(curs, 0, false), c.rows[0]);
        EXPECT_EQ(cursorRow(curs, 1, false), c.rows[1]);
        EXPECT_EQ(cursorRow(curs, 5, true), c.mask);
    }
    // Error diffusion keeps a tone's share of ink: the middle grey comes out about half ink.
    Bytes diffused = cursor("svg \"tones.svg\" id \"middle\" diffuse");
    // The grey element covers 4 by 16 = 64 pixels, so half is 32. The test allows 8 either way,
    // because diffusion fixes the share of ink but not which pixels get it.
    int ink = 0;
    for (Int v = 0; v < 16; ++v)
        for (char p : cursorRow(diffused, v, false).substr(8, 4)) ink += p == '#';
    EXPECT_GE(ink, 24);
    EXPECT_LE(ink, 40);
}

TEST(Rez, GreyPngSourcesTakeTheSameMethods)
{
    auto dir = testFolder();
    writeFile(dir / "t.png", hex(kTinyPng));
    // The half-grey pixel (row 1, column 3) is not ink by threshold but is one of a 50% pattern's cells.
    auto plain = compile("resource 'Imag' (1) { frame png \"t.png\" threshold; };", (dir / "i.r").string());
    ASSERT_TRUE(plain.errors.empty()) << plain.errors[0];
    // The same bytes as a PNG frame with no method named, so threshold is the default for PNG
    // sources too.
    EXPECT_EQ(plain.data("Imag", 1), hex("0001 00000016 00000000 0001 0000 0000 0002 0004 029020 00"));
    auto ordered = compile("resource 'Imag' (1) { frame png \"t.png\" ordered; };", (dir / "i.r").string());
    ASSERT_TRUE(ordered.errors.empty()) << ordered.errors[0];
    EXPECT_NE(ordered.data("Imag", 1), plain.data("Imag", 1));
}

TEST(Rez, SvgErrorsNameTheirFileAndLine)
{
    auto dir = testFolder();
    writeFile(dir / "tones.svg", std::string(kToneSvg));
    writeFile(dir / "broken.svg", std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\"><rect"));
    // This one is well formed and has a shape, but the root gives no width or height to draw at.
    writeFile(dir / "sizeless.svg", std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>"));
    const std::string where = (dir / "e.r").string();
    struct Case {
        const char* image;
        const char* message;
    };
    const Case cases[] = {
        {"svg \"tones.svg\" id \"frame-9\"", ":2: the SVG document has no element with id \"frame-9\""},
        {"svg \"broken.svg\"", ":2: not an SVG document I can read"},
        {"svg \"tones.svg\" size {0, 16}", ":2: an image size of 0 by 16 is empty"},
        {"svg \"sizeless.svg\"", ":2: the SVG document gives no size"},
        {"svg \"nowhere.svg\"", ":2: cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        auto result = compile(std::string("resource 'ICON' (1) {\n ") + c.image + ";\n};", where);
        // A failed image must give one error, without a second one about the icon's size.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].rfind(where + c.message, 0), 0u) << result.errors[0];
    }
}

TEST(Rez, ContactSheetsShowEveryPictureOfAFile)
{
    auto dir = testFolder();
    writeFile(dir / "tones.svg", std::string(kToneSvg));
    // Three kinds of frame in one resource: drawn from a document, empty, and two pixels wide. The
    // empty one has nothing to show and must not stop the sheet. The icon states its size because
    // the document is 16 by 16 and an icon must be 32.
    writeFile(dir / "s.r", std::string("resource 'Imag' (7) { frame svg \"tones.svg\"; empty; frame rows { \"#.\"; }; };\n"
                                       "resource 'ICON' (8) { svg \"tones.svg\" size {32, 32}; };\n"));
    const std::string rez = std::string(BV_BINARY_DIR) + "/Tools/Rez/rez";
    auto out = dir / "s.rsrc", sheets = dir / "sheets";
    // Built without a depfile, so that option may be left out.
    std::string build = "'" + rez + "' -o '" + out.string() + "' '" + (dir / "s.r").string() + "'";
    ASSERT_EQ(std::system(build.c_str()), 0);
    std::string sheet = "'" + rez + "' --sheet '" + sheets.string() + "' --scale 2 '" + out.string() + "' >/dev/null";
    ASSERT_EQ(std::system(sheet.c_str()), 0);
    for (const char* name : {"Imag-7.png", "ICON-8.png"}) {
        std::ifstream in(sheets / name, std::ios::binary);
        Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size is checked before the first eight bytes are taken, so an absent or short file
        // fails the comparison. Those bytes are the PNG signature; the picture's content is not
        // compared.
        EXPECT_EQ(png.size() > 8 ? Bytes(png.begin(), png.begin() + 8) : Bytes(), hex("89504e470d0a1a0a")) << name;
    }
    // The sheet option takes a built resource file. Given source text it must fail, not compile
    // it.
    std::string bad = "'" + rez + "' --sheet '" + sheets.string() + "' '" + (dir / "s.r").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}
