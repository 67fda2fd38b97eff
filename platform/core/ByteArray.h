#pragma once
// Bytes as a value of the object model (stored in records, handed to
// loaders, kept in stores).
#include "platform/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {

class ByteArray : public Object {
public:
    ByteArray() = default;
    explicit ByteArray(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}
    explicit ByteArray(const std::string& text) : bytes(text.begin(), text.end()) {}

    std::size_t length() const { return bytes.size(); }
    std::string toText() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;

protected:
    std::string nativeClassName() const override { return "flash.utils::ByteArray"; }
};

using ByteArrayRef = std::shared_ptr<ByteArray>;

} // namespace ambrel
