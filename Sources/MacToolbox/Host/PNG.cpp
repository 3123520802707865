// PNG files of one-bit pictures through libpng: the screenshots of the script host and their comparison.
#include "Host/Shell.h"

#include "App.h"
#include "Screen.h"

#include <png.h>

#include <cstring>

namespace {

// Holds a pointer to the caller's bytes, so they must outlive the read. `at` starts at 0 and stays
// at or below the size, since readFromBytes checks before it advances.
struct ReadCursor {
    const Bytes* bytes;
    std::size_t at;
};

void appendToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void readFromBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // Subtracting from the size, rather than adding length to `at`, cannot wrap round. png_error
    // does not return: it jumps to the setjmp in readRows, so the copy below is never reached on a
    // short file.
    if (cursor->bytes->size() - cursor->at < length) png_error(png, "truncated");
    std::memcpy(data, cursor->bytes->data() + cursor->at, length);
    cursor->at += length;
}

// Nothing is buffered between libpng and the vector, so there is nothing to flush.
void flushNothing(png_structp) {}

// libpng reports errors by longjmp, so everything with a destructor lives in the callers.
bool writeRows(Bytes& out, std::vector<png_bytep>& rows, png_uint_32 width, png_uint_32 height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the first pass; a later libpng error comes back here with a nonzero value,
    // frees both structs and returns false. `out` may then hold part of a file, which encodePNG
    // drops.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, appendToBytes, flushNothing);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readRows(const Bytes& file, Bytes& pixels, png_uint_32& width, png_uint_32& height)
{
    constexpr png_uint_32 kMaxSide = 1 << 14;
    ReadCursor cursor{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &cursor, readFromBytes);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Checked before the pixels are allocated, so a header alone can ask for no more than 16384 x
    // 16384 bytes.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) png_error(png, "size");
    // Whatever the file's format, read it as 8-bit grey without alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    // The 1 converts colour without a warning or error; the negative weights select libpng's own
    // defaults.
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    // Makes the row size asked for next reflect the conversions set above.
    png_read_update_info(png, info);
    // One byte per pixel is what keeps each png_read_row below inside its own stretch of `pixels`.
    if (png_get_rowbytes(png, info) != width) png_error(png, "format");
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<Bytes> HostShell::encodePNG(const Bytes& pixels, Int width, Int height)
{
    constexpr Int kMaxSide = 1 << 14;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    if (pixels.size() < static_cast<std::size_t>(width * height)) return std::nullopt;
    // One bit per pixel, grey 1 being white.
    std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    // Starts all white, so only black pixels need work and the spare bits at a row's end stay 1. A
    // width of 10 takes 2 bytes, 6 bits of them spare.
    Bytes packed(rowBytes * static_cast<std::size_t>(height), 0xFF);
    for (Int y = 0; y < height; ++y) {
        for (Int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 clears 0x20 in the row's second byte.
            if (pixels[static_cast<std::size_t>(y * width + x)] != 0)
                packed[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x >> 3)] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
        }
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // The rows point into `packed`, which must not be resized until writeRows is done.
    for (Int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = packed.data() + static_cast<std::size_t>(y) * rowBytes;
    Bytes out;
    if (!writeRows(out, rows, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height))) return std::nullopt;
    return out;
}

std::optional<HostShell::Picture> HostShell::decodePNG(const Bytes& file)
{
    Bytes grey;
    png_uint_32 width = 0, height = 0;
    if (!readRows(file, grey, width, height)) return std::nullopt;
    Picture picture{Bytes(grey.size(), 0), static_cast<Int>(width), static_cast<Int>(height)};
    // Turns grey back into encodePNG's convention, nonzero for black: 127 gives 1, 128 gives 0.
    for (std::size_t i = 0; i < grey.size(); ++i) picture.pixels[i] = grey[i] < 128 ? 1 : 0;
    return picture;
}

std::optional<Bytes> screenPNG()
{
    ScreenSnapshot shot = Screen::shared().snapshot();
    return HostShell::encodePNG(shot.pixels, shot.width, shot.height);
}
