/*
 * Gives a container its own vector drawing, made on first use, and hands drags over to the stage.
 * Bounds, hit tests and drawing here look at that drawing alone, not at the children. Changes to
 * it reach the sprite through a listener that lives until the destructor.
 */
#include "platform/display/Sprite.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"

namespace ambrel {

Sprite::Sprite() = default;

Sprite::~Sprite() {
    // Someone else may still hold the drawing; it must not reach us.
    if (graphics_) graphics_->setChangeListener(nullptr);
}

const std::shared_ptr<Graphics>& Sprite::graphics() {
    if (!graphics_) {
        graphics_ = std::make_shared<Graphics>();
        graphics_->setChangeListener([this] { invalidate(); });
    }
    return graphics_;
}

void Sprite::startDrag(bool lockCenter, const std::optional<Rectangle>& bounds) {
    // Null when no shared_ptr owns the sprite, as inside its constructor; the drag is then
    // skipped, as it is off the stage.
    auto me = std::static_pointer_cast<Sprite>(weak_from_this().lock());
    if (auto st = stage(); st && me) st->beginDrag(me, lockCenter, bounds);
}

void Sprite::stopDrag() {
    if (auto st = stage()) st->endDrag(this);
}

Rectangle Sprite::contentBounds() const { return graphics_ ? graphics_->bounds() : Rectangle{}; }

bool Sprite::hitTestContent(double localX, double localY, bool shapeFlag) const {
    if (!graphics_) return false;
    // Without shapeFlag the bounding rectangle decides, so the blank corner beside a circle still
    // counts as a hit.
    return shapeFlag ? graphics_->hitTest(localX, localY) : graphics_->bounds().contains(localX, localY);
}

void Sprite::drawContent(cairo_t* cr, const RenderState& rs) const {
    if (!graphics_) return;
    if (auto sliced = nineSliceOf(*this, *graphics_, rs)) return graphics_->draw(cr, &*sliced);
    graphics_->draw(cr, &rs);
}

ClassRef Sprite::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Sprite>(kClassName)
        .base(DisplayObjectContainer::kClassName)
        .constructor<>()
        .property("buttonMode", &Sprite::buttonMode, &Sprite::setButtonMode)
        .property("useHandCursor", &Sprite::useHandCursor, &Sprite::setUseHandCursor)
        .registerIn(domain);
}

} // namespace ambrel
