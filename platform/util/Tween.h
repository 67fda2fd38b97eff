#pragma once
// Tweens: numeric properties of an object moved from their values to others
// over a duration in seconds, on the frame loop (before the enter-frame
// notice), with a delay, an easing curve, repetition and back-and-forth
// cycles, and callbacks. Time is the runtime's clock, so a virtual clock
// drives tweens in tests and in the accelerated mode.
//
// A tween belongs to the code that made it: its callbacks run as code of
// that execution context, and once the context stops the tween is dropped
// without another call. It holds its target weakly: a target that goes away
// ends its tweens silently. A callback that throws has its error reported on
// its context's channel and ends its tween.
//
// When a tween starts (after its delay) it takes over its properties from
// the other running tweens of the same target (overwrite Auto); a tween
// left with no property is ended without callbacks. A tween with no duration
// and no delay is done at once, inside the call that makes it.
#include "platform/core/ExecutionContext.h"
#include "platform/core/Object.h"
#include "platform/util/Easing.h"
#include "platform/util/TweenProperty.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ambrel::util {

// One property a tween moves: to `value` (from it, for Tween::from), by name
// on the target, or through `accessor` when it is given (a property that is
// not a plain number of the target, such as a filter's blur).
struct TweenProp {
    std::string name{};
    double value = 0;
    TweenAccessor accessor{};
};

enum class TweenOverwrite { Auto, None };

struct TweenVars {
    std::vector<TweenProp> props{};
    double delay = 0;  // seconds before the tween starts
    Ease ease{};       // empty: easing::defaultEase
    int repeat = 0;    // cycles after the first; negative: forever
    bool yoyo = false; // every other cycle runs backwards
    TweenOverwrite overwrite = TweenOverwrite::Auto;
    std::function<void()> onStart{};    // once, when the delay has passed
    std::function<void()> onUpdate{};   // after every step that set the properties
    std::function<void()> onComplete{}; // once, after the last step
};

class Tween;
using TweenRef = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    // From the current values (read when the tween starts) to those of vars.
    // A null target is an ArgumentError, a property the target does not have
    // a ReferenceError.
    static TweenRef to(const ObjectRef& target, double durationSec, TweenVars vars);
    // From the values of vars to the current ones; the target takes the
    // values of vars at once.
    static TweenRef from(const ObjectRef& target, double durationSec, TweenVars vars);
    // From fromProps to the values of vars; the target takes the start values
    // at once. A property of vars missing from fromProps starts from its
    // value when the tween starts.
    static TweenRef fromTo(const ObjectRef& target, double durationSec, std::vector<TweenProp> fromProps,
                           TweenVars vars);
    // Calls fn once, in the first frame at least delaySec after now (never
    // inside this call).
    static TweenRef delayedCall(double delaySec, std::function<void()> fn);

    // Ends every tween of target, started or waiting, without callbacks.
    static void killTweensOf(const ObjectRef& target);
    // Whether a tween of target has started (its delay passed) and not ended.
    static bool isTweening(const ObjectRef& target);

    // Ends this tween without callbacks.
    void kill();
    // Neither finished nor ended.
    bool alive() const { return !done_; }
    ObjectRef target() const { return target_.lock(); }

private:
    struct Prop {
        std::string name;
        TweenAccessor accessor;
        double start = 0;
        double end = 0;
        bool haveStart = false;
    };
    struct Engine; // the frame-loop side, in Tween.cpp

    Tween() = default;
    static TweenRef make(const ObjectRef& target, double durationSec, TweenVars& vars);
    void launch(bool immediate);
    void advance(double nowMs);
    void step(double nowMs);
    void apply(double ratio);
    void end();

    WeakObjectRef target_;
    std::uint64_t targetId_ = 0; // 0: a delayed call
    double startMs_ = 0;
    double durationSec_ = 0;
    int repeat_ = 0;
    bool yoyo_ = false;
    Ease ease_;
    TweenOverwrite overwrite_ = TweenOverwrite::Auto;
    std::function<void()> onStart_, onUpdate_, onComplete_;
    std::vector<Prop> props_;
    ContextRef ctx_;
    std::uint64_t stopToken_ = 0;
    bool started_ = false;
    bool done_ = false;
};

} // namespace ambrel::util
