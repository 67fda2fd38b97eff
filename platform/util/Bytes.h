#pragma once
// The byte types the utilities exchange, and the two conversions callers need
// between bytes and the std::string that holds text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::util {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline Bytes toBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline ByteView asBytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }
inline std::string toString(ByteView b) { return std::string(b.begin(), b.end()); }

} // namespace ambrel::util
