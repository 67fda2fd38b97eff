#pragma once
// One text request that the shell sends itself rather than through the
// request queue (configuration, role list, login try, error report, the
// tutorial save, a partner's notification): a LimitedRequest with a cap on
// the answer and, when given, a time-out for the whole request, reporting
// once, either the text or that it failed (a time-out is a failure naming its
// limit). Kept alive by its owner; dropping it ends the request.
#include "platform/core/Object.h"
#include "platform/net/LimitedRequest.h"
#include "platform/net/URLVariables.h"

#include <functional>
#include <memory>
#include <string>

namespace shell {

class TextRequest : public ambrel::Object {
public:
    using Done = std::function<void(const std::string& text)>;
    using Failed = std::function<void(const std::string& reason)>;

    // timeoutMs: the longest the request may take from now to its outcome;
    // 0 for none of its own (the HTTP engine's idle limit still applies).
    static std::shared_ptr<TextRequest> send(const std::string& url, const std::string& method,
                                             const ambrel::URLVariablesRef& vars, std::uint64_t maxBytes, Done done,
                                             Failed failed, double timeoutMs = 0);

private:
    void onComplete();
    void onFailed(ambrel::Event& e);
    void onTimeout(ambrel::Event& e);

    ambrel::LimitedRequestRef request_;
    Done done_;
    Failed failed_;
};

using TextRequestRef = std::shared_ptr<TextRequest>;

// An address with "rnd" added after "?" or, when it has a query, "&".
std::string withRnd(const std::string& url, double rnd);

} // namespace shell
