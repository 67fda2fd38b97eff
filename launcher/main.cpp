// The application: starts the launcher on a 1600 x 720 stage, in a window
// when there is a display, headless otherwise. With --road it does what a
// person would on the headless host: types the account into the login
// screen, taps ENTRAR, keeps a picture of every screen it passes and ends
// once the shell has initialised.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/road/Road.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/Updater.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"
#include "platform/host/Host.h"
#include "platform/movie/CodeTrust.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

void usage() {
    std::fprintf(stderr, "usage: ambrel-app [--portal URL] [--storage DIR] [--app DIR] [--code-key FILE]\n"
                         "                  [--headless] [--screen WxH] [--screenshot PNG]\n"
                         "                  [--road [--new-account] --login L --senha S --shots DIR]\n");
}

} // namespace

int main(int argc, char** argv) {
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
    for (std::size_t i = 0; i < rest.size(); ++i) {
        auto next = [&]() -> std::string {
            if (i + 1 >= rest.size()) throw std::invalid_argument(rest[i] + " needs a value");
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
            else if (rest[i] == "--portal" || rest[i] == "--code-key") ++i; // read by Configuracao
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
    try {
        for (auto& file : launcher::Configuracao::atual().chavesCodigo)
            for (auto& key : CodeTrust::readKeyFile(file)) CodeTrust::application().addKey(key);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ambrel-app: code key: %s\n", e.what());
        return 2;
    }

    auto host = Host::create(options);
    // The updater extension; only a window run can start itself again.
    ExtensionRegistry::add(launcher::Configuracao::atual().atualizador, Updater::factory());
    if (host->isWindow()) Updater::setRestartHandler(ProcessRestart::request);
    NativeApplication::nativeApplication()->addEventListener(Event::EXITING,
                                                             Function::make([] { SharedObject::flushAll(); }));
    auto app = launcher::LauncherAndroid::cria(host->stage());

    int code = road.enabled ? runRoad(*host, *app, road) : host->run();
    // The exiting notice: its handlers may still finish synchronous writes.
    NativeApplication::nativeApplication()->notifyExiting();
    SharedObject::flushAll();
    // After an update or a recovery that asked for it: the same program
    // again, with the same arguments.
    ProcessRestart::restartIfRequested(argv);
    return code;
}
