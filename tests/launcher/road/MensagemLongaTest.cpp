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

#include "LauncherOnStage.h"
#include "support/DevServer.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using launcher::LauncherAndroid;

namespace {

struct MensagemLonga : ambrel::testsupport::LauncherOnStage {
    ambrel::testing::DevServer server;

    void SetUp() override {
        launcher::Configuracao::atual().portal = server.baseUrl();
        start();
    }
    // Signs in with the demo account against the answer the server is told
    // to give.
    void signInAgainstFault(const nlohmann::json& fault) {
        server.setFault(fault);
        auto tela = app->tela();
        ASSERT_TRUE(tela);
        signIn("demo", "ambrel123");
        ASSERT_TRUE(host->runUntil([&] { return !tela->ocupado(); }, 60000, 60000));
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
        signInAgainstFault({{"path", "/api/launcher"},
                            {"statuses", {c.status}},
                            {"body", nlohmann::json{{"ok", false}, {"erro", palavra}}.dump()}});
        auto tela = app->tela();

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
    signInAgainstFault({{"path", "/api/launcher"},
                        {"statuses", {401}},
                        {"body", nlohmann::json{{"ok", false}, {"erro", palavra}}.dump()}});
    auto tela = app->tela();
    // Past the answer's cap nothing of the body is kept: the screen can only
    // say that the server failed.
    EXPECT_EQ(tela->textoMensagem().find("Falha"), std::string::npos);
    EXPECT_FALSE(tela->textoMensagem().empty());
    EXPECT_LT(tela->campoMensagem()->length(), 200);
}
