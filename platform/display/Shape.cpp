/*
 * Keeps one vector drawing, made on the first call to graphics(), and takes bounds, hit tests and
 * rendering from it; until then the object has empty bounds, is never hit and draws nothing.
 */
#include "platform/display/Shape.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"

namespace ambrel {

Shape::Shape() = default;

Shape::~Shape() {
    // The listener holds a bare this, and a caller may keep the Graphics alive through the shared
    // pointer it got, so the link is cut here.
    if (graphics_) graphics_->setChangeListener(nullptr);
}

const std::shared_ptr<Graphics>& Shape::graphics() {
    if (!graphics_) {
        graphics_ = std::make_shared<Graphics>();
        graphics_->setChangeListener([this] { invalidate(); });
    }
    return graphics_;
}

Rectangle Shape::contentBounds() const { return graphics_ ? graphics_->bounds() : Rectangle{}; }

bool Shape::hitTestContent(double localX, double localY, bool shapeFlag) const {
    if (!graphics_) return false;
    return shapeFlag ? graphics_->hitTest(localX, localY) : graphics_->bounds().contains(localX, localY);
}

void Shape::drawContent(cairo_t* cr, const RenderState& rs) const {
    if (!graphics_) return;
    if (auto sliced = nineSliceOf(*this, *graphics_, rs)) return graphics_->draw(cr, &*sliced);
    graphics_->draw(cr, &rs);
}

ClassRef Shape::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Shape>(kClassName).base(DisplayObject::kClassName).constructor<>().registerIn(domain);
}

} // namespace ambrel
