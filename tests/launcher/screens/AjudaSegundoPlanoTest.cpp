// The background-restriction help panel as the login screen's notice.
#include "Cena.h"

#include "launcher/AjudaSegundoPlano.h"
#include "launcher/Botao.h"

#include "platform/display/TextField.h"

#include <gtest/gtest.h>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {
// What the owner does on the screen's "ajuda".
std::shared_ptr<AjudaSegundoPlano> mostraAjuda(TelaLogin& tela) {
    auto ajuda = std::make_shared<AjudaSegundoPlano>();
    // The panel keeps this listener and the screen keeps the panel as its notice, so capturing a
    // strong pointer to the screen would close a cycle of owners. The lock also makes a late CLOSE
    // do nothing once the screen is gone.
    std::weak_ptr<TelaLogin> fraca = tela.self<TelaLogin>();
    ajuda->addEventListener(Event::CLOSE, Function::make([fraca] {
                                if (auto t = fraca.lock()) t->fechaAviso();
                            }));
    tela.mostraAviso(ajuda);
    return ajuda;
}
} // namespace

TEST(AjudaSegundoPlano, ReplacesAnotherNoticeAndEntendiLeavesNone) {
    Cena c;
    auto t = c.tela();
    auto outro = std::make_shared<Sprite>();
    t->mostraAviso(outro);
    auto ajuda = mostraAjuda(*t);
    EXPECT_EQ(outro->parent(), nullptr);
    EXPECT_EQ(t->aviso(), ajuda);
    ASSERT_TRUE(ajuda->botao());
    EXPECT_EQ(ajuda->botao()->texto(), "Entendi");
    // Goes through the CLOSE listener that mostraAjuda added, so this checks the button, the event
    // and fechaAviso together.
    c.toca(ajuda->botao());
    EXPECT_EQ(t->aviso(), nullptr);
    EXPECT_EQ(ajuda->parent(), nullptr);
}

TEST(AjudaSegundoPlano, ItsVeilCatchesEveryTap) {
    Cena c;
    auto t = c.tela();
    mostraAjuda(*t);
    // Controls under the veil do not act.
    c.toca(t->linhaVersao());
    c.toca(t->botoesIdioma().at(1));
    // A bare corner of the veil. Unlike the connection panel's veil, a tap here must not close the
    // notice, which the last check confirms.
    c.host->tap(5, 5);
    EXPECT_EQ(c.eventos.total(), 0);
    EXPECT_EQ(Idiomas::codigo(), "pt");
    EXPECT_TRUE(t->aviso());
}

TEST(AjudaSegundoPlano, BoxAndTextsStayInsideTheirPlaceInEveryLanguage) {
    for (auto codigo : {"pt", "es", "en", "tr", "ar"}) {
        Cena c;
        // Must come after Cena, whose constructor runs Idiomas::inicia, and before tela() builds
        // the screen's texts.
        Idiomas::escolher(codigo);
        auto t = c.tela();
        auto ajuda = mostraAjuda(*t);
        auto caixa = ajuda->caixa();
        EXPECT_DOUBLE_EQ(caixa->x(), 230);
        EXPECT_DOUBLE_EQ(caixa->y(), 90);
        auto r = caixa->getRect(*caixa);
        EXPECT_LE(r.width, 900.0 + 2.5) << codigo; // the ring's stroke reaches 1 past the box
        EXPECT_LE(r.height, 620.0 + 2.5) << codigo;
        // The button sits below every text that precedes it.
        auto botao = ajuda->botao()->getBounds(*caixa);
        for (int i = 0; i < caixa->numChildren(); ++i) {
            auto filho = caixa->getChildAt(i);
            // Relies on child order: only children added before the button are compared, in the
            // box's own coordinates. A text ending exactly at the button's top passes.
            if (filho == ajuda->botao()) break;
            EXPECT_LE(filho->getBounds(*caixa).bottom(), botao.y) << codigo << " child " << i;
        }
    }
}
