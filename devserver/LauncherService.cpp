/*
 * Checks a sign-in body against the accounts, answers in JSON and remembers each issued token for
 * as long as the service lives. Several threads may sign in at once; the mutex guards just the
 * token list.
 */
#include "devserver/LauncherService.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace ambrel::devserver {
namespace {

// Two digits per byte, high half first: 0xaf gives af, and the 16 bytes used for a token give 32
// characters.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) {
        throw std::runtime_error("RAND_bytes failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

} // namespace

LauncherService::LauncherService(Accounts accounts) : accounts_(std::move(accounts)) {}

LauncherService::Answer LauncherService::refusal(int status, const std::string& erro) {
    return {status, {{"ok", false}, {"erro", erro}}};
}

LauncherService::Answer LauncherService::signIn(const std::string& requestBody) {
    // With exceptions off, bad JSON yields a discarded value, which is no object and so gets the
    // same 400 as missing fields.
    const auto request = nlohmann::json::parse(requestBody, nullptr, false);
    if (!request.is_object() || !request.contains("login") || !request["login"].is_string() ||
        !request.contains("senha") || !request["senha"].is_string()) {
        return refusal(400, "Pedido inválido.");
    }
    const auto login = request["login"].get<std::string>();
    const auto senha = request["senha"].get<std::string>();
    const Account* account = accounts_.find(login);
    // A wrong password on a blocked account says nothing about the block.
    if (account == nullptr || account->senha != senha) return refusal(401, "Login ou senha incorretos.");
    // An account's own erro text wins over the general blocked message when both are set.
    if (!account->erro.empty()) return refusal(401, account->erro);
    if (account->blocked) return refusal(401, "Conta bloqueada.");

    Token token{randomHex(16), account->login};
    {
        std::lock_guard lock(mutex_);
        tokens_.push_back(token);
    }
    return {200, {{"ok", true}, {"ficha", token.ficha}, {"login", token.login}}};
}

std::vector<LauncherService::Token> LauncherService::tokens() const {
    std::lock_guard lock(mutex_);
    return tokens_;
}

} // namespace ambrel::devserver
