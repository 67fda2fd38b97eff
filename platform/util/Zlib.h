#pragma once
// zlib (RFC 1950) and raw deflate (RFC 1951) streams. Inflation stops at a
// caller's cap, so a small hostile input cannot claim a huge allocation.
#include "platform/util/Bytes.h"

#include <cstddef>

namespace ambrel::util {

// Throw ZlibError for corrupt or truncated input, data after the end of the
// stream, or output beyond maxOut bytes.
Bytes inflate(ByteView data, std::size_t maxOut);
Bytes inflateRaw(ByteView data, std::size_t maxOut);

Bytes deflate(ByteView data);
Bytes deflateRaw(ByteView data);

} // namespace ambrel::util
