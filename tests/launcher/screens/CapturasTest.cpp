// Writes the launcher's screens as PNGs to out/shots/ for a person to look
// at (overlaps, cut texts), in the languages whose texts run longest.
#include "Cena.h"

#include "launcher/AjudaSegundoPlano.h"
#include "launcher/BotaoConexao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/ListaContas.h"

#include "platform/display/TextField.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Renderer.h"

#include <cairo.h>

#include <gtest/gtest.h>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {
std::filesystem::path pastaCapturas() {
    auto d = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
    std::filesystem::create_directories(d);
    return d;
}

void grava(Cena& c, const std::string& nome) {
    c.host->step(1);
    auto caminho = pastaCapturas() / (nome + ".png");
    c.host->renderPng(caminho.string());
    EXPECT_GT(std::filesystem::file_size(caminho), 1000u) << nome;
}

void duasContas() {
    ContasSalvas::registra("aventureira_ana", "s-ana");
    ContasSalvas::registra("Bruno.Ferreira@example.com", "");
}
} // namespace

TEST(Capturas, LoginListModeWithTwoCards) {
    Cena c;
    duasContas();
    c.tela();
    grava(c, "login-lista");
}

TEST(Capturas, LoginFormMode) {
    Cena c;
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->botaoAdicionar());
    c.digita(t->campoLogin(), "carla.souza");
    c.digita(t->campoSenha(), "segredo-123");
    c.palco()->setFocus(nullptr);
    grava(c, "login-formulario");
}

TEST(Capturas, LoginErrorMessage) {
    Cena c;
    auto t = c.tela();
    t->campoLogin()->setText("dora");
    t->campoSenha()->setText("errada");
    t->mensagem("O servidor não respondeu. Pode estar em manutenção; tente de novo em alguns minutos.", true);
    grava(c, "login-erro");
}

TEST(Capturas, LoginInArabic) {
    Cena c;
    Idiomas::escolher("ar");
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->botoesEditar().at(1));
    t->mensagem("Sem conexão com o servidor. Confira a internet e tente de novo.", true);
    grava(c, "login-ar");
}

TEST(Capturas, LoginListInArabicAndTheLimitInTurkish) {
    {
        Cena c;
        Idiomas::escolher("ar");
        duasContas();
        c.tela();
        grava(c, "login-ar-lista");
    }
    Cena c;
    Idiomas::escolher("tr");
    for (auto l : {"birinci", "ikinci", "ucuncu", "dorduncu"}) ContasSalvas::registra(l, "x");
    auto t = c.tela();
    t->mensagem("Conta atualizada.");
    c.toca(t->linkCache());
    grava(c, "login-tr-limite");
}

TEST(Capturas, LoginFormInSpanishAndTurkish) {
    for (auto codigo : {"es", "tr"}) {
        Cena c;
        Idiomas::escolher(codigo);
        duasContas();
        auto t = c.tela();
        c.toca(t->listaContas()->botoesEditar().at(0));
        c.toca(t->linkRemover());
        t->mensagem("A senha salva não confere mais. Digite a senha atual e toque em SALVAR.", true);
        grava(c, std::string("login-") + codigo + "-edita");
    }
}

TEST(Capturas, ConnectionButtonPanel) {
    for (auto codigo : {"pt", "ar", "tr"}) {
        Cena c;
        Idiomas::escolher(codigo);
        // A stand-in for the game under the button.
        auto jogo = std::make_shared<Sprite>();
        jogo->graphics()->beginFill(0x2E4A3A);
        jogo->graphics()->drawRect(0, 0, 1600, 720);
        jogo->graphics()->endFill();
        c.palco()->addChild(jogo);
        auto b = std::make_shared<BotaoConexao>();
        b->constroi();
        c.palco()->addChild(b);
        c.host->step(1);
        if (std::string(codigo) == "pt") grava(c, "botao-conexao-icone");
        c.host->tap(BotaoConexao::CX, BotaoConexao::CY);
        grava(c, std::string("botao-conexao-painel") + (std::string(codigo) == "pt" ? "" : std::string("-") + codigo));
        b->descarta();
    }
}

TEST(Capturas, HelpPanel) {
    for (auto codigo : {"pt", "ar", "es"}) {
        Cena c;
        Idiomas::escolher(codigo);
        auto t = c.tela();
        t->mostraAviso(std::make_shared<AjudaSegundoPlano>());
        grava(c, std::string("ajuda-") + codigo);
    }
}

TEST(Capturas, ConnectionIconEnlarged) {
    Cena c;
    auto b = std::make_shared<BotaoConexao>();
    b->constroi();
    c.palco()->addChild(b);
    // The icon alone, five times its size, on the game's stand-in colour.
    auto* alvo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
    auto* cr = cairo_create(alvo);
    cairo_set_source_rgb(cr, 0x2E / 255.0, 0x4A / 255.0, 0x3A / 255.0);
    cairo_paint(cr);
    Matrix m{5, 0, 0, 5, 150 - 5 * BotaoConexao::CX, 150 - 5 * BotaoConexao::CY};
    Renderer::renderObject(*b, cr, m);
    cairo_destroy(cr);
    auto caminho = pastaCapturas() / "botao-conexao-icone-5x.png";
    imagecodec::writePngFile(alvo, caminho.string());
    cairo_surface_destroy(alvo);
    EXPECT_TRUE(std::filesystem::exists(caminho));
    b->descarta();
}
