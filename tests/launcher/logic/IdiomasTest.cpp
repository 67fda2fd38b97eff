/*
 * Looks texts up in a small translation table, with the Portuguese source text as key and the
 * translations held by position. The fixture installs the table before each test; a test then
 * picks a language with em and reads texts through t, or through f when values must be filled in.
 * A text with no usable translation comes back in Portuguese, so a gap in the table shows as the
 * source text itself.
 */
#include "launcher/Idiomas.h"

#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace launcher;

namespace {
struct IdiomasTest : ambrel::testsupport::LauncherTest {
    ambrel::testsupport::TempStorage storage;
    void SetUp() override {
        Idiomas::usaTabela(nlohmann::json::parse(R"({
            "Entrar na sua conta": ["Entra en tu cuenta", "Sign in to your account", "", "سجّل الدخول"],
            "Você já está na versão mais nova ({0}).": ["Ya tienes la versión más reciente ({0}).", "You already have the newest version ({0}).", "", ""],
            "Tentando de novo {0}/{1}...": ["Reintentando {0}/{1}...", "Trying again {0}/{1}...", "", ""],
            "Linha um linha dois": ["Línea uno línea dos", "", "", ""],
            "Só em espanhol": ["Solo en español"]
        })"));
    }
    void em(const std::string& codigo) {
        // Chooses without touching stores: escolher ignores a storage error.
        Idiomas::escolher(codigo);
    }
};
} // namespace

TEST_F(IdiomasTest, PortuguesePassesThroughAndFFillsPlaceholders) {
    EXPECT_EQ(Idiomas::codigo(), "pt");
    EXPECT_EQ(Idiomas::t("Entrar na sua conta"), "Entrar na sua conta");
    EXPECT_EQ(Idiomas::t("Tentando de novo {0}/{1}..."), "Tentando de novo {0}/{1}...");
    EXPECT_EQ(Idiomas::f("Tentando de novo {0}/{1}...", {"3", "60"}), "Tentando de novo 3/60...");
}

TEST_F(IdiomasTest, TranslationsByKeyWithWhiteSpaceCollapsed) {
    em("es");
    EXPECT_EQ(Idiomas::t("Entrar na sua conta"), "Entra en tu cuenta");
    // Space at the ends is dropped and each inner run of blanks, tabs or line breaks becomes one
    // space, which gives the key "Linha um linha dois".
    EXPECT_EQ(Idiomas::t("  Linha um\nlinha\t\tdois "), "Línea uno línea dos");
    em("en");
    EXPECT_EQ(Idiomas::t("Linha um linha dois"), "Linha um linha dois"); // empty translation: source text
    EXPECT_EQ(Idiomas::t("Só em espanhol"), "Só em espanhol");           // entry too short for English
    EXPECT_EQ(Idiomas::t("Não está na tabela"), "Não está na tabela");
}

TEST_F(IdiomasTest, TextsWithNumbersFindTheirNumberedKey) {
    em("en");
    EXPECT_EQ(Idiomas::t("Tentando de novo 12/60..."), "Trying again 12/60...");
    // Each digit run gets a placeholder of its own, so 1.2.0 turns into {0}.{1}.{2} and misses the
    // key that has a single {0}. The f call below keeps template and value apart and finds it.
    EXPECT_EQ(Idiomas::t("Você já está na versão mais nova (1.2.0)."), "Você já está na versão mais nova (1.2.0).");
    EXPECT_EQ(Idiomas::f("Você já está na versão mais nova ({0}).", {"1.2.0"}),
              "You already have the newest version (1.2.0).");
    EXPECT_EQ(Idiomas::f("Ausente {0} e {1}", {"a", "{0}"}), "Ausente a e {0}"); // filled once, never again
}

TEST_F(IdiomasTest, NumberedKeyRemembersDigitRunsInOrder) {
    auto [k, runs] = Idiomas::chaveNumerada("De 10 para 205, 3x");
    EXPECT_EQ(k, "De {0} para {1}, {2}x");
    EXPECT_EQ(runs, (std::vector<std::string>{"10", "205", "3"}));
}

TEST_F(IdiomasTest, InvalidChoiceBecomesPortuguese) {
    em("xx");
    EXPECT_EQ(Idiomas::codigo(), "pt");
    EXPECT_FALSE(Idiomas::valido("PT"));
    EXPECT_TRUE(Idiomas::valido("ar"));
}

TEST_F(IdiomasTest, ArabicRewrapIsGreedyAndKeepsLongWordsWhole) {
    auto mede = [](const std::string& s) { return static_cast<double>(s.size()); };
    // Width here is the byte count: "aa bb" measures 5 and just fits, while "aa bb cc" measures 8,
    // so cc moves down.
    EXPECT_EQ(Idiomas::reparte("aa bb cc", 5, mede), "aa bb\ncc");
    EXPECT_EQ(Idiomas::reparte("muitolongo aa", 5, mede), "muitolongo\naa");
    EXPECT_EQ(Idiomas::reparte("aa\r\nbb\rcc", 50, mede), "aa\nbb\ncc");
}
