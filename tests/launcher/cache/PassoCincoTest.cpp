// The launcher's start runs the disk cache at its step 5: after it the shell's
// domain (a child of the launcher's) finds "TavCacheDisco", active on usable
// storage and honouring a clear request written in an earlier run.
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TelaLogin.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/display/Stage.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"

#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using launcher::LauncherAndroid;
using launcher::TavCacheDisco;

namespace {

struct PassoCinco : ambrel::testsupport::LauncherTest {
    ambrel::testsupport::TempStorage temp;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<LauncherAndroid> app;

    void SetUp() override {
        Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app");
        // Nothing listens there: the silent update check fails at once.
        launcher::Configuracao::atual().portal = "http://127.0.0.1:9";
        HostOptions opts;
        opts.headless = true;
        host = std::make_unique<HeadlessHost>(opts);
    }
    void TearDown() override {
        if (app) {
            if (auto t = app->tela()) t->descarta();
            if (auto p = app->parent()) p->removeChild(app);
            app.reset();
        }
        host.reset();
    }
};

} // namespace

TEST_F(PassoCinco, TheStartRegistersAndStartsTheDiskCache) {
    std::filesystem::create_directories(temp.dir() / "cache_jogo" / "ui");
    ambrel::testsupport::TempStorage::write(temp.dir() / "cache_jogo" / "ui" / "a_2epng.d", "abc");
    ambrel::testsupport::TempStorage::write(temp.dir() / "limpar_cache.txt", "1700000000000");
    app = LauncherAndroid::cria(host->stage());
    host->step(1);

    auto shell = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    auto def = shell->findDefinition("TavCacheDisco");
    ASSERT_TRUE(def);
    EXPECT_TRUE(def->getStatic("ativo").toBoolean());
    EXPECT_FALSE(std::filesystem::exists(temp.dir() / "limpar_cache.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.dir() / "cache_jogo" / "ui"));
    EXPECT_TRUE(std::filesystem::exists(temp.dir() / "cache_jogo" / ".nomedia"));
    EXPECT_TRUE(app->tela()); // the steps after it still ran
}

TEST_F(PassoCinco, UnusableStorageLeavesTheCacheInactiveAndTheStartGoesOn) {
    ambrel::testsupport::TempStorage::write(temp.dir() / "cache_jogo", "a file in the folder's place");
    app = LauncherAndroid::cria(host->stage());
    host->step(1);
    auto def = ApplicationDomain::current()->findDefinition("TavCacheDisco");
    ASSERT_TRUE(def);
    EXPECT_FALSE(def->getStatic("ativo").toBoolean());
    EXPECT_FALSE(TavCacheDisco::ativo());
    EXPECT_TRUE(app->tela());
}
