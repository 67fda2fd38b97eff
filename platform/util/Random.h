#pragma once
// Random numbers. Ordinary draws (layout, jitter, cache-busting numbers) come
// from a seedable source so that tests can replay them; secrets (passwords,
// keys, padding) come only from the CSPRNG functions below.
#include "platform/util/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <random>

namespace ambrel::util {

class Random {
public:
    Random(); // seeded from the CSPRNG
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // The process's source; tests seed it to replay a run.
    static Random& global();

    void seed(std::uint64_t seed) { engine_.seed(seed); }
    double random(); // in [0, 1)

private:
    std::mt19937_64 engine_;
};

// Throw CryptoError when the CSPRNG cannot deliver.
Bytes secureBytes(std::size_t count);
double secureRandom(); // in [0, 1)

} // namespace ambrel::util
