// The one place the compiler reads SVG files: librsvg draws the document, or one element of it by its id,
// into a cairo surface of the size asked for; the grey and coverage come out for the one-bit conversion.
#include "Compiler.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace rez {

namespace {

// Lets unique_ptr drop the reference to the handle on each of renderSvg's return paths.
struct GObjectFree {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// Takes over the error: the message is copied before the GError that owns it is freed, so the
// caller must not use the pointer again.
std::string takeError(GError* error, const char* fallback)
{
    if (!error) return fallback;
    std::string message = error->message;
    g_error_free(error);
    return message;
}

// The document's own size in pixels: its width and height, else its viewBox.
bool naturalSize(RsvgHandle* handle, double& width, double& height)
{
    // This succeeds when the document's width and height can be turned into pixels; a zero size is
    // then refused without a look at the viewBox.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return width > 0 && height > 0;
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength w{}, h{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    if (!hasViewBox) return false;
    width = viewBox.width;
    height = viewBox.height;
    return width > 0 && height > 0;
}

} // namespace

// Checks everything that can be refused before it creates a surface: the document, the element,
// then the size. Whenever the answer is nullopt, problem says why.
std::optional<GreyImage> renderSvg(const Bytes& file, const std::string& elementId,
                                   std::optional<std::pair<Int, Int>> size, std::string& problem)
{
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectFree> handle(
        rsvg_handle_new_from_data(file.data(), file.size(), &error));
    if (!handle) {
        problem = "not an SVG document I can read (" + takeError(error, "no reason given") + ")";
        return std::nullopt;
    }
    // librsvg wants an element's id in the form of a fragment, with a leading '#'.
    std::string target = elementId.empty() ? std::string() : "#" + elementId;
    if (!target.empty() && !rsvg_handle_has_sub(handle.get(), target.c_str())) {
        problem = "the SVG document has no element with id \"" + elementId + "\"";
        return std::nullopt;
    }
    double naturalWidth = 0, naturalHeight = 0;
    bool known = naturalSize(handle.get(), naturalWidth, naturalHeight);
    Int width = 0, height = 0;
    // A size asked for wins over the document's own. Without one, a single element is also given
    // the size of the whole document, not of its own outline.
    if (size) {
        width = size->first;
        height = size->second;
    } else if (known) {
        // Rounds to the nearest pixel: 15.5 gives 16, while 0.4 gives 0 and is refused just below.
        width = static_cast<Int>(std::lround(naturalWidth));
        height = static_cast<Int>(std::lround(naturalHeight));
    } else {
        problem = "the SVG document gives no size: name one with size {width, height}";
        return std::nullopt;
    }
    if (width <= 0 || height <= 0) {
        problem = "an image of " + std::to_string(width) + " by " + std::to_string(height) + " pixels is empty";
        return std::nullopt;
    }
    if (width > 4096 || height > 4096) {
        problem = "larger than 4096 by 4096 pixels";
        return std::nullopt;
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    // Drawing a layer keeps the element where it stands in the full document, so a small element
    // does not grow to fill the viewport.
    gboolean drawn = target.empty() ? rsvg_handle_render_document(handle.get(), cr, &viewport, &error)
                                    : rsvg_handle_render_layer(handle.get(), cr, target.c_str(), &viewport, &error);
    cairo_destroy(cr);
    // Drawing still pending must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    if (!drawn) {
        cairo_surface_destroy(surface);
        problem = "the SVG document could not be drawn (" + takeError(error, "no reason given") + ")";
        return std::nullopt;
    }

    // grey and opaque are filled in step, row by row, so pixel x, y is at y * width + x in both.
    GreyImage image;
    image.width = width;
    image.height = height;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so the step from one to the next is the stride in bytes, not four times
    // the width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (Int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (Int x = 0; x < width; ++x) {
            std::uint32_t px = row[x];
            // ARGB32 pixels are whole 32-bit words in the machine's byte order; reading them as
            // words makes these shifts hold on any machine.
            unsigned a = px >> 24;
            // Premultiplied: the colour of a partly covered pixel is its own colour scaled by coverage.
            double r = 0, g = 0, b = 0;
            // Dividing by coverage undoes the scaling: a red of 64 at coverage 128 comes back as
            // 127.5. Coverage 0 would divide by zero, so such a pixel keeps grey 0 and is marked
            // not opaque.
            if (a > 0) {
                r = ((px >> 16) & 0xFF) * 255.0 / a;
                g = ((px >> 8) & 0xFF) * 255.0 / a;
                b = (px & 0xFF) * 255.0 / a;
            }
            // The weights add up to 1, so white stays at 255.
            double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            image.grey.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(luma), 0L, 255L)));
            // Coverage becomes a yes or no at the halfway mark: 127 is left out, 128 is in.
            image.opaque.push_back(a >= 128);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

} // namespace rez
