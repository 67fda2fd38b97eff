// Software rendering: a 1600 x 720 stage with 500 sprites, 50 text fields
// and 20 filtered objects, drawn to a screen of the same size; a full frame
// (one sprite moved, the whole stage drawn again), the frame after one moved
// sprite as the renderer draws it (only where the sprite was and is), an
// idle frame (nothing changed) and BitmapData.draw of a 1000 x 600 subtree.
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

using namespace ambrel;

namespace {

// Builds the display tree once and holds it for the length of a benchmark. Each benchmark makes
// its Scene before its timing loop, so building the tree and the first draw are not measured.
struct Scene {
    StageRef stage = std::make_shared<Stage>(1600, 720);
    SpriteRef layer = std::make_shared<Sprite>(); // 1000 x 600 area holding everything
    // The same sprites the layer holds, kept by index so a benchmark can move one without
    // searching the tree. Text fields and filtered sprites are not in this list.
    std::vector<SpriteRef> sprites;
    // A plain cairo pointer owned by the Scene and released once in the destructor, so a Scene
    // stays in place and is not copied.
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1600, 720);

    Scene() {
        stage->setScreenSize(1600, 720);
        stage->addChild(layer);
        layer->setX(300);
        layer->setY(60);
        // The index alone picks shape, place, alpha and rotation, so each run draws the same
        // scene. The remainders keep the unrotated shapes inside the layer: x is at most 959 and
        // the widest is 40, y is at most 569 and the tallest is 30.
        for (int i = 0; i < 500; ++i) {
            auto s = std::make_shared<Sprite>();
            auto& g = *s->graphics();
            std::uint32_t colour = 0x204060u + std::uint32_t(i) * 0x030507u;
            if (i % 3 == 0) {
                g.beginGradientFill("linear", {colour, 0xFFFFFF}, {1, 1}, {0, 255}, Matrix::gradientBox(40, 30));
                g.drawRoundRect(0, 0, 40, 30, 8);
            } else if (i % 3 == 1) {
                g.lineStyle(2, 0x000000);
                g.beginFill(colour, 0.8);
                g.drawCircle(15, 15, 15);
            } else {
                g.beginFill(colour);
                g.drawRect(0, 0, 36, 24);
            }
            g.endFill();
            s->setX(double((i * 37) % 960));
            s->setY(double((i * 53) % 570));
            // Alpha falls on 50 sprites and rotation on 20; multiples of 50 get both.
            if (i % 10 == 0) s->setAlpha(0.6);
            if (i % 25 == 0) s->setRotation(15);
            layer->addChild(s);
            sprites.push_back(s);
        }
        for (int i = 0; i < 50; ++i) {
            auto t = std::make_shared<TextField>();
            t->setText("Label " + std::to_string(i) + " - Ambrel");
            t->setWidth(160);
            t->setHeight(24);
            t->setX(double((i * 97) % 840));
            t->setY(double((i * 41) % 576));
            layer->addChild(t);
        }
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_shared<Sprite>();
            s->graphics()->beginFill(0xE0A020);
            s->graphics()->drawRoundRect(0, 0, 80, 32, 12);
            s->graphics()->endFill();
            if (i % 2 == 0) s->setFilters({std::make_shared<GlowFilter>(0xFFFFFF, 1, 8, 8, 2, 2)});
            else
                s->setFilters({std::make_shared<DropShadowFilter>(4, 45, 0, 0.6, 6, 6, 1, 2),
                               std::make_shared<ColorMatrixFilter>()});
            s->setX(double(40 + (i * 131) % 880));
            s->setY(double(30 + (i * 71) % 540));
            layer->addChild(s);
        }
        // Draws everything once here, so the timed loops start from a stage that has already been
        // rendered. IdleFrame depends on this, as otherwise its first pass would be a full draw.
        Renderer::renderStage(*stage, screen);
    }
    ~Scene() { cairo_surface_destroy(screen); }
};

void FullFrame(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        // One sprite moves, and the stage is told to draw everything again.
        auto& s = scene.sprites[std::size_t(frame++ % 500)];
        s->setX(s->x() + 1);
        scene.stage->markDirty();
        bool drew = Renderer::renderStage(*scene.stage, scene.screen);
        benchmark::DoNotOptimize(drew);
    }
    // kIsRate divides the count by the measured time: 1200 iterations in 3 seconds are reported as
    // 400.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FullFrame)->Unit(benchmark::kMillisecond);

// Differs from FullFrame only in leaving out markDirty, so the gap between the two results is what
// partial redrawing saves.
void MovedSpriteFrame(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        // One sprite moves; the renderer decides what to draw again.
        auto& s = scene.sprites[std::size_t(frame++ % 500)];
        s->setX(s->x() + 1);
        bool drew = Renderer::renderStage(*scene.stage, scene.screen);
        benchmark::DoNotOptimize(drew);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(MovedSpriteFrame)->Unit(benchmark::kMillisecond);

void IdleFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        bool drew = Renderer::renderStage(*scene.stage, scene.screen);
        benchmark::DoNotOptimize(drew);
    }
}
BENCHMARK(IdleFrame)->Unit(benchmark::kNanosecond);

void DrawSubtreeIntoBitmap(benchmark::State& state) {
    Scene scene;
    BitmapData target(1000, 600, true, 0);
    for (auto _ : state) {
        // The layer holds translucent shapes, which would build up over the previous pass if the
        // bitmap were not cleared. The clearing is inside the loop and counts in the result.
        target.fillRect(target.rect(), 0);
        target.draw(*scene.layer);
    }
}
BENCHMARK(DrawSubtreeIntoBitmap)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
