#include "launcher/PedidoLimitado.h"

#include "launcher/PassoGuardado.h"

#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/net/URLLoader.h"

namespace launcher {

using namespace ambrel;

std::shared_ptr<PedidoLimitado> PedidoLimitado::envia(std::shared_ptr<URLRequest> pedido, double limiteMs, Fim fim,
                                                      std::uint64_t limiteCorpo) {
    std::shared_ptr<PedidoLimitado> p(new PedidoLimitado());
    p->fim_ = std::move(fim);
    p->loader_ = std::make_shared<URLLoader>();
    // The portal answers with JSON texts of a known bound, from the address
    // asked: anything bigger is no answer of it, and a redirect is followed
    // nowhere (the sign-in's body must not travel on, nor another host answer it).
    p->loader_->maxBodyBytes = limiteCorpo;
    if (pedido) pedido->followRedirects = false;
    p->limite_ = std::make_shared<Timer>(limiteMs, 1);
    // The handlers hold this object weakly: the owner keeps it, and the
    // loader and the timer never keep each other.
    std::weak_ptr<PedidoLimitado> w = p;
    auto& l = *p->loader_;
    l.addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS, listener<HTTPStatusEvent>([w](HTTPStatusEvent& e) {
                           if (auto s = w.lock()) s->status_ = e.status;
                       }));
    auto comCorpo = [w](Desfecho::Tipo tipo, bool sempre) {
        auto s = w.lock();
        if (!s) return;
        if (s->status_ >= 300 && s->status_ < 400) {
            // A redirect is refused like an address that is not allowed.
            s->termina({Desfecho::Tipo::Seguranca, s->status_, std::nullopt});
            return;
        }
        Desfecho d{tipo, s->status_, std::nullopt};
        if (sempre || s->loader_->data.isString()) d.corpo = s->loader_->data.toString();
        s->termina(d);
    };
    l.addEventListener(Event::COMPLETE, Function::make([comCorpo] { comCorpo(Desfecho::Tipo::Resposta, true); }));
    l.addEventListener(IOErrorEvent::IO_ERROR, Function::make([comCorpo] { comCorpo(Desfecho::Tipo::Erro, false); }));
    l.addEventListener(SecurityErrorEvent::SECURITY_ERROR, Function::make([w] {
                           if (auto s = w.lock()) s->termina({Desfecho::Tipo::Seguranca, s->status_, std::nullopt});
                       }));
    p->limite_->addEventListener(TimerEvent::TIMER, Function::make([w] {
                                     auto s = w.lock();
                                     if (!s || s->acabou_) return;
                                     tentaPasso("closing a request at its time-out", [&] { s->loader_->close(); });
                                     s->termina({Desfecho::Tipo::Tempo, s->status_, std::nullopt});
                                 }));
    p->limite_->start();
    p->loader_->load(pedido);
    return p;
}

std::shared_ptr<PedidoLimitado> PedidoLimitado::recusa(Fim fim) {
    std::shared_ptr<PedidoLimitado> p(new PedidoLimitado());
    p->fim_ = std::move(fim);
    std::weak_ptr<PedidoLimitado> w = p;
    Runtime::instance().post([w] {
        if (auto s = w.lock()) s->termina({Desfecho::Tipo::Seguranca, 0, std::nullopt});
    });
    return p;
}

void PedidoLimitado::termina(const Desfecho& d) {
    if (acabou_) return;
    acabou_ = true;
    if (limite_) limite_->stop();
    auto keep = shared_from_this(); // the outcome's handler may drop its owner's reference
    auto fim = fim_;
    if (fim) fim(d);
}

PedidoLimitado::~PedidoLimitado() {
    if (limite_) limite_->stop();
    if (loader_ && !acabou_) tentaPasso("closing a dropped request", [&] { loader_->close(); });
}

} // namespace launcher
