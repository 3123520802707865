// Contact sheets: every 'Imag', 'PICT' and 'ICON' of a compiled resource file as a PNG, its frames laid
// out in a grid with their numbers above them, so pictures can be reviewed without playing.
#include "Sheet.h"

#include "Compiler.h"

#include "Game/Images.h"

#include "MacToolbox/Picture.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Grey levels of the finished sheet. The margin's 200 lies between white paper and black ink, so
// the edge of a mostly white frame still shows.
constexpr std::uint8_t kPaper = 255, kInk = 0, kMargin = 200;
// Distances in pixels before scaling. The label strip is 8 high: digits fill rows 1 to 5, which
// leaves two clear rows above the frame.
constexpr Int kGap = 6, kLabel = 8, kMaxRowWidth = 1100;

// Digits 3 wide and 5 tall, a row of three bits each.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

struct Canvas {
    Int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    Canvas(Int w, Int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kMargin) {}
    void set(Int x, Int y, std::uint8_t v)
    {
        // Clipping matters for labels: above a last frame 1 pixel wide the sheet ends 7 columns
        // after x, while a three-digit number needs 11.
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y * width + x)] = v;
    }
    // Draws n in decimal from its top left corner. n must not be negative, because each character
    // is used as an index into kDigits.
    void number(Int x, Int y, Int n)
    {
        std::string digits = std::to_string(n);
        for (char d : digits) {
            // 4 >> col tests the three bits from the left, so a row value of 6 inks columns 0 and
            // 1.
            for (Int row = 0; row < 5; ++row)
                for (Int col = 0; col < 3; ++col)
                    if (kDigits[d - '0'][row] & (4 >> col)) set(x + col, y + row, kInk);
            x += 4;
        }
    }
};

struct Frame {
    Int number = 0;
    BitMap bits;
};

// Lays the frames out left to right, wrapping rows, each under its number; scale repeats every pixel.
bool writeSheet(const std::string& path, const std::vector<Frame>& frames, Int scale)
{
    // The corner of the picture itself, below its label; places[i] belongs to frames[i].
    struct Place { Int x, y; };
    std::vector<Place> places;
    // Starting from 1 by 1 keeps the sheet from being empty when there are no frames.
    Int x = kGap, y = kGap, rowHeight = 0, width = 1, height = 1;
    for (const Frame& f : frames) {
        Int w = std::max<Int>(f.bits.bounds.width(), 1), h = std::max<Int>(f.bits.bounds.height(), 1);
        // The first test keeps a frame wider than the limit from wrapping off a row that is still
        // empty; it simply makes the sheet wider.
        if (x > kGap && x + w > kMaxRowWidth) {
            x = kGap;
            y += rowHeight + kLabel + kGap;
            rowHeight = 0;
        }
        places.push_back({x, y + kLabel});
        width = std::max(width, x + w + kGap);
        height = std::max(height, y + kLabel + h + kGap);
        rowHeight = std::max(rowHeight, h);
        // A step of at least 16 keeps the numbers of narrow neighbours apart: four digits take 15
        // columns.
        x += std::max<Int>(w, 16) + kGap;
    }
    Canvas sheet(width, height);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const BitMap& bm = frames[i].bits;
        sheet.number(places[i].x, places[i].y - kLabel + 1, frames[i].number);
        // A bitmap's bounds need not begin at 0, so reading starts at left and top while drawing
        // starts at the cell's corner.
        for (Int v = 0; v < bm.bounds.height(); ++v)
            for (Int h = 0; h < bm.bounds.width(); ++h)
                sheet.set(places[i].x + h, places[i].y + v,
                          bm.get(bm.bounds.left + h, bm.bounds.top + v) ? kInk : kPaper);
    }
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width * scale * height * scale));
    for (Int v = 0; v < height * scale; ++v)
        for (Int h = 0; h < width * scale; ++h)
            scaled[static_cast<std::size_t>(v * width * scale + h)] =
                sheet.pixels[static_cast<std::size_t>((v / scale) * width + h / scale)];
    return rez::writeGreyPng(path, scaled, width * scale, height * scale);
}

// Walks a 16-bit frame count followed by frames that each begin with a 32-bit length. The length
// counts from its own first byte, so a frame at 2 with length 50 puts the next at 52.
std::vector<Frame> imagFrames(const Bytes& data)
{
    Handle res = makeHandle(data);
    std::vector<Frame> frames;
    const Int n = res->s16(0);
    Int offset = 2;
    for (Int i = 0; i < n && res->has(offset, 4); ++i) {
        Int next = offset + res->s32(offset);
        Int at = offset;
        BitMap bm;
        UnpackFrame(res, at, bm);
        frames.push_back({i, bm});
        // A zero or negative length would keep the walk in place or send it back; the frame just
        // unpacked is kept.
        if (next <= offset) break;
        offset = next;
    }
    return frames;
}

BitMap pictBits(const Bytes& data)
{
    Handle pic = makeHandle(data);
    Rect frame = picFrame(pic);
    // Moves the picture's frame to the origin, so the port needs only its height and width.
    Rect local{0, 0, frame.height(), frame.width()};
    if (local.height() <= 0 || local.width() <= 0 || local.height() > 4096 || local.width() > 4096) return BitMap{};
    GrafPtr port = GrafPort::make(local);
    // The current port is global state, so it is put back once the picture is drawn.
    GrafPtr saved = thePort;
    SetPort(port);
    DrawPicture(pic, local);
    SetPort(saved);
    return port->portBits;
}

BitMap iconBits(const Bytes& data)
{
    BitMap bm(Rect{0, 0, 32, 32});
    for (Int v = 0; v < 32; ++v)
        for (Int h = 0; h < 32; ++h) {
            // Four bytes make a row, with the leftmost pixel in the high bit: h = 10 reads byte 1
            // of the row with mask 0x20. Pixels past the end of short data stay unset.
            std::size_t byte = static_cast<std::size_t>(v * 4 + h / 8);
            if (byte < data.size() && (data[byte] & (0x80 >> (h % 8)))) bm.set(h, v, true);
        }
    return bm;
}

} // namespace

// Stops at the first sheet that cannot be written and answers 1; sheets written before it stay in
// the folder. Entries of other types are passed over.
int writeContactSheets(const std::string& folder, const std::string& file, Int scale)
{
    auto rf = ResourceFile::read(file, 0);
    if (!rf || !rf->isResourceFile()) {
        std::fprintf(stderr, "%s: not a resource file I can read\n", file.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int written = 0;
    for (const auto& e : rf->entries) {
        std::vector<Frame> frames;
        std::string kind;
        if (e.type == os("Imag")) { kind = "Imag"; frames = imagFrames(e.data); }
        else if (e.type == os("PICT")) { kind = "PICT"; frames.push_back({0, pictBits(e.data)}); }
        else if (e.type == os("ICON")) { kind = "ICON"; frames.push_back({0, iconBits(e.data)}); }
        else continue;
        std::string path = folder + "/" + kind + "-" + std::to_string(e.id) + ".png";
        if (!writeSheet(path, frames, scale)) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d contact sheets in %s\n", written, folder.c_str());
    return 0;
}
