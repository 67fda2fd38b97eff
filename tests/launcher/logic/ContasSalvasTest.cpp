#include "launcher/ContasSalvas.h"
#include "launcher/Armazem.h"

#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace launcher;

namespace {
struct ContasSalvasTest : ambrel::testsupport::LauncherTest {
    ambrel::testsupport::TempStorage storage;
    std::vector<std::string> logins() {
        std::vector<std::string> out;
        for (auto& c : ContasSalvas::lista()) out.push_back(c.login);
        return out;
    }
};
} // namespace

TEST_F(ContasSalvasTest, MostRecentFirstAndCaseInsensitiveIdentity) {
    ASSERT_TRUE(ContasSalvas::suportado());
    EXPECT_TRUE(ContasSalvas::registra("ana", "1"));
    EXPECT_TRUE(ContasSalvas::registra("bruno", "2"));
    EXPECT_TRUE(ContasSalvas::registra("ANA", "novo"));
    auto l = ContasSalvas::lista();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (Conta{"ANA", "novo"})); // the login as typed now, moved to the front
    EXPECT_EQ(l[1], (Conta{"bruno", "2"}));
}

TEST_F(ContasSalvasTest, AFifthNewLoginIsNotSavedButAKnownOneIs) {
    for (auto n : {"a", "b", "c", "d"}) ASSERT_TRUE(ContasSalvas::registra(n, "x"));
    EXPECT_FALSE(ContasSalvas::registra("e", "x"));
    EXPECT_EQ(logins(), (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_TRUE(ContasSalvas::registra("B", "y"));
    EXPECT_EQ(logins(), (std::vector<std::string>{"B", "d", "c", "a"}));
}

TEST_F(ContasSalvasTest, EditingToAnotherCardsLoginDropsThatCard) {
    for (auto n : {"a", "b", "c"}) ContasSalvas::registra(n, "x"); // c, b, a
    ContasSalvas::atualiza("a", "C", "z");
    auto l = ContasSalvas::lista();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (Conta{"b", "x"}));
    EXPECT_EQ(l[1], (Conta{"C", "z"}));             // the edited account keeps its place among the rest
    ContasSalvas::atualiza("ausente", "novo", "p"); // unknown old login: goes to the front
    EXPECT_EQ(ContasSalvas::lista().front(), (Conta{"novo", "p"}));
}

TEST_F(ContasSalvasTest, RemovingTheLastAccountDeletesTheItem) {
    ContasSalvas::registra("so", "x");
    ContasSalvas::remove("SO");
    EXPECT_TRUE(ContasSalvas::lista().empty());
    EXPECT_FALSE(Armazem::leItem(ContasSalvas::CHAVE).has_value());
}

TEST_F(ContasSalvasTest, SingleLoginIsOfferedUntilTheFirstAccountIsSaved) {
    Armazem::gravaTexto("launcher", "login", "antigo");
    auto l = ContasSalvas::lista();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], (Conta{"antigo", ""}));
    ContasSalvas::registra("novo", "s");
    EXPECT_FALSE(Armazem::leTexto("launcher", "login").has_value());
    // the single login counted as part of the list when saving
    EXPECT_EQ(logins(), (std::vector<std::string>{"novo", "antigo"}));
}

TEST_F(ContasSalvasTest, AnUnreadableItemCountsAsEmptyAndSurvivesARestart) {
    Armazem::gravaItem(ContasSalvas::CHAVE, "not json");
    EXPECT_TRUE(ContasSalvas::lista().empty());
    Armazem::gravaItem(ContasSalvas::CHAVE, R"([{"login":""},{"login":"ok","senha":5},{"senha":"x"},7])");
    auto l = ContasSalvas::lista();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], (Conta{"ok", ""}));
    ContasSalvas::registra("persist", "p");
    storage.restart();
    EXPECT_EQ(ContasSalvas::lista().front(), (Conta{"persist", "p"}));
}
