// The application: starts the launcher on a 1600 x 720 stage in a window;
// without a display (or when the display opens no window) it says so and
// ends. --headless runs it without one: until --frames N have run, or, with
// --screenshot PNG alone, until the start has settled and its picture is
// written. With --road it does what a person would on the headless host:
// types the account into the login screen, taps ENTRAR, keeps a picture of
// every screen it passes and ends once the shell has initialised.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TelaLogin.h"
#include "launcher/road/Road.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/app/LoopbackCallbackPort.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/Updater.h"
#include "platform/core/Runtime.h"
#include "platform/core/ScopeGuard.h"
#include "platform/display/DeviceFonts.h"
#include "platform/display/Stage.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"
#include "platform/host/Host.h"
#include "platform/movie/CodeTrust.h"
#include "platform/net/HttpModule.h"
#include "platform/net/UrlPolicy.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

void usage() {
    std::fprintf(stderr, "usage: ambrel-app [--portal URL] [--storage DIR] [--app DIR] [--code-key FILE] [--ponte-teste PORT|auto]\n"
                         "                  [--headless] [--screen WxH] [--frames N] [--screenshot PNG]\n"
                         "                  [--road [--new-account] --login L --senha S --shots DIR]\n");
}

// What to do without a window, after the reason there is none.
void semJanela(const std::string& porque) {
    std::fprintf(stderr,
                 "ambrel-app: %s.\n"
                 "  Without a window: --road (signs in and plays through by itself; --shots DIR keeps the pictures),\n"
                 "  or --headless with --frames N or --screenshot PNG.\n",
                 porque.c_str());
}

// `--headless --screenshot` without a frame count: a picture of the start as
// a person first sees it, once the login screen is up and the silent update
// check has its outcome (its own limit bounds the wait).
int fotoDaEntrada(Host& host, launcher::LauncherAndroid& app, const std::string& arquivo) {
    host.step(2);
    host.runUntil([&] { return Runtime::instance().exitRequested() || !app.verificandoAtualizacao(); },
                  launcher::LauncherAndroid::LIMITE_VERIFICACAO_MS + 2000,
                  launcher::LauncherAndroid::LIMITE_VERIFICACAO_MS + 2000);
    // The notice or message that the outcome brought, and the pictures, drawn.
    host.step(3);
    host.renderPng(arquivo);
    std::printf("ambrel-app: screenshot %s\n", arquivo.c_str());
    return Runtime::instance().exitCode();
}

// The address given with --portal, read by libcurl's parser as every request
// reads it: 0 when it can be used, else the exit code after the reason.
int conferePortal(const std::optional<std::string>& portal) {
    if (!portal) return 0;
    if (!HttpModule::get()) {
        std::fprintf(stderr, "ambrel-app: %s\n", HttpModule::error().c_str());
        return 1;
    }
    if (UrlPolicy::transport(*portal) != UrlPolicy::Transport::None) return 0;
    std::fprintf(stderr, "ambrel-app: --portal expects an http:// or https:// address, got \"%s\"\n", portal->c_str());
    usage();
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The login screen's fonts load beside the start: its first text finds
    // them loaded, or waits for the rest only. They go first: the screen
    // waits for them before the portal check waits for the HTTP module.
    prepareDeviceFontsInBackground(launcher::TelaLogin::fontesDoInicio());
    // A start that ends before its first text (a wrong argument) waits for
    // the loading before the process's exit frees what it uses.
    ScopeGuard fontsDone([] { finishDeviceFontPreparations(); });
    // The HTTP module (libcurl and what it brings) is opened beside the
    // start too: the login screen is built meanwhile, and the first request
    // finds it ready.
    HttpModule::openInBackground();
    std::vector<std::string> rest;
    HostOptions options;
    try {
        options = HostOptions::fromArgs(argc, argv, &rest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-app: %s\n", e.what());
        usage();
        return 2;
    }
    options.title = "Ambrel Online";
    RoadOptions road;
    std::optional<std::string> portal;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        auto next = [&]() -> std::string {
            // Another option is no value: "--portal --road" names no portal.
            if (i + 1 >= rest.size() || rest[i + 1].rfind("--", 0) == 0)
                throw std::invalid_argument(rest[i] + " needs a value");
            return rest[++i];
        };
        try {
            if (rest[i] == "--storage") Paths::setStorageDirectory(next());
            else if (rest[i] == "--app") Paths::setApplicationDirectory(next());
            else if (rest[i] == "--road") road.enabled = true;
            else if (rest[i] == "--login") road.login = next();
            else if (rest[i] == "--senha") road.senha = next();
            else if (rest[i] == "--shots") road.shots = next();
            else if (rest[i] == "--new-account") road.newAccount = true;
            else if (rest[i] == "--portal") portal = next(); // read by Configuracao, checked below
            else if (rest[i] == "--code-key") next();        // read by Configuracao
            else if (rest[i] == "--ponte-teste") {
                // The value itself is read by Configuracao.
                auto porta = next();
                if (!launcher::lePonteTeste(porta))
                    throw std::invalid_argument("--ponte-teste expects a port (1 to 65535) or auto, got \"" + porta +
                                                "\"");
            }
            else if (rest[i] == "--help") {
                usage();
                return 0;
            } else {
                std::fprintf(stderr, "ambrel-app: unknown option %s\n", rest[i].c_str());
                usage();
                return 2;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ambrel-app: %s\n", e.what());
            usage();
            return 2;
        }
    }
    if (road.enabled) {
        options.headless = true;
        // Virtual time that jumps over idle waits: retries and time-outs
        // pass in moments.
        Runtime::instance().setClock(std::make_shared<VirtualClock>(true));
    }

    launcher::Configuracao::atual().carrega(rest);
    // The road plays through the test bridge; a window run leaves it as set.
    if (road.enabled && !launcher::Configuracao::atual().ponteTeste) launcher::Configuracao::atual().ponteTeste = 0;
    std::shared_ptr<LoopbackCallbackPort> ponte;
    if (auto porta = launcher::Configuracao::atual().ponteTeste) {
        try {
            ponte = LoopbackCallbackPort::open(*porta, Paths::storageDirectory() / "ponte-teste.json");
        } catch (const std::exception& e) {
            // A storage that takes no writes has no place for the token: the
            // run goes on without the bridge (and the shell without dbg).
            std::fprintf(stderr, "ambrel-app: test bridge off: %s\n", e.what());
            launcher::Configuracao::atual().ponteTeste.reset();
        }
    }
    try {
        for (auto& file : launcher::Configuracao::atual().chavesCodigo)
            for (auto& key : CodeTrust::readKeyFile(file)) CodeTrust::application().addKey(key);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-app: code key: %s\n", e.what());
        return 2;
    }

    // A window run has its portal checked before the window opens; a
    // headless one while the login screen is built (the check waits for the
    // HTTP module), before its first frame.
    if (!options.headless)
        if (int recusa = conferePortal(portal)) return recusa;
    std::string porque;
    auto host = Host::open(options, &porque);
    if (!host) {
        semJanela(porque);
        return 1;
    }
    const bool foto = !road.enabled && !host->isWindow() && options.screenshot && options.frames == 0;
    if (!road.enabled && !host->isWindow() && !foto && options.frames == 0)
        std::fprintf(stderr, "ambrel-app: headless, until the application exits (--frames N or --screenshot PNG "
                             "end the run sooner; --road plays it through)\n");
    // The updater extension; only a window run can start itself again.
    ExtensionRegistry::add(launcher::Configuracao::atual().atualizador, Updater::factory());
    if (host->isWindow()) Updater::setRestartHandler(ProcessRestart::request);
    NativeApplication::nativeApplication()->addEventListener(Event::EXITING,
                                                             Function::make([] { SharedObject::flushAll(); }));
    auto app = launcher::LauncherAndroid::cria(host->stage());

    int code = options.headless ? conferePortal(portal) : 0;
    if (code == 0) {
        try {
            code = road.enabled ? runRoad(*host, *app, road)
                   : foto       ? fotoDaEntrada(*host, *app, *options.screenshot)
                                : host->run();
        } catch (const std::exception& e) {
            // A screenshot that cannot be written ends the run with its reason.
            std::fprintf(stderr, "ambrel-app: %s\n", e.what());
            code = 1;
        }
    }
    // The exiting notice: its handlers may still finish synchronous writes.
    NativeApplication::nativeApplication()->notifyExiting();
    SharedObject::flushAll();
    if (ponte) ponte->close();
    // The disk cache's stores still on their way land, and its writer ends.
    launcher::TavCacheDisco::encerra();
    // After an update or a recovery that asked for it: the same program
    // again, with the same arguments.
    ProcessRestart::restartIfRequested(argv);
    return code;
}
