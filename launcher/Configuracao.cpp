#include "launcher/Configuracao.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"

#include "platform/util/Json.h"
#include "platform/util/Text.h"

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
                if (auto p = doc->find("portal"); p != doc->end() && p->is_string()) portal = semBarraFinal(p->get<std::string>());
                if (auto k = doc->find("chavesCodigo"); k != doc->end() && k->is_array())
                    for (auto& e : *k)
                        if (e.is_string()) chavesCodigo.push_back(e.get<std::string>());
            }
        }
    });
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--portal") portal = semBarraFinal(args[i + 1]);
        else if (args[i] == "--code-key") chavesCodigo.push_back(args[i + 1]);
    }
}

bool enderecoPermitido(const std::string& url) {
    auto lower = ambrel::util::toLower(url);
    if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
    if (lower.rfind("http://", 0) != 0) return false;
    auto rest = lower.substr(7);
    auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos) return false;
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 in dotted decimal.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    std::size_t p = 0;
    while (p <= host.size()) {
        auto q = host.find('.', p);
        auto part = host.substr(p, q == std::string::npos ? std::string::npos : q - p);
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        if (std::stoi(part) > 255) return false;
        ++parts;
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return parts == 4;
}

} // namespace launcher
