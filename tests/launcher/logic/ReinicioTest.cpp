// The auto-login record of a restart: what counts as a record, that it is read
// once and deleted whatever it holds, and what a restart request leaves in
// the encrypted store.
#include "launcher/Reinicio.h"
#include "launcher/Armazem.h"

#include "launcher/update/ExtensaoRoteirizada.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include "platform/fs/EncryptedLocalStore.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace launcher;

namespace {

struct ReinicioTest : ambrel::testsupport::LauncherTest {
    ambrel::testsupport::TempStorage storage;
    double agora() { return ambrel::Runtime::instance().wallMs(); }
    // Looks at the file itself, since asking Reinicio::pendente would delete the very record it is
    // meant to detect.
    bool itemExiste() { return std::filesystem::exists(ambrel::EncryptedLocalStore::itemFilePath(Reinicio::CHAVE)); }
};

struct Caso {
    const char* nome;
    std::string texto;
    double idadeMs; // now minus the moment the text was written
    bool valido;
};

} // namespace

// The age is now minus t and must satisfy 0 <= age < 180000 ms: 179999 passes, 180000 and -1 fail.
// The current time is passed in, so these rows need no clock.
TEST(ReinicioRegras, ARecordIsValidOnlyWithBothCredentialsAndAnAgeFromZeroToBelowTheValidity) {
    const double t = 1.7e12;
    // std::to_string writes fixed notation, so 1e300 becomes a number with 301 digits before the
    // point, and its age is hugely negative.
    auto com = [&](double tt) { return R"({"login":"ana","senha":"s3","t":)" + std::to_string(tt) + "}"; };
    // The last row is well formed, with good credentials and time; the padding of MAX_BYTES
    // characters alone pushes it past the size limit.
    const Caso casos[] = {
        {"written now", com(t), 0, true},
        {"one ms before the end", com(t), 179999, true},
        {"exactly at the end", com(t), 180000, false},
        {"long ago", com(t), 86400000, false},
        {"from the future", com(t), -1, false},
        {"far future t", com(1e300), 0, false},
        {"empty login", R"({"login":"","senha":"s3","t":1.7e12})", 0, false},
        {"empty password", R"({"login":"ana","senha":"","t":1.7e12})", 0, false},
        {"login not text", R"({"login":7,"senha":"s3","t":1.7e12})", 0, false},
        {"password not text", R"({"login":"ana","senha":null,"t":1.7e12})", 0, false},
        {"t missing", R"({"login":"ana","senha":"s3"})", 0, false},
        {"t as text", R"({"login":"ana","senha":"s3","t":"1700000000000"})", 0, false},
        {"not JSON", "login=ana", 0, false},
        {"an array", R"(["ana","s3",1.7e12])", 0, false},
        {"empty", "", 0, false},
        {"too large", R"({"login":"ana","senha":"s3","t":1.7e12,"x":")" + std::string(Reinicio::MAX_BYTES, 'x') + "\"}",
         0, false},
    };
    for (const auto& c : casos) {
        auto r = Reinicio::interpreta(c.texto, t + c.idadeMs);
        EXPECT_EQ(r.has_value(), c.valido) << c.nome;
        // Tests r first because EXPECT_EQ goes on after a failure, and reading an empty optional
        // is undefined.
        if (r && c.valido) {
            EXPECT_EQ(r->login, "ana") << c.nome;
            EXPECT_EQ(r->senha, "s3") << c.nome;
        }
    }
    // What is written reads back.
    auto volta = Reinicio::interpreta(Reinicio::escreve({"zé ção", "p\"ä\\", t}), t + 10);
    // The quote and the backslash would break the JSON unless escreve escaped them; the age of 10
    // ms is well inside the validity.
    ASSERT_TRUE(volta);
    EXPECT_EQ(volta->login, "zé ção");
    EXPECT_EQ(volta->senha, "p\"ä\\");
}

TEST_F(ReinicioTest, ARestartRequestLeavesARecordThatTheNextStartReadsOnce) {
    // A false result speaks only of the restart: the record is written all the same and waits for
    // the next start.
    EXPECT_FALSE(Reinicio::pedir("ana", "segredo 1", true)) << "no extension: no restart";
    ASSERT_TRUE(itemExiste()) << "the record stands although the restart was refused";
    // Sealed: the password is not in the item's bytes.
    auto bruto = ambrel::testsupport::TempStorage::read(ambrel::EncryptedLocalStore::itemFilePath(Reinicio::CHAVE));
    EXPECT_EQ(bruto.find("segredo"), std::string::npos);

    clock->advance(179000);
    // Reading takes the record out. 179 s is inside the 180 s validity, so it comes back once, and
    // the file is gone although the read succeeded.
    auto r = Reinicio::pendente();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->login, "ana");
    EXPECT_EQ(r->senha, "segredo 1");
    EXPECT_FALSE(itemExiste());
    EXPECT_FALSE(Reinicio::pendente()) << "a second start right after finds none";
}

TEST_F(ReinicioTest, AnOldOrBadRecordIsNoneAndDeleted) {
    Reinicio::pedir("ana", "s", true);
    clock->advance(180000);
    EXPECT_FALSE(Reinicio::pendente());
    EXPECT_FALSE(itemExiste());

    for (std::string lixo : {std::string("{not json"), std::string("\xff\xfe"), std::string("[]")}) {
        // Writes under the record's key directly, past escreve, to plant text that pedir would not
        // produce. Each round starts without an item because the round before had its own deleted.
        Armazem::gravaItem(Reinicio::CHAVE, lixo);
        EXPECT_FALSE(Reinicio::pendente()) << lixo;
        EXPECT_FALSE(itemExiste()) << lixo;
    }
}

TEST_F(ReinicioTest, AnAccountSwitchOrAnIncompleteRequestLeavesNoRecord) {
    Reinicio::pedir("ana", "s", true);
    ASSERT_TRUE(itemExiste());
    // With the last argument false no record is left for the next start, and the one already there
    // is removed.
    Reinicio::pedir("", "", false);
    EXPECT_FALSE(itemExiste()) << "the switch deletes the earlier record";
    Reinicio::pedir("ana", "", true);
    EXPECT_FALSE(itemExiste());
    Reinicio::pedir("ana", "s", false);
    EXPECT_FALSE(itemExiste());
}

TEST_F(ReinicioTest, TheExtensionsAnswerIsTheAnswer) {
    auto dupla = teste::ExtensaoRoteirizada::registra();
    // The double refuses until aceitaReinicio is set, and pedir passes its answer on. Both calls
    // reach it, hence the count of 2.
    EXPECT_FALSE(Reinicio::pedir("ana", "s", true));
    dupla->aceitaReinicio = true;
    EXPECT_TRUE(Reinicio::pedir("ana", "s", true));
    EXPECT_EQ(dupla->quantas("reiniciar"), 2);
    EXPECT_TRUE(itemExiste());
}

TEST_F(ReinicioTest, WithoutAnEncryptedStoreNoRecordIsWrittenAnywhereButTheRestartStillHappens) {
    // A file where the store's folder goes: no key can be made.
    ambrel::testsupport::TempStorage::write(storage.dir() / "#EncryptedLocalStore", "x");
    ASSERT_FALSE(Armazem::seguroSuportado());
    auto dupla = teste::ExtensaoRoteirizada::registra();
    dupla->aceitaReinicio = true;
    // The true comes from the extension alone. With no encrypted place for the password, the
    // record is given up rather than stored in the open.
    EXPECT_TRUE(Reinicio::pedir("ana", "segredo-unico-42", true));
    EXPECT_FALSE(Reinicio::pendente());
    // The password is in no file of the storage.
    for (auto& e : std::filesystem::recursive_directory_iterator(storage.root()))
        if (e.is_regular_file()) {
            EXPECT_EQ(ambrel::testsupport::TempStorage::read(e.path()).find("segredo-unico"), std::string::npos)
                << e.path();
        }
}
