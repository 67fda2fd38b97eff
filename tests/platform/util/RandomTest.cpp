/*
 * Checks the seeded generator, its process-wide instance and the secure source. Equal seeds must
 * replay equal draws, and both number sources must stay in the range from 0 up to but not
 * including 1.
 */
#include "platform/util/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace ambrel::util;

TEST(Random, TheSameSeedReplaysTheSameDraws) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const double x = a.random();
        EXPECT_EQ(x, b.random());
        // The |= does not short-circuit, so c draws on each pass and the three generators stay in
        // step.
        differs |= x != c.random();
    }
    EXPECT_TRUE(differs);

    Random& global = Random::global();
    global.seed(7);
    const double first = global.random();
    global.seed(7);
    EXPECT_EQ(Random::global().random(), first);
}

TEST(Random, DrawsStayInTheUnitInterval) {
    Random r(1);
    // Each bound starts at the far end, so the first draw replaces both.
    double low = 1, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const double x = r.random();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        low = std::min(low, x);
        high = std::max(high, x);
    }
    EXPECT_LT(low, 0.01);
    EXPECT_GT(high, 0.99);
    for (int i = 0; i < 1000; ++i) {
        const double s = secureRandom();
        ASSERT_GE(s, 0.0);
        ASSERT_LT(s, 1.0);
    }
}

TEST(Random, SecureBytesAreFreshEachTime) {
    EXPECT_TRUE(secureBytes(0).empty());
    std::set<Bytes> seen;
    for (int i = 0; i < 20; ++i) {
        const Bytes b = secureBytes(16);
        ASSERT_EQ(b.size(), 16u);
        seen.insert(b);
    }
    // A set drops duplicates, so 20 elements mean no repeat.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_NE(Random().random(), Random().random()); // unseeded sources differ
}
