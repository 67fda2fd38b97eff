#pragma once
// The game's quick-time panels ask for arrow keys; a phone has none. While
// such a panel is on the stage, finger strokes become arrow-key presses on
// the stage (one per change of direction), the panel's row is re-laid for
// touch, a legend picture explains the gesture and a fading trail with
// sparks follows the finger, green or red after a right or a wrong key. All
// static: the listeners, the trail and the legend pictures live for the
// process; each game start only hands over its loader, whose code domain is
// where the game's classes are looked up. Every reach into the game's objects
// is guarded: the adapter never fails the game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {
class BitmapData;
class ClassDef;
class DisplayObject;
class Loader;
class Shape;
class Stage;
} // namespace ambrel

namespace launcher {

class QteToque {
public:
    // A stroke counts once it runs this far along its dominant axis (stage
    // units), that axis at least DOMINANCIA times the other.
    static constexpr double LIMIAR = 50;
    static constexpr double DOMINANCIA = 1.4;
    static constexpr double VIDA = 380;        // ms, a trail point
    static constexpr double VIDA_FAISCA = 320; // ms, a spark
    static constexpr std::size_t FAISCAS_MAX = 30;
    // A move must go further than this from the last trail point to emit a spark.
    static constexpr double DISTANCIA_FAISCA = 6;
    static constexpr double ESPACO_SETAS = 12;
    static constexpr double ESPACO_ICONE = 14;
    static constexpr double SOBE_QTE = 30;
    static constexpr double INTERVALO_CLASSES = 1000; // ms between two lookups
    static constexpr int PRIORIDADE = 200;
    // The row box's spacing the game lays its slots out with.
    static constexpr double ESPACO_ORIGINAL = 2;
    static constexpr double CENTRO_PADRAO = 110;
    static constexpr double LEGENDA_Y = 46;
    static constexpr double LEGENDA_ESCALA = 0.5;
    // Larger legend pictures (on either side) are not shown.
    static constexpr int LEGENDA_LADO_MAX = 2048;
    static constexpr std::size_t LEGENDA_BYTES_MAX = 4 << 20;
    static constexpr const char* LEGENDA = "app:/assets/qte/legenda_";
    static constexpr std::array<const char*, 4> IDIOMAS{"zh_cn", "es", "tr", "ar"};
    static constexpr const char* IDIOMA_PADRAO = "zh_cn";

    static constexpr const char* CLASSE_PAINEL = "simplegame.qte.QTEComponent";
    static constexpr const char* CLASSE_ITEM = "simplegame.qte.QteItem";
    static constexpr const char* CLASSE_CAMINHOS = "brevan.datas.PathInfo";
    static constexpr const char* LINHA = "com.quillsen.ui.controls.container::HBox";
    static constexpr const char* EFEITO = "asset.qte::QTEShowEf";
    static constexpr const char* SUCESSO = "asset.qte::QTESuccess";
    static constexpr const char* VISTA = "battle.qte::QteView";
    static constexpr const char* TEMPO = "battle.qte::QteTimeView";

    // Glow and core colour of a trail point by its result.
    struct Cor {
        std::uint32_t brilho, nucleo;
    };
    static constexpr std::array<Cor, 3> CORES{Cor{0xFFB840, 0xFFF8D8}, // not judged yet
                                              Cor{0x3CFF66, 0xC8FFD0}, // right key
                                              Cor{0xFF2A3D, 0xFFD0C8}}; // wrong key
    enum Resultado { PENDENTE = 0, CERTO = 1, ERRADO = 2 };

    // The key code a direction sends ("W" up 38, "S" down 40, "A" left 37,
    // "D" right 39); 0 for anything else.
    static unsigned tecla(char direcao);
    // The direction of a stroke from its origin, or 0 while it counts as none yet.
    static char direcao(double dx, double dy);

    // Every game start: the game's loader (and, the first time only, the
    // stage: listeners, trail and legend pictures).
    static void inicia(const std::shared_ptr<ambrel::Stage>& stage, const std::shared_ptr<ambrel::Loader>& jogo);

    struct Ponto {
        double x, y, t;
        int c = PENDENTE;
        bool novo = false; // the first point of a stroke
    };
    struct Faisca {
        double x, y, vx, vy, t;
        int c = PENDENTE;
    };
    // What a test looks at.
    static const std::deque<Ponto>& pontos();
    static const std::deque<Faisca>& faiscas();
    static std::shared_ptr<ambrel::BitmapData> legenda(const std::string& idioma);
    static std::shared_ptr<ambrel::DisplayObject> legendaMostrada();
    static std::shared_ptr<ambrel::Shape> rastro();
    static std::shared_ptr<ambrel::DisplayObject> painel();
    // The game's panel class as last looked up (none until found).
    static std::shared_ptr<ambrel::ClassDef> classePainel();
    // A legend picture's bytes as the package gives them: its bitmap, or
    // none when undecodable or larger than LEGENDA_LADO_MAX on a side.
    static std::shared_ptr<ambrel::BitmapData> decodificaLegenda(const std::vector<std::uint8_t>& bytes);

    // For tests: a new process's state.
    static void reinicia();
};

} // namespace launcher
