// Bitmap fonts: 'FOND' family records, 'NFNT' and 'FONT' strikes, the strike and family writers used by the
// tests and the resource compiler, and (below) strike selection and styled text.
#pragma once

#include "MacTypes.h"
#include "Memory.h"
#include "QuickDraw.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// Font family numbers.
constexpr Int systemFont = 0;
constexpr Int applFont = 1;
constexpr Int newYork = 2;
constexpr Int geneva = 3;
constexpr Int monaco = 4;
constexpr Int venice = 5;
constexpr Int london = 6;
constexpr Int athens = 7;
constexpr Int sanFran = 8;
constexpr Int toronto = 9;
constexpr Int cairo = 11;
constexpr Int losAngeles = 12;
constexpr Int times = 20;
constexpr Int helvetica = 21;
constexpr Int courier = 22;
constexpr Int symbol = 23;
constexpr Int mobile = 24;

// One character of a strike with its synthesized styles: the image packed MSB-first in rows of
// `rowBytes` bytes, placed `left` pixels right of the pen and `top` rows below the baseline.
struct StyledGlyph {
    Int left = 0;
    Int top = 0;
    Int width = 0;
    Int height = 0;
    Int rowBytes = 0;
    Bytes bits;
    Int advance = 0;
    // For glyphs up to kWordWidth wide: each row's bits in the top of one word, so drawing a row is one
    // shift and one masked write.
    std::vector<std::uint64_t> rowWords;
    static constexpr Int kWordWidth = 56;

    bool bit(Int x, Int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return (bits[static_cast<std::size_t>(y * rowBytes + (x >> 3))] & (0x80 >> (x & 7))) != 0;
    }
    // A blank image of the given size (nothing when either side is 0 or less).
    void resize(Int w, Int h);
    static StyledGlyph empty() { return StyledGlyph{}; }
};

// One strike: the glyph images of a family at one size and style, as parsed from an 'NFNT' or 'FONT'.
class FontStrike {
public:
    Int firstChar = 0;
    Int lastChar = 0;
    Int widMax = 0;
    Int kernMax = 0;
    Int fRectHeight = 0;
    Int ascent = 0;
    Int descent = 0;
    Int leading = 0;
    Int rowBytes = 0;
    Bytes image;
    std::vector<Int> loc; // lastChar - firstChar + 3 entries, 0 to 65535
    std::vector<Int> ow;  // same count; -1 = no glyph
    Int ownFace = 0;
    // The advance of each character code, its own glyph's or the missing glyph's; -1 where neither is there.
    std::array<std::int16_t, 256> advances{};

    // The strike of a resource's bytes with `face` as its own style, or nothing when the bytes are not a
    // usable strike (short, lastChar below firstChar, negative rowWords or height, an image longer than the
    // resource, or a location past the image's columns).
    static std::shared_ptr<FontStrike> parse(const Bytes& bytes, Int face);

    // The table index of character code c: its own entry, or the missing-character entry.
    Int glyphIndex(Int c) const;

    // Styled glyphs of this strike by face (underline excluded) and code (256: the missing glyph), made on
    // first use.
    std::vector<std::vector<std::unique_ptr<StyledGlyph>>> styledCache;
};

// ---- Writers

// One glyph to write: its image is `width` columns by the strike's ascent + descent rows, top row first.
struct StrikeGlyph {
    Int code = 0;        // 0 to 255
    Int advance = 0;     // 0 to 255
    Int left = 0;        // where the image starts relative to the pen; negative kerns left
    Int width = 0;       // columns of the image
    std::vector<bool> bits; // row-major, width per row, true = ink; missing bits are blank

    // A glyph from rows of text: '#' is ink, any other character blank; the width is the longest row.
    static StrikeGlyph fromRows(Int code, Int advance, Int left, const std::vector<std::string>& rows);
};

struct StrikeSpec {
    Int ascent = 0;
    Int descent = 0;
    Int leading = 0;
    std::vector<StrikeGlyph> glyphs;     // any order, one per code
    std::optional<StrikeGlyph> missing;  // the missing-character glyph (its code is not read)
};

// The 'NFNT' bytes of a strike (valid as a 'FONT' too). Empty when the glyphs lie outside the format: no
// glyphs, a code outside 0-255 or given twice, an advance outside 0-255, a negative ascent, descent or width,
// an offset from kernMax beyond 254, or more than 65535 image columns.
Bytes writeStrike(const StrikeSpec& spec);

// One association of a family record: the strike `resID` serves `size` points in `style` (0 plain, 1 bold).
struct FamilyEntry {
    Int size = 0;
    Int style = 0;
    Int resID = 0;
};

// The 'FOND' bytes of family `familyID` with these associations, in the order given (the usual order is by
// size, then style).
Bytes writeFamily(Int familyID, const std::vector<FamilyEntry>& entries);

// The associations of a 'FOND', or none when it is absent or short (54 bytes or fewer). Entries that do not
// lie wholly inside the record are left out.
std::vector<FamilyEntry> parseFamily(const Bytes& bytes);

// ---- Strike selection and styled text

struct FontInfo {
    Int ascent = 0;
    Int descent = 0;
    Int widMax = 0;
    Int leading = 0;

    friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

// The strike serving a request and the style bits of the request that it does not carry itself.
struct StrikeChoice {
    std::shared_ptr<FontStrike> strike; // absent when no font at all serves the request
    Int face = 0;
};

// The one font service: resolves a port's text settings to a strike, measures, draws and reports metrics.
// Game thread only.
class FontManager {
public:
    static FontManager& shared();

    // The strike for a family, size (points, 0 = 12) and face; family 1 means 3. Resolved once per family,
    // size and bold bit, and then served from the cache even when resource files change.
    StrikeChoice strike(Int family, Int size, Int face);

    FontInfo info(const GrafPort& port);
    Int width(const GrafPort& port, const std::uint8_t* text, std::size_t count);
    Int width(const GrafPort& port, const Bytes& text) { return width(port, text.data(), text.size()); }
    // The pen's offset after each of count characters of text from index first, from 0 before the first;
    // a character past the text's end adds nothing.
    void measure(const GrafPort& port, const Bytes& text, Int first, Int count, std::vector<Int>& offsets);
    // Draws at the port's pen in txMode under the port's clipping and moves the pen; while a region is
    // being recorded the pen only moves.
    void draw(GrafPort& port, const std::uint8_t* text, std::size_t count);
    void draw(GrafPort& port, const Bytes& text) { draw(port, text.data(), text.size()); }

    // The glyph of code c with the synthesized face (the underline bit is not part of a glyph), made once.
    const StyledGlyph& styled(FontStrike& strike, Int c, Int face);
    // The advance that synthesized styles add to every glyph.
    static Int extraWidth(Int face);

    // Whether a request has been resolved under this key (family and size after 1 -> 3 and 0 -> 12),
    // and to which strike (nullptr for a remembered miss).
    std::optional<std::shared_ptr<FontStrike>> cached(Int family, Int size, Int bold) const;
    // Forgets every resolved strike, as at start.
    void resetForTesting();

    // Styled glyphs above this many pixels keep their advance but draw nothing: a strike's header can
    // ask for glyphs far larger than any screen.
    static constexpr Int kMaxGlyphPixels = Int{1} << 16;

private:
    FontManager() = default;
    std::shared_ptr<FontStrike> resolve(Int family, Int size, Int bold);

    std::map<std::tuple<Int, Int, Int>, std::shared_ptr<FontStrike>> strikes_;
    // The last request, so a run of calls with one port's settings skips the map.
    struct Memo {
        bool valid = false;
        Int family = 0, size = 0, bold = 0;
        std::shared_ptr<FontStrike> strike;
    } memo_;
};

void InitFonts();
// The id of the last 'FOND' in opening order whose name equals `name` (its characters, no length byte);
// 0 when none does.
void GetFNum(const Bytes& name, Int& familyID);

// Text calls on thePort.
void TextFont(Int family);
void TextFace(Int face);
void TextMode(Int mode);
void TextSize(Int size);
void SpaceExtra(Int extra);
void GetFontInfo(FontInfo& info);
void DrawChar(Int c);
void DrawString(const Bytes& s);
void DrawText(const Bytes& text, Int first, Int count);
Int CharWidth(Int c);
Int StringWidth(const Bytes& s);
Int TextWidth(const Bytes& text, Int first, Int count);
void MeasureText(Int count, const Bytes& text, Int first, std::vector<Int>& offsets);
