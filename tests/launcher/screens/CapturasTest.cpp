// Writes the launcher's screens as PNGs to out/shots/ for a person to look
// at, in the languages whose texts run longest, and checks the geometry of
// what each picture shows: controls inside their panel and the stage, none
// covering another, no text cut by its field.
#include "Cena.h"
#include "Geometria.h"

#include "launcher/AjudaSegundoPlano.h"
#include "launcher/BotaoConexao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/ListaContas.h"

#include "platform/display/Bitmap.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/Renderer.h"
#include "platform/display/TextField.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {
void grava(Cena& c, const std::string& nome) {
    c.host->step(1);
    c.grava(nome);
}

// The login screen as the picture shows it: the panel's controls inside its
// box (500 x 560 units), and every control of the screen inside the stage.
void confereTela(Cena& c, TelaLogin& t, const std::string& onde) {
    auto painel = t.titulo()->parent();
    ASSERT_TRUE(painel);
    confereControles(*painel, {0, 0, 500, 560}, onde + ", panel");
    // The layout's numbers in canvas units: the panel of 500 x 560 at
    // (760, 120), the logo at (130, 157) at scale 1.35, and one language
    // button per language, min(158, floor((662 - (n - 1) x 10) / n)) wide
    // and 62 high, 10 apart from x 40, at y 660.
    EXPECT_DOUBLE_EQ(painel->x(), 760) << onde;
    EXPECT_DOUBLE_EQ(painel->y(), 120) << onde;
    ASSERT_TRUE(t.logo());
    EXPECT_DOUBLE_EQ(t.logo()->x(), 130) << onde;
    EXPECT_DOUBLE_EQ(t.logo()->y(), 157) << onde;
    EXPECT_DOUBLE_EQ(t.logo()->scaleX(), 1.35) << onde;
    EXPECT_DOUBLE_EQ(t.logo()->scaleY(), 1.35) << onde;
    const auto& idiomas = t.botoesIdioma();
    const int n = static_cast<int>(idiomas.size());
    ASSERT_EQ(n, 5) << onde;
    const double largura = std::min(158.0, std::floor((662.0 - (n - 1) * 10) / n));
    EXPECT_EQ(largura, 124);
    for (int k = 0; k < n; ++k) {
        const auto caixa = idiomas[k]->getBounds(*t.canvas());
        EXPECT_NEAR(idiomas[k]->x(), 40 + k * (largura + 10), 1e-6) << onde << " " << k;
        EXPECT_NEAR(idiomas[k]->y(), 660, 1e-6) << onde << " " << k;
        EXPECT_NEAR(caixa.width, largura, 2.5) << onde << " " << k;
        EXPECT_NEAR(caixa.height, 62, 2.5) << onde << " " << k;
    }
    auto& palco = *c.palco();
    confereControles(*t.canvas(),
                     {0, 0, static_cast<double>(palco.stageWidth()), static_cast<double>(palco.stageHeight())},
                     onde + ", stage", &palco);
}

void duasContas() {
    ContasSalvas::registra("aventureira_ana", "s-ana");
    ContasSalvas::registra("Bruno.Ferreira@example.com", "");
}
} // namespace

TEST(Capturas, LoginListModeWithTwoCards) {
    Cena c;
    duasContas();
    auto t = c.tela();
    grava(c, "login-lista");
    confereTela(c, *t, "login-lista");
    EXPECT_EQ(t->listaContas()->cartoes().size(), 2u);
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
    confereTela(c, *t, "login-formulario");
}

TEST(Capturas, LoginErrorMessage) {
    Cena c;
    auto t = c.tela();
    t->campoLogin()->setText("dora");
    t->campoSenha()->setText("errada");
    t->mensagem("O servidor não respondeu. Pode estar em manutenção; tente de novo em alguns minutos.", true);
    grava(c, "login-erro");
    confereTela(c, *t, "login-erro");
}

TEST(Capturas, LoginInArabic) {
    Cena c;
    Idiomas::escolher("ar");
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->botoesEditar().at(1));
    t->mensagem("Sem conexão com o servidor. Confira a internet e tente de novo.", true);
    grava(c, "login-ar");
    confereTela(c, *t, "login-ar");
}

TEST(Capturas, LoginListInArabicAndTheLimitInTurkish) {
    {
        Cena c;
        Idiomas::escolher("ar");
        duasContas();
        auto t = c.tela();
        grava(c, "login-ar-lista");
        confereTela(c, *t, "login-ar-lista");
    }
    Cena c;
    Idiomas::escolher("tr");
    for (auto l : {"birinci", "ikinci", "ucuncu", "dorduncu"}) ContasSalvas::registra(l, "x");
    auto t = c.tela();
    t->mensagem("Conta atualizada.");
    c.toca(t->linkCache());
    grava(c, "login-tr-limite");
    confereTela(c, *t, "login-tr-limite");
    EXPECT_TRUE(t->listaContas()->textoLimite());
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
        confereTela(c, *t, std::string("login-") + codigo + "-edita");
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
        auto& palco = *c.palco();
        const Rectangle tela{0, 0, static_cast<double>(palco.stageWidth()), static_cast<double>(palco.stageHeight())};
        if (std::string(codigo) == "pt") grava(c, "botao-conexao-icone");
        c.host->tap(BotaoConexao::CX, BotaoConexao::CY);
        auto nome =
            std::string("botao-conexao-painel") + (std::string(codigo) == "pt" ? "" : std::string("-") + codigo);
        grava(c, nome);
        // The box of 540 x 420 units holds the title, the texts and the four buttons.
        ASSERT_TRUE(b->botaoReconectar());
        auto caixa = b->botaoReconectar()->parent();
        auto controles = confereControles(*caixa, {0, 0, 540, 420}, nome);
        EXPECT_EQ(controles.size(), 7u) << nome;
        EXPECT_TRUE(tela.intersection(caixa->getBounds(palco)) == caixa->getBounds(palco)) << nome;
        // The layout's numbers, in stage units: the icon centred at
        // (620, 22), the veil from (-400, -400) of 2400 x 1520, the box at
        // (530, 150), the buttons 400 x 62, 195 x 54 (two) and 400 x 54.
        EXPECT_DOUBLE_EQ(b->icone()->x(), 620) << nome;
        EXPECT_DOUBLE_EQ(b->icone()->y(), 22) << nome;
        const auto veu = b->veu()->getBounds(*b->veu());
        EXPECT_DOUBLE_EQ(veu.x, -400) << nome;
        EXPECT_DOUBLE_EQ(veu.y, -400) << nome;
        EXPECT_DOUBLE_EQ(veu.width, 2400) << nome;
        EXPECT_DOUBLE_EQ(veu.height, 1520) << nome;
        EXPECT_DOUBLE_EQ(caixa->x(), 530) << nome;
        EXPECT_DOUBLE_EQ(caixa->y(), 150) << nome;
        const struct {
            std::shared_ptr<Botao> botao;
            double largura, altura;
        } botoes[] = {{b->botaoReconectar(), 400, 62},
                      {b->botaoTrocar(), 195, 54},
                      {b->botaoVoltar(), 195, 54},
                      {b->botaoLimpar(), 400, 54}};
        for (const auto& x : botoes) {
            ASSERT_TRUE(x.botao);
            const auto r = x.botao->getBounds(*x.botao);
            EXPECT_NEAR(r.width, x.largura, 2.5) << nome << " " << x.botao->texto();
            EXPECT_NEAR(r.height, x.altura, 2.5) << nome << " " << x.botao->texto();
        }
        b->descarta();
    }
}

TEST(Capturas, HelpPanel) {
    for (auto codigo : {"pt", "ar", "es"}) {
        Cena c;
        Idiomas::escolher(codigo);
        auto t = c.tela();
        auto ajuda = std::make_shared<AjudaSegundoPlano>();
        t->mostraAviso(ajuda);
        grava(c, std::string("ajuda-") + codigo);
        // The box of 900 x 620 units holds every text and the button, and
        // sits inside the stage.
        confereControles(*ajuda->caixa(), {0, 0, 900, 620}, std::string("ajuda-") + codigo);
        // The box of 900 x 620 at (230, 90) of the canvas; "Entendi" is 300 x 64.
        EXPECT_DOUBLE_EQ(ajuda->caixa()->x(), 230) << codigo;
        EXPECT_DOUBLE_EQ(ajuda->caixa()->y(), 90) << codigo;
        const auto caixa = ajuda->caixa()->getBounds(*ajuda->caixa());
        EXPECT_NEAR(caixa.width, 900, 2.5) << codigo;
        EXPECT_NEAR(caixa.height, 620, 2.5) << codigo;
        const auto botao = ajuda->botao()->getBounds(*ajuda->botao());
        EXPECT_NEAR(botao.width, 300, 2.5) << codigo;
        EXPECT_NEAR(botao.height, 64, 2.5) << codigo;
        confereNoPalco(*ajuda->caixa(), *c.palco(), codigo);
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
    // The whole tap area, five times its size, fits the picture.
    auto area = b->icone()->getBounds(*c.palco());
    EXPECT_LE(5 * area.width, 300);
    EXPECT_LE(5 * area.height, 300);
    EXPECT_NEAR(5 * (area.x + area.width / 2) + m.tx, 150, 1);
    EXPECT_NEAR(5 * (area.y + area.height / 2) + m.ty, 150, 1);
    auto caminho = pastaCapturas() / "botao-conexao-icone-5x.png";
    imagecodec::writePngFile(alvo, caminho.string());
    cairo_surface_destroy(alvo);
    EXPECT_TRUE(std::filesystem::exists(caminho));
    b->descarta();
}
