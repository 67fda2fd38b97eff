/*
 * Answers the game's web requests: handle picks the service by path and method, parses the form
 * and returns an answer, or nullopt for a request it doesn't serve. Apart from scripted creation
 * answers, a successful login must come before character creation and saved progress, since it
 * stores the temporary password whose MD5 those two check as the key. Refusals travel inside the
 * XML under status 200. The constructor loads settings, key, word list and first characters;
 * afterwards requests change only the login records, counters, temporary passwords and characters,
 * and mutex_ guards these.
 */
#include "devserver/GameService.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>
#include <iterator>

#include "devserver/BuiltFiles.h"
#include "devserver/Text.h"
#include "devserver/WorldError.h"

namespace fs = std::filesystem;

namespace ambrel::devserver {
namespace {

// Bounds for what a client may make the server keep.
constexpr size_t kMaxLoginRecords = 1000;
constexpr size_t kMaxSessions = 10000;
// Counts characters of the Base64 text, before decoding. It also keeps the length well inside the
// int that EVP_DecodeBlock takes.
constexpr size_t kMaxP = 16384;
// What the client's own word filter reads of a word list at most.
constexpr size_t kMaxWordListBytes = 4u << 20;

// Role index 1 to 6 -> the creation request's sex and icon.
constexpr int kRoles[6][2] = {{1, 1}, {0, 4}, {1, 3}, {0, 6}, {1, 2}, {0, 5}};

// Binary mode keeps every byte as stored, which the compressed word list needs.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw WorldError("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<std::string> base64Decode(std::string text) {
    for (char& c : text) {
        if (c == ' ') c = '+'; // a '+' sent unencoded in a form reads as a blank
    }
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    // EVP_DecodeBlock counts padding as zero bytes, so the real size is found below by taking off
    // one byte per "=". "TWE=" decodes to 3 bytes and shrinks to the 2 of "Ma".
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    if (text.size() >= 1 && text.back() == '=') --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

// Callers rely on the maximum to keep std::stoi and std::stoll in range, so raise it only together
// with the type that receives the number. With a minimum of 1, an empty text fails.
bool allDigits(const std::string& s, size_t minimum, size_t maximum) {
    if (s.size() < minimum || s.size() > maximum) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Empty parts are kept: "a||b" gives three parts and an empty text gives one empty part. The login
// counts on this when it asks for exactly four fields.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// A negative port leaves out both Address and Port, so only the final login answer, which passes
// the socket's host and port, can carry them.
std::string answerXml(const std::string& message, long long userId, bool refused, const std::string& address = {},
                      int port = -1) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Result message=\"" + xmlEscaped(message) +
                      "\" userId=\"" + std::to_string(userId) + "\" value=\"" + (refused ? "false" : "true") + "\"";
    if (port >= 0) xml += " Address=\"" + xmlEscaped(address) + "\" Port=\"" + std::to_string(port) + "\"";
    return xml + "/>\n";
}

// The answer of the creation and tutorial-progress services.
std::string resultXml(const std::string& value, int type, const std::string& message) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<result value=\"" + xmlEscaped(value) + "\" type=\"" +
           std::to_string(type) + "\" message=\"" + xmlEscaped(message) + "\"/>\n";
}

// Allows one leading minus and then 1 to 9 digits. "-5" has one digit left to check and passes;
// "-" and the empty text have none and fail.
bool wholeNumber(const std::string& s) {
    const size_t digits = s.size() - (s.rfind('-', 0) == 0 ? 1 : 0);
    return allDigits(s.substr(s.size() - digits), 1, 9);
}

} // namespace

// Owns the private key. EVP_PKEY_free accepts null, so a Key whose reading failed can be destroyed
// too.
struct GameService::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

GameService::GameService(const fs::path& worldDir, Accounts accounts, const LauncherService& portal)
    : accounts_(std::move(accounts)), portal_(portal) {
    std::error_code ec;
    // Without game.json the service stays up with no key, settings or characters, so decrypt fails
    // for each login and the other services refuse or list nothing.
    if (!fs::exists(GameSettings::fileIn(worldDir), ec)) return;
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, which the
    // next line reports as a WorldError.
    const auto settings = nlohmann::json::parse(readAll(GameSettings::fileIn(worldDir)), nullptr, false);
    if (settings.is_discarded()) throw WorldError("game.json: not valid JSON");
    settings_ = GameSettings::fromJson(settings);
    const std::string pem = readAll(privateKeyFileIn(worldDir));
    // The BIO reads straight from pem's memory without copying it, so pem must live until the key
    // has been read.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    key_ = std::make_unique<Key>();
    key_->pkey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!key_->pkey) throw WorldError("game-key.pem: not a private key");

    // The name check reads the word list the world serves, as the client does.
    const fs::path words = worldDir / "www" / "template" / "zip_dirty.txt";
    if (fs::exists(words, ec)) {
        // A missing list, or one that doesn't inflate within the limit, leaves nameRules_ as
        // default-constructed instead of stopping the start.
        if (auto text = zlibInflate(readAll(words), kMaxWordListBytes)) nameRules_ = NameRules::fromWordList(*text);
    }
    for (const auto& a : accounts_.list()) {
        // Accounts without an active role get no entry here; their character comes from
        // createCharacter. An empty nickname falls back to the login.
        if (a.game && a.game->active)
            characters_.push_back({a.login, a.game->userId, a.game->nickName.empty() ? a.login : a.game->nickName,
                                   std::nullopt, std::nullopt, std::nullopt});
    }
}

// Defined here because deleting key_ needs the complete Key, which the header only declares.
GameService::~GameService() = default;

std::string GameService::percentDecode(const std::string& text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a stray or cut-off "%" is copied as it stands:
        // "%41%4" becomes "A%4".
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else if (text[i] == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The first value of a repeated name wins, and a name without "=" gets an empty value: "a=1&a=2&b"
// gives a "1" and b "". Splitting comes before decoding, so an encoded "&" or "=" stays part of
// its value.
std::map<std::string, std::string> GameService::parseForm(const std::string& text) {
    std::map<std::string, std::string> out;
    for (const auto& pair : split(text, '&')) {
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        const std::string name = percentDecode(pair.substr(0, eq), true);
        if (!out.count(name)) out[name] = eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1), true);
    }
    return out;
}

std::optional<GameService::Answer> GameService::handle(const std::string& method, const std::string& path,
                                                       const std::string& query, const std::string& body) {
    if (path == "/game/loginselectlist" && method == "GET") return selectList(parseForm(query));
    if ((path == "/game/login" || path == "/game/login2") && method == "POST") {
        // The form may come in the body (as the shell sends it) or the query.
        auto form = parseForm(body);
        // emplace doesn't overwrite, so a field in the body wins over the same field in the query.
        for (auto& [k, v] : parseForm(query)) form.emplace(k, v);
        return login(path, form);
    }
    if (path == "/game/visualizeregister" && method == "GET") return createCharacter(parseForm(query));
    if (path == "/game/updateplayernovice" && method == "POST") {
        auto form = parseForm(body);
        for (auto& [k, v] : parseForm(query)) form.emplace(k, v);
        return saveNoviceProcess(form);
    }
    if (path == "/game/logreuest" && method == "GET") return Answer{200, "ok", "text/plain; charset=utf-8"};
    return std::nullopt;
}

GameService::Answer GameService::selectList(const std::map<std::string, std::string>& query) const {
    auto get = [&](const char* k) { return query.count(k) ? query.at(k) : std::string(); };
    std::string items;
    const Account* account = accounts_.find(get("username"));
    // An unknown site or account, or one without a game role, gets an empty Result rather than an
    // error. A role without a character is listed with Active "false" and the login as its name.
    if (settings_ && settings_->servesSite(get("site")) && account && account->game) {
        std::lock_guard lock(mutex_);
        const Character* character = characterOf(account->login);
        const auto& role = *account->game;
        items = "  <Item ID=\"" + std::to_string(role.userId) + "\" Active=\"" + (character ? "true" : "false") +
                "\" NickName=\"" + xmlEscaped(character ? character->nickname : account->login) + "\"/>\n";
    }
    return {200, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Result>\n" + items + "</Result>\n"};
}

// Turns p into plain text, or nullopt for the first thing that doesn't fit; login answers all of
// these with one message. RSA works on blocks of the key's size, so a 1024-bit key takes 128 bytes
// at a time, and 256 bytes of cipher are two blocks whose plain parts are joined in order.
std::optional<std::string> GameService::decrypt(const std::string& p) const {
    if (!key_ || p.size() > kMaxP) return std::nullopt;
    const auto cipher = base64Decode(p);
    const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key_->pkey));
    if (!cipher || cipher->empty() || cipher->size() % block != 0) return std::nullopt;
    std::string plain;
    for (size_t at = 0; at < cipher->size(); at += block) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_->pkey, nullptr),
                                                                        EVP_PKEY_CTX_free);
        if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
            return std::nullopt;
        std::string out(block, '\0');
        // In: the room in out. Out: the bytes really written, which are fewer than a block because
        // the padding is removed.
        size_t outSize = out.size();
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outSize,
                             reinterpret_cast<const unsigned char*>(cipher->data() + at), block) != 1)
            return std::nullopt;
        plain.append(out.data(), outSize);
    }
    return plain;
}

// Checks the decrypted fields, the site, the token and the user id, in that order, then plays the
// role's queue and last gives its final answer. Each way out goes through finish, so refused tries
// are recorded too, with the fields known by then.
GameService::Answer GameService::login(const std::string& path, const std::map<std::string, std::string>& form) {
    auto get = [&](const char* k) { return form.count(k) ? form.at(k) : std::string(); };
    nlohmann::json record{{"path", path}, {"site", get("site")}, {"client", get("client")}, {"tokenValid", false}};
    // Takes mutex_ itself, and std::mutex can't be locked twice by one thread, so the caller must
    // have let go of it; hence the small lock blocks further down. It moves record away and may
    // run only once per login.
    auto finish = [&](const std::string& xml, const std::string& message) {
        record["message"] = message;
        std::lock_guard lock(mutex_);
        // At the limit the oldest record makes room for the new one.
        if (logins_.size() >= kMaxLoginRecords) logins_.erase(logins_.begin());
        logins_.push_back(std::move(record));
        return Answer{200, xml};
    };
    auto refuse = [&](const std::string& code) { return finish(answerXml(code, 0, true), code); };

    const auto plain = decrypt(get("p"));
    if (!plain) return refuse("Parameter P Data Error");
    const auto fields = split(*plain, '|');
    // The digit limits keep the later std::stoll in range.
    if (fields.size() != 4 || !allDigits(fields[2], 1, 7) || !allDigits(fields[3], 1, 10))
        return refuse("Parameter P Data Error");
    // Decoded only after the split, so an encoded "|" in the name can't add a field. A "+" stays a
    // plus here, unlike in a form.
    const std::string user = percentDecode(fields[0], false);
    record["user"] = user;
    record["token"] = fields[1];
    record["tempPassword"] = fields[2];
    record["userId"] = std::stoll(fields[3]);
    if (!settings_ || !settings_->servesSite(get("site"))) return refuse("Parameter Site Data Error");

    const Account* account = accounts_.find(user);
    bool issued = false;
    // A token counts only for the login it was issued to, so one account's token doesn't open
    // another. With no account found, issued stays false.
    for (const auto& t : portal_.tokens())
        issued = issued || (t.ficha == fields[1] && account && equalsIgnoreCase(t.login, account->login));
    record["tokenValid"] = issued;
    // issued being true implies that account isn't null, so the tests to its right may use it.
    if (!issued || !account->game || std::stoll(fields[3]) != account->game->userId)
        return refuse("Login Invalidation");

    // Each login session (a new tempPassword) plays the account's queue again.
    const GameRole& role = *account->game;
    size_t answered = 0;
    {
        std::lock_guard lock(mutex_);
        // Clearing drops the counts of running sessions as well; their next try starts the queue
        // from the beginning.
        if (tries_.size() >= kMaxSessions) tries_.clear();
        // Yields the count before this try: 0, 1, 2 and so on. With a queue of two entries, tries
        // 0 and 1 get an entry and try 2 goes on to the final answer.
        answered = tries_[asciiLower(account->login) + "|" + fields[2]]++;
    }
    if (answered < role.queue.size()) {
        // A queue entry is sent as a success with userId 0 and the three numbers as the message;
        // {3, 10, 60} reads "3|10|60".
        const auto& q = role.queue[answered];
        const std::string form3 = std::to_string(q[0]) + "|" + std::to_string(q[1]) + "|" + std::to_string(q[2]);
        return finish(answerXml(form3, 0, false), form3);
    }
    // A scripted refusal ends here, before the temporary password is stored, so it gives the
    // client no working key.
    if (!role.answer.empty()) return refuse(role.answer);
    {
        std::lock_guard lock(mutex_);
        // Each success replaces the password of the one before, so a key made from an earlier
        // session stops matching.
        lastTempPassword_[asciiLower(account->login)] = fields[2];
    }
    return finish(answerXml("Login Succeed", role.userId, false, settings_->socketHost, settings_->socketPort),
                  "Login Succeed");
}

// The pointer goes into characters_; a later push_back may move the elements, so don't keep it
// past the lock or an insertion.
const GameService::Character* GameService::characterOf(const std::string& login) const {
    for (const auto& c : characters_) {
        if (equalsIgnoreCase(c.login, login)) return &c;
    }
    return nullptr;
}

// Hashes the stored password and compares the hexadecimal text without regard to case. An account
// with no successful login yet never matches.
bool GameService::keyMatches(const std::string& login, const std::string& key) const {
    const auto session = lastTempPassword_.find(asciiLower(login));
    return session != lastTempPassword_.end() && equalsIgnoreCase(md5Hex(session->second), key);
}

GameService::Answer GameService::createCharacter(const std::map<std::string, std::string>& query) {
    auto get = [&](const char* k) { return query.count(k) ? query.at(k) : std::string(); };
    auto answer = [](const std::string& value, int type, const std::string& message) {
        return Answer{200, resultXml(value, type, message)};
    };
    auto refuse = [&](const std::string& message) { return answer("false", 1, message); };
    auto roleOf = [](const std::string& sex, const std::string& icon) -> std::optional<std::pair<int, int>> {
        // Nine digits fit an int: 999999999 is below 2147483647. Longer numbers pass the form
        // check below but give no role here.
        if (!allDigits(sex, 1, 9) || !allDigits(icon, 1, 9)) return std::nullopt;
        return std::pair<int, int>(std::stoi(sex), std::stoi(icon));
    };
    const Account* account = accounts_.find(get("username"));
    // Held to the end, so no other request can take the name or the account's place between the
    // checks and create.
    std::lock_guard lock(mutex_);
    // Needs an account with a game role. Sex and icon can stay empty only for a scripted success,
    // since the normal path has checked them before it calls this.
    auto create = [&] {
        const auto role = roleOf(get("sex"), get("icon"));
        characters_.push_back({account->login, account->game->userId, NameRules::trimmed(get("nickname")),
                               role ? std::optional<int>(role->first) : std::nullopt,
                               role ? std::optional<int>(role->second) : std::nullopt, std::nullopt});
    };

    // The account's scripted answers come first, one per request.
    if (account && account->game) {
        // Starts at 0 and never goes back, not even with a new login session. With two scripted
        // answers, the third request is the first to reach the checks below.
        size_t& given = creationAnswered_[asciiLower(account->login)];
        if (given < account->game->creation.size()) {
            const CreationAnswer& scripted = account->game->creation[given++];
            // A scripted success skips the checks on form, key and name. It adds a character only
            // if the account has none, so a repeated success makes no second one.
            if (scripted.success() && !characterOf(account->login)) create();
            return answer(scripted.value, scripted.type, scripted.message);
        }
    }

    for (const char* field : {"username", "site", "userid", "key", "nickname", "sex", "camp", "icon"}) {
        if (!query.count(field)) return refuse(std::string("Pedido inválido: falta o campo ") + field + ".");
    }
    for (const char* field : {"userid", "sex", "camp", "icon"}) {
        if (!allDigits(get(field), 1, 10))
            return refuse(std::string("Pedido inválido: o campo ") + field + " não é um número.");
    }
    if (!settings_ || !settings_->servesSite(get("site"))) return refuse("Site inválido.");
    if (!account || !account->game) return refuse("Conta não encontrada.");
    if (std::stoll(get("userid")) != account->game->userId) return refuse("Usuário inválido.");
    if (!keyMatches(account->login, get("key"))) return refuse("Sessão inválida: entre no jogo de novo.");
    if (characterOf(account->login)) return refuse("Esta conta já tem um personagem.");
    if (std::stoll(get("camp")) != 1) return refuse("Facção inválida.");
    const auto role = roleOf(get("sex"), get("icon"));
    bool known = false;
    // Sex and icon must be a listed pair: 1 and 3 pass, but 1 and 4 don't, though each number
    // occurs in the table.
    for (const auto& r : kRoles) known = known || (role && r[0] == role->first && r[1] == role->second);
    if (!known) return refuse("Personagem inválido: sexo e ícone não combinam.");
    const std::string name = NameRules::trimmed(get("nickname"));
    if (auto refusal = nameRules_.refusal(name); !refusal.empty()) return refuse(refusal);
    const std::string lowered = NameRules::lowerCased(name);
    // Compares lower-cased names with those of the world and those created here, so "Ana" blocks
    // "ANA". The new name is trimmed first, so outer blanks don't make it different.
    for (const auto& c : characters_) {
        if (NameRules::lowerCased(c.nickname) == lowered) return refuse("Este nome já está em uso.");
    }
    create();
    return answer("true", 0, "");
}

GameService::Answer GameService::saveNoviceProcess(const std::map<std::string, std::string>& form) {
    auto get = [&](const char* k) { return form.count(k) ? form.at(k) : std::string(); };
    auto refuse = [](const std::string& message) { return Answer{200, resultXml("false", 1, message)}; };
    for (const char* field : {"op", "userid", "noviceprocess", "key"}) {
        if (!form.count(field)) return refuse(std::string("Pedido inválido: falta o campo ") + field + ".");
    }
    if (get("op") != "1") return refuse("Operação inválida.");
    if (!allDigits(get("userid"), 1, 10)) return refuse("Pedido inválido: o campo userid não é um número.");
    // Up to 9 digits with an optional minus, so std::stoll below can't overflow.
    if (!wholeNumber(get("noviceprocess")))
        return refuse("Pedido inválido: o campo noviceprocess não é um número.");
    const long long userId = std::stoll(get("userid"));
    const Account* account = nullptr;
    for (const auto& a : accounts_.list()) {
        // No break: if two accounts shared a user id, the last one would count.
        if (a.game && a.game->userId == userId) account = &a;
    }
    if (!account) return refuse("Conta não encontrada.");
    std::lock_guard lock(mutex_);
    if (!keyMatches(account->login, get("key"))) return refuse("Sessão inválida: entre no jogo de novo.");
    for (auto& c : characters_) {
        if (equalsIgnoreCase(c.login, account->login)) {
            // Overwrites the earlier value without comparing, so progress may also go down.
            c.noviceProcess = std::stoll(get("noviceprocess"));
            return Answer{200, resultXml("true", 0, "")};
        }
    }
    return refuse("Esta conta ainda não tem personagem.");
}

nlohmann::json GameService::characters() const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    // An empty optional becomes JSON null, so the field is present either way.
    auto orNull = [](const auto& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
    for (const auto& c : characters_) {
        out.push_back({{"login", c.login},
                       {"userId", c.userId},
                       {"nickname", c.nickname},
                       {"sex", orNull(c.sex)},
                       {"icon", orNull(c.icon)},
                       {"noviceProcess", orNull(c.noviceProcess)}});
    }
    return out;
}

nlohmann::json GameService::logins() const {
    std::lock_guard lock(mutex_);
    // The copy is made while the lock is held, so the caller gets a list that later logins don't
    // change.
    return nlohmann::json(logins_);
}

} // namespace ambrel::devserver
