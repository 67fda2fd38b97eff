// The request log tests read back: what it records and what it must not.

#include <gtest/gtest.h>
#include <httplib.h>

#include "Answers.h"
#include "support/DevServer.h"

namespace {

using ambrel::devserver::test::field;
using ambrel::testing::DevServer;

class RequestLog : public ::testing::Test {
protected:
    DevServer server;
    httplib::Client client{"127.0.0.1", server.port()};
};

TEST_F(RequestLog, RecordsMethodPathQueryAndHeaders) {
    client.Get("/Android/versao.json?rnd=0.5&x=a%20b", {{"X-Ambrel-Test", "sim"}, {"Accept-Encoding", "gzip"}});
    const auto log = server.log();
    ASSERT_EQ(log.size(), 1u);
    const auto& e = log[0];
    EXPECT_EQ(field(e, "method"), "GET");
    EXPECT_EQ(field(e, "path"), "/Android/versao.json");
    EXPECT_EQ(field(e, "query"), "rnd=0.5&x=a%20b");
    EXPECT_EQ(field(e, "headers/x-ambrel-test"), "sim");
    EXPECT_EQ(field(e, "headers/accept-encoding"), "gzip");
    EXPECT_EQ(field(e, "headers/host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_FALSE(field(e, "headers").contains("remote_addr"));
    EXPECT_FALSE(e.contains("body"));
}

TEST_F(RequestLog, KeepsBodiesButNeverTheSignInBody) {
    client.Post("/api/launcher", R"({"login":"demo","senha":"ambrel123"})", "application/json");
    client.Post("/API/Launcher", R"({"login":"demo","senha":"segredo2"})", "application/json");
    client.Post("/outro", "a=1", "application/x-www-form-urlencoded");
    const auto log = server.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(field(log[0], "path"), "/api/launcher");
    EXPECT_EQ(field(log[0], "headers/content-type"), "application/json");
    EXPECT_FALSE(log[0].contains("body"));
    EXPECT_FALSE(log[1].contains("body"));
    EXPECT_EQ(log.dump().find("ambrel123"), std::string::npos);
    EXPECT_EQ(log.dump().find("segredo2"), std::string::npos);
    EXPECT_EQ(field(log[2], "method"), "POST");
    EXPECT_EQ(field(log[2], "body"), "a=1");
}

TEST_F(RequestLog, ControlRequestsAreNotLoggedAndClearEmptiesIt) {
    client.Get("/config.xml");
    server.setFault({{"path", "/nada"}, {"statuses", {500}}});
    server.tokens();
    ASSERT_EQ(server.log().size(), 1u);
    server.clearLog();
    EXPECT_TRUE(server.log().empty());
    client.Get("/config.xml");
    EXPECT_EQ(server.log().size(), 1u);
}

TEST_F(RequestLog, FaultedRequestsAreLoggedToo) {
    server.setFault({{"path", "/config.xml"}, {"drop", true}});
    client.Get("/config.xml");
    const auto log = server.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(field(log[0], "path"), "/config.xml");
}

TEST_F(RequestLog, BinaryBodiesDoNotBreakTheLog) {
    client.Post("/upload", std::string("\xff\xfe\x00\x01", 4), "application/octet-stream");
    const auto log = server.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(field(log[0], "body").is_string());
}

} // namespace
