// The notice that asks for the login and the password goes once the player
// types; other notices stay.
#include "Cena.h"

#include "platform/display/TextField.h"

#include <gtest/gtest.h>

using namespace launcher;
using namespace launcher::teste;

TEST(AvisoPreencha, GoesWhenThePlayerTypesInEitherField) {
    for (bool noLogin : {true, false}) {
        SCOPED_TRACE(noLogin ? "login field" : "password field");
        Cena c;
        auto t = c.tela();
        c.toca(t->botaoEnviar());
        ASSERT_EQ(t->textoMensagem(), "Preencha o login e a senha.");
        c.digita(noLogin ? t->campoLogin() : t->campoSenha(), "a");
        c.host->step(1);
        EXPECT_EQ(t->textoMensagem(), "");
    }
}

TEST(AvisoPreencha, ARefusalStaysWhileThePlayerTypes) {
    Cena c;
    auto t = c.tela();
    c.toca(t->botaoEnviar());
    t->senhaRecusada("Login ou senha incorretos.");
    c.digita(t->campoSenha(), "b");
    c.host->step(1);
    EXPECT_EQ(t->textoMensagem(), "Login ou senha incorretos.");
}

TEST(AvisoPreencha, TextSetByCodeLeavesTheNotice) {
    // Only the player's typing answers it: code filling a field sends no change.
    Cena c;
    auto t = c.tela();
    c.toca(t->botaoEnviar());
    t->campoLogin()->setText("eva");
    c.host->step(1);
    EXPECT_EQ(t->textoMensagem(), "Preencha o login e a senha.");
}
