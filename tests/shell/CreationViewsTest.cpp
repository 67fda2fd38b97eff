// The new-account path's own views on a real stage: the registration loading
// view and its pending show, the creation panel MaxLoadingII with and
// without its module's class, and the background preload's stages, each
// driven directly against the development server's demo world.
#include "CreationStandIns.h"
#include "NewAccountFixture.h"

#include "shell/RegisterLoadingMc.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/utils/ClassUtils.h"

#include "platform/loader/LoaderContext.h"

using namespace ambrel;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::ui::LayerManager;
using shell::LoginPreload;
using shell::MaxLoadingII;
using shell::RegisterLoading;
using shell::RegisterLoadingMc;
using shell::RegisterLuncher;

namespace {

// The shell's context as the start leaves it after the login, without the
// start itself: stage, layers, the game code domain and the configuration.
class OwnViews : public shelltest::NewAccountFixture {
protected:
    // The order matters: the base fixture comes first because the stage and server used here are
    // its own, the loader context must exist before its domain is handed to ClassUtils, and the
    // configuration must be parsed before the check list can be set up from it.
    void SetUp() override {
        NewAccountFixture::SetUp();
        com::quillsen::toplevel::StageReferance::setup(stage);
        LayerManager::Instance()->setup(stage);
        auto context = std::make_shared<LoaderContext>(false, ApplicationDomain::current());
        context->allowCodeImport = true;
        com::quillsen::loader::DisplayLoader::setContext(context);
        com::quillsen::utils::ClassUtils::setUiSourceDomain(context->applicationDomain);
        httplib::Client c("127.0.0.1", server->port());
        doc.emplace(util::Xml::parse(c.Get("/config.xml")->body));
        config = doc->root().descendants("config").front();
        ComponentSetting::REQUEST_PATH = server->baseUrl() + "/game/";
        ComponentSetting::TEMPLATE_PATH = server->baseUrl() + "/template/";
        ComponentSetting::RESOURCE_PATH = server->baseUrl() + "/res/";
        ComponentSetting::LANGUAGE = kLanguage;
        ComponentSetting::SITE = "local";
        // A recognisable value: the preload test looks for 1234.5 in the rnd query to tell
        // requests that carry the login's number from those that do not.
        ComponentSetting::LOGIN_RND = 1234.5;
        userInfo = makeRecord({{"user", Value("teste")}, {"site", Value("local")}, {"userId", Value(1002)}});
        // The check list, as the login leaves it: the creation module is
        // served with its md5-tagged header.
        bool listed = false;
        // The callback writes to a local, so the wait below has to see it fire before SetUp
        // returns.
        shell::MD5Installer::setup(config, [&] { listed = true; });
        ASSERT_TRUE(runTo([&] { return listed; }));
        // Drops the requests made by the setup itself, so that the counts and positions the tests
        // read from the log cover their own traffic alone.
        server->clearLog();
    }
    std::vector<DisplayObjectRef> stageTop() { return layerChildren(LayerManager::STAGE_TOP_LAYER); }
    // Accepts a null reference and answers false for it. An object counts as shown only when its
    // parent chain reaches the stage, so one inside a detached container does not.
    bool onStage(const DisplayObjectRef& d) { return d && d->stage() != nullptr; }

    std::optional<util::Xml> doc;
    util::XmlElement config;
    RecordRef userInfo;
};
class CreationViews : public shelltest::NewAccountOnDemoWorld<OwnViews> {};

} // namespace

TEST_F(CreationViews, TheRegistrationClipHasAHundredFramesOverTwoBackgroundsLitAtMorlun) {
    auto clip = RegisterLoadingMc::make();
    EXPECT_EQ(clip->totalFrames(), 100);
    for (const char* name : {"bg1", "bg2"}) {
        auto bg = std::dynamic_pointer_cast<MovieClip>(clip->getChildByName(name));
        ASSERT_TRUE(bg) << name;
        EXPECT_EQ(bg->frameOfLabel(RegisterLoadingMc::kLitLabel), 2) << name;
    }
    // By name, as a movie's library symbol.
    auto made = ApplicationDomain::current()->getDefinition(RegisterLoadingMc::kClassName)->construct();
    // Constructing through the domain has to give the real class, not just a movie clip of the
    // same shape.
    EXPECT_TRUE(std::dynamic_pointer_cast<RegisterLoadingMc>(made));

    auto view = RegisterLoading::instance();
    EXPECT_FALSE(view->mouseEnabled());
    EXPECT_FALSE(view->clip()->mouseEnabled());
    EXPECT_FALSE(view->clip()->mouseChildren());
    for (const char* name : {"bg1", "bg2"})
        EXPECT_EQ(std::dynamic_pointer_cast<MovieClip>(view->clip()->getChildByName(name))->currentLabel(),
                  RegisterLoadingMc::kLitLabel);
    struct Case {
        double progress;
        int frame;
    } cases[] = {{1, 1}, {37, 37}, {100, 100}, {250, 100}, {0, 1}, {-5, 1}, {std::nan(""), 1}, {42.9, 42}};
    // The frame is the progress with its fraction cut off and held within 1 to 100: 42.9 gives 42,
    // 250 gives 100, and 0, -5 and NaN all give 1. The clip must also stay stopped, or it would
    // run on from the frame just set.
    for (const auto& c : cases) {
        view->setProgress(c.progress);
        EXPECT_EQ(view->clip()->currentFrame(), c.frame) << c.progress;
        EXPECT_FALSE(view->clip()->isPlaying());
    }
    view->setProgress(64);
    view->show();
    Runtime::instance().runFrame();
    shot("new-account-register-loading.png");
    // Centred in layer 0 over an invisible ground.
    auto top = stageTop();
    // Index 0 is the ground and index 1 the view, so the view is drawn on top.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[1], view);
    EXPECT_TRUE(LayerManager::Instance()->keepsCentred(*view));
    view->exit([](const Value&) {});
    EXPECT_TRUE(stageTop().empty()) << "the ground goes with the view";
    // Asked through exists() because instance() would create a new view and hide the fact that the
    // old one is gone.
    EXPECT_FALSE(RegisterLoading::exists());
}

TEST_F(CreationViews, TheRegistrationViewsPendingShowNeverOutlivesIt) {
    struct Case {
        const char* what;
        std::function<void(RegisterLoading&)> end;
    } cases[] = {
        {"exit", [](RegisterLoading& v) { v.exit(nullptr); }},
        {"dispose", [](RegisterLoading& v) { v.dispose(); }},
        {"hide", [](RegisterLoading& v) { v.hide(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = RegisterLoading::instance();
        // Each case ends the view 1000 ms into the delay and then runs the clock on to 3000 ms,
        // past the moment the show was due. A timer left running would put the view or its ground
        // on the stage.
        view->showLater(RegisterLuncher::kShowDelayMs);
        Runtime::instance().advance(1000);
        c.end(*view);
        Runtime::instance().advance(2000);
        EXPECT_FALSE(onStage(view));
        EXPECT_TRUE(stageTop().empty());
        // Whichever way the case ended, the next one must start from a fresh instance and not from
        // a view that has already been hidden.
        if (RegisterLoading::exists()) RegisterLoading::instance()->dispose();
    }
}

TEST_F(CreationViews, WithAFastServerTheRegistrationViewNeverAppears) {
    RegisterLuncher::lunch(config, userInfo, stage, true);
    auto path = RegisterLuncher::current();
    ASSERT_TRUE(path);
    // Held here so that the view can still be checked for being off the stage after the path has
    // let go of it.
    auto view = path->registerLoading();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->showPending());
    ASSERT_TRUE(runTo([&] { return path->screen() != nullptr; }));
    // Compares the clock itself, not the time since the launch, so it also covers whatever time
    // passed before the launch.
    EXPECT_LT(Runtime::instance().nowMs(), RegisterLuncher::kShowDelayMs) << "the resources were in before the show";
    EXPECT_FALSE(RegisterLoading::exists());
    // The steps add up, so the checks fall at 0, 500, 2500 and 12500 ms after the screen appeared.
    // This takes in the moment the show had been due, when a timer that survived could bring a new
    // instance to life.
    for (double t : {0.0, 500.0, 2000.0, 10000.0}) {
        Runtime::instance().advance(t);
        EXPECT_FALSE(RegisterLoading::exists()) << "no fresh instance at +" << t;
        EXPECT_FALSE(onStage(view));
        // The backdrop and the screen, no ground.
        EXPECT_EQ(stageTop().size(), 2u);
    }
}

TEST_F(CreationViews, ASlowResourceShowsTheRegistrationViewAt1500msUntilThePathGoes) {
    // A request that never completes keeps the path waiting without failing it, so the delay can
    // run out while loading is still under way.
    server->setFault({{"path", kLanguagePath}, {"hang", true}});
    const double lunched = Runtime::instance().nowMs();
    RegisterLuncher::lunch(config, userInfo, stage, true);
    auto path = RegisterLuncher::current();
    auto view = path->registerLoading();
    ASSERT_TRUE(runTo([&] { return !requests(kLanguagePath).empty(); }));
    // The other three resources must be in first, leaving the hanging one as the sole reason the
    // view appears.
    ASSERT_TRUE(runTo([&] { return path->doneCount() == 3; }));
    // Stops 10 ms short of the due time, whatever the waits above used up. Launched at 200 with
    // the clock now at 260 and a delay of 1500, it advances 1430, to 1690; the next 20 ms cross
    // 1700.
    Runtime::instance().advance(lunched + RegisterLuncher::kShowDelayMs - Runtime::instance().nowMs() - 10);
    EXPECT_FALSE(onStage(view));
    Runtime::instance().advance(20);
    ASSERT_TRUE(onStage(view));
    EXPECT_EQ(stageTop().size(), 2u) << "the view over its invisible ground";
    Runtime::instance().runFrame();
    shot("new-account-register-loading-shown.png");
    // The path going takes the view and its ground.
    RegisterLuncher::unload();
    EXPECT_FALSE(onStage(view));
    EXPECT_TRUE(stageTop().empty());
    EXPECT_FALSE(RegisterLoading::exists());
}

TEST_F(CreationViews, AFailedPathCancelsThePendingShow) {
    server->setFault({{"path", kModulePath}, {"statuses", {404}}});
    std::string message;
    RegisterLuncher::Report report;
    report.message = [&](const std::string& text) { message = text; };
    RegisterLuncher::lunch(config, userInfo, stage, true, nullptr, report);
    ASSERT_TRUE(runTo([&] { return !message.empty(); }));
    EXPECT_EQ(message, "Character creation could not be loaded. Please try again later.");
    // Runs well past the show delay: the failure was reported earlier, and the show still pending
    // at that point must not fire afterwards.
    Runtime::instance().advance(3000);
    EXPECT_FALSE(RegisterLoading::exists());
    EXPECT_TRUE(stageTop().empty());
}

TEST_F(CreationViews, ThePanelShowsItsTwoLinesOverTheScreenAndGoesWhole) {
    auto container = std::make_shared<Sprite>();
    stage->addChild(container);
    auto panel = MaxLoadingII::Instance();
    // Built at once when the module's class is defined, else once the module is in.
    ASSERT_TRUE(runTo([&] { return panel->clip() != nullptr; }));
    EXPECT_FALSE(panel->clip()->parent()) << "shown only in a container";
    panel->show(container);
    ASSERT_EQ(static_cast<DisplayObject*>(panel->clip()->parent().get()), container.get());
    EXPECT_DOUBLE_EQ(panel->clip()->x(), 173);
    EXPECT_DOUBLE_EQ(panel->clip()->y(), -248);
    // Finds the clip that shows progress: the named holder is a plain container, and the frames
    // belong to its child "pro".
    auto part = [&](const char* holder) {
        return std::dynamic_pointer_cast<MovieClip>(
            std::dynamic_pointer_cast<DisplayObjectContainer>(panel->clip()->getChildByName(holder))
                ->getChildByName("pro"));
    };
    auto text = [&](const char* name) {
        return std::dynamic_pointer_cast<TextField>(panel->clip()->getChildByName(name));
    };
    for (const char* name : {"loadPro", "childLoadPro"}) {
        EXPECT_FALSE(text(name)->selectable()) << name;
        EXPECT_FALSE(text(name)->mouseEnabled()) << name;
    }
    // As built: 1 and an empty item line.
    EXPECT_EQ(text("loadPro")->text(), "Total   1%");
    EXPECT_EQ(text("childLoadPro")->text(), "     0%");
    panel->setProgress(37);
    EXPECT_EQ(part("progressBarMc")->currentFrame(), 37);
    EXPECT_FALSE(part("progressBarMc")->isPlaying());
    EXPECT_EQ(text("loadPro")->text(), "Total   37%");
    // The item line takes a fraction where setProgress takes a percentage: 0.5 here means frame 50
    // and "50%". An empty name leaves just the padding before the number.
    panel->setItemLoaderInfo(0.5, "");
    EXPECT_EQ(part("childProgressBarMc")->currentFrame(), 50);
    EXPECT_EQ(text("childLoadPro")->text(), "     50%");
    panel->setItemLoaderInfo(0.5, "Yeni Oyuncu hazırlanıyor");
    // The name passed in is not echoed: this one comes out as a different wording in front of the
    // percentage.
    EXPECT_EQ(text("childLoadPro")->text(), "Preparando o mundo     50%");
    // Text and frame part ways here: the line reads 0%, while the clip stays on frame 1 because
    // frames count from 1.
    panel->setProgress(std::nan(""));
    EXPECT_EQ(text("loadPro")->text(), "Total   0%");
    EXPECT_EQ(part("progressBarMc")->currentFrame(), 1) << "a frame within the clip";
    // A fraction of 3 would be 300 percent; the frame is held at the last one, 100.
    panel->setItemLoaderInfo(3, "x");
    EXPECT_EQ(part("childProgressBarMc")->currentFrame(), 100);
    panel->setProgress(64);
    panel->setItemLoaderInfo(0.4, "Oyun başlatılıyor");
    Runtime::instance().runFrame();
    shot("new-account-panel.png");

    // Taken before hide() so that the clip and its total line can still be examined once the panel
    // has dropped them.
    auto clip = panel->clip();
    auto total = text("loadPro");
    panel->hide();
    EXPECT_FALSE(clip->parent());
    EXPECT_EQ(container->numChildren(), 0);
    EXPECT_FALSE(MaxLoadingII::exists());
    // Nothing of it answers afterwards.
    panel->setProgress(80);
    // Calls on the hidden panel must do nothing: the total line keeps the 64% set before hide(),
    // not 80%, and show() adds no child to the container.
    panel->setItemLoaderInfo(0.9, "x");
    panel->show(container);
    EXPECT_EQ(container->numChildren(), 0);
    EXPECT_EQ(total->text(), "Total   64%");
}

TEST_F(CreationViews, WithoutItsClassThePanelAsksForTheModuleAndBuildsNothingWithoutIt) {
    // The module request fails, so the class stays undefined and the panel has nothing to build
    // from, even though show() has already named a container.
    server->setFault({{"path", kModulePath}, {"statuses", {404}}});
    auto container = std::make_shared<Sprite>();
    stage->addChild(container);
    auto panel = MaxLoadingII::Instance();
    EXPECT_FALSE(panel->clip());
    panel->show(container);
    ASSERT_TRUE(runTo([&] { return !requests(kModulePath).empty(); }));
    Runtime::instance().advance(2000);
    EXPECT_FALSE(panel->clip());
    EXPECT_EQ(container->numChildren(), 0);
    // Progress calls must be harmless while there is no clip, and hide() must still release the
    // instance.
    panel->setProgress(50);
    panel->setItemLoaderInfo(0.5, "");
    EXPECT_EQ(container->numChildren(), 0);
    panel->hide();
    EXPECT_FALSE(MaxLoadingII::exists());
}

TEST_F(CreationViews, AModuleAnswerAfterHideBuildsNothing) {
    server->setFault({{"path", kModulePath}, {"statuses", {404}}});
    auto container = std::make_shared<Sprite>();
    stage->addChild(container);
    auto panel = MaxLoadingII::Instance();
    panel->show(container);
    panel->hide();
    // The class is there by the time the answer comes.
    shelltest::registerModuleStandIns(*ApplicationDomain::current());
    ASSERT_TRUE(runTo([&] { return !requests(kModulePath).empty(); }));
    Runtime::instance().advance(2000);
    EXPECT_FALSE(panel->clip());
    EXPECT_EQ(container->numChildren(), 0);
    EXPECT_FALSE(MaxLoadingII::exists());
}

TEST_F(CreationViews, ThePreloadRunsEachStageOnceAndTheCreationSetFirstWhenAskedFromTheRegistration) {
    LoginPreload::setup(config, userInfo);
    LoginPreload::load(true);
    ASSERT_TRUE(runTo([&] { return LoginPreload::done(LoginPreload::Stage::Normal); }));
    EXPECT_TRUE(LoginPreload::done(LoginPreload::Stage::Creation));
    auto log = server->log();
    // lastCreation ends as the position of the last creation request, and firstNormal keeps the
    // first of two normal ones. Starting firstNormal at log.size() marks "not found", which the
    // assertion below rules out before the two are compared. With creation requests at 0 to 3 and
    // an image at 4, the check is 3 < 4.
    std::size_t lastCreation = 0, firstNormal = log.size();
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::string p = log[i]["path"];
        if (p == kModulePath || p == kWordListPath || p == kAgentListPath || p == kLanguagePath) lastCreation = i;
        if ((p == "/res/2.png" || p == "/res/ui/zh_cn/xml/xml.png") && firstNormal == log.size()) firstNormal = i;
    }
    EXPECT_EQ(requests(kWordListPath).size(), 1u);
    EXPECT_EQ(queryValue(requests(kWordListPath).front(), "rnd"), "1234.5");
    EXPECT_EQ(queryValue(requests(kLanguagePath).front(), "rnd"), "1234.5");
    ASSERT_LT(firstNormal, log.size());
    EXPECT_LT(lastCreation, firstNormal) << "the normal set starts when the creation set is done";
    EXPECT_NE(queryValue(requests("/res/2.png").front(), "rnd"), "1234.5") << "the queue versions a module";
    // The client's start-up loader and the other set, then asked again:
    // nothing new.
    ASSERT_TRUE(runTo([&] { return LoginPreload::done(LoginPreload::Stage::Other); }));
    // Gives late requests time to reach the log before it is counted; otherwise they would look
    // like the work of the repeated load calls.
    Runtime::instance().advance(3000);
    const auto before = server->log().size();
    // Both orders of asking are tried, since a finished stage must not run again either way. The
    // whole log is compared, so a repeated request for any path would show.
    LoginPreload::load(true);
    LoginPreload::load(false);
    Runtime::instance().advance(3000);
    EXPECT_EQ(server->log().size(), before);
}
