// The page-script bridge over its three settings: no page (a device), a page,
// and a page inside a desktop wrapper.
#include "shell/manager/ExternalInterfaceManager.h"
#include "shell/manager/LanguageMgr.h"

#include "platform/app/Browser.h"
#include "platform/app/ExternalInterface.h"
#include "platform/app/Security.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Event.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/Mouse.h"
#include "platform/util/Json.h"

#include "support/FakePage.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

using namespace ambrel;
using manager::DesktopManager;
using manager::ExternalInterfaceManager;
using testsupport::FakePage;

namespace {

// The table test prints the setting as a number in its trace, so a failure that names 0, 1 or 2
// means NoPage, Page or Desktop, and moving an enumerator changes what those messages mean.
enum class Setting { NoPage, Page, Desktop };

// The bridge, the translation table, the browser handler and the container hook live outside the
// test object, so the fixture resets or installs them around a test. A test picks a setting with
// enter(), or installs the page itself, runs operations and compares what was recorded.
struct PageBridgeTest : testsupport::PlatformTest {
    // Holds what did not go through the page. record() lists these entries after the page's calls,
    // so a comparison shows the order inside each group but not between a page call and a browser
    // open.
    std::vector<std::string> seen; // page calls, browser opens and container commands, in order
    std::shared_ptr<FakePage> page;

    void SetUp() override {
        ExternalInterfaceManager::resetForTests();
        manager::LanguageMgr::reset();
        Browser::setHandler([this](const std::string& url) { seen.push_back("open " + url); });
        setFscommandHook([this](const std::string& c, const std::string& a) { seen.push_back("fs " + c + " " + a); });
    }
    void TearDown() override {
        // The hook captured this fixture, so it has to go before the fixture does; a later command
        // would otherwise write to a dead vector.
        setFscommandHook(nullptr);
        ExternalInterfaceManager::resetForTests();
        manager::LanguageMgr::reset();
    }
    // Puts the bridge in a setting; the desktop wrapper answers "SetIsDesktop".
    void enter(Setting s) {
        if (s == Setting::NoPage) return;
        page = FakePage::install();
        if (s == Setting::Desktop) {
            // The question goes out first and the answer is queued with callLater, so it takes a
            // run of the frame before isDesktop() turns true.
            DesktopManager::Instance()->checkIsDesktop();
            page->callLater("SetIsDesktop");
            Runtime::instance().runFrame();
            // A fatal assertion ends this helper and not the test that called it: after a failure
            // the calls below are not cleared, and the question itself shows up in the next
            // record.
            ASSERT_TRUE(DesktopManager::Instance()->isDesktop());
        }
        page->calls.clear();
    }
    std::vector<std::string> record() {
        std::vector<std::string> out;
        if (page)
            for (const auto& c : page->calls) out.push_back("call " + c.text());
        for (auto& s : seen) out.push_back(s);
        return out;
    }
};

// Undoes topAddressScript: checks the fixed text around the address, cuts it off and parses what
// is left as JSON. The script function(){window.top.location.href="x";} leaves "x" with its
// quotes, which parses to the one letter x. The checks are non-fatal, and the caller compares the
// text that comes back.
std::string decodeLiteral(const std::string& script) {
    const std::string head = "function(){window.top.location.href=";
    const std::string tail = ";}";
    EXPECT_EQ(script.rfind(head, 0), 0u) << script;
    EXPECT_GE(script.size(), head.size() + tail.size());
    const std::string literal = script.substr(head.size(), script.size() - head.size() - tail.size());
    // The literal is plain ASCII and holds no character a page's markup or a
    // script's line structure would read.
    for (unsigned char c : literal) {
        // The loop variable is unsigned so that a UTF-8 byte such as 0xC3 counts as 195 and fails
        // here; as a signed char it would be negative and pass the upper bound.
        EXPECT_LT(c, 0x7F) << script;
        EXPECT_GE(c, 0x20) << script;
        EXPECT_EQ(std::string("'<>&").find(static_cast<char>(c)), std::string::npos) << script;
    }
    auto json = util::Json::parse(literal);
    EXPECT_TRUE(json && json->is_string()) << literal;
    return json && json->is_string() ? json->get<std::string>() : std::string("<bad literal>");
}

} // namespace

// Runs the 19 rows in the three settings, 57 runs, and compares what a run sent to the page, the
// browser or the container. A new operation needs a row with an expected list for each setting; an
// empty list is a claim that nothing was sent at all.
TEST_F(PageBridgeTest, EveryOperationInEachSetting) {
    struct Case {
        const char* what;
        std::function<void(ExternalInterfaceManager&)> run;
        std::vector<std::string> noPage, page, desktop;
    };
    const std::string site = "https://portal.example/entrar";
    // The expected script comes from the code under test, so this table shows when the top address
    // is set; how the address is written into the script is left to the decoding test below.
    const std::string top = "call " + ExternalInterfaceManager::topAddressScript(site) + "()";
    // The rows to watch are those that differ by setting. leaveToLoginPath opens the address
    // without a page, sets the top address in a page and calls WindowReturn() in a wrapper.
    // existGame with true opens a window in a page but calls navigateToURL in a wrapper, and with
    // false it calls ExitGameToLogin() there first. setFavorite does nothing in a wrapper. The
    // javascript: and file: addresses are dropped, yet WindowReturn() still goes out because it
    // carries no address.
    const Case cases[] = {
        {"isSafeFlash", [](auto& m) { m.isSafeFlash(); }, {}, {"call isSafeFlash(50,0,0,0)"},
         {"call isSafeFlash(50,0,0,0)"}},
        {"setSelfAdapting", [](auto& m) { m.setSelfAdapting(); }, {}, {"call setSelfAdapting()"},
         {"call setSelfAdapting()"}},
        {"setExternalInfo", [](auto& m) { m.setExternalInfo("Ambrel Online", "1.0.7"); }, {},
         {"call SetTitleText(Ambrel Online)", "call SetVerText(1.0.7)"},
         {"call SetTitleText(Ambrel Online)", "call SetVerText(1.0.7)"}},
        {"returnHome", [](auto& m) { m.returnHome(); }, {}, {"call setAllowLeave()"}, {"call setAllowLeave()"}},
        {"syncDesktopTime", [](auto& m) { m.syncDesktopTime(1234.5); }, {}, {"call SyncDesktopTimer(1234.5)"},
         {"call SyncDesktopTimer(1234.5)"}},
        {"refreshWebSite", [](auto& m) { m.refreshWebSite(); }, {},
         {"call function(){window.top.location.reload();}()"}, {"call function(){window.top.location.reload();}()"}},
        {"setFirstLeave", [](auto& m) { m.setFirstLeave("local", "demo"); }, {},
         {"call ostra909.sendevent(playercreated,local,demo)", "call setFirstLeave()"},
         {"call ostra909.sendevent(playercreated,local,demo)", "call setFirstLeave()"}},
        {"setEnterGameEvent", [](auto& m) { m.setEnterGameEvent("local", "demo"); }, {},
         {"call ostra909.sendevent(entergame,local,demo)"}, {"call ostra909.sendevent(entergame,local,demo)"}},
        {"AASRegisterPath", [&](auto& m) { m.AASRegisterPath(site); }, {}, {"open " + site}, {"open " + site}},
        {"existGame new", [&](auto& m) { m.existGame(site, true); }, {}, {"open " + site},
         {"call navigateToURL(" + site + ")"}},
        {"existGame same", [&](auto& m) { m.existGame(site, false); }, {}, {top}, {"call ExitGameToLogin()", top}},
        {"leaveToLoginPath", [&](auto& m) { m.leaveToLoginPath(site); }, {"open " + site}, {top},
         {"call WindowReturn()"}},
        {"navigateToStore", [](auto& m) { m.navigateToStore("Ambrel", "  https://a.example/x \t"); }, {},
         {"call addfavorite(https://a.example/x,Ambrel)", "call addToFavorite()"},
         {"call addfavorite(https://a.example/x,Ambrel)", "call addToFavorite()"}},
        {"setFavorite", [](auto& m) { m.setFavorite("https://a.example/", "Ambrel"); }, {},
         {"call addfavorite(https://a.example/,Ambrel)"}, {}},
        {"initNews", [](auto& m) { m.initNews("3"); }, {"fs initNews Novidades|Leia tudo3"},
         {"fs initNews Novidades|Leia tudo3"}, {"fs initNews Novidades|Leia tudo3"}},
        {"javascript: address, same window", [](auto& m) { m.existGame("javascript:alert(1)", false); }, {}, {},
         {}},
        {"javascript: address, login path", [](auto& m) { m.leaveToLoginPath("javascript:alert(1)"); }, {}, {},
         {"call WindowReturn()"}},
        {"javascript: address, register", [](auto& m) { m.AASRegisterPath("javascript:alert(1)"); }, {}, {}, {}},
        {"file: address, new window", [](auto& m) { m.existGame("file:///etc/passwd", true); }, {}, {}, {}},
    };
    for (Setting setting : {Setting::NoPage, Setting::Page, Setting::Desktop}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in setting " + std::to_string(static_cast<int>(setting)));
            // The bridge and the desktop answer are shared objects, so a row starts from a full
            // reset; without it the answer given in one run could carry over to the next.
            ExternalInterfaceManager::resetForTests();
            ExternalInterface::reset();
            setFscommandHook([this](const std::string& cmd, const std::string& a) { seen.push_back("fs " + cmd + " " + a); });
            seen.clear();
            page = nullptr;
            // initNews joins these two texts with a bar and puts its argument straight after them,
            // so the argument 3 gives Novidades|Leia tudo3.
            manager::LanguageMgr::setup(Value(makeRecord(
                {{"languages", Value(makeRecord({{"manager.ExternalInterfaceManager.newsTitle", Value("Novidades")},
                                                 {"manager.ExternalInterfaceManager.newsContent",
                                                  Value("Leia tudo")}}))}})));
            enter(setting);
            c.run(*ExternalInterfaceManager::instance());
            const auto& want =
                setting == Setting::NoPage ? c.noPage : (setting == Setting::Page ? c.page : c.desktop);
            EXPECT_EQ(record(), want);
        }
    }
}

TEST_F(PageBridgeTest, WithoutAPageNothingIsRegisteredAndTheDesktopQuestionIsNo) {
    auto& m = *ExternalInterfaceManager::instance();
    m.setup();
    DesktopManager::Instance()->checkIsDesktop();
    EXPECT_FALSE(ExternalInterface::available());
    EXPECT_FALSE(ExternalInterface::hasCallback("SetSoundOff"));
    EXPECT_FALSE(DesktopManager::Instance()->isDesktop());
    EXPECT_EQ(DesktopManager::Instance()->desktopType(), 0);
    // The two operations that do not ask first: the platform refuses the call.
    try {
        m.getBrowerType();
        ADD_FAILURE() << "getBrowerType without a page";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.name(), "Error");
        EXPECT_STREQ(e.what(), "no host page");
    }
    EXPECT_THROW(DesktopManager::Instance()->backToLogin(), ScriptError);
    EXPECT_THROW(ExternalInterface::addCallback("x", [](const std::vector<Value>&) { return Value(); }),
                 ScriptError);
}

TEST_F(PageBridgeTest, ThePageSwitchesTheSoundOpensTheSettingsAndAnswersTheDesktopQuestionLater) {
    page = FakePage::install();
    auto m = ExternalInterfaceManager::instance();
    m->setup();
    DesktopManager::Instance()->checkIsDesktop();
    // The names come in order of registration: three from setup(), then the one that waits for the
    // desktop answer, added by checkIsDesktop().
    EXPECT_EQ(page->registrations,
              (std::vector<std::string>{"SetSoundOff", "SetSoundOn", "PopSetPanel", "SetIsDesktop"}));
    EXPECT_EQ(page->callTexts(), (std::vector<std::string>{"IsDesktop()"}));
    std::vector<std::string> heard;
    auto listener = Function::make([&](const Args& a) {
        heard.push_back(argAt(a, 0).as<Event>()->type());
        return Value();
    });
    m->addEventListener(ExternalInterfaceManager::SOUND_OFF, listener);
    m->addEventListener(ExternalInterfaceManager::SOUND_ON, listener);
    // Extra arguments are ignored.
    page->callLater("SetSoundOff", {Value("extra"), Value(7)});
    page->callLater("SetSoundOn");
    page->callLater("PopSetPanel");
    EXPECT_TRUE(heard.empty()); // never inside the page's call
    Runtime::instance().runFrame();
    // One frame delivers the queued calls in the order they were made. PopSetPanel raises no event
    // for this listener; it shows the settings once.
    EXPECT_EQ(heard, (std::vector<std::string>{"SOUND_OFF", "SOUND_ON"}));
    EXPECT_EQ(Security::settingsShown(), 1);
    EXPECT_FALSE(DesktopManager::Instance()->isDesktop());
    page->callLater("SetIsDesktop");
    Runtime::instance().runFrame();
    EXPECT_TRUE(DesktopManager::Instance()->isDesktop());
    EXPECT_EQ(DesktopManager::Instance()->desktopType(), 1);
}

TEST_F(PageBridgeTest, TheBrowserTypeIsPlainTextOfBoundedLength) {
    page = FakePage::install();
    struct Case {
        Value answer;
        std::string text;
    };
    const std::string longText(1500, 'a');
    // 999 one-byte letters and two accented letters of two bytes each: 1001 characters in 1003
    // bytes. The text that is kept has 1000 characters in 1001 bytes, so the limit counts
    // characters and does not split one.
    const std::string accents = std::string(999, 'b') + "\xc3\xa9\xc3\xa9";
    const Case cases[] = {
        {Value("Mozilla/5.0 <b>x</b>"), "Mozilla/5.0 <b>x</b>"},
        {Value(), ""},
        {Value::null(), ""},
        {Value(longText), std::string(1000, 'a')},
        {Value(accents), std::string(999, 'b') + "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        // The fake page finds its functions by the text it is asked to call, so the whole script
        // is the key. The answer is copied into the lambda, which the page keeps.
        page->scripts[ExternalInterfaceManager::kUserAgentScript] = [v = c.answer](const std::vector<Value>&) {
            return v;
        };
        EXPECT_EQ(ExternalInterfaceManager::instance()->getBrowerType(), c.text);
    }
    EXPECT_EQ(page->calls.back().name, "function(){return navigator.userAgent;}");
    EXPECT_TRUE(page->calls.back().args.empty());
}

TEST_F(PageBridgeTest, TheTopWindowsAddressDecodesToTheSameAddressAndNothingElse) {
    const std::string hostile[] = {
        "https://a.example/x\"y",
        "https://a.example/x\\y\\",
        "https://a.example/x\ry\nz",
        "https://a.example/x\xe2\x80\xa8y\xe2\x80\xa9",
        "https://a.example/</script><script>alert(1)</script>",
        "https://a.example/caf\xc3\xa9/\xf0\x9f\x94\xa5",
        "https://a.example/';alert(1);//",
        "https://a.example/?a=1&b=<2>",
    };
    for (const auto& address : hostile) {
        SCOPED_TRACE(address);
        EXPECT_EQ(decodeLiteral(ExternalInterfaceManager::topAddressScript(address)), address);
    }
    // Through the operations: what the parser takes arrives as it was; an
    // address with a line break is no address and sets nothing.
    page = FakePage::install();
    for (const auto& address : hostile) {
        SCOPED_TRACE(address);
        page->calls.clear();
        ExternalInterfaceManager::instance()->leaveToLoginPath(address);
        ExternalInterfaceManager::instance()->existGame(address, false);
        if (address.find_first_of("\r\n") != std::string::npos) {
            EXPECT_TRUE(page->calls.empty());
            continue;
        }
        ASSERT_EQ(page->calls.size(), 2u);
        for (const auto& c : page->calls) {
            // The address travels inside the script text, so a call has the script as its name and
            // no arguments.
            EXPECT_TRUE(c.args.empty());
            EXPECT_EQ(decodeLiteral(c.name), address);
        }
    }
}

TEST_F(PageBridgeTest, ACallbackRunsInItsContextAndGoesWhenItStops) {
    page = FakePage::install();
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::shared_ptr<ExecutionContext> ranIn;
    {
        // Registration happens inside the movie's context and the invocation below outside it, so
        // ranIn can equal movie just because the registration remembered its context.
        ExecutionContext::Scope scope(movie);
        ExternalInterface::addCallback("ping", [&](const std::vector<Value>&) {
            ranIn = ExecutionContext::current();
            return Value("pong");
        });
    }
    auto v = ExternalInterface::invokeCallback("ping", {});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toString(), "pong");
    EXPECT_EQ(ranIn, movie);
    // A second registration replaces the first.
    {
        ExecutionContext::Scope scope(movie);
        ExternalInterface::addCallback("ping", [](const std::vector<Value>&) { return Value("again"); });
    }
    EXPECT_EQ(ExternalInterface::invokeCallback("ping", {})->toString(), "again");
    // Stopping the context takes the callback with it: the name is gone, and invoking it gives an
    // empty result and not an error.
    movie->stop();
    EXPECT_FALSE(ExternalInterface::hasCallback("ping"));
    EXPECT_FALSE(ExternalInterface::invokeCallback("ping", {}));
    // A failing page function gives undefined.
    page->scripts["broken"] = [](const std::vector<Value>&) -> Value { throw std::runtime_error("no such"); };
    EXPECT_TRUE(ExternalInterface::call("broken").isUndefined());
}

TEST_F(PageBridgeTest, APointerHiddenByAMovieComesBackWhenTheMovieStops) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    {
        ExecutionContext::Scope scope(movie);
        // Two hides here and one stop below: stopping has to undo both of them, and the cursor set
        // in between.
        Mouse::hide();
        Mouse::setCursor("button");
        Mouse::hide();
    }
    EXPECT_FALSE(Mouse::visible());
    movie->stop();
    EXPECT_TRUE(Mouse::visible());
    EXPECT_EQ(Mouse::cursor(), "auto");
    // The application's own hide stays.
    Mouse::hide();
    // This movie hid nothing, so its stop must not undo the hide made outside any movie's scope.
    auto other = std::make_shared<ExecutionContext>("other", ExecutionContext::root());
    other->stop();
    EXPECT_FALSE(Mouse::visible());
}
