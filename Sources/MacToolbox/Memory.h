// Memory blocks, positions in them, four-character codes, byte images and the Memory Manager calls.
//
// A Handle is a shared, growable byte array. Every typed access is big-endian and bounds-checked:
// a read outside the block answers 0 and a write outside it is dropped, so no reader of file data
// can ever reach outside a block.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class HandleRec {
public:
    Bytes bytes;
    std::uint32_t resType = 0;
    Int resID = 0;

    HandleRec() = default;
    explicit HandleRec(Bytes b) : bytes(std::move(b)) {}

    Int count() const { return static_cast<Int>(bytes.size()); }
    bool isResource() const { return resType != 0; }
    std::string description() const { return "Handle(" + std::to_string(bytes.size()) + " bytes)"; }

    // True when the n bytes from offset all lie inside the block.
    bool has(Int offset, Int n) const
    {
        return offset >= 0 && n >= 0 && static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(n) <= bytes.size();
    }
    const std::uint8_t* data() const { return bytes.data(); }
    std::uint8_t* data() { return bytes.data(); }

    Int u8(Int o) const { return has(o, 1) ? bytes[static_cast<std::size_t>(o)] : 0; }
    Int s8(Int o) const { return static_cast<std::int8_t>(static_cast<std::uint8_t>(u8(o))); }
    Int u16(Int o) const
    {
        if (!has(o, 2)) return 0;
        const std::uint8_t* p = bytes.data() + o;
        return (Int{p[0]} << 8) | p[1];
    }
    Int s16(Int o) const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(o))); }
    Int u32(Int o) const
    {
        if (!has(o, 4)) return 0;
        const std::uint8_t* p = bytes.data() + o;
        return (Int{p[0]} << 24) | (Int{p[1]} << 16) | (Int{p[2]} << 8) | p[3];
    }
    Int s32(Int o) const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(u32(o))); }
    Rect rect(Int o) const { return Rect{s16(o), s16(o + 2), s16(o + 4), s16(o + 6)}; }
    // The length byte and the characters after it, cut at the end of the block (the length byte is kept
    // as it is). Empty when the length byte itself is outside.
    Bytes pstr(Int o) const;

    void set8(Int o, Int value)
    {
        if (has(o, 1)) bytes[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(value);
    }
    void set16(Int o, Int value)
    {
        if (!has(o, 2)) return;
        std::uint8_t* p = bytes.data() + o;
        p[0] = static_cast<std::uint8_t>(value >> 8);
        p[1] = static_cast<std::uint8_t>(value);
    }
    void set32(Int o, Int value)
    {
        if (!has(o, 4)) return;
        std::uint8_t* p = bytes.data() + o;
        p[0] = static_cast<std::uint8_t>(value >> 24);
        p[1] = static_cast<std::uint8_t>(value >> 16);
        p[2] = static_cast<std::uint8_t>(value >> 8);
        p[3] = static_cast<std::uint8_t>(value);
    }
};

// Holders share one block: a change through one is seen by all. Compared by identity.
using Handle = std::shared_ptr<HandleRec>;

// Handle(count:) and Handle(_:): a block of count zero bytes (empty for 0 or less), or a copy of bytes.
Handle makeHandle(Int count);
Handle makeHandle(Bytes bytes);

// A position inside a block. It keeps its block alive; its offset may lie anywhere, only the
// accesses check it.
struct Ptr {
    Handle block;
    Int offset = 0;

    Ptr() = default;
    Ptr(Handle b, Int o) : block(std::move(b)), offset(o) {}

    Ptr operator+(Int n) const { return Ptr(block, offset + n); }
    Ptr operator-(Int n) const { return Ptr(block, offset - n); }
    Ptr& operator+=(Int n) { offset += n; return *this; }
    Ptr& operator-=(Int n) { offset -= n; return *this; }
    Int operator-(const Ptr& o) const { return offset - o.offset; }

    // Equality needs the same block object; ordering looks at offsets only, whatever the blocks.
    friend bool operator==(const Ptr& a, const Ptr& b) { return a.block == b.block && a.offset == b.offset; }
    friend bool operator<(const Ptr& a, const Ptr& b) { return a.offset < b.offset; }
    friend bool operator<=(const Ptr& a, const Ptr& b) { return a.offset <= b.offset; }
    friend bool operator>(const Ptr& a, const Ptr& b) { return a.offset > b.offset; }
    friend bool operator>=(const Ptr& a, const Ptr& b) { return a.offset >= b.offset; }

    std::uint8_t operator[](Int i) const { return static_cast<std::uint8_t>(u8(i)); }
    Int u8(Int i) const { return block ? block->u8(offset + i) : 0; }
    Int s8(Int i) const { return block ? block->s8(offset + i) : 0; }
    Int u16(Int i) const { return block ? block->u16(offset + i) : 0; }
    Int s16(Int i) const { return block ? block->s16(offset + i) : 0; }
    Int s32(Int i) const { return block ? block->s32(offset + i) : 0; }
    void set8(Int i, Int value) const { if (block) block->set8(offset + i, value); }
    void set16(Int i, Int value) const { if (block) block->set16(offset + i, value); }
    void set32(Int i, Int value) const { if (block) block->set32(offset + i, value); }
};

// Four-character codes: the first character in the highest byte used; a shorter text is not padded.
std::uint32_t os(std::string_view text);
std::string osString(std::uint32_t code);

// The big-endian appending serializer of every stored and transmitted record.
struct ByteWriter {
    Bytes bytes;

    void u8(Int value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    void u16(Int value)
    {
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    void u32(Int value) { u16(value >> 16); u16(value); }
    void raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void raw(const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
    void zeros(Int n) { if (n > 0) bytes.insert(bytes.end(), static_cast<std::size_t>(n), 0); }
    void pad(Int to) { zeros(to - static_cast<Int>(bytes.size())); }
};

// The big-endian reader: every byte past the end (or before the start) reads 0, and pos advances anyway,
// so a short image loads with zeros in its missing fields.
struct ByteReader {
    Bytes bytes;
    Int pos = 0;

    ByteReader() = default;
    explicit ByteReader(Bytes b, Int at = 0) : bytes(std::move(b)), pos(at) {}

    Int byteAt(Int i) const
    {
        return (i >= 0 && static_cast<std::uint64_t>(i) < bytes.size()) ? bytes[static_cast<std::size_t>(i)] : 0;
    }
    Int u8() { return byteAt(pos++); }
    Int s8() { return static_cast<std::int8_t>(static_cast<std::uint8_t>(u8())); }
    Int u16() { Int hi = byteAt(pos), lo = byteAt(pos + 1); pos += 2; return (hi << 8) | lo; }
    Int s16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16())); }
    Int s32()
    {
        Int hi = u16(), lo = u16();
        return static_cast<std::int32_t>(static_cast<std::uint32_t>((hi << 16) | lo));
    }
    Bytes raw(Int n);
    void skip(Int n) { pos += n; }
};

// Memory Manager calls. Moving, locking and purging mean nothing here and do nothing.
constexpr OSErr memFullErr = -108;
extern OSErr MemErr;

Handle NewHandle(Int size);
Handle NewHandleClear(Int size);
inline void DisposHandle(const Handle&) {}
inline void DisposeHandle(const Handle&) {}
Int GetHandleSize(const Handle& h);
void SetHandleSize(const Handle& h, Int size);
void EmptyHandle(const Handle& h);
void ReallocHandle(const Handle& h, Int size);
OSErr HandToHand(Handle& h);
Handle PtrToHand(const Bytes& bytes);
inline void HLock(const Handle&) {}
inline void HUnlock(const Handle&) {}
inline void HPurge(const Handle&) {}
inline void HNoPurge(const Handle&) {}
inline void MoveHHi(const Handle&) {}
inline Int HGetState(const Handle&) { return 0; }
inline void HSetState(const Handle&, Int) {}
inline void MaxApplZone() {}
inline void MoreMasters() {}
inline Int FreeMem() { return 0x400000; }
inline Int MaxBlock() { return 0x400000; }
inline void PurgeSpace(Int& total, Int& contiguous) { total = 0x400000; contiguous = 0x400000; }
inline Int CompactMem(Int) { return 0x7FFFFFFF; }
inline OSErr MemError() { return MemErr; }
// Copies through a temporary so overlapping ranges in one block move correctly; both ranges must lie
// inside their blocks, else nothing is copied. The destination never grows.
void BlockMove(const Ptr& src, const Ptr& dst, Int count);
