/*
 * Answers requests for a 3D context from a queue shared by all Stage3D objects, or with the
 * default software context when it is empty. A request takes one answer and, unless that is to
 * throw or keep silent, starts a one-shot timer; answer() then installs the context or reports the
 * error.
 */
#include "platform/display/Stage3D.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/Timer.h"

namespace ambrel {

namespace {
std::deque<Context3DAnswer>& script() {
    static std::deque<Context3DAnswer> s;
    return s;
}
} // namespace

void Context3D::dispose(bool /*recreate*/) {
    if (disposed_) return;
    disposed_ = true;
    // Clears the owner's slot only while it still holds this context, so disposing an old one
    // leaves its successor alone. The reset may destroy this object, so no member may be touched
    // after it.
    if (auto o = owner_.lock(); o && o->context_.get() == this) o->context_.reset();
}

Stage3D::Stage3D() = default;

Stage3D::~Stage3D() {
    if (pending_) pending_->stop();
}

void Stage3D::scriptAnswer(const Context3DAnswer& answer) { script().push_back(answer); }
void Stage3D::clearScript() { script().clear(); }

void Stage3D::requestContext3D(const std::string& /*context3DRenderMode*/, const std::string& /*profile*/) {
    Context3DAnswer a;
    if (!script().empty()) {
        a = script().front();
        script().pop_front();
    }
    ++requests_;
    if (a.kind == Context3DAnswer::Kind::Throw)
        throw ScriptError("Error", "Error #3709: No 3D context is available.", 3709);
    if (pending_) pending_->stop();
    pending_.reset();
    if (a.kind == Context3DAnswer::Kind::Silence) return;
    // A timer on the runtime's clock: the answer comes in a later frame
    // even at delay 0, never inside this call.
    auto w = weakSelf<Stage3D>();
    pending_ = Timer::once(a.delayMs, [w, a] {
        if (auto s = w.lock()) s->answer(a);
    });
}

void Stage3D::answer(const Context3DAnswer& a) {
    // Cleared before any event goes out, so a listener that requests again keeps its new timer.
    pending_.reset();
    if (a.kind == Context3DAnswer::Kind::Error) {
        dispatchEvent(std::make_shared<ErrorEvent>(ErrorEvent::ERROR, a.errorText, 3702));
        return;
    }
    if (context_) context_->dispose(false);
    auto c = std::make_shared<Context3D>(a.driverInfo);
    c->owner_ = self<Stage3D>();
    context_ = c;
    dispatchEvent(std::make_shared<Event>(CONTEXT3D_CREATE));
}

} // namespace ambrel
