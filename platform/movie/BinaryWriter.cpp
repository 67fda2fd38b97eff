/*
 * Appends values lowest byte first to one growing vector, in the layout BinaryReader reads back.
 */
#include "platform/movie/BinaryWriter.h"

#include "platform/movie/MovieError.h"

#include <bit>
#include <string>

namespace ambrel {

void BinaryWriter::u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void BinaryWriter::u32(std::uint32_t v) {
    // 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::f64(double d) {
    auto v = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::cstring(std::string_view s) {
    // Checked before anything is appended, so a refused text leaves the output unchanged. The
    // message shows the text up to its zero.
    if (s.find('\0') != std::string_view::npos)
        throw MovieError("a name may not contain a zero byte: " + std::string(s.data()));
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}

} // namespace ambrel
