#pragma once
// Telemetry's disk queue (TelemetriaApp's, nobody else's): batches of minute
// records and errors, one game start each, saved to ARQUIVO_FILA whole after
// every change, with each batch's portal token kept apart in the encrypted
// store. The queue stays below MINUTOS_FILA_MAX records and FILA_BYTES_MAX
// bytes of JSON, so a saved queue always reads back.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace launcher::telemetria {

// A batch of the queue; `serie` tells a batch from a later one with the
// same content (it is not saved).
struct Lote {
    nlohmann::json corpo;
    std::uint64_t serie = 0;
    std::size_t bytes = 0; // its JSON's length; 0 = to be measured
};

class FilaTelemetria {
public:
    // Reads the saved queue back (whole batches only), each with its token.
    void carrega();
    // Saves the queue, and the tokens when they changed.
    void grava();
    // Moves the records and errors (both emptied) into the last batch of game
    // start `id` while it has room and is not being sent, else into new
    // batches, which carry `fatos()` unless the start is `confirmado`; then
    // drops the oldest batches past the caps and saves.
    void empacota(std::vector<nlohmann::json>& registros, std::vector<nlohmann::json>& erros, const std::string& id,
                  bool confirmado, const std::function<nlohmann::json()>& fatos);
    // The portal answered batch `serie` for good: it goes if it is still first.
    void tira(std::uint64_t serie);
    // The portal has the start facts of `id`: its batches drop them.
    void confirma(const std::string& id);

    const std::deque<Lote>& lotes() const { return _lotes; }
    // The batch being sent (0: none), which packing leaves alone.
    std::uint64_t emEnvio() const { return _emEnvio; }
    void emEnvio(std::uint64_t serie) { _emEnvio = serie; }

private:
    // Minute records in the queue.
    std::size_t minutos();
    void corta();

    std::deque<Lote> _lotes;
    std::uint64_t _proximaSerie = 1;
    std::uint64_t _emEnvio = 0;
    std::string _fichasGravadas;
};

} // namespace launcher::telemetria
