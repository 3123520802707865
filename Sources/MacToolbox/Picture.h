// QuickDraw pictures: the 'PICT' interpreter, the PackBits codec and the picture writer that the tests and
// the resource compiler build pictures with.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"
#include "QuickDraw.h"

#include <optional>
#include <vector>

using PicHandle = Handle;

// The 'PICT' resource of that id, or nothing.
PicHandle GetPicture(Int id);
// Does nothing: the block lives as long as it is held.
inline void KillPicture(const PicHandle&) {}
// The picture's frame, the rectangle at offset 2.
Rect picFrame(const PicHandle& picture);
// Interprets the picture into thePort, mapped from its frame onto dstRect (local coordinates). Nothing
// happens for a missing picture or one of fewer than 13 bytes. The pen, text settings, colours, clip region,
// background pattern and space extra of the port are put back when the picture ends, however it ends.
void DrawPicture(const PicHandle& picture, const Rect& dstRect);

// Decoded colour or one-bit images larger than this are skipped: a few bytes of header can ask for far more.
constexpr Int kMaxPictureImageBytes = Int{4} << 20;

// PackBits, the run-length code of packed picture rows.
//
// unpackBits decodes from `at` until `count` bytes are out or the source ends, and answers exactly `count`
// bytes: a longer result is cut, a shorter one padded with zeros (white). A count of 0 or less answers nothing.
Bytes unpackBits(const Bytes& source, Int at, Int count);
// The PackBits code of `data`: runs of three or more equal bytes become run records (up to 128 copies),
// everything else literal records (up to 128 bytes). unpackBits(packBits(d), 0, d.size()) == d.
Bytes packBits(const Bytes& data);

// One colour-table entry of a colour bit image: the key (`value`) and its colour.
struct PictColor {
    Int value = 0;
    Int red = 0;
    Int green = 0;
    Int blue = 0;
};

// A bit image for PictureWriter::bits: `rows` holds bounds.height() rows of `rowBytes` bytes each (rows
// shorter than that are padded with zeros). With `pixelSize` 0 it is written as a one-bit bitmap; with 1, 2,
// 4 or 8 as an indexed pixel map whose colour table is `colors` (keyed by position when `indexedTable`).
struct PictBitImage {
    Int rowBytes = 0;
    Rect bounds;
    Rect srcRect;
    Rect dstRect;
    Int mode = 0;
    Bytes rows;
    bool packed = false;
    std::optional<Rect> maskBox;
    Int pixelSize = 0;
    std::vector<PictColor> colors;
    bool indexedTable = false;
};

// Shape groups and verbs of the rectangle, rounded-rectangle, oval, polygon and region opcodes.
enum class PictShape : Int { rect = 0x30, roundRect = 0x40, oval = 0x50, poly = 0x70, region = 0x80 };
enum class PictVerb : Int { frame = 0, paint = 1, erase = 2, invert = 3, fill = 4 };

// Builds a 'PICT' resource opcode by opcode, in version 1 (byte opcodes) or version 2 (word opcodes at
// even offsets, with the 0x02FF version word and a 0x0C00 header). Points and rectangles are written in the
// picture's own coordinates; finish() appends the end opcode and stores the size word.
class PictureWriter {
public:
    explicit PictureWriter(Rect frame, Int version = 2);

    Int version() const { return fVersion; }

    // Raw pieces, for opcodes without a helper (and for tests of malformed pictures).
    void opcode(Int op);
    void byte(Int value) { fOut.u8(value); }
    void word(Int value) { fOut.u16(value); }
    void longWord(Int value) { fOut.u32(value); }
    void point(Point p) { fOut.u16(p.v); fOut.u16(p.h); }
    void rect(Rect r);
    void pattern(const Bytes& rows);
    void raw(const Bytes& bytes) { fOut.raw(bytes); }

    void clipRect(Rect box);                      // 0x01, a rectangular region
    void backPattern(const Bytes& rows);          // 0x02
    void textFont(Int family);                    // 0x03
    void textFace(Int face);                      // 0x04
    void textMode(Int mode);                      // 0x05
    void spaceExtra(Int fixed);                   // 0x06, 16.16 fixed point
    void penSize(Int width, Int height);          // 0x07
    void penMode(Int mode);                       // 0x08
    void penPattern(const Bytes& rows);           // 0x09
    void fillPattern(const Bytes& rows);          // 0x0A
    void ovalSize(Int width, Int height);         // 0x0B
    void textSize(Int size);                      // 0x0D
    void foreColor(Int colour);                   // 0x0E, a classic colour constant
    void backColor(Int colour);                   // 0x0F
    void rgbForeColor(Int red, Int green, Int blue); // 0x1A
    void rgbBackColor(Int red, Int green, Int blue); // 0x1B
    void line(Point from, Point to);              // 0x20
    void lineFrom(Point to);                      // 0x21
    void shortLine(Point from, Int dh, Int dv);   // 0x22
    void shortLineFrom(Int dh, Int dv);           // 0x23
    void longText(Point at, const Bytes& text);   // 0x28
    void dhText(Int dh, const Bytes& text);       // 0x29
    void dvText(Int dv, const Bytes& text);       // 0x2A
    void dhdvText(Int dh, Int dv, const Bytes& text); // 0x2B
    // Rectangles, rounded rectangles, ovals (with a rectangle) and regions (with a bounding box).
    void shape(PictShape kind, PictVerb verb, Rect r);
    // The same-shape opcodes: rectangles, rounded rectangles and ovals on the last rectangle, polygons on
    // the last polygon.
    void sameShape(PictShape kind, PictVerb verb);
    void polygon(PictVerb verb, const std::vector<Point>& points);
    // 0x90, 0x91, 0x98 or 0x99, by the image's `packed` flag and mask.
    void bits(const PictBitImage& image);
    void shortComment(Int kind);                  // 0xA0
    void longComment(Int kind, const Bytes& data); // 0xA1

    // The finished picture; the writer is spent afterwards.
    Bytes finish();

private:
    ByteWriter fOut;
    Int fVersion;
    void text(const Bytes& text);
};
