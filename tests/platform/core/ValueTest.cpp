/*
 * Fixes the conversion rules of Value and its helper functions: text to number, number to 32-bit
 * integers, number to text, truthiness and equality. The first three are tables of inputs and
 * expected results run through a loop, so a new rule needs just a new row. Failures print the
 * input where the message would not otherwise show it.
 */
#include "platform/core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ambrel;

TEST(Value, TextToNumberFollowsTheRuntimeGrammar) {
    struct Case {
        const char* text;
        double expected; // NaN compared with isnan
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Surrounding white space is ignored and blank text is 0, but what remains must be a number as
    // a whole: "12px" and "1e" give NaN instead of the part that could be read, and "0x" needs at
    // least one digit.
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {" 42 ", 42},
        {"0x1F", 31},
        {"0X10", 16},
        {"-1.5", -1.5},
        {"+2", 2},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1e", nan},
        {"abc", nan},
        {"12px", nan},
        {"0x", nan},
        {"0xZZ", nan},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
        {"1,5", nan},
        {"\t7\n", 7},
    };
    for (auto& c : cases) {
        double got = parseNumber(c.text);
        // NaN is not equal even to itself, so a plain comparison would fail on the rows that
        // expect it.
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << '"' << c.text << '"';
        else EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    }
}

TEST(Value, ToInt32AndUInt32WrapAndNeverMisbehave) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        std::int32_t i32;
        std::uint32_t u32;
    };
    // The fraction is dropped first, then the value wraps modulo 4294967296. So -1.5 becomes -1,
    // which is 4294967295 unsigned, and 2147483648 wraps to the smallest signed value. NaN and the
    // infinities give 0.
    const Case cases[] = {
        {nan, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {4294967296.0 + 5, 5, 5},
        {-1.5, -1, 4294967295u},
        {2147483648.0, -2147483647 - 1, 2147483648u},
        {1.9, 1, 1},
        {-0.0, 0, 0},
        {1e20, 1661992960, 1661992960u},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toInt32(c.in), c.i32) << c.in;
        EXPECT_EQ(toUInt32(c.in), c.u32) << c.in;
    }
}

TEST(Value, NumberToTextUsesShortestRoundTripDigits) {
    struct Case {
        double in;
        const char* out;
    };
    // Plain digits are used up to 1e20 and down to 0.000001; 1e21 and 1e-7 switch to an exponent.
    // Negative zero loses its sign.
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {1e-7, "1e-7"},
        {0.000001, "0.000001"},
        {-0.0, "0"},
        {5, "5"},
        {-2.5, "-2.5"},
        {123456789012, "123456789012"},
        {1.5e-10, "1.5e-10"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (auto& c : cases) EXPECT_EQ(numberToString(c.in), c.out);
}

TEST(Value, TruthinessAndStrictEquality) {
    EXPECT_FALSE(Value().toBoolean());
    EXPECT_FALSE(Value::null().toBoolean());
    EXPECT_FALSE(Value(0).toBoolean());
    EXPECT_FALSE(Value(std::numeric_limits<double>::quiet_NaN()).toBoolean());
    EXPECT_FALSE(Value("").toBoolean());
    // Any text that is not empty is true, whatever it spells.
    EXPECT_TRUE(Value("0").toBoolean());
    EXPECT_TRUE(Value("false").toBoolean());
    EXPECT_TRUE(Value(3).strictEquals(Value(3.0)));
    EXPECT_FALSE(Value("3").strictEquals(Value(3)));
    // Loose equality converts the text to a number first, which strict equality above refuses to
    // do.
    EXPECT_TRUE(Value("3").looseEquals(Value(3)));
    EXPECT_TRUE(Value().looseEquals(Value::null()));
    EXPECT_EQ(Value(true).toString(), "true");
    EXPECT_EQ(Value().toString(), "undefined");
    // Larger than a signed 32-bit integer can hold, so an unsigned value must not pass through one
    // on its way in.
    EXPECT_EQ(Value(unsigned(4000000000u)).toNumber(), 4000000000.0);
}
