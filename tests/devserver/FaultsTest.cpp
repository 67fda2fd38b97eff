// Scripted faults: statuses in sequence, bodies, delays, truncated and
// trickling bodies, dropped and hung connections, and the faults file.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "Answers.h"
#include "RawHttp.h"
#include "devserver/FaultTable.h"
#include "support/DevServer.h"

namespace {

using ambrel::testing::DevServer;
namespace raw = ambrel::devserver::test;
using ambrel::devserver::test::answered;
using ambrel::devserver::test::field;
using ambrel::devserver::test::jsonBody;
using ambrel::devserver::test::text;

// Scripts faults into a running development server and checks what a client sees while they last
// and after they are used up. Tests of the fixture start a new server with this world, set a fault
// through setFault() or the control address, and then send ordinary requests. Where the client
// library would report a broken answer as no answer, a raw socket shows the bytes that really
// came. The FaultsFile tests hand the faults over at start instead.
const char* kWorld = R"({
  "accounts": [{"login": "demo", "senha": "ambrel123"}],
  "files": {"x.txt": "the real content", "y.txt": "other file"}
})";

class Faults : public ::testing::Test {
protected:
    // The server must stand before the client, which takes its port while being constructed. A new
    // pair for each test keeps faults and log entries from leaking into the next one.
    DevServer server{kWorld};
    httplib::Client client{"127.0.0.1", server.port()};
};

TEST_F(Faults, StatusesAreUsedOnePerRequestThenNormalAnswers) {
    server.setFault({{"path", "/x.txt"}, {"statuses", {500, 503, 200}}});
    // A scripted 500 or 503 without a body is empty, but a scripted 200 lets the real file
    // through. The fourth request finds the list used up and is answered normally.
    const std::pair<int, std::string> expected[] = {
        {500, ""}, {503, ""}, {200, "the real content"}, {200, "the real content"}};
    for (const auto& [status, body] : expected) {
        auto res = client.Get("/x.txt");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        EXPECT_EQ(res->body, body);
    }
    // Other paths are untouched.
    EXPECT_TRUE(answered(client.Get("/y.txt"), 200));
}

TEST_F(Faults, ScriptedStatusCarriesTheFaultBody) {
    // The given body replaces the service's answer for both statuses, even for the 200, so the
    // sign-in reaches the real service at the third request only.
    server.setFault({{"path", "/api/launcher"}, {"statuses", {500, 200}}, {"body", R"({"ok":true})"}});
    for (int status : {500, 200}) {
        auto res = client.Post("/api/launcher", R"({"login":"demo","senha":"ambrel123"})", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        EXPECT_EQ(res->body, R"({"ok":true})");
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    }
    auto normal = client.Post("/api/launcher", R"({"login":"demo","senha":"ambrel123"})", "application/json");
    ASSERT_TRUE(normal);
    EXPECT_EQ(field(jsonBody(normal), "ok"), true);
}

TEST_F(Faults, FaultPathsMatchLowerCasedAndIgnoreTheQuery) {
    // The three spellings below draw from one list of two statuses, which is why the third request
    // is already normal.
    server.setFault({{"path", "/X.TXT"}, {"statuses", {500, 500}}});
    EXPECT_TRUE(answered(client.Get("/x.txt?rnd=1"), 500));
    EXPECT_TRUE(answered(client.Get("/X.txt"), 500));
    EXPECT_TRUE(answered(client.Get("/x.txt"), 200));
}

TEST_F(Faults, ANewFaultReplacesTheOldOneAndClearingRestoresNormalAnswers) {
    server.setFault({{"path", "/x.txt"}, {"statuses", {500, 500, 500}}});
    EXPECT_TRUE(answered(client.Get("/x.txt"), 500));
    // Two of the three 500s are still unused here. Replacing drops them, so after the single 404
    // the file is served again.
    server.setFault({{"path", "/x.txt"}, {"statuses", {404}}});
    EXPECT_TRUE(answered(client.Get("/x.txt"), 404));
    EXPECT_TRUE(answered(client.Get("/x.txt"), 200));

    // An array sets faults for several paths in one call; clearing must remove them all.
    server.setFault(
        nlohmann::json::array({{{"path", "/x.txt"}, {"statuses", {500}}}, {{"path", "/y.txt"}, {"drop", true}}}));
    server.clearFaults();
    EXPECT_TRUE(answered(client.Get("/x.txt"), 200));
    EXPECT_TRUE(answered(client.Get("/y.txt"), 200));
}

TEST_F(Faults, DelayedAnswerStillArrivesWhole) {
    // The 300 ms stay well below the client's read timeout, so the request succeeds.
    server.setFault({{"path", "/x.txt"}, {"delayMs", 300}});
    auto res = client.Get("/x.txt");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "the real content");
}

TEST_F(Faults, TruncateSendsFullContentLengthButOnlyNBytes) {
    // "the real content" has 16 bytes, and the header must still promise them while just the first
    // five, "the r", are sent. Unlike a list of statuses, this fault is not used up by a request:
    // it meets the raw request and the client's request after it.
    server.setFault({{"path", "/x.txt"}, {"truncate", 5}});
    const std::string answer = raw::rawGet(server.port(), "/x.txt");
    EXPECT_EQ(raw::statusOf(answer), 200);
    EXPECT_NE(answer.find("Content-Length: 16\r\n"), std::string::npos) << answer;
    EXPECT_EQ(raw::bodyOf(answer), "the r");

    // A client sees the short body as a failure, never as a success.
    auto res = client.Get("/x.txt");
    EXPECT_FALSE(res);
}

TEST_F(Faults, TruncateToZeroAndBeyondTheBody) {
    // Zero is a real limit, not "no limit": the headers arrive whole and no byte of the body
    // follows.
    server.setFault({{"path", "/x.txt"}, {"truncate", 0}});
    const std::string none = raw::rawGet(server.port(), "/x.txt");
    EXPECT_NE(none.find("Content-Length: 16\r\n"), std::string::npos) << none;
    EXPECT_EQ(raw::bodyOf(none), "");

    // A limit above the 16 bytes of the body changes nothing, so the client accepts the answer.
    server.setFault({{"path", "/x.txt"}, {"truncate", 100}});
    auto whole = client.Get("/x.txt");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body, "the real content");
}

// The body comes in three pieces, the head with the first, with the scripted
// gap between them (timed as a lower bound: a loaded machine only makes the
// answer longer).
TEST_F(Faults, ATrickleSendsTheWholeBodyInThreePiecesWithItsGapsBetween) {
    server.setFault({{"path", "/x.txt"}, {"trickle", true}, {"trickleGapMs", 400}});
    const auto sent = std::chrono::steady_clock::now();
    const std::string received = raw::rawGet(server.port(), "/x.txt");
    const auto done = std::chrono::steady_clock::now();
    EXPECT_EQ(raw::statusOf(received), 200);
    EXPECT_NE(received.find("Content-Length: 16\r\n"), std::string::npos) << received;
    EXPECT_EQ(raw::bodyOf(received), "the real content");
    // The last piece leaves the server two whole gaps after the first.
    EXPECT_GE(done - sent, std::chrono::milliseconds(800));

    // The gap is 20 s unless the fault names one.
    ambrel::devserver::FaultTable table;
    table.set({{"path", "/x.txt"}, {"trickle", true}});
    const auto action = table.take("/x.txt");
    EXPECT_TRUE(action.trickle);
    EXPECT_EQ(action.trickleGapMs, 20000);
    EXPECT_EQ(ambrel::devserver::FaultAction::kTricklePieces, 3);
}

// A client that leaves during a gap ends the answer; the server serves on.
TEST_F(Faults, AClientThatLeavesDuringATrickleLeavesTheServerAnswering) {
    server.setFault({{"path", "/x.txt"}, {"trickle", true}, {"trickleGapMs", 60000}});
    const int fd = raw::connectTo("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    const std::string request = "GET /x.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string received;
    char buf[4096];
    while (raw::bodyOf(received).size() < 6) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        received.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(raw::bodyOf(received), "the re");
    ::close(fd);
    EXPECT_TRUE(answered(client.Get("/y.txt"), 200));
}

TEST_F(Faults, DropClosesTheConnectionWithoutAnAnswer) {
    server.setFault({{"path", "/x.txt"}, {"drop", true}});
    // The raw reader gets not even a status line, which sets a dropped connection apart from a
    // truncated one.
    EXPECT_EQ(raw::rawGet(server.port(), "/x.txt"), "");
    auto res = client.Get("/x.txt");
    EXPECT_FALSE(res);
    // The server itself carries on.
    EXPECT_TRUE(answered(client.Get("/y.txt"), 200));
}

TEST_F(Faults, HangDoesNotBlockOtherRequests) {
    server.setFault({{"path", "/x.txt"}, {"hang", true}});
    // Both start with the opposite of what is expected, so the checks at the end fail if the
    // thread does not set them.
    bool gotAnswer = true;
    httplib::Error error = httplib::Error::Success;
    std::thread waiter([&] {
        // The thread uses a client of its own, leaving the fixture's free for the second request.
        // Its read timeout of one second is what ends the hung request.
        httplib::Client slow("127.0.0.1", server.port());
        slow.set_read_timeout(1, 0);
        auto hung = slow.Get("/x.txt");
        gotAnswer = static_cast<bool>(hung);
        error = hung.error();
    });
    // Once the server holds the hung request, another one must still be answered.
    for (int i = 0; i < 2000 && server.log().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(server.log().empty());
    auto other = client.Get("/y.txt");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(other->body, "other file");
    // The thread writes both variables without a lock, so they may be read only after the join.
    waiter.join();
    EXPECT_FALSE(gotAnswer);
    EXPECT_EQ(error, httplib::Error::Read);
}

TEST_F(Faults, AHeldRequestIsAnsweredOnlyOnceItsFaultIsClearedOrReplaced) {
    struct Case {
        const char* what;
        nlohmann::json release; // null: the faults cleared
        int status;
        std::string body;
    } cases[] = {
        {"cleared", nullptr, 200, "the real content"},
        {"replaced", {{"path", "/x.txt"}, {"statuses", {503}}, {"body", "later"}}, 503, "later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.clearLog();
        server.setFault({{"path", "/x.txt"}, {"hold", true}});
        std::atomic<bool> gotAnswer{false};
        std::optional<httplib::Result> held;
        std::thread waiter([&] {
            httplib::Client slow("127.0.0.1", server.port());
            slow.set_read_timeout(60, 0);
            held.emplace(slow.Get("/x.txt"));
            gotAnswer = true;
        });
        for (int i = 0; i < 2000 && server.log().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(server.log().empty()); // (no ASSERT: the waiter must be joined)
        // Held however long it waits; other paths are served meanwhile.
        EXPECT_TRUE(answered(client.Get("/y.txt"), 200));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(gotAnswer);
        if (c.release.is_null()) server.clearFaults();
        else server.setFault(c.release);
        waiter.join();
        ASSERT_TRUE(held && *held);
        EXPECT_EQ((*held)->status, c.status);
        EXPECT_EQ((*held)->body, c.body);
        EXPECT_EQ(server.log().size(), 2u) << "the held request is logged once";
    }
}

TEST_F(Faults, ManyHungRequestsAtOnceLeaveTheServerAnswering) {
    server.setFault({{"path", "/x.txt"}, {"hang", true}});
    std::vector<int> sockets;
    // Plain sockets can send without waiting for an answer, so one thread is enough to hold forty
    // requests open.
    for (int i = 0; i < 40; ++i) {
        const int fd = raw::connectTo("127.0.0.1", server.port());
        ASSERT_GE(fd, 0);
        const std::string req = "GET /x.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        sockets.push_back(fd);
    }
    for (int i = 0; i < 2000 && server.log().size() < sockets.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The server must have taken in all forty before the next request says anything about its
    // load.
    ASSERT_EQ(server.log().size(), sockets.size());
    auto other = client.Get("/y.txt");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
    // Closed at the end, so that the requests were still hanging while the other one was answered.
    for (int fd : sockets) ::close(fd);
}

TEST_F(Faults, MalformedFaultsAreRefusedAndChangeNothing) {
    const char* bad[] = {
        R"(not json)",
        R"({"statuses": [500]})",
        R"({"path": "x.txt", "statuses": [500]})",
        R"({"path": "/x.txt", "statuses": [99]})",
        R"({"path": "/x.txt", "statuses": ["500"]})",
        R"({"path": "/x.txt", "delay": 100})",
        R"({"path": "/x.txt", "hang": "yes"})",
        R"({"path": "/x.txt", "truncate": -2})",
        R"({"path": "/x.txt", "trickle": "yes"})",
        R"({"path": "/x.txt", "trickle": true, "trickleGapMs": -1})",
        R"({"path": "/x.txt", "trickleGapMs": 500})",
        R"({"path": "/x.txt", "trickle": true, "truncate": 3})",
        R"([{"path": "/x.txt", "statuses": [500]}, {"path": "/y.txt", "drop": 1}])",
    };
    for (const char* body : bad) {
        auto res = client.Post("/_control/faults", body, "application/json");
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
        EXPECT_FALSE(text(jsonBody(res), "error").empty()) << body;
    }
    EXPECT_TRUE(answered(client.Get("/x.txt"), 200));
}

TEST(FaultsFile, FaultsFromTheFileApplyFromTheFirstRequest) {
    // The process id in the name keeps test programs that run at the same time from sharing a
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("ambrel-faults-" + std::to_string(getpid()) + ".json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server starts.
    std::ofstream(file) << R"([{"path": "/x.txt", "statuses": [502]}])";
    DevServer server(kWorld, {"--faults", file.string()});
    httplib::Client client("127.0.0.1", server.port());
    EXPECT_TRUE(answered(client.Get("/x.txt"), 502));
    EXPECT_TRUE(answered(client.Get("/x.txt"), 200));
    std::filesystem::remove(file);
}

TEST(FaultsFile, ABadFaultsFileStopsTheServerFromStarting) {
    const auto file =
        std::filesystem::temp_directory_path() / ("ambrel-faults-bad-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << R"({"path": "/x.txt", "statuses": "500"})";
    // The helper's constructor reports a server that does not come up by throwing, so no request
    // is needed.
    EXPECT_THROW(DevServer(kWorld, {"--faults", file.string()}), std::runtime_error);
    std::filesystem::remove(file);
}

} // namespace
