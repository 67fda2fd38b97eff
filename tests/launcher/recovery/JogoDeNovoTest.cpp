// A second game start in place with the package's real shell: after the
// first start reaches the game client's first scene, the connection button's
// "Reconectar" unloads it and signs in again, and the shell starts from
// scratch in a new code domain: a new portal token, a new game login with a
// new tempPassword, and the resource check list asked for again.
#include "launcher/Botao.h"
#include "launcher/BotaoConexao.h"
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include "launcher/road/LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

class JogoDeNovo : public testsupport::LauncherOnStage {
protected:
    ambrel::testing::DevServer server;

    JogoDeNovo() {
        Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app");
        launcher::Configuracao::atual().portal = server.baseUrl();
        // The game language chosen before: the shell opens no picker.
        auto prefs = SharedObject::getLocal("tavenmoor_prefs", "/");
        prefs->data()->set("idioma", Value("en"));
        prefs->flush();
    }

    DomainRef dominio() const { return app->jogo() ? app->jogo()->contentLoaderInfo()->applicationDomain() : nullptr; }
    std::string cena() const {
        auto d = dominio();
        auto manager = d ? d->findDefinition("brevan.scene.SceneManager") : nullptr;
        auto inst = manager ? manager->getStatic("instance").toObject() : nullptr;
        return inst ? getMember(inst, "currentType").toString() : std::string();
    }
    bool noJogo(const DomainRef& antigo) {
        return host->runUntil([&] { return app->jogoIniciado() && dominio() != antigo && cena() == "SPACE_SCENE"; },
                              900000, 120000);
    }
    std::vector<nlohmann::json> loginsAceitos() {
        httplib::Client c("127.0.0.1", server.port());
        std::vector<nlohmann::json> out;
        for (auto& l : nlohmann::json::parse(c.Get("/_control/logins")->body))
            if (l["message"] == "Login Succeed") out.push_back(l);
        return out;
    }
    int pedidos(const std::string& fim) {
        int n = 0;
        for (auto& r : server.log()) {
            const auto p = r["path"].get<std::string>();
            n += p.size() >= fim.size() && p.compare(p.size() - fim.size(), fim.size(), fim) == 0;
        }
        return n;
    }
};

} // namespace

TEST_F(JogoDeNovo, TheSecondStartInPlaceLogsInAgainWithANewTempPasswordAndAFreshCheckList) {
    start();
    signIn("demo", "ambrel123");
    ASSERT_TRUE(noJogo(nullptr)) << cena();
    auto primeiro = dominio();
    ASSERT_EQ(loginsAceitos().size(), 1u);
    EXPECT_EQ(pedidos("resouececheck.sq"), 1);

    auto b = app->botao();
    ASSERT_TRUE(b);
    tapOn(*b->icone());
    ASSERT_TRUE(b->botaoReconectar());
    tapOn(*b->botaoReconectar());
    EXPECT_EQ(app->reconexoes(), 1);
    ASSERT_TRUE(noJogo(primeiro)) << cena() << (app->tela() ? app->tela()->textoMensagem() : "");

    auto logins = loginsAceitos();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_NE(logins[0]["tempPassword"], logins[1]["tempPassword"]);
    EXPECT_NE(logins[0]["token"], logins[1]["token"]) << "a new portal sign-in, a new token";
    EXPECT_TRUE(logins[1]["tokenValid"].get<bool>());
    EXPECT_EQ(logins[1]["userId"], 1001);
    EXPECT_EQ(pedidos("resouececheck.sq"), 2) << "the check list is asked for again";
}
