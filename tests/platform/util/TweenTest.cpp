/*
 * Drives tweens over records, display objects and registered classes with a clock moved by hand,
 * so each expected value follows from simple arithmetic on the frame times. A typical test builds
 * a target, starts a tween, runs frames at chosen milliseconds, and then reads the target, the
 * callback counters and isTweening. Tweens live on the Runtime's frame loop and belong to the
 * ExecutionContext that was current when they were made, so resetting the loop or stopping the
 * context ends them. Between frames nothing moves; only work done inside the creating call, such
 * as the first write of from, shows without a frame.
 */
#include "platform/util/Tween.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ambrel;
using namespace ambrel::util;

namespace {

struct TweenTest : testsupport::PlatformTest {
    // Also called by table tests between cases: a fresh clock and frame loop.
    void SetUp() override {
        // The fixture and the Runtime share this clock, so moving it in frameAt is what the next
        // frame sees.
        clock = std::make_shared<VirtualClock>();
        Runtime::instance().resetForTests(clock);
    }

    // Runs one frame at the given virtual time (ms since the test began).
    void frameAt(double ms) {
        // The clock moves before the frame runs; the other way round, each frame would still work
        // with the previous time.
        clock->advanceTo(ms);
        Runtime::instance().runFrame();
    }
    // Frames every `stepMs` up to and including `untilMs`.
    void framesUntil(double untilMs, double stepMs = 1000.0 / 60) {
        // The strict comparison leaves the last frame to the call below, so untilMs gets one frame
        // even when a step would land on it.
        for (double t = clock->nowMs() + stepMs; t < untilMs; t += stepMs) frameAt(t);
        frameAt(untilMs);
    }
};

double num(const RecordRef& r, const char* key) { return r->get(key).toNumber(); }

// The accessor pair stays empty, which makes the tween look the property up on the target.
TweenProp prop(std::string name, double value) { return TweenProp{std::move(name), value, {}}; }

} // namespace

TEST_F(TweenTest, EndValuesAreExactAtCompletionWhateverTheCurve) {
    const std::vector<std::pair<const char*, EaseCurve>> curves = {
        {"default", nullptr},         {"elasticOut", easing::elasticOut}, {"backInOut", easing::backInOut},
        {"expoOut", easing::expoOut}, {"bounceOut", easing::bounceOut},   {"sineInOut", easing::sineInOut},
    };
    for (auto& [name, curve] : curves) {
        SetUp();
        auto r = makeRecord({{"a", 0.1}, {"b", -3.3}});
        int completed = 0;
        TweenVars vars{.props = {prop("a", 0.7), prop("b", 1e-9)}, .onComplete = [&] { ++completed; }};
        // A null curve in the table means that ease is left alone, so the row tests the default.
        if (curve) vars.ease = curve;
        auto t = Tween::to(r, 0.35, std::move(vars));
        // No frame falls on the end at 350 ms: steps of 13.7 ms give 342.5 and then 356.2, so
        // completion happens in a frame that is already past it.
        framesUntil(360, 13.7);
        EXPECT_EQ(num(r, "a"), 0.7) << name;
        // Exact on purpose. Adding the full change to the start, -3.3 + (1e-9 + 3.3), need not
        // round back to 1e-9, so the end value itself has to be written.
        EXPECT_EQ(num(r, "b"), 1e-9) << name;
        EXPECT_EQ(completed, 1) << name;
        EXPECT_FALSE(t->alive()) << name;
        // Further frames show that completion is not reported twice.
        framesUntil(1000);
        EXPECT_EQ(completed, 1) << name;
        EXPECT_EQ(num(r, "a"), 0.7) << name;
    }
}

// From 20 to 120 over 2 s: x at a quarter and at half of the way, from the
// curves' known values (the default curve is quadratic ease-out).
TEST_F(TweenTest, MidpointsFollowTheCurve) {
    struct Case {
        const char* name;
        EaseCurve curve;
        double atQuarter, atHalf;
    };
    // Each number is 20 + 100 * curve(p), with p = 0.25 at 500 ms and 0.5 at 1000 ms. For cubicOut
    // the first is 20 + 100 * (1 - 0.75^3) = 77.8125; for the default it is 20 + 100 * 0.4375 =
    // 63.75.
    const std::vector<Case> cases = {
        {"linear", easing::linear, 45, 70},
        {"quadIn", easing::quadIn, 26.25, 45},
        {"cubicOut", easing::cubicOut, 77.8125, 107.5},
        {"sineOut", easing::sineOut, 58.268343236508980, 90.710678118654752},
        {"expoIn", easing::expoIn, 20.552427172801990, 23.125},
        {"backIn", easing::backIn, 13.58634375, 11.23025},
        {"elasticOut", easing::elasticOut, 111.16116523516816, 121.5625},
        {"bounceOut", easing::bounceOut, 67.265625, 96.5625},
        {"default", nullptr, 63.75, 95},
    };
    for (auto& c : cases) {
        SetUp();
        auto r = makeRecord({{"x", 20.0}});
        TweenVars vars{.props = {prop("x", 120)}};
        if (c.curve) vars.ease = c.curve;
        Tween::to(r, 2, std::move(vars));
        frameAt(500);
        EXPECT_NEAR(num(r, "x"), c.atQuarter, 1e-9) << c.name;
        frameAt(1000);
        EXPECT_NEAR(num(r, "x"), c.atHalf, 1e-9) << c.name;
    }
}

TEST_F(TweenTest, TheDefaultCurveIsQuadraticEaseOut) {
    auto r = makeRecord({{"x", 0.0}});
    Tween::to(r, 1, {.props = {prop("x", 100)}});
    frameAt(500);
    EXPECT_DOUBLE_EQ(num(r, "x"), 75);
}

TEST_F(TweenTest, DelayHoldsTheStartAndStartValuesAreReadWhenItPasses) {
    auto r = makeRecord({{"x", 0.0}});
    std::vector<std::string> log;
    Tween::to(r, 1,
              {.props = {prop("x", 100)},
               .delay = 0.5,
               .ease = easing::linear,
               .onStart = [&] { log.push_back("start x=" + r->get("x").toString()); },
               .onUpdate = [&] { log.push_back("update"); }});
    // A frame during the delay, before x changes: it must neither write x nor fix the start value.
    frameAt(100);
    r->set("x", Value(20.0)); // changed while the tween waits
    frameAt(499);
    EXPECT_TRUE(log.empty());
    // A tween that still waits for its delay does not count as tweening.
    EXPECT_FALSE(Tween::isTweening(r));
    EXPECT_EQ(num(r, "x"), 20);
    // The first frame after the delay comes 500 ms late. Progress is counted from the end of the
    // delay and not from this frame, so it is 0.5 at once: 20 + 80 * 0.5 = 60.
    frameAt(1000);
    // onStart runs before the first write and still sees 20; onUpdate follows in the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start x=20", "update"}));
    EXPECT_DOUBLE_EQ(num(r, "x"), 60); // halfway from 20 to 100
    EXPECT_TRUE(Tween::isTweening(r));
    frameAt(1500);
    EXPECT_EQ(num(r, "x"), 100);
}

TEST_F(TweenTest, RepeatAndYoyoRunTheCyclesInOrder) {
    struct Case {
        int repeat;
        bool yoyo;
        std::vector<std::pair<double, double>> samples; // ms -> x
        double completeAtMs;
        double final;
    };
    // repeat counts the extra cycles, so 2 means three cycles and 3000 ms. With yoyo every second
    // cycle runs backward: at 1250 ms the second cycle is a quarter done and x is 100 * (1 - 0.25)
    // = 75. An even number of cycles therefore ends on the start value, as in the second row,
    // while yoyo without a repeat has one forward leg and ends on 100.
    const std::vector<Case> cases = {
        {2, true, {{250, 25}, {1250, 75}, {1750, 25}, {2500, 50}, {2900, 90}}, 3000, 100},
        {1, true, {{500, 50}, {1100, 90}, {1900, 10}}, 2000, 0},
        {1, false, {{500, 50}, {1250, 25}, {1900, 90}}, 2000, 100},
        {0, true, {{500, 50}}, 1000, 100},
    };
    for (auto& c : cases) {
        SetUp();
        auto r = makeRecord({{"x", 0.0}});
        int completed = 0;
        Tween::to(
            r, 1,
            {.props = {prop("x", 100)}, .ease = easing::linear, .repeat = c.repeat, .yoyo = c.yoyo, .onComplete = [&] {
                 ++completed;
             }});
        for (auto& [ms, x] : c.samples) {
            frameAt(ms);
            EXPECT_NEAR(num(r, "x"), x, 1e-9) << "repeat " << c.repeat << " yoyo " << c.yoyo << " at " << ms;
        }
        EXPECT_EQ(completed, 0);
        // One millisecond before the end nothing may be reported yet, which pins completion to the
        // exact time.
        frameAt(c.completeAtMs - 1);
        EXPECT_EQ(completed, 0);
        frameAt(c.completeAtMs);
        EXPECT_EQ(completed, 1) << "repeat " << c.repeat;
        EXPECT_EQ(num(r, "x"), c.final) << "repeat " << c.repeat << " yoyo " << c.yoyo;
    }
}

TEST_F(TweenTest, TheBackwardLegOfAYoyoMirrorsTheCurveInTime) {
    auto r = makeRecord({{"alpha", 0.0}});
    // The way back reads the curve at 1 - 0.25 = 0.75. Easing the backward leg afresh would give 1
    // - sin(pi / 8), about 0.617, instead of 0.924.
    Tween::to(r, 1, {.props = {prop("alpha", 1)}, .ease = easing::sineOut, .repeat = 1, .yoyo = true});
    frameAt(1250);                                            // a quarter into the way back
    EXPECT_NEAR(num(r, "alpha"), 0.92387953251128676, 1e-12); // sin(3 pi / 8), the curve at 0.75
}

TEST_F(TweenTest, RepeatForeverNeverCompletesUntilKilled) {
    auto r = makeRecord({{"alpha", 0.0}});
    int completed = 0;
    Tween::to(r, 0.75,
              {.props = {prop("alpha", 1)}, .ease = easing::sineOut, .repeat = -1, .yoyo = true, .onComplete = [&] {
                   ++completed;
               }});
    // One frame jumps over 3600 / 0.75 = 4800 whole cycles, which must not count as completion.
    // The next frame comes 375 ms later, in the middle of a leg, where alpha is strictly between
    // its ends.
    frameAt(1000.0 * 3600);
    frameAt(1000.0 * 3600 + 375);
    EXPECT_TRUE(Tween::isTweening(r));
    EXPECT_EQ(completed, 0);
    double a = num(r, "alpha");
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 1);
    Tween::killTweensOf(r);
    EXPECT_FALSE(Tween::isTweening(r));
    frameAt(1000.0 * 3601);
    // Killing leaves the property where the last frame put it; it neither jumps to the end nor
    // returns to the start.
    EXPECT_EQ(num(r, "alpha"), a);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillTweensOfInsideOnUpdateStopsEveryTweenOfThatTargetOnly) {
    auto target = makeRecord({{"x", 0.0}, {"y", 0.0}});
    auto other = makeRecord({{"x", 0.0}});
    int xUpdates = 0, completions = 0;
    Tween::to(target, 1,
              {.props = {prop("x", 100)},
               .ease = easing::linear,
               .onUpdate =
                   [&] {
        ++xUpdates;
        // Kills the very tween whose callback is running, together with the later one on the same
        // target.
        Tween::killTweensOf(target);
               },
               .onComplete = [&] { ++completions; }});
    // Made after the first one, so in the same frame it would step after the kill.
    Tween::to(target, 1, {.props = {prop("y", 100)}, .ease = easing::linear, .onComplete = [&] { ++completions; }});
    Tween::to(other, 1, {.props = {prop("x", 100)}, .ease = easing::linear, .onComplete = [&] { ++completions; }});

    frameAt(250);
    EXPECT_EQ(xUpdates, 1);
    // The value is written before onUpdate runs, so the 25 of this frame stands although the tween
    // is killed in it.
    EXPECT_DOUBLE_EQ(num(target, "x"), 25);
    EXPECT_EQ(num(target, "y"), 0);
    EXPECT_FALSE(Tween::isTweening(target));
    EXPECT_TRUE(Tween::isTweening(other));

    framesUntil(1200);
    EXPECT_EQ(xUpdates, 1);
    EXPECT_DOUBLE_EQ(num(target, "x"), 25);
    EXPECT_EQ(num(target, "y"), 0);
    EXPECT_EQ(num(other, "x"), 100);
    EXPECT_EQ(completions, 1); // the other target's tween only
}

TEST_F(TweenTest, KillingATweenInItsLastUpdateCancelsItsCompletion) {
    auto r = makeRecord({{"x", 0.0}});
    int completed = 0;
    Tween::to(r, 0.5,
              {.props = {prop("x", 10)},
               .onUpdate =
                   [&] {
        // The curve stays below 10 until the end, so this holds only in the final update. onUpdate
        // comes before onComplete, which leaves room to cancel the completion.
        if (num(r, "x") == 10) Tween::killTweensOf(r);
               },
               .onComplete = [&] { ++completed; }});
    framesUntil(1000);
    EXPECT_EQ(num(r, "x"), 10);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, KillTweensOfInsideOnCompleteEndsTheRestSafely) {
    // The fade-in of a window: on completion every tween of the object is stopped.
    auto win = std::make_shared<Sprite>();
    win->setAlpha(0);
    std::vector<std::string> log;
    Tween::to(win, 0.5, {.props = {prop("alpha", 1)}, .onComplete = [&] {
                             // Still true here because the two-second tween of x is running; the
                             // one that completes is not what keeps it so.
                             log.push_back(Tween::isTweening(win) ? "complete, still tweening" : "complete");
                             Tween::killTweensOf(win);
                         }});
    Tween::to(win, 2, {.props = {prop("x", 300)}, .onComplete = [&] { log.push_back("x complete"); }});
    framesUntil(3000);
    EXPECT_EQ(log, (std::vector<std::string>{"complete, still tweening"}));
    EXPECT_EQ(win->alpha(), 1);
    // The x tween stopped partway, at the value it had when the fade completed.
    double x = win->x();
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 300);
}

TEST_F(TweenTest, IsTweeningIsTrueFromTheStartUntilTheEnd) {
    auto r = makeRecord({{"x", 0.0}});
    auto late = makeRecord({{"x", 0.0}});
    EXPECT_FALSE(Tween::isTweening(r));
    // Starts as true so that the check at the end also fails if onComplete does not run at all.
    bool tweeningInOnComplete = true;
    Tween::to(r, 1, {.props = {prop("x", 1)}, .onComplete = [&] { tweeningInOnComplete = Tween::isTweening(r); }});
    Tween::to(late, 1, {.props = {prop("x", 1)}, .delay = 0.5});
    // Made this frame with no delay: already counts (so a second "play" does nothing).
    EXPECT_TRUE(Tween::isTweening(r));
    EXPECT_FALSE(Tween::isTweening(late));
    frameAt(500);
    // The delay is over in the frame at exactly 500 ms, so the tween counts from then on.
    EXPECT_TRUE(Tween::isTweening(late));
    frameAt(1000);
    EXPECT_FALSE(Tween::isTweening(r));
    // A tween is already out of the count when its own onComplete runs, so a callback can ask
    // whether anything else still moves the target.
    EXPECT_FALSE(tweeningInOnComplete);
    // A null target gives false here, whereas creating a tween for one throws.
    EXPECT_FALSE(Tween::isTweening(nullptr));
}

TEST_F(TweenTest, FromSetsTheGivenValuesAtOnceAndEndsOnTheCurrentOnes) {
    auto s = std::make_shared<Shape>();
    s->setX(100);
    s->setAlpha(0.8);
    Tween::from(s, 1, {.props = {prop("x", 0), prop("alpha", 0)}, .ease = easing::linear});
    // No frame has run yet: from writes the given values inside the call, after taking the current
    // 100 and 0.8 as the ends.
    EXPECT_EQ(s->x(), 0);
    EXPECT_EQ(s->alpha(), 0);
    frameAt(500);
    EXPECT_DOUBLE_EQ(s->x(), 50);
    frameAt(1000);
    EXPECT_EQ(s->x(), 100);
    EXPECT_EQ(s->alpha(), 0.8);
}

TEST_F(TweenTest, FromToStartsFromTheGivenValues) {
    auto r = makeRecord({{"x", 500.0}, {"y", 7.0}});
    // The separate list holds start values and the props hold end values; x appears in both, y
    // only among the ends.
    Tween::fromTo(r, 1, {prop("x", 10)},
                  {.props = {prop("x", 20), prop("y", 17)}, .delay = 0.5, .ease = easing::linear});
    EXPECT_EQ(num(r, "x"), 10); // at once, before the delay
    EXPECT_EQ(num(r, "y"), 7);
    frameAt(200);
    r->set("y", Value(9.0)); // y has no given start: taken when the tween starts
    frameAt(1000);
    // At 1000 ms half of the one-second run has passed after the delay: x is 10 + 10 * 0.5 = 15,
    // and y, starting from the 9 set meanwhile, is 9 + 8 * 0.5 = 13.
    EXPECT_DOUBLE_EQ(num(r, "x"), 15);
    EXPECT_DOUBLE_EQ(num(r, "y"), 13);
    frameAt(1500);
    EXPECT_EQ(num(r, "x"), 20);
    EXPECT_EQ(num(r, "y"), 17);
}

TEST_F(TweenTest, ATweenMadeByAContextThatStopsNeverCallsBackAgain) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    auto r = makeRecord({{"x", 0.0}});
    int starts = 0, updates = 0, completes = 0, delayed = 0;
    {
        // While the scope lasts movie is the current context, so both the tween and the delayed
        // call belong to it. The frames below run outside the scope.
        ExecutionContext::Scope scope(movie);
        Tween::to(r, 1,
                  {.props = {prop("x", 100)},
                   .ease = easing::linear,
                   .onStart = [&] { ++starts; },
                   .onUpdate = [&] { ++updates; },
                   .onComplete = [&] { ++completes; }});
        Tween::delayedCall(0.5, [&] { ++delayed; });
    }
    frameAt(250);
    EXPECT_EQ(updates, 1);
    // Stopped between frames: the tween has run a quarter and the delayed call is still waiting,
    // so both a started and an unstarted one are covered.
    movie->stop();
    EXPECT_FALSE(Tween::isTweening(r));
    framesUntil(2000);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(delayed, 0);
    EXPECT_DOUBLE_EQ(num(r, "x"), 25);
}

TEST_F(TweenTest, ATweenMadeByAStoppedContextDoesNothingAtAll) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    movie->stop();
    auto r = makeRecord({{"x", 5.0}});
    int calls = 0;
    TweenRef t;
    {
        ExecutionContext::Scope scope(movie);
        // With a running context from would write 100 at once. The other two calls also have no
        // duration or delay to wait for, so a check made only in later frames would come too late
        // for this test.
        t = Tween::from(r, 1, {.props = {prop("x", 100)}, .onStart = [&] { ++calls; }, .onComplete = [&] { ++calls; }});
        Tween::to(r, 0, {.props = {prop("x", 1)}, .onComplete = [&] { ++calls; }});
        Tween::delayedCall(0, [&] { ++calls; });
    }
    framesUntil(2000);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(num(r, "x"), 5);
    // A handle is still returned, so the caller can ask it for its state without a null check.
    EXPECT_FALSE(t->alive());
    EXPECT_FALSE(Tween::isTweening(r));
}

TEST_F(TweenTest, ATargetThatIsDestroyedEndsItsTweensSilently) {
    auto s = std::make_shared<Shape>();
    std::weak_ptr<Shape> weak = s;
    int calls = 0;
    // The handle keeps the tween object available after its target is gone, so that alive can be
    // asked at the end.
    auto t =
        Tween::to(s, 1, {.props = {prop("alpha", 0)}, .onUpdate = [&] { ++calls; }, .onComplete = [&] { ++calls; }});
    s.reset();
    EXPECT_TRUE(weak.expired()); // the tween does not keep its target alive
    framesUntil(1500);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t->alive());
}

TEST_F(TweenTest, DelayedCallFiresOnceInTheFirstFrameAfterTheDelay) {
    int calls = 0;
    Tween::delayedCall(0.3, [&] { ++calls; });
    // The two frames stand on either side of the limit: at 299 ms nothing is called, and at
    // exactly 300 ms the delay counts as passed.
    frameAt(299);
    EXPECT_EQ(calls, 0);
    frameAt(300);
    EXPECT_EQ(calls, 1);
    framesUntil(1000);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DelayedCallWithNoDelayWaitsForTheNextFrameAndCanBeKilled) {
    int now = 0, killed = 0;
    // Unlike a tween of zero length, which completes inside its call, a delayed call with no delay
    // waits for a frame.
    Tween::delayedCall(0, [&] { ++now; });
    auto k = Tween::delayedCall(0.1, [&] { ++killed; });
    EXPECT_EQ(now, 0);
    frameAt(16);
    EXPECT_EQ(now, 1);
    k->kill();
    framesUntil(500);
    EXPECT_EQ(killed, 0);
}

TEST_F(TweenTest, DisplayObjectsTweenThroughTheirOwnAccessors) {
    auto s = std::make_shared<Sprite>();
    Tween::to(s, 0.8,
              {.props = {prop("x", 371), prop("y", 173), prop("scaleX", 0.3), prop("scaleY", 0.3), prop("alpha", 0.2),
                         prop("rotation", 45)}});
    frameAt(400);
    EXPECT_GT(s->x(), 0);
    EXPECT_LT(s->x(), 371);
    framesUntil(800);
    // The last frame falls exactly on the end at 800 ms, so the end values are compared exactly
    // even where they are not exact binary fractions, as with 0.3.
    EXPECT_EQ(s->x(), 371);
    EXPECT_EQ(s->y(), 173);
    EXPECT_EQ(s->scaleX(), 0.3);
    EXPECT_EQ(s->scaleY(), 0.3);
    EXPECT_EQ(s->alpha(), 0.2);
    EXPECT_DOUBLE_EQ(s->rotation(), 45);
}

TEST_F(TweenTest, AGivenAccessorPairMovesAPropertyTheTargetDoesNotHave) {
    auto panel = std::make_shared<Sprite>();
    double blurX = 0;
    int sets = 0;
    // The getter comes first, then the setter. Sprite needs no blurX of its own, as the pair is
    // used instead of a lookup, while alpha in the same tween still goes through the sprite.
    TweenAccessor blur{[&] { return blurX; },
                       [&](double v) {
        blurX = v;
        ++sets;
                       }};
    Tween::to(panel, 0.3, {.props = {TweenProp{"blurX", 25, blur}, prop("alpha", 0.2)}, .ease = easing::linear});
    frameAt(150);
    EXPECT_NEAR(blurX, 12.5, 1e-9);
    frameAt(300);
    EXPECT_EQ(blurX, 25);
    EXPECT_EQ(panel->alpha(), 0.2);
    // Two frames give two writes: creating the tween does not call the setter, and the last frame
    // does not write twice.
    EXPECT_EQ(sets, 2);
}

namespace {

class Gauge : public Object {
public:
    double level() const { return level_; }
    void setLevel(double v) {
        level_ = v;
        // Counts setter calls, so a test can tell how often a tween writes and not only what it
        // wrote.
        ++writes;
    }
    double readOnly() const { return 1; }
    int writes = 0;

private:
    double level_ = 0;
};

// A display class whose reflective alpha rounds to tenths: its own setter
// must run rather than the plain display accessor.
class Badge : public Sprite {
public:
    double shownAlpha() const { return alpha(); }
    void setShownAlpha(double v) { setAlpha(std::round(v * 10) / 10); }
};

} // namespace

TEST_F(TweenTest, RegisteredClassesTweenThroughTheirDeclaredProperties) {
    // The domain is not passed to Tween::to; registering a class here is enough for its instances
    // to be tweened by property name.
    auto domain = std::make_shared<ApplicationDomain>();
    ClassBuilder<Gauge>("com.test.Gauge")
        .property("level", &Gauge::level, &Gauge::setLevel)
        .property("readOnly", &Gauge::readOnly)
        .registerIn(*domain);
    ClassBuilder<Badge>("com.test.Badge")
        .property("alpha", &Badge::shownAlpha, &Badge::setShownAlpha)
        .registerIn(*domain);

    auto g = std::make_shared<Gauge>();
    Tween::to(g, 1, {.props = {prop("level", 40)}, .ease = easing::linear});
    frameAt(250);
    EXPECT_DOUBLE_EQ(g->level(), 10);
    frameAt(1000);
    EXPECT_EQ(g->level(), 40);
    // One setter call for each of the two frames, and none for reading the start value.
    EXPECT_EQ(g->writes, 2);

    auto b = std::make_shared<Badge>();
    Tween::to(b, 1, {.props = {prop("alpha", 0)}, .ease = easing::linear});
    frameAt(1330); // progress 0.33: alpha 0.67 rounds to 0.7
    EXPECT_DOUBLE_EQ(b->alpha(), 0.7);

    // A property without a setter is refused in the same way as one that does not exist, and
    // already when the tween is made.
    EXPECT_THROW(Tween::to(g, 1, {.props = {prop("readOnly", 2)}}), ReferenceError);
    EXPECT_THROW(Tween::to(g, 1, {.props = {prop("missing", 2)}}), ReferenceError);
}

TEST_F(TweenTest, BadTargetsAndPropertiesAreClearErrors) {
    EXPECT_THROW(Tween::to(nullptr, 1, {.props = {prop("x", 1)}}), ArgumentError);
    // The target is checked even when there are no properties to move.
    EXPECT_THROW(Tween::from(nullptr, 1, {}), ArgumentError);
    auto s = std::make_shared<Shape>();
    EXPECT_THROW(Tween::to(s, 1, {.props = {prop("blurX", 1)}}), ReferenceError);
    // A getter without a setter is an incomplete argument and gives ArgumentError, while an
    // unknown name with no accessors gives ReferenceError.
    TweenAccessor half{[] { return 0.0; }, {}};
    EXPECT_THROW(Tween::to(s, 1, {.props = {TweenProp{"blurX", 1, half}}}), ArgumentError);
    // The failed calls leave no tween behind on the target.
    EXPECT_FALSE(Tween::isTweening(s));
}

TEST_F(TweenTest, AStartingTweenTakesOverItsPropertiesFromRunningOnes) {
    auto r = makeRecord({{"alpha", 0.0}, {"x", 0.0}});
    std::vector<std::string> log;
    // The returned lambda copies what because this parameter is gone by the time the callback
    // runs; log outlives the call and is held by reference.
    auto note = [&log](const char* what) { return [&log, what] { log.push_back(what); }; };
    // Made in this order so that the tweens that take over step first in a
    // frame: without the take-over the older ones would write last.
    auto fadeOut = Tween::to(
        r, 0.5, {.props = {prop("alpha", 0)}, .delay = 0.5, .ease = easing::linear, .onComplete = note("fadeOut")});
    auto alphaOnly =
        Tween::to(r, 2, {.props = {prop("alpha", 1)}, .ease = easing::linear, .onComplete = note("alphaOnly")});
    auto both = Tween::to(r, 1,
                          {.props = {prop("x", 100), prop("alpha", 1)},
                           .delay = 0.25,
                           .ease = easing::linear,
                           .onComplete = note("both")});

    frameAt(250); // both starts and takes alpha from alphaOnly, which has nothing left
    // alphaOnly steps before both and has written 0.25 s / 2 s = 0.125, which both then reads as
    // its start.
    EXPECT_EQ(num(r, "alpha"), 0.125);
    EXPECT_FALSE(alphaOnly->alive());
    frameAt(500); // fadeOut starts and takes alpha from both, which keeps x
    // fadeOut steps first and reads 0.125 before both can write again. Had both still owned alpha,
    // it would have moved it to 0.125 + 0.875 * 0.25 = 0.34375 in this frame.
    EXPECT_EQ(num(r, "alpha"), 0.125);
    EXPECT_TRUE(both->alive());
    frameAt(750);
    // fadeOut is halfway through its half second, so alpha is 0.125 * 0.5 = 0.0625. Losing alpha
    // did not disturb the x of both, which is 500 ms into its run.
    EXPECT_DOUBLE_EQ(num(r, "alpha"), 0.0625);
    EXPECT_DOUBLE_EQ(num(r, "x"), 50);
    framesUntil(3000);
    EXPECT_EQ(num(r, "alpha"), 0);
    EXPECT_EQ(num(r, "x"), 100);
    // The tween that lost its only property ends without calling onComplete, and the one that lost
    // just one of two still reports its end.
    EXPECT_EQ(log, (std::vector<std::string>{"fadeOut", "both"}));
}

TEST_F(TweenTest, WithoutOverwriteTweensOfOneTargetRunSideBySide) {
    auto r = makeRecord({{"alpha", 0.0}});
    int completed = 0;
    Tween::to(r, 1, {.props = {prop("alpha", 1)}, .onComplete = [&] { ++completed; }});
    Tween::to(r, 2,
              {.props = {prop("alpha", 0.5)}, .overwrite = TweenOverwrite::None, .onComplete = [&] { ++completed; }});
    framesUntil(2000);
    EXPECT_EQ(completed, 2);
    // For the first second both tweens write alpha; then the longer one runs on alone and its end
    // value remains.
    EXPECT_EQ(num(r, "alpha"), 0.5);
}

TEST_F(TweenTest, AZeroLengthTweenIsDoneInsideTheCall) {
    auto s = std::make_shared<Shape>();
    int completed = 0;
    Tween::to(s, 0, {.props = {prop("alpha", 0)}, .onComplete = [&] { ++completed; }});
    EXPECT_EQ(s->alpha(), 0);
    // No frame was run, so the callback came before Tween::to returned. Code after such a call
    // finds the completion already handled.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tween::isTweening(s));
}

TEST_F(TweenTest, ACallbackThatThrowsIsReportedOnItsContextAndEndsItsTween) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::vector<std::string> reported;
    // The sink receives the message of an exception that escapes a callback belonging to this
    // context.
    movie->setErrorSink([&](std::exception_ptr, const std::string& msg) { reported.push_back(msg); });
    auto r = makeRecord({{"x", 0.0}});
    int updates = 0, completed = 0;
    {
        ExecutionContext::Scope scope(movie);
        Tween::to(r, 1,
                  {.props = {prop("x", 100)},
                   .onUpdate =
                       [&] {
            ++updates;
            throw std::runtime_error("boom");
                   },
                   .onComplete = [&] { ++completed; }});
    }
    // The exception does not come out of runFrame, so the frames go on, and the tween that threw
    // gets no further update or completion.
    framesUntil(1500);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(reported, (std::vector<std::string>{"boom"}));
}

TEST_F(TweenTest, CallbacksRunAsCodeOfTheContextThatMadeTheTween) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::vector<std::string> seen;
    auto r = makeRecord({{"x", 0.0}});
    {
        ExecutionContext::Scope scope(movie);
        Tween::to(r, 0.1, {.props = {prop("x", 1)}, .onComplete = [&] {
                               // The frames run after the scope has closed, so the name is "movie"
                               // only if the tween makes its own context current around the
                               // callback.
                               seen.push_back(ExecutionContext::current()->name());
                           }});
        Tween::delayedCall(0.1, [&] { seen.push_back(ExecutionContext::current()->name()); });
    }
    framesUntil(200);
    EXPECT_EQ(seen, (std::vector<std::string>{"movie", "movie"}));
}

TEST_F(TweenTest, AFrameLoopResetDropsTheTweensOfTheOldOne) {
    auto r = makeRecord({{"x", 0.0}});
    int calls = 0;
    Tween::to(r, 1, {.props = {prop("x", 100)}, .onUpdate = [&] { ++calls; }});
    // The Runtime now follows a clock that the fixture does not hold, so frameAt would move the
    // wrong one; the rest of the test uses advance instead.
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    EXPECT_FALSE(Tween::isTweening(r));
    // Twice the length of the old tween, so a survivor of the reset would have been updated and
    // noticed.
    Runtime::instance().advance(2000);
    EXPECT_EQ(calls, 0);
    // A tween made after the reset runs on the new loop.
    Tween::to(r, 1, {.props = {prop("x", 100)}});
    Runtime::instance().advance(1000);
    EXPECT_EQ(num(r, "x"), 100);
}
