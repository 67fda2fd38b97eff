/*
 * Joins a URLLoader's complete and error events to two callbacks, with a flag shared by the
 * listeners deciding which outcome is reported. The returned object owns the loader and closes it
 * on destruction, so the caller holds it until one of the callbacks has run.
 */
#include "shell/TextRequest.h"

#include "platform/core/Event.h"
#include "platform/core/Events.h"
#include "platform/net/URLRequest.h"

namespace shell {

using namespace ambrel;

std::shared_ptr<TextRequest> TextRequest::send(const std::string& url, const std::string& method,
                                               const URLVariablesRef& vars, std::uint64_t maxBytes, Done done,
                                               Failed failed) {
    auto r = std::make_shared<TextRequest>();
    r->loader_ = std::make_shared<URLLoader>();
    r->loader_->maxBodyBytes = maxBytes;
    // Only the first outcome counts; the loader's listeners hold nothing of the owner.
    auto once = std::make_shared<bool>(false);
    // The loader keeps this listener, so a strong pointer inside it would be a cycle that holds
    // the loader forever.
    std::weak_ptr<URLLoader> weak = r->loader_;
    r->loader_->addEventListener(Event::COMPLETE, listener<Event>([once, weak, done](Event&) {
                                     if (*once) return;
                                     *once = true;
                                     auto l = weak.lock();
                                     done(l ? l->data.toString() : std::string());
                                 }));
    auto fail = [once, failed](Event& e) {
        if (*once) return;
        *once = true;
        // The reason is the error's own text, or the event's type when the event carries none.
        auto* err = dynamic_cast<ErrorEvent*>(&e);
        failed(err ? err->text : e.type());
    };
    r->loader_->addEventListener(IOErrorEvent::IO_ERROR, listener<Event>(fail));
    r->loader_->addEventListener(SecurityErrorEvent::SECURITY_ERROR, listener<Event>(fail));
    auto request = std::make_shared<URLRequest>(url);
    request->method = method;
    if (vars) request->data = Value(vars);
    try {
        r->loader_->load(request);
    } catch (const std::exception& e) {
        // A request the loader refuses at once (a method or header that cannot
        // be sent) fails as the network would.
        *once = true;
        // Runs before send returns, so the caller does not yet hold the request when this callback
        // comes.
        failed(e.what());
    }
    return r;
}

TextRequest::~TextRequest() {
    if (loader_) loader_->close();
}

std::string withRnd(const std::string& url, double rnd) {
    // With 0.5, a.xml becomes a.xml?rnd=0.5 and a.xml?x=1 becomes a.xml?x=1&rnd=0.5.
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "rnd=" + numberToString(rnd);
}

} // namespace shell
