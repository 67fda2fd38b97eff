// The update flow on a real login screen, with a scripted double of the
// updater extension: what the notice shows, what the extension is asked,
// the mandatory block, closing while busy, and a screen built anew.
#include "ExtensaoRoteirizada.h"

#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/screens/Cena.h"

#include "platform/display/Shape.h"
#include "platform/display/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {

// Checks the update notice on two levels. The AtualizadorRegras cases feed tables of values to
// static functions that judge manifests, notes, labels and status levels. The fixture cases open a
// notice on a login screen, press its buttons and send phases through a scripted extension, then
// read labels, texts, bounds and the calls the extension got. The flow object ties these together:
// it holds the open notice, starts the extension when the main button is pressed and turns
// incoming phases into what the notice shows. Phases need frames to pass before their effect is
// read.
const std::string SHA = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// A manifest that passes the request checks, returned by value, so a test can spoil one field
// without touching the others.
nlohmann::json manifesto(bool obrigatoria = false) {
    // nlohmann::json reads a braced list of pairs whose first item is a string as an object, here
    // and in the nested notes.
    return {{"versao", "1.0.1"},
            {"arquivo", "ambrel-1.0.1.zip"},
            {"tamanho", 4096},
            {"sha256", SHA},
            {"versionCode", 7},
            {"obrigatoria", obrigatoria},
            {"notasIdiomas", {{"pt", "Novas masmorras."}, {"es", "Nuevas mazmorras."}}}};
}

// Joins a scene, the screen last built and the flow under test. The flow is a replaceable pointer
// because a flow whose notice is open ignores another show.
class AtualizadorAppTest : public ::testing::Test {
protected:
    // Builds a new login screen on each call and shows the notice there with 1.0.0 as the
    // installed version. The frame that follows lets the screen settle before presses and
    // measurements.
    void abre(const nlohmann::json& m = manifesto()) {
        tela = cena.tela();
        fluxo->mostrar(tela, "http://127.0.0.1:9", m, "1.0.0");
        cena.host->step(1);
    }
    std::shared_ptr<AvisoAtualizacao> aviso() const { return fluxo->aviso(); }
    // Dereferences the notice without a check, so it may be called only while one is open.
    std::string principal() const { return aviso()->rotuloPrincipal()->text(); }
    // Lets phases sent by the double reach the notice. The effect of a press is read without it,
    // right after toca.
    void passa(int quadros = 2) { cena.host->step(quadros); }

    Cena cena;
    std::shared_ptr<TelaLogin> tela;
    std::shared_ptr<AtualizadorApp> fluxo = std::make_shared<AtualizadorApp>();
};

// The type counts, not truthiness: the string "true", the number 1 and null leave sign-in open,
// and so does a manifest without the key.
TEST(AtualizadorRegras, MandatoryOnlyForTheBooleanTrue) {
    struct Caso {
        nlohmann::json valor;
        bool obrigatoria;
    } casos[] = {{true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
    for (auto& c : casos) EXPECT_EQ(AtualizadorApp::obrigatoria({{"obrigatoria", c.valor}}), c.obrigatoria) << c.valor;
    EXPECT_FALSE(AtualizadorApp::obrigatoria(nlohmann::json::object()));
}

// The entry for the launcher's language wins. Only Portuguese falls back to the old single "notas"
// field: with just an "en" entry, "pt" gets "velhas" while "es" gets nothing. Empty texts and
// values of the wrong type count as absent, so a malformed manifest yields no notes instead of an
// exception.
TEST(AtualizadorRegras, NotesFollowTheLauncherLanguage) {
    struct Caso {
        nlohmann::json m;
        const char* idioma;
        std::optional<std::string> notas;
    } casos[] = {
        {{{"notasIdiomas", {{"es", "ES"}, {"pt", "PT"}}}, {"notas", "velhas"}}, "es", "ES"},
        {{{"notasIdiomas", {{"en", "EN"}}}, {"notas", "velhas"}}, "es", std::nullopt},
        {{{"notasIdiomas", {{"en", "EN"}}}, {"notas", "velhas"}}, "pt", "velhas"},
        {{{"notasIdiomas", {{"pt", ""}}}, {"notas", "velhas"}}, "pt", "velhas"},
        {{{"notasIdiomas", {{"pt", "PT"}}}, {"notas", "velhas"}}, "pt", "PT"},
        {{{"notasIdiomas", {{"ar", 5}}}}, "ar", std::nullopt},
        {{{"notasIdiomas", "tr"}, {"notas", 3}}, "pt", std::nullopt},
        {{{"notas", ""}}, "pt", std::nullopt},
    };
    for (auto& c : casos) EXPECT_EQ(AtualizadorApp::notas(c.m, c.idioma), c.notas) << c.m << " " << c.idioma;
}

TEST(AtualizadorRegras, NotesPast170CharactersAreCutWithoutSplittingOne) {
    // "ç" takes two bytes in UTF-8, so n170 is 340 bytes long and must still come back whole: the
    // limit counts characters, not bytes.
    std::string n170, n171;
    for (int i = 0; i < 170; ++i) n170 += "ç";
    n171 = n170 + "ã";
    EXPECT_EQ(AvisoAtualizacao::cortaNotas(n170), n170);
    std::string esperado;
    // One character over the limit, 171, keeps the first 167 and adds the ellipsis, which makes
    // 168. A cut by bytes could end in half a "ç".
    for (int i = 0; i < 167; ++i) esperado += "ç";
    EXPECT_EQ(AvisoAtualizacao::cortaNotas(n171), esperado + "…");
    EXPECT_EQ(AvisoAtualizacao::cortaNotas("curta"), "curta");
}

// The function returns the {0} of the download label unfilled; the notice puts the percentage in
// later. Empty and unknown phases fall back to the retry label, so a new phase needs its own row
// here and in the function.
TEST(AtualizadorRegras, MainLabelByPhase) {
    struct Caso {
        const char* fase;
        const char* rotulo;
    } casos[] = {{"baixando", "BAIXANDO… {0}%"},
                 {"conferindo", "AGUARDE…"},
                 {"permissao", "PERMITA NO ANDROID"},
                 {"instalando", "CONFIRME NO ANDROID"},
                 {"instalada", "INSTALADA"},
                 {"erro", "TENTAR DE NOVO"},
                 {"", "TENTAR DE NOVO"},
                 {"desconhecida", "TENTAR DE NOVO"}};
    for (auto& c : casos) EXPECT_EQ(AvisoAtualizacao::rotuloDaFase(c.fase), c.rotulo) << c.fase;
}

// Each row replaces one field of a valid manifest, so a refusal can come only from that value.
// File names with a separator, "..", "?", "#", "%" or ":" are refused. A hash must be 64 hex
// digits: the rows try 63, 65 and 64 times "g". A size must be a whole number above zero, given as
// a number and not as text.
TEST(AtualizadorRegras, TheExtensionIsAskedOnlyForAPlainFileOfAKnownSizeAndHash) {
    const std::string base = "http://127.0.0.1:9/android/";
    struct Caso {
        const char* chave;
        nlohmann::json valor;
        bool valido;
    } casos[] = {
        {"arquivo", "ambrel-1.0.1.zip", true},
        {"arquivo", "a/b.zip", false},
        {"arquivo", "a\\b.zip", false},
        {"arquivo", "..", false},
        {"arquivo", "x..zip", false},
        {"arquivo", "x.zip?y", false},
        {"arquivo", "x.zip#y", false},
        {"arquivo", "%2e%2e", false},
        {"arquivo", "http:x.zip", false},
        {"arquivo", "", false},
        {"arquivo", 5, false},
        {"sha256", SHA.substr(1), false},
        {"sha256", SHA + "0", false},
        {"sha256", std::string(64, 'g'), false},
        {"sha256", 12, false},
        {"tamanho", 0, false},
        {"tamanho", -3, false},
        {"tamanho", 1.5, false},
        {"tamanho", "4096", false},
        {"tamanho", 1, true},
    };
    for (auto& c : casos) {
        auto m = manifesto();
        m[c.chave] = c.valor;
        // get<std::string>() throws on a non-string value, so the row with the number 5 gets an
        // empty name in its URL.
        std::string arquivo = m["arquivo"].is_string() ? m["arquivo"].get<std::string>() : "";
        EXPECT_EQ(AtualizadorApp::pedidoValido(base + arquivo, m), c.valido) << c.chave << " = " << c.valor;
    }
    // Plain http passes for the loopback base used in the table but not for a named host, which
    // needs https.
    EXPECT_FALSE(AtualizadorApp::pedidoValido("http://portal.example/android/x.zip", manifesto()));
    EXPECT_TRUE(AtualizadorApp::pedidoValido("https://portal.example/android/x.zip", manifesto()));
}

// Text that is not JSON, or JSON that is no object, gives no state. Inside an object, a field of
// the wrong type falls back to its empty value: the string "50" reads as 0, not 50. Progress is
// held to 0..100, so 150.7 becomes 100 and -4 becomes 0.
TEST(AtualizadorRegras, StatusLevelsAreReadDefensively) {
    struct Caso {
        const char* nivel;
        std::optional<AtualizadorApp::Estado> estado;
    } casos[] = {
        {R"({"fase":"baixando","mensagem":"m","progresso":42})", AtualizadorApp::Estado{"baixando", "m", 42}},
        {R"({"fase":3,"mensagem":["x"],"progresso":"50"})", AtualizadorApp::Estado{"", "", 0}},
        {R"({"fase":"baixando","progresso":150.7})", AtualizadorApp::Estado{"baixando", "", 100}},
        {R"({"fase":"baixando","progresso":-4})", AtualizadorApp::Estado{"baixando", "", 0}},
        {"não é JSON", std::nullopt},
        {"[1,2]", std::nullopt},
    };
    for (auto& c : casos) {
        auto e = AtualizadorApp::leEstado(c.nivel);
        ASSERT_EQ(e.has_value(), c.estado.has_value()) << c.nivel;
        // Both sides are empty here, and dereferencing an empty optional is undefined.
        if (!e) continue;
        EXPECT_EQ(e->fase, c.estado->fase) << c.nivel;
        EXPECT_EQ(e->mensagem, c.estado->mensagem) << c.nivel;
        EXPECT_EQ(e->progresso, c.estado->progresso) << c.nivel;
    }
}

// Follows one notice through its phases in the order of a real update, then through an error, a
// retry and the end. Each check builds on the phase left by the step before, so the steps cannot
// be reordered freely.
TEST_F(AtualizadorAppTest, InstallAsksTheExtensionWithTheManifestAndPhasesDriveTheNotice) {
    auto dupla = ExtensaoRoteirizada::registra();
    abre();
    ASSERT_TRUE(aviso());
    // The flow and the screen's notice slot must hold the same object, not two equal ones.
    EXPECT_EQ(tela->aviso(), aviso());
    EXPECT_FALSE(tela->bloqueada());
    EXPECT_NE(aviso()->corpo()->text().find("Novas masmorras."), std::string::npos);
    EXPECT_EQ(principal(), "ATUALIZAR");

    cena.toca(aviso()->principal());
    ASSERT_EQ(dupla->quantas("iniciar"), 1);
    // The arguments in order: the portal's address plus "/android/" and the file name, then size,
    // hash, version code and language.
    const auto& a = dupla->ultima("iniciar")->args;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].toString(), "http://127.0.0.1:9/android/ambrel-1.0.1.zip");
    EXPECT_EQ(a[1].toNumber(), 4096);
    EXPECT_EQ(a[2].toString(), SHA);
    EXPECT_EQ(a[3].toNumber(), 7);
    EXPECT_EQ(a[4].toString(), "pt");
    // The press alone sets this label and the preparing text; the extension has sent no phase yet.
    EXPECT_EQ(principal(), "BAIXANDO… 0%");
    EXPECT_NE(aviso()->corpo()->text().find("Preparando a atualização…"), std::string::npos);

    dupla->envia("baixando", "Baixando a atualização…", 40);
    passa();
    EXPECT_EQ(principal(), "BAIXANDO… 40%");
    // 40 percent of the 700-wide track.
    EXPECT_EQ(aviso()->larguraBarra(), 280);
    EXPECT_TRUE(aviso()->segundo()->visible());
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Cancelar");
    // The main button is dimmed while the update is busy and returns to full opacity in the error
    // phase, when it can be pressed again.
    EXPECT_DOUBLE_EQ(aviso()->principal()->alpha(), 0.72);
    cena.toca(aviso()->principal());
    EXPECT_EQ(dupla->quantas("iniciar"), 1) << "a press while busy starts nothing";

    dupla->envia("conferindo", "Conferindo o pacote…", 100);
    passa();
    EXPECT_EQ(principal(), "AGUARDE…");
    dupla->envia("instalando", "Instalando a atualização…", 100);
    passa();
    EXPECT_EQ(principal(), "CONFIRME NO ANDROID");
    // Once installation has begun there is no cancel button any more.
    EXPECT_FALSE(aviso()->segundo()->visible());
    // Two separate filters: the first level is well formed but carries another code, the second
    // has the right code but cannot be parsed. If the first got through, the label would turn to
    // TENTAR DE NOVO.
    dupla->enviaNivel("outro", R"({"fase":"erro"})");
    dupla->enviaNivel("estado", "não é JSON");
    passa();
    EXPECT_EQ(principal(), "CONFIRME NO ANDROID") << "other codes and non-JSON levels are ignored";

    dupla->envia("erro", "O pacote baixado não confere. Tente de novo.", 0);
    passa();
    EXPECT_EQ(principal(), "TENTAR DE NOVO");
    EXPECT_EQ(aviso()->corpo()->text(), "O pacote baixado não confere. Tente de novo.");
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Agora não");
    EXPECT_DOUBLE_EQ(aviso()->principal()->alpha(), 1);
    cena.toca(aviso()->principal());
    EXPECT_EQ(dupla->quantas("iniciar"), 2) << "TENTAR DE NOVO starts again";

    dupla->envia("instalada", "Atualização instalada.", 100);
    passa();
    EXPECT_EQ(principal(), "INSTALADA");
    cena.toca(aviso()->principal());
    // Still 2: a finished installation is an end state, and a press on its label does not start a
    // third run.
    EXPECT_EQ(dupla->quantas("iniciar"), 2);
}

// The notice's Portuguese texts, word for word, as the translation table
// takes them.
TEST_F(AtualizadorAppTest, TheNoticeShowsItsTextsWordForWord) {
    // A field keeps a line break as "\r".
    auto linhas = [](std::string t) {
        std::replace(t.begin(), t.end(), '\r', '\n');
        return t;
    };
    // Registered before the press further down, which needs an extension to move on to the
    // preparing text.
    auto dupla = ExtensaoRoteirizada::registra();
    abre();
    ASSERT_TRUE(aviso());
    EXPECT_EQ(aviso()->titulo()->text(), "Atualizar Ambrel Online");
    EXPECT_EQ(aviso()->versoes()->text(), "Nova versão 1.0.1 · sua versão 1.0.0");
    EXPECT_EQ(linhas(aviso()->corpo()->text()),
              "Toque em ATUALIZAR. O aplicativo faz o download aqui mesmo.\n\nDepois, confirme a instalação na tela "
              "do Android. Sua conta e seu progresso continuam salvos.\n\nNovas masmorras.");
    EXPECT_EQ(principal(), "ATUALIZAR");
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Agora não");
    EXPECT_EQ(aviso()->rodape()->text(), "Não precisa abrir o navegador nem procurar arquivos.");
    cena.toca(aviso()->principal());
    EXPECT_EQ(linhas(aviso()->corpo()->text()), "Preparando a atualização…\n\nAguarde. Depois o Android vai pedir sua "
                                                "confirmação.\n\nNão feche o aplicativo.");
    dupla->envia("permissao", "Permita a instalação.", 0);
    passa();
    EXPECT_EQ(principal(), "PERMITA NO ANDROID");

    // Built directly, without a flow or a screen. It is given notes, yet the expected body has
    // none: the mandatory text leaves them out.
    auto obrigatoria = AvisoAtualizacao::cria("1.0.1", "1.0.0", std::string("Notas."), true);
    EXPECT_EQ(linhas(obrigatoria->corpo()->text()),
              "Atualize para continuar jogando.\n\nToque em ATUALIZAR e aguarde. Depois, confirme a instalação na "
              "tela do Android.\n\nSua conta e seu progresso continuam salvos.");
}

// Where each part of the notice stands, in units of the 1360 x 800 screen
// and of its panel.
TEST_F(AtualizadorAppTest, TheNoticeStandsOnItsLayout) {
    auto dupla = ExtensaoRoteirizada::registra();
    abre();
    ASSERT_TRUE(aviso());
    auto painel = aviso()->painel();
    // The panel is 800 wide, so x is (1360 - 800) / 2 = 280.
    EXPECT_DOUBLE_EQ(painel->x(), 280);
    EXPECT_DOUBLE_EQ(painel->y(), 100);
    // Measures in the panel's own coordinates, so the numbers below do not depend on where the
    // panel stands on the screen.
    auto em = [&](const std::shared_ptr<DisplayObject>& o) { return o->getBounds(*painel); };
    auto igual = [](const Rectangle& r, double x, double y, double w, double h, const char* o) {
        EXPECT_NEAR(r.x, x, 1e-6) << o;
        EXPECT_NEAR(r.y, y, 1e-6) << o;
        EXPECT_NEAR(r.width, w, 1e-6) << o;
        EXPECT_NEAR(r.height, h, 1e-6) << o;
    };
    // The veil covers the screen far around the panel.
    const auto veu = aviso()->getBounds(*aviso());
    // Measured in the notice's coordinates: from -2000 to 3360 across and from -2000 to 2800 down.
    igual(veu, -2000, -2000, 5360, 4800, "veil");
    // The panel with its 2-unit border, 1 unit out on each side.
    igual(em(painel), -1, -1, 802, 582, "panel");
    // Text fields are their size + 14 high.
    igual(em(aviso()->titulo()), 30, 26, 740, 36 + 14, "title");
    igual(em(aviso()->versoes()), 30, 84, 740, 21 + 14, "versions");
    igual(em(aviso()->corpo()), 50, 132, 700, 236, "body");
    igual(em(aviso()->rodape()), 30, 534, 740, 20 + 14, "footer");
    igual(em(aviso()->trilho()), 50, 382, 700, 18, "track");
    // Empty bounds mean that nothing is drawn at zero progress, not even a sliver.
    EXPECT_TRUE(aviso()->barra()->getBounds(*painel).isEmpty()) << "no bar before any progress";
    // The buttons with their 2-unit border.
    EXPECT_DOUBLE_EQ(aviso()->principal()->x(), 50);
    EXPECT_DOUBLE_EQ(aviso()->principal()->y(), 430);
    // The button is 450 x 80 at 50, 430. Its border adds 1 unit on each side, which gives 49, 429
    // and 452 x 82.
    igual(em(aviso()->principal()), 49, 429, 452, 82, "main button");
    EXPECT_DOUBLE_EQ(aviso()->segundo()->x(), 530);
    EXPECT_DOUBLE_EQ(aviso()->segundo()->y(), 430);
    igual(em(aviso()->segundo()), 529, 429, 222, 82, "second button");
    // Labels centred in their buttons, at y 20 and 22.
    auto centroX = [](const std::shared_ptr<TextField>& t) { return t->x() + t->width() / 2; };
    // A label's x counts from its button's left edge, so its centre is compared with half the
    // button's width, 225.
    EXPECT_NEAR(centroX(aviso()->rotuloPrincipal()), 450 / 2.0, 1e-6);
    EXPECT_NEAR(aviso()->rotuloPrincipal()->y(), 20, 1e-6);
    EXPECT_NEAR(centroX(aviso()->rotuloSegundo()), 220 / 2.0, 1e-6);
    EXPECT_NEAR(aviso()->rotuloSegundo()->y(), 22, 1e-6);

    // The bar: progress x 7 wide, clamped to 0..100.
    cena.toca(aviso()->principal());
    dupla->envia("baixando", "Baixando a atualização…", 40);
    passa();
    igual(aviso()->barra()->getBounds(*painel), 50, 382, 280, 18, "bar at 40");
    // 250 counts as 100, so the bar ends exactly with the track: 100 x 7 = 700.
    dupla->envia("baixando", "Baixando a atualização…", 250);
    passa();
    igual(aviso()->barra()->getBounds(*painel), 50, 382, 700, 18, "bar past 100");
}

TEST_F(AtualizadorAppTest, NotesAndExtensionMessagesShowAsPlainTextNeverAsMarkup) {
    auto dupla = ExtensaoRoteirizada::registra();
    const std::string notas = "<b>Novas</b> masmorras &amp; <a href='event:x'>mais</a>";
    auto m = manifesto();
    m["notasIdiomas"]["pt"] = notas;
    abre(m);
    ASSERT_TRUE(aviso());
    // Parsed as markup, the text would lose its tags and "&amp;" would become "&". Finding the
    // string unchanged shows that it was set as plain text.
    EXPECT_NE(aviso()->corpo()->text().find(notas), std::string::npos) << aviso()->corpo()->text();

    cena.toca(aviso()->principal());
    const std::string mensagem = "<font color='#ff0000'>Falhou</font> & <br>tente";
    dupla->envia("erro", mensagem, 0);
    passa();
    // An extension message replaces the whole body, so here the comparison is exact, whereas notes
    // are only a part of the text.
    EXPECT_EQ(aviso()->corpo()->text(), mensagem);
}

// A mandatory notice offers no way out before the download, and its body omits the notes. While
// the download runs the second button appears, but as Cancelar: it asks the extension to stop and
// leaves the notice open.
TEST_F(AtualizadorAppTest, AMandatoryUpdateBlocksSignInAndACloseOnlyCancels) {
    auto dupla = ExtensaoRoteirizada::registra();
    abre(manifesto(true));
    EXPECT_TRUE(tela->bloqueada());
    EXPECT_FALSE(aviso()->segundo()->visible());
    EXPECT_EQ(aviso()->corpo()->text().find("Novas masmorras."), std::string::npos);
    cena.toca(aviso()->principal());
    dupla->envia("baixando", "Baixando a atualização…", 10);
    passa();
    ASSERT_TRUE(aviso()->segundo()->visible());
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Cancelar");
    cena.toca(aviso()->segundo());
    EXPECT_EQ(dupla->quantas("cancelar"), 1);
    // The extension answers a cancel with the error phase. The notice then offers a retry, hides
    // the second button again and keeps sign-in blocked.
    dupla->envia("erro", "Atualização cancelada.", 0);
    passa();
    ASSERT_TRUE(fluxo->aberto());
    EXPECT_EQ(tela->aviso(), aviso());
    EXPECT_TRUE(tela->bloqueada());
    EXPECT_EQ(principal(), "TENTAR DE NOVO");
    EXPECT_FALSE(aviso()->segundo()->visible());
}

TEST_F(AtualizadorAppTest, AnUnansweredCancelClosesAfterTenSeconds) {
    for (bool obrigatoria : {false, true}) {
        SCOPED_TRACE(obrigatoria ? "mandatory" : "optional");
        auto dupla = ExtensaoRoteirizada::registra();
        // Each round needs its own flow, as a closed or failed one would carry its state into the
        // next.
        fluxo = std::make_shared<AtualizadorApp>();
        abre(manifesto(obrigatoria));
        cena.toca(aviso()->principal());
        dupla->envia("baixando", "Baixando a atualização…", 10);
        passa();
        cena.toca(aviso()->segundo());
        ASSERT_EQ(dupla->quantas("cancelar"), 1);
        // Stops 10 ms short of the wait, where the notice must still stand; the next step of 20 ms
        // goes 10 ms past it.
        Runtime::instance().advance(AtualizadorApp::ESPERA_CANCELAR_MS - 10);
        EXPECT_TRUE(fluxo->aberto());
        EXPECT_EQ(tela->aviso(), aviso());
        Runtime::instance().advance(20);
        // When the wait runs out, an optional notice closes and frees the screen's slot. A
        // mandatory one may not close, so it returns to the retry label with the block kept.
        if (obrigatoria) {
            ASSERT_TRUE(fluxo->aberto());
            EXPECT_EQ(principal(), "TENTAR DE NOVO");
            EXPECT_TRUE(tela->bloqueada());
        } else {
            EXPECT_FALSE(fluxo->aberto());
            EXPECT_FALSE(tela->aviso());
        }
        // A late answer changes nothing.
        dupla->envia("erro", "Atualização cancelada.", 0);
        passa();
        // The late error must neither reopen the optional notice nor close the mandatory one.
        EXPECT_EQ(fluxo->aberto(), obrigatoria);
    }
}

TEST_F(AtualizadorAppTest, WithoutTheExtensionTheNoticeShowsErroAndAPressTriesAgain) {
    // The registry is reached through static calls and is not part of the fixture, so it is
    // emptied before the press.
    ExtensionRegistry::clear();
    abre();
    cena.toca(aviso()->principal());
    EXPECT_EQ(principal(), "TENTAR DE NOVO");
    EXPECT_EQ(aviso()->corpo()->text(), "Não foi possível iniciar. Toque em Tentar de novo.");
    auto dupla = ExtensaoRoteirizada::registra();
    // The same notice finds the extension registered just above: it is looked up at the press, not
    // once when the notice opens.
    cena.toca(aviso()->principal());
    EXPECT_EQ(dupla->quantas("iniciar"), 1);
}

// A bad manifest still opens the notice. The values are checked at the press, which ends in the
// same message as a missing extension.
TEST_F(AtualizadorAppTest, ABadManifestValueNeverCallsTheExtension) {
    auto dupla = ExtensaoRoteirizada::registra();
    for (auto [chave, valor] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"arquivo", "../ambrel.zip"}, {"sha256", "abc"}, {"tamanho", 0}, {"tamanho", "4096"}}) {
        SCOPED_TRACE(chave);
        // A flow with an open notice would ignore the next manifest, and the round would test the
        // previous value again.
        fluxo = std::make_shared<AtualizadorApp>();
        auto m = manifesto();
        m[chave] = valor;
        abre(m);
        cena.toca(aviso()->principal());
        EXPECT_EQ(principal(), "TENTAR DE NOVO");
        EXPECT_EQ(aviso()->corpo()->text(), "Não foi possível iniciar. Toque em Tentar de novo.");
    }
    // One double serves the four rounds, so this single count covers them together.
    EXPECT_EQ(dupla->quantas("iniciar"), 0);
}

TEST_F(AtualizadorAppTest, ASecondShowWhileOpenChangesNothingAndAClosedNoticeMayComeAgain) {
    abre();
    // Holding the first notice also keeps its address in use, so the later comparison of pointers
    // cannot match by chance.
    auto primeiro = aviso();
    auto m = manifesto();
    m["versao"] = "2.0.0";
    fluxo->mostrar(tela, "http://127.0.0.1:9", m, "1.0.0");
    EXPECT_EQ(aviso(), primeiro);
    // Before an update starts, the second button closes the notice, and both the flow and the
    // screen's slot must be empty afterwards.
    cena.toca(aviso()->segundo());
    EXPECT_FALSE(fluxo->aberto());
    EXPECT_FALSE(tela->aviso());
    // The same call that was ignored while the notice was open now builds a new one, with 2.0.0 in
    // its version line.
    fluxo->mostrar(tela, "http://127.0.0.1:9", m, "1.0.0");
    ASSERT_TRUE(aviso());
    EXPECT_NE(aviso(), primeiro);
    EXPECT_NE(aviso()->versoes()->text().find("2.0.0"), std::string::npos);
}

// The flow, not the screen, owns the notice and its phase, so both outlive the screen. The block
// belongs to each screen and has to be set again.
TEST_F(AtualizadorAppTest, ARebuiltScreenShowsTheOpenNoticeAgainWithItsPhaseAndBlock) {
    auto dupla = ExtensaoRoteirizada::registra();
    abre(manifesto(true));
    cena.toca(aviso()->principal());
    dupla->envia("baixando", "Baixando a atualização…", 30);
    passa();
    // Another panel displaces it from the slot, then a new screen is built.
    tela->mostraAviso(std::make_shared<Sprite>());
    tela->descarta();
    cena.palco()->removeChild(tela);
    auto nova = cena.tela();
    // A new screen starts unblocked; telaNova must carry the mandatory block over, or a rebuild
    // would let the player sign in.
    EXPECT_FALSE(nova->bloqueada());
    fluxo->telaNova(nova);
    ASSERT_TRUE(nova->aviso());
    // The same notice object moves over, so its label still reads 30% without a new phase from the
    // extension.
    EXPECT_EQ(nova->aviso(), aviso());
    EXPECT_TRUE(nova->bloqueada());
    EXPECT_EQ(principal(), "BAIXANDO… 30%");
    // Its phases still reach it, on the new screen.
    dupla->envia("conferindo", "Conferindo o pacote…", 100);
    passa();
    EXPECT_EQ(principal(), "AGUARDE…");
}

} // namespace
