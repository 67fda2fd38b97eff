// The game's character creation ("visualizeregister") and tutorial progress
// ("updateplayernovice") services, the partner notification and the list of
// characters: what each takes, what it refuses and with which message, and
// that bad input is refused with an answer, never a server error.

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/DevServer.h"
#include "tests/devserver/Answers.h"
#include "tests/devserver/GameLoginClient.h"

namespace {

using ambrel::devserver::test::answered;
using ambrel::devserver::test::attribute;
using ambrel::devserver::test::formEncode;
using ambrel::devserver::test::GameSession;
using ambrel::testing::DevServer;
using Fields = std::map<std::string, std::string>;

// Joins the fields in the map's key order, not in the order they were written. Only the values are
// escaped, so the keys must be plain names: {"b": "2", "a": " x"} gives "a=%20x&b=2".
std::string encoded(const Fields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) out += (out.empty() ? "" : "&") + k + "=" + formEncode(v);
    return out;
}

// The parts of a service answer the tests compare. The attributes stay text, so type is "0" or "1"
// and not a number; a request that got no answer leaves status 0 and empty texts.
struct Result {
    int status = 0;
    std::string value, type, message;
};

Result resultOf(const httplib::Result& res) {
    if (!res) return {};
    return {res->status, attribute(res->body, "result", "value"), attribute(res->body, "result", "type"),
            attribute(res->body, "result", "message")};
}

// teste's creation request as the shell sends it (role 3, the name as typed).
Fields creation(const std::string& key, const std::string& nickname = " Aurelia ") {
    // These defaults form a request the service accepts once the key is right, so a test that
    // changes one field knows which field caused the refusal.
    return {{"client", "false"}, {"userid", "1002"}, {"username", "teste"}, {"playfb", "0"},
            {"nickname", nickname},  {"sex", "1"},        {"camp", "1"},         {"icon", "3"},
            {"site", "local"},       {"key", key},        {"ran", "0.4217"}};
}

// Creation travels as a GET with everything in the query, unlike saveNovice, which puts the same
// encoding into a POST body.
Result create(httplib::Client& client, const Fields& fields) {
    return resultOf(client.Get("/game/visualizeregister?" + encoded(fields)));
}

Result saveNovice(httplib::Client& client, const Fields& fields) {
    return resultOf(client.Post("/game/updateplayernovice", encoded(fields), "application/x-www-form-urlencoded"));
}

// Gives a JSON null when the login has no character, which the tests check with is_null().
nlohmann::json characterOf(DevServer& server, const std::string& login) {
    for (const auto& c : server.characters())
        if (c["login"] == login) return c;
    return nullptr;
}

// Without an answer the words "no answer" come back, so the comparison in the test fails and shows
// the reason instead of reading an empty result.
std::string roleListItem(httplib::Client& client, const std::string& login, const char* attributeName) {
    auto res = client.Get("/game/loginselectlist?username=" + login + "&site=local&rnd=0.5");
    return res ? attribute(res->body, "Item", attributeName) : "no answer";
}

// uncompress takes the room in n and leaves the real length there, to which the buffer is then
// cut. The room is 65536 bytes; a longer text fails too and comes back as "<not zlib>".
std::string inflated(const std::string& z) {
    std::string out(1 << 16, '\0');
    uLongf n = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()), z.size()) !=
        Z_OK)
        return "<not zlib>";
    out.resize(n);
    return out;
}

class Creation : public ::testing::Test {
protected:
    // The server has to be declared before the client, whose initializer asks it for the port.
    // Googletest makes a new fixture for each test, so no character or login carries over.
    DevServer server_;
    httplib::Client client_{"127.0.0.1", server_.port()};
};

TEST_F(Creation, AnAccountWithoutACharacterGetsOneNamedAsTrimmedAndTheRoleListShowsIt) {
    EXPECT_EQ(roleListItem(client_, "teste", "Active"), "false");
    EXPECT_TRUE(characterOf(server_, "teste").is_null());
    GameSession session(client_, "teste", "senha2", 1002, "4711");

    const Result first = create(client_, creation(session.key));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.value, "true");
    EXPECT_EQ(first.type, "0");
    EXPECT_EQ(first.message, "");

    EXPECT_EQ(roleListItem(client_, "teste", "Active"), "true");
    EXPECT_EQ(roleListItem(client_, "teste", "NickName"), "Aurelia");
    // Compares the whole object, so an additional key or a number stored as text would fail as
    // well. noviceProcess stays null until tutorial progress is saved.
    EXPECT_EQ(characterOf(server_, "teste"),
              nlohmann::json({{"login", "teste"},
                              {"userId", 1002},
                              {"nickname", "Aurelia"},
                              {"sex", 1},
                              {"icon", 3},
                              {"noviceProcess", nullptr}}));
    // Another name is sent here, so the refusal can only come from the account having a character
    // and not from the name being taken.
    const Result again = create(client_, creation(session.key, "Outro nome"));
    EXPECT_EQ(again.value, "false");
    EXPECT_EQ(again.type, "1");
    EXPECT_EQ(again.message, "Esta conta já tem um personagem.");

    // The request log keeps the name as it was sent, blanks and all.
    bool logged = false;
    for (const auto& r : server_.log())
        logged = logged || (r["path"] == "/game/visualizeregister" &&
                            r["query"].get<std::string>().find("nickname=%20Aurelia%20") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(Creation, RefusesMissingMalformedAndWrongFieldsAndBadNamesWithAMessageNeverAServerError) {
    GameSession session(client_, "teste", "senha2", 1002, "31337");
    // One refused request: the valid fields with some replaced and some left out. A null message
    // means the text about a missing field, put together from the first erased name.
    struct Case {
        const char* what;
        Fields change;                  // fields given other values
        std::vector<const char*> erase; // fields left out
        const char* message;
    };
    const std::string missing = "Pedido inválido: falta o campo ";
    std::vector<Case> cases;
    for (const char* field : {"username", "site", "userid", "key", "nickname", "sex", "camp", "icon"})
        cases.push_back({field, {}, {field}, nullptr});
    // Name lengths count UTF-8 bytes after trimming, from 4 to 12: "中中中中a" is 4 x 3 + 1 = 13 bytes
    // in 5 characters and too long, while "  abc\t" is 3 bytes and too short. The userid of 20
    // nines is above the largest unsigned 64-bit number, 18446744073709551615, and must be refused
    // as no number rather than wrap round to some other id.
    const struct {
        const char* what;
        Fields change;
        const char* message;
    } table[] = {
        {"userid not a number", {{"userid", "12a"}}, "Pedido inválido: o campo userid não é um número."},
        {"userid empty", {{"userid", ""}}, "Pedido inválido: o campo userid não é um número."},
        {"userid of 20 digits", {{"userid", "99999999999999999999"}},
         "Pedido inválido: o campo userid não é um número."},
        {"sex negative", {{"sex", "-1"}}, "Pedido inválido: o campo sex não é um número."},
        {"camp a word", {{"camp", "um"}}, "Pedido inválido: o campo camp não é um número."},
        {"icon a fraction", {{"icon", "3.0"}}, "Pedido inválido: o campo icon não é um número."},
        {"another site", {{"site", "outro"}}, "Site inválido."},
        {"empty site", {{"site", ""}}, "Site inválido."},
        {"no such account", {{"username", "ninguem"}}, "Conta não encontrada."},
        {"an account without a game role", {{"username", "bloqueado"}}, "Conta não encontrada."},
        {"userid of another role", {{"userid", "1001"}}, "Usuário inválido."},
        {"key of another session", {{"key", GameSession::md5Hex("1")}}, "Sessão inválida: entre no jogo de novo."},
        {"key empty", {{"key", ""}}, "Sessão inválida: entre no jogo de novo."},
        {"key that is the tempPassword itself", {{"key", "31337"}}, "Sessão inválida: entre no jogo de novo."},
        {"camp 2", {{"camp", "2"}}, "Facção inválida."},
        {"camp 0", {{"camp", "0"}}, "Facção inválida."},
        {"sex 0 with icon 3", {{"sex", "0"}}, "Personagem inválido: sexo e ícone não combinam."},
        {"sex 1 with icon 4", {{"icon", "4"}}, "Personagem inválido: sexo e ícone não combinam."},
        {"sex 2", {{"sex", "2"}, {"icon", "1"}}, "Personagem inválido: sexo e ícone não combinam."},
        {"icon 7", {{"sex", "0"}, {"icon", "7"}}, "Personagem inválido: sexo e ícone não combinam."},
        {"empty name", {{"nickname", ""}}, "Digite o nome do personagem."},
        {"blanks only", {{"nickname", " \t \r\n"}}, "Digite o nome do personagem."},
        {"3 bytes", {{"nickname", "abc"}}, "O nome é curto demais (mínimo de 4 bytes)."},
        {"3 bytes in blanks", {{"nickname", "  abc\t"}}, "O nome é curto demais (mínimo de 4 bytes)."},
        {"13 bytes", {{"nickname", "abcdefghijklm"}}, "O nome é longo demais (máximo de 12 bytes)."},
        {"13 bytes in 5 characters", {{"nickname", "中中中中a"}}, "O nome é longo demais (máximo de 12 bytes)."},
        {"bytes that are no UTF-8", {{"nickname", "\xff\xfe" "abcd"}}, "O nome tem caracteres inválidos."},
        {"a forbidden character", {{"nickname", "ab#cd"}}, "O nome contém caracteres proibidos."},
        {"a forbidden word in capitals", {{"nickname", "xAdminx"}}, "O nome contém palavras proibidas."},
        {"a forbidden word at the start", {{"nickname", "GMaster"}}, "O nome contém palavras proibidas."},
        {"the name of a world character", {{"nickname", "demo"}}, "Este nome já está em uso."},
        {"a character named after its login", {{"nickname", " BANIDO "}}, "Este nome já está em uso."},
    };
    for (const auto& t : table) cases.push_back({t.what, t.change, {}, t.message});

    // The cases share one server, one login and one account. If any of them created the character,
    // the later ones would meet an account that already has one and report the wrong message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from a new copy of the valid fields, with the name free of blanks so
        // that only the table brings them in.
        Fields fields = creation(session.key, "Aurelia");
        for (const auto& [k, v] : c.change) fields[k] = v;
        for (const char* k : c.erase) fields.erase(k);
        const Result r = create(client_, fields);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.value, "false");
        EXPECT_EQ(r.type, "1");
        // The service refuses with HTTP 200 and puts the reason into the message. erase.front()
        // needs an entry, so a case with a null message must name an erased field; for "icon" the
        // text ends in "falta o campo icon.".
        EXPECT_EQ(r.message, c.message ? std::string(c.message) : missing + c.erase.front() + ".");
    }
    EXPECT_TRUE(characterOf(server_, "teste").is_null()) << "no refusal creates anything";

    // 12 bytes in 4 characters pass; the key's digits may be capitals.
    std::string upperKey = session.key;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& ch : upperKey) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Four characters of 3 bytes make exactly 12, the longest name allowed, and the count of
    // characters plays no part.
    const Result ok = create(client_, creation(upperKey, "中文名字"));
    EXPECT_EQ(ok.value, "true");
    EXPECT_EQ(characterOf(server_, "teste")["nickname"], "中文名字");
}

// Two logins of the same account in a row: the second replaces the key of the first. The refused
// request leaves no character behind, so the second key can still create one.
TEST_F(Creation, TheKeyIsThatOfTheLastSuccessfulLogin) {
    GameSession first(client_, "teste", "senha2", 1002, "111");
    GameSession second(client_, "teste", "senha2", 1002, "222");
    EXPECT_EQ(create(client_, creation(first.key)).message, "Sessão inválida: entre no jogo de novo.");
    EXPECT_EQ(create(client_, creation(second.key)).value, "true");
}

TEST_F(Creation, FaultsApplyToTheService) {
    GameSession session(client_, "teste", "senha2", 1002, "5");
    // Two statuses are scripted but only one request is made under them, so it is the 500 that
    // must come.
    server_.setFault({{"path", "/game/visualizeregister"}, {"statuses", {500, 200}}});
    EXPECT_TRUE(answered(client_.Get("/game/visualizeregister?" + encoded(creation(session.key))), 500));
    EXPECT_TRUE(characterOf(server_, "teste").is_null()) << "a scripted status answers instead of the service";
    server_.setFault({{"path", "/game/visualizeregister"}, {"drop", true}});
    // A dropped connection gives an empty result, which converts to false.
    EXPECT_FALSE(client_.Get("/game/visualizeregister?" + encoded(creation(session.key))));
    server_.clearFaults();
    // This success also shows that the dropped request created nothing, since an account with a
    // character would be refused.
    EXPECT_EQ(create(client_, creation(session.key)).value, "true");
}

TEST_F(Creation, CharactersListTheWorldsThenTheCreatedOnesAndAreNotLogged) {
    const auto before = server_.characters();
    // An ASSERT, because the entries 0 and 1 are read next and a shorter list has nothing there.
    ASSERT_EQ(before.size(), 2u) << before.dump();
    EXPECT_EQ(before[0], nlohmann::json({{"login", "demo"},
                                         {"userId", 1001},
                                         {"nickname", "Demo"},
                                         {"sex", nullptr},
                                         {"icon", nullptr},
                                         {"noviceProcess", nullptr}}));
    EXPECT_EQ(before[1]["login"], "banido");
    EXPECT_EQ(before[1]["nickname"], "banido") << "a role without nickName is named after its login";
    GameSession session(client_, "teste", "senha2", 1002, "9");
    ASSERT_EQ(create(client_, creation(session.key)).value, "true");
    const auto after = server_.characters();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2]["nickname"], "Aurelia");
    // The list was fetched twice above, so an entry for it would be in the log by now if such
    // calls were recorded.
    for (const auto& r : server_.log()) EXPECT_NE(r["path"], "/_control/characters");
}

TEST_F(Creation, TutorialProgressIsRecordedForTheSessionsCharacter) {
    GameSession session(client_, "teste", "senha2", 1002, "808");
    // A valid progress request except that no character exists yet. The cases below change one
    // thing each, and the last one changes nothing.
    const Fields good{{"op", "1"}, {"userid", "1002"}, {"noviceprocess", "0"},
                      {"tutorial", "0"}, {"key", session.key}, {"rnd", "0.77"}};
    // No character exists during these cases, yet only the last one is refused for that. The other
    // messages therefore also fix the order: fields, role and key are checked before the character
    // is looked for.
    const struct {
        const char* what;
        Fields change;
        const char* erase;
        const char* message;
    } cases[] = {
        {"no op", {}, "op", "Pedido inválido: falta o campo op."},
        {"no userid", {}, "userid", "Pedido inválido: falta o campo userid."},
        {"no noviceprocess", {}, "noviceprocess", "Pedido inválido: falta o campo noviceprocess."},
        {"no key", {}, "key", "Pedido inválido: falta o campo key."},
        {"op 2", {{"op", "2"}}, nullptr, "Operação inválida."},
        {"userid a word", {{"userid", "x"}}, nullptr, "Pedido inválido: o campo userid não é um número."},
        {"progress a fraction", {{"noviceprocess", "1.5"}}, nullptr,
         "Pedido inválido: o campo noviceprocess não é um número."},
        {"progress empty", {{"noviceprocess", ""}}, nullptr,
         "Pedido inválido: o campo noviceprocess não é um número."},
        {"progress a lone sign", {{"noviceprocess", "-"}}, nullptr,
         "Pedido inválido: o campo noviceprocess não é um número."},
        {"no such role", {{"userid", "4242"}}, nullptr, "Conta não encontrada."},
        {"key of another session", {{"key", GameSession::md5Hex("809")}}, nullptr,
         "Sessão inválida: entre no jogo de novo."},
        {"before the character exists", {}, nullptr, "Esta conta ainda não tem personagem."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fields fields = good;
        for (const auto& [k, v] : c.change) fields[k] = v;
        // The test for null is needed: erase would turn the pointer into a std::string, which is
        // undefined for null.
        if (c.erase) fields.erase(c.erase);
        const Result r = saveNovice(client_, fields);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.value, "false");
        EXPECT_EQ(r.type, "1");
        EXPECT_EQ(r.message, c.message);
    }

    // The loop below reads the stored progress of this character, so the test stops here if it was
    // not created.
    ASSERT_EQ(create(client_, creation(session.key)).value, "true");
    // The progress is signed, so "-5" passes although a lone "-" does not. Saving -5 after 19000
    // shows that the last value is kept and not the highest, and "0" is stored as the number 0,
    // distinct from the null at the start.
    for (const auto& [value, kept] : {std::pair{"0", 0}, std::pair{"19000", 19000}, std::pair{"-5", -5}}) {
        Fields fields = good;
        fields["noviceprocess"] = value;
        const Result r = saveNovice(client_, fields);
        EXPECT_EQ(r.value, "true") << value;
        EXPECT_EQ(r.type, "0");
        EXPECT_EQ(characterOf(server_, "teste")["noviceProcess"], kept);
    }
    // The form is the POST body; a GET is not the service.
    EXPECT_TRUE(answered(client_.Get("/game/updateplayernovice?" + encoded(good)), 404));
}

TEST_F(Creation, PartnerNotificationsAreAnsweredAndLogged) {
    auto res = client_.Get("/parceiro/12/playerNotify?username=teste&site=kelvia_12&type=4&rnd=0.3");
    // An ASSERT, because the next line reads the body through res, which is undefined when no
    // answer came.
    ASSERT_TRUE(answered(res, 200));
    EXPECT_EQ(res->body, "ok");
    const auto log = server_.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["method"], "GET");
    EXPECT_EQ(log.back()["path"], "/parceiro/12/playerNotify");
    // The log keeps the query as one undecoded text without the question mark, in the order the
    // client sent it.
    EXPECT_EQ(log.back()["query"], "username=teste&site=kelvia_12&type=4&rnd=0.3");

    // Exactly one part that is not empty must stand between "/parceiro/" and "/playerNotify";
    // these paths have two, an empty one and none.
    for (const char* path : {"/parceiro/12/a/playerNotify", "/parceiro//playerNotify", "/parceiro/playerNotify"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(answered(client_.Get(path), 404));
    }
    EXPECT_TRUE(answered(client_.Post("/parceiro/12/playerNotify", "", "text/plain"), 404));
    // The fault is given with a small "n" in "playernotify" while the request has a capital one,
    // and it still applies: the path of a fault is matched without regard to case.
    server_.setFault({{"path", "/parceiro/12/playernotify"}, {"drop", true}});
    EXPECT_FALSE(client_.Get("/parceiro/12/playerNotify?username=teste"));
}

// A world of its own: teste's scripted answers, and word lists of its own.
nlohmann::json demoWith(const std::function<void(nlohmann::json&)>& change) {
    // The changes are made on a copy of the demo description, so one test's world does not leak
    // into another's.
    auto d = DevServer::demoPlain();
    change(d);
    return d;
}

// Returns a reference into the description, so that an assignment through it changes the world
// being built. An unknown login throws, since the test would otherwise run against an unchanged
// world.
nlohmann::json& roleOf(nlohmann::json& description, const std::string& login) {
    for (auto& a : description["accounts"])
        if (a["login"] == login) return a["game"];
    throw std::runtime_error("no account " + login);
}

TEST(CreationScript, TheAccountsScriptedAnswersComeFirstThenTheChecks) {
    // The script holds two answers, used up one per request in this order. The type is a number
    // here and comes back as the text of an attribute.
    DevServer server(demoWith([](nlohmann::json& d) {
                         roleOf(d, "teste")["creation"] = nlohmann::json::parse(R"([
                             {"value": "false", "type": 1, "message": "Nome reservado para um evento."},
                             {"value": "true", "type": 3}])");
                     }).dump());
    httplib::Client client("127.0.0.1", server.port());
    // No login yet and no key: the script answers all the same.
    Fields noKey = creation("");
    // Left out altogether, where an empty key would still count as a field that was sent. The
    // usual checks would refuse this request with another message.
    noKey.erase("key");
    const Result refused = create(client, noKey);
    EXPECT_EQ(refused.value, "false");
    EXPECT_EQ(refused.type, "1");
    EXPECT_EQ(refused.message, "Nome reservado para um evento.");
    EXPECT_TRUE(characterOf(server, "teste").is_null());

    // The key "0" belongs to no login, and the scripted success ignores that too. Its type 3 is
    // passed on in place of the usual 0, and the message the script leaves out arrives empty. The
    // name is trimmed as in an ordinary creation.
    const Result type3 = create(client, creation("0", " Lumen "));
    EXPECT_EQ(type3.value, "true");
    EXPECT_EQ(type3.type, "3");
    EXPECT_EQ(type3.message, "");
    EXPECT_EQ(characterOf(server, "teste")["nickname"], "Lumen") << "a scripted success creates the character";
    EXPECT_EQ(characterOf(server, "teste")["icon"], 3);

    // The script is used up by now. The login supplies a valid key, so the third request gets past
    // the session check and is refused for the character the second one made.
    GameSession session(client, "teste", "senha2", 1002, "1");
    EXPECT_EQ(create(client, creation(session.key)).message, "Esta conta já tem um personagem.")
        << "then the service checks as usual";
}

TEST(CreationScript, TheNameCheckReadsTheWordListTheWorldServes) {
    // One way of giving the world its word list, with the second line that must then be served,
    // names it refuses and one it accepts.
    struct World {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        std::string servedLine2;
        std::vector<std::pair<const char*, const char*>> refused; // name, message
        const char* accepted;
    };
    // Words match in any case and anywhere in the name: "Lobo" stops "o LOBO mau". The accepted
    // names hold "admin" or "#", which the demo world refuses, so a world's own list replaces the
    // default one. "Sir Admin.gm" is also exactly 12 bytes. In the second world the "|" at the end
    // of "bobo|" leaves an empty last word, which must not match every name.
    const World worlds[] = {
        {"the description's words",
         [](nlohmann::json& d) { d["game"]["words"] = {{"chars", "#"}, {"names", {"zorro", "Lobo"}}}; },
         "zorro|Lobo",
         {{"Zorroman", "O nome contém palavras proibidas."},
          {"o LOBO mau", "O nome contém palavras proibidas."},
          {"a#bcd", "O nome contém caracteres proibidos."}},
         "Sir Admin.gm"},
        {"a two-line list given as a file",
         [](nlohmann::json& d) { d["files"]["template/zip_dirty.txt"] = {{"zlib", "$\nbobo|"}}; },
         "bobo|",
         {{"Bobo Rei", "O nome contém palavras proibidas."}, {"a$bcd", "O nome contém caracteres proibidos."}},
         "admin#1"},
    };
    for (const auto& w : worlds) {
        SCOPED_TRACE(w.what);
        // Each world gets a server of its own, so the account has no character when its names are
        // tried.
        DevServer server(demoWith(w.change).dump());
        httplib::Client client("127.0.0.1", server.port());
        auto list = client.Get("/template/zip_dirty.txt");
        ASSERT_TRUE(answered(list, 200));
        const std::string text = inflated(list->body);
        // Cuts out the second line: "$\nbobo|" gives "bobo|". With no further line break the find
        // below returns npos and substr takes the rest.
        const auto second = text.substr(text.find('\n') + 1);
        EXPECT_EQ(second.substr(0, second.find('\n')), w.servedLine2);
        GameSession session(client, "teste", "senha2", 1002, "77");
        // The refused names come first, because the accepted one creates the character and any
        // later request would be refused for that instead.
        for (const auto& [name, message] : w.refused)
            EXPECT_EQ(create(client, creation(session.key, name)).message, message) << name;
        EXPECT_EQ(create(client, creation(session.key, w.accepted)).value, "true") << w.accepted;
    }
}

} // namespace
