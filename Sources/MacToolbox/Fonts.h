// Bitmap fonts: 'FOND' family records, 'NFNT' and 'FONT' strikes, the strike and family writers used by the
// tests and the resource compiler, and (below) strike selection and styled text.
#pragma once

#include "MacTypes.h"
#include "Memory.h"

#include <memory>
#include <optional>
#include <string>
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

    bool bit(Int x, Int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return (bits[static_cast<std::size_t>(y * rowBytes + (x >> 3))] & (0x80 >> (x & 7))) != 0;
    }
    void set(Int x, Int y)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        bits[static_cast<std::size_t>(y * rowBytes + (x >> 3))] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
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

    // The strike of a resource's bytes with `face` as its own style, or nothing when the bytes are not a
    // usable strike (short, lastChar below firstChar, negative rowWords or height, an image longer than the
    // resource, or a location past the image's columns).
    static std::shared_ptr<FontStrike> parse(const Bytes& bytes, Int face);

    // The table index of character code c: its own entry, or the missing-character entry.
    Int glyphIndex(Int c) const;

    // Styled glyphs of this strike by face (underline excluded) and code, made on first use.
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

// The 'NFNT' bytes of a strike (valid as a 'FONT' too). Empty when the spec lies outside the format: no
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
