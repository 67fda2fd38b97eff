/*
 * Moves a panel off the creation screen and back with tweens over position, scale, alpha and blur.
 * Blur lives in the panel's filter list and not in a plain property, so blurProp gives the tween a
 * getter and a setter that go through that list. hide chains two tweens and makes the panel
 * invisible at the end; show runs one tween that undoes every property hide has changed, then
 * makes it visible.
 */
#include "shell/register/PanelTransition.h"

#include "platform/display/Filters.h"
#include "platform/util/Tween.h"

#include <memory>

namespace register_ {

using namespace ambrel;
using util::Tween;
using util::TweenProp;
using util::TweenVars;

namespace {

std::shared_ptr<BlurFilter> blurOf(const DisplayObject& panel) {
    for (const auto& f : panel.filterList())
        if (auto b = std::dynamic_pointer_cast<BlurFilter>(f)) return b;
    return nullptr;
}

// The panel's other filters stay; no blur at all once both sides are 0.
void setBlur(DisplayObject& panel, double x, double y) {
    // The list is rebuilt on each step: other filters keep their order, and the blur goes last.
    // Several blurs would become one.
    std::vector<std::shared_ptr<BitmapFilter>> filters;
    for (const auto& f : panel.filterList())
        if (!std::dynamic_pointer_cast<BlurFilter>(f)) filters.push_back(f);
    if (x > 0 || y > 0) filters.push_back(std::make_shared<BlurFilter>(x, y));
    panel.setFilters(filters);
}

// Each side is tweened on its own, so the setter reads the other side back and keeps it. From 10 x
// 5, setting the horizontal side to 0 leaves 0 x 5; setting the vertical side to 0 then removes
// the filter, and both getters read 0.
TweenProp blurProp(const DisplayObjectRef& panel, bool horizontal, double to) {
    std::weak_ptr<DisplayObject> weak = panel;
    TweenProp p;
    p.name = horizontal ? "blurX" : "blurY";
    p.value = to;
    p.accessor.get = [weak, horizontal] {
        auto o = weak.lock();
        if (!o) return 0.0;
        return horizontal ? PanelTransition::blurX(*o) : PanelTransition::blurY(*o);
    };
    p.accessor.set = [weak, horizontal](double v) {
        auto o = weak.lock();
        if (!o) return;
        if (horizontal) setBlur(*o, v, PanelTransition::blurY(*o));
        else setBlur(*o, PanelTransition::blurX(*o), v);
    };
    return p;
}

} // namespace

double PanelTransition::blurX(const DisplayObject& panel) {
    auto b = blurOf(panel);
    return b ? b->blurX : 0;
}

double PanelTransition::blurY(const DisplayObject& panel) {
    auto b = blurOf(panel);
    return b ? b->blurY : 0;
}

void PanelTransition::hide(const DisplayObjectRef& panel) {
    if (!panel) return;
    // Ends a show still under way, which would otherwise pull the same properties the other way.
    Tween::killTweensOf(panel);
    std::weak_ptr<DisplayObject> weak = panel;
    TweenVars fade;
    fade.props = {blurProp(panel, true, 25), blurProp(panel, false, 5), {"alpha", 0.2}};
    fade.onComplete = [weak] {
        auto p = weak.lock();
        if (!p) return;
        TweenVars away;
        // Alpha is not listed, so it stays at the 0.2 the first step reached. The panel is left at
        // 1000, 20, at scale 0.3 and with a 171 x 28 blur until show resets it.
        away.props = {{"x", 1000},           {"y", 20}, {"scaleX", 0.3}, {"scaleY", 0.3}, blurProp(p, true, 171),
                      blurProp(p, false, 28)};
        away.onComplete = [weak] {
            if (auto q = weak.lock()) q->setVisible(false);
        };
        Tween::to(p, kHideStepSec, std::move(away));
    };
    Tween::to(panel, kHideStepSec, std::move(fade));
}

void PanelTransition::show(const DisplayObjectRef& panel, double x, double y, std::function<void()> shown) {
    if (!panel) return;
    Tween::killTweensOf(panel);
    std::weak_ptr<DisplayObject> weak = panel;
    TweenVars back;
    back.props = {
        {"x", x},    {"y", y}, {"scaleX", 1}, {"scaleY", 1}, blurProp(panel, true, 0), blurProp(panel, false, 0),
        {"alpha", 1}};
    // Visibility comes last, so a hidden panel is not seen flying back. If the panel is gone by
    // then, shown is not called.
    back.onComplete = [weak, shown = std::move(shown)] {
        auto p = weak.lock();
        if (!p) return;
        p->setVisible(true);
        if (shown) shown();
    };
    Tween::to(panel, kShowSec, std::move(back));
}

} // namespace register_
