#pragma once
// The software filter proxies and the performance switch. Outside the
// direct render mode the launcher cannot count on the device to draw display
// filters and layer blends, so CompatGpu finds the objects on the stage whose
// look depends on them, draws each in software with its filters into a
// bitmap (the proxy, CompatItem.h) shown right above it, and leaves the
// object itself nearly transparent, still hit by the pointer. It scans every
// 25 frames, updates the known items every frame within a 16 ms budget, and
// offers counters to telemetry and a report for support. ModoDesempenho is
// the switch, read once at start-up, that decides whether glows and outlines
// (filters other than colour matrices) are a reason for a proxy.
//
// Our renderer draws every filter itself, so here an object and its proxy
// together look like the object alone (its 0.004 alpha adds a level at most).
// All static: the state lives for the process, across reloads of the shell.
#include "platform/display/DisplayObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {
class Stage;
}

namespace launcher {

class ModoDesempenho {
public:
    static constexpr const char* ARQUIVO = "desempenho-modo.txt";
    // Switch files are small; a larger one counts as missing.
    static constexpr std::size_t LIMITE_ARQUIVO = 4096;

    // Reads the switch file and sets contornos and nome; the stage is not
    // consulted. Any failure leaves the values as they were.
    static void le(const std::shared_ptr<ambrel::Stage>& stage);
    // The rule: the switch text (read as UTF-8) and the value in force give
    // the new value of contornos.
    static bool contornosDe(const std::string& texto, bool atual);

    // True: filters other than colour matrices count (the default).
    static bool contornos();
    // "normal" while contornos is on, else "c0".
    static std::string nome();

    // For tests: a new process's state.
    static void reinicia();
};

class CompatGpu {
public:
    static constexpr const char* ARQUIVO_MODO = "compat-modo.txt";
    static constexpr const char* ARQUIVO_RELATORIO = "compat-itens.txt";
    static constexpr std::size_t LIMITE_ARQUIVO = 4096;
    static constexpr double ORCAMENTO_MS = 16;
    static constexpr int QUADROS_VARREDURA = 25;
    static constexpr double JANELA_MS = 5000;
    static constexpr double TOLERANCIA_MATRIZ = 0.004;
    // All proxies together hold at most this many bytes of pixels.
    static constexpr std::size_t LIMITE_BYTES_PIXELS = std::size_t(256) << 20;
    // The report's bounds: item lines, corner lines, objects the corner walk visits.
    static constexpr std::size_t LIMITE_LINHAS_ITENS = 2000;
    static constexpr std::size_t LIMITE_LINHAS_CANTO = 400;
    static constexpr std::size_t LIMITE_VISITAS_CANTO = 5000;

    // The identity colour matrix (4 rows of 5).
    static const std::vector<double>& IDENT();
    // Classes skipped with their subtree, and classes whose children are skipped.
    static const std::vector<std::string>& FORA();
    static const std::vector<std::string>& FORA_PAI();

    // Reads the mode switch, takes the stage from raiz and (the first time)
    // puts the frame listeners on raiz. Mode "nada" undoes every item at once.
    static void inicia(const ambrel::DisplayObjectRef& raiz);
    // "desligado" until inicia ran, else the mode in force.
    static std::string modo();
    // The mode a switch text gives: its content without white space.
    static std::string modoDe(const std::string& texto);
    // More than ORCAMENTO_MS since this frame's work began.
    static bool semOrcamento();

    static double msAcum();
    static int quadrosAcum();
    static int itensAgora();

    // --- the rules of the scan ---
    static bool precisa(const ambrel::DisplayObject& o);
    static bool filtrosContam(const std::vector<std::shared_ptr<ambrel::BitmapFilter>>& filtros);
    static bool animadoComDesfoque(const ambrel::DisplayObject& o);
    static bool ehLayout(const std::string& nomeClasse);
    // From a filtered object up through framework layout containers (never
    // to the stage): the object to proxy.
    static ambrel::DisplayObjectRef sobe(ambrel::DisplayObjectRef o);

    // --- what tests and the report look at ---
    static std::size_t itens();
    static std::vector<ambrel::DisplayObjectRef> objetos();
    static bool recusado(const ambrel::DisplayObject& o);
    static std::size_t bytesPixels();
    static std::size_t recusados();
    // Software drawings made since the process started.
    static int desenhos();
    static std::vector<std::string> linhasRelatorio();
    // Called at every software drawing of an item (tests make drawings cost time).
    static std::function<void()> aoDesenhar;
    // For tests: a new process's state (listeners off, items undone).
    static void reinicia();

    // --- for the items (CompatItem.cpp) ---
    // Takes `bytes` of the pixel allowance; false when it would pass the limit.
    static bool reservaPixels(std::size_t bytes);
    static void liberaPixels(std::size_t bytes);
    static void desenhou();

    // The frame work (the listeners call these).
    static void entra();
    static void quadro();
};

} // namespace launcher
