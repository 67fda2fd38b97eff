// The launcher's start makes its hooks reachable by name in its own code
// domain, where the shell's code looks them up, and reads the packaged patch
// table.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/ModuloMapaAndroid.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"

#include "support/DevServer.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(InicioGanchos, TheStartRegistersTheHooksByNameAndReadsThePatchTable) {
    testsupport::FreshLauncher fresh;
    testsupport::TempStorage storage;
    ambrel::testing::DevServer server;
    Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app");
    launcher::Configuracao::atual().portal = server.baseUrl();
    HostOptions opts;
    opts.headless = true;
    auto host = std::make_unique<HeadlessHost>(opts);
    auto app = launcher::LauncherAndroid::cria(host->stage());
    host->step(1);

    // A child domain, as the shell's, finds them through its parent.
    auto filho = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    for (const char* nome : {"TavBaixa", "ModuloMapaAndroid"}) {
        SCOPED_TRACE(nome);
        auto classe = filho->findDefinition(nome);
        ASSERT_TRUE(classe);
        EXPECT_EQ(classe->qualifiedName(), nome);
    }
    // The operations the shell, the game client and the module loader call.
    auto baixa = filho->getDefinition("TavBaixa");
    for (const char* op : {"inicia", "obter", "carregaLoader", "urlMusica", "musicasDoDisco", "musicasDaRede"})
        EXPECT_TRUE(baixa->hasStatic(op)) << op;
    auto mapa = filho->getDefinition("ModuloMapaAndroid");
    for (const char* op : {"inicia", "aplicar"}) EXPECT_TRUE(mapa->hasStatic(op)) << op;
    EXPECT_TRUE(launcher::ModuloMapaAndroid::ligado());

    if (auto p = app->parent()) p->removeChild(app);
    app.reset();
    host.reset();
    launcher::ModuloMapaAndroid::redefine();
}
