/*
 * Turns the JSON list of accounts into Account records, writes them back as JSON and looks one up
 * by login. Loading a file parses it and hands the array to fromJson, which goes through the
 * entries in order and passes a "game" object on to the role reader, which in turn reads the
 * scripted creation answers. Reading is strict: an unknown key or a value of the wrong type throws
 * WorldError with the path of the entry, such as accounts[2].game.creation[0]. Writing leaves out
 * optional texts that are empty, because the reader's defaults restore them.
 */
#include "devserver/Accounts.h"

#include <fstream>

#include "devserver/Text.h"
#include "devserver/WorldError.h"

namespace ambrel::devserver {
namespace {

// The largest signed 32-bit number; the message for a missing userId repeats it as text, so the
// two must change together.
constexpr long long kMaxUserId = 2147483647;

CreationAnswer creationAnswerFromJson(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw WorldError(where + ": expected an object {value, type, message}");
    CreationAnswer a;
    // The default type depends on the final value, and the JSON library hands out keys in
    // alphabetical order, "type" before "value". The choice therefore waits until the loop is
    // over.
    bool typeGiven = false;
    for (const auto& [key, value] : j.items()) {
        if (key == "value" && value.is_boolean()) {
            // The boolean and text forms end up as the same text, so true and "true" are equal
            // afterwards. Other texts are kept as written: "True" does not count as a success and
            // gets type 1 by default.
            a.value = value.get<bool>() ? "true" : "false";
        } else if (key == "value" && value.is_string()) {
            a.value = value.get<std::string>();
        } else if (key == "type" && value.is_number_integer() && value.get<long long>() >= -2147483648LL &&
                   value.get<long long>() <= 2147483647LL) {
            a.type = value.get<int>();
            typeGiven = true;
        } else if (key == "message" && value.is_string()) {
            a.message = value.get<std::string>();
        } else {
            throw WorldError(where + ": unknown key or wrong type: " + key);
        }
    }
    // A success without a type is the plain success, type 0.
    if (!typeGiven) a.type = a.value == "true" ? 0 : 1;
    return a;
}

GameRole gameRoleFromJson(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw WorldError(where + ": expected an object");
    GameRole role;
    for (const auto& [key, value] : j.items()) {
        // A userId of 0 or below fails this test and ends in the last branch as a wrong type. That
        // leaves 0 free to mean "not given" in the check after the loop.
        if (key == "userId" && value.is_number_integer() && value.get<long long>() > 0 &&
            value.get<long long>() <= kMaxUserId) {
            role.userId = value.get<long long>();
        } else if (key == "active" && value.is_boolean()) {
            role.active = value.get<bool>();
        } else if (key == "nickName" && value.is_string()) {
            role.nickName = value.get<std::string>();
        } else if (key == "answer" && value.is_string()) {
            role.answer = value.get<std::string>();
        } else if (key == "creation" && value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i)
                role.creation.push_back(
                    creationAnswerFromJson(value[i], where + ".creation[" + std::to_string(i) + "]"));
        } else if (key == "queue" && value.is_array()) {
            for (const auto& entry : value) {
                if (!entry.is_array() || entry.size() != 3 || !entry[0].is_number_integer() ||
                    !entry[1].is_number_integer() || !entry[2].is_number_integer())
                    throw WorldError(where + ".queue: each answer is [position, wait, total] in whole numbers");
                role.queue.push_back({entry[0].get<long long>(), entry[1].get<long long>(), entry[2].get<long long>()});
            }
        } else {
            throw WorldError(where + ": unknown key or wrong type: " + key);
        }
    }
    if (role.userId == 0) throw WorldError(where + ": userId missing (a whole number from 1 to 2147483647)");
    return role;
}

// Always writes userId, active and queue, even when the queue is empty. The result can be read
// again by gameRoleFromJson and gives an equal role.
nlohmann::json gameRoleToJson(const GameRole& role) {
    nlohmann::json queue = nlohmann::json::array();
    for (const auto& q : role.queue) queue.push_back({q[0], q[1], q[2]});
    nlohmann::json out{{"userId", role.userId}, {"active", role.active}, {"queue", queue}};
    if (!role.nickName.empty()) out["nickName"] = role.nickName;
    if (!role.answer.empty()) out["answer"] = role.answer;
    if (!role.creation.empty()) {
        nlohmann::json creation = nlohmann::json::array();
        for (const auto& a : role.creation)
            creation.push_back({{"value", a.value}, {"type", a.type}, {"message", a.message}});
        out["creation"] = creation;
    }
    return out;
}

} // namespace

// Takes the list as it is. The checks for missing fields and repeated logins are in fromJson, so a
// caller using this constructor must keep logins unique itself.
Accounts::Accounts(std::vector<Account> list) : list_(std::move(list)) {}

Accounts Accounts::fromJson(const nlohmann::json& array) {
    if (!array.is_array()) throw WorldError("accounts: expected an array");
    std::vector<Account> list;
    for (size_t i = 0; i < array.size(); ++i) {
        const auto& item = array[i];
        const std::string where = "accounts[" + std::to_string(i) + "]";
        if (!item.is_object()) throw WorldError(where + ": expected an object");
        Account a;
        for (const auto& [key, value] : item.items()) {
            if (key == "login" && value.is_string()) {
                a.login = value.get<std::string>();
            } else if (key == "senha" && value.is_string()) {
                a.senha = value.get<std::string>();
            } else if (key == "blocked" && value.is_boolean()) {
                a.blocked = value.get<bool>();
            } else if (key == "erro" && value.is_string()) {
                a.erro = value.get<std::string>();
            } else if (key == "game") {
                // Whatever the type of the value, it goes to the role reader, which refuses
                // anything but an object. An account without a role leaves the key out; "game":
                // null is an error.
                a.game = gameRoleFromJson(value, where + ".game");
            } else {
                throw WorldError(where + ": unknown key or wrong type: " + key);
            }
        }
        if (a.login.empty()) throw WorldError(where + ": login missing");
        // Tests for the key and not for an empty text, so an empty senha is accepted but has to be
        // written out. An empty login is refused just like a missing one.
        if (!item.contains("senha")) throw WorldError(where + ": senha missing");
        for (const auto& other : list) {
            // Compares as find does. With both "Ana" and "ANA" in the list, find would stop at the
            // first and the second could not be reached.
            if (equalsIgnoreCase(other.login, a.login)) throw WorldError(where + ": login given twice: " + a.login);
        }
        list.push_back(std::move(a));
    }
    return Accounts(std::move(list));
}

Accounts Accounts::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw WorldError("cannot read " + file.string());
    // The last argument turns off the parser's exceptions, so bad JSON comes back as a discarded
    // value and is reported as a WorldError like the other failures.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) throw WorldError(file.string() + ": not valid JSON");
    return fromJson(j);
}

nlohmann::json Accounts::toJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& a : list_) {
        nlohmann::json item{{"login", a.login}, {"senha", a.senha}, {"blocked", a.blocked}};
        if (!a.erro.empty()) item["erro"] = a.erro;
        if (a.game) item["game"] = gameRoleToJson(*a.game);
        out.push_back(std::move(item));
    }
    return out;
}

// Returns a pointer into the list, or null when no login matches. It is valid only while this
// Accounts object lives and is not assigned to.
const Account* Accounts::find(const std::string& login) const {
    for (const auto& a : list_) {
        if (equalsIgnoreCase(a.login, login)) return &a;
    }
    return nullptr;
}

} // namespace ambrel::devserver
