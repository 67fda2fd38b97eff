// Recovery from a connection drop and the connection button's choices, end
// to end: the test package's fixture shell signed in against the development
// server, headless on the accelerated clock. Without the updater extension the
// shell is unloaded in place and the launcher signs in again (once per run);
// with a double of the extension that accepts, the process restart is asked
// for and the auto-login record is left for the next start.
#include "launcher/TelaLogin.h"
#include "launcher/TelemetriaApp.h"

#include "platform/core/Runtime.h"

#include "launcher/recovery/Recuperacao.h"
#include "launcher/update/ExtensaoRoteirizada.h"

#include <algorithm>
#include <vector>

using namespace ambrel;
using namespace launcher;
using namespace launcher::teste;

namespace {

const std::string kFechando =
    "A conexão caiu de novo. O app vai fechar para liberar memória; abra e toque na sua conta.";

std::filesystem::path pastaCapturas() {
    auto d = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
    std::filesystem::create_directories(d);
    return d;
}

} // namespace

TEST_F(Recuperacao, TheDropTextInAMessageBoxTenLevelsBelowLayerZeroReconnectsInPlace) {
    entraNoJogo();
    auto antigo = dominio();
    ASSERT_EQ(entradas(), 1);
    ensinaQueda(kQueda);
    mostraNaCamada(0, 10, kQueda);
    ASSERT_TRUE(esperaQueda());
    EXPECT_EQ(app->reconexoes(), 1);
    EXPECT_FALSE(app->jogo()) << "the shell is unloaded in place";
    ASSERT_TRUE(app->tela());
    EXPECT_EQ(app->tela()->login(), "demo") << "the screen signs in with the same account";
    ASSERT_TRUE(esperaJogoNovo(antigo)) << (app->tela() ? app->tela()->textoMensagem() : "");
    EXPECT_EQ(entradas(), 2);
    EXPECT_TRUE(app->vigiando()) << "the watchdog runs again for the new shell";
    EXPECT_EQ(app->msgQueda(), kQueda) << "the drop text is kept across reconnects";
    // The restart was refused, the record it wrote stays for a start
    // within 180000 ms.
    EXPECT_TRUE(temRegistro());
}

TEST_F(Recuperacao, APortalThatIsRestartingShowsItsRetriesThenTheShellInANewDomain) {
    entraNoJogo();
    auto antigo = dominio();
    server.setFault({{"path", "/api/launcher"}, {"statuses", {503, 503, 200}}});
    ensinaQueda(kQueda);
    mostraNaCamada(0, 3, kQueda);
    ASSERT_TRUE(esperaQueda());
    std::vector<std::string> mensagens;
    ASSERT_TRUE(host->runUntil(
        [&] {
        if (auto t = app->tela()) {
            auto m = t->textoMensagem();
            if (mensagens.empty() || mensagens.back() != m) mensagens.push_back(m);
        }
        return app->jogoIniciado() && dominio() != antigo;
        },
        400000, 60000));
    auto viu = [&](const std::string& m) {
        return std::find(mensagens.begin(), mensagens.end(), m) != mensagens.end();
    };
    EXPECT_TRUE(viu("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo 1/60..."))
        << mensagens.size();
    EXPECT_TRUE(viu("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo 2/60..."));
    EXPECT_FALSE(viu("Sem conexão com o servidor (pode estar reiniciando). Tentando de novo 3/60..."));
    EXPECT_EQ(entradas(), 4);
    EXPECT_FALSE(app->reconectando());
    EXPECT_EQ(app->tentativas(), 0);
    // A new code domain: the fixture's own statics start again.
    EXPECT_EQ(classe("Loading")->callStatic("quantas").toInt32(), 1);
}

TEST_F(Recuperacao, ASecondDropShowsTheClosingMessageAndExitsFiveSecondsLater) {
    entraNoJogo();
    auto antigo = dominio();
    ensinaQueda(kQueda);
    mostraNaCamada(0, 10, kQueda);
    ASSERT_TRUE(esperaQueda());
    ASSERT_TRUE(esperaJogoNovo(antigo));
    // The new shell's table is empty again; the launcher kept the text.
    // Timed on the held clock: the exit timer starts in the frame that shows
    // the closing screen, so the time read after it is the timer's start.
    testsupport::HeldClock parado(*clock);
    mostraNaCamada(0, 1, kQueda);
    ASSERT_TRUE(esperaQueda());
    const double desde = Runtime::instance().nowMs();
    EXPECT_EQ(app->reconexoes(), 2);
    EXPECT_TRUE(app->fechando());
    EXPECT_FALSE(app->reconectando());
    EXPECT_FALSE(app->jogo());
    ASSERT_TRUE(app->tela());
    EXPECT_EQ(app->tela()->textoMensagem(), kFechando);
    EXPECT_EQ(entradas(), 2) << "no third sign-in";
    host->step(2);
    host->renderPng((pastaCapturas() / "closing-message.png").string());
    EXPECT_GT(std::filesystem::file_size(pastaCapturas() / "closing-message.png"), 1000u);

    Runtime::instance().advance(desde + LauncherAndroid::SAIDA_MS - 1 - Runtime::instance().nowMs());
    EXPECT_FALSE(Runtime::instance().exitRequested()) << "not before its time";
    Runtime::instance().advance(2);
    ASSERT_TRUE(Runtime::instance().exitRequested());
    EXPECT_EQ(Runtime::instance().exitCode(), 0);
    EXPECT_EQ(entradas(), 2);
}

TEST_F(Recuperacao, TheTextOnLayerOneOrElevenLevelsDownIsNoDrop) {
    entraNoJogo();
    ensinaQueda(kQueda);
    mostraNaCamada(1, 1, kQueda);
    mostraNaCamada(0, 11, kQueda);
    mostraNaCamada(0, 2, "Conexão estável");
    wait(3 * LauncherAndroid::VIGIA_MS + 100);
    EXPECT_EQ(app->msgQueda(), kQueda) << "the watchdog did look";
    EXPECT_TRUE(app->vigiando());
    EXPECT_EQ(app->reconexoes(), 0);
    EXPECT_TRUE(app->jogoIniciado());
    EXPECT_EQ(entradas(), 1);
}

TEST_F(Recuperacao, ATwoLetterTranslationSwitchesDropsOffForTheRun) {
    entraNoJogo();
    ensinaQueda("断线");
    mostraNaCamada(0, 1, "断线");
    wait(2 * LauncherAndroid::VIGIA_MS + 100);
    // A longer text later changes nothing: the short one was kept.
    ensinaQueda(kQueda);
    mostraNaCamada(0, 1, kQueda);
    wait(2 * LauncherAndroid::VIGIA_MS + 100);
    EXPECT_EQ(app->msgQueda(), "断线");
    EXPECT_EQ(app->reconexoes(), 0);
    EXPECT_TRUE(app->jogoIniciado());
    EXPECT_TRUE(app->vigiando());
}

TEST_F(Recuperacao, WithTheExtensionADropRestartsAndTheNextStartSignsInFromTheRecordOnce) {
    auto dupla = ExtensaoRoteirizada::registra();
    dupla->aceitaReinicio = true;
    entraNoJogo();
    ensinaQueda(kQueda);
    mostraNaCamada(0, 4, kQueda);
    ASSERT_TRUE(esperaQueda());
    EXPECT_EQ(dupla->quantas("reiniciar"), 1);
    EXPECT_TRUE(temRegistro());
    EXPECT_EQ(storage.read(storage.dir() / TelemetriaApp::ARQUIVO_ESTADO), "reinicio");
    // The process is being restarted: nothing is done in place.
    EXPECT_TRUE(app->jogoIniciado());
    EXPECT_EQ(app->reconexoes(), 0);
    EXPECT_FALSE(app->tela());

    // The new process: the launcher's statics and the stores' instances anew,
    // the same storage. It signs in untouched.
    novoProcesso();
    dupla->aceitaReinicio = false;
    start();
    EXPECT_FALSE(temRegistro()) << "read once, deleted on reading";
    ASSERT_TRUE(settle());
    EXPECT_TRUE(app->jogoIniciado()) << (app->tela() ? app->tela()->textoMensagem() : "");
    EXPECT_EQ(entradas(), 2);

    // The next start finds none: the login screen waits for the player.
    novoProcesso();
    start();
    wait(3000);
    ASSERT_TRUE(app->tela());
    EXPECT_FALSE(app->tela()->ocupado());
    EXPECT_FALSE(app->jogo());
    EXPECT_EQ(entradas(), 2);
}

TEST_F(Recuperacao, AnAccountSwitchDeletesTheRecordAndRestartsWithoutIt) {
    auto dupla = ExtensaoRoteirizada::registra();
    dupla->aceitaReinicio = true;
    entraNoJogo();
    // An earlier record, as a refused restart would have left.
    ASSERT_TRUE(Reinicio::pedir("demo", "ambrel123", true));
    ASSERT_TRUE(temRegistro());
    tocaBotao(&BotaoConexao::botaoTrocar);
    EXPECT_FALSE(temRegistro());
    EXPECT_EQ(dupla->quantas("reiniciar"), 2);
    EXPECT_FALSE(app->botao()->icone()->visible()) << "a choice hides the icon";
}

TEST_F(Recuperacao, WithoutTheExtensionAnAccountSwitchShowsTheLoginScreenInPlace) {
    entraNoJogo();
    tocaBotao(&BotaoConexao::botaoTrocar);
    EXPECT_FALSE(app->jogo());
    EXPECT_FALSE(app->botao());
    EXPECT_FALSE(app->vigiando()) << "unloading the game stops the watchdog";
    ASSERT_TRUE(app->tela());
    wait(6000);
    EXPECT_FALSE(app->tela()->ocupado()) << "no sign-in by itself";
    EXPECT_EQ(entradas(), 1);
    EXPECT_FALSE(temRegistro());
    EXPECT_EQ(app->reconexoes(), 0);
}

TEST_F(Recuperacao, TheButtonsReconnectIsTheDropsPath) {
    entraNoJogo();
    auto antigo = dominio();
    tocaBotao(&BotaoConexao::botaoReconectar);
    EXPECT_EQ(app->reconexoes(), 1);
    ASSERT_TRUE(esperaJogoNovo(antigo));
    EXPECT_EQ(entradas(), 2);
}

namespace {

struct CasoCache {
    const char* nome;
    bool noJogo;       // through the connection button, else the login screen's link
    bool extensao;     // a double that accepts the restart
    bool registro;     // an auto-login record is left
    bool telaComAviso; // the login screen shows the reopen message
};

} // namespace

class LimpaCache : public Recuperacao, public ::testing::WithParamInterface<CasoCache> {};

TEST_P(LimpaCache, TheClearRequestIsWrittenThenTheRestartAskedFor) {
    const auto c = GetParam();
    std::shared_ptr<ExtensaoRoteirizada> dupla;
    if (c.extensao) {
        dupla = ExtensaoRoteirizada::registra();
        dupla->aceitaReinicio = true;
    }
    if (c.noJogo) {
        entraNoJogo();
        auto b = app->botao();
        tapOn(*b->icone());
        tapOn(*b->botaoLimpar());
        EXPECT_TRUE(b->painel()) << "the first tap only arms it";
        tapOn(*b->botaoLimpar());
    } else {
        start();
        auto link = app->tela()->linkCache();
        tapOn(*link);
        EXPECT_FALSE(std::filesystem::exists(storage.dir() / TavCacheDisco::PEDIDO_LIMPEZA));
        tapOn(*link);
    }
    EXPECT_TRUE(std::filesystem::exists(storage.dir() / TavCacheDisco::PEDIDO_LIMPEZA));
    if (dupla) {
        EXPECT_EQ(dupla->quantas("reiniciar"), 1);
    }
    EXPECT_EQ(temRegistro(), c.registro);
    if (c.registro) {
        auto r = Reinicio::pendente();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->login, "demo");
        EXPECT_EQ(r->senha, "ambrel123");
    }
    // A restart leaves the game as it is; in place it is unloaded.
    EXPECT_EQ(static_cast<bool>(app->jogo()), c.noJogo && c.extensao);
    if (c.telaComAviso) {
        ASSERT_TRUE(app->tela());
        EXPECT_EQ(app->tela()->textoMensagem(), "Feche o app e abra de novo para terminar de limpar o cache.");
        EXPECT_FALSE(app->tela()->ocupado());
    }
    EXPECT_EQ(app->reconexoes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, LimpaCache,
                         ::testing::Values(CasoCache{"LoginScreenNoExtension", false, false, false, true},
                                           CasoCache{"LoginScreenExtension", false, true, false, false},
                                           CasoCache{"GameNoExtension", true, false, true, true},
                                           CasoCache{"GameExtension", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Recuperacao, AClearRequestThatCannotBeWrittenShowsItsErrorAndAsksForNoRestart) {
    auto dupla = ExtensaoRoteirizada::registra();
    dupla->aceitaReinicio = true;
    start();
    // A folder where the request file goes: it cannot be written.
    std::filesystem::create_directories(storage.dir() / TavCacheDisco::PEDIDO_LIMPEZA / "x");
    auto link = app->tela()->linkCache();
    tapOn(*link);
    tapOn(*link);
    EXPECT_EQ(app->tela()->textoMensagem(), "Não foi possível limpar o cache. Tente de novo.");
    EXPECT_EQ(dupla->quantas("reiniciar"), 0);
    // Still armed: one more tap asks again at once.
    std::filesystem::remove_all(storage.dir() / TavCacheDisco::PEDIDO_LIMPEZA);
    tapOn(*link);
    EXPECT_EQ(dupla->quantas("reiniciar"), 1);
}

TEST_F(Recuperacao, FromARunningGameAClearRequestThatCannotBeWrittenLeavesTheGameRunning) {
    auto dupla = ExtensaoRoteirizada::registra();
    dupla->aceitaReinicio = true;
    entraNoJogo();
    std::filesystem::create_directories(storage.dir() / TavCacheDisco::PEDIDO_LIMPEZA / "x");
    auto b = app->botao();
    tapOn(*b->icone());
    tapOn(*b->botaoLimpar());
    tapOn(*b->botaoLimpar());
    EXPECT_EQ(dupla->quantas("reiniciar"), 0);
    EXPECT_FALSE(temRegistro());
    EXPECT_TRUE(app->jogoIniciado());
    EXPECT_FALSE(app->tela());
    EXPECT_TRUE(app->vigiando());
    EXPECT_FALSE(b->icone()->visible()) << "the game goes on without the button";
}
