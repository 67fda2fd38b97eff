// The stand-in game client and its help module, as the development world
// serves them, running on the real frameworks in a shell-like code domain:
// the client fetches its start-up files through the request queue, fills an
// empty translation table, styles its title from the style archive and ends
// in its "in game" scene; the help module's style classes register frames
// the component factory builds by name.
#include "framework/loader/ClassUtils.h"
#include "framework/loader/ComponentSetting.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderQueueClasses.h"
#include "framework/loader/StageReferance.h"
#include "framework/ui/ComponentFactory.h"
#include "framework/ui/LayerClasses.h"
#include "framework/ui/LayerManager.h"
#include "framework/ui/SpriteLayer.h"
#include "framework/ui/StyleClasses.h"
#include "framework/ui/UiBaseClasses.h"
#include "platform/app/PlatformClasses.h"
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
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/net/HttpEngine.h"
#include "platform/util/Zip.h"
#include "support/DevServer.h"
#include "support/PlatformTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

using namespace ambrel;
namespace fs = std::filesystem;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::toplevel::StageReferance;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::ui::LayerManager;
using com::quillsen::utils::ClassUtils;

namespace {

// Resolves against the build's output folder, so these tests need the game modules and the style
// archive to be built first.
fs::path gameFile(const std::string& name) { return fs::path(AMBREL_OUT_DIR) / "game" / name; }

// The stream is never checked: a file that can't be opened comes back as empty bytes, and the
// caller has to notice.
util::Bytes readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's "manager.LanguageMgr" as far as the client uses it.
struct LanguageTable {
    // Static because the class builder registers this variable by address. It outlives a test,
    // which is why define clears it.
    static inline bool hasSetup = false;
    static inline std::shared_ptr<Record> table;
    // Runs once per fixture. Both statics are cleared before the class is registered, so a table
    // set up in one test can't make the next client believe the shell already filled it.
    static void define(ApplicationDomain& domain) {
        hasSetup = false;
        table.reset();
        ClassBuilder<Object>("manager.LanguageMgr")
            .staticVariable("hasSetup", &hasSetup)
            .staticMethodRaw(
                "setup",
                [](const Args& a) {
            auto analyzer = argAt(a, 0).as<Record>();
            // An argument that is not a record, or a "languages" entry that is not one, leaves the
            // table null. hasSetup still turns true, and lookups then give empty strings.
            table = analyzer ? analyzer->get("languages").as<Record>() : nullptr;
            hasSetup = true;
            return Value();
                })
            .staticMethodRaw(
                "GetTranslation",
                [](const Args& a) {
            // An unknown key also ends as an empty string, so a caller can't tell "no table" from
            // "no entry" by the result.
            if (!table) return Value(std::string());
            const Value entry = table->get(argAt(a, 0).toString());
            std::string text = entry.isNullish() ? std::string() : entry.toString();
            // Argument 0 is the key, so argument i fills the mark {i-1}: "Olá, {0}." with "demo"
            // as argument 1 becomes "Olá, demo.". Only the first occurrence of each mark is
            // replaced, and a mark without an argument stays in the text.
            for (std::size_t i = 1; i < a.size(); ++i) {
                const std::string mark = "{" + std::to_string(i - 1) + "}";
                if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), a[i].toString());
            }
            return Value(text);
                })
            .registerIn(domain);
    }
};

// Builds a small shell around a headless 1000 x 600 stage and a local development server. Tests
// load built modules into the `shell` domain and then reach the client's classes by name, since
// none of them is linked in.
class StandInClient : public testsupport::PlatformTest {
protected:
    StandInClient() {
        // Done in the body, when the storage member already exists. A missing key file throws
        // here, so the test fails before any module is loaded.
        fs::copy_file(fs::path(AMBREL_OUT_DIR) / "app" / "code-keys.txt", storage.app() / "code-keys.txt");
        context_ = std::make_shared<ExecutionContext>("shell");
        // Makes the context current for the rest of the set-up and for the test body. It sits in
        // an optional so the destructor can end it at a chosen point, before the context is
        // stopped.
        scope_.emplace(context_);
        // These four are process-wide. They are reset before the test as well as after it, so that
        // state left by other tests in the same process can't leak in.
        StageReferance::resetForTests();
        LayerManager::resetForTests();
        LoaderManagerII::resetForTests();
        ComponentFactory::resetForTests();
        registerPlatformClasses();
        shell = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
        com::quillsen::ui::registerUiBaseClasses(*shell);
        com::quillsen::ui::registerLayerClasses(*shell);
        com::quillsen::ui::registerStyleClasses(*shell);
        com::quillsen::loader::registerLoaderQueueClasses(*shell);
        LanguageTable::define(*shell);
        // Must name the same domain the modules are loaded into, because style names such as
        // "doctor.DoctorFrame" stand for classes that exist only there.
        ClassUtils::setUiSourceDomain(shell);
        HostOptions o;
        o.headless = true;
        // Screen and stage get the same size, so one stage unit is one screen pixel in the
        // pictures.
        o.screenWidth = o.stageWidth = 1000;
        o.screenHeight = o.stageHeight = 600;
        host = std::make_unique<HeadlessHost>(o);
        stage = host->stage();
        StageReferance::setup(stage);
        LayerManager::Instance()->setup(stage);
        // The server picks the base address, so this can only be set at run time. Start-up files
        // therefore appear in the server's log below "/res/".
        ComponentSetting::RESOURCE_PATH = server.baseUrl() + "/res/";
        ComponentSetting::LANGUAGE = "en";
    }
    // The singletons let go first, then the context is left and stopped, and last the loop runs
    // until no HTTP request is in flight. The server is a member and is destroyed after this body,
    // so it can still answer those last requests.
    ~StandInClient() override {
        LoaderManagerII::resetForTests();
        LayerManager::resetForTests();
        StageReferance::resetForTests();
        ComponentFactory::resetForTests();
        ClassUtils::setUiSourceDomain(nullptr);
        scope_.reset();
        context_->stop();
        Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    }

    // Loads a built movie into the shell's domain, as the queue would.
    void loadModule(const std::string& name) {
        auto loader = std::make_shared<Loader>();
        auto ctx = std::make_shared<LoaderContext>(false, shell);
        // The module carries code, and the tests need its classes defined in the shell's domain.
        ctx->allowCodeImport = true;
        // Stays empty until one of the two listeners names the outcome, which also ends the frame
        // loop early.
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
        // A fatal assertion leaves only this method, not the test that called it. The module's
        // name in the message tells which load failed.
        ASSERT_EQ(end, "complete") << name;
        // Keeps the loader alive until the fixture goes, since the test goes on using what the
        // module defined.
        loaders_.push_back(loader);
    }

    // Every style sheet of the built archive, in archive order.
    void setupStyleArchive() {
        // Despite its .png name the file is read as a ZIP.
        util::Zip zip(readAll(gameFile("ui/en/xml/xml.png")));
        ASSERT_FALSE(zip.entries().empty());
        for (std::size_t i = 0; i < zip.entries().size(); ++i) {
            // The buffer lives for one pass of the loop, so the view made from it is valid only
            // during the setup call.
            const auto bytes = zip.read(i);
            ComponentFactory::Instance()->setup(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }

    // Returns a value, so it can only use EXPECT: a failed request is recorded and an empty
    // document is handed on.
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

    // Walks depth first, a parent before its children and children by index, so the position of a
    // text in the result is stable and tests may address it by number. A null root gives an empty
    // list.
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

    // Pictures are for a person to look at: nothing compares them, and they land in the source
    // tree's out/shots folder.
    void shot(const std::string& name) {
        fs::create_directories(fs::path(AMBREL_SOURCE_DIR) / "out" / "shots");
        host->renderPng((fs::path(AMBREL_SOURCE_DIR) / "out" / "shots" / name).string());
    }

    // Members are destroyed in reverse order: loaders, stage and host go before the shell domain,
    // and the server and the storage go last. Keep that order when adding one.
    testsupport::TempStorage storage;
    ::ambrel::testing::DevServer server;
    std::shared_ptr<ExecutionContext> context_;
    std::optional<ExecutionContext::Scope> scope_;
    std::shared_ptr<ApplicationDomain> shell;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::vector<std::shared_ptr<Loader>> loaders_;
};

TEST_F(StandInClient, FetchesItsStartUpFilesThroughTheQueueAndEndsInItsScene) {
    // Has to come before the client builds its scene, or the title would have no style to take;
    // the size of 38 checked near the end depends on it.
    setupStyleArchive();
    loadModule("2.png");
    auto entry = shell->getDefinition("brevan.lunch.Brevan");
    auto startup = shell->getDefinition("brevan.lunch.StartupResourcesLoader");
    auto scenes = shell->getDefinition("brevan.scene.SceneManager");
    ASSERT_TRUE(entry && startup && scenes);
    auto loader = startup->getStatic("instance").as<EventDispatcher>();
    ASSERT_TRUE(loader);
    int completes = 0;
    // Added before "lunch" is called, so the event can't be missed however early it comes.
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
    // The condition doubles as a sampler: each time it is evaluated it notes totalPro if it
    // differs from the last value noted. Readings of 0, 0, 40, 100 would give 0, 40, 100, and a
    // drop would be kept too, which lets the sorted check below catch it.
    const bool done = Runtime::instance().runUntil(
        [&] {
        auto pro = getMember(loader, "proObj").toObject();
        const int total = getMember(pro, "totalPro").toInt32();
        if (seen.empty() || seen.back() != total) seen.push_back(total);
        return completes > 0;
        },
        1e12, 20000);
    ASSERT_TRUE(done) << "no coreSetupLoadComplete";
    // The loop stops at the first event, so this excludes a second one sent within the same step.
    EXPECT_EQ(completes, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "totalPro only rises";
    // The starting 0 plus one value for each of the three files makes four.
    EXPECT_GE(seen.size(), 4u) << "one step per file at least";
    auto pro = getMember(loader, "proObj").toObject();
    EXPECT_EQ(getMember(pro, "subProName").toString(), "sons.bin");

    // Only presence in the log is checked, not the order of the requests.
    std::vector<std::string> fetched;
    for (auto& r : server.log()) fetched.push_back(r["path"]);
    for (const char* path : {"/res/startup/dados.bin", "/res/startup/mapa.bin", "/res/startup/sons.bin"})
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), path), fetched.end()) << path;

    // The translation table was empty: the client filled it.
    ASSERT_TRUE(LanguageTable::table);
    EXPECT_EQ(LanguageTable::table->get("brevan.manager.BaseManager.content01").toString(),
              "The connection to the server was lost.");
    // The table holds the raw text with its mark. The user's name goes in at lookup, as the
    // scene's "Welcome to Ambrel, demo!" shows.
    EXPECT_NE(LanguageTable::table->get("brevan.lunch.Brevan.welcome").toString().find("{0}"), std::string::npos);

    EXPECT_EQ(getMember(scenes->getStatic("instance").toObject(), "currentType").toString(), "SPACE_SCENE");
    auto layer = LayerManager::Instance()->getLayerByType(5);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->numChildren(), 1);
    // The count is asserted before the texts are indexed, and the expected order is title,
    // welcome, server address.
    const auto texts = textsBelow(layer->getChildAt(0));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Ambrel Online");
    EXPECT_EQ(texts[1], "Welcome to Ambrel, demo!");
    EXPECT_EQ(texts[2], "Game server: 127.0.0.1:9");
    auto title = std::dynamic_pointer_cast<TextField>(
        std::dynamic_pointer_cast<DisplayObjectContainer>(layer->getChildAt(0))->getChildAt(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->defaultTextFormat().size, 38) << "the style archive's title format";
    Runtime::instance().runFrame();
    shot("game-in-game.png");
}

TEST_F(StandInClient, LeavesATableTheShellSetUpAndRunsWithoutStartUpFiles) {
    auto shellTable = std::make_shared<Record>();
    shellTable->set("brevan.lunch.Brevan.welcome", Value("Olá, {0}."));
    auto analyzer = std::make_shared<Record>();
    analyzer->set("languages", Value(shellTable));
    // Called before the module is loaded, so the client finds hasSetup already true.
    shell->getDefinition("manager.LanguageMgr")->callStatic("setup", {Value(analyzer)});
    loadModule("2.png");
    // Strips every FILE element, which leaves the queue nothing to fetch. The completion event
    // must still arrive, or the wait below runs out.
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
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return completes > 0; }, 1e12, 5000));
    // Compares pointers: the very record the shell handed over must still be in place, not an
    // equal copy.
    EXPECT_EQ(LanguageTable::table, shellTable) << "whoever sets the table up first fills it";
    const auto texts = textsBelow(LayerManager::Instance()->getLayerByType(5)->getChildAt(0));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "Olá, demo.");
    // The shell's table has only the welcome text, so the lookup for this one yields an empty
    // string.
    EXPECT_EQ(texts[2], "Game server: 127.0.0.1:9") << "a text the table lacks falls back to the client's own";
}

TEST_F(StandInClient, HelpModuleRegistersBothFramesWhichCloseAndMinimiseByEvent) {
    loadModule("18.png");
    for (const char* name : {"doctor.DoctorStyle", "notice.NoticeStyle"}) {
        ASSERT_TRUE(shell->hasDefinition(name)) << name;
        // The object is dropped at once; only the registration made by its constructor matters to
        // the factory calls below.
        shell->getDefinition(name)->construct();
    }
    auto doctor = std::dynamic_pointer_cast<DisplayObjectContainer>(
        ComponentFactory::Instance()->creatComponentByStylename("doctor.DoctorFrame"));
    auto notice = std::dynamic_pointer_cast<DisplayObjectContainer>(
        ComponentFactory::Instance()->creatComponentByStylename("notice.NoticeFrame"));
    ASSERT_TRUE(doctor && notice);
    // Taken before "load" so the check doesn't depend on how many fixed texts the frame has. Two
    // calls must add 3 texts, not 6.
    const auto before = textsBelow(notice).size();
    callMember(notice, "load");
    callMember(notice, "load");
    EXPECT_EQ(textsBelow(notice).size(), before + 3) << "load fills the list once";

    // The title bar's two buttons, minimise then close, send "min" and "dispose".
    std::vector<std::string> events;
    for (const char* type : {"min", "dispose"}) {
        // `type` is captured by value and points to a string literal, so each listener keeps its
        // own name after the loop moves on.
        doctor->addEventListener(type, Function::make([&events, type](const Args&) -> Value {
                                     events.push_back(type);
                                     return Value();
                                 }));
    }
    // Looks only at the frame's direct children and takes the sprites in button mode. Child order
    // decides the click order, hence the expected "min" before "dispose".
    std::vector<DisplayObjectRef> buttons;
    for (int i = 0; i < doctor->numChildren(); ++i) {
        auto child = std::dynamic_pointer_cast<Sprite>(doctor->getChildAt(i));
        if (child && child->buttonMode()) buttons.push_back(child);
    }
    ASSERT_EQ(buttons.size(), 2u);
    for (auto& b : buttons) b->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    // No frame runs between the clicks and this check, so the frame has to send its events during
    // the dispatch itself.
    EXPECT_EQ(events, (std::vector<std::string>{"min", "dispose"}));

    // One picture per frame, centred on the 1000 x 600 stage.
    for (auto& [frame, name] : {std::pair{doctor, "game-help-frame.png"}, std::pair{notice, "game-notice-frame.png"}}) {
        // An offset of 240 and 120 centres a frame of 520 x 360: (1000 - 520) / 2 = 240 and (600 -
        // 360) / 2 = 120.
        frame->setX(240);
        frame->setY(120);
        stage->addChild(frame);
        Runtime::instance().runFrame();
        shot(name);
        // Taken off again so the next picture doesn't show both frames.
        stage->removeChild(frame);
    }
}

} // namespace
