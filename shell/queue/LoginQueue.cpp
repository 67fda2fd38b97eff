/*
 * Drives one login through repeated requests: load sends a try, onAnswer sorts the reply, and a
 * queued reply arms a timer that calls load again. Failures go through onFailure, which either
 * arms the same timer or gives up. The ended flag guards each of these steps, so a late answer or
 * timer has no effect after stop. Callbacks should be set before load.
 */
#include "shell/queue/LoginQueue.h"

#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"

namespace queue {

using namespace ambrel;

LoginQueue::LoginQueue(std::string address, URLVariablesRef vars, std::string site, std::string p)
    : address_(std::move(address)), vars_(std::move(vars)), site_(std::move(site)), p_(std::move(p)) {}

LoginQueue::~LoginQueue() { stop(); }

// Final: ended_ is not cleared again, so another login needs a new object.
void LoginQueue::stop() {
    ended_ = true;
    if (timer_) timer_->stop();
    timer_.reset();
    request_.reset();
}

void LoginQueue::later(int delayMs) {
    if (timer_) timer_->stop();
    // A weak reference lets the owner drop the queue while a timer is pending. The object must be
    // owned by a shared_ptr, or the lock fails and the next try never happens.
    std::weak_ptr<LoginQueue> weak = weak_from_this();
    timer_ = Timer::once(delayMs, [weak] {
        if (auto q = weak.lock()) q->load();
    });
}

void LoginQueue::load() {
    if (ended_) return;
    if (timer_) timer_->stop();
    timer_.reset();
    ++tries_;
    // A new random value for each try, so that its form differs from the last one.
    vars_->set("rnd", numberToString(util::Random::global().random()));
    // The form carries the encrypted credentials: only the moment goes to the trace.
    util::trace("load login : " + std::to_string(getTimer()));
    std::weak_ptr<LoginQueue> weak = weak_from_this();
    request_ = shell::TextRequest::send(
        address_, "POST", vars_, kMaxAnswerBytes,
        [weak](const std::string& text) {
        if (auto q = weak.lock()) q->onAnswer(text);
        },
        [weak](const std::string& reason) {
        if (auto q = weak.lock()) q->onFailure(reason);
    });
}

void LoginQueue::onFailure(const std::string& reason) {
    if (ended_) return;
    util::trace("LoginQueue: a login try failed: " + reason);
    // delayMs_ is 0 until a queue answer arrives, so earlier failures are reported at once.
    // Afterwards failures 1 to 5 in a row schedule a retry and the sixth is reported.
    if (delayMs_ > 0 && ++failedInARow_ <= kMaxFailedTriesInARow) return later(delayMs_);
    // Copied so that the call does not depend on the member, which the handler may replace.
    auto report = networkFailure;
    stop();
    if (report) report(reason);
}

void LoginQueue::onAnswer(const std::string& text) {
    if (ended_) return;
    if (timer_) timer_->stop();
    util::XmlElement root;
    try {
        root = util::Xml::parse(text).root();
    } catch (const std::exception& e) {
        // Not an answer of the service: as a failure at the network.
        return onFailure(std::string("the answer is not XML: ") + e.what());
    }
    // Reset after parsing succeeds, so unreadable answers count towards the limit as well.
    failedInARow_ = 0;
    LoginAnswer a = classifyLoginAnswer(root);
    util::trace(a.message + " ::: " + root.attribute("userId").value_or(""));
    if (a.kind == AnswerKind::Queued) {
        delayMs_ = a.queue.delayMs();
        util::trace("dealy::::::::::::::::" + std::to_string(delayMs_));
        if (errorCall) errorCall(a.message, 1, a.queue.timeShown(), a.queue.position, a.queue.total);
        // errorCall may have called stop; without this test a new timer would be armed on an ended
        // queue.
        if (!ended_) later(delayMs_);
        return;
    }
    if (a.kind == AnswerKind::Success) {
        // Moved out and cleared before the call, which also releases what the other callbacks
        // captured.
        auto back = std::move(backCall);
        backCall = nullptr;
        errorCall = nullptr;
        networkFailure = nullptr;
        stop();
        if (back) back(root);
        return;
    }
    auto error = errorCall;
    stop();
    if (error) error(a.message, 0, 0, 0, 0);
}

} // namespace queue
