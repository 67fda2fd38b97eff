/*
 * Wraps one extension context: commands go down as named calls, and status notices come back up
 * through repassa as events of this object. cria is the way in, since the methods use _contexto
 * unchecked and only cria sets it. The destructor disposes of that context; aparelho needs no
 * instance and opens and closes its own.
 */
#include "launcher/PonteAtualizador.h"

#include "launcher/Configuracao.h"
#include "launcher/PassoGuardado.h"

#include "platform/app/ExtensionContext.h"
#include "platform/core/Events.h"

namespace launcher {

using namespace ambrel;

std::shared_ptr<PonteAtualizador> PonteAtualizador::cria() {
    auto contexto = ExtensionContext::createExtensionContext(Configuracao::atual().atualizador, "");
    if (!contexto) throw std::runtime_error(INDISPONIVEL);
    auto ponte = std::make_shared<PonteAtualizador>();
    ponte->_contexto = contexto;
    contexto->addEventListener(StatusEvent::STATUS, Function::bind(ponte, &PonteAtualizador::repassa));
    return ponte;
}

PonteAtualizador::~PonteAtualizador() {
    if (_contexto) _contexto->dispose();
}

void PonteAtualizador::repassa(StatusEvent& e) {
    dispatchEvent(std::make_shared<StatusEvent>(StatusEvent::STATUS, e.code, e.level));
}

// An exception from the call reaches the caller here and in cancelar, unlike in reiniciar, which
// turns it into false.
void PonteAtualizador::iniciar(const std::string& url, double tamanho, const std::string& hash, int codigo,
                               const std::string& idioma) {
    _contexto->call("iniciar", url, tamanho, hash, codigo, idioma);
}

void PonteAtualizador::cancelar() { _contexto->call("cancelar"); }

bool PonteAtualizador::reiniciar() {
    Value resposta;
    if (!tentaPasso("asking the updater to restart", [&] { resposta = _contexto->call("reiniciar"); })) return false;
    return resposta.isBoolean() && resposta.toBoolean();
}

std::optional<std::string> PonteAtualizador::aparelho() {
    auto contexto = ExtensionContext::createExtensionContext(Configuracao::atual().atualizador, "aparelho");
    if (!contexto) return std::nullopt;
    std::optional<std::string> dados;
    tentaPasso("reading the device facts", [&] {
        auto v = contexto->call("aparelho");
        if (v.isString()) dados = v.stringRef();
    });
    // Reached even when the call threw, because tentaPasso swallows the exception; dados is then
    // still empty.
    contexto->dispose();
    return dados;
}

} // namespace launcher
