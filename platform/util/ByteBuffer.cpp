/*
 * Every read goes through take and every write that carries data through put; these two check
 * bounds and advance the position. Numbers are assembled byte by byte in the chosen order, so the
 * host's own byte order plays no part. Signed and floating-point values are the unsigned ones with
 * their bits reinterpreted.
 */
#include "platform/util/ByteBuffer.h"

#include "platform/util/Errors.h"
#include "platform/util/Text.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace ambrel::util {

void ByteBuffer::setLength(std::size_t length) {
    data_.resize(length, 0);
    if (pos_ > length) pos_ = length;
}

// The byte order is kept.
void ByteBuffer::clear() {
    data_.clear();
    pos_ = 0;
}

// The pointer leads into data_ and holds only until the buffer next changes size, so callers use
// it at once. Comparing count with what is left avoids an overflow in pos_ + count.
const std::uint8_t* ByteBuffer::take(std::size_t count) {
    if (count > bytesAvailable())
        throw EofError("End of file was encountered: " + std::to_string(count) + " bytes wanted, " +
                       std::to_string(bytesAvailable()) + " available");
    const std::uint8_t* p = data_.data() + pos_;
    pos_ += count;
    return p;
}

// p must not point into this buffer, because the resize may move the storage.
void ByteBuffer::put(const std::uint8_t* p, std::size_t count) {
    // An empty write does not grow the buffer, even with the position past the end.
    if (count == 0) return;
    if (count > data_.max_size() - pos_) throw std::length_error("byte buffer too long");
    // Also fills the gap before pos_: with length 2 and position 5, writing one byte gives length
    // 6 with three zeros between.
    if (pos_ + count > data_.size()) data_.resize(pos_ + count, 0);
    std::memcpy(data_.data() + pos_, p, count);
    pos_ += count;
}

template <class U> U ByteBuffer::readUnsigned() {
    const std::uint8_t* p = take(sizeof(U));
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        // Picks the bytes from most to least significant. The bytes 01 02 read as 0x0102 in big
        // order and as 0x0201 in little.
        const std::size_t at = endian_ == Endian::Big ? i : sizeof(U) - 1 - i;
        v = static_cast<U>((v << 8) | p[at]);
    }
    return v;
}

template <class U> void ByteBuffer::writeUnsigned(U v) {
    std::uint8_t b[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i) {
        const std::uint8_t byte = static_cast<std::uint8_t>(v >> (8 * i)); // i-th least significant
        // The mirror of readUnsigned: in big order the lowest byte of 0x0102 goes last, giving 01
        // 02.
        b[endian_ == Endian::Big ? sizeof(U) - 1 - i : i] = byte;
    }
    put(b, sizeof(U));
}

std::int8_t ByteBuffer::readInt8() { return static_cast<std::int8_t>(readUInt8()); }
std::uint8_t ByteBuffer::readUInt8() { return *take(1); }
std::int16_t ByteBuffer::readInt16() { return static_cast<std::int16_t>(readUnsigned<std::uint16_t>()); }
std::uint16_t ByteBuffer::readUInt16() { return readUnsigned<std::uint16_t>(); }
std::int32_t ByteBuffer::readInt32() { return static_cast<std::int32_t>(readUnsigned<std::uint32_t>()); }
std::uint32_t ByteBuffer::readUInt32() { return readUnsigned<std::uint32_t>(); }
float ByteBuffer::readFloat() { return std::bit_cast<float>(readUnsigned<std::uint32_t>()); }
double ByteBuffer::readDouble() { return std::bit_cast<double>(readUnsigned<std::uint64_t>()); }

Bytes ByteBuffer::readBytes(std::size_t count) {
    const std::uint8_t* p = take(count);
    return Bytes(p, p + count);
}

// The position moves by count, though the returned text can differ in length where invalid bytes
// were replaced.
std::string ByteBuffer::readUTFBytes(std::size_t count) {
    const std::uint8_t* p = take(count);
    return sanitizeUtf8(std::string_view(reinterpret_cast<const char*>(p), count));
}

std::string ByteBuffer::readUTF() {
    const std::size_t start = pos_;
    const std::uint16_t n = readUInt16();
    // Checked here because readUTFBytes would throw with the length already consumed. If the
    // length itself is cut short, readUInt16 throws before moving.
    if (n > bytesAvailable()) {
        pos_ = start; // a failed read moves nothing
        // The position is back before the length, so its two bytes are subtracted: length 5
        // followed by three bytes reports 3 available.
        throw EofError("End of file was encountered: text of " + std::to_string(n) + " bytes, " +
                       std::to_string(bytesAvailable() - 2) + " available");
    }
    return readUTFBytes(n);
}

void ByteBuffer::writeUInt8(std::uint8_t v) { put(&v, 1); }
void ByteBuffer::writeUInt16(std::uint16_t v) { writeUnsigned(v); }
void ByteBuffer::writeUInt32(std::uint32_t v) { writeUnsigned(v); }
void ByteBuffer::writeFloat(float v) { writeUnsigned(std::bit_cast<std::uint32_t>(v)); }
void ByteBuffer::writeDouble(double v) { writeUnsigned(std::bit_cast<std::uint64_t>(v)); }
void ByteBuffer::writeBytes(ByteView bytes) { put(bytes.data(), bytes.size()); }
void ByteBuffer::writeUTFBytes(std::string_view text) {
    put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void ByteBuffer::writeUTF(std::string_view text) {
    // Tested before the length goes out, since 16 bits cannot hold more and a cast would cut it.
    if (text.size() > 0xFFFF)
        throw std::length_error("text of " + std::to_string(text.size()) + " bytes is too long for writeUTF");
    writeUInt16(static_cast<std::uint16_t>(text.size()));
    writeUTFBytes(text);
}

} // namespace ambrel::util
