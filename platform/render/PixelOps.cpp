/*
 * Works directly on the memory of Cairo image surfaces. The surface functions flush before
 * touching the pixels, so pending drawing has landed, and those that write mark the surface dirty
 * afterwards so that Cairo drops anything it cached. Cairo's strides are in bytes and are divided
 * by 4 for the pixel pointers used here. A surface without accessible data is left alone, and
 * reading it gives a transparent image.
 */
#include "platform/render/PixelOps.h"

#include "platform/render/Pixel.h"

#include <algorithm>
#include <cstring>

namespace ambrel::pixel {

void applyColorTransform(std::uint32_t* px, int width, int height, int stride, const ColorTransform& ct,
                         bool skipTransparent) {
    // Beyond saving time, this avoids the rounding loss of converting to straight alpha and back.
    if (ct.isIdentity()) return;
    // A transparent pixel stays transparent unless the alpha offset raises it.
    if (ct.alphaOffset <= 0) skipTransparent = true;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = px + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            if (p == 0 && skipTransparent) continue;
            std::uint32_t s = unpremultiply(p);
            // Multipliers and offsets apply to straight values, with offsets on the 0 to 255
            // scale: alpha 255 with multiplier 0.5 and offset 0 gives 127.5, which clampByte
            // rounds to 128.
            double a = (s >> 24) * ct.alphaMultiplier + ct.alphaOffset;
            double r = ((s >> 16) & 0xFF) * ct.redMultiplier + ct.redOffset;
            double g = ((s >> 8) & 0xFF) * ct.greenMultiplier + ct.greenOffset;
            double b = (s & 0xFF) * ct.blueMultiplier + ct.blueOffset;
            std::uint32_t out = (std::uint32_t(clampByte(a)) << 24) | (std::uint32_t(clampByte(r)) << 16) |
                                (std::uint32_t(clampByte(g)) << 8) | clampByte(b);
            // The new alpha scales the colours here, so a pixel whose alpha fell to 0 is stored as
            // plain 0.
            row[x] = premultiply(out);
        }
    }
}

void applyColorTransform(cairo_surface_t* image, const ColorTransform& ct, bool skipTransparent) {
    if (ct.isIdentity()) return;
    cairo_surface_flush(image);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
    if (!data) return;
    applyColorTransform(data, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
                        cairo_image_surface_get_stride(image) / 4, ct, skipTransparent);
    cairo_surface_mark_dirty(image);
}

PixelImage readImage(cairo_surface_t* image, int x, int y, int width, int height) {
    PixelImage out(std::max(0, width), std::max(0, height));
    cairo_surface_flush(image);
    auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    if (!data) return out;
    int sw = cairo_image_surface_get_width(image), sh = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image) / 4;
    // The overlap of request and surface. With x = -2 and width = 5 on a surface 10 wide, x0 = 0
    // and x1 = 3, and the three pixels land in columns 2 to 4 of the result.
    int x0 = std::max(x, 0), x1 = std::min(x + width, sw);
    int y0 = std::max(y, 0), y1 = std::min(y + height, sh);
    // A negative width would turn into a huge byte count in memcpy. Rows need no such test, since
    // the loop simply does not run.
    if (x1 <= x0) return out;
    for (int yy = y0; yy < y1; ++yy)
        std::memcpy(&out.at(x0 - x, yy - y), data + static_cast<std::ptrdiff_t>(yy) * stride + x0,
                    static_cast<std::size_t>(x1 - x0) * 4);
    return out;
}

// Clips like readImage, but skips the part of the source that falls outside: at x = -2 each row is
// copied from source column 2 on.
void writeImage(cairo_surface_t* image, const PixelImage& src, int x, int y) {
    cairo_surface_flush(image);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
    if (!data) return;
    int sw = cairo_image_surface_get_width(image), sh = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image) / 4;
    int x0 = std::max(x, 0), x1 = std::min(x + src.width, sw);
    int y0 = std::max(y, 0), y1 = std::min(y + src.height, sh);
    if (x1 <= x0) return;
    for (int yy = y0; yy < y1; ++yy)
        std::memcpy(data + static_cast<std::ptrdiff_t>(yy) * stride + x0,
                    src.px.data() + std::size_t(yy - y) * src.width + (x0 - x), static_cast<std::size_t>(x1 - x0) * 4);
    cairo_surface_mark_dirty(image);
}

} // namespace ambrel::pixel
