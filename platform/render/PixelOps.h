#pragma once
// Pixel loops shared by BitmapData, the filters and the renderer, on
// premultiplied ARGB32 buffers (stride in pixels).
#include "platform/geom/Geom.h"
#include "platform/render/PixelImage.h"

#include <cairo.h>

#include <cstdint>

namespace ambrel::pixel {

// Applies a colour transform (straight-alpha semantics) in place. Rendered
// content skips fully transparent pixels (offsets colour only what was drawn);
// BitmapData.colorTransform changes every pixel.
void applyColorTransform(std::uint32_t* px, int width, int height, int stride, const ColorTransform& ct,
                         bool skipTransparent);
void applyColorTransform(cairo_surface_t* image, const ColorTransform& ct, bool skipTransparent = true);

// Copies a rectangle of an image surface into a packed image (pixels outside the surface are transparent).
PixelImage readImage(cairo_surface_t* image, int x, int y, int width, int height);
// Writes a packed image into an image surface at (x, y), replacing pixels; clipped to the surface.
void writeImage(cairo_surface_t* image, const PixelImage& src, int x, int y);

} // namespace ambrel::pixel
