// Saved accounts when the disk refuses the write: the caller is told, and
// the trace channel says what failed.
#include "launcher/Armazem.h"
#include "launcher/ContasSalvas.h"

#include "platform/fs/EncryptedLocalStore.h"
#include "platform/util/Trace.h"

#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace launcher;

namespace {

struct ContasSalvasFalha : ::testing::Test {
    ambrel::testsupport::TempStorage storage;

    // A plain file where the store keeps its items folder: every write of an
    // item fails from now on, while the key (beside it) stays readable.
    void quebraPastaDosItens() {
        auto pasta = ambrel::EncryptedLocalStore::itemFilePath(ContasSalvas::CHAVE).parent_path();
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta.parent_path());
        std::ofstream(pasta) << "not a folder";
    }
    static bool mencionaFalha(const std::vector<std::string>& linhas, const std::string& oQue) {
        for (auto& l : linhas)
            if (l.find(oQue) != std::string::npos && l.find("failed") != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST_F(ContasSalvasFalha, AFailedWriteIsReportedToTheCallerAndTraced) {
    ASSERT_TRUE(ContasSalvas::suportado());
    quebraPastaDosItens();
    ambrel::util::TraceCapture trace;
    EXPECT_FALSE(ContasSalvas::registra("ana", "s"));
    EXPECT_TRUE(ContasSalvas::lista().empty());
    EXPECT_TRUE(mencionaFalha(trace.lines(), "writing the saved accounts")) << ::testing::PrintToString(trace.lines());
}

TEST_F(ContasSalvasFalha, EditAndRemoveReportAFailedWriteAndKeepWhatWasThere) {
    ASSERT_TRUE(ContasSalvas::registra("ana", "velha"));
    ASSERT_TRUE(ContasSalvas::registra("bruno", "b"));
    // The item was written; now its file's place is taken by a folder, so
    // replacing it fails while it can still not be read.
    auto item = ambrel::EncryptedLocalStore::itemFilePath(ContasSalvas::CHAVE);
    auto salvo = Armazem::leItem(ContasSalvas::CHAVE);
    ASSERT_TRUE(salvo);
    std::filesystem::remove(item);
    std::filesystem::create_directories(item / "ocupado");

    ambrel::util::TraceCapture trace;
    EXPECT_FALSE(ContasSalvas::atualiza("ana", "ana", "nova"));
    EXPECT_FALSE(ContasSalvas::remove("bruno"));
    EXPECT_TRUE(mencionaFalha(trace.lines(), "writing the saved accounts")) << ::testing::PrintToString(trace.lines());
    EXPECT_TRUE(mencionaFalha(trace.lines(), "removing the saved accounts")) << ::testing::PrintToString(trace.lines());

    // With the folder gone the old item comes back as it was: nothing changed.
    std::filesystem::remove_all(item);
    Armazem::gravaItem(ContasSalvas::CHAVE, *salvo);
    EXPECT_EQ(ContasSalvas::lista(), (std::vector<Conta>{{"bruno", "b"}, {"ana", "velha"}}));
}

TEST_F(ContasSalvasFalha, ASuccessfulWriteTracesNothing) {
    ambrel::util::TraceCapture trace;
    EXPECT_TRUE(ContasSalvas::registra("ana", "s"));
    EXPECT_TRUE(ContasSalvas::atualiza("ana", "Ana", "t"));
    EXPECT_TRUE(ContasSalvas::remove("ANA"));
    EXPECT_TRUE(trace.lines().empty()) << ::testing::PrintToString(trace.lines());
}
