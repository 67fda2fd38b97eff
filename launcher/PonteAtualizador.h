#pragma once
// The launcher's bridge to the updater extension (identifier: the setting
// `atualizador`): install a new package, restart the process, device facts.
// Every status notice of the extension is sent on as this object's own
// "status" event with the same code and level.
#include "platform/core/EventDispatcher.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace ambrel {
class ExtensionContext;
class StatusEvent;
} // namespace ambrel

namespace launcher {

class PonteAtualizador : public ambrel::EventDispatcher {
public:
    static constexpr const char* INDISPONIVEL = "Atualizador indisponível neste aparelho.";

    // Throws std::runtime_error with INDISPONIVEL when the extension is absent.
    static std::shared_ptr<PonteAtualizador> cria();

    void iniciar(const std::string& url, double tamanho, const std::string& hash, int codigo,
                 const std::string& idioma);
    void cancelar();
    // True only when the extension answers exactly true: the process is
    // being restarted. Any error counts as false.
    bool reiniciar();
    // One JSON object of device facts, or none without the extension.
    static std::optional<std::string> aparelho();

    PonteAtualizador() = default;
    ~PonteAtualizador() override;

protected:
    std::string nativeClassName() const override { return "PonteAtualizador"; }

private:
    void repassa(ambrel::StatusEvent& e);

    std::shared_ptr<ambrel::ExtensionContext> _contexto;
};

} // namespace launcher
