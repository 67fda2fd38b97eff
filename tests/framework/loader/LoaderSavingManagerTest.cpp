// The shared-object file cache on real stores in temporary storage: version
// steps with escaped patterns, md5 entries, a garbled index, hostile keys,
// and the saver on a store that refuses to flush.
#include "framework/loader/LoaderSavingManager.h"

#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Trace.h"
#include "platform/util/Xml.h"

#include "support/FrameworkTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using com::quillsen::loader::LoaderSavingManager;
using LSM = LoaderSavingManager;
using ambrel::SharedObject;
using ambrel::Value;

// Prepares the stores an earlier run would have left and lets each test call setup on them. Tests
// write the index and the file stores first, since setup is where the cache takes up the index.
class LoaderSavingManagerTest : public ambrel::testsupport::FrameworkTest {
protected:
    // An index as an earlier installation left it.
    void writeIndex(std::initializer_list<std::pair<std::string, Value>> entries) {
        // The version number lies in the same record as the md5 entries, under its own name beside
        // the file keys.
        auto data = ambrel::makeRecord(entries);
        auto index = SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH);
        index->setProperty("data", Value(data));
        ASSERT_EQ(index->flush(), SharedObject::FLUSHED);
        // The restart makes later calls read the index from disk instead of meeting the object
        // that was just filled.
        storage.restart();
    }

    // A file store as an earlier installation left it.
    void writeFileStore(const std::string& key, const std::string& bytes) {
        // The store is named by the file's key, as getPath produces it, and keeps the bytes under
        // "data". The index entry is separate, so a test can have one without the other.
        auto store = SharedObject::getLocal(key, LSM::STORE_PATH);
        store->setProperty("data", Value(std::make_shared<ambrel::ByteArray>(bytes)));
        ASSERT_EQ(store->flush(), SharedObject::FLUSHED);
    }

    // The version is left out because it is not a file. A set also makes the comparisons
    // independent of the order in which the record lists its keys.
    std::set<std::string> keys() {
        std::set<std::string> out;
        for (auto& k : LSM::files()->keys())
            if (k != "version") out.insert(k);
        return out;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) ambrel::Runtime::instance().runFrame();
    }

    ambrel::testsupport::TempStorage storage;
};

TEST_F(LoaderSavingManagerTest, FileKeysDropQueryAndHostAndTurnSeparatorsIntoDashes) {
    // Scheme, host with port, and query go; what is left, res/ui/7.png, has its slashes and dot
    // turned into dashes. The same path on two hosts therefore has one key.
    EXPECT_EQ(LSM::getPath("http://res.example.com:8080/res/ui/7.png?rnd=3"), "res-ui-7-png");
    // The scheme is recognised in upper case too, and the bar and the colon count as separators
    // like the slash and the dot.
    EXPECT_EQ(LSM::getPath("HTTPS://h/a|b.c:d"), "a-b-c-d");
    // An address without a host is taken whole, and the case of the letters is kept.
    EXPECT_EQ(LSM::getPath("res/A.PNG"), "res-A-PNG");
}

TEST_F(LoaderSavingManagerTest, VersionStepsRemoveMatchingKeysEmptyOrDoNothing) {
    writeIndex({{"version", Value(3)},
                {"res-hero01-png", Value("m1")},
                {"ui-res-a-png", Value("m2")},
                {"res-ab-cd-png", Value("m3")},
                {"img-a-png", Value("m4")}});
    LSM::setup();
    ASSERT_EQ(LSM::version(), 3);
    EXPECT_TRUE(LSM::cacheAble());

    ambrel::util::TraceCapture trace;
    // Version 3 lies between 2 and 5, so the patterns are applied. The address becomes res-*-png,
    // which may match in the middle of a key, as in ui-res-a-png, but its star does not reach
    // across a dash, so res-ab-cd-png stays.
    LSM::applyUpdate(2, 5, {"http://h/res/*.png"});
    EXPECT_EQ(keys(), (std::set<std::string>{"res-ab-cd-png", "img-a-png"}));
    std::vector<std::string> cleared = trace.lines();
    // Sorted because the order in which keys are cleared is not part of what is checked.
    std::sort(cleared.begin(), cleared.end());
    EXPECT_EQ(cleared, (std::vector<std::string>{"clear cache:res-hero01-png", "clear cache:ui-res-a-png"}));
    EXPECT_EQ(LSM::version(), 5);
    EXPECT_EQ(LSM::files()->get("version").toInt32(), 5);
    EXPECT_TRUE(LSM::changed());

    // A step whose end is not above its start does nothing: img-a-png stays although the pattern
    // fits it.
    LSM::applyUpdate(4, 4, {"img/*.png"});
    EXPECT_EQ(LSM::version(), 5);
    EXPECT_EQ(keys().size(), 2u);

    // The index is at 5 and the step starts at 6, so the changes in between are unknown.
    // Everything is dropped whatever the pattern says, and the version moves on to 8.
    LSM::applyUpdate(6, 8, {"nothing"});
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(LSM::version(), 8);
    EXPECT_EQ(LSM::files()->get("version").toInt32(), 8);
}

TEST_F(LoaderSavingManagerTest, PatternsAreLiteralButForTheirFirstStar) {
    writeIndex({{"version", Value(1)},
                {"res-(x)+1-png", Value("a")},
                {"res-xx1-png", Value("b")},
                {"res-ab-*-png", Value("c")},
                {"res-ab-cd-png", Value("d")}});
    LSM::setup();
    // Read as a pattern, "(x)+1" would take "xx1" and leave itself.
    LSM::applyUpdate(1, 2, {"res/(x)+1.png"});
    EXPECT_EQ(keys(), (std::set<std::string>{"res-xx1-png", "res-ab-*-png", "res-ab-cd-png"}));
    // Two stars: only the first is a wildcard.
    LSM::applyUpdate(2, 3, {"res/*.*.png"});
    EXPECT_EQ(keys(), (std::set<std::string>{"res-xx1-png", "res-ab-cd-png"}));
}

TEST_F(LoaderSavingManagerTest, ParseUpdateAppliesEveryStepAndABadOneEmptiesTheIndex) {
    writeIndex({{"version", Value(3)}, {"res-a-png", Value("m1")}, {"res-b-png", Value("m2")}});
    LSM::setup();
    auto doc =
        ambrel::util::Xml::parse(R"(<update><group><version from="2" to="5"><file value="res/a.png"/></version></group>
        <version from="5" to="6"><list><file value="res/b.png"/></list></version></update>)");
    // Steps are found below a group, and files below a list. The index goes from 3 to 5 by the
    // first step and from 5 to 6 by the second, each removing one key.
    EXPECT_TRUE(LSM::parseUpdate(doc.root()));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(LSM::version(), 6);

    writeIndex({{"version", Value(3)}, {"res-a-png", Value("m1")}});
    // Setup is to read the new index, so the state kept from the first half is reset before it is
    // called again.
    LSM::resetForTests();
    LSM::setup();
    auto bad = ambrel::util::Xml::parse(R"(<update><version from="two" to="5"/></update>)");
    // A step whose "from" is no whole number still counts as an update found, hence true. What was
    // meant to change cannot be known, so the index is emptied and its version becomes -1.
    EXPECT_TRUE(LSM::parseUpdate(bad.root()));
    EXPECT_EQ(LSM::version(), -1);
    EXPECT_TRUE(keys().empty());
}

TEST_F(LoaderSavingManagerTest, ParseUpdateStartsTheSaverAndTheChangeIsOnDiskAFrameLater) {
    writeIndex({{"version", Value(3)}, {"res-a-png", Value("m1")}, {"res-b-png", Value("m2")}});
    LSM::setup();
    ASSERT_TRUE(LSM::cacheAble()) << "a device with an index may flush";
    auto doc =
        ambrel::util::Xml::parse(R"(<update><version from="3" to="4"><file value="res/a.png"/></version></update>)");
    EXPECT_TRUE(LSM::parseUpdate(doc.root()));
    // Parsing only starts the saver; the write itself happens in the next frame, so both states
    // can be seen from here.
    EXPECT_TRUE(LSM::isSaving());
    frames(1);
    EXPECT_FALSE(LSM::isSaving());
    EXPECT_FALSE(LSM::changed());

    // After the restart the index comes from disk, so the checks below show what was really
    // written and not what is in memory.
    storage.restart();
    auto data = SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH)->data()->get("data").as<ambrel::Record>();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->get("version").toInt32(), 4);
    EXPECT_FALSE(data->has("res-a-png"));
    EXPECT_EQ(data->get("res-b-png").toString(), "m2");
}

TEST_F(LoaderSavingManagerTest, ParseUpdatesAppliesEveryUpdateOfTheConfigurationOnce) {
    writeIndex({{"version", Value(0)},
                {"res-a-png", Value("m1")},
                {"res-b-png", Value("m2")},
                {"res-c-png", Value("m3")}});
    LSM::setup();
    auto none = ambrel::util::Xml::parse("<root><config><SITE value='x'/></config></root>");
    // A configuration without updates gives false and leaves the index as it was.
    EXPECT_FALSE(LSM::parseUpdates(none.root()));
    EXPECT_EQ(keys().size(), 3u);

    // Updates anywhere below the configuration, in document order; one inside
    // another is part of the outer one.
    auto doc = ambrel::util::Xml::parse(R"(<root><config>
        <update><version from="0" to="1"><file value="res/a.png"/></version></update>
        <group><update><version from="1" to="2"><file value="res/b.png"/></version>
          <update><version from="2" to="3"><file value="res/c.png"/></version></update></update></group>
        </config></root>)");
    // The steps chain from 0 to 1, 2 and 3, so their order matters: the step from 2, met while the
    // index was still at 0, would empty it.
    EXPECT_TRUE(LSM::parseUpdates(doc.root()));
    EXPECT_TRUE(keys().empty());
    EXPECT_EQ(LSM::version(), 3);
}

TEST_F(LoaderSavingManagerTest, UpdatesInsideEachOtherAreReadOnce) {
    writeIndex({{"version", Value(0)}, {"res-a-png", Value("m1")}});
    LSM::setup();
    // 200 updates, each inside the one before, the innermost with a bad step:
    // the bad step is met once, not once per enclosing update.
    std::string text = "<root><config>";
    // An update reads everything below it. If each nested one were read on its own as well, the
    // step in the middle would be handled up to 200 times.
    for (int i = 0; i < 200; ++i) text += "<update>";
    text += "<version from='x' to='1'/>";
    for (int i = 0; i < 200; ++i) text += "</update>";
    text += "</config></root>";
    auto doc = ambrel::util::Xml::parse(text);
    ambrel::util::TraceCapture trace;
    EXPECT_TRUE(LSM::parseUpdates(doc.root()));
    std::size_t badSteps = 0;
    // Each bad step leaves one trace line with these words, and the comparison adds 1 per such
    // line, so the sum is the number of times the step was read.
    for (const auto& line : trace.lines()) badSteps += line.find("without whole-number") != std::string::npos;
    EXPECT_EQ(badSteps, 1u);
    EXPECT_EQ(LSM::version(), -1);
    EXPECT_TRUE(keys().empty());
}

TEST_F(LoaderSavingManagerTest, AStepsPatternsAreTheFilesNoInnerStepEncloses) {
    writeIndex({{"version", Value(0)}, {"res-a-png", Value("m1")}, {"res-b-png", Value("m2")}});
    LSM::setup();
    // The inner step changes nothing (its "to" is not above its "from"), so
    // its file stays although the outer step encloses it too.
    auto doc = ambrel::util::Xml::parse(R"(<update><version from="0" to="1"><file value="res/a.png"/>
        <version from="5" to="5"><file value="res/b.png"/></version></version></update>)");
    // Two rules meet here: the outer step passes over the file of the inner one, and the inner
    // step from 5 to 5 is ignored instead of emptying an index that stands at 1.
    EXPECT_TRUE(LSM::parseUpdate(doc.root()));
    EXPECT_EQ(keys(), (std::set<std::string>{"res-b-png"}));
    EXPECT_EQ(LSM::version(), 1);
}

TEST_F(LoaderSavingManagerTest, AGarbledIndexReadsAsEmptyOrVersionZero) {
    {
        auto index = SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH);
        // Text where a record is expected. Setup must treat it as an empty index and not allow
        // flushing, as on a device that has no index at all.
        index->setProperty("data", Value("not an object"));
        ASSERT_EQ(index->flush(), SharedObject::FLUSHED);
        storage.restart();
    }
    LSM::setup();
    ASSERT_TRUE(LSM::files());
    EXPECT_TRUE(LSM::files()->keys().empty());
    EXPECT_FALSE(LSM::cacheAble());
    EXPECT_FALSE(LSM::checkIsCached("res/a.png"));

    LSM::resetForTests();
    writeIndex({{"version", Value("abc")}, {"res-a-png", Value("m1")}});
    LSM::setup();
    // An unreadable version counts as 0 but costs nothing else: the file entries in the same
    // record stay valid.
    EXPECT_EQ(LSM::version(), 0);
    EXPECT_TRUE(LSM::checkIsCached("http://h/res/a.png?x=1"));
}

TEST_F(LoaderSavingManagerTest, CachedBytesOnlyForTheSameMd5) {
    // Three situations: a has an entry and a store, b has both but will be asked for with another
    // md5, and c has an entry without a store.
    writeIndex({{"res-a-png", Value("m1")}, {"res-b-png", Value("m2")}, {"res-c-png", Value("m3")}});
    writeFileStore("res-a-png", "AAA");
    writeFileStore("res-b-png", "BBB");
    LSM::setup();

    auto a = LSM::loadCachedFile("http://h/res/a.png?rnd=1", false, "m1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->toText(), "AAA");
    // A refused copy also loses its index entry, so from then on the file counts as not cached.
    EXPECT_FALSE(LSM::loadCachedFile("res/b.png", false, "other"));
    EXPECT_FALSE(LSM::checkIsCached("res/b.png")) << "a different md5 forgets the entry";
    EXPECT_FALSE(LSM::loadCachedFile("res/c.png", false, "m3")) << "no file store";
    EXPECT_FALSE(LSM::checkIsCached("res/c.png"));
    EXPECT_FALSE(LSM::changed()) << "forgetting here is no change to flush";

    // The cache takes no new files.
    LSM::cacheFile("res/d.png", std::make_shared<ambrel::ByteArray>(std::string("DDD")), false, "m4");
    EXPECT_FALSE(LSM::checkIsCached("res/d.png"));
    // Asking for the store and its file does not create one, so the check still tells whether
    // cacheFile wrote anything.
    EXPECT_FALSE(std::filesystem::exists(SharedObject::getLocal("res-d-png", "/")->file()->nativePath()));
}

TEST_F(LoaderSavingManagerTest, UnversionedEntriesTakeTheListedMd5) {
    // An entry of true or 9wave says that a file is cached but not in which version; "old" stands
    // for one that already has an md5.
    writeIndex({{"res-a-png", Value(true)}, {"res-b-png", Value("9wave")}, {"res-c-png", Value("old")}});
    LSM::setup();
    LSM::updateVersionToMD5({{"http://h/res/a.png", "ma"},
                             {"http://h/res/b.png", "mb"},
                             {"http://h/res/c.png", "mc"},
                             {"res/n.png", "mn"}});
    // The two entries without a version take the md5 listed for their address. An existing md5 is
    // kept even if the list differs, and a listed file that is not cached gets no entry.
    EXPECT_EQ(LSM::files()->get("res-a-png").toString(), "ma");
    EXPECT_EQ(LSM::files()->get("res-b-png").toString(), "mb");
    EXPECT_EQ(LSM::files()->get("res-c-png").toString(), "old");
    EXPECT_FALSE(LSM::files()->has("res-n-png"));
    // The new values are in memory only until a flush, so the index must report a change.
    EXPECT_TRUE(LSM::changed());
}

// A key an attacker controls (through the URL or an old index) never
// chooses the file: every store lies in the stores' folder under a safe name.
TEST_F(LoaderSavingManagerTest, ClearFilesForgetsTheFilesEntryAloneWithoutAChangeToFlush) {
    writeIndex({{"version", Value(2)}, {"core-Core-swf", Value("m1")}, {"res-b-png", Value("m2")}});
    writeFileStore("core-Core-swf", "CORE");
    LSM::setup();
    ASSERT_TRUE(LSM::checkIsCached("http://h/core/Core.swf"));
    // The query is dropped before the key is made, so the address with its version variable clears
    // the entry of the plain one.
    LSM::clearFiles("http://h/core/Core.swf?rnd=m1");
    EXPECT_FALSE(LSM::checkIsCached("http://h/core/Core.swf"));
    EXPECT_FALSE(LSM::loadCachedFile("http://h/core/Core.swf", false, "m1")) << "the copy is no longer reached";
    EXPECT_TRUE(LSM::checkIsCached("res/b.png"));
    EXPECT_EQ(LSM::version(), 2);
    // Forgetting a file this way does not mark the index as changed and does not start the saver;
    // contrast applyUpdate, which does mark it.
    EXPECT_FALSE(LSM::changed());
    EXPECT_FALSE(LSM::isSaving());
}

TEST_F(LoaderSavingManagerTest, AHostileKeyStaysAStoreNameInsideTheStoresFolder) {
    // The length of 17 is given because the text holds a zero byte, at which a plain C string
    // would end. With 300 letters behind it the key is 317 characters long, more than common file
    // systems allow for a name.
    const std::string hostile = std::string("../..\\..\\x\0y\n%2F~", 17) + std::string(300, 'z');
    const std::string key = LSM::getPath(hostile);
    // Dots and slashes become dashes; backslashes, the zero byte, the line feed and the percent
    // sign stay in the key. The key alone is thus no file name, and the store has to choose one.
    ASSERT_EQ(key, std::string("-----\\--\\x\0y\n%2F~", 17) + std::string(300, 'z'));
    writeIndex({{key, Value("m")}});
    writeFileStore(key, "PAYLOAD");
    LSM::setup();

    // Despite its odd key the file is found again, so the store's naming has to give the same
    // place for writing and reading.
    auto bytes = LSM::loadCachedFile(hostile, false, "m");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toText(), "PAYLOAD");

    // Both sides are resolved first, so links or dot segments in the path cannot make the
    // comparison of the beginnings wrong.
    const auto stores = std::filesystem::weakly_canonical(storage.dir() / "#SharedObjects");
    for (auto& entry : std::filesystem::recursive_directory_iterator(storage.root())) {
        if (!entry.is_regular_file()) continue;
        auto path = std::filesystem::weakly_canonical(entry.path());
        SCOPED_TRACE(path.string());
        EXPECT_TRUE(path.string().starts_with(stores.string()));
        // The key is longer than this, so the file cannot simply be named after it.
        EXPECT_LT(path.filename().string().size(), 256u);
        EXPECT_EQ(path.filename().string().find('\\'), std::string::npos);
    }

    // The empty key the host part alone leaves is no store at all.
    EXPECT_FALSE(LSM::loadCachedFile("http://h/", false, ""));
}

TEST_F(LoaderSavingManagerTest, TheSaverFlushesOnceAndStops) {
    writeIndex({{"version", Value(1)}, {"res-a-png", Value("m1")}});
    LSM::setup();
    // The step removes a key and so marks a change; this gives the saver something to flush.
    LSM::applyUpdate(1, 2, {"res/a.png"});
    LSM::saveFilesToLocal();
    EXPECT_TRUE(LSM::isSaving());
    frames(2);
    EXPECT_FALSE(LSM::isSaving());
    EXPECT_FALSE(LSM::changed());

    // Read back from disk, the version is 2 and the entry is gone, so the one flush carried both
    // parts of the step.
    storage.restart();
    auto data = SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH)->data()->get("data").as<ambrel::Record>();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->get("version").toInt32(), 2);
    EXPECT_FALSE(data->has("res-a-png"));
}

TEST_F(LoaderSavingManagerTest, TheSaverStopsOnceFlushingIsRefused) {
    writeIndex({{"version", Value(1)}, {"res-a-png", Value("m1")}, {"res-b-png", Value("m2")}});
    LSM::setup();
    int failed = 0;
    LSM::eventDispatcher()->addEventListener(LSM::SO_FAILED, ambrel::Function::make([&] { ++failed; }));
    int statuses = 0;
    // Counts the answers to flushes on the index store itself, next to the failures the cache
    // reports, so that a flush continuing quietly would still be noticed.
    SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH)
        ->addEventListener(SharedObject::NET_STATUS, ambrel::Function::make([&] { ++statuses; }));

    SharedObject::setSizeLimit(8); // every flush now waits for room nobody grants
    LSM::applyUpdate(1, 2, {"res/a.png"});
    LSM::saveFilesToLocal();
    // Enough frames for the first failure, the retry and its failure, each of which is answered a
    // frame later.
    frames(20);
    EXPECT_FALSE(LSM::isSaving());
    EXPECT_FALSE(LSM::cacheAble());
    EXPECT_GE(failed, 1);

    const int settled = statuses;
    // The count of answers stays where it was over 50 more frames: after giving up, the saver does
    // not keep asking in the background.
    frames(50);
    EXPECT_EQ(statuses, settled) << "no more flushes once refused";
    EXPECT_FALSE(LSM::hasFileToSave());

    // Nothing starts it again while flushing is not allowed.
    LSM::applyUpdate(2, 3, {"res/b.png"});
    // The step changes the index in memory, but as flushing is no longer allowed the saver does
    // not start.
    LSM::saveFilesToLocal();
    EXPECT_FALSE(LSM::isSaving());
}

// Each flush over the size limit is answered by one failure status a frame
// later; the first failure of a row is flushed once more.
TEST_F(LoaderSavingManagerTest, AFailedFlushIsFlushedOnceMoreAndOnlyASecondFailureStopsFlushing) {
    for (bool roomForTheRetry : {true, false}) {
        SCOPED_TRACE(roomForTheRetry ? "the retry has room" : "the retry fails too");
        // Both rounds share static state. The limit must be back at its default before the index
        // is written, or that flush would fail the helper's own check.
        LSM::resetForTests();
        SharedObject::setSizeLimit(SharedObject::kDefaultSizeLimitBytes);
        writeIndex({{"version", Value(1)}, {"res-a-png", Value("m1")}});
        std::vector<std::string> seen;
        // Heard before the cache hears it: room is made before its retry.
        auto index = SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH);
        auto onStatus = ambrel::listener<ambrel::StatusEvent>([&](ambrel::StatusEvent& e) {
            seen.push_back(e.code);
            if (roomForTheRetry) SharedObject::setSizeLimit(SharedObject::kDefaultSizeLimitBytes);
        });
        // Registered before setup, since listeners of equal priority are called in the order they
        // were added. The limit is thus already raised when the cache reacts to the failure and
        // flushes again.
        index->addEventListener(SharedObject::NET_STATUS, onStatus);
        LSM::setup();
        std::vector<std::pair<const char*, ambrel::FunctionRef>> reports;
        for (const char* type : {LSM::SO_FAILED, LSM::SO_SUCCESS}) {
            // The reports carry the store's own status texts: told apart here.
            reports.emplace_back(
                type, ambrel::Function::make([&seen, type] { seen.push_back(std::string("report ") + type); }));
            LSM::eventDispatcher()->addEventListener(type, reports.back().second);
        }
        // A new version is put in directly, so that finding 2 on disk later can only be the work
        // of the retry.
        index->setProperty("data", Value(ambrel::makeRecord({{"version", Value(2)}})));
        SharedObject::setSizeLimit(8);
        // The answer 1 means that the flush is pending; its outcome arrives as a status in a later
        // frame.
        EXPECT_EQ(LSM::checkCloseShardObject(), 1);
        frames(5);
        if (roomForTheRetry) {
            // A single status and no report: the first failure is kept from the listeners, and the
            // retry that succeeds within these frames is not announced either.
            EXPECT_EQ(seen, std::vector<std::string>{SharedObject::FLUSH_FAILED});
            EXPECT_TRUE(LSM::cacheAble());
            storage.restart();
            auto data =
                SharedObject::getLocal(LSM::INDEX_NAME, LSM::STORE_PATH)->data()->get("data").as<ambrel::Record>();
            ASSERT_TRUE(data);
            EXPECT_EQ(data->get("version").toInt32(), 2) << "the retry wrote the index";
        } else {
            // Two failed flushes come first, and only then the report. From that point flushing is
            // off.
            EXPECT_EQ(seen, (std::vector<std::string>{SharedObject::FLUSH_FAILED, SharedObject::FLUSH_FAILED,
                                                      std::string("report ") + LSM::SO_FAILED}));
            EXPECT_FALSE(LSM::cacheAble());
        }
        // The listeners refer to variables that end with this round, so they must be gone before
        // the next one. The function objects were kept for this purpose, since removal needs the
        // same object.
        index->removeEventListener(SharedObject::NET_STATUS, onStatus);
        for (auto& [type, fn] : reports) LSM::eventDispatcher()->removeEventListener(type, fn);
    }
    // The limit is static and would otherwise stay at 8 bytes for whatever runs next.
    SharedObject::setSizeLimit(SharedObject::kDefaultSizeLimitBytes);
}

TEST_F(LoaderSavingManagerTest, CheckCloseShardObjectAnswersByTheFlushOutcome) {
    LSM::setup();
    EXPECT_FALSE(LSM::cacheAble()) << "no index yet";
    // With room available the flush goes through at once: the answer is 2, and flushing is allowed
    // from then on even though there was no index before.
    EXPECT_EQ(LSM::checkCloseShardObject(), 2);
    EXPECT_TRUE(LSM::cacheAble());

    int opened = 0;
    LSM::eventDispatcher()->addEventListener(LSM::SO_OPEN, ambrel::Function::make([&] { ++opened; }));
    SharedObject::setSizeLimit(8);
    EXPECT_EQ(LSM::checkCloseShardObject(), 1);
    // No frame has run, so the opening event is sent within the call that answers 1 and not with
    // the later status.
    EXPECT_EQ(opened, 1);
}

} // namespace
