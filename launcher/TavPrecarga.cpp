/*
 * Works through a queue of files with several downloads in flight, where the ending of one
 * download starts the next. inicia() opens the first slots through proximo(), which registers a
 * try under a fresh id. The loader's and silence timer's listeners carry only that id and a weak
 * reference, and lead to acabou(), which stores, requeues or gives up the item and then calls
 * proximo() again. An id missing from _ativos means the try is over, so late events are ignored.
 * Both the normal end and cancela() go through termina(), which announces the end once.
 */
#include "launcher/TavPrecarga.h"

#include "launcher/PassoGuardado.h"
#include "launcher/TavCacheDisco.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"

#include <algorithm>

namespace launcher {

using namespace ambrel;

// The size is added before the item is moved into the queue. _n is taken here because _fila
// shrinks as downloads start and grows again on retries.
TavPrecarga::TavPrecarga(std::string base, std::vector<ItemPrecarga> itens) : _base(std::move(base)) {
    for (auto& item : itens) {
        _bytesTotal += item.tamanho;
        _fila.push_back({std::move(item), 0});
    }
    _n = static_cast<int>(_fila.size());
}

TavPrecarga::~TavPrecarga() {
    if (_relogio) _relogio->stop();
    for (auto& [id, a] : _ativos) {
        a.silencio->stop();
        tentaPasso("closing a preload download", [&] { a.pedido->close(); });
    }
}

// Received bytes can exceed the listed sizes, so the sum is capped: with 100 listed and 120
// received it reports 100. The value can also drop, because a failed try loses its partial bytes
// when it is requeued.
double TavPrecarga::bytesFeitos() const {
    double b = _concluido;
    for (const auto& [id, bytes] : _parcial) b += bytes;
    return std::min(b, _bytesTotal);
}

void TavPrecarga::inicia() {
    if (_iniciada || _fim) return;
    _iniciada = true;
    // The listeners hold a weak reference, so neither the clock nor a download keeps this object
    // alive.
    auto eu = weakSelf<TavPrecarga>();
    _relogio = std::make_shared<Timer>(RELOGIO_MS, 0);
    _relogio->addEventListener(TimerEvent::TIMER, Function::make([eu] {
                                   if (auto s = eu.lock()) s->tique();
                               }));
    _relogio->start();
    if (_fila.empty()) {
        termina();
        return;
    }
    for (int i = 0; i < PARALELOS; ++i) proximo();
}

void TavPrecarga::tique() {
    if (!_fim) dispatchEvent(std::make_shared<Event>(PROGRESSO));
}

// Starts at most one download. With nothing queued it ends the run only if no other download is in
// flight, since a running one may still fail and put its item back in the queue.
void TavPrecarga::proximo() {
    if (_cancelada || _fila.empty()) {
        if (!_cancelada && _emAndamento == 0) termina();
        return;
    }
    const auto id = _proximoId++;
    Ativo a;
    a.item = std::move(_fila.front());
    _fila.pop_front();
    a.endereco = enderecoPrecarga(_base, a.item.item);
    a.pedido = std::make_shared<URLLoader>();
    a.pedido->dataFormat = URLLoaderDataFormat::BINARY;
    a.pedido->maxBodyBytes = LIMITE_CORPO;
    a.silencio = std::make_shared<Timer>(LIMITE_SILENCIO_MS, 1);

    auto eu = weakSelf<TavPrecarga>();
    auto& l = *a.pedido;
    l.addEventListener(HTTPStatusEvent::HTTP_RESPONSE_STATUS, listener<HTTPStatusEvent>([eu, id](HTTPStatusEvent& e) {
                           auto s = eu.lock();
                           if (!s) return;
                           auto it = s->_ativos.find(id);
                           if (it == s->_ativos.end()) return;
                           it->second.status = e.status;
                           it->second.cabecalhos = e.responseHeaders;
                           it->second.silencio->reset();
                           it->second.silencio->start();
                       }));
    l.addEventListener(ProgressEvent::PROGRESS, listener<ProgressEvent>([eu, id](ProgressEvent& e) {
                           auto s = eu.lock();
                           if (!s) return;
                           auto it = s->_ativos.find(id);
                           if (it == s->_ativos.end()) return;
                           // bytesLoaded is a running total for this try, so it replaces the
                           // previous value instead of adding to it.
                           s->_parcial[id] = std::max(0.0, e.bytesLoaded);
                           it->second.silencio->reset();
                           it->second.silencio->start();
                       }));
    l.addEventListener(Event::COMPLETE, Function::make([eu, id] {
                           if (auto s = eu.lock()) s->acabou(id, true);
                       }));
    auto falhou = Function::make([eu, id] {
        if (auto s = eu.lock()) s->acabou(id, false);
    });
    l.addEventListener(IOErrorEvent::IO_ERROR, falhou);
    l.addEventListener(SecurityErrorEvent::SECURITY_ERROR, falhou);
    a.silencio->addEventListener(TimerEvent::TIMER, falhou);

    // The address is copied before a is moved into the map. A retried item appears here once per
    // try.
    _iniciados.push_back(a.endereco);
    auto pedido = std::make_shared<URLRequest>(a.endereco);
    // The try is registered before load(), so an event that arrives early finds its entry.
    auto& ativo = _ativos[id] = std::move(a);
    _parcial[id] = 0;
    ++_emAndamento;
    ativo.silencio->start();
    if (!tentaPasso("starting a preload download", [&] { ativo.pedido->load(pedido); })) {
        // An address the loader refuses fails its try like a network error,
        // in a later frame like every other ending.
        ativo.silencio->stop();
        Runtime::instance().post([eu, id] {
            if (auto s = eu.lock()) s->acabou(id, false);
        });
    }
}

void TavPrecarga::acabou(std::uint64_t id, bool sucesso) {
    auto it = _ativos.find(id);
    // After a cancel (or a second ending of one try) it is no longer running.
    if (it == _ativos.end()) return;
    // Taking the entry out first makes this the only ending of the try: closing the loader below
    // may raise events, but they no longer find the id.
    Ativo a = std::move(it->second);
    _ativos.erase(it);
    _parcial.erase(id);
    --_emAndamento;
    a.silencio->stop();

    auto bytes = sucesso ? a.pedido->data.as<ByteArray>() : nullptr;
    if (sucesso && a.status == 200 && bytes && bytes->length() > 0) {
        auto cabecalhos = std::make_shared<Array>();
        for (const auto& [nome, valor] : a.cabecalhos)
            cabecalhos->push(Value(makeRecord({{"name", Value(nome)}, {"value", Value(valor)}})));
        tentaPasso("storing a preloaded file",
                   [&] { TavCacheDisco::guarda(a.endereco, Value::null(), 200, Value(cabecalhos), Value(bytes)); });
        // The listed size counts as done even for a missing or abandoned file, so progress still
        // reaches the total.
        _concluido += a.item.item.tamanho;
        ++_feitos;
    } else if (a.status == 404) {
        _concluido += a.item.item.tamanho;
        ++_falhas;
        ++_feitos;
    } else if (a.item.tentativa + 1 < TENTATIVAS && !_cancelada) {
        // tentativa counts from 0: tries 0 and 1 are requeued, and a failure of try 2 falls
        // through to the final branch.
        _fila.push_back({a.item.item, a.item.tentativa + 1});
    } else {
        _concluido += a.item.item.tamanho;
        ++_falhas;
        ++_feitos;
    }
    tentaPasso("closing a preload download", [&] { a.pedido->close(); });
    proximo();
    if (_emAndamento == 0 && _fila.empty()) termina();
}

void TavPrecarga::cancela() {
    _cancelada = true;
    // The map is emptied before the loaders are closed, so an event caused by closing finds no
    // entry in acabou() and cannot start another download.
    auto ativos = std::move(_ativos);
    _ativos.clear();
    _parcial.clear();
    _emAndamento = 0;
    for (auto& [id, a] : ativos) {
        a.silencio->stop();
        tentaPasso("closing a preload download", [&] { a.pedido->close(); });
    }
    _fila.clear();
    termina();
}

void TavPrecarga::termina() {
    if (_fim) return;
    // Set before the events go out, so a listener that calls cancela() cannot cause a second
    // ending.
    _fim = true;
    if (_relogio) _relogio->stop();
    auto guarda = self<TavPrecarga>(); // a listener may drop its owner's reference
    dispatchEvent(std::make_shared<Event>(PROGRESSO));
    dispatchEvent(std::make_shared<Event>(FIM));
}

} // namespace launcher
