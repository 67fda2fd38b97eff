#pragma once
// The game's web services (below "/game/", the configuration's
// REQUEST_PATH): the role list, the login with its scripted queue, the
// character creation, the tutorial progress and the client's error reports.
//
//   GET  /game/loginselectlist?username=&site=   <Result><Item ID= Active= NickName=/></Result>
//   POST /game/login, /game/login2 (form: p, site, playfb, p2, client)
//        p: Base64 of RSA (PKCS #1 v1.5) blocks of "name|token|tempPassword|userId"
//        <Result message= userId= value= [Address= Port=]/>
//   GET  /game/visualizeregister?userid=&username=&nickname=&sex=&camp=&icon=&site=&key=&...
//        <result value="true" type="0" message=""/>, or value "false", type 1
//        and the refusal's message; `key` is the MD5 (hexadecimal) of the
//        tempPassword of the account's last successful login
//   POST /game/updateplayernovice (form: op=1, userid, noviceprocess, key, ...)
//        the same answer form; records noviceprocess
//   GET  /game/logreuest?level=&text=&ran=        "ok" (the request log keeps it)

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/Accounts.h"
#include "devserver/GameWorld.h"
#include "devserver/LauncherService.h"
#include "devserver/NameRules.h"

namespace ambrel::devserver {

class GameService {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "text/xml; charset=utf-8";
    };

    // Reads OUTDIR/game.json and OUTDIR/game-key.pem when present (a world
    // without a game block answers every login "Parameter P Data Error");
    // throws WorldError for unreadable ones.
    GameService(const std::filesystem::path& worldDir, Accounts accounts, const LauncherService& portal);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // path: lower-cased, below "/game/". Thread-safe.
    std::optional<Answer> handle(const std::string& method, const std::string& path, const std::string& query,
                                 const std::string& body);
    // The login tries as decoded: [{path, site, user, token, tokenValid,
    // tempPassword, userId, message}], oldest first.
    nlohmann::json logins() const;
    // Every character: the world's (its accounts with an active role), then
    // those created here, [{login, userId, nickname, sex, icon,
    // noviceProcess}]; sex and icon are null for the world's, noviceProcess
    // null until the tutorial progress is saved.
    nlohmann::json characters() const;

    // Helpers shared with the tests.
    static std::map<std::string, std::string> parseForm(const std::string& text);
    static std::string percentDecode(const std::string& text, bool plusIsSpace);

private:
    Answer selectList(const std::map<std::string, std::string>& query) const;
    Answer login(const std::string& path, const std::map<std::string, std::string>& form);
    Answer createCharacter(const std::map<std::string, std::string>& query);
    Answer saveNoviceProcess(const std::map<std::string, std::string>& form);
    std::optional<std::string> decrypt(const std::string& p) const;

    struct Character {
        std::string login;
        long long userId = 0;
        std::string nickname;
        std::optional<int> sex, icon;
        std::optional<long long> noviceProcess;
    };
    // Callers hold mutex_.
    const Character* characterOf(const std::string& login) const;
    bool keyMatches(const std::string& login, const std::string& key) const;

    struct Key;
    std::unique_ptr<Key> key_;
    std::optional<GameSettings> settings_;
    Accounts accounts_;
    const LauncherService& portal_;
    NameRules nameRules_;
    mutable std::mutex mutex_;
    std::map<std::string, size_t> tries_; // login + tempPassword -> answers given
    std::vector<nlohmann::json> logins_;
    std::vector<Character> characters_;
    std::map<std::string, std::string> lastTempPassword_; // lower-case login -> of its last successful login
    std::map<std::string, size_t> creationAnswered_;      // lower-case login -> scripted answers given
};

} // namespace ambrel::devserver
