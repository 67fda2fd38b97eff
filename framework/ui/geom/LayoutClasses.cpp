/*
 * Registers the layout classes with the given domain: the lock codes first, then the two rules
 * that are configured with them.
 */
#include "framework/ui/geom/LayoutClasses.h"

#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "framework/ui/geom/OuterRectPos.h"

namespace com::quillsen::geom {

void registerLayoutClasses(ambrel::ApplicationDomain& domain) {
    LockDirectionTypes::declareClass(domain);
    InnerRectangle::declareClass(domain);
    OuterRectPos::declareClass(domain);
}

} // namespace com::quillsen::geom
