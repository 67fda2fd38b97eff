#pragma once
// One portal request with its own one-shot time-out: only the first outcome
// (the answer, a network error, a security refusal or the time-out) counts.
// Redirects are not followed (a 3xx answer is a security refusal) and the
// answer's body may have at most LIMITE_CORPO bytes (more is a network
// error). Dropping the object ends the request and its timer. The limits and
// the one outcome are the platform's LimitedRequest; how the portal's
// outcomes read is here.
#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ambrel {
class LimitedRequest;
class URLRequest;
} // namespace ambrel

namespace launcher {

struct Desfecho {
    enum class Tipo { Resposta, Erro, Seguranca, Tempo } tipo = Tipo::Erro;
    // From the status notice that precedes the body; 0 when none came.
    int status = 0;
    // The body of an answer (also of an error status); none after a plain
    // network failure or a time-out.
    std::optional<std::string> corpo;
};

class PedidoLimitado : public ambrel::Object {
public:
    using Fim = std::function<void(const Desfecho&)>;
    static constexpr std::uint64_t LIMITE_CORPO = 64 * 1024;

    // Starts the time-out and the request (the time-out closes it). A body
    // past `limiteCorpo` bytes is a network error.
    static std::shared_ptr<PedidoLimitado> envia(std::shared_ptr<ambrel::URLRequest> pedido, double limiteMs, Fim fim,
                                                 std::uint64_t limiteCorpo = LIMITE_CORPO);
    // A request refused before sending: the outcome is a security refusal,
    // in a later frame like any other.
    static std::shared_ptr<PedidoLimitado> recusa(Fim fim);

    // The outcome has been handed over.
    bool acabou() const { return acabou_; }

private:
    PedidoLimitado() = default;
    int status() const;
    void aoResponder();
    void aoFalhar();
    void aoRecusar();
    void aoEsgotar();
    void comCorpo(Desfecho::Tipo tipo, bool sempre);
    void termina(const Desfecho& d);

    std::shared_ptr<ambrel::LimitedRequest> pedido_;
    Fim fim_;
    bool acabou_ = false;
};

} // namespace launcher
