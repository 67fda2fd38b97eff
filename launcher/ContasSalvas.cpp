#include "launcher/ContasSalvas.h"

#include "launcher/Armazem.h"

#include "platform/util/Json.h"
#include "platform/util/Text.h"

namespace launcher {

bool ContasSalvas::suportado() { return Armazem::seguroSuportado(); }

std::vector<Conta> ContasSalvas::lista() {
    std::vector<Conta> out;
    if (suportado()) {
        try {
            auto bytes = Armazem::leItem(CHAVE);
            if (bytes) {
                auto doc = ambrel::util::Json::parse(*bytes);
                if (doc && doc->is_array()) {
                    for (auto& el : *doc) {
                        if (!el.is_object()) continue;
                        auto l = el.find("login");
                        if (l == el.end() || !l->is_string() || l->get<std::string>().empty()) continue;
                        Conta c{l->get<std::string>(), ""};
                        auto s = el.find("senha");
                        if (s != el.end() && s->is_string()) c.senha = s->get<std::string>();
                        out.push_back(std::move(c));
                    }
                }
            }
        } catch (...) {
            out.clear();
        }
    }
    if (out.empty()) {
        try {
            auto unico = Armazem::leTexto("launcher", "login");
            if (unico && !unico->empty()) out.push_back({*unico, ""});
        } catch (...) {
        }
    }
    return out;
}

void ContasSalvas::grava(const std::vector<Conta>& contas) {
    if (!suportado()) return;
    try {
        nlohmann::json arr = nlohmann::json::array();
        for (auto& c : contas) arr.push_back({{"login", c.login}, {"senha", c.senha}});
        Armazem::gravaItem(CHAVE, ambrel::util::Json::dump(arr));
        Armazem::apagaTexto("launcher", "login");
    } catch (...) {
        // Nothing is saved; the player signs in by typing.
    }
}

int ContasSalvas::indice(const std::vector<Conta>& contas, const std::string& login) {
    auto alvo = ambrel::util::toLower(login);
    for (std::size_t i = 0; i < contas.size(); ++i)
        if (ambrel::util::toLower(contas[i].login) == alvo) return static_cast<int>(i);
    return -1;
}

bool ContasSalvas::registra(const std::string& login, const std::string& senha) {
    auto contas = lista();
    int i = indice(contas, login);
    if (i < 0 && static_cast<int>(contas.size()) >= MAX) return false;
    if (i >= 0) contas.erase(contas.begin() + i);
    contas.insert(contas.begin(), Conta{login, senha});
    grava(contas);
    return true;
}

void ContasSalvas::atualiza(const std::string& antigo, const std::string& login, const std::string& senha) {
    auto contas = lista();
    int iVelho = indice(contas, antigo);
    int iNovo = indice(contas, login);
    if (iNovo >= 0 && iNovo != iVelho) {
        contas.erase(contas.begin() + iNovo);
        iVelho = indice(contas, antigo);
    }
    if (iVelho >= 0) contas[static_cast<std::size_t>(iVelho)] = Conta{login, senha};
    else contas.insert(contas.begin(), Conta{login, senha});
    grava(contas);
}

void ContasSalvas::remove(const std::string& login) {
    auto contas = lista();
    int i = indice(contas, login);
    if (i >= 0) contas.erase(contas.begin() + i);
    grava(contas);
    try {
        Armazem::apagaTexto("launcher", "login");
    } catch (...) {
    }
    if (contas.empty() && suportado()) {
        try {
            Armazem::removeItem(CHAVE);
        } catch (...) {
        }
    }
}

} // namespace launcher
