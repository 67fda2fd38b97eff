// The stand-in shell on the launcher's cold start: it loads its resources
// through the resource framework from the demo world's resource server and
// shows them, and says so by name.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/util/Zlib.h"

#include "LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

using namespace ambrel;

namespace {

struct ShellResources : testsupport::LauncherOnStage {
    ambrel::testing::DevServer server;

    void SetUp() override {
        launcher::Configuracao::atual().portal = server.baseUrl();
        start();
    }

    ClassRef loading() {
        auto domain = app->jogo()->contentLoaderInfo()->applicationDomain();
        return domain && domain->hasDefinition("Loading") ? domain->getDefinition("Loading") : nullptr;
    }

    // The first display object below `from` whose class has this name.
    static DisplayObjectRef find(const DisplayObjectRef& from, const std::string& className) {
        if (!from) return nullptr;
        if (from->qualifiedClassName() == className) return from;
        auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(from);
        for (int i = 0; c && i < c->numChildren(); ++i)
            if (auto f = find(c->getChildAt(i), className)) return f;
        return nullptr;
    }

    // The md5 the served check list gives a name below res/.
    std::string listedMd5(const std::string& name) {
        std::ifstream in(server.worldDir() / "www/res/resouececheck.sq", std::ios::binary);
        std::string z{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto xml = util::inflate(util::ByteView(reinterpret_cast<const std::uint8_t*>(z.data()), z.size()), 1 << 20);
        std::string text(xml.begin(), xml.end());
        std::smatch m;
        std::regex item("<Item name=\"" + name + "\" md5=\"([0-9a-f]{32})\"");
        return std::regex_search(text, m, item) ? m[1].str() : std::string();
    }
};

TEST_F(ShellResources, TheColdStartShowsEveryResourceOnceFetchedAndTheShellReportsDone) {
    auto tela = app->tela();
    ASSERT_TRUE(tela);
    tapOn(*tela->campoLogin());
    host->type("demo");
    tapOn(*tela->campoSenha());
    host->type("ambrel123");
    tapOn(*tela->botaoEnviar());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
    auto shell = loading();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(host->runUntil([&] { return shell->callStatic("recursosProntos").toBoolean(); }, 120000, 60000))
        << "shown: " << shell->callStatic("recursosMostrados").toString();
    EXPECT_EQ(shell->callStatic("recursosFaltando").toString(), "");
    auto shown = shell->callStatic("recursosMostrados").toString();
    for (const char* name : {"fundo1.jpg", "7.png", "hero01.bswf", "selo.png", "ola.txt"})
        EXPECT_NE(shown.find(name), std::string::npos) << name << " in " << shown;

    // One GET per resource; the module carries the md5 the check list gives it.
    std::map<std::string, int> gets;
    std::map<std::string, std::string> query;
    for (auto& r : server.log()) {
        if (r["method"] != "GET") continue;
        ++gets[r["path"]];
        query[r["path"]] = r.value("query", "");
    }
    for (const char* path : {"/config.xml", "/res/resouececheck.sq", "/res/loadingnovo/fundo1.jpg", "/res/7.png",
                             "/res/avatar/hero01.bswf", "/res/imagens/selo.png", "/res/demo/ola.txt"})
        EXPECT_EQ(gets[path], 1) << path;
    const auto md5 = listedMd5("7.png");
    ASSERT_FALSE(md5.empty());
    EXPECT_EQ(query["/res/7.png"], "rnd=" + md5);

    // On screen: the module's object drawn as the patch table makes it
    // (gold, not the blue the server sends), and the package's probe class.
    host->step(2);
    auto root = app->jogo()->content();
    auto selo = find(root, "demo::Selo");
    ASSERT_TRUE(selo) << "an object of the module's class is on screen";
    ASSERT_TRUE(find(root, "asset.avatar_hero01::S_0_0")) << "the package's probe object is on screen";
    host->renderNow();
    auto b = selo->getBounds(*host->stage());
    EXPECT_EQ(host->readStagePixel(b.x + b.width / 2, b.y + b.height / 2) & 0xFFFFFF, 0xE0A020u);
}

} // namespace
