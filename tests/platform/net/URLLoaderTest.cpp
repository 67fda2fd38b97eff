/*
 * Runs URLLoader through the frame loop against a local development server and checks which events
 * arrive, in what order, and what is left in data. A test attaches a Recorder before load(), runs
 * frames until an end event has been noted, and then compares the recorded texts. Faults set on
 * the server by path script the bad cases: error statuses, cut bodies, dropped connections and
 * silence. Listeners capture locals of the test by reference, so frames may run only while those
 * locals live. Counts of requests in flight are read from the one shared engine, so they also show
 * what a loader failed to give back.
 */
#include "NetTestSupport.h"

#include "support/CaseName.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::nettest;

namespace {

using LoaderTest = NetTest;

// Meant for Recorder::folded(), not for the raw events: a body may arrive in any number of pieces,
// and only the folded list has a single "progress".
const std::vector<std::string> kSuccess{"httpResponseStatus:200", "httpStatus:200", "progress", "complete"};

TEST_F(LoaderTest, StatusAndHeadersArriveBeforeAnyOfTheBody) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    double loadedAtStatus = -1;
    bool dataEmptyAtStatus = false;
    // Looks at the loader in the middle of its dispatch. The loader is captured by reference, so
    // the listener does not keep its own loader alive.
    loader->addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS, listener([&](Event&) {
                                 loadedAtStatus = loader->bytesLoaded;
                                 dataEmptyAtStatus = loader->data.isUndefined();
                             }));
    loader->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));

    EXPECT_EQ(rec.folded(), kSuccess);
    // The variable starts at -1, so 0 also proves that the listener ran.
    EXPECT_EQ(loadedAtStatus, 0);
    EXPECT_TRUE(dataEmptyAtStatus);
    EXPECT_EQ(rec.header("Content-Length"), "5");
    EXPECT_FALSE(rec.header("ETag").empty());
    // The address comes back complete, with the server's base in front of the path.
    EXPECT_EQ(rec.responseStatus->responseURL, url("/a.txt"));
    EXPECT_EQ(dataText(*loader), "hello");
    EXPECT_EQ(loader->bytesLoaded, 5);
    EXPECT_EQ(loader->bytesTotal, 5);
}

TEST_F(LoaderTest, ProgressCountsUpToTheContentLength) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    std::vector<double> loaded;
    loader->addEventListener(ProgressEvent::PROGRESS, listener<ProgressEvent>([&](ProgressEvent& e) {
                                 // The total is known from the first progress on, since the server
                                 // announces the length in its headers.
                                 EXPECT_EQ(e.bytesTotal, 300000);
                                 loaded.push_back(e.bytesLoaded);
                             }));
    loader->dataFormat = URLLoaderDataFormat::BINARY;
    loader->load(request(url("/big.bin")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    ASSERT_EQ(rec.last(), "complete");
    ASSERT_FALSE(loaded.empty());
    // Equal neighbours are allowed; what must not happen is a count that goes back. The last one
    // has to be the full 300000.
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end()));
    EXPECT_EQ(loaded.back(), 300000);
    auto bytes = loader->data.as<ByteArray>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->length(), 300000u);
}

struct ErrorStatusCase {
    const char* name;
    const char* path;
    // Null when the server's own behaviour gives the status, as for a file it does not have.
    nlohmann::json fault;
    int status;
    const char* body;
};

class ErrorStatusTest : public NetTest, public ::testing::WithParamInterface<ErrorStatusCase> {};

TEST_P(ErrorStatusTest, AnErrorStatusIsAnIoErrorThatCarriesItsBody) {
    const auto& c = GetParam();
    if (!c.fault.is_null()) server().setFault(c.fault);
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->load(request(url(c.path)));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    std::string s = std::to_string(c.status);
    // The same order as a success up to the last event: the body is delivered first and the error
    // comes in place of "complete".
    EXPECT_EQ(rec.folded(),
              (std::vector<std::string>{"httpResponseStatus:" + s, "httpStatus:" + s, "progress", "ioError"}));
    EXPECT_EQ(dataText(*loader), c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ErrorStatusTest,
    ::testing::Values(
        ErrorStatusCase{
            "ServerError", "/a.txt", {{"path", "/a.txt"}, {"statuses", {500}}, {"body", "it broke"}}, 500, "it broke"},
        ErrorStatusCase{
            "Unavailable", "/a.txt", {{"path", "/a.txt"}, {"statuses", {503}}, {"body", "later"}}, 503, "later"},
        ErrorStatusCase{"MissingFile", "/no-such-file.txt", nullptr, 404, "Not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, ABodyShorterThanItsContentLengthIsAnErrorNeverASuccess) {
    // Cuts the answer short while the headers still promise 300000 bytes, so the missing part can
    // be noticed only by comparing the two.
    server().setFault({{"path", "/big.bin"}, {"truncate", 1000}});
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->load(request(url("/big.bin")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    EXPECT_EQ(rec.last(), "ioError");
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "complete"), 0);
    // The part that did arrive is not handed out, unlike the body of an error status, which is
    // whole.
    EXPECT_TRUE(loader->data.isUndefined());
}

TEST_F(LoaderTest, ADroppedConnectionIsAnIoError) {
    server().setFault({{"path", "/a.txt"}, {"drop", true}});
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    // No status event comes before the error, because the connection ended without a response
    // head.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ioError"}));
}

TEST_F(LoaderTest, AServerThatHangsIsEndedByTheIdleTimeOut) {
    HttpSettings s;
    s.idleTimeoutMs = 30000;
    HttpEngine::instance().configure(s);
    server().setFault({{"path", "/a.txt"}, {"hang", true}});
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->load(request(url("/a.txt")));

    // However quiet, a request in flight holds the accelerated clock to real
    // time; the idle time-out runs on the runtime's clock, so the test moves
    // it past the server's hang by hand. Frames that leave the clock where it
    // is carry the request to the server: the time-out is a whole
    // idleTimeoutMs away however long that took.
    ASSERT_TRUE(testsupport::runFramesUntil([&] { return server().log().size() == 1; }));
    EXPECT_TRUE(HttpEngine::instance().busy());
    // 29999 ms of silence, one short of the limit. The frames after it give a time-out that fired
    // too early the chance to show itself.
    Runtime::instance().advance(s.idleTimeoutMs - 1);
    runFrames(2);
    EXPECT_FALSE(rec.finished);

    // Brings the silence to 30001 ms, just past the limit; the frames then deliver the error.
    Runtime::instance().advance(2);
    runFrames(2);
    ASSERT_TRUE(rec.finished);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ioError"}));
    EXPECT_NE(rec.errorText.find("no data for too long"), std::string::npos) << rec.errorText;
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
}

TEST_F(LoaderTest, ARefusedConnectionIsAnIoError) {
    // Finds a port with no listener: binding with port 0 lets the kernel choose a free one,
    // getsockname() tells which, and closing the socket leaves it unused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(fd); // nothing listens on this port now
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    // The port in the address structure is in network byte order and has to be turned round before
    // it is printed.
    loader->load(request("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x"));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ioError"}));
}

// A listening socket whose accept queue is full: the kernel drops further
// connection attempts, so the handshake never completes.
struct UnansweredPort {
    int listener = -1;
    // Kept open until the destructor, so that the attempts which fill the queue last as long as
    // the test.
    std::vector<int> queued;
    int port = 0;
    UnansweredPort() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        // After getsockname() the structure holds the port the kernel chose. The connections below
        // use the same structure, so they go to this very listener.
        port = ntohs(addr.sin_port);
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, because the kernel leaves attempts beyond the full queue unanswered
            // and a blocking connect would hold up the test here.
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            queued.push_back(fd);
        }
    }
    ~UnansweredPort() {
        for (int fd : queued) ::close(fd);
        ::close(listener);
    }
};

TEST_F(LoaderTest, AConnectionThatIsNeverAcceptedEndsWithTheConnectTimeOut) {
    HttpSettings s;
    s.connectTimeoutMs = 500;
    s.idleTimeoutMs = 3600000; // only the connect time-out can end it
    HttpEngine::instance().configure(s);
    // Has to live until the request has ended: once its listener is closed, a connection attempt
    // would be refused and not left waiting.
    UnansweredPort silent;
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->load(request("http://127.0.0.1:" + std::to_string(silent.port) + "/x"));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    // As the idle limit is an hour, an end within the wait of runUntil can only be the connect
    // time-out. No status event precedes it since no connection was made.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ioError"}));
}

// close() from each of the loader's own handlers: nothing of that request
// arrives afterwards, also what was already queued in the same frame.
class CloseInHandlerTest : public NetTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CloseInHandlerTest, NoEventOfTheRequestArrivesAfterClose) {
    std::string type = GetParam();
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    bool closed = false;
    // Added after the recorder's listeners, so the event that triggers the close is already noted
    // when close() runs.
    loader->addEventListener(type, listener([&](Event&) {
                                 loader->close();
                                 closed = true;
                             }));
    loader->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return closed; }));
    // Taken once the frame of the close is over, so the count alone covers later frames only. An
    // event that slipped through in the same frame is caught below, where the last one noted must
    // still be of the closing type.
    auto seen = rec.events.size();
    runUntil([&] { return HttpEngine::instance().inFlight() == 0; });
    runFrames(20);
    ASSERT_EQ(rec.events.size(), seen);
    // Status events carry a detail, so only the front is compared: "httpStatus:200" cut to the 10
    // characters of "httpStatus".
    EXPECT_EQ(rec.events.back().substr(0, type.size()), type);
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Handlers, CloseInHandlerTest,
                         ::testing::Values("httpResponseStatus", "httpStatus", "progress"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(LoaderTest, CloseInsideAProgressHandlerOfALargeBodyEndsEverything) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    int progressCalls = 0;
    // The handler counts before it closes, so a further piece of the 300000 bytes delivered after
    // the close would raise the count to 2.
    loader->addEventListener(ProgressEvent::PROGRESS, listener([&](Event&) {
                                 ++progressCalls;
                                 loader->close();
                             }));
    loader->load(request(url("/big.bin")));
    ASSERT_TRUE(runUntil([&] { return progressCalls > 0; }));
    runFrames(50);
    EXPECT_EQ(progressCalls, 1);
    EXPECT_EQ(rec.folded(), (std::vector<std::string>{"httpResponseStatus:200", "httpStatus:200", "progress"}));
}

TEST_F(LoaderTest, NoEventIsDeliveredFromInsideLoad) {
    // One request the engine refuses at once, one that goes on the wire.
    for (const char* target : {"ftp://127.0.0.1/x", "/a.txt"}) {
        // A target that begins with a slash is a path on the test server; anything else is already
        // a full address.
        std::string address = target[0] == '/' ? url(target) : target;
        auto loader = std::make_shared<URLLoader>();
        Recorder rec(loader);
        loader->load(request(address));
        // No frame has run since load(), so an event here could only have come from inside the
        // call. The refused address matters most: its outcome is known at once and still has to
        // wait for a frame.
        EXPECT_TRUE(rec.events.empty()) << address;
        ASSERT_TRUE(runUntil([&] { return rec.finished; })) << address;
    }
}

TEST_F(LoaderTest, ALoadStartedInAHandlerReportsInALaterFrame) {
    auto first = std::make_shared<URLLoader>();
    auto second = std::make_shared<URLLoader>();
    Recorder rec(second);
    std::uint64_t frameOfLoad = 0, frameOfError = 0;
    first->addEventListener(Event::COMPLETE, listener([&](Event&) {
                                frameOfLoad = Runtime::instance().frameCount();
                                // An address refused without any network is the quickest outcome
                                // there is, and so the likeliest to arrive in the frame that asked
                                // for it.
                                second->load(request("file:///etc/passwd"));
                            }));
    second->addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                             listener([&](Event&) { frameOfError = Runtime::instance().frameCount(); }));
    first->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    // Strictly greater: the same frame would mean that the error was delivered in the round of
    // events that started the load.
    EXPECT_GT(frameOfError, frameOfLoad);
}

TEST_F(LoaderTest, ALoaderOfCodeThatStopsIsClosed) {
    server().setFault({{"path", "/a.txt"}, {"hang", true}});
    auto movie = std::make_shared<ExecutionContext>("movie", context_);
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    {
        // The loader is made outside the scope and only the load runs inside it, so it is the load
        // that ties the request to the movie's context.
        ExecutionContext::Scope scope(movie);
        loader->load(request(url("/a.txt")));
    }
    // The request must be held by the server before the context stops; otherwise the test would
    // not show that a running transfer is ended.
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 1; }));
    movie->stop();
    runFrames(50);
    EXPECT_FALSE(rec.finished);
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
}

TEST_F(LoaderTest, CodeOfAStoppedContextStartsNothing) {
    auto movie = std::make_shared<ExecutionContext>("movie", context_);
    // Stopped before the load, in contrast to the test above, where a running request is ended.
    movie->stop();
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    {
        ExecutionContext::Scope scope(movie);
        loader->load(request(url("/a.txt")));
    }
    // Read before a frame runs, so the load did not even queue a request. The empty server log
    // below confirms it from the other side.
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    runFrames(20);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(server().log().empty());
}

TEST_F(LoaderTest, ALoaderDroppedByItsCodeStillCompletes) {
    bool completed = false;
    {
        auto loader = std::make_shared<URLLoader>();
        loader->addEventListener(Event::COMPLETE, listener([&](Event&) { completed = true; }));
        // The block's end drops the test's only reference while the request is under way, so the
        // load itself has to keep the loader alive until its outcome. A LimitedRequest does the
        // opposite: dropping it ends the transfer.
        loader->load(request(url("/a.txt")));
    }
    ASSERT_TRUE(runUntil([&] { return completed; }));
}

TEST_F(LoaderTest, ASecondLoadReplacesTheFirst) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->load(request(url("/big.bin")));
    // Called before any frame has run, so both loads belong to the same turn. The recorder hears
    // the loader and not a single request, so an event of the first load would break the expected
    // list.
    loader->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    runFrames(20);
    EXPECT_EQ(rec.folded(), kSuccess);
    EXPECT_EQ(dataText(*loader), "hello");
}

TEST_F(LoaderTest, NotModifiedCompletesWithAnEmptyBody) {
    auto first = std::make_shared<URLLoader>();
    Recorder firstRec(first);
    first->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return firstRec.finished; }));
    std::string etag = firstRec.header("ETag");
    ASSERT_FALSE(etag.empty());

    auto second = std::make_shared<URLLoader>();
    Recorder rec(second);
    auto req = request(url("/a.txt"));
    // Sends the tag of the first answer back, which lets the server reply that nothing has
    // changed.
    req->requestHeaders.push_back({"If-None-Match", etag});
    second->load(req);
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    // Compared unfolded: a 304 has no body, so there is no progress at all, and it still counts as
    // a success.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"httpResponseStatus:304", "httpStatus:304", "complete"}));
    // An empty string and not undefined, so code that reads data after "complete" finds the usual
    // type.
    ASSERT_TRUE(second->data.isString());
    EXPECT_EQ(second->data.stringRef(), "");
    EXPECT_EQ(server().log().back()["headers"]["if-none-match"], etag);
}

TEST_F(LoaderTest, NoCacheAnswersASecondRequestWithoutTheServer) {
    for (int i = 0; i < 2; ++i) {
        auto loader = std::make_shared<URLLoader>();
        Recorder rec(loader);
        loader->load(request(url("/a.txt")));
        ASSERT_TRUE(runUntil([&] { return rec.finished; }));
        EXPECT_EQ(rec.last(), "complete");
    }
    auto log = server().log();
    ASSERT_EQ(log.size(), 2u);
    // The second request reached the server and carries no condition either, so no stored copy was
    // used and none was asked about.
    EXPECT_FALSE(log[1]["headers"].contains("if-none-match"));
    EXPECT_FALSE(log[1]["headers"].contains("if-modified-since"));
}

TEST_F(LoaderTest, SixteenRequestsAreInFlightAtOnce) {
    // Every request is held open by the server: all of them reaching it
    // means all were in flight together.
    nlohmann::json faults = nlohmann::json::array();
    // One fault for each path, since a fault applies to the path it names.
    for (int i = 0; i < 16; ++i) faults.push_back({{"path", "/par/f" + std::to_string(i) + ".txt"}, {"hang", true}});
    server().setFault(faults);
    std::vector<URLLoaderRef> held;
    for (int i = 0; i < 16; ++i) {
        held.push_back(std::make_shared<URLLoader>());
        held.back()->load(request(url("/par/f" + std::to_string(i) + ".txt")));
    }
    // A limit on requests at a time would leave the log short of 16, as a held request never makes
    // room for the next. On failure the message shows how many got through.
    EXPECT_TRUE(runUntil([&] { return server().log().size() == 16; }, 30000)) << server().log().size();
    // Ends the held transfers, so that the second half starts with none of them left in the
    // engine.
    for (auto& l : held) l->close();
    server().clearFaults();

    // And all of them complete with their own bodies.
    std::vector<URLLoaderRef> loaders;
    // Listeners keep the recorder's address and it cannot be copied, so each has its own
    // allocation that stays in place while the vector grows.
    std::vector<std::unique_ptr<Recorder>> recs;
    for (int i = 0; i < 16; ++i) {
        loaders.push_back(std::make_shared<URLLoader>());
        recs.push_back(std::make_unique<Recorder>(loaders.back()));
        loaders.back()->load(request(url("/par/f" + std::to_string(i) + ".txt")));
    }
    ASSERT_TRUE(runUntil([&] { return std::all_of(recs.begin(), recs.end(), [](auto& r) { return r->finished; }); }));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(recs[i]->folded(), kSuccess) << i;
        // Each file holds its own number, so bodies handed to the wrong loader would be noticed.
        EXPECT_EQ(dataText(*loaders[i]), "file " + std::to_string(i));
    }
}

TEST_F(LoaderTest, VariablesFormatDecodesTheBody) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->dataFormat = URLLoaderDataFormat::VARIABLES;
    loader->load(request(url("/vars.txt")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    ASSERT_EQ(rec.last(), "complete");
    auto vars = loader->data.as<URLVariables>();
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->get("a"), "1");
    // The body spells one space as "%20" and the other as "+"; both have to come out as a plain
    // space.
    EXPECT_EQ(vars->get("b"), "two words");
    EXPECT_EQ(vars->get("c"), "x y");
}

TEST_F(LoaderTest, VariablesFormatOfABodyThatIsNoFormIsAnIoError) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    loader->dataFormat = URLLoaderDataFormat::VARIABLES;
    // The transfer itself succeeds with the text "hello", which has no name and value pair. The
    // error comes from decoding it, so a good status does not yet mean "complete".
    loader->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    EXPECT_EQ(rec.last(), "ioError");
    EXPECT_NE(rec.errorText.find("#2101"), std::string::npos);
}

TEST_F(LoaderTest, ErrorTextsNeverShowTheQuery) {
    server().setFault({{"path", "/a.txt"}, {"statuses", {500}}});
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    // One value is put in the address and another in the request's data, so both ways into a query
    // are covered.
    auto req = request(url("/a.txt?token=s3cr3t"));
    req->data = std::make_shared<URLVariables>("senha=hunter2");
    loader->load(req);
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    ASSERT_EQ(rec.last(), "ioError");
    // The path has to stay in the text so the error still tells which request failed; only the
    // values after it are kept out.
    EXPECT_NE(rec.errorText.find("/a.txt"), std::string::npos);
    EXPECT_EQ(rec.errorText.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(rec.errorText.find("hunter2"), std::string::npos);
}

struct RefusedCase {
    const char* url;
    const char* outcome;
};

class RefusedAddressTest : public NetTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedAddressTest, OnlyHttpAndHttpsAreFetched) {
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    // The address is passed on exactly as written, without the server's base in front.
    loader->load(request(GetParam().url));
    ASSERT_TRUE(runUntil([&] { return rec.finished; }));
    EXPECT_EQ(rec.events, (std::vector<std::string>{GetParam().outcome}));
}

INSTANTIATE_TEST_SUITE_P(Schemes, RefusedAddressTest,
                         ::testing::Values(RefusedCase{"ftp://127.0.0.1/x", "securityError"},
                                           RefusedCase{"file:///etc/passwd", "securityError"},
                                           RefusedCase{"FILE:///etc/passwd", "securityError"},
                                           RefusedCase{"javascript:alert(1)", "securityError"},
                                           RefusedCase{"app:/config.xml", "securityError"},
                                           RefusedCase{"a.txt", "ioError"}, RefusedCase{"", "ioError"},
                                           RefusedCase{"http://", "ioError"}),
                         [](const auto& info) { return testsupport::caseName(info.param.url); });

} // namespace
