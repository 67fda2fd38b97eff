// Cases of the launcher's road against the development server that each
// pin one decision: what the update check says, which portal addresses the
// sign-in talks to, what is saved, the start language, and the shell's
// uncaught errors.
#include "launcher/Armazem.h"
#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/BotaoConexao.h"
#include "launcher/Configuracao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/Idiomas.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"

#include "platform/core/Events.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/EncryptedLocalStore.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/net/URLLoader.h"
#include "platform/util/Trace.h"

#include "LauncherOnStage.h"
#include "support/DevServer.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

const char* kJaNaMaisNova = "Você já está na versão mais nova (1.0.0).";
const char* kNaoVerificou = "Não foi possível verificar agora. Tente de novo em instantes.";

struct LauncherCasos : ambrel::testsupport::LauncherOnStage {
    ambrel::testing::DevServer server;

    void SetUp() override { launcher::Configuracao::atual().portal = server.baseUrl(); }

    void inicia() { start(); }
    void encerra() { stop(); }
    void espera(double ms) { wait(ms); }
    int pedidos(const std::string& caminho) {
        int n = 0;
        for (auto& r : server.log())
            if (r.value("path", "") == caminho) ++n;
        return n;
    }
};

} // namespace

TEST_F(LauncherCasos, AManualUpdateCheckSaysWhatItFound) {
    struct Caso {
        const char* nome;
        nlohmann::json falha; // for /android/versao.json; null: the world's own manifest (1.0.0)
        const char* mensagem;
    };
    auto manifesto = [](nlohmann::json m) {
        return nlohmann::json{{"path", "/android/versao.json"}, {"statuses", {200}}, {"body", m.dump()}};
    };
    const Caso casos[] = {
        {"same version", nullptr, kJaNaMaisNova},
        {"older", manifesto({{"versao", "0.9.9"}, {"arquivo", "a.apk"}}), kJaNaMaisNova},
        {"newer without a package", manifesto({{"versao", "2.0"}}), kJaNaMaisNova},
        // A version or package that is not text counts as absent.
        {"newer version as a number", manifesto({{"versao", 2}, {"arquivo", "ambrel-2.apk"}}), kJaNaMaisNova},
        {"newer with a package not text", manifesto({{"versao", "2.0"}, {"arquivo", 5}}), kJaNaMaisNova},
        // Past 64 KiB a manifest does not read, however new it says it is.
        {"newer but too long",
         manifesto({{"versao", "2.0"}, {"arquivo", "ambrel-2.apk"}, {"x", std::string(64 * 1024, 'x')}}),
         kNaoVerificou},
        {"not JSON", {{"path", "/android/versao.json"}, {"statuses", {200}}, {"body", "<html>"}}, kJaNaMaisNova},
        // A newer package is the update flow's to announce: the check itself says nothing.
        {"newer", manifesto({{"versao", "1.0.1"}, {"arquivo", "ambrel-1.0.1.apk"}}), ""},
        {"server error", {{"path", "/android/versao.json"}, {"statuses", {500}}}, kNaoVerificou},
        {"dropped connection", {{"path", "/android/versao.json"}, {"drop", true}}, kNaoVerificou},
    };
    inicia();
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        server.clearFaults();
        if (!c.falha.is_null()) server.setFault(c.falha);
        server.clearLog();
        auto tela = app->tela();
        ASSERT_TRUE(tela);
        tela->mensagem("");
        tapOn(*tela->linhaVersao());
        // Past the check's own limit, so a late outcome would show too.
        espera(LauncherAndroid::LIMITE_VERIFICACAO_MS + 1000);
        // (libcurl sends a request again once when a connection drops unanswered.)
        EXPECT_GE(pedidos("/android/versao.json"), 1);
        EXPECT_EQ(tela->textoMensagem(), c.mensagem);
        // Only a newer package opens the update notice, put off for the next case.
        EXPECT_EQ(app->atualizador()->aberto(), std::string(c.nome) == "newer");
        if (auto aviso = app->atualizador()->aviso()) tapOn(*aviso->segundo());
    }
}

TEST_F(LauncherCasos, AManualUpdateCheckGivesUpAfterEightSeconds) {
    inicia();
    server.setFault({{"path", "/android/versao.json"}, {"hang", true}});
    auto tela = app->tela();
    tela->mensagem("");
    // Held: the check starts with the tap, and its request reaches the
    // server on frames that leave the clock where it is; then the clock is
    // moved over the hang by hand.
    testsupport::HeldClock parado(*clock);
    const double inicio = Runtime::instance().nowMs();
    tapOn(*tela->linhaVersao());
    ASSERT_TRUE(testsupport::runFramesUntil([&] { return pedidos("/android/versao.json") >= 1; }));
    Runtime::instance().advance(inicio + LauncherAndroid::LIMITE_VERIFICACAO_MS - 1 - Runtime::instance().nowMs());
    EXPECT_EQ(tela->textoMensagem(), "") << "not before the limit";
    Runtime::instance().advance(2);
    ASSERT_TRUE(host->runUntil([&] { return !tela->textoMensagem().empty(); }, 1000, 60000));
    EXPECT_EQ(tela->textoMensagem(), kNaoVerificou);
    EXPECT_LE(Runtime::instance().nowMs() - inicio, LauncherAndroid::LIMITE_VERIFICACAO_MS + 1000)
        << "the message follows the limit at once";
}

TEST_F(LauncherCasos, TheSilentCheckAtStartFailsWithoutAWord) {
    server.setFault({{"path", "/android/versao.json"}, {"statuses", {500}}});
    inicia();
    espera(LauncherAndroid::LIMITE_VERIFICACAO_MS + 1000);
    EXPECT_EQ(pedidos("/android/versao.json"), 1);
    ASSERT_TRUE(app->tela());
    EXPECT_EQ(app->tela()->textoMensagem(), "");
    EXPECT_FALSE(app->tela()->ocupado());
}

TEST_F(LauncherCasos, TheUpdateCheckGoesOnlyWhereTheSignInWouldSendCredentials) {
    // By the address rule 0.0.0.0 is plain http to another host, yet on this
    // machine a connection to it reaches the development server: a check that
    // went out would be in the server's log.
    const std::string portal = "http://0.0.0.0:" + std::to_string(server.port());
    launcher::Configuracao::atual().portal = portal;
    inicia();
    espera(LauncherAndroid::LIMITE_VERIFICACAO_MS + 1000);
    EXPECT_EQ(pedidos("/android/versao.json"), 0) << server.log().dump();
    // Asked for by hand, it is refused the same way, with the usual words.
    auto tela = app->tela();
    ASSERT_TRUE(tela);
    tela->mensagem("");
    tapOn(*tela->linhaVersao());
    ASSERT_TRUE(host->runUntil([&] { return !tela->textoMensagem().empty(); }, 60000, 60000));
    EXPECT_EQ(tela->textoMensagem(), kNaoVerificou);
    EXPECT_EQ(pedidos("/android/versao.json"), 0) << server.log().dump();
    EXPECT_FALSE(app->atualizador()->aberto());

    // The address itself does reach the server when a plain loader asks, so
    // the silence above is the rule's.
    auto loader = std::make_shared<URLLoader>();
    bool acabou = false;
    loader->addEventListener(Event::COMPLETE, listener([&](Event&) { acabou = true; }));
    loader->addEventListener(IOErrorEvent::IO_ERROR, listener([&](Event&) { acabou = true; }));
    loader->load(std::make_shared<URLRequest>(portal + "/android/versao.json"));
    ASSERT_TRUE(host->runUntil([&] { return acabou; }, 60000, 60000));
    EXPECT_EQ(pedidos("/android/versao.json"), 1);
}

TEST_F(LauncherCasos, CredentialsGoOnlyToAnHttpsOrLoopbackPortal) {
    const std::string porta = std::to_string(server.port());
    struct Caso {
        std::string portal;
        bool recusado;
        const char* mensagem;
    };
    const Caso casos[] = {
        // Refused before anything is sent, with the security-refusal message.
        {"http://192.0.2.1", true, "Sem conexão com o servidor."},
        {"http://localhost.example:" + porta, true, "Sem conexão com o servidor."},
        {"ftp://127.0.0.1:" + porta, true, "Sem conexão com o servidor."},
        // Allowed: https anywhere (here it meets a server without TLS, so the
        // connection fails as a network failure), plain http on loopback.
        {"https://127.0.0.1:" + porta, false, "Sem conexão com o servidor. Confira a internet e tente de novo."},
        {"http://localhost:" + porta, false, "Login ou senha incorretos."},
    };
    inicia();
    for (auto& c : casos) {
        SCOPED_TRACE(c.portal);
        launcher::Configuracao::atual().portal = c.portal;
        server.clearLog();
        auto tela = app->tela();
        ASSERT_TRUE(tela);
        tela->campoLogin()->setText("");
        tela->campoSenha()->setText("");
        signIn("demo", "errada");
        ASSERT_TRUE(settle());
        EXPECT_EQ(tela->textoMensagem(), c.mensagem);
        // The silent update check of the start may still be on its way:
        // only the sign-in's own path counts here.
        if (c.recusado) {
            EXPECT_EQ(pedidos("/api/launcher"), 0) << server.log().dump();
        } else if (c.portal.rfind("http:", 0) == 0) {
            EXPECT_EQ(pedidos("/api/launcher"), 1);
        }
    }
}

TEST_F(LauncherCasos, WithSaveUntickedASignInLeavesNothingSaved) {
    inicia();
    auto tela = app->tela();
    tapOn(*tela->caixaLembrar());
    ASSERT_FALSE(tela->lembrar());
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado());
    EXPECT_TRUE(launcher::ContasSalvas::lista().empty());
    EXPECT_FALSE(launcher::Armazem::leItem(launcher::ContasSalvas::CHAVE));
    EXPECT_FALSE(launcher::Armazem::leTexto("launcher", "login"));
    // Nothing survives a restart either.
    storage.restart();
    EXPECT_TRUE(launcher::ContasSalvas::lista().empty());
}

TEST_F(LauncherCasos, AnAccountThatCannotBeSavedStillSignsInAndTheFailureIsTraced) {
    inicia();
    // A plain file where the store keeps its items: the write of the account fails.
    auto itens = EncryptedLocalStore::itemFilePath(launcher::ContasSalvas::CHAVE).parent_path();
    std::filesystem::remove_all(itens);
    std::filesystem::create_directories(itens.parent_path());
    std::ofstream(itens) << "not a folder";

    util::TraceCapture trace;
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(app->jogoIniciado());
    EXPECT_TRUE(launcher::ContasSalvas::lista().empty());
    bool relatado = false;
    for (auto& l : trace.lines())
        relatado = relatado || l.find("writing the saved accounts failed") != std::string::npos;
    EXPECT_TRUE(relatado) << ::testing::PrintToString(trace.lines());
}

TEST_F(LauncherCasos, OnAStorageThatTakesNoWritesEachStartSaysSoOnceAndSignsIn) {
    // The storage folder would be below a plain file: nothing can be made there.
    std::ofstream(storage.root() / "arquivo") << "x";
    Paths::setStorageDirectory(storage.root() / "arquivo" / "storage");
    util::TraceCapture trace;
    for (int inicio = 1; inicio <= 2; ++inicio) {
        SCOPED_TRACE("start " + std::to_string(inicio));
        inicia();
        auto tela = app->tela();
        ASSERT_TRUE(tela);
        // Nothing of the start before was kept, not even in memory.
        EXPECT_EQ(tela->modo(), "novo");
        EXPECT_EQ(tela->textoMensagem(), "Não foi possível gravar os dados neste aparelho.");
        ASSERT_TRUE(tela->lembrar());
        signIn("demo", "ambrel123");
        ASSERT_TRUE(settle());
        EXPECT_TRUE(app->jogoIniciado()) << tela->textoMensagem();
        EXPECT_TRUE(launcher::ContasSalvas::lista().empty());
        EXPECT_FALSE(launcher::Armazem::leTexto("launcher", "login"));
        encerra();
    }
    // Said once per start in the trace; the writes that could not be made
    // after it add no line each (the disk cache names its own folder once).
    int ditos = 0;
    std::vector<std::string> falhas;
    for (auto& l : trace.lines()) {
        if (l.find("takes no writes") != std::string::npos) ++ditos;
        else if (l.rfind("launcher: ", 0) == 0 && l.find(" failed: ") != std::string::npos &&
                 l.find("disk cache: start failed") == std::string::npos)
            falhas.push_back(l);
    }
    EXPECT_EQ(ditos, 2) << ::testing::PrintToString(trace.lines());
    EXPECT_TRUE(falhas.empty()) << ::testing::PrintToString(falhas);
}

TEST_F(LauncherCasos, AWritableStorageShowsNoStorageNotice) {
    inicia();
    ASSERT_TRUE(app->tela());
    EXPECT_TRUE(launcher::Armazem::gravavel());
    EXPECT_NE(app->tela()->textoMensagem(), "Não foi possível gravar os dados neste aparelho.");
    // The check leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists(storage.dir() / ".gravacao"));
}

TEST_F(LauncherCasos, AStoredLanguageThatIsNotOneOfTheFiveIsIgnoredAtStart) {
    struct Caso {
        const char* guardado;
        const char* codigo;
        const char* titulo;
    };
    const Caso casos[] = {
        {"fr", "pt", "Entrar na sua conta"},    {"ES", "pt", "Entrar na sua conta"}, {"", "pt", "Entrar na sua conta"},
        {"es_es", "pt", "Entrar na sua conta"}, {"es", "es", "Entra en tu cuenta"}, // a valid one is taken
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.guardado);
        launcher::Armazem::gravaTexto("launcher_idioma", "codigo", c.guardado);
        storage.restart();
        launcher::Idiomas::redefine();
        inicia();
        EXPECT_EQ(launcher::Idiomas::codigo(), c.codigo);
        ASSERT_TRUE(app->tela());
        EXPECT_EQ(app->tela()->titulo()->text(), c.titulo);
        encerra();
    }
}

TEST_F(LauncherCasos, TheGameLanguageReadsBothOfTheShellsStoredValues) {
    struct Caso {
        std::optional<std::string> idiomaAtual;
        std::optional<std::string> idioma;
        const char* esperado;
    };
    const Caso casos[] = {
        {"", "es", "es"},
        {"tr", "es", "tr"},
        {std::nullopt, "en", "en"},
        {std::nullopt, std::nullopt, "zh_cn"},
    };
    inicia();
    for (auto& c : casos) {
        SCOPED_TRACE(c.idiomaAtual.value_or("<none>") + " / " + c.idioma.value_or("<none>"));
        auto prefs = SharedObject::getLocal("tavenmoor_prefs", "/");
        prefs->data()->clear();
        if (c.idiomaAtual) prefs->data()->set("idiomaAtual", Value(*c.idiomaAtual));
        if (c.idioma) prefs->data()->set("idioma", Value(*c.idioma));
        prefs->flush();
        EXPECT_EQ(app->idiomaDoJogo(), c.esperado);
    }
}

TEST_F(LauncherCasos, AnUncaughtErrorOfTheRunningShellIsIgnored) {
    auto naoTratados = std::make_shared<std::vector<std::string>>();
    setProcessErrorHandler([naoTratados](std::exception_ptr, const std::string& m) { naoTratados->push_back(m); });
    struct Restaura {
        ~Restaura() {
            setProcessErrorHandler([](std::exception_ptr, const std::string& m) {
                std::fprintf(stderr, "uncaught error: %s\n", m.c_str());
            });
        }
    } restaura;
    inicia();
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado());
    host->step(1);

    auto ctx = app->jogo()->contentLoaderInfo()->executionContext();
    ASSERT_TRUE(ctx);
    EXPECT_FALSE(ctx->invoke([] { throw std::runtime_error("the shell's own bug"); }));
    host->step(2);

    EXPECT_TRUE(naoTratados->empty()) << ::testing::PrintToString(*naoTratados);
    // The game goes on: no screen comes back, the connection button stays.
    EXPECT_TRUE(app->jogoIniciado());
    EXPECT_TRUE(app->jogo());
    EXPECT_FALSE(app->tela());
    ASSERT_TRUE(app->botao());
    EXPECT_TRUE(app->botao()->parent());
}
