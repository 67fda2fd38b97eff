#pragma once
// The shell started as the launcher starts it, against a development server,
// headless on the accelerated clock. The package folder trusts the build's
// code key, so the game client's modules load and run as in the application.
// A suite gives the world (the demo world or a variant of it) by `world()`.
#include "DemoWorldSuite.h"

#include "shell/Loading.h"
#include "shell/LoginPreload.h"
#include "shell/MD5Installer.h"
#include "shell/MaxLoadingII.h"
#include "shell/NormalLuncher.h"
#include "shell/RegisterLoading.h"
#include "shell/RegisterLuncher.h"
#include "shell/loading/MaxLoading.h"
#include "shell/loading/SmallLoading.h"
#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"

#include "framework/core/ComponentSetting.h"

#include "platform/app/Browser.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Errors.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/fs/SharedObject.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/HttpEngine.h"
#include "support/DevServer.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

class ShellRoadFixture : public ambrel::testsupport::FrameworkTest {
protected:
    ShellRoadFixture()
        : FrameworkTest(ambrel::testsupport::FrameworkHome::Application, std::make_shared<ambrel::VirtualClock>(true)) {
    }

    // The world this suite's shell talks to.
    virtual ambrel::testing::DevServer& world() = 0;

    void SetUp() override {
        using namespace ambrel;
        server = &world();
        server->clearFaults();
        server->clearLog();
        std::filesystem::copy_file(std::filesystem::path(AMBREL_OUT_DIR) / "app" / "code-keys.txt",
                                   storage.app() / "code-keys.txt");
        resetShell();
        // The shell's module registers the frameworks (already there, which
        // changes nothing) and its own classes.
        shell::registerShellClasses(ApplicationDomain::current());
        ExecutionContext::root()->setErrorSink([this](std::exception_ptr error, const std::string& message) {
            uncaught.push_back(message);
            // The error's type, as a listener on the shell movie would read it.
            std::string type;
            try {
                if (error) std::rethrow_exception(error);
            } catch (const ScriptError& e) {
                type = e.name();
            } catch (...) {
            }
            uncaughtTypes.push_back(type);
        });
        Browser::setHandler([this](const std::string& url) { opened.push_back(url); });
        host = testsupport::headlessScreen();
        stage = host->stage();
        // The launcher's stage, on which the shell runs.
        stage->setColor(0x000000);
    }
    void TearDown() override {
        if (loading && loading->parent()) loading->parent()->removeChild(loading);
        loading.reset();
        resetShell();
        // No answer of this test may reach the next one.
        ambrel::Runtime::instance().runUntil([] { return ambrel::HttpEngine::instance().inFlight() == 0; }, 1e12, 5000);
    }
    // What a start of the shell leaves behind, put back as a new load of the
    // shell's module has it: the frameworks' singletons (their classes stay
    // registered) and the shell's own.
    static void resetShell() {
        // The new-account path lets go of its screen and panels first.
        shell::RegisterLuncher::unload();
        if (shell::MaxLoadingII::exists()) shell::MaxLoadingII::Instance()->hide();
        if (shell::RegisterLoading::exists()) shell::RegisterLoading::instance()->dispose();
        shell::LoginPreload::reset();
        ambrel::testsupport::resetFrameworkState();
        shell::MD5Installer::reset();
        manager::LanguageMgr::reset();
        manager::FilterWordManager::reset();
        manager::AgentFilterManager::reset();
        loading::MaxLoading::lang = "zh_cn";
        if (loading::SmallLoading::exists()) loading::SmallLoading::Instance()->dispose();
        if (loading::MaxLoading::exists()) loading::MaxLoading::Instance()->hide();
    }

    // A portal token issued to the account, as the launcher's sign-in gets it.
    std::string token(const std::string& login, const std::string& senha) {
        httplib::Client c("127.0.0.1", server->port());
        auto res =
            c.Post("/api/launcher", nlohmann::json{{"login", login}, {"senha", senha}}.dump(), "application/json");
        if (!res) return {};
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        return body.is_object() ? body.value("ficha", std::string()) : std::string();
    }

    // Starts the shell as the launcher does, with these start parameters over the launcher's.
    void start(const std::string& user, const std::string& key, ambrel::RecordRef extra = nullptr) {
        using namespace ambrel;
        auto p = makeRecord({{"user", Value(user)},
                             {"key", Value(key)},
                             {"site", Value("local")},
                             {"config", Value(server->baseUrl() + "/config.xml")},
                             {"playfb", Value("0")},
                             {"http", Value("http:")}});
        if (extra)
            for (auto& [k, v] : extra->entries()) p->set(k, v);
        shell::Loading::setParameters(p);
        loading = std::make_shared<shell::Loading>();
        loading->build();
        stage->addChild(loading);
    }
    // Stops the shell of this test so that another may start in it.
    void stopShell() {
        if (loading && loading->parent()) stage->removeChild(loading);
        resetShell();
        server->clearFaults();
        server->clearLog();
        opened.clear();
    }
    bool runTo(const std::function<bool()>& done, double virtualMs = 600000) {
        return ambrel::Runtime::instance().runUntil(done, virtualMs, 60000);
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
    // A form-encoded text as it was before the encoding.
    static std::string percentDecoded(const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i] == '+' ? ' ' : text[i];
            }
        }
        return out;
    }
    // A variable of a logged request's query or form body, decoded; empty when absent.
    static std::string formValue(const std::string& form, const std::string& name) {
        for (std::size_t at = 0; at <= form.size();) {
            const auto end = std::min(form.find('&', at), form.size());
            if (form.compare(at, name.size() + 1, name + "=") == 0)
                return percentDecoded(form.substr(at + name.size() + 1, end - at - name.size() - 1));
            at = end + 1;
        }
        return {};
    }
    static std::string queryValue(const nlohmann::json& request, const std::string& name) {
        return formValue(request["query"].get<std::string>(), name);
    }
    // The scene the game client is in, empty while it has none.
    static std::string clientScene() {
        auto domain = ambrel::ApplicationDomain::current();
        if (!domain->hasDefinition("brevan.scene.SceneManager")) return {};
        auto manager = domain->getDefinition("brevan.scene.SceneManager")->getStatic("instance").toObject();
        return manager ? ambrel::getMember(manager, "currentType").toString() : std::string();
    }
    void shot(const std::string& name) {
        auto dir = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
        std::filesystem::create_directories(dir);
        host->renderPng((dir / name).string());
    }

    static inline const std::string kRedirect = "，Redirecting to login screen in 3 seconds...";

    ambrel::testing::DevServer* server = nullptr;
    ambrel::testsupport::TempStorage storage;
    std::unique_ptr<ambrel::HeadlessHost> host;
    std::shared_ptr<ambrel::Stage> stage;
    std::shared_ptr<shell::Loading> loading;
    std::vector<std::string> uncaught;
    std::vector<std::string> uncaughtTypes;
    std::vector<std::string> opened;
};

// A road suite whose shell talks to the suite's own demo world.
template <class Fixture = ShellRoadFixture> class OnDemoWorld : public DemoWorldSuite<Fixture> {
protected:
    ambrel::testing::DevServer& world() override { return *this->demoWorld; }
};

} // namespace shelltest
