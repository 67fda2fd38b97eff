// The most memory inflating holds at once, counted by the allocation
// functions (AllocationCounter.h): a stream refused at its cap must not have
// cost several times the cap first, nor a declared length more than the
// input can give.
#include "platform/util/Errors.h"
#include "platform/util/Zlib.h"

#include "tests/platform/memory/AllocationCounter.h"

#include <gtest/gtest.h>

using ambrel::memorytest::peakOf;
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

TEST(ZlibPeak, ADeclaredLengthReservesNoMoreThanTheInputCanInflateTo) {
    const long long MiB = 1 << 20;
    struct Case {
        const char* what;
        Bytes packed;
        std::size_t declared;
        long long bound;
    } cases[] = {
        // A compressed movie's 9 bytes of body that declare 240 MiB once
        // reserved them all before inflating a byte.
        {"one byte declaring 240 MiB", deflate(Bytes{0}), std::size_t{240} << 20, MiB / 4},
        // 1 MiB of zeros packs into about a kilobyte: that kilobyte could give
        // a megabyte, never 200.
        {"1 MiB declaring 200 MiB", deflate(Bytes(1u << 20, 0)), std::size_t{200} << 20, 4 * MiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        const long long held = peakOf([&] { out = inflate(c.packed, c.declared, c.declared); });
        EXPECT_LT(out.size(), c.declared);
        EXPECT_LE(held, c.bound);
    }
}
