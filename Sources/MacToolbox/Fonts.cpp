#include "Fonts.h"

#include <algorithm>
#include <map>

namespace {

constexpr Int kStrikeHeaderSize = 26;
constexpr Int kFamilyHeaderSize = 52;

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
    rowBytes = (w + 7) >> 3;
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
