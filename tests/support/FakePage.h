#pragma once
// A hosting page for tests: records every page call (its name, which is a
// page function or a script text, and its argument values), answers a call
// by the script a test gives for its name, sees each callback registration,
// and calls a registered callback in a later frame, as a page's script does.
#include "platform/app/ExternalInterface.h"
#include "platform/core/Runtime.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::testsupport {

class FakePage : public ExternalInterface::ScriptHost, public ExternalInterface::CallbackHost {
public:
    struct Call {
        std::string name;
        std::vector<Value> args;
        // "name(a,b)" with each argument as text.
        std::string text() const {
            std::string out = name + "(";
            for (std::size_t i = 0; i < args.size(); ++i) out += (i ? "," : "") + args[i].toString();
            return out + ")";
        }
    };
    using Script = std::function<Value(const std::vector<Value>&)>;

    // Makes a page and hands both halves to the platform.
    static std::shared_ptr<FakePage> install() {
        auto page = std::make_shared<FakePage>();
        ExternalInterface::setScriptHost(page);
        ExternalInterface::setCallbackHost(page);
        return page;
    }

    Value call(const std::string& name, const std::vector<Value>& args) override {
        calls.push_back({name, args});
        auto it = scripts.find(name);
        return it == scripts.end() ? Value() : it->second(args);
    }
    void registered(const std::string& name) override { registrations.push_back(name); }

    // The page calls `name` in a later frame; `answer` gets what came back
    // (none when the name is not registered or its movie has stopped).
    void callLater(const std::string& name, std::vector<Value> args = {},
                   std::function<void(std::optional<Value>)> answer = {}) {
        Runtime::instance().post([name, args = std::move(args), answer = std::move(answer)] {
            auto v = ExternalInterface::invokeCallback(name, args);
            if (answer) answer(v);
        });
    }

    std::vector<std::string> callTexts() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.text());
        return out;
    }

    std::vector<Call> calls;
    std::vector<std::string> registrations;
    std::map<std::string, Script> scripts;
};

} // namespace ambrel::testsupport
