#include "shell/TextRequest.h"

#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/net/URLRequest.h"

namespace shell {

using namespace ambrel;

std::shared_ptr<TextRequest> TextRequest::send(const std::string& url, const std::string& method,
                                               const URLVariablesRef& vars, std::uint64_t maxBytes, Done done,
                                               Failed failed, double timeoutMs) {
    auto r = std::make_shared<TextRequest>();
    r->done_ = std::move(done);
    r->failed_ = std::move(failed);
    r->request_ = std::make_shared<LimitedRequest>();
    auto& l = *r->request_;
    l.maxBodyBytes = maxBytes;
    if (timeoutMs > 0) l.timeoutMs = timeoutMs;
    // Only the first outcome counts (the request's own rule); the listeners
    // hold this object weakly, its owner keeps it.
    l.addEventListener(Event::COMPLETE, Function::bind(r, &TextRequest::onComplete));
    l.addEventListener(IOErrorEvent::IO_ERROR, Function::bind(r, &TextRequest::onFailed));
    l.addEventListener(SecurityErrorEvent::SECURITY_ERROR, Function::bind(r, &TextRequest::onFailed));
    l.addEventListener(RequestTimeoutEvent::REQUEST_TIMEOUT, Function::bind(r, &TextRequest::onTimeout));
    auto request = std::make_shared<URLRequest>(url);
    request->method = method;
    if (vars) request->data = Value(vars);
    try {
        l.load(request);
    } catch (const std::exception& e) {
        // A request the loader refuses at once (a method or header that cannot
        // be sent) fails as the network would.
        auto fail = r->failed_;
        if (fail) fail(e.what());
    }
    return r;
}

void TextRequest::onComplete() {
    auto done = done_;
    if (done) done(request_->data().toString());
}

void TextRequest::onFailed(Event& e) {
    auto* err = dynamic_cast<ErrorEvent*>(&e);
    auto failed = failed_;
    if (failed) failed(err ? err->text : e.type());
}

void TextRequest::onTimeout(Event& e) {
    auto* t = dynamic_cast<RequestTimeoutEvent*>(&e);
    auto failed = failed_;
    if (failed) failed("no answer within " + numberToString(t ? t->limitMs : 0) + " ms");
}

std::string withRnd(const std::string& url, double rnd) {
    // With 0.5, a.xml becomes a.xml?rnd=0.5 and a.xml?x=1 becomes a.xml?x=1&rnd=0.5.
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "rnd=" + numberToString(rnd);
}

} // namespace shell
