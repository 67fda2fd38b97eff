#pragma once
// What the request-queue tests share: one development server per test
// program, a fresh framework in a child of the application's domain per test
// (as a loaded shell has it), a context
// whose uncaught errors are counted, records of the callbacks and helpers to
// hold the fetchers with the server's `hang`.
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/net/HttpEngine.h"
#include "platform/util/Trace.h"
#include "support/DevServer.h"
#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::loadertest {

using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::loader::data::LoaderInfoRef;

inline std::string worldDescription() {
    nlohmann::json files = {{"res/a.txt", "file a"}, {"res/b.txt", "file b"}, {"res/c.txt", "file c"},
                            {"res/d.txt", "file d"}, {"res/n9.txt", "nine"},  {"res/i0.txt", "zero"},
                            {"res/big.bin", 200000}};
    for (int i = 0; i < 4; ++i) files["res/hold" + std::to_string(i) + ".txt"] = "held " + std::to_string(i);
    return nlohmann::json{{"files", files}}.dump();
}

// What the callbacks of one record saw.
struct Answer {
    int calls = 0;
    int errors = 0;
    int progress = 0;
    Value content;
    std::string url;
    bool answered() const { return calls > 0; }
    ByteArrayRef bytes() const { return content.as<ByteArray>(); }
    std::string text() const {
        if (auto b = bytes()) return b->toText();
        return content.isString() ? content.toString() : std::string();
    }
};
using AnswerRef = std::shared_ptr<Answer>;

class LoaderTest : public testsupport::FrameworkTest {
public:
    static void SetUpTestSuite() { server_ = new testing::DevServer(worldDescription()); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

protected:
    LoaderTest() : FrameworkTest(testsupport::FrameworkHome::Child) {}

    void SetUp() override {
        server().clearFaults();
        server().clearLog();
        context_ = std::make_shared<ExecutionContext>("test");
        context_->setErrorSink([this](std::exception_ptr, const std::string& message) { uncaught.push_back(message); });
        scope_.emplace(context_);
        trace_.emplace();
    }
    void TearDown() override {
        // The queue's transfers end before the engine is waited for.
        LoaderManagerII::resetForTests();
        trace_.reset();
        scope_.reset();
        context_->stop();
        // Let the engine see the closed transfers before the next test.
        Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    }

    static testing::DevServer& server() { return *server_; }
    static std::string url(const std::string& path) { return server_->baseUrl() + path; }
    static LoaderManagerII& queue() { return *LoaderManagerII::instance(); }

    static bool runUntil(const std::function<bool()>& done, double realMs = 20000) {
        return Runtime::instance().runUntil(done, 1e12, realMs);
    }

    // Requests the server has seen for a path.
    std::vector<nlohmann::json> requestsFor(const std::string& path) {
        std::vector<nlohmann::json> out;
        for (auto& r : server().log())
            if (r["path"] == path) out.push_back(r);
        return out;
    }
    std::size_t countFor(const std::string& path) { return requestsFor(path).size(); }

    // A record's callbacks writing into an Answer.
    struct Callbacks {
        FunctionRef complete, progress, error;
        AnswerRef answer;
    };
    Callbacks callbacks() {
        Callbacks c;
        c.answer = std::make_shared<Answer>();
        auto a = c.answer;
        c.complete = Function::make(Function::Impl([a](const Args& args) -> Value {
            ++a->calls;
            if (auto info = argAt(args, 0).as<LoaderInfo>()) a->url = info->url;
            a->content = argAt(args, 1);
            return Value();
        }));
        c.progress = Function::make(Function::Impl([a](const Args&) -> Value {
            ++a->progress;
            return Value();
        }));
        c.error = Function::make(Function::Impl([a](const Args&) -> Value {
            ++a->errors;
            return Value();
        }));
        return c;
    }
    AnswerRef load(const std::string& path, int type, int priority = 8, URLVariablesRef vars = nullptr,
                   const std::string& method = "GET") {
        auto c = callbacks();
        queue().load(url(path), type, priority, c.complete, c.progress, c.error, Value(), vars, method);
        return c.answer;
    }

    // Keeps n queue fetchers busy with requests the server never answers;
    // returns when the server has them all.
    std::vector<AnswerRef> holdFetchers(int n, int priority = 8) {
        std::vector<AnswerRef> held;
        const auto before = server().log().size();
        for (int i = 0; i < n; ++i) {
            server().setFault({{"path", "/res/hold" + std::to_string(i) + ".txt"}, {"hang", true}});
            held.push_back(load("/res/hold" + std::to_string(i) + ".txt", LoaderInfo::BYTE_LOADER, priority));
        }
        EXPECT_TRUE(runUntil([&] { return server().log().size() == before + static_cast<std::size_t>(n); }));
        return held;
    }
    // Ends the hang: the silent attempts time out and the repeats are answered.
    void releaseFetchers() {
        server().clearFaults();
        Runtime::instance().advance(com::quillsen::loaderii::BaseLoaderII::kIdleTimeoutMs);
    }

    // URLs in the order their downloads started.
    std::vector<std::string> started() const {
        std::vector<std::string> out;
        const std::string mark = "从web加载 ：";
        for (auto& line : trace_->lines())
            if (line.rfind(mark, 0) == 0) out.push_back(line.substr(mark.size()));
        return out;
    }
    std::vector<std::string> traceLines() const { return trace_->lines(); }

    ContextRef context_;
    std::vector<std::string> uncaught;

private:
    static inline testing::DevServer* server_ = nullptr;
    std::optional<ExecutionContext::Scope> scope_;
    std::optional<util::TraceCapture> trace_;
};

// The URL as the queue stores it.
inline std::string stored(const std::string& full) {
    std::string s = full;
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s.substr(0, s.find('?'));
}

} // namespace ambrel::loadertest
