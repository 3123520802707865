// The one place the compiler reads PNG files, through libpng's simplified reader: grey with alpha, so that
// cursors can keep their clear pixels (the host's screenshot reader drops alpha).
#include "Compiler.h"

#include <png.h>

namespace rez {

// Dark opaque pixels are ink; a pixel less than half opaque is transparent and never ink.
std::optional<Bitmap> decodePng(const Bytes& file, std::string& problem)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        problem = image.message;
        return std::nullopt;
    }
    image.format = PNG_FORMAT_GA;
    if (image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        problem = "larger than 4096 by 4096 pixels";
        return std::nullopt;
    }
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        problem = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap bm;
    bm.width = image.width;
    bm.height = image.height;
    for (std::size_t i = 0; i < static_cast<std::size_t>(bm.width * bm.height); ++i) {
        bool opaque = pixels[2 * i + 1] >= 128;
        bm.opaque.push_back(opaque);
        bm.ink.push_back(opaque && pixels[2 * i] < 128);
    }
    return bm;
}

} // namespace rez
