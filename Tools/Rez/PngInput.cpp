// The one place the compiler reads PNG files, through libpng's simplified reader: grey with alpha, so that
// cursors and sprites keep their clear pixels (the host's screenshot reader drops alpha).
#include "Compiler.h"

#include <png.h>

namespace rez {

std::optional<GreyImage> decodePng(const Bytes& file, std::string& problem)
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
    GreyImage grey;
    grey.width = image.width;
    grey.height = image.height;
    for (std::size_t i = 0; i < static_cast<std::size_t>(grey.width * grey.height); ++i) {
        grey.grey.push_back(pixels[2 * i]);
        grey.opaque.push_back(pixels[2 * i + 1] >= 128);
    }
    return grey;
}

bool writeGreyPng(const std::string& path, const std::vector<std::uint8_t>& pixels, Int width, Int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

} // namespace rez
