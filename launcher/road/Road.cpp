#include "launcher/road/Road.h"

#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"
#include "launcher/TextoExterno.h"

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/host/Host.h"

#include <cstdio>
#include <filesystem>

using namespace ambrel;

namespace {

struct Road {
    Host& host;
    launcher::LauncherAndroid& app;
    const RoadOptions& opt;
    int shot = 0;

    void say(const std::string& s) {
        std::printf("road: %s\n", s.c_str());
        std::fflush(stdout);
    }

    int fail(const std::string& step, const std::string& why) {
        std::fprintf(stderr, "road: FAILED at step \"%s\": %s\n", step.c_str(), why.c_str());
        picture("failed-" + step);
        return 1;
    }

    void picture(const std::string& name) {
        std::error_code ec;
        std::filesystem::create_directories(opt.shots, ec);
        char file[64];
        std::snprintf(file, sizeof file, "%02d-", ++shot);
        auto path = (std::filesystem::path(opt.shots) / (file + name + ".png")).string();
        try {
            host.renderNow();
            host.renderPng(path);
            say("picture " + path);
        } catch (const std::exception& e) {
            say("no picture " + path + ": " + e.what());
        }
    }

    void tapOn(const DisplayObject& obj) {
        auto b = obj.getBounds(*host.stage());
        host.tap(b.x + b.width / 2, b.y + b.height / 2);
        host.step(1);
    }

    int run() {
        host.step(2);
        auto tela = app.tela();
        if (!tela) return fail("login screen", "no login screen after start-up");
        // Let the pictures of the screen load.
        host.runUntil([] { return false; }, 300, 2000);
        say("login screen shown in \"" + tela->modo() + "\" mode");
        picture("login");

        if (tela->modo() != "novo") {
            // Saved accounts are listed: go to the sign-in form.
            return fail("login screen", "expected the sign-in form on a fresh storage, got " + tela->modo());
        }
        auto campoLogin = tela->campoLogin();
        auto campoSenha = tela->campoSenha();
        auto enviar = tela->botaoEnviar();
        if (!campoLogin || !campoSenha || !enviar) return fail("login screen", "fields or button missing");

        tapOn(*campoLogin);
        host.type(opt.login);
        tapOn(*campoSenha);
        host.type(opt.senha);
        host.step(1);
        if (tela->login() != opt.login) return fail("typing", "the login field holds \"" + tela->login() + "\"");
        say("typed the account \"" + opt.login + "\" and its password");
        picture("typed");

        // The tap itself runs a frame, and a quick portal may already have
        // answered in it: the outcome is judged below, not the busy state.
        auto antes = tela->textoMensagem();
        tapOn(*enviar);
        say("tapped ENTRAR");
        if (!app.jogoIniciado() && app.tela() == tela && !tela->ocupado() && tela->textoMensagem() == antes)
            return fail("ENTRAR", "the screen did not start signing in");

        bool ok =
            host.runUntil([&] { return app.jogoIniciado() || (app.tela() && !app.tela()->ocupado()); }, 120000, 60000);
        if (!app.jogoIniciado()) {
            auto msg = app.tela() ? app.tela()->textoMensagem() : std::string("(no screen)");
            if (!app.ultimoErroJogo().empty()) msg += " (shell: " + launcher::cortaTexto(app.ultimoErroJogo()) + ")";
            return fail("sign-in",
                        ok ? "the launcher shows: " + msg : "no outcome in time; the launcher shows: " + msg);
        }
        say("signed in; the shell movie initialised in its own code domain");
        host.step(2);
        if (app.tela()) return fail("game start", "the login screen is still there");
        if (!app.botao()) return fail("game start", "no connection button");
        picture("shell");
        say("done: the shell runs, the login screen is gone and the connection button is on the stage");
        return 0;
    }
};

} // namespace

int runRoad(Host& host, launcher::LauncherAndroid& app, const RoadOptions& options) {
    try {
        return Road{host, app, options}.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road: FAILED: %s\n", launcher::cortaTexto(e.what()).c_str());
        return 1;
    }
}
