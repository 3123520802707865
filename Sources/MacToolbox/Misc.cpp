/*
 * Converts text between UTF-8, Mac Roman bytes and Pascal strings, whose first byte is their
 * length, and builds number conversion, comparison and placeholder expansion on those forms. One
 * table serves both directions: indexed by byte when decoding, searched by scalar when encoding.
 * Functions that read Pascal strings check the length byte against the bytes really present. The
 * only shared state is paramStrings, which ParamText fills and expandParams reads.
 */
#include "Misc.h"

#include <algorithm>

namespace {

// Mac OS Roman bytes 0x80 to 0xFF as Unicode scalars; the lower half is ASCII.
constexpr char32_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Lies above anything a four-byte sequence can decode to, so it cannot be mistaken for a
// character.
constexpr char32_t kInvalidScalar = 0xFFFFFFFF;

// Decodes UTF-8 one scalar at a time; a malformed sequence yields kInvalidScalar for its first byte.
template <typename Fn>
void forEachScalar(std::string_view text, Fn&& fn)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length. A stray continuation byte gets 0 and so stays
        // invalid.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t scalar = kInvalidScalar;
        if (len == 1) {
            scalar = c;
        } else if (len > 1 && i + len <= text.size()) {
            // The shift leaves just the payload bits of the first byte. For C3 A9 the mask is 1F,
            // giving 3, and the next byte makes it (3 << 6) | 29 = E9, in hexadecimal.
            scalar = c & (0x7Fu >> len);
            for (std::size_t k = 1; k < len; ++k) {
                auto cc = static_cast<unsigned char>(text[i + k]);
                if ((cc & 0xC0) != 0x80) { scalar = kInvalidScalar; break; }
                scalar = (scalar << 6) | (cc & 0x3Fu);
            }
        }
        // Advancing one byte lets decoding pick up again at the next valid character.
        if (scalar == kInvalidScalar) len = 1;
        fn(scalar);
        i += len;
    }
}

// Picks the shortest form for the scalar: U+2022 falls in the three-byte range and becomes E2 80
// A2.
void appendUtf8(std::string& out, char32_t s)
{
    if (s < 0x80) {
        out.push_back(static_cast<char>(s));
    } else if (s < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (s >> 6)));
        out.push_back(static_cast<char>(0x80 | (s & 0x3F)));
    } else if (s < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (s >> 12)));
        out.push_back(static_cast<char>(0x80 | ((s >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (s & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (s >> 18)));
        out.push_back(static_cast<char>(0x80 | ((s >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((s >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (s & 0x3F)));
    }
}

// Only the listed pairs fold, so 0x8A becomes 0x80 while an unlisted byte comes back unchanged.
std::uint8_t foldCase(std::uint8_t b)
{
    if (b >= 'a' && b <= 'z') return static_cast<std::uint8_t>(b - 32);
    switch (b) {
    case 0x8A: return 0x80;
    case 0x8C: return 0x81;
    case 0x8D: return 0x82;
    case 0x8E: return 0x83;
    case 0x96: return 0x84;
    case 0x9A: return 0x85;
    case 0x9F: return 0x86;
    case 0x88: return 0xCB;
    case 0x8B: return 0xCC;
    case 0x9B: return 0xCD;
    case 0xBE: return 0xAE;
    case 0xBF: return 0xAF;
    case 0xCF: return 0xCE;
    default: return b;
    }
}

// Lists capital letters only, so foldCase has to run first: 0x8A reaches 'A' by way of 0x80.
std::uint8_t stripDiacritic(std::uint8_t b)
{
    switch (b) {
    case 0x80: case 0x81: case 0xCB: case 0xCC: return 'A';
    case 0x82: return 'C';
    case 0x83: return 'E';
    case 0x84: return 'N';
    case 0x85: case 0xCD: return 'O';
    case 0x86: return 'U';
    default: return b;
    }
}

} // namespace

std::array<Bytes, 4> paramStrings = {Bytes{0}, Bytes{0}, Bytes{0}, Bytes{0}};

char32_t macRomanScalar(std::uint8_t byte) { return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80]; }

// Searches the upper half in order; no value means that Mac Roman has no byte for the scalar.
std::optional<std::uint8_t> macRomanByte(char32_t scalar)
{
    if (scalar < 0x80) return static_cast<std::uint8_t>(scalar);
    for (int i = 0; i < 128; ++i)
        if (kMacRomanHigh[i] == scalar) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

Bytes pstrChars(const Bytes& pascal)
{
    if (pascal.empty()) return {};
    // A length byte larger than the data is cut to what is there: {5, 'a', 'b'} yields "ab".
    std::size_t end = std::min(pascal.size(), std::size_t{1} + pascal[0]);
    return Bytes(pascal.begin() + 1, pascal.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string fromMacRoman(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) appendUtf8(out, macRomanScalar(bytes[i]));
    return out;
}

std::string fromMacRoman(const Bytes& bytes) { return fromMacRoman(bytes.data(), bytes.size()); }

std::string string(const Bytes& pascal)
{
    Bytes chars = pstrChars(pascal);
    return fromMacRoman(chars);
}

// Tries the exact conversion first and tracks whether every character had a byte. An "é" alone
// becomes 0x8E, but next to a character without a Mac Roman form both become '?'.
Bytes macRoman(std::string_view text)
{
    Bytes out;
    bool lossless = true;
    forEachScalar(text, [&](char32_t s) {
        auto b = s == kInvalidScalar ? std::nullopt : macRomanByte(s);
        if (!b) lossless = false;
        out.push_back(b.value_or('?'));
    });
    if (lossless) return out;
    // Once one character lacks a form, the whole text falls back to ASCII, accented letters included.
    out.clear();
    forEachScalar(text, [&](char32_t s) { out.push_back(s < 0x80 ? static_cast<std::uint8_t>(s) : '?'); });
    return out;
}

Bytes pstr(std::string_view text)
{
    Bytes chars = macRoman(text);
    // The length must fit one byte. Cutting after conversion counts Mac Roman characters, so no
    // UTF-8 sequence is split.
    if (chars.size() > 255) chars.resize(255);
    Bytes out;
    out.reserve(chars.size() + 1);
    out.push_back(static_cast<std::uint8_t>(chars.size()));
    out.insert(out.end(), chars.begin(), chars.end());
    return out;
}

void ParamText(const std::optional<Bytes>& p0, const std::optional<Bytes>& p1, const std::optional<Bytes>& p2,
               const std::optional<Bytes>& p3)
{
    const std::optional<Bytes>* given[4] = {&p0, &p1, &p2, &p3};
    for (std::size_t i = 0; i < 4; ++i)
        if (*given[i]) paramStrings[i] = **given[i];
}

// Replaces ^0 to ^3 with the stored strings; with "Bob" in slot 0, "Hi ^0" becomes "Hi Bob". Any
// other caret is copied as it stands, and inserted text is not scanned again, so a caret inside it
// cannot expand further.
Bytes expandParams(const Bytes& text)
{
    Bytes out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            Bytes chars = pstrChars(paramStrings[text[i + 1] - '0']);
            out.insert(out.end(), chars.begin(), chars.end());
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void NumToString(Int number, Bytes& out)
{
    // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF prints as -1.
    auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(number)));
    out = pstr(std::to_string(value));
}

void StringToNum(const Bytes& text, Int& number)
{
    std::size_t length = text.empty() ? 0 : text[0];
    std::size_t end = std::min(text.size(), length + 1);
    std::size_t i = 1;
    bool negative = false;
    // The sign is taken only from the first character; empty text or a lone sign gives 0.
    if (length >= 1 && end > 1 && (text[1] == '-' || text[1] == '+')) {
        negative = text[1] == '-';
        i = 2;
    }
    // Every byte counts as a digit of value (code - 48), and the sum wraps: compute it unsigned.
    std::uint64_t value = 0;
    // "12" gives 1 * 10 + 2 = 12, and "1A" gives 1 * 10 + 17 = 27, because letters are not
    // rejected.
    for (; i < end; ++i) value = value * 10u + (static_cast<std::uint64_t>(text[i]) - 48u);
    if (negative) value = 0u - value;
    number = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

Boolean EqualString(const Bytes& a, const Bytes& b, Boolean caseSens, Boolean diacSens)
{
    std::size_t la = a.empty() ? 0 : a[0];
    std::size_t lb = b.empty() ? 0 : b[0];
    if (la != lb) return false;
    // A length byte that promises more characters than either array holds never matches.
    if (a.size() < la + 1 || b.size() < lb + 1) return la == 0;
    // Bytes are compared as they are only when both flags are set. Ignoring diacritics alone
    // therefore ignores case too, since stripDiacritic needs folded letters.
    bool fold = !(caseSens && diacSens);
    for (std::size_t i = 1; i <= la; ++i) {
        std::uint8_t x = a[i], y = b[i];
        if (fold) {
            x = foldCase(x);
            y = foldCase(y);
            if (!diacSens) { x = stripDiacritic(x); y = stripDiacritic(y); }
        }
        if (x != y) return false;
    }
    return true;
}
