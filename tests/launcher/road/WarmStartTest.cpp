// The stand-in shell started more than once on one storage. A second start
// of the launcher serves the files pinned by their md5 from disk without a
// request and revalidates the others (304), downloading nothing; a second
// load of the shell in one process gets a fresh framework while the
// launcher's cache keeps what it validated and the paths that answered 404;
// and a shell with no launcher above it makes plain requests.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/ListaContas.h"
#include "launcher/TavBaixa.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/loader/LoaderInfo.h"

#include "LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <map>
#include <regex>
#include <set>

using namespace ambrel;

namespace {

const char* const kShown[] = {"fundo1.jpg", "7.png", "hero01.bswf", "selo.png", "ola.txt"};

struct WarmStart : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server;

    void SetUp() override {
        launcher::Configuracao::atual().portal = server.baseUrl();
        start();
    }

    ClassRef loading() {
        if (!app->jogo()) return nullptr;
        auto domain = app->jogo()->contentLoaderInfo()->applicationDomain();
        return domain && domain->hasDefinition("Loading") ? domain->getDefinition("Loading") : nullptr;
    }

    static int counter(const char* name) {
        auto cache = ApplicationDomain::current()->findDefinition("TavCacheDisco");
        return cache ? cache->getStatic(name).toInt32() : -1;
    }

    // Waits for the shell to say every resource has answered; what it shows.
    std::string shellDone() {
        auto shell = loading();
        if (!shell) return "(no shell)";
        if (!host->runUntil([&] { return shell->callStatic("recursosProntos").toBoolean(); }, 120000, 60000))
            return "(not done) " + shell->callStatic("recursosMostrados").toString();
        EXPECT_EQ(shell->callStatic("recursosFaltando").toString(), "");
        return shell->callStatic("recursosMostrados").toString();
    }

    // Loads the shell movie of the package as the launcher does, into a new
    // domain below `parent`; the loader is on the stage.
    std::shared_ptr<Loader> loadShell(const std::shared_ptr<ApplicationDomain>& parent,
                                      std::function<void(Loader&)> onInit = nullptr) {
        auto bytes = readFile(*File::fromUrl(launcher::LauncherAndroid::LOADING));
        if (!bytes) return nullptr;
        auto ctx = std::make_shared<LoaderContext>();
        ctx->applicationDomain = std::make_shared<ApplicationDomain>(parent);
        ctx->allowCodeImport = true;
        ctx->parameters = makeRecord({
            {"user", Value("demo")},
            {"key", Value("")},
            {"site", Value("local")},
            {"config", Value(server.baseUrl() + "/config.xml")},
            {"playfb", Value("0")},
            {"http", Value("http")},
        });
        auto loader = std::make_shared<Loader>();
        std::weak_ptr<Loader> weak = loader;
        if (onInit)
            loader->contentLoaderInfo()->addEventListener(Event::INIT, listener<Event>([weak, onInit](Event&) {
                                                              if (auto l = weak.lock()) onInit(*l);
                                                          }));
        host->stage()->addChild(loader);
        loader->loadBytes(std::make_shared<ByteArray>(std::vector<std::uint8_t>(bytes->begin(), bytes->end())), ctx);
        return loader;
    }

    // The current ETag of a served path, asked outside the launcher.
    std::string etagOf(const std::string& path) {
        httplib::Client c("127.0.0.1", server.port());
        auto res = c.Get(path.c_str());
        return res && res->status == 200 ? res->get_header_value("ETag") : std::string();
    }
};

TEST_F(WarmStart, TheSecondStartAsksNothingForPinnedFilesRevalidatesTheRestAndDownloadsNothing) {
    // Cold start.
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
    const auto shownCold = shellDone();
    for (const char* name : kShown) ASSERT_NE(shownCold.find(name), std::string::npos) << name << " in " << shownCold;

    // What the cold start asked with the md5 the list gives (pinned), and
    // everything else it fetched.
    static const std::regex pinnedQuery("rnd=[0-9a-f]{32}");
    std::set<std::string> pinned, others;
    for (auto& r : server.log()) {
        if (r["method"] != "GET") continue;
        const std::string path = r["path"];
        // The launcher's own update check and sign-in are not game files.
        if (path != "/config.xml" && path.rfind("/res/", 0) != 0) continue;
        (std::regex_match(r.value("query", ""), pinnedQuery) ? pinned : others).insert(path);
    }
    ASSERT_TRUE(pinned.count("/res/7.png"));
    for (const char* path : {"/config.xml", "/res/resouececheck.sq", "/res/demo/ola.txt"})
        ASSERT_TRUE(others.count(path)) << path;

    // The shell closed and the application started again on the same storage.
    stop();
    server.clearLog();
    start();
    const int baixadosAntes = counter("baixados");
    ASSERT_GE(baixadosAntes, 0) << "the launcher has its disk cache";
    auto tela = app->tela();
    ASSERT_TRUE(tela);
    ASSERT_EQ(tela->modo(), "lista");
    ASSERT_TRUE(tela->listaContas() && !tela->listaContas()->cartoes().empty());
    tapOn(*tela->listaContas()->cartoes().front());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
    const auto shownWarm = shellDone();
    // The download hook checks its disk copies in the background.
    ASSERT_TRUE(host->runUntil([] { return launcher::TavBaixa::buscasEmCurso() == 0; }, 60000, 30000));
    for (const char* name : kShown) EXPECT_NE(shownWarm.find(name), std::string::npos) << name << " in " << shownWarm;

    std::map<std::string, std::string> ifNoneMatch;
    std::map<std::string, int> gets;
    for (auto& r : server.log()) {
        if (r["method"] != "GET") continue;
        const std::string path = r["path"];
        ++gets[path];
        ifNoneMatch[path] = r["headers"].value("if-none-match", "");
    }
    for (auto& path : pinned) EXPECT_EQ(gets[path], 0) << path << " is pinned by its md5";
    int revalidated = 0;
    for (auto& path : others) {
        if (!gets[path]) continue;
        EXPECT_EQ(gets[path], 1) << path;
        // The validator sent is the one the server holds now: it answered 304.
        const auto etag = etagOf(path);
        if (etag.empty()) continue;
        EXPECT_EQ(ifNoneMatch[path], etag) << path;
        ++revalidated;
    }
    // "selo.png", asked with no version, is revalidated too: a new process
    // has validated nothing yet.
    for (const char* path : {"/config.xml", "/res/resouececheck.sq", "/res/demo/ola.txt", "/res/imagens/selo.png"})
        EXPECT_EQ(gets[path], 1) << path << " is revalidated";
    EXPECT_GE(revalidated, 4);
    EXPECT_GE(counter("revalidados"), 4);
    EXPECT_EQ(counter("baixados"), baixadosAntes) << "the warm start downloads nothing";
}

// Asks the framework of the shell in this domain for a text by name, as the
// game client does; true once its callback has come (with `data`).
struct QueueRequest {
    bool answered = false;
    Value data;
};
std::shared_ptr<QueueRequest> askQueue(const std::shared_ptr<ApplicationDomain>& domain, const std::string& url) {
    auto req = std::make_shared<QueueRequest>();
    auto queue = domain->getDefinition("com.quillsen.loader.LoaderManagerII");
    auto instance = queue->getStatic("instance").as<Object>();
    auto cb = Function::make([req](const Args& a) -> Value {
        req->answered = true;
        req->data = argAt(a, 1);
        return Value();
    });
    queue->call(*instance, "load", {Value(url), Value(8), Value(1), Value(cb)});
    return req;
}

TEST_F(WarmStart, ASecondShellStartsAFreshFrameworkWhileTheLaunchersCacheRemembersItsValidationsAnd404s) {
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
    const auto shownFirst = shellDone();
    for (const char* name : kShown) ASSERT_NE(shownFirst.find(name), std::string::npos) << name << " in " << shownFirst;

    // A file the world does not have: the first shell learns it is missing.
    const std::string missing = server.baseUrl() + "/res/demo/nao_ha.txt";
    auto firstDomain = app->jogo()->contentLoaderInfo()->applicationDomain();
    auto first = askQueue(firstDomain, missing);
    ASSERT_TRUE(host->runUntil([&] { return first->answered; }, 60000, 30000));
    EXPECT_TRUE(first->data.isNullish());
    int asked = 0;
    for (auto& r : server.log()) asked += r["path"] == "/res/demo/nao_ha.txt";
    ASSERT_EQ(asked, 1);
    {
        auto queue = firstDomain->getDefinition("com.quillsen.loader.LoaderManagerII");
        auto rec = queue->get(*queue->getStatic("instance").as<Object>(), "notExist").as<Record>();
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->keys().size(), 1u);
    }
    firstDomain.reset();

    // The first start's stores land on the disk cache's writer first: a
    // store still on its way is not served, and the file would be fetched
    // again rather than revalidated.
    ASSERT_TRUE(host->runUntil(
        [] { return launcher::TavBaixa::buscasEmCurso() == 0 && !Runtime::instance().busy(); }, 60000, 30000));
    // The shell unloaded and loaded again in this process, below the same
    // launcher, as the launcher loads it.
    app->descarregaJogo();
    server.clearLog();
    const int acertos = counter("acertos"), revalidados = counter("revalidados"), baixados = counter("baixados"),
              semRede404 = counter("semRede404");
    bool inited = false;
    std::size_t notExistAtStart = 99;
    bool moduleAtStart = true;
    auto loader = loadShell(ApplicationDomain::current(), [&](Loader& l) {
        inited = true;
        auto domain = l.contentLoaderInfo()->applicationDomain();
        auto queue = domain->getDefinition("com.quillsen.loader.LoaderManagerII");
        auto rec = queue->get(*queue->getStatic("instance").as<Object>(), "notExist").as<Record>();
        notExistAtStart = rec ? rec->keys().size() : 99;
        moduleAtStart = domain->getDefinition("com.quillsen.loader.ModuleLoader")
                            ->callStatic("hasDefinition", {Value("demo::Selo")})
                            .toBoolean();
    });
    ASSERT_TRUE(loader);
    ASSERT_TRUE(host->runUntil([&] { return inited; }, 60000, 30000));
    EXPECT_EQ(notExistAtStart, 0u) << "the new framework knows no missing path";
    EXPECT_FALSE(moduleAtStart) << "the new framework has loaded no module";

    auto domain = loader->contentLoaderInfo()->applicationDomain();
    auto shell = domain->getDefinition("Loading");
    ASSERT_TRUE(host->runUntil([&] { return shell->callStatic("recursosProntos").toBoolean(); }, 120000, 60000));
    const auto shownSecond = shell->callStatic("recursosMostrados").toString();
    ASSERT_TRUE(host->runUntil([] { return launcher::TavBaixa::buscasEmCurso() == 0; }, 60000, 30000));
    for (const char* name : kShown)
        EXPECT_NE(shownSecond.find(name), std::string::npos) << name << " in " << shownSecond;

    // The launcher's validated set carried on: "selo.png", asked with no
    // version, comes from disk as a file already stored in this run, where a
    // new process would revalidate it; the md5-pinned files come from disk;
    // only the files asked with a random version are revalidated (304).
    EXPECT_EQ(counter("baixados"), baixados);
    EXPECT_EQ(counter("revalidados"), revalidados + 3);
    EXPECT_GE(counter("acertos"), acertos + 3);
    std::set<std::string> asked2;
    for (auto& r : server.log()) {
        const std::string path = r["path"];
        if (path != "/config.xml" && path.rfind("/res/", 0) != 0) continue;
        asked2.insert(path);
        EXPECT_FALSE(r["headers"].value("if-none-match", "").empty()) << path;
    }
    EXPECT_EQ(asked2, (std::set<std::string>{"/config.xml", "/res/resouececheck.sq", "/res/demo/ola.txt"}));

    // The remembered 404: answered with none on the next frame, no request.
    auto second = askQueue(domain, missing);
    host->step(1);
    EXPECT_TRUE(second->answered);
    EXPECT_TRUE(second->data.isNullish());
    for (auto& r : server.log()) EXPECT_NE(r["path"], "/res/demo/nao_ha.txt");
    EXPECT_EQ(counter("semRede404"), semRede404 + 1);

    loader->unloadAndStop(true);
    host->stage()->removeChild(loader);
}

TEST_F(WarmStart, AShellInADomainWithoutTheLaunchersCacheMakesPlainRequests) {
    // A stored copy of everything first, so a conditional header would have
    // something to name.
    signIn("demo", "ambrel123");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
    shellDone();
    app->descarregaJogo();
    server.clearLog();
    const int baixados = counter("baixados"), acertos = counter("acertos");

    // Below a domain of its own: no "TavCacheDisco", "TavBaixa" or
    // "ModuloMapaAndroid" to find.
    auto alone = std::make_shared<ApplicationDomain>();
    auto loader = loadShell(alone);
    ASSERT_TRUE(loader);
    ASSERT_TRUE(host->runUntil(
        [&] {
        return loader->contentLoaderInfo()->applicationDomain() != nullptr &&
               loader->contentLoaderInfo()->applicationDomain()->hasDefinition("Loading");
        },
        60000, 30000));
    auto domain = loader->contentLoaderInfo()->applicationDomain();
    EXPECT_FALSE(domain->hasDefinition("TavCacheDisco"));
    auto shell = domain->getDefinition("Loading");
    ASSERT_TRUE(host->runUntil([&] { return shell->callStatic("recursosProntos").toBoolean(); }, 120000, 60000));

    std::set<std::string> asked;
    for (auto& r : server.log()) {
        const std::string path = r["path"];
        asked.insert(path);
        EXPECT_FALSE(r["headers"].contains("if-none-match")) << path;
        EXPECT_FALSE(r["headers"].contains("if-modified-since")) << path;
    }
    // What the launcher's cache served before goes to the network, md5-pinned
    // or not. (The asset package may come from the framework's own file
    // cache, which needs no launcher.)
    for (const char* path : {"/config.xml", "/res/resouececheck.sq", "/res/loadingnovo/fundo1.jpg", "/res/7.png",
                             "/res/imagens/selo.png", "/res/demo/ola.txt"})
        EXPECT_TRUE(asked.count(path)) << path;
    EXPECT_EQ(shell->callStatic("recursosFaltando").toString(), "");
    EXPECT_EQ(counter("baixados"), baixados);
    EXPECT_EQ(counter("acertos"), acertos);

    loader->unloadAndStop(true);
    host->stage()->removeChild(loader);
}

} // namespace
