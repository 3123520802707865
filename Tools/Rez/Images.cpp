// One-bit images from PNG files or from rows of text, and the templates built on them: icons, cursors,
// pictures, packed image frames and the button pictures of the icon-button definition.
#include "Compiler.h"
#include "Memory.h"
#include "Picture.h"

namespace rez {

// Packs the ink row by row, with the leftmost pixel in the top bit of its byte: x = 10 sets 0x80
// >> 2 = 0x20 in byte 1 of its row. The caller picks rowBytes. Spare bytes and bits to the right
// of the image stay 0, and pixels beyond rowBytes * 8 are left out. White and clear pixels both
// come out as 0 here; packMask tells them apart.
Bytes Bitmap::pack(Int rowBytes) const
{
    Bytes out(static_cast<std::size_t>(rowBytes * height), 0);
    for (Int y = 0; y < height; ++y)
        for (Int x = 0; x < width && x < rowBytes * 8; ++x)
            if (at(x, y)) out[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return out;
}

// Uses the same bit layout as pack but reads opacity, so with an equal rowBytes each mask bit
// lines up with its data bit.
Bytes Bitmap::packMask(Int rowBytes) const
{
    Bytes out(static_cast<std::size_t>(rowBytes * height), 0);
    for (Int y = 0; y < height; ++y)
        for (Int x = 0; x < width && x < rowBytes * 8; ++x)
            if (opaque[static_cast<std::size_t>(y * width + x)]) out[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return out;
}

namespace {

// The classic 8 by 8 ordered-dither matrix: thresholds 0..63 spread so that every level is a regular pattern.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Optional words after an image's file name; an unknown word ends them.
struct ImageOptions {
    // Without a conversion word an image is cut at mid-grey.
    Conversion how = Conversion::threshold;
    std::string id;
    // Width comes first here, unlike the {v, h} pairs of hot spots and picture text. It stays
    // unset unless the source gives a size.
    std::optional<std::pair<Int, Int>> size;
};

// Starts at atoms[i] and leaves i on the first atom that is not an option, so the caller can carry
// on from there. That is why an unknown word is no error here: in a frame, `rowBytes` may follow
// the image. The words `id` and `size` count as options for svg alone, and a repeated option
// overrides the earlier one. False means an option had a bad value.
bool readOptions(const std::vector<Node>& atoms, std::size_t& i, bool svg, ImageOptions& o, Context& c)
{
    while (i < atoms.size()) {
        const Node& a = atoms[i];
        if (a.isWord("threshold")) o.how = Conversion::threshold;
        else if (a.isWord("ordered")) o.how = Conversion::ordered;
        else if (a.isWord("diffuse")) o.how = Conversion::diffuse;
        else if (svg && a.isWord("id") && i + 1 < atoms.size()) {
            // Options with a value step i onto the value here; the increment at the end of the
            // loop then passes it.
            const Node& n = atoms[++i];
            if (n.kind != Node::Kind::string || n.bytes.empty()) {
                c.error(n.line, "id takes the element's id in quotes");
                return false;
            }
            o.id.assign(n.bytes.begin(), n.bytes.end());
        } else if (svg && a.isWord("size") && i + 1 < atoms.size()) {
            auto p = pair(atoms[++i], c, "size {width, height}");
            if (!p) return false;
            if (p->first <= 0 || p->second <= 0) {
                c.error(atoms[i].line, "an image size of " + std::to_string(p->first) + " by " + std::to_string(p->second) + " is empty");
                return false;
            }
            o.size = p;
        } else {
            break;
        }
        ++i;
    }
    return true;
}

} // namespace

// Whatever the conversion, ink is set only on opaque pixels, so a mask made by packMask covers all
// the data bits made by pack.
Bitmap toOneBit(const GreyImage& image, Conversion how)
{
    Bitmap bm;
    bm.width = image.width;
    bm.height = image.height;
    bm.opaque = image.opaque;
    // Starting from no ink matters to the diffuse case, which skips clear pixels without writing
    // to them.
    bm.ink.assign(image.grey.size(), false);
    const auto at = [&](Int x, Int y) { return static_cast<std::size_t>(y * image.width + x); };
    switch (how) {
    case Conversion::threshold:
        // Grey runs from 0 for black to 255 for white, so 127 becomes ink and 128 stays white.
        for (std::size_t i = 0; i < image.grey.size(); ++i) bm.ink[i] = image.opaque[i] && image.grey[i] < 128;
        break;
    case Conversion::ordered:
        for (Int y = 0; y < image.height; ++y)
            for (Int x = 0; x < image.width; ++x) {
                std::size_t i = at(x, y);
                // Five tones: the share of ink is 0, 1/4, 1/2, 3/4 or all of the 64 cells.
                Int tone = (image.grey[i] * 4 + 127) / 255;
                // Grey 100 gives tone (400 + 127) / 255 = 2, so 32 of the 64 cells take ink; grey
                // 200 gives tone 3 and 16 cells. At tone 4 no threshold is below 0, so white stays
                // bare, and at tone 0 all thresholds are below 64, so black is solid.
                Int inkCells = (4 - tone) * 16;
                bm.ink[i] = image.opaque[i] && kBayer[y % 8][x % 8] < inkCells;
            }
        break;
    case Conversion::diffuse: {
        // Floyd and Steinberg, left to right; clear pixels take no ink and pass no error on.
        std::vector<double> level(image.grey.begin(), image.grey.end());
        for (Int y = 0; y < image.height; ++y)
            for (Int x = 0; x < image.width; ++x) {
                std::size_t i = at(x, y);
                if (!image.opaque[i]) continue;
                // The level is the pixel's grey plus the error passed on by earlier pixels. In a
                // row of two greys of 100, the first takes ink with an error of 100; the second
                // gets 43.75 of it, reaches 143.75 and stays white.
                bool ink = level[i] < 128;
                bm.ink[i] = ink;
                double err = level[i] - (ink ? 0 : 255);
                // The four targets lie ahead in the scan, so a pixel's level is final by the time
                // it is read. There is no test for ny below 0 because dy is 0 or 1. A share aimed
                // outside the image or at a clear pixel is dropped, not given to the other
                // neighbours.
                auto spread = [&](Int dx, Int dy, double share) {
                    Int nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= image.width || ny >= image.height) return;
                    if (image.opaque[at(nx, ny)]) level[at(nx, ny)] += err * share;
                };
                spread(1, 0, 7.0 / 16);
                spread(-1, 1, 3.0 / 16);
                spread(0, 1, 5.0 / 16);
                spread(1, 1, 1.0 / 16);
            }
        break;
    }
    }
    return bm;
}

// Reads one image starting at atoms[first] and returns nullopt on failure. `used` receives how
// many atoms belong to the image: 2 for a keyword and its argument, more when options follow, as
// in `png "a.png" ordered`, which gives 3. A caller with further atoms to parse needs this count
// to step over the image.
std::optional<Bitmap> bitmap(const std::vector<Node>& atoms, std::size_t first, Context& c, std::size_t* used)
{
    if (used) *used = 2;
    int line = first < atoms.size() ? atoms[first].line : c.decl.line;
    const bool png = first < atoms.size() && atoms[first].isWord("png");
    const bool svg = first < atoms.size() && atoms[first].isWord("svg");
    // The length test comes first because the later tests and `arg` rely on both atoms being
    // there.
    if (first + 1 >= atoms.size() || !(png || svg || atoms[first].isWord("rows"))) {
        c.error(line, "expected an image: png \"file.png\", svg \"file.svg\" or rows { \"#..#\"; ... }");
        return std::nullopt;
    }
    const Node& arg = atoms[first + 1];
    if (png || svg) {
        std::size_t i = first + 2;
        ImageOptions options;
        // Options are read before the file, since the svg renderer needs the id and size to
        // produce its pixels.
        if (!readOptions(atoms, i, svg, options, c)) return std::nullopt;
        if (used) *used = i - first;
        auto file = c.readFile(arg);
        if (!file) return std::nullopt;
        std::string problem;
        auto grey = png ? decodePng(*file, problem) : renderSvg(*file, options.id, options.size, problem);
        if (!grey) {
            c.error(arg.line, png ? "not a PNG image I can read (" + problem + ")" : problem);
            return std::nullopt;
        }
        return toOneBit(*grey, options.how);
    }
    if (arg.kind != Node::Kind::list) {
        c.error(arg.line, "rows takes { } with one string per row");
        return std::nullopt;
    }
    Bitmap bm;
    auto rows = flatten(arg);
    bm.height = static_cast<Int>(rows.size());
    for (const Node* r : rows) {
        if (r->kind != Node::Kind::string) { c.error(r->line, "a row is a string"); return std::nullopt; }
        // The first row fixes the width, and the others must match it exactly; short rows are not
        // padded.
        if (r == rows.front()) bm.width = static_cast<Int>(r->bytes.size());
        if (static_cast<Int>(r->bytes.size()) != bm.width) {
            c.error(r->line, "row of " + std::to_string(r->bytes.size()) + " pixels; the first row has " + std::to_string(bm.width));
            return std::nullopt;
        }
        for (auto ch : r->bytes) {
            bool ink = ch == '#' || ch == 'X';
            bool white = ch == 'o' || ch == 'O';
            if (!ink && !white && ch != '.' && ch != ' ') {
                c.error(r->line, std::string("pixel '") + static_cast<char>(ch) + "': use # for black, o for white, . for clear");
                return std::nullopt;
            }
            // Both vectors grow by one entry per character, top row first, which keeps pixel (x,
            // y) at index y * width + x. Ink implies opaque, as it does in toOneBit.
            bm.ink.push_back(ink);
            bm.opaque.push_back(ink || white);
        }
    }
    return bm;
}

namespace {

// Demands the exact size, because the fixed layouts built from these images have no room for
// another; nothing is scaled or cropped. On a mismatch it reports the error itself, so callers
// just return.
bool sized(const Bitmap& bm, Int w, Int h, Context& c, int line, const char* what)
{
    if (bm.width == w && bm.height == h) return true;
    c.error(line, std::string(what) + " is " + std::to_string(w) + " by " + std::to_string(h) + " pixels, the image " +
                      std::to_string(bm.width) + " by " + std::to_string(bm.height));
    return false;
}

// A body that is just the image: `png "x.png";` or `rows { ... };`.
std::optional<Bitmap> soleImage(const Node& body, Context& c)
{
    // The size test must come before the look at entries[0], as the body may be empty.
    if (body.entries.size() != 1 || !body.entries[0].key.empty()) {
        c.error(body.line, "expected one image: png \"file.png\" or rows { ... }");
        return std::nullopt;
    }
    return bitmap(body.entries[0].atoms, 0, c);
}

std::optional<Bitmap> keyedImage(const Record& r, const std::string& key, Context& c, int line)
{
    // Takes the whole entry, not a single value, because an image is a keyword, its argument and
    // perhaps options.
    const Entry* e = r.find(key);
    if (!e) {
        c.error(line, "missing field '" + key + "'");
        return std::nullopt;
    }
    return bitmap(e->atoms, 0, c);
}

std::optional<Bytes> icon(const Node& body, Context& c)
{
    auto bm = soleImage(body, c);
    if (!bm || !sized(*bm, 32, 32, c, body.line, "an icon")) return std::nullopt;
    // 32 rows of 4 bytes make 128 bytes. Only ink is stored, so white and clear pixels end up the
    // same in an icon.
    return bm->pack(4);
}

// Black pixels are the data, black and white ones the mask; clear pixels show what lies under the cursor.
std::optional<Bytes> cursor(const Node& body, Context& c)
{
    Record r(body, c, {"image", "hotSpot"});
    auto bm = keyedImage(r, "image", c, body.line);
    if (!bm || !sized(*bm, 16, 16, c, body.line, "a cursor")) return std::nullopt;
    ByteWriter w;
    // The order is fixed: 32 bytes of data, 32 bytes of mask, then the hot spot as two words,
    // vertical first, 68 bytes in all. Without a hotSpot field the spot is the top left corner.
    w.raw(bm->pack(2));
    w.raw(bm->packMask(2));
    std::pair<Int, Int> hot{0, 0};
    if (const Node* n = r.one("hotSpot")) {
        auto p = pair(*n, c, "hotSpot {v, h}");
        if (!p) return std::nullopt;
        if (p->first < 0 || p->first > 15 || p->second < 0 || p->second > 15) c.error(n->line, "the hot spot lies outside the 16 by 16 image");
        hot = *p;
    }
    w.u16(hot.first);
    w.u16(hot.second);
    return w.bytes;
}

// Text drawn over a picture's image by the toolbox, in a font of the resource files: `style FONT, SIZE,
// FACE;` sets the text style for the lines after it, `text {v, h} "line";` draws a line with its baseline
// at that point of the frame.
bool pictureText(const std::vector<const Entry*>& entries, PictureWriter& pict, Context& c)
{
    // Entries are written in source order, since a style applies to the text after it. The values
    // of an entry are all parsed before any is tested, so several bad ones can be reported in one
    // run.
    for (const Entry* e : entries) {
        if (e->atoms.size() == 4 && e->atoms[0].isWord("style")) {
            auto font = s16(e->atoms[1], c, "font");
            auto size = s16(e->atoms[2], c, "size");
            auto face = u8(e->atoms[3], c, "face");
            if (!font || !size || !face) return false;
            pict.textFont(*font);
            pict.textSize(*size);
            pict.textFace(*face);
        } else if (e->atoms.size() == 3 && e->atoms[0].isWord("text")) {
            auto at = pair(e->atoms[1], c, "text {v, h}");
            // 255 is the longest text whose length fits in one byte.
            auto line = text(e->atoms[2], c, "text", 255);
            if (!at || !line) return false;
            pict.longText(Point{at->first, at->second}, *line);
        } else {
            c.error(e->line, "expected 'style FONT, SIZE, FACE' or 'text {v, h} \"line\"'");
            return false;
        }
    }
    return true;
}

// One bit image, copied in srcCopy from its own bounds onto the picture's frame, and any text over it.
std::optional<Bytes> picture(const Node& body, Context& c)
{
    Record r(body, c, {"image", "frame", "version", "packed"}, true);
    auto bm = keyedImage(r, "image", c, body.line);
    if (!bm) return std::nullopt;
    Rect bounds{0, 0, bm->height, bm->width};
    Rect frame = bounds;
    // The image is drawn from its own bounds into this frame, so a frame of another size stretches
    // it: a 32 by 32 image in a 64 by 64 frame comes out doubled.
    if (const Node* n = r.one("frame")) frame = rect(*n, c, "frame").value_or(bounds);
    Int version = r.integer("version", 2, 1, 2);
    PictBitImage image;
    // Rounds up to whole 16-bit words, as QuickDraw bitmaps need an even rowBytes: a width of 17
    // gives 32 / 16 * 2 = 4 bytes.
    image.rowBytes = (bm->width + 15) / 16 * 2;
    image.bounds = bounds;
    image.srcRect = bounds;
    image.dstRect = frame;
    image.mode = 0;
    image.rows = bm->pack(image.rowBytes);
    image.packed = r.boolean("packed", true);
    // A larger value would run into the top two bits of the 16-bit rowBytes word, which QuickDraw
    // uses as flags.
    if (image.rowBytes > 0x3FFF) {
        c.error(body.line, "too wide for a picture row");
        return std::nullopt;
    }
    PictureWriter pict(frame, version);
    pict.clipRect(frame);
    pict.bits(image);
    // Text comes after the bits because a picture replays in order; the image would otherwise
    // cover it.
    if (!pictureText(r.plain, pict, c)) return std::nullopt;
    return pict.finish();
}

// ---- Packed image frames

// Codes of one column: runs of one byte, runs of a repeating pair, literals for the rest. Every code ends
// inside its column, as the decoder expects.
void packColumn(const Bytes& column, ByteWriter& w)
{
    // The first byte of a code, read as signed, tells its kind: 1 to 127 is a count of literal
    // bytes, -2 to -64 a run, -66 to -128 a repeated pair. FF FF FF 01 02 01 02 becomes FD FF (a
    // run of 3), then BE 01 02 (-66, two pairs).
    std::size_t n = column.size(), i = 0;
    // The cap of 64 keeps a run's code at -64 or above, because lower values mean pairs. A run of
    // 70 is split into 64 and 6.
    auto runAt = [&](std::size_t at) {
        std::size_t r = 1;
        while (at + r < n && column[at + r] == column[at] && r < 64) ++r;
        return r;
    };
    // Counts the pair at `at` itself, so 1 means no repeat. The cap of 64 gives the code -128, the
    // lowest a signed byte holds.
    auto pairsAt = [&](std::size_t at) {
        std::size_t p = 0;
        while (at + 2 * p + 1 < n && column[at + 2 * p] == column[at] && column[at + 2 * p + 1] == column[at + 1] && p < 64) ++p;
        return p;
    };
    while (i < n) {
        // Runs are tried before pairs, so equal bytes take the two-byte run code and pairs are
        // left for two differing bytes.
        std::size_t run = runAt(i);
        if (run >= 2) {
            w.u8(-static_cast<Int>(run));
            w.u8(column[i]);
            i += run;
            continue;
        }
        std::size_t pairs = i + 1 < n ? pairsAt(i) : 0;
        if (pairs >= 2) {
            w.u8(-static_cast<Int>(64 + pairs));
            w.u8(column[i]);
            w.u8(column[i + 1]);
            i += 2 * pairs;
            continue;
        }
        std::size_t start = i, len = 0;
        while (i < n && len < 127) {
            // A literal is broken off only for three repeats or more, because stopping for a run
            // of two saves nothing: 01 02 02 03 stays one literal of 5 bytes, count included. The
            // limit of 127 is the highest positive signed byte.
            if (runAt(i) >= 3 || (i + 1 < n && pairsAt(i) >= 3)) break;
            ++i;
            ++len;
        }
        if (len == 0) { // a short run or pair right here: take one byte literally
            ++i;
            len = 1;
        }
        w.u8(static_cast<Int>(len));
        for (std::size_t k = start; k < start + len; ++k) w.u8(column[k]);
    }
}

// Splits the rows into columns one byte, or 8 pixels, wide and packs each from top to bottom, left
// column first. Each column starts with a fresh code, so no run crosses from one into the next. A
// height of 0 gives no data.
Bytes packFrame(const Bytes& rows, Int rowBytes, Int height)
{
    ByteWriter w;
    for (Int c = 0; c < rowBytes; ++c) {
        Bytes column;
        for (Int y = 0; y < height; ++y) column.push_back(rows[static_cast<std::size_t>(y * rowBytes + c)]);
        packColumn(column, w);
    }
    return w.bytes;
}

// Each entry: `frame [{t, l, b, r}] [rowBytes N] png "x.png"` (or rows), `frame {t, l, b, r} rowBytes N
// packed $"..."` for codes written by hand, or `empty`.
std::optional<Bytes> imageFrames(const Node& body, Context& c)
{
    ByteWriter w;
    if (body.entries.empty()) {
        c.error(body.line, "an image list needs at least one frame");
        return std::nullopt;
    }
    if (body.entries.size() > 32767) c.error(body.line, "too many frames");
    // The list opens with a signed 16-bit frame count, which is where the limit of 32767 comes
    // from.
    w.u16(static_cast<Int>(body.entries.size()));
    for (const auto& e : body.entries) {
        if (!e.key.empty() || e.atoms.empty()) {
            c.error(e.line, "expected 'frame ...' or 'empty'");
            return std::nullopt;
        }
        if (e.atoms[0].isWord("empty")) {
            // An empty frame is a bare 18-byte header: length, a zero long, rowBytes of -1 as its
            // mark, and zero bounds. checkFrame stops at the negative rowBytes and looks for no
            // data.
            w.u32(18);
            w.u32(0);
            w.u16(-1);
            w.zeros(8);
            continue;
        }
        if (!e.atoms[0].isWord("frame")) {
            c.error(e.line, "expected 'frame ...' or 'empty'");
            return std::nullopt;
        }
        std::optional<Rect> bounds;
        std::optional<Int> rowBytes;
        std::optional<Bitmap> bm;
        std::optional<Bytes> packed;
        // The parts may come in any order; the checks that need several of them wait until the
        // loop is done.
        for (std::size_t i = 1; i < e.atoms.size(); ++i) {
            const Node& a = e.atoms[i];
            if (a.kind == Node::Kind::list && !bounds) {
                bounds = rect(a, c, "frame bounds");
                if (!bounds) return std::nullopt;
            } else if (a.isWord("rowBytes") && i + 1 < e.atoms.size()) {
                rowBytes = integer(e.atoms[++i], c, "rowBytes", 0, 32767);
                if (!rowBytes) return std::nullopt;
            } else if (a.isWord("packed") && i + 1 < e.atoms.size() && e.atoms[i + 1].kind == Node::Kind::hex) {
                packed = e.atoms[++i].bytes;
            } else if (a.isWord("png") || a.isWord("svg") || a.isWord("rows")) {
                std::size_t used = 0;
                bm = bitmap(e.atoms, i, c, &used);
                if (!bm) return std::nullopt;
                // The loop's own increment accounts for the last atom of the image, hence one less
                // than `used`.
                i += used - 1;
            } else {
                c.error(a.line, "unexpected part of a frame");
                return std::nullopt;
            }
        }
        if (!bm && !packed) { c.error(e.line, "a frame needs an image or packed data"); return std::nullopt; }
        if (bm && packed) { c.error(e.line, "a frame takes an image or packed data, not both"); return std::nullopt; }
        if (!bounds) {
            if (!bm) { c.error(e.line, "packed data needs the frame's bounds"); return std::nullopt; }
            // An image without bounds gets a frame at the origin with its own size. Given bounds
            // may lie elsewhere but must match the image's size.
            bounds = Rect{0, 0, bm->height, bm->width};
        }
        Int width = bounds->width(), height = bounds->height();
        if (width < 0 || height < 0) { c.error(e.line, "inverted frame bounds"); return std::nullopt; }
        if (bm && !sized(*bm, width, height, c, e.line, "the frame")) return std::nullopt;
        // The default is the fewest bytes that hold a row: 17 pixels take (17 + 7) / 8 = 3. No
        // rounding to even is needed, since the data goes by byte columns. A larger rowBytes adds
        // blank columns.
        Int rb = rowBytes.value_or((width + 7) / 8);
        if (rb * 8 < width) {
            c.error(e.line, "rowBytes " + std::to_string(rb) + " does not fit a width of " + std::to_string(width) + " pixels");
            return std::nullopt;
        }
        if (packed && !rowBytes) { c.error(e.line, "packed data needs its rowBytes"); return std::nullopt; }
        Bytes data = packed ? *packed : packFrame(bm->pack(rb), rb, height);
        // The pad byte keeps the next frame's header at an even offset and is counted in the
        // length: 5 bytes of codes become 6, and the length is 24. checkFrame accepts bytes left
        // over after the last column.
        if (data.size() % 2) data.push_back(0);
        // The length covers the 18-byte header as well, so adding it to a frame's start gives the
        // start of the next frame; checkImag walks the list that way.
        w.u32(18 + static_cast<Int>(data.size()));
        w.u32(0);
        w.u16(rb);
        putRect(w, *bounds);
        w.raw(data);
    }
    return w.bytes;
}

// The icon-button pictures sit at fixed offsets behind the definition's code: up at 1256, down at 1532,
// each 46 rows of 6 bytes for a 42-pixel width.
std::optional<Bytes> controlDefinition(const Node& body, Context& c)
{
    Record r(body, c, {"code", "buttonUp", "buttonDown"});
    Bytes code;
    if (const Node* n = r.one("code")) code = text(*n, c, "code", 1256).value_or(Bytes{});
    // Both pictures are read before either is tested, so errors in both show up in one run.
    auto up = keyedImage(r, "buttonUp", c, body.line);
    auto down = keyedImage(r, "buttonDown", c, body.line);
    if (!up || !down || !sized(*up, 42, 46, c, body.line, "a button picture") || !sized(*down, 42, 46, c, body.line, "a button picture"))
        return std::nullopt;
    // Zeros fill up shorter code so that the pictures land on their offsets: 1256 for the first
    // and 1256 + 46 * 6 = 1532 for the second, 1808 bytes in all.
    code.resize(1256, 0);
    Bytes upBits = up->pack(6), downBits = down->pack(6);
    code.insert(code.end(), upBits.begin(), upBits.end());
    code.insert(code.end(), downBits.begin(), downBits.end());
    return code;
}

// Reads big-endian numbers at byte offsets. It does no range checks, so callers compare with
// size() or the frame's end first, and it holds a reference, so the bytes must outlive it.
struct FrameView {
    const Bytes& b;
    Int size() const { return static_cast<Int>(b.size()); }
    Int u8(Int o) const { return b[static_cast<std::size_t>(o)]; }
    Int s16(Int o) const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u8(o) << 8 | u8(o + 1))); }
    Int s32(Int o) const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(u8(o) << 24 | u8(o + 1) << 16 | u8(o + 2) << 8 | u8(o + 3))); }
};

// Walks the codes of one frame without unpacking them and returns the first problem, or an empty
// string if there is none. `r` is the header's offset and `end` the offset just past the frame;
// the caller must have made sure that the 18 header bytes lie between them.
std::string checkFrame(FrameView v, Int r, Int end, int index)
{
    std::string where = "frame " + std::to_string(index) + ": ";
    Int rowBytes = v.s16(r + 8);
    if (rowBytes < 0) return {};
    Int top = v.s16(r + 10), left = v.s16(r + 12), bottom = v.s16(r + 14), right = v.s16(r + 16);
    Int height = bottom - top, width = right - left;
    if (height < 0 || width < 0) return where + "inverted bounds";
    if (rowBytes * 8 < width) return where + "rowBytes " + std::to_string(rowBytes) + " does not fit a width of " + std::to_string(width);
    Int p = r + 18;
    for (Int col = 0; col < rowBytes && height > 0; ++col) {
        // Counts the rows still to fill in this column, and hides the `left` coordinate, which has
        // served its purpose by now.
        Int left = height;
        while (left > 0) {
            if (p >= end) return where + "the packed data ends inside column " + std::to_string(col);
            Int k = static_cast<std::int8_t>(static_cast<std::uint8_t>(v.u8(p)));
            Int rows = 0, operands = 0;
            // Mirrors packColumn: a code of 5 covers 5 rows with 5 bytes, -3 covers 3 rows with 1
            // byte, and -66 covers 2 * (66 - 64) = 4 rows with 2 bytes. A code of 0 covers nothing
            // and takes no operands, yet p still moves on, so the loop ends at the latest when the
            // data does.
            if (k > 0) { rows = k; operands = k; }
            else if (k >= -64 && k < 0) { rows = -k; operands = 1; }
            else if (k < -64) { rows = 2 * (-k - 64); operands = 2; }
            // A code must stop at the foot of its column: with 5 rows left, -6 is reported as
            // running 1 row past.
            if (rows > left)
                return where + "a code in column " + std::to_string(col) + " runs " + std::to_string(rows - left) + " rows past its end";
            if (p + 1 + operands > end) return where + "a code in column " + std::to_string(col) + " runs past the data";
            left -= rows;
            p += 1 + operands;
        }
    }
    return {};
}

} // namespace

// Follows the frame lengths from header to header and returns the first problem, or an empty
// string when the frames hold together.
std::string checkImag(const Bytes& data)
{
    FrameView v{data};
    if (v.size() < 2) return "no frame count";
    Int n = v.s16(0);
    if (n < 1) return "a frame count of " + std::to_string(n);
    Int r = 2;
    for (Int i = 0; i < n; ++i) {
        // The full header must fit before its length is read, and the length is checked before
        // checkFrame, which relies on both.
        if (r + 18 > v.size()) return "frame " + std::to_string(i) + " lies past the end";
        Int len = v.s32(r);
        if (len < 18 || r + len > v.size()) return "frame " + std::to_string(i) + "'s length leads outside the resource";
        auto p = checkFrame(v, r, r + len, static_cast<int>(i));
        if (!p.empty()) return p;
        r += len;
    }
    return {};
}

// The functions share one signature: parsed body and context in, the resource's bytes out, or
// nullopt when it cannot be built. A new image type needs such a function and a line here.
void registerImageTemplates(std::vector<std::pair<ResType, TemplateFn>>& out)
{
    out.emplace_back(os("ICON"), icon);
    out.emplace_back(os("CURS"), cursor);
    out.emplace_back(os("PICT"), picture);
    out.emplace_back(os("Imag"), imageFrames);
    out.emplace_back(os("CDEF"), controlDefinition);
}

} // namespace rez
