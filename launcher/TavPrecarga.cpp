/*
 * Downloads a list of files a few at a time and hands each good answer to the disk cache,
 * reporting progress and one final event. Files wait in a queue; proximo moves one into the table
 * of running downloads, and acabou takes it out, settles or requeues it and asks for the next. The
 * request's events only find their table entry by target and pass its id on. Everything ends in
 * termina, whether the queue ran dry, was empty from the start or was cancelled.
 */
#include "launcher/TavPrecarga.h"

#include "launcher/PassoGuardado.h"
#include "launcher/TavCacheDisco.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/net/LimitedRequest.h"
#include "platform/net/URLRequest.h"

#include <algorithm>

namespace launcher {

using namespace ambrel;

TavPrecarga::TavPrecarga(std::string base, std::vector<ItemPrecarga> itens) : _base(std::move(base)) {
    for (auto& item : itens) {
        _bytesTotal += item.tamanho;
        _fila.push_back({std::move(item), 0});
    }
    _n = static_cast<int>(_fila.size());
}

TavPrecarga::~TavPrecarga() {
    if (_relogio) _relogio->stop();
    for (auto& ativo : _ativos) tentaPasso("closing a preload download", [&] { ativo.second.pedido->cancel(); });
}

// Finished files count at their declared size and running ones at the bytes received, so a failed
// try that is requeued makes the sum fall back. The cap covers bodies longer than declared: 120
// bytes received of a total of 100 give 100.
double TavPrecarga::bytesFeitos() const {
    double b = _concluido;
    for (const auto& [id, bytes] : _parcial) b += bytes;
    return std::min(b, _bytesTotal);
}

void TavPrecarga::inicia() {
    if (_iniciada || _fim) return;
    _iniciada = true;
    _relogio = std::make_shared<Timer>(RELOGIO_MS, 0);
    _relogio->addEventListener(TimerEvent::TIMER, Function::bind(self<TavPrecarga>(), &TavPrecarga::tique));
    _relogio->start();
    // With an empty list the end event fires inside this call, so listeners must be added before
    // it.
    if (_fila.empty()) {
        termina();
        return;
    }
    // With fewer files than slots, the spare calls find the queue empty but downloads running, so
    // they do not end the run.
    for (int i = 0; i < PARALELOS; ++i) proximo();
}

void TavPrecarga::tique() {
    if (!_fim) dispatchEvent(std::make_shared<Event>(PROGRESSO));
}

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
    a.pedido = std::make_shared<LimitedRequest>();
    a.pedido->dataFormat = URLLoaderDataFormat::BINARY;
    a.pedido->maxBodyBytes = LIMITE_CORPO;
    a.pedido->idleTimeoutMs = LIMITE_SILENCIO_MS;

    auto eu = self<TavPrecarga>();
    auto& l = *a.pedido;
    l.addEventListener(ProgressEvent::PROGRESS, Function::bind(eu, &TavPrecarga::aoProgresso));
    l.addEventListener(Event::COMPLETE, Function::bind(eu, &TavPrecarga::aoCompletar));
    for (auto* falha :
         {IOErrorEvent::IO_ERROR, SecurityErrorEvent::SECURITY_ERROR, RequestTimeoutEvent::REQUEST_TIMEOUT})
        l.addEventListener(falha, Function::bind(eu, &TavPrecarga::aoFalhar));

    _iniciados.push_back(a.endereco);
    auto pedido = std::make_shared<URLRequest>(a.endereco);
    // The entry must exist before load, because the event handlers ignore a request that is not in
    // the table.
    auto& ativo = _ativos[id] = std::move(a);
    _parcial[id] = 0;
    ++_emAndamento;
    if (!tentaPasso("starting a preload download", [&] { ativo.pedido->load(pedido); })) {
        // An address the loader refuses fails its try like a network error,
        // in a later frame like every other ending.
        Runtime::instance().post([w = weakSelf<TavPrecarga>(), id] {
            if (auto s = w.lock()) s->acabou(id, false);
        });
    }
}

std::map<std::uint64_t, TavPrecarga::Ativo>::iterator TavPrecarga::ativoDe(const Event& e) {
    auto alvo = e.target();
    return std::find_if(_ativos.begin(), _ativos.end(), [&](const auto& par) { return par.second.pedido == alvo; });
}

void TavPrecarga::aoProgresso(ProgressEvent& e) {
    auto it = ativoDe(e);
    if (it != _ativos.end()) _parcial[it->first] = std::max(0.0, e.bytesLoaded);
}

void TavPrecarga::aoCompletar(Event& e) {
    auto it = ativoDe(e);
    if (it != _ativos.end()) acabou(it->first, true);
}

void TavPrecarga::aoFalhar(Event& e) {
    auto it = ativoDe(e);
    if (it != _ativos.end()) acabou(it->first, false);
}

void TavPrecarga::acabou(std::uint64_t id, bool sucesso) {
    auto it = _ativos.find(id);
    // After a cancel (or a second ending of one try) it is no longer running.
    if (it == _ativos.end()) return;
    Ativo a = std::move(it->second);
    // Removed before anything else happens, so an event raised by the cancel below finds no entry
    // and cannot settle the same try twice.
    _ativos.erase(it);
    _parcial.erase(id);
    --_emAndamento;

    const int status = a.pedido->status();
    auto bytes = sucesso ? a.pedido->data().as<ByteArray>() : nullptr;
    if (sucesso && status == 200 && bytes && bytes->length() > 0) {
        auto cabecalhos = std::make_shared<Array>();
        for (const auto& [nome, valor] : a.pedido->responseHeaders())
            cabecalhos->push(Value(makeRecord({{"name", Value(nome)}, {"value", Value(valor)}})));
        tentaPasso("storing a preloaded file",
                   [&] { TavCacheDisco::guarda(a.endereco, Value::null(), 200, Value(cabecalhos), Value(bytes)); });
        // The declared size replaces the partial count, so a file declared as 100 that delivered
        // 80 still adds 100 and the total can be reached.
        _concluido += a.item.item.tamanho;
        ++_feitos;
    } else if (status == 404) {
        // A 404 is final: the file counts as done and failed without another try.
        _concluido += a.item.item.tamanho;
        ++_falhas;
        ++_feitos;
    } else if (a.item.tentativa + 1 < TENTATIVAS && !_cancelada) {
        // Tries count from 0, so a limit of 3 requeues after tries 0 and 1 and gives up after 2.
        // The retry goes behind the files still waiting.
        _fila.push_back({a.item.item, a.item.tentativa + 1});
    } else {
        _concluido += a.item.item.tamanho;
        ++_falhas;
        ++_feitos;
    }
    tentaPasso("closing a preload download", [&] { a.pedido->cancel(); });
    proximo();
    if (_emAndamento == 0 && _fila.empty()) termina();
}

void TavPrecarga::cancela() {
    _cancelada = true;
    // The table is emptied before the requests are closed, so their late events match nothing.
    auto ativos = std::move(_ativos);
    _ativos.clear();
    _parcial.clear();
    _emAndamento = 0;
    for (auto& ativo : ativos) tentaPasso("closing a preload download", [&] { ativo.second.pedido->cancel(); });
    _fila.clear();
    termina();
}

void TavPrecarga::termina() {
    if (_fim) return;
    // Set before dispatching, so a listener that calls cancela cannot cause a second end event.
    _fim = true;
    if (_relogio) _relogio->stop();
    auto guarda = self<TavPrecarga>(); // a listener may drop its owner's reference
    dispatchEvent(std::make_shared<Event>(PROGRESSO));
    dispatchEvent(std::make_shared<Event>(FIM));
}

} // namespace launcher
