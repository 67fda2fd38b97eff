#include "shell/ErrorLog.h"

#include "shell/TextRequest.h"

#include "platform/core/Runtime.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Random.h"

#include <set>

namespace shell {

using namespace ambrel;

void ErrorLog::sendLog(std::int64_t userId, const std::string& message, const util::XmlElement& config) {
    std::string base = config ? config.child("REQUEST_PATH").attribute("value").value_or("") : std::string();
    auto vars = std::make_shared<URLVariables>();
    vars->set("level", "5000");
    vars->set("text", reportText(userId, message));
    vars->set("ran", numberToString(util::Random::global().random()));
    // Each report lives until its answer (ignored) arrives.
    static std::set<std::shared_ptr<TextRequestRef>> inFlight;
    auto holder = std::make_shared<TextRequestRef>();
    inFlight.insert(holder);
    // The callbacks hold the report weakly (it holds them), and let it go in
    // a later task, outside its own loader's dispatch.
    std::weak_ptr<TextRequestRef> weak = holder;
    auto end = [weak](const std::string&) {
        if (auto h = weak.lock()) Runtime::instance().post([h] { inFlight.erase(h); });
    };
    *holder = TextRequest::send(base + "logReuest", "GET", vars, 64 * 1024, end, end);
}

} // namespace shell
