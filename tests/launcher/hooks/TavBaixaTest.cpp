// The download hook against the development server on loopback, with a small
// scripted disk cache registered under the cache's name: shared downloads,
// stale copies and their revalidation, the quiet-attempt time-out, a slow
// download that is never quiet for long, failures,
// guarded callbacks, the loader path and sound URLs.
#include "launcher/TavBaixa.h"
#include "launcher/GanchosJogo.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/loader/Loader.h"
#include "platform/util/Text.h"

#include "support/DevServer.h"
#include "support/HostileServer.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ambrel;
using launcher::TavBaixa;

namespace {

// The disk cache as the hook sees it through its name: copies by path with
// their ETag, the validated set, the 404 memory, and a log of the stores.
struct CacheDeTeste {
    struct Copia {
        std::string bytes;
        std::string etag;
    };
    static inline bool ativo = true;
    static inline std::map<std::string, Copia> copias;
    static inline std::set<std::string> validados;
    static inline std::set<std::string> naoExistem;
    static inline std::vector<std::string> guardados;

    static std::string chave(const Value& url) { return TavBaixa::caminhoDeDownload(url.toString()); }

    static void limpa() {
        ativo = true;
        copias.clear();
        validados.clear();
        naoExistem.clear();
        guardados.clear();
    }

    static void registra() {
        ClassBuilder<Object>("TavCacheDisco")
            .staticVariable("ativo", &ativo)
            .staticMethodRaw("naoExiste", [](const Args& a) { return Value(naoExistem.count(chave(argAt(a, 0))) > 0); })
            .staticMethodRaw(
                "marcaNaoExiste",
                [](const Args& a) {
            naoExistem.insert(chave(argAt(a, 0)));
            return Value();
                })
            .staticMethodRaw("validado",
                             [](const Args& a) { return Value(ativo && validados.count(chave(argAt(a, 0)))); })
            .staticMethodRaw(
                "marcaValidado",
                [](const Args& a) {
            validados.insert(chave(argAt(a, 0)));
            return Value();
                })
            .staticMethodRaw(
                "leCopia",
                [](const Args& a) {
            auto c = copias.find(chave(argAt(a, 0)));
            auto cb = argAt(a, 1).toFunction();
            if (!ativo || c == copias.end() || !cb) return Value(false);
            // As the real cache: the bytes come from a later event.
            Runtime::instance().post(
                [cb, bytes = c->second.bytes] { cb->callGuarded({Value(std::make_shared<ByteArray>(bytes))}); });
            return Value(true);
                })
            .staticMethodRaw(
                "cabecalhos",
                [](const Args& a) -> Value {
                    auto c = copias.find(chave(argAt(a, 0)));
                    if (c == copias.end() || c->second.etag.empty()) return Value::null();
                    auto lista = std::make_shared<Array>();
                    lista->push(makeRecord({{"name", Value("If-None-Match")}, {"value", Value(c->second.etag)}}));
                    return Value(lista);
                })
            .staticMethodRaw(
                "guarda",
                [](const Args& a) {
            auto bytes = argAt(a, 4).as<ByteArray>();
            if (ativo && argAt(a, 2).toInt32() == 200 && bytes && bytes->length() > 0) {
                std::string etag;
                if (auto lista = argAt(a, 3).as<Array>())
                    for (const auto& h : lista->items())
                        if (util::toLower(getMember(h.toObject(), "name").toString()) == "etag")
                            etag = getMember(h.toObject(), "value").toString();
                copias[chave(argAt(a, 0))] = {bytes->toText(), etag};
                validados.insert(chave(argAt(a, 0)));
                guardados.push_back(chave(argAt(a, 0)));
            }
            return argAt(a, 4);
                })
            .staticMethodRaw("arquivoLocal",
                             [](const Args& a) -> Value {
                                 auto c = copias.find(chave(argAt(a, 0)));
                                 if (!ativo || c == copias.end()) return Value::null();
                                 return Value("app-storage:/cache_jogo/copia.d");
                             })
            .staticMethodRaw("urlInexistente",
                             [](const Args&) { return Value("app-storage:/cache_jogo/_nao_existe_.flv"); })
            .registerIn(*ApplicationDomain::current());
    }
};

struct Resposta {
    ByteArrayRef bytes;
    int status = -1;
};

class TavBaixaTest : public testsupport::LauncherTest {
public:
    static void SetUpTestSuite() {
        nlohmann::json files = {{"pics/a.png", "conteudo-a"}, {"sons/m.mp3", "musica"}, {"dados/x.maps", "mapa-v1"}};
        for (int i = 0; i < 8; ++i) files["falhas/" + std::to_string(i) + ".png"] = "ok " + std::to_string(i);
        server_ = new ambrel::testing::DevServer(nlohmann::json{{"files", files}}.dump());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

protected:
    TavBaixaTest() : LauncherTest(std::make_shared<VirtualClock>(true)) {}

    void SetUp() override {
        server().clearFaults();
        server().clearLog();
        CacheDeTeste::limpa();
        launcher::registraGanchosDeJogo(*ApplicationDomain::current());
        // The callers' code runs in a context of its own, as the shell's does.
        jogo_ = std::make_shared<ExecutionContext>("jogo", ExecutionContext::root());
        escopo_.emplace(jogo_);
    }
    void TearDown() override {
        escopo_.reset();
        jogo_->stop();
        TavBaixa::redefine();
        CacheDeTeste::limpa();
    }

    static ambrel::testing::DevServer& server() { return *server_; }
    static std::string url(const std::string& path) { return server_->baseUrl() + path; }

    // Requests the server saw for a path.
    std::vector<nlohmann::json> pedidos(const std::string& path) {
        std::vector<nlohmann::json> out;
        for (auto& e : server().log())
            if (e["path"] == path) out.push_back(e);
        return out;
    }

    std::vector<Resposta>& obter(const std::string& endereco, std::vector<Resposta>& respostas) {
        TavBaixa::obter(endereco, [&respostas](ByteArrayRef b, int s) { respostas.push_back({b, s}); });
        return respostas;
    }

    static bool ate(const std::function<bool()>& pronto) { return Runtime::instance().runUntil(pronto, 600000, 20000); }
    static void quadros(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().runFrame();
    }
    bool semBuscas() {
        return ate([] { return TavBaixa::buscasEmCurso() == 0; });
    }

    ContextRef jogo_;
    std::optional<ExecutionContext::Scope> escopo_;

private:
    static inline ambrel::testing::DevServer* server_ = nullptr;
};

} // namespace

TEST_F(TavBaixaTest, ThreeRequestsDuringOneDownloadMakeOneRequestAndGetSeparateCopies) {
    for (bool comCache : {true, false}) {
        SCOPED_TRACE(comCache ? "with the disk cache" : "without the disk cache");
        server().clearLog();
        TavBaixa::redefine();
        CacheDeTeste::limpa();
        ApplicationDomain::current()->clear();
        launcher::registraGanchosDeJogo(*ApplicationDomain::current());
        if (comCache) CacheDeTeste::registra();
        server().setFault({{"path", "/pics/a.png"}, {"delayMs", 300}});
        std::vector<Resposta> r;
        obter(url("/pics/a.png?rnd=1"), r);
        obter(url("/PICS/a.png?rnd=2"), r);
        obter(url("/pics/a.png"), r);
        EXPECT_TRUE(r.empty()) << "nothing is answered from inside obter";
        ASSERT_TRUE(ate([&] { return r.size() == 3; }));
        auto vistos = pedidos("/pics/a.png");
        ASSERT_EQ(vistos.size(), 1u);
        EXPECT_EQ(vistos[0]["query"], "rnd=1") << "the first caller's URL is fetched";
        EXPECT_FALSE(vistos[0]["headers"].contains("if-none-match"));
        std::set<ByteArray*> objetos;
        for (auto& x : r) {
            EXPECT_EQ(x.status, 200);
            ASSERT_TRUE(x.bytes);
            EXPECT_EQ(x.bytes->toText(), "conteudo-a");
            EXPECT_EQ(x.bytes->position, 0u);
            objetos.insert(x.bytes.get());
        }
        EXPECT_EQ(objetos.size(), 3u) << "each later caller has a copy of its own";
        EXPECT_EQ(CacheDeTeste::guardados,
                  comCache ? std::vector<std::string>{TavBaixa::caminhoDeDownload(url("/pics/a.png"))}
                           : std::vector<std::string>{});
        server().clearFaults();
    }
}

TEST_F(TavBaixaTest, AStaleCopyIsHandedOutThenReplacedByItsRevalidation) {
    CacheDeTeste::registra();
    const auto chave = TavBaixa::caminhoDeDownload(url("/pics/a.png"));
    CacheDeTeste::copias[chave] = {"velho", "\"etag-velho\""};
    std::vector<Resposta> r;
    obter(url("/pics/a.png?rnd=9wave"), r);
    ASSERT_TRUE(ate([&] { return !r.empty(); }));
    ASSERT_TRUE(r[0].bytes);
    EXPECT_EQ(r[0].bytes->toText(), "velho");
    EXPECT_EQ(r[0].status, 200);
    ASSERT_TRUE(semBuscas());
    auto vistos = pedidos("/pics/a.png");
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0]["headers"]["if-none-match"], "\"etag-velho\"");
    EXPECT_EQ(CacheDeTeste::copias[chave].bytes, "conteudo-a") << "the revalidation's 200 replaced the entry";
    EXPECT_EQ(r[0].bytes->toText(), "velho") << "the caller keeps its copy";

    // Later callers get the new file, and the path is not checked again.
    obter(url("/pics/a.png"), r);
    ASSERT_TRUE(ate([&] { return r.size() == 2; }));
    EXPECT_EQ(r[1].bytes->toText(), "conteudo-a");
    quadros(3);
    EXPECT_EQ(pedidos("/pics/a.png").size(), 1u);
}

TEST_F(TavBaixaTest, AFailedRevalidationKeepsTheCopyAndIsNotRepeatedInTheRun) {
    CacheDeTeste::registra();
    const auto chave = TavBaixa::caminhoDeDownload(url("/pics/a.png"));
    CacheDeTeste::copias[chave] = {"velho", "\"etag-velho\""};
    server().setFault({{"path", "/pics/a.png"}, {"statuses", {500}}});
    std::vector<Resposta> r;
    obter(url("/pics/a.png"), r);
    ASSERT_TRUE(ate([&] { return !r.empty(); }));
    ASSERT_TRUE(semBuscas());
    ASSERT_EQ(pedidos("/pics/a.png").size(), 1u) << "the revalidation went out and failed";

    // The server would answer now, but the path is not checked again.
    server().clearFaults();
    obter(url("/pics/a.png?rnd=2"), r);
    ASSERT_TRUE(ate([&] { return r.size() == 2; }));
    quadros(3);
    ASSERT_TRUE(semBuscas());
    EXPECT_EQ(pedidos("/pics/a.png").size(), 1u);
    for (auto& x : r) {
        ASSERT_TRUE(x.bytes);
        EXPECT_EQ(x.bytes->toText(), "velho") << "the copy stays in use";
        EXPECT_EQ(x.status, 200);
    }
    EXPECT_TRUE(CacheDeTeste::guardados.empty());
    EXPECT_FALSE(CacheDeTeste::validados.count(chave));
}

TEST_F(TavBaixaTest, AnUnchangedCopyIsConfirmedByA304OncePerRun) {
    CacheDeTeste::registra();
    const auto chave = TavBaixa::caminhoDeDownload(url("/dados/x.maps"));
    std::vector<Resposta> r;
    obter(url("/dados/x.maps"), r);
    ASSERT_TRUE(ate([&] { return r.size() == 1; }));
    ASSERT_FALSE(CacheDeTeste::copias[chave].etag.empty()) << "stored with the server's ETag";

    // A new run: the copy is handed out and revalidated with its ETag.
    TavBaixa::redefine();
    CacheDeTeste::validados.clear();
    obter(url("/dados/x.maps"), r);
    ASSERT_TRUE(ate([&] { return r.size() == 2; }));
    EXPECT_EQ(r[1].bytes->toText(), "mapa-v1");
    ASSERT_TRUE(semBuscas());
    auto vistos = pedidos("/dados/x.maps");
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[1]["headers"]["if-none-match"], CacheDeTeste::copias[chave].etag);
    EXPECT_TRUE(CacheDeTeste::validados.count(chave)) << "the 304 marked it validated";
    EXPECT_EQ(CacheDeTeste::guardados.size(), 1u) << "a 304 stores nothing";

    // A path the cache has validated is never revalidated here.
    TavBaixa::redefine();
    obter(url("/dados/x.maps"), r);
    ASSERT_TRUE(ate([&] { return r.size() == 3; }));
    quadros(3);
    EXPECT_EQ(pedidos("/dados/x.maps").size(), 2u);
}

TEST_F(TavBaixaTest, AHangAnswersNoneAndZeroAtTheTimeOut) {
    CacheDeTeste::registra();
    server().setFault({{"path", "/pics/a.png"}, {"hang", true}});
    // The server holds the request; the clock, held while it gets there, is
    // moved over the hang by hand.
    testsupport::HeldClock parado(*clock);
    const double inicio = Runtime::instance().nowMs();
    std::vector<Resposta> r;
    obter(url("/pics/a.png"), r);
    obter(url("/pics/a.png?x=1"), r);
    ASSERT_TRUE(testsupport::runFramesUntil([&] { return pedidos("/pics/a.png").size() == 1; }));
    Runtime::instance().advance(inicio + TavBaixa::LIMITE_SILENCIO_MS - 1 - Runtime::instance().nowMs());
    EXPECT_TRUE(r.empty());
    Runtime::instance().advance(2);
    ASSERT_EQ(r.size(), 2u);
    for (auto& x : r) {
        EXPECT_FALSE(x.bytes);
        EXPECT_EQ(x.status, 0);
    }
    EXPECT_EQ(TavBaixa::buscasEmCurso(), 0u);
    EXPECT_TRUE(CacheDeTeste::guardados.empty());
    EXPECT_TRUE(CacheDeTeste::naoExistem.empty());

    // The next request tries again.
    server().clearFaults();
    obter(url("/pics/a.png"), r);
    ASSERT_TRUE(ate([&] { return r.size() == 3; }));
    EXPECT_EQ(r[2].status, 200);
    EXPECT_EQ(pedidos("/pics/a.png").size(), 2u);
}

// Three pieces 20 s apart: 40 s in all, but never 30 s without a byte. The
// clock follows real time while the download is on, so the silence limit
// runs against the server's real gaps: only a limit that is not timed anew
// at each piece (10 s of margin either way) ends the download.
TEST_F(TavBaixaTest, ADownloadLongerThanTheSilenceLimitButNeverSilentArrivesWholeAfterOneRequest) {
    CacheDeTeste::registra();
    server().setFault({{"path", "/pics/a.png"}, {"trickle", true}});
    const double inicio = Runtime::instance().nowMs();
    std::vector<Resposta> r;
    obter(url("/pics/a.png"), r);
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return !r.empty(); }, 600000, 100000));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].status, 200);
    ASSERT_TRUE(r[0].bytes);
    EXPECT_EQ(r[0].bytes->toText(), "conteudo-a");
    EXPECT_EQ(pedidos("/pics/a.png").size(), 1u);
    EXPECT_GT(Runtime::instance().nowMs() - inicio, TavBaixa::LIMITE_SILENCIO_MS);
    EXPECT_EQ(CacheDeTeste::guardados, std::vector<std::string>{TavBaixa::caminhoDeDownload(url("/pics/a.png"))});
}

TEST_F(TavBaixaTest, FailedDownloadsAnswerWithTheirStatusAndStoreNothing) {
    CacheDeTeste::registra();
    struct Caso {
        const char* nome;
        nlohmann::json falha;
        int status;
    };
    std::vector<Caso> casos = {
        {"missing", {{"statuses", {404}}}, 404},
        {"server error", {{"statuses", {500}}}, 500},
        {"dropped", {{"drop", true}}, 0},
        // The status line had said 200 before the body was cut: no body is
        // no success.
        {"truncated", {{"truncate", 2}}, 0},
    };
    int i = 0;
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string caminho = "/falhas/" + std::to_string(i++) + ".png";
        auto falha = c.falha;
        falha["path"] = caminho;
        server().setFault(falha);
        std::vector<Resposta> r;
        obter(url(caminho), r);
        ASSERT_TRUE(ate([&] { return r.size() == 1; }));
        EXPECT_FALSE(r[0].bytes);
        EXPECT_EQ(r[0].status, c.status);
        EXPECT_TRUE(CacheDeTeste::guardados.empty());
        EXPECT_EQ(CacheDeTeste::naoExistem.count(TavBaixa::caminhoDeDownload(url(caminho))) > 0, c.status == 404);
        server().clearFaults();
        if (c.status == 404) {
            // Remembered: answered before obter returns, without a request.
            obter(url(caminho), r);
            ASSERT_EQ(r.size(), 2u);
            EXPECT_EQ(r[1].status, 404);
            EXPECT_FALSE(r[1].bytes);
            quadros(3);
            EXPECT_EQ(pedidos(caminho).size(), 1u);
        }
    }
}

TEST_F(TavBaixaTest, ADownloadThatFailsAfterIts200StatusLineAnswersNoneAndZero) {
    CacheDeTeste::registra();
    // A server that says 200 and then sends a few bytes and nothing more,
    // until the client gives up (bounded, so a fault cannot hang the run).
    auto parar = std::make_shared<std::atomic<bool>>(false);
    auto quieto = [parar](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100, "image/png", [parar](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("0123456789", 10);
            const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!*parar && sink.is_writable() && std::chrono::steady_clock::now() < ate)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        });
    };
    struct Caso {
        const char* nome;
        std::function<void(ambrel::testing::HostileServer&)> responde;
        bool emSilencio;
    };
    std::vector<Caso> casos = {
        {"quiet after the status line", [&](auto& s) { s.answer(quieto); }, true},
        {"a chunked body past the cap",
         [](auto& s) { s.answer(s.huge(TavBaixa::LIMITE_CORPO + 1, ambrel::testing::HostileServer::Length::Chunked)); },
         false},
        {"a declared length past the cap",
         [](auto&
                s) { s.answer(s.huge(TavBaixa::LIMITE_CORPO + 1, ambrel::testing::HostileServer::Length::Declared)); },
         false},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        *parar = false;
        ambrel::testing::HostileServer servidor;
        ASSERT_TRUE(servidor.listening());
        c.responde(servidor);
        std::vector<Resposta> r;
        obter(servidor.url("/pics/falha.png"), r);
        obter(servidor.url("/pics/falha.png?outra=1"), r);
        if (c.emSilencio) {
            ASSERT_TRUE(ate([&] { return servidor.seen().size() == 1; }));
            quadros(5);
            Runtime::instance().advance(TavBaixa::LIMITE_SILENCIO_MS + 1000);
        }
        ASSERT_TRUE(ate([&] { return r.size() == 2; }));
        for (auto& x : r) {
            EXPECT_FALSE(x.bytes);
            EXPECT_EQ(x.status, 0);
        }
        EXPECT_TRUE(CacheDeTeste::guardados.empty());
        EXPECT_TRUE(CacheDeTeste::naoExistem.empty());
        EXPECT_EQ(servidor.seen().size(), 1u) << "one shared download";
        *parar = true;
    }
}

TEST_F(TavBaixaTest, ACallbackThatThrowsIsReportedAndStallsNothing) {
    CacheDeTeste::registra();
    std::vector<std::string> erros;
    jogo_->setErrorSink([&](std::exception_ptr, const std::string& m) { erros.push_back(m); });
    std::vector<Resposta> r;
    obter(url("/sons/m.mp3"), r);
    TavBaixa::obter(url("/sons/m.mp3"), [](ByteArrayRef, int) { throw std::runtime_error("caller failed"); });
    obter(url("/sons/m.mp3"), r);
    // A caller whose movie was unloaded is skipped; the download still ends
    // and is stored, since it runs in the launcher's context.
    auto outro = std::make_shared<ExecutionContext>("descarregado", ExecutionContext::root());
    bool chamado = false;
    {
        ExecutionContext::Scope s(outro);
        TavBaixa::obter(url("/sons/m.mp3"), [&](ByteArrayRef, int) { chamado = true; });
    }
    outro->stop();
    ASSERT_TRUE(ate([&] { return r.size() == 2 && TavBaixa::buscasEmCurso() == 0; }));
    EXPECT_EQ(r[0].status, 200);
    EXPECT_EQ(r[1].status, 200);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("caller failed"), std::string::npos);
    EXPECT_FALSE(chamado);
    EXPECT_EQ(CacheDeTeste::guardados.size(), 1u);
    EXPECT_EQ(pedidos("/sons/m.mp3").size(), 1u);
}

TEST_F(TavBaixaTest, ADownloadStartedByAMovieOutlivesItsUnload) {
    CacheDeTeste::registra();
    // The answer is held at the server until the movie is gone.
    server().setFault({{"path", "/dados/x.maps"}, {"hold", true}});
    auto filme = std::make_shared<ExecutionContext>("filme", ExecutionContext::root());
    bool chamado = false;
    {
        ExecutionContext::Scope s(filme);
        TavBaixa::obter(url("/dados/x.maps"), [&](ByteArrayRef, int) { chamado = true; });
    }
    ASSERT_TRUE(ate([&] { return pedidos("/dados/x.maps").size() == 1; }));
    filme->stop();
    server().clearFaults();
    ASSERT_TRUE(semBuscas());
    EXPECT_FALSE(chamado);
    EXPECT_EQ(CacheDeTeste::guardados.size(), 1u) << "the store was not cut short";
}

TEST_F(TavBaixaTest, TheLoaderIsFilledFromTheHookOrFetchesTheAddressItself) {
    CacheDeTeste::registra();
    auto png = imagecodec::encodePng(BitmapData(3, 2, false, 0xff336699));
    {
        std::ofstream f(server().worldDir() / "www" / "pics" / "real.png", std::ios::binary);
        f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    struct Caso {
        const char* nome;
        std::string caminho;
        nlohmann::json falha;
        std::string fim; // "complete" or the I/O error's text
        std::size_t pedidos;
    };
    std::vector<Caso> casos = {
        {"bytes from the hook", "/pics/real.png", nullptr, "complete", 1},
        {"a 404 becomes the loader's error, without a second request", "/pics/nada.png", nullptr,
         "404 " + url("/pics/nada.png"), 1},
        {"a failure lets the loader fetch the address", "/pics/real.png", {{"statuses", {500}}}, "complete", 2},
        {"and the loader's own failure is its error", "/pics/real.png", {{"statuses", {500, 503}}}, "ioError", 2},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        server().clearLog();
        TavBaixa::redefine();
        CacheDeTeste::limpa();
        if (!c.falha.is_null()) {
            auto f = c.falha;
            f["path"] = c.caminho;
            server().setFault(f);
        }
        auto loader = std::make_shared<Loader>();
        std::string fim;
        loader->contentLoaderInfo()->addEventListener(Event::COMPLETE, listener([&](Event&) { fim = "complete"; }));
        loader->contentLoaderInfo()->addEventListener(IOErrorEvent::IO_ERROR,
                                                      listener<IOErrorEvent>([&](IOErrorEvent& e) { fim = e.text; }));
        TavBaixa::carregaLoader(loader, url(c.caminho));
        ASSERT_TRUE(ate([&] { return !fim.empty(); }));
        if (c.fim == "ioError") EXPECT_NE(fim, "complete");
        else EXPECT_EQ(fim, c.fim);
        if (fim == "complete") {
            EXPECT_TRUE(std::dynamic_pointer_cast<Bitmap>(loader->content()));
        }
        quadros(3);
        EXPECT_EQ(pedidos(c.caminho).size(), c.pedidos);
        server().clearFaults();
    }
}

TEST_F(TavBaixaTest, SoundUrlsPointAtTheLocalCopyWhenThereIsOne) {
    CacheDeTeste::registra();
    const auto musica = url("/sons/m.mp3");
    const auto chave = TavBaixa::caminhoDeDownload(musica);

    CacheDeTeste::ativo = false;
    EXPECT_EQ(TavBaixa::urlMusica(musica), musica);
    quadros(3);
    EXPECT_TRUE(pedidos("/sons/m.mp3").empty()) << "an inactive cache starts nothing";
    CacheDeTeste::ativo = true;

    // No copy: the network URL, and a download fills the cache.
    EXPECT_EQ(TavBaixa::urlMusica(musica), musica);
    EXPECT_EQ(TavBaixa::musicasDaRede, 1);
    ASSERT_TRUE(semBuscas());
    EXPECT_EQ(CacheDeTeste::copias[chave].bytes, "musica");

    // A copy: its local URL, and one revalidation in the run.
    TavBaixa::redefine();
    CacheDeTeste::validados.clear();
    EXPECT_EQ(TavBaixa::urlMusica(musica), "app-storage:/cache_jogo/copia.d");
    EXPECT_EQ(TavBaixa::urlMusica(musica), "app-storage:/cache_jogo/copia.d");
    EXPECT_EQ(TavBaixa::musicasDoDisco, 2);
    ASSERT_TRUE(semBuscas());
    EXPECT_EQ(pedidos("/sons/m.mp3").size(), 2u);

    CacheDeTeste::naoExistem.insert(chave);
    EXPECT_EQ(TavBaixa::urlMusica(musica), "app-storage:/cache_jogo/_nao_existe_.flv");
}

TEST_F(TavBaixaTest, TheShellReachesTheHookByName) {
    CacheDeTeste::registra();
    auto classe = ApplicationDomain::current()->getDefinition("TavBaixa");
    std::vector<Resposta> r;
    auto cb = Function::make([&](const Args& a) -> Value {
        r.push_back({argAt(a, 0).as<ByteArray>(), argAt(a, 1).toInt32()});
        return Value();
    });
    classe->callStatic("obter", {Value(url("/pics/a.png")), Value(cb)});
    ASSERT_TRUE(ate([&] { return r.size() == 1; }));
    EXPECT_EQ(r[0].bytes->toText(), "conteudo-a");
    EXPECT_EQ(classe->getStatic("musicasDaRede").toInt32(), 0);
    EXPECT_EQ(classe->callStatic("urlMusica", {Value(url("/pics/a.png"))}).toString(),
              "app-storage:/cache_jogo/copia.d");
    EXPECT_EQ(classe->getStatic("musicasDoDisco").toInt32(), 1);
    EXPECT_THROW(classe->callStatic("carregaLoader", {Value("not a loader"), Value(url("/pics/a.png"))}), TypeError);
}
