// What goes on the wire, read back from the development server's request log.
#include "NetTestSupport.h"

#include "platform/net/HttpRequest.h"

#include "support/CaseName.h"

using namespace ambrel;
using namespace ambrel::nettest;

namespace {

class RequestTest : public NetTest {
protected:
    // Sends the request and returns the server's record of it.
    nlohmann::json sendAndLog(const URLRequestRef& req) {
        auto loader = std::make_shared<URLLoader>();
        Recorder rec(loader);
        loader->load(req);
        EXPECT_TRUE(runUntil([&] { return rec.finished; }));
        auto log = server().log();
        // The server's log keeps earlier requests, so this helper fits one call per test; a second
        // call would find two entries.
        EXPECT_EQ(log.size(), 1u);
        // With an empty log the caller gets an empty object. Looking up a missing key in it yields
        // null, so the caller's expectations fail instead of the test crashing.
        return log.empty() ? nlohmann::json::object() : log.back();
    }
};

TEST_F(RequestTest, APostOfVariablesArrivesAsAFormBody) {
    auto req = request(url("/form"));
    req->method = URLRequestMethod::POST;
    auto vars = std::make_shared<URLVariables>();
    vars->set("login", "ana maria");
    // Every character here has a meaning in a form body, so each must be escaped: + becomes %2B, &
    // becomes %26, = becomes %3D and % becomes %25. The space above becomes %20, not a plus sign.
    vars->set("senha", "a+b&c=d%");
    vars->set("nome", "Jo\xc3\xa3o");
    req->data = vars;
    req->contentType = "text/plain"; // variables always go as a form
    auto entry = sendAndLog(req);
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["body"], "login=ana%20maria&senha=a%2Bb%26c%3Dd%25&nome=Jo%C3%A3o");
    EXPECT_EQ(entry["headers"]["content-type"], "application/x-www-form-urlencoded");
}

TEST_F(RequestTest, APostOfJsonArrivesAsSentWithItsContentType) {
    auto req = request(url("/api/data"));
    req->method = URLRequestMethod::POST;
    // In a raw string the \n stays a backslash and an n, so the body holds a JSON escape and no
    // real line break.
    std::string json = R"({"conta":"demo","itens":[1,2,3],"texto":"a+b c\n"})";
    req->data = json;
    req->contentType = "application/json";
    auto entry = sendAndLog(req);
    EXPECT_EQ(entry["body"], json);
    EXPECT_EQ(entry["headers"]["content-type"], "application/json");
    EXPECT_EQ(entry["headers"]["content-length"], std::to_string(json.size()));
    // An Expect: 100-continue header makes a client wait for the server's go-ahead before it sends
    // the body. HTTP libraries such as libcurl can add it to a POST by themselves.
    EXPECT_FALSE(entry["headers"].contains("expect"));
}

TEST_F(RequestTest, APostOfBytesArrivesByteForByte) {
    auto req = request(url("/upload"));
    req->method = URLRequestMethod::POST;
    req->contentType = "application/octet-stream";
    // Printable bytes, so the log (JSON text) carries them unchanged.
    std::string body;
    // The values run from '!' (33) to 'z' (122) and start again at i = 90, so a lost or moved
    // block would show in the comparison.
    for (int i = 0; i < 5000; ++i) body += static_cast<char>('!' + i % 90);
    req->data = std::make_shared<ByteArray>(body);
    auto entry = sendAndLog(req);
    EXPECT_EQ(entry["body"], body);
    EXPECT_EQ(entry["headers"]["content-type"], "application/octet-stream");
}

// The variables are the same in each case; path is the address they are joined to, and query is
// the whole query the server must then see.
struct QueryCase {
    const char* what;
    const char* path;
    const char* query;
};

class GetQueryTest : public RequestTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(GetQueryTest, VariablesOfAGetJoinTheQuery) {
    auto req = request(url(GetParam().path));
    auto vars = std::make_shared<URLVariables>();
    // Both values of the repeated name must arrive, in the order they were added.
    vars->add("q", "a b+c");
    vars->add("q", "2");
    req->data = vars;
    auto entry = sendAndLog(req);
    EXPECT_EQ(entry["method"], "GET");
    EXPECT_EQ(entry["path"], "/a.txt");
    EXPECT_EQ(entry["query"], GetParam().query);
    EXPECT_FALSE(entry.contains("body"));
}

// The separator depends on what is already there: "?v=1" needs an ampersand before the variables,
// while "?" and "?v=1&" need nothing more. A fragment is dropped, since variables placed behind
// the # would never reach the server.
INSTANTIATE_TEST_SUITE_P(Addresses, GetQueryTest,
                         ::testing::Values(QueryCase{"no query", "/a.txt", "q=a%20b%2Bc&q=2"},
                                           QueryCase{"a query", "/a.txt?v=1", "v=1&q=a%20b%2Bc&q=2"},
                                           QueryCase{"an empty query", "/a.txt?", "q=a%20b%2Bc&q=2"},
                                           QueryCase{"a query ending in an ampersand", "/a.txt?v=1&",
                                                     "v=1&q=a%20b%2Bc&q=2"},
                                           QueryCase{"a fragment", "/a.txt#top", "q=a%20b%2Bc&q=2"}),
                         [](const auto& info) { return testsupport::caseName(info.param.what); });

TEST_F(RequestTest, RequestHeadersAreSent) {
    auto req = request(url("/a.txt"));
    req->requestHeaders = {{"X-Ambrel-Token", "abc 123"}, {"Accept", "text/plain"}};
    auto entry = sendAndLog(req);
    // Header names are looked up in lower case because the log holds them that way, whatever case
    // the request used.
    EXPECT_EQ(entry["headers"]["x-ambrel-token"], "abc 123");
    EXPECT_EQ(entry["headers"]["accept"], "text/plain");
}

TEST_F(RequestTest, AGivenContentTypeHeaderWinsOverTheRequestsOwn) {
    auto req = request(url("/api/data"));
    req->method = URLRequestMethod::POST;
    req->data = "{}";
    req->contentType = "application/json";
    // The name is in lower case here and must still replace the request's contentType, since
    // header names do not depend on case.
    req->requestHeaders = {{"content-type", "application/vnd.ambrel+json"}};
    auto entry = sendAndLog(req);
    EXPECT_EQ(entry["headers"]["content-type"], "application/vnd.ambrel+json");
}

TEST(HttpRequestTest, HeadersThatCannotBeSentAsTheyAreAreRefused) {
    // A line break in a value would end the header and let the rest pass as another one. The
    // strings with a zero byte give their length, because built from a plain literal they would
    // stop there and become the valid "X-" and "a".
    for (URLRequestHeader bad : std::vector<URLRequestHeader>{{"", "x"},
                                                              {"X Bad", "x"},
                                                              {"X-Bad:", "x"},
                                                              {"X-Ok", "a\r\nInjected: 1"},
                                                              {"X-Ok", "a\nb"},
                                                              {std::string("X-\0", 3), "x"},
                                                              {"X-Ok", std::string("a\0b", 3)}}) {
        URLRequest req("http://127.0.0.1/");
        req.requestHeaders = {bad};
        EXPECT_THROW(HttpRequest::from(req), ArgumentError) << bad.name << " / " << bad.value;
    }
}

TEST(HttpRequestTest, OnlyGetAndPostAreAccepted) {
    URLRequest req("http://127.0.0.1/");
    // Lower case is accepted, but nothing is trimmed or filled in: "GET " with its space and an
    // empty method are both refused below.
    for (const char* ok : {"GET", "POST", "post"}) {
        req.method = ok;
        EXPECT_NO_THROW(HttpRequest::from(req)) << ok;
    }
    for (const char* bad : {"PUT", "DELETE", "", "GET "}) {
        req.method = bad;
        EXPECT_THROW(HttpRequest::from(req), ArgumentError) << bad;
    }
}

TEST(HttpRequestTest, ARefusedRequestLeavesTheLoaderAsItWas) {
    // These tests run without the NetTest fixture, so this one sets up its own platform before it
    // touches the shared engine.
    testsupport::FreshPlatform fresh;
    auto loader = std::make_shared<URLLoader>();
    auto req = std::make_shared<URLRequest>("http://127.0.0.1/");
    req->method = "PUT";
    // A bad method or a missing request throws out of load() itself, unlike a refused address,
    // which is reported later as an event.
    EXPECT_THROW(loader->load(req), ArgumentError);
    EXPECT_THROW(loader->load(nullptr), TypeError);
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
}

TEST(HttpRequestTest, AGetSendsATextAsItsQueryAndNoBody) {
    URLRequest req("http://h/p");
    req.data = "a=1&b=2";
    // The converted request is inspected directly and nothing is sent, so the host need not exist.
    auto wire = HttpRequest::from(req);
    EXPECT_EQ(wire.url, "http://h/p?a=1&b=2");
    EXPECT_FALSE(wire.post);
    EXPECT_TRUE(wire.body.empty());
    EXPECT_TRUE(wire.headers.empty());
}

} // namespace
