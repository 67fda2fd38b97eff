// Which controls of the login screen act while a sign-in is under way and
// while a notice is shown.
#include "Cena.h"

#include "launcher/Botao.h"
#include "launcher/ContasSalvas.h"
#include "launcher/ListaContas.h"

#include "platform/display/TextField.h"

#include <gtest/gtest.h>

#include <functional>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {

// One row of the table the tests below walk: how to reach a control, where to tap, how to tell
// that the tap worked, and whether it should work while busy or under a notice. tocaEm plays a row
// on a screen of its own, so the rows cannot affect one another.
struct Controle {
    const char* nome;
    // Brings the screen to where the control shows.
    std::function<void(Cena&, TelaLogin&)> prepara;
    // A function rather than a stored object, because the table is built before the screen exists
    // and some targets only show after prepara has run.
    std::function<DisplayObjectRef(TelaLogin&)> alvo;
    // What the control's action left behind.
    std::function<bool(Cena&, TelaLogin&)> agiu;
    // The result tocaEm must return with setOcupado(true). The idle state has no such field
    // because there every row must act.
    bool ageOcupada;
    bool ageComAviso;
};

// Works only from list mode with the add button present, so there must be some saved accounts, but
// fewer than four. Both fields are filled because ENTRAR sends nothing while one is empty.
void paraNovo(Cena& c, TelaLogin& t) {
    c.toca(t.listaContas()->botaoAdicionar());
    t.campoLogin()->setText("carla");
    t.campoSenha()->setText("segredo");
}
// Card 0 is the account registered last, which is "bruno" in tocaEm.
void paraEdita(Cena& c, TelaLogin& t) { c.toca(t.listaContas()->botoesEditar().at(0)); }
void naLista(Cena&, TelaLogin&) {}

// Each agiu is false before the tap, so false afterwards means that the tap did nothing. The rows
// fall into three groups: sending and saving stop only while busy; Editar, add, language and cache
// stop in both states; the rest act throughout.
std::vector<Controle> controles() {
    return {
        {"ENTRAR", paraNovo, [](TelaLogin& t) { return t.botaoEnviar(); },
         [](Cena& c, TelaLogin&) { return c.eventos["complete"] == 1; }, false, true},
        {"SALVAR", paraEdita, [](TelaLogin& t) { return t.botaoEnviar(); },
         [](Cena&, TelaLogin& t) { return t.modo() == "lista"; }, false, true},
        {"card", naLista, [](TelaLogin& t) { return t.listaContas()->cartoes().at(0); },
         [](Cena& c, TelaLogin&) { return c.eventos["complete"] == 1; }, false, true},
        {"Editar", naLista, [](TelaLogin& t) { return t.listaContas()->botoesEditar().at(0); },
         [](Cena&, TelaLogin& t) { return t.modo() == "edita"; }, false, false},
        {"add button", naLista, [](TelaLogin& t) { return t.listaContas()->botaoAdicionar(); },
         [](Cena&, TelaLogin& t) { return t.modo() == "novo"; }, false, false},
        {"language button", naLista, [](TelaLogin& t) { return t.botoesIdioma().at(2); },
         [](Cena& c, TelaLogin&) { return c.eventos["idioma"] == 1 && Idiomas::codigo() == "en"; }, false, false},
        {"cache link", naLista, [](TelaLogin& t) { return t.linkCache(); },
         [](Cena&, TelaLogin& t) { return t.linkCache()->text().find("Toque de novo") != std::string::npos; }, false,
         false},
        {"back link", paraNovo, [](TelaLogin& t) { return t.linkVoltar(); },
         [](Cena&, TelaLogin& t) { return t.modo() == "lista"; }, true, true},
        {"remove link", paraEdita, [](TelaLogin& t) { return t.linkRemover(); },
         [](Cena&, TelaLogin& t) { return t.linkRemover()->text() == "Toque de novo para remover"; }, true, true},
        {"show/hide button", paraNovo, [](TelaLogin& t) { return t.botaoMostrar(); },
         [](Cena&, TelaLogin& t) { return !t.campoSenha()->displayAsPassword(); }, true, true},
        {"checkbox", paraNovo, [](TelaLogin& t) { return t.caixaLembrar(); },
         [](Cena&, TelaLogin& t) { return !t.lembrar(); }, true, true},
        {"version line", naLista, [](TelaLogin& t) { return t.linhaVersao(); },
         [](Cena& c, TelaLogin&) { return c.eventos["verificar"] == 1; }, true, true},
        {"help link", naLista, [](TelaLogin& t) { return t.linkAjuda(); },
         [](Cena& c, TelaLogin&) { return c.eventos["ajuda"] == 1; }, true, true},
    };
}

enum class Estado { Livre, Ocupada, ComAviso };

// Returns whether the control acted. The state is set after prepara because paraNovo and paraEdita
// tap the add and Editar buttons, which are dead while busy or under a notice; the other order
// would never reach the forms.
bool tocaEm(const Controle& k, Estado estado) {
    Cena c;
    // Saved before the screen opens, so that it starts in list mode. Two accounts give cards to
    // tap and still leave room for the add button.
    ContasSalvas::registra("ana", "s-ana");
    ContasSalvas::registra("bruno", "s-bruno");
    auto t = c.tela();
    k.prepara(c, *t);
    if (estado == Estado::Ocupada) t->setOcupado(true);
    if (estado == Estado::ComAviso) {
        // A small notice in a corner, so the tap still reaches the control.
        auto aviso = std::make_shared<Sprite>();
        aviso->graphics()->beginFill(0x333333);
        aviso->graphics()->drawRect(0, 0, 20, 20);
        t->mostraAviso(aviso);
    }
    c.toca(k.alvo(*t));
    return k.agiu(c, *t);
}

} // namespace

// The baseline for the next two tests: it shows that every row can succeed, so a false there comes
// from the state and not from a broken row.
TEST(TelaLoginGating, EveryControlActsWhenIdle) {
    for (auto& k : controles()) EXPECT_TRUE(tocaEm(k, Estado::Livre)) << k.nome;
}

// Compares both ways: a control that wrongly stops acting fails just like one that wrongly acts.
TEST(TelaLoginGating, WhileBusyOnlyTheHarmlessControlsAct) {
    for (auto& k : controles()) EXPECT_EQ(tocaEm(k, Estado::Ocupada), k.ageOcupada) << k.nome;
}

TEST(TelaLoginGating, WhileANoticeIsShownEditAddLanguageAndCacheDoNothing) {
    for (auto& k : controles()) EXPECT_EQ(tocaEm(k, Estado::ComAviso), k.ageComAviso) << k.nome;
}

TEST(TelaLoginGating, FieldsStayEditableWhileBusyAndTheSentCredentialsAreSaved) {
    Cena c;
    auto t = c.tela();
    ASSERT_EQ(t->modo(), "novo");
    c.digita(t->campoLogin(), "  dora  ");
    c.digita(t->campoSenha(), " pa ss ");
    c.toca(t->botaoEnviar());
    ASSERT_EQ(c.eventos["complete"], 1);
    // What the owner takes when it sends: trimmed login, password as typed.
    const std::string login = t->login(), senha = t->senha();
    // Copies taken at sending time, since the fields and the checkbox change below while the
    // answer is pending.
    const bool lembrar = t->lembrar();
    EXPECT_EQ(login, "dora");
    EXPECT_EQ(senha, " pa ss ");
    t->setOcupado(true);
    EXPECT_DOUBLE_EQ(t->botaoEnviar()->alpha(), 0.55);

    // The player keeps typing while the answer is on its way.
    c.digita(t->campoLogin(), "x");
    c.digita(t->campoSenha(), "y");
    c.toca(t->caixaLembrar());
    EXPECT_EQ(t->campoLogin()->text(), "  dora  x");
    EXPECT_FALSE(t->lembrar());

    // Saves from the copies. Read again here, the login field would give "dora  x" and the
    // checkbox would say not to save.
    t->guardaLogin(login, senha, lembrar);
    t->setOcupado(false);
    EXPECT_DOUBLE_EQ(t->botaoEnviar()->alpha(), 1.0);
    auto contas = ContasSalvas::lista();
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0], (Conta{"dora", " pa ss "}));
}
