#include "launcher/Reinicio.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"
#include "launcher/PonteAtualizador.h"
#include "launcher/TelemetriaApp.h"

#include "platform/core/Runtime.h"
#include "platform/util/Json.h"

#include <cmath>

namespace launcher {

using namespace ambrel;

std::optional<Reinicio::Registro> Reinicio::interpreta(std::string_view texto, double agoraMs) {
    if (texto.size() > MAX_BYTES) return std::nullopt;
    auto doc = util::Json::parse(std::string(texto));
    if (!doc || !doc->is_object()) return std::nullopt;
    auto campo = [&](const char* chave) -> std::string {
        auto it = doc->find(chave);
        return it != doc->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    Registro r{campo("login"), campo("senha"), 0};
    auto t = doc->find("t");
    if (r.login.empty() || r.senha.empty() || t == doc->end() || !t->is_number()) return std::nullopt;
    r.t = t->get<double>();
    // A moment in the future (a clock set back, a forged item) is no more
    // trusted than an old one.
    const double idade = agoraMs - r.t;
    if (!std::isfinite(idade) || idade < 0 || idade >= VALIDADE_MS) return std::nullopt;
    return r;
}

std::string Reinicio::escreve(const Registro& r) {
    return util::Json::dump(nlohmann::json{{"login", r.login}, {"senha", r.senha}, {"t", r.t}});
}

bool Reinicio::pedir(const std::string& login, const std::string& senha, bool autoLogin) {
    // 1-2. An earlier record goes; a new one only where it can be sealed.
    tentaPasso("restart: deleting the auto-login record", [] {
        if (Armazem::seguroSuportado()) Armazem::removeItem(CHAVE);
    });
    if (autoLogin && !login.empty() && !senha.empty()) {
        tentaPasso("restart: writing the auto-login record", [&] {
            if (!Armazem::seguroSuportado()) return;
            Armazem::gravaItem(CHAVE, escreve({login, senha, Runtime::instance().wallMs()}));
        });
    }
    // 3. Telemetry closes its minute before the process may end.
    tentaPasso("restart: closing telemetry", [] { TelemetriaApp::encerra("reinicio"); });
    // 4. The extension's answer; without it, or on any error, no restart.
    bool aceito = false;
    tentaPasso("restart: asking the updater", [&] { aceito = PonteAtualizador::cria()->reiniciar(); });
    return aceito;
}

std::optional<Reinicio::Registro> Reinicio::pendente() {
    bool suportado = false;
    tentaPasso("checking the encrypted store", [&] { suportado = Armazem::seguroSuportado(); });
    if (!suportado) return std::nullopt;
    std::optional<std::string> item;
    if (!tentaPasso("reading the auto-login record", [&] { item = Armazem::leItem(CHAVE); })) item.reset();
    // Read once: the item goes whatever it holds, also when it did not read.
    tentaPasso("deleting the auto-login record", [] { Armazem::removeItem(CHAVE); });
    if (!item) return std::nullopt;
    std::optional<Registro> r;
    tentaPasso("reading the auto-login record", [&] { r = interpreta(*item, Runtime::instance().wallMs()); });
    return r;
}

} // namespace launcher
