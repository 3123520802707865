// Length-prefixed Mac Roman strings, their host-text conversions, ParamText and the classic string calls.
#pragma once

#include "MacTypes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Host text is UTF-8 throughout.
std::string string(const Bytes& pascal);
Bytes pstr(std::string_view text);
Bytes macRoman(std::string_view text);
std::string fromMacRoman(const Bytes& bytes);
std::string fromMacRoman(const std::uint8_t* bytes, std::size_t count);
// The Unicode scalar of one Mac Roman byte.
char32_t macRomanScalar(std::uint8_t byte);
// The Mac Roman byte of a scalar, or nothing when the character set lacks it.
std::optional<std::uint8_t> macRomanByte(char32_t scalar);

// The bytes of a length-prefixed string after its length byte, cut at the end of the array.
Bytes pstrChars(const Bytes& pascal);

// The parameters of the placeholders ^0 to ^3; process-wide, read and written on the game thread.
extern std::array<Bytes, 4> paramStrings;
void ParamText(const std::optional<Bytes>& p0 = std::nullopt, const std::optional<Bytes>& p1 = std::nullopt,
               const std::optional<Bytes>& p2 = std::nullopt, const std::optional<Bytes>& p3 = std::nullopt);
Bytes expandParams(const Bytes& text);

void NumToString(Int number, Bytes& out);
void StringToNum(const Bytes& text, Int& number);
Boolean EqualString(const Bytes& a, const Bytes& b, Boolean caseSens, Boolean diacSens);
