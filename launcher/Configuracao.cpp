/*
 * Layers the launcher's settings: built-in defaults, then the stored JSON file, then the command
 * line. carrega writes them into its object, with atual giving the shared one, and lePonteTeste
 * checks the bridge port for both sources.
 */
#include "launcher/Configuracao.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"

#include "platform/net/UrlPolicy.h"
#include "platform/util/Json.h"

namespace launcher {

Configuracao& Configuracao::atual() {
    static Configuracao c;
    return c;
}

namespace {
std::string semBarraFinal(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}
} // namespace

void Configuracao::carrega(const std::vector<std::string>& args) {
    // A broken settings file leaves the defaults.
    tentaPasso("reading configuracao.json", [&] {
        // A missing file, or a value of the wrong type, leaves that setting as it was. Keys are
        // appended, so those from the file and the command line add up.
        if (auto texto = Armazem::leArmazenamento("configuracao.json")) {
            if (auto doc = ambrel::util::Json::parse(*texto); doc && doc->is_object()) {
                if (auto p = doc->find("portal"); p != doc->end() && p->is_string())
                    portal = semBarraFinal(p->get<std::string>());
                if (auto k = doc->find("chavesCodigo"); k != doc->end() && k->is_array())
                    for (auto& e : *k)
                        if (e.is_string()) chavesCodigo.push_back(e.get<std::string>());
                if (auto t = doc->find("ponteTeste"); t != doc->end()) {
                    if (t->is_string()) ponteTeste = lePonteTeste(t->get<std::string>());
                    else if (t->is_number_integer() && t->get<long long>() >= 1 && t->get<long long>() <= 65535)
                        ponteTeste = t->get<int>();
                }
                if (auto a = doc->find("atualizador"); a != doc->end() && a->is_string() && !a->empty())
                    atualizador = a->get<std::string>();
            }
        }
    });
    // An option in last place has no value and is ignored.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--portal") portal = semBarraFinal(args[i + 1]);
        else if (args[i] == "--code-key") chavesCodigo.push_back(args[i + 1]);
        else if (args[i] == "--ponte-teste") {
            // An unreadable port keeps the one from the file.
            if (auto p = lePonteTeste(args[i + 1])) ponteTeste = p;
        }
    }
}

std::optional<int> lePonteTeste(const std::string& texto) {
    if (texto == "auto") return 0;
    // Five digits at most keep std::stoi within int: "99999" converts and is then refused by the
    // range. "0" is refused too, so only "auto" gives 0.
    if (texto.empty() || texto.size() > 5 || texto.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int porta = std::stoi(texto);
    if (porta < 1 || porta > 65535) return std::nullopt;
    return porta;
}

bool enderecoPermitido(const std::string& url) {
    // The platform's parser is the one that connects: a check of its own
    // could read a host that the transfer does not reach.
    return ambrel::UrlPolicy::secureOrLoopback(url);
}

} // namespace launcher
