/*
 * Exercises named key-value stores against real files: a test fills a store's record, flushes it,
 * drops the instances held in the process and opens the store again to see what reached the disk.
 * That drop is the hinge of the restart tests, because getLocal hands back a live instance with
 * its unflushed values. Other tests look at the files themselves to pin the naming scheme, or
 * plant damaged ones before a store is opened. Failure is covered in two forms: an exception out
 * of flush, and a pending result whose outcome arrives as an event on a later frame.
 */
#include "support/TempStorage.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/SharedObject.h"

#include <algorithm>
#include <cmath>

using namespace ambrel;
namespace fs = std::filesystem;

namespace {

struct SharedObjectTest : ambrel::testsupport::StorageTest {
    // Takes both names as they stand on disk, already escaped, so a test spells out the expected
    // encoding (`%2F` for `/`) instead of leaning on the code it checks.
    fs::path storeFile(const std::string& folder, const std::string& file) {
        return storage / "#SharedObjects" / folder / file;
    }
    // What a new process would see.
    SharedObjectRef reopen(const std::string& name, const std::string& path = "") {
        SharedObject::forgetAllForTests();
        return SharedObject::getLocal(name, path);
    }
};

util::Bytes allByteValues() {
    util::Bytes b(256);
    // The counter has to be wider than a byte: a uint8_t would wrap from 255 to 0 and the loop
    // would not end.
    for (int i = 0; i < 256; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return b;
}

} // namespace

TEST_F(SharedObjectTest, OneInstancePerNameAndPathSeesUnflushedWrites) {
    auto shell = SharedObject::getLocal("tavenmoor_prefs", "/");
    shell->data()->set("idiomaAtual", "es");
    auto launcher = SharedObject::getLocal("tavenmoor_prefs", "/");
    EXPECT_EQ(launcher, shell);
    EXPECT_EQ(launcher->data()->get("idiomaAtual").toString(), "es");
    EXPECT_NE(SharedObject::getLocal("tavenmoor_prefs"), shell); // the default path is another store
    EXPECT_THROW(SharedObject::getLocal(""), ArgumentError);
}

TEST_F(SharedObjectTest, FlushedDataSurvivesARestartAndUnflushedDataDoesNot) {
    auto so = SharedObject::getLocal("launcher_idioma");
    so->data()->set("codigo", "en");
    EXPECT_EQ(so->flush(), SharedObject::FLUSHED);
    so->data()->set("unsaved", 1);
    auto again = reopen("launcher_idioma");
    // The old reference is still held, so the new instance cannot sit at the same address and look
    // equal by chance.
    EXPECT_NE(again, so);
    EXPECT_EQ(again->data()->get("codigo").toString(), "en");
    EXPECT_FALSE(again->data()->has("unsaved"));
}

// JSON has a single number type and no undefined, NaN or infinity, so the file must record each
// value's kind next to the value. That is why many checks ask for kind() and not just the value.
TEST_F(SharedObjectTest, ValuesKeepTheirTypesAcrossARestart) {
    auto so = SharedObject::getLocal("typed", "/");
    auto d = so->data();
    d->set("int", Value(7));
    // Equal in value to the int 7 above; only a stored kind can tell the two apart after the
    // reload.
    d->set("number", Value(7.0));
    // Above the int32 maximum of 2147483647 but within uint32, so a detour through a signed 32-bit
    // number would spoil it.
    d->set("uint", Value(4000000000u));
    // The smallest int32, written as a subtraction because the literal 2147483648 does not fit an
    // int and would give the expression a wider type.
    d->set("negInt", Value(-2147483647 - 1));
    d->set("fraction", Value(0.1));
    d->set("nan", Value(std::nan("")));
    d->set("inf", Value(-INFINITY));
    d->set("text", Value("olá \"quoted\"\n"));
    d->set("empty", Value(""));
    d->set("flag", Value(false));
    d->set("nothing", Value::null());
    d->set("bytes", Value(std::make_shared<ByteArray>(allByteValues())));
    // The keys run z, then a, so a sorted container anywhere on the way would swap them and fail
    // the order check.
    auto nested = makeRecord({{"z", Value(1)}, {"a", makeRecord({{"deep", Value(2.5)}})}});
    d->set("nested", Value(nested));
    // Undefined deletes a key in a record but must hold its place in a list, hence the expected
    // length of 4. The nested record is also stored twice; only its contents are compared
    // afterwards, not whether both places share one object.
    d->set("list", Value(std::make_shared<Array>(std::vector<Value>{Value(1), Value("two"), Value(), Value(nested)})));
    ASSERT_EQ(so->flush(), SharedObject::FLUSHED);

    auto r = reopen("typed", "/")->data();
    EXPECT_EQ(r->keys(), d->keys()); // order kept
    EXPECT_EQ(r->get("int").kind(), Value::Kind::Int);
    EXPECT_EQ(r->get("int").toInt32(), 7);
    EXPECT_EQ(r->get("number").kind(), Value::Kind::Number);
    EXPECT_EQ(r->get("uint").kind(), Value::Kind::UInt);
    EXPECT_EQ(r->get("uint").toUInt32(), 4000000000u);
    EXPECT_EQ(r->get("negInt").toInt32(), -2147483647 - 1);
    EXPECT_EQ(r->get("fraction").toNumber(), 0.1);
    // NaN is unequal even to itself, so EXPECT_EQ would fail on the right value.
    EXPECT_TRUE(std::isnan(r->get("nan").toNumber()));
    EXPECT_EQ(r->get("inf").toNumber(), -INFINITY);
    EXPECT_EQ(r->get("text").toString(), "olá \"quoted\"\n");
    EXPECT_EQ(r->get("empty").kind(), Value::Kind::String);
    EXPECT_EQ(r->get("flag").kind(), Value::Kind::Boolean);
    EXPECT_TRUE(r->get("nothing").isNull());
    auto bytes = r->get("bytes").as<ByteArray>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes, allByteValues());
    auto rn = r->get("nested").as<Record>();
    ASSERT_TRUE(rn);
    EXPECT_EQ(rn->keys(), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(rn->get("a").as<Record>()->get("deep").toNumber(), 2.5);
    auto list = r->get("list").as<Array>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->length(), 4u);
    EXPECT_EQ(list->at(0).kind(), Value::Kind::Int);
    EXPECT_EQ(list->at(1).toString(), "two");
    EXPECT_TRUE(list->at(2).isUndefined());
    EXPECT_EQ(list->at(3).as<Record>()->get("z").toInt32(), 1);
}

// Covers both routes: setProperty drops the key at once, while for an undefined set straight on
// the record the test asks only that the key is gone after the flush.
TEST_F(SharedObjectTest, SettingAKeyToUndefinedDeletesIt) {
    auto so = SharedObject::getLocal("launcher", "/");
    so->data()->set("login", "ana");
    so->data()->set("other", "x");
    so->flush();
    so->setProperty("login", Value());
    EXPECT_FALSE(so->data()->has("login"));
    so->data()->set("other", Value()); // directly on the record
    so->flush();
    EXPECT_FALSE(so->data()->has("other"));
    auto again = reopen("launcher", "/");
    EXPECT_EQ(again->data()->size(), 0u);
}

TEST_F(SharedObjectTest, StoreNamesMapToSafeDistinctFiles) {
    SharedObject::getLocal("9wave/files", "/")->flush();
    EXPECT_TRUE(fs::is_regular_file(storeFile("%2F", "9wave%2Ffiles.json")));
    // The whole path becomes one folder name, `..%2F..`, which the file system takes as an
    // ordinary name and not as two steps up.
    SharedObject::getLocal("../../escape", "../..")->flush();
    EXPECT_TRUE(fs::is_regular_file(storeFile("..%2F..", "..%2F..%2Fescape.json")));

    // Pairs that a weaker scheme would merge: the empty path and a literal `#default`, the folder
    // it maps to; `a/b` and `a%2Fb`, which looks like the first one escaped; `b` under `/a` and
    // `a/b` under `/`; and bare dots, which mean directories to a file system.
    const std::vector<std::pair<std::string, std::string>> stores = {
        {"x", ""}, {"x", "/"}, {"x", "#default"}, {"a/b", "/"}, {"a%2Fb", "/"}, {"b", "/a"}, {"..", "."}, {".", ".."},
    };
    // All stores are written before one is read back. If pairs 3 and 4 shared a file, it would
    // hold 4 and the check for pair 3 would fail.
    for (std::size_t i = 0; i < stores.size(); ++i) {
        auto so = SharedObject::getLocal(stores[i].first, stores[i].second);
        so->data()->set("i", static_cast<int>(i));
        ASSERT_EQ(so->flush(), SharedObject::FLUSHED);
    }
    SharedObject::forgetAllForTests();
    for (std::size_t i = 0; i < stores.size(); ++i)
        EXPECT_EQ(SharedObject::getLocal(stores[i].first, stores[i].second)->data()->get("i").toInt32(), int(i))
            << stores[i].first << " at " << stores[i].second;
    std::vector<std::string> top;
    for (auto& e : fs::directory_iterator(root)) top.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"app", "storage"})); // nothing landed outside storage
}

TEST_F(SharedObjectTest, ACorruptStoreFileOpensEmptyAndIsReplacedByTheNextFlush) {
    // Nesting this deep tests a parser that recurses once per bracket: the text must be refused
    // without exhausting the stack.
    std::string deep(5000, '[');
    // Runs from text that is not JSON, through JSON of the wrong shape, to single bad values such
    // as 9999999999 tagged as an int, which is beyond int32. The last entry passes its length, 11,
    // because it begins with a zero byte that would otherwise end the string.
    const std::vector<std::string> corrupt = {
        "",
        "not json",
        "{}",
        "[]",
        "{\"ambrelStore\":1}",
        "{\"ambrelStore\":2,\"data\":{\"record\":[]}}",
        "{\"ambrelStore\":1,\"data\":{\"record\":[[\"k\",{\"int\":\"x\"}]]}}",
        "{\"ambrelStore\":1,\"data\":{\"record\":[[\"k\",{\"int\":9999999999}]]}}",
        "{\"ambrelStore\":1,\"data\":{\"record\":[[\"k\",{\"bytes\":\"!!!\"}]]}}",
        "{\"ambrelStore\":1,\"data\":{\"record\":[[\"k\",{\"what\":1}]]}}",
        "{\"ambrelStore\":1,\"data\":{\"record\":[[1,2]]}}",
        "{\"ambrelStore\":1,\"data\":{\"record\":[[\"k\"," + deep,
        std::string("\x00\xff\xfe garbage", 11),
    };
    auto path = storeFile("%2F", "prefs.json");
    for (const auto& text : corrupt) {
        // The previous round left a live instance; it would be returned as it is and the newly
        // planted text would not be read.
        SharedObject::forgetAllForTests();
        write(path, text);
        auto so = SharedObject::getLocal("prefs", "/");
        EXPECT_EQ(so->data()->size(), 0u) << text.substr(0, 80);
        so->data()->set("ok", 1);
        EXPECT_EQ(so->flush(), SharedObject::FLUSHED);
        EXPECT_EQ(reopen("prefs", "/")->data()->get("ok").toInt32(), 1);
    }
}

TEST_F(SharedObjectTest, AFailedWriteRaisesAndKeepsTheData) {
    auto so = SharedObject::getLocal("9wave/files", "/");
    so->data()->set("version", 3);
    // A folder with something in it stands where the file belongs, so neither writing to that path
    // nor renaming a file over it can succeed. Unlike permission bits, this also stops a test run
    // as root.
    fs::create_directories(storeFile("%2F", "9wave%2Ffiles.json") / "blocker");
    try {
        so->flush();
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.name(), "Error");
        EXPECT_EQ(e.errorID(), 2130);
    }
    EXPECT_EQ(so->data()->get("version").toInt32(), 3);
}

// A cycle has no finite written form, so flush has to detect it instead of recursing without end.
// Once the cycle is broken the same store must flush normally, so the failed attempt may leave
// nothing behind that blocks it.
TEST_F(SharedObjectTest, ARecordThatContainsItselfCannotBeFlushed) {
    auto so = SharedObject::getLocal("loop");
    auto r = makeRecord();
    r->set("self", Value(r));
    so->data()->set("r", Value(r));
    EXPECT_THROW(so->flush(), ScriptError);
    r->remove("self");
    EXPECT_EQ(so->flush(), SharedObject::FLUSHED);
}

TEST_F(SharedObjectTest, OverTheSizeLimitAFlushIsPendingAndFailsOnALaterFrame) {
    SharedObject::setSizeLimit(1000);
    auto so = SharedObject::getLocal("9wave/files", "/");
    std::vector<std::string> codes;
    so->addEventListener(SharedObject::NET_STATUS,
                         listener<StatusEvent>([&](StatusEvent& e) { codes.push_back(e.code); }));

    so->data()->set("big", std::string(2000, 'x'));
    EXPECT_EQ(so->flush(), SharedObject::PENDING);
    // The failure is not reported from inside flush: the caller gets PENDING first and the event
    // comes with the next frame.
    EXPECT_TRUE(codes.empty());
    Runtime::instance().runFrame();
    EXPECT_EQ(codes, std::vector<std::string>{SharedObject::FLUSH_FAILED});
    EXPECT_FALSE(fs::exists(storeFile("%2F", "9wave%2Ffiles.json")));

    so->data()->set("big", "small");
    EXPECT_EQ(so->flush(2000), SharedObject::PENDING); // room asked for beyond the limit
    // The same small data without the extra room fits in 1000 bytes and is written at once, so
    // earlier pending flushes do not hold up this one.
    EXPECT_EQ(so->flush(), SharedObject::FLUSHED);
}

TEST_F(SharedObjectTest, FlushAllWritesEveryChangedStore) {
    // The test keeps no reference to these stores, so flushAll can write them only if the class
    // itself keeps them alive. 1.25 is exact in binary, which makes the equality check below
    // sound.
    SharedObject::getLocal("tavenmoor_prefs", "/")->data()->set("janelaEscala", 1.25);
    SharedObject::getLocal("launcher")->data()->set("login", "ana");
    SharedObject::getLocal("untouched");
    EXPECT_TRUE(SharedObject::flushAll());
    EXPECT_FALSE(fs::exists(storeFile("#default", "untouched.json"))); // nothing to keep, nothing written
    SharedObject::forgetAllForTests();
    EXPECT_EQ(SharedObject::getLocal("tavenmoor_prefs", "/")->data()->get("janelaEscala").toNumber(), 1.25);
    EXPECT_EQ(SharedObject::getLocal("launcher")->data()->get("login").toString(), "ana");
}

// A store that opened empty from a damaged file has nothing on disk to compare
// with: its changes are written, and so is the empty store that replaces the
// damage when it was not changed.
TEST_F(SharedObjectTest, FlushAllWritesStoresThatOpenedFromADamagedFile) {
    write(storeFile("#default", "changed.json"), "not json");
    write(storeFile("#default", "untouched.json"), "{\"ambrelStore\":1");
    SharedObject::getLocal("changed")->data()->set("login", "ana");
    EXPECT_EQ(SharedObject::getLocal("untouched")->data()->size(), 0u);
    EXPECT_TRUE(SharedObject::flushAll());
    EXPECT_EQ(reopen("changed")->data()->get("login").toString(), "ana");
    // This check is needed besides the reopen below, which would see an empty store even if the
    // damaged text were still there.
    EXPECT_NE(read(storeFile("#default", "untouched.json")), "{\"ambrelStore\":1");
    EXPECT_EQ(reopen("untouched")->data()->size(), 0u);
}

// No flush follows clear: the record and the file must both be gone when it returns, and opening
// the name again gives an empty store, not an error.
TEST_F(SharedObjectTest, ClearEmptiesTheStoreAndDeletesItsFile) {
    auto so = SharedObject::getLocal("launcher");
    so->data()->set("login", "ana");
    so->flush();
    so->clear();
    EXPECT_EQ(so->data()->size(), 0u);
    EXPECT_FALSE(fs::exists(storeFile("#default", "launcher.json")));
    EXPECT_EQ(reopen("launcher")->data()->size(), 0u);
}
