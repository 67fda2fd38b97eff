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
        if (auto texto = Armazem::leArmazenamento("configuracao.json")) {
            if (auto doc = ambrel::util::Json::parse(*texto); doc && doc->is_object()) {
                if (auto p = doc->find("portal"); p != doc->end() && p->is_string())
                    portal = semBarraFinal(p->get<std::string>());
                if (auto k = doc->find("chavesCodigo"); k != doc->end() && k->is_array())
                    for (auto& e : *k)
                        if (e.is_string()) chavesCodigo.push_back(e.get<std::string>());
                if (auto a = doc->find("atualizador"); a != doc->end() && a->is_string() && !a->empty())
                    atualizador = a->get<std::string>();
            }
        }
    });
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--portal") portal = semBarraFinal(args[i + 1]);
        else if (args[i] == "--code-key") chavesCodigo.push_back(args[i + 1]);
    }
}

bool enderecoPermitido(const std::string& url) {
    // The platform's parser is the one that connects: a check of its own
    // could read a host that the transfer does not reach.
    return ambrel::UrlPolicy::secureOrLoopback(url);
}

} // namespace launcher
