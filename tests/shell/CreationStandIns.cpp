/*
 * Defines two classes by name in an application domain, so that constructing them there gives
 * simple drawn objects. registerModuleStandIns passes both names through define, which skips a
 * name the domain already has and records the ones it declares. The factories do their work when a
 * class is constructed: one makes a plain bitmap, the other calls panel(), which in turn calls
 * bar() once for each of its two progress holders.
 */
#include "CreationStandIns.h"

#include "platform/core/ClassDef.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

#include <functional>

namespace shelltest {

using namespace ambrel;

namespace {

// Returns false and leaves took alone when the name is already defined, so an existing class is
// not replaced. declare runs before this returns, which is why callers can capture their locals by
// reference.
bool define(ApplicationDomain& domain, const char* name, std::vector<std::string>& took,
            const std::function<void()>& declare) {
    if (domain.hasDefinition(name)) return false;
    declare();
    took.emplace_back(name);
    return true;
}

// The module's panel: two bars of 100 frames and their lines.
std::shared_ptr<MovieClip> bar() {
    auto t = std::make_shared<Timeline>();
    for (int n = 1; n <= 100; ++n) {
        FramePlacement p;
        p.depth = 1;
        p.characterId = static_cast<std::uint32_t>(n);
        p.create = [n] {
            auto s = std::make_shared<Sprite>();
            s->graphics()->beginFill(0xD0A030, 1);
            // The width follows the frame: frame 37 is 111 wide and frame 100 is 300, as wide as
            // the text lines in panel().
            s->graphics()->drawRect(0, 0, 3.0 * n, 8);
            s->graphics()->endFill();
            return s;
        };
        t->frames.push_back({p});
    }
    auto clip = MovieClip::create(t);
    clip->setName("pro");
    return clip;
}

// Drawn below the clip's origin, as the module draws it: shown at (173, -248)
// in the creation screen, it stands over the screen's middle.
std::shared_ptr<MovieClip> panel() {
    constexpr double top = 470;
    auto clip = MovieClip::create(nullptr);
    auto g = clip->graphics();
    g->beginFill(0x101820, 0.9);
    g->drawRect(0, top, 340, 90);
    g->endFill();
    // The bars land at y 480 and 520, and the lines below at 492 and 532, 4 under each 8-high bar.
    double y = top + 10;
    for (const char* name : {"progressBarMc", "childProgressBarMc"}) {
        auto holder = std::make_shared<Sprite>();
        holder->setName(name);
        holder->setX(20);
        holder->setY(y);
        holder->addChild(bar());
        clip->addChild(holder);
        y += 40;
    }
    y = top + 22;
    for (const char* name : {"loadPro", "childLoadPro"}) {
        auto text = std::make_shared<TextField>();
        text->setName(name);
        text->setX(20);
        text->setY(y);
        text->setWidth(300);
        // Starts selectable so that a test can see the panel's owner switch it off.
        text->setSelectable(true);
        clip->addChild(text);
        y += 40;
    }
    return clip;
}

} // namespace

std::vector<std::string> registerModuleStandIns(ApplicationDomain& domain) {
    std::vector<std::string> took;
    define(domain, "asset.loading.MainLoadingAssetII", took, [&] {
        ClassBuilder<Object>("asset.loading.MainLoadingAssetII")
            .base(MovieClip::kClassName)
            .factory([](const Args&) { return std::static_pointer_cast<Object>(panel()); })
            .registerIn(domain);
    });
    define(domain, "asset.mainloadingii.register.MainFigureBack", took, [&] {
        ClassBuilder<Object>("asset.mainloadingii.register.MainFigureBack")
            .base(BitmapData::kClassName)
            .factory([](const Args&) {
                return std::static_pointer_cast<Object>(std::make_shared<BitmapData>(16, 16, false, 0x102030));
            })
            .registerIn(domain);
    });
    return took;
}

} // namespace shelltest
