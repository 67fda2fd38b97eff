// The filter proxies' cost, side by side in one run, on a 1600 x 720 stage.
// A frame is what the launcher adds at the exit-frame notice (CompatGpu's
// update, and its scan every 25 frames) plus the stage's render:
// - a battle with 20 glowing sprites moving 0.37 px a frame, five glowing
//   texts changing and two glowing clips playing, in mode "nada" (no
//   proxies: the anchor), "proxy", and "proxy" with outlines off
//   ("contornos=0": only the tint is proxied);
// - a still battle where one plain sprite moves (what proxies that settled
//   cost when the stage draws anyway).
#include "launcher/CompatGpu.h"

#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/fs/Paths.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ambrel;
using launcher::CompatGpu;
using launcher::ModoDesempenho;

namespace {

// Each call makes a new filter, so no two objects in the battle share one.
std::shared_ptr<GlowFilter> glow(std::uint32_t c) { return std::make_shared<GlowFilter>(c, 1, 8, 8, 2, 1); }

// A storage folder of its own with the two switch files.
struct Switches {
    // The path is the same for each Switches, so only one may be alive at a time: the destructor
    // of one deletes the files of any other. measure keeps to this by holding one for the length
    // of its run.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ambrel-compat-bench";
    Switches(const std::string& modo, const std::string& desempenho) {
        std::filesystem::create_directories(dir);
        Paths::setStorageDirectory(dir);
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete before measure reads the switches. An empty string still makes a file, with
        // nothing in it.
        std::ofstream(dir / CompatGpu::ARQUIVO_MODO) << modo;
        std::ofstream(dir / ModoDesempenho::ARQUIVO) << desempenho;
    }
    ~Switches() {
        std::error_code ec;
        // The overload with an error code reports a failed removal through ec instead of throwing,
        // which would end the program from inside a destructor.
        std::filesystem::remove_all(dir, ec);
        Paths::setStorageDirectory({});
    }
};

// The scene and the frame that measure repeats. The vectors hold second references to children of
// root, so that run can change them without searching the tree.
struct Battle {
    StageRef stage = std::make_shared<Stage>(1600, 720);
    SpriteRef root = std::make_shared<Sprite>();
    std::vector<SpriteRef> moving;
    std::vector<TextFieldRef> texts;
    SpriteRef plain;
    // A plain cairo pointer owned by the battle and released in its destructor; a copied Battle
    // would release it twice.
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1600, 720);
    int frame = 0;

    explicit Battle(bool still) {
        stage->setScreenSize(1600, 720);
        stage->addChild(root);
        auto ground = std::make_shared<Sprite>();
        ground->graphics()->beginFill(0x201418);
        ground->graphics()->drawRect(0, 0, 1600, 720);
        ground->graphics()->endFill();
        root->addChild(ground);
        auto boss = std::make_shared<Sprite>();
        boss->graphics()->beginFill(0x8090a0);
        boss->graphics()->drawEllipse(0, 0, 200, 180);
        boss->graphics()->endFill();
        boss->setX(700);
        boss->setY(200);
        // Four rows of five, for red, green, blue and alpha, the fifth number being an offset: the
        // fill 0x8090a0 (128, 144, 160) becomes about (209, 86, 96) with its alpha unchanged. It
        // is the one filter here that isn't a glow.
        boss->setFilters({std::make_shared<ColorMatrixFilter>(
            std::vector<double>{1.4, 0, 0, 0, 30, 0, 0.6, 0, 0, 0, 0, 0, 0.6, 0, 0, 0, 0, 0, 1, 0})});
        root->addChild(boss);
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_shared<Sprite>();
            // A different fill for each sprite. At i = 19 the channels have grown by 95, 57 and 19
            // to 143, 153 and 211, so none carries into the next.
            s->graphics()->beginFill(0x3060c0 + 0x050301 * i);
            s->graphics()->drawRoundRect(0, 0, 48, 48, 10, 10);
            s->graphics()->endFill();
            // Two rows of ten: sprite 13 stands at x = 60 + 70 * 3 = 270, y = 450 + 80 = 530.
            s->setX(60 + 70 * (i % 10));
            s->setY(450 + 80 * (i / 10));
            s->setFilters({glow(0xffc040)});
            root->addChild(s);
            moving.push_back(s);
        }
        for (int i = 0; i < 5; ++i) {
            auto t = std::make_shared<TextField>();
            t->setWidth(140);
            t->setHeight(36);
            t->setText("-" + std::to_string(100 + i));
            t->setX(1000 + 110 * i);
            t->setY(100);
            t->setFilters({glow(0xc02000)});
            root->addChild(t);
            texts.push_back(t);
        }
        for (int c = 0; c < 2; ++c) {
            auto timeline = std::make_shared<Timeline>();
            // The first clip gets 12 frames and the second 8.
            for (int i = 0; i < (c ? 8 : 12); ++i) {
                FramePlacement p;
                p.depth = 1;
                p.characterId = 1;
                // The square is drawn around its own origin, so turning it first and moving it to
                // (40, 40) afterwards spins it about its centre. In the other order it would swing
                // around the clip's corner.
                p.matrix = Matrix::rotation(0.5 * i).concat(Matrix::translation(40, 40));
                p.create = [] {
                    auto s = std::make_shared<Shape>();
                    s->graphics()->beginFill(0x8040ff);
                    s->graphics()->drawRect(-20, -20, 40, 40);
                    s->graphics()->endFill();
                    return s;
                };
                timeline->frames.push_back({p});
            }
            auto clip = MovieClip::create(timeline);
            clip->setFilters({glow(0xc080ff)});
            clip->setX(1200 + 150 * c);
            clip->setY(400);
            root->addChild(clip);
        }
        // The still battle starts as the full one. Emptying the vectors only drops run's
        // references: the sprites and texts stay under root with their filters, and nothing
        // changes them any more.
        if (still) {
            for (auto& s : moving) s.reset();
            moving.clear();
            texts.clear();
            // The clips have to go, since advanceAll would keep playing them. Counting down keeps
            // the indices still to be visited valid after a removal.
            for (int i = root->numChildren() - 1; i >= 0; --i)
                if (dynamic_cast<MovieClip*>(root->getChildAt(i).get())) root->removeChildAt(i);
            // It has no filter of its own; run moves it so that the stage has something new to
            // draw on each frame.
            plain = std::make_shared<Sprite>();
            plain->graphics()->beginFill(0x40a060);
            plain->graphics()->drawRect(0, 0, 30, 30);
            plain->graphics()->endFill();
            root->addChild(plain);
        }
    }
    ~Battle() { cairo_surface_destroy(screen); }

    // The order is that of a real frame: the scene changes, the clips advance, CompatGpu does its
    // work, and the stage renders last, so that the picture includes what CompatGpu did for this
    // frame's state.
    void run() {
        ++frame;
        for (auto& s : moving) s->setX(s->x() + 0.37);
        // The texts change together on every 17th frame: at frame 17 they read "-117" to "-121".
        // The remainder keeps the numbers between 100 and 403, so they stay three digits long.
        if (frame % 17 == 0)
            for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->setText("-" + std::to_string(100 + frame % 300 + int(i)));
        // One pixel further each frame, from 100 to 499 and then back to 100, so two frames in a
        // row never find it in the same place. In the full battle plain is null.
        if (plain) plain->setX(100 + frame % 400);
        MovieClip::advanceAll();
        CompatGpu::entra();
        CompatGpu::quadro();
        bool drew = Renderer::renderStage(*stage, screen);
        benchmark::DoNotOptimize(drew);
    }
};

// The common body of the five benches. The switch files must exist before the mode is read, and
// the static state of both launcher classes is reset first so that nothing carries over from the
// bench before.
void measure(benchmark::State& state, const std::string& modo, const std::string& desempenho, bool still) {
    Switches switches(modo, desempenho);
    ModoDesempenho::reinicia();
    ModoDesempenho::le(nullptr);
    CompatGpu::reinicia();
    {
        // The inner block ends the battle while the storage folder is still there.
        Battle battle(still);
        CompatGpu::inicia(battle.root);
        // Untimed; 60 frames leave room for two of the scans that come every 25 frames.
        for (int i = 0; i < 60; ++i) battle.run(); // the proxies settle
        for (auto _ : state) battle.run();
        // Read before reinicia below, while the battle's items are still in place.
        state.counters["items"] = double(CompatGpu::itens());
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        // Called while the battle is alive, so CompatGpu lets go of the root before the root is
        // destroyed.
        CompatGpu::reinicia();
    }
}

void BattleNada(benchmark::State& s) { measure(s, "nada", "", false); }
void BattleProxy(benchmark::State& s) { measure(s, "proxy", "", false); }
void BattleProxyNoOutlines(benchmark::State& s) { measure(s, "proxy", "contornos=0", false); }
void StillBattleNada(benchmark::State& s) { measure(s, "nada", "", true); }
void StillBattleProxy(benchmark::State& s) { measure(s, "proxy", "", true); }

BENCHMARK(BattleNada)->Unit(benchmark::kMillisecond);
BENCHMARK(BattleProxy)->Unit(benchmark::kMillisecond);
BENCHMARK(BattleProxyNoOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(StillBattleNada)->Unit(benchmark::kMillisecond);
BENCHMARK(StillBattleProxy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
