#include "LoaderTestSupport.h"

#include "framework/loader/BaseLoaderII.h"
#include "framework/loader/DisplayLoader.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/core/Timer.h"
#include "platform/loader/LoaderContext.h"
#include "support/CaseName.h"

#include <algorithm>
#include <vector>

using namespace ambrel;
using namespace ambrel::loadertest;
using com::quillsen::loaderii::BaseLoaderII;

namespace {

// The queue's record, not the platform's loader information.
using com::quillsen::loader::data::LoaderInfo;

// Either header allows the server to answer 304 without a body, so such a request is right only
// while a copy can be read. The names are looked up in lower case, as they appear in the server's
// log.
bool conditional(const nlohmann::json& request) {
    const auto& h = request["headers"];
    return h.contains("if-none-match") || h.contains("if-modified-since");
}

// --- one table over the server's faults, without a disk cache ---

struct FaultCase {
    std::string name;
    nlohmann::json fault; // without "path"
    // Attempts the fetcher itself makes, the first one included: 4 means one request and three
    // repeats.
    std::size_t requests;
    // Calls of the error callback, counted apart from the final answer. An empty 200 has none and
    // still delivers nothing.
    int errorCalls;
    // libcurl sends a request once more by itself when a reused connection
    // closes before any answer, so a dropping server may see more.
    std::size_t extraRequests;
    bool delivered;
    // Whether the queue must remember the path as missing. In the table only the 404 sets it.
    bool notExist;
};

// The rows run without a disk cache in the domain, so what is remembered between the two loads is
// what the queue itself keeps.
class FetcherFaultTest : public LoaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FetcherFaultTest, RequestsErrorCallbacksAndRememberedFailures) {
    const auto& c = GetParam();
    auto fault = c.fault;
    fault["path"] = "/res/a.txt";
    server().setFault(fault);
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    if (fault.value("hang", false)) {
        // Each attempt waits for a byte until the time-out, then the next
        // one follows at once.
        for (std::size_t i = 1; i <= c.requests; ++i) {
            // Frames that leave the clock where it is carry the attempt to
            // the server, so its deadline is a whole time-out away (in whole
            // milliseconds from 0: the clock's sums are exact).
            ASSERT_TRUE(testsupport::runFramesUntil([&] { return countFor("/res/a.txt") == i; })) << i;
            EXPECT_FALSE(a->answered());
            Runtime::instance().advance(BaseLoaderII::kIdleTimeoutMs - 1);
            EXPECT_FALSE(a->answered());
            Runtime::instance().advance(1);
        }
    }
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_GE(countFor("/res/a.txt"), c.requests);
    EXPECT_LE(countFor("/res/a.txt"), c.requests + c.extraRequests);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(a->errors, c.errorCalls);
    if (c.delivered) EXPECT_EQ(a->text(), "file a");
    else EXPECT_TRUE(a->content.isNullish());
    EXPECT_EQ(queue().notExist.count(stored(url("/res/a.txt"))) > 0, c.notExist);
    // No disk cache in this domain: plain requests only.
    for (auto& r : requestsFor("/res/a.txt")) EXPECT_FALSE(conditional(r)) << r.dump();

    // A later request: a remembered 404 is answered at once without a
    // request; any other failure is tried again.
    server().clearFaults();
    server().clearLog();
    auto again = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    if (c.notExist) {
        EXPECT_TRUE(again->answered());
        EXPECT_TRUE(again->content.isNullish());
        EXPECT_EQ(again->errors, 0);
        runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 200);
        EXPECT_EQ(countFor("/res/a.txt"), 0u);
    } else {
        ASSERT_TRUE(runUntil([&] { return again->answered(); }));
        EXPECT_EQ(again->text(), "file a");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FetcherFaultTest,
    ::testing::Values(FaultCase{"500 500 200", {{"statuses", {500, 500, 200}}}, 3, 0, 0, true, false},
                      FaultCase{"500 forever", {{"statuses", {500, 500, 500, 500, 500, 500}}}, 4, 1, 0, false, false},
                      FaultCase{"503 then 200 after three", {{"statuses", {503, 502, 500, 200}}}, 4, 0, 0, true, false},
                      FaultCase{"404", {{"statuses", {404}}}, 1, 1, 0, false, true},
                      FaultCase{"hang", {{"hang", true}}, 4, 1, 0, false, false},
                      FaultCase{"drop", {{"drop", true}}, 4, 1, 4, false, false},
                      FaultCase{"truncate", {{"truncate", 3}}, 4, 1, 0, false, false},
                      FaultCase{"304 without a copy", {{"statuses", {304}}}, 2, 0, 0, true, false},
                      // Each attempt asks once more in full after its 304, never twice.
                      FaultCase{"304 forever", {{"statuses", std::vector<int>(10, 304)}}, 8, 1, 0, false, false},
                      FaultCase{"empty 200", {{"statuses", {200}}, {"body", ""}}, 1, 0, 0, false, false}),
    [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST_F(LoaderTest, ProgressReachesTheCallerWithTheCountsSet) {
    auto c = callbacks();
    // Starting at -1 tells a callback that never ran from one that reported zero. Later reports
    // overwrite earlier ones, so the values checked are those of the last report.
    double loaded = -1, total = -1;
    auto progress = Function::make(Function::Impl([&](const Args& a) -> Value {
        auto info = argAt(a, 0).as<LoaderInfo>();
        loaded = info->bytesLoaded;
        total = info->bytesTotal;
        return Value();
    }));
    queue().load(url("/res/big.bin"), LoaderInfo::BYTE_LOADER, 8, c.complete, progress);
    ASSERT_TRUE(runUntil([&] { return c.answer->answered(); }));
    EXPECT_EQ(loaded, 200000);
    EXPECT_EQ(total, 200000);
}

TEST_F(LoaderTest, ARepeatedAttemptSendsTheSameVariablesAndMethod) {
    // The first answer is a 500, which forces exactly one repeat. Both logged requests must then
    // carry the same method and body, as variables lost on the way would change what the server is
    // asked.
    server().setFault({{"path", "/res/a.txt"}, {"statuses", {500, 200}}});
    auto vars = std::make_shared<URLVariables>("rnd=7&k=v");
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER, 8, vars, "POST");
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    auto seen = requestsFor("/res/a.txt");
    ASSERT_EQ(seen.size(), 2u);
    for (auto& r : seen) {
        EXPECT_EQ(r["method"], "POST");
        EXPECT_EQ(r.value("body", std::string()), "rnd=7&k=v");
    }
}

// Three pieces 20 s apart: 40 s in all, but never 30 s without a byte. The
// clock follows real time here, so the silence limit runs against the
// server's real gaps: only a limit that is not timed anew at each piece
// (10 s of margin either way) ends the attempt.
TEST_F(LoaderTest, ADownloadLongerThanTheSilenceLimitButNeverSilentArrivesWholeAfterOneRequest) {
    clock->setFollowRealTime(true);
    server().setFault({{"path", "/res/big.bin"}, {"trickle", true}});
    const double start = Runtime::instance().nowMs();
    auto a = load("/res/big.bin", LoaderInfo::BYTE_LOADER);
    auto timedOut = [&] {
        auto lines = traceLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("[TAVC] sem resposta", 0) == 0; });
    };
    ASSERT_TRUE(runUntil([&] { return a->answered() || timedOut(); }, 100000));
    EXPECT_FALSE(timedOut());
    ASSERT_TRUE(a->answered());
    ASSERT_TRUE(a->bytes());
    EXPECT_EQ(a->bytes()->length(), 200000u);
    EXPECT_EQ(a->errors, 0);
    EXPECT_EQ(countFor("/res/big.bin"), 1u);
    EXPECT_GT(Runtime::instance().nowMs() - start, BaseLoaderII::kIdleTimeoutMs);
}

// --- through a disk cache reached by name ---

// The launcher's disk cache as the fetcher sees it: six operations by name.
// This one records its calls and answers as the test sets it up.
struct CacheScript {
    std::vector<std::string> calls;
    bool missing = false;           // naoExiste
    bool ready = false;             // prontoAssinc
    bool hasCopy = false;           // leCopia
    std::string copy = "from disk"; // what a disk read gives ("" for a failed read)
    bool throwOnNaoExiste = false;
    // One entry for each store call, with the status it was given and the byte count, or 0 when no
    // bytes came.
    std::vector<std::pair<int, std::size_t>> stored; // guarda: status, bytes
};

// The methods share ownership of the script, so it stays alive as long as the domain holds the
// class. The operations keep the names the fetcher looks up.
void registerCache(ApplicationDomain& domain, const std::shared_ptr<CacheScript>& s) {
    // Turns the script's text into a cache answer: an empty text calls back with null, as a failed
    // read, and other text with its bytes. The callback is copied into the timer, because the call
    // that supplied it has returned by the time the timer fires.
    auto answerLater = [](const Value& cb, const std::string& text) {
        auto fn = cb.toFunction();
        // Disk reads answer in a later frame.
        Timer::once(0, [fn, text] {
            if (text.empty()) fn->call({Value::null()});
            else fn->call({std::make_shared<ByteArray>(text)});
        });
    };
    ClassBuilder<Object>("TavCacheDisco")
        .staticMethodRaw("naoExiste",
                         [s](const Args&) -> Value {
                             // Recorded before the possible throw, so the list also shows calls
                             // that failed.
                             s->calls.push_back("naoExiste");
                             if (s->throwOnNaoExiste) throw TypeError("broken cache");
                             return s->missing;
                         })
        .staticMethodRaw("marcaNaoExiste",
                         [s](const Args&) -> Value {
                             s->calls.push_back("marcaNaoExiste");
                             return Value();
                         })
        .staticMethodRaw("prontoAssinc",
                         [s, answerLater](const Args& a) -> Value {
                             s->calls.push_back("prontoAssinc");
                             // False means that no callback will follow, and the fetcher must go
                             // on by itself. True promises an answer later.
                             if (!s->ready) return false;
                             answerLater(argAt(a, 2), s->copy);
                             return true;
                         })
        .staticMethodRaw("leCopia",
                         [s, answerLater](const Args& a) -> Value {
                             s->calls.push_back("leCopia");
                             if (!s->hasCopy) return false;
                             // The callback is the second argument here but the third in
                             // prontoAssinc.
                             answerLater(argAt(a, 1), s->copy);
                             return true;
                         })
        .staticMethodRaw("cabecalhos",
                         [s](const Args&) -> Value {
                             s->calls.push_back("cabecalhos");
                             auto list = std::make_shared<Array>();
                             list->push(makeRecord({{"name", "If-None-Match"}, {"value", "\"v1\""}}));
                             // The value contains a line break, which would end this header and
                             // start another one in the raw request.
                             list->push(makeRecord({{"name", "X-Bad"}, {"value", "a\r\nInjected: 1"}}));
                             return list;
                         })
        .staticMethodRaw("guarda",
                         [s](const Args& a) -> Value {
                             s->calls.push_back("guarda");
                             auto bytes = argAt(a, 4).as<ByteArray>();
                             s->stored.emplace_back(argAt(a, 2).toInt32(), bytes ? bytes->length() : 0);
                             // Hands the same bytes back, so storing does not change what is
                             // delivered.
                             return argAt(a, 4);
                         })
        .registerIn(domain);
}

class CachedFetchTest : public LoaderTest {
protected:
    // The cache has to be in the domain before the test body starts a load. Every test gets a
    // fresh script with all switches off.
    void SetUp() override {
        LoaderTest::SetUp();
        script = std::make_shared<CacheScript>();
        registerCache(*domain, script);
    }
    std::shared_ptr<CacheScript> script;
};

TEST_F(LoaderTest, TheDiskCacheIsLookedUpInTheDomainOfTheModuleLoadContext) {
    // The launcher's classes are seen from the game code domain that the
    // shell makes the load context, not from the framework's own domain.
    auto launcherDomain = std::make_shared<ApplicationDomain>();
    auto script = std::make_shared<CacheScript>();
    script->missing = true;
    registerCache(*launcherDomain, script);
    auto context = std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(launcherDomain));
    com::quillsen::loader::DisplayLoader::setContext(context);
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_EQ(a->errors, 1);
    EXPECT_EQ(countFor("/res/a.txt"), 0u);
    EXPECT_EQ(script->calls, (std::vector<std::string>{"naoExiste"}));
}

TEST_F(CachedFetchTest, APathRememberedAsMissingFailsAfterAMillisecondWithoutARequest) {
    script->missing = true;
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    // The answer must not come in the same instant as the load, but one millisecond later. This
    // keeps the order the same as for a real load: first the call returns, then the callbacks run.
    Runtime::instance().advance(0);
    EXPECT_FALSE(a->answered());
    Runtime::instance().advance(1);
    EXPECT_TRUE(a->answered());
    EXPECT_EQ(a->errors, 1);
    // The cache's knowledge is copied into the queue's own set of missing paths.
    EXPECT_TRUE(queue().notExist.count(stored(url("/res/a.txt"))));
    EXPECT_EQ(countFor("/res/a.txt"), 0u);
}

TEST_F(CachedFetchTest, ACopyServedFromDiskMakesNoRequestAndAFailedReadFetchesWithoutConditions) {
    script->ready = true;
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_EQ(a->text(), "from disk");
    EXPECT_EQ(countFor("/res/a.txt"), 0u);

    // The cache still promises an answer, but the read now yields null. The fetcher then has no
    // copy to fall back on, so a conditional request could end in a 304 with nothing to deliver.
    script->copy = "";
    auto b = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return b->answered(); }));
    EXPECT_EQ(b->text(), "file b");
    auto seen = requestsFor("/res/b.txt");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(conditional(seen[0]));
}

TEST_F(CachedFetchTest, A304IsServedFromTheCopyAndWithoutOneTheFileIsAskedForAgainInFull) {
    // The ready switch stays off, so the load goes to the network with the cache's headers, and
    // the copy is read only after the 304.
    script->hasCopy = true;
    server().setFault({{"path", "/res/a.txt"}, {"statuses", {304}}});
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_EQ(a->text(), "from disk");
    auto seen = requestsFor("/res/a.txt");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["headers"].value("if-none-match", ""), "\"v1\"");
    // A header that would break the request is never sent.
    EXPECT_FALSE(seen[0]["headers"].contains("x-bad"));
    EXPECT_FALSE(seen[0]["headers"].contains("injected"));

    // The cache still offers its headers but cannot read the copy. The first request is therefore
    // conditional, and after the 304 the second must drop the conditions, or the server could give
    // the same answer again.
    script->hasCopy = false;
    server().setFault({{"path", "/res/b.txt"}, {"statuses", {304}}});
    auto b = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return b->answered(); }));
    EXPECT_EQ(b->text(), "file b");
    auto again = requestsFor("/res/b.txt");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(conditional(again[0]));
    EXPECT_FALSE(conditional(again[1]));
    // One store over both loads: the full answer with status 200 and the 6 bytes of "file b".
    // Neither 304 is stored.
    EXPECT_EQ(script->stored, (std::vector<std::pair<int, std::size_t>>{{200, 6}}));
}

// Three faults on three paths run side by side. The 203 reaches the caller but is not stored, so
// being delivered is not enough to be kept on disk.
TEST_F(CachedFetchTest, OnlyWholeOkAnswersAreHandedToTheCacheForStoring) {
    server().setFault({{"path", "/res/a.txt"}, {"truncate", 2}});
    auto cut = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    server().setFault({{"path", "/res/b.txt"}, {"statuses", {203}}, {"body", "other"}});
    auto other = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    server().setFault({{"path", "/res/c.txt"}, {"statuses", {404}}});
    auto missing = load("/res/c.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return cut->answered() && other->answered() && missing->answered(); }));
    EXPECT_TRUE(cut->content.isNullish());
    EXPECT_EQ(other->text(), "other");
    EXPECT_TRUE(script->stored.empty());
    // The mark belongs to the 404 alone; the cut-off file may well exist and must not be marked as
    // missing.
    EXPECT_EQ(std::count(script->calls.begin(), script->calls.end(), "marcaNaoExiste"), 1);
}

TEST_F(CachedFetchTest, APostNeverAsksTheCacheAlsoWhenRepeated) {
    server().setFault({{"path", "/res/a.txt"}, {"statuses", {500, 200}}});
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER, 8, std::make_shared<URLVariables>("rnd=1"), "POST");
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_EQ(countFor("/res/a.txt"), 2u);
    // The list covers storing as well as reading, so the POST's answer is not written to the cache
    // either.
    EXPECT_TRUE(script->calls.empty());
}

// The very first cache question throws. The fetcher must carry on as if the cache had not answered
// and get the file from the server.
TEST_F(CachedFetchTest, ACacheOperationThatThrowsDoesNotStopTheRequest) {
    script->throwOnNaoExiste = true;
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_EQ(a->text(), "file a");
}

TEST_F(CachedFetchTest, ADiskAnswerOfAnEarlierAttemptIsIgnored) {
    // The first attempt waits for the disk; the disk read is slow and the
    // attempt is repeated meanwhile: its late answer must not count.
    auto fetcher = std::make_shared<BaseLoaderII>();
    std::vector<Value> answers;
    fetcher->addEventListener(com::quillsen::loaderii::LoaderEventII::COMPLETE,
                              listener<com::quillsen::loaderii::LoaderEventII>(
                                  [&](com::quillsen::loaderii::LoaderEventII& e) { answers.push_back(e.data()); }));
    fetcher->info = std::make_shared<LoaderInfo>();
    script->ready = true;
    script->copy = "stale";
    fetcher->startLoad(url("/res/a.txt"), std::make_shared<URLVariables>("rnd=9wave"));
    // With the switch off, the second attempt goes to the network, while the disk answer promised
    // to the first is still on its timer.
    script->ready = false;
    fetcher->startLoad(url("/res/a.txt"), std::make_shared<URLVariables>("rnd=9wave"));
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    // The condition is never true, so this simply keeps the loop running for a while and gives a
    // late second answer the chance to arrive.
    runUntil([] { return false; }, 100);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].as<ByteArray>()->toText(), "file a");
    auto lines = traceLines();
    // The trace line shows that the old disk answer did arrive and was dropped. Without it, the
    // single answer could also mean that the disk never replied.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("[TAVC] entrega do disco de pedido antigo ignorada") == 0;
    }));
}

} // namespace
