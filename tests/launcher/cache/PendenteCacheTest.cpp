// A file asked for again while its store is still on its way to disk: the
// download hook fetches it from the development server, the cache takes the
// answer, and a second request made at once (in the same frame as the store)
// is answered from the store's own bytes, whole, without a second request to
// the server and without a file being read.
#include "CacheTestSupport.h"

#include "launcher/RegistroCache.h"
#include "launcher/TavBaixa.h"

#include "platform/core/ApplicationDomain.h"

#include "support/DevServer.h"

#include <vector>

using namespace cachetest;
using namespace ambrel;

namespace {

struct Pendente : CacheTest {
    void SetUp() override {
        launcher::registraClassesCache(*ApplicationDomain::current());
        TavCacheDisco::inicia();
    }
    void TearDown() override { launcher::TavBaixa::redefine(); }
};

std::size_t pedidosDe(ambrel::testing::DevServer& server, const std::string& path) {
    std::size_t n = 0;
    for (auto& e : server.log())
        if (e["path"] == path) ++n;
    return n;
}

} // namespace

TEST_F(Pendente, ARequestWhileTheStoreIsPendingIsAnsweredFromItsBytesWithoutTheNetwork) {
    const std::string corpo(300000, 'p'); // large enough that its files take a while
    ambrel::testing::DevServer server(nlohmann::json{{"files", {{"pics/grande.png", corpo}}}}.dump());
    const auto url = server.baseUrl() + "/pics/grande.png";

    struct Resposta {
        std::string bytes;
        bool nenhum = true;
        int status = 0;
        bool pendente = false; // the entry was still being stored when it was asked for
    };
    std::vector<Resposta> respostas;
    auto anotaResposta = [&respostas](ByteArrayRef b, int status, bool pendente) {
        respostas.push_back({b ? b->toText() : std::string(), !b, status, pendente});
    };
    int leiturasAntes = 0;
    launcher::TavBaixa::obter(url, [&](ByteArrayRef b, int status) {
        // The answer is stored as it is delivered: its files are not written
        // yet (the writer is handed the store in a later frame), and the
        // same file is asked for again right away.
        const bool pendente = !fs::exists(pasta() / "pics" / "grande_2epng.m");
        anotaResposta(b, status, pendente);
        leiturasAntes = TavCacheDisco::contadores().leituras;
        launcher::TavBaixa::obter(url, [&, pendente](ByteArrayRef b2, int s2) { anotaResposta(b2, s2, pendente); });
    });
    ASSERT_TRUE(ambrel::testsupport::runFramesUntil([&] { return respostas.size() == 2; }, 60000));
    assenta();

    for (auto& r : respostas) {
        EXPECT_FALSE(r.nenhum);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.bytes.size(), corpo.size());
        EXPECT_TRUE(r.bytes == corpo); // whole, never half a file
        EXPECT_TRUE(r.pendente);
    }
    EXPECT_EQ(pedidosDe(server, "/pics/grande.png"), 1u);
    EXPECT_EQ(TavCacheDisco::contadores().leituras, leiturasAntes); // from memory, not from the file
    EXPECT_EQ(TavCacheDisco::contadores().acertos, 1);
    // And it landed whole: a new start serves it from disk.
    reinicia();
    EXPECT_EQ(copia(url), corpo);
    EXPECT_EQ(pedidosDe(server, "/pics/grande.png"), 1u);
}
