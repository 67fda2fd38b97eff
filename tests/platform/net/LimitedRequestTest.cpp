// A request with its own limits: silence and overall time-outs on the
// runtime's clock, a body cap, one outcome, and nothing after it is dropped.
// Every time-out here is reached by moving the virtual clock by hand over a
// server that holds its answer, so no verdict depends on the machine's speed.
#include "platform/net/LimitedRequest.h"
#include "NetTestSupport.h"
#include "support/CaseName.h"
#include "support/HostileServer.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ambrel;
using namespace ambrel::nettest;
using ambrel::testing::HostileServer;

namespace {

// Every event a limited request dispatches, and when its outcome came.
struct Outcomes {
    std::vector<std::string> events;
    std::string errorText;
    // Runtime clock readings, not real time. Both start at -1, a time the clock does not give, so
    // that progressAtMs >= 0 means the first bytes have come.
    double endedAtMs = -1;
    double progressAtMs = -1;
    // A count and not a flag: a second outcome after the first would make it 2, which the tests
    // look for after running the clock far past every limit.
    int ends = 0;

    Outcomes(const Outcomes&) = delete; // the listeners hold this object
    Outcomes& operator=(const Outcomes&) = delete;

    // Attaches the listeners but keeps no reference to the request, so a test's own r stays the
    // only owner it has to let go. The listeners hold this object's address, so no frame may
    // deliver an event of the request once this object is gone.
    explicit Outcomes(const LimitedRequestRef& r) {
        r->addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS,
                            listener<HTTPStatusEvent>([this](HTTPStatusEvent& e) {
                                events.push_back("httpResponseStatus:" + std::to_string(e.status));
                            }));
        r->addEventListener(ProgressEvent::PROGRESS, listener([this](Event&) {
                                // How many pieces a body arrives in varies from run to run, so a
                                // run of progress events is noted once. The time below is still
                                // taken for every one of them, because the silence is counted from
                                // the latest bytes.
                                if (events.empty() || events.back() != "progress") events.push_back("progress");
                                progressAtMs = Runtime::instance().nowMs();
                            }));
        r->addEventListener(Event::COMPLETE, listener([this](Event&) { end("complete"); }));
        for (auto* type : {IOErrorEvent::IO_ERROR, SecurityErrorEvent::SECURITY_ERROR}) {
            // Both error events are read through their common base; the event's own type,
            // "ioError" or "securityError", becomes the outcome's name.
            r->addEventListener(type, listener<ErrorEvent>([this](ErrorEvent& e) {
                                    errorText = e.text;
                                    end(e.type());
                                }));
        }
        r->addEventListener(
            RequestTimeoutEvent::REQUEST_TIMEOUT, listener<RequestTimeoutEvent>([this](RequestTimeoutEvent& e) {
                // Puts the kind of limit and its length into one text, so a test can tell which
                // timer fired: idle with a limit of 5000 reads "idle timeout after 5000".
                end(std::string(e.idle ? "idle" : "overall") + " timeout after " + numberToString(e.limitMs));
            }));
    }
    bool ended() const { return ends > 0; }
    std::string last() const { return events.empty() ? std::string() : events.back(); }

private:
    // Completion, errors and time-outs all end here, so ends counts every kind of outcome
    // together.
    void end(const std::string& what) {
        events.push_back(what);
        ++ends;
        endedAtMs = Runtime::instance().nowMs();
    }
};

// A server whose answer the test lets out piece by piece: the head and a
// first piece at once, then one more piece each time release() is called,
// the end after `pieces` of them. It waits for the test, not for a time, and
// gives up by itself when the test is over.
class Drip {
public:
    // The handler captures the state by shared pointer and not this object, so a provider still
    // running on a server thread keeps what it reads alive. The number of pieces is set before the
    // handler is installed and does not change afterwards.
    explicit Drip(int pieces) : state_(std::make_shared<State>()) {
        state_->pieces = pieces;
        server_.answer([s = state_](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [s](size_t, httplib::DataSink& sink) {
                // The library calls this provider again and again until done() or a false return,
                // and each call sends one piece. With nothing released, piece 0 passes at once
                // since 0 > 0 is false; piece 1 waits until released is 1.
                int sent = s->sent;
                if (sent >= s->pieces) {
                    sink.done();
                    return true;
                }
                // Real time, since this runs on the server's thread, which the test's virtual
                // clock does not drive. It only bounds the wait when a test never releases the
                // piece.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (sent > s->released && !s->over) {
                    if (std::chrono::steady_clock::now() > giveUp) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                // The loop is left either for a release or for the end of the test; in the second
                // case the answer is broken off instead of sending one more piece.
                if (s->over) return false;
                // The count belongs to the Drip and not to a connection: a second request to the
                // same Drip would go on where the first stopped, so a test makes one for each
                // request.
                ++s->sent;
                std::string piece = "piece " + std::to_string(sent) + ";";
                return sink.write(piece.data(), piece.size());
            });
        });
    }
    // Lets a waiting answer go before the server stops (which waits for it).
    ~Drip() { state_->over = true; }
    Drip(const Drip&) = delete;
    Drip& operator=(const Drip&) = delete;

    std::string url() const { return server_.url("/drip"); }
    // Releases add up: calling it four times in a row lets four more pieces go without a wait
    // between them.
    void release() { ++state_->released; }

private:
    // Shared by the test's thread and the server's. The three members that change during an answer
    // are atomic for that reason.
    struct State {
        int pieces = 0;
        std::atomic<int> released{0};
        std::atomic<int> sent{0};
        std::atomic<bool> over{false};
    };
    // Declared before the server, so it is ready when the constructor hands it to the handler. The
    // destructor's body sets the flag before either member is destroyed, which frees a waiting
    // provider before the server is torn down.
    std::shared_ptr<State> state_;
    HostileServer server_;
};

class LimitedRequestTest : public NetTest {
protected:
    // An empty limit leaves that time-out off, so a test can let one timer run alone and know
    // which of the two ended the request.
    static LimitedRequestRef make(std::optional<double> idleMs, std::optional<double> overallMs) {
        auto r = std::make_shared<LimitedRequest>();
        r->idleTimeoutMs = idleMs;
        r->timeoutMs = overallMs;
        return r;
    }
    // Moves the clock to `ms` (never back) and runs the frames on the way.
    static void at(double ms) { Runtime::instance().advance(std::max(0.0, ms - Runtime::instance().nowMs())); }
    // Moves well past every limit and runs frames for anything late to show.
    static void longAfter() {
        // Twice the longest limit used in these tests, 60000 ms, so a timer left running by
        // mistake would fire here. The frames afterwards give late network events real time to be
        // delivered.
        Runtime::instance().advance(120000);
        runFrames(20);
    }
};

TEST_F(LimitedRequestTest, ASilentServerEndsTheRequestExactlyAtTheIdleLimit) {
    server().setFault({{"path", "/a.txt"}, {"hang", true}});
    auto r = make(5000, std::nullopt);
    Outcomes out(r);
    const double t0 = Runtime::instance().nowMs();
    r->load(request(url("/a.txt")));
    EXPECT_TRUE(r->inFlight());
    // The request has to be at the server before the clock is moved by hand; otherwise the silence
    // would cover a connection still being made and not a server that holds its answer.
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 1; }));

    // One millisecond short of the limit and then exactly on it: the pair pins the limit to the
    // moment load() was called, not to the connection or a later frame.
    at(t0 + 4999);
    EXPECT_FALSE(out.ended());
    EXPECT_TRUE(r->inFlight());
    at(t0 + 5000);
    ASSERT_EQ(out.events, (std::vector<std::string>{"idle timeout after 5000"}));
    EXPECT_DOUBLE_EQ(out.endedAtMs, t0 + 5000);
    EXPECT_FALSE(r->inFlight());
    EXPECT_TRUE(r->data().isUndefined());
    // The transfer ended with it, well before the engine's own idle limit.
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    longAfter();
    EXPECT_EQ(out.ends, 1);
}

// The first piece arrives by itself and the second on release(), so the test decides at which
// virtual time the silence is broken.
TEST_F(LimitedRequestTest, EveryProgressOfBytesRestartsTheSilence) {
    Drip drip(3);
    auto r = make(10000, std::nullopt);
    Outcomes out(r);
    const double t0 = Runtime::instance().nowMs();
    r->load(request(drip.url()));
    ASSERT_TRUE(runUntil([&] { return out.progressAtMs >= 0; }));
    EXPECT_EQ(out.events, (std::vector<std::string>{"httpResponseStatus:200", "progress"}));

    // Bytes 9 s into the silence: timed anew from them.
    at(out.progressAtMs + 9000);
    EXPECT_FALSE(out.ended());
    // Each progress overwrites the time, so the old value is kept to recognise the arrival of the
    // released piece.
    const double before = out.progressAtMs;
    drip.release();
    ASSERT_TRUE(runUntil([&] { return out.progressAtMs > before; }));
    const double second = out.progressAtMs;
    at(second + 9999);
    EXPECT_FALSE(out.ended()) << "ended " << Runtime::instance().nowMs() - t0 << " ms after the start";
    // The second piece comes at least 9000 ms after the first and the clock then moves 9999 ms
    // more, so at least 18999 ms have passed since the start, well over the 10000 ms limit.
    EXPECT_GT(Runtime::instance().nowMs() - t0, 18000); // long past the limit counted from the start
    at(second + 10000);
    EXPECT_EQ(out.last(), "idle timeout after 10000");
    EXPECT_DOUBLE_EQ(out.endedAtMs, second + 10000);
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
}

TEST_F(LimitedRequestTest, TheOverallLimitHoldsHoweverTheBytesKeepComing) {
    Drip drip(5);
    auto r = make(10000, 15000);
    Outcomes out(r);
    const double t0 = Runtime::instance().nowMs();
    r->load(request(drip.url()));
    ASSERT_TRUE(runUntil([&] { return out.progressAtMs >= 0; }));
    at(t0 + 9000);
    // The second piece, at 9000 ms or later, moves the end of the silence to 19000 ms at the
    // earliest. At 15000 ms only the overall limit is due, so the outcome names it without doubt.
    const double before = out.progressAtMs;
    drip.release();
    ASSERT_TRUE(runUntil([&] { return out.progressAtMs > before; }));

    at(t0 + 14999);
    EXPECT_FALSE(out.ended());
    at(t0 + 15000);
    EXPECT_EQ(out.last(), "overall timeout after 15000");
    EXPECT_DOUBLE_EQ(out.endedAtMs, t0 + 15000);
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);

    // What the server sends afterwards reaches nobody.
    const auto seen = out.events;
    // Two pieces of five are out by now; these releases cover the other three and the end of the
    // answer.
    for (int i = 0; i < 4; ++i) drip.release();
    longAfter();
    EXPECT_EQ(out.events, seen);
}

TEST_F(LimitedRequestTest, OnTheAcceleratedClockAQuietRequestHoldsItsTimeOuts) {
    // Nothing but the request's own timers is pending: were the request not
    // holding virtual time, the clock would jump straight to them.
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>(true));
    HostileServer slow;
    // The server holds its answer for 300 ms of real time while both limits are 30000 ms of
    // virtual time. Only a clock that jumps could reach a limit first.
    slow.answer(HostileServer::slow(std::chrono::milliseconds(300), R"({"ok":true})"));
    auto r = make(30000, 30000);
    Outcomes out(r);
    const double t0 = Runtime::instance().nowMs();
    r->load(request(slow.url("/api")));
    // The two numbers bound the wait, first in virtual and then in real milliseconds. The virtual
    // bound is above the request's limits, so a wrong time-out would show as the outcome and not
    // as a failed wait.
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return out.ended(); }, 60000, 20000));
    EXPECT_EQ(out.last(), "complete");
    EXPECT_EQ(r->data().toString(), R"({"ok":true})");
    EXPECT_LT(out.endedAtMs - t0, 30000);
}

struct CapCase {
    std::string name;
    std::string path;
    std::uint64_t cap;
    // Compared with the last text Outcomes noted. The byte count after it is read for "complete"
    // only and is 0 in the other rows.
    std::string outcome;
    std::size_t bytes; // of a completed answer
};

class LimitedRequestCapTest : public LimitedRequestTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(LimitedRequestCapTest, TheCapIsTheLastByteAllowed) {
    const auto& c = GetParam();
    // Limits far beyond what a local answer takes, so that the cap alone decides how the request
    // ends.
    auto r = make(30000, 60000);
    r->dataFormat = URLLoaderDataFormat::BINARY;
    r->maxBodyBytes = c.cap;
    Outcomes out(r);
    r->load(request(url(c.path)));
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    EXPECT_EQ(out.last(), c.outcome);
    if (c.outcome == "complete") {
        auto bytes = r->data().as<ByteArray>();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->length(), c.bytes);
    } else {
        EXPECT_NE(out.errorText.find("larger than the " + std::to_string(c.cap) + " bytes allowed"), std::string::npos)
            << out.errorText;
        // A body over the cap is given up as a whole: no part of it is left in data, and the
        // engine's count of held bytes is back at zero.
        EXPECT_TRUE(r->data().isUndefined());
        EXPECT_EQ(HttpEngine::bytesHeld(), 0u);
    }
    longAfter();
    EXPECT_EQ(out.ends, 1);
}

// The small file is the 5 bytes of "hello" and the big one 300000 bytes. Each is asked for with a
// cap equal to its size, which must pass, and with one byte less, which must fail.
INSTANTIATE_TEST_SUITE_P(Caps, LimitedRequestCapTest,
                         ::testing::Values(CapCase{"five of five", "/a.txt", 5, "complete", 5},
                                           CapCase{"five of four", "/a.txt", 4, "ioError", 0},
                                           CapCase{"big at its size", "/big.bin", 300000, "complete", 300000},
                                           CapCase{"big one byte short", "/big.bin", 299999, "ioError", 0}),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

// Whatever ends a request first is its one outcome; the others never show.
struct FirstCase {
    std::string name;
    nlohmann::json fault; // for /a.txt, without "path"; null: none
    std::string address;  // instead of /a.txt when not empty
    std::optional<double> idleMs;
    std::optional<double> overallMs;
    std::string outcome;
};

class LimitedRequestFirstTest : public LimitedRequestTest, public ::testing::WithParamInterface<FirstCase> {};

TEST_P(LimitedRequestFirstTest, OnlyTheFirstOutcomeArrives) {
    const auto& c = GetParam();
    if (!c.fault.is_null()) {
        // The parameter is constant and shared, so the path is added to a copy.
        auto fault = c.fault;
        fault["path"] = "/a.txt";
        server().setFault(fault);
    }
    auto r = make(c.idleMs, c.overallMs);
    Outcomes out(r);
    const double t0 = Runtime::instance().nowMs();
    r->load(request(c.address.empty() ? url("/a.txt") : c.address));
    // A time-out comes only when the test moves the clock, and only after the request is at the
    // server. The other outcomes come by themselves while frames run.
    if (c.outcome.find("timeout") != std::string::npos) {
        ASSERT_TRUE(runUntil([&] { return server().log().size() == 1; }));
        // 1e9 takes the place of a limit that is not set, so the smaller one is always a real one:
        // no idle limit and 3000 overall gives 3000.
        at(t0 + std::min(c.idleMs.value_or(1e9), c.overallMs.value_or(1e9)));
    } else {
        ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    }
    EXPECT_EQ(out.last(), c.outcome);
    EXPECT_FALSE(r->inFlight());
    // Every limit passes afterwards, and the server may answer late: nothing.
    server().clearFaults();
    longAfter();
    EXPECT_EQ(out.ends, 1) << ::testing::PrintToString(out.events);
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
}

// The rows put each kind of ending ahead of the others. With both limits at 5000 the two timers
// fall due at the same instant; the silence is the one reported, and the count of one shows that
// the overall limit adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LimitedRequestFirstTest,
    ::testing::Values(
        FirstCase{"answer before both limits", nullptr, "", 5000, 8000, "complete"},
        FirstCase{"error status before both limits", {{"statuses", {500}}}, "", 5000, 8000, "ioError"},
        FirstCase{"refused address", nullptr, "file:///etc/passwd", 5000, 8000, "securityError"},
        FirstCase{"silence before the overall limit", {{"hang", true}}, "", 5000, 8000, "idle timeout after 5000"},
        FirstCase{"overall limit before the silence", {{"hang", true}}, "", 8000, 5000, "overall timeout after 5000"},
        FirstCase{"both limits at once", {{"hang", true}}, "", 5000, 5000, "idle timeout after 5000"},
        FirstCase{"overall limit alone", {{"hang", true}}, "", std::nullopt, 3000, "overall timeout after 3000"}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(LimitedRequestTest, AnErrorAnswerKeepsItsStatusHeadersAndBody) {
    server().setFault({{"path", "/a.txt"}, {"statuses", {503}}, {"body", "busy"}});
    auto r = make(5000, 8000);
    Outcomes out(r);
    r->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    // The body is delivered before the error, so a listener of ioError can already read what the
    // server said. This differs from a body over the cap, whose data stays undefined.
    EXPECT_EQ(out.events, (std::vector<std::string>{"httpResponseStatus:503", "progress", "ioError"}));
    EXPECT_EQ(r->status(), 503);
    EXPECT_FALSE(r->responseHeaders().empty());
    EXPECT_EQ(r->data().toString(), "busy");
}

TEST_F(LimitedRequestTest, DroppingItEndsTheTransferAndItsTimers) {
    server().setFault({{"path", "/a.txt"}, {"hang", true}});
    auto r = make(5000, 8000);
    auto out = std::make_unique<Outcomes>(r);
    r->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 1; }));
    ASSERT_EQ(HttpEngine::instance().inFlight(), 1u);
    // Watches the request without owning it, so the check after reset() tells whether the engine,
    // a timer or a listener still holds it.
    std::weak_ptr<LimitedRequest> gone = r;
    r.reset();
    EXPECT_TRUE(gone.expired()) << "nothing else holds a request in flight";
    // Read before any frame runs: the transfer and the timers must end in the destructor itself,
    // not at the next turn of the loop.
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    EXPECT_FALSE(Runtime::instance().nextTimerDue()) << "its timers stopped with it";
    longAfter();
    EXPECT_TRUE(out->events.empty());
}

TEST_F(LimitedRequestTest, DroppedByItsOwnListenerNothingMoreArrives) {
    // The head, the body and the end of a small answer come in one frame:
    // what was already on its way when the listener let go never runs.
    for (auto* type : {HTTPStatusEvent::HTTP_RESPONSE_STATUS, ProgressEvent::PROGRESS}) {
        SCOPED_TRACE(type);
        auto r = make(5000, 8000);
        Outcomes out(r);
        bool dropped = false;
        // Attached after the recorder, which has therefore noted the event by the time this one
        // lets the request go. The reset drops the test's only reference in the middle of the
        // request's own dispatch.
        r->addEventListener(type, listener([&](Event&) {
                                r.reset();
                                dropped = true;
                            }));
        r->load(request(url("/a.txt")));
        ASSERT_TRUE(runUntil([&] { return dropped; }));
        const auto seen = out.events;
        EXPECT_EQ(seen.back(), std::string(type == ProgressEvent::PROGRESS ? "progress" : "httpResponseStatus:200"));
        longAfter();
        EXPECT_EQ(out.events, seen);
        EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    }
}

TEST_F(LimitedRequestTest, CancelEndsItWithoutAnOutcomeAndALaterLoadStartsAfresh) {
    server().setFault({{"path", "/a.txt"}, {"hang", true}});
    auto r = make(5000, 8000);
    Outcomes out(r);
    r->load(request(url("/a.txt")));
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 1; }));
    // Takes effect at once: both in-flight checks come before the next frame.
    r->cancel();
    EXPECT_FALSE(r->inFlight());
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    longAfter();
    EXPECT_TRUE(out.events.empty());

    // A new load on the same object: its own outcome, its own limits.
    server().clearFaults();
    // The big file hangs, so the first of the two loads cannot finish before the second replaces
    // it. Any event of it would show up in the exact list compared below.
    server().setFault({{"path", "/big.bin"}, {"hang", true}});
    r->load(request(url("/big.bin")));
    r->load(request(url("/a.txt"))); // ends the one before without its outcome
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    EXPECT_EQ(out.events, (std::vector<std::string>{"httpResponseStatus:200", "progress", "complete"}));
    EXPECT_EQ(r->data().toString(), "hello");
    longAfter();
    EXPECT_EQ(out.ends, 1);
}

TEST_F(LimitedRequestTest, UnloadingTheCodeThatStartedItEndsItWithoutAnOutcome) {
    server().setFault({{"path", "/a.txt"}, {"hang", true}});
    // A child of the test's context, so it can be stopped alone while the rest of the test goes
    // on.
    auto movie = std::make_shared<ExecutionContext>("movie", context_);
    auto r = make(5000, 8000);
    Outcomes out(r);
    {
        // Only load() runs inside this scope. The request object and its listeners were made
        // outside it, so what ties the transfer to the movie is the context current at the time of
        // the load.
        ExecutionContext::Scope scope(movie);
        r->load(request(url("/a.txt")));
    }
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 1; }));
    movie->stop();
    EXPECT_FALSE(r->inFlight());
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    longAfter();
    EXPECT_TRUE(out.events.empty());

    // From stopped code it starts nothing at all.
    {
        ExecutionContext::Scope scope(movie);
        r->load(request(url("/a.txt")));
    }
    EXPECT_FALSE(r->inFlight());
    EXPECT_EQ(HttpEngine::instance().inFlight(), 0u);
    EXPECT_FALSE(Runtime::instance().nextTimerDue());
}

TEST_F(LimitedRequestTest, ARefusedLoadStartsNothingAndLeavesTheRequestBeforeIt) {
    // The delay keeps the first answer back while the refusals are tried, so that there is a
    // running request for each of them to leave alone.
    server().setFault({{"path", "/a.txt"}, {"delayMs", 200}});
    auto r = make(5000, 8000);
    Outcomes out(r);
    r->load(request(url("/a.txt")));
    struct Refusal {
        const char* name;
        std::optional<double> idleMs;
        std::optional<double> overallMs;
        URLRequestRef request;
    };
    auto badMethod = request(url("/a.txt"));
    badMethod->method = "PUT";
    // A row has one thing wrong and the rest valid, so the refusal can be put down to that one:
    // the request itself, its method, or a limit that is negative, endless or not a number.
    const Refusal refusals[] = {
        {"null request", 5000, 8000, nullptr},
        {"method", 5000, 8000, badMethod},
        {"negative silence", -1, 8000, request(url("/a.txt"))},
        {"endless overall limit", 5000, std::numeric_limits<double>::infinity(), request(url("/a.txt"))},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 8000, request(url("/a.txt"))},
    };
    for (const auto& f : refusals) {
        SCOPED_TRACE(f.name);
        // The limits are set on the object whose first request is still running. After the loop
        // they hold the last row's values, not a number and 8000, and the first answer must arrive
        // all the same.
        r->idleTimeoutMs = f.idleMs;
        r->timeoutMs = f.overallMs;
        EXPECT_ANY_THROW(r->load(f.request));
        EXPECT_TRUE(r->inFlight());
        // Exactly one: the earlier transfer goes on, and the refused load has not added a second.
        EXPECT_EQ(HttpEngine::instance().inFlight(), 1u);
    }
    ASSERT_TRUE(runUntil([&] { return out.ended(); }));
    EXPECT_EQ(out.last(), "complete");
    EXPECT_EQ(r->data().toString(), "hello");
}

} // namespace
