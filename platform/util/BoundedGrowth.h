#pragma once
// Growth of an output buffer whose final size is only bounded, not known
// (an inflating stream, an archive entry whose size is a claim). A vector
// left to grow by itself doubles past the bound and holds the old copy while
// it moves: three times the bound at the moment the output is refused.
#include "platform/util/Bytes.h"

#include <algorithm>
#include <cstddef>

namespace ambrel::util {

// Makes room for `wanted` bytes (at most `limit`) in `out`, whose capacity
// never passes `limit`: doubling while the new buffer stays at most half the
// limit, then the limit itself. The old buffer and the new one together stay
// within one and a half times the limit, and within five times what `out`
// holds, so a buffer that is never filled never costs its bound.
inline void reserveWithin(Bytes& out, std::size_t wanted, std::size_t limit) {
    if (wanted <= out.capacity()) return;
    const std::size_t next = out.capacity() < limit / 4 ? std::max(out.capacity() * 2, wanted) : limit;
    out.reserve(std::min(std::max(next, wanted), limit));
}

} // namespace ambrel::util
