// The numeric properties a tween reaches on any display object, declared by
// the display tree itself so the tween engine (below it) needs no display
// headers. Declared when the library loads, before any code can start a tween,
// and so before (and under) whatever a subclass or a module declares later.
#include "platform/display/DisplayObject.h"
#include "platform/util/TweenProperty.h"

namespace ambrel {

namespace {

bool declareDisplayTweenProperties() {
    using util::declareTweenProperty;
    declareTweenProperty<DisplayObject>("x", &DisplayObject::x, &DisplayObject::setX);
    declareTweenProperty<DisplayObject>("y", &DisplayObject::y, &DisplayObject::setY);
    declareTweenProperty<DisplayObject>("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha);
    declareTweenProperty<DisplayObject>("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX);
    declareTweenProperty<DisplayObject>("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY);
    declareTweenProperty<DisplayObject>("rotation", &DisplayObject::rotation, &DisplayObject::setRotation);
    declareTweenProperty<DisplayObject>("width", &DisplayObject::width, &DisplayObject::setWidth);
    declareTweenProperty<DisplayObject>("height", &DisplayObject::height, &DisplayObject::setHeight);
    return true;
}

[[maybe_unused]] const bool kDeclared = declareDisplayTweenProperties();

} // namespace

} // namespace ambrel
