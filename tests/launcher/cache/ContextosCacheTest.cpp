// Whose code runs: the shell reaches the cache by name from a child domain;
// its stores outlive the shell's unloading; each caller's callback runs in
// its own context, is skipped once that context stopped, and one that throws
// is reported there while the other callers are still answered.
#include "CacheTestSupport.h"

#include "launcher/RegistroCache.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/ExecutionContext.h"

#include <stdexcept>

using namespace cachetest;
using namespace ambrel;

namespace {

const std::string kUrl = "http://res/ui/painel.png";
const std::string kCorpo = "painel bytes";

// The base constructor has already reset the cache, so SetUp starts it on this test's own empty
// storage.
struct Contextos : CacheTest {
    void SetUp() override { TavCacheDisco::inicia(); }

    // A movie's context below the launcher's, with its uncaught-error channel.
    std::shared_ptr<ExecutionContext> filme(std::vector<std::string>& erros) {
        // The sink keeps a reference to erros, so the vector must outlive the context. Each test
        // declares erros before shell, and locals are destroyed in reverse order.
        auto ctx = std::make_shared<ExecutionContext>("shell", ExecutionContext::root());
        ctx->setErrorSink([&erros](std::exception_ptr, const std::string& msg) { erros.push_back(msg); });
        return ctx;
    }
};

} // namespace

TEST_F(Contextos, TheShellFindsTheCacheByNameAndUsesItsOperations) {
    auto lancador = ApplicationDomain::current();
    launcher::registraClassesCache(*lancador);
    // The classes are registered only in the parent domain, so the lookup by name from this child
    // succeeds only by going up to it.
    auto shell = std::make_shared<ApplicationDomain>(lancador);
    auto def = shell->getDefinition("TavCacheDisco");
    EXPECT_TRUE(def->getStatic("ativo").toBoolean());

    const auto v = md5(kCorpo);
    auto corpo = bytes(kCorpo);
    auto cabecalhos = std::make_shared<Array>(std::vector<Value>{
        Value(makeRecord({{"name", "Content-Type"}, {"value", "image/png"}})),
        Value(makeRecord({{"name", "ETag"}, {"value", "\"p1\""}})),
        Value(makeRecord({{"name", "Last-Modified"}, {"value", "Mon, 2 Feb 2026 10:00:00 GMT"}})),
    });
    // The rnd passed here is the md5 of the body, and the read further down asks with the same
    // one. strictEquals checks that the very same byte object comes back, not an equal copy.
    auto devolvido = def->callStatic("guarda", {Value(kUrl), vars(v), Value(200), Value(cabecalhos), Value(corpo)});
    EXPECT_TRUE(devolvido.strictEquals(Value(corpo)));
    // Asked before any frame has run, so the entry counts as validated without waiting for its
    // files to be written.
    EXPECT_TRUE(def->callStatic("validado", {Value(kUrl)}).toBoolean());
    assenta();

    auto [cb, r] = anota();
    ASSERT_TRUE(def->callStatic("prontoAssinc", {Value(kUrl), vars(v), Value(cb)}).toBoolean());
    EXPECT_EQ(r->vezes, 0); // never before the call has returned
    assenta();
    EXPECT_EQ(r->bytes, kCorpo);
    // The caller gets the bytes with the read position at the start, ready to be read from the
    // first byte.
    EXPECT_EQ(r->objeto->position, 0u);

    // A different rnd asks for the headers of a conditional request. Of the three stored headers
    // only ETag and Last-Modified come back, renamed and in that order, with the quotes around the
    // ETag kept.
    auto h = def->callStatic("cabecalhos", {Value(kUrl), vars("9wave")}).as<Array>();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->length(), 2u);
    EXPECT_EQ(getMember(h->at(0).toObject(), "name").toString(), "If-None-Match");
    EXPECT_EQ(getMember(h->at(0).toObject(), "value").toString(), "\"p1\"");
    EXPECT_EQ(getMember(h->at(1).toObject(), "name").toString(), "If-Modified-Since");
    EXPECT_EQ(getMember(h->at(1).toObject(), "value").toString(), "Mon, 2 Feb 2026 10:00:00 GMT");

    auto [cb2, r2] = anota();
    ASSERT_TRUE(def->callStatic("leCopia", {Value(kUrl), Value(cb2)}).toBoolean()); // valida left out
    assenta();
    EXPECT_EQ(r2->bytes, kCorpo);
    EXPECT_EQ(TavCacheDisco::contadores().revalidados, 0);

    // Marked by full URL and asked by relative path: both forms must lead to the same entry, here
    // and for marcaValidado.
    def->callStatic("marcaNaoExiste", {Value("http://res/x/y.png")});
    EXPECT_TRUE(def->callStatic("naoExiste", {Value("x/y.png")}).toBoolean());
    def->callStatic("marcaValidado", {Value("http://res/z.png")});
    EXPECT_TRUE(def->callStatic("validado", {Value("z.png")}).toBoolean());
    // The folder ui is kept and the dot in the name is written as _2e, its hex code, so painel.png
    // becomes painel_2epng before the .d ending.
    EXPECT_EQ(def->callStatic("arquivoLocal", {Value(kUrl)}).toString(), "app-storage:/cache_jogo/ui/painel_2epng.d");
    EXPECT_TRUE(def->callStatic("arquivoLocal", {Value("http://res/none.png")}).isNull());
    EXPECT_EQ(def->callStatic("urlInexistente").toString(), "app-storage:/cache_jogo/_nao_existe_.flv");
    // Wrong kinds of arguments answer as for an absent entry.
    EXPECT_FALSE(def->callStatic("prontoAssinc", {Value(kUrl), vars(v), Value(42)}).toBoolean());
    EXPECT_FALSE(def->callStatic("leCopia", {Value(), Value()}).toBoolean());
}

TEST_F(Contextos, UnloadingTheShellNeverCutsAStoreShort) {
    std::vector<std::string> erros;
    auto shell = filme(erros);
    {
        ExecutionContext::Scope codigoDoShell(shell);
        // Large enough to make a cut-off write show in the file size. The shell stops before any
        // frame has run, so the store has to finish without its context.
        TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(bytes(std::string(700000, 's'))));
    }
    shell->stop();
    assenta();
    EXPECT_EQ(fs::file_size(pasta() / "ui" / "painel_2epng.d"), 700000u);
    // Stored with no vars and no headers, the entry has three empty lines before the body's size.
    EXPECT_EQ(read(pasta() / "ui" / "painel_2epng.m"), "\n\n\n700000");
    // Usage counts the body alone: the 9 bytes of the .m file, three line breaks and six digits,
    // are not added.
    EXPECT_EQ(TavCacheDisco::uso(), 700000u);
}

TEST_F(Contextos, AReadStillEndsWhenItsCallerStoppedButItsCallbackIsSkipped) {
    guarda(kUrl, kCorpo);
    std::vector<std::string> erros;
    auto shell = filme(erros);
    FunctionRef cb;
    std::shared_ptr<Recebido> r;
    {
        ExecutionContext::Scope codigoDoShell(shell);
        // The callback has to be made inside the scope, because a function belongs to the context
        // that is current when it is created.
        std::tie(cb, r) = anota();
        ASSERT_TRUE(TavCacheDisco::leCopia(kUrl, cb));
    }
    shell->stop();
    assenta();
    EXPECT_EQ(r->vezes, 0);
    // Checked before copia below makes a request of its own. The one read is counted although
    // nobody received its result.
    EXPECT_EQ(TavCacheDisco::contadores().leituras, 1);
    EXPECT_EQ(copia(kUrl), kCorpo); // the launcher's own work goes on
}

TEST_F(Contextos, AThrowingCallbackIsReportedOnItsMoviesChannelAndTheOthersAreAnswered) {
    guarda(kUrl, kCorpo);
    std::vector<std::string> erros;
    auto shell = filme(erros);
    int lancou = 0;
    FunctionRef ruim;
    {
        ExecutionContext::Scope codigoDoShell(shell);
        // Only the creation happens in the shell's scope. The request is made later from outside
        // it, yet the error must still reach the shell's channel.
        ruim = Function::make([&lancou] {
            ++lancou;
            throw std::runtime_error("the caller's own bug");
        });
    }
    auto [bom1, r1] = anota();
    auto [bom2, r2] = anota();
    ASSERT_TRUE(TavCacheDisco::leCopia(kUrl, bom1));
    // The throwing callback is queued between two good ones, and no frame runs until all three are
    // waiting. If its exception ended the delivery, bom2 would never be answered.
    ASSERT_TRUE(TavCacheDisco::leCopia(kUrl, ruim));
    ASSERT_TRUE(TavCacheDisco::prontoAssinc(kUrl, Value(), bom2));
    assenta();
    EXPECT_EQ(lancou, 1);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("the caller's own bug"), std::string::npos);
    EXPECT_EQ(r1->bytes, kCorpo);
    EXPECT_EQ(r2->bytes, kCorpo);
    // Each answered request is a hit, the throwing one included, whether it came through leCopia
    // or prontoAssinc.
    EXPECT_EQ(TavCacheDisco::contadores().acertos, 3);
}
