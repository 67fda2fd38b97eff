// The login screen when the saved accounts cannot be written: no message
// claims a change that did not happen.
#include "Cena.h"

#include "launcher/ContasSalvas.h"
#include "launcher/Desenho.h"
#include "launcher/ListaContas.h"

#include "platform/display/TextField.h"
#include "platform/fs/EncryptedLocalStore.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace launcher;
using namespace launcher::teste;
using namespace ambrel;

namespace {
const char* kNaoGravou = "Não foi possível gravar as contas no aparelho.";

// From now on the item cannot be replaced: a folder with something in it
// stands where its file goes.
void bloqueiaGravacao() {
    auto item = EncryptedLocalStore::itemFilePath(ContasSalvas::CHAVE);
    std::filesystem::remove(item);
    std::filesystem::create_directories(item / "ocupado");
}

std::shared_ptr<TelaLogin> editandoAna(Cena& c) {
    ContasSalvas::registra("bruno", "s-bruno");
    ContasSalvas::registra("ana", "s-ana");
    auto t = c.tela();
    c.toca(t->listaContas()->botoesEditar().at(0));
    return t;
}
} // namespace

TEST(TelaLoginGravacao, SalvarThatCannotWriteSaysSoAndKeepsTheForm) {
    Cena c;
    auto t = editandoAna(c);
    ASSERT_EQ(t->modo(), "edita");
    bloqueiaGravacao();
    t->campoSenha()->setText("nova");
    c.toca(t->botaoEnviar());
    EXPECT_EQ(t->modo(), "edita");
    EXPECT_EQ(t->textoMensagem(), kNaoGravou);
    EXPECT_EQ(t->campoMensagem()->textColor(), cor::ERRO);
    EXPECT_EQ(t->campoSenha()->text(), "nova");
    EXPECT_EQ(c.eventos["complete"], 0);
}

TEST(TelaLoginGravacao, ARemovalThatCannotWriteSaysSoAndDisarmsTheLink) {
    Cena c;
    auto t = editandoAna(c);
    bloqueiaGravacao();
    c.toca(t->linkRemover());
    c.toca(t->linkRemover());
    EXPECT_EQ(t->modo(), "edita");
    EXPECT_EQ(t->textoMensagem(), kNaoGravou);
    EXPECT_EQ(t->linkRemover()->text(), "Remover esta conta do aparelho");
}

TEST(TelaLoginGravacao, TheSignInTellsWhetherTheAccountWasSaved) {
    Cena c;
    auto t = c.tela();
    EXPECT_FALSE(t->guardaLogin("ivo", "pw", false));
    EXPECT_TRUE(t->guardaLogin("ivo", "pw", true));
    bloqueiaGravacao();
    EXPECT_FALSE(t->guardaLogin("ivo", "pw2", true));
}
