#pragma once
// What the HTTP tests share: one development server per test program, a
// fresh frame loop and execution context per test (stopping it at the end
// closes whatever a test left in flight), and a recorder of loader events.
#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLVariables.h"
#include "support/DevServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::nettest {

// Files every HTTP test can fetch.
inline std::string worldDescription() {
    nlohmann::json files = {
        {"a.txt", "hello"},
        {"vars.txt", "a=1&b=two%20words&c=x+y"},
        {"big.bin", 300000},
    };
    for (int i = 0; i < 16; ++i) files["par/f" + std::to_string(i) + ".txt"] = "file " + std::to_string(i);
    return nlohmann::json{{"files", files}}.dump();
}

class NetTest : public testsupport::PlatformTest {
public:
    static void SetUpTestSuite() { server_ = new testing::DevServer(worldDescription()); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

protected:
    void SetUp() override {
        server().clearFaults();
        server().clearLog();
        context_ = std::make_shared<ExecutionContext>("test");
        scope_.emplace(context_);
    }
    void TearDown() override {
        scope_.reset();
        context_->stop();
    }

    testing::DevServer& server() { return *server_; }
    std::string url(const std::string& path) const { return server_->baseUrl() + path; }

    // Frames until done() or (real) seconds pass; the virtual clock follows
    // real time while a request is in flight (move it over a scripted hang
    // with Runtime::advance) and jumps to timers otherwise.
    static bool runUntil(const std::function<bool()>& done, double realMs = 20000) {
        return Runtime::instance().runUntil(done, 1e12, realMs);
    }
    static void runFrames(int n) {
        for (int i = 0; i < n; ++i) {
            Runtime::instance().runFrame();
            HttpEngine::instance().wait(2);
        }
    }

    ContextRef context_;

private:
    static inline testing::DevServer* server_ = nullptr;
    std::optional<ExecutionContext::Scope> scope_;
};

// Every event a loader dispatches, as "type" or "type:detail".
struct Recorder {
    std::vector<std::string> events;
    std::shared_ptr<HTTPStatusEvent> responseStatus;
    std::string errorText;
    bool finished = false;

    Recorder(const Recorder&) = delete; // the listeners hold this object
    Recorder& operator=(const Recorder&) = delete;

    explicit Recorder(const URLLoaderRef& loader) {
        for (auto* type : {HTTPStatusEvent::HTTP_RESPONSE_STATUS, HTTPStatusEvent::HTTP_STATUS}) {
            loader->addEventListener(type, listener<HTTPStatusEvent>([this](HTTPStatusEvent& e) {
                                         events.push_back(e.type() + ":" + std::to_string(e.status));
                                         if (e.type() == HTTPStatusEvent::HTTP_RESPONSE_STATUS)
                                             responseStatus = e.self<HTTPStatusEvent>();
                                     }));
        }
        loader->addEventListener(ProgressEvent::PROGRESS, listener<ProgressEvent>([this](ProgressEvent& e) {
                                     events.push_back("progress");
                                     lastLoaded = e.bytesLoaded;
                                     lastTotal = e.bytesTotal;
                                 }));
        loader->addEventListener(Event::COMPLETE, listener([this](Event&) { end("complete"); }));
        loader->addEventListener(IOErrorEvent::IO_ERROR, listener<IOErrorEvent>([this](IOErrorEvent& e) {
                                     errorText = e.text;
                                     end("ioError");
                                 }));
        loader->addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                                 listener<SecurityErrorEvent>([this](SecurityErrorEvent& e) {
                                     errorText = e.text;
                                     end("securityError");
                                 }));
    }

    // The events with runs of "progress" folded into one.
    std::vector<std::string> folded() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (out.empty() || e != "progress" || out.back() != "progress") out.push_back(e);
        return out;
    }
    std::string last() const { return events.empty() ? std::string() : events.back(); }
    std::string header(const std::string& name) const {
        if (!responseStatus) return {};
        for (auto& [n, v] : responseStatus->responseHeaders) {
            std::string a = n, b = name;
            for (auto* s : {&a, &b})
                for (auto& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (a == b) return v;
        }
        return {};
    }

    double lastLoaded = -1;
    double lastTotal = -1;

private:
    void end(const std::string& what) {
        events.push_back(what);
        finished = true;
    }
};

inline URLRequestRef request(const std::string& url) { return std::make_shared<URLRequest>(url); }

inline std::string dataText(const URLLoader& loader) {
    if (auto bytes = loader.data.as<ByteArray>()) return bytes->toText();
    return loader.data.isString() ? loader.data.stringRef() : std::string("<not text>");
}

} // namespace ambrel::nettest
