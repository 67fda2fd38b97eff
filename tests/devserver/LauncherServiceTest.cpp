// The portal's sign-in service over HTTP.

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <set>

#include "Answers.h"
#include "support/DevServer.h"

namespace {

using ambrel::devserver::test::field;
using ambrel::devserver::test::jsonBody;
using ambrel::devserver::test::text;
using ambrel::testing::DevServer;

// The added account refuses sign-in although its password is right. It is stored as "Suspenso"
// while the table below signs in as "suspenso", so it also covers the case-blind lookup.
nlohmann::json worldWithSuspendedAccount() {
    auto d = DevServer::demoDescription();
    d["accounts"].push_back({{"login", "Suspenso"}, {"senha", "s"}, {"erro", "Conta suspensa até amanhã."}});
    return d;
}

class LauncherService : public ::testing::Test {
protected:
    // Declared before the client, which needs its port; members are built in this order and
    // destroyed in reverse.
    DevServer server{worldWithSuspendedAccount().dump()};
    httplib::Client client{"127.0.0.1", server.port()};

    // Sends the body as it is, so the malformed bodies below reach the server unchanged. The
    // result is false when no answer came, so callers check it before they use "->".
    httplib::Result signIn(const std::string& body) {
        return client.Post("/api/launcher", {{"Accept", "application/json"}}, body, "application/json");
    }
};

TEST_F(LauncherService, AnswersEachAccountCase) {
    struct Case {
        const char* login;
        const char* senha;
        int status;
        const char* storedLogin; // success
        const char* erro;        // refusal
    };
    // Logins match whatever their case and come back as stored, so "DeMo" answers "demo";
    // passwords match exactly, and a trailing space spoils either. An account's own refusal needs
    // its right password: "bloqueado" with "x" gets "Conta bloqueada.", with "y" the general
    // message.
    const Case cases[] = {
        {"demo", "ambrel123", 200, "demo", nullptr},
        {"DeMo", "ambrel123", 200, "demo", nullptr},
        {"teste", "senha2", 200, "teste", nullptr},
        {"suspenso", "s", 401, nullptr, "Conta suspensa até amanhã."},
        {"demo", "AMBREL123", 401, nullptr, "Login ou senha incorretos."},
        {"demo", "ambrel123 ", 401, nullptr, "Login ou senha incorretos."},
        {"demo ", "ambrel123", 401, nullptr, "Login ou senha incorretos."},
        {"ninguem", "x", 401, nullptr, "Login ou senha incorretos."},
        {"", "", 401, nullptr, "Login ou senha incorretos."},
        {"bloqueado", "x", 401, nullptr, "Conta bloqueada."},
        {"bloqueado", "y", 401, nullptr, "Login ou senha incorretos."},
    };
    for (const auto& c : cases) {
        auto res = signIn(nlohmann::json{{"login", c.login}, {"senha", c.senha}}.dump());
        ASSERT_TRUE(res) << c.login;
        EXPECT_EQ(res->status, c.status) << c.login << "/" << c.senha;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
        const auto body = jsonBody(res);
        // Each row sets one of the two pointers, and the null one selects the branch.
        if (c.storedLogin) {
            EXPECT_EQ(field(body, "ok"), true) << c.login;
            EXPECT_EQ(field(body, "login"), c.storedLogin) << c.login;
            EXPECT_TRUE(std::regex_match(text(body, "ficha"), std::regex("[0-9a-f]{32}"))) << body;
        } else {
            EXPECT_EQ(field(body, "ok"), false) << c.login;
            EXPECT_EQ(field(body, "erro"), c.erro) << c.login << "/" << c.senha;
            EXPECT_FALSE(body.contains("ficha"));
        }
    }
}

TEST_F(LauncherService, MalformedRequestsAre400) {
    // The last body holds the byte 0xff, which is never valid in UTF-8.
    for (const char* body : {"", "not json", "[]", "{}", R"({"login":"demo"})", R"({"senha":"ambrel123"})",
                             R"({"login":1,"senha":"ambrel123"})", R"({"login":"demo","senha":null})",
                             "{\"login\":\"demo\",\"senha\":\"\xff\"}"}) {
        auto res = signIn(body);
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
        EXPECT_EQ(jsonBody(res), (nlohmann::json{{"ok", false}, {"erro", "Pedido inválido."}}));
    }
}

TEST_F(LauncherService, EverySignInGetsANewTokenThatTheServerRemembers) {
    // Equal tokens would collapse in the set, so a size of 3 proves that they differ.
    std::set<std::string> fichas;
    for (int i = 0; i < 3; ++i) {
        auto res = signIn(R"({"login":"demo","senha":"ambrel123"})");
        ASSERT_TRUE(res);
        fichas.insert(text(jsonBody(res), "ficha"));
    }
    // A refused sign-in must leave no token behind: the server still has to report 3 below, not 4.
    signIn(R"({"login":"demo","senha":"errada"})");
    EXPECT_EQ(fichas.size(), 3u);
    const auto tokens = server.tokens();
    ASSERT_EQ(tokens.size(), 3u);
    for (const auto& t : tokens) {
        EXPECT_EQ(field(t, "login"), "demo");
        EXPECT_EQ(fichas.count(text(t, "ficha")), 1u);
    }
}

TEST_F(LauncherService, OnlyPostSignsIn) {
    auto res = client.Get("/api/launcher");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
}

} // namespace
