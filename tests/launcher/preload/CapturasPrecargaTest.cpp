// Writes the preload panel as PNGs to out/shots/ for a person to look at (in
// progress, "Tudo pronto!", with failures, in Arabic, the figures in Spanish)
// and checks what each shows: every control inside the panel, none covering
// another, no text cut by its field.
#include "launcher/Armazem.h"
#include "launcher/PainelPrecarga.h"
#include "launcher/screens/Cena.h"
#include "launcher/screens/Geometria.h"

#include "platform/display/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {

constexpr double MiB = 1048576;

struct Caso {
    const char* nome;
    const char* idioma;
    int feitos;
    double bytesFeitos;
    int fim; // 0 running, 1 done, 2 done with failures
    // The detail line's translation made to run to three lines.
    bool detalheLongo = false;
};

// Translations of the detail lines long enough to wrap to three lines.
void detalhesLongos() {
    auto texto = Armazem::lePacote("assets/idiomas.json");
    ASSERT_TRUE(texto);
    auto tabela = nlohmann::json::parse(*texto);
    tabela["{0} de {1} MB · {2} de {3} arquivos"][0] =
        "{0} de {1} MB descargados hasta ahora · {2} de {3} archivos del juego ya están guardados en este teléfono "
        "y listos para usarse · los demás siguen llegando desde el servidor en este mismo momento";
    tabela["Alguns arquivos ficaram para depois; o jogo baixa quando precisar. Entrando..."][0] =
        "Algunos archivos quedaron para después porque no llegaron a tiempo; el juego los descarga por su cuenta "
        "cuando los necesite durante la partida, sin que tengas que hacer nada. Entrando al juego ahora mismo...";
    Idiomas::usaTabela(tabela);
}

class CapturasPrecarga : public ::testing::TestWithParam<Caso> {};

TEST_P(CapturasPrecarga, ThePanelFitsAndNothingOverlaps) {
    const auto& caso = GetParam();
    Cena c;
    Idiomas::escolher(caso.idioma);
    if (caso.detalheLongo) detalhesLongos();
    auto tela = c.tela();
    auto painel = PainelPrecarga::cria(80);
    tela->mostraAviso(painel);
    painel->atualiza(caso.feitos, 20, caso.bytesFeitos, 80 * MiB);
    if (caso.fim) painel->concluido(caso.fim == 2);
    c.host->step(2);
    c.grava(caso.nome);

    // The panel: 800 x 580 at (280, 110) of the login canvas, with its
    // 2-unit border.
    EXPECT_DOUBLE_EQ(painel->painel()->x(), 280) << caso.nome;
    EXPECT_DOUBLE_EQ(painel->painel()->y(), 110) << caso.nome;
    const auto borda = painel->painel()->getBounds(*painel->painel());
    EXPECT_NEAR(borda.width, 800 + 2, 1e-6) << caso.nome;
    EXPECT_NEAR(borda.height, 580 + 2, 1e-6) << caso.nome;
    confereControles(*painel->painel(), {0, 0, PainelPrecarga::PAINEL_L, PainelPrecarga::PAINEL_A}, caso.nome);
    confereNoPalco(*painel->painel(), *c.palco(), caso.nome);
    EXPECT_EQ(painel->botaoPular()->visible(), caso.fim == 0) << caso.nome;
    if (caso.detalheLongo) {
        EXPECT_EQ(painel->detalhe()->numLines(), 3) << caso.nome << ": " << painel->detalhe()->text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paineis, CapturasPrecarga,
    ::testing::Values(Caso{"preload-progress", "pt", 7, 33.6 * MiB, 0}, Caso{"preload-done", "pt", 20, 80 * MiB, 1},
                      Caso{"preload-failures", "es", 20, 80 * MiB, 2},
                      Caso{"preload-failures-tr", "tr", 20, 80 * MiB, 2}, Caso{"preload-ar", "ar", 7, 33.6 * MiB, 0},
                      Caso{"preload-done-ar", "ar", 20, 80 * MiB, 2}, Caso{"preload-es", "es", 3, 12.5 * MiB, 0},
                      Caso{"preload-long-detail-es", "es", 3, 12.5 * MiB, 0, true},
                      Caso{"preload-long-failures-es", "es", 20, 80 * MiB, 2, true}),
    [](const auto& info) {
    std::string n = info.param.nome;
    for (auto& ch : n)
        if (ch == '-') ch = '_';
    return n;
    });

TEST(PainelPrecarga, TheFiguresOfTheDetailLineAndTheBar) {
    Cena c;
    Idiomas::escolher("es");
    auto painel = PainelPrecarga::cria(80);
    EXPECT_NE(painel->texto()->text().find("(80 MB)"), std::string::npos) << painel->texto()->text();
    painel->atualiza(3, 20, 12.5 * MiB, 80 * MiB);
    EXPECT_EQ(painel->detalhe()->text(), "12,5 de 80,0 MB · 3 de 20 archivos");
    EXPECT_EQ(painel->porcentagem()->text(), "15%");
    EXPECT_DOUBLE_EQ(painel->larguraBarra(), 680 * 12.5 / 80);

    // The bar shows at least 28 once anything has arrived, nothing before.
    painel->atualiza(0, 20, 0, 80 * MiB);
    EXPECT_EQ(painel->larguraBarra(), 0);
    EXPECT_EQ(painel->porcentagem()->text(), "0%");
    painel->atualiza(0, 20, 1, 80 * MiB);
    EXPECT_EQ(painel->larguraBarra(), 28);
    // Never past the full bar; a total of 0 is complete.
    painel->atualiza(20, 20, 90 * MiB, 80 * MiB);
    EXPECT_EQ(painel->larguraBarra(), 680);
    EXPECT_EQ(painel->porcentagem()->text(), "100%");
    painel->atualiza(0, 0, 0, 0);
    EXPECT_EQ(painel->porcentagem()->text(), "100%");

    Idiomas::escolher("pt");
    auto pt = PainelPrecarga::cria(12.4);
    EXPECT_NE(pt->texto()->text().find("(12 MB)"), std::string::npos);
    pt->atualiza(3, 20, 12.5 * MiB, 80 * MiB);
    EXPECT_EQ(pt->detalhe()->text(), "12,5 de 80,0 MB · 3 de 20 arquivos");
    pt->concluido(false);
    EXPECT_EQ(pt->titulo()->text(), "Tudo pronto!");
    EXPECT_EQ(pt->detalhe()->text(), "Entrando no jogo...");
    pt->concluido(true);
    EXPECT_EQ(pt->detalhe()->text(), "Alguns arquivos ficaram para depois; o jogo baixa quando precisar. Entrando...");
}

// The panel's Portuguese texts, word for word, as the translation table
// takes them.
TEST(PainelPrecarga, ItsTextsWordForWord) {
    // A field keeps a line break as "\r".
    auto linhas = [](std::string t) {
        std::replace(t.begin(), t.end(), '\r', '\n');
        return t;
    };
    Cena c;
    Idiomas::escolher("pt");
    auto painel = PainelPrecarga::cria(80);
    EXPECT_EQ(painel->titulo()->text(), "Preparando o jogo");
    EXPECT_EQ(linhas(painel->texto()->text()),
              "Baixando os recursos para o seu celular (80 MB).\nIsso só acontece na primeira "
              "vez: depois o app só baixa o que mudou.");
    EXPECT_EQ(painel->porcentagem()->text(), "0%");
    EXPECT_EQ(painel->detalhe()->text(), "Conectando...");
    std::vector<std::string> caixa;
    for (int i = 0; i < painel->caixa()->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<TextField>(painel->caixa()->getChildAt(i)))
            caixa.push_back(linhas(t->text()));
    EXPECT_EQ(caixa, (std::vector<std::string>{
                         "Enquanto os arquivos baixam, o jogo pode ficar pesado.\nQuando terminar, ele fica leve e "
                         "fluido!",
                         "Se puder, use o Wi-Fi: baixa mais rápido e não gasta o seu plano de dados. Pode deixar o app "
                         "aberto."}));
    EXPECT_EQ(painel->botaoPular()->texto(), "Pular e jogar assim mesmo");
    EXPECT_EQ(painel->rodape()->text(), "Pulando, o jogo baixa o que precisar durante a partida (mais lento).");
    painel->atualiza(2, 5, 3 * MiB, 8 * MiB);
    EXPECT_EQ(painel->detalhe()->text(), "3,0 de 8,0 MB · 2 de 5 arquivos");
}

TEST(PainelPrecarga, AtTheEndOnlyTheTitleTheFullBarAndTheDetailLineShowInTheMiddleOfThePanel) {
    for (bool comFalhas : {false, true}) {
        SCOPED_TRACE(comFalhas ? "with failures" : "all stored");
        Cena c;
        Idiomas::escolher("pt");
        auto tela = c.tela();
        auto painel = PainelPrecarga::cria(80);
        tela->mostraAviso(painel);
        painel->atualiza(12, 20, 50 * MiB, 80 * MiB);
        // While downloading: the total, the advice, the button and its footnote.
        for (auto obj : std::vector<std::shared_ptr<DisplayObject>>{painel->texto(), painel->caixa(),
                                                                    painel->botaoPular(), painel->rodape()})
            EXPECT_TRUE(obj->visible());
        const double barraAntes = painel->porcentagem()->y();

        painel->atualiza(20, 20, 80 * MiB, 80 * MiB);
        painel->concluido(comFalhas);
        c.host->step(1);
        // What spoke of the download and of skipping it is gone.
        for (auto obj : std::vector<std::shared_ptr<DisplayObject>>{painel->texto(), painel->caixa(),
                                                                    painel->botaoPular(), painel->rodape()})
            EXPECT_FALSE(obj->visible());
        for (auto obj :
             std::vector<std::shared_ptr<DisplayObject>>{painel->titulo(), painel->porcentagem(), painel->detalhe()})
            EXPECT_TRUE(obj->visible());
        EXPECT_EQ(painel->larguraBarra(), 680);
        // Top to bottom: the title, the bar, its percentage right under the
        // bar, the detail line; the group's middle is the panel's.
        auto caixa = [&](const std::shared_ptr<DisplayObject>& o) { return o->getBounds(*painel->painel()); };
        const auto titulo = caixa(painel->titulo()), pct = caixa(painel->porcentagem()),
                   detalhe = caixa(painel->detalhe());
        EXPECT_LT(titulo.y + titulo.height, pct.y - PainelPrecarga::ALT_BARRA);
        EXPECT_LE(pct.y + pct.height, detalhe.y + 1e-6);
        const double meio = (titulo.y + detalhe.y + detalhe.height) / 2;
        EXPECT_NEAR(meio, PainelPrecarga::PAINEL_A / 2, 2);
        EXPECT_GT(painel->porcentagem()->y(), barraAntes) << "the group moved down into the middle";
        confereControles(*painel->painel(), {0, 0, PainelPrecarga::PAINEL_L, PainelPrecarga::PAINEL_A}, "done");
    }
}

TEST(PainelPrecarga, TheSkipButtonSendsPularPrecargaAndTheVeilTakesOtherTaps) {
    Cena c;
    auto tela = c.tela();
    auto painel = PainelPrecarga::cria(8);
    tela->mostraAviso(painel);
    c.eventos.ouve(*painel, {PainelPrecarga::PULAR});
    c.host->step(1);
    // A tap where the screen's ENTRAR is: the veil takes it.
    c.toca(tela->botaoEnviar());
    c.host->step(1);
    EXPECT_EQ(c.eventos[PainelPrecarga::PULAR], 0);
    EXPECT_EQ(c.eventos["complete"], 0);
    c.toca(painel->botaoPular());
    c.host->step(1);
    EXPECT_EQ(c.eventos[PainelPrecarga::PULAR], 1);
}

} // namespace
