#include "Fonts.h"

#include "Resources.h"
#include "Screen.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

constexpr Int kStrikeHeaderSize = 26;
constexpr Int kFamilyHeaderSize = 52;
constexpr Int kUnderlineBit = 4;
constexpr Int kFaceCount = 128;

// Resource ids are 16-bit: a family number outside that range names no resource (it must not alias one
// by being cut).
bool isResourceID(Int id) { return id >= -32768 && id <= 32767; }

Handle strikeResource(Int id)
{
    if (!isResourceID(id)) return nullptr;
    if (Handle h = GetResource(os("NFNT"), id)) return h;
    return GetResource(os("FONT"), id);
}

} // namespace

void StyledGlyph::resize(Int w, Int h)
{
    if (w <= 0 || h <= 0) {
        width = height = rowBytes = 0;
        bits.clear();
        return;
    }
    width = w;
    height = h;
    rowBytes = ((w + 7) >> 3) + 1; // a spare byte, so reading 8 bits from any column stays in the row
    bits.assign(static_cast<std::size_t>(rowBytes * h), 0);
}

// ---- Strikes

std::shared_ptr<FontStrike> FontStrike::parse(const Bytes& bytes, Int face)
{
    const HandleRec r(bytes);
    if (r.count() < kStrikeHeaderSize) return nullptr;
    auto s = std::make_shared<FontStrike>();
    s->firstChar = r.s16(2);
    s->lastChar = r.s16(4);
    s->widMax = r.s16(6);
    s->kernMax = r.s16(8);
    const Int nDescent = r.s16(10);
    s->fRectHeight = r.s16(14);
    const Int owTLoc = r.u16(16);
    s->ascent = r.s16(18);
    s->descent = r.s16(20);
    s->leading = r.s16(22);
    const Int rowWords = r.s16(24);
    // Negative sizes would make the image size negative and its tables land inside the header.
    if (rowWords < 0 || s->fRectHeight < 0 || s->lastChar < s->firstChar) return nullptr;
    s->rowBytes = 2 * rowWords;
    const Int imageSize = s->rowBytes * s->fRectHeight;
    if (r.count() < kStrikeHeaderSize + imageSize) return nullptr;
    s->image.assign(bytes.begin() + kStrikeHeaderSize, bytes.begin() + kStrikeHeaderSize + imageSize);

    // Four 0xFF bytes past the end make table entries just beyond the resource read as "no glyph".
    Bytes extended = bytes;
    extended.insert(extended.end(), 4, 0xFF);
    const HandleRec x(std::move(extended));
    const Int n = s->lastChar - s->firstChar + 3;
    const Int columns = s->rowBytes * 8;
    const Int location = nDescent > 0 ? ((nDescent << 16) | owTLoc) : owTLoc;
    s->loc.resize(static_cast<std::size_t>(n));
    s->ow.resize(static_cast<std::size_t>(n));
    for (Int i = 0; i < n; ++i) {
        const Int at = kStrikeHeaderSize + imageSize + 2 * i;
        // A location past the image would index outside it.
        if (!x.has(at, 2)) return nullptr;
        const Int l = x.u16(at);
        if (l > columns) return nullptr;
        s->loc[static_cast<std::size_t>(i)] = l;
        const Int owAt = 16 + 2 * location + 2 * i;
        s->ow[static_cast<std::size_t>(i)] = x.has(owAt, 2) ? x.s16(owAt) : -1;
    }
    s->ownFace = face;
    for (Int c = 0; c < 256; ++c) {
        const Int entry = s->ow[static_cast<std::size_t>(s->glyphIndex(c))];
        s->advances[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(entry == -1 ? -1 : entry & 0xFF);
    }
    return s;
}

Int FontStrike::glyphIndex(Int c) const
{
    if (c >= firstChar && c <= lastChar && ow[static_cast<std::size_t>(c - firstChar)] != -1) return c - firstChar;
    return lastChar - firstChar + 1;
}

// ---- Writers

StrikeGlyph StrikeGlyph::fromRows(Int code, Int advance, Int left, const std::vector<std::string>& rows)
{
    StrikeGlyph g;
    g.code = code;
    g.advance = advance;
    g.left = left;
    for (const std::string& row : rows) g.width = std::max(g.width, static_cast<Int>(row.size()));
    g.bits.assign(static_cast<std::size_t>(g.width) * rows.size(), false);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            g.bits[y * static_cast<std::size_t>(g.width) + x] = rows[y][x] == '#';
    return g;
}

Bytes writeStrike(const StrikeSpec& spec)
{
    if (spec.glyphs.empty() || spec.ascent < 0 || spec.descent < 0) return {};
    std::map<Int, const StrikeGlyph*> byCode;
    for (const StrikeGlyph& g : spec.glyphs) {
        if (g.code < 0 || g.code > 255 || byCode.count(g.code) != 0) return {};
        byCode[g.code] = &g;
    }
    const Int firstChar = byCode.begin()->first;
    const Int lastChar = byCode.rbegin()->first;
    const Int n = lastChar - firstChar + 3;
    // Glyphs in table order; the missing-character glyph takes index n - 2.
    std::vector<const StrikeGlyph*> order(static_cast<std::size_t>(n - 1), nullptr);
    for (const auto& [code, g] : byCode) order[static_cast<std::size_t>(code - firstChar)] = g;
    if (spec.missing) order[static_cast<std::size_t>(n - 2)] = &*spec.missing;

    Int kernMax = 0, widMax = 0, columns = 0, widest = 0;
    for (const StrikeGlyph* g : order) {
        if (!g) continue;
        if (g->advance < 0 || g->advance > 255 || g->width < 0) return {};
        kernMax = std::min(kernMax, g->left);
        widMax = std::max(widMax, g->advance);
        widest = std::max(widest, g->width);
        columns += g->width;
    }
    if (columns > 65535) return {};
    for (const StrikeGlyph* g : order)
        if (g && g->left - kernMax > 254) return {};

    const Int height = spec.ascent + spec.descent;
    const Int rowWords = (columns + 15) / 16;
    const Int rowBytes = rowWords * 2;
    Bytes image(static_cast<std::size_t>(rowBytes * height), 0);
    std::vector<Int> loc(static_cast<std::size_t>(n), 0);
    std::vector<Int> ow(static_cast<std::size_t>(n), -1);
    Int column = 0;
    for (Int i = 0; i < n - 1; ++i) {
        loc[static_cast<std::size_t>(i)] = column;
        const StrikeGlyph* g = order[static_cast<std::size_t>(i)];
        if (!g) continue;
        ow[static_cast<std::size_t>(i)] = ((g->left - kernMax) << 8) | g->advance;
        for (Int y = 0; y < height; ++y)
            for (Int xx = 0; xx < g->width; ++xx) {
                const std::size_t at = static_cast<std::size_t>(y * g->width + xx);
                if (at >= g->bits.size() || !g->bits[at]) continue;
                const Int c = column + xx;
                image[static_cast<std::size_t>(y * rowBytes + (c >> 3))] |= static_cast<std::uint8_t>(0x80 >> (c & 7));
            }
        column += g->width;
    }
    loc[static_cast<std::size_t>(n - 1)] = column;

    // The offset/width table follows the location table; its place is counted in words from offset 16.
    const Int owOffset = kStrikeHeaderSize + rowBytes * height + 2 * n;
    const Int location = (owOffset - 16) / 2;
    ByteWriter w;
    w.u16(0x9000); // proportional font
    w.u16(firstChar);
    w.u16(lastChar);
    w.u16(widMax);
    w.u16(kernMax);
    w.u16(location > 0xFFFF ? (location >> 16) : -spec.descent);
    w.u16(widest);
    w.u16(height);
    w.u16(location & 0xFFFF);
    w.u16(spec.ascent);
    w.u16(spec.descent);
    w.u16(spec.leading);
    w.u16(rowWords);
    w.raw(image);
    for (Int l : loc) w.u16(l);
    for (Int o : ow) w.u16(o);
    return std::move(w.bytes);
}

Bytes writeFamily(Int familyID, const std::vector<FamilyEntry>& entries)
{
    ByteWriter w;
    w.u16(0);          // ffFlags
    w.u16(familyID);   // ffFamID
    w.u16(0);          // ffFirstChar
    w.u16(255);        // ffLastChar
    w.pad(kFamilyHeaderSize - 2);
    w.u16(0);          // ffVersion
    w.u16(static_cast<Int>(entries.size()) - 1);
    for (const FamilyEntry& e : entries) {
        w.u16(e.size);
        w.u16(e.style);
        w.u16(e.resID);
    }
    return std::move(w.bytes);
}

std::vector<FamilyEntry> parseFamily(const Bytes& bytes)
{
    const HandleRec r(bytes);
    std::vector<FamilyEntry> out;
    if (r.count() <= kFamilyHeaderSize + 2) return out;
    const Int count = r.u16(kFamilyHeaderSize);
    if (count & 0x8000) return out;
    for (Int k = 0; k <= count; ++k) {
        const Int at = kFamilyHeaderSize + 2 + 6 * k;
        if (!r.has(at, 6)) break;
        out.push_back(FamilyEntry{r.s16(at), r.s16(at + 2), r.s16(at + 4)});
    }
    return out;
}

// ---- Strike selection

FontManager& FontManager::shared()
{
    static FontManager* s = new FontManager;
    return *s;
}

void FontManager::resetForTesting()
{
    strikes_.clear();
    memo_ = Memo{};
}

std::optional<std::shared_ptr<FontStrike>> FontManager::cached(Int family, Int size, Int bold) const
{
    auto it = strikes_.find({family, size, bold});
    if (it == strikes_.end()) return std::nullopt;
    return it->second;
}

StrikeChoice FontManager::strike(Int family, Int size, Int face)
{
    if (family == applFont) family = geneva;
    if (size == 0) size = 12;
    const Int bold = face & 1;
    std::shared_ptr<FontStrike> found;
    if (memo_.valid && memo_.family == family && memo_.size == size && memo_.bold == bold) {
        found = memo_.strike;
    } else {
        found = resolve(family, size, bold);
        memo_ = Memo{true, family, size, bold, found};
    }
    if (!found) return StrikeChoice{};
    return StrikeChoice{found, face & ~found->ownFace};
}

std::shared_ptr<FontStrike> FontManager::resolve(Int family, Int size, Int bold)
{
    const auto key = std::make_tuple(family, size, bold);
    if (auto it = strikes_.find(key); it != strikes_.end()) return it->second;

    std::shared_ptr<FontStrike> result;
    // The family record's associations: the nearest size (the smaller of two equally near), then the
    // requested bold bit, else plain.
    if (isResourceID(family)) {
        Handle fond = GetResource(os("FOND"), family);
        std::vector<FamilyEntry> entries = fond ? parseFamily(fond->bytes) : std::vector<FamilyEntry>{};
        if (!entries.empty()) {
            Int chosen = entries[0].size;
            for (const FamilyEntry& e : entries) {
                const Int d = std::abs(e.size - size), best = std::abs(chosen - size);
                if (d < best || (d == best && e.size < chosen)) chosen = e.size;
            }
            const FamilyEntry* pick = nullptr;
            for (const FamilyEntry& e : entries)
                if (e.size == chosen && e.style == bold) { pick = &e; break; }
            if (!pick)
                for (const FamilyEntry& e : entries)
                    if (e.size == chosen && e.style == 0) { pick = &e; break; }
            if (pick)
                if (Handle h = strikeResource(pick->resID)) result = FontStrike::parse(h->bytes, pick->style);
        }
    }
    // Old-style numbering: 'FONT' family * 128 + size.
    if (!result) {
        Int noted = 0;
        for (Int s = 1; s <= 127; ++s) {
            const Int id = family * 128 + s;
            if (!isResourceID(id) || !ResourceManager::shared().exists(os("FONT"), id)) continue;
            if (noted == 0 || std::abs(s - size) < std::abs(noted - size)) noted = s;
        }
        if (noted != 0)
            if (Handle h = GetResource(os("FONT"), family * 128 + noted)) result = FontStrike::parse(h->bytes, 0);
    }
    // The last resort is the system family, remembered under the requested key.
    if (!result && family != systemFont) result = resolve(systemFont, size, bold);
    strikes_[key] = result;
    return result;
}

void InitFonts() {}

void GetFNum(const Bytes& name, Int& familyID)
{
    familyID = 0;
    for (const auto& [id, entryName] : ResourceManager::shared().named(os("FOND")))
        if (entryName == name) familyID = id;
}

// ---- Styled glyphs

Int FontManager::extraWidth(Int face)
{
    Int extra = 0;
    if (face & bold) extra += 1;
    if (face & shadow) extra += 2;
    else if (face & outline) extra += 1;
    if (face & condense) extra -= 1;
    if (face & extend) extra += 1;
    return extra;
}

namespace {

// ORs `count` bits from bit `srcBit` of a row of `srcLen` bytes into a row from bit `dstBit`, up to 56
// bits a pass through a big-endian window of the bytes they lie in.
void orBits(std::uint8_t* dst, Int dstBit, const std::uint8_t* src, Int srcLen, Int srcBit, Int count)
{
    while (count > 0) {
        const Int b = srcBit >> 3, sh = srcBit & 7, dsh = dstBit & 7;
        const Int n = std::min<Int>(56 - dsh, count);
        const Int take = std::min<Int>((sh + n + 7) >> 3, srcLen - b);
        std::uint64_t v = 0;
        for (Int k = 0; k < take; ++k) v |= std::uint64_t{src[b + k]} << (56 - 8 * k);
        v = ((v << sh) & (~std::uint64_t{0} << (64 - n))) >> dsh;
        std::uint8_t* d = dst + (dstBit >> 3);
        const Int bytes = (dsh + n + 7) >> 3;
        for (Int k = 0; k < bytes; ++k) d[k] = static_cast<std::uint8_t>(d[k] | (v >> (56 - 8 * k)));
        dstBit += n;
        srcBit += n;
        count -= n;
    }
}

// ORs row `y` of g, shifted right by `shift` (which may be negative), into row `out` of width `width`.
void orRow(std::uint8_t* out, Int width, const StyledGlyph& g, Int y, Int shift)
{
    if (y < 0 || y >= g.height) return;
    Int from = 0, to = shift, count = g.width;
    if (to < 0) { from = -to; count += to; to = 0; }
    count = std::min(count, width - to);
    if (count > 0) orBits(out, to, g.bits.data() + y * g.rowBytes, g.rowBytes, from, count);
}

// A blank image of the given size placed and advancing as g: the next style step's target.
StyledGlyph blankLike(const StyledGlyph& g, Int w, Int h)
{
    StyledGlyph b;
    b.left = g.left;
    b.top = g.top;
    b.advance = g.advance;
    b.resize(w, h);
    return b;
}

// The glyph of strike index i in the synthesized face, built in the order bold, italic, outline/shadow,
// each a row-at-a-time pass over the packed image of the step before.
StyledGlyph makeStyled(const FontStrike& s, Int i, Int face)
{
    const Int entry = s.ow[static_cast<std::size_t>(i)];
    if (entry == -1) return StyledGlyph::empty();
    StyledGlyph g;
    g.left = s.kernMax + static_cast<std::int8_t>(static_cast<std::uint8_t>(entry >> 8));
    g.top = -s.ascent;
    g.advance = (entry & 0xFF) + FontManager::extraWidth(face);

    const Int first = s.loc[static_cast<std::size_t>(i)];
    const Int w = s.loc[static_cast<std::size_t>(i) + 1] - first;
    const Int h = s.fRectHeight;
    const bool boldFace = face & bold, italicFace = face & italic, framed = face & (outline | shadow);
    const Int s1 = (face & shadow) ? 1 : 0;
    const Int d = std::max<Int>((s.descent + 1) / 2, 0), a = (s.ascent + 1) / 2;
    // The finished size, checked before any pixel work; a decreasing location table gives no image.
    const Int finalW = w + (boldFace ? 1 : 0) + (italicFace ? d + a : 0) + (framed ? 2 + s1 : 0);
    const Int finalH = h + (framed ? 2 + s1 : 0);
    if (italicFace) g.left -= d;
    if (framed) { g.left -= 1; g.top -= 1; }
    if (w < 0 || finalW <= 0 || finalH <= 0 || finalW * finalH > FontManager::kMaxGlyphPixels) return g;

    g.resize(w, h);
    for (Int y = 0; y < h && w > 0; ++y)
        orBits(g.bits.data() + y * g.rowBytes, 0, s.image.data() + y * s.rowBytes, s.rowBytes, first, w);

    if (boldFace) {
        StyledGlyph b = blankLike(g, g.width + 1, g.height);
        for (Int y = 0; y < g.height; ++y) {
            orRow(b.bits.data() + y * b.rowBytes, b.width, g, y, 0);
            orRow(b.bits.data() + y * b.rowBytes, b.width, g, y, 1);
        }
        g = std::move(b);
    }
    if (italicFace) {
        StyledGlyph t = blankLike(g, g.width + d + a, g.height);
        // The top of the ascent moves furthest, the baseline by d, rows below it less (halving toward zero).
        for (Int y = 0; y < g.height; ++y) orRow(t.bits.data() + y * t.rowBytes, t.width, g, y, d + (s.ascent - y) / 2);
        g = std::move(t);
    }
    if (framed) {
        StyledGlyph o = blankLike(g, g.width + 2 + s1, g.height + 2 + s1);
        Bytes placed(static_cast<std::size_t>(o.rowBytes), 0);
        // Each glyph row ORed with itself shifted by 1 and 2, once, in output rows: an output row then takes
        // three of these in place of nine shifted glyph rows.
        Bytes spread(static_cast<std::size_t>(o.rowBytes * g.height), 0);
        for (Int r = 0; r < g.height; ++r)
            for (Int shift = 0; shift <= 2; ++shift) orRow(spread.data() + r * o.rowBytes, o.width, g, r, shift);
        for (Int y = 0; y < o.height; ++y) {
            std::uint8_t* out = o.bits.data() + y * o.rowBytes;
            // Glyph row r sits at output row r + 1, one pixel right: its pixel x is output column x + 1.
            // A neighbour at (dx, dy) of the output pixel is glyph row y + dy - 1 shifted by 1 - dx.
            for (Int r = std::max<Int>(y - 2, 0); r <= std::min(y, g.height - 1); ++r) {
                const std::uint8_t* from = spread.data() + r * o.rowBytes;
                for (Int k = 0; k < o.rowBytes; ++k) out[k] = static_cast<std::uint8_t>(out[k] | from[k]);
            }
            if (s1) {
                // Shadow: ink above and to the left at (rows, columns) (-2,-2), (-1,-2), (-2,-1), (0,-2), (-2,0).
                orRow(out, o.width, g, y - 3, 3);
                orRow(out, o.width, g, y - 2, 3);
                orRow(out, o.width, g, y - 3, 2);
                orRow(out, o.width, g, y - 1, 3);
                orRow(out, o.width, g, y - 3, 1);
            }
            // The glyph's own ink becomes white: the styles are hollow.
            std::fill(placed.begin(), placed.end(), 0);
            orRow(placed.data(), o.width, g, y - 1, 1);
            for (Int k = 0; k < o.rowBytes; ++k) out[k] = static_cast<std::uint8_t>(out[k] & ~placed[static_cast<std::size_t>(k)]);
        }
        g = std::move(o);
    }
    return g;
}

} // namespace

const StyledGlyph& FontManager::styled(FontStrike& strike, Int c, Int face)
{
    face &= (kFaceCount - 1) & ~kUnderlineBit;
    const Int code = c & 0xFF;
    const Int index = strike.glyphIndex(code);
    // Every code without its own glyph shares the one missing-character glyph.
    const Int slotIndex = index == strike.lastChar - strike.firstChar + 1 ? 256 : code;
    if (strike.styledCache.empty()) strike.styledCache.resize(kFaceCount);
    auto& perFace = strike.styledCache[static_cast<std::size_t>(face)];
    if (perFace.empty()) perFace.resize(257);
    auto& slot = perFace[static_cast<std::size_t>(slotIndex)];
    if (!slot) {
        slot = std::make_unique<StyledGlyph>(makeStyled(strike, index, face));
        StyledGlyph& g = *slot;
        if (g.width > 0 && g.width <= StyledGlyph::kWordWidth) {
            g.rowWords.assign(static_cast<std::size_t>(g.height), 0);
            for (Int y = 0; y < g.height; ++y)
                for (Int i = 0; i < g.rowBytes && i < 8; ++i)
                    g.rowWords[static_cast<std::size_t>(y)] |= std::uint64_t{g.bits[static_cast<std::size_t>(y * g.rowBytes + i)]} << (56 - 8 * i);
        }
    }
    return *slot;
}

// ---- Measuring and drawing

FontInfo FontManager::info(const GrafPort& port)
{
    const StrikeChoice choice = strike(port.txFont, port.txSize, port.txFace);
    if (!choice.strike) return FontInfo{};
    const FontStrike& s = *choice.strike;
    FontInfo fi{s.ascent, s.descent, s.widMax + extraWidth(choice.face), s.leading};
    if (choice.face & (outline | shadow)) {
        fi.ascent += 1;
        fi.descent += (choice.face & shadow) ? 2 : 1;
    }
    return fi;
}

namespace {

// The pen's advance over one character in the port's settings, the strike already chosen.
Int advance(const FontStrike& s, Int extra, const GrafPort& port, std::uint8_t c)
{
    const Int glyph = s.advances[c];
    Int w = glyph != -1 ? glyph + extra : 0;
    if (c == 0x20) w += port.spExtra;
    return w;
}

} // namespace

Int FontManager::width(const GrafPort& port, const std::uint8_t* text, std::size_t count)
{
    if (count == 0) return 0;
    const StrikeChoice choice = strike(port.txFont, port.txSize, port.txFace);
    if (!choice.strike) return 0;
    const Int extra = extraWidth(choice.face);
    Int total = 0;
    for (std::size_t k = 0; k < count; ++k) total += advance(*choice.strike, extra, port, text[k]);
    return total;
}

void FontManager::measure(const GrafPort& port, const Bytes& text, Int first, Int count, std::vector<Int>& offsets)
{
    const Int n = std::max<Int>(count, 0);
    offsets.assign(static_cast<std::size_t>(n) + 1, 0);
    const StrikeChoice choice = strike(port.txFont, port.txSize, port.txFace);
    if (!choice.strike) return;
    const Int extra = extraWidth(choice.face);
    const Int size = static_cast<Int>(text.size());
    for (Int i = 0; i < n; ++i) {
        const Int at = std::max<Int>(first + i, 0);
        const Int w = at < size ? advance(*choice.strike, extra, port, text[static_cast<std::size_t>(at)]) : 0;
        offsets[static_cast<std::size_t>(i) + 1] = offsets[static_cast<std::size_t>(i)] + w;
    }
}

namespace {

// Pixel operations of the text modes, reduced once per call: set the ink pixels black, white, or invert them.
enum class InkOp { black, white, invert };

template <InkOp Op>
inline void applyInk(std::uint8_t& d, unsigned bits)
{
    if constexpr (Op == InkOp::black) d = static_cast<std::uint8_t>(d | bits);
    else if constexpr (Op == InkOp::white) d = static_cast<std::uint8_t>(d & ~bits);
    else d = static_cast<std::uint8_t>(d ^ bits);
}

// Writes `count` glyph bits from bit srcBit of a glyph row into a bitmap row from bit dstBit: the bits
// gathered into 64-bit words, up to 56 at a time, then written a byte at a time under the end masks.
template <InkOp Op>
void blitRow(std::uint8_t* dst, Int dstBit, const std::uint8_t* src, Int srcBit, Int count)
{
    while (count > 0) {
        const Int n = std::min<Int>(count, 56);
        const std::uint8_t* sp = src + (srcBit >> 3);
        const Int sh = srcBit & 7;
        const Int srcBytes = (sh + n + 7) >> 3;
        std::uint64_t w = 0;
        for (Int i = 0; i < srcBytes; ++i) w |= std::uint64_t{sp[i]} << (56 - 8 * i);
        w = (w << sh) & (~std::uint64_t{0} << (64 - n));
        const Int off = dstBit & 7;
        w >>= off;
        std::uint8_t* dp = dst + (dstBit >> 3);
        const Int dstBytes = (off + n + 7) >> 3;
        for (Int i = 0; i < dstBytes; ++i) {
            const unsigned bits = static_cast<unsigned>(w >> (56 - 8 * i)) & 0xFF;
            if (bits) applyInk<Op>(dp[i], bits);
        }
        dstBit += n;
        srcBit += n;
        count -= n;
    }
}

// One call's drawing state: where the glyphs go and what clips them.
struct TextTarget {
    const BitMap& bm;
    Bytes& block;
    const Region& clip;
};

// Writes glyph g with its pen at (h, v): per glyph row one blit for each span of the clip.
template <InkOp Op>
void drawGlyph(const TextTarget& t, const StyledGlyph& g, Int h, Int v)
{
    const Rect& cb = t.clip.bounds();
    const Int gx = h + g.left, gy = v + g.top;
    const Int y0 = std::max(gy, cb.top), y1 = std::min(gy + g.height, cb.bottom);
    const Int x0 = std::max(gx, cb.left), x1 = std::min(gx + g.width, cb.right);
    if (x0 >= x1) return;
    const BitMap& bm = t.bm;
    const Int blockSize = static_cast<Int>(t.block.size());
    const bool rect = t.clip.isRect();
    if (rect && !g.rowWords.empty()) {
        // The common case: a rectangular clip and a narrow glyph, one masked word per row.
        const Int dstBit = x0 - bm.bounds.left, count = x1 - x0, skip = x0 - gx;
        const Int off = dstBit & 7;
        const std::uint64_t mask = ~std::uint64_t{0} << (64 - count);
        for (Int y = y0; y < y1; ++y) {
            const Int at = bm.offset + (y - bm.bounds.top) * bm.rowBytes + (dstBit >> 3);
            const Int lastByte = at + ((off + count - 1) >> 3);
            if (at < 0 || lastByte >= blockSize) continue;
            const std::uint64_t w = ((g.rowWords[static_cast<std::size_t>(y - gy)] << skip) & mask) >> off;
            std::uint8_t* dp = t.block.data() + at;
            if (at + 8 <= blockSize) {
                std::uint64_t d;
                std::memcpy(&d, dp, 8);
                if constexpr (std::endian::native == std::endian::little) d = __builtin_bswap64(d);
                if constexpr (Op == InkOp::black) d |= w;
                else if constexpr (Op == InkOp::white) d &= ~w;
                else d ^= w;
                if constexpr (std::endian::native == std::endian::little) d = __builtin_bswap64(d);
                std::memcpy(dp, &d, 8);
            } else {
                for (Int i = 0; i <= lastByte - at; ++i) applyInk<Op>(dp[i], static_cast<unsigned>(w >> (56 - 8 * i)) & 0xFF);
            }
        }
        return;
    }
    for (Int y = y0; y < y1; ++y) {
        const Int rowStart = bm.offset + (y - bm.bounds.top) * bm.rowBytes;
        const std::uint8_t* src = g.bits.data() + (y - gy) * g.rowBytes;
        const RegionRow spans = rect ? RegionRow{} : t.clip.spans(y);
        const std::size_t pairs = rect ? 1 : spans.size() / 2;
        for (std::size_t p = 0; p < pairs; ++p) {
            const Int a = rect ? x0 : std::max(spans[2 * p], x0);
            const Int b = rect ? x1 : std::min(spans[2 * p + 1], x1);
            if (a >= b) continue;
            // A bitmap whose block is shorter than its bounds loses the pixels past the block.
            const Int firstByte = rowStart + ((a - bm.bounds.left) >> 3);
            const Int lastByte = rowStart + ((b - 1 - bm.bounds.left) >> 3);
            if (firstByte < 0 || lastByte >= blockSize) continue;
            blitRow<Op>(t.block.data() + rowStart, a - bm.bounds.left, src, a - gx, b - a);
        }
    }
}

} // namespace

void FontManager::draw(GrafPort& port, const std::uint8_t* text, std::size_t count)
{
    const StrikeChoice choice = strike(port.txFont, port.txSize, port.txFace);
    if (!choice.strike) return;
    if (port.recording) {
        port.pnLoc.h += width(port, text, count);
        return;
    }
    FontStrike& s = *choice.strike;
    const BitMap& bm = port.portBits;
    const Region clip = port.drawableRegion();
    Screen::shared().noteChange(bm.baseAddr);

    // The ink colour is the foreground, or the background in the inverting modes; the pixel operation is
    // chosen once for the whole call.
    const bool inkBlack = ((port.txMode & 4) ? port.bkColor : port.fgColor).isBlack();
    const bool bkBlack = port.bkColor.isBlack();
    auto draw = &drawGlyph<InkOp::invert>;
    switch (port.txMode & 3) {
    case 0: case 1: draw = inkBlack ? &drawGlyph<InkOp::black> : &drawGlyph<InkOp::white>; break;
    case 2: break;
    default: draw = bkBlack ? &drawGlyph<InkOp::black> : &drawGlyph<InkOp::white>; break;
    }
    const bool copyCells = (port.txMode & 7) == 0;
    const bool canDraw = bm.baseAddr && !clip.isEmpty();
    const Int glyphFace = choice.face & ~kUnderlineBit;

    const Int v = port.pnLoc.v;
    const Int startH = port.pnLoc.h;
    Int h = startH;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t c = text[k];
        const StyledGlyph& g = styled(s, c, glyphFace);
        if (copyCells) {
            const Rect cell{v - s.ascent, h, v + s.descent, h + g.advance};
            if (!cell.isEmpty()) port.fill(Region(cell), qd.white, patCopy);
        }
        if (canDraw && g.width > 0) draw(TextTarget{bm, bm.baseAddr->bytes, clip}, g, h, v);
        h += g.advance;
        if (c == 0x20) h += port.spExtra;
    }

    if (choice.face & kUnderlineBit) {
        // Only a line that runs forward: an empty or backward text has no underline.
        if (h - 1 >= startH) {
            const PenState saved = port.penState();
            port.setPenState(PenState{Point{v + 1, startH}, Point{1, 1}, patCopy, qd.black});
            port.lineTo(h - 1, v + 1);
            port.setPenState(saved);
        }
    }
    port.pnLoc = Point{v, h};
}

// ---- Calls on thePort

void TextFont(Int family) { thePort->txFont = family; }
void TextFace(Int face) { thePort->txFace = face & 0x7F; }
void TextMode(Int mode) { thePort->txMode = mode; }
void TextSize(Int size) { thePort->txSize = size; }
void SpaceExtra(Int extra) { thePort->spExtra = extra >> 16; }
void GetFontInfo(FontInfo& info) { info = FontManager::shared().info(*thePort); }

namespace {

// The bytes of a length-prefixed string after its length byte, as many as it says and the array holds.
std::pair<const std::uint8_t*, std::size_t> stringChars(const Bytes& s)
{
    if (s.empty()) return {nullptr, 0};
    return {s.data() + 1, std::min<std::size_t>(s[0], s.size() - 1)};
}

// Bytes first .. first + count - 1 of text, cut to the array.
std::pair<const std::uint8_t*, std::size_t> textRange(const Bytes& text, Int first, Int count)
{
    const Int n = static_cast<Int>(text.size());
    const Int start = std::max<Int>(first, 0);
    if (start >= n) return {nullptr, 0};
    const Int end = std::min(n, start + std::max<Int>(count, 0));
    if (start >= end) return {nullptr, 0};
    return {text.data() + start, static_cast<std::size_t>(end - start)};
}

} // namespace

void DrawChar(Int c)
{
    const std::uint8_t b = static_cast<std::uint8_t>(c & 0xFF);
    FontManager::shared().draw(*thePort, &b, 1);
}

void DrawString(const Bytes& s)
{
    auto [p, n] = stringChars(s);
    if (n > 0) FontManager::shared().draw(*thePort, p, n);
}

void DrawText(const Bytes& text, Int first, Int count)
{
    auto [p, n] = textRange(text, first, count);
    if (n > 0) FontManager::shared().draw(*thePort, p, n);
}

Int CharWidth(Int c)
{
    const std::uint8_t b = static_cast<std::uint8_t>(c & 0xFF);
    return FontManager::shared().width(*thePort, &b, 1);
}

Int StringWidth(const Bytes& s)
{
    auto [p, n] = stringChars(s);
    return FontManager::shared().width(*thePort, p, n);
}

Int TextWidth(const Bytes& text, Int first, Int count)
{
    auto [p, n] = textRange(text, first, count);
    return FontManager::shared().width(*thePort, p, n);
}

void MeasureText(Int count, const Bytes& text, Int first, std::vector<Int>& offsets)
{
    FontManager::shared().measure(*thePort, text, first, count, offsets);
}
