#pragma once
// A packed pixel buffer: what filters read and write, and what the pixel
// loops copy in and out of image surfaces.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ambrel {

// Premultiplied ARGB32 pixels, tightly packed (stride == width).
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;
    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h, 0) {}
    std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
};

} // namespace ambrel
