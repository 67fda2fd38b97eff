/*
 * Keeps batches of minute records and errors in order of age, in memory and on disk. empacota
 * fills the newest batch or opens new ones, then trims the queue to its caps and saves it; carrega
 * rebuilds it in a new process. Each batch has a serial, by which a sender marks the one in flight
 * and tira later removes it. The "ficha" value stays in the batch in memory, but on saving it is
 * split off into the item store and joined again on loading by the batch's "s".
 */
#include "launcher/TelemetriaFila.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"
#include "launcher/TelemetriaApp.h"

#include "platform/util/Json.h"

namespace launcher::telemetria {

using namespace ambrel;
using nlohmann::json;

namespace {

// A queue element read back from disk is a batch only with these members.
bool eLote(const json& b) {
    // The other methods index "s", "m" and "e" without checking, so an element of another shape
    // must be turned away here.
    if (!b.is_object()) return false;
    auto s = b.find("s");
    auto m = b.find("m");
    auto er = b.find("e");
    if (s == b.end() || !s->is_string() || m == b.end() || !m->is_array() || er == b.end() || !er->is_array())
        return false;
    auto ini = b.find("ini");
    return ini == b.end() || ini->is_object();
}

} // namespace

std::size_t FilaTelemetria::minutos() {
    std::size_t n = 0;
    for (auto& l : _lotes) n += l.corpo["m"].size();
    return n;
}

void FilaTelemetria::grava() {
    json arquivo = json::array();
    json fichas = json::object();
    for (auto& l : _lotes) {
        // Works on a copy, because the batch in memory must keep its "ficha" for sending.
        json b = l.corpo;
        if (auto ini = b.find("ini"); ini != b.end() && ini->is_object()) {
            if (auto f = ini->find("ficha"); f != ini->end()) {
                // Batches that share an id share one entry, so the value is stored once per game
                // start.
                if (f->is_string()) fichas[b["s"].get<std::string>()] = *f;
                ini->erase(f);
            }
        }
        arquivo.push_back(std::move(b));
    }
    tentaPasso("saving the telemetry queue",
               [&] { Armazem::gravaArmazenamento(TelemetriaApp::ARQUIVO_FILA, util::Json::dump(arquivo)); });
    auto texto = util::Json::dump(fichas);
    // Skips the item store when the tokens are unchanged, as with most minute closes that add to
    // an existing batch.
    if (texto == _fichasGravadas) return;
    tentaPasso("saving the telemetry tokens", [&] {
        if (!Armazem::seguroSuportado()) return;
        Armazem::gravaItem(TelemetriaApp::ITEM_FICHAS, texto);
        // Set after the write, so a write that throws is tried again at the next save.
        _fichasGravadas = texto;
    });
}

void FilaTelemetria::carrega() {
    tentaPasso("reading the telemetry queue", [&] {
        auto tamanho = Armazem::tamanhoArmazenamento(TelemetriaApp::ARQUIVO_FILA);
        // The size is checked before reading, so an oversized file is never loaded into memory.
        if (!tamanho || *tamanho >= TelemetriaApp::LEITURA_FILA_MAX) return;
        auto texto = Armazem::leArmazenamento(TelemetriaApp::ARQUIVO_FILA);
        if (!texto) return;
        auto doc = util::Json::parse(*texto);
        if (!doc || !doc->is_array()) return;
        json fichas = json::object();
        tentaPasso("reading the telemetry tokens", [&] {
            if (!Armazem::seguroSuportado()) return;
            auto t = Armazem::leItem(TelemetriaApp::ITEM_FICHAS);
            if (!t) return;
            auto f = util::Json::parse(*t);
            if (f && f->is_object()) {
                fichas = *f;
                // Remembers the stored text, so the first save doesn't rewrite identical tokens.
                _fichasGravadas = *t;
            }
        });
        for (auto& b : *doc) {
            if (!eLote(b)) continue;
            if (auto ini = b.find("ini"); ini != b.end()) {
                auto f = fichas.find(b["s"].get<std::string>());
                if (f != fichas.end() && f->is_string()) (*ini)["ficha"] = *f;
            }
            // Serials are given anew on loading; they aren't saved and mean something within this
            // process alone.
            _lotes.push_back({b, _proximaSerie++});
        }
    });
}

// Spreads the input over as many batches as the limits demand: 70 records and 5 errors on an empty
// queue give one batch with 60 and 5, then one with 10 and 0. Both input vectors are left empty.
void FilaTelemetria::empacota(std::vector<json>& registros, std::vector<json>& erros, const std::string& id,
                              bool confirmado, const std::function<json()>& fatos) {
    std::size_t ir = 0, ie = 0;
    while (ir < registros.size() || ie < erros.size()) {
        Lote* alvo = nullptr;
        if (!_lotes.empty()) {
            auto& ultimo = _lotes.back();
            bool enviando = _emEnvio != 0 && ultimo.serie == _emEnvio;
            // Requires room for both kinds, so each pass moves at least one item and the loop
            // ends. A batch full of records is therefore passed over even for errors.
            if (!enviando && ultimo.corpo["s"] == id && ultimo.corpo["m"].size() < TelemetriaApp::LOTE_MINUTOS &&
                ultimo.corpo["e"].size() < TelemetriaApp::LOTE_ERROS)
                alvo = &ultimo;
        }
        if (!alvo) {
            json b{{"s", id}, {"m", json::array()}, {"e", json::array()}};
            // Facts go into each batch opened before confirmation, since any of them may be the
            // first to arrive.
            if (!confirmado) b["ini"] = fatos();
            _lotes.push_back({std::move(b), _proximaSerie++});
            alvo = &_lotes.back();
        }
        // Zero marks the cached size as stale; corta measures the batch again.
        alvo->bytes = 0;
        auto& m = alvo->corpo["m"];
        auto& er = alvo->corpo["e"];
        while (ir < registros.size() && m.size() < TelemetriaApp::LOTE_MINUTOS) m.push_back(std::move(registros[ir++]));
        while (ie < erros.size() && er.size() < TelemetriaApp::LOTE_ERROS) er.push_back(std::move(erros[ie++]));
    }
    registros.clear();
    erros.clear();
    corta();
    grava();
}

// The oldest batches go past the record cap, then past the bytes cap; one
// always stays.
void FilaTelemetria::corta() {
    while (_lotes.size() > 1 && minutos() > TelemetriaApp::MINUTOS_FILA_MAX) _lotes.pop_front();
    // Batches of errors alone escape the record cap: the bytes cap holds
    // them, so that a saved queue can always be read back.
    std::deque<std::size_t> tamanhos;
    std::size_t total = 2; // "[" and "]", then one comma between batches
    for (auto& l : _lotes) {
        // Unchanged batches reuse their cached size and aren't serialised again.
        if (l.bytes == 0) l.bytes = util::Json::dump(l.corpo).size();
        tamanhos.push_back(l.bytes);
        total += tamanhos.back() + (tamanhos.size() > 1 ? 1 : 0);
    }
    while (_lotes.size() > 1 && total > TelemetriaApp::FILA_BYTES_MAX) {
        // Removes the batch and its comma: sizes 100 and 50 give 2 + 100 + 50 + 1 = 153, and
        // dropping the first leaves 52, which is 2 + 50.
        total -= tamanhos.front() + 1;
        tamanhos.pop_front();
        _lotes.pop_front();
    }
}

void FilaTelemetria::tira(std::uint64_t serie) {
    // The batch sent was the front one, and new ones join at the back. If corta dropped it during
    // the post, the serials differ and nothing is removed.
    if (!_lotes.empty() && _lotes.front().serie == serie) _lotes.pop_front();
}

// Takes the facts out of the waiting batches of this id once one delivery has carried them; the
// size is measured anew where something was erased.
void FilaTelemetria::confirma(const std::string& id) {
    for (auto& l : _lotes)
        if (l.corpo["s"] == id && l.corpo.erase("ini")) l.bytes = 0;
}

} // namespace launcher::telemetria
