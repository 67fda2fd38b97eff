/*
 * Checks the easing curves, which map progress from 0 to 1 onto eased progress, and the helpers
 * that carry a curve in and out of a Value. One shared table of named curves feeds the tests of
 * end values and range, while a second table pins single points to fixed numbers. The later tests
 * wrap a curve with easeFunction, call it with time, begin, change and duration, and unwrap it
 * again with easeFromValue.
 */
#include "platform/util/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ambrel;
using namespace ambrel::util;

namespace {

// The name is more than a label for failure messages: the range test reads its prefix and excuses
// names that begin with "back" or "elastic" from staying between 0 and 1.
struct Curve {
    const char* name;
    EaseCurve fn;
};

const std::vector<Curve>& allCurves() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the loops that walk it.
    static const std::vector<Curve> curves = {
        {"linear", easing::linear},           {"quadIn", easing::quadIn},
        {"quadOut", easing::quadOut},         {"quadInOut", easing::quadInOut},
        {"cubicIn", easing::cubicIn},         {"cubicOut", easing::cubicOut},
        {"cubicInOut", easing::cubicInOut},   {"quartIn", easing::quartIn},
        {"quartOut", easing::quartOut},       {"quartInOut", easing::quartInOut},
        {"quintIn", easing::quintIn},         {"quintOut", easing::quintOut},
        {"quintInOut", easing::quintInOut},   {"sineIn", easing::sineIn},
        {"sineOut", easing::sineOut},         {"sineInOut", easing::sineInOut},
        {"expoIn", easing::expoIn},           {"expoOut", easing::expoOut},
        {"expoInOut", easing::expoInOut},     {"circIn", easing::circIn},
        {"circOut", easing::circOut},         {"circInOut", easing::circInOut},
        {"backIn", easing::backIn},           {"backOut", easing::backOut},
        {"backInOut", easing::backInOut},     {"elasticIn", easing::elasticIn},
        {"elasticOut", easing::elasticOut},   {"elasticInOut", easing::elasticInOut},
        {"bounceIn", easing::bounceIn},       {"bounceOut", easing::bounceOut},
        {"bounceInOut", easing::bounceInOut},
    };
    return curves;
}

struct Point {
    const char* name;
    EaseCurve fn;
    double p;
    double expected;
};

} // namespace

TEST(Easing, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (auto& c : allCurves()) {
        // Compared exactly, without a tolerance. The bare exponential 2^(10(p - 1)) gives
        // 0.0009765625 at p = 0, so a curve that left its ends to such a formula would fail here.
        EXPECT_EQ(c.fn(0), 0.0) << c.name;
        EXPECT_EQ(c.fn(1), 1.0) << c.name;
        // Progress outside the range is held at the ends.
        EXPECT_EQ(c.fn(-0.5), 0.0) << c.name;
        EXPECT_EQ(c.fn(1.5), 1.0) << c.name;
    }
}

// Known values of the classic curves at chosen points, worked out by hand
// (most are exact binary fractions; cos(pi/4) = sqrt(0.5), sqrt(0.75) and the
// elastic wave at a whole number of twelfths of its period), never with the
// formulas of the code under test.
TEST(Easing, CurvesPassThroughTheirKnownPoints) {
    // Some in-out curves have two rows mirrored about the middle: quadInOut is 2 * 0.25^2 = 0.125
    // at 0.25 and 1 - 0.125 = 0.875 at 0.75. For elasticOut at 0.1 the decay is 2^-1 = 0.5 and the
    // wave sin(pi / 6) = 0.5, hence 1 + 0.25 = 1.25.
    const std::vector<Point> points = {
        {"linear", easing::linear, 0.5, 0.5},
        {"quadIn", easing::quadIn, 0.5, 0.25},
        {"quadOut", easing::quadOut, 0.5, 0.75},
        {"quadInOut", easing::quadInOut, 0.25, 0.125},
        {"quadInOut", easing::quadInOut, 0.75, 0.875},
        {"cubicIn", easing::cubicIn, 0.5, 0.125},
        {"cubicOut", easing::cubicOut, 0.25, 0.578125},
        {"cubicInOut", easing::cubicInOut, 0.25, 0.0625},
        {"cubicInOut", easing::cubicInOut, 0.75, 0.9375},
        {"quartIn", easing::quartIn, 0.5, 0.0625},
        {"quartOut", easing::quartOut, 0.5, 0.9375},
        {"quartInOut", easing::quartInOut, 0.25, 0.03125},
        {"quartInOut", easing::quartInOut, 0.75, 0.96875},
        {"quintIn", easing::quintIn, 0.5, 0.03125},
        {"quintOut", easing::quintOut, 0.5, 0.96875},
        {"quintInOut", easing::quintInOut, 0.25, 0.015625},
        {"quintInOut", easing::quintInOut, 0.75, 0.984375},
        {"sineIn", easing::sineIn, 0.5, 0.29289321881345248},
        {"sineOut", easing::sineOut, 0.5, 0.70710678118654752},
        {"sineInOut", easing::sineInOut, 0.25, 0.14644660940672624},
        {"sineInOut", easing::sineInOut, 0.5, 0.5},
        {"expoIn", easing::expoIn, 0.5, 0.03125},
        {"expoOut", easing::expoOut, 0.5, 0.96875},
        {"expoInOut", easing::expoInOut, 0.25, 0.015625},
        {"expoInOut", easing::expoInOut, 0.75, 0.984375},
        {"circIn", easing::circIn, 0.5, 0.13397459621556135},
        {"circOut", easing::circOut, 0.5, 0.86602540378443865},
        {"circInOut", easing::circInOut, 0.25, 0.066987298107780677},
        {"backIn", easing::backIn, 0.5, -0.0876975},
        {"backOut", easing::backOut, 0.5, 1.0876975},
        {"backInOut", easing::backInOut, 0.25, -0.09968184375},
        {"backInOut", easing::backInOut, 0.75, 1.09968184375},
        {"elasticIn", easing::elasticIn, 0.5, -0.015625},
        {"elasticOut", easing::elasticOut, 0.5, 1.015625},
        {"elasticOut", easing::elasticOut, 0.1, 1.25},
        {"elasticInOut", easing::elasticInOut, 0.5, 0.5},
        {"bounceOut", easing::bounceOut, 0.2, 0.3025},
        {"bounceOut", easing::bounceOut, 0.5, 0.765625},
        {"bounceOut", easing::bounceOut, 0.9, 0.988125},
        {"bounceIn", easing::bounceIn, 0.5, 0.234375},
        {"bounceInOut", easing::bounceInOut, 0.75, 0.8828125},
    };
    for (auto& pt : points) EXPECT_NEAR(pt.fn(pt.p), pt.expected, 1e-12) << pt.name << " at " << pt.p;
}

TEST(Easing, BackAndElasticOvershootWhileOthersStayInRange) {
    // backIn dips first: 0.2^2 * (2.70158 * 0.2 - 1.70158) is about -0.046. backOut mirrors it, so
    // at 0.8 it stands near 1.046.
    EXPECT_LT(easing::backIn(0.2), 0);
    EXPECT_GT(easing::backOut(0.8), 1);
    EXPECT_GT(easing::elasticOut(0.1), 1);
    for (auto& c : allCurves()) {
        std::string n = c.name;
        // rfind with position 0 can match only at the very start, which makes this a prefix test
        // that skips the In, Out and InOut forms of both families.
        if (n.rfind("back", 0) == 0 || n.rfind("elastic", 0) == 0) continue;
        for (int i = 0; i <= 100; ++i) {
            double v = c.fn(i / 100.0);
            // The lower bound has no slack, while the upper one allows 1e-12 for rounding.
            EXPECT_GE(v, 0) << n << " at " << i;
            EXPECT_LE(v, 1 + 1e-12) << n << " at " << i;
        }
    }
}

TEST(Easing, TheDefaultCurveIsQuadraticEaseOut) {
    // The outer points tell ease-out from ease-in-out: at 0.1 quadOut gives 0.19, quadInOut only
    // 0.02.
    for (double p : {0.1, 0.5, 0.9}) EXPECT_EQ(easing::defaultEase(p), easing::quadOut(p));
}

TEST(Easing, ACurveAsAValueKeepsItsIdentityAndTakesTimeBeginChangeDuration) {
    auto f = easeFunction(easing::sineIn);
    // Two requests for one curve have to compare equal, so that a curve held as a value can be
    // recognised later.
    EXPECT_EQ(f, easeFunction(easing::sineIn));
    EXPECT_NE(f, easeFunction(easing::sineInOut));
    // t = 1 of d = 4 from 10 by 20: 10 + 20 * (1 - cos(pi / 8)).
    EXPECT_NEAR(f->call({Value(1.0), Value(10.0), Value(20.0), Value(4.0)}).toNumber(), 11.522409349774265, 1e-12);
}

TEST(Easing, ACurveValueTurnsBackIntoTheSameCurve) {
    // 0.5^3 = 0.125 shows that cubicIn itself came back; the default curve would give 0.75.
    auto ease = easeFromValue(Value(easeFunction(easing::cubicIn)));
    EXPECT_NEAR(ease(0.5), 0.125, 1e-12);
    EXPECT_EQ(ease(1), 1.0);
    // A value that holds no function is not an error here: it yields the default curve.
    auto fallback = easeFromValue(Value("not a function"));
    EXPECT_EQ(fallback(0.5), easing::defaultEase(0.5));
}

TEST(Easing, ACurveValueMadeInsideAnUnloadedMovieStillWorks) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    FunctionRef f;
    {
        ExecutionContext::Scope scope(movie);
        f = easeFunction(easing::quartOut);
    }
    // Stopped before the call, so the function must not depend on its context still running. With
    // begin 0, change 1 and duration 1 the result is the bare curve: 1 - 0.5^4 = 0.9375.
    movie->stop();
    EXPECT_NEAR(f->call({Value(0.5), Value(0.0), Value(1.0), Value(1.0)}).toNumber(), 0.9375, 1e-12);
}
