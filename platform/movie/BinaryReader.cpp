/*
 * Decodes little-endian values from a borrowed buffer, moving one cursor, pos_, forward. Reads
 * check the length before they move it, so after a failure it still marks where the read began,
 * and fail() reports that offset. Views from bytes() and rest() must not outlive the buffer.
 */
#include "platform/movie/BinaryReader.h"

#include <bit>
#include <cstring>

namespace ambrel {

void BinaryReader::fail(const std::string& why) const {
    throw MovieError(what_ + ": " + why + " (at byte " + std::to_string(pos_) + " of " + std::to_string(data_.size()) +
                     ")");
}

void BinaryReader::need(std::size_t count) const {
    // Comparing with what remains, not adding count to pos_, keeps a huge count from overflowing.
    if (count > remaining()) fail("truncated, " + std::to_string(count) + " more bytes expected");
}

std::uint8_t BinaryReader::u8() {
    need(1);
    return data_[pos_++];
}

std::uint16_t BinaryReader::u16() {
    need(2);
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t BinaryReader::u32() {
    need(4);
    std::uint32_t v = 0;
    // Starts at the highest byte: 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
}

double BinaryReader::f64() {
    need(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 8;
    // Takes over the bit pattern; no numeric conversion happens.
    return std::bit_cast<double>(v);
}

std::string BinaryReader::cstring() {
    // An empty body has no data pointer at all, and memchr wants a valid one
    // even for zero bytes.
    if (remaining() == 0) fail("text without its terminating zero byte");
    const auto* begin = data_.data() + pos_;
    const void* zero = std::memchr(begin, 0, remaining());
    if (!zero) fail("text without its terminating zero byte");
    auto len = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - begin);
    std::string s(reinterpret_cast<const char*>(begin), len);
    // Steps over the zero too: "ab" plus its zero gives length 2 and moves 3 bytes.
    pos_ += len + 1;
    return s;
}

util::ByteView BinaryReader::bytes(std::size_t count) {
    need(count);
    auto v = data_.subspan(pos_, count);
    pos_ += count;
    return v;
}

// At the end this is an empty view, not an error.
util::ByteView BinaryReader::rest() { return bytes(remaining()); }

} // namespace ambrel
