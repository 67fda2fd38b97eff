// The shell and the stand-in client with and without a hosting page (the
// page double): what the page is told at start, the desktop answer reaching
// the login's `client`, the sound switch reaching the client's label, the
// scene's "entergame" event and where "sair" leaves to.
#include "ShellRoadFixture.h"
#include "tests/support/DisplayTree.h"

#include "shell/manager/ExternalInterfaceManager.h"

#include "platform/app/ExternalInterface.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"
#include "support/FakePage.h"

#include <algorithm>

using namespace ambrel;

namespace {

class PageRoad : public shelltest::OnDemoWorld<> {
protected:
    ~PageRoad() override { manager::ExternalInterfaceManager::resetForTests(); }

    static DisplayObjectRef named(const DisplayObjectRef& root, const std::string& name) {
        return ambrel::testsupport::named(root, name);
    }
    std::string lastLoginsClient() {
        httplib::Client control("127.0.0.1", server->port());
        auto logins = nlohmann::json::parse(control.Get("/_control/logins")->body);
        return logins.back().value("client", std::string("<none>"));
    }
    void toScene() {
        start("demo", token("demo", "ambrel123"));
        pickEnglish();
        ASSERT_TRUE(runTo([&] { return clientScene() == "SPACE_SCENE"; })) << loading->step() << loading->message();
    }
    void tapNamed(const std::string& name) {
        auto o = named(stage, name);
        ASSERT_TRUE(o) << name;
        o->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    }
};

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST_F(PageRoad, WithAPageTheShellTalksToItAndTheDesktopAnswerReachesTheLogin) {
    manager::ExternalInterfaceManager::resetForTests();
    auto page = testsupport::FakePage::install();
    // A desktop wrapper answers the question in a later frame, before the login.
    page->scripts["IsDesktop"] = [&](const std::vector<Value>&) {
        page->callLater("SetIsDesktop");
        return Value();
    };
    toScene();
    const auto calls = page->callTexts();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], "isSafeFlash(50,0,0,0)");
    EXPECT_EQ(calls[1], "setSelfAdapting()");
    EXPECT_EQ(calls[2], "IsDesktop()");
    EXPECT_EQ(calls[3].rfind("SetTitleText(", 0), 0u) << calls[3];
    EXPECT_EQ(calls[4].rfind("SetVerText(", 0), 0u) << calls[4];
    EXPECT_TRUE(has(calls, "ostra909.sendevent(entergame,local,demo)")) << calls.back();
    EXPECT_EQ(page->registrations,
              (std::vector<std::string>{"SetSoundOff", "SetSoundOn", "PopSetPanel", "SetIsDesktop"}));
    EXPECT_EQ(lastLoginsClient(), "true");

    auto sound = std::dynamic_pointer_cast<TextField>(named(stage, "som"));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->text(), "Som: ligado");
    page->callLater("SetSoundOff");
    Runtime::instance().runFrame();
    EXPECT_EQ(sound->text(), "Som: desligado");
    page->callLater("SetSoundOn");
    Runtime::instance().runFrame();
    EXPECT_EQ(sound->text(), "Som: ligado");

    // On a desktop wrapper "sair" goes back through the wrapper.
    page->calls.clear();
    tapNamed("sair");
    EXPECT_EQ(page->callTexts(), std::vector<std::string>{"WindowReturn()"});
    EXPECT_TRUE(opened.empty());
}

TEST_F(PageRoad, WithoutAPageNothingIsCalledTheClientIsFalseAndSairOpensTheSite) {
    manager::ExternalInterfaceManager::resetForTests();
    toScene();
    EXPECT_FALSE(ExternalInterface::available());
    EXPECT_EQ(lastLoginsClient(), "false");
    ASSERT_TRUE(named(stage, "som"));
    opened.clear();
    tapNamed("sair");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], server->baseUrl() + "/site");
}
