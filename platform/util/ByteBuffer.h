#pragma once
// A growable run of bytes with a read/write position and a byte order, the
// storage behind the runtime's byte arrays. Reading past the end throws
// EofError and leaves the position where it was.
#include "platform/util/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ambrel::util {

class ByteBuffer {
public:
    enum class Endian { Big, Little };

    ByteBuffer() = default;
    explicit ByteBuffer(Bytes bytes) : data_(std::move(bytes)) {}

    const Bytes& bytes() const { return data_; }
    std::size_t length() const { return data_.size(); }
    // Grows with zero bytes or truncates; a position past the new end moves to it.
    void setLength(std::size_t length);
    std::size_t position() const { return pos_; }
    // May lie past the end: reads there fail, writes fill the gap with zeros.
    void setPosition(std::size_t position) { pos_ = position; }
    std::size_t bytesAvailable() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    Endian endian() const { return endian_; }
    void setEndian(Endian e) { endian_ = e; }
    void clear();

    std::int8_t readInt8();
    std::uint8_t readUInt8();
    std::int16_t readInt16();
    std::uint16_t readUInt16();
    std::int32_t readInt32();
    std::uint32_t readUInt32();
    float readFloat();
    double readDouble();
    Bytes readBytes(std::size_t count);
    // `count` bytes as UTF-8 text, invalid sequences replaced by U+FFFD.
    std::string readUTFBytes(std::size_t count);
    // A 16-bit length in the buffer's byte order, then that many UTF-8 bytes.
    std::string readUTF();

    void writeInt8(std::int8_t v) { writeUInt8(static_cast<std::uint8_t>(v)); }
    void writeUInt8(std::uint8_t v);
    void writeInt16(std::int16_t v) { writeUInt16(static_cast<std::uint16_t>(v)); }
    void writeUInt16(std::uint16_t v);
    void writeInt32(std::int32_t v) { writeUInt32(static_cast<std::uint32_t>(v)); }
    void writeUInt32(std::uint32_t v);
    void writeFloat(float v);
    void writeDouble(double v);
    void writeBytes(ByteView bytes);
    void writeUTFBytes(std::string_view text);
    // Throws std::length_error for a text longer than 65535 bytes, writing nothing.
    void writeUTF(std::string_view text);

private:
    template <class U> U readUnsigned();
    template <class U> void writeUnsigned(U v);
    const std::uint8_t* take(std::size_t count); // advances, or throws EofError
    void put(const std::uint8_t* p, std::size_t count);

    Bytes data_;
    std::size_t pos_ = 0;
    Endian endian_ = Endian::Big;
};

} // namespace ambrel::util
