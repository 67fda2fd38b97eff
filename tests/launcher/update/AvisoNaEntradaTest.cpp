// The update notice on the launcher's own road, against the development
// server's demo world (an optional 1.0.1 with notes in five languages): the
// silent check shows it, the install asks the extension for the world's own
// package, and a mandatory update keeps its block on every later screen.
#include "ExtensaoRoteirizada.h"

#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/Botao.h"
#include "launcher/BotaoConexao.h"
#include "launcher/Configuracao.h"
#include "launcher/Idiomas.h"
#include "launcher/PainelPrecarga.h"
#include "launcher/Reinicio.h"
#include "launcher/road/LauncherOnStage.h"

#include "platform/core/Events.h"
#include "platform/fs/Paths.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

extern char** environ;

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;
namespace fs = std::filesystem;

namespace {

class AvisoNaEntrada : public testsupport::LauncherOnStage {
protected:
    explicit AvisoNaEntrada(nlohmann::json mundo = ambrel::testing::DevServer::demoDescription())
        : server(mundo.dump()) {
        Configuracao::atual().portal = server.baseUrl();
    }
    void abre() {
        start();
        esperaVerificacao();
        // On a loaded machine the silent check may run past its 8000 ms: a
        // manual check (the version line) asks again, as a person would.
        for (int i = 0; i < 3 && !app->atualizador()->aberto(); ++i) {
            tapOn(*app->tela()->linhaVersao());
            esperaVerificacao();
        }
    }
    void esperaVerificacao() {
        host->runUntil([&] { return !app->verificandoAtualizacao(); }, 20000, 30000);
        host->step(1);
    }
    int pedidos(const std::string& path) {
        int n = 0;
        for (auto& r : server.log()) n += r["path"] == path;
        return n;
    }
    nlohmann::json manifestoServido() {
        std::ifstream in(server.worldDir() / "www" / "android" / "versao.json");
        return nlohmann::json::parse(in);
    }

    ambrel::testing::DevServer server;
};

TEST_F(AvisoNaEntrada, TheSilentCheckShowsTheNoticeWithTheNotesAndTheInstallAsksForTheWorldsPackage) {
    Idiomas::inicia();
    Idiomas::escolher("es");
    auto dupla = ExtensaoRoteirizada::registra();
    abre();
    auto aviso = app->atualizador()->aviso();
    ASSERT_TRUE(aviso);
    EXPECT_EQ(app->tela()->aviso(), aviso);
    EXPECT_FALSE(app->tela()->bloqueada());
    EXPECT_NE(aviso->corpo()->text().find("Nuevas mazmorras en el Valle de Brevan"), std::string::npos);
    EXPECT_NE(aviso->versoes()->text().find("1.0.1"), std::string::npos);

    tapOn(*aviso->principal());
    ASSERT_EQ(dupla->quantas("iniciar"), 1);
    const auto m = manifestoServido();
    const auto& a = dupla->ultima("iniciar")->args;
    EXPECT_EQ(a[0].toString(), server.baseUrl() + "/android/ambrel-1.0.1.zip");
    EXPECT_EQ(a[1].toNumber(), double(fs::file_size(server.worldDir() / "www" / "android" / "ambrel-1.0.1.zip")));
    EXPECT_EQ(a[2].toString(), m["sha256"].get<std::string>());
    EXPECT_EQ(a[3].toNumber(), 2);
    EXPECT_EQ(a[4].toString(), "es");

    dupla->envia("baixando", "Baixando a atualização…", 25);
    host->step(2);
    EXPECT_EQ(aviso->rotuloPrincipal()->text(), "DESCARGANDO… 25%");
    tapOn(*aviso->segundo());
    EXPECT_EQ(dupla->quantas("cancelar"), 1);
    dupla->envia("erro", "Atualização cancelada.", 0);
    host->step(2);
    EXPECT_FALSE(app->atualizador()->aberto());
    EXPECT_FALSE(app->tela()->aviso());
}

class AvisoObrigatorio : public AvisoNaEntrada {
protected:
    static nlohmann::json mundo() {
        auto d = ambrel::testing::DevServer::demoDescription();
        d["manifest"]["obrigatoria"] = true;
        return d;
    }
    AvisoObrigatorio() : AvisoNaEntrada(mundo()) {}
};

TEST_F(AvisoObrigatorio, AMandatoryUpdateBlocksSignInAndComesBackOnEveryLaterScreen) {
    abre();
    ASSERT_TRUE(app->atualizador()->aberto());
    EXPECT_TRUE(app->tela()->bloqueada());
    EXPECT_FALSE(app->atualizador()->aviso()->segundo()->visible());

    // Another panel takes the slot (as the preload panel does): ENTRAR is
    // reachable, and still blocked.
    app->tela()->mostraAviso(std::make_shared<Sprite>());
    server.clearLog();
    signIn("demo", "ambrel123");
    wait(LauncherAndroid::LIMITE_VERIFICACAO_MS + 1000);
    EXPECT_EQ(app->tela()->textoMensagem(), "Atualize o app para continuar jogando.");
    EXPECT_EQ(pedidos("/api/launcher"), 0);
    EXPECT_GE(pedidos("/android/versao.json"), 1) << "a blocked sign-in checks again";

    // Every screen built later carries the notice and the block.
    for (int i = 0; i < 2; ++i) {
        auto antiga = app->tela();
        antiga->dispatchEvent(std::make_shared<Event>("idioma"));
        host->step(1);
        ASSERT_NE(app->tela(), antiga);
        EXPECT_TRUE(app->tela()->bloqueada());
        ASSERT_TRUE(app->tela()->aviso());
        EXPECT_EQ(app->tela()->aviso(), app->atualizador()->aviso());
    }
}

// A restart's auto-login signs in by itself under the mandatory notice; its
// preload panel takes the notice slot, and the notice and its block are back
// on the login screen the player meets after the game.
TEST_F(AvisoObrigatorio, DisplacedByAnAutoLoginsPreloadTheNoticeIsBackWithItsBlock) {
    Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app-teste");
    auto dupla = ExtensaoRoteirizada::registra();
    dupla->aceitaReinicio = true;
    start();
    ASSERT_TRUE(Reinicio::pedir("demo", "ambrel123", true));
    // A new process on the same storage, whose sign-in the server answers
    // only once the update check has opened its notice.
    stop();
    ambrel::testsupport::resetLauncherState();
    dupla = ExtensaoRoteirizada::registra();
    storage.restart();
    Configuracao::atual().portal = server.baseUrl();
    server.setFault({{"path", "/api/launcher"}, {"hold", true}});
    start();

    ASSERT_TRUE(host->runUntil([&] { return app->atualizador()->aberto(); }, 20000, 30000));
    EXPECT_TRUE(app->tela()->bloqueada());
    server.clearFaults();
    ASSERT_TRUE(host->runUntil(
        [&] { return app->painelPrecarga() && app->tela() && app->tela()->aviso() == app->painelPrecarga(); }, 60000,
        60000))
        << "the auto-login's preload panel";
    EXPECT_TRUE(app->atualizador()->aberto()) << "displaced, the notice still counts as open";
    ASSERT_TRUE(host->runUntil([&] { return app->jogoIniciado(); }, 400000, 60000)) << app->ultimoErroJogo();

    // Switching account, with no restart, builds the login screen in place.
    dupla->aceitaReinicio = false;
    auto botao = app->botao();
    ASSERT_TRUE(botao);
    tapOn(*botao->icone());
    ASSERT_TRUE(botao->painel());
    tapOn(*botao->botaoTrocar());
    ASSERT_TRUE(host->runUntil([&] { return app->tela() && !app->jogo(); }, 20000, 20000));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(app->tela()->bloqueada());
        ASSERT_TRUE(app->tela()->aviso());
        EXPECT_EQ(app->tela()->aviso(), app->atualizador()->aviso());
        auto antiga = app->tela();
        antiga->dispatchEvent(std::make_shared<Event>("idioma"));
        host->step(1);
        ASSERT_NE(app->tela(), antiga);
    }
    EXPECT_TRUE(app->tela()->bloqueada());
    EXPECT_EQ(app->tela()->aviso(), app->atualizador()->aviso());
}

int rodaApp(const std::vector<std::string>& args) {
    std::string bin = std::string(AMBREL_OUT_DIR) + "/bin/ambrel-app";
    std::vector<std::string> copia = args;
    std::vector<char*> argv{bin.data()};
    for (auto& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AvisoNaEstrada, TheHeadlessRoadPicturesTheNoticeAndPutsItOffOnBothStarts) {
    ambrel::testing::DevServer server(ambrel::testing::DevServer::demoDescription().dump());
    auto dir = fs::temp_directory_path() / ("ambrel-road-update-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    int code = rodaApp({"--portal", server.baseUrl(), "--storage", (dir / "storage").string(), "--road", "--shots",
                        (dir / "shots").string()});
    EXPECT_EQ(code, 0);
    for (auto pasta : {dir / "shots", dir / "shots" / "2"}) {
        std::vector<std::string> fotos;
        for (auto& e : fs::directory_iterator(pasta))
            if (e.is_regular_file()) fotos.push_back(e.path().filename().string());
        std::sort(fotos.begin(), fotos.end());
        ASSERT_GE(fotos.size(), 2u) << pasta;
        EXPECT_EQ(fotos[0], "01-login.png");
        EXPECT_EQ(fotos[1], "02-update-notice.png");
    }
    fs::remove_all(dir);
}

} // namespace
