/*
 * Checks the text and number helpers: conversion between UTF-8 and Mac Roman, length-prefixed
 * strings, ParamText substitution, number conversion and string comparison. Most tests run a table
 * of inputs through one call and name the row with SCOPED_TRACE. A recurring rule is that a length
 * byte may promise more than the array holds, and the helpers then work with the bytes that exist.
 * ParamText is the one call here that leaves state behind, in paramStrings.
 */
#include "Misc.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Every byte must survive both routes, through UTF-8 strings and through single scalar values, so
// no two bytes may share a character.
TEST(Misc, MacRomanRoundTripsEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        Bytes one{static_cast<std::uint8_t>(b)};
        EXPECT_EQ(macRoman(fromMacRoman(one)), one);
        EXPECT_EQ(macRomanByte(macRomanScalar(static_cast<std::uint8_t>(b))), static_cast<std::uint8_t>(b));
    }
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    // Pins bytes where tables easily differ: 0xDB is the euro sign, 0xF0 maps to the private-use
    // character U+F8FF, and 0xCA is the no-break space.
    for (const Case c : {Case{0x8E, "\xC3\xA9"}, {0xA5, "\xE2\x80\xA2"}, {0xDB, "\xE2\x82\xAC"}, {0xF0, "\xEF\xA3\xBF"},
                         {0xCA, "\xC2\xA0"}, {0xFF, "\xCB\x87"}}) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(fromMacRoman(Bytes{c.byte}), c.utf8);
    }
}

TEST(Misc, HostTextToLengthPrefixedStrings)
{
    struct Case {
        const char* what;
        std::string text;
        Bytes want;
    };
    // One character with no Mac Roman byte makes the whole conversion fall back to ASCII, so the
    // accent, which would be 8E alone, also turns into 3F. There is one '?' per character, not per
    // UTF-8 byte.
    const Case cases[] = {
        {"ascii", "Hi", hex("02 4869")},
        {"accent", "\xC3\xA9", hex("01 8E")},
        {"one missing character turns every accent into ?", "\xC3\xA9\xE4\xB8\x80", hex("02 3F 3F")},
        {"malformed UTF-8", "a\xFF", hex("02 61 3F")},
        {"cut sequence", "a\xC3", hex("02 61 3F")},
        {"empty", "", hex("00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pstr(c.text), c.want);
        EXPECT_EQ(macRoman(c.text), pstrChars(c.want));
    }
    // A length byte holds at most 255, so pstr cuts the text and returns 1 + 255 bytes. macRoman
    // has no length byte and keeps all 300.
    Bytes longest = pstr(std::string(300, 'x'));
    ASSERT_EQ(longest.size(), 256u);
    EXPECT_EQ(longest[0], 255);
    EXPECT_EQ(macRoman(std::string(300, 'x')).size(), 300u);
}

TEST(Misc, StringReadsTheCharactersCutAtTheEnd)
{
    // The length says 5 but two characters follow, so those two are returned. In the third case
    // the length 2 wins over the extra byte.
    EXPECT_EQ(string(hex("05 41 42")), "AB");
    EXPECT_EQ(string(Bytes{}), "");
    EXPECT_EQ(string(hex("02 41 42 43")), "AB");
    EXPECT_EQ(string(hex("01 8E")), "\xC3\xA9");
    EXPECT_EQ(pstrChars(hex("00")), Bytes{});
}

TEST(Misc, ParamTextReplacesOnlyTheStringsGiven)
{
    ParamText(pstr("AB"), pstr("cd"), pstr(""), pstr("^0"));
    // std::nullopt and omitted arguments keep the earlier string, while the empty string given
    // above does replace. After this call the four hold "AB", "Z", "" and "^0".
    ParamText(std::nullopt, pstr("Z"));
    EXPECT_EQ(paramStrings[0], pstr("AB"));
    EXPECT_EQ(paramStrings[1], pstr("Z"));
    struct Case {
        const char* text;
        const char* want;
    };
    // Inserted text is not expanded again: "^1^2^3" gives "Z", nothing and a literal "^0". A '^'
    // without a digit from 0 to 3 after it stays, so in "^^0" only the second one starts a
    // parameter.
    const Case cases[] = {
        {"X^0Y", "XABY"}, {"^1^2^3", "Z^0"}, {"^4^a", "^4^a"}, {"end^", "end^"}, {"^^0", "^AB"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expandParams(macRoman(c.text)), macRoman(c.want));
    }
    // A parameter whose length byte promises more than it holds inserts what it has.
    ParamText(hex("05 41"));
    EXPECT_EQ(expandParams(macRoman("^0")), macRoman("A"));
}

TEST(Misc, NumToStringUsesTheLow32BitsSigned)
{
    struct Case {
        Int n;
        const char* want;
    };
    // 4294967301 is 2^32 + 5 and leaves 5. INT64_MIN has only its top bit set, so its low 32 bits
    // are 0.
    for (const Case c : {Case{0, "0"}, {-5, "-5"}, {2147483647, "2147483647"}, {2147483648LL, "-2147483648"},
                         {4294967301LL, "5"}, {INT64_MIN, "0"}}) {
        SCOPED_TRACE(c.n);
        Bytes s;
        NumToString(c.n, s);
        EXPECT_EQ(s, pstr(c.want));
    }
}

TEST(Misc, StringToNumTakesEveryByteAsADigitAndWraps)
{
    struct Case {
        Bytes text;
        Int want;
    };
    // Each byte adds its code minus 48 without a digit check: "1A" is 1 * 10 + (65 - 48) = 27, and
    // a space is 32 - 48 = -16. The result wraps to signed 32 bits, so 2^32 + 1 comes out as 1.
    const Case cases[] = {
        {pstr("-12"), -12},
        {pstr("+7"), 7},
        {pstr("-"), 0},
        {pstr(""), 0},
        {Bytes{}, 0},
        {pstr("1A"), 27},
        {pstr(" "), -16},
        {pstr("4294967297"), 1},
        {pstr("2147483648"), -2147483648LL},
        {pstr("99999999999999999999999999"), static_cast<std::int32_t>(0xE3FFFFFFu)},
        {hex("05 31 32"), 12},   // the length byte promises more than the array holds
        {hex("01 31 32"), 1},    // bytes past the length are ignored
        {hex("02 2d 2d"), 3},    // only the first sign counts: '-' (45) is a digit of value -3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(string(c.text));
        // Starts from a value no case expects, so a call that leaves n untouched fails, also where
        // the answer is 0.
        Int n = 99;
        StringToNum(c.text, n);
        EXPECT_EQ(n, c.want);
    }
}

TEST(Misc, EqualStringFoldsCaseThenDiacritics)
{
    struct Case {
        Bytes a, b;
        bool caseSens, diacSens, equal;
    };
    // Bytes 8E and 83 are the small and capital e with acute accent. They match with case ignored,
    // and 83 matches a plain E only once diacritics are ignored too. A string whose length
    // promises missing characters is not even equal to itself, while bytes past the length play no
    // part.
    const Case cases[] = {
        {pstr("abc"), pstr("ABC"), false, true, true},
        {pstr("abc"), pstr("ABC"), true, true, false},
        {pstr("abc"), pstr("ABD"), false, false, false},
        {hex("01 8E"), hex("01 83"), false, true, true},
        {hex("01 83"), pstr("E"), false, true, false},
        {hex("01 83"), pstr("E"), false, false, true},
        {hex("01 8A"), pstr("a"), false, false, true},
        {hex("01 87"), pstr("a"), false, false, false},  // not in the case table: only itself
        {hex("01 CF"), hex("01 CE"), false, true, true},
        {hex("01 83"), pstr("e"), true, false, true},    // this combination folds case too
        {pstr(""), Bytes{}, true, true, true},
        {pstr("ab"), pstr("abc"), false, true, false},
        {hex("03 41"), hex("03 41"), true, true, false},  // characters missing from both arrays
        {hex("03 414243 99"), hex("03 414243 00"), true, true, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(EqualString(c.a, c.b, c.caseSens, c.diacSens), c.equal);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(EqualString(c.b, c.a, c.caseSens, c.diacSens), c.equal);
    }
}
