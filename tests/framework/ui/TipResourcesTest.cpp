// The tips' lazy load on the whole road: the demo world's tip resources
// ("16.png" and the UI module "tips", signed code modules) served by the
// development server, fetched by the request queue, loaded into the shell's
// domain, and the module's tip display shown by the next roll-over.
#include "TipTestSupport.h"

#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/fs/Paths.h"
#include "platform/net/HttpEngine.h"
#include "support/DevServer.h"

#include <filesystem>
#include <optional>

using namespace tiptest;
using ambrel::Value;
using com::quillsen::ui::ComponentSetting;

namespace {

constexpr const char* kTipStyle = "tips.DemoTip";    // the class the module "tips" defines
constexpr const char* kPicture = "tips.DemoTipBack"; // the class "16.png" defines
constexpr const char* kPicturePath = "/res/16.png";
// The zh_cn part must match the LANGUAGE set in the fixture's constructor, since the module's
// address is put together from it.
constexpr const char* kModulePath = "/res/ui/zh_cn/swf/tips.swf";

// The shell's part against a development server, with the uncaught errors
// of the test's own context counted.
class ServedTipTest : public TipTest {
protected:
    // The server is shared by all tests of a suite, so faults and log are cleared here; the
    // request counts of a test then start at zero.
    explicit ServedTipTest(ambrel::testing::DevServer& server) : server_(server) {
        server_.clearFaults();
        server_.clearLog();
        // The build's own movies are signed with its development key.
        ambrel::Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app");
        ComponentSetting::RESOURCE_PATH = server_.baseUrl() + "/res/";
        ComponentSetting::LANGUAGE = "zh_cn";
        context_ = std::make_shared<ambrel::ExecutionContext>("tips");
        // Errors that nobody catches in this context end up in uncaught, where the tests look at
        // the end. The sink holds a plain this, so the context must be stopped before the fixture
        // is gone.
        context_->setErrorSink([this](std::exception_ptr, const std::string& m) { uncaught.push_back(m); });
        scope_.emplace(context_);
    }
    // The order matters: the static path callback is dropped first, then the scope is left, then
    // the context is stopped. The last line waits up to 5000 real ms for open requests, so that a
    // late one does not show up in the log of the next test.
    ~ServedTipTest() override {
        ComponentSetting::ResloveConfigUISourcePathCall = nullptr;
        scope_.reset();
        context_->stop();
        ambrel::Runtime::instance().runUntil([] { return ambrel::HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    }

    ambrel::testing::DevServer& server() { return server_; }
    // The huge second argument leaves realMs as the limit that counts. With a condition that is
    // never true, the call serves as a plain wait of that length.
    static bool runUntil(const std::function<bool()>& done, double realMs = 20000) {
        return ambrel::Runtime::instance().runUntil(done, 1e12, realMs);
    }
    // The path is compared as a whole and without the server's base URL.
    std::size_t requestsFor(const std::string& path) {
        std::size_t n = 0;
        for (auto& r : server().log())
            if (r["path"] == path) ++n;
        return n;
    }
    // The ROLL_OUT comes first so that a second call on the same target is a fresh roll-over and
    // not a repeat of the one before.
    void rollOver(const std::shared_ptr<Component>& t) {
        t->dispatchEvent(std::make_shared<ambrel::MouseEvent>(ambrel::MouseEvent::ROLL_OUT, false));
        t->dispatchEvent(std::make_shared<ambrel::MouseEvent>(ambrel::MouseEvent::ROLL_OVER, false));
    }
    // Counts the asks for the UI module's path (the rule's own answer kept).
    std::shared_ptr<int> countModuleAsks() {
        // The counter is shared because the callback sits in a static member and can outlive the
        // caller's frame. For the name tips it answers with RESOURCE_PATH, then ui/zh_cn/swf/tips
        // and the movie extension.
        auto asks = std::make_shared<int>(0);
        ComponentSetting::ResloveConfigUISourcePathCall =
            ambrel::Function::make(ambrel::Function::Impl([asks](const ambrel::Args& a) -> Value {
                ++*asks;
                return Value(ComponentSetting::RESOURCE_PATH + "ui/" + ComponentSetting::LANGUAGE + "/swf/" +
                             ambrel::argAt(a, 0).toString() + ComponentSetting::MOVIE_EXTENSION);
            }));
        return asks;
    }

    std::vector<std::string> uncaught;

private:
    ambrel::testing::DevServer& server_;
    ambrel::ContextRef context_;
    // Optional, so that the constructor can enter the scope late and the destructor can leave it
    // before the context stops.
    std::optional<ambrel::ExecutionContext::Scope> scope_;
};

// The demo world.
class TipResourcesTest : public ServedTipTest {
public:
    // The server must exist before the first fixture is built, because the constructor passes
    // *demo_ on to the base class.
    static void SetUpTestSuite() { demo_ = new ambrel::testing::DevServer(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }

protected:
    TipResourcesTest() : ServedTipTest(*demo_) {}

private:
    static inline ambrel::testing::DevServer* demo_ = nullptr;
};

// A world whose module "tips" loads but brings no tip class.
class TipModuleWithoutTipClassTest : public ServedTipTest {
public:
    static void SetUpTestSuite() {
        // Both paths serve the build of the picture. The request for the module therefore succeeds
        // and loads code, but tips.DemoTip is never defined.
        world_ = new ambrel::testing::DevServer(R"({"files": {
            "res/16.png": {"build": "16.swf"},
            "res/ui/zh_cn/swf/tips.swf": {"build": "16.swf"}}})");
    }
    static void TearDownTestSuite() {
        delete world_;
        world_ = nullptr;
    }

protected:
    TipModuleWithoutTipClassTest() : ServedTipTest(*world_) {}

private:
    static inline ambrel::testing::DevServer* world_ = nullptr;
};

TEST_F(TipResourcesTest, theFirstRollOverLoadsBothResourcesOnceAsCodeModulesAndTheNextShowsTheModulesTip) {
    auto t = onStage(target(400, 300, 80, 30, kTipStyle, "0"));
    // All three fetchers busy: the two requests wait where they can be seen.
    auto& queue = *com::quillsen::loader::LoaderManagerII::instance();
    for (int i = 0; i < 3; ++i) {
        const std::string held = "/res/held" + std::to_string(i) + ".txt";
        server().setFault({{"path", held}, {"hang", true}});
        queue.load(server().baseUrl() + held, com::quillsen::loader::data::LoaderInfo::BYTE_LOADER, 8,
                   ambrel::Function::make([] {}));
    }
    // Waits until the server has seen all three, so the fetchers are truly taken before the
    // roll-over adds its own requests.
    ASSERT_TRUE(runUntil([&] { return server().log().size() == 3; }));

    rollOver(t);
    EXPECT_FALSE(shown(kTipStyle));
    ASSERT_EQ(queue.waiting().size(), 2u);
    for (const auto& info : queue.waiting()) {
        EXPECT_EQ(info->type, com::quillsen::loader::data::LoaderInfo::MODULE_LOADER) << info->url;
        EXPECT_EQ(info->priority, 8) << info->url;
    }
    std::vector<std::string> urls;
    for (const auto& info : queue.waiting()) urls.push_back(info->url);
    // Sorted because the order in the queue is not part of the check; the picture comes first, as
    // 16.png sorts before ui.
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(urls, (std::vector<std::string>{server().baseUrl() + kPicturePath, server().baseUrl() + kModulePath}));

    server().clearFaults();
    // Moves the clock on by the loaders' idle timeout, so the three hanging loads give up their
    // places to the waiting ones. The faults are cleared before that, so that a renewed request
    // does not hang again.
    ambrel::Runtime::instance().advance(com::quillsen::loaderii::BaseLoaderII::kIdleTimeoutMs);
    ASSERT_TRUE(runUntil([&] { return tips().resourcesLoaded(); }));
    EXPECT_EQ(requestsFor(kPicturePath), 1u);
    EXPECT_EQ(requestsFor(kModulePath), 1u);
    // Both classes can be found from the shell's domain, so the files were loaded as code into it
    // and not merely fetched.
    EXPECT_TRUE(shell->hasDefinition(kTipStyle));
    EXPECT_TRUE(shell->hasDefinition(kPicture));
    EXPECT_FALSE(shown(kTipStyle)) << "the load itself shows nothing";

    rollOver(t);
    ASSERT_TRUE(shown(kTipStyle));
    auto tip = std::dynamic_pointer_cast<ambrel::DisplayObject>(tips().tipFor(kTipStyle));
    // The text is the one target() builds from the style name, which shows that the module's own
    // class received the target's data.
    EXPECT_EQ(ambrel::getMember(tip, "tipData").toString(), "tip of tips.DemoTip");
    EXPECT_EQ(ambrel::getMember(tip, "direction").toInt32(), 0);
    // The target's top edge is at y = 300, so with direction 0 the bottom of the tip may not lie
    // below that.
    EXPECT_LE(tip->y() + tip->height(), 300) << "above its target";
    EXPECT_EQ(requestsFor(kPicturePath), 1u);
    EXPECT_EQ(requestsFor(kModulePath), 1u);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

TEST_F(TipResourcesTest, aMissingModuleShowsNothingFailsNothingAndTheNextRollOverAsksTheQueueAgain) {
    server().setFault({{"path", kModulePath}, {"statuses", {404}}});
    auto asks = countModuleAsks();
    auto t = onStage(target(400, 300, 80, 30, kTipStyle, "0"));
    rollOver(t);
    const std::string stored = server().baseUrl() + kModulePath; // already lower case
    auto& queue = *com::quillsen::loader::LoaderManagerII::instance();
    // Waits for both outcomes, the module noted as missing and the picture loaded, because the two
    // answers may come in either order.
    ASSERT_TRUE(runUntil([&] { return queue.notExist.count(stored) && shell->hasDefinition(kPicture); }))
        << (uncaught.empty() ? std::string("no error") : uncaught.front());
    runUntil([] { return false; }, 200); // any late answer is in
    EXPECT_FALSE(tips().resourcesLoaded()) << "a 404 counts nothing";
    EXPECT_FALSE(shown(kTipStyle));
    EXPECT_EQ(*asks, 1);

    rollOver(t);
    // Checked right after the roll-over, without a wait: the path is asked for within the event
    // itself.
    EXPECT_EQ(*asks, 2) << "asked again";
    runUntil([] { return false; }, 200);
    EXPECT_EQ(requestsFor(kModulePath), 1u) << "the queue answered the missing path at once";
    EXPECT_EQ(requestsFor(kPicturePath), 1u) << "the picture, answered with data, is not asked for again";
    EXPECT_FALSE(tips().resourcesLoaded());
    EXPECT_FALSE(shown(kTipStyle));
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

TEST_F(TipResourcesTest, twoAnswersOfThePictureBeforeTheModuleDoNotMakeTheResourcesLoaded) {
    // The server holds the module's answer until the test lets it go.
    server().setFault({{"path", kModulePath}, {"hold", true}});
    auto t = onStage(target(400, 300, 80, 30, kTipStyle, "0"));
    rollOver(t);
    rollOver(t); // a second failed build before anything was answered asks for both again
    ASSERT_TRUE(runUntil([&] { return shell->hasDefinition(kPicture); }));
    runUntil([] { return false; }, 300);
    // The picture was asked for twice and the module has not answered. Counting answers alone
    // could reach two here, so loaded must depend on which resource answered.
    ASSERT_FALSE(shell->hasDefinition(kTipStyle)) << "the module is still on its way";
    EXPECT_FALSE(tips().resourcesLoaded());
    // Clearing the faults lets go of the held answer, and the module can then arrive.
    server().clearFaults();
    ASSERT_TRUE(runUntil([&] { return tips().resourcesLoaded(); }));
    rollOver(t);
    EXPECT_TRUE(shown(kTipStyle));
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

TEST_F(TipResourcesTest, tipsInSeveralDirectionsPicture) {
    auto t = onStage(target(20, 20, 10, 10, kTipStyle, "0"));
    rollOver(t);
    ASSERT_TRUE(runUntil([&] { return tips().resourcesLoaded(); }));
    // This target only served to trigger the load; it is taken off so that it does not appear in
    // the picture.
    ground->removeChild(t);
    // One style per placement, each a tip of the module's class.
    ComponentFactory::Instance()->setup(std::string_view(R"(<style name="placements">
        <custom stylename="tip.above" classname="tips.DemoTip"/>
        <custom stylename="tip.below" classname="tips.DemoTip"/>
        <custom stylename="tip.left" classname="tips.DemoTip"/>
        <custom stylename="tip.right" classname="tips.DemoTip"/>
        <custom stylename="tip.corner" classname="tips.DemoTip"/>
        <custom stylename="tip.edge" classname="tips.DemoTip"/>
        <custom stylename="tip.clamped" classname="tips.DemoTip"/>
    </style>)"));
    // directions lists the allowed placements in order of preference, and expected is the one the
    // tip must end up with.
    struct Placed {
        const char* style;
        double x, y;
        const char* directions;
        const char* text;
        int expected;
    };
    // The last two rows are the edge cases. At y = 10 there is no room above, so 0,3 falls through
    // to 3. A target at x = 940 with a width of 60 touches the right edge at 1000; its tip keeps
    // direction 0 and must be held inside.
    const Placed placed[] = {
        {"tip.above", 470, 250, "0", "above (0)", 0},
        {"tip.below", 470, 400, "3", "below (3)", 3},
        {"tip.left", 200, 320, "1", "left (1)", 1},
        {"tip.right", 720, 320, "2", "right (2)", 2},
        {"tip.corner", 150, 480, "7", "below right (7)", 7},
        {"tip.edge", 800, 10, "0,3", "no room above: below", 3},
        {"tip.clamped", 940, 150, "0", "held on the stage", 0},
    };
    for (const auto& p : placed) {
        auto c = onStage(target(p.x, p.y, 60, 40, p.style, p.directions));
        c->setTipData(Value(p.text));
        c->setTipGapV(4);
        c->setTipGapH(4);
        // Called directly, without mouse events, since only the placement is tested here.
        tips().showTip(c);
        ASSERT_TRUE(shown(p.style)) << p.style;
        auto tip = std::dynamic_pointer_cast<ambrel::DisplayObject>(tips().tipFor(p.style));
        EXPECT_EQ(ambrel::getMember(tip, "direction").toInt32(), p.expected) << p.style;
        // The bounds are taken in stage coordinates, so they can be compared with the 1000 x 600
        // stage whatever layer the tip is in.
        const auto box = tip->getBounds(*stage);
        EXPECT_GE(box.x, 0) << p.style;
        EXPECT_GE(box.y, 0) << p.style;
        EXPECT_LE(box.x + box.width, 1000) << p.style;
        EXPECT_LE(box.y + box.height, 600) << p.style;
    }
    const auto dir = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
    std::filesystem::create_directories(dir);
    host->step(1);
    host->renderPng((dir / "test-ui-tips.png").string());
    // Only guards against an empty or tiny file; the content of the picture is not compared with
    // anything.
    EXPECT_GT(std::filesystem::file_size(dir / "test-ui-tips.png"), 1000u);
}

TEST_F(TipModuleWithoutTipClassTest, theTipStaysUnshownWithNoErrorAndNothingIsAskedForAgain) {
    auto t = onStage(target(400, 300, 80, 30, kTipStyle, "0"));
    rollOver(t);
    // Loaded means that both requests were answered with data, and says nothing about the classes
    // they brought.
    ASSERT_TRUE(runUntil([&] { return tips().resourcesLoaded(); }));
    EXPECT_TRUE(shell->hasDefinition(kPicture));
    EXPECT_FALSE(shell->hasDefinition(kTipStyle));
    // Taken after loading is complete, so that any further request raises the count.
    const auto before = server().log().size();
    EXPECT_NO_THROW(rollOver(t));
    runUntil([] { return false; }, 200);
    EXPECT_EQ(tips().tipFor(kTipStyle), nullptr);
    // The failed build must leave nothing in the layer, not even a hidden display.
    EXPECT_EQ(tipLayer()->numChildren(), 0);
    EXPECT_EQ(server().log().size(), before) << "loaded: nothing is asked for again";
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

} // namespace
