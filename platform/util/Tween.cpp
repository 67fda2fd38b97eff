#include "platform/util/Tween.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace ambrel::util {

// The live tweens in order of making, stepped once a frame.
struct Tween::Engine {
    std::vector<TweenRef> tweens;
    std::weak_ptr<void> hookToken;

    static Engine& instance() {
        static Engine engine;
        return engine;
    }

    // The runtime drops every hook when it is reset (each test does so): the
    // tweens of the old frame loop go with it and the engine hooks itself into
    // the new one. The hook's own token tells whether it is still installed.
    void sync() {
        if (!hookToken.expired()) return;
        auto old = std::move(tweens);
        tweens.clear();
        for (auto& t : old) t->end();
        auto token = std::make_shared<int>(0);
        hookToken = token;
        Runtime::instance().addHook(Runtime::Hook::BeforeEnterFrame, [this, token] { tick(); });
    }

    void tick() {
        double now = Runtime::instance().nowMs();
        // Tweens made by callbacks during this step take their first step
        // next frame; killed ones are skipped and pruned afterwards.
        auto list = tweens;
        for (auto& t : list) t->advance(now);
        std::erase_if(tweens, [](const TweenRef& t) { return t->done_; });
    }

    void add(const TweenRef& t) {
        sync();
        tweens.push_back(t);
    }

    // A starting tween takes its properties away from the running tweens of
    // its target; one left with nothing to move has nothing left to do.
    void overwrite(const Tween& starting) {
        for (auto& other : tweens) {
            if (other.get() == &starting || other->done_ || !other->started_ || other->targetId_ != starting.targetId_)
                continue;
            if (other->props_.empty()) continue;
            std::erase_if(other->props_, [&](const Prop& p) {
                return std::any_of(starting.props_.begin(), starting.props_.end(),
                                   [&](const Prop& q) { return q.name == p.name; });
            });
            if (other->props_.empty()) other->end();
        }
    }
};

namespace {

double nonNegativeSeconds(double s) { return std::isfinite(s) && s > 0 ? s : 0; }

} // namespace

TweenRef Tween::make(const ObjectRef& target, double durationSec, TweenVars& vars) {
    auto t = TweenRef(new Tween());
    t->target_ = target;
    t->targetId_ = target ? target->objectId() : 0;
    t->durationSec_ = nonNegativeSeconds(durationSec);
    t->startMs_ = Runtime::instance().nowMs() + nonNegativeSeconds(vars.delay) * 1000;
    t->repeat_ = vars.repeat;
    t->yoyo_ = vars.yoyo;
    t->ease_ = vars.ease ? std::move(vars.ease) : Ease(easing::defaultEase);
    t->overwrite_ = vars.overwrite;
    t->onStart_ = std::move(vars.onStart);
    t->onUpdate_ = std::move(vars.onUpdate);
    t->onComplete_ = std::move(vars.onComplete);
    t->ctx_ = ExecutionContext::current();
    for (auto& p : vars.props) {
        TweenAccessor acc;
        bool hasGet = static_cast<bool>(p.accessor.get), hasSet = static_cast<bool>(p.accessor.set);
        if (hasGet != hasSet) throw ArgumentError("The accessor of " + p.name + " needs both a getter and a setter.");
        if (hasGet) {
            acc = std::move(p.accessor);
        } else if (auto found = resolveTweenProperty(target, p.name)) {
            acc = std::move(*found);
        } else {
            throw ReferenceError("Property " + p.name + " not found on " + target->qualifiedClassName() +
                                     " and there is no default value.",
                                 1069);
        }
        // A name given twice moves once, to the last value given.
        std::erase_if(t->props_, [&](const Prop& q) { return q.name == p.name; });
        t->props_.push_back({p.name, std::move(acc), 0, p.value, false});
    }
    return t;
}

TweenRef Tween::to(const ObjectRef& target, double durationSec, TweenVars vars) {
    if (!target) throw ArgumentError("Cannot tween a null object.");
    auto t = make(target, durationSec, vars);
    t->launch(t->durationSec_ == 0 && t->startMs_ <= Runtime::instance().nowMs());
    return t;
}

TweenRef Tween::from(const ObjectRef& target, double durationSec, TweenVars vars) {
    if (!target) throw ArgumentError("Cannot tween a null object.");
    auto t = make(target, durationSec, vars);
    bool live = t->ctx_->alive();
    for (auto& p : t->props_) {
        p.start = p.end;
        p.haveStart = true;
        p.end = p.accessor.get();
        if (live) p.accessor.set(p.start);
    }
    t->launch(t->durationSec_ == 0 && t->startMs_ <= Runtime::instance().nowMs());
    return t;
}

TweenRef Tween::fromTo(const ObjectRef& target, double durationSec, std::vector<TweenProp> fromProps, TweenVars vars) {
    if (!target) throw ArgumentError("Cannot tween a null object.");
    auto t = make(target, durationSec, vars);
    bool live = t->ctx_->alive();
    for (auto& f : fromProps) {
        for (auto& p : t->props_) {
            if (p.name != f.name) continue;
            p.start = f.value;
            p.haveStart = true;
            if (live) p.accessor.set(p.start);
        }
    }
    t->launch(t->durationSec_ == 0 && t->startMs_ <= Runtime::instance().nowMs());
    return t;
}

TweenRef Tween::delayedCall(double delaySec, std::function<void()> fn) {
    TweenVars vars;
    vars.delay = delaySec;
    vars.onComplete = std::move(fn);
    auto t = make(nullptr, 0, vars);
    t->launch(false);
    return t;
}

void Tween::killTweensOf(const ObjectRef& target) {
    if (!target) return;
    auto& engine = Engine::instance();
    engine.sync();
    auto id = target->objectId();
    for (auto& t : engine.tweens)
        if (t->targetId_ == id) t->end();
}

bool Tween::isTweening(const ObjectRef& target) {
    if (!target) return false;
    auto& engine = Engine::instance();
    engine.sync();
    auto id = target->objectId();
    double now = Runtime::instance().nowMs();
    return std::any_of(engine.tweens.begin(), engine.tweens.end(), [&](const TweenRef& t) {
        return !t->done_ && t->targetId_ == id && t->startMs_ <= now && t->ctx_->alive();
    });
}

void Tween::kill() { end(); }

void Tween::launch(bool immediate) {
    if (!ctx_->alive()) {
        done_ = true;
        return;
    }
    Engine::instance().add(shared_from_this());
    std::weak_ptr<Tween> weak = weak_from_this();
    stopToken_ = ctx_->onStop([weak] {
        if (auto t = weak.lock()) t->end();
    });
    if (immediate) advance(Runtime::instance().nowMs());
}

void Tween::end() {
    if (done_) return;
    done_ = true;
    if (stopToken_) {
        ctx_->cancelOnStop(stopToken_);
        stopToken_ = 0;
    }
}

void Tween::advance(double nowMs) {
    if (done_) return;
    if (!ctx_->alive() || (targetId_ != 0 && target_.expired())) {
        end();
        return;
    }
    if (nowMs < startMs_) return;
    auto keep = shared_from_this();
    if (!ctx_->invoke([&] { step(nowMs); })) end();
}

void Tween::step(double nowMs) {
    if (!started_) {
        started_ = true;
        for (std::size_t i = 0; i < props_.size(); ++i) {
            if (props_[i].haveStart) continue;
            auto get = props_[i].accessor.get;
            double v = get();
            if (i >= props_.size()) break;
            props_[i].start = v;
            props_[i].haveStart = true;
        }
        if (overwrite_ == TweenOverwrite::Auto && targetId_ != 0) Engine::instance().overwrite(*this);
        if (onStart_) {
            onStart_();
            if (done_) return;
        }
    }

    double elapsed = (nowMs - startMs_) / 1000;
    bool forever = repeat_ < 0;
    bool finished = durationSec_ <= 0 || (!forever && elapsed >= durationSec_ * (static_cast<double>(repeat_) + 1));
    double ratio;
    if (finished) {
        // The last cycle of a back-and-forth tween with an odd repeat count
        // runs backwards and so ends on the start values.
        ratio = (yoyo_ && durationSec_ > 0 && repeat_ % 2 == 1) ? 0 : 1;
    } else {
        double cycle = std::floor(elapsed / durationSec_);
        double p = std::clamp((elapsed - cycle * durationSec_) / durationSec_, 0.0, 1.0);
        if (yoyo_ && std::fmod(cycle, 2) == 1) p = 1 - p;
        ratio = ease_(p);
    }
    apply(ratio);
    if (done_) return;
    if (onUpdate_) {
        onUpdate_();
        if (done_) return;
    }
    if (finished) {
        end();
        if (onComplete_) onComplete_();
    }
}

void Tween::apply(double ratio) {
    // A setter may run code that takes properties away from this tween, so
    // the list is walked by index and each setter called from a copy.
    for (std::size_t i = 0; i < props_.size(); ++i) {
        const auto& p = props_[i];
        // The ends are written as given, not as start + change, so that a
        // finished tween holds its end value exactly.
        double v = ratio == 1 ? p.end : ratio == 0 ? p.start : p.start + (p.end - p.start) * ratio;
        auto set = p.accessor.set;
        set(v);
    }
}

} // namespace ambrel::util
