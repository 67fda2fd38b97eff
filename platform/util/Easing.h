#pragma once
// Easing curves for tweens: each maps the linear progress of a tween (0 to 1)
// to the eased progress, with the classic formulas (back overshoots by
// 1.70158, elastic has amplitude 1 and period 0.3, or 0.45 in-out). Every
// curve gives exactly 0 at 0 and exactly 1 at 1, so a finished tween lands on
// its end value whatever the curve.
#include "platform/core/Function.h"

#include <functional>

namespace ambrel::util {

using Ease = std::function<double(double)>;
using EaseCurve = double (*)(double);

namespace easing {

double linear(double p);
double quadIn(double p);
double quadOut(double p);
double quadInOut(double p);
double cubicIn(double p);
double cubicOut(double p);
double cubicInOut(double p);
double quartIn(double p);
double quartOut(double p);
double quartInOut(double p);
double quintIn(double p);
double quintOut(double p);
double quintInOut(double p);
double sineIn(double p);
double sineOut(double p);
double sineInOut(double p);
double expoIn(double p);
double expoOut(double p);
double expoInOut(double p);
double circIn(double p);
double circOut(double p);
double circInOut(double p);
double backIn(double p);
double backOut(double p);
double backInOut(double p);
double elasticIn(double p);
double elasticOut(double p);
double elasticInOut(double p);
double bounceIn(double p);
double bounceOut(double p);
double bounceInOut(double p);

// The curve a tween uses when it names none: quadratic ease-out.
double defaultEase(double p);

} // namespace easing

// A curve as a value code can keep and hand back (a configuration entry
// holding "the combo box's easing"): a function of (time, begin, change,
// duration). The same curve always gives the same function.
FunctionRef easeFunction(EaseCurve curve);

// The curve of such a function value: called with (p, 0, 1, 1). A value that
// is not a function gives the default curve.
Ease easeFromValue(const Value& fn);

} // namespace ambrel::util
