#pragma once
// Little-endian reading over a borrowed run of bytes. Every read is checked
// against the end, so a truncated or hostile movie yields a MovieError that
// names what was being read, never a read past the buffer.
#include "platform/movie/MovieError.h"
#include "platform/util/Bytes.h"

#include <cstdint>
#include <string>

namespace ambrel {

class BinaryReader {
public:
    BinaryReader(util::ByteView data, std::string what) : data_(data), what_(std::move(what)) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    // Up to the next zero byte (consumed); no zero byte before the end is an error.
    std::string cstring();
    util::ByteView bytes(std::size_t count);
    util::ByteView rest();

    [[noreturn]] void fail(const std::string& why) const;

private:
    void need(std::size_t count) const;

    util::ByteView data_;
    std::string what_;
    std::size_t pos_ = 0;
};

} // namespace ambrel
