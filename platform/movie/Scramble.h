#pragma once
// The resource server's scrambling of code modules, and its inverse. A
// scrambled module is: a head of kHead bytes that carries nothing, the
// movie's bytes from offset 3 + kTail to the end, then the kTail bytes that
// belong right after the "CWS" signature; the signature itself is dropped.
// Unscrambling restores "CWS", the tail block and the middle, so the output
// is 3 + (length - kHead) bytes. Both sides must use the same two numbers.
#include "platform/util/Bytes.h"

#include <cstddef>

namespace ambrel {

struct Scramble {
    static constexpr std::size_t kHead = 16;
    static constexpr std::size_t kTail = 64;

    // Input: a compressed movie ("CWS") of at least 3 + kTail bytes, else
    // MovieError. The head is derived from the input (reproducible builds)
    // and never starts with "CWS", so the result always reads as scrambled.
    static util::Bytes scramble(util::ByteView movie);
    // Input of fewer than kHead + kTail bytes: MovieError.
    static util::Bytes unscramble(util::ByteView scrambled);
};

} // namespace ambrel
