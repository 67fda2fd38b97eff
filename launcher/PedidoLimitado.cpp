#include "launcher/PedidoLimitado.h"

#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/net/LimitedRequest.h"

namespace launcher {

using namespace ambrel;

std::shared_ptr<PedidoLimitado> PedidoLimitado::envia(std::shared_ptr<URLRequest> pedido, double limiteMs, Fim fim,
                                                      std::uint64_t limiteCorpo) {
    std::shared_ptr<PedidoLimitado> p(new PedidoLimitado());
    p->fim_ = std::move(fim);
    p->pedido_ = std::make_shared<LimitedRequest>();
    auto& r = *p->pedido_;
    // The portal answers with JSON texts of a known bound, from the address
    // asked: anything bigger is no answer of it, and a redirect is followed
    // nowhere (the sign-in's body must not travel on, nor another host answer it).
    r.maxBodyBytes = limiteCorpo;
    r.timeoutMs = limiteMs;
    if (pedido) pedido->followRedirects = false;
    // The listeners hold this object weakly: the owner keeps it.
    r.addEventListener(Event::COMPLETE, Function::bind(p, &PedidoLimitado::aoResponder));
    r.addEventListener(IOErrorEvent::IO_ERROR, Function::bind(p, &PedidoLimitado::aoFalhar));
    r.addEventListener(SecurityErrorEvent::SECURITY_ERROR, Function::bind(p, &PedidoLimitado::aoRecusar));
    r.addEventListener(RequestTimeoutEvent::REQUEST_TIMEOUT, Function::bind(p, &PedidoLimitado::aoEsgotar));
    r.load(pedido);
    return p;
}

std::shared_ptr<PedidoLimitado> PedidoLimitado::recusa(Fim fim) {
    std::shared_ptr<PedidoLimitado> p(new PedidoLimitado());
    p->fim_ = std::move(fim);
    Runtime::instance().post([w = p->weakSelf<PedidoLimitado>()] {
        if (auto s = w.lock()) s->aoRecusar();
    });
    return p;
}

int PedidoLimitado::status() const { return pedido_ ? pedido_->status() : 0; }

void PedidoLimitado::aoResponder() { comCorpo(Desfecho::Tipo::Resposta, true); }

void PedidoLimitado::aoFalhar() { comCorpo(Desfecho::Tipo::Erro, false); }

void PedidoLimitado::aoRecusar() { termina({Desfecho::Tipo::Seguranca, status(), std::nullopt}); }

void PedidoLimitado::aoEsgotar() { termina({Desfecho::Tipo::Tempo, status(), std::nullopt}); }

void PedidoLimitado::comCorpo(Desfecho::Tipo tipo, bool sempre) {
    if (status() >= 300 && status() < 400) {
        // A redirect is refused like an address that is not allowed.
        aoRecusar();
        return;
    }
    Desfecho d{tipo, status(), std::nullopt};
    if (sempre || pedido_->data().isString()) d.corpo = pedido_->data().toString();
    termina(d);
}

void PedidoLimitado::termina(const Desfecho& d) {
    if (acabou_) return;
    acabou_ = true;
    auto keep = self<PedidoLimitado>(); // the outcome's handler may drop its owner's reference
    auto fim = fim_;
    if (fim) fim(d);
}

} // namespace launcher
