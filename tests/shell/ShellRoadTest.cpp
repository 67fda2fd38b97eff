// The shell's start against the development server's demo world, headless on
// the accelerated clock: language picker, role list, login with its queue,
// the client launch and the failures that must each end with a message.
#include "ShellRoadFixture.h"

#include "framework/ui/layer/SpriteLayer.h"

#include "platform/app/Security.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Record.h"
#include "platform/display/TextField.h"
#include "platform/util/Base64.h"
#include "platform/util/Digest.h"
#include "platform/util/Trace.h"
#include "support/TimedTrace.h"

#include <algorithm>

using namespace ambrel;
using shell::Loading;

namespace {

// The suite adds nothing of its own; the server, the clock, the shell under test and the lists of
// opened addresses and uncaught errors that the tests read are set up by the base fixture.
class ShellRoad : public shelltest::OnDemoWorld<> {};

} // namespace

namespace {

// The texts of every text field below the object, in display order.
std::vector<std::string> textsBelow(const DisplayObjectRef& root) {
    std::vector<std::string> out;
    // The walk is held in a std::function because the lambda calls itself, which a plain auto
    // variable cannot do in its own initializer. A node's own text is taken before its children
    // are visited in index order, and that gives the display order.
    std::function<void(const DisplayObjectRef&)> walk = [&](const DisplayObjectRef& d) {
        if (auto t = std::dynamic_pointer_cast<TextField>(d)) out.push_back(t->text());
        if (auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(d))
            for (int i = 0; i < c->numChildren(); ++i) walk(c->getChildAt(i));
    };
    // A null root gives an empty list, so a caller that needs the layer has to assert it
    // separately.
    if (root) walk(root);
    return out;
}

} // namespace

// Plays one complete start, from the picker to the client's scene, and then checks it from several
// sides: the server's request log, the trace, the server's decoded logins, the record handed to
// the client, the preferences and the texts on the stage. The checks come after the run because
// they compare the finished sequence.
TEST_F(ShellRoad, TheDemoRoadLogsInThroughTheQueueAndEndsInTheClientsScene) {
    using com::quillsen::ui::ComponentSetting;
    const std::string ficha = token("demo", "ambrel123");
    // The indices into the log further down count from here, so log[0] has to be the shell's first
    // request. The control request for the logins comes in between and is not expected in that
    // log.
    server->clearLog();
    httplib::Client control("127.0.0.1", server->port());
    // The server keeps the decoded logins of the whole suite.
    const std::size_t loginsBefore = nlohmann::json::parse(control.Get("/_control/logins")->body).size();
    // Held, so that the queue's re-polls are timed in virtual time alone.
    testsupport::HeldClock held(*clock);
    testsupport::TimedTrace trace;
    start("demo", ficha);
    pickEnglish();
    // The run stops at the first sight of the queue panel, so that its later absence is a real
    // change and the sampling below starts before the client's loading.
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); })) << loading->step() << loading->message();

    // The main loading screen's percentages, sampled every frame while it shows.
    std::vector<double> shown;
    // Set inside the sampling predicate. Without it, a view that never appeared would look the
    // same at the end as one that appeared and was hidden again.
    bool viewWasShown = false;
    // The predicate does the sampling as a side effect each time it is evaluated, before it tests
    // the scene. exists() is asked ahead of Instance(), so a view is read while there is one, and
    // equal neighbours are stored once: 10, 10, 25 becomes 10, 25.
    ASSERT_TRUE(runTo([&] {
        if (loading::MaxLoading::exists()) {
            viewWasShown = true;
            auto m = loading::MaxLoading::Instance();
            if (shown.empty() || shown.back() != m->target()) shown.push_back(m->target());
        }
        return clientScene() == "SPACE_SCENE";
    })) << loading->step()
        << " / " << loading->message();
    EXPECT_EQ(loading->step(), "client");
    EXPECT_FALSE(loading->queueShown());
    EXPECT_TRUE(viewWasShown);
    EXPECT_FALSE(loading::MaxLoading::exists()) << "the view hides when the client's core is set up";
    // This must hold before back() is used below, which is undefined on an empty vector. An empty
    // vector would also pass the sorted check without proving anything.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The client's own stage: 43.75 + its clamped figure, so 44 to 142.
    EXPECT_LE(shown.back(), 142);
    EXPECT_GT(shown.back(), 43) << "the client's own stage reached the view";
    EXPECT_TRUE(uncaught.empty()) << uncaught.front();

    // The requests of the road, in order.
    auto log = server->log();
    // Indices 0 to 4 are read next: the configuration, the role list and three logins. A shorter
    // log has to stop the test here.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0]["path"], "/config.xml");
    const double rnd = std::stod(queryValue(log[0], "rnd"));
    EXPECT_GE(rnd, 0);
    EXPECT_LT(rnd, 1);
    EXPECT_EQ(log[1]["path"], "/game/loginselectlist");
    // Two logins are answered with a place in the queue and the third is let in, which gives the
    // three entries at 2, 3 and 4 and the count of three tries.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(log[i]["path"], "/game/login") << i;
    EXPECT_EQ(requests("/game/login").size(), 3u);
    EXPECT_EQ(loading->loginTries(), 3);
    std::size_t at = 5;
    auto next = [&](const std::string& path) -> nlohmann::json {
        while (at < log.size() && log[at]["path"] != path) ++at;
        if (at == log.size()) {
            ADD_FAILURE() << path << " not requested in its place";
            return nlohmann::json{{"query", ""}};
        }
        return log[at++];
    };
    const auto checkList = next("/res/resouececheck.sq");
    next("/res/ui/en/swf/mainloading.swf");
    const auto background = next("/res/background.jpg");
    const auto core = next("/res/2.png");
    next("/res/ui/en/xml/xml.png");
    // The number is put through numberToString, so both sides are compared as text in one format.
    EXPECT_EQ(queryValue(checkList, "rnd"), numberToString(ComponentSetting::LOGIN_RND));
    EXPECT_EQ(queryValue(background, "rnd"), queryValue(checkList, "rnd")) << "one LOGIN_RND";
    EXPECT_GE(ComponentSetting::LOGIN_RND, 0);
    EXPECT_LT(ComponentSetting::LOGIN_RND, 10000);
    // The listed md5 is looked up under the key made by the installer itself from the resource
    // path and the core's code. The iterator is compared with end() before it is dereferenced.
    const auto coreMd5 = ComponentSetting::md5Dic.find(
        shell::MD5Installer::tableKey(ComponentSetting::RESOURCE_PATH, shell::NormalLuncher::CORE_CODE));
    ASSERT_NE(coreMd5, ComponentSetting::md5Dic.end());
    EXPECT_EQ(queryValue(core, "rnd"), coreMd5->second) << "the core is asked for by its listed md5";
    // One request means that the core is not fetched a second time on its way from the preload to
    // the launch.
    EXPECT_EQ(requests("/res/2.png").size(), 1u);
    EXPECT_TRUE(requests("/game/logReuest").empty());
    // The background preload is the new-account path's alone.
    EXPECT_FALSE(shell::LoginPreload::started(shell::LoginPreload::Stage::Normal));
    EXPECT_FALSE(shell::RegisterLuncher::current());

    // The queue's re-polls, 5000 ms after each queue answer.
    const auto tries = trace.timesOf("load login : ");
    const auto queued = trace.timesOf("dealy:");
    // Both sizes are asserted because the loop indexes tries 0 to 2 and queue answers 0 and 1. For
    // i = 1 it checks that try 0 came no later than answer 0, and that try 1 came 5000 ms after
    // that answer.
    ASSERT_EQ(tries.size(), 3u);
    ASSERT_EQ(queued.size(), 2u);
    for (int i = 1; i < 3; ++i) {
        EXPECT_LE(tries[i - 1], queued[i - 1]) << i;
        EXPECT_NEAR(tries[i] - queued[i - 1], 5000, 1e-6) << i; // the clock's rounding
    }

    auto logins = nlohmann::json::parse(control.Get("/_control/logins")->body);
    ASSERT_EQ(logins.size(), loginsBefore + 3);
    EXPECT_TRUE(logins.back()["tokenValid"].get<bool>());
    EXPECT_EQ(logins.back()["userId"].get<int>(), 1001);
    EXPECT_EQ(logins.back()["message"], "Login Succeed");

    // What the client was handed.
    auto info = loading->userInfo();
    EXPECT_EQ(info->get("userId").toInt32(), 1001);
    EXPECT_TRUE(info->get("isActive").toBoolean());
    const std::string temp = info->get("tempPassword").toString();
    // The client's key is the md5 hex of the temporary password. The next line ties that password
    // to the one the server decrypted from the login, so both ends hold the same value.
    EXPECT_EQ(info->get("key").toString(), util::md5Hex(std::string_view(temp)));
    EXPECT_EQ(logins.back()["tempPassword"].get<std::string>(), temp);
    // The site's public key, as the game client's RSA takes it.
    auto rsaKey = info->get("RSAkey").as<Record>();
    ASSERT_TRUE(rsaKey);
    auto keyNode = loading->config().descendants("RSAKey");
    ASSERT_FALSE(keyNode.empty());
    auto modulus = rsaKey->get("modulus").as<ByteArray>();
    ASSERT_TRUE(modulus);
    const auto served = util::base64Decode(*keyNode.front().attribute("PublicKeyModulus"));
    ASSERT_TRUE(served);
    // Leading zero bytes are dropped from the served modulus before comparing, since the client is
    // handed the number without them: 00 C5 01 is expected as C5 01.
    util::Bytes expected(*served);
    while (!expected.empty() && expected.front() == 0) expected.erase(expected.begin());
    EXPECT_EQ(modulus->bytes, expected);
    EXPECT_EQ(rsaKey->get("exponent").toNumber(), 65537);
    // The login's secrets stay out of the trace channel.
    const auto lastLogin = requests("/game/login").back();
    ASSERT_TRUE(lastLogin.contains("body"));
    const std::string body = lastLogin["body"].get<std::string>();
    // Forty characters of the encrypted field are enough to recognise it in a trace line. The
    // length is asserted because an empty prefix would be found in every line and a very short one
    // might match by chance.
    const std::string p = formValue(body, "p").substr(0, 40);
    ASSERT_EQ(p.size(), 40u);
    // The temporary password is looked for between bars, as a field of the joined login text,
    // while the token and the encrypted prefix are looked for anywhere in the line.
    for (const auto& line : trace.texts()) {
        EXPECT_EQ(line.find(ficha), std::string::npos) << line;
        EXPECT_EQ(line.find("|" + temp + "|"), std::string::npos) << line;
        EXPECT_EQ(line.find(p), std::string::npos) << line;
    }
    EXPECT_EQ(*loading->config().child("LANGUAGE").attribute("value"), "en");
    auto socket = loading->config().descendants("SocktPath");
    ASSERT_EQ(socket.size(), 1u);
    EXPECT_EQ(*socket.front().attribute("value"), "127.0.0.1");
    // The same host and port come back in the scene's text at the end of the test, which shows
    // that this value travelled from the configuration to the client.
    EXPECT_EQ(*socket.front().attribute("SocketPort"), "9");
    // The game socket's policy is asked of its host on port 843.
    ASSERT_FALSE(Security::policyFiles().empty());
    EXPECT_EQ(Security::policyFiles().back(), "xmlsocket://127.0.0.1:843");
    // The template path's version list.
    EXPECT_EQ(ComponentSetting::TEMPLATE_PATH, server->baseUrl() + "/template/");
    EXPECT_EQ(ComponentSetting::VERTION_PATH, server->baseUrl() + "/template/version.xml");

    auto prefs = SharedObject::getLocal("tavenmoor_prefs", "/")->data();
    // No idioma was given at the start, so the choice made in the picker is stored both as the
    // saved and as the current language, next to the list that was offered.
    EXPECT_EQ(prefs->get("idioma").toString(), "en");
    EXPECT_EQ(prefs->get("idiomaAtual").toString(), "en");
    EXPECT_EQ(prefs->get("idiomasDisponiveis").toString(), "zh_cn,es,tr,en");

    // The client's scene greets the player and names the socket it was given.
    auto layer = com::quillsen::ui::LayerManager::Instance()->getLayerByType(5);
    ASSERT_TRUE(layer);
    const auto texts = textsBelow(layer);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Welcome to Ambrel, demo!"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Game server: 127.0.0.1:9"), texts.end());
}

// Each case is refused by the server, one after a queue answer and one at the first try. Both
// start with idioma set, so no picker stands between the start and the login.
TEST_F(ShellRoad, RefusedLoginsShowTheirTextWithTheQueuePanelGoneAndLeaveForTheSiteAfter3000ms) {
    struct Case {
        const char* what;
        std::string login, senha, message;
        bool queuedFirst;
    } cases[] = {
        {"banned after a queue answer", "banido", "banido1", "This account is banned.", true},
        {"a token not issued", "demo", "", "Login Failed", false},
    };
    // Held: the leave timer starts in the frame that shows the message, so
    // the time read after that frame is the timer's start.
    testsupport::HeldClock held(*clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty senha marks the case that asks for no token. The fixed text used in its place
        // has the form of a token but was not issued by the server.
        const std::string ficha = c.senha.empty() ? "0123456789abcdef0123456789abcdef" : token(c.login, c.senha);
        start(c.login, ficha, makeRecord({{"idioma", Value("en")}}));
        if (c.queuedFirst) {
            // The panel has to be seen first; otherwise the check that it is gone after the
            // refusal would prove nothing for this case.
            ASSERT_TRUE(runTo([&] { return loading->queueShown(); }));
        }
        ASSERT_TRUE(failedWith(c.message + kRedirect)) << loading->message();
        EXPECT_FALSE(loading->queueShown());
        EXPECT_EQ(loading->step(), "failed");
        // The message is seen on its own before the shell leaves.
        if (c.queuedFirst) {
            Runtime::instance().runFrame();
            shot("shell-refusal.png");
        }
        // The two steps bracket the delay: 2900 ms after the message nothing has been opened, and
        // at 3100 ms the site has been opened exactly once.
        Runtime::instance().advance(3000 - 100);
        EXPECT_TRUE(opened.empty());
        Runtime::instance().advance(200);
        EXPECT_EQ(opened, std::vector<std::string>{server->baseUrl() + "/site"});
        // idioma of the start parameters touched no store.
        EXPECT_FALSE(SharedObject::getLocal("tavenmoor_prefs", "/")->data()->has("idiomaAtual"));
        stopShell();
    }
}

// The two start parameters are varied one at a time. Each case is refused at the login, which
// shows both things at once: the path the login went to and the address the shell leaves for.
TEST_F(ShellRoad, P2ChoosesTheLoginPathAndSteamTheSiteAddress) {
    // The demo's configuration with a STEAMSITE on its site node.
    httplib::Client control("127.0.0.1", server->port());
    auto served = control.Get("/config.xml");
    ASSERT_TRUE(served && served->status == 200);
    std::string config = served->body;
    const auto node = config.find("<NODE site=\"local\"");
    ASSERT_NE(node, std::string::npos);
    const auto nodeEnd = config.find('>', node);
    ASSERT_NE(nodeEnd, std::string::npos);
    // The new element goes directly behind the '>' of the node's start tag and becomes its first
    // child. This needs a node with content: after a self-closing tag the element would land
    // beside the node and not in it.
    config.insert(nodeEnd + 1, "<STEAMSITE value=\"" + server->baseUrl() + "/steam\"/>");
    struct Case {
        const char* what;
        const char* p2;    // nullptr: not given
        const char* steam; // nullptr: not given
        const char* path;
        const char* leavesFor;
    } cases[] = {
        {"neither", nullptr, nullptr, "/game/login", "/site"},
        {"p2 undefined", "undefined", nullptr, "/game/login", "/site"},
        {"p2 set", "7", nullptr, "/game/login2", "/site"},
        {"steam 1", nullptr, "1", "/game/login", "/steam"},
        {"steam 0", nullptr, "0", "/game/login", "/site"},
    };
    // Held: the leave timer starts in the frame that shows the message.
    testsupport::HeldClock held(*clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->setFault({{"path", "/config.xml"}, {"statuses", {200}}, {"body", config}});
        auto extra = makeRecord({{"idioma", Value("en")}});
        // A null pointer leaves the key out of the start parameters altogether, which differs from
        // passing an empty text.
        if (c.p2) extra->set("p2", Value(c.p2));
        if (c.steam) extra->set("steam", Value(c.steam));
        // A token the portal never issued: refused at once, with no queue.
        start("demo", "0123456789abcdef0123456789abcdef", extra);
        ASSERT_TRUE(failedWith("Login Failed" + kRedirect)) << loading->message();
        // The path not expected is checked as well, so a shell that asked both would fail.
        const auto other = std::string(c.path) == "/game/login" ? "/game/login2" : "/game/login";
        const auto logins = requests(c.path);
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_TRUE(requests(other).empty());
        // The text "undefined" keeps the plain path but is still sent as the value of p2. When p2
        // is not given, the form value is empty.
        EXPECT_EQ(formValue(logins.front()["body"].get<std::string>(), "p2"), c.p2 ? c.p2 : "");
        // STEAM follows the text "1", so "0" leaves it false although the parameter is present.
        // The null test comes first because a std::string must not be built from a null pointer.
        EXPECT_EQ(com::quillsen::ui::ComponentSetting::STEAM, c.steam && std::string(c.steam) == "1");
        Runtime::instance().advance(3000);
        EXPECT_EQ(opened, std::vector<std::string>{server->baseUrl() + c.leavesFor});
        stopShell();
    }
}

// Four ways for the configuration to fail share one message; what tells them apart is whether an
// error event is thrown as well.
TEST_F(ShellRoad, ConfigurationFailuresShowTheirMessage) {
    // A document that arrived but cannot be used still throws the error
    // event after the text; a request that failed only shows it.
    struct Case {
        // The last body is well-formed XML of 1100000 spaces in a root without a config. Had it
        // been read, it would have behaved like the "no config" case and thrown, so throws = false
        // shows that it was refused for its size.
        const char* what;
        nlohmann::json fault;
        bool throws;
    } cases[] = {
        {"500", {{"path", "/config.xml"}, {"statuses", {500}}}, false},
        {"not XML", {{"path", "/config.xml"}, {"statuses", {200}}, {"body", "<root><config>"}}, true},
        {"no config",
         {{"path", "/config.xml"}, {"statuses", {200}}, {"body", "<config><LANGUAGE value='en'/></config>"}},
         true},
        {"too large",
         {{"path", "/config.xml"}, {"statuses", {200}}, {"body", "<r>" + std::string(1100000, ' ') + "</r>"}},
         false},
    };
    // The centre message field: the shell's own text field, in the middle
    // of the stage, and placed so again on a resize.
    auto centre = [&]() -> TextFieldRef {
        // The field is found by its text, since it is compared with the message of the moment. A
        // null result means that no direct child of the shell shows that message.
        for (int i = 0; i < loading->numChildren(); ++i)
            if (auto t = std::dynamic_pointer_cast<TextField>(loading->getChildAt(i));
                t && t->text() == loading->message())
                return t;
        return nullptr;
    };
    auto expectCentred = [&](const TextFieldRef& t) {
        EXPECT_DOUBLE_EQ(t->x(), (stage->stageWidth() - t->width()) / 2);
        EXPECT_DOUBLE_EQ(t->y(), (stage->stageHeight() - t->height()) / 2);
    };
    // The resize is tried in the first case and skipped in the others, since the field is built
    // the same way for every message.
    bool resized = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->setFault(c.fault);
        // Both lists are emptied for each case. The last case expects no error and follows two
        // that throw, so leftovers would make it fail.
        uncaught.clear();
        uncaughtTypes.clear();
        start("demo", "t");
        EXPECT_TRUE(failedWith("Load config file fail! Please try again later!"));
        EXPECT_TRUE(loading->messageShown());
        EXPECT_EQ(!uncaught.empty(), c.throws);
        if (c.throws) {
            // The error event that leaves the handler: its type and its text.
            ASSERT_FALSE(uncaughtTypes.empty());
            EXPECT_EQ(uncaughtTypes.back(), "SELECTLIST_LOAD_ERROR");
            EXPECT_NE(uncaught.back().find("Load config file fail! Please try again later!"), std::string::npos)
                << uncaught.back();
        }
        auto field = centre();
        ASSERT_TRUE(field);
        // Arial 18 bold in 0xFFE186, centred and sized about its centre, deaf
        // to the pointer.
        const auto format = field->defaultTextFormat();
        EXPECT_EQ(format.font.value_or(""), "Arial");
        EXPECT_EQ(format.size.value_or(0), 18);
        EXPECT_TRUE(format.bold.value_or(false));
        EXPECT_EQ(format.color.value_or(0), 0xFFE186u);
        EXPECT_EQ(format.align.value_or(""), "center");
        EXPECT_EQ(field->autoSize(), "center");
        EXPECT_FALSE(field->mouseEnabled());
        expectCentred(field);
        if (!resized) {
            resized = true;
            // Without scaling, the stage's size follows the window, which the assertion on 1300
            // confirms. The field must then move: with an unchanged width its x grows by (1300 -
            // 1000) / 2 = 150.
            stage->setScaleMode("noScale");
            host->resizeScreen(1300, 740);
            ASSERT_EQ(stage->stageWidth(), 1300);
            expectCentred(field);
            EXPECT_GT(field->x(), (1300 - 1000) / 2.0);
            // The window goes back to 1000 by 600, so the field is checked in both directions and
            // the following cases run at that size.
            host->resizeScreen(1000, 600);
            expectCentred(field);
        }
        stage->removeChild(loading);
        server->clearFaults();
    }
}

// The configuration loads in each case but its site node is missing or its key cannot be used. The
// last case has a usable key and shows that the refusals before it come from the key and not from
// the rest of the test's document.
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
    // 128 bytes make 1024 bits. 0xC5 has its top bit set, so the number has its full length, and
    // the final 0x01 makes it odd, as an RSA modulus must be.
    util::Bytes modulus(128, 0xC5);
    modulus.back() = 0x01;
    const std::string odd1024 = util::base64Encode(util::ByteView(modulus));
    struct Case {
        const char* what;
        std::string node, message;
        // False for the case without a matching node: the address to leave for stands inside that
        // node, so the message announces a redirect but nothing is opened.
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
        {"even exponent",
         "<NODE site='local'>" + site + "<RSAKey PublicKeyModulus='" + odd1024 + "' publicExponent='AQAA'/></NODE>",
         "Invalid RSA key for site:local ,Redirecting to login screen in 3 seconds...", true},
        // The control: a well-formed key gets as far as the login, where the
        // server cannot decrypt p under its own key.
        {"a well-formed key",
         "<NODE site='local'>" + site + "<RSAKey PublicKeyModulus='" + odd1024 + "' publicExponent='" + good +
             "'/></NODE>",
         "Server Busy" + kRedirect, true},
    };
    testsupport::HeldClock held(*clock); // the leave timer timed from the message's frame
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied by hand, because the check at 2900 ms expects no address at all and the case
        // before may have opened one.
        opened.clear();
        server->setFault({{"path", "/config.xml"}, {"statuses", {200}}, {"body", config(c.node)}});
        start("demo", "t");
        ASSERT_TRUE(failedWith(c.message)) << loading->message();
        Runtime::instance().advance(3000 - 100);
        EXPECT_TRUE(opened.empty());
        Runtime::instance().advance(200);
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{server->baseUrl() + "/site"} : std::vector<std::string>{});
        stopShell();
    }
}

// A table of the language's sources and their priority. Each row gives the offer, the start
// parameters and the stored choice, and then what must be in force and what must be in the store
// afterwards.
TEST_F(ShellRoad, TheLanguageComesFromIdiomaThenTheStoredChoiceThenThePicker) {
    // The key is well-formed so that the shell gets past its key check and asks for the role list,
    // which is where the rows without a picker are observed.
    util::Bytes modulus(128, 0xC5);
    modulus.back() = 0x01;
    auto config = [&](const std::string& idiomas) {
        // LANGUAGE is zh_cn here and stays so when nothing is chosen. With "es" as the single
        // offer there is no picker, and the language is still zh_cn, not es.
        return "<root><config><LANGUAGE value='zh_cn'/><IDIOMAS value='" + idiomas + "'/><REQUEST_PATH value='" +
               server->baseUrl() + "/game/'/><NODE site='local'><RSAKey PublicKeyModulus='" +
               util::base64Encode(util::ByteView(modulus)) + "' publicExponent='AQAB'/></NODE></config></root>";
    };
    const std::string four = "zh_cn,es,tr,en";
    struct Case {
        // The rows with escolheIdioma show the difference between using and saving: tr is stored
        // and en is picked. With 1 the run uses en while the store keeps tr; with 2 both become
        // en. An offered idioma changes the run alone and writes nothing.
        const char* what;
        std::string idiomas, idioma, escolhe, stored;
        bool picker;          // the picker opens; "en" is chosen in it
        std::string language; // LANGUAGE when the role list is asked
        // idioma, idiomaAtual and idiomasDisponiveis afterwards ("-": absent)
        std::string storedAfter, currentAfter, offered;
    } cases[] = {
        {"idioma offered", four, "es", "", "tr", false, "es", "tr", "-", "-"},
        {"idioma not offered, a stored choice", four, "fr", "", "tr", false, "tr", "tr", "tr", four},
        {"no choice stored", four, "", "", "", true, "en", "en", "en", four},
        {"a stored choice not offered", four, "", "", "ar", true, "en", "en", "en", four},
        {"escolheIdioma 1: asked, not saved", four, "", "1", "tr", true, "en", "tr", "tr", four},
        {"escolheIdioma 2: asked and saved", four, "", "2", "tr", true, "en", "en", "en", four},
        {"one language", "es", "", "2", "", false, "zh_cn", "-", "zh_cn", "es"},
        {"none the picker knows", "ar,fr", "", "", "", false, "zh_cn", "-", "zh_cn", "ar,fr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto prefs = SharedObject::getLocal("tavenmoor_prefs", "/");
        // The store outlives a shell, so each row clears it, writes its own choice if it has one
        // and flushes, all before the start reads it.
        prefs->clear();
        if (!c.stored.empty()) prefs->setProperty("idioma", Value(c.stored));
        prefs->flush();
        server->setFault({{"path", "/config.xml"}, {"statuses", {200}}, {"body", config(c.idiomas)}});
        auto extra = makeRecord();
        if (!c.idioma.empty()) extra->set("idioma", Value(c.idioma));
        if (!c.escolhe.empty()) extra->set("escolheIdioma", Value(c.escolhe));
        start("demo", "t", extra);
        // Waits for whichever comes first, the picker or the role list request, and lets the next
        // lines decide if it was the right one. Waiting for the expected one alone would end in a
        // timeout with less to tell.
        ASSERT_TRUE(runTo([&] { return loading->step() == "picker" || !requests("/game/loginselectlist").empty(); }))
            << loading->step() << loading->message();
        EXPECT_EQ(loading->step() == "picker", c.picker);
        EXPECT_EQ(loading::currentPicker() != nullptr, c.picker);
        if (c.picker) {
            // No frame is run between the choice and the checks, so choose() must have changed the
            // step, the language and the store by the time it returns.
            loading::currentPicker()->choose("en");
            EXPECT_NE(loading->step(), "picker");
        }
        EXPECT_EQ(*loading->config().child("LANGUAGE").attribute("value"), c.language);
        auto data = SharedObject::getLocal("tavenmoor_prefs", "/")->data();
        // An absent key becomes "-", which keeps it apart from a key that holds an empty text.
        auto stored = [&](const char* key) { return data->has(key) ? data->get(key).toString() : std::string("-"); };
        EXPECT_EQ(stored("idioma"), c.storedAfter);
        EXPECT_EQ(stored("idiomaAtual"), c.currentAfter);
        EXPECT_EQ(stored("idiomasDisponiveis"), c.offered);
        stopShell();
    }
}

// Covers an empty value, a missing attribute and a missing element. There is no IDIOMAS in the
// document, so no picker may open.
TEST_F(ShellRoad, AnEmptyOrMissingLanguageIsZhCn) {
    util::Bytes modulus(128, 0xC5);
    modulus.back() = 0x01;
    const std::string key = "<NODE site='local'><RSAKey PublicKeyModulus='" +
                            util::base64Encode(util::ByteView(modulus)) + "' publicExponent='AQAB'/></NODE>";
    for (const std::string language : {"<LANGUAGE value=''/>", "<LANGUAGE/>", ""}) {
        SCOPED_TRACE(language.empty() ? "no LANGUAGE" : language);
        server->setFault({{"path", "/config.xml"},
                          {"statuses", {200}},
                          {"body", "<root><config>" + language + "<REQUEST_PATH value='" + server->baseUrl() +
                                       "/game/'/>" + key + "</config></root>"}});
        start("demo", "t", makeRecord());
        ASSERT_TRUE(runTo([&] { return loading->step() == "picker" || !requests("/game/loginselectlist").empty(); }))
            << loading->step() << loading->message();
        EXPECT_NE(loading->step(), "picker") << "only zh_cn is offered";
        // In the third round the document has no LANGUAGE at all, so finding the element here
        // means the shell added it.
        ASSERT_TRUE(loading->config().child("LANGUAGE"));
        EXPECT_EQ(*loading->config().child("LANGUAGE").attribute("value"), "zh_cn");
        stopShell();
    }
}

// Unlike a configuration answered with 500, a role list answered with 500 shows its text and
// throws the error event too.
TEST_F(ShellRoad, ARoleListFailureShowsItsMessage) {
    server->setFault({{"path", "/game/loginselectlist"}, {"statuses", {500}}});
    start("demo", "t", makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(failedWith("Load selectList fail! Please try again later!"));
    EXPECT_FALSE(uncaught.empty()); // the error event still leaves the handler
    ASSERT_FALSE(uncaughtTypes.empty());
    EXPECT_EQ(uncaughtTypes.back(), "SELECTLIST_LOAD_ERROR");
}

// The three answers are accepted as role lists and the login goes ahead with user id 0. The ID and
// the Active flag are read independently: an unusable ID with Active='true' still gives an active
// user.
TEST_F(ShellRoad, ARoleListWithoutAnItemOrANumericIdLogsInWithUserId0) {
    struct Case {
        const char* what;
        std::string answer;
        bool active;
    } cases[] = {
        {"no Item", "<Result/>", false},
        {"an ID that is no number", "<Result><Item ID='abc' Active='true'/></Result>", true},
        {"an ID past 32 bits", "<Result><Item ID='4294967297' Active='false'/></Result>", false},
    };
    httplib::Client control("127.0.0.1", server->port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->setFault({{"path", "/game/loginselectlist"}, {"statuses", {200}}, {"body", c.answer}});
        // A real token is used, so the refusal can be put down to the user id; tokenValid is
        // checked below for the same reason.
        start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
        // The server finds no role of that id for the account.
        ASSERT_TRUE(failedWith("Login Failed" + kRedirect)) << loading->step() << loading->message();
        auto logins = nlohmann::json::parse(control.Get("/_control/logins")->body);
        ASSERT_FALSE(logins.empty());
        // The last entry belongs to this case, because its login has just been answered and new
        // logins are added at the end.
        EXPECT_EQ(logins.back()["userId"].get<int>(), 0);
        EXPECT_TRUE(logins.back()["tokenValid"].get<bool>());
        EXPECT_EQ(loading->userInfo()->get("isActive").toBoolean(), c.active);
        stopShell();
    }
}

// Two runs: in the first the connection recovers after a dropped re-poll, in the second it stays
// down until the shell gives up.
TEST_F(ShellRoad, ADroppedRepollIsSentAgainAndSixInARowEndTheLogin) {
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); }));
    // The fault is set once the queue shows, so the first try has been answered and the drops hit
    // the re-polls.
    server->setFault({{"path", "/game/login"}, {"drop", true}});
    ASSERT_TRUE(runTo([&] { return loading->loginTries() >= 2; }));
    // The shell's own count rises when it sends; the server's log shows that the dropped request
    // arrived. Both are awaited before the fault is lifted.
    ASSERT_TRUE(runTo([&] { return requests("/game/login").size() >= 2; }));
    server->clearFaults();
    ASSERT_TRUE(runTo([&] { return loading->step() != "queue" && loading->step() != "login"; }));
    EXPECT_NE(loading->step(), "failed") << loading->message();

    stage->removeChild(loading);
    // The second run needs a new shell with its counters at the start, so the first is taken off
    // the stage, the shell's state is reset and the log is emptied.
    resetShell();
    server->clearLog();
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return loading->queueShown(); }));
    server->setFault({{"path", "/game/login"}, {"drop", true}});
    // The login's text has a small "please" where the role list's has a capital one, so the
    // comparison also tells which request failed.
    ASSERT_TRUE(failedWith("Load selectList fail! please try again later!"));
    EXPECT_EQ(loading->loginTries(), 7); // the answered try, then six dropped
    EXPECT_FALSE(loading->queueShown());
    EXPECT_FALSE(uncaught.empty()); // the error event still leaves the handler
}

TEST_F(ShellRoad, AQueueAnswerBetweenDropsStartsTheCountOfFailedTriesAgain) {
    util::TraceCapture trace;
    // Counts the trace lines that begin with the prefix; rfind with position 0 looks at the start
    // of the line and nowhere else.
    auto count = [&](const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& line : trace.lines())
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    };
    auto queueAnswers = [&] { return count("dealy:"); };
    auto failedTries = [&] { return count("LoginQueue: a login try failed"); };
    start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
    ASSERT_TRUE(runTo([&] { return queueAnswers() == 1; }));
    // Four drops, the demo's second queue answer, four drops again: eight
    // failed tries, never more than four in a row.
    server->setFault({{"path", "/game/login"}, {"drop", true}});
    // The fault is lifted as soon as the fourth failure is traced, before six in a row can end the
    // login. The count is a running total, which is why the second round waits for 8.
    ASSERT_TRUE(runTo([&] { return failedTries() == 4; }));
    server->clearFaults();
    ASSERT_TRUE(runTo([&] { return queueAnswers() == 2; })) << loading->step() << " / " << loading->message();
    server->setFault({{"path", "/game/login"}, {"drop", true}});
    ASSERT_TRUE(runTo([&] { return failedTries() == 8; })) << loading->step() << " / " << loading->message();
    server->clearFaults();
    ASSERT_TRUE(runTo([&] { return loading->step() != "queue" && loading->step() != "login"; }));
    EXPECT_NE(loading->step(), "failed") << loading->message();
    // One queue answer, four drops, a second queue answer, four drops and the login that is let
    // in: 1 + 4 + 1 + 4 + 1 = 11.
    EXPECT_EQ(loading->loginTries(), 11);
}

TEST_F(ShellRoad, AnswersPastTheirCapOrNotXmlFailAsTheNetworkWould) {
    // Each body would be read as an answer of its own if it were let through.
    const std::string padding(70 * 1024, ' ');
    struct Case {
        const char* what;
        std::string path, body, message;
    } cases[] = {
        {"a role list past 64 KiB", "/game/loginselectlist", "<Result>" + padding + "</Result>",
         "Load selectList fail! Please try again later!"},
        {"a role list not XML", "/game/loginselectlist", "<Result><Item ID='1001'",
         "Load selectList fail! Please try again later!"},
        {"a login answer past 64 KiB", "/game/login",
         "<Result message='Login Invalidation' value='false'>" + padding + "</Result>",
         "Load selectList fail! please try again later!"},
        {"a login answer not XML", "/game/login", "<Result message='Login Succeed' userId='1001'",
         "Load selectList fail! please try again later!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must throw an error of its own, and one left over from the case before would
        // hide that it did not.
        uncaught.clear();
        server->setFault({{"path", c.path}, {"statuses", {200}}, {"body", c.body}});
        start("demo", token("demo", "ambrel123"), makeRecord({{"idioma", Value("en")}}));
        ASSERT_TRUE(failedWith(c.message)) << loading->step() << " / " << loading->message();
        EXPECT_FALSE(uncaught.empty());
        stopShell();
    }
}
