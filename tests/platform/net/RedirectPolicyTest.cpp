// The platform's one redirect rule, against servers of the test: a request
// body never travels to another origin, every address of a chain passes the
// rule the first one did, and a caller can turn following off.
#include "NetTestSupport.h"
#include "platform/net/UrlPolicy.h"
#include "support/HostileServer.h"

using namespace ambrel;
using namespace ambrel::nettest;
using ambrel::testing::HostileServer;

namespace {

// Both servers sit on loopback addresses, so a redirect between them changes origin yet stays on
// this machine. That keeps the rule about request bodies apart from the rule about leaving the
// machine.
class RedirectPolicyTest : public NetTest {
protected:
    HostileServer origin{"127.0.0.1"};
    HostileServer other{"127.0.0.2"}; // another host: another origin

    void SetUp() override {
        NetTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so a server that could not
        // listen is not mistaken for a failed load.
        ASSERT_TRUE(origin.listening());
        ASSERT_TRUE(other.listening());
    }

    URLRequestRef post(const std::string& address) {
        auto req = request(address);
        req->method = URLRequestMethod::POST;
        req->data = Value(std::string("login=demo&senha=secret"));
        return req;
    }
    // The recorder is attached before load(), so it sees the request from its first event. A
    // time-out is only an EXPECT, because ASSERT cannot be used in a function that returns a
    // value; the caller then gets an unfinished recorder.
    std::unique_ptr<Recorder> fetch(const URLRequestRef& req, URLLoaderRef& loader) {
        loader = std::make_shared<URLLoader>();
        auto rec = std::make_unique<Recorder>(loader);
        loader->load(req);
        EXPECT_TRUE(runUntil([&] { return rec->finished; }));
        return rec;
    }
};

// One redirect from /start to /end. sameOrigin decides which server owns /end, and outcome is the
// last event the loader must report.
struct ChainCase {
    int status;
    bool post;
    bool sameOrigin;
    const char* outcome;
    const char* reached; // what the target saw: "" (nothing), "GET:" or "POST:<body>"
};

} // namespace

TEST_F(RedirectPolicyTest, ABodyIsSentAgainOnlyToTheOriginItWasMeantFor) {
    const std::string body = "login=demo&senha=secret";
    const ChainCase cases[] = {
        // 301/302/303 turn a POST into a GET without its body: followed.
        {301, true, false, "complete", "GET:"},
        {302, true, false, "complete", "GET:"},
        {303, true, false, "complete", "GET:"},
        // 307/308 would send the body again: only to the same origin.
        {307, true, false, "securityError", ""},
        {308, true, false, "securityError", ""},
        {307, true, true, "complete", "POST:login=demo&senha=secret"},
        {308, true, true, "complete", "POST:login=demo&senha=secret"},
        // Without a body every step may change host.
        {307, false, false, "complete", "GET:"},
        {302, false, false, "complete", "GET:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.post ? " POST" : " GET") + (c.sameOrigin ? " same" : " other"));
        // New servers for each case start with an empty record, so the counts below belong to this
        // case alone.
        HostileServer first{"127.0.0.1"};
        HostileServer target{"127.0.0.2"};
        std::string to = c.sameOrigin ? first.url("/end") : target.url("/end");
        first.answer([&](const httplib::Request& req, httplib::Response& res) {
            // In the same-origin cases this server is asked for /end too, so only /start may
            // redirect; answering every path with the redirect would make an endless chain.
            if (req.path == "/start") HostileServer::redirect(c.status, to)(req, res);
            else res.set_content("end", "text/plain");
        });
        target.answer([](const httplib::Request&, httplib::Response& res) { res.set_content("end", "text/plain"); });
        auto req = c.post ? post(first.url("/start")) : request(first.url("/start"));
        URLLoaderRef loader;
        auto rec = fetch(req, loader);
        EXPECT_EQ(rec->last(), c.outcome) << rec->errorText;
        if (std::string(c.outcome) == "complete") {
            EXPECT_EQ(dataText(*loader), "end");
        } else {
            // The text is checked as well as the event, because other refusals also end in
            // securityError, such as the "less secure" one further down.
            EXPECT_NE(rec->errorText.find("another address"), std::string::npos) << rec->errorText;
        }

        // Each request for /end adds its method and body, so 307 to the same origin gives
        // "POST:login=demo&senha=secret", and a target asked twice would show two entries and
        // fail.
        std::string reached;
        auto& where = c.sameOrigin ? first : target;
        for (auto& s : where.seen())
            if (s.path == "/end") reached += s.method + ":" + s.body;
        EXPECT_EQ(reached, c.reached);
        if (!c.sameOrigin) {
            // The first server saw /start once: neither a followed nor a refused redirect makes
            // the loader ask for it again.
            EXPECT_EQ(first.seen().size(), 1u);
        }
    }
}

// Here a POST answered with 307 or 308 to another origin ends in complete, not securityError: with
// nothing followed, the body has nowhere to go and the rule has nothing to refuse.
TEST_F(RedirectPolicyTest, WithFollowingOffTheRedirectItselfIsTheAnswer) {
    for (int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        origin.answer(HostileServer::redirect(status, other.url("/took")));
        auto req = post(origin.url("/start"));
        req->followRedirects = false;
        URLLoaderRef loader;
        auto rec = fetch(req, loader);
        EXPECT_EQ(rec->folded(),
                  (std::vector<std::string>{"httpResponseStatus:" + std::to_string(status),
                                            "httpStatus:" + std::to_string(status), "progress", "complete"}));
        EXPECT_EQ(rec->header("Location"), other.url("/took"));
        // This is the body of the redirect answer itself, handed over like that of any other
        // completed load.
        EXPECT_EQ(dataText(*loader), "moved");
    }
    EXPECT_TRUE(other.seen().empty());
}

TEST_F(RedirectPolicyTest, APlainRedirectFromThisMachineMustStayOnIt) {
    // Credentials in the address make it no address of this machine by the
    // rule, though it leads to one: refused before it is asked for.
    std::string disguised = other.url("/took").replace(0, 7, "http://someone@");
    origin.answer(HostileServer::redirect(302, disguised));
    URLLoaderRef loader;
    auto rec = fetch(request(origin.url("/start")), loader);
    // The raw event list is compared, so the 302 that led to the refusal must not show as a status
    // event either.
    EXPECT_EQ(rec->events, (std::vector<std::string>{"securityError"}));
    EXPECT_NE(rec->errorText.find("less secure"), std::string::npos) << rec->errorText;
    EXPECT_TRUE(other.seen().empty());
}

TEST(UrlPolicy, RedirectsKeepTheProtectionOfTheFirstAddress) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"https://a.example/", "https://b.example/", true},
        {"https://a.example/", "http://a.example/", false},
        {"https://a.example/", "http://127.0.0.1/", false},
        {"http://127.0.0.1:8080/", "http://localhost:9090/x", true},
        {"http://127.0.0.1/", "http://[::1]/", true},
        {"http://127.0.0.1/", "https://a.example/", true},
        {"http://127.0.0.1/", "http://a.example/", false},
        {"http://127.0.0.1/", "http://127.0.0.1.evil.example/", false},
        {"http://a.example/", "http://b.example/", true},
        {"http://a.example/", "http://127.0.0.1/admin", false},
        {"http://127.0.0.1/", "http://user@127.0.0.1/", false},
        {"http://127.0.0.1/", "ftp://127.0.0.1/", false},
        {"http://127.0.0.1/", "http://", false},
    };
    for (auto& c : cases) EXPECT_EQ(UrlPolicy::redirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

// An origin is scheme, host and port. Case is ignored and a missing port is filled in, so HTTP on
// port 80 equals http without a port, while path and query play no part.
TEST(UrlPolicy, OriginsCompareAsLibcurlConnects) {
    EXPECT_EQ(UrlPolicy::origin("http://127.0.0.1/a"), UrlPolicy::origin("HTTP://127.0.0.1:80/b?c"));
    EXPECT_EQ(UrlPolicy::origin("https://Portal.Example/a"), UrlPolicy::origin("https://portal.example:443/"));
    EXPECT_NE(UrlPolicy::origin("http://127.0.0.1/"), UrlPolicy::origin("http://127.0.0.2/"));
    EXPECT_NE(UrlPolicy::origin("http://127.0.0.1/"), UrlPolicy::origin("https://127.0.0.1/"));
    EXPECT_NE(UrlPolicy::origin("http://127.0.0.1:8080/"), UrlPolicy::origin("http://127.0.0.1:8081/"));
    // Two empty optionals compare equal, so comparing origins alone cannot tell two unreadable
    // addresses from one shared origin.
    EXPECT_EQ(UrlPolicy::origin("not an address"), std::nullopt);
}
