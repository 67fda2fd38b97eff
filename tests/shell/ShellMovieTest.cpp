// The built shell movie loaded as the launcher loads it: from its bytes, into
// a new child domain, with the launcher's start parameters. Its document
// class starts on the stage and reaches the language picker against the
// development server.
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileIO.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/loader/UncaughtErrorEvents.h"
#include "platform/movie/CodeTrust.h"
#include "platform/movie/SigningKey.h"
#include "support/DevServer.h"
#include "support/PlatformTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace ambrel;

namespace {
class ShellMovie : public testsupport::PlatformTest {
protected:
    // The virtual clock lets the 60000 ms granted to the start below pass without waiting for them
    // in real time.
    ShellMovie() : PlatformTest(std::make_shared<VirtualClock>(true)) {}
    testsupport::TempStorage storage;
};

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST_F(ShellMovie, LoadsIntoAChildDomainAndStartsFromItsParameters) {
    // Declared before the host and the loader, so it is destroyed after them and can answer for as
    // long as the movie runs.
    ambrel::testing::DevServer server;
    registerPlatformClasses();
    // The public half of the build's code key has to be in place before loadBytes brings in the
    // movie's code.
    CodeTrust::application().setKeys(CodeTrust::readKeyFile(publicKeyFileFor(AMBREL_SHELL_CODE_KEY)));
    HostOptions o;
    o.headless = true;
    o.screenWidth = o.stageWidth = 1000;
    o.screenHeight = o.stageHeight = 600;
    HeadlessHost host(o);

    auto loader = std::make_shared<Loader>();
    host.stage()->addChild(loader);
    // The current domain is the parent of the new one. The movie's own classes land in the child,
    // which is why the lookups below ask this domain and not the current one.
    auto ctx =
        std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(ApplicationDomain::current()));
    ctx->allowCodeImport = true;
    ctx->parameters = makeRecord({{"user", Value("demo")},
                                  {"key", Value("t")},
                                  {"site", Value("local")},
                                  {"config", Value(server.baseUrl() + "/config.xml")},
                                  {"playfb", Value("0")},
                                  {"http", Value("http:")}});
    std::vector<std::string> uncaught;
    // Added before loadBytes so that errors of the very first frames are collected too; the first
    // one is printed if the picker is not reached.
    loader->contentLoaderInfo()->uncaughtErrorEvents()->addEventListener(
        UncaughtErrorEvent::UNCAUGHT_ERROR,
        listener<UncaughtErrorEvent>([&](UncaughtErrorEvent& e) { uncaught.push_back(e.text); }));
    loader->loadBytes(std::make_shared<ByteArray>(readAll(AMBREL_SHELL_MOVIE)), ctx);

    auto domain = ctx->applicationDomain;
    // The Loading class is not defined until the bytes have been loaded, so the step is an empty
    // text until then. Afterwards the static etapa names it.
    auto step = [&] {
        return domain->hasDefinition("Loading") ? domain->getDefinition("Loading")->callStatic("etapa").toString()
                                                : std::string();
    };
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return step() == "picker"; }, 60000, 30000))
        << step() << " " << (uncaught.empty() ? "" : uncaught.front());
    // The shell's services are reachable by name in its domain, as the
    // launcher and the game client reach them.
    for (const char* name : {"manager.LanguageMgr", "manager.ExternalInterfaceManager", "manager.DesktopManager",
                             "com.quillsen.ui.LayerManager", "com.quillsen.loader.LoaderManagerII",
                             "asset.queue.QueueAsset", "asset.queue.QueueNumberAsset"})
        EXPECT_TRUE(domain->hasDefinition(name)) << name;
    // Reaching the picker needs the configuration, so the log has an entry by now, and the
    // configuration must be the first thing asked for.
    EXPECT_EQ(server.log()[0]["path"], "/config.xml");
    // Takes the movie down while the host and the server it uses still exist.
    loader->unloadAndStop();
}
