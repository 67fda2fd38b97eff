#pragma once
// Touch feedback on the game's battle skill buttons: a press on one draws an
// expanding ring around it for DURA ms, gold when the skill is ready and grey
// while it cools down. It also makes a kind of small icon transparent to the
// pointer: a 50 x 50 picture in a plain container placed right on one of the
// framework's layers, which would otherwise catch the finger meant for what
// lies beneath. All static; it recognises the game's objects by their
// qualified class names only and never stops or changes a pointer notice.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ambrel {
class Shape;
class Stage;
} // namespace ambrel

namespace launcher {

class ToqueSkill {
public:
    static constexpr double DURA = 320;
    static constexpr std::uint32_t OURO = 0xFFD36A;
    static constexpr std::uint32_t CINZA = 0xB8B8B8;
    // The pressed object and up to seven of its ancestors.
    static constexpr int LIMITE_ANCESTRAIS = 8;
    static constexpr int ICONE = 50;
    static constexpr int PRIORIDADE = 150;
    static constexpr const char* BOTAO = "battle.view.ui::BattleSkillItemII";
    static constexpr const char* CAMADA = "SpriteLayer";
    static constexpr const char* CONTAINER = "flash.display::Sprite";
    // The filter proxies' pictures: never taken for an icon.
    static constexpr const char* PROXY = "ImagemCompat";

    struct Onda {
        double x, y, r, t;
        std::uint32_t cor;
    };

    // Only the first call does anything: the drawing surface and two capture listeners.
    static void inicia(const std::shared_ptr<ambrel::Stage>& stage);

    // What a test looks at.
    static const std::vector<Onda>& ondas();
    static std::shared_ptr<ambrel::Shape> superficie();

    // For tests: a new process's state.
    static void reinicia();
};

} // namespace launcher
