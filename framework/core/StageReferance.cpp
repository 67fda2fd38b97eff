/*
 * Keeps one logical stage size for the whole process and tells listeners when it changes. Stage
 * events lead to readStageSize, which stores the size through the setters, and commit turns their
 * change marks into a single notice. Each resize is read twice: at once, and again when a frame
 * ends with a stage width that is not zero. The game metrics are computed from the stored size on
 * each call.
 */
#include "framework/core/StageReferance.h"

#include "platform/core/Event.h"
#include "platform/core/Function.h"

#include <algorithm>
#include <cmath>

namespace com::quillsen::toplevel {

using ambrel::Args;
using ambrel::Event;
using ambrel::Value;

namespace {

// The dispatcher exists from the start, so listeners can be added before setup has given a stage.
// The two function objects are kept because removing a listener needs the same object that was
// added.
struct State {
    std::shared_ptr<ambrel::Stage> stage;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool widthChange = false;
    bool heightChange = false;
    std::shared_ptr<ambrel::EventDispatcher> dispatcher = std::make_shared<ambrel::EventDispatcher>();
    ambrel::FunctionRef onResize;
    ambrel::FunctionRef onExitFrame;
};

// Built on first use, so it does not depend on the order in which other statics are initialised.
State& state() {
    static State s;
    return s;
}

void sendResize() { state().dispatcher->dispatchEvent(std::make_shared<Event>(Event::RESIZE)); }

} // namespace

void StageReferance::setup(const std::shared_ptr<ambrel::Stage>& stage) {
    auto& s = state();
    // A null stage is ignored without using up the one setup, so a later call can still supply it.
    if (s.stage || !stage) return;
    s.stage = stage;
    s.onResize = ambrel::Function::make([] { onStageResize(); }, "StageReferance.onResize");
    s.onExitFrame = ambrel::Function::make([] { onExitFrame(); }, "StageReferance.onExitFrame");
    stage->addEventListener(Event::EXIT_FRAME, s.onExitFrame);
    stage->addEventListener(Event::RESIZE, s.onResize, false, 100);
    stage->setStageFocusRect(false);
    // Must come last: it returns early without s.stage and registers s.onExitFrame, which has to
    // exist by then.
    onStageResize();
}

const std::shared_ptr<ambrel::Stage>& StageReferance::stage() { return state().stage; }

std::int32_t StageReferance::stageWidth() { return state().width; }
std::int32_t StageReferance::stageHeight() { return state().height; }

void StageReferance::setStageWidth(std::int32_t w) {
    auto& s = state();
    if (s.width == w) return;
    s.width = w;
    // The mark records that a set took place, not a net difference: going from 1000 to 1200 and
    // back before commit still sends a notice.
    s.widthChange = true;
}

void StageReferance::setStageHeight(std::int32_t h) {
    auto& s = state();
    if (s.height == h) return;
    s.height = h;
    s.heightChange = true;
}

void StageReferance::commit() {
    auto& s = state();
    if (!s.widthChange && !s.heightChange) return;
    // Cleared before the notice goes out, so a size set by a listener keeps its mark and its own
    // commit sends again.
    s.widthChange = s.heightChange = false;
    sendResize();
}

void StageReferance::addEventListener(const std::string& type, const ambrel::FunctionRef& listener, bool useCapture,
                                      int priority, bool useWeakReference) {
    // Listeners go on the private dispatcher, not on the stage, so they hear sendResize after the
    // new size is stored.
    state().dispatcher->addEventListener(type, listener, useCapture, priority, useWeakReference);
}

void StageReferance::removeEventListener(const std::string& type, const ambrel::FunctionRef& listener,
                                         bool useCapture) {
    state().dispatcher->removeEventListener(type, listener, useCapture);
}

std::int32_t StageReferance::gameStageWidth() { return std::max(stageWidth(), kGameMinWidth); }
std::int32_t StageReferance::gameStageHeight() { return std::max(stageHeight(), kGameMinHeight); }

// The clamped width keeps the result between 0.8 and 1: a stage of 900 gives 0.9, one of 500
// counts as 800 and gives 0.8, and one of 1400 gives 1.
double StageReferance::gameScaleX() {
    double w = gameStageWidth();
    return w < kDesignWidth ? w / kDesignWidth : 1.0;
}

double StageReferance::gameScaleY() {
    double h = gameStageHeight();
    return h < kDesignHeight ? h / kDesignHeight : 1.0;
}

std::int32_t StageReferance::tavAltura(const ambrel::Stage& stage) {
    std::int32_t h = stage.stageHeight();
    const int fullWidth = stage.fullScreenWidth();
    if (stage.scaleMode() == "showAll" && stage.align() == "T" && fullWidth > 0) {
        // A stage of 1000 x 600 on a 1080 x 1920 screen gives 1777.8, rounded to 1778, which
        // replaces 600. On 1920 x 1080 it gives 563 and 600 stays. Working in double avoids
        // integer overflow in the product.
        double letterboxed = std::floor(
            static_cast<double>(stage.stageWidth()) * stage.fullScreenHeight() / static_cast<double>(fullWidth) + 0.5);
        // The upper bound keeps the cast to int32 in range.
        if (letterboxed > h && letterboxed < 2147483647.0) h = static_cast<std::int32_t>(letterboxed);
    }
    return h;
}

// Needs a stage; both callers check for it. It overwrites sizes set by hand, and sends nothing
// itself so that width and height share one commit.
void StageReferance::readStageSize() {
    auto& s = state();
    setStageWidth(s.stage->stageWidth());
    setStageHeight(tavAltura(*s.stage));
}

void StageReferance::onStageResize() {
    auto& s = state();
    if (!s.stage) return;
    readStageSize();
    commit();
    // The platform reports the final size by the end of the next frame.
    s.stage->addEventListener(Event::EXIT_FRAME, s.onExitFrame);
}

void StageReferance::onExitFrame() {
    auto& s = state();
    // While the width is still 0 the listener stays on, and the next frame tries again.
    if (!s.stage || s.stage->stageWidth() == 0) return;
    s.stage->removeEventListener(Event::EXIT_FRAME, s.onExitFrame);
    readStageSize();
    commit();
    // Sent even when the size did not change, so listeners hear once more after the frame. If
    // commit has just sent one, they get two.
    sendResize();
}

void StageReferance::resetForTests() {
    auto& s = state();
    // The listeners must come off before the state is replaced, as it holds the function objects
    // needed to remove them.
    if (s.stage) {
        s.stage->removeEventListener(Event::EXIT_FRAME, s.onExitFrame);
        s.stage->removeEventListener(Event::RESIZE, s.onResize);
    }
    s = State{};
    // Lives outside State, so the assignment above does not restore it.
    keyBoardEnable = true;
}

ambrel::ClassRef StageReferance::declareClass(ambrel::ApplicationDomain& domain) {
    using SR = StageReferance;
    return ambrel::ClassBuilder<StageReferance>(kClassName)
        .staticMethodRaw(
            "setup",
            [](const Args& a) {
        setup(ambrel::argAt(a, 0).as<ambrel::Stage>());
        return Value();
            })
        .staticProperty("stage", &SR::stage)
        .staticProperty("stageWidth", &SR::stageWidth, &SR::setStageWidth)
        .staticProperty("stageHeight", &SR::stageHeight, &SR::setStageHeight)
        .staticMethod("commit", &SR::commit)
        .staticMethodRaw(
            "addEventListener",
            [](const Args& a) {
        auto fn = ambrel::argAt(a, 1).toFunction();
        // A missing listener is an error when adding, whereas removing one is silently skipped.
        if (!fn) throw ambrel::TypeError("Parameter listener must be non-null.", 2007);
        addEventListener(ambrel::argAt(a, 0).toString(), fn, ambrel::argAt(a, 2).toBoolean(),
                         ambrel::argAt(a, 3).toInt32(), ambrel::argAt(a, 4).toBoolean());
        return Value();
            })
        .staticMethodRaw(
            "removeEventListener",
            [](const Args& a) {
        if (auto fn = ambrel::argAt(a, 1).toFunction())
            removeEventListener(ambrel::argAt(a, 0).toString(), fn, ambrel::argAt(a, 2).toBoolean());
        return Value();
            })
        .staticProperty("gameStageWidth", &SR::gameStageWidth)
        .staticProperty("gameStageHeight", &SR::gameStageHeight)
        .staticProperty("gameScaleX", &SR::gameScaleX)
        .staticProperty("gameScaleY", &SR::gameScaleY)
        .staticVariable("keyBoardEnable", &keyBoardEnable)
        .registerIn(domain);
}

} // namespace com::quillsen::toplevel
