#pragma once
// The launcher signed in against the development server with the test
// package (the fixture shell), on the headless host with the accelerated
// clock, and the means to show the game's connection-lost text in the shell's
// layers as the game would.
#include "launcher/Botao.h"
#include "launcher/BotaoConexao.h"
#include "launcher/Configuracao.h"
#include "launcher/LauncherAndroid.h"
#include "launcher/Reinicio.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/fs/EncryptedLocalStore.h"
#include "platform/fs/Paths.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"

#include "launcher/road/LauncherOnStage.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace launcher::teste {

inline const std::string kQueda = "Você foi desconectado do servidor";

class Recuperacao : public ambrel::testsupport::LauncherOnStage {
protected:
    ambrel::testing::DevServer server;

    Recuperacao() {
        ambrel::Paths::setApplicationDirectory(std::string(AMBREL_OUT_DIR) + "/app-teste");
        Configuracao::atual().portal = server.baseUrl();
    }

    void entraNoJogo() {
        start();
        signIn("demo", "ambrel123");
        ASSERT_TRUE(settle());
        ASSERT_TRUE(app->jogoIniciado()) << app->ultimoErroJogo();
        ASSERT_TRUE(app->vigiando());
    }
    ambrel::DomainRef dominio() const { return app->jogo()->contentLoaderInfo()->applicationDomain(); }
    ambrel::ClassRef classe(const char* nome) const { return dominio()->getDefinition(nome); }

    // The game's table gets its connection-lost text.
    void ensinaQueda(const std::string& texto) {
        classe("manager.LanguageMgr")
            ->getStatic("tabela")
            .as<ambrel::Record>()
            ->set(LauncherAndroid::ID_QUEDA, ambrel::Value(texto));
    }
    // A message box whose text field is `abaixo` levels below the layer.
    std::shared_ptr<ambrel::TextField> mostraNaCamada(int camada, int abaixo, const std::string& texto) {
        auto gerente = classe("com.quillsen.ui.LayerManager")->getStatic("Instance").toObject();
        auto pai =
            ambrel::callMember(gerente, "getLayerByType", {ambrel::Value(camada)}).as<ambrel::DisplayObjectContainer>();
        EXPECT_TRUE(pai);
        for (int nivel = 1; nivel < abaixo; ++nivel) {
            auto s = std::make_shared<ambrel::Sprite>();
            pai->addChild(s);
            pai = s;
        }
        auto campo = std::make_shared<ambrel::TextField>();
        campo->setText("Aviso\n" + texto + " (código 3).\nToque em OK.");
        pai->addChild(campo);
        return campo;
    }
    // Runs until the launcher has reacted to a drop: reconnecting in place,
    // closing, or handing over to a restart.
    bool esperaQueda(double maxMs = 20000) {
        return host->runUntil([&] { return !app->vigiando(); }, maxMs, 20000);
    }
    // Runs until a shell other than the one in `antigo` has initialised.
    bool esperaJogoNovo(const ambrel::DomainRef& antigo, double maxMs = 400000) {
        return host->runUntil([&] { return app->jogoIniciado() && app->jogo() && dominio() != antigo; }, maxMs, 60000);
    }
    // What a new process on the same storage starts from: the launcher's
    // statics and the stores' instances anew, the settings read again.
    void novoProcesso() {
        stop();
        ambrel::testsupport::resetLauncherState();
        storage.restart();
        Configuracao::atual().portal = server.baseUrl();
    }
    int entradas() {
        int n = 0;
        for (auto& r : server.log()) n += r["path"] == "/api/launcher" && r["method"] == "POST";
        return n;
    }
    bool temRegistro() const {
        return std::filesystem::exists(ambrel::EncryptedLocalStore::itemFilePath(Reinicio::CHAVE));
    }
    void tocaBotao(std::shared_ptr<Botao> (BotaoConexao::*qual)() const) {
        auto b = app->botao();
        ASSERT_TRUE(b);
        tapOn(*b->icone());
        ASSERT_TRUE(b->painel());
        auto botao = ((*b).*qual)();
        ASSERT_TRUE(botao);
        tapOn(*botao);
    }
};

} // namespace launcher::teste
