/*
 * Declares the interactive class to a domain on top of DisplayObject, with mouseEnabled as the one
 * property it adds there.
 */
#include "platform/display/InteractiveObject.h"

#include "platform/core/ClassDef.h"

namespace ambrel {

ClassRef InteractiveObject::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<InteractiveObject>(kClassName)
        .base(DisplayObject::kClassName)
        .property("mouseEnabled", &InteractiveObject::mouseEnabled, &InteractiveObject::setMouseEnabled)
        .registerIn(domain);
}

} // namespace ambrel
