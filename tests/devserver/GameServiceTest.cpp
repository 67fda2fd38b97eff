// The game's login web service of the development server: the role list,
// the RSA-encrypted login with its scripted queue, the error report, and the
// configuration that carries the site's public key.

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

#include "devserver/GameService.h"
#include "support/DevServer.h"
#include "tests/devserver/Answers.h"
#include "tests/devserver/GameLoginClient.h"

namespace {

using ambrel::devserver::GameService;
using ambrel::devserver::test::answered;
using ambrel::devserver::test::attribute;
using ambrel::devserver::test::base64;
using ambrel::devserver::test::formEncode;
using ambrel::devserver::test::jsonBody;
using ambrel::devserver::test::PublicKey;
using ambrel::testing::DevServer;

class GameLogin : public ::testing::Test {
protected:
    // Reads the configuration before making the key, which is why the key is a pointer filled in
    // here and not a plain member.
    GameLogin() : client_("127.0.0.1", server_.port()) {
        auto config = client_.Get("/config.xml");
        if (config) config_ = config->body;
        key_ = std::make_unique<PublicKey>(attribute(config_, "RSAKey", "PublicKeyModulus"),
                                           attribute(config_, "RSAKey", "publicExponent"));
    }

    // Returns the token that the launcher service calls "ficha", or an empty text when the sign-in
    // gave none, so callers check for that before going on.
    std::string signIn(const std::string& login, const std::string& senha) {
        auto res = client_.Post("/api/launcher", nlohmann::json{{"login", login}, {"senha", senha}}.dump(),
                                "application/json");
        const auto body = jsonBody(res);
        return body.is_object() && body.contains("ficha") ? body["ficha"].get<std::string>() : std::string();
    }

    // One login try; the answer's XML.
    std::string login(const std::string& packed, const std::string& site = "local", const char* path = "/game/login") {
        // The padding is random, so the same packed text gives another "p" at each call. The
        // server can recognise a repeated try only by what it decrypts.
        const std::string form =
            "p=" + formEncode(key_->encrypt(packed)) + "&site=" + site + "&playfb=0&p2=&client=false";
        auto res = client_.Post(path, form, "application/x-www-form-urlencoded");
        // Refusals come with status 200 as well; what happened is told by the message in the XML.
        EXPECT_TRUE(answered(res, 200));
        return res ? res->body : std::string();
    }

    // Members are constructed in the order they are declared, and client_ needs the port of a
    // running server_.
    DevServer server_;
    httplib::Client client_;
    std::string config_;
    std::unique_ptr<PublicKey> key_;
};

TEST_F(GameLogin, ConfigurationNamesTheServicesBelowThisServerAndCarriesAWorkingPublicKey) {
    const std::string base = server_.baseUrl();
    // A placeholder left unfilled would show up here.
    EXPECT_EQ(config_.find("{BASE}"), std::string::npos) << config_;
    EXPECT_EQ(attribute(config_, "REQUEST_PATH", "value"), base + "/game/");
    EXPECT_EQ(attribute(config_, "TEMPLATE_PATH", "value"), base + "/template/");
    EXPECT_EQ(attribute(config_, "ResourcePath", "value"), base + "/res/");
    EXPECT_EQ(attribute(config_, "IDIOMAS", "value"), "zh_cn,es,tr,en");
    EXPECT_EQ(attribute(config_, "LANGUAGE", "value"), "zh_cn");
    EXPECT_EQ(attribute(config_, "NODE", "site"), "local");
    EXPECT_EQ(attribute(config_, "SITE", "value"), base + "/site");
    EXPECT_EQ(attribute(config_, "SocktPath", "value"), "");
    EXPECT_NE(config_.find("<update>"), std::string::npos);
    ASSERT_TRUE(key_->valid());
    EXPECT_EQ(key_->modulusBits(), 2048);
    EXPECT_TRUE(key_->oddModulus());
    EXPECT_EQ(key_->exponent(), 65537u);

    // The private key stays outside what the server serves.
    EXPECT_TRUE(std::filesystem::exists(server_.worldDir() / "game-key.pem"));
    // Goes through the whole served tree by file name, so a key file copied into a subfolder is
    // found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.worldDir() / "www"))
        EXPECT_EQ(entry.path().filename().string().find("key"), std::string::npos) << entry.path();
    auto site = client_.Get("/site");
    ASSERT_TRUE(answered(site, 200));
    EXPECT_NE(site->body.find("Ambrel Online"), std::string::npos);
}

TEST_F(GameLogin, RoleListNamesTheAccountsRole) {
    struct Case {
        const char* username;
        const char* site;
        const char* id; // "<none>": no Item
        const char* active;
    };
    const Case cases[] = {{"demo", "local", "1001", "true"},        {"DEMO", "local", "1001", "true"},
                          {"teste", "local", "1002", "false"},      {"bloqueado", "local", "<none>", "<none>"},
                          {"ninguem", "local", "<none>", "<none>"}, {"demo", "outro", "<none>", "<none>"},
                          {"demo", "kelvia_12", "1001", "true"},    {"teste", "kelvia_12", "1002", "false"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username + std::string("@") + c.site);
        auto res =
            client_.Get("/game/loginselectlist?username=" + std::string(c.username) + "&site=" + c.site + "&rnd=0.25");
        ASSERT_TRUE(answered(res, 200));
        EXPECT_EQ(attribute(res->body, "Item", "ID"), c.id) << res->body;
        EXPECT_EQ(attribute(res->body, "Item", "Active"), c.active);
    }
}

TEST_F(GameLogin, DemoAccountWaitsThroughItsQueueThenLogsInAndEachSessionQueuesAgain) {
    const std::string token = signIn("demo", "ambrel123");
    ASSERT_FALSE(token.empty());
    const std::string packed = "demo|" + token + "|4711|1001";

    // The three calls run from left to right, one finished before the next, so their results are
    // successive steps of one queue.
    const std::string first = login(packed), second = login(packed), third = login(packed);
    EXPECT_EQ(attribute(first, "Result", "message"), "5|90000|12");
    // While the session waits no role is given yet, so the id is 0; the real one comes with the
    // success.
    EXPECT_EQ(attribute(first, "Result", "userId"), "0");
    EXPECT_EQ(attribute(second, "Result", "message"), "1|-2|3");
    EXPECT_EQ(attribute(third, "Result", "message"), "Login Succeed");
    EXPECT_EQ(attribute(third, "Result", "userId"), "1001");
    EXPECT_EQ(attribute(third, "Result", "value"), "true");
    EXPECT_EQ(attribute(third, "Result", "Address"), "127.0.0.1");
    EXPECT_EQ(attribute(third, "Result", "Port"), "9");
    // The fourth try with the same text goes straight through: a finished queue does not start
    // over.
    EXPECT_EQ(attribute(login(packed), "Result", "message"), "Login Succeed") << "the queue is played once";

    // A new game start draws a new tempPassword: its session queues again.
    EXPECT_EQ(attribute(login("demo|" + token + "|0|1001", "local", "/game/login2"), "Result", "message"),
              "5|90000|12");

    auto logins = jsonBody(client_.Get("/_control/logins"));
    ASSERT_TRUE(logins.is_array());
    // Four tries with the first text and one with the second: queue answers are recorded like
    // successes. Index 2 is the try that first succeeded.
    ASSERT_EQ(logins.size(), 5u);
    EXPECT_EQ(logins[2]["user"], "demo");
    EXPECT_EQ(logins[2]["token"], token);
    EXPECT_EQ(logins[2]["tokenValid"], true);
    EXPECT_EQ(logins[2]["tempPassword"], "4711");
    EXPECT_EQ(logins[2]["userId"], 1001);
    EXPECT_EQ(logins[2]["message"], "Login Succeed");
    EXPECT_EQ(logins[4]["path"], "/game/login2");
}

TEST_F(GameLogin, RefusalsNameWhatIsWrong) {
    const std::string demo = signIn("demo", "ambrel123");
    const std::string banido = signIn("banido", "banido1");
    const std::string teste = signIn("teste", "senha2");
    ASSERT_FALSE(demo.empty() || banido.empty() || teste.empty());
    struct Case {
        const char* what;
        std::string packed;
        std::string site;
        const char* message;
        const char* userId;
    };
    const Case cases[] = {
        {"site of another node", "demo|" + demo + "|1|1001", "outro", "Parameter Site Data Error", "0"},
        {"token never issued", "demo|0123456789abcdef0123456789abcdef|1|1001", "local", "Login Invalidation", "0"},
        {"token of another login", "demo|" + teste + "|1|1001", "local", "Login Invalidation", "0"},
        {"tempPassword of 8 digits", "demo|" + demo + "|12345678|1001", "local", "Parameter P Data Error", "0"},
        {"tempPassword empty", "demo|" + demo + "||1001", "local", "Parameter P Data Error", "0"},
        {"tempPassword not a number", "demo|" + demo + "|12a|1001", "local", "Parameter P Data Error", "0"},
        {"three fields", "demo|" + demo + "|1", "local", "Parameter P Data Error", "0"},
        {"userId of another role", "demo|" + demo + "|1|1002", "local", "Login Invalidation", "0"},
        {"userId 0", "demo|" + demo + "|1|0", "local", "Login Invalidation", "0"},
        {"account without a character logs in", "teste|" + teste + "|1|1002", "local", "Login Succeed", "1002"},
        {"the partner's site node", "teste|" + teste + "|2|1002", "kelvia_12", "Login Succeed", "1002"},
        {"encoded name", "%64emo|" + demo + "|2|1001", "local", "5|90000|12", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = login(c.packed, c.site);
        EXPECT_EQ(attribute(answer, "Result", "message"), c.message) << answer;
        EXPECT_EQ(attribute(answer, "Result", "userId"), c.userId);
    }

    // "banido": one queue answer, then the ban, every time after.
    const std::string packed = "banido|" + banido + "|99|1003";
    EXPECT_EQ(attribute(login(packed), "Result", "message"), "40|30000|41");
    for (int i = 0; i < 2; ++i) {
        const std::string answer = login(packed);
        EXPECT_EQ(attribute(answer, "Result", "message"), "User IS Forbid");
        EXPECT_EQ(attribute(answer, "Result", "value"), "false");
    }
}

TEST_F(GameLogin, PacketThatIsNotOurCipherIsParameterPDataError) {
    const std::string longName(400, 'x'); // several blocks: still one text
    // Each row fails at a later step: no field, text that cannot be decoded, 3 bytes where a block
    // has 256, and a full block that was not made with this key. The client gets the same message
    // for all four.
    const struct {
        const char* what;
        std::string form;
    } cases[] = {
        {"no p", "site=local"},
        {"not Base64", "p=%21%21%21%21&site=local"},
        {"Base64 of a short block", "p=" + formEncode(base64("abc")) + "&site=local"},
        {"a block of another key", "p=" + formEncode(base64(std::string(256, '\x5a'))) + "&site=local"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = client_.Post("/game/login", c.form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answered(res, 200));
        EXPECT_EQ(attribute(res->body, "Result", "message"), "Parameter P Data Error");
    }
    const std::string token = signIn("demo", "ambrel123");
    // The name alone fills more than one block, so the server has to decrypt the pieces and join
    // them before splitting the text at the bars.
    const std::string answer = login(longName + "|" + token + "|5|1001");
    EXPECT_EQ(attribute(answer, "Result", "message"), "Login Invalidation") << "decrypted, but no such account";
    auto logins = jsonBody(client_.Get("/_control/logins"));
    ASSERT_TRUE(logins.is_array() && !logins.empty());
    // The log holds all 400 characters of the name, which shows that nothing was lost at the
    // border between blocks.
    EXPECT_EQ(logins.back()["user"], longName);
}

TEST_F(GameLogin, ErrorReportIsAnsweredAndLoggedAndFaultsApply) {
    auto res = client_.Get("/game/logReuest?level=5000&text=UserId%3A1001%20%20x&ran=0.5");
    ASSERT_TRUE(answered(res, 200));
    auto log = server_.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["path"], "/game/logReuest");
    // The query is logged as it was sent, still percent-encoded.
    EXPECT_EQ(log.back()["query"], "level=5000&text=UserId%3A1001%20%20x&ran=0.5");

    server_.setFault({{"path", "/game/login"}, {"statuses", {500}}});
    // Faults for different paths stand side by side: setting this one leaves the 500 above in
    // force.
    server_.setFault({{"path", "/game/loginselectlist"}, {"drop", true}});
    EXPECT_TRUE(answered(client_.Post("/game/login", "site=local", "application/x-www-form-urlencoded"), 500));
    EXPECT_FALSE(client_.Get("/game/loginselectlist?username=demo&site=local"));
    // The single 500 is used up, so the form reaches the service, which refuses it because "p" is
    // missing.
    EXPECT_EQ(attribute(client_.Post("/game/login", "site=local", "application/x-www-form-urlencoded")->body, "Result",
                        "message"),
              "Parameter P Data Error");
}

TEST(GameForm, DecodesLikeABrowserForm) {
    // Of two fields with the same name the first is kept. A name without "=" and one with nothing
    // after it both give an empty text, and "+" becomes a space while "%2B" becomes a plus sign.
    const auto form = GameService::parseForm("p=a%2Bb%3D&site=lo+cal&x&p=second&empty=");
    EXPECT_EQ(form.at("p"), "a+b=");
    EXPECT_EQ(form.at("site"), "lo cal");
    EXPECT_EQ(form.at("x"), "");
    EXPECT_EQ(form.at("empty"), "");
    // With false a "+" stays as it is. "%7C" becomes a bar, while "%zz" and the cut-off "%4" are
    // no valid codes and pass through unchanged.
    EXPECT_EQ(GameService::percentDecode("a+b%7C%zz%4", false), "a+b|%zz%4");
}

} // namespace
