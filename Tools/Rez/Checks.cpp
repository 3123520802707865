// What each reader would silently refuse or misread, checked on every resource the compiler writes:
// template output and raw hex alike.
#include "Compiler.h"
#include "Fonts.h"
#include "Memory.h"

namespace rez {

namespace {

// Bounds-checked, big-endian reads at a byte offset. A read that doesn't fit gives -1 and never
// touches memory outside the data. The view only refers to the bytes, so they must outlive it.
struct View {
    const Bytes& b;
    Int size() const { return static_cast<Int>(b.size()); }
    Int u8(Int o) const { return o >= 0 && o < size() ? b[static_cast<std::size_t>(o)] : -1; }
    Int u16(Int o) const { return o >= 0 && o + 2 <= size() ? (Int{b[static_cast<std::size_t>(o)]} << 8) | b[static_cast<std::size_t>(o + 1)] : -1; }
    // The -1 of a failed read passes through unchanged, but a stored 0xFFFF also gives -1, so here
    // the two look alike.
    Int s16(Int o) const { Int v = u16(o); return v >= 0x8000 ? v - 0x10000 : v; }
    Int s32(Int o) const
    {
        if (o < 0 || o + 4 > size()) return -1;
        // Collected unsigned so that shifting into the top bit is well defined; the cast at the
        // end restores the sign.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | b[static_cast<std::size_t>(o + i)];
        return static_cast<std::int32_t>(v);
    }
};

std::string needs(Int bytes, Int have, const char* what)
{
    return std::string(what) + " needs at least " + std::to_string(bytes) + " bytes, has " + std::to_string(have);
}

// A length-prefixed string at o must fit: its length byte and its characters.
std::string stringAt(View v, Int o, const char* what)
{
    // An empty result means the string fits. A length byte of 5 at offset 0 needs 0 + 1 + 5 = 6
    // bytes in all.
    if (v.u8(o) < 0) return std::string(what) + ": no length byte";
    if (o + 1 + v.u8(o) > v.size()) return std::string(what) + ": its length byte " + std::to_string(v.u8(o)) + " runs past the end";
    return {};
}

// Walks as many strings as the count promises and then demands that the walk ends exactly at the
// end of the data.
std::string checkStrList(View v)
{
    if (v.size() < 2) return needs(2, v.size(), "a string list");
    Int count = v.s16(0), o = 2;
    if (count < 0) return "negative string count";
    for (Int i = 0; i < count; ++i) {
        auto p = stringAt(v, o, "a string");
        if (!p.empty()) return "string " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + p;
        o += 1 + v.u8(o);
    }
    // With a count of 2 over three one-character strings, the walk stops 2 bytes short and is
    // reported.
    if (o != v.size()) return "the count " + std::to_string(count) + " leaves " + std::to_string(v.size() - o) + " bytes unread";
    return {};
}

std::string checkLongStrList(View v)
{
    if (v.size() < 2) return needs(2, v.size(), "a long string list");
    Int count = v.s16(0), o = 2;
    for (Int i = 0; i < count; ++i) {
        Int len = v.s16(o);
        // A length word that doesn't fit reads as -1, so this test catches it too.
        if (len < 0 || o + 2 + len > v.size()) return "text " + std::to_string(i + 1) + " runs past the end";
        o += 2 + len;
        // Each text starts at an even offset: 3 characters at offset 2 end at 2 + 2 + 3 = 7, so
        // the next length is at 8.
        if (o % 2) ++o;
    }
    // Not an equality test: when the last text has an odd length and no padding byte follows, o
    // ends one past the size, and that is accepted.
    if (o < v.size()) return "the count " + std::to_string(count) + " leaves bytes unread";
    return {};
}

// Both readers of item lists stop quietly at an item that does not fit; the game reads the count unsigned.
std::string checkItemList(View v)
{
    if (v.size() < 2) return needs(2, v.size(), "an item list");
    // The stored word is one less than the number of items, so 0 means one item and -1 an empty
    // list.
    Int count = v.s16(0) + 1, o = 2;
    for (Int i = 0; i < count; ++i) {
        // An item's fixed part is 14 bytes, with the kind at offset 12 and the length of its data
        // at 13.
        if (o + 14 > v.size()) return "the count says " + std::to_string(count) + " items, but only " + std::to_string(i) + " are there";
        Int len = v.u8(o + 13);
        // The top bit is the disabled flag and not part of the kind: 132 and 4 are both kind 4.
        Int kind = v.u8(o + 12) & 127;
        if (o + 14 + len > v.size()) return "item " + std::to_string(i + 1) + "'s data runs past the end";
        if (kind != 0 && !(kind >= 4 && kind <= 8) && kind != 16 && kind != 32 && kind != 64)
            return "item " + std::to_string(i + 1) + " has kind " + std::to_string(kind) + ", which the game does not load";
        // Item data is padded to an even length. As with long string lists, the test after the
        // loop lets the last padding byte be absent.
        o += 14 + len + (len % 2);
    }
    if (o < v.size()) return "the count says " + std::to_string(count) + " items, but more data follows";
    return {};
}

std::string checkMenu(View v)
{
    // The title starts at 14, after the id (2 bytes), eight unused bytes and the flags (4), so 15
    // bytes is the least that holds its length byte.
    if (v.size() < 15) return needs(15, v.size(), "a menu");
    auto p = stringAt(v, 14, "the title");
    if (!p.empty()) return p;
    Int o = 15 + v.u8(14);
    // A zero length byte closes the list, but reaching the end of the data without one is accepted
    // too. Each item is its text followed by four more bytes.
    while (o < v.size() && v.u8(o) != 0) {
        if (o + 1 + v.u8(o) + 4 > v.size()) return "an item runs past the end";
        o += 1 + v.u8(o) + 4;
    }
    return {};
}

// The walk of the sampled-sound reader, so that a sound the player would refuse is caught here.
std::string checkSound(View v)
{
    if (v.size() < 10) return needs(10, v.size(), "a sound");
    Int p = 4;
    // In format 1 a list of 6-byte entries stands before the command count: one entry puts the
    // count at 4 + 6 = 10. Otherwise the count is at 4.
    if (v.u16(0) == 1) {
        Int m = v.s16(2);
        if (m < 0) return "negative synthesizer count";
        p = 4 + 6 * m;
    }
    Int count = v.s16(p);
    // Also catches a count that lies outside the data, since that reads as -1.
    if (count < 1) return "no sound commands";
    for (Int i = 0; i < count; ++i) {
        Int at = p + 2 + 8 * i;
        if (v.u16(at) < 0 || v.s32(at + 4) == -1) return "a sound command runs past the end";
        // Clearing the lowest bit lets 0x8050 and 0x8051 both match; other commands are skipped.
        if ((v.u16(at) & ~Int{1}) != 0x8050) continue;
        Int h = v.s32(at + 4);
        // The header takes 22 bytes with the samples right behind it. Once this test has passed,
        // the reads at h + 4 and h + 20 are within the data, so a negative sample count is really
        // a stored one.
        if (h < 0 || h + 22 > v.size()) return "the sound header lies past the end";
        if (v.u8(h + 20) != 0) return "the sound header is not a standard one (encoding byte not 0)";
        if (v.s32(h + 4) < 0) return "negative sample count";
        if (h + 22 + v.s32(h + 4) > v.size()) return "the samples run past the end";
        // The first matching command decides; later ones are not looked at.
        return {};
    }
    return "no sound command with a data offset";
}

std::string checkHVof(View v)
{
    if (v.size() % 2) return "an odd size: a move is two bytes";
    return {};
}

} // namespace

// Returns the first problem found, or an empty string when the data passes. A type not named here
// passes unchecked. The minimum sizes reach one byte past the start of a title, so its length byte
// exists: a window's title is at 18, hence 19.
std::string checkData(ResType type, const Bytes& data)
{
    View v{data};
    if (type == os("STR ")) return stringAt(v, 0, "the string");
    if (type == os("STR#")) return checkStrList(v);
    if (type == os("WST#")) return checkLongStrList(v);
    if (type == os("WIND")) return v.size() < 19 ? needs(19, v.size(), "a window") : stringAt(v, 18, "the title");
    if (type == os("DLOG")) return v.size() < 21 ? needs(21, v.size(), "a dialog") : stringAt(v, 20, "the title");
    if (type == os("ALRT")) return v.size() < 12 ? needs(12, v.size(), "an alert with its stages") : std::string{};
    // Exactly 22 bytes is a control without a title; anything longer must hold a complete one.
    if (type == os("CNTL")) return v.size() < 22 ? needs(22, v.size(), "a control") : v.size() == 22 ? std::string{} : stringAt(v, 22, "the title");
    if (type == os("DITL")) return checkItemList(v);
    if (type == os("MENU")) return checkMenu(v);
    if (type == os("MBAR")) {
        if (v.size() < 2 || v.s16(0) < 0) return "no menu count";
        // Two bytes of count and two for each id: four menus must give 10 bytes.
        return 2 + 2 * v.s16(0) != v.size() ? "the count does not match the menu ids" : std::string{};
    }
    if (type == os("CURS")) return v.size() < 68 ? needs(68, v.size(), "a cursor") : std::string{};
    if (type == os("ICON")) return v.size() < 128 ? needs(128, v.size(), "an icon") : std::string{};
    if (type == os("PICT")) return v.size() < 13 ? needs(13, v.size(), "a picture") : std::string{};
    if (type == os("snd ")) return checkSound(v);
    if (type == os("NFNT") || type == os("FONT")) return FontStrike::parse(data, 0) ? std::string{} : "not a strike the font reader accepts";
    if (type == os("FOND")) return v.size() <= 54 ? needs(55, v.size(), "a family record") : std::string{};
    if (type == os("Imag")) return checkImag(data);
    if (type == os("Scpt")) return checkScript(data);
    if (type == os("HVof")) return checkHVof(v);
    // Only a longer resource is refused; a shorter one passes.
    if (type == os("CONF")) return v.size() > 1108 ? "longer than the 1108-byte configuration; the rest would be cut" : std::string{};
    if (type == os("vers")) return v.size() < 7 ? needs(7, v.size(), "a version") : stringAt(v, 6, "the short version");
    return {};
}

} // namespace rez
