// The preload between the sign-in and the game start, end to end on the
// headless stage against the development server's demo world (its preload
// list of 20 files, 8 MiB): the list is asked in the game language, the files
// come eight at a time into the disk cache behind the panel, failures keep
// the signature from being stored, a skip starts the shell at once and leaves
// the cache whole, and the game starts once per decision.
#include "launcher/Botao.h"
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/ListaContas.h"
#include "launcher/PainelPrecarga.h"
#include "launcher/TavBaixa.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TavPrecarga.h"

#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Runtime.h"
#include "platform/core/ScopeGuard.h"

#include "launcher/road/LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace ambrel;
using launcher::LauncherAndroid;
using launcher::PainelPrecarga;
using launcher::TavCacheDisco;
using launcher::TavPrecarga;
namespace fs = std::filesystem;

namespace {

std::string leArquivo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Precarga : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server{ambrel::testing::DevServer::demoWithoutUpdate().dump()};
    nlohmann::json lista;

    void SetUp() override {
        launcher::Configuracao::atual().portal = server.baseUrl();
        lista = nlohmann::json::parse(leArquivo(server.worldDir() / "www" / "android" / "precarga.json"));
        ASSERT_EQ(lista["itens"].size(), 20u);
    }

    std::string caminho(int i) { return lista["itens"][i][0]; }
    std::string md5(int i) { return lista["itens"][i][1]; }
    std::string url(int i) { return server.baseUrl() + "/" + caminho(i) + "?rnd=" + md5(i); }

    // GETs of a path in the server's log (the path with its leading "/").
    int pedidos(const std::string& path) {
        int n = 0;
        for (auto& r : server.log()) n += r["method"] == "GET" && r["path"] == path;
        return n;
    }
    // One game start asks for config.xml once.
    int partidas() { return pedidos("/config.xml"); }

    std::shared_ptr<PainelPrecarga> painelNaTela() {
        auto p = app->painelPrecarga();
        return p && app->tela() && app->tela()->aviso() == p ? p : nullptr;
    }
    // Runs until the panel shows or the game has started.
    bool esperaPainel() {
        return host->runUntil([&] { return painelNaTela() || app->jogo(); }, 60000, 60000) && painelNaTela();
    }
    void esperaJogo() {
        ASSERT_TRUE(host->runUntil([&] { return app->jogoIniciado(); }, 120000, 60000))
            << (app->tela() ? app->tela()->textoMensagem() : "") << " " << app->ultimoErroJogo();
    }
    // The stores and revalidations in flight land.
    void assenta() {
        host->runUntil([] { return launcher::TavBaixa::buscasEmCurso() == 0 && !Runtime::instance().busy(); }, 60000,
                       30000);
        host->step(3);
    }

    // Every entry with metadata has a data file of the size it records.
    void confereCache() {
        auto pasta = storage.dir() / "cache_jogo";
        int entradas = 0;
        for (auto& e : fs::recursive_directory_iterator(pasta)) {
            auto p = e.path().string();
            if (!e.is_regular_file() || p.size() < 2 || p.substr(p.size() - 2) != ".m") continue;
            ++entradas;
            auto meta = leArquivo(e.path());
            auto tamanho = meta.substr(meta.rfind('\n') + 1);
            auto dados = fs::path(p.substr(0, p.size() - 2) + ".d");
            ASSERT_TRUE(fs::exists(dados)) << p;
            EXPECT_EQ(std::to_string(fs::file_size(dados)), tamanho) << p;
        }
        EXPECT_GT(entradas, 0);
    }

    // The launcher started again on the same storage, signing in by the saved card.
    void entraDeNovo() {
        stop();
        start();
        auto tela = app->tela();
        ASSERT_TRUE(tela && tela->listaContas() && !tela->listaContas()->cartoes().empty());
        tapOn(*tela->listaContas()->cartoes().front());
    }
};

TEST_F(Precarga, TheListInTheGameLanguageFillsTheCacheEightAtATimeAndTheGameStartsOnce) {
    // Every file takes a moment, so the downloads overlap; one fails twice first.
    nlohmann::json faltas = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) faltas.push_back({{"path", "/" + caminho(i)}, {"delayMs", 150}});
    faltas[2] = {{"path", "/" + caminho(2)}, {"delayMs", 150}, {"statuses", {500, 500, 200}}};
    server.setFault(faltas);
    start();
    signIn("demo", "ambrel123");
    ASSERT_TRUE(esperaPainel());
    auto baixador = app->precargaAtual();
    ASSERT_TRUE(baixador);
    EXPECT_EQ(baixador->n(), 20);
    EXPECT_EQ(baixador->bytesTotal(), 8.0 * 1048576);
    int maximo = 0;
    ASSERT_TRUE(host->runUntil(
        [&] {
        maximo = std::max(maximo, baixador->emAndamento());
        return baixador->terminou();
        },
        120000, 60000));
    EXPECT_EQ(maximo, 8);
    EXPECT_EQ(baixador->feitos(), 20);
    EXPECT_EQ(baixador->falhas(), 0);
    auto painel = painelNaTela();
    ASSERT_TRUE(painel) << "the panel stays for its pause";
    EXPECT_EQ(painel->titulo()->text(), "Tudo pronto!");
    EXPECT_EQ(painel->detalhe()->text(), "Entrando no jogo...");
    EXPECT_FALSE(app->jogo());
    // A skip during the pause and a second tap start nothing more.
    painel->dispatchEvent(std::make_shared<Event>(PainelPrecarga::PULAR));
    painel->dispatchEvent(std::make_shared<Event>(PainelPrecarga::PULAR));
    esperaJogo();
    wait(3000);
    EXPECT_EQ(partidas(), 1);
    EXPECT_FALSE(app->tela());

    auto log = server.log();
    int listas = 0;
    for (auto& r : log) {
        if (r["path"] != "/android/precarga.json") continue;
        ++listas;
        EXPECT_EQ(r["query"].get<std::string>().rfind("formato=2&idioma=zh_cn&rnd=", 0), 0u) << r["query"];
    }
    EXPECT_EQ(listas, 1);
    // Each file asked with its listed version; the one that failed thrice in
    // all, its retries after every file queued before them.
    std::map<std::string, std::vector<std::size_t>> quando;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i]["method"] == "GET") quando[log[i]["path"]].push_back(i);
    assenta(); // the stores land on the cache's writer
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(quando["/" + caminho(i)].size(), i == 2 ? 3u : 1u) << caminho(i);
        EXPECT_TRUE(TavCacheDisco::tem(caminho(i), md5(i))) << caminho(i);
    }
    for (auto& r : log) {
        if (r["path"] == "/" + caminho(0)) {
            EXPECT_EQ(r["query"], "rnd=" + md5(0));
        }
    }
    // (in the order the downloader started them: parallel requests may
    // reach the server in another).
    const auto& iniciados = baixador->iniciados();
    ASSERT_EQ(iniciados.size(), 22u);
    std::map<std::string, std::vector<std::size_t>> ordem;
    for (std::size_t i = 0; i < iniciados.size(); ++i) ordem[iniciados[i]].push_back(i);
    ASSERT_EQ(ordem[url(2)].size(), 3u);
    for (int i = 0; i < 20; ++i) {
        if (i != 2) {
            EXPECT_GT(ordem[url(2)][1], ordem[url(i)][0]) << caminho(i);
        }
    }
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), lista["assinatura"]);
    assenta();
    confereCache();

    // The next start: the signature is unchanged, so no panel and no file asked.
    server.clearLog();
    entraDeNovo();
    EXPECT_FALSE(esperaPainel());
    esperaJogo();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pedidos("/" + caminho(i)), 0) << caminho(i);
    EXPECT_EQ(pedidos("/android/precarga.json"), 1);

    // Without the signature but with every file cached in its version: the
    // signature is stored at once, still without a panel or a download.
    fs::remove(storage.dir() / "cache_jogo" / "precarga.sig");
    server.clearLog();
    entraDeNovo();
    EXPECT_FALSE(esperaPainel());
    esperaJogo();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pedidos("/" + caminho(i)), 0) << caminho(i);
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), lista["assinatura"]);
}

TEST_F(Precarga, ThePanelIsRedrawnOnEveryProgressNoticeOfItsDownloader) {
    nlohmann::json faltas = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) faltas.push_back({{"path", "/" + caminho(i)}, {"delayMs", 400}});
    server.setFault(faltas);
    start();
    signIn("demo", "ambrel123");
    ASSERT_TRUE(esperaPainel());
    auto baixador = app->precargaAtual();
    auto painel = painelNaTela();
    ASSERT_TRUE(baixador && painel);
    ASSERT_FALSE(baixador->terminou());
    // Heard after the launcher's listener, so the panel is already redrawn.
    int avisos = 0;
    std::string meio;
    baixador->addEventListener(TavPrecarga::PROGRESSO, listener<Event>([&](Event&) {
                                   ++avisos;
                                   if (baixador->feitos() > 0 && baixador->feitos() < baixador->n())
                                       meio = painel->porcentagem()->text();
                               }));
    const int antes = painel->atualizacoes();
    ASSERT_TRUE(host->runUntil([&] { return baixador->terminou(); }, 120000, 60000));
    EXPECT_GT(avisos, 1);
    EXPECT_EQ(painel->atualizacoes() - antes, avisos);
    EXPECT_FALSE(meio.empty());
    EXPECT_NE(meio, "0%") << "the bar moved while the files came";
}

TEST_F(Precarga, A404AndATruncatedFileFailAreNotStoredAndTheNextSignInFetchesOnlyThose) {
    server.setFault(nlohmann::json::array(
        {{{"path", "/" + caminho(4)}, {"statuses", {404}}}, {{"path", "/" + caminho(9)}, {"truncate", 1000}}}));
    start();
    signIn("demo", "ambrel123");
    ASSERT_TRUE(esperaPainel());
    auto baixador = app->precargaAtual();
    {
        // Held from here, so the pause after the end is timed from the
        // frame that ended the downloads.
        testsupport::HeldClock held(*clock);
        ASSERT_TRUE(testsupport::runFramesUntil([&] { return baixador->terminou(); }));
        EXPECT_EQ(baixador->feitos(), 20);
        EXPECT_EQ(baixador->falhas(), 2);
        auto painel = painelNaTela();
        ASSERT_TRUE(painel);
        EXPECT_EQ(painel->titulo()->text(), "Tudo pronto!");
        EXPECT_EQ(painel->detalhe()->text(),
                  "Alguns arquivos ficaram para depois; o jogo baixa quando precisar. Entrando...");
        // "Tudo pronto!" stands for 900 ms, then the shell loads.
        Runtime::instance().advance(899);
        EXPECT_TRUE(painelNaTela() == painel) << "the panel stays for its pause";
        EXPECT_FALSE(app->jogo());
        Runtime::instance().advance(1);
        EXPECT_FALSE(painelNaTela()) << "the pause is over";
        EXPECT_TRUE(testsupport::runFramesUntil([&] { return app->jogo() != nullptr; }));
    }
    esperaJogo();
    EXPECT_EQ(pedidos("/" + caminho(4)), 1) << "a 404 is not retried";
    EXPECT_EQ(pedidos("/" + caminho(9)), 3);
    // The stores land on the cache's writer: once they have, the good files
    // are there and the failed ones are not.
    assenta();
    EXPECT_FALSE(TavCacheDisco::tem(caminho(4), md5(4)));
    EXPECT_FALSE(TavCacheDisco::tem(caminho(9), md5(9)));
    EXPECT_TRUE(TavCacheDisco::tem(caminho(5), md5(5)));
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), "");
    confereCache();

    // Mended on the server: the next sign-in asks for the list again and
    // fetches only what is still missing.
    server.clearFaults();
    server.clearLog();
    entraDeNovo();
    ASSERT_TRUE(esperaPainel());
    EXPECT_EQ(app->precargaAtual()->n(), 2);
    esperaJogo();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pedidos("/" + caminho(i)), i == 4 || i == 9 ? 1 : 0) << caminho(i);
    assenta();
    EXPECT_TRUE(TavCacheDisco::tem(caminho(9), md5(9)));
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), lista["assinatura"]);
}

TEST_F(Precarga, ASkipMidWayStartsTheShellAtOnceAndLeavesEveryCacheEntryWhole) {
    // Half the files are slow, so the skip comes while they download; the
    // game fetches the same files at once through the download hook.
    nlohmann::json faltas = nlohmann::json::array();
    for (int i = 0; i < 20; i += 2) faltas.push_back({{"path", "/" + caminho(i)}, {"delayMs", 1500}});
    server.setFault(faltas);
    start();
    signIn("demo", "ambrel123");
    ASSERT_TRUE(esperaPainel());
    auto baixador = app->precargaAtual();
    int doJogo = 0;
    for (int i = 0; i < 20; ++i) launcher::TavBaixa::obter(url(i), [&doJogo](ByteArrayRef, int) { ++doJogo; });
    ASSERT_TRUE(host->runUntil([&] { return baixador->feitos() >= 3 || baixador->terminou(); }, 60000, 60000));
    ASSERT_FALSE(baixador->terminou());
    ASSERT_GT(baixador->emAndamento(), 0);
    auto painel = painelNaTela();
    ASSERT_TRUE(painel);
    tapOn(*painel->botaoPular());
    EXPECT_TRUE(baixador->cancelada());
    EXPECT_EQ(baixador->emAndamento(), 0);
    EXPECT_FALSE(app->tela()->aviso()) << "the panel goes at once";
    // The shell's bytes are read in the next frame, not after the downloads.
    host->step(3);
    EXPECT_TRUE(app->jogo());
    painel->dispatchEvent(std::make_shared<Event>(PainelPrecarga::PULAR));
    esperaJogo();
    assenta();
    ASSERT_TRUE(host->runUntil([&] { return doJogo == 20; }, 60000, 60000));
    wait(2000);
    EXPECT_EQ(partidas(), 1);
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), "");
    confereCache();
}

TEST_F(Precarga, AHangingListStartsTheGameAfterEightSeconds) {
    server.setFault({{"path", "/android/precarga.json"}, {"hang", true}});
    start();
    testsupport::HeldClock parado(*clock);
    signIn("demo", "ambrel123");
    // Timed from the launcher's own request: the server may log it a while
    // later, and a request in flight moves the clock by real time.
    ASSERT_TRUE(host->runUntil([&] { return app->listaPrecargaPedidaEm() >= 0; }, 20000, 20000));
    const double pedido = app->listaPrecargaPedidaEm();
    ASSERT_LT(Runtime::instance().nowMs() - pedido, LauncherAndroid::LIMITE_PRECARGA_MS - 1000);
    Runtime::instance().advance(pedido + LauncherAndroid::LIMITE_PRECARGA_MS - 100 - Runtime::instance().nowMs());
    host->step(1);
    EXPECT_FALSE(app->jogo()) << "not before the time-out";
    Runtime::instance().advance(200);
    host->step(3);
    EXPECT_TRUE(app->jogo());
    EXPECT_GE(Runtime::instance().nowMs() - pedido, LauncherAndroid::LIMITE_PRECARGA_MS);
    EXPECT_FALSE(app->painelPrecarga());
    server.clearFaults();
    esperaJogo();
    wait(3000);
    EXPECT_EQ(partidas(), 1);
}

TEST_F(Precarga, AListThatAnswersAfterTheTimeOutChangesNothing) {
    // The answer leaves the server seconds after the request reached it; the
    // held clock is moved over the time-out at once meanwhile.
    server.setFault({{"path", "/android/precarga.json"}, {"delayMs", 3000}});
    start();
    testsupport::HeldClock parado(*clock);
    signIn("demo", "ambrel123");
    ASSERT_TRUE(host->runUntil([&] { return app->listaPrecargaPedidaEm() >= 0; }, 20000, 20000));
    const double pedido = app->listaPrecargaPedidaEm();
    ASSERT_TRUE(testsupport::runFramesUntil([&] { return pedidos("/android/precarga.json") == 1; }));
    Runtime::instance().advance(pedido + LauncherAndroid::LIMITE_PRECARGA_MS + 10 - Runtime::instance().nowMs());
    host->step(3);
    EXPECT_TRUE(app->jogo());
    // The answer is on its way meanwhile; it finds the request closed.
    wait(2000);
    esperaJogo();
    wait(2000);
    EXPECT_FALSE(app->painelPrecarga());
    EXPECT_EQ(partidas(), 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pedidos("/" + caminho(i)), 0);
}

TEST_F(Precarga, AnUnchangedSignatureShowsNoPanelAndAnUnusableListNone) {
    start();
    TavCacheDisco::gravaAssinaturaPrecarga(lista["assinatura"]);
    signIn("demo", "ambrel123");
    EXPECT_FALSE(esperaPainel());
    esperaJogo();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pedidos("/" + caminho(i)), 0);

    // A list without a signature preloads nothing and stores nothing.
    server.setFault({{"path", "/android/precarga.json"},
                     {"statuses", {200}},
                     {"body", nlohmann::json{{"itens", lista["itens"]}}.dump()}});
    TavCacheDisco::gravaAssinaturaPrecarga("");
    server.clearLog();
    entraDeNovo();
    EXPECT_FALSE(esperaPainel());
    esperaJogo();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pedidos("/" + caminho(i)), 0);
    EXPECT_FALSE(fs::exists(storage.dir() / "cache_jogo" / "precarga.lista") &&
                 !leArquivo(storage.dir() / "cache_jogo" / "precarga.lista").empty());
}

TEST_F(Precarga, WithTheDiskCacheOffNoListIsAskedAndTheGameStarts) {
    // A file where the cache folder should be: the cache cannot start.
    std::ofstream(storage.dir() / "cache_jogo") << "x";
    start();
    ASSERT_FALSE(TavCacheDisco::ativo());
    signIn("demo", "ambrel123");
    esperaJogo();
    EXPECT_EQ(pedidos("/android/precarga.json"), 0);
    EXPECT_FALSE(app->painelPrecarga());
}

} // namespace

namespace {

TEST_F(Precarga, ADownloadThatBringsNoByteFor30SecondsFailsItsTry) {
    server.setFault({{"path", "/" + caminho(0)}, {"hang", true}});
    start();
    // Held: the other nineteen files come while virtual time stands still,
    // and each try of the hanging one is timed from the frame that started
    // it, so a loaded machine serving the others spends none of its 30 s.
    testsupport::HeldClock parado(*clock);
    signIn("demo", "ambrel123");
    ASSERT_TRUE(host->runUntil([&] { return app->precargaAtual() || app->jogo(); }, 60000, 60000));
    auto baixador = app->precargaAtual();
    ASSERT_TRUE(baixador);
    ASSERT_TRUE(painelNaTela());
    // When each try of the hanging file started.
    std::vector<double> inicios;
    auto anota = [&] {
        const auto& i = baixador->iniciados();
        const auto n = static_cast<std::size_t>(std::count(i.begin(), i.end(), url(0)));
        while (inicios.size() < n) inicios.push_back(Runtime::instance().nowMs());
    };
    anota();
    const auto gancho = Runtime::instance().addHook(Runtime::Hook::Render, anota);
    ScopeGuard soltaGancho([gancho] { Runtime::instance().removeHook(gancho); });
    ASSERT_TRUE(
        testsupport::runFramesUntil([&] { return baixador->feitos() == 19 && pedidos("/" + caminho(0)) == 1; }));
    ASSERT_EQ(inicios.size(), 1u);
    auto ate = [&](double t) {
        Runtime::instance().advance(std::max(0.0, t - Runtime::instance().nowMs()));
        host->step(1);
    };
    for (int tentativa = 1; tentativa <= TavPrecarga::TENTATIVAS; ++tentativa) {
        SCOPED_TRACE("try " + std::to_string(tentativa));
        ASSERT_EQ(inicios.size(), static_cast<std::size_t>(tentativa));
        const double inicio = inicios.back();
        ate(inicio + TavPrecarga::LIMITE_SILENCIO_MS - 2000);
        EXPECT_EQ(pedidos("/" + caminho(0)), tentativa) << "the try is still on";
        EXPECT_EQ(inicios.size(), static_cast<std::size_t>(tentativa)) << "the try is still on";
        EXPECT_FALSE(baixador->terminou());
        ate(inicio + TavPrecarga::LIMITE_SILENCIO_MS + 100);
        if (tentativa < TavPrecarga::TENTATIVAS) {
            ASSERT_EQ(inicios.size(), static_cast<std::size_t>(tentativa + 1)) << "the next try started";
            ASSERT_TRUE(testsupport::runFramesUntil([&] { return pedidos("/" + caminho(0)) == tentativa + 1; }));
        }
    }
    EXPECT_TRUE(baixador->terminou());
    EXPECT_EQ(baixador->falhas(), 1);
    EXPECT_FALSE(TavCacheDisco::tem(caminho(0), md5(0)));
    server.clearFaults();
    esperaJogo();
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), "");
}

struct PrecargaGrande : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server{R"({"files": {"grande.png": 1, "pequeno.png": 64}})"};
    // 128 MiB and one byte, made on disk at once (a sparse file) rather than
    // generated byte by byte.
    void SetUp() override { fs::resize_file(server.worldDir() / "www" / "grande.png", TavPrecarga::LIMITE_CORPO + 1); }
};

TEST_F(PrecargaGrande, AFilePast128MiBFailsEveryTryAndIsNotStored) {
    // The whole body is offered: only the limit, announced by the length
    // before any of it, may refuse it (a cut body would fail anyway).
    TavCacheDisco::inicia();
    ASSERT_TRUE(TavCacheDisco::ativo());
    auto baixador = std::make_shared<TavPrecarga>(
        server.baseUrl(), std::vector<launcher::ItemPrecarga>{{"grande.png", "", 1}, {"pequeno.png", "", 64}});
    baixador->inicia();
    ASSERT_TRUE(host->runUntil([&] { return baixador->terminou(); }, 60000, 60000));
    EXPECT_EQ(baixador->feitos(), 2);
    EXPECT_EQ(baixador->falhas(), 1);
    int grandes = 0;
    for (auto& r : server.log()) grandes += r["path"] == "/grande.png";
    EXPECT_EQ(grandes, 3);
    host->step(5);
    EXPECT_FALSE(TavCacheDisco::tem("grande.png", ""));
    // The store lands on frames of its own, in whatever real time it takes.
    EXPECT_TRUE(testsupport::runFramesUntil([] { return TavCacheDisco::tem("pequeno.png", ""); }));
}

struct PrecargaLenta : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server{R"({"files": {"lento.png": 3000}})"};
};

// Three pieces 20 s apart: 40 s in all, but never 30 s without a byte. The
// clock follows real time while the download is on, so the silence limit
// runs against the server's real gaps: only a limit that is not timed anew
// at each piece (10 s of margin either way) ends the try.
TEST_F(PrecargaLenta, ADownloadLongerThanTheSilenceLimitButNeverSilentIsStoredAfterOneTry) {
    server.setFault({{"path", "/lento.png"}, {"trickle", true}});
    TavCacheDisco::inicia();
    ASSERT_TRUE(TavCacheDisco::ativo());
    auto baixador =
        std::make_shared<TavPrecarga>(server.baseUrl(), std::vector<launcher::ItemPrecarga>{{"lento.png", "", 3000}});
    const double inicio = Runtime::instance().nowMs();
    baixador->inicia();
    ASSERT_TRUE(
        host->runUntil([&] { return baixador->terminou() || baixador->iniciados().size() > 1; }, 600000, 100000));
    ASSERT_EQ(baixador->iniciados().size(), 1u) << "one try";
    ASSERT_TRUE(baixador->terminou());
    EXPECT_EQ(baixador->feitos(), 1);
    EXPECT_EQ(baixador->falhas(), 0);
    EXPECT_GT(Runtime::instance().nowMs() - inicio, TavPrecarga::LIMITE_SILENCIO_MS);
    int pedidos = 0;
    for (auto& r : server.log()) pedidos += r["path"] == "/lento.png";
    EXPECT_EQ(pedidos, 1);
    // The store lands on frames of its own, in whatever real time it takes.
    EXPECT_TRUE(testsupport::runFramesUntil([] { return TavCacheDisco::tem("lento.png", ""); }));
}

struct PrecargaVazia : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server{R"({"files": {"vazio.png": 64, "pequeno.png": 64}})"};
};

TEST_F(PrecargaVazia, AnEmptyAnswerWithStatus200FailsEveryTryAndIsNotStored) {
    server.setFault({{"path", "/vazio.png"}, {"statuses", {200, 200, 200}}, {"body", ""}});
    TavCacheDisco::inicia();
    ASSERT_TRUE(TavCacheDisco::ativo());
    auto baixador = std::make_shared<TavPrecarga>(
        server.baseUrl(), std::vector<launcher::ItemPrecarga>{{"vazio.png", "", 64}, {"pequeno.png", "", 64}});
    baixador->inicia();
    ASSERT_TRUE(host->runUntil([&] { return baixador->terminou(); }, 60000, 60000));
    EXPECT_EQ(baixador->feitos(), 2);
    EXPECT_EQ(baixador->falhas(), 1) << "an empty body is no file";
    int vazios = 0;
    for (auto& r : server.log()) vazios += r["path"] == "/vazio.png";
    EXPECT_EQ(vazios, 3);
    host->step(5);
    EXPECT_FALSE(TavCacheDisco::tem("vazio.png", ""));
    // The store lands on frames of its own, in whatever real time it takes.
    EXPECT_TRUE(testsupport::runFramesUntil([] { return TavCacheDisco::tem("pequeno.png", ""); }));
}

} // namespace
