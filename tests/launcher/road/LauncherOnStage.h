#pragma once
// The launcher on a headless stage, driven as a person would drive it: taps
// on the screen's own controls and typed text, on a virtual clock that runs
// accelerated. A fixture adds the portal it signs in against (the setting
// `portal`) and starts the launcher when it wants to.
#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"

#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <memory>
#include <string>

namespace ambrel::testsupport {

class LauncherOnStage : public LauncherTest {
protected:
    LauncherOnStage() : LauncherTest(std::make_shared<VirtualClock>(true)) {
        // The package the build lays out, on a fresh storage.
        Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app-standin");
        HostOptions opts;
        opts.headless = true;
        host = std::make_unique<HeadlessHost>(opts);
    }
    ~LauncherOnStage() override {
        stop();
        host.reset();
    }

    // The launcher's start, on what the storage holds by then.
    void start() {
        app = launcher::LauncherAndroid::cria(host->stage());
        host->step(2);
    }
    void stop() {
        if (!app) return;
        app->descarregaJogo();
        if (auto t = app->tela()) t->descarta();
        if (auto p = app->parent()) p->removeChild(app);
        app.reset();
    }

    void tapOn(const DisplayObject& obj) {
        auto b = obj.getBounds(*host->stage());
        host->tap(b.x + b.width / 2, b.y + b.height / 2);
        host->step(1);
    }
    // Types the account into the screen's fields and taps ENTRAR.
    void signIn(const std::string& login, const std::string& senha) {
        auto tela = app->tela();
        ASSERT_TRUE(tela);
        tapOn(*tela->campoLogin());
        host->type(login);
        tapOn(*tela->campoSenha());
        host->type(senha);
        tapOn(*tela->botaoEnviar());
    }
    // Runs until the sign-in has an outcome: the shell runs, or the screen is
    // usable again.
    bool settle(double maxVirtualMs = 400000) {
        return host->runUntil([&] { return app->jogoIniciado() || (app->tela() && !app->tela()->ocupado()); },
                              maxVirtualMs, 60000);
    }
    // Lets virtual time pass with nothing to wait for.
    void wait(double ms) {
        host->runUntil([] { return false; }, ms, 30000);
    }

    TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<launcher::LauncherAndroid> app;
};

} // namespace ambrel::testsupport
