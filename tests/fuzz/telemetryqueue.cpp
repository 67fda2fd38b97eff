// Telemetry's queue file as a start finds it in the storage: read back, new
// records packed into it, saved, and what was saved read back whole.
#include "FuzzInput.h"

#include "launcher/Armazem.h"
#include "launcher/TelemetriaApp.h"
#include "launcher/TelemetriaFila.h"
#include "platform/util/Json.h"

#include <filesystem>

using launcher::Armazem;
using launcher::TelemetriaApp;
using launcher::telemetria::FilaTelemetria;
using nlohmann::json;

namespace {

std::string dumpAll(const FilaTelemetria& fila) {
    json all = json::array();
    for (auto& l : fila.lotes()) all.push_back(l.corpo);
    return ambrel::util::Json::dump(all);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::storage();
    Armazem::gravaArmazenamento(TelemetriaApp::ARQUIVO_FILA, std::string(fuzz::text(data, size)));
    FilaTelemetria fila;
    fila.carrega();
    for (auto& l : fila.lotes())
        if (!l.corpo.is_object() || !l.corpo["s"].is_string() || !l.corpo["m"].is_array()) __builtin_trap();

    std::vector<json> registros = {json{{"t", 1}, {"fps", 30}}, json{{"t", 2}, {"fps", 29.5}}};
    std::vector<json> erros = {json{{"texto", "erro"}}};
    fila.empacota(registros, erros, "inicio-1", false, [] { return json{{"ficha", "abc"}, {"versao", "1.0"}}; });
    if (!registros.empty() || !erros.empty() || fila.lotes().empty()) __builtin_trap();
    if (!fila.lotes().empty()) fila.tira(fila.lotes().front().serie);
    fila.confirma("inicio-1");
    fila.grava();

    // A saved queue always reads back, batch for batch.
    FilaTelemetria again;
    again.carrega();
    if (dumpAll(again) != dumpAll(fila)) __builtin_trap();

    std::error_code ec;
    std::filesystem::remove(dir / TelemetriaApp::ARQUIVO_FILA, ec);
    return 0;
}
