#pragma once
// Telemetry: how smoothly the game runs on the device, per scene and open
// window, and which errors the shell and the game throw. One all-static
// service for the whole process: every game start opens a new period (a new
// game-start id) and the minute records and errors go, packed in batches,
// through a disk queue that survives restarts, to the portal. It fails soft
// and silently: nothing it does may stop the game.
#include "platform/core/Record.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {
class Loader;
class Stage;
} // namespace ambrel

namespace launcher {

struct Desfecho;

// One scene and window within the current minute.
struct Acumulador {
    std::string c, j;
    int q = 0;
    double ms = 0;
    double mx = 0;
    std::array<int, 7> f{};
    // Filter proxies and space samples: absent until first added to.
    std::optional<double> cm;
    std::optional<int> cq, ci, ns, so, sp;
};

class TelemetriaApp {
public:
    static constexpr const char* ARQUIVO_MODO = "telemetria-modo.txt";
    static constexpr const char* ARQUIVO_ESTADO = "telemetria-estado.txt";
    static constexpr const char* ARQUIVO_FILA = "telemetria-fila.json";
    static constexpr const char* ARQUIVO_CUSTO = "telemetria-custo.txt";
    static constexpr const char* ITEM_FICHAS = "tav_tel_fichas";
    static constexpr const char* CAMINHO = "/android/telemetria";

    static constexpr std::array<int, 6> FAIXAS{20, 33, 50, 100, 250, 500};
    static constexpr double ENVIO_MS = 300000;
    static constexpr double MINUTO_MS = 60000;
    static constexpr double TIQUE_MS = 1000;
    static constexpr double LIMITE_ENVIO_MS = 30000;
    static constexpr std::size_t MINUTOS_FILA_MAX = 600;
    static constexpr std::size_t LOTE_MINUTOS = 60;
    static constexpr std::size_t LOTE_ERROS = 40;
    static constexpr std::size_t ERROS_MINUTO = 20;
    // A saved queue stays below the read limit: past this many bytes of JSON
    // the oldest batches go (one always stays).
    static constexpr std::size_t FILA_BYTES_MAX = 1000000;
    static constexpr std::uintmax_t LEITURA_FILA_MAX = 2000000;
    static constexpr std::size_t LIMITE_CHAVE = 4096;
    static constexpr std::size_t TAMANHO_ID = 24;
    static constexpr int CUSTO_QUADROS = 200000;
    static constexpr double CUSTO_ESPERA_MS = 30000;
    static constexpr int PRIORIDADE_QUADRO = -1000;

    // Every game start: stage, the shell's loader, the portal's base address
    // and the base facts (login, ficha, app, idioma, modo). With the switch
    // "desligada" it does nothing at all (listeners an earlier start put in
    // stay); "custo" schedules the cost run at the first start only.
    static void inicia(const std::shared_ptr<ambrel::Stage>& stage, const std::shared_ptr<ambrel::Loader>& jogo,
                       const std::string& portal, const ambrel::RecordRef& base);
    // Records the state `motivo` and closes the minute.
    static void encerra(const std::string& motivo);

    // --- the rules, pure ---
    static int faixa(double intervaloMs);
    // The minute record of an accumulator; kb only on the minute's first.
    static nlohmann::json registroMinuto(const Acumulador& a, int n, double t, std::uint64_t memBytes, int kb);
    // Whole number nearest to x, halves up.
    static long long arredonda(double x);
    // What a post's outcome does to its batch: delivered (200, or a
    // completion with no status), refused for good (a 4xx other than 429:
    // dropped) or kept for the next send (anything else).
    enum class Resultado { Entregue, Recusado, Mantido };
    static Resultado resultadoEnvio(const Desfecho& d);

    // --- the sampling's entry points (the frame callback, the tick, an
    //     uncaught error) ---
    static void quadro();
    static void tique();
    static void erro(const std::string& mensagem);

    // --- what tests and the road read ---
    static bool iniciada();
    static const std::string& idJogo();
    static const std::string& cena();
    static const std::string& janela();
    static double entrada();
    // The queue as saved (with `ficha`, which only the encrypted store keeps).
    static nlohmann::json fila();
    static const std::map<std::string, Acumulador>& acumuladores();
    static std::size_t errosNoMinuto();
    static bool enviando();
    // Closes the minute now (as the tick does after MINUTO_MS).
    static void fechaMinuto();
    // Packs ready minute records and errors into the queue and saves it (the
    // last step of closing a minute).
    static void empacota(std::vector<nlohmann::json> registros, std::vector<nlohmann::json> erros);
    // Sends now (as the tick does after ENVIO_MS).
    static void envia();
    // Back to the state of a new process (listeners removed, queue forgotten).
    static void reinicia();
};

} // namespace launcher
