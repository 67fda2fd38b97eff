// The most memory reading a compressed movie holds at once: the length its
// header declares is a claim, reserved only as far as the body can give it.
#include "platform/movie/Movie.h"
#include "platform/movie/MovieError.h"
#include "platform/util/Zlib.h"

#include "tests/platform/memory/AllocationCounter.h"

#include <gtest/gtest.h>

using ambrel::memorytest::peakOf;
using namespace ambrel;

TEST(MoviePeak, ASeventeenByteMovieDeclaring240MiBCostsLittle) {
    const std::uint32_t total = (240u << 20) + 8;
    util::Bytes movie{'C', 'W', 'S', 10};
    for (int i = 0; i < 4; ++i) movie.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    const util::Bytes body = util::deflate(util::Bytes{0});
    movie.insert(movie.end(), body.begin(), body.end());
    ASSERT_EQ(movie.size(), 17u);
    const long long held = peakOf([&] {
        try {
            (void)Movie::parse(movie);
            ADD_FAILURE() << "parsed";
        } catch (const MovieError& e) {
            EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
        }
    });
    EXPECT_LE(held, 1 << 20);
}
