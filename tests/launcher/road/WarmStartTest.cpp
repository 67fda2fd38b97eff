// The launcher's second start on the storage the first one left: the files
// pinned by their md5 come from disk without a request, the others are
// revalidated with the server (304), and the stand-in shell shows the same
// resources without downloading anything again.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/ListaContas.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include "LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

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
    for (const char* path : {"/config.xml", "/res/resouececheck.sq", "/res/demo/ola.txt"})
        EXPECT_EQ(gets[path], 1) << path << " is revalidated";
    EXPECT_GE(revalidated, 3);
    EXPECT_GE(counter("revalidados"), 3);
    EXPECT_EQ(counter("baixados"), baixadosAntes) << "the warm start downloads nothing";
}

} // namespace
