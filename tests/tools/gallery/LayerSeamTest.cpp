// The launcher's seam into a movie that carries the UI framework: loaded
// into a child code domain as the launcher loads the shell, the movie's
// LayerManager is reached from the application's side by its qualified name
// alone, and answers its instance and the layers 0 (the drop watchdog's) and
// 3 (the windows') by name. The gallery movie carries the framework as the
// shell will.
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/movie/CodeTrust.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace ambrel;

namespace {

struct LayerSeam : testsupport::PlatformTest {
    LayerSeam() : PlatformTest(std::make_shared<VirtualClock>(true)) {}

    void SetUp() override {
        for (auto& key : CodeTrust::readKeyFile(std::string(AMBREL_OUT_DIR) + "/app/code-keys.txt"))
            CodeTrust::application().addKey(key);
        HostOptions o;
        o.headless = true;
        o.screenWidth = 1000;
        o.screenHeight = 600;
        o.stageWidth = 1000;
        o.stageHeight = 600;
        host = std::make_unique<HeadlessHost>(o);
        std::ifstream in(std::string(AMBREL_OUT_DIR) + "/gallery/gallery.swf", std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "the gallery movie is not built";
        auto ctx = std::make_shared<LoaderContext>();
        ctx->applicationDomain = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
        ctx->allowCodeImport = true;
        ctx->parameters =
            makeRecord({{"resourcePath", Value("http://127.0.0.1:9/res/")}, {"language", Value("zh_cn")}});
        loader = std::make_shared<Loader>();
        loader->contentLoaderInfo()->uncaughtErrorEvents()->addEventListener(
            UncaughtErrorEvent::UNCAUGHT_ERROR, listener<UncaughtErrorEvent>([this](UncaughtErrorEvent& e) {
                errors += e.text + "\n";
                e.preventDefault();
            }));
        host->stage()->addChild(loader);
        loader->loadBytes(std::make_shared<ByteArray>(std::move(bytes)), ctx);
        ASSERT_TRUE(host->runUntil([&] { return started(); }, 10000, 20000)) << errors;
    }
    void TearDown() override {
        if (loader) {
            loader->unloadAndStop();
            if (auto p = loader->parent()) p->removeChild(loader);
        }
        loader.reset();
        host.reset();
    }

    // The domain the launcher reaches: the loaded movie's, from its loader.
    DomainRef movieDomain() const { return loader->contentLoaderInfo()->applicationDomain(); }
    bool started() const {
        auto d = movieDomain();
        return d && d->hasDefinition("Gallery") && d->getDefinition("Gallery")->callStatic("ready").toBoolean();
    }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Loader> loader;
    std::string errors;
};

TEST_F(LayerSeam, theMoviesLayerManagerAnswersItsInstanceAndLayersZeroAndThreeByName) {
    // The application's own domain does not know the framework: only the
    // movie's domain does.
    EXPECT_FALSE(ApplicationDomain::current()->hasDefinition("com.quillsen.ui.LayerManager"));
    auto def = movieDomain()->getDefinition("com.quillsen.ui.LayerManager");
    ASSERT_TRUE(def);
    auto manager = def->getStatic("Instance").toObject();
    ASSERT_TRUE(manager);
    EXPECT_EQ(def->getStatic("Instance").toObject(), manager) << "Instance gave a second manager";
    EXPECT_EQ(manager->qualifiedClassName(), "com.quillsen.ui::LayerManager");

    auto top = callMember(manager, "getLayerByType", {Value(0)}).as<DisplayObjectContainer>();
    auto windows = callMember(manager, "getLayerByType", {Value(3)}).as<DisplayObjectContainer>();
    ASSERT_TRUE(top);
    ASSERT_TRUE(windows);
    // The launcher tells layers by the word in their class name.
    EXPECT_NE(top->qualifiedClassName().find("SpriteLayer"), std::string::npos) << top->qualifiedClassName();
    EXPECT_NE(windows->qualifiedClassName().find("SpriteLayer"), std::string::npos);
    // Layer 0 is the top-most of the stage; layer 3 lies inside layer 8.
    auto stage = host->stage();
    EXPECT_EQ(top->parent().get(), stage.get());
    EXPECT_EQ(stage->getChildIndex(top), stage->numChildren() - 1);
    ASSERT_TRUE(windows->parent());
    EXPECT_NE(windows->parent().get(), stage.get());
    // Outside 0-9 there is no layer, and asking raises nothing.
    EXPECT_TRUE(callMember(manager, "getLayerByType", {Value(10)}).isNullish());
    EXPECT_EQ(errors, "");
}

} // namespace
