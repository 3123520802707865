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

// Result codes shared by several managers (the File and Resource Managers both answer fnfErr).
constexpr OSErr noErr = 0;
constexpr OSErr dskFulErr = -34;
constexpr OSErr nsvErr = -35;
constexpr OSErr ioErr = -36;
constexpr OSErr bdNamErr = -37;
constexpr OSErr eofErr = -39;
constexpr OSErr tmfoErr = -42;
constexpr OSErr fnfErr = -43;
constexpr OSErr wPrErr = -44;
constexpr OSErr fLckdErr = -45;
constexpr OSErr dupFNErr = -48;
constexpr OSErr opWrErr = -49;
constexpr OSErr paramErr = -50;
constexpr OSErr rfNumErr = -51;
constexpr OSErr permErr = -54;
constexpr OSErr dirNFErr = -120;
