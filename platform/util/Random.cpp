/*
 * Draws ordinary numbers from a Mersenne Twister and secret ones from OpenSSL's RAND_bytes; both
 * become doubles through unitFrom, and a default-constructed source takes its seed from the
 * CSPRNG.
 */
#include "platform/util/Random.h"

#include "platform/util/Errors.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace ambrel::util {

namespace {

// The top 53 bits as a double in [0, 1): every value equally likely, 1 never reached.
double unitFrom(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

// Byte order does not matter here, as all eight bytes are equally random.
std::uint64_t secureWord() {
    const Bytes b = secureBytes(sizeof(std::uint64_t));
    std::uint64_t v;
    std::memcpy(&v, b.data(), sizeof v);
    return v;
}

} // namespace

Random::Random() : engine_(secureWord()) {}

Random& Random::global() {
    static Random source;
    return source;
}

double Random::random() { return unitFrom(engine_()); }

Bytes secureBytes(std::size_t count) {
    Bytes out(count);
    for (std::size_t at = 0; at < count;) {
        // RAND_bytes takes an int, so larger requests are filled in several calls; a failure in
        // one throws and no partly filled buffer is returned.
        const std::size_t n = std::min<std::size_t>(count - at, INT_MAX);
        if (RAND_bytes(out.data() + at, static_cast<int>(n)) != 1) throw CryptoError("the system CSPRNG failed");
        at += n;
    }
    return out;
}

double secureRandom() { return unitFrom(secureWord()); }

} // namespace ambrel::util
