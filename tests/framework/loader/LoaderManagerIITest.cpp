/*
 * Drives the download queue against a test server and checks which request starts when, which ones
 * share a download, and what each callback receives. Requests enter through load or queue().load;
 * holdFetchers first keeps fetchers busy so that later requests have to wait. Faults set on the
 * server delay, hold or fail a path, and runUntil or advance moves the runtime on until the
 * answers are in. The order of starts is read from started(), the requests that reached the server
 * from countFor and requestsFor. The md5 list, the file cache and the queue are shared state, so a
 * test prepares them before its first request.
 */
#include "LoaderTestSupport.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/LoaderPriority.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Zlib.h"
#include "support/CaseName.h"
#include "support/TempStorage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace ambrel;
using namespace ambrel::loadertest;
using com::quillsen::loader::data::LoaderPriority;

namespace {

// The queue's record, not the platform's loader information.
using com::quillsen::loader::data::LoaderInfo;

// The folder part of the path must already exist below www, since an ofstream creates files but no
// folders. Binary mode keeps compressed and image bytes unchanged on every platform.
void writeWorldFile(const std::filesystem::path& root, const std::string& path, const util::Bytes& bytes) {
    std::ofstream out(root / "www" / path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A copy of a file in the shared-object file cache, under its listed md5.
void putInFileCache(const std::string& fullUrl, const std::string& bytes) {
    using com::quillsen::loader::LoaderSavingManager;
    // The same md5 goes into the list and into the index. The cache hands out a copy only where
    // the two agree, so a difference here would send the request to the server.
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    com::quillsen::ui::ComponentSetting::md5Dic[stored(fullUrl)] = md5;
    // The list is keyed by the stored form of the address, the cache by the dashed key of getPath;
    // both have to be derived from the same URL.
    const std::string key = LoaderSavingManager::getPath(fullUrl);
    auto store = SharedObject::getLocal(key, LoaderSavingManager::STORE_PATH);
    store->setProperty("data", Value(std::make_shared<ByteArray>(bytes)));
    ASSERT_EQ(store->flush(), SharedObject::FLUSHED);
    auto index = SharedObject::getLocal(LoaderSavingManager::INDEX_NAME, LoaderSavingManager::STORE_PATH);
    auto data = index->data()->get("data").as<Record>();
    // An index that already has entries is extended, so a second call keeps the copies of the
    // first; a fresh record is made only when there is none.
    if (!data) data = makeRecord();
    data->set(key, Value(md5));
    index->setProperty("data", Value(data));
    ASSERT_EQ(index->flush(), SharedObject::FLUSHED);
    // Setup comes last so that the cache meets the index with the new entry in it.
    LoaderSavingManager::setup();
}

// The launcher's disk cache as the fetcher finds it by name, with a copy of
// every path ready: the bytes come in a later frame.
void registerDiskCopies(ApplicationDomain& domain, const std::string& bytes) {
    // Both methods ignore the path they are asked for, so once this class is registered every
    // address has a disk copy. Tests that expect a real request must run before it.
    ClassBuilder<Object>("TavCacheDisco")
        .staticMethodRaw("naoExiste", [](const Args&) -> Value { return false; })
        .staticMethodRaw("prontoAssinc",
                         [bytes](const Args& a) -> Value {
                             // The callback is the third argument. It is captured by value because
                             // the timer fires after this call has returned, and each call builds
                             // its own ByteArray, so no two answers share one.
                             auto cb = argAt(a, 2).toFunction();
                             Timer::once(0, [cb, bytes] { cb->call({std::make_shared<ByteArray>(bytes)}); });
                             return true;
                         })
        .registerIn(domain);
}

// --- the record and its levels ---

TEST(LoaderInfoRecord, IdsRiseAndADisposedRecordKeepsOnlyItsVariablesMethodAndCounts) {
    auto a = std::make_shared<LoaderInfo>();
    auto b = std::make_shared<LoaderInfo>();
    EXPECT_GT(b->id(), a->id());
    // A new record has no count yet, which is NaN and not 0; a comparison with == would fail here,
    // hence isnan.
    EXPECT_TRUE(std::isnan(a->bytesLoaded));

    b->url = "http://x/a.png";
    b->type = LoaderInfo::DISPLAY_LOADER;
    b->priority = 8;
    b->method = "POST";
    b->urlArgs = std::make_shared<URLVariables>("rnd=1");
    b->bytesLoaded = 10;
    b->callBack = Function::make([] {});
    b->args = Value("mine");
    const auto before = b->id();
    b->dispose();
    // Disposing gives the record a fresh id, so an id remembered from before no longer matches the
    // emptied record.
    EXPECT_GT(b->id(), before);
    EXPECT_TRUE(b->url.empty());
    EXPECT_EQ(b->type, 0);
    EXPECT_EQ(b->priority, 0);
    EXPECT_FALSE(b->callBack);
    EXPECT_TRUE(b->args.isUndefined());
    // Method, variables and byte count outlive dispose, while address, type, level and callbacks
    // go back to their empty values. Code that reuses a record must set these three itself.
    EXPECT_EQ(b->method, "POST");
    ASSERT_TRUE(b->urlArgs);
    EXPECT_EQ(b->urlArgs->get("rnd"), "1");
    EXPECT_EQ(b->bytesLoaded, 10);
}

// The three rules by level: 0 is immediate, 9 and 10 monopolize, and of the levels listed only 1
// is exempt from clearing. A level such as 4 or 8 is neither immediate nor monopolizing, but can
// be cleared.
TEST(LoaderInfoRecord, LevelRules) {
    struct Case {
        int level;
        bool immediate, monopolize, clearable;
    };
    const Case cases[] = {{0, true, false, true},  {1, false, false, false}, {4, false, false, true},
                          {8, false, false, true}, {9, false, true, true},   {10, false, true, true}};
    for (const auto& c : cases) {
        LoaderInfo info;
        info.priority = c.level;
        EXPECT_EQ(LoaderPriority::isImidiatyLoader(info), c.immediate) << c.level;
        EXPECT_EQ(LoaderPriority::isMonopolizeLoader(info), c.monopolize) << c.level;
        EXPECT_EQ(LoaderPriority::isCanClearLoader(info), c.clearable) << c.level;
    }
}

// --- stored form and version variable ---

TEST_F(LoaderTest, AnAddressIsStoredLowerCasedWithoutItsQueryAndOnlyTheVersionIsSent) {
    // Upper case and a query in one address: both must be gone from the stored form, while the
    // request still finds the file and carries a version variable in place of x=1.
    auto a = load("/RES/A.TXT?x=1", LoaderInfo::TEXT_LOADER);
    ASSERT_TRUE(runUntil([&] { return a->answered(); }));
    EXPECT_EQ(a->url, stored(url("/res/a.txt")));
    EXPECT_EQ(a->text(), "file a");
    auto seen = requestsFor("/res/a.txt");
    ASSERT_EQ(seen.size(), 1u);
    const std::string query = seen[0]["query"];
    EXPECT_EQ(query.find("x=1"), std::string::npos) << query;
    // rfind with position 0 can match only at the start, so a result of 0 means that the query
    // begins with the version variable.
    EXPECT_EQ(query.rfind("rnd=0.", 0), 0u) << query; // a text gets a random number in [0, 1)
}

// None of the three is a plain text, as that would get a random number. A listed file sends its
// md5, an unlisted one the fixed mark, and variables passed by the caller go out as they are.
TEST_F(LoaderTest, TheVersionIsTheListedMd5ElseTheUnlistedMark) {
    // The md5 list as the shell's start fills it, keyed by the stored form.
    com::quillsen::ui::ComponentSetting::md5Dic[stored(url("/res/b.txt"))] = "0123456789abcdef0123456789abcdef";
    auto listed = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    auto unlisted = load("/res/c.txt", LoaderInfo::MODULE_LOADER);
    auto own = load("/res/d.txt", LoaderInfo::BYTE_LOADER, 8, std::make_shared<URLVariables>("rnd=42"));
    ASSERT_TRUE(runUntil([&] { return listed->answered() && unlisted->answered() && own->answered(); }));
    EXPECT_EQ(requestsFor("/res/b.txt").at(0)["query"], "rnd=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(requestsFor("/res/c.txt").at(0)["query"], "rnd=9wave");
    EXPECT_EQ(requestsFor("/res/d.txt").at(0)["query"], "rnd=42");
}

// --- order ---

TEST_F(LoaderTest, WithAllFetchersBusyTheNewestOfALevelStartsFirst) {
    // The three held downloads fill the queue's fetchers and are the first three entries of
    // started(), so the requests under test are read from index 3 on.
    holdFetchers(3);
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    auto b = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    auto c = load("/res/c.txt", LoaderInfo::BYTE_LOADER);
    EXPECT_EQ(started().size(), 3u);
    releaseFetchers();
    ASSERT_TRUE(runUntil([&] { return a->answered() && b->answered() && c->answered(); }));
    auto order = started();
    ASSERT_EQ(order.size(), 6u);
    // Requests went in as a, b, c and start as c, b, a: within one level the latest request is
    // taken first.
    EXPECT_EQ(
        std::vector<std::string>(order.begin() + 3, order.end()),
        (std::vector<std::string>{stored(url("/res/c.txt")), stored(url("/res/b.txt")), stored(url("/res/a.txt"))}));
}

TEST_F(LoaderTest, ALevelNineRequestGoesFirstAndHoldsBackTheLowerLevelsWhileItRuns) {
    holdFetchers(3);
    auto a = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    auto b = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    auto c = load("/res/c.txt", LoaderInfo::BYTE_LOADER);
    std::size_t startedWhenNineAnswered = 0;
    auto nine = std::make_shared<Answer>();
    // The callback notes how many downloads had started when level 9 was answered. The three held
    // ones and its own make 4; any more would mean that a lower level had slipped in.
    queue().load(url("/res/n9.txt"), LoaderInfo::BYTE_LOADER, 9, Function::make([&, nine] {
                     ++nine->calls;
                     startedWhenNineAnswered = started().size();
                 }));
    // The faults go before the clock moves, or the held files would hang again on their next
    // attempt. The delay for n9.txt is set afterwards because clearing would remove it too.
    server().clearFaults();
    server().setFault({{"path", "/res/n9.txt"}, {"delayMs", 300}});
    Runtime::instance().advance(com::quillsen::loaderii::BaseLoaderII::kIdleTimeoutMs);
    // Waiting for the three lower requests is enough: they cannot start before level 9 has
    // answered, so its callback, which writes to a local variable by reference, has run by then.
    ASSERT_TRUE(runUntil([&] { return a->answered() && b->answered() && c->answered(); }));
    auto order = started();
    ASSERT_EQ(order.size(), 7u);
    EXPECT_EQ(order[3], stored(url("/res/n9.txt")));
    // Nothing of level 8 started while the level-9 download ran.
    EXPECT_EQ(startedWhenNineAnswered, 4u);
    EXPECT_EQ(
        std::vector<std::string>(order.begin() + 4, order.end()),
        (std::vector<std::string>{stored(url("/res/c.txt")), stored(url("/res/b.txt")), stored(url("/res/a.txt"))}));
}

TEST_F(LoaderTest, AnImmediateRequestStartsBesideBusyFetchersAndHoldsBackTheRest) {
    holdFetchers(3);
    auto waiting = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    server().setFault({{"path", "/res/i0.txt"}, {"delayMs", 300}});
    auto immediate = load("/res/i0.txt", LoaderInfo::BYTE_LOADER, 0);
    // The fourth start shows that level 0 does not wait for one of the three queue fetchers,
    // although a.txt was asked for earlier and is still waiting.
    ASSERT_EQ(started().size(), 4u);
    EXPECT_EQ(started().back(), stored(url("/res/i0.txt")));

    // The held fetchers come free while the immediate download runs: still
    // nothing starts until it has answered.
    server().clearFaults();
    // Clearing the faults also dropped the delay of i0.txt, so it is set again to keep the
    // immediate download running while the held fetchers come free.
    server().setFault({{"path", "/res/i0.txt"}, {"delayMs", 300}});
    Runtime::instance().advance(com::quillsen::loaderii::BaseLoaderII::kIdleTimeoutMs);
    std::size_t startedAtImmediateAnswer = 0;
    ASSERT_TRUE(runUntil([&] {
        if (immediate->answered() && startedAtImmediateAnswer == 0) startedAtImmediateAnswer = started().size();
        return waiting->answered();
    }));
    EXPECT_EQ(immediate->text(), "zero");
    // The waiting request is the last to start, after the immediate one and after all the held
    // downloads.
    EXPECT_EQ(started().back(), stored(url("/res/a.txt")));
}

// One pair of levels: a download held at the running level, a second request at the waiting level,
// and whether that second one may start beside it.
struct HoldCase {
    int running;
    int waiting;
    bool startsAtOnce;
};
class HoldBackTest : public LoaderTest, public ::testing::WithParamInterface<HoldCase> {};

// Only one fetcher is held, so others are free and nothing but the level rule can keep the second
// request back. Two starts mean it went through at once, one means it waits in the queue.
TEST_P(HoldBackTest, ARunningMonopolizingRequestHoldsBackOnlyLowerLevels) {
    const auto c = GetParam();
    holdFetchers(1, c.running);
    auto w = load("/res/a.txt", LoaderInfo::BYTE_LOADER, c.waiting);
    EXPECT_EQ(started().size(), c.startsAtOnce ? 2u : 1u);
    if (c.startsAtOnce) EXPECT_TRUE(runUntil([&] { return w->answered(); }));
    else EXPECT_TRUE(queue().hasPrority(c.waiting));
}

// A running 9 holds back 8, 1 and even the immediate level 0, but not 9 or 10; a running 10 holds
// back 9 but not another 10. A running 8 holds back nothing, as it does not monopolize.
INSTANTIATE_TEST_SUITE_P(Levels, HoldBackTest,
                         ::testing::Values(HoldCase{9, 8, false}, HoldCase{9, 0, false}, HoldCase{9, 1, false},
                                           HoldCase{9, 9, true}, HoldCase{9, 10, true}, HoldCase{10, 9, false},
                                           HoldCase{10, 10, true}, HoldCase{8, 8, true}, HoldCase{8, 0, true}),
                         [](const auto& info) {
    // Each pair of levels occurs once in the table, so the generated names differ, which gtest
    // requires within a suite.
    return testsupport::caseName("running " + std::to_string(info.param.running) + " waiting " +
                                 std::to_string(info.param.waiting));
});

// --- shared downloads ---

TEST_F(LoaderTest, WaitingNonTextRequestsShareOneDownloadEachWithItsOwnBytes) {
    // With all fetchers busy the four requests are waiting together when a fetcher comes free,
    // which is what lets the two for big.bin end up on one download.
    holdFetchers(3);
    auto text1 = load("/res/b.txt", LoaderInfo::UN_COMPRESS_TEXT_LOADER);
    auto text2 = load("/res/b.txt", LoaderInfo::UN_COMPRESS_TEXT_LOADER);
    auto first = load("/res/big.bin", LoaderInfo::BYTE_LOADER);
    auto second = load("/res/big.bin", LoaderInfo::BYTE_LOADER);
    // Only the third fetcher comes free: the others hang again.
    server().setFault({{"path", "/res/hold2.txt"}, {"delayMs", 0}});
    // Passing the idle limit ends the hanging attempts. The next attempt for hold2.txt is
    // answered, the other two hang again, so a single fetcher works through the whole queue.
    Runtime::instance().advance(com::quillsen::loaderii::BaseLoaderII::kIdleTimeoutMs);
    ASSERT_TRUE(
        runUntil([&] { return first->answered() && second->answered() && text1->answered() && text2->answered(); }));
    EXPECT_EQ(countFor("/res/big.bin"), 1u);
    ASSERT_TRUE(first->bytes() && second->bytes());
    // The arrays are different objects with equal content, so a caller who reads from or changes
    // its array does not disturb the other's.
    EXPECT_NE(first->bytes(), second->bytes());
    EXPECT_EQ(first->bytes()->bytes, second->bytes()->bytes);
    EXPECT_EQ(first->bytes()->length(), 200000u);
    // Texts are never shared.
    EXPECT_EQ(countFor("/res/b.txt"), 2u);
    EXPECT_EQ(text1->text(), "file b");
    EXPECT_EQ(text2->text(), "file b");
}

TEST_F(LoaderTest, OneDownloadAnswersTheImmediateListOldestFirstThenItselfThenTheQueueListOldestFirst) {
    std::vector<std::string> order;
    // Makes a callback that records its name when it is called. The content is the second
    // argument; if it is not the expected file, a longer name is recorded and the comparison of
    // the order fails with a readable message.
    auto named = [&](const std::string& name) {
        return Function::make(Function::Impl([&order, name](const Args& a) -> Value {
            if (auto b = argAt(a, 1).as<ByteArray>(); b && b->toText() == "file a") order.push_back(name);
            else order.push_back(name + " without the file");
            return Value();
        }));
    };
    holdFetchers(2);
    // The third queue fetcher runs a.txt, the immediate fetcher another file;
    // the server keeps both until the test lets a.txt go.
    server().setFault(
        nlohmann::json::array({{{"path", "/res/a.txt"}, {"hold", true}}, {{"path", "/res/i0.txt"}, {"hold", true}}}));
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 8, named("running"));
    queue().load(url("/res/i0.txt"), LoaderInfo::BYTE_LOADER, 0, Function::make([] {}));
    // Both downloads must have reached the server before more is queued. From then on every
    // fetcher is taken and the four requests that follow can only wait.
    ASSERT_TRUE(runUntil([&] { return countFor("/res/a.txt") == 1 && countFor("/res/i0.txt") == 1; }));
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 0, named("immediate 1"));
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 0, named("immediate 2"));
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 8, named("queued 1"));
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 8, named("queued 2"));
    // Checked before the release: two requests wait in each list, so the order seen later comes
    // from the lists and not from downloads of their own.
    ASSERT_EQ(queue().waitingImmediate().size(), 2u);
    ASSERT_EQ(queue().waiting().size(), 2u);

    // A fault that names just the path replaces the hold and lets a.txt finish. The other file
    // stays held, so the immediate fetcher is still busy and the two immediate requests must be
    // answered by this download.
    server().setFault({{"path", "/res/a.txt"}});
    ASSERT_TRUE(runUntil([&] { return order.size() == 5; }));
    // Five callbacks from one request: the immediate list, then the record that ran the download,
    // then the queue list, each list in the order of arrival.
    EXPECT_EQ(order, (std::vector<std::string>{"immediate 1", "immediate 2", "running", "queued 1", "queued 2"}));
    EXPECT_EQ(countFor("/res/a.txt"), 1u);
}

// --- the shared-object file cache ---

TEST_F(LoaderTest, AFileCacheCopyIsServedWithoutARequestAndRemoveLoadedSendsTheNextThroughTheQueue) {
    // The temporary storage has to exist before the copy is written, so that the stores land
    // there.
    testsupport::TempStorage storage;
    putInFileCache(url("/res/a.txt"), "cached a");
    const std::string a = stored(url("/res/a.txt"));
    auto first = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(first->answered()) << "a free fetcher's turn serves the copy at once";
    EXPECT_EQ(first->text(), "cached a");
    // Serving the copy leaves a loaded mark on the stored address. The next steps depend on it:
    // with the mark a request passes the busy fetchers, without it the request queues.
    EXPECT_TRUE(queue().isLoaded(a));
    auto lines = traceLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "从缓存中加载 ：" + a), lines.end());

    // With every fetcher busy, a file with a loaded mark is still served at once...
    holdFetchers(3);
    auto second = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(second->answered());
    EXPECT_EQ(second->text(), "cached a");
    // ...but not once the request drops the mark: it waits for its turn.
    auto c = callbacks();
    // The final true is the flag that drops the loaded mark before the request is placed. All else
    // is as in an ordinary byte request.
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 8, c.complete, nullptr, nullptr, Value(), nullptr, "GET",
                 true);
    EXPECT_FALSE(c.answer->answered());
    EXPECT_FALSE(queue().isLoaded(a));
    EXPECT_EQ(queue().waiting().size(), 1u);
    releaseFetchers();
    ASSERT_TRUE(runUntil([&] { return c.answer->answered(); }));
    // Its turn comes when a fetcher is free. The copy in the cache was not touched, so it is
    // served again, the mark returns, and the server has still seen no request for the file.
    EXPECT_EQ(c.answer->text(), "cached a");
    EXPECT_TRUE(queue().isLoaded(a));
    EXPECT_EQ(countFor("/res/a.txt"), 0u);
}

// --- callbacks that throw ---

TEST_F(LoaderTest, ACallbackThatThrowsIsReportedAndStallsNothing) {
    holdFetchers(3);
    auto after = std::make_shared<Answer>();
    int thrown = 0;
    auto throwing = Function::make(Function::Impl([&thrown](const Args&) -> Value {
        ++thrown;
        throw TypeError("caller bug");
    }));
    // The same throwing function is both the completion and the progress callback, so it may run
    // more than once; the wait below therefore asks for more than zero throws and not for one.
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 8, throwing, throwing);
    auto other = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    auto later = load("/res/c.txt", LoaderInfo::BYTE_LOADER, 4);
    releaseFetchers();
    // Whether the two records of a.txt share one download depends on which
    // fetcher comes free first; either way each is answered.
    ASSERT_TRUE(runUntil([&] { return other->answered() && later->answered() && thrown > 0; }));
    EXPECT_EQ(other->text(), "file a");
    EXPECT_EQ(later->text(), "file c");
    // The exceptions do not vanish: the fixture collects what the runtime reports as uncaught.
    EXPECT_FALSE(uncaught.empty());

    // An error callback that throws: the completion still comes.
    server().setFault({{"path", "/res/d.txt"}, {"statuses", {404}}});
    auto c = callbacks();
    // Here only the error callback throws. The completion callback is a separate one and must
    // still be called, with no content, after the failed download.
    queue().load(url("/res/d.txt"), LoaderInfo::BYTE_LOADER, 8, c.complete, nullptr, throwing);
    ASSERT_TRUE(runUntil([&] { return c.answer->answered(); }));
    EXPECT_TRUE(c.answer->content.isNullish());
    // One more request after the throw shows that the fetcher was given back and the queue goes
    // on.
    auto next = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return next->answered(); }));
    EXPECT_EQ(next->text(), "file b");
}

// --- clear operations ---

TEST_F(LoaderTest, TheBulkClearKeepsLevelOneAndStripsRunningRequestsOfEveryUrlTakenOut) {
    // Running: a (8), b (8) and c (1) on the three fetchers, held.
    for (auto* p : {"/res/a.txt", "/res/b.txt", "/res/c.txt"}) server().setFault({{"path", p}, {"hang", true}});
    auto runA = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    auto runB = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    auto runC = load("/res/c.txt", LoaderInfo::BYTE_LOADER, 1);
    // All three must be running before the next requests arrive; otherwise one of those could take
    // a free fetcher and would not be in the waiting list when it is cleared.
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 3; }));
    // Waiting: one more for each, and a level-1 request.
    auto waitA = load("/res/a.txt", LoaderInfo::BYTE_LOADER);
    auto waitB = load("/res/b.txt", LoaderInfo::BYTE_LOADER, 10);
    auto waitC = load("/res/c.txt", LoaderInfo::BYTE_LOADER, 4);
    auto keep = load("/res/d.txt", LoaderInfo::BYTE_LOADER, 1);

    // Levels 8, 10 and 4 leave the queue and level 1 stays. The addresses taken out are a, b and
    // c, so the running requests for a and b lose their callbacks; c is spared because it runs at
    // level 1.
    queue().removeCanClearList();
    EXPECT_TRUE(queue().hasPrority(1));
    EXPECT_FALSE(queue().hasPrority(8));
    EXPECT_FALSE(queue().hasPrority(10));

    releaseFetchers();
    ASSERT_TRUE(runUntil([&] { return keep->answered() && runC->answered(); }));
    // A callback that must not come can be judged only after the last download has ended, so the
    // test waits until nothing is in flight.
    runUntil([&] { return HttpEngine::instance().inFlight() == 0; });
    // Both URLs taken out lost their running callbacks, not only the last one's.
    EXPECT_FALSE(runA->answered());
    EXPECT_FALSE(runB->answered());
    // A running level-1 request keeps its callback.
    EXPECT_EQ(runC->text(), "file c");
    // None of the three cleared requests is answered, not even waitC, whose file was downloaded
    // for the running request.
    EXPECT_FALSE(waitA->answered() || waitB->answered() || waitC->answered());
    EXPECT_EQ(keep->text(), "file d");
}

TEST_F(LoaderTest, ClearingByCallbackTakesWaitingRecordsOutAndStripsRunningOnes) {
    holdFetchers(2);
    // One completion function serves a running and a waiting request, so a single clear has to
    // reach both places.
    auto c = callbacks();
    queue().load(url("/res/a.txt"), LoaderInfo::BYTE_LOADER, 8, c.complete); // runs on the third fetcher
    queue().load(url("/res/b.txt"), LoaderInfo::BYTE_LOADER, 8, c.complete); // waits
    auto other = load("/res/b.txt", LoaderInfo::BYTE_LOADER);
    // The match is by function and not by address: the other request for b.txt has a callback of
    // its own and stays in the queue.
    queue().clearLoaderInfoByCompleteFunction(c.complete);
    releaseFetchers();
    ASSERT_TRUE(runUntil([&] { return other->answered(); }));
    runUntil([&] { return HttpEngine::instance().inFlight() == 0; });
    EXPECT_EQ(c.answer->calls, 0);
    EXPECT_EQ(other->text(), "file b");
}

TEST_F(LoaderTest, ClearingByCallbackAlsoStripsARecordThatIsBeingDecoded) {
    // A real 3 by 2 picture, because the test needs an actual decoding step between the end of the
    // download and the callback.
    writeWorldFile(server().worldDir(), "res/pic.png", imagecodec::encodePng(BitmapData(3, 2, false, 0xFF336699)));
    holdFetchers(2);
    server().setFault({{"path", "/res/pic.png"}, {"hold", true}});
    auto decoded = callbacks();
    queue().load(url("/res/pic.png"), LoaderInfo::DISPLAY_LOADER, 8, decoded.complete);
    ASSERT_TRUE(runUntil([&] { return countFor("/res/pic.png") == 1; }));
    // Waiting for the same file: bytes whose callback clears the picture's
    // callback (the picture is decoding by then), and a second picture.
    int bytesCalls = 0;
    // The running record is handled before the waiting ones. When these bytes arrive, the picture
    // has been passed to the decoder but not delivered, which is the moment at which the clear has
    // to find it.
    queue().load(url("/res/pic.png"), LoaderInfo::BYTE_LOADER, 8, Function::make([&] {
                     ++bytesCalls;
                     queue().clearLoaderInfoByCompleteFunction(decoded.complete);
                 }));
    auto later = callbacks();
    queue().load(url("/res/pic.png"), LoaderInfo::DISPLAY_LOADER, 8, later.complete);
    server().setFault({{"path", "/res/pic.png"}});
    ASSERT_TRUE(runUntil([&] { return later.answer->answered(); }));
    // The second picture comes from the same bytes and is delivered, so the silence of the first
    // is due to the clear and not to a picture that cannot be decoded.
    ASSERT_TRUE(later.answer->content.as<Bitmap>()) << "the pictures decode";
    // Some extra time, in which a late callback of the cleared picture would still show up.
    Runtime::instance().advance(100);
    EXPECT_EQ(bytesCalls, 1);
    EXPECT_EQ(decoded.answer->calls, 0);
    EXPECT_EQ(countFor("/res/pic.png"), 1u);
}

TEST_F(LoaderTest, ClearingOneLevelTakesOutOnlyThatLevelAndNeverStripsARunningLevelOneRequest) {
    holdFetchers(2);
    server().setFault({{"path", "/res/c.txt"}, {"hang", true}});
    auto runningOne = load("/res/c.txt", LoaderInfo::BYTE_LOADER, 1);
    ASSERT_TRUE(runUntil([&] { return countFor("/res/c.txt") == 1; }));
    auto waitingOne = load("/res/c.txt", LoaderInfo::BYTE_LOADER, 1);
    auto waitingEight = load("/res/d.txt", LoaderInfo::BYTE_LOADER, 8);
    // Level 1 survives the bulk clear but not a clear that names it. The waiting request goes,
    // while the running one for the same file keeps its callback.
    queue().clearLoaderInfoBypriority(1);
    EXPECT_FALSE(queue().hasPrority(1));
    EXPECT_TRUE(queue().hasPrority(8));
    releaseFetchers();
    ASSERT_TRUE(runUntil([&] { return runningOne->answered() && waitingEight->answered(); }));
    EXPECT_EQ(runningOne->text(), "file c");
    EXPECT_FALSE(waitingOne->answered());
}

// --- texts ---

TEST_F(LoaderTest, TextsReadBadUtf8AsReplacementAndACompressedTextThatDoesNotInflateIsNone) {
    // 0xC3 opens a two-byte sequence that 'a' cannot complete, and 0xFF occurs nowhere in UTF-8.
    // Each becomes one U+FFFD, and the 'a' between them is kept.
    const util::Bytes bad = {'o', 'l', 0xC3, 'a', 0xFF};
    writeWorldFile(server().worldDir(), "res/zbad.txt", util::deflate(bad));
    writeWorldFile(server().worldDir(), "res/plain.txt", bad);
    writeWorldFile(server().worldDir(), "res/notz.txt", util::toBytes("not zlib at all"));
    auto z = load("/res/zbad.txt", LoaderInfo::COMPRESS_TEXT_LOADER);
    auto plain = load("/res/plain.txt", LoaderInfo::UN_COMPRESS_TEXT_LOADER);
    auto notz = load("/res/notz.txt", LoaderInfo::COMPRESS_TEXT_LOADER);
    // The same file asked for as bytes is not inflated: the caller receives the compressed form as
    // it lies on the server.
    auto raw = load("/res/zbad.txt", LoaderInfo::BYTE_LOADER);
    ASSERT_TRUE(runUntil([&] { return z->answered() && plain->answered() && notz->answered() && raw->answered(); }));
    // The literal is split because a hex escape takes in every hex digit that follows; written in
    // one piece, \xBD and the 'a' would be read as a single escape.
    EXPECT_EQ(z->content.toString(), "ol\xEF\xBF\xBD"
                                     "a\xEF\xBF\xBD");
    EXPECT_EQ(plain->content.toString(), "ol\xEF\xBF\xBD"
                                         "a\xEF\xBF\xBD");
    EXPECT_TRUE(notz->content.isNullish());
    ASSERT_TRUE(raw->bytes());
    EXPECT_EQ(raw->bytes()->bytes, util::deflate(bad));
}

TEST_F(LoaderTest, ACompressedTextThatWouldInflatePastTheCapIsNone) {
    // One byte more than the cap. A long run of one character deflates to a small file, so it is
    // the inflated size, not the download, that goes over.
    const util::Bytes zeros(LoaderManagerII::kMaxInflatedBytes + 1, '0');
    writeWorldFile(server().worldDir(), "res/bomb.txt", util::deflate(zeros));
    auto bomb = load("/res/bomb.txt", LoaderInfo::COMPRESS_TEXT_LOADER);
    ASSERT_TRUE(runUntil([&] { return bomb->answered(); }));
    EXPECT_TRUE(bomb->content.isNullish());
    // The download itself succeeded, so the error callback stays silent and the caller learns of
    // the failure from the missing content alone.
    EXPECT_EQ(bomb->errors, 0);
}

TEST_F(LoaderTest, ARequestsOwnCapsAnswerItWithNoneOncePassed) {
    // res/big.bin holds 200000 bytes; capped.txt inflates to 1000; the
    // cached copies of res/c.txt and res/d.txt hold 11 bytes.
    writeWorldFile(server().worldDir(), "res/capped.txt", util::deflate(util::Bytes(1000, 'x')));
    testsupport::TempStorage storage;
    putInFileCache(url("/res/c.txt"), "cached copy");
    enum class From { Network, FileCache, DiskCopy };
    // The caps hold the limit for the loaded bytes first and the one for the inflated text second.
    // A first number of 0 sets no limit, as the inflated cases show. Each pair of cases sits on
    // the limit and one past it: 11 bytes pass a cap of 11 and fail a cap of 10.
    struct Case {
        const char* what;
        const char* path;
        int type;
        From from;
        com::quillsen::loader::LoadCaps caps;
        bool delivered;
        int requests;
    } cases[] = {
        // A download cut at the cap fails each of its attempts.
        {"bytes at the cap", "/res/big.bin", LoaderInfo::BYTE_LOADER, From::Network, {200000, 0}, true, 1},
        {"bytes past the cap",
         "/res/big.bin",
         LoaderInfo::BYTE_LOADER,
         From::Network,
         {199999, 0},
         false,
         LoaderInfo::TRY_LOAD_TIMES + 1},
        {"inflated at the cap", "/res/capped.txt", LoaderInfo::COMPRESS_TEXT_LOADER, From::Network, {0, 1000}, true, 1},
        {"inflated past the cap",
         "/res/capped.txt",
         LoaderInfo::COMPRESS_TEXT_LOADER,
         From::Network,
         {0, 999},
         false,
         1},
        // A copy the cache already holds passes the same cap.
        {"file-cache copy at the cap", "/res/c.txt", LoaderInfo::BYTE_LOADER, From::FileCache, {11, 0}, true, 0},
        {"file-cache copy past the cap", "/res/c.txt", LoaderInfo::BYTE_LOADER, From::FileCache, {10, 0}, false, 0},
        {"disk copy at the cap", "/res/d.txt", LoaderInfo::BYTE_LOADER, From::DiskCopy, {11, 0}, true, 0},
        {"disk copy past the cap", "/res/d.txt", LoaderInfo::BYTE_LOADER, From::DiskCopy, {10, 0}, false, 0},
    };
    // The disk cache answers for every path, so it is registered only when the first disk case
    // comes up. Those cases must stay last in the table, or the network cases would no longer
    // reach the server.
    bool diskCache = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.from == From::DiskCopy && !diskCache) {
            registerDiskCopies(*domain, "disk copy!!");
            diskCache = true;
        }
        // Each case starts with a reset queue and an empty log, so that neither an earlier load of
        // the same path nor its requests count for the next one.
        LoaderManagerII::resetForTests();
        server().clearLog();
        auto cb = callbacks();
        queue().load(url(c.path), c.type, 8, cb.complete, cb.progress, cb.error, Value(), nullptr, "GET", false,
                     c.caps);
        ASSERT_TRUE(runUntil([&] { return cb.answer->answered(); }));
        EXPECT_EQ(cb.answer->calls, 1);
        EXPECT_EQ(!cb.answer->content.isNullish(), c.delivered);
        // An oversized download is tried again until the attempts run out, while a text too large
        // once inflated costs a single request: its download was complete.
        EXPECT_EQ(countFor(c.path), static_cast<std::size_t>(c.requests));
        // A refused case has no content to compare. The second condition also protects the checks
        // below when a delivery was expected but did not come.
        if (!c.delivered || cb.answer->content.isNullish()) continue;
        if (c.from == From::FileCache) EXPECT_EQ(cb.answer->text(), "cached copy");
        else if (c.from == From::DiskCopy) EXPECT_EQ(cb.answer->text(), "disk copy!!");
        else if (c.type == LoaderInfo::BYTE_LOADER) EXPECT_EQ(cb.answer->bytes()->length(), 200000u);
        else EXPECT_EQ(cb.answer->text(), std::string(1000, 'x'));
    }
}

// --- answers without a download ---

TEST_F(LoaderTest, AModuleAnsweredOnceIsAnsweredAtOnceWithNone) {
    auto first = load("/res/a.txt", LoaderInfo::MODULE_LOADER);
    ASSERT_TRUE(runUntil([&] { return first->answered(); }));
    EXPECT_TRUE(first->content.isNullish()); // a text is no module
    auto second = load("/res/a.txt", LoaderInfo::MODULE_LOADER);
    // No frame runs between the request and this check, so the answer must come from within the
    // load call itself. It carries no content and no error, and the server sees no second request.
    EXPECT_TRUE(second->answered());
    EXPECT_EQ(second->errors, 0);
    EXPECT_EQ(countFor("/res/a.txt"), 1u);
}

} // namespace
