/*
 * Pure rules over strings: each result depends on the arguments alone, and malformed input falls
 * back to a default instead of raising an error. compara splits both versions and weighs them part
 * by part, idiomaDoJogo checks a stored language before trusting it, and classificaResposta sorts
 * a portal answer into success, refusal or failure.
 */
#include "launcher/Regras.h"

#include "platform/util/Json.h"
#include "platform/util/Text.h"

#include <cstdlib>
#include <vector>

namespace launcher {

namespace {

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty string gives one empty part.
std::vector<std::string> partes(const std::string& s) {
    std::vector<std::string> out;
    std::size_t p = 0;
    for (;;) {
        auto q = s.find('.', p);
        out.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return out;
}

// The limit of 15 characters keeps v far below the long long range, so the loop cannot overflow.
// One stray character voids the whole part: "3b" is 0, not 3.
long long inteiro(const std::string& s) {
    if (s.empty() || s.size() > 15) return 0;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return 0;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

// Reads without a bounds check; the caller tests the size first.
bool minusculas(const std::string& s, std::size_t a, std::size_t n) {
    for (std::size_t i = a; i < a + n; ++i)
        if (s[i] < 'a' || s[i] > 'z') return false;
    return true;
}

} // namespace

int compara(const std::string& a, const std::string& b) {
    auto pa = partes(a), pb = partes(b);
    auto n = std::max(pa.size(), pb.size());
    // The first differing part decides: "2.0" against "1.9.9" returns 1 at once, since 2 > 1.
    for (std::size_t i = 0; i < n; ++i) {
        long long x = i < pa.size() ? inteiro(pa[i]) : 0;
        long long y = i < pb.size() ? inteiro(pb[i]) : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

std::string idiomaDoJogo(const std::optional<std::string>& guardado, const std::string& idiomaLauncher) {
    if (guardado) {
        const auto& v = *guardado;
        if ((v.size() == 2 && minusculas(v, 0, 2)) ||
            (v.size() == 5 && minusculas(v, 0, 2) && v[2] == '_' && minusculas(v, 3, 2)))
            return v;
    }
    return idiomaLauncher == "pt" ? "zh_cn" : idiomaLauncher;
}

std::string idiomaDoJogo(const std::optional<std::string>& idiomaAtual, const std::optional<std::string>& idioma,
                         const std::string& idiomaLauncher) {
    // Only absence or emptiness moves on to idioma. A malformed idiomaAtual such as "pt_BR" is
    // still the one chosen, fails the check and ends in the launcher's language.
    return idiomaDoJogo(idiomaAtual && !idiomaAtual->empty() ? idiomaAtual : idioma, idiomaLauncher);
}

std::string protocoloDoPortal(const std::string& portal) {
    return ambrel::util::toLower(portal.substr(0, 6)) == "https:" ? "https:" : "http:";
}

RespostaLogin classificaResposta(const std::optional<std::string>& corpo, int status, const std::string& enviado) {
    RespostaLogin r;
    std::optional<nlohmann::json> doc;
    if (corpo) doc = ambrel::util::Json::parse(*corpo);
    bool objeto = doc && doc->is_object();
    // A missing key, a value that is not a string and a body that is no object all read as "", so
    // the tests below need only empty().
    auto texto = [&](const char* k) -> std::string {
        if (!objeto) return {};
        auto it = doc->find(k);
        return it != doc->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (objeto) {
        auto ok = doc->find("ok");
        bool verdadeiro = ok != doc->end() && ok->is_boolean() && ok->get<bool>();
        auto ficha = texto("ficha");
        // ok alone is not enough: without a token the answer falls through to the error text and
        // then to the generic failure.
        if (verdadeiro && !ficha.empty()) {
            r.tipo = RespostaLogin::Tipo::Sucesso;
            r.ficha = ficha;
            r.login = texto("login");
            if (r.login.empty()) r.login = enviado;
            return r;
        }
        auto erro = texto("erro");
        if (!erro.empty()) {
            r.tipo = status == 401 ? RespostaLogin::Tipo::Recusa : RespostaLogin::Tipo::Falha;
            r.erro = erro;
            r.mensagem = erro;
            return r;
        }
    }
    r.tipo = RespostaLogin::Tipo::Falha;
    // Only a missing object together with status 0 counts as no connection. Unreadable text with
    // status 200 gives the server message with 200 filled in.
    if (!objeto && status == 0) {
        r.mensagem = "Sem conexão com o servidor. Confira a internet e tente de novo.";
    } else {
        r.mensagem = "O servidor respondeu com erro ({0}). Tente de novo.";
        r.numero = status;
    }
    return r;
}

} // namespace launcher
