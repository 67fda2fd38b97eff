/*
 * Gathers facts about the device into one record and keeps it for later calls. The first request
 * reads the operating system name, asks the extension for a JSON text and merges the two; later
 * requests return the kept record until it is reset.
 */
#include "launcher/Aparelho.h"

#include "launcher/PassoGuardado.h"

#include "platform/app/Capabilities.h"
#include "platform/app/ExtensionContext.h"
#include "platform/util/Json.h"

namespace launcher {

using namespace ambrel;

namespace {
// Returns a reference so that callers can fill or clear the kept record itself. It is null until
// the first fill.
RecordRef& guardado() {
    static RecordRef r;
    return r;
}
} // namespace

// Missing, oversized or unparsable text, or JSON that is not an object, leaves just the system
// name. Since that name is set first, a "so" key in the text replaces it.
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

std::optional<std::string> Aparelho::leExtensao() {
    std::optional<std::string> texto;
    std::shared_ptr<ExtensionContext> ctx;
    tentaPasso("asking the updater extension for the device facts", [&] {
        ctx = ExtensionContext::createExtensionContext(EXTENSAO, "aparelho");
        if (!ctx) return;
        auto v = ctx->call("aparelho");
        if (v.isString()) texto = v.toString();
    });
    // Closing is a step of its own, apart from the call, and is skipped when no context was
    // created.
    if (ctx) tentaPasso("closing the device facts context", [&] { ctx->dispose(); });
    return texto;
}

RecordRef Aparelho::dados() {
    if (!guardado()) {
        std::string so;
        tentaPasso("reading the operating system", [&] { so = Capabilities::os(); });
        guardado() = monta(so, leExtensao());
    }
    // Callers share this one record, so a change made by one is seen by the others.
    return guardado();
}

void Aparelho::reinicia() { guardado().reset(); }

} // namespace launcher
