#pragma once
// A touch screen has no Ctrl key. Holding a finger still for SEGURA_MS shows
// a "Ctrl" badge at the finger; a release while it shows, and the click that
// follows within JANELA_CLIQUE_MS, reach the game with their Ctrl flag set.
// All static and game-agnostic: it only sets the flag of the pointer notices
// the game then receives, and its listeners run before everyone else's.
#include <climits>
#include <cstdint>
#include <memory>

namespace ambrel {
class Sprite;
class Stage;
class Timer;
} // namespace ambrel

namespace launcher {

class CtrlToque {
public:
    static constexpr double SEGURA_MS = 500;
    static constexpr double LARGA_MS = 3000;
    static constexpr double TOLERANCIA = 14;
    static constexpr double JANELA_CLIQUE_MS = 250;
    static constexpr std::uint32_t OURO = 0xE8C277;
    static constexpr int PRIORIDADE = INT_MAX;
    static constexpr double RAIO = 34;

    // Only the first call does anything: timers and four capture listeners.
    static void inicia(const std::shared_ptr<ambrel::Stage>& stage);

    // What a test looks at.
    static std::shared_ptr<ambrel::Sprite> selo();
    static const std::shared_ptr<ambrel::Timer>& timerArma();
    static const std::shared_ptr<ambrel::Timer>& timerJanela();
    static bool pressionado();
    static bool ctrlParaClique();

    // For tests: a new process's state.
    static void reinicia();
};

} // namespace launcher
