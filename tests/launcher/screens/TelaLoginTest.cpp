// The login screen's modes, saved-account cards, links and the owner's
// operations, on a real stage.
#include "Cena.h"

#include "launcher/Botao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/Desenho.h"
#include "launcher/ListaContas.h"

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DeviceFonts.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {
// Registers "ana" with a password, then "Bruno" without one. The list runs most recent first, so
// index 0 is Bruno and index 1 is ana; the tests below pick cards and edit buttons by these
// positions.
std::vector<Conta> duasContas() {
    ContasSalvas::registra("ana", "s-ana");
    ContasSalvas::registra("Bruno", "");
    return ContasSalvas::lista();
}
} // namespace

TEST(TelaLogin, WithoutSavedAccountsItOpensTheSignInForm) {
    // Cena brings its own fresh storage, so no account exists unless the test registers one after
    // this line. Registering has to come before c.tela(), because the screen picks its opening
    // mode, form or list, from the accounts it finds when built.
    Cena c;
    auto t = c.tela();
    EXPECT_EQ(t->modo(), "novo");
    EXPECT_EQ(t->titulo()->text(), "Entrar na sua conta");
    EXPECT_FALSE(t->linkVoltar()->visible());
    EXPECT_TRUE(t->linkCriar()->visible());
    EXPECT_TRUE(t->caixaLembrar()->visible());
    EXPECT_TRUE(t->lembrar());
    EXPECT_TRUE(t->campoSenha()->displayAsPassword());
    EXPECT_EQ(t->campoLogin()->maxChars(), 64);
    EXPECT_EQ(t->campoSenha()->maxChars(), 64);
    EXPECT_EQ(t->campoLogin()->type(), "input");
}

TEST(TelaLogin, ListModeShowsOneCardPerAccountAndTheAddButtonBelow) {
    Cena c;
    duasContas();
    auto t = c.tela();
    ASSERT_EQ(t->modo(), "lista");
    EXPECT_EQ(t->titulo()->text(), "Escolha sua conta");
    auto lista = t->listaContas();
    ASSERT_EQ(lista->cartoes().size(), 2u);
    // Most recent first, at panel x 20 and heights 88, 172.
    EXPECT_DOUBLE_EQ(lista->cartoes()[0]->x(), 20);
    EXPECT_DOUBLE_EQ(lista->cartoes()[0]->y(), 88);
    EXPECT_DOUBLE_EQ(lista->cartoes()[1]->y(), 172);
    ASSERT_TRUE(lista->botaoAdicionar());
    // Cards step by 84 units (172 - 88), so the button takes the place a third card would have: 88
    // + 2 x 84 = 256. The status line follows 66 below it, at 322.
    EXPECT_DOUBLE_EQ(lista->botaoAdicionar()->y(), 256);
    EXPECT_EQ(lista->botaoAdicionar()->texto(), "+  Adicionar outra conta");
    EXPECT_FALSE(lista->textoLimite());
    // The status line sits under the add button.
    EXPECT_DOUBLE_EQ(t->campoMensagem()->y(), 88 + 2 * 84 + 66);
    EXPECT_FALSE(t->linkVoltar()->visible());
    EXPECT_FALSE(t->linkRemover()->visible());
}

TEST(TelaLogin, FourAccountsShowTheLimitTextInsteadOfTheAddButton) {
    Cena c;
    for (auto l : {"a1", "a2", "a3", "a4"}) ContasSalvas::registra(l, "x");
    auto t = c.tela();
    auto lista = t->listaContas();
    EXPECT_FALSE(lista->botaoAdicionar());
    ASSERT_TRUE(lista->textoLimite());
    EXPECT_EQ(lista->textoLimite()->text(), "Limite de 4 contas: remova uma (Editar) para adicionar outra.");
    EXPECT_DOUBLE_EQ(lista->textoLimite()->y(), 88 + 4 * 84 + 6);
    EXPECT_DOUBLE_EQ(t->campoMensagem()->y(), 88 + 4 * 84 + 36);
}

TEST(TelaLogin, CardWithPasswordSignsInWithItAndTurnsSavingOn) {
    Cena c;
    duasContas();
    auto t = c.tela();
    // The player had unticked saving in an earlier form.
    c.toca(t->listaContas()->botaoAdicionar());
    // Saving starts ticked, so one tap unticks it. The choice has to survive the way back to the
    // list, or the later check that the card turns saving on would pass without the card doing
    // anything.
    c.toca(t->caixaLembrar());
    ASSERT_FALSE(t->lembrar());
    c.toca(t->linkVoltar());
    ASSERT_EQ(t->modo(), "lista");

    c.toca(t->listaContas()->cartoes().at(1)); // "ana"
    EXPECT_EQ(c.eventos["complete"], 1);
    EXPECT_EQ(t->login(), "ana");
    EXPECT_EQ(t->senha(), "s-ana");
    EXPECT_TRUE(t->lembrar());
    EXPECT_TRUE(t->campoSenha()->displayAsPassword());
    // The list remembers which account the sign-in came from, password included.
    EXPECT_EQ(t->listaContas()->selecionada(), (Conta{"ana", "s-ana"}));
}

TEST(TelaLogin, CardWithoutPasswordOpensTheEditFormAndSalvarSavesAndSignsIn) {
    Cena c;
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->cartoes().at(0)); // "Bruno", no password
    EXPECT_EQ(c.eventos["complete"], 0);
    EXPECT_EQ(t->modo(), "edita");
    EXPECT_EQ(t->titulo()->text(), "Editar conta");
    EXPECT_EQ(t->textoMensagem(), "Digite a senha desta conta e toque em SALVAR.");
    EXPECT_EQ(t->campoLogin()->text(), "Bruno");
    EXPECT_EQ(static_cast<Botao&>(*t->botaoEnviar()).texto(), "SALVAR");
    EXPECT_FALSE(t->caixaLembrar()->visible());
    EXPECT_FALSE(t->linkCriar()->visible());
    EXPECT_TRUE(t->linkRemover()->visible());
    EXPECT_EQ(c.palco()->focus(), t->campoSenha());

    // No tap on the field is needed here: the edit form has already put the focus on the password,
    // so the typed text lands there.
    c.host->type("nova");
    c.toca(t->botaoEnviar());
    // The form was opened by tapping a card, that is, to sign in, so SALVAR saves and goes on to
    // sign in. Opened through Editar, the same button only saves, as the next test shows.
    EXPECT_EQ(c.eventos["complete"], 1);
    EXPECT_TRUE(t->lembrar());
    EXPECT_EQ(ContasSalvas::lista().at(0), (Conta{"Bruno", "nova"}));
}

TEST(TelaLogin, EditarThenSalvarSavesAndReturnsToTheListWithoutSigningIn) {
    Cena c;
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->botoesEditar().at(1)); // "ana"
    ASSERT_EQ(t->modo(), "edita");
    EXPECT_EQ(t->campoSenha()->text(), "s-ana");
    t->campoLogin()->setText("Ana.Maria");
    c.toca(t->botaoEnviar());
    EXPECT_EQ(c.eventos["complete"], 0);
    EXPECT_EQ(t->modo(), "lista");
    EXPECT_EQ(t->textoMensagem(), "Conta atualizada.");
    // The renamed account keeps its place at index 1 and its password. A new entry would have gone
    // to the front of the list, so this also tells a change in place from an added account.
    EXPECT_EQ(ContasSalvas::lista().at(1), (Conta{"Ana.Maria", "s-ana"}));
}

TEST(TelaLogin, EmptyFieldsShowTheFillInErrorAndSendNothing) {
    Cena c;
    auto t = c.tela();
    // A login made only of spaces counts as empty. The password is filled in, so the login alone
    // has to bring the error.
    t->campoLogin()->setText("   ");
    t->campoSenha()->setText("x");
    c.toca(t->botaoEnviar());
    EXPECT_EQ(c.eventos["complete"], 0);
    EXPECT_EQ(t->textoMensagem(), "Preencha o login e a senha.");
    EXPECT_EQ(t->campoMensagem()->textColor(), 0xFF7B6Bu);
}

TEST(TelaLogin, BlockedByAnUpdateEntrarAsksForTheCheckButReconectaStillSignsIn) {
    Cena c;
    auto t = c.tela();
    t->setBloqueada(true);
    EXPECT_DOUBLE_EQ(t->botaoEnviar()->alpha(), 0.55);
    // Both fields are filled so that the fill-in error cannot be what holds the sign-in back; the
    // block by the update is the only reason left.
    t->campoLogin()->setText("eva");
    t->campoSenha()->setText("pw");
    c.toca(t->botaoEnviar());
    EXPECT_EQ(c.eventos["complete"], 0);
    EXPECT_EQ(c.eventos["verificar"], 1);
    EXPECT_EQ(t->textoMensagem(), "Atualize o app para continuar jogando.");

    // reconecta() goes past the block: it sends "complete" even though setBloqueada(true) still
    // holds and the button has just refused the same login and password.
    t->reconecta("eva", "pw");
    EXPECT_EQ(c.eventos["complete"], 1);
}

TEST(TelaLogin, RemoveLinkNeedsTwoTapsAndTheLastRemovalOpensTheSignInForm) {
    Cena c;
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->botoesEditar().at(0)); // "Bruno"
    c.toca(t->linkRemover());
    // The first tap only arms the link and changes its text; both accounts are still stored until
    // the second tap.
    EXPECT_EQ(ContasSalvas::lista().size(), 2u);
    EXPECT_EQ(t->linkRemover()->text(), "Toque de novo para remover");
    c.toca(t->linkRemover());
    // One account is left, so the screen goes back to the list. When the second removal further
    // down empties the storage, there is no list to show and the sign-in form opens instead.
    EXPECT_EQ(t->modo(), "lista");
    EXPECT_EQ(t->textoMensagem(), "Conta removida.");
    ASSERT_EQ(ContasSalvas::lista().size(), 1u);

    // Opening a form disarms the link.
    c.toca(t->listaContas()->botoesEditar().at(0)); // "ana"
    EXPECT_EQ(t->linkRemover()->text(), "Remover esta conta do aparelho");
    c.toca(t->linkRemover());
    c.toca(t->linkRemover());
    EXPECT_TRUE(ContasSalvas::lista().empty());
    EXPECT_EQ(t->modo(), "novo");
    EXPECT_EQ(t->titulo()->text(), "Entrar na sua conta");
}

TEST(TelaLogin, CacheLinkAsksOnceThenEveryTapSendsTheRequest) {
    Cena c;
    auto t = c.tela();
    // The first tap arms the link and sends nothing. The link then stays armed after a request, so
    // three taps make two requests, unlike the remove link, which is disarmed when a form opens.
    c.toca(t->linkCache());
    EXPECT_EQ(c.eventos["limparcache"], 0);
    EXPECT_EQ(t->linkCache()->text(), "Toque de novo para limpar o cache (o app reinicia)");
    c.toca(t->linkCache());
    EXPECT_EQ(c.eventos["limparcache"], 1);
    // After a failed clearing one more tap asks again at once.
    c.toca(t->linkCache());
    EXPECT_EQ(c.eventos["limparcache"], 2);
}

TEST(TelaLogin, ArmedCacheTextIsEscapedInsideItsMarkup) {
    Cena c;
    // The table is keyed by the Portuguese text, and the second of the four slots is the one "en"
    // reads. The translation carries tags, an ampersand and quotes to see whether any of them is
    // taken as markup.
    Idiomas::usaTabela({{"Toque de novo para limpar o cache (o app reinicia)",
                         {"", "Tap <b>again</b> & <a href='x'>clear</a>", "", ""}}});
    Idiomas::escolher("en");
    auto t = c.tela();
    c.toca(t->linkCache());
    // The tags must come back as plain characters. Read as markup, the same translation would have
    // come out as "Tap again & clear", with a working link in it.
    EXPECT_EQ(t->linkCache()->text(), "Tap <b>again</b> & <a href='x'>clear</a>");
}

TEST(TelaLogin, LanguageButtonsFollowTheOptionsAndTheCurrentOneDoesNothing) {
    Cena c;
    auto t = c.tela();
    auto& botoes = t->botoesIdioma();
    ASSERT_EQ(botoes.size(), 5u);
    const char* nomes[] = {"PT-BR", "Español", "English", "Türkçe", "العربية"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(botoes[i]->texto(), nomes[i]);
        // Each button is 124 wide with a gap of 10, hence steps of 134: the five stand at x 40,
        // 174, 308, 442 and 576, and the last one ends at 700.
        EXPECT_DOUBLE_EQ(botoes[i]->x(), 40 + i * 134.0);
        EXPECT_DOUBLE_EQ(botoes[i]->y(), 660);
        // 124 x 62, give or take the ring's stroke.
        EXPECT_NEAR(botoes[i]->getRect(*t->canvas()).width, 124, 2.01);
        EXPECT_NEAR(botoes[i]->getRect(*t->canvas()).height, 62, 2.01);
    }
    c.toca(botoes[0]);
    EXPECT_EQ(c.eventos["idioma"], 0);
    EXPECT_EQ(Idiomas::codigo(), "pt");

    c.toca(botoes[1]);
    EXPECT_EQ(c.eventos["idioma"], 1);
    EXPECT_EQ(Idiomas::codigo(), "es");
    // The choice has to outlive the run that made it: after the storage restarts and Idiomas is
    // reset, inicia() must find "es" again, not fall back to the "pt" the test began with.
    c.armazem.restart();
    Idiomas::redefine();
    Idiomas::inicia();
    EXPECT_EQ(Idiomas::codigo(), "es");
}

TEST(TelaLogin, VersionLineReadsVersionAndTheCheckText) {
    Cena c;
    auto t = c.tela();
    t->versao("2.0.7");
    EXPECT_EQ(t->linhaVersao()->text(), "v2.0.7  \u00B7  verificar atualização");
    c.toca(t->linhaVersao());
    EXPECT_EQ(c.eventos["verificar"], 1);

    Idiomas::escolher("en");
    // A second screen is built after the language changes, so its version line comes out in
    // English. tela() attaches the same counters to both screens, so c.eventos adds their events
    // together.
    auto outra = c.tela();
    outra->versao("2.0.7");
    EXPECT_EQ(outra->linhaVersao()->text(), "v2.0.7  \u00B7  check for updates");
}

TEST(TelaLogin, RefusedPasswordFromACardOpensItsEditFormThenTheSecondRefusalShowsThePortalText) {
    Cena c;
    duasContas();
    auto t = c.tela();
    c.toca(t->listaContas()->cartoes().at(1)); // "ana"
    ASSERT_EQ(c.eventos["complete"], 1);
    t->setOcupado(true);

    // The portal's text given here is not shown the first time. The refused password came from a
    // saved card, so the screen opens that account's edit form and shows its own message, and it
    // also clears the busy state set above.
    t->senhaRecusada("Login ou senha incorretos.");
    EXPECT_FALSE(t->ocupado());
    EXPECT_EQ(t->modo(), "edita");
    EXPECT_EQ(t->campoLogin()->text(), "ana");
    EXPECT_EQ(t->textoMensagem(), "A senha salva não confere mais. Digite a senha atual e toque em SALVAR.");
    EXPECT_EQ(t->campoMensagem()->textColor(), 0xFF7B6Bu);
    EXPECT_EQ(c.palco()->focus(), t->campoSenha());

    // SALVAR saves and signs in again.
    t->campoSenha()->setText("s-nova");
    // This edit form was opened by a refusal, so SALVAR both saves and signs in, which brings the
    // count to 2. The account keeps index 1 with its new password.
    c.toca(t->botaoEnviar());
    EXPECT_EQ(c.eventos["complete"], 2);
    EXPECT_EQ(ContasSalvas::lista().at(1), (Conta{"ana", "s-nova"}));
    t->setOcupado(true);
    t->senhaRecusada("Login ou senha incorretos.");
    // The password was typed this time, so the refusal shows the text it was given, and the form
    // stays open for another try.
    EXPECT_EQ(t->textoMensagem(), "Login ou senha incorretos.");
    EXPECT_EQ(t->modo(), "edita");

    // After that SALVAR only saves and returns to the list.
    c.toca(t->botaoEnviar());
    EXPECT_EQ(c.eventos["complete"], 2);
    EXPECT_EQ(t->modo(), "lista");
}

TEST(TelaLogin, RefusalOfATypedSignInShowsThePortalTextAsPlainText) {
    Cena c;
    auto t = c.tela();
    t->setOcupado(true);
    // The text mixes tags, a link, an entity and a bare "<". Each must show exactly as written:
    // "&amp;" must not shrink to "&", and the link must leave no url in the field's format.
    const std::string erro = "<b>Conta</b> <a href='javascript:x'>bloqueada</a> &amp; 5 < 6";
    t->senhaRecusada(erro);
    EXPECT_EQ(t->modo(), "novo");
    EXPECT_EQ(t->textoMensagem(), erro);
    EXPECT_EQ(t->campoMensagem()->getTextFormat().url.value_or(""), "");
}

TEST(TelaLogin, ReconectaKeepsThePlayersOwnSaveChoice) {
    struct Caso {
        bool marcado;
    };
    for (Caso caso : {Caso{true}, Caso{false}}) {
        Cena c;
        auto t = c.tela();
        // The box starts ticked, so a tap is needed only for the unticked case.
        if (!caso.marcado) c.toca(t->caixaLembrar());
        ASSERT_EQ(t->lembrar(), caso.marcado);
        // The password is made visible first, so that the later check proves reconecta() masks the
        // field again. Without this tap the field would be masked anyway and the check would show
        // nothing.
        c.toca(t->botaoMostrar());
        ASSERT_FALSE(t->campoSenha()->displayAsPassword());

        t->reconecta("fabio", "pw-f");
        EXPECT_EQ(c.eventos["complete"], 1);
        EXPECT_EQ(t->lembrar(), caso.marcado);
        EXPECT_EQ(t->login(), "fabio");
        EXPECT_EQ(t->senha(), "pw-f");
        EXPECT_EQ(t->textoMensagem(), "Conexão perdida. Reconectando...");
        // A filled-in password is never shown unasked.
        EXPECT_TRUE(t->campoSenha()->displayAsPassword());

        // The values read back from the screen are handed to guardaLogin(), which stores the
        // account only if saving is wanted: one account for the ticked case, none for the other.
        t->guardaLogin(t->login(), t->senha(), t->lembrar());
        EXPECT_EQ(ContasSalvas::lista().size(), caso.marcado ? 1u : 0u);
    }
}

TEST(TelaLogin, ShowButtonRevealsThePasswordOnlyWhileAskedAndPutsTheCaretAtItsEnd) {
    Cena c;
    auto t = c.tela();
    t->campoSenha()->setText("abc");
    c.toca(t->botaoMostrar());
    EXPECT_FALSE(t->campoSenha()->displayAsPassword());
    EXPECT_EQ(t->botaoMostrar()->texto(), "Ocultar");
    // The tap landed on the button, yet the focus ends up in the password field, with the caret
    // after the last of its three characters, so the player can go on typing.
    EXPECT_EQ(c.palco()->focus(), t->campoSenha());
    EXPECT_EQ(t->campoSenha()->caretIndex(), 3);
    c.toca(t->botaoMostrar());
    EXPECT_TRUE(t->campoSenha()->displayAsPassword());
    EXPECT_EQ(t->botaoMostrar()->texto(), "Mostrar");
}

TEST(TelaLogin, MaskedPasswordLeavesNoTraceOfItsCharactersInTheScreen) {
    Cena c;
    auto t = c.tela();
    // Puts a password in the field and returns the stage's pixels over the field's bounds, row by
    // row, so that two passwords can be compared by what is drawn.
    auto quadro = [&](const std::string& senha) {
        t->campoSenha()->setText(senha);
        auto b = t->campoSenha()->getBounds(*c.palco());
        std::vector<std::uint32_t> px;
        for (int y = static_cast<int>(b.y); y < b.y + b.height; ++y)
            for (int x = static_cast<int>(b.x); x < b.x + b.width; ++x) px.push_back(c.host->readStagePixel(x, y));
        return px;
    };
    // Both passwords have eight characters. The masked drawing may depend on the length, so only
    // passwords of equal length can be expected to give the same picture.
    auto a = quadro("hunter22"), b = quadro("qwXY!@io");
    EXPECT_EQ(a, b);
    c.toca(t->botaoMostrar());
    // The show button leaves the focus in the field. Dropping it keeps the caret out of the
    // pictures, so the difference checked next comes from the characters. That check also proves
    // the comparison can see them at all.
    c.palco()->setFocus(nullptr);
    EXPECT_NE(quadro("hunter22"), quadro("qwXY!@io"));
}

TEST(TelaLogin, EnterInTheLoginFieldMovesToThePasswordAndEnterThereSubmits) {
    Cena c;
    auto t = c.tela();
    c.digita(t->campoLogin(), "gil");
    c.host->key(13);
    EXPECT_EQ(c.palco()->focus(), t->campoSenha());
    c.host->type("pw");
    c.host->key(13);
    EXPECT_EQ(c.eventos["complete"], 1);
    EXPECT_EQ(t->senha(), "pw");
}

TEST(TelaLogin, CreateAccountLinkOpensOnlyAnHttpAddress) {
    {
        Cena c;
        auto t = c.tela("https://portal.test/criar-conta?lang=pt");
        c.toca(t->linkCriar());
        ASSERT_EQ(c.abertos().size(), 1u);
        EXPECT_EQ(c.abertos()[0], "https://portal.test/criar-conta?lang=pt");
    }
    // Each address contains the same path as the real one, so a check that only looked for
    // "/criar-conta" would let them through. What decides is the scheme: a script, a file and a
    // relative path must never reach the browser handler.
    for (auto url : {"javascript:alert(1)/criar-conta", "file:///etc/passwd", "/criar-conta"}) {
        Cena c;
        auto t = c.tela(url);
        c.toca(t->linkCriar());
        EXPECT_TRUE(c.abertos().empty()) << url;
    }
}

TEST(TelaLogin, TappingTheBackgroundDropsTheKeyboardFocus) {
    Cena c;
    auto t = c.tela();
    c.toca(t->campoLogin());
    ASSERT_EQ(c.palco()->focus(), t->campoLogin());
    // At this stage size the canvas starts at x (1600 - 1360 x 0.9) / 2 = 188, so the point (5, 5)
    // lies outside it, on the background.
    c.host->tap(5, 5);
    EXPECT_EQ(c.palco()->focus(), nullptr);
}

TEST(TelaLogin, LayoutCoversTheStageAndCentresTheCanvas) {
    Cena c;
    auto t = c.tela();
    auto fundo = t->fundo();
    ASSERT_TRUE(fundo->bitmapData()) << "the packaged background did not load";
    ASSERT_EQ(fundo->bitmapData()->width(), 1600);
    ASSERT_EQ(fundo->bitmapData()->height(), 900);
    EXPECT_TRUE(fundo->smoothing());
    // 1600 x 720: s = max(1600 / 1600, 720 / 800) = 1, bottom on the stage's bottom.
    EXPECT_DOUBLE_EQ(fundo->scaleX(), 1);
    EXPECT_DOUBLE_EQ(fundo->y(), 720 - 900);
    // The canvas of 1360 x 800 units is fitted whole: min(1600 / 1360, 720 / 800) = 0.9. The width
    // left over is split evenly, 188 on each side.
    EXPECT_DOUBLE_EQ(t->canvas()->scaleX(), 0.9);
    EXPECT_DOUBLE_EQ(t->canvas()->x(), (1600 - 1360 * 0.9) / 2);
    EXPECT_DOUBLE_EQ(t->canvas()->y(), 0);

    // The stage follows the screen under "noScale": the screen follows.
    c.palco()->setScaleMode("noScale");
    c.host->resizeScreen(1000, 1000);
    // On a square stage the width now decides: 1000 / 1360 is about 0.735, less than 1000 / 800,
    // so the spare height is split above and below. The background takes the larger ratio instead,
    // 1.25, where 800 is its height of 900 less a band of 100 that may be cut at the top.
    EXPECT_DOUBLE_EQ(t->canvas()->scaleX(), 1000 / 1360.0);
    EXPECT_DOUBLE_EQ(t->canvas()->y(), (1000 - 800 * (1000 / 1360.0)) / 2);
    EXPECT_DOUBLE_EQ(fundo->scaleX(), std::max(1000 / 1600.0, 1000 / 800.0));

    // Once disposed, resizes no longer reach it and the picture is gone.
    t->descarta();
    c.host->resizeScreen(800, 800);
    EXPECT_DOUBLE_EQ(t->canvas()->scaleX(), 1000 / 1360.0);
    EXPECT_FALSE(fundo->bitmapData());
    EXPECT_EQ(t->senha(), "");
}

TEST(TelaLogin, TheBackgroundAndItsDarkeningCoverTheBandsAStageOfAnotherShapeLeaves) {
    // The launcher's stage, 1600 x 720 under "showAll": at the top of a
    // screen narrower than 16:9, at the bottom of any other.
    struct Case {
        const char* what;
        int largura, altura;
        const char* alinha;
        // Under "showAll" the scale is the smaller of the two ratios, and the rest becomes the
        // band. For 1280 x 720 it is 0.8: the stage takes 576 rows, and the 144 left are 180 units
        // above it. For 1024 x 768 it is 0.64, so 768 rows show 1200 units.
        Rectangle visivel; // what the screen shows, in stage units
    } casos[] = {
        {"20:9, no band", 1560, 702, "B", {0, 0, 1600, 720}},
        {"16:9, a band above", 1280, 720, "B", {0, -180, 1600, 900}},
        {"4:3, a band below", 1024, 768, "T", {0, 0, 1600, 1200}},
        {"30:9, bands beside", 2400, 720, "B", {-400, 0, 2400, 720}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.what);
        Cena c(pacote(), caso.largura, caso.altura);
        // The alignment is set before the screen is built, so that its first layout already sees
        // where the band lies.
        c.palco()->setAlign(caso.alinha);
        auto t = c.tela();
        const auto v = Desenho::areaVisivel(*t);
        EXPECT_NEAR(v.x, caso.visivel.x, 1e-6);
        EXPECT_NEAR(v.y, caso.visivel.y, 1e-6);
        EXPECT_NEAR(v.width, caso.visivel.width, 1e-6);
        EXPECT_NEAR(v.height, caso.visivel.height, 1e-6);
        auto fundo = t->fundo();
        ASSERT_TRUE(fundo->bitmapData());
        const auto f = fundo->getBounds(*c.palco());
        EXPECT_LE(f.x, v.x + 1e-6);
        EXPECT_LE(f.y, v.y + 1e-6);
        EXPECT_GE(f.x + f.width, v.x + v.width - 1e-6);
        EXPECT_NEAR(f.y + f.height, v.y + v.height, 1e-6) << "the picture's bottom on the screen's";
        EXPECT_NEAR(fundo->scaleX(), fundo->scaleY(), 1e-12);
        // At least the scale that covers the stage with the top band cut.
        EXPECT_GE(fundo->scaleX(), std::max(1600 / 1600.0, 720 / 800.0));
        const auto e = t->escurecimento()->getBounds(*c.palco());
        EXPECT_NEAR(e.x, v.x, 1e-6);
        EXPECT_NEAR(e.y, v.y, 1e-6);
        EXPECT_NEAR(e.width, v.width, 1e-6);
        EXPECT_NEAR(e.height, v.height, 1e-6);
        // The canvas stays centred on the stage itself.
        EXPECT_DOUBLE_EQ(t->canvas()->scaleX(), 0.9);
        EXPECT_DOUBLE_EQ(t->canvas()->x(), (1600 - 1360 * 0.9) / 2);
        EXPECT_DOUBLE_EQ(t->canvas()->y(), 0);

        // On the screen: the rows either side of the stage's edge are one
        // sky, darkened alike.
        c.host->renderNow();
        const auto topo = c.palco()->stageToScreenPoint({0, 0}), base = c.palco()->stageToScreenPoint({0, 720});
        // Mean brightness, 0 to 255, of one screen row over its three colour channels, sampling
        // one pixel in four; (largura + 3) / 4 is that number of samples rounded up.
        auto media = [&](int y) {
            double soma = 0;
            for (int x = 0; x < caso.largura; x += 4) {
                const auto p = c.host->readPixel(x, y);
                soma += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
            return soma / (3.0 * ((caso.largura + 3) / 4));
        };
        for (double borda : {topo.y, base.y}) {
            const int y = static_cast<int>(std::lround(borda));
            // An edge of the stage that is also the screen's edge has no band beyond it, and the
            // rows compared would fall outside the picture. In the 16:9 case the top edge is at
            // row 144, so rows 141 and 146 are compared, while the bottom edge at 720 is skipped.
            if (y < 3 || y > caso.altura - 3) continue;
            EXPECT_NEAR(media(y - 3), media(y + 2), 2.0) << "row " << y;
        }
        EXPECT_GT(media(0), 5.0) << "the top row shows the sky";
        EXPECT_LT(media(0), 60.0) << "darkened";
    }
}

TEST(TelaLogin, ABackgroundNoTallerThanTheCutBandTakesThePlainCoverScale) {
    for (int altura : {100, 60, 1}) {
        auto dir = pacoteProprio();
        // The decoder goes by the bytes, so a PNG serves as the picture.
        auto bd = BitmapData::create(400, altura, false, 0xFF336699);
        auto png = imagecodec::encodePng(*bd);
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before the scene below loads it.
        std::ofstream(dir / "assets" / "fundo.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        {
            // The inner block ends the scene before its package folder is removed.
            Cena c(dir);
            auto t = c.tela();
            auto fundo = t->fundo();
            ASSERT_TRUE(fundo->bitmapData());
            // Leaving out a band of 100 would leave a height of 0, -40 or -99 to divide by, so the
            // full height is used: scales 7.2, 12 and 720. Each makes the picture exactly 720
            // high, which puts its y at 0.
            const double s = std::max(1600 / 400.0, 720.0 / altura);
            EXPECT_DOUBLE_EQ(fundo->scaleX(), s) << altura;
            EXPECT_DOUBLE_EQ(fundo->y(), 720 - altura * s) << altura;
        }
        std::filesystem::remove_all(dir);
    }
}

TEST(TelaLogin, AMissingPictureLeavesAWorkingScreen) {
    auto dir = pacoteProprio();
    // The file exists but holds no image, so decoding fails and the background stays without a
    // bitmap; the form must still take a login and send it.
    std::ofstream(dir / "assets" / "fundo.jpg") << "not a picture";
    {
        Cena c(dir);
        auto t = c.tela();
        EXPECT_FALSE(t->fundo()->bitmapData());
        t->campoLogin()->setText("h");
        t->campoSenha()->setText("i");
        c.toca(t->botaoEnviar());
        EXPECT_EQ(c.eventos["complete"], 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(TelaLogin, StatusLineTakesTheColourOfTheMessageKindAndTheTranslation) {
    Cena c;
    Idiomas::escolher("es");
    auto t = c.tela();
    t->mensagem("Conectando...");
    // This message reads the same in Spanish, so it checks the ordinary colour only; the next one
    // proves both the translation and the error colour.
    EXPECT_EQ(t->textoMensagem(), "Conectando...");
    EXPECT_EQ(t->campoMensagem()->textColor(), 0xECDAA8u);
    t->mensagem("Sem conexão com o servidor.", true);
    EXPECT_EQ(t->textoMensagem(), "Sin conexión con el servidor.");
    EXPECT_EQ(t->campoMensagem()->textColor(), 0xFF7B6Bu);
    EXPECT_EQ(t->titulo()->text(), "Entra en tu cuenta");
}

TEST(TelaLogin, GuardaLoginWithoutSavingWantedKeepsNothing) {
    Cena c;
    auto t = c.tela();
    t->guardaLogin("ivo", "pw", false);
    EXPECT_TRUE(ContasSalvas::lista().empty());
    t->guardaLogin("ivo", "pw", true);
    EXPECT_EQ(ContasSalvas::lista(), (std::vector<Conta>{{"ivo", "pw"}}));
}

TEST(TelaLogin, ANoticeTakesTheFocusAwayAndReplacesTheOneBefore) {
    Cena c;
    auto t = c.tela();
    c.toca(t->campoLogin());
    auto primeiro = std::make_shared<Sprite>();
    auto segundo = std::make_shared<Sprite>();
    t->mostraAviso(primeiro);
    EXPECT_EQ(c.palco()->focus(), nullptr);
    EXPECT_EQ(primeiro->parent(), t->canvas());
    t->mostraAviso(segundo);
    EXPECT_EQ(primeiro->parent(), nullptr);
    EXPECT_EQ(t->aviso(), segundo);
    // The last child is drawn on top, so the notice covers everything else on the canvas.
    EXPECT_EQ(t->canvas()->getChildAt(t->canvas()->numChildren() - 1), segundo);
    t->fechaAviso();
    EXPECT_EQ(segundo->parent(), nullptr);
    EXPECT_EQ(t->aviso(), nullptr);
}

// The start loads the fonts of a first start's screen ahead: a text in a
// font missing from the list waits for its font on the frame loop, and a
// font in the list that no text uses delays the first frame for nothing.
// An empty sample stands for a field shown empty, which takes its line's
// height from the font's metrics.
TEST(TelaLogin, TheFontsLoadedAheadAreExactlyThoseOfAFirstStartsTexts) {
    Cena c;
    auto t = c.tela();
    const auto fontes = TelaLogin::fontesDoInicio();
    std::vector<bool> usada(fontes.size(), false);
    std::vector<const TextField*> campos;
    // Visits the whole tree of display objects, hidden ones included, and matches each text
    // field's font, size and weight against the list. It is a std::function because the lambda
    // calls itself.
    std::function<void(const DisplayObject&)> percorre = [&](const DisplayObject& o) {
        if (auto* campo = dynamic_cast<const TextField*>(&o)) {
            campos.push_back(campo);
            const TextFormat f = campo->defaultTextFormat();
            // Only a field that is both empty and visible needs an entry with an empty sample. A
            // hidden empty field is content with any entry of its font.
            const bool vazio = campo->text().empty() && campo->visible();
            bool achou = false, achouVazia = false;
            for (std::size_t i = 0; i < fontes.size(); ++i) {
                if (fontes[i].font != f.font.value_or("") || fontes[i].size != f.size.value_or(0) ||
                    fontes[i].bold != f.bold.value_or(false))
                    continue;
                achou = true;
                achouVazia = achouVazia || fontes[i].sample.empty();
                // An entry counts as used only by a field of its own kind: an empty sample by a
                // field shown empty, any other sample by the rest. An entry that matches the font
                // but not the kind stays unmarked and fails the last loop.
                if (fontes[i].sample.empty() == vazio) usada[i] = true;
            }
            EXPECT_TRUE(achou && (achouVazia || !vazio))
                << "\"" << campo->text() << "\" in " << f.font.value_or("?") << " " << f.size.value_or(0)
                << (f.bold.value_or(false) ? " bold" : "") << (vazio ? ", shown empty" : "");
        }
        if (auto* filhos = dynamic_cast<const DisplayObjectContainer*>(&o))
            for (auto& filho : filhos->children()) percorre(*filho);
    };
    percorre(*t);
    // Makes sure the walk really reached the screen's fields; had it found none, the check inside
    // it would never have run.
    EXPECT_NE(std::find(campos.begin(), campos.end(), t->titulo().get()), campos.end());
    EXPECT_NE(std::find(campos.begin(), campos.end(), t->campoLogin().get()), campos.end());
    for (std::size_t i = 0; i < fontes.size(); ++i)
        EXPECT_TRUE(usada[i]) << fontes[i].font << " " << fontes[i].size << (fontes[i].bold ? " bold" : "")
                              << (fontes[i].sample.empty() ? ", empty" : "");
}
