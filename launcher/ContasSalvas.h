#pragma once
// Up to four saved accounts, most recent first, in the encrypted item store
// ("ambrel_contas_v1"). Beside them, on devices without that store, the
// key-value store "launcher" keeps one login without password.
#include <string>
#include <vector>

namespace launcher {

struct Conta {
    std::string login;
    std::string senha; // "" when none is saved
    bool operator==(const Conta&) const = default;
};

class ContasSalvas {
public:
    static constexpr int MAX = 4;
    static constexpr const char* CHAVE = "ambrel_contas_v1";

    static bool suportado();
    static std::vector<Conta> lista();
    // Each change reports whether it is now on disk: false when a write
    // failed (traced) or the encrypted store is not supported.
    // Saves at the front; also false when the list is full and the login is new.
    static bool registra(const std::string& login, const std::string& senha);
    static bool atualiza(const std::string& antigo, const std::string& login, const std::string& senha);
    // True when the account is gone (without the encrypted store: the single
    // login cleared).
    static bool remove(const std::string& login);

private:
    static bool grava(const std::vector<Conta>& contas);
    static int indice(const std::vector<Conta>& contas, const std::string& login);
};

} // namespace launcher
