#pragma once
// PNG and JPEG bytes to BitmapData and back (PNG only, for screenshots).
// Malformed, truncated or oversized images raise ImageCodecError.
#include "platform/display/BitmapData.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ambrel {

class ImageCodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace imagecodec {

bool looksLikePng(const std::uint8_t* data, std::size_t size);
bool looksLikeJpeg(const std::uint8_t* data, std::size_t size);

// PNGs give transparent bitmaps, JPEGs opaque ones.
std::shared_ptr<BitmapData> decodePng(const std::uint8_t* data, std::size_t size);
std::shared_ptr<BitmapData> decodeJpeg(const std::uint8_t* data, std::size_t size);
// Picks the decoder by the leading signature.
std::shared_ptr<BitmapData> decode(const std::uint8_t* data, std::size_t size);
inline std::shared_ptr<BitmapData> decode(const std::vector<std::uint8_t>& bytes) {
    return decode(bytes.data(), bytes.size());
}

// An ARGB32 image surface (e.g. a rendered screen) or a bitmap as PNG bytes.
std::vector<std::uint8_t> encodePng(cairo_surface_t* image);
std::vector<std::uint8_t> encodePng(const BitmapData& bitmap);
// Writes the PNG to a file; throws ImageCodecError when the file cannot be written.
void writePngFile(cairo_surface_t* image, const std::string& path);

} // namespace imagecodec
} // namespace ambrel
