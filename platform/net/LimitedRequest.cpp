#include "platform/net/LimitedRequest.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpEngine.h"

#include <cmath>

namespace ambrel {

namespace {

void checkLimit(const std::optional<double>& ms, const char* what) {
    if (ms && (!std::isfinite(*ms) || *ms < 0))
        throw RangeError(std::string("Error #2066: ") + what + " out of range.", 2066);
}

} // namespace

LimitedRequest::~LimitedRequest() {
    // A holder that lets go at exit, after the frame loop or the engine: no
    // timer or transfer is left to end.
    if (!Runtime::alive() || !HttpEngine::alive()) return;
    finish();
}

const Value& LimitedRequest::data() const {
    static const Value none;
    return loader_ ? loader_->data : none;
}

void LimitedRequest::load(const URLRequestRef& request) {
    checkLimit(idleTimeoutMs, "idleTimeoutMs");
    checkLimit(timeoutMs, "timeoutMs");
    // A fresh loader per request: nothing of an earlier one reaches these
    // handlers, which also check that an event comes from the current one.
    auto loader = std::make_shared<URLLoader>();
    loader->dataFormat = dataFormat;
    loader->maxBodyBytes = maxBodyBytes;
    auto me = self<LimitedRequest>();
    loader->addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS, Function::bind(me, &LimitedRequest::onHead));
    loader->addEventListener(ProgressEvent::PROGRESS, Function::bind(me, &LimitedRequest::onProgress));
    for (auto* type : {Event::COMPLETE, IOErrorEvent::IO_ERROR, SecurityErrorEvent::SECURITY_ERROR})
        loader->addEventListener(type, Function::bind(me, &LimitedRequest::onEnd));
    loader->load(request); // a refused request leaves the earlier one as it was

    cancel();
    loader_ = std::move(loader);
    status_ = 0;
    headers_.clear();
    auto ctx = ExecutionContext::current();
    if (!ctx->alive()) return; // the loader started nothing either
    inFlight_ = true;
    // Unloading the code that started it ends the request as a cancel.
    context_ = ctx;
    stopToken_ = ctx->onStop([weak = weakSelf<LimitedRequest>()] {
        if (auto r = weak.lock()) {
            r->stopToken_ = 0;
            r->cancel();
        }
    });
    if (idleTimeoutMs) idle_ = startTimer(*idleTimeoutMs, &LimitedRequest::onIdle);
    if (timeoutMs) overall_ = startTimer(*timeoutMs, &LimitedRequest::onTimeout);
}

TimerRef LimitedRequest::startTimer(double ms, void (LimitedRequest::*fired)()) {
    auto t = std::make_shared<Timer>(ms, 1);
    t->addEventListener(TimerEvent::TIMER, Function::bind(self<LimitedRequest>(), fired));
    t->start();
    return t;
}

void LimitedRequest::cancel() { finish(); }

void LimitedRequest::finish() {
    inFlight_ = false;
    stopTimers();
    if (loader_) loader_->close();
    if (context_ && stopToken_) context_->cancelOnStop(stopToken_);
    stopToken_ = 0;
    context_.reset();
}

void LimitedRequest::stopTimers() {
    if (idle_) idle_->stop();
    if (overall_) overall_->stop();
    idle_.reset();
    overall_.reset();
}

void LimitedRequest::onHead(HTTPStatusEvent& e) {
    if (!inFlight_ || e.target() != loader_) return;
    status_ = e.status;
    headers_ = e.responseHeaders;
    // The silence is timed anew before any listener runs: one that cancels
    // the request stops the timer for good.
    if (idle_) {
        idle_->reset();
        idle_->start();
    }
    dispatchEvent(e.clone());
}

void LimitedRequest::onProgress(ProgressEvent& e) {
    if (!inFlight_ || e.target() != loader_) return;
    if (idle_) {
        idle_->reset();
        idle_->start();
    }
    dispatchEvent(e.clone());
}

void LimitedRequest::onEnd(Event& e) {
    if (!inFlight_ || e.target() != loader_) return;
    // Over before its listeners run: cancel() there does nothing, load()
    // there starts afresh.
    finish();
    dispatchEvent(e.clone());
}

void LimitedRequest::onIdle() {
    if (!inFlight_ || !idle_) return;
    double limit = idle_->delay();
    finish();
    dispatchEvent(std::make_shared<RequestTimeoutEvent>(true, limit));
}

void LimitedRequest::onTimeout() {
    if (!inFlight_ || !overall_) return;
    double limit = overall_->delay();
    finish();
    dispatchEvent(std::make_shared<RequestTimeoutEvent>(false, limit));
}

} // namespace ambrel
