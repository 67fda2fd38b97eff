// The update flow on a real login screen, with a scripted double of the
// updater extension: what the notice shows, what the extension is asked,
// the mandatory block, closing while busy, and a screen built anew.
#include "ExtensaoRoteirizada.h"

#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/screens/Cena.h"

#include "platform/display/TextField.h"

#include <gtest/gtest.h>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {

// Has 64 hexadecimal digits, the length a valid request needs. Later rows derive bad hashes from
// it: without its first digit it has 63, and with a "0" appended it has 65.
const std::string SHA = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// The valid baseline: tests copy it and spoil or replace one key, so a refusal can be traced to
// that key alone.
nlohmann::json manifesto(bool obrigatoria = false) {
    return {{"versao", "1.0.1"},
            {"arquivo", "ambrel-1.0.1.zip"},
            {"tamanho", 4096},
            {"sha256", SHA},
            {"versionCode", 7},
            {"obrigatoria", obrigatoria},
            {"notasIdiomas", {{"pt", "Novas masmorras."}, {"es", "Nuevas mazmorras."}}}};
}

// Tests drive the flow from both ends: a press on the notice goes out to the double as a recorded
// call, and a phase sent by the double comes back as a new label, text or button state. The
// helpers ask the flow for its current notice each time, so they need one to be open before they
// read from it.
class AtualizadorAppTest : public ::testing::Test {
protected:
    void abre(const nlohmann::json& m = manifesto()) {
        tela = cena.tela();
        fluxo->mostrar(tela, "http://127.0.0.1:9", m, "1.0.0");
        cena.host->step(1);
    }
    std::shared_ptr<AvisoAtualizacao> aviso() const { return fluxo->aviso(); }
    std::string principal() const { return aviso()->rotuloPrincipal()->text(); }
    // Called after the double sends a phase and before the notice is read, to let frames run in
    // between.
    void passa(int quadros = 2) { cena.host->step(quadros); }

    Cena cena;
    std::shared_ptr<TelaLogin> tela;
    std::shared_ptr<AtualizadorApp> fluxo = std::make_shared<AtualizadorApp>();
};

TEST(AtualizadorRegras, MandatoryOnlyForTheBooleanTrue) {
    struct Caso {
        nlohmann::json valor;
        bool obrigatoria;
    } casos[] = {{true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
    // Only a JSON boolean true makes an update mandatory. The string "true", the number 1 and null
    // leave it optional, and so does a missing key, checked below.
    for (auto& c : casos) EXPECT_EQ(AtualizadorApp::obrigatoria({{"obrigatoria", c.valor}}), c.obrigatoria) << c.valor;
    EXPECT_FALSE(AtualizadorApp::obrigatoria(nlohmann::json::object()));
}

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
    // The entry for the launcher's language wins. The plain "notas" text stands in for Portuguese
    // only: with just an "en" entry, "pt" gets "velhas" while "es" gets no notes at all. Empty
    // strings and values of the wrong type count as absent.
    for (auto& c : casos) EXPECT_EQ(AtualizadorApp::notas(c.m, c.idioma), c.notas) << c.m << " " << c.idioma;
}

TEST(AtualizadorRegras, NotesPast170CharactersAreCutWithoutSplittingOne) {
    std::string n170, n171;
    // Each "ç" takes two bytes in UTF-8, so this text is 340 bytes long but 170 characters. A
    // limit counted in bytes would cut it, and could cut through the middle of a letter.
    for (int i = 0; i < 170; ++i) n170 += "ç";
    n171 = n170 + "ã";
    EXPECT_EQ(AvisoAtualizacao::cortaNotas(n170), n170);
    std::string esperado;
    for (int i = 0; i < 167; ++i) esperado += "ç";
    // At 171 characters the text keeps its first 167 and gains a single "…", 168 characters in
    // all. At exactly 170 it comes back whole.
    EXPECT_EQ(AvisoAtualizacao::cortaNotas(n171), esperado + "…");
    EXPECT_EQ(AvisoAtualizacao::cortaNotas("curta"), "curta");
}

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
    // The download label comes back with its {0} still in place; the notice fills in the
    // percentage later. An empty or unknown phase gets the same label as an error.
    for (auto& c : casos) EXPECT_EQ(AvisoAtualizacao::rotuloDaFase(c.fase), c.rotulo) << c.fase;
}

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
    // Each row replaces one field of the valid manifest. For "arquivo" rows the address is built
    // from the same value, so a bad name reaches the check both ways; a name that isn't a string
    // leaves the address ending at the folder.
    for (auto& c : casos) {
        auto m = manifesto();
        m[c.chave] = c.valor;
        std::string arquivo = m["arquivo"].is_string() ? m["arquivo"].get<std::string>() : "";
        EXPECT_EQ(AtualizadorApp::pedidoValido(base + arquivo, m), c.valido) << c.chave << " = " << c.valor;
    }
    // Plain http is refused for this host although the rows above pass with it on 127.0.0.1. The
    // same address over https is accepted.
    EXPECT_FALSE(AtualizadorApp::pedidoValido("http://portal.example/android/x.zip", manifesto()));
    EXPECT_TRUE(AtualizadorApp::pedidoValido("https://portal.example/android/x.zip", manifesto()));
}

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
        // Text that isn't a JSON object gives no state at all. Inside an object, a field of the
        // wrong type falls back to empty or 0 without spoiling the others, and progress is held
        // between 0 and 100: 150.7 becomes 100 and -4 becomes 0.
        auto e = AtualizadorApp::leEstado(c.nivel);
        // Must stop the test on a mismatch, since the comparisons below dereference both
        // optionals.
        ASSERT_EQ(e.has_value(), c.estado.has_value()) << c.nivel;
        if (!e) continue;
        EXPECT_EQ(e->fase, c.estado->fase) << c.nivel;
        EXPECT_EQ(e->mensagem, c.estado->mensagem) << c.nivel;
        EXPECT_EQ(e->progresso, c.estado->progresso) << c.nivel;
    }
}

TEST_F(AtualizadorAppTest, InstallAsksTheExtensionWithTheManifestAndPhasesDriveTheNotice) {
    auto dupla = ExtensaoRoteirizada::registra();
    abre();
    ASSERT_TRUE(aviso());
    EXPECT_EQ(tela->aviso(), aviso());
    EXPECT_FALSE(tela->bloqueada());
    EXPECT_NE(aviso()->corpo()->text().find("Novas masmorras."), std::string::npos);
    EXPECT_EQ(principal(), "ATUALIZAR");

    cena.toca(aviso()->principal());
    // Has to be an ASSERT: ultima returns null when no such call was recorded, and the next line
    // dereferences it.
    ASSERT_EQ(dupla->quantas("iniciar"), 1);
    // Refers to an element inside the double's vector of calls. A further call may reallocate that
    // vector, so the arguments are read before the extension is asked for anything else.
    const auto& a = dupla->ultima("iniciar")->args;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].toString(), "http://127.0.0.1:9/android/ambrel-1.0.1.zip");
    EXPECT_EQ(a[1].toNumber(), 4096);
    EXPECT_EQ(a[2].toString(), SHA);
    EXPECT_EQ(a[3].toNumber(), 7);
    EXPECT_EQ(a[4].toString(), "pt");
    // The double has sent nothing yet. The press alone moves the notice to the download phase at
    // 0%, with its own preparing text.
    EXPECT_EQ(principal(), "BAIXANDO… 0%");
    EXPECT_NE(aviso()->corpo()->text().find("Preparando a atualização…"), std::string::npos);

    dupla->envia("baixando", "Baixando a atualização…", 40);
    passa();
    EXPECT_EQ(principal(), "BAIXANDO… 40%");
    EXPECT_EQ(aviso()->larguraBarra(), 280);
    EXPECT_TRUE(aviso()->segundo()->visible());
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Cancelar");
    // The main button is dimmed while the flow is busy and returns to full opacity on an error,
    // when a press counts again.
    EXPECT_DOUBLE_EQ(aviso()->principal()->alpha(), 0.72);
    cena.toca(aviso()->principal());
    EXPECT_EQ(dupla->quantas("iniciar"), 1) << "a press while busy starts nothing";

    dupla->envia("conferindo", "Conferindo o pacote…", 100);
    passa();
    EXPECT_EQ(principal(), "AGUARDE…");
    dupla->envia("instalando", "Instalando a atualização…", 100);
    passa();
    EXPECT_EQ(principal(), "CONFIRME NO ANDROID");
    // Cancelling is offered during the download but no longer once the installation has begun.
    EXPECT_FALSE(aviso()->segundo()->visible());
    // Each of these is wrong in one way: the first is a valid error level under another code, the
    // second has the right code but isn't JSON. Had either been taken, the label would have
    // changed.
    dupla->enviaNivel("outro", R"({"fase":"erro"})");
    dupla->enviaNivel("estado", "não é JSON");
    passa();
    EXPECT_EQ(principal(), "CONFIRME NO ANDROID") << "other codes and non-JSON levels are ignored";

    dupla->envia("erro", "O pacote baixado não confere. Tente de novo.", 0);
    passa();
    EXPECT_EQ(principal(), "TENTAR DE NOVO");
    EXPECT_EQ(aviso()->corpo()->text(), "O pacote baixado não confere. Tente de novo.");
    // The second button changes its meaning with the phase: it cancels while downloading and puts
    // the update off after an error.
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Agora não");
    EXPECT_DOUBLE_EQ(aviso()->principal()->alpha(), 1);
    cena.toca(aviso()->principal());
    EXPECT_EQ(dupla->quantas("iniciar"), 2) << "TENTAR DE NOVO starts again";

    dupla->envia("instalada", "Atualização instalada.", 100);
    passa();
    EXPECT_EQ(principal(), "INSTALADA");
    cena.toca(aviso()->principal());
    // The count stays at 2 because a press after the installation starts nothing.
    EXPECT_EQ(dupla->quantas("iniciar"), 2);
}

TEST_F(AtualizadorAppTest, NotesAndExtensionMessagesShowAsPlainTextNeverAsMarkup) {
    auto dupla = ExtensaoRoteirizada::registra();
    const std::string notas = "<b>Novas</b> masmorras &amp; <a href='event:x'>mais</a>";
    auto m = manifesto();
    m["notasIdiomas"]["pt"] = notas;
    abre(m);
    ASSERT_TRUE(aviso());
    // Read as markup, the tags would vanish from the text and "&amp;" would shrink to "&", so
    // finding the source string intact proves it was set as plain text. A search is used because
    // the notes are only part of the body.
    EXPECT_NE(aviso()->corpo()->text().find(notas), std::string::npos) << aviso()->corpo()->text();

    cena.toca(aviso()->principal());
    const std::string mensagem = "<font color='#ff0000'>Falhou</font> & <br>tente";
    dupla->envia("erro", mensagem, 0);
    passa();
    EXPECT_EQ(aviso()->corpo()->text(), mensagem);
}

TEST_F(AtualizadorAppTest, AMandatoryUpdateBlocksSignInAndACloseOnlyCancels) {
    auto dupla = ExtensaoRoteirizada::registra();
    abre(manifesto(true));
    EXPECT_TRUE(tela->bloqueada());
    // With nothing running, a mandatory notice has no second button, as there is no putting it
    // off. It appears during the download, only to cancel, and goes again once the cancellation is
    // answered.
    EXPECT_FALSE(aviso()->segundo()->visible());
    EXPECT_EQ(aviso()->corpo()->text().find("Novas masmorras."), std::string::npos);
    cena.toca(aviso()->principal());
    dupla->envia("baixando", "Baixando a atualização…", 10);
    passa();
    ASSERT_TRUE(aviso()->segundo()->visible());
    EXPECT_EQ(aviso()->rotuloSegundo()->text(), "Cancelar");
    cena.toca(aviso()->segundo());
    EXPECT_EQ(dupla->quantas("cancelar"), 1);
    // The extension answers a cancel with the error phase. Here that leads back to a retry with
    // sign-in still blocked, not to a closed notice.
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
        // A new double for each pass starts with no recorded calls, so the count of one cancel
        // below holds for both passes.
        auto dupla = ExtensaoRoteirizada::registra();
        fluxo = std::make_shared<AtualizadorApp>();
        abre(manifesto(obrigatoria));
        cena.toca(aviso()->principal());
        dupla->envia("baixando", "Baixando a atualização…", 10);
        passa();
        cena.toca(aviso()->segundo());
        ASSERT_EQ(dupla->quantas("cancelar"), 1);
        // The two advances straddle the limit: 10 ms before it the notice is still open, and 10 ms
        // past it the flow has given up waiting.
        Runtime::instance().advance(AtualizadorApp::ESPERA_CANCELAR_MS - 10);
        EXPECT_TRUE(fluxo->aberto());
        EXPECT_EQ(tela->aviso(), aviso());
        Runtime::instance().advance(20);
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
        // The late error neither reopens the optional notice nor closes the mandatory one.
        EXPECT_EQ(fluxo->aberto(), obrigatoria);
    }
}

TEST_F(AtualizadorAppTest, WithoutTheExtensionTheNoticeShowsErroAndAPressTriesAgain) {
    // Empties the registry so that no double registered by an earlier test can answer.
    ExtensionRegistry::clear();
    abre();
    cena.toca(aviso()->principal());
    EXPECT_EQ(principal(), "TENTAR DE NOVO");
    EXPECT_EQ(aviso()->corpo()->text(), AtualizadorApp::FALHA_INICIO);
    // Registered only after the failure, so the second press succeeds only if the flow looks for
    // the extension again.
    auto dupla = ExtensaoRoteirizada::registra();
    cena.toca(aviso()->principal());
    EXPECT_EQ(dupla->quantas("iniciar"), 1);
}

TEST_F(AtualizadorAppTest, ABadManifestValueNeverCallsTheExtension) {
    auto dupla = ExtensaoRoteirizada::registra();
    for (auto [chave, valor] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"arquivo", "../ambrel.zip"}, {"sha256", "abc"}, {"tamanho", 0}, {"tamanho", "4096"}}) {
        SCOPED_TRACE(chave);
        // A failed start leaves the notice open, and an open flow ignores another mostrar. Without
        // a new flow, later passes would still be testing the first bad value.
        fluxo = std::make_shared<AtualizadorApp>();
        auto m = manifesto();
        m[chave] = valor;
        abre(m);
        cena.toca(aviso()->principal());
        EXPECT_EQ(principal(), "TENTAR DE NOVO");
        EXPECT_EQ(aviso()->corpo()->text(), AtualizadorApp::FALHA_INICIO);
    }
    // One double serves the whole loop, so this zero covers every bad value. The manifest is
    // judged at the press: the notice itself opened each time.
    EXPECT_EQ(dupla->quantas("iniciar"), 0);
}

TEST_F(AtualizadorAppTest, ASecondShowWhileOpenChangesNothingAndAClosedNoticeMayComeAgain) {
    abre();
    // Holding the first notice keeps it alive after it closes, so the new one can't reuse its
    // address and the comparison of pointers below stays meaningful.
    auto primeiro = aviso();
    auto m = manifesto();
    m["versao"] = "2.0.0";
    fluxo->mostrar(tela, "http://127.0.0.1:9", m, "1.0.0");
    EXPECT_EQ(aviso(), primeiro);
    cena.toca(aviso()->segundo());
    EXPECT_FALSE(fluxo->aberto());
    EXPECT_FALSE(tela->aviso());
    fluxo->mostrar(tela, "http://127.0.0.1:9", m, "1.0.0");
    ASSERT_TRUE(aviso());
    EXPECT_NE(aviso(), primeiro);
    EXPECT_NE(aviso()->versoes()->text().find("2.0.0"), std::string::npos);
}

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
    // A new screen starts unblocked. The block comes from telaNova, which puts the same notice
    // object, with its phase and progress, into the new screen's slot.
    EXPECT_FALSE(nova->bloqueada());
    fluxo->telaNova(nova);
    ASSERT_TRUE(nova->aviso());
    EXPECT_EQ(nova->aviso(), aviso());
    EXPECT_TRUE(nova->bloqueada());
    EXPECT_EQ(principal(), "BAIXANDO… 30%");
    // Its phases still reach it, on the new screen.
    dupla->envia("conferindo", "Conferindo o pacote…", 100);
    passa();
    EXPECT_EQ(principal(), "AGUARDE…");
}

} // namespace
