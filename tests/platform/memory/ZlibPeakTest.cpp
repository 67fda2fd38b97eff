// The most memory inflating holds at once, counted by the allocation
// functions below: a stream refused at its cap must not have cost several
// times the cap first.
#include "platform/util/Errors.h"
#include "platform/util/Zlib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (counting) {
        long long now = live += static_cast<long long>(malloc_usable_size(p));
        long long was = peak;
        while (now > was && !peak.compare_exchange_weak(was, now)) {
        }
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    if (counting) live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

// The peak of bytes held above the level at the start (frees of older
// blocks may take the level below zero).
template <class F> long long peakOf(F&& f) {
    live = 0;
    peak = 0;
    counting = true;
    try {
        f();
    } catch (...) {
        counting = false;
        throw;
    }
    counting = false;
    return peak;
}

} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

using namespace ambrel::util;

TEST(ZlibPeak, ARefusedStreamCostsLittleMoreThanItsCap) {
    // A stream of 8 MiB, refused by caps just above the sizes where a
    // doubling buffer moves (the worst case for growth).
    const Bytes packed = deflate(Bytes(8u << 20, 0));
    for (std::size_t cap : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1, (std::size_t{3} << 20) + 12345}) {
        long long plain = peakOf([&] { EXPECT_THROW(inflate(packed, cap), ZlibError); });
        EXPECT_LE(plain, static_cast<long long>(cap) * 3 / 2 + (256 << 10)) << "cap " << cap;
        // With the declared length the buffer is reserved once and never moves.
        long long declared = peakOf([&] { EXPECT_THROW(inflate(packed, cap, cap), ZlibError); });
        EXPECT_LE(declared, static_cast<long long>(cap) + (256 << 10)) << "cap " << cap;
    }
}

TEST(ZlibPeak, AStreamWithinItsCapIsReadWhole) {
    Bytes data(3u << 20);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 >> 7);
    const Bytes packed = deflate(data);
    for (std::size_t expected : {std::size_t{0}, data.size(), data.size() / 3}) {
        Bytes back;
        long long held = peakOf([&] { back = inflate(packed, data.size(), expected); });
        EXPECT_EQ(back, data) << "expected " << expected;
        EXPECT_LE(held, static_cast<long long>(data.size()) * 3 / 2 + (256 << 10)) << "expected " << expected;
    }
}
