// The shell's start against the development server's demo world, headless on
// the accelerated clock: language picker, role list, login with its queue and
// the failures that must each end with a message.
#include "shell/Loading.h"
#include "shell/MD5Installer.h"
#include "shell/NormalLuncher.h"
#include "shell/loading/MaxLoading.h"
#include "shell/loading/SmallLoading.h"
#include "shell/manager/LanguageMgr.h"

#include "framework/loader/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/StageReferance.h"
#include "framework/ui/ComponentFactory.h"
#include "framework/ui/LayerManager.h"

#include "platform/app/Browser.h"
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/fs/SharedObject.h"
#include "platform/host/HeadlessHost.h"
#include "platform/util/Digest.h"
#include "support/DevServer.h"
#include "support/PlatformTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ambrel;
using shell::Loading;

namespace {

ambrel::testing::DevServer* server = nullptr;

class ShellRoad : public testsupport::PlatformTest {
public:
    static void SetUpTestSuite() { server = new ambrel::testing::DevServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

protected:
    ShellRoad() : PlatformTest(std::make_shared<VirtualClock>(true)) {}

    void SetUp() override {
        server->clearFaults();
        server->clearLog();
        resetShell();
        registerPlatformClasses();
        shell::registerShellClasses(ApplicationDomain::current());
        ExecutionContext::root()->setErrorSink(
            [this](std::exception_ptr, const std::string& message) { uncaught.push_back(message); });
        Browser::setHandler([this](const std::string& url) { opened.push_back(url); });
        HostOptions o;
        o.headless = true;
        o.screenWidth = o.stageWidth = 1000;
        o.screenHeight = o.stageHeight = 600;
        host = std::make_unique<HeadlessHost>(o);
        stage = host->stage();
    }
    void TearDown() override {
        if (loading && loading->parent()) loading->parent()->removeChild(loading);
        loading.reset();
        resetShell();
    }
    static void resetShell() {
        com::quillsen::loader::LoaderManagerII::resetForTests();
        com::quillsen::loader::DisplayLoader::resetForTests();
        com::quillsen::toplevel::StageReferance::resetForTests();
        com::quillsen::ui::LayerManager::resetForTests();
        com::quillsen::ui::ComponentFactory::resetForTests();
        shell::MD5Installer::reset();
        manager::LanguageMgr::reset();
        using com::quillsen::ui::ComponentSetting;
        ComponentSetting::md5Dic.clear();
        ComponentSetting::checkMD5.clear();
        ComponentSetting::MD5_OBJECT.clear();
        ComponentSetting::ISFROMHTTPS = false;
        loading::MaxLoading::lang = "zh_cn";
        if (loading::SmallLoading::exists()) loading::SmallLoading::Instance()->dispose();
        if (loading::MaxLoading::exists()) loading::MaxLoading::Instance()->hide();
    }

    std::string token(const std::string& login, const std::string& senha) {
        httplib::Client c("127.0.0.1", server->port());
        auto res =
            c.Post("/api/launcher", nlohmann::json{{"login", login}, {"senha", senha}}.dump(), "application/json");
        auto body = nlohmann::json::parse(res->body);
        return body.value("ficha", std::string());
    }

    // Starts the shell as the launcher does, with these start parameters over the launcher's.
    void start(const std::string& user, const std::string& key, RecordRef extra = nullptr) {
        auto p = makeRecord({{"user", Value(user)},
                             {"key", Value(key)},
                             {"site", Value("local")},
                             {"config", Value(server->baseUrl() + "/config.xml")},
                             {"playfb", Value("0")},
                             {"http", Value("http:")}});
        if (extra)
            for (auto& [k, v] : extra->entries()) p->set(k, v);
        Loading::setParameters(p);
        loading = std::make_shared<Loading>();
        loading->build();
        stage->addChild(loading);
    }
    bool runTo(const std::function<bool()>& done, double virtualMs = 600000) {
        return Runtime::instance().runUntil(done, virtualMs, 60000);
    }
    bool failedWith(const std::string& text) {
        return runTo([&] { return loading->message() == text; });
    }
    void pickEnglish() {
        ASSERT_TRUE(runTo([] { return loading::currentPicker() != nullptr; })) << loading->step();
        loading::currentPicker()->choose("en");
    }
    std::vector<nlohmann::json> requests(const std::string& path) {
        std::vector<nlohmann::json> out;
        for (auto& r : server->log())
            if (r["path"] == path) out.push_back(r);
        return out;
    }

    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
    std::shared_ptr<Loading> loading;
    std::vector<std::string> uncaught;
    std::vector<std::string> opened;
};

const std::string kRedirect = "，Redirecting to login screen in 3 seconds...";

} // namespace

TEST_F(ShellRoad, DemoLogsInThroughTheQueueAndTheFailedClientStartEndsWithAMessage) {
    const std::string ficha = token("demo", "ambrel123");
    server->clearLog();
    httplib::Client control("127.0.0.1", server->port());
    // The server keeps the decoded logins of the whole suite.
    const std::size_t loginsBefore = nlohmann::json::parse(control.Get("/_control/logins")->body).size();
    start("demo", ficha);
    pickEnglish();
    // Two queue answers, then success; then the launch, whose client this
    // world does not carry: four starts, each reported.
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); })) << loading->step() << loading->message();
    ASSERT_TRUE(failedWith(shell::NormalLuncher::kGaveUp)) << loading->step() << " / " << loading->message();
    EXPECT_FALSE(loading->queueShown());

    auto log = server->log();
    std::vector<std::string> paths;
    for (auto& r : log) paths.push_back(r["path"].get<std::string>());
    ASSERT_GE(paths.size(), 5u);
    EXPECT_EQ(paths[0], "/config.xml");
    const std::string query = log[0]["query"].get<std::string>();
    ASSERT_EQ(query.rfind("rnd=", 0), 0u) << query;
    const double rnd = std::stod(query.substr(4));
    EXPECT_GE(rnd, 0);
    EXPECT_LT(rnd, 1);
    EXPECT_EQ(paths[1], "/game/loginselectlist");
    EXPECT_EQ(paths[2], "/game/login");
    EXPECT_EQ(paths[3], "/game/login");
    EXPECT_EQ(paths[4], "/game/login");
    EXPECT_EQ(loading->loginTries(), 3);

    auto logins = nlohmann::json::parse(control.Get("/_control/logins")->body);
    ASSERT_EQ(logins.size(), loginsBefore + 3);
    EXPECT_TRUE(logins.back()["tokenValid"].get<bool>());
    EXPECT_EQ(logins.back()["userId"].get<int>(), 1001);
    EXPECT_EQ(logins.back()["message"], "Login Succeed");

    auto info = loading->userInfo();
    EXPECT_EQ(info->get("userId").toInt32(), 1001);
    EXPECT_TRUE(info->get("isActive").toBoolean());
    const std::string temp = info->get("tempPassword").toString();
    EXPECT_EQ(info->get("key").toString(), util::md5Hex(std::string_view(temp)));
    EXPECT_EQ(logins.back()["tempPassword"].get<std::string>(), temp);
    EXPECT_EQ(*loading->config().child("LANGUAGE").attribute("value"), "en");
    EXPECT_EQ(*loading->config().descendants("SocktPath").front().attribute("SocketPort"), "9");

    auto prefs = SharedObject::getLocal("tavenmoor_prefs", "/")->data();
    EXPECT_EQ(prefs->get("idioma").toString(), "en");
    EXPECT_EQ(prefs->get("idiomaAtual").toString(), "en");
    EXPECT_EQ(prefs->get("idiomasDisponiveis").toString(), "zh_cn,es,tr,en");

    // Four starts, each asking the server for the core and reporting once.
    EXPECT_EQ(requests("/res/2.png").size(), 4u);
    // The last report is sent as the message shows.
    ASSERT_TRUE(runTo([&] { return requests("/game/logReuest").size() >= 4; }));
    auto reports = requests("/game/logReuest");
    EXPECT_EQ(reports.size(), 4u);
    for (auto& r : reports)
        EXPECT_NE(r["query"].get<std::string>().find("text=UserId%3A1001%20%20"), std::string::npos) << r["query"];
    EXPECT_FALSE(loading::MaxLoading::exists());
}

TEST_F(ShellRoad, ABannedAccountSeesItsRefusalWithTheQueuePanelGoneAndIsSentToTheSite) {
    start("banido", token("banido", "banido1"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); }));
    ASSERT_TRUE(failedWith("This account is banned." + kRedirect));
    EXPECT_FALSE(loading->queueShown());
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(runTo([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{server->baseUrl() + "/site"});
    // idioma of the start parameters touched no store.
    EXPECT_FALSE(SharedObject::getLocal("tavenmoor_prefs", "/")->data()->has("idiomaAtual"));
}

TEST_F(ShellRoad, AnAccountWithoutACharacterIsTold) {
    start("teste", token("teste", "senha2"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(failedWith(Loading::kNoCharacter)) << loading->step() << loading->message();
    EXPECT_FALSE(loading::SmallLoading::exists());
}

TEST_F(ShellRoad, ATokenNotIssuedIsRefused) {
    start("demo", "0123456789abcdef0123456789abcdef", makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(failedWith("Login Failed" + kRedirect)) << loading->message();
}

TEST_F(ShellRoad, ConfigurationFailuresShowTheirMessage) {
    struct Case {
        const char* what;
        nlohmann::json fault;
    } cases[] = {
        {"500", {{"path", "/config.xml"}, {"statuses", {500}}}},
        {"not XML", {{"path", "/config.xml"}, {"statuses", {200}}, {"body", "<root><config>"}}},
        {"no config",
         {{"path", "/config.xml"}, {"statuses", {200}}, {"body", "<config><LANGUAGE value='en'/></config>"}}},
        {"too large",
         {{"path", "/config.xml"}, {"statuses", {200}}, {"body", "<r>" + std::string(1100000, ' ') + "</r>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->setFault(c.fault);
        start("demo", "t");
        EXPECT_TRUE(failedWith(Loading::kConfigFailed));
        EXPECT_TRUE(loading->messageShown());
        stage->removeChild(loading);
        server->clearFaults();
    }
}

TEST_F(ShellRoad, SiteAndKeyFailuresShowTheirMessageAndLeaveForTheSite) {
    // A configuration of the test's own, with its site node's key as given.
    auto config = [&](const std::string& node) {
        return "<root><config><LANGUAGE value='en'/><REQUEST_PATH value='" + server->baseUrl() + "/game/'/>" + node +
               "</config></root>";
    };
    const std::string site = "<SITE value='" + server->baseUrl() + "/site'/>";
    const std::string good = "AQAB";
    std::string odd512(86, 'A');
    odd512[0] = 'w';
    odd512[85] = 'B';
    struct Case {
        const char* what;
        std::string node, message;
        bool opens;
    } cases[] = {
        {"no site node", "<NODE site='other'/>",
         "Unable to find site:local ,Redirecting to login screen in 3 seconds...", false},
        {"no RSAKey", "<NODE site='local'>" + site + "</NODE>",
         "Invalid RSA key for site:local ,Redirecting to login screen in 3 seconds...", true},
        {"bad Base64", "<NODE site='local'>" + site + "<RSAKey PublicKeyModulus='###' publicExponent='AQAB'/></NODE>",
         "Invalid RSA key for site:local ,Redirecting to login screen in 3 seconds...", true},
        {"512 bits",
         "<NODE site='local'>" + site + "<RSAKey PublicKeyModulus='" + odd512 + "' publicExponent='" + good +
             "'/></NODE>",
         "Invalid RSA key for site:local ,Redirecting to login screen in 3 seconds...", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        server->setFault({{"path", "/config.xml"}, {"statuses", {200}}, {"body", config(c.node)}});
        start("demo", "t");
        ASSERT_TRUE(failedWith(c.message)) << loading->message();
        Runtime::instance().advance(3001);
        EXPECT_EQ(opened.empty(), !c.opens);
        stage->removeChild(loading);
        server->clearFaults();
    }
}

TEST_F(ShellRoad, ARoleListFailureShowsItsMessage) {
    server->setFault({{"path", "/game/loginselectlist"}, {"statuses", {500}}});
    start("demo", "t", makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(failedWith("Load selectList fail! Please try again later!"));
    EXPECT_FALSE(uncaught.empty()); // the error event still leaves the handler
}

TEST_F(ShellRoad, ADroppedRepollIsSentAgainAndSixInARowEndTheLogin) {
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); }));
    server->setFault({{"path", "/game/login"}, {"drop", true}});
    ASSERT_TRUE(runTo([&] { return loading->loginTries() >= 2; }));
    ASSERT_TRUE(runTo([&] { return requests("/game/login").size() >= 2; }));
    server->clearFaults();
    ASSERT_TRUE(runTo([&] { return loading->step() != "queue" && loading->step() != "login"; }));
    EXPECT_NE(loading->step(), "failed") << loading->message();

    stage->removeChild(loading);
    resetShell();
    server->clearLog();
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); }));
    server->setFault({{"path", "/game/login"}, {"drop", true}});
    ASSERT_TRUE(failedWith("Load selectList fail! please try again later!"));
    EXPECT_EQ(loading->loginTries(), 7); // the answered try, then six dropped
    EXPECT_FALSE(loading->queueShown());
}
