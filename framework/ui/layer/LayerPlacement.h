#pragma once
// Positions written the way the object wants them: a component rounds its
// own position to whole pixels, any other display object takes it as is.
#include "framework/ui/core/Component.h"
#include "platform/display/DisplayObject.h"

namespace com::quillsen::ui::core {

inline void placeX(ambrel::DisplayObject& o, double x) {
    if (auto* c = dynamic_cast<Component*>(&o)) c->setX(x);
    else o.setX(x);
}

inline void placeY(ambrel::DisplayObject& o, double y) {
    if (auto* c = dynamic_cast<Component*>(&o)) c->setY(y);
    else o.setY(y);
}

} // namespace com::quillsen::ui::core
