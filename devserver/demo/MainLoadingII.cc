// The demo world's UI module "mainloadingii": the drawn clips of the
// character creation screen and its progress panel. Its pictures are image
// symbols of the movie (mainloadingii.json.in, drawn by ambrel-make-assets
// --mainloadingii); these are the clips, drawn here:
//
//   asset.mainloadingii.register.MainFigureBackStar   twinkling stars, 60 frames, looping
//   asset.mainloadingii.register.InputNameBack        the name panel's back
//   asset.mainloadingii.register.RoleInfoChangeMC     the portrait transition: containers
//       "contain_1" (the old portrait, fading out to the left) and "contain_2" (the new one,
//       fading in) on every frame, 12 frames, stopping on the last
//   asset.mainloadingii.register.RoleSelectEffect     holds the clip "content": a burst of
//       sparks, frame 1 and the last one empty, stopping on the last
//   asset.mainloadingii.register.SelectRoleAlertBack  the ribbon behind the choice panel's hint
//   asset.mainloadingii.register.RoleIconSelect       a selected tile's glowing outline, 24
//       frames, looping
//   asset.loading.MainLoadingAssetII                  the creation progress panel: the clips
//       `progressBarMc` and `childProgressBarMc`, each with a 100-frame bar clip `pro` (frame
//       n fills n percent), and the texts `loadPro` and `childLoadPro`
//
// The tile outline is the pictures' (tools/MainLoadingIIPictures.h, kTile*):
// the module links the platform alone, so the numbers are repeated here.
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/movie/ModuleHost.h"

#include <cmath>
#include <memory>

namespace {

using namespace ambrel;

// A role tile's slanted card inside its 120 x 200 box, as the pictures draw it.
namespace pic {
constexpr double kTileWidth = 120, kTileHeight = 200, kTileTop = 22, kTileSlant = 28;
}

constexpr double PI = 3.14159265358979323846;

ColorTransform alphaOf(double a) {
    ColorTransform ct;
    ct.alphaMultiplier = a;
    return ct;
}

Matrix placed(double x, double y, double scale = 1) { return {scale, 0, 0, scale, x, y}; }

FramePlacement placement(int depth, std::function<DisplayObjectRef()> create, Matrix m, double alpha = 1,
                         std::string name = {}) {
    FramePlacement p;
    p.depth = depth;
    p.characterId = static_cast<std::uint32_t>(depth);
    p.name = std::move(name);
    p.matrix = m;
    p.colorTransform = alphaOf(alpha);
    p.create = std::move(create);
    return p;
}

void tileOutline(Graphics& g) {
    g.moveTo(pic::kTileSlant, pic::kTileTop);
    g.lineTo(pic::kTileWidth, pic::kTileTop);
    g.lineTo(pic::kTileWidth - pic::kTileSlant, pic::kTileHeight);
    g.lineTo(0, pic::kTileHeight);
    g.lineTo(pic::kTileSlant, pic::kTileTop);
}

// A four-pointed spark of radius r around (0, 0).
ShapeRef spark(double r, std::uint32_t color) {
    auto s = std::make_shared<Shape>();
    auto& g = *s->graphics();
    g.beginFill(color, 1);
    for (int i = 0; i < 8; ++i) {
        const double a = -PI / 2 + i * PI / 4, d = i % 2 ? r * 0.28 : r;
        if (i == 0) g.moveTo(d * std::cos(a), d * std::sin(a));
        else g.lineTo(d * std::cos(a), d * std::sin(a));
    }
    g.endFill();
    return s;
}

// A clip of the module: it reports its own class name, and a one-shot clip
// stops on its last frame instead of starting over.
template <const char* const& Name> class Clip : public MovieClip {
public:
    explicit Clip(std::shared_ptr<const Timeline> timeline) : MovieClip(std::move(timeline)) {}

    static std::shared_ptr<Clip> make(std::shared_ptr<const Timeline> timeline, bool oneShot) {
        auto clip = std::make_shared<Clip>(std::move(timeline));
        clip->constructFrame();
        if (oneShot) {
            std::weak_ptr<Clip> weak = clip;
            clip->addEventListener(Event::ENTER_FRAME, Function::make([weak] {
                                       if (auto c = weak.lock();
                                           c && c->isPlaying() && c->currentFrame() >= c->totalFrames())
                                           c->stop();
                                   }));
        }
        return clip;
    }

protected:
    std::string nativeClassName() const override { return toReportedName(Name); }
};

template <const char* const& Name> ClassRef declareClip(ApplicationDomain& domain, std::shared_ptr<const Timeline> tl,
                                                        bool oneShot, std::function<void(MovieClip&)> dress = {}) {
    return ClassBuilder<Clip<Name>>(Name)
        .base(MovieClip::kClassName)
        .factory([tl, oneShot, dress](const Args&) {
            auto clip = Clip<Name>::make(tl, oneShot);
            if (dress) dress(*clip);
            return clip;
        })
        .registerIn(domain);
}

// --- the clips of the creation screen ---

constexpr const char* kStar = "asset.mainloadingii.register.MainFigureBackStar";
constexpr const char* kInputNameBack = "asset.mainloadingii.register.InputNameBack";
constexpr const char* kRoleInfoChange = "asset.mainloadingii.register.RoleInfoChangeMC";
constexpr const char* kSelectEffect = "asset.mainloadingii.register.RoleSelectEffect";
constexpr const char* kSelectEffectContent = "asset.mainloadingii.register.RoleSelectEffectContent";
constexpr const char* kAlertBack = "asset.mainloadingii.register.SelectRoleAlertBack";
constexpr const char* kIconSelect = "asset.mainloadingii.register.RoleIconSelect";
constexpr const char* kBarClip = "asset.loading.MainLoadingBarII";
constexpr const char* kLoadingAsset = "asset.loading.MainLoadingAssetII";

// Stars over the backdrop around the clip's place (440, 257): each glows and
// fades on its own phase. They stay inside the screen.
std::shared_ptr<const Timeline> starTimeline() {
    struct Star {
        double x, y, r, phase;
    };
    static const Star stars[] = {{-380, -220, 7, 0.0},  {-250, -170, 5, 0.4}, {-90, -230, 6, 0.8}, {60, -200, 8, 0.2},
                                 {220, -225, 5, 0.6},   {380, -190, 7, 0.9},  {500, -120, 6, 0.3}, {-330, -80, 5, 0.7},
                                 {-170, -110, 6, 0.15}, {130, -140, 5, 0.55}, {300, -90, 6, 0.85}, {470, 10, 5, 0.45},
                                 {-400, 60, 6, 0.65},   {-120, 300, 5, 0.05}, {140, 310, 7, 0.35}, {420, 300, 6, 0.75}};
    constexpr int kFrames = 60;
    auto tl = std::make_shared<Timeline>();
    for (int f = 0; f < kFrames; ++f) {
        std::vector<FramePlacement> list;
        int depth = 1;
        for (const auto& s : stars) {
            const double t = std::sin(2 * PI * (f / double(kFrames) + s.phase));
            const double r = s.r;
            list.push_back(placement(
                depth++, [r] { return spark(r, 0xFFF0C8); }, placed(s.x, s.y, 0.8 + 0.3 * t), 0.55 + 0.45 * t));
        }
        tl->frames.push_back(std::move(list));
    }
    return tl;
}

void drawInputNameBack(MovieClip& clip) {
    auto& g = *clip.graphics();
    g.lineStyle(2, 0xC8A25A, 1);
    g.beginGradientFill("linear", {0x2A1A30, 0x120A16}, {0.9, 0.9}, {0, 255},
                        Matrix::gradientBox(516, 194, PI / 2, 104, 8));
    g.drawRoundRect(104, 8, 516, 194, 28, 28);
    g.endFill();
    g.lineStyle(1, 0x6A5030, 1);
    g.drawRoundRect(111, 15, 502, 180, 18, 18);
}

// contain_1 leaves to the left as contain_2 comes in from the right.
std::shared_ptr<const Timeline> changeTimeline() {
    constexpr int kFrames = 12;
    auto tl = std::make_shared<Timeline>();
    for (int f = 0; f < kFrames; ++f) {
        const double t = f / double(kFrames - 1);
        const double ease = t * t * (3 - 2 * t);
        auto container = [] { return std::static_pointer_cast<DisplayObject>(std::make_shared<Sprite>()); };
        tl->frames.push_back({placement(1, container, placed(-40 * ease, 0), 1 - ease, "contain_1"),
                              placement(2, container, placed(40 * (1 - ease), 0), ease, "contain_2")});
    }
    return tl;
}

// The burst around the tile's middle (the effect stands at x 40 of the tile).
std::shared_ptr<const Timeline> burstTimeline() {
    constexpr int kFrames = 16, kSparks = 8;
    const double cx = pic::kTileWidth / 2.0 - 40, cy = (pic::kTileTop + pic::kTileHeight) / 2.0;
    auto tl = std::make_shared<Timeline>();
    tl->frames.emplace_back(); // frame 1: nothing
    for (int f = 1; f < kFrames - 1; ++f) {
        const double t = f / double(kFrames - 2);
        std::vector<FramePlacement> list;
        for (int i = 0; i < kSparks; ++i) {
            const double a = i * 2 * PI / kSparks + 0.3, d = 10 + 58 * t;
            list.push_back(placement(
                i + 1, [] { return spark(7, 0xFFE9A0); },
                placed(cx + d * std::cos(a), cy + d * std::sin(a), 1.2 - 0.6 * t), 1 - t));
        }
        tl->frames.push_back(std::move(list));
    }
    tl->frames.emplace_back(); // the last frame: nothing again
    return tl;
}

std::shared_ptr<const Timeline> effectTimeline(const ClassRef& content) {
    auto tl = std::make_shared<Timeline>();
    tl->frames.push_back({placement(
        1, [content] { return std::dynamic_pointer_cast<DisplayObject>(content->construct()); }, Matrix{}, 1,
        "content")});
    return tl;
}

// A band that fades out to both ends, edged by two gold lines.
void drawAlertBack(MovieClip& clip) {
    auto& g = *clip.graphics();
    g.beginGradientFill("linear", {0x3A1410, 0x6A2418, 0x3A1410}, {0, 0.9, 0}, {0, 128, 255},
                        Matrix::gradientBox(592, 40, 0, 0, 4));
    g.drawRect(0, 4, 592, 40);
    g.endFill();
    for (double y : {4.0, 43.0}) {
        g.beginGradientFill("linear", {0xC8A25A, 0xF2CE7A, 0xC8A25A}, {0, 1, 0}, {0, 128, 255},
                            Matrix::gradientBox(592, 1.5, 0, 0, y));
        g.drawRect(0, y, 592, 1.5);
        g.endFill();
    }
}

// The outline pulses; the clip's own alpha is the tile's to tween.
std::shared_ptr<const Timeline> selectTimeline() {
    constexpr int kFrames = 24;
    auto glow = [] {
        auto s = std::make_shared<Shape>();
        s->graphics()->lineStyle(7, 0xFFC860, 0.45);
        tileOutline(*s->graphics());
        return std::static_pointer_cast<DisplayObject>(s);
    };
    auto line = [] {
        auto s = std::make_shared<Shape>();
        s->graphics()->lineStyle(2.5, 0xFFF0C0, 1);
        tileOutline(*s->graphics());
        return std::static_pointer_cast<DisplayObject>(s);
    };
    auto tl = std::make_shared<Timeline>();
    for (int f = 0; f < kFrames; ++f) {
        const double t = 0.5 + 0.5 * std::sin(2 * PI * f / kFrames);
        tl->frames.push_back({placement(1, glow, Matrix{}, 0.35 + 0.65 * t), placement(2, line, Matrix{}, 1)});
    }
    return tl;
}

// --- the progress panel ---

constexpr double kPanelX = 0, kPanelY = 470, kPanelW = 654, kPanelH = 150;
constexpr double kBarW = 574;

std::shared_ptr<const Timeline> barTimeline(double height) {
    auto fill = [height] {
        auto s = std::make_shared<Shape>();
        auto& g = *s->graphics();
        g.beginGradientFill("linear", {0xFFE3A0, 0xD08A30, 0x8A4A14}, {1, 1, 1}, {0, 110, 255},
                            Matrix::gradientBox(kBarW - 4, height - 4, PI / 2, 0, 0));
        g.drawRect(0, 0, kBarW - 4, height - 4);
        g.endFill();
        return std::static_pointer_cast<DisplayObject>(s);
    };
    auto tl = std::make_shared<Timeline>();
    for (int f = 1; f <= 100; ++f) tl->frames.push_back({placement(1, fill, {f / 100.0, 0, 0, 1, 2, 2})});
    return tl;
}

// A bar: its frame drawn on the clip, the 100-frame fill `pro` inside.
class BarClip : public MovieClip {
public:
    BarClip() = default;
    std::shared_ptr<MovieClip> pro;

protected:
    std::string nativeClassName() const override { return toReportedName(kBarClip); }
};

std::shared_ptr<BarClip> makeBar(double x, double y, double height) {
    auto bar = std::make_shared<BarClip>();
    bar->constructFrame();
    bar->setX(x);
    bar->setY(y);
    auto& g = *bar->graphics();
    g.lineStyle(1, 0xC8A25A, 1);
    g.beginFill(0x0A0608, 0.95);
    g.drawRect(0, 0, kBarW, height);
    g.endFill();
    static std::shared_ptr<const Timeline> thick = barTimeline(20), thin = barTimeline(12);
    bar->pro = MovieClip::create(height > 16 ? thick : thin);
    bar->pro->setName("pro");
    bar->pro->stop();
    bar->addChild(bar->pro);
    return bar;
}

TextFieldRef panelText(double y, double size, std::uint32_t color) {
    auto t = std::make_shared<TextField>();
    TextFormat f(std::string("_sans"), size, color);
    f.align = std::string("center");
    t->setDefaultTextFormat(f);
    t->setX(kPanelX + 30);
    t->setY(y);
    t->setWidth(kPanelW - 60);
    t->setHeight(size + 10);
    t->setSelectable(false);
    return t;
}

class MainLoadingAssetII : public MovieClip {
public:
    static constexpr const char* kClassName = kLoadingAsset;
    MainLoadingAssetII() = default;

    void build() {
        constructFrame();
        auto& g = *graphics();
        g.lineStyle(2, 0xC8A25A, 1);
        g.beginGradientFill("linear", {0x2A1A30, 0x120A16}, {0.95, 0.95}, {0, 255},
                            Matrix::gradientBox(kPanelW, kPanelH, PI / 2, kPanelX, kPanelY));
        g.drawRoundRect(kPanelX, kPanelY, kPanelW, kPanelH, 24, 24);
        g.endFill();
        loadPro = panelText(kPanelY + 14, 18, 0xFFE186);
        loadPro->setName("loadPro");
        progressBarMc = makeBar(kPanelX + 40, kPanelY + 46, 20);
        progressBarMc->setName("progressBarMc");
        childLoadPro = panelText(kPanelY + 78, 15, 0xE9D8B0);
        childLoadPro->setName("childLoadPro");
        childProgressBarMc = makeBar(kPanelX + 40, kPanelY + 108, 12);
        childProgressBarMc->setName("childProgressBarMc");
        for (DisplayObjectRef part : {DisplayObjectRef(loadPro), DisplayObjectRef(progressBarMc),
                                      DisplayObjectRef(childLoadPro), DisplayObjectRef(childProgressBarMc)})
            addChild(part);
    }

    std::shared_ptr<MovieClip> progressBarMc, childProgressBarMc;
    TextFieldRef loadPro, childLoadPro;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ModuleHost& host) {
    ApplicationDomain& domain = *host.domain();
    declareClip<kStar>(domain, starTimeline(), false);
    declareClip<kInputNameBack>(domain, nullptr, false, drawInputNameBack);
    declareClip<kRoleInfoChange>(domain, changeTimeline(), true);
    auto content = declareClip<kSelectEffectContent>(domain, burstTimeline(), true);
    declareClip<kSelectEffect>(domain, effectTimeline(content), false);
    declareClip<kAlertBack>(domain, nullptr, false, drawAlertBack);
    declareClip<kIconSelect>(domain, selectTimeline(), false);
    ClassBuilder<BarClip>(kBarClip)
        .base(MovieClip::kClassName)
        .factory([](const Args&) { return makeBar(0, 0, 20); })
        .variable("pro", &BarClip::pro)
        .registerIn(domain);
    ClassBuilder<MainLoadingAssetII>(MainLoadingAssetII::kClassName)
        .base(MovieClip::kClassName)
        .factory([](const Args&) {
            auto a = std::make_shared<MainLoadingAssetII>();
            a->build();
            return a;
        })
        .variable("progressBarMc", &MainLoadingAssetII::progressBarMc)
        .variable("childProgressBarMc", &MainLoadingAssetII::childProgressBarMc)
        .variable("loadPro", &MainLoadingAssetII::loadPro)
        .variable("childLoadPro", &MainLoadingAssetII::childLoadPro)
        .registerIn(domain);
}
