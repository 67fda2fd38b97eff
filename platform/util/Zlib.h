#pragma once
// zlib (RFC 1950) and raw deflate (RFC 1951) streams. Inflation stops at a
// caller's cap, so a small hostile input cannot claim a huge allocation.
#include "platform/util/Bytes.h"

#include <cstddef>

namespace ambrel::util {

// Deflate's ceiling: a 258-byte match in two bits, 1032 bytes out per byte in.
inline constexpr std::size_t kDeflateMaxRatio = 1032;

// Throw ZlibError for corrupt or truncated input, data after the end of the
// stream, or output beyond maxOut bytes. Memory stays within one and a half
// times maxOut while inflating; expected, when the container declares the
// length (capped at maxOut), is reserved at once and the output not moved,
// as far as the input can inflate to (1032 bytes per byte, deflate's
// ceiling): past that the output grows as it arrives.
Bytes inflate(ByteView data, std::size_t maxOut);
Bytes inflateRaw(ByteView data, std::size_t maxOut);
Bytes inflate(ByteView data, std::size_t maxOut, std::size_t expected);
Bytes inflateRaw(ByteView data, std::size_t maxOut, std::size_t expected);

Bytes deflate(ByteView data);
Bytes deflateRaw(ByteView data);

} // namespace ambrel::util
