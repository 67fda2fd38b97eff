/*
 * Moves blocks of a compressed movie into the scrambled order and back by plain copying. Each
 * direction checks the input length first, because the iterator offsets that follow rely on it.
 */
#include "platform/movie/Scramble.h"

#include "platform/movie/MovieError.h"

#include <openssl/sha.h>

#include <string>

namespace ambrel {

util::Bytes Scramble::scramble(util::ByteView movie) {
    if (movie.size() < 3 || movie[0] != 'C' || movie[1] != 'W' || movie[2] != 'S')
        throw MovieError("only a compressed movie (CWS) can be scrambled");
    if (movie.size() < 3 + kTail)
        throw MovieError("movie too short to scramble: " + std::to_string(movie.size()) + " bytes, at least " +
                         std::to_string(3 + kTail) + " needed");
    std::uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(movie.data(), movie.size(), digest);
    static_assert(kHead <= SHA256_DIGEST_LENGTH);
    util::Bytes out(digest, digest + kHead);
    // Flipping the top bit turns 'C' (0x43) into 0xC3.
    if (out[0] == 'C' && out[1] == 'W' && out[2] == 'S') out[0] ^= 0x80;
    // A 100-byte movie gives 16 head bytes, then bytes 67 to 99 (33), then bytes 3 to 66 (64): 113
    // in all, which unscramble turns back into 3 + 64 + 33 = 100.
    out.insert(out.end(), movie.begin() + 3 + kTail, movie.end());
    out.insert(out.end(), movie.begin() + 3, movie.begin() + 3 + kTail);
    return out;
}

util::Bytes Scramble::unscramble(util::ByteView in) {
    if (in.size() < kHead + kTail)
        throw MovieError("scrambled module too short: " + std::to_string(in.size()) + " bytes, at least " +
                         std::to_string(kHead + kTail) + " needed");
    util::Bytes out{'C', 'W', 'S'};
    out.reserve(3 + in.size() - kHead);
    out.insert(out.end(), in.end() - kTail, in.end());
    out.insert(out.end(), in.begin() + kHead, in.end() - kTail);
    return out;
}

} // namespace ambrel
