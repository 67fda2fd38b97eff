/*
 * Stores the accounts as one JSON array in a single encrypted item. Every change reads the whole
 * list, edits the copy in memory and writes it back through grava, so the order of the array is
 * the order shown by lista. Where no account can be read from the item, the single login without
 * password stands in for the list.
 */
#include "launcher/ContasSalvas.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"

#include "platform/util/Json.h"
#include "platform/util/Text.h"

namespace launcher {

bool ContasSalvas::suportado() { return Armazem::seguroSuportado(); }

std::vector<Conta> ContasSalvas::lista() {
    std::vector<Conta> out;
    if (suportado()) {
        // An unreadable item counts as no saved account.
        bool lido = tentaPasso("reading the saved accounts", [&] {
            auto bytes = Armazem::leItem(CHAVE);
            if (!bytes) return;
            auto doc = ambrel::util::Json::parse(*bytes);
            if (!doc || !doc->is_array()) return;
            for (auto& el : *doc) {
                if (!el.is_object()) continue;
                auto l = el.find("login");
                // The login is the key of an account, so an entry without one is skipped, while a
                // missing password just becomes "".
                if (l == el.end() || !l->is_string() || l->get<std::string>().empty()) continue;
                Conta c{l->get<std::string>(), ""};
                auto s = el.find("senha");
                if (s != el.end() && s->is_string()) c.senha = s->get<std::string>();
                out.push_back(std::move(c));
            }
        });
        // A step that failed midway may have added some accounts already; a partial list is not
        // used.
        if (!lido) out.clear();
    }
    // This also runs where the encrypted store works but is empty, so a single login moves into
    // the item at the next write.
    if (out.empty()) {
        tentaPasso("reading the single saved login", [&] {
            auto unico = Armazem::leTexto("launcher", "login");
            if (unico && !unico->empty()) out.push_back({*unico, ""});
        });
    }
    return out;
}

bool ContasSalvas::grava(const std::vector<Conta>& contas) {
    if (!suportado()) return false;
    bool gravado = tentaPasso("writing the saved accounts", [&] {
        nlohmann::json arr = nlohmann::json::array();
        for (auto& c : contas) arr.push_back({{"login", c.login}, {"senha", c.senha}});
        Armazem::gravaItem(CHAVE, ambrel::util::Json::dump(arr));
    });
    // The list now holds the single login too; a stale entry left behind
    // only offers an account that is already in the list.
    if (gravado) tentaPasso("clearing the single saved login", [] { Armazem::apagaTexto("launcher", "login"); });
    return gravado;
}

// Upper and lower case count as the same login; -1 means not found.
int ContasSalvas::indice(const std::vector<Conta>& contas, const std::string& login) {
    auto alvo = ambrel::util::toLower(login);
    for (std::size_t i = 0; i < contas.size(); ++i)
        if (ambrel::util::toLower(contas[i].login) == alvo) return static_cast<int>(i);
    return -1;
}

bool ContasSalvas::registra(const std::string& login, const std::string& senha) {
    auto contas = lista();
    int i = indice(contas, login);
    // A full list still accepts a login it already holds, since that entry is replaced: saving c
    // into [a, b, c] gives [c, a, b].
    if (i < 0 && static_cast<int>(contas.size()) >= MAX) return false;
    if (i >= 0) contas.erase(contas.begin() + i);
    contas.insert(contas.begin(), Conta{login, senha});
    return grava(contas);
}

bool ContasSalvas::atualiza(const std::string& antigo, const std::string& login, const std::string& senha) {
    auto contas = lista();
    int iVelho = indice(contas, antigo);
    int iNovo = indice(contas, login);
    // The new login may belong to another entry, which must go or it would appear twice. Changing
    // c to a in [a, b, c] erases index 0, moves c from 2 to 1 and ends as [b, a], hence the second
    // search.
    if (iNovo >= 0 && iNovo != iVelho) {
        contas.erase(contas.begin() + iNovo);
        iVelho = indice(contas, antigo);
    }
    if (iVelho >= 0) contas[static_cast<std::size_t>(iVelho)] = Conta{login, senha};
    else contas.insert(contas.begin(), Conta{login, senha});
    return grava(contas);
}

bool ContasSalvas::remove(const std::string& login) {
    auto contas = lista();
    int i = indice(contas, login);
    if (i >= 0) contas.erase(contas.begin() + i);
    bool feito = grava(contas) || !suportado();
    // grava leaves the single login alone when it fails, and lista would then bring the account
    // back. Here and below "&& feito" comes last, so the step runs even after an earlier failure.
    feito = tentaPasso("clearing the single saved login", [] { Armazem::apagaTexto("launcher", "login"); }) && feito;
    if (contas.empty() && suportado())
        feito = tentaPasso("removing the saved accounts", [] { Armazem::removeItem(CHAVE); }) && feito;
    return feito;
}

} // namespace launcher
