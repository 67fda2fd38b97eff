/*
 * Draws a progress clip in code: each frame places two background clips, a bar and a percent text
 * at depths 1 to 4. The timeline is built once and shared, and it holds functions that make the
 * children, not the children themselves. Progress is shown purely by moving to another frame.
 */
#include "shell/RegisterLoadingMc.h"

#include "shell/ShellLabel.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"

#include <cmath>

namespace shell {

using namespace ambrel;

namespace {

// The bar is centred across the panel: 40 + 340 + 40 is its width of 420.
constexpr double kBarX = 40, kBarY = 78, kBarW = 340, kBarH = 10;

// A frame's placement sets the child's matrix: positions go there.
FramePlacement placed(int depth, std::uint32_t character, std::string name,
                      std::function<std::shared_ptr<DisplayObject>()> create, double y = 0) {
    FramePlacement p;
    p.depth = depth;
    p.characterId = character;
    p.name = std::move(name);
    p.matrix = Matrix::translation(0, y);
    p.create = std::move(create);
    return p;
}

// The panel: a dark plate, warmer when lit.
std::shared_ptr<DisplayObject> panel(bool lit) {
    auto s = std::make_shared<Shape>();
    auto g = s->graphics();
    const std::uint32_t top = lit ? 0x3A1006 : 0x1C0A05, bottom = lit ? 0x160503 : 0x0C0403;
    g->beginGradientFill("linear", {top, bottom}, {0.94, 0.94}, {0, 255},
                         Matrix::gradientBox(RegisterLoadingMc::kWidth, RegisterLoadingMc::kHeight, M_PI / 2, 0, 0));
    g->drawRoundRect(0, 0, RegisterLoadingMc::kWidth, RegisterLoadingMc::kHeight, 20, 20);
    g->endFill();
    return s;
}

// The rim and the bar's bed; lit, the rim glows like the small screen's embers.
std::shared_ptr<DisplayObject> rim(bool lit) {
    auto s = std::make_shared<Shape>();
    auto g = s->graphics();
    g->lineStyle(2, lit ? 0xC8801E : 0x6A4A20, 1);
    // Inset by 1 so that the line, 2 wide and centred on its path, stays within the panel.
    g->drawRoundRect(1, 1, RegisterLoadingMc::kWidth - 2, RegisterLoadingMc::kHeight - 2, 20, 20);
    g->lineStyle(1, 0x8A5A18, 1);
    g->beginFill(0x120503, 0.95);
    // The bed reaches 2 past the bar on each side: 344 by 14, from (38, 76).
    g->drawRoundRect(kBarX - 2, kBarY - 2, kBarW + 4, kBarH + 4, 12, 12);
    g->endFill();
    if (lit) s->setFilters({std::make_shared<GlowFilter>(0xFF7A00, 0.55, 10, 10, 1.4, 2)});
    return s;
}

// A clip of two frames, the second labelled "morlun"; stopped on the first.
std::shared_ptr<MovieClip> twoFrames(std::shared_ptr<DisplayObject> (*draw)(bool)) {
    auto t = std::make_shared<Timeline>();
    t->frames = {{placed(1, 1, {}, [draw] { return draw(false); })}, {placed(1, 2, {}, [draw] { return draw(true); })}};
    t->labels = {{RegisterLoadingMc::kLitLabel, 2}};
    auto clip = MovieClip::create(t);
    // Without the stop the clip would play on between dark and lit.
    clip->stop();
    return clip;
}

std::shared_ptr<DisplayObject> bar(int percent) {
    auto s = std::make_shared<Shape>();
    // At 50 percent this is 340 * 50 / 100 = 170, at frame 1 it is 3.4. The gradient box keeps the
    // full bar size whatever the fill.
    const double w = kBarW * percent / 100.0;
    auto g = s->graphics();
    g->beginGradientFill("linear", {0xFFE27A, 0xFF8A00, 0xB02A00}, {1, 1, 1}, {0, 120, 255},
                         Matrix::gradientBox(kBarW, kBarH, M_PI / 2, kBarX, kBarY));
    g->drawRoundRect(kBarX, kBarY, w, kBarH, 8, 8);
    g->endFill();
    return s;
}

std::shared_ptr<DisplayObject> percentText(int percent) {
    auto f = plainLabel(18, 0xFFE3A8, "center", RegisterLoadingMc::kWidth);
    f->setText(std::to_string(percent) + "%");
    f->setFilters({std::make_shared<GlowFilter>(0x2A0A00, 1, 3, 3, 5, 2)});
    return f;
}

std::shared_ptr<const Timeline> timeline() {
    static const std::shared_ptr<const Timeline> one = [] {
        auto t = std::make_shared<Timeline>();
        for (int n = 1; n <= RegisterLoadingMc::kFrames; ++n) {
            const auto id = static_cast<std::uint32_t>(n);
            // The backgrounds keep ids 1 and 2 on all frames, while the bar and the text get new
            // ones each time: frame 50 uses 150 and 350. The ranges 101 to 200 and 301 to 400 do
            // not meet. n is captured by value because the functions run after the loop has ended.
            t->frames.push_back({
                placed(1, 1, "bg1", [] { return twoFrames(&panel); }),
                placed(2, 2, "bg2", [] { return twoFrames(&rim); }),
                placed(3, 100 + id, {}, [n] { return bar(n); }),
                placed(
                    4, 300 + id, {}, [n] { return percentText(n); }, 38),
            });
        }
        return t;
    }();
    return one;
}

} // namespace

RegisterLoadingMc::RegisterLoadingMc() : MovieClip(timeline()) {}

std::shared_ptr<RegisterLoadingMc> RegisterLoadingMc::make() {
    auto clip = std::make_shared<RegisterLoadingMc>();
    // Builds the first frame's children, so that bg1 and bg2 can be found by name right after
    // make(), as RegisterLoading::build needs.
    clip->constructFrame();
    return clip;
}

ClassRef RegisterLoadingMc::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<RegisterLoadingMc>(kClassName)
        .base(MovieClip::kClassName)
        .factory([](const Args&) { return make(); })
        .registerIn(domain);
}

} // namespace shell
