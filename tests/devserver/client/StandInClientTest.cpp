// The stand-in game client and its help module, as the development world
// serves them, running on the real frameworks in a shell-like code domain:
// the client fetches its start-up files through the request queue, fills an
// empty translation table, styles its title from the style archive and ends
// in its "in game" scene, centred in the game area; the help module's style
// classes register frames the component factory builds by name, which the
// scene's buttons and the shell's main loading screen open.
#include "launcher/CompatGpu.h"
#include "shell/Loading.h"
#include "shell/MD5Installer.h"
#include "shell/loading/MaxLoading.h"
#include "tests/support/DisplayTree.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "framework/utils/ClassUtils.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Mouse.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/net/HttpEngine.h"
#include "platform/util/Trace.h"
#include "platform/util/Zip.h"
#include "platform/util/Zlib.h"
#include "support/DevServer.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>

using namespace ambrel;
namespace fs = std::filesystem;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::toplevel::StageReferance;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::ui::LayerManager;
using com::quillsen::utils::ClassUtils;

namespace {

fs::path gameFile(const std::string& name) { return fs::path(AMBREL_OUT_DIR) / "game" / name; }

util::Bytes readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's "manager.LanguageMgr" as far as the client uses it.
struct LanguageTable {
    static inline bool hasSetup = false;
    static inline std::shared_ptr<Record> table;
    static void define(ApplicationDomain& domain) {
        hasSetup = false;
        table.reset();
        ClassBuilder<Object>("manager.LanguageMgr")
            .staticVariable("hasSetup", &hasSetup)
            .staticMethodRaw(
                "setup",
                [](const Args& a) {
            auto analyzer = argAt(a, 0).as<Record>();
            table = analyzer ? analyzer->get("languages").as<Record>() : nullptr;
            hasSetup = true;
            return Value();
                })
            .staticMethodRaw(
                "GetTranslation",
                [](const Args& a) {
            if (!table) return Value(std::string());
            const Value entry = table->get(argAt(a, 0).toString());
            std::string text = entry.isNullish() ? std::string() : entry.toString();
            for (std::size_t i = 1; i < a.size(); ++i) {
                const std::string mark = "{" + std::to_string(i - 1) + "}";
                if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), a[i].toString());
            }
            return Value(text);
                })
            .registerIn(domain);
    }
};

class StandInClient : public testsupport::FrameworkTest {
protected:
    StandInClient() : FrameworkTest(testsupport::FrameworkHome::Child) {
        fs::copy_file(fs::path(AMBREL_OUT_DIR) / "app" / "code-keys.txt", storage.app() / "code-keys.txt");
        context_ = std::make_shared<ExecutionContext>("shell");
        scope_.emplace(context_);
        LanguageTable::define(*shell);
        host = testsupport::headlessScreen();
        stage = host->stage();
        StageReferance::setup(stage);
        LayerManager::Instance()->setup(stage);
        ComponentSetting::RESOURCE_PATH = server.baseUrl() + "/res/";
        ComponentSetting::LANGUAGE = "en";
    }
    ~StandInClient() override {
        // The queue's transfers end before the engine is waited for.
        LoaderManagerII::resetForTests();
        scope_.reset();
        context_->stop();
        Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    }

    // Loads a built movie into the shell's domain, as the queue would.
    void loadModule(const std::string& name) {
        auto loader = std::make_shared<Loader>();
        auto ctx = std::make_shared<LoaderContext>(false, shell);
        ctx->allowCodeImport = true;
        std::string end;
        loader->contentLoaderInfo()->addEventListener(Event::COMPLETE, Function::make([&end](const Args&) -> Value {
                                                          end = "complete";
                                                          return Value();
                                                      }));
        loader->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR,
                                                      Function::make([&end](const Args&) -> Value {
                                                          end = "ioError";
                                                          return Value();
                                                      }));
        loader->loadBytes(std::make_shared<ByteArray>(readAll(gameFile(name))), ctx);
        for (int i = 0; i < 20 && end.empty(); ++i) Runtime::instance().runFrame();
        ASSERT_EQ(end, "complete") << name;
        loaders_.push_back(loader);
    }

    // Every style sheet of the built archive, in archive order.
    void setupStyleArchive() {
        util::Zip zip(readAll(gameFile("ui/en/xml/xml.png")));
        ASSERT_FALSE(zip.entries().empty());
        for (std::size_t i = 0; i < zip.entries().size(); ++i) {
            const auto bytes = zip.read(i);
            ComponentFactory::Instance()->setup(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }

    std::string configuration() {
        httplib::Client client("127.0.0.1", server.port());
        auto res = client.Get("/config.xml");
        EXPECT_TRUE(res && res->status == 200);
        std::string xml = res ? res->body : std::string();
        // What the shell writes before the client gets the document.
        xml = std::regex_replace(xml, std::regex("<LANGUAGE value=\"[^\"]*\"/>"), "<LANGUAGE value=\"en\"/>");
        xml = std::regex_replace(xml, std::regex("<SocktPath value=\"\" SocketPort=\"\"/>"),
                                 "<SocktPath value=\"127.0.0.1\" SocketPort=\"9\"/>");
        return xml;
    }

    static std::vector<std::string> textsBelow(const DisplayObjectRef& root) {
        std::vector<std::string> out;
        std::function<void(const DisplayObjectRef&)> walk = [&](const DisplayObjectRef& d) {
            if (auto t = std::dynamic_pointer_cast<TextField>(d)) out.push_back(t->text());
            if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(d))
                for (int i = 0; i < c->numChildren(); ++i) walk(c->getChildAt(i));
        };
        walk(root);
        return out;
    }

    void shot(const std::string& name) {
        fs::create_directories(fs::path(AMBREL_SOURCE_DIR) / "out" / "shots");
        host->renderPng((fs::path(AMBREL_SOURCE_DIR) / "out" / "shots" / name).string());
    }

    testsupport::TempStorage storage;
    ::ambrel::testing::DevServer server;
    std::shared_ptr<ExecutionContext> context_;
    std::optional<ExecutionContext::Scope> scope_;
    // The shell's code domain, where the frameworks are registered.
    const std::shared_ptr<ApplicationDomain> shell = domain;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::vector<std::shared_ptr<Loader>> loaders_;
};

TEST_F(StandInClient, FetchesItsStartUpFilesThroughTheQueueAndEndsInItsScene) {
    setupStyleArchive();
    loadModule("2.png");
    auto entry = shell->getDefinition("brevan.lunch.Brevan");
    auto startup = shell->getDefinition("brevan.lunch.StartupResourcesLoader");
    auto scenes = shell->getDefinition("brevan.scene.SceneManager");
    ASSERT_TRUE(entry && startup && scenes);
    auto loader = startup->getStatic("instance").as<EventDispatcher>();
    ASSERT_TRUE(loader);
    int completes = 0;
    loader->addEventListener("coreSetupLoadComplete", Function::make([&completes](const Args&) -> Value {
                                 ++completes;
                                 return Value();
                             }));
    EXPECT_EQ(getMember(scenes->getStatic("instance").toObject(), "currentType").toString(), "EMPTY_SCENE");

    auto userInfo = std::make_shared<Record>();
    userInfo->set("user", Value("demo"));
    userInfo->set("userId", Value(1001));
    // The shell may drop the entry object once lunch returns.
    callMember(entry->construct(), "lunch", {Value(configuration()), Value(userInfo)});

    std::vector<int> seen;
    std::vector<std::string> labels;
    const bool done = Runtime::instance().runUntil(
        [&] {
        auto pro = getMember(loader, "proObj").toObject();
        const int total = getMember(pro, "totalPro").toInt32();
        if (seen.empty() || seen.back() != total) seen.push_back(total);
        const std::string label = getMember(pro, "subProName").toString();
        if (labels.empty() || labels.back() != label) labels.push_back(label);
        return completes > 0;
        },
        1e12, 20000);
    ASSERT_TRUE(done) << "no coreSetupLoadComplete";
    EXPECT_EQ(completes, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "totalPro only rises";
    EXPECT_GE(seen.size(), 4u) << "one step per file at least";
    // The files' labels, then the setting-up's: the words the creation
    // panel turns into its stage names. Sampled once a frame, a file that
    // arrives within the frame it was asked for may go unseen.
    const std::vector<std::string> stages{"Yeni Oyuncu verisi: dados.bin", "Yeni Oyuncu verisi: mapa.bin",
                                          "Yeni Oyuncu verisi: sons.bin", "Oyun başlatılıyor..."};
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), stages.front());
    EXPECT_EQ(labels.back(), stages.back()) << "the setting-up lasts a pause, so it is seen";
    auto next = stages.begin();
    for (const auto& label : labels) {
        next = std::find(next, stages.end(), label);
        EXPECT_NE(next, stages.end()) << "\"" << label << "\" is no stage label, or comes out of order";
    }

    std::vector<std::string> fetched;
    for (auto& r : server.log()) fetched.push_back(r["path"]);
    for (const char* path : {"/res/startup/dados.bin", "/res/startup/mapa.bin", "/res/startup/sons.bin"})
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), path), fetched.end()) << path;

    // The translation table was empty: the client filled it.
    ASSERT_TRUE(LanguageTable::table);
    EXPECT_EQ(LanguageTable::table->get("brevan.manager.BaseManager.content01").toString(),
              "The connection to the server was lost.");
    EXPECT_NE(LanguageTable::table->get("brevan.lunch.Brevan.welcome").toString().find("{0}"), std::string::npos);

    EXPECT_EQ(getMember(scenes->getStatic("instance").toObject(), "currentType").toString(), "SPACE_SCENE");
    auto layer = LayerManager::Instance()->getLayerByType(5);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->numChildren(), 1);
    const auto texts = textsBelow(layer->getChildAt(0));
    // The scene's own six ("Batalha" the last), then the bag bar's seven (three buttons, the state,
    // the tip, the sound, the password).
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[0], "Ambrel Online");
    EXPECT_EQ(texts[1], "Welcome to Ambrel, demo!");
    EXPECT_EQ(texts[2], "Game server: 127.0.0.1:9");
    EXPECT_EQ(texts[3], "Help") << "the buttons speak the game's language";
    EXPECT_EQ(texts[4], "Notices");
    EXPECT_EQ(texts[5], "Batalha");
    // The scene holds its ground, then the design area with the title first.
    auto area = std::dynamic_pointer_cast<DisplayObjectContainer>(
        std::dynamic_pointer_cast<DisplayObjectContainer>(layer->getChildAt(0))->getChildAt(1));
    ASSERT_TRUE(area);
    auto title = std::dynamic_pointer_cast<TextField>(area->getChildAt(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->defaultTextFormat().size, 38) << "the style archive's title format";
    Runtime::instance().runFrame();
    shot("game-in-game.png");
}

// What the shell's background preload reaches on the new-account path: the
// client's config parser, its UI module names and its start-up loader,
// started ahead of the lunch, which then goes on from there.
TEST_F(StandInClient, ThePreloadStartsTheLoaderAheadAndTheLunchGoesOnFromThere) {
    loadModule("2.png");
    auto parser = shell->getDefinition("brevan.lunch.ConfigParaser");
    auto types = shell->getDefinition("brevan.datas.UIModuleTypes");
    ASSERT_TRUE(parser && types);
    EXPECT_FALSE(parser->getStatic("isInit").toBoolean());
    const std::string config = configuration();
    parser->callStatic("paras", {Value(config), Value()});
    EXPECT_TRUE(parser->getStatic("isInit").toBoolean());

    // The UI modules it names are the world's.
    httplib::Client client("127.0.0.1", server.port());
    for (const char* name : {"CORE", "ARMY"}) {
        const std::string module = types->getStatic(name).toString();
        EXPECT_EQ(module, name == std::string("CORE") ? "core" : "army");
        const std::string path = ComponentSetting::getUISourcePath(module);
        EXPECT_EQ(path, server.baseUrl() + "/res/ui/en/swf/" + module + ".swf");
        auto res = client.Get(path.substr(server.baseUrl().size()));
        EXPECT_TRUE(res && res->status == 200) << path;
    }
    server.clearLog();

    auto loader =
        shell->getDefinition("brevan.lunch.StartupResourcesLoader")->getStatic("instance").as<EventDispatcher>();
    ASSERT_TRUE(loader);
    std::vector<std::string> events;
    for (const char* type : {"coreUILoadComplete", "coreSetupLoadComplete"}) {
        loader->addEventListener(type, Function::make([&events, type](const Args&) -> Value {
                                     events.push_back(type);
                                     return Value();
                                 }));
    }
    auto pro = getMember(loader, "proObj").toObject();
    auto userInfo = std::make_shared<Record>();
    userInfo->set("user", Value("teste"));
    std::vector<std::string> labels;
    auto sample = [&] {
        const std::string label = getMember(pro, "subProName").toString();
        if (labels.empty() || labels.back() != label) labels.push_back(label);
    };
    callMember(loader, "start", {Value(userInfo), Value(config), Value(true)});
    ASSERT_TRUE(Runtime::instance().runUntil(
        [&] {
        sample();
        return !events.empty();
        },
        1e12, 20000));
    EXPECT_EQ(events, std::vector<std::string>{"coreUILoadComplete"});
    ASSERT_FALSE(labels.empty());
    for (const auto& label : labels) EXPECT_NE(label.find("Yeni Oyuncu"), std::string::npos) << label;
    EXPECT_LT(getMember(pro, "totalPro").toInt32(), 100) << "the setting-up is still to come";

    // Nothing more comes without the lunch; a second start starts nothing.
    callMember(loader, "start", {Value(userInfo), Value(config), Value(true)});
    Runtime::instance().runUntil([] { return false; }, 5000, 5000);
    EXPECT_EQ(events, std::vector<std::string>{"coreUILoadComplete"});
    EXPECT_EQ(LayerManager::Instance()->getLayerByType(5)->numChildren(), 0);

    callMember(shell->getDefinition("brevan.lunch.Brevan")->construct(), "lunch", {Value(config), Value(userInfo)});
    auto scenes = shell->getDefinition("brevan.scene.SceneManager");
    ASSERT_TRUE(Runtime::instance().runUntil(
        [&] {
        sample();
        return getMember(scenes->getStatic("instance").toObject(), "currentType").toString() == "SPACE_SCENE";
        },
        1e12, 20000));
    EXPECT_EQ(events, (std::vector<std::string>{"coreUILoadComplete", "coreSetupLoadComplete"}));
    EXPECT_EQ(labels.back(), "Oyun başlatılıyor...");
    EXPECT_NE(labels.back().find("başlatılıyor"), std::string::npos);
    EXPECT_EQ(getMember(pro, "totalPro").toInt32(), 100);
    std::map<std::string, int> requests;
    for (auto& r : server.log()) ++requests[r["path"].get<std::string>()];
    for (const char* path : {"/res/startup/dados.bin", "/res/startup/mapa.bin", "/res/startup/sons.bin"})
        EXPECT_EQ(requests[path], 1) << path << ": fetched once, ahead of the lunch";
    EXPECT_EQ(LayerManager::Instance()->getLayerByType(5)->numChildren(), 1);
}

TEST_F(StandInClient, ALunchWhileThePreloadIsFetchingWaitsForTheFilesThenSetsUp) {
    loadModule("2.png");
    const std::string config = configuration();
    auto loader =
        shell->getDefinition("brevan.lunch.StartupResourcesLoader")->getStatic("instance").as<EventDispatcher>();
    std::vector<std::string> events;
    for (const char* type : {"coreUILoadComplete", "coreSetupLoadComplete"}) {
        loader->addEventListener(type, Function::make([&events, type](const Args&) -> Value {
                                     events.push_back(type);
                                     return Value();
                                 }));
    }
    auto userInfo = std::make_shared<Record>();
    userInfo->set("user", Value("teste"));
    // The preload starts the loader without the parser: start reads the configuration itself.
    callMember(loader, "start", {Value(userInfo), Value(config), Value(true)});
    Runtime::instance().runFrame();
    callMember(shell->getDefinition("brevan.lunch.Brevan")->construct(), "lunch", {Value(config), Value(userInfo)});
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return events.size() == 2; }, 1e12, 20000));
    EXPECT_EQ(events, (std::vector<std::string>{"coreUILoadComplete", "coreSetupLoadComplete"}));
    EXPECT_TRUE(shell->getDefinition("brevan.lunch.ConfigParaser")->getStatic("isInit").toBoolean());
    std::map<std::string, int> requests;
    for (auto& r : server.log()) ++requests[r["path"].get<std::string>()];
    for (const char* path : {"/res/startup/dados.bin", "/res/startup/mapa.bin", "/res/startup/sons.bin"})
        EXPECT_EQ(requests[path], 1) << path;
}

// The world's translation table, as the new-account path sets it up before
// the client runs: the client finds it set up and reads its texts there.
TEST_F(StandInClient, FindsTheWorldsTranslationTableSetUpAndReadsItsWelcomeThere) {
    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Get("/res/ui/zh_cn/language.txt");
    ASSERT_TRUE(res && res->status == 200);
    const std::string text = util::toString(util::inflate(util::asBytes(res->body), 1 << 20));
    auto table = std::make_shared<Record>();
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        const auto colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        table->set(line.substr(0, colon), Value(line.substr(colon + 1)));
    }
    auto analyzer = std::make_shared<Record>();
    analyzer->set("languages", Value(table));
    shell->getDefinition("manager.LanguageMgr")->callStatic("setup", {Value(analyzer)});

    setupStyleArchive();
    loadModule("2.png");
    auto userInfo = std::make_shared<Record>();
    userInfo->set("user", Value("teste"));
    callMember(shell->getDefinition("brevan.lunch.Brevan")->construct(), "lunch",
               {Value(configuration()), Value(userInfo)});
    auto scenes = shell->getDefinition("brevan.scene.SceneManager");
    ASSERT_TRUE(Runtime::instance().runUntil(
        [&] { return getMember(scenes->getStatic("instance").toObject(), "currentType").toString() == "SPACE_SCENE"; },
        1e12, 20000));
    EXPECT_EQ(LanguageTable::table, table) << "the client left the table as it found it";
    EXPECT_EQ(table->get("brevan.manager.BaseManager.content01").toString(), "A ligação ao servidor foi perdida.");
    const auto texts = textsBelow(LayerManager::Instance()->getLayerByType(5)->getChildAt(0));
    // The scene's own six ("Batalha" the last), then the bag bar's seven (three buttons, the state,
    // the tip, the sound, the password).
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[1], "Bem-vindo a Ambrel, teste!") << "the world's table, though the game language is en";
    EXPECT_EQ(texts[2], "Servidor do jogo: 127.0.0.1:9");
    EXPECT_EQ(texts[3], "Help") << "the buttons are the client's own texts";
}

TEST_F(StandInClient, TheModulesThePreloadFetchesDefineTheirClasses) {
    const struct {
        const char* file;
        const char* className;
        const char* module;
    } cases[] = {{"ui/en/swf/core.swf", "core.CoreModule", "core"},
                 {"ui/tr/swf/army.swf", "army.ArmyModule", "army"},
                 {"5.png", "project.ProjectModule", "five"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(shell->hasDefinition(c.className));
        loadModule(c.file);
        ASSERT_TRUE(shell->hasDefinition(c.className));
        auto cls = shell->getDefinition(c.className);
        EXPECT_EQ(cls->getStatic("MODULE").toString(), c.module);
        auto badge = std::dynamic_pointer_cast<DisplayObject>(cls->construct());
        ASSERT_TRUE(badge);
        std::string reported = c.className;
        reported.replace(reported.rfind('.'), 1, "::");
        EXPECT_EQ(badge->qualifiedClassName(), reported);
        EXPECT_EQ(badge->getBounds(*badge).width, 48);
    }
}

TEST_F(StandInClient, LeavesATableTheShellSetUpAndRunsWithoutStartUpFiles) {
    auto shellTable = std::make_shared<Record>();
    shellTable->set("brevan.lunch.Brevan.welcome", Value("Olá, {0}."));
    auto analyzer = std::make_shared<Record>();
    analyzer->set("languages", Value(shellTable));
    shell->getDefinition("manager.LanguageMgr")->callStatic("setup", {Value(analyzer)});
    loadModule("2.png");
    std::string config = std::regex_replace(configuration(), std::regex("<FILE value=\"[^\"]*\"/>"), "");
    auto loader =
        shell->getDefinition("brevan.lunch.StartupResourcesLoader")->getStatic("instance").as<EventDispatcher>();
    int completes = 0;
    loader->addEventListener("coreSetupLoadComplete", Function::make([&completes](const Args&) -> Value {
                                 ++completes;
                                 return Value();
                             }));
    auto userInfo = std::make_shared<Record>();
    userInfo->set("user", Value("demo"));
    callMember(shell->getDefinition("brevan.lunch.Brevan")->construct(), "lunch", {Value(config), Value(userInfo)});
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return completes > 0; }, 1e12, 60000));
    EXPECT_EQ(LanguageTable::table, shellTable) << "whoever sets the table up first fills it";
    const auto texts = textsBelow(LayerManager::Instance()->getLayerByType(5)->getChildAt(0));
    // The scene's own six ("Batalha" the last), then the bag bar's seven (three buttons, the state,
    // the tip, the sound, the password).
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[1], "Olá, demo.");
    EXPECT_EQ(texts[2], "Game server: 127.0.0.1:9") << "a text the table lacks falls back to the client's own";
}

TEST_F(StandInClient, HelpModuleRegistersBothFramesWhichCloseAndMinimiseByEvent) {
    loadModule("18.png");
    for (const char* name : {"doctor.DoctorStyle", "notice.NoticeStyle"}) {
        ASSERT_TRUE(shell->hasDefinition(name)) << name;
        shell->getDefinition(name)->construct();
    }
    auto doctor = std::dynamic_pointer_cast<DisplayObjectContainer>(
        ComponentFactory::Instance()->creatComponentByStylename("doctor.DoctorFrame"));
    auto notice = std::dynamic_pointer_cast<DisplayObjectContainer>(
        ComponentFactory::Instance()->creatComponentByStylename("notice.NoticeFrame"));
    ASSERT_TRUE(doctor && notice);
    const auto before = textsBelow(notice).size();
    callMember(notice, "load");
    callMember(notice, "load");
    EXPECT_EQ(textsBelow(notice).size(), before + 3) << "load fills the list once";

    // The title bar's two buttons, minimise then close, send "min" and "dispose".
    std::vector<std::string> events;
    for (const char* type : {"min", "dispose"}) {
        doctor->addEventListener(type, Function::make([&events, type](const Args&) -> Value {
                                     events.push_back(type);
                                     return Value();
                                 }));
    }
    std::vector<DisplayObjectRef> buttons;
    for (int i = 0; i < doctor->numChildren(); ++i) {
        auto child = std::dynamic_pointer_cast<Sprite>(doctor->getChildAt(i));
        if (child && child->buttonMode()) buttons.push_back(child);
    }
    ASSERT_EQ(buttons.size(), 2u);
    for (auto& b : buttons) b->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    EXPECT_EQ(events, (std::vector<std::string>{"min", "dispose"}));

    // One picture per frame, centred on the 1000 x 600 stage.
    for (auto& [frame, name] : {std::pair{doctor, "game-help-frame.png"}, std::pair{notice, "game-notice-frame.png"}}) {
        frame->setX(240);
        frame->setY(120);
        stage->addChild(frame);
        Runtime::instance().runFrame();
        shot(name);
        stage->removeChild(frame);
    }
}

} // namespace

// The client's way to its scene, for the tests below: the style archive,
// the core module and its lunch, run until "SPACE_SCENE".
class StandInScene : public StandInClient {
protected:
    // The rest of what the shell sets up before the client runs: the md5
    // tables and the code module loader's context (this domain).
    StandInScene() {
        readCheckList();
        auto context = std::make_shared<LoaderContext>(false, shell);
        context->allowCodeImport = true;
        DisplayLoader::setContext(context);
    }
    ~StandInScene() override {
        if (loading::MaxLoading::exists()) loading::MaxLoading::Instance()->hide();
        shell::MD5Installer::reset();
    }
    // The world's check list in the md5 tables, as the shell reads it before
    // any game file: the help module's header is then taken off.
    void readCheckList() {
        httplib::Client client("127.0.0.1", server.port());
        auto res = client.Get("/res/resouececheck.sq");
        ASSERT_TRUE(res && res->status == 200);
        const auto text = util::inflate(util::asBytes(res->body), shell::MD5Installer::kMaxListBytes);
        shell::MD5Installer::fillTables(util::toString(text), ComponentSetting::RESOURCE_PATH);
        ASSERT_TRUE(ComponentSetting::checkNeedAnalyzeMd5(
            ComponentSetting::getUrlMd5(ComponentSetting::getProjectSourcePath("18.png"))));
    }

    void runToScene() {
        setupStyleArchive();
        loadModule("2.png");
        auto userInfo = std::make_shared<Record>();
        userInfo->set("user", Value("demo"));
        callMember(shell->getDefinition("brevan.lunch.Brevan")->construct(), "lunch",
                   {Value(configuration()), Value(userInfo)});
        auto scenes = shell->getDefinition("brevan.scene.SceneManager");
        ASSERT_TRUE(Runtime::instance().runUntil(
            [&] {
            return getMember(scenes->getStatic("instance").toObject(), "currentType").toString() == "SPACE_SCENE";
            },
            1e12, 20000));
        auto layer = LayerManager::Instance()->getLayerByType(5);
        ASSERT_EQ(layer->numChildren(), 1);
        scene = std::dynamic_pointer_cast<DisplayObjectContainer>(layer->getChildAt(0));
        ASSERT_TRUE(scene);
    }
    static DisplayObjectRef named(const DisplayObjectRef& root, const std::string& name) {
        return ambrel::testsupport::named(root, name);
    }
    static void click(const DisplayObjectRef& target) {
        ASSERT_TRUE(target);
        target->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    }
    // The frames in the game's window layer, by class.
    static std::vector<DisplayObjectRef> windows(const std::string& className) {
        std::vector<DisplayObjectRef> out;
        auto layer = LayerManager::Instance()->getLayerByType(3);
        std::function<void(const DisplayObjectRef&)> walk = [&](const DisplayObjectRef& d) {
            if (d->qualifiedClassName() == className) out.push_back(d);
            if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(d))
                for (int i = 0; i < c->numChildren(); ++i) walk(c->getChildAt(i));
        };
        walk(layer);
        return out;
    }
    std::size_t requestsFor(const std::string& path) {
        std::size_t n = 0;
        for (auto& r : server.log())
            if (r["path"] == path) ++n;
        return n;
    }

    std::shared_ptr<DisplayObjectContainer> scene;
};

TEST_F(StandInScene, TheSceneIsCentredInAWideGameAreaOverAGroundThatFillsItAndFollowsItsSize) {
    // A stage as wide as the screen it is shown on.
    stage->setScaleMode("noScale");
    stage->setAlign("TL");
    host->resizeScreen(1600, 720);
    host->step(2);
    runToScene();
    // The ground, then the 1000 x 600 design area.
    ASSERT_GE(scene->numChildren(), 2);
    auto area = scene->getChildAt(1);
    EXPECT_EQ(area->x(), 300);
    EXPECT_EQ(area->y(), 60);
    // The panel of the design area sits in the middle; the ground reaches
    // every corner (nothing of the stage shows through).
    host->renderNow();
    EXPECT_EQ(host->readStagePixel(800, 360) & 0xFFFFFF, 0x1a120au);
    EXPECT_EQ(host->readStagePixel(4, 4), 0xFF0e1a24u);
    EXPECT_EQ(host->readStagePixel(1596, 4), 0xFF0e1a24u);
    EXPECT_EQ(host->readStagePixel(4, 716), 0xFF1c3444u);
    EXPECT_EQ(host->readStagePixel(1596, 716), 0xFF1c3444u);
    shot("game-in-game-wide.png");

    host->resizeScreen(1280, 800);
    host->step(3);
    EXPECT_EQ(area->x(), 140);
    EXPECT_EQ(area->y(), 100);
    host->renderNow();
    EXPECT_EQ(host->readStagePixel(1276, 796), 0xFF1c3444u);
    EXPECT_EQ(host->readStagePixel(640, 400) & 0xFFFFFF, 0x1a120au);
}

TEST_F(StandInScene, OnAScreenOfAnotherShapeTheGroundFillsTheBandsAndTurnsFromSkyToFloorWithoutAnEdge) {
    // The launcher's stage, 1600 x 720 under "showAll", on a 16:9 screen:
    // at the screen's bottom, with a band above it.
    stage->setDesignSize(1600, 720);
    stage->setScaleMode("showAll");
    stage->setAlign("B");
    host->resizeScreen(1280, 720);
    host->step(2);
    runToScene();
    ASSERT_GE(scene->numChildren(), 2);
    // The design area centred in the game area (the stage), the ground
    // reaching every edge of the screen: the band is stage y -180 to 0.
    EXPECT_EQ(scene->getChildAt(1)->x(), 300);
    EXPECT_EQ(scene->getChildAt(1)->y(), 60);
    const Point topLeft = stage->screenToStage({0, 0}), bottomRight = stage->screenToStage({1280, 720});
    EXPECT_NEAR(topLeft.y, -180, 1e-9);
    const auto ground = scene->getChildAt(0)->getBounds(*stage);
    EXPECT_LE(ground.x, topLeft.x + 1e-9);
    EXPECT_LE(ground.y, topLeft.y + 1e-9);
    EXPECT_GE(ground.x + ground.width, bottomRight.x - 1e-9);
    EXPECT_GE(ground.y + ground.height, bottomRight.y - 1e-9);

    // A column of the screen beside the design area, from the band at the
    // top to the bottom: the sky, the floor, and no two rows next to each
    // other more than a step of the blend apart.
    host->renderNow();
    EXPECT_EQ(host->readPixel(40, 0), 0xFF0e1a24u);
    EXPECT_EQ(host->readPixel(40, 719), 0xFF1c3444u);
    EXPECT_EQ(host->readPixel(1240, 0), 0xFF0e1a24u);
    int steps = 0;
    for (int y = 1; y < 720; ++y) {
        const std::uint32_t a = host->readPixel(40, y - 1), b = host->readPixel(40, y);
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            EXPECT_LE(d, 1) << "row " << y;
            steps += d;
        }
    }
    EXPECT_GE(steps, 0x1c - 0x0e + 0x34 - 0x1a + 0x44 - 0x24) << "the sky turns into the floor";
    shot("game-in-game-16x9.png");
}

TEST_F(StandInScene, NoticesThenHelpOneAtATimeAMinimisedFrameShowsAgainAndTheModuleIsAskedForOnce) {
    runToScene();
    auto notices = named(scene, "notices"), help = named(scene, "help");
    ASSERT_TRUE(notices && help);
    EXPECT_TRUE(windows("notice::NoticeFrameView").empty());

    click(notices);
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return !windows("notice::NoticeFrameView").empty(); }, 1e12, 20000))
        << "the help module arrived through the queue and the notice frame opened";
    auto noticeFrame = windows("notice::NoticeFrameView").front();
    const auto lines = textsBelow(noticeFrame);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Server maintenance: Thursday, 04:00 to 05:00."), lines.end())
        << "load() filled the notices";
    // Fitted and centred in the 1000 x 600 game area, as a window.
    auto bounds = noticeFrame->getBounds(*stage);
    EXPECT_NEAR(bounds.x + bounds.width / 2, 500, 8);
    EXPECT_NEAR(bounds.y + bounds.height / 2, 300, 8);

    click(help);
    Runtime::instance().runFrame();
    EXPECT_TRUE(windows("notice::NoticeFrameView").empty()) << "opening the help closes the notices";
    EXPECT_EQ(noticeFrame->parent(), nullptr);
    auto helpFrames = windows("doctor::DoctorFrameView");
    ASSERT_EQ(helpFrames.size(), 1u) << "the module is there: the help frame opens at once";
    auto helpFrame = helpFrames.front();

    click(named(helpFrame, "min"));
    EXPECT_FALSE(helpFrame->visible());
    EXPECT_EQ(windows("doctor::DoctorFrameView").size(), 1u) << "a minimised frame stays";
    click(help);
    Runtime::instance().runFrame();
    ASSERT_EQ(windows("doctor::DoctorFrameView").size(), 1u);
    EXPECT_EQ(windows("doctor::DoctorFrameView").front(), helpFrame) << "the same frame shows again";
    EXPECT_TRUE(helpFrame->visible());

    click(named(helpFrame, "close"));
    EXPECT_TRUE(windows("doctor::DoctorFrameView").empty());
    click(notices);
    Runtime::instance().runFrame();
    EXPECT_EQ(windows("notice::NoticeFrameView").size(), 1u) << "a closed frame is built anew";
    Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    EXPECT_EQ(requestsFor("/res/18.png"), 1u);
}

TEST_F(StandInScene, WithoutTheHelpModuleNothingOpensAndTheSceneGoesOn) {
    server.setFault({{"path", "/res/18.png"}, {"statuses", {404}}});
    runToScene();
    click(named(scene, "notices"));
    Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    for (int i = 0; i < 5; ++i) Runtime::instance().runFrame();
    EXPECT_TRUE(windows("notice::NoticeFrameView").empty());
    EXPECT_EQ(requestsFor("/res/18.png"), 1u) << "a 404 is not retried";
    // A second tap is answered by the queue at once (the path is known missing).
    click(named(scene, "help"));
    for (int i = 0; i < 5; ++i) Runtime::instance().runFrame();
    EXPECT_TRUE(windows("doctor::DoctorFrameView").empty());
    EXPECT_EQ(requestsFor("/res/18.png"), 1u);
}

// The shell's main loading screen opens the same two frames from its own
// buttons, the help module fetched through the queue from the world.
TEST_F(StandInScene, TheMainLoadingScreenOpensNoticesThenHelpAndShowsAMinimisedFrameAgainWithoutANewRequest) {
    using loading::MaxLoading;
    MaxLoading::lang = "en";
    auto screen = MaxLoading::Instance();
    screen->show(stage);
    screen->clickNotices();
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return screen->noticeFrame() != nullptr; }, 1e12, 20000));
    auto notice = std::dynamic_pointer_cast<DisplayObject>(screen->noticeFrame());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->parent().get(), static_cast<DisplayObjectContainer*>(screen.get()))
        << "the frames are the screen's, above its content";
    const auto lines = textsBelow(notice);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Double experience on the weekend."), lines.end());
    Runtime::instance().runUntil([] { return false; }, 500, 5000);
    EXPECT_EQ(notice->x(), (1000 - 635) / 2.0 + 20);
    EXPECT_EQ(notice->y(), (600 - 427) / 2.0);
    shot("main-loading-notices.png");

    screen->clickHelp();
    EXPECT_EQ(screen->noticeFrame(), nullptr) << "the help closes the notices";
    EXPECT_EQ(notice->parent(), nullptr);
    auto help = std::dynamic_pointer_cast<DisplayObject>(screen->helpFrame());
    ASSERT_TRUE(help) << "the module is defined now: the help opens at once";
    Runtime::instance().runFrame();
    shot("main-loading-help.png");

    help->dispatchEvent(std::make_shared<Event>("min"));
    EXPECT_FALSE(help->visible());
    EXPECT_EQ(screen->helpFrame(), help);
    screen->clickHelp();
    EXPECT_EQ(screen->helpFrame(), help) << "the same frame, shown again";
    EXPECT_TRUE(help->visible());

    // Its own close button ends it; the screen forgets it.
    help->dispatchEvent(std::make_shared<Event>("dispose"));
    EXPECT_EQ(screen->helpFrame(), nullptr);
    EXPECT_EQ(help->parent(), nullptr);
    screen->clickNotices();
    EXPECT_TRUE(screen->noticeFrame());
    Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    EXPECT_EQ(requestsFor("/res/18.png"), 1u);
    screen->hide();
    EXPECT_FALSE(MaxLoading::exists());
}

// The shell's sell-click fix on the client's bag: the cells only select on
// their own click, so the fix sells the sellable item once through the
// client's "SELL_GOODS" and shows the client's refusal for the others.
TEST_F(StandInScene, TheSellClickFixSellsTheSellableItemAndShowsTheClientsRefusalsForTheOthers) {
    runToScene();
    auto shellMain = std::make_shared<shell::Loading>();
    stage->addChild(shellMain);
    stage->addEventListener(MouseEvent::CLICK, Function::bind(shellMain, &shell::Loading::sellClickFix), true);
    auto tapOn = [&](const std::string& name) {
        auto o = named(scene, name);
        ASSERT_TRUE(o) << name;
        const auto r = o->getBounds(*stage);
        host->tap(r.x + r.width / 2, r.y + r.height / 2);
    };
    auto sellLines = [](const util::TraceCapture& cap) {
        std::vector<std::string> out;
        for (const auto& l : cap.lines())
            if (l.rfind("[SELLDBG]", 0) == 0) out.push_back(l);
        return out;
    };
    auto tips = shell->getDefinition("brevan.view.tips.MessageTipManager")->callStatic("instance", {}).toObject();
    auto gold = [&] {
        auto players = shell->getDefinition("brevan.manager.PlayerManager")->getStatic("instance").toObject();
        return getMember(getMember(getMember(players, "currentPlayerModel").toObject(), "playerInfo").toObject(),
                         "gold")
            .toNumber();
    };
    {
        util::TraceCapture cap;
        tapOn("bolsa");
        EXPECT_TRUE(sellLines(cap).empty()) << "not selling: nothing traced";
    }
    tapOn("vender");
    auto cell = [&](int i) { return named(scene, "cell" + std::to_string(i)); };
    ASSERT_TRUE(cell(0));
    struct Case {
        int cell;
        std::string eight; // the "8" line
        std::string tip;   // the refusal shown, or "" when sold
    } cases[] = {
        {0, "[SELLDBG] 8 tpl=3101 gold=15 count=3 bagType=0", ""},
        {1, "[SELLDBG] 8 tpl=3102 gold=0 count=0 bagType=0", "Este item não vale nada."},
        {2, "[SELLDBG] 8 tpl=3103 gold=40 count=1 bagType=0", "Retire as joias antes de vender."},
        {3, "[SELLDBG] 8 tpl=3104 gold=25 count=1 bagType=0", "Item trancado: destranque com a senha."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        setMember(tips, "last", Value(std::string()));
        util::TraceCapture cap;
        tapOn("cell" + std::to_string(c.cell));
        const auto lines = sellLines(cap);
        ASSERT_GE(lines.size(), 2u);
        ASSERT_GE(lines.size(), c.tip.empty() ? 3u : 2u) << lines[0] << "\n" << lines[1];
        EXPECT_EQ(lines[0].rfind("[SELLDBG] 6 n=", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(">>CELL(bagType=0)"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], c.eight);
        EXPECT_EQ(getMember(tips, "last").toString(), c.tip);
        if (c.tip.empty()) {
            EXPECT_EQ(lines.back(), "[SELLDBG] 9 SELL_GOODS despachado");
        } else {
            EXPECT_EQ(lines.size(), 2u) << "one refusal only";
        }
    }
    EXPECT_EQ(gold(), 15);
    EXPECT_TRUE(getMember(cell(0), "data").isNullish()) << "the sold cell is empty";
    // The emptied cell is no bag cell any more: a second tap sells nothing.
    {
        util::TraceCapture cap;
        tapOn("cell0");
        const auto lines = sellLines(cap);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "[SELLDBG] 7 sem celula na cadeia do alvo");
    }
    EXPECT_EQ(gold(), 15);
    shot("sell-refused-locked.png");
    stage->removeEventListener(MouseEvent::CLICK, Function::bind(shellMain, &shell::Loading::sellClickFix), true);
    stage->removeChild(shellMain);
}

// The waiting mini-game's blade gives way to the system pointer over the
// screen's buttons and over an open frame of the help module.
TEST_F(StandInScene, TheMiniGamesBladeHidesOverTheHelpButtonAndAnOpenFrame) {
    using loading::MaxLoading;
    MaxLoading::lang = "en";
    MaxLoading::loadingSusliks = true;
    auto screen = MaxLoading::Instance();
    screen->show(stage);
    Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 20000);
    host->moveTo(500, 120);
    host->step(2);
    ASSERT_TRUE(screen->blade());
    EXPECT_TRUE(screen->blade()->visible());
    const auto help = screen->helpButton()->getBounds(*stage);
    host->moveTo(help.x + 20, help.y + 19);
    host->step(2);
    EXPECT_FALSE(screen->blade()->visible());
    EXPECT_FALSE(screen->strike()->visible());
    EXPECT_TRUE(ambrel::Mouse::visible());
    shot("main-loading-blade-help.png");
    screen->clickHelp();
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return screen->helpFrame() != nullptr; }, 1e12, 20000));
    host->step(2);
    auto frame = std::dynamic_pointer_cast<DisplayObject>(screen->helpFrame());
    ASSERT_TRUE(frame);
    const auto box = frame->getBounds(*stage);
    host->moveTo(box.x + box.width / 2, box.y + box.height / 2);
    host->step();
    EXPECT_FALSE(screen->blade()->visible());
    EXPECT_TRUE(ambrel::Mouse::visible());
    host->moveTo(box.x + box.width + 30, box.y + 10);
    host->step();
    EXPECT_TRUE(screen->blade()->visible());
    EXPECT_FALSE(ambrel::Mouse::visible());
    screen->hide();
    EXPECT_TRUE(ambrel::Mouse::visible());
    EXPECT_FALSE(MaxLoading::loadingSusliks);
}

// A second tap while the module is on its way: one request, and the frame
// last asked for is the one that opens (on the scene and on the screen).
TEST_F(StandInScene, ATapWhileTheModuleIsOnItsWayOpensTheFrameAskedForLast) {
    runToScene();
    click(named(scene, "notices"));
    click(named(scene, "help"));
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return !windows("doctor::DoctorFrameView").empty(); }, 1e12, 20000));
    for (int i = 0; i < 3; ++i) Runtime::instance().runFrame();
    EXPECT_TRUE(windows("notice::NoticeFrameView").empty());
    EXPECT_EQ(windows("doctor::DoctorFrameView").size(), 1u);
    EXPECT_EQ(requestsFor("/res/18.png"), 1u);
}

TEST_F(StandInScene, TheMainLoadingScreenOpensTheFrameAskedForLastWhileTheModuleIsOnItsWay) {
    auto screen = loading::MaxLoading::Instance();
    screen->show(stage);
    screen->clickHelp();
    screen->clickNotices();
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return screen->noticeFrame() != nullptr; }, 1e12, 20000));
    for (int i = 0; i < 3; ++i) Runtime::instance().runFrame();
    EXPECT_EQ(screen->helpFrame(), nullptr);
    EXPECT_EQ(requestsFor("/res/18.png"), 1u);
}

TEST_F(StandInScene, BatalhaOpensTheBattleWithItsLayersAndItsEstadoField) {
    runToScene();
    click(named(scene, "battle"));
    auto scenes = shell->getDefinition("brevan.scene.SceneManager");
    EXPECT_EQ(getMember(scenes->getStatic("instance").toObject(), "currentType").toString(), "BATTLE_SCENE");
    EXPECT_FALSE(scene->visible()) << "the battle covers the scene";
    host->step(1);
    // "estado" in layer 2 at stage (8, 8), saying what happened last.
    auto estado = std::dynamic_pointer_cast<TextField>(named(LayerManager::Instance()->getLayerByType(2), "estado"));
    ASSERT_TRUE(estado);
    EXPECT_EQ(estado->text(), "Batalha");
    const auto at = estado->localToGlobal({0, 0});
    EXPECT_EQ(at.x, 8);
    EXPECT_EQ(at.y, 8);
    // Layer 4: a plain bar of six skill buttons; 3, 4 and 5 cool down.
    auto bar = std::dynamic_pointer_cast<DisplayObjectContainer>(
        named(LayerManager::Instance()->getLayerByType(4), "skillBar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->qualifiedClassName(), "flash.display::Sprite");
    ASSERT_EQ(bar->numChildren(), 6);
    auto skillClass = shell->getDefinition("battle.view.ui.BattleSkillItemII");
    for (int i = 0; i < 6; ++i) {
        auto skill = bar->getChildAt(i);
        EXPECT_TRUE(skillClass->isInstance(*skill));
        EXPECT_EQ(getMember(skill, "isCding").toBoolean(), i == 2 || i == 3 || i == 4) << i;
    }
    EXPECT_EQ(
        std::dynamic_pointer_cast<DisplayObjectContainer>(bar->getChildAt(1))->getChildAt(1)->qualifiedClassName(),
        "asset.battle::SkillGlowAsset");
    click(bar->getChildAt(0));
    EXPECT_EQ(estado->text(), "Habilidade 1");
    // Layer 6: the fight, and the marker the buffs of layer 5 lie over.
    auto fight = LayerManager::Instance()->getLayerByType(6);
    auto marker = named(fight, "marker");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->qualifiedClassName(), "npc.view::NpcMarker");
    click(marker);
    EXPECT_EQ(estado->text(), "Marcador");
    auto buffs = LayerManager::Instance()->getLayerByType(5);
    for (const char* name : {"buff1", "buff2", "buff3", "icon48", "iconBox"}) {
        auto icon = named(buffs, name);
        ASSERT_TRUE(icon) << name;
        EXPECT_EQ(icon->parent(), buffs) << name;
    }
    EXPECT_EQ(named(buffs, "iconBox")->qualifiedClassName(), "battle.view.ui::BuffIconBox");
    for (const char* name :
         {"title", "boss", "banner", "party", "hpOrb", "manaOrb", "minimap", "aura", "portal", "damage", "wideBanner"})
        EXPECT_TRUE(named(fight, name)) << name;
    // "Sair" closes it: the scene again.
    click(named(fight, "leave"));
    EXPECT_EQ(getMember(scenes->getStatic("instance").toObject(), "currentType").toString(), "SPACE_SCENE");
    EXPECT_TRUE(scene->visible());
    EXPECT_FALSE(named(LayerManager::Instance()->getLayerByType(4), "skillBar"));
}

// Our renderer draws filters itself, so the battle with its filter proxies
// (each object at alpha 0.004 under its software drawing) looks like the
// battle without them: both pictures are taken at one instant.
TEST_F(StandInScene, TheBattleWithFilterProxiesLooksLikeTheBattleWithout) {
    runToScene();
    click(named(scene, "battle"));
    auto fight = LayerManager::Instance()->getLayerByType(6);
    for (const char* clip : {"aura", "portal"})
        if (auto c = std::dynamic_pointer_cast<MovieClip>(named(fight, clip))) c->stop();
    auto raiz = std::make_shared<Sprite>();
    stage->addChild(raiz);
    launcher::CompatGpu::inicia(raiz);
    host->step(30);
    // Three exit-frame notices alone, then a frame: every item is checked now.
    for (int i = 0; i < 3; ++i) launcher::CompatGpu::quadro();
    launcher::CompatGpu::entra();
    launcher::CompatGpu::quadro();
    EXPECT_GE(launcher::CompatGpu::itens(), 8u);
    // Skill 4 glows itself: proxied, it still takes its tap.
    auto bar = std::dynamic_pointer_cast<DisplayObjectContainer>(
        named(LayerManager::Instance()->getLayerByType(4), "skillBar"));
    ASSERT_TRUE(bar);
    auto skill4 = bar->getChildAt(3);
    const auto proxied = launcher::CompatGpu::objetos();
    EXPECT_NE(std::find(proxied.begin(), proxied.end(), skill4), proxied.end());
    const auto b = skill4->getBounds(*stage);
    host->tap(b.x + b.width / 2, b.y + b.height / 2);
    auto estado = std::dynamic_pointer_cast<TextField>(named(LayerManager::Instance()->getLayerByType(2), "estado"));
    ASSERT_TRUE(estado);
    EXPECT_EQ(estado->text(), "Habilidade 4");
    // The report's corner lines show the "estado" field.
    bool canto = false;
    for (const auto& linha : launcher::CompatGpu::linhasRelatorio())
        canto = canto || (linha.find("/TextField (x=8, y=8, ") != std::string::npos &&
                          linha.find(" txt=Habilidade 4") != std::string::npos);
    EXPECT_TRUE(canto);
    for (int i = 0; i < 3; ++i) launcher::CompatGpu::quadro();
    launcher::CompatGpu::entra();
    launcher::CompatGpu::quadro();
    host->renderNow();
    std::vector<std::uint32_t> comProxies;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x) comProxies.push_back(host->readPixel(x, y));
    shot("game-battle-proxies.png");
    launcher::CompatGpu::reinicia(); // every object as it was, no proxy
    host->renderNow();
    int pior = 0;
    std::size_t i = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x, ++i) {
            const std::uint32_t a = comProxies[i], b = host->readPixel(x, y);
            for (int s = 0; s < 32; s += 8) pior = std::max(pior, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
        }
    EXPECT_LE(pior, 3) << "levels of the largest difference";
    shot("game-battle-alone.png");
}
