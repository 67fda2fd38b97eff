#pragma once
// Little-endian writing into a growing byte vector (the counterpart of
// BinaryReader).
#include "platform/util/Bytes.h"

#include <cstdint>
#include <string_view>

namespace ambrel {

class BinaryWriter {
public:
    util::Bytes& bytes() { return out_; }
    util::Bytes take() { return std::move(out_); }

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void f64(double v);
    // The text and a terminating zero; a zero byte inside the text is an
    // error (it would cut the text short when read back).
    void cstring(std::string_view s);
    void bytes(util::ByteView b) { out_.insert(out_.end(), b.begin(), b.end()); }

private:
    util::Bytes out_;
};

} // namespace ambrel
