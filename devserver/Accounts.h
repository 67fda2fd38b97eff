#pragma once
// The portal accounts of a world (accounts.json): what the launcher service
// checks a sign-in against.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ambrel::devserver {

// A scripted answer of the character-creation service ("visualizeregister"):
// {"value": "false", "type": 1, "message": "..."}. A "true" value with type 0
// or 3 is a success and gives the account its character as a checked one does.
struct CreationAnswer {
    std::string value = "false";
    int type = 1;
    std::string message;
    bool success() const { return value == "true" && (type == 0 || type == 3); }
};

// The account's role on the game's login service: what the role list and
// the login answer say of it.
struct GameRole {
    long long userId = 0;
    bool active = false;  // false: no character yet
    std::string nickName; // empty: the login
    // Queue answers played first, one per login try: [position, wait ms, total].
    std::vector<std::array<long long, 3>> queue;
    // After the queue: empty for a success, else this answer code (a refusal).
    std::string answer;
    // Answers of the creation service played first, one per request.
    std::vector<CreationAnswer> creation;
};

struct Account {
    std::string login; // as stored; sign-in matches it ignoring ASCII case
    std::string senha;
    bool blocked = false;
    std::string erro;             // when set, the account is refused with this text
    std::optional<GameRole> game; // none: the login service knows no role of it
};

class Accounts {
public:
    Accounts() = default;
    explicit Accounts(std::vector<Account> list);

    // Reads the JSON array form shared by descriptions and accounts.json;
    // throws WorldError for a wrong shape or a login given twice.
    static Accounts fromJson(const nlohmann::json& array);
    static Accounts load(const std::filesystem::path& file);

    nlohmann::json toJson() const;
    const Account* find(const std::string& login) const;
    const std::vector<Account>& list() const { return list_; }

private:
    std::vector<Account> list_;
};

} // namespace ambrel::devserver
