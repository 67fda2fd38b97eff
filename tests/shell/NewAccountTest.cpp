// The new-account path end to end: "teste" has no character, so the shell
// loads the creation resources after the check list, shows the creation
// screen on a black backdrop while the client preloads in the background,
// and once the character is created launches the client under the
// creation panel; when the client's core is set up nothing of the path is
// left on the stage.
#include "NewAccountFixture.h"

#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"

#include "framework/ui/core/ComponentFactory.h"

#include "platform/display/Bitmap.h"
#include "platform/util/Digest.h"
#include "platform/util/Text.h"
#include "platform/util/Zlib.h"

using namespace ambrel;
using shell::LoginPreload;
using shell::MaxLoadingII;
using shell::RegisterLuncher;

namespace {

class NewAccount : public shelltest::NewAccountOnDemoWorld<> {
protected:
    // Where a request of the log stands (the log's size when absent).
    std::size_t indexOf(const nlohmann::json& log, const std::string& path, std::size_t from = 0) {
        // Returning the size for an absent path means that a missing request would pass any "comes
        // after" check. Callers must therefore compare the index with the log's size before they
        // use it for order.
        for (std::size_t i = from; i < log.size(); ++i)
            if (log[i]["path"] == path) return i;
        return log.size();
    }
    // Packs a text the way the world serves its compressed ones. The result can contain zero
    // bytes, so the string is built from the whole range and not from a C string.
    std::string zlib(const std::string& text) {
        auto packed = util::deflate(util::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return std::string(packed.begin(), packed.end());
    }
};

} // namespace

TEST_F(NewAccount, TheCharacterIsCreatedBehindThePanelAndNothingOfThePathStays) {
    using com::quillsen::ui::ComponentSetting;
    // The character created below stays with the account on the server, so this run needs a world
    // that no other test sees.
    freshWorld();
    // The capture has to begin before the shell starts, or the lines of the login would be missing
    // from the search for secrets at the end.
    util::TraceCapture trace;
    startTeste();
    // The preload waits for the creation screen: sampled at every frame.
    bool preloadBeforeScreen = false;
    ASSERT_TRUE(runTo([&] {
        if (loading->step() == "register" && LoginPreload::started(LoginPreload::Stage::Normal))
            preloadBeforeScreen = true;
        // "failed" ends the wait too, so a broken path shows its message in the assertion below
        // and does not use up the whole wait.
        return loading->step() == "creation" || loading->step() == "failed";
    })) << loading->step();
    ASSERT_EQ(loading->step(), "creation") << loading->message();
    EXPECT_FALSE(preloadBeforeScreen);
    EXPECT_FALSE(LoginPreload::started(LoginPreload::Stage::Creation)) << "the shell preloads from the normal set";
    EXPECT_FALSE(loading::SmallLoading::exists()) << "the small screen exited";

    // Layer 0: the opaque backdrop from (-200, -200), 1900 x 1300, and the
    // creation screen above it, without a modal ground.
    auto children = layerChildren(com::quillsen::ui::LayerManager::STAGE_TOP_LAYER);
    auto path = RegisterLuncher::current();
    ASSERT_TRUE(path);
    // Children are listed from back to front, so the index also proves that the screen lies over
    // the backdrop.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], path->backdrop());
    EXPECT_EQ(children[1], path->screen());
    // Measured in the backdrop's own coordinates, so the position of the layer plays no part.
    auto back = path->backdrop()->getBounds(*path->backdrop());
    EXPECT_DOUBLE_EQ(back.x, -200);
    EXPECT_DOUBLE_EQ(back.y, -200);
    EXPECT_DOUBLE_EQ(back.width, 1900);
    EXPECT_DOUBLE_EQ(back.height, 1300);
    Runtime::instance().runFrame();
    shot("new-account-creation.png");

    // The background preload: the style archive and the core, after the
    // creation resources.
    ASSERT_TRUE(runTo([&] { return LoginPreload::done(LoginPreload::Stage::Normal); }));
    // The character is created only after the preload is done; the check further down that the
    // core was requested once depends on this order.
    ASSERT_TRUE(createCharacter());
    ASSERT_TRUE(runTo([&] { return loading->step() != "creation"; }));
    EXPECT_EQ(loading->step(), "launch");
    ASSERT_TRUE(MaxLoadingII::exists());
    auto panel = MaxLoadingII::Instance();
    ASSERT_TRUE(panel->clip());
    // The two sides have different pointer types, so both are brought to a plain DisplayObject
    // pointer before they are compared.
    EXPECT_EQ(static_cast<DisplayObject*>(panel->clip()->parent().get()), path->screen().get())
        << "the panel goes over the creation screen";
    EXPECT_DOUBLE_EQ(panel->clip()->x(), 173);
    EXPECT_DOUBLE_EQ(panel->clip()->y(), -248);
    Runtime::instance().runFrame();
    shot("new-account-creation-loading.png");

    // Collects the panel's progress at each look, adding a value only when it differs from the
    // last one. A value that went backwards would therefore be kept and would break the sorted
    // check. exists() is asked first because the panel is gone by the end of the wait.
    std::vector<int> totals;
    ASSERT_TRUE(runTo([&] {
        if (MaxLoadingII::exists() && (totals.empty() || totals.back() != MaxLoadingII::Instance()->lastProgress()))
            totals.push_back(MaxLoadingII::Instance()->lastProgress());
        return clientScene() == "SPACE_SCENE";
    })) << loading->step()
        << " / " << loading->message();
    // The scene can be there before the shell has finished its own step, and the checks of the
    // empty stage must wait for that step.
    ASSERT_TRUE(runTo([&] { return loading->step() == "client"; }));
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    ASSERT_FALSE(totals.empty());
    EXPECT_GT(totals.back(), 43) << "the client's own stage reached the panel";

    // Nothing of the path stays: no screen, backdrop, panel or ground.
    EXPECT_TRUE(layerChildren(com::quillsen::ui::LayerManager::STAGE_TOP_LAYER).empty());
    EXPECT_FALSE(MaxLoadingII::exists());
    EXPECT_FALSE(RegisterLuncher::current());
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();

    // The log, in order: the check list; the four creation resources, the
    // texts with rnd = LOGIN_RND; then the preload's archive and core.
    auto log = server->log();
    const auto checkList = indexOf(log, "/res/resouececheck.sq");
    ASSERT_LT(checkList, log.size());
    // Holds the latest position of the four creation requests. Their order among themselves is
    // left open, but the core and the archive must come after the last of them.
    std::size_t lastCreation = 0;
    for (const auto& p : {kModulePath, kWordListPath, kAgentListPath, kLanguagePath}) {
        const auto at = indexOf(log, p);
        ASSERT_LT(at, log.size()) << p;
        EXPECT_GT(at, checkList) << p;
        lastCreation = std::max(lastCreation, at);
        if (p != kModulePath) {
            EXPECT_EQ(queryValue(log[at], "rnd"), numberToString(ComponentSetting::LOGIN_RND)) << p;
        }
    }
    const auto core = indexOf(log, "/res/2.png"), archive = indexOf(log, "/res/ui/zh_cn/xml/xml.png");
    ASSERT_LT(core, log.size());
    ASSERT_LT(archive, log.size());
    EXPECT_GT(core, lastCreation);
    EXPECT_GT(archive, lastCreation);
    // Once the client's start-up loader has its core UI, the other set.
    EXPECT_TRUE(LoginPreload::done(LoginPreload::Stage::Other));
    // The names of the interface modules are read from the client's own class and put in lower
    // case to form the file names, so the test does not repeat them.
    auto types = ApplicationDomain::current()->getDefinition(shell::NormalLuncher::UIMODULE_TYPES_CLASS);
    for (const auto& p : std::vector<std::string>{
             "/res/5.png", "/res/ui/zh_cn/swf/" + util::toLower(types->getStatic("CORE").toString()) + ".swf",
             "/res/ui/zh_cn/swf/" + util::toLower(types->getStatic("ARMY").toString()) + ".swf"}) {
        const auto at = indexOf(log, p);
        ASSERT_LT(at, log.size()) << p;
        // The other set may start only when both files of the normal set have been asked for,
        // hence the later of the two positions.
        EXPECT_GT(at, std::max(core, archive)) << p;
    }
    EXPECT_EQ(requests("/res/2.png").size(), 1u) << "the launch was answered with the preloaded core";
    EXPECT_TRUE(requests("/game/logReuest").empty());
    EXPECT_TRUE(requests("/parceiro/0/playerNotify").empty());
    for (auto& r : log) EXPECT_EQ(r["path"].get<std::string>().find("playerNotify"), std::string::npos) << r["path"];

    // The login's and the creation's secrets stay out of the trace channel.
    const std::string temp = loading->userInfo()->get("tempPassword").toString();
    const std::string key = loading->userInfo()->get("key").toString();
    // The key may not appear anywhere in a line, while the temporary password is looked for as a
    // whole field between two bars.
    for (const auto& line : trace.lines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find("|" + temp + "|"), std::string::npos) << line;
    }
}

// The three texts are independent: one that is absent, malformed or too large leaves its own
// manager without a set-up and a line in the trace, while the other two are set up and the
// creation screen still opens. The too-large word list is small as served and passes its limit
// only once unpacked.
TEST_F(NewAccount, EachCreationTextIsSetUpOnItsOwnAndOneThatDidNotArriveStopsNothing) {
    const std::string wordList = zlib("~!@#\nadmin|gm\nspam|lixo");
    // The agent list is served as plain text, while the word list and the translation table are
    // packed.
    const std::string agentList = "agente|proxy\n";
    const std::string table = zlib("# texts\nnoviceII.node.AddUserNameFrame.describt01:Digite um nome\nola:Olá");
    struct Case {
        const char* what;
        std::string words, agents, texts; // what the world serves ("" for a 404)
        bool wordsSet, agentsSet, textsSet;
        const char* traced; // the step that says it was not set up
    } cases[] = {
        {"all three arrive", wordList, agentList, table, true, true, true, nullptr},
        {"the word list 404", "", agentList, table, false, true, true, "the word filter was not set up"},
        {"a word list of two lines", zlib("~!@#\nadmin|gm"), agentList, table, false, true, true,
         "the word filter was not set up"},
        {"a word list past 4 MiB of text", zlib("~\nadmin\n" + std::string(RegisterLuncher::kMaxWordListBytes, 'a')),
         agentList, table, false, true, true, "the word filter was not set up"},
        {"the agent list 404", wordList, "", table, true, false, true, "the agent word filter was not set up"},
        {"an agent list past 1 MiB", wordList, std::string(RegisterLuncher::kMaxAgentListBytes + 1, 'a'), table, true,
         false, true, "the agent word filter was not set up"},
        {"the translation table 404", wordList, agentList, "", true, true, false,
         "the translation table was not set up"},
        {"a translation table that is not zlib", wordList, agentList, "ola:Olá", true, true, false,
         "the translation table was not set up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A WorldFile can be neither copied nor moved, so the vector holds pointers. They are
        // released at the end of each round, which puts the served files back before the next one.
        std::vector<std::unique_ptr<shelltest::WorldFile>> files;
        for (auto [path, bytes] : {std::pair{kWordListPath, c.words}, std::pair{kAgentListPath, c.agents},
                                   std::pair{kLanguagePath, c.texts}}) {
            // The leading slash is cut off with substr(1) because joining an absolute path to
            // www() would discard www() and point outside the world's directory.
            if (bytes.empty()) server->setFault({{"path", path}, {"statuses", {404}}});
            else files.push_back(std::make_unique<shelltest::WorldFile>(www(), path.substr(1), bytes));
        }
        util::TraceCapture trace;
        startTeste();
        // The creation screen must be reached in every row; only the managers' state below may
        // differ.
        ASSERT_TRUE(toCreation()) << loading->step() << " / " << loading->message();
        EXPECT_EQ(manager::FilterWordManager::hasSetup(), c.wordsSet);
        EXPECT_EQ(manager::AgentFilterManager::hasSetup(), c.agentsSet);
        EXPECT_EQ(manager::LanguageMgr::hasSetup(), c.textsSet);
        if (c.textsSet) {
            EXPECT_EQ(manager::LanguageMgr::GetTranslation("ola"), "Olá");
        }
        bool traced = false;
        for (const auto& line : trace.lines())
            if (c.traced && line.find(std::string("RegisterLuncher: ") + c.traced) != std::string::npos) traced = true;
        EXPECT_EQ(traced, c.traced != nullptr);
        // The sheet is installed whatever the texts did.
        EXPECT_EQ(com::quillsen::ui::ComponentFactory::Instance()->model().loadedComponentSet().count("mainloadingii"),
                  1u);
        // Stopped inside the loop so that the next row starts a new shell, and before the files of
        // this round are put back.
        stopShell();
    }
}

TEST_F(NewAccount, ATranslationTableThatDidNotArriveIsFilledByTheClientLater) {
    freshWorld();
    // The fault is set after freshWorld(), which replaces the server; set earlier, it would stay
    // on the old one.
    server->setFault({{"path", kLanguagePath}, {"statuses", {404}}});
    startTeste();
    ASSERT_TRUE(toCreation()) << loading->step() << " / " << loading->message();
    // Checked before the character is created, so that the table found at the end can only have
    // come from the client.
    EXPECT_FALSE(manager::LanguageMgr::hasSetup());
    ASSERT_TRUE(createCharacter());
    ASSERT_TRUE(runTo([&] { return loading->step() == "client"; })) << loading->step() << loading->message();
    EXPECT_TRUE(manager::LanguageMgr::hasSetup()) << "the client filled the table";
    EXPECT_FALSE(manager::LanguageMgr::GetTranslation("brevan.manager.BaseManager.content01").empty());
}

TEST_F(NewAccount, TwoCreationTextsAtOneAddressAreSetUpOnce) {
    // A template path whose file names fall into the query: the queue asks
    // for "/template/listas.txt" twice.
    httplib::Client c("127.0.0.1", server->port());
    std::string config = c.Get("/config.xml")->body;
    // The closing quote ties the match to the end of the configured path. File names appended to
    // the new value land in the query, so the word list becomes
    // "/template/listas.txt?f=zip_dirty.txt" and both lists share one path.
    const std::string from = "/template/\"", to = "/template/listas.txt?f=\"";
    ASSERT_NE(config.find(from), std::string::npos) << config;
    config.replace(config.find(from), from.size(), to);
    server->setFault({{"path", "/config.xml"}, {"statuses", {200}}, {"body", config}});
    shelltest::WorldFile lists(www(), "template/listas.txt", "plain\ntext\nlist");
    startTeste();
    ASSERT_TRUE(toCreation()) << loading->step() << " / " << loading->message();
    // Sharing the path does not merge the requests: both are sent, and both count among the four
    // resources done.
    EXPECT_EQ(requests("/template/listas.txt").size(), 2u);
    auto path = RegisterLuncher::current();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->doneCount(), 4);
    // Two more seconds leave time for a second completion to open another screen; there must still
    // be just one.
    Runtime::instance().advance(2000);
    EXPECT_EQ(allOfClass(stage, RegisterLuncher::SCREEN_CLASS).size(), 1u);
}

// The module is the one creation resource the path cannot do without: a missing text is only
// traced, but a missing module ends the path with a message and takes down everything it had
// shown.
TEST_F(NewAccount, WithoutTheCreationModuleTheSmallScreenGoesAndTheMessageShows) {
    server->setFault({{"path", kModulePath}, {"statuses", {404}}});
    startTeste();
    ASSERT_TRUE(failedWith("Character creation could not be loaded. Please try again later."))
        << loading->step() << " / " << loading->message();
    EXPECT_TRUE(loading->messageShown());
    EXPECT_FALSE(loading::SmallLoading::exists());
    EXPECT_TRUE(layerChildren(com::quillsen::ui::LayerManager::STAGE_TOP_LAYER).empty());
    EXPECT_FALSE(RegisterLuncher::current());
    EXPECT_TRUE(allOfClass(stage, RegisterLuncher::SCREEN_CLASS).empty());
    // Five seconds of virtual time would be enough for a preload that was started by mistake to
    // show up in the server's log.
    Runtime::instance().advance(5000);
    EXPECT_TRUE(requests("/res/2.png").empty()) << "no preload without a creation screen";
    EXPECT_TRUE(opened.empty());
    Runtime::instance().runFrame();
    shot("new-account-no-module.png");
}

namespace {

// Made once for the suite and reached through a plain pointer, because the suite's set-up and
// tear-down are static and run outside any fixture object.
ambrel::testing::DevServer* coreWithoutBrevan = nullptr;

// The demo world whose "2.png" is another signed code module, without
// brevan.lunch.Brevan: every client start fails.
class CoreWithoutBrevan : public shelltest::NewAccountFixture {
public:
    static void SetUpTestSuite() {
        auto variant = ambrel::testing::DevServer::demoWithoutUpdate();
        // Only the core's entry is changed, so the login and the creation screen work as usual and
        // the failure comes at the client's start.
        variant["files"]["res/2.png"] = {{"from", "7.swf"}, {"check", true}};
        coreWithoutBrevan = new ambrel::testing::DevServer(variant.dump());
    }
    static void TearDownTestSuite() {
        delete coreWithoutBrevan;
        coreWithoutBrevan = nullptr;
    }

protected:
    // Based on NewAccountFixture and not on NewAccountOnDemoWorld, whose world() would hand out
    // the shared demo world.
    ambrel::testing::DevServer& world() override { return *coreWithoutBrevan; }
};

} // namespace

TEST_F(CoreWithoutBrevan, AClientThatNeverStartsTearsThePathDownBeforeTheMessageShows) {
    startTeste();
    ASSERT_TRUE(toCreation()) << loading->step() << " / " << loading->message();
    // Needs no freshWorld(): the character is kept by this suite's own server, which the other
    // suites do not use.
    ASSERT_TRUE(createCharacter());
    ASSERT_TRUE(failedWith("The game could not be started. Please try again later."))
        << loading->step() << " / " << loading->message();
    EXPECT_TRUE(loading->messageShown());
    // The last report leaves as the message shows.
    ASSERT_TRUE(runTo([&] { return requests("/game/logReuest").size() >= 4; }));
    // Nothing over the message: no backdrop, screen, panel or ground.
    EXPECT_TRUE(layerChildren(com::quillsen::ui::LayerManager::STAGE_TOP_LAYER).empty());
    // The panel, placed inside the creation screen, and the path object must be gone as well,
    // since an empty layer alone would not show that they were released.
    EXPECT_FALSE(MaxLoadingII::exists());
    EXPECT_FALSE(RegisterLuncher::current());
    Runtime::instance().runFrame();
    shot("new-account-start-failed.png");
}
