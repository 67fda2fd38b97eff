// Code modules and asset packages on the whole road: built by the world
// builder, served by the development server, fetched and decoded by the
// queue, answered through the record's callbacks.
#include "ContentLoaderTestSupport.h"
#include "LoaderTestSupport.h"

#include "devserver/BuiltFiles.h"
#include "framework/loader/ModuleLoader.h"

#include <fstream>

using namespace ambrel;
using namespace ambrel::loadertest;
using com::quillsen::loader::DomainResourceLoad;
using com::quillsen::ui::ComponentSetting;
using Info = com::quillsen::loader::data::LoaderInfo;

namespace {

namespace fs = std::filesystem;

// Adds to the shared loader fixture a module-loading context on `domain` and a scratch directory
// from which served files are built.
class ModuleAndPackageQueueTest : public LoaderTest {
protected:
    // The base set-up goes first, because it clears the server's faults and log and enters the
    // execution context. The loader context then lets code from fetched modules define its classes
    // in `domain`, which is where the tests look for them.
    void SetUp() override {
        LoaderTest::SetUp();
        auto ctx = std::make_shared<LoaderContext>(false, domain);
        ctx->allowCodeImport = true;
        com::quillsen::loader::DisplayLoader::setContext(ctx);
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/ambrel-inputs-XXXXXX";
        inputs = ::mkdtemp(pattern);
    }
    void TearDown() override {
        fs::remove_all(inputs);
        LoaderTest::TearDown();
    }

    // Builds a served file as the world builder does and puts it in place.
    ambrel::devserver::BuiltFile serve(const std::string& path, const util::Bytes& input, nlohmann::json entry) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before buildFile reads them. Truncation lets each call reuse the one name.
        std::ofstream(inputs / "input", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        // The entry was passed by value, so the caller's object stays as it was.
        entry["from"] = "input";
        auto built = ambrel::devserver::buildFile(path, entry, inputs);
        // `path` must come without a leading slash: joining an absolute path would drop the world
        // directory in front of it.
        auto target = server().worldDir() / "www" / path;
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << built.content;
        return built;
    }
    void listForCheck(const std::string& path, const std::string& md5) {
        // The key has to be the URL in the queue's stored form, lower case and without a query, or
        // the lookup would miss it. The slash that `path` lacks is added here.
        ComponentSetting::md5Dic[stored(url("/" + path))] = md5;
        ComponentSetting::MD5_OBJECT.push_back(md5);
    }

    fs::path inputs;
};

TEST_F(ModuleAndPackageQueueTest, ACheckedScrambledModuleLoadsAndAWrongHeaderIsNotAskedForAgain) {
    auto seven = serve("res/7.png", testsupport::movieDefining("game.Seven"), {{"check", true}});
    listForCheck("res/7.png", seven.md5);
    auto bad = serve("res/9.png", testsupport::movieDefining("game.Nine"), {{"check", true}});
    listForCheck("res/9.png", std::string(32, 'e')); // the list disagrees with the file's header

    auto good = load("/res/7.png", Info::MODULE_LOADER);
    auto refused = load("/res/9.png", Info::MODULE_LOADER);
    ASSERT_TRUE(runUntil([&] { return good->answered() && refused->answered(); }));
    EXPECT_TRUE(good->content.toObject()) << "the module's root object";
    EXPECT_TRUE(domain->hasDefinition("game.Seven"));
    // The listed md5 travels as the query. The server logs the path apart from it, so requestsFor
    // still finds the request by path.
    EXPECT_EQ(requestsFor("/res/7.png").at(0)["query"], "rnd=" + seven.md5);
    EXPECT_TRUE(refused->content.isNullish());
    EXPECT_EQ(refused->errors, 0) << "a refused module is no download failure";
    EXPECT_FALSE(domain->hasDefinition("game.Nine"));

    // Answered in this run: both are answered at once with none, without a request.
    auto again = load("/res/9.png", Info::MODULE_LOADER);
    auto sevenAgain = load("/res/7.png", Info::MODULE_LOADER);
    // Nothing runs the loop between load and these checks, so one call means that the callback ran
    // inside load itself.
    EXPECT_EQ(again->calls, 1);
    EXPECT_TRUE(again->content.isNullish());
    EXPECT_EQ(again->errors, 0);
    EXPECT_EQ(sevenAgain->calls, 1);
    EXPECT_EQ(countFor("/res/9.png"), 1u);
    EXPECT_EQ(countFor("/res/7.png"), 1u);
}

TEST_F(ModuleAndPackageQueueTest, TwoWaitingPackageRequestsMakeOneDownloadOneMovieLoadAndTwoAnswers) {
    const char* probe = "asset.avatar_hero01.S_0_0";
    serve("res/avatar/hero01.bswf", testsupport::movieDefining(probe),
          {{"bswf", {{"sizeType", 1}, {"showNamePosY", 120}}}});
    // One fetcher free: the first request downloads (slowly), the second
    // waits behind it.
    holdFetchers(2);
    // The delay is set before the first load, so that the download is still under way when the
    // second request arrives. The two held fetchers are not released here; TearDown ends their
    // transfers.
    server().setFault({{"path", "/res/avatar/hero01.bswf"}, {"delayMs", 200}});
    auto a = load("/res/avatar/hero01.bswf", Info::DOMAIN_RESOURCE_LOADER);
    auto b = load("/res/avatar/hero01.bswf", Info::DOMAIN_RESOURCE_LOADER);
    ASSERT_EQ(queue().waiting().size(), 1u);
    std::size_t moviesInFlight = 0;
    ASSERT_TRUE(runUntil([&] {
        // Sampled each time the loop polls. A movie load could begin and end between two polls, so
        // the check below sets an upper bound and doesn't demand exactly one.
        moviesInFlight = std::max(moviesInFlight, DomainResourceLoad::inFlight());
        return a->answered() && b->answered();
    }));
    EXPECT_EQ(countFor("/res/avatar/hero01.bswf"), 1u);
    EXPECT_LE(moviesInFlight, 1u);
    // Both are answered, so a sum of 2 means one call each.
    EXPECT_EQ(a->calls + b->calls, 2);
    // The callbacks get no content; a package's result is found in the domain resources and the
    // header list, both under the stored URL.
    EXPECT_TRUE(a->content.isNullish() && b->content.isNullish());
    const std::string key = stored(url("/res/avatar/hero01.bswf"));
    EXPECT_TRUE(DomainResourceLoad::hasDomainResource(key));
    auto header = com::quillsen::loader::LoaderHeaderList::avatarShowNamePos()->get(key).as<Record>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->get("showNamePosY").toInt32(), 120);

    // Present: answered at once, no download.
    auto present = load("/res/avatar/hero01.bswf", Info::DOMAIN_RESOURCE_LOADER);
    EXPECT_EQ(present->calls, 1);
    EXPECT_EQ(countFor("/res/avatar/hero01.bswf"), 1u);

    // Cleared: absent again, and the next request downloads it anew.
    DomainResourceLoad::clearDomainResource();
    EXPECT_FALSE(DomainResourceLoad::hasDomainResource(key));
    auto fresh = load("/res/avatar/hero01.bswf", Info::DOMAIN_RESOURCE_LOADER);
    ASSERT_TRUE(runUntil([&] { return fresh->answered(); }));
    EXPECT_EQ(countFor("/res/avatar/hero01.bswf"), 2u);
    EXPECT_TRUE(DomainResourceLoad::hasDomainResource(key));
}

TEST_F(ModuleAndPackageQueueTest, APackageWhoseMovieDoesNotLoadIsAnsweredAndThenRememberedAsMissing) {
    serve("res/avatar/broken.bswf", util::Bytes{'C', 'W', 'S', 1, 2, 3, 4, 5, 6, 7, 8}, {{"bswf", {{"sizeType", 1}}}});
    auto first = load("/res/avatar/broken.bswf", Info::DOMAIN_RESOURCE_LOADER);
    ASSERT_TRUE(runUntil([&] { return first->answered(); }));
    EXPECT_TRUE(first->content.isNullish());
    // The record of missing files uses the stored URL too, and that is what spares the second
    // request a download.
    EXPECT_TRUE(queue().notExist.count(stored(url("/res/avatar/broken.bswf"))));
    auto later = load("/res/avatar/broken.bswf", Info::DOMAIN_RESOURCE_LOADER);
    EXPECT_EQ(later->calls, 1) << "answered at once";
    EXPECT_EQ(countFor("/res/avatar/broken.bswf"), 1u);

    // A cut header only counts as absent: a later request downloads it again.
    std::ofstream(server().worldDir() / "www/res/avatar/cut.bswf", std::ios::binary) << std::string("\x05\x00\x01", 3);
    // The explicit length of 3 above matters: the second byte is zero, and a plain C string would
    // end there.
    auto cut = load("/res/avatar/cut.bswf", Info::DOMAIN_RESOURCE_LOADER);
    ASSERT_TRUE(runUntil([&] { return cut->answered(); }));
    auto cutAgain = load("/res/avatar/cut.bswf", Info::DOMAIN_RESOURCE_LOADER);
    ASSERT_TRUE(runUntil([&] { return cutAgain->answered(); }));
    // Two requests in the log, against one for the broken movie above.
    EXPECT_EQ(countFor("/res/avatar/cut.bswf"), 2u);
}

} // namespace
