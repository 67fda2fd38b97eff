#pragma once
// The portal's launcher sign-in service (POST /api/launcher): checks a login
// and password against the world's accounts and hands out portal tokens.

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/Accounts.h"

namespace ambrel::devserver {

class LauncherService {
public:
    struct Answer {
        int status = 200;
        nlohmann::json body;
    };
    struct Token {
        std::string ficha;
        std::string login;
    };

    explicit LauncherService(Accounts accounts);

    // Thread-safe: the server calls it from many worker threads.
    Answer signIn(const std::string& requestBody);
    std::vector<Token> tokens() const;

private:
    static Answer refusal(int status, const std::string& erro);

    Accounts accounts_;
    mutable std::mutex mutex_;
    std::vector<Token> tokens_;
};

} // namespace ambrel::devserver
