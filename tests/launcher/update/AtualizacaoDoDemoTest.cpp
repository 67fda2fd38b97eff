// The demo world's update through the real updater extension, as a person
// meets it on the login screen: ATUALIZAR downloads the world's package,
// checks and installs it (the package folder then says 1.0.1), and the
// damaged package that a test chooses ends in its message with the
// installed package as it was.
#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/Configuracao.h"
#include "launcher/road/LauncherOnStage.h"

#include "platform/app/ApplicationDescriptor.h"
#include "platform/app/ExtensionRegistry.h"
#include "platform/app/Updater.h"
#include "platform/display/TextField.h"
#include "platform/fs/Paths.h"
#include "support/CaseName.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace launcher;
using namespace ambrel;
namespace fs = std::filesystem;

namespace {

struct Caso {
    const char* nome;
    std::function<nlohmann::json()> mundo;
    const char* mensagem; // the notice's body at the end
    const char* versao;   // the package folder's version afterwards
};

class AtualizacaoDoDemo : public testsupport::LauncherOnStage, public ::testing::WithParamInterface<Caso> {
protected:
    AtualizacaoDoDemo() : server(GetParam().mundo().dump()) {
        // A copy of the built package: the install swaps the folder.
        fs::copy(fs::path(AMBREL_OUT_DIR) / "app", storage.app(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Paths::setApplicationDirectory(storage.app());
        Configuracao::atual().portal = server.baseUrl();
        ExtensionRegistry::add(Configuracao::atual().atualizador, Updater::factory());
    }
    ~AtualizacaoDoDemo() override {
        stop();
        ExtensionRegistry::clear();
    }

    ambrel::testing::DevServer server;
};

TEST_P(AtualizacaoDoDemo, AtualizarEndsInTheWorldsOutcome) {
    const auto& caso = GetParam();
    ASSERT_EQ(ApplicationDescriptor::read().versionNumber(), "1.0.0");
    start();
    // On a loaded machine the silent check may run past its 8000 ms: a
    // manual check (the version line) asks again, as a person would.
    for (int i = 0; i < 4 && !app->atualizador()->aberto(); ++i) {
        if (i > 0) tapOn(*app->tela()->linhaVersao());
        host->runUntil([&] { return !app->verificandoAtualizacao(); }, 20000, 30000);
        host->step(1);
    }
    auto aviso = app->atualizador()->aviso();
    ASSERT_TRUE(aviso) << "the demo offers 1.0.1";

    tapOn(*aviso->principal());
    ASSERT_TRUE(app->atualizador()->ocupado());
    ASSERT_TRUE(host->runUntil([&] { return !app->atualizador()->ocupado(); }, 600000, 120000));
    host->step(1);
    EXPECT_EQ(aviso->corpo()->text(), caso.mensagem);
    EXPECT_EQ(ApplicationDescriptor::read().versionNumber(), caso.versao);
    // The installed package keeps its shell and its code keys either way.
    EXPECT_TRUE(fs::exists(storage.app() / "Loading_android"));
    EXPECT_TRUE(fs::exists(storage.app() / "code-keys.txt"));
    EXPECT_FALSE(fs::exists(storage.root() / "app.novo"));
    EXPECT_FALSE(fs::exists(storage.root() / "app.antigo"));
}

INSTANTIATE_TEST_SUITE_P(
    Mundos, AtualizacaoDoDemo,
    ::testing::Values(Caso{"the demo world", &ambrel::testing::DevServer::demoDescription,
                           "Atualização instalada. Reinicie o aplicativo para usar a nova versão.", "1.0.1"},
                      Caso{"its damaged package", &ambrel::testing::DevServer::demoWithDamagedUpdate,
                           "O pacote baixado está danificado.", "1.0.0"}),
    [](const auto& info) { return testsupport::caseName(info.param.nome); });

} // namespace
