// Strikes from BDF bitmap fonts, mapped from Unicode to Mac Roman, and the family records that list them.
#include "Compiler.h"
#include "Fonts.h"
#include "Memory.h"
#include "Misc.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace rez {

namespace {

// Compiles strike and family bodies into resource bytes. For a strike, the BDF file is parsed into
// glyphs numbered by Unicode, those that map to Mac Roman go into a table keyed by code, and
// glyphs drawn in the source are then laid over them. Only when that table and the
// missing-character glyph are settled can the strike's height be worked out, after which each
// glyph is copied onto a grid of that full height and handed to the writer. Families take a
// separate path: they list strikes by id and queue each id for a check made later.
struct BdfGlyph {
    Int encoding = -1;
    Int advance = 0;
    Int width = 0, height = 0, xoff = 0, yoff = 0;
    std::vector<bool> bits; // width * height, top row first
    int line = 0;
};

// Numbers stay 0 and strings stay empty when the BDF file leaves the property out, which is why
// strike tests capHeight before using it.
struct BdfFont {
    Int ascent = 0, descent = 0, capHeight = 0;
    std::string registry, encoding;
    std::vector<BdfGlyph> glyphs;
};

// Reads the parts of a BDF file a strike needs; `problem` gets "line N: ..." on failure.
std::optional<BdfFont> parseBdf(const Bytes& file, std::string& problem)
{
    std::istringstream in(std::string(file.begin(), file.end()));
    std::string line;
    int number = 0;
    BdfFont font;
    BdfGlyph glyph;
    bool inChar = false, inBitmap = false;
    Int row = 0;
    // Captures the line counter by reference, so the message names the line being read at the
    // moment of failure. It returns nullopt so that a caller can report and leave in one
    // statement.
    auto fail = [&](const std::string& why) {
        problem = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Inside a bitmap the lines are hex digits rather than keywords, so this test has to come
        // before the keyword chain. ENDCHAR is the one keyword recognised here, and it is also the
        // point where a finished glyph joins the font.
        if (inBitmap) {
            if (key == "ENDCHAR") {
                if (row != glyph.height) return fail("the bitmap has " + std::to_string(row) + " rows, BBX says " + std::to_string(glyph.height));
                font.glyphs.push_back(glyph);
                inBitmap = inChar = false;
                continue;
            }
            if (row >= glyph.height) return fail("more bitmap rows than BBX says");
            // Each hex digit carries four pixels. A glyph 9 pixels wide needs three digits, since
            // two cover only 8; further digits that pad the row are ignored.
            if (static_cast<Int>(key.size()) * 4 < glyph.width) return fail("a bitmap row narrower than the glyph");
            for (Int x = 0; x < glyph.width; ++x) {
                char ch = key[static_cast<std::size_t>(x / 4)];
                int nibble = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                             : std::isxdigit(static_cast<unsigned char>(ch)) ? std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10 : -1;
                if (nibble < 0) return fail("bad hex digit in a bitmap row");
                // The high bit of a digit is its leftmost pixel. In the row "A0" with width 5, A
                // is 1010 and gives pixels 1, 0, 1, 0, and the fifth comes from the top bit of the
                // 0.
                glyph.bits[static_cast<std::size_t>(row * glyph.width + x)] = (nibble >> (3 - x % 4)) & 1;
            }
            ++row;
            continue;
        }
        if (key == "FONT_ASCENT") words >> font.ascent;
        else if (key == "FONT_DESCENT") words >> font.descent;
        else if (key == "CAP_HEIGHT") words >> font.capHeight;
        else if (key == "CHARSET_REGISTRY") { words >> font.registry; font.registry.erase(std::remove(font.registry.begin(), font.registry.end(), '"'), font.registry.end()); }
        else if (key == "CHARSET_ENCODING") { words >> font.encoding; font.encoding.erase(std::remove(font.encoding.begin(), font.encoding.end(), '"'), font.encoding.end()); }
        else if (key == "STARTCHAR") { glyph = BdfGlyph{}; glyph.line = number; inChar = true; }
        else if (inChar && key == "ENCODING") words >> glyph.encoding;
        else if (inChar && key == "DWIDTH") words >> glyph.advance;
        else if (inChar && key == "BBX") {
            words >> glyph.width >> glyph.height >> glyph.xoff >> glyph.yoff;
            // Bounding the box here keeps the later bit grid to at most 255 * 255 entries and its
            // index arithmetic free of negative sizes.
            if (!words || glyph.width < 0 || glyph.height < 0 || glyph.width > 255 || glyph.height > 255 || std::abs(glyph.xoff) > 255 ||
                std::abs(glyph.yoff) > 255)
                return fail("bad BBX");
        } else if (inChar && key == "BITMAP") {
            inBitmap = true;
            row = 0;
            // BBX has to have been read by now, as its width and height size the grid that the row
            // loop writes into.
            glyph.bits.assign(static_cast<std::size_t>(glyph.width * glyph.height), false);
        }
    }
    if (inChar) return fail("the file ends inside a glyph");
    if (font.glyphs.empty()) return fail("no glyphs");
    return font;
}

// A glyph placed in a strike: rows counted from the strike's top (row 0 = the top of the ascent).
struct Placed {
    Int code = 0, advance = 0, left = 0, width = 0;
    Int top = 0;          // rows above the baseline of its first row
    Int height = 0;
    // Covers only the glyph's own width by height; place moves it onto the strike's full height.
    std::vector<bool> bits;
};

// Row y of the glyph lands on row ascent - top + y of the strike. With ascent 10, descent 3 and a
// glyph of top 7 and height 9, its rows fill 3 to 11 of the 13.
StrikeGlyph place(const Placed& p, Int ascent, Int descent)
{
    StrikeGlyph g;
    g.code = p.code;
    g.advance = p.advance;
    g.left = p.left;
    g.width = p.width;
    Int rows = ascent + descent;
    g.bits.assign(static_cast<std::size_t>(rows * p.width), false);
    for (Int y = 0; y < p.height; ++y) {
        Int r = ascent - p.top + y;
        // A glyph that does not fit a given ascent or descent is reported by strike but still
        // reaches this function, so rows outside the grid must be skipped to keep the writes in
        // bounds.
        if (r < 0 || r >= rows) continue;
        for (Int x = 0; x < p.width; ++x)
            if (p.bits[static_cast<std::size_t>(y * p.width + x)]) g.bits[static_cast<std::size_t>(r * p.width + x)] = true;
    }
    return g;
}

// `advance A left L top T rows { ... }`, the glyph's parts after its code.
std::optional<Placed> drawnGlyph(const std::vector<Node>& atoms, std::size_t first, Context& c, int line)
{
    // The parts may come in any order, and a repeated one replaces the earlier value. The code
    // stays 0 here; a caller that needs one fills it in.
    Placed p;
    // Zero is a valid advance and a valid top, so flags rather than the values themselves tell
    // whether each was given.
    bool haveTop = false, haveAdvance = false, haveRows = false;
    for (std::size_t i = first; i < atoms.size(); ++i) {
        const Node& a = atoms[i];
        if (a.isWord("rows")) {
            std::size_t used = 0;
            auto bm = bitmap(atoms, i, c, &used);
            if (!bm) return std::nullopt;
            p.width = bm->width;
            p.height = bm->height;
            p.bits = bm->ink;
            haveRows = true;
            // The loop's own increment steps over one atom, hence the minus one. With i at 6 and
            // two atoms used, i becomes 7 here and 8 on the next round.
            i += used - 1;
            continue;
        }
        // Checking that another atom follows comes first, because the code below reads it without
        // a further test.
        if (i + 1 >= atoms.size() || !(a.isWord("advance") || a.isWord("left") || a.isWord("top"))) {
            c.error(a.line, "a drawn glyph is: advance N left N top N rows { ... }");
            return std::nullopt;
        }
        // The advance is an unsigned byte and the two offsets are signed bytes. Although i moves
        // on to the value, `a` still refers to the keyword, which selects the range and names the
        // value in errors.
        auto v = integer(atoms[++i], c, a.word.c_str(), a.isWord("advance") ? 0 : -128, a.isWord("advance") ? 255 : 127);
        if (!v) return std::nullopt;
        if (a.isWord("advance")) { p.advance = *v; haveAdvance = true; }
        else if (a.isWord("left")) p.left = *v;
        else { p.top = *v; haveTop = true; }
    }
    if (!haveRows || !haveAdvance || !haveTop) {
        c.error(line, "a drawn glyph needs its advance, its top and its rows");
        return std::nullopt;
    }
    return p;
}

// The missing-character box: a hollow rectangle from the baseline to the capital height.
Placed missingBox(Int capHeight)
{
    // The width is five eighths of the height, rounded to nearest: a capital height of 12 gives
    // (60 + 4) / 8 = 8 columns and an advance of 10, one blank column on either side. The minimum
    // of 4 keeps the box hollow and also covers a zero or negative height from the caller.
    Placed p;
    Int h = std::max<Int>(capHeight, 4);
    Int w = std::max<Int>((h * 5 + 4) / 8, 4);
    p.left = 1;
    p.width = w;
    p.height = h;
    p.top = h;
    p.advance = w + 2;
    p.bits.assign(static_cast<std::size_t>(w * h), false);
    for (Int y = 0; y < h; ++y)
        for (Int x = 0; x < w; ++x)
            if (y == 0 || y == h - 1 || x == 0 || x == w - 1) p.bits[static_cast<std::size_t>(y * w + x)] = true;
    return p;
}

// Fields: bdf (the source font), ascent, descent, leading, range {first, last} of Mac Roman codes to take,
// missing = box or a drawn glyph, require {codes that must have glyphs}, and `glyph CODE advance ...`
// entries that add or replace glyphs.
std::optional<Bytes> strike(const Node& body, Context& c)
{
    Record r(body, c, {"bdf", "ascent", "descent", "leading", "range", "missing", "require"}, true);
    const Node* bdfPath = r.required("bdf");
    if (!bdfPath) return std::nullopt;
    auto file = c.readFile(*bdfPath);
    if (!file) return std::nullopt;
    std::string problem;
    auto font = parseBdf(*file, problem);
    if (!font) {
        c.error(bdfPath->line, "BDF font " + c.resolve(bdfPath->bytes) + ": " + problem);
        return std::nullopt;
    }
    // In both of these character sets the encoding number equals the Unicode code point, because
    // ISO8859-1 matches the first 256 of them. That is what lets the number go straight to
    // macRomanByte below.
    if (!((font->registry == "ISO10646" || font->registry == "ISO8859") && font->encoding == "1")) {
        c.error(bdfPath->line, "the BDF font's character set is " + font->registry + "-" + font->encoding + "; only ISO10646 and ISO8859-1 map to Mac Roman");
        return std::nullopt;
    }
    Int first = 0x20, last = 0xFF;
    if (const Node* n = r.one("range")) {
        auto p = pair(*n, c, "range {first, last}");
        if (!p) return std::nullopt;
        first = p->first;
        last = p->second;
        if (first < 0 || last > 255 || first > last) c.error(n->line, "range: codes are 0 to 255, first before last");
    }

    // Keyed by Mac Roman code, so each code has one glyph, a later one replaces an earlier one,
    // and iteration runs in ascending code order.
    std::map<Int, Placed> glyphs;
    for (const auto& g : font->glyphs) {
        if (g.encoding < 0x20 || g.encoding == 0x7F) continue; // control codes have no glyphs in Mac Roman
        auto code = macRomanByte(static_cast<char32_t>(g.encoding));
        // Characters without a Mac Roman code, or with one outside the range, are left out without
        // an error; `require` is the way to insist on a code.
        if (!code || *code < first || *code > last) continue;
        Placed p;
        p.code = *code;
        p.advance = g.advance;
        p.left = g.xoff;
        p.width = g.width;
        p.height = g.height;
        // BDF gives the offset of the bitmap's bottom edge from the baseline. A letter with offset
        // -2 and height 9 has its top 7 rows above the baseline and 2 rows below it.
        p.top = g.yoff + g.height;
        p.bits = g.bits;
        if (p.advance < 0 || p.advance > 255) {
            c.error(bdfPath->line, "glyph at line " + std::to_string(g.line) + " has an advance outside 0..255");
            return std::nullopt;
        }
        glyphs[p.code] = p;
    }
    // Runs after the font's glyphs are in, so that drawn ones win. The range limits only what is
    // taken from the font, not these codes.
    for (const Entry* e : r.plain) {
        if (!e->atoms[0].isWord("glyph") || e->atoms.size() < 2) {
            c.error(e->line, "expected 'glyph CODE advance N left N top N rows { ... }'");
            return std::nullopt;
        }
        auto code = u8(e->atoms[1], c, "glyph code");
        if (!code) return std::nullopt;
        auto p = drawnGlyph(e->atoms, 2, c, e->line);
        if (!p) return std::nullopt;
        p->code = *code;
        glyphs[*code] = *p;
    }
    Placed missing = missingBox(font->capHeight > 0 ? font->capHeight : font->ascent - 2);
    if (const Entry* e = r.find("missing")) {
        // Naming `box` keeps the rectangle built above. Anything else is read as a drawn glyph
        // from its first atom, since no code precedes it here.
        if (e->atoms.size() == 1 && e->atoms[0].isWord("box")) {
        } else if (auto p = drawnGlyph(e->atoms, 0, c, e->line)) {
            missing = *p;
        } else {
            return std::nullopt;
        }
    }
    // Checked after both sources have been merged, so a drawn glyph satisfies a required code as
    // well as one from the font.
    if (const Node* n = r.one("require")) {
        if (n->kind != Node::Kind::list) c.error(n->line, "require takes { codes }");
        for (const Node* code : flatten(*n)) {
            auto v = u8(*code, c, "required code");
            if (v && !glyphs.count(*v)) c.error(code->line, "the font has no glyph for code " + std::to_string(*v));
        }
    }
    if (glyphs.empty()) {
        c.error(body.line, "no glyph of the font maps to the codes asked for");
        return std::nullopt;
    }

    // The strike's height must hold every glyph whole, so it grows past the font's own ascent and descent
    // where accented capitals reach higher, unless the source fixes them.
    Int ascent = font->ascent, descent = font->descent;
    // Height minus top is the number of rows below the baseline. It is negative for a glyph that
    // floats above the baseline, and then the maximum leaves the descent alone.
    auto fit = [&](const Placed& p) {
        ascent = std::max(ascent, p.top);
        descent = std::max(descent, p.height - p.top);
    };
    for (const auto& [code, p] : glyphs) fit(p);
    fit(missing);
    // Giving either field fixes the height; the one left out takes the fitted value as its
    // fallback.
    bool fixed = r.find("ascent") || r.find("descent");
    Int wantAscent = r.integer("ascent", ascent, 0, 127), wantDescent = r.integer("descent", descent, 0, 127);
    if (fixed) {
        for (const auto& [code, p] : glyphs)
            if (p.top > wantAscent || p.height - p.top > wantDescent)
                c.error(body.line, "glyph " + std::to_string(code) + " does not fit the given ascent and descent");
        ascent = wantAscent;
        descent = wantDescent;
    }
    // Values written in the source are at most 127 each, so going past 255 takes a height fitted
    // from the glyphs.
    if (ascent + descent > 255) {
        c.error(body.line, "a strike " + std::to_string(ascent + descent) + " rows tall; a BDF font's offsets are off");
        return std::nullopt;
    }
    StrikeSpec spec;
    spec.ascent = ascent;
    spec.descent = descent;
    spec.leading = r.integer("leading", 0, 0, 127);
    for (const auto& [code, p] : glyphs) spec.glyphs.push_back(place(p, ascent, descent));
    spec.missing = place(missing, ascent, descent);
    Bytes out = writeStrike(spec);
    // An empty result is how writeStrike signals failure.
    if (out.empty()) c.error(body.line, "the glyphs do not fit a strike (an offset from the leftmost kern over 254, or too many columns)");
    return out;
}

// `strike SIZE, STYLE, ID;` entries: the strike resource `ID` serves SIZE points in STYLE (plain or bold).
std::optional<Bytes> family(const Node& body, Context& c)
{
    std::vector<FamilyEntry> entries;
    for (const auto& e : body.entries) {
        if (!e.key.empty() || e.atoms.size() != 4 || !e.atoms[0].isWord("strike")) {
            c.error(e.line, "expected 'strike SIZE, plain|bold, ID'");
            return std::nullopt;
        }
        auto size = integer(e.atoms[1], c, "size", 1, 127);
        // Stays -1 when the word is neither style. Size, style and id are all examined before the
        // test below gives up, so one bad entry can report several mistakes.
        Int style = -1;
        if (e.atoms[2].isWord("plain")) style = 0;
        else if (e.atoms[2].isWord("bold")) style = 1;
        else c.error(e.atoms[2].line, "style: plain or bold (only the bold bit selects a strike)");
        auto id = s16(e.atoms[3], c, "strike id");
        if (!size || style < 0 || !id) return std::nullopt;
        for (const auto& other : entries)
            if (other.size == *size && other.style == style) c.error(e.line, "a second strike for the same size and style is never chosen");
        entries.push_back(FamilyEntry{*size, style, *id});
        pendingStrikeReferences().push_back(StrikeReference{c.decl.file, e.line, *id});
    }
    if (entries.empty()) {
        c.error(body.line, "a family needs at least one strike");
        return std::nullopt;
    }
    return writeFamily(c.decl.id, entries);
}

} // namespace

// NFNT and FONT resources share one layout, so the same function serves both.
void registerFontTemplates(std::vector<std::pair<ResType, TemplateFn>>& out)
{
    out.emplace_back(os("NFNT"), strike);
    out.emplace_back(os("FONT"), strike);
    out.emplace_back(os("FOND"), family);
}

} // namespace rez
