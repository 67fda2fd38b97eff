// Writes the update notice as PNGs to out/shots/ for a person to look at
// (notes, mandatory, the phases, in the languages whose texts run longest)
// and checks what each shows: every control inside the panel, none covering
// another, no text cut by its field.
#include "ExtensaoRoteirizada.h"

#include "launcher/AtualizadorApp.h"
#include "launcher/AvisoAtualizacao.h"
#include "launcher/screens/Cena.h"
#include "launcher/screens/Geometria.h"

#include "platform/display/TextField.h"
#include "platform/util/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {

// Notes of 170 characters, the longest shown whole.
const char* const kNotasLongas[][2] = {
    {"es", "Nuevas mazmorras en el Valle de Brevan, un mercado más rápido, arreglos en el chat del gremio, nuevas "
           "monturas, eventos semanales y mejoras en la tienda de objetos raros."},
    {"tr", "Brevan Vadisi'nde yeni zindanlar, daha hızlı pazar, lonca sohbetinde düzeltmeler, yeni binekler, haftalık "
           "etkinlikler ve nadir eşya dükkanında iyileştirmeler de bekliyor."},
};

// Matches the language code exactly. A language without an entry gives an empty string, which the
// length check in the test below would reject.
std::string notasLongas(const std::string& idioma) {
    for (const auto& n : kNotasLongas)
        if (idioma == n[0]) return n[1];
    return {};
}

// With longas set it calls itself once with the default false to get the ordinary manifest, then
// overwrites only the languages listed in kNotasLongas: es and tr get the long notes, while pt, en
// and ar keep the short ones.
nlohmann::json manifesto(bool obrigatoria, bool longas = false) {
    if (longas) {
        auto m = manifesto(obrigatoria);
        for (const auto& n : kNotasLongas) m["notasIdiomas"][n[0]] = n[1];
        return m;
    }
    // Size and hash only need a plausible shape here, because the scripted extension records the
    // install request and downloads nothing.
    return {{"versao", "1.0.1"},
            {"arquivo", "ambrel-1.0.1.zip"},
            {"tamanho", 4096},
            {"sha256", std::string(64, 'a')},
            {"versionCode", 2},
            {"obrigatoria", obrigatoria},
            {"notasIdiomas",
             {{"pt", "Novas masmorras no Vale de Brevan, o mercado mais rápido e correções no chat da guilda."},
              {"es", "Nuevas mazmorras en el Valle de Brevan, un mercado más rápido y arreglos en el chat del gremio."},
              {"en", "New dungeons in the Brevan Valley, a faster market and fixes to the guild chat."},
              {"tr", "Brevan Vadisi'nde yeni zindanlar, daha hızlı pazar ve lonca sohbetinde düzeltmeler."},
              {"ar", "زنزانات جديدة في وادي بريفان، وسوق أسرع، وإصلاحات في دردشة النقابة."}}}};
}

// One picture to take. The nome goes to grava, labels the failures and, with its hyphens replaced,
// names the test, so two cases must not share one.
struct Caso {
    const char* nome;
    const char* idioma;
    bool obrigatoria;
    const char* fase; // "" for the notice as it opens
    const char* mensagem;
    int progresso;
    bool notasLongas = false; // the 170-character notes of the language
};

class CapturasAtualizacao : public ::testing::TestWithParam<Caso> {};

TEST_P(CapturasAtualizacao, TheNoticeFitsItsPanel) {
    const auto& caso = GetParam();
    Cena c;
    Idiomas::escolher(caso.idioma);
    // Registered before the flow exists, so the launcher's identifier already leads to the double
    // when the tap below asks for the extension.
    auto dupla = ExtensaoRoteirizada::registra();
    auto tela = c.tela();
    auto fluxo = std::make_shared<AtualizadorApp>();
    fluxo->mostrar(tela, "http://127.0.0.1:9", manifesto(caso.obrigatoria, caso.notasLongas), "1.0.0");
    ASSERT_TRUE(fluxo->aviso());
    // An empty fase leaves the notice as it opened, and mensagem and progresso are then not read.
    // Otherwise the tap starts the install and one scripted status jumps straight to the wanted
    // phase: "instalando" at 100 needs no "baixando" before it.
    if (*caso.fase) {
        c.toca(fluxo->aviso()->principal());
        dupla->envia(caso.fase, caso.mensagem, caso.progresso);
    }
    c.host->step(2);
    c.grava(caso.nome);

    auto aviso = fluxo->aviso();
    confereControles(*aviso->painel(), {0, 0, AvisoAtualizacao::PAINEL_L, AvisoAtualizacao::PAINEL_A}, caso.nome);
    // The text has to end at least 6 short of the body's height: with a body of 100, a text of 94
    // would pass and one of 95 would fail.
    EXPECT_LE(aviso->corpo()->textHeight(), AvisoAtualizacao::CORPO_A - 6) << caso.nome;
    if (caso.notasLongas) {
        // Notes of 170 characters are not cut: they show whole after the
        // standard text, or, when the body cannot hold them, the standard
        // text stands alone.
        const std::string notas = notasLongas(caso.idioma);
        // Guards the table above: notes edited to be shorter or longer would no longer test the
        // limit. The count is in UTF-16 units, so "á" or "ş" counts as one although it takes two
        // bytes in UTF-8.
        ASSERT_EQ(util::utf16Length(notas), AvisoAtualizacao::NOTAS_MAX);
        std::string padrao = Idiomas::t(AvisoAtualizacao::TEXTO_PADRAO);
        std::string corpo = aviso->corpo()->text();
        std::replace(corpo.begin(), corpo.end(), '\r', '\n'); // a field's line break
        EXPECT_TRUE(corpo == padrao || corpo == padrao + "\n\n" + notas) << caso.nome << ": " << corpo;
        // A maxScrollV of 1 means there is nothing to scroll to, so the last line is visible along
        // with the first.
        EXPECT_EQ(aviso->corpo()->maxScrollV(), 1) << caso.nome;
    }
    confereNoPalco(*aviso->painel(), *c.palco(), caso.nome);
}

// The phase messages are in Portuguese whatever the language of the case, so the es, en, tr and ar
// pictures show how the notice deals with a message that is not in its own language.
INSTANTIATE_TEST_SUITE_P(
    Avisos, CapturasAtualizacao,
    ::testing::Values(Caso{"update-notes", "pt", false, "", "", 0}, Caso{"update-notes-es", "es", false, "", "", 0},
                      Caso{"update-notes-ar", "ar", false, "", "", 0},
                      Caso{"update-long-notes-es", "es", false, "", "", 0, true},
                      Caso{"update-long-notes-tr", "tr", false, "", "", 0, true},
                      Caso{"update-mandatory", "pt", true, "", "", 0},
                      Caso{"update-mandatory-tr", "tr", true, "", "", 0},
                      Caso{"update-downloading-es", "es", false, "baixando", "Baixando a atualização…", 45},
                      Caso{"update-checking-en", "en", true, "conferindo", "Conferindo o pacote…", 100},
                      Caso{"update-installing-tr", "tr", false, "instalando", "Instalando a atualização…", 100},
                      Caso{"update-error-ar", "ar", false, "erro", "O pacote baixado não confere. Tente de novo.", 0},
                      Caso{"update-installed", "pt", true, "instalada",
                           "Atualização instalada. Reinicie o aplicativo para usar a nova versão.", 100}),
    [](const auto& info) {
    // GoogleTest accepts only ASCII letters, digits and underscores in these names, so
    // "update-notes-es" becomes "update_notes_es".
    std::string n = info.param.nome;
    for (auto& ch : n)
        if (ch == '-') ch = '_';
    return n;
    });

} // namespace
