// The toolbox's basic types, shared by every manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Classic calls take integer arguments of any width; they all arrive as this one signed 64-bit type
// and are cut to a field's width only when stored into a byte image.
using Int = std::int64_t;

using OSErr = Int;
using OSType = std::uint32_t;
using ResType = OSType;
using Boolean = bool;
using Bytes = std::vector<std::uint8_t>;

// A length-prefixed Mac Roman string: the length byte first, then at most 255 characters.
using Str255 = Bytes;

constexpr OSErr noErr = 0;
