#include "Picture.h"

#include <algorithm>

Bytes unpackBits(const Bytes& source, Int at, Int count)
{
    if (count <= 0) return {};
    const std::size_t want = static_cast<std::size_t>(count);
    const Int end = static_cast<Int>(source.size());
    Bytes out;
    out.reserve(want);
    Int pos = std::max<Int>(at, 0);
    if (at < 0) pos = end; // a position before the data decodes nothing
    while (out.size() < want && pos < end) {
        const Int n = source[static_cast<std::size_t>(pos)];
        if (n < 128) {
            const Int take = std::min(n + 1, end - pos - 1);
            const auto from = source.begin() + static_cast<std::ptrdiff_t>(pos + 1);
            out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(take));
            pos += n + 2;
        } else if (n == 128) {
            pos += 1;
        } else {
            if (pos + 1 < end) out.insert(out.end(), static_cast<std::size_t>(257 - n), source[static_cast<std::size_t>(pos + 1)]);
            pos += 2;
        }
    }
    out.resize(want, 0);
    return out;
}

Bytes packBits(const Bytes& data)
{
    Bytes out;
    const std::size_t n = data.size();
    std::size_t i = 0;
    std::size_t literalStart = 0;
    auto flushLiteral = [&](std::size_t upTo) {
        while (literalStart < upTo) {
            std::size_t len = std::min<std::size_t>(128, upTo - literalStart);
            out.push_back(static_cast<std::uint8_t>(len - 1));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literalStart),
                       data.begin() + static_cast<std::ptrdiff_t>(literalStart + len));
            literalStart += len;
        }
    };
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && data[i + run] == data[i]) ++run;
        if (run >= 3) {
            flushLiteral(i);
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(data[i]);
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    flushLiteral(n);
    return out;
}

// ---- The picture writer

PictureWriter::PictureWriter(Rect frame, Int version) : fVersion(version == 1 ? 1 : 2)
{
    fOut.u16(0); // size word, stored by finish()
    rect(frame);
    if (fVersion == 1) {
        fOut.u16(0x1101);
    } else {
        fOut.u16(0x0011);
        fOut.u16(0x02FF);
        // Header: version -2 with the frame at 72 dpi.
        opcode(0x0C00);
        fOut.u16(0xFFFE);
        fOut.u16(0);
        fOut.u32(0x00480000);
        fOut.u32(0x00480000);
        rect(frame);
        fOut.u32(0);
    }
}

void PictureWriter::opcode(Int op)
{
    if (fVersion == 1) {
        fOut.u8(op);
        return;
    }
    if (fOut.bytes.size() % 2 != 0) fOut.u8(0);
    fOut.u16(op);
}

void PictureWriter::rect(Rect r)
{
    fOut.u16(r.top);
    fOut.u16(r.left);
    fOut.u16(r.bottom);
    fOut.u16(r.right);
}

void PictureWriter::pattern(const Bytes& rows)
{
    for (std::size_t i = 0; i < 8; ++i) fOut.u8(i < rows.size() ? rows[i] : 0);
}

void PictureWriter::clipRect(Rect box)
{
    opcode(0x01);
    fOut.u16(10);
    rect(box);
}

void PictureWriter::backPattern(const Bytes& rows) { opcode(0x02); pattern(rows); }
void PictureWriter::textFont(Int family) { opcode(0x03); fOut.u16(family); }

void PictureWriter::textFace(Int face)
{
    opcode(0x04);
    fOut.u8(face);
    if (fVersion == 2) fOut.u8(0);
}

void PictureWriter::textMode(Int mode) { opcode(0x05); fOut.u16(mode); }
void PictureWriter::spaceExtra(Int fixed) { opcode(0x06); fOut.u32(fixed); }
void PictureWriter::penSize(Int width, Int height) { opcode(0x07); fOut.u16(height); fOut.u16(width); }
void PictureWriter::penMode(Int mode) { opcode(0x08); fOut.u16(mode); }
void PictureWriter::penPattern(const Bytes& rows) { opcode(0x09); pattern(rows); }
void PictureWriter::fillPattern(const Bytes& rows) { opcode(0x0A); pattern(rows); }
void PictureWriter::ovalSize(Int width, Int height) { opcode(0x0B); fOut.u16(height); fOut.u16(width); }
void PictureWriter::textSize(Int size) { opcode(0x0D); fOut.u16(size); }
void PictureWriter::foreColor(Int colour) { opcode(0x0E); fOut.u32(colour); }
void PictureWriter::backColor(Int colour) { opcode(0x0F); fOut.u32(colour); }

void PictureWriter::rgbForeColor(Int red, Int green, Int blue)
{
    opcode(0x1A);
    fOut.u16(red); fOut.u16(green); fOut.u16(blue);
}

void PictureWriter::rgbBackColor(Int red, Int green, Int blue)
{
    opcode(0x1B);
    fOut.u16(red); fOut.u16(green); fOut.u16(blue);
}

void PictureWriter::line(Point from, Point to) { opcode(0x20); point(from); point(to); }
void PictureWriter::lineFrom(Point to) { opcode(0x21); point(to); }
void PictureWriter::shortLine(Point from, Int dh, Int dv) { opcode(0x22); point(from); fOut.u8(dh); fOut.u8(dv); }
void PictureWriter::shortLineFrom(Int dh, Int dv) { opcode(0x23); fOut.u8(dh); fOut.u8(dv); }

void PictureWriter::text(const Bytes& text)
{
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    fOut.u8(static_cast<Int>(n));
    fOut.raw(text.data(), n);
}

void PictureWriter::longText(Point at, const Bytes& t) { opcode(0x28); point(at); text(t); }
void PictureWriter::dhText(Int dh, const Bytes& t) { opcode(0x29); fOut.u8(dh); text(t); }
void PictureWriter::dvText(Int dv, const Bytes& t) { opcode(0x2A); fOut.u8(dv); text(t); }
void PictureWriter::dhdvText(Int dh, Int dv, const Bytes& t) { opcode(0x2B); fOut.u8(dh); fOut.u8(dv); text(t); }

void PictureWriter::shape(PictShape kind, PictVerb verb, Rect r)
{
    opcode(static_cast<Int>(kind) + static_cast<Int>(verb));
    if (kind == PictShape::region || kind == PictShape::poly) fOut.u16(10);
    rect(r);
}

void PictureWriter::sameShape(PictShape kind, PictVerb verb)
{
    opcode(static_cast<Int>(kind) + 8 + static_cast<Int>(verb));
}

void PictureWriter::polygon(PictVerb verb, const std::vector<Point>& points)
{
    opcode(static_cast<Int>(PictShape::poly) + static_cast<Int>(verb));
    Rect box;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        if (i == 0) box = Rect{p.v, p.h, p.v, p.h};
        box = Rect{std::min(box.top, p.v), std::min(box.left, p.h), std::max(box.bottom, p.v), std::max(box.right, p.h)};
    }
    fOut.u16(10 + 4 * static_cast<Int>(points.size()));
    rect(box);
    for (const Point& p : points) point(p);
}

void PictureWriter::bits(const PictBitImage& image)
{
    const bool colour = image.pixelSize > 0;
    const bool packRows = image.packed && image.rowBytes >= 8;
    opcode((image.packed ? 0x98 : 0x90) + (image.maskBox ? 1 : 0));
    fOut.u16((image.rowBytes & 0x3FFF) | (colour ? 0x8000 : 0));
    rect(image.bounds);
    if (colour) {
        fOut.u16(0);                 // pmVersion
        fOut.u16(0);                 // packType
        fOut.u32(0);                 // packSize
        fOut.u32(0x00480000);        // hRes
        fOut.u32(0x00480000);        // vRes
        fOut.u16(0);                 // pixelType: indexed
        fOut.u16(image.pixelSize);   // pixelSize
        fOut.u16(1);                 // cmpCount
        fOut.u16(image.pixelSize);   // cmpSize
        fOut.u32(0);                 // planeBytes
        fOut.u32(0);                 // pmTable
        fOut.u32(0);                 // pmReserved
        fOut.u32(0);                 // ctSeed
        fOut.u16(image.indexedTable ? 0x8000 : 0);
        fOut.u16(static_cast<Int>(image.colors.size()) - 1);
        for (const PictColor& c : image.colors) {
            fOut.u16(c.value); fOut.u16(c.red); fOut.u16(c.green); fOut.u16(c.blue);
        }
    }
    rect(image.srcRect);
    rect(image.dstRect);
    fOut.u16(image.mode);
    if (image.maskBox) {
        fOut.u16(10);
        rect(*image.maskBox);
    }
    const Int rowLength = image.rowBytes & 0x3FFF;
    const Int rows = std::max<Int>(image.bounds.height(), 0);
    for (Int r = 0; r < rows; ++r) {
        Bytes row(static_cast<std::size_t>(rowLength), 0);
        for (Int i = 0; i < rowLength; ++i) {
            const std::uint64_t at = static_cast<std::uint64_t>(r * rowLength + i);
            if (at < image.rows.size()) row[static_cast<std::size_t>(i)] = image.rows[at];
        }
        if (!packRows) {
            fOut.raw(row);
            continue;
        }
        Bytes packed = packBits(row);
        if (rowLength > 250) fOut.u16(static_cast<Int>(packed.size()));
        else fOut.u8(static_cast<Int>(packed.size()));
        fOut.raw(packed);
    }
}

void PictureWriter::shortComment(Int kind) { opcode(0xA0); fOut.u16(kind); }

void PictureWriter::longComment(Int kind, const Bytes& data)
{
    opcode(0xA1);
    fOut.u16(kind);
    fOut.u16(static_cast<Int>(data.size()));
    fOut.raw(data);
}

Bytes PictureWriter::finish()
{
    opcode(0xFF);
    Bytes out = std::move(fOut.bytes);
    fOut.bytes.clear();
    const std::size_t size = out.size();
    if (size >= 2) {
        out[0] = static_cast<std::uint8_t>(size >> 8);
        out[1] = static_cast<std::uint8_t>(size);
    }
    return out;
}
