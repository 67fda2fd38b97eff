/*
 * Computes eased progress from closed formulas and carries curves to and from function values.
 * Each named curve hands its formula to pinned, which answers the ends itself, so a formula only
 * sees progress strictly between 0 and 1. easeFunction wraps a curve as a four-argument function
 * and keeps it in a map that lives as long as the process; easeFromValue goes the other way and
 * turns a function value into a callable on progress alone.
 */
#include "platform/util/Easing.h"

#include <cmath>
#include <map>
#include <numbers>

namespace ambrel::util {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;
// The in-out curve halves the height of its ease-in, so it needs a stronger pull: this constant
// dips by about 0.2, which halves to the 0.1 that backIn reaches.
constexpr double kBackInOut = kBack * 1.525;

// The formulas below overshoot or drift by an ulp at the ends (elastic and
// expo never reach 1 exactly); the ends are pinned here once for all curves.
template <class F> double pinned(double p, F f) {
    // Written as a negation so that NaN, for which p > 0 is false, also gives 0.
    if (!(p > 0)) return 0;
    if (p >= 1) return 1;
    return f(p);
}

// Four parabolas of equal steepness, each shifted to its own centre and raised so that neighbours
// meet at height 1. For p = 0.5 the second applies: 0.5 - 1.5 / 2.75 is about -0.0455, its square
// times 7.5625 is 0.015625, and the result is 0.765625.
double bounce(double p) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (p < 1 / d) return n * p * p;
    if (p < 2 / d) {
        p -= 1.5 / d;
        return n * p * p + 0.75;
    }
    if (p < 2.5 / d) {
        p -= 2.25 / d;
        return n * p * p + 0.9375;
    }
    p -= 2.625 / d;
    return n * p * p + 0.984375;
}

// The quarter-period shift makes the wave -1 at t = 0. That is why elasticOut starts from 1 - 1 =
// 0 and elasticIn, negated, arrives at 1.
double elasticWave(double t, double period) {
    double s = period / 4; // amplitude 1: the wave starts at its zero crossing
    return std::sin((t - s) * 2 * kPi / period);
}

} // namespace

namespace easing {

double linear(double p) {
    return pinned(p, [](double q) { return q; });
}

double quadIn(double p) {
    return pinned(p, [](double q) { return q * q; });
}
double quadOut(double p) {
    return pinned(p, [](double q) { return q * (2 - q); });
}
// The in-out curves run the ease-in at double speed and half height, then its mirror image. Both
// halves must agree at 0.5; here they give 2 * 0.25 and 1 - 1 / 2.
double quadInOut(double p) {
    return pinned(p, [](double q) { return q < 0.5 ? 2 * q * q : 1 - std::pow(-2 * q + 2, 2) / 2; });
}

double cubicIn(double p) {
    return pinned(p, [](double q) { return q * q * q; });
}
double cubicOut(double p) {
    return pinned(p, [](double q) { return 1 + std::pow(q - 1, 3); });
}
double cubicInOut(double p) {
    return pinned(p, [](double q) { return q < 0.5 ? 4 * q * q * q : 1 + std::pow(2 * q - 2, 3) / 2; });
}

double quartIn(double p) {
    return pinned(p, [](double q) { return std::pow(q, 4); });
}
// An even power of the negative q - 1 is positive, so it is subtracted; the cubic and quintic
// forms add theirs.
double quartOut(double p) {
    return pinned(p, [](double q) { return 1 - std::pow(q - 1, 4); });
}
double quartInOut(double p) {
    return pinned(p, [](double q) { return q < 0.5 ? 8 * std::pow(q, 4) : 1 - 8 * std::pow(q - 1, 4); });
}

double quintIn(double p) {
    return pinned(p, [](double q) { return std::pow(q, 5); });
}
double quintOut(double p) {
    return pinned(p, [](double q) { return 1 + std::pow(q - 1, 5); });
}
double quintInOut(double p) {
    return pinned(p, [](double q) { return q < 0.5 ? 16 * std::pow(q, 5) : 1 + 16 * std::pow(q - 1, 5); });
}

double sineIn(double p) {
    return pinned(p, [](double q) { return 1 - std::cos(q * kPi / 2); });
}
double sineOut(double p) {
    return pinned(p, [](double q) { return std::sin(q * kPi / 2); });
}
double sineInOut(double p) {
    return pinned(p, [](double q) { return -(std::cos(kPi * q) - 1) / 2; });
}

double expoIn(double p) {
    return pinned(p, [](double q) { return std::pow(2, 10 * (q - 1)); });
}
// Just below 1 the formula gives about 0.9990, and pinned closes the remaining gap.
double expoOut(double p) {
    return pinned(p, [](double q) { return 1 - std::pow(2, -10 * q); });
}
double expoInOut(double p) {
    return pinned(
        p, [](double q) { return q < 0.5 ? std::pow(2, 20 * q - 10) / 2 : (2 - std::pow(2, -20 * q + 10)) / 2; });
}

double circIn(double p) {
    return pinned(p, [](double q) { return 1 - std::sqrt(1 - q * q); });
}
double circOut(double p) {
    return pinned(p, [](double q) { return std::sqrt(1 - (q - 1) * (q - 1)); });
}
double circInOut(double p) {
    return pinned(p, [](double q) {
        return q < 0.5 ? (1 - std::sqrt(1 - 4 * q * q)) / 2 : (std::sqrt(1 - std::pow(2 * q - 2, 2)) + 1) / 2;
    });
}

// Negative while q is below kBack / (kBack + 1), about 0.63, so the tween first moves backwards:
// at 0.5 the value is about -0.088.
double backIn(double p) {
    return pinned(p, [](double q) { return q * q * ((kBack + 1) * q - kBack); });
}
double backOut(double p) {
    return pinned(p, [](double q) {
        q -= 1;
        return q * q * ((kBack + 1) * q + kBack) + 1;
    });
}
double backInOut(double p) {
    return pinned(p, [](double q) {
        double t = 2 * q;
        if (t < 1) return t * t * ((kBackInOut + 1) * t - kBackInOut) / 2;
        t -= 2;
        return (t * t * ((kBackInOut + 1) * t + kBackInOut) + 2) / 2;
    });
}

double elasticIn(double p) {
    return pinned(p, [](double q) { return -std::pow(2, 10 * (q - 1)) * elasticWave(q - 1, 0.3); });
}
double elasticOut(double p) {
    return pinned(p, [](double q) { return std::pow(2, -10 * q) * elasticWave(q, 0.3) + 1; });
}
double elasticInOut(double p) {
    return pinned(p, [](double q) {
        // t runs from -1 to 1 with the middle at 0, where both branches give 0.5.
        double t = 2 * q - 1;
        if (t < 0) return -0.5 * std::pow(2, 10 * t) * elasticWave(t, 0.45);
        return 0.5 * std::pow(2, -10 * t) * elasticWave(t, 0.45) + 1;
    });
}

double bounceOut(double p) { return pinned(p, bounce); }
double bounceIn(double p) {
    return pinned(p, [](double q) { return 1 - bounce(1 - q); });
}
double bounceInOut(double p) {
    return pinned(p, [](double q) { return q < 0.5 ? (1 - bounce(1 - 2 * q)) / 2 : bounce(2 * q - 1) / 2 + 0.5; });
}

double defaultEase(double p) { return quadOut(p); }

} // namespace easing

FunctionRef easeFunction(EaseCurve curve) {
    static std::map<EaseCurve, FunctionRef> made;
    // Null is replaced before the lookup, so it shares one entry with defaultEase.
    if (!curve) curve = easing::defaultEase;
    auto& slot = made[curve];
    if (!slot) {
        // Made as the application's own code, so that a movie that asked
        // first and was unloaded does not take the shared curve with it.
        ExecutionContext::Scope scope(ExecutionContext::root());
        slot = Function::make(Function::Impl([curve](const Args& a) -> Value {
            // Missing arguments default to (0, 0, 1, 1).
            double t = a.size() > 0 ? a[0].toNumber() : 0;
            double b = a.size() > 1 ? a[1].toNumber() : 0;
            double c = a.size() > 2 ? a[2].toNumber() : 1;
            double d = a.size() > 3 ? a[3].toNumber() : 1;
            // A duration that is zero, negative or NaN counts as finished and gives b + c. With
            // quadOut, (50, 10, 200, 100) has p = 0.5, eased to 0.75, and returns 160.
            double p = d > 0 ? t / d : 1;
            return Value(b + c * curve(p));
        }));
    }
    return slot;
}

Ease easeFromValue(const Value& fn) {
    auto f = fn.toFunction();
    if (!f) return easing::defaultEase;
    return [f](double p) {
        // The ends are answered without calling the function, so its rounding cannot leave a tween
        // short of its end value.
        if (!(p > 0)) return 0.0;
        if (p >= 1) return 1.0;
        double r = f->call({Value(p), Value(0.0), Value(1.0), Value(1.0)}).toNumber();
        // A curve that answers no number (its movie was unloaded) moves linearly.
        return std::isfinite(r) ? r : p;
    };
}

} // namespace ambrel::util
