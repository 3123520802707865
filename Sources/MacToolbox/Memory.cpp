/*
 * Implements shared byte blocks, conversion between text and four-character codes, and block
 * copying. Sizes of 0 or less become empty blocks, and new space is filled with zeros. The
 * resizing calls change the block in place, so every holder of the handle sees the result, while
 * HandToHand gives its caller a separate block.
 */
#include "Memory.h"

#include <algorithm>

OSErr MemErr = noErr;

Bytes HandleRec::pstr(Int o) const
{
    if (!has(o, 1)) return {};
    std::size_t start = static_cast<std::size_t>(o);
    // The end is cut to the block: a length byte of 5 with 3 bytes after it yields 4 bytes in all.
    std::size_t end = std::min(bytes.size(), start + 1 + bytes[start]);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

Handle makeHandle(Int count)
{
    return std::make_shared<HandleRec>(Bytes(count > 0 ? static_cast<std::size_t>(count) : 0, 0));
}

Handle makeHandle(Bytes bytes) { return std::make_shared<HandleRec>(std::move(bytes)); }

std::uint32_t os(std::string_view text)
{
    // Characters are Unicode scalars: decode UTF-8 and keep each scalar's low 8 bits.
    std::uint32_t code = 0;
    std::size_t i = 0;
    // Counts characters, not bytes, so a character of several UTF-8 bytes fills one place. "ICON"
    // gives 0x49434F4E.
    for (int taken = 0; taken < 4 && i < text.size(); ++taken) {
        auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t scalar = c;
        std::size_t len = 1;
        if (c >= 0xF0) { scalar = c & 0x07u; len = 4; }
        else if (c >= 0xE0) { scalar = c & 0x0Fu; len = 3; }
        else if (c >= 0xC0) { scalar = c & 0x1Fu; len = 2; }
        for (std::size_t k = 1; k < len && i + k < text.size(); ++k)
            scalar = (scalar << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        i += len;
        code = (code << 8) + (scalar & 0xFFu);
    }
    return code;
}

std::string osString(std::uint32_t code)
{
    // Each byte is the Latin-1 character of that code point, written as UTF-8.
    std::string out;
    // Highest byte first, and always four characters, so a code made from a shorter text comes
    // back with leading zero characters.
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto b = static_cast<unsigned char>(code >> shift);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            // Two UTF-8 bytes are enough up to 0xFF: 0xA9 becomes 0xC2 0xA9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

Bytes ByteReader::raw(Int n)
{
    if (n < 0) n = 0;
    Bytes out(static_cast<std::size_t>(n), 0);
    // The part that lies within the bytes is copied whole; the rest reads 0, as byteAt does.
    const Int from = std::max<Int>(pos, 0), to = std::min<Int>(pos + n, static_cast<Int>(bytes.size()));
    if (from < to)
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
                  out.begin() + static_cast<std::ptrdiff_t>(from - pos));
    pos += n;
    return out;
}

Handle NewHandle(Int size)
{
    MemErr = noErr;
    return makeHandle(size);
}

Handle NewHandleClear(Int size) { return NewHandle(size); }

Int GetHandleSize(const Handle& h) { return h ? h->count() : 0; }

void SetHandleSize(const Handle& h, Int size)
{
    if (!h) return;
    // Bytes that still fit are kept; ReallocHandle, by contrast, zeroes the whole block.
    h->bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
    MemErr = noErr;
}

void EmptyHandle(const Handle& h)
{
    if (h) h->bytes.clear();
}

void ReallocHandle(const Handle& h, Int size)
{
    if (h) h->bytes.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
}

OSErr HandToHand(Handle& h)
{
    // Only the bytes are copied: the new block has no resource type or id, and other holders keep
    // the old one.
    if (h) h = makeHandle(h->bytes);
    return noErr;
}

Handle PtrToHand(const Bytes& bytes) { return makeHandle(bytes); }

void BlockMove(const Ptr& src, const Ptr& dst, Int count)
{
    if (count <= 0 || !src.block || !dst.block) return;
    if (!src.block->has(src.offset, count) || !dst.block->has(dst.offset, count)) return;
    std::memmove(dst.block->data() + dst.offset, src.block->data() + src.offset, static_cast<std::size_t>(count));
}
