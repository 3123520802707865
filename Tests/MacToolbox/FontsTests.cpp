/*
 * Takes fonts from bytes to pixels: strikes and family tables are written in memory, parsed back,
 * opened as test resources and reached through FontManager or the text calls. A request for
 * family, size and face resolves to a strike plus the face bits still to be synthesized; a styled
 * glyph is made from these and drawn at the port's pen. The managers are shared objects and a
 * resolved family stays resolved, so resources must be open before the first request that needs
 * them.
 */
#include "Fonts.h"

#include "FontFixtures.h"
#include "Misc.h"
#include "Resources.h"
#include "Screen.h"

#include <gtest/gtest.h>

namespace {

// A 2-row strike: 'A' a 2-pixel bar, 'B' kerned one pixel left, a missing-character box.
StrikeSpec smallSpec()
{
    StrikeSpec spec;
    spec.ascent = 1;
    spec.descent = 1;
    // After the code come the advance and the left offset. 'B' gets no glyph, which leaves a hole
    // inside the code range.
    spec.glyphs.push_back(StrikeGlyph::fromRows('A', 3, 0, {"##", "#."}));
    spec.glyphs.push_back(StrikeGlyph::fromRows('C', 4, -1, {"#.#", ".#."}));
    spec.missing = StrikeGlyph::fromRows(0, 2, 0, {"#", "#"});
    return spec;
}

} // namespace

TEST(FontStrike, WrittenStrikeParsesBackWithTablesAndImage)
{
    Bytes bytes = writeStrike(smallSpec());
    ASSERT_FALSE(bytes.empty());
    auto s = FontStrike::parse(bytes, 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->firstChar, 'A');
    EXPECT_EQ(s->lastChar, 'C');
    EXPECT_EQ(s->kernMax, -1);
    EXPECT_EQ(s->widMax, 4);
    EXPECT_EQ(s->fRectHeight, 2);
    EXPECT_EQ(s->ascent, 1);
    EXPECT_EQ(s->descent, 1);
    // The glyph columns add up to 2 + 3 + 1 = 6 bits, and a row is padded to a whole 16-bit word.
    EXPECT_EQ(s->rowBytes, 2);
    EXPECT_EQ(s->ownFace, 1);
    // A glyph runs from its entry to the next one, so 'B' with 2 and 2 has no columns, and the
    // fifth entry closes the missing glyph.
    EXPECT_EQ(s->loc, (std::vector<Int>{0, 2, 2, 5, 6}));
    // High byte is the left offset minus kernMax, low byte the advance: 'A' gives 0 - (-1) = 1 and
    // 3, so 0x0103, while 'C' gives 0 and 4. An entry of -1 marks a code without a glyph.
    EXPECT_EQ(s->ow, (std::vector<Int>{0x0103, -1, 0x0004, 0x0102, -1}));
    // Columns: A = 0-1, C = 2-4, missing = 5.
    EXPECT_EQ(s->image, (Bytes{0xEC, 0x00, 0x94, 0x00}));
    EXPECT_EQ(s->glyphIndex('A'), 0);
    EXPECT_EQ(s->glyphIndex('B'), 3);
    EXPECT_EQ(s->glyphIndex('Z'), 3);
    EXPECT_EQ(s->glyphIndex(-5), 3);
}

TEST(FontStrike, MalformedStrikesAreAbsent)
{
    const Bytes good = writeStrike(smallSpec());
    // An offset of -1 patches nothing and a cutTo of -1 keeps the full length, so a case breaks
    // one thing at a time. The offsets count a 26-byte header, then 2 rows of 2 image bytes, then
    // the location table.
    struct Case { const char* name; Int offset; Int value; Int cutTo; };
    const Case cases[] = {
        {"short header", -1, 0, 25},
        {"lastChar below firstChar", 4, 'A' - 1, -1},
        {"negative rowWords", 24, 0xFFFF, -1},
        {"negative height", 14, 0xFFFE, -1},
        {"image longer than the resource", 24, 0x4000, -1},
        {"location past the image", 26 + 4 + 2, 40, -1},
        {"location table beyond the appended bytes", -1, 0, 26 + 4 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        // Words are big-endian, so the high byte goes first.
        if (c.offset >= 0) { b[static_cast<std::size_t>(c.offset)] = static_cast<std::uint8_t>(c.value >> 8); b[static_cast<std::size_t>(c.offset) + 1] = static_cast<std::uint8_t>(c.value); }
        if (c.cutTo >= 0) b.resize(static_cast<std::size_t>(c.cutTo));
        EXPECT_FALSE(FontStrike::parse(b, 0));
    }
    EXPECT_TRUE(FontStrike::parse(good, 0));
}

// Unlike a short location table, a short offset/width table does not fail the parse. Entries are
// 16 bits, so dropping 4 bytes loses indices 3 and 4 and keeps 2.
TEST(FontStrike, OffsetWidthEntriesJustPastTheEndReadAsNoGlyph)
{
    Bytes b = writeStrike(smallSpec());
    b.resize(b.size() - 4); // the last two offset/width entries are gone
    auto s = FontStrike::parse(b, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ow[3], -1);
    EXPECT_EQ(s->ow[4], -1);
    EXPECT_EQ(s->ow[2], 0x0004);
}

// A spec that cannot be encoded yields empty bytes. Advance and offset have one byte each, so 256
// does not fit, nor does a left offset of 300, which would be stored as 300 - (-1) = 301.
TEST(FontStrike, WriterRejectsSpecsOutsideTheFormat)
{
    struct Case { const char* name; StrikeSpec spec; };
    StrikeSpec none;
    StrikeSpec twice = smallSpec();
    twice.glyphs.push_back(twice.glyphs[0]);
    StrikeSpec wideAdvance = smallSpec();
    wideAdvance.glyphs[0].advance = 256;
    StrikeSpec badCode = smallSpec();
    badCode.glyphs[0].code = 256;
    StrikeSpec farOffset = smallSpec();
    farOffset.glyphs[0].left = 300;
    for (const Case& c : {Case{"no glyphs", none}, Case{"code twice", twice}, Case{"advance", wideAdvance},
                          Case{"code", badCode}, Case{"offset", farOffset}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(writeStrike(c.spec).empty());
    }
}

TEST(FontFamily, WrittenFamilyParsesBackAndShortOrEmptyTablesAreAbsent)
{
    const std::vector<FamilyEntry> entries{{9, 0, 1000}, {12, 0, 1001}, {12, 1, 1002}};
    Bytes b = writeFamily(3, entries);
    EXPECT_EQ(b.size(), 54u + 18);
    auto back = parseFamily(b);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].size, 12);
    EXPECT_EQ(back[2].style, 1);
    EXPECT_EQ(back[2].resID, 1002);

    Bytes cut = b;
    // Entries are read while they lie wholly inside the bytes, so one lost byte costs the third
    // entry and keeps two.
    cut.resize(b.size() - 1); // the last entry no longer lies wholly inside
    EXPECT_EQ(parseFamily(cut).size(), 2u);
    EXPECT_TRUE(parseFamily(writeFamily(3, {})).empty());
    Bytes negative = b;
    // Byte 52 is the high byte of the entry count, stored as count minus one. Its top bit makes
    // the count negative, which yields no entries.
    negative[52] = 0x80;
    EXPECT_TRUE(parseFamily(negative).empty());
    EXPECT_TRUE(parseFamily(Bytes(54, 0)).empty());
}

// ---- Strike selection

namespace {

// A strike told apart by its widMax: the box advance.
Bytes taggedStrike(Int advance) { return writeStrike(boxStrike(2, 1, 1, advance)); }

Int chosenAdvance(Int family, Int size, Int face)
{
    StrikeChoice c = FontManager::shared().strike(family, size, face);
    return c.strike ? c.strike->widMax : -1;
}

} // namespace

// Size 12 is 2 away from both 10 and 14 and takes 10, while sizes beyond either end take the end
// strike. Entry 14 names a FONT rather than an NFNT, so both resource types have to be searched.
TEST(FontManager, ChoosesTheNearestFamilySizeAndTheSmallerOfTwoEquallyNear)
{
    openTestResources({{"FOND", 2, writeFamily(2, {{9, 0, 1009}, {10, 0, 1010}, {14, 0, 1014}})},
                       {"NFNT", 1009, taggedStrike(9)}, {"NFNT", 1010, taggedStrike(10)}, {"FONT", 1014, taggedStrike(14)}});
    struct Case { Int size; Int expected; };
    for (const Case& c : {Case{12, 10}, Case{13, 14}, Case{10, 10}, Case{1, 9}, Case{200, 14}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(chosenAdvance(2, c.size, 0), c.expected);
    }
}

TEST(FontManager, BoldRequestsTakeTheBoldStrikeOrSynthesizeBold)
{
    openTestResources({{"FOND", 2, writeFamily(2, {{12, 0, 1012}, {12, 1, 1112}, {9, 0, 1009}})},
                       {"NFNT", 1012, taggedStrike(5)}, {"NFNT", 1112, taggedStrike(6)}, {"NFNT", 1009, taggedStrike(7)}});
    FontManager& fm = FontManager::shared();
    // The strike's own style is taken out of the request: this one is already bold, so face comes
    // back 0 and bold is not applied twice.
    StrikeChoice b = fm.strike(2, 12, bold);
    ASSERT_TRUE(b.strike);
    EXPECT_EQ(b.strike->widMax, 6);
    EXPECT_EQ(b.face, 0);
    EXPECT_EQ(b.strike->ownFace, 1);
    StrikeChoice bi = fm.strike(2, 12, bold | italic);
    EXPECT_EQ(bi.strike, b.strike); // one key for bold and bold italic
    EXPECT_EQ(bi.face, italic);
    // Size is settled before style: the plain 9 wins over the bold 12, and bold stays in face to
    // be synthesized along with the underline.
    StrikeChoice nineBold = fm.strike(2, 9, bold | underline);
    ASSERT_TRUE(nineBold.strike);
    EXPECT_EQ(nineBold.strike->widMax, 7);
    EXPECT_EQ(nineBold.face, bold | underline);
}

TEST(FontManager, ApplicationFontAndSizeZeroResolveAsGenevaTwelve)
{
    openTestResources({{"FOND", 3, writeFamily(3, {{12, 0, 300}})}, {"NFNT", 300, taggedStrike(4)}});
    EXPECT_EQ(chosenAdvance(applFont, 0, 0), 4);
    // The cache is keyed by the resolved family and size, not by what was asked. The optional
    // tells whether a key was resolved; its content is the strike.
    auto entry = FontManager::shared().cached(3, 12, 0);
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(*entry);
    EXPECT_FALSE(FontManager::shared().cached(1, 0, 0).has_value());
}

TEST(FontManager, OldStyleFontNumbersChooseTheNearestSize)
{
    // With no FOND, the ID of a FONT encodes family * 128 + size, here 393 and 396. Bold finds no
    // strike of its own, so the plain 12 serves.
    openTestResources({{"FONT", 3 * 128 + 9, taggedStrike(9)}, {"FONT", 3 * 128 + 12, taggedStrike(12)}});
    EXPECT_EQ(chosenAdvance(3, 10, 0), 9);
    EXPECT_EQ(chosenAdvance(3, 11, 0), 12);
    EXPECT_EQ(chosenAdvance(3, 12, bold), 12);
}

// Family 7 names a strike that cannot be found and family 9 has no resources, so both end at
// family 0. The result is kept under the requested family, so the later FONT, 9 * 128 + 12 = 1164,
// is not used.
TEST(FontManager, FamiliesWithoutFontsFallBackToTheSystemFamilyAndStayThere)
{
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, taggedStrike(8)},
                       {"FOND", 7, writeFamily(7, {{12, 0, 700}})} /* its strike is missing */});
    EXPECT_EQ(chosenAdvance(7, 12, 0), 8);
    EXPECT_EQ(chosenAdvance(9, 12, 0), 8);
    // A later file does not change a family already resolved.
    openTestResources({{"FONT", 9 * 128 + 12, taggedStrike(3)}});
    EXPECT_EQ(chosenAdvance(9, 12, 0), 8);
    auto entry = FontManager::shared().cached(9, 12, 0);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(*entry, FontManager::shared().strike(0, 12, 0).strike);
}

// Cut to 16 bits, both wide numbers would hit real resources: 3 + 65536 becomes 3, and 515 * 128 +
// 12 = 65932 becomes 396, the FONT opened here. No family 0 is open to fall back to, so the answer
// is -1.
TEST(FontManager, FamilyNumbersBeyondSixteenBitsDoNotAliasResourceIDs)
{
    openTestResources({{"FOND", 3, writeFamily(3, {{12, 0, 300}})}, {"NFNT", 300, taggedStrike(4)},
                       {"FONT", 3 * 128 + 12, taggedStrike(5)}});
    EXPECT_EQ(chosenAdvance(3, 12, 0), 4);
    EXPECT_EQ(chosenAdvance(3 + 65536, 12, 0), -1);
    EXPECT_EQ(chosenAdvance(3 + 512, 12, 0), -1); // (3 + 512) * 128 + 12 cut to 16 bits would be 396
}

TEST(FontManager, NoFontAtAllMeasuresZeroAndDrawsNothing)
{
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    EXPECT_FALSE(FontManager::shared().strike(0, 12, 0).strike);
    EXPECT_EQ(FontManager::shared().width(*port, pstrChars(pstr("ab"))), 0);
    EXPECT_EQ(FontManager::shared().info(*port), FontInfo{});
    FontManager::shared().draw(*port, pstrChars(pstr("ab")));
    EXPECT_EQ(port->pnLoc, Point{});
}

TEST(FontManager, GetFNumAnswersTheFamilyOpenedLast)
{
    openTestResources({{"FOND", 3, writeFamily(3, {}), "Geneva"}, {"FOND", 4, writeFamily(4, {}), "Monaco"}});
    openTestResources({{"FOND", 5, writeFamily(5, {}), "Geneva"}});
    // Starting at 99 shows that a failed lookup writes 0 instead of leaving the variable alone.
    // Names match by exact case, and the Geneva opened last, 5, hides 3.
    Int id = 99;
    GetFNum(Bytes{'G', 'e', 'n', 'e', 'v', 'a'}, id);
    EXPECT_EQ(id, 5);
    GetFNum(Bytes{'M', 'o', 'n', 'a', 'c', 'o'}, id);
    EXPECT_EQ(id, 4);
    GetFNum(Bytes{'g', 'e', 'n', 'e', 'v', 'a'}, id);
    EXPECT_EQ(id, 0);
}

// ---- Measuring

TEST(FontManager, ExtraWidthAndMeasuringFollowTheFace)
{
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(9, 3, 5, 7))}});
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    struct Case { Int face; Int width; };
    // The extras add up: bold, shadow and condense give 7 + 1 + 2 - 1 = 9. Outline with shadow is
    // the exception, counting as shadow alone, so 7 + 2 and not 7 + 3.
    const Case cases[] = {{normal, 7}, {bold, 8}, {shadow, 9}, {outline, 8}, {condense, 6}, {extend, 8},
                          {bold | shadow | condense, 9}, {italic | underline, 7}, {outline | shadow, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        port->txFace = c.face;
        EXPECT_EQ(FontManager::shared().width(*port, Bytes{'a'}), c.width);
        EXPECT_EQ(FontManager::shared().info(*port).widMax, c.width);
    }
    EXPECT_EQ(FontManager::extraWidth(bold | shadow | condense), 2);
}

TEST(FontManager, SpacesAddSpaceExtraAndCodesWithoutAnyGlyphMeasureZero)
{
    StrikeSpec spec = boxStrike(2, 1, 2, 3);
    spec.missing.reset();
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(spec)}});
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    SetPort(port);
    // The argument is 16.16 fixed point: 0x00028000 is 2.5, of which the port keeps 2.
    SpaceExtra(0x00028000);
    EXPECT_EQ(port->spExtra, 2);
    EXPECT_EQ(TextWidth(Bytes{'a', ' ', 0x01}, 0, 3), 3 + 5 + 0);
    // Measured glyph by glyph, bold: the face's extra on every glyph, none on a code without one.
    TextFace(bold);
    std::vector<Int> offsets;
    // 'a' is 3 + 1 for bold, the space 3 + 1 + 2 for spExtra, and 0x01 adds nothing, not even the
    // bold pixel.
    MeasureText(4, Bytes{'a', ' ', 0x01, 'a'}, 0, offsets);
    EXPECT_EQ(offsets, (std::vector<Int>{0, 4, 10, 10, 14}));
    TextFace(normal);
    EXPECT_EQ(CharWidth(0x1FF), 0); // 0xFF: no glyph, no missing glyph
    SpaceExtra(-65536);
    EXPECT_EQ(port->spExtra, -1);
    EXPECT_EQ(StringWidth(Bytes{3, ' ', ' ', 0xC0}), 2 * (3 - 1));
}

// Outline adds one row above and one below; shadow adds one above and two below, so 9 and 3 become
// 10 and 5.
TEST(FontManager, InfoAddsOutlineAndShadowRows)
{
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(9, 3, 5, 7))}});
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    struct Case { Int face; FontInfo info; };
    for (const Case& c : {Case{normal, {9, 3, 7, 0}}, Case{outline, {10, 4, 8, 0}}, Case{shadow, {10, 5, 9, 0}}}) {
        SCOPED_TRACE(c.face);
        port->txFace = c.face;
        EXPECT_EQ(FontManager::shared().info(*port), c.info);
    }
}

TEST(TextCalls, SetPortFieldsAndMeasureRangesAsDrawn)
{
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(2, 1, 2, 3))}});
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    SetPort(port);
    TextFace(0x85);
    EXPECT_EQ(port->txFace, 5);
    TextFace(0);
    TextFont(3);
    TextSize(9);
    TextMode(srcXor);
    EXPECT_EQ(port->txFont, 3);
    EXPECT_EQ(port->txSize, 9);
    EXPECT_EQ(port->txMode, srcXor);
    const Bytes text{'a', 'b', 'c'};
    struct Case { Int first; Int count; Int width; };
    // Ranges are cut to the bytes that exist: 5 bytes from index 1 become 2, so 6. A negative
    // first counts as 0 without shortening the count, so {-2, 2} still measures two glyphs.
    for (const Case& c : {Case{0, 3, 9}, Case{1, 5, 6}, Case{-2, 2, 6}, Case{3, 1, 0}, Case{0, -1, 0}}) {
        SCOPED_TRACE(c.first * 100 + c.count);
        EXPECT_EQ(TextWidth(text, c.first, c.count), c.width);
    }
    std::vector<Int> offsets;
    MeasureText(3, text, 0, offsets);
    EXPECT_EQ(offsets, (std::vector<Int>{0, 3, 6, 9}));
    EXPECT_EQ(offsets.back(), TextWidth(text, 0, 3));
    MeasureText(3, text, 2, offsets);
    EXPECT_EQ(offsets, (std::vector<Int>{0, 3, 3, 3}));
    MeasureText(0, text, 0, offsets);
    EXPECT_EQ(offsets, (std::vector<Int>{0}));
    FontInfo fi;
    GetFontInfo(fi);
    EXPECT_EQ(fi, (FontInfo{2, 1, 3, 0}));
}

// ---- Styled glyphs

namespace {

std::vector<std::string> glyphRows(const StyledGlyph& g)
{
    std::vector<std::string> rows;
    for (Int y = 0; y < g.height; ++y) {
        std::string row;
        for (Int x = 0; x < g.width; ++x) row += g.bit(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// top is relative to the baseline. Bold ORs the glyph with itself one pixel right. Italic shifts
// the rows by 2, 1 and 1 columns in a bitmap that starts one pixel left of the pen. Outline keeps
// the ring of eight neighbours and empties the original pixels; shadow adds that ring again one
// right and one down, hence its extra row and column. Condense and extend change only the advance,
// here by -1 + 1. Bold italic is made bold first, then slanted.
TEST(FontManager, StyledGlyphsFollowThePixelRulesOfEachFace)
{
    StrikeSpec spec;
    spec.ascent = 2;
    spec.descent = 1;
    spec.glyphs.push_back(StrikeGlyph::fromRows('a', 3, 0, {"#.", ".#", "#."}));
    auto strike = FontStrike::parse(writeStrike(spec), 0);
    ASSERT_TRUE(strike);
    struct Case { Int face; Int left; Int top; Int advance; std::vector<std::string> rows; };
    const Case cases[] = {
        {normal, 0, -2, 3, {"#.", ".#", "#."}},
        {bold, 0, -2, 4, {"##.", ".##", "##."}},
        {italic, -1, -2, 3, {"..#.", "..#.", ".#.."}},
        {outline, -1, -3, 4, {"###.", "#.##", "##.#", "#.##", "###."}},
        {shadow, -1, -3, 5, {"###..", "#.##.", "##.##", "#.###", "#####", ".###."}},
        {condense | extend | underline, 0, -2, 3, {"#.", ".#", "#."}},
        {bold | italic, -1, -2, 4, {"..##.", "..##.", ".##.."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const StyledGlyph& g = FontManager::shared().styled(*strike, 'a', c.face);
        EXPECT_EQ(g.left, c.left);
        EXPECT_EQ(g.top, c.top);
        EXPECT_EQ(g.advance, c.advance);
        EXPECT_EQ(glyphRows(g), c.rows);
    }
    // Codes outside the strike take the missing glyph, here none: the empty glyph.
    const StyledGlyph& none = FontManager::shared().styled(*strike, 'b', 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.advance, 0);
    // Served from the cache: the same object.
    EXPECT_EQ(&FontManager::shared().styled(*strike, 'a', bold), &FontManager::shared().styled(*strike, 'a', bold | underline));
}

// The bitmap gains half the descent on the left and half the ascent on the right, both rounded up:
// 2 + 2 + 5 columns, starting at -2. The slant turns about the baseline, so row 9 moves by just
// the left margin of 2.
TEST(FontManager, ItalicWidensByHalfTheAscentAndDescent)
{
    StrikeSpec spec = boxStrike(9, 3, 2, 4);
    auto strike = FontStrike::parse(writeStrike(spec), 0);
    ASSERT_TRUE(strike);
    const StyledGlyph& g = FontManager::shared().styled(*strike, 'x', italic);
    EXPECT_EQ(g.width, 2 + 2 + 5);
    EXPECT_EQ(g.left, -2);
    // The top row moves furthest, the baseline row by d only, rows below it less.
    EXPECT_TRUE(g.bit(2 + 4, 0));
    EXPECT_TRUE(g.bit(2, 9));
    EXPECT_FALSE(g.bit(1, 9));
    EXPECT_TRUE(g.bit(1, 11));
}

TEST(FontManager, HugeOrBackwardGlyphsKeepTheirAdvanceButHaveNoImage)
{
    StrikeSpec spec = boxStrike(2, 1, 2, 3);
    auto s = FontStrike::parse(writeStrike(spec), 0);
    ASSERT_TRUE(s);
    // Swap two locations so glyph 'b' runs backwards.
    const Int i = 'b' - s->firstChar;
    // The start now lies past the end, a negative width. The advance comes from the offset/width
    // table instead, so it stays 3.
    std::swap(s->loc[static_cast<std::size_t>(i)], s->loc[static_cast<std::size_t>(i) + 1]);
    const StyledGlyph& g = FontManager::shared().styled(*s, 'b', 0);
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.advance, 3);

    // A tall strike whose italic would ask for hundreds of millions of pixels.
    s->ascent = 30000;
    s->descent = 30000;
    s->fRectHeight = 20000;
    // Resizing the image keeps it in step with the new height, so it is the slant, some 30000
    // extra columns over 20000 rows, that is refused.
    s->image.resize(static_cast<std::size_t>(s->rowBytes * s->fRectHeight));
    const StyledGlyph& tall = FontManager::shared().styled(*s, 'c', italic | shadow);
    EXPECT_EQ(tall.width * tall.height, 0);
    EXPECT_EQ(tall.advance, 3 + 2);
}

// ---- Drawing

namespace {

void openBoxFont(Int ascent, Int descent, Int box, Int advance)
{
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(boxStrike(ascent, descent, box, advance))}});
}

} // namespace

TEST(TextDrawing, GlyphsLandAtThePenInEveryAlignmentAndMoveIt)
{
    openBoxFont(2, 1, 2, 3);
    // A bitmap whose left edge is not a multiple of 8 tests the bit addressing.
    GrafPtr port = testPort(Rect{-1, -3, 3, 13});
    SetPort(port);
    // Baseline 1 with ascent 2 puts the box on rows -1 to 1, the first three of the bitmap, and h
    // -2 is its column 1. The space has no ink but still advances the pen.
    MoveTo(-2, 1);
    DrawString(pstr("ab c"));
    EXPECT_EQ(port->pnLoc, (Point{1, -2 + 12}));
    EXPECT_EQ(pixelRows(*port), (std::vector<std::string>{
        ".##.##....##....",
        ".##.##....##....",
        ".##.##....##....",
        "................"}));
}

TEST(TextDrawing, ModesSetClearOrInvertAndSrcCopyClearsTheCell)
{
    openBoxFont(2, 1, 2, 3);
    struct Case { Int mode; std::vector<std::string> rows; };
    // The port starts with column 1, row 2 and pixel (4, 0) black; "a " is drawn at h 0 on baseline 2, the
    // box of 'a' covering columns 0-1 of rows 0-2.
    const Case cases[] = {
        {srcOr, {"##..#.", "##....", "######"}},
        {srcXor, {"#...#.", "#.....", "..####"}},
        {srcBic, {"....#.", "......", "..####"}},
        {srcCopy, {"##....", "##....", "##...."}}, // the cells are cleared first, the space's too
        {notSrcOr, {"....#.", "......", "..####"}}, // the ink is the background colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GrafPtr port = testPort(Rect{0, 0, 3, 6});
        for (Int v = 0; v < 3; ++v) setPixel(*port, 1, v, true);
        for (Int h = 0; h < 6; ++h) setPixel(*port, h, 2, true);
        setPixel(*port, 4, 0, true);
        port->txMode = c.mode;
        // Point is v then h, so the baseline is 2. srcCopy clears columns 0-2 and 3-5, which is
        // why pixel (4, 0) goes white under the space.
        port->pnLoc = Point{2, 0};
        FontManager::shared().draw(*port, Bytes{'a', ' '});
        EXPECT_EQ(pixelRows(*port), c.rows);
    }
}

TEST(TextDrawing, XorTwiceRestoresThePixels)
{
    openBoxFont(3, 1, 2, 3);
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    for (Int h = 0; h < 16; h += 3) setPixel(*port, h, 1, true);
    const auto before = pixelRows(*port);
    port->txMode = srcXor;
    port->txFace = bold | italic;
    for (int i = 0; i < 2; ++i) {
        // Drawing moves the pen, so it must go back, or the second pass would flip other pixels.
        port->pnLoc = Point{3, 1};
        FontManager::shared().draw(*port, Bytes{'x', 'y', 'z'});
    }
    EXPECT_EQ(pixelRows(*port), before);
}

TEST(TextDrawing, ClipAndVisibleRegionsAndBoundsCutGlyphs)
{
    openBoxFont(2, 0, 4, 4);
    GrafPtr port = testPort(Rect{0, 0, 2, 12});
    port->clipRgn = makeRgnHandle(Region(Rect{0, 1, 2, 9}));
    port->visRgn = makeRgnHandle(Region(Rect{1, -50, 2, 50}));
    // Four 4-pixel boxes from h -2 cover columns -2 to 13. clipRgn leaves columns 1-8 and visRgn
    // leaves row 1; ink must lie in both.
    port->pnLoc = Point{2, -2};
    FontManager::shared().draw(*port, Bytes{'a', 'b', 'c', 'd'});
    EXPECT_EQ(pixelRows(*port), (std::vector<std::string>{"............", ".########..."}));
}

TEST(TextDrawing, RecordingARegionMovesThePenOnly)
{
    openBoxFont(2, 1, 2, 3);
    GrafPtr port = testPort(Rect{0, 0, 4, 16});
    port->recording = std::make_shared<RegionRecorder>();
    port->pnLoc = Point{2, 1};
    FontManager::shared().draw(*port, Bytes{'a', 'b'});
    EXPECT_EQ(port->pnLoc, (Point{2, 7}));
    EXPECT_EQ(pixelRows(*port), pixelRows(*testPort(Rect{0, 0, 4, 16})));
}

TEST(TextDrawing, DrawTextAndDrawStringTakeOnlyTheBytesThatExist)
{
    openBoxFont(1, 0, 1, 2);
    GrafPtr port = testPort(Rect{0, 0, 1, 16});
    SetPort(port);
    MoveTo(0, 1);
    // The length byte claims 10 but four bytes follow, so the pen moves 4 * 2 = 8. DrawChar below
    // uses the low byte of its argument.
    DrawString(Bytes{10, 'a', 'b', 'c', 'd'});
    EXPECT_EQ(port->pnLoc.h, 8);
    DrawText(Bytes{'a', 'b'}, 1, 5);
    EXPECT_EQ(port->pnLoc.h, 10);
    DrawText(Bytes{'a', 'b'}, 2, 5);
    DrawString(Bytes{});
    DrawChar(0x100 + 'a');
    EXPECT_EQ(port->pnLoc.h, 12);
    EXPECT_EQ(pixelRows(*port), (std::vector<std::string>{"#.#.#.#.#.#....."}));
}

TEST(TextDrawing, DrawingIntoTheScreenMarksItChanged)
{
    openBoxFont(1, 0, 1, 2);
    GrafPtr port = GrafPort::make(Screen::shared().bits());
    const Int before = Screen::shared().generation();
    port->pnLoc = Point{30, 30};
    FontManager::shared().draw(*port, Bytes{'a', 'b'});
    EXPECT_EQ(Screen::shared().generation(), before + 1);
    GrafPtr offscreen = testPort(Rect{0, 0, 4, 16});
    FontManager::shared().draw(*offscreen, Bytes{'a'});
    EXPECT_EQ(Screen::shared().generation(), before + 1);
}

TEST(TextDrawing, WideGlyphsAndComplexClipsTakeTheSpanPath)
{
    struct Case { const char* name; Int box; bool complexClip; };
    for (const Case& c : {Case{"wide glyph", 60, false}, Case{"complex clip", 20, true}, Case{"both", 60, true}}) {
        SCOPED_TRACE(c.name);
        openBoxFont(1, 1, c.box, c.box + 1);
        GrafPtr port = testPort(Rect{0, 0, 2, 80});
        if (c.complexClip)
            port->clipRgn = makeRgnHandle(Region(Rect{0, 0, 2, 30}).unionWith(Region(Rect{1, 40, 2, 80})));
        // Xor turns a pixel painted twice white again, so overlapping spans would show as gaps.
        port->txMode = srcXor;
        port->pnLoc = Point{1, 5};
        FontManager::shared().draw(*port, Bytes{'m'});
        auto rows = pixelRows(*port);
        for (Int v = 0; v < 2; ++v)
            for (Int h = 0; h < 80; ++h) {
                // Both clip rows hold columns 0-29 and row 1 also 40-79. A box of 60 inks 5-64, so
                // row 0 shows 5-29 and row 1 shows 5-29 and 40-64.
                const bool inClip = !c.complexClip || h < 30 || (v == 1 && h >= 40);
                const bool ink = h >= 5 && h < 5 + c.box && inClip;
                EXPECT_EQ(rows[static_cast<std::size_t>(v)][static_cast<std::size_t>(h)], ink ? '#' : '.') << v << "," << h;
            }
        // The next case opens another strike under the same family, and a resolved family is not
        // looked up again, so both managers must forget this one.
        FontManager::shared().resetForTesting();
        ResourceManager::shared().resetForTesting();
    }
}

TEST(TextDrawing, UnderlineRunsBelowTheBaselineOnlyWhenTheTextRunsForward)
{
    StrikeSpec spec = boxStrike(2, 2, 1, 3);
    spec.missing.reset();
    openTestResources({{"FOND", 0, writeFamily(0, {{12, 0, 100}})}, {"NFNT", 100, writeStrike(spec)}});
    struct Case { const char* name; Bytes text; const char* underlineRow; };
    const Case cases[] = {{"two glyphs", {'a', 'b'}, ".######...."}, {"no glyph", {0x01}, "..........."},
                          {"nothing", {}, "..........."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrafPtr port = testPort(Rect{0, 0, 4, 11});
        port->txFace = underline;
        port->pnLoc = Point{2, 1};
        port->pnSize = Point{3, 3};
        port->pnMode = patXor;
        FontManager::shared().draw(*port, c.text);
        // The line lies one row below the pen's v of 2 and spans its travel, 2 * 3 = 6 columns
        // from h 1. Under the port's patXor, columns 1 and 4, already inked by the boxes, would
        // turn white.
        EXPECT_EQ(pixelRows(*port)[3], c.underlineRow);
        EXPECT_EQ(port->pnSize, (Point{3, 3}));
        EXPECT_EQ(port->pnMode, patXor);
        EXPECT_EQ(port->pnLoc, (Point{2, 1 + 3 * static_cast<Int>(c.text.size() == 2 ? 2 : 0)}));
    }
}
