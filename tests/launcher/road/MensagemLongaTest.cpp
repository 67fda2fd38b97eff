// A portal that answers with an enormous message: the login screen shows it
// cut, so laying out the frame costs what a short message costs.
#include "launcher/Configuracao.h"
#include "launcher/Idiomas.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/TelaLogin.h"
#include "launcher/TextoExterno.h"

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextLayout.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"

#include "support/DevServer.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

struct MensagemLonga : ::testing::Test {
    ambrel::testsupport::TempStorage storage;
    ambrel::testing::DevServer server;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<LauncherAndroid> app;

    void SetUp() override {
        Runtime::instance().resetForTests(std::make_shared<VirtualClock>(true));
        Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app");
        launcher::Idiomas::redefine();
        launcher::Configuracao::atual().portal = server.baseUrl();
        HostOptions opts;
        opts.headless = true;
        host = std::make_unique<HeadlessHost>(opts);
        app = LauncherAndroid::cria(host->stage());
        host->step(2);
    }
    void TearDown() override {
        if (app)
            if (auto p = app->parent()) p->removeChild(app);
        app.reset();
        host.reset();
        Runtime::instance().resetForTests(nullptr);
    }
    void tapOn(const DisplayObject& obj) {
        auto b = obj.getBounds(*host->stage());
        host->tap(b.x + b.width / 2, b.y + b.height / 2);
        host->step(1);
    }
};

} // namespace

TEST_F(MensagemLonga, AnErroOfOneLongWordFromThePortalIsShownCut) {
    // As long as the sign-in's answer may be (64 KiB), in one word.
    std::string palavra = "Falha";
    while (palavra.size() < 60 * 1024) palavra += "x";
    struct Case {
        int status;
        const char* caso;
    };
    // A refusal (401) and any other failure reach the screen by two roads.
    for (const Case c : {Case{401, "refusal"}, Case{503, "failure"}}) {
        SCOPED_TRACE(c.caso);
        server.setFault({{"path", "/api/launcher"},
                         {"statuses", {c.status}},
                         {"body", nlohmann::json{{"ok", false}, {"erro", palavra}}.dump()}});
        auto tela = app->tela();
        ASSERT_TRUE(tela);
        tapOn(*tela->campoLogin());
        host->type("demo");
        tapOn(*tela->campoSenha());
        host->type("ambrel123");
        tapOn(*tela->botaoEnviar());
        ASSERT_TRUE(host->runUntil([&] { return !tela->ocupado(); }, 60000, 60000));

        const auto campo = tela->campoMensagem();
        EXPECT_EQ(tela->textoMensagem(), launcher::cortaTexto(palavra));
        EXPECT_EQ(campo->length(), static_cast<int>(launcher::LIMITE_TEXTO_EXTERNO));
        // What the frame lays out is the cut text, nothing longer.
        host->step(1);
        EXPECT_EQ(campo->layout().length(), launcher::LIMITE_TEXTO_EXTERNO);
        tela->campoSenha()->setText("");
        tela->campoLogin()->setText("");
    }
}

TEST_F(MensagemLonga, AHundredKilobyteAnswerIsRefusedAndItsTextNeverShown) {
    std::string palavra = "Falha";
    while (palavra.size() < 100 * 1024) palavra += "x";
    server.setFault({{"path", "/api/launcher"},
                     {"statuses", {401}},
                     {"body", nlohmann::json{{"ok", false}, {"erro", palavra}}.dump()}});
    auto tela = app->tela();
    ASSERT_TRUE(tela);
    tapOn(*tela->campoLogin());
    host->type("demo");
    tapOn(*tela->campoSenha());
    host->type("ambrel123");
    tapOn(*tela->botaoEnviar());
    ASSERT_TRUE(host->runUntil([&] { return !tela->ocupado(); }, 60000, 60000));
    // Past the answer's cap nothing of the body is kept: the screen can only
    // say that the server failed.
    EXPECT_EQ(tela->textoMensagem().find("Falha"), std::string::npos);
    EXPECT_FALSE(tela->textoMensagem().empty());
    EXPECT_LT(tela->campoMensagem()->length(), 200);
}
