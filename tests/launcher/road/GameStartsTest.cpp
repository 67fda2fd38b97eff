// Many game starts in one process: the launcher built, the sign-in against
// the development server, the shell initialised and unloaded, again and
// again. Each load maps a fresh copy of the shell's code; it must not keep
// a descriptor (or anything else countable) per load. A dozen starts show
// it: a descriptor kept per load is eleven more after the last than after
// the first, past what the HTTP engine's kept-alive connections may add.
#include "launcher/Configuracao.h"
#include "launcher/GravadorCache.h"
#include "launcher/Idiomas.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"

#include "support/DevServer.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Bytes of this process's address space mapped from module copies.
std::size_t moduleCodeBytes() {
    std::ifstream maps("/proc/self/maps");
    std::size_t total = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("ambrel-module-") == std::string::npos) continue;
        std::istringstream in(line);
        std::size_t from = 0, to = 0;
        char dash = 0;
        in >> std::hex >> from >> dash >> to;
        total += to - from;
    }
    return total;
}

} // namespace

TEST(GameStarts, ADozenStartsInOneProcessKeepNoDescriptorPerLoad) {
    ambrel::testing::DevServer server;
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>(true));
    Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app-standin");
    HostOptions opts;
    opts.headless = true;
    auto host = std::make_unique<HeadlessHost>(opts);

    std::size_t afterFirst = 0, codeAfterFirst = 0;
    constexpr int starts = 12;
    for (int i = 1; i <= starts; ++i) {
        // A first start each time: nothing saved from the one before.
        std::optional<ambrel::testsupport::TempStorage> storage;
        storage.emplace();
        Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app-standin");
        launcher::Idiomas::redefine();
        launcher::Configuracao::atual().portal = server.baseUrl();
        auto app = LauncherAndroid::cria(host->stage());
        host->step(2);
        auto tela = app->tela();
        ASSERT_TRUE(tela) << "start " << i;
        auto tap = [&](const DisplayObject& obj) {
            auto b = obj.getBounds(*host->stage());
            host->tap(b.x + b.width / 2, b.y + b.height / 2);
            host->step(1);
        };
        tap(*tela->campoLogin());
        host->type("demo");
        tap(*tela->campoSenha());
        host->type("ambrel123");
        tap(*tela->botaoEnviar());
        host->runUntil([&] { return app->jogoIniciado() || (app->tela() && !app->tela()->ocupado()); }, 400000, 60000);
        ASSERT_TRUE(app->jogoIniciado()) << "start " << i << ": " << (app->tela() ? app->tela()->textoMensagem() : "")
                                         << app->ultimoErroJogo();
        host->step(1);
        app->descarregaJogo();
        if (auto p = app->parent()) p->removeChild(app);
        app.reset();
        host->step(1);
        storage.reset();
        // The disk cache's writer holds the folders of stores on their way
        // open until they land; those are no load's.
        launcher::GravadorCache::instancia().termina();
        if (i == 1) {
            afterFirst = openDescriptors();
            codeAfterFirst = moduleCodeBytes();
        }
    }
    // A kept-alive connection or two of the HTTP engine may come and go with
    // timing; a descriptor kept per load would show as eleven.
    constexpr std::size_t kKeptAlive = 3;
    static_assert(kKeptAlive < starts - 1, "a descriptor per load must show past the kept-alive ones");
    EXPECT_LE(openDescriptors(), afterFirst + kKeptAlive);
    // Code is never unmapped (see ARCHITECTURE.md): this is what each load keeps.
    std::cout << "module code kept per load: " << (moduleCodeBytes() - codeAfterFirst) / (starts - 1) << " bytes\n";
    host.reset();
    Runtime::instance().resetForTests(nullptr);
}
