// The portal's telemetry endpoint: which batches it accepts and keeps, what it
// refuses, and that the fault table reaches it like any path.

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "Answers.h"
#include "support/DevServer.h"

namespace {

using ambrel::devserver::test::answered;
using ambrel::devserver::test::jsonBody;
using ambrel::testing::DevServer;
using nlohmann::json;

const char* kWorld = R"({"accounts": [{"login": "demo", "senha": "ambrel123"}], "files": {}})";
const std::string kId = "AbCdEfGhIjKlMnOpQrStUv01"; // 24 characters

json batch() {
    return {{"v", 1}, {"s", kId}, {"agora", 1790000000000.0}, {"m", json::array({{{"n", 0}}})}, {"e", json::array()}};
}

class TelemetryEndpoint : public ::testing::Test {
protected:
    DevServer server{kWorld};
    httplib::Client client{"127.0.0.1", server.port()};

    httplib::Result post(const std::string& body) {
        return client.Post("/android/telemetria", body, "application/json");
    }
};

TEST_F(TelemetryEndpoint, AWellFormedBatchIsAcceptedAndListedAsPosted) {
    auto b = batch();
    b["ini"] = {{"login", "demo"}, {"motor", 0}};
    auto res = post(b.dump());
    ASSERT_TRUE(answered(res, 200));
    EXPECT_EQ(jsonBody(res), json({{"ok", true}}));
    auto kept = server.telemetry();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], b);
    // The batch carries the portal token: the request log keeps no body.
    for (auto& entry : server.log()) EXPECT_FALSE(entry.contains("body")) << entry.dump();
}

TEST_F(TelemetryEndpoint, MalformedBatchesAreRefusedWith400AndNotKept) {
    auto with = [](const char* key, json v) {
        auto b = batch();
        b[key] = std::move(v);
        return b.dump();
    };
    auto without = [](const char* key) {
        auto b = batch();
        b.erase(key);
        return b.dump();
    };
    const std::string cases[] = {
        "not json",
        "[1,2]",
        with("v", 2),
        with("v", "1"),
        with("s", "short"),
        with("s", kId + "x"),
        with("s", 24),
        with("agora", "now"),
        with("m", json::object()),
        with("e", "none"),
        without("v"),
        without("s"),
        without("agora"),
        without("m"),
        without("e"),
    };
    for (const auto& body : cases) EXPECT_TRUE(answered(post(body), 400)) << body;
    EXPECT_TRUE(server.telemetry().empty());
}

TEST_F(TelemetryEndpoint, ABatchAboveOneMebibyteIs413AndOneAtTheLimitPasses) {
    auto b = batch();
    b["m"] = json::array({std::string(100, 'x')});
    const auto base = b.dump().size() - 100;
    b["m"] = json::array({std::string((1u << 20) - base, 'x')});
    ASSERT_EQ(b.dump().size(), 1u << 20);
    EXPECT_TRUE(answered(post(b.dump()), 200));
    b["m"] = json::array({std::string((1u << 20) - base + 1, 'x')});
    EXPECT_TRUE(answered(post(b.dump()), 413));
    EXPECT_EQ(server.telemetry().size(), 1u);
}

TEST_F(TelemetryEndpoint, OnlyPostIsAnswered) {
    auto res = client.Get("/android/telemetria");
    ASSERT_TRUE(answered(res, 405));
    EXPECT_EQ(res->get_header_value("Allow"), "POST");
}

TEST_F(TelemetryEndpoint, ScriptedStatusesComeBeforeTheRealAnswer) {
    server.setFault({{"path", "/android/telemetria"}, {"statuses", {503, 429, 200}}});
    EXPECT_TRUE(answered(post(batch().dump()), 503));
    EXPECT_TRUE(answered(post(batch().dump()), 429));
    EXPECT_TRUE(answered(post(batch().dump()), 200));
    // A scripted refusal is no acceptance.
    EXPECT_EQ(server.telemetry().size(), 1u);
}

} // namespace
