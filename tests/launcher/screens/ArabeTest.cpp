// The login screen and the help panel in Arabic: rows read from the right
// (the checkbox and the show button lead from the right) and every line of
// the panel keeps its full stop on the left, even one that starts with
// Latin text. Geometry as the real text layout gives it.
#include "Cena.h"

#include "launcher/AjudaSegundoPlano.h"
#include "launcher/Desenho.h"

#include "platform/display/TextField.h"
#include "platform/util/Text.h"
#include "platform/util/Utf8.h"

#include <gtest/gtest.h>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {

bool latina(char16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }
bool arabe(char16_t u) { return u >= 0x0600 && u <= 0x06FF; }

// The left edge of character i of the field (-1 for none).
double xDe(const TextField& t, int i) {
    auto b = t.getCharBoundaries(i);
    return b ? b->x : -1;
}

} // namespace

TEST(Arabe, TheCheckboxAndTheShowButtonLeadFromTheRight) {
    for (const char* codigo : {"pt", "ar"}) {
        SCOPED_TRACE(codigo);
        const bool daDireita = std::string(codigo) == "ar";
        Cena c;
        Idiomas::escolher(codigo);
        auto t = c.tela();
        auto palco = c.palco();
        auto campo = t->campoSenha()->getBounds(*palco);
        auto mostrar = t->botaoMostrar()->getBounds(*palco);
        auto caixa = t->caixaLembrar();
        ASSERT_EQ(caixa->numChildren(), 2);
        auto rotulo = caixa->getChildAt(0)->getBounds(*palco);
        auto tique = caixa->getChildAt(1)->getBounds(*palco); // the tick sits in the box
        if (daDireita) {
            EXPECT_LT(mostrar.right(), campo.x);
            EXPECT_LT(rotulo.right(), tique.x);
        } else {
            EXPECT_LT(campo.right(), mostrar.x);
            EXPECT_LT(tique.right(), rotulo.x);
        }
        // The row starts at its reading side of the column (which the
        // button below spans) and stays inside it.
        auto linha = caixa->getBounds(*palco);
        auto coluna = t->botaoEnviar()->getBounds(*palco);
        EXPECT_GE(linha.x, coluna.x - 2);
        EXPECT_LE(linha.right(), coluna.right() + 2);
        EXPECT_NEAR(daDireita ? linha.right() : linha.x, daDireita ? coluna.right() : coluna.x, 2);
        // A tap on the box itself still toggles the choice.
        const bool antes = t->lembrar();
        c.host->tap(tique.x + tique.width / 2, tique.y + tique.height / 2);
        EXPECT_NE(t->lembrar(), antes);
    }
}

TEST(Arabe, AHelpLineThatStartsWithLatinTextKeepsItsArabicToTheLeft) {
    Cena c;
    Idiomas::escolher("ar");
    auto t = c.tela();
    auto ajuda = std::make_shared<AjudaSegundoPlano>();
    t->mostraAviso(ajuda);
    auto caixa = ajuda->caixa();
    // A line made to start with Latin text, set as the panel sets its texts.
    auto extra = Desenho::texto(20, 0xFFFFFF, false, 820, Desenho::alinhamentoCorpo());
    Idiomas::poe(*extra, "Ambrel Online \u0645\u0631\u062D\u0628\u0627.");
    caixa->addChild(extra);
    int vistas = 0;
    for (int k = 0; k < caixa->numChildren(); ++k) {
        auto campo = std::dynamic_pointer_cast<TextField>(caixa->getChildAt(k));
        if (!campo) continue;
        const std::u16string texto = util::toUtf16(campo->text());
        for (int n = 0; n < campo->numLines(); ++n) {
            const int inicio = campo->getLineOffset(n);
            const int fim = inicio + static_cast<int>(util::toUtf16(campo->getLineText(n)).size());
            int primeiro = inicio;
            while (primeiro < fim && texto[static_cast<std::size_t>(primeiro)] == u' ') ++primeiro;
            if (primeiro >= fim || !latina(texto[static_cast<std::size_t>(primeiro)])) continue;
            for (int i = primeiro; i < fim; ++i) {
                const char16_t u = texto[static_cast<std::size_t>(i)];
                if (!arabe(u) && u != u'.') continue;
                // Arabic and the closing stop lie left of the Latin start.
                EXPECT_LT(xDe(*campo, i), xDe(*campo, primeiro)) << campo->getLineText(n) << " at " << i;
                ++vistas;
            }
        }
    }
    EXPECT_GT(vistas, 0);
}
