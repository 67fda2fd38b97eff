#include "launcher/Aparelho.h"

#include "launcher/PassoGuardado.h"
#include "launcher/PonteAtualizador.h"

#include "platform/app/Capabilities.h"
#include "platform/util/Json.h"

namespace launcher {

using namespace ambrel;

namespace {
RecordRef& guardado() {
    static RecordRef r;
    return r;
}
} // namespace

RecordRef Aparelho::monta(const std::string& so, const std::optional<std::string>& textoExtensao) {
    auto r = makeRecord({{"so", Value(so)}});
    if (!textoExtensao || textoExtensao->size() > LIMITE_TEXTO) return r;
    auto doc = util::Json::parse(*textoExtensao);
    if (!doc || !doc->is_object()) return r;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        const auto& v = it.value();
        // Only plain facts: a nested object or list is no device fact.
        if (v.is_string()) r->set(it.key(), Value(v.get<std::string>()));
        else if (v.is_boolean()) r->set(it.key(), Value(v.get<bool>()));
        else if (v.is_number()) r->set(it.key(), Value(v.get<double>()));
    }
    return r;
}

RecordRef Aparelho::dados() {
    if (!guardado()) {
        std::string so;
        tentaPasso("reading the operating system", [&] { so = Capabilities::os(); });
        guardado() = monta(so, PonteAtualizador::aparelho());
    }
    return guardado();
}

void Aparelho::reinicia() { guardado().reset(); }

} // namespace launcher
