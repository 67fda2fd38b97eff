// The demo UI module "tips": the tip display of the style "tips.DemoTip",
// a box with one line of text and a small arrow on the side of its target.
// It is a tip by its declared members (tipData, isFollowMouse,
// isSingleToneTip, direction); the framework knows it only by them. Its
// back is the picture class of the module "16.png" when that is loaded,
// else a plain box.
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/movie/ModuleHost.h"

#include <cmath>
#include <memory>

namespace {

std::weak_ptr<ambrel::ApplicationDomain>& moduleDomain() {
    static std::weak_ptr<ambrel::ApplicationDomain> d;
    return d;
}

constexpr const char* kBackClass = "tips.DemoTipBack";
constexpr double kArrow = 6;   // the arrow's depth, kept inside the bounds
constexpr double kPadding = 6; // around the text

class DemoTip : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "tips.DemoTip";

    DemoTip() {
        // A tip never takes the pointer from the target under it.
        setMouseEnabled(false);
        setMouseChildren(false);
        label_ = std::make_shared<ambrel::TextField>();
        label_->setDefaultTextFormat(ambrel::TextFormat(std::string("_sans"), 13.0, 0xFFF4D8u));
        label_->setAutoSize("left");
        label_->setSelectable(false);
        label_->setX(kArrow + kPadding);
        label_->setY(kArrow + kPadding / 2);
        redraw();
    }

    ambrel::Value tipData() const { return data_; }
    void setTipData(const ambrel::Value& v) {
        data_ = v;
        label_->setText(v.isNullish() ? std::string() : v.toString());
        redraw();
    }
    bool isFollowMouse() const { return follow_; }
    void setIsFollowMouse(bool v) { follow_ = v; }
    bool isSingleToneTip() const { return single_; }
    void setIsSingleToneTip(bool v) { single_ = v; }
    int direction() const { return direction_; }
    void setDirection(int v) {
        direction_ = v;
        redraw();
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void redraw() {
        if (back_) removeChild(back_);
        back_.reset();
        if (label_->parent()) removeChild(label_);
        // Whole pixels, so the tip lands on whole pixels wherever it is placed.
        const double boxW = std::ceil(label_->width()) + 2 * kPadding, boxH = std::ceil(label_->height()) + kPadding;
        const double w = boxW + 2 * kArrow, h = boxH + 2 * kArrow;
        auto g = graphics();
        g->clear();
        // The whole area, arrow margins included, so the size does not
        // change with the side the tip is placed on.
        g->beginFill(0x000000, 0);
        g->drawRect(0, 0, w, h);
        g->endFill();
        auto domain = moduleDomain().lock();
        auto backClass = domain ? domain->findDefinition(kBackClass) : nullptr;
        if (backClass) {
            back_ = std::dynamic_pointer_cast<ambrel::DisplayObject>(
                backClass->construct({ambrel::Value(boxW), ambrel::Value(boxH)}));
        }
        if (back_) {
            back_->setX(kArrow);
            back_->setY(kArrow);
            addChild(back_);
        } else {
            g->beginFill(0x2B2118, 0.92);
            g->drawRect(kArrow, kArrow, boxW, boxH);
            g->endFill();
        }
        drawArrow(w, h);
        addChild(label_);
    }

    // Towards the target: a tip above it points down, one on its left points right.
    void drawArrow(double w, double h) {
        auto g = graphics();
        g->beginFill(0xC8A060);
        const double cx = w / 2, cy = h / 2, a = kArrow;
        switch (direction_) {
        case 0: g->moveTo(cx - a, h - a), g->lineTo(cx + a, h - a), g->lineTo(cx, h); break;
        case 3: g->moveTo(cx - a, a), g->lineTo(cx + a, a), g->lineTo(cx, 0); break;
        case 1: g->moveTo(w - a, cy - a), g->lineTo(w - a, cy + a), g->lineTo(w, cy); break;
        case 2: g->moveTo(a, cy - a), g->lineTo(a, cy + a), g->lineTo(0, cy); break;
        case 4: g->moveTo(w - a, h - 2 * a), g->lineTo(w - 2 * a, h - a), g->lineTo(w, h); break;
        case 5: g->moveTo(a, h - 2 * a), g->lineTo(2 * a, h - a), g->lineTo(0, h); break;
        case 6: g->moveTo(w - a, 2 * a), g->lineTo(w - 2 * a, a), g->lineTo(w, 0); break;
        case 7: g->moveTo(a, 2 * a), g->lineTo(2 * a, a), g->lineTo(0, 0); break;
        default: break;
        }
        g->endFill();
    }

    std::shared_ptr<ambrel::TextField> label_;
    ambrel::DisplayObjectRef back_;
    ambrel::Value data_;
    bool follow_ = false, single_ = false;
    int direction_ = -1;
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    moduleDomain() = host.domain();
    ambrel::ClassBuilder<DemoTip>(DemoTip::kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .property("tipData", &DemoTip::tipData, &DemoTip::setTipData)
        .property("isFollowMouse", &DemoTip::isFollowMouse, &DemoTip::setIsFollowMouse)
        .property("isSingleToneTip", &DemoTip::isSingleToneTip, &DemoTip::setIsSingleToneTip)
        .property("direction", &DemoTip::direction, &DemoTip::setDirection)
        .registerIn(*host.domain());
}
