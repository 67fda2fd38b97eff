/*
 * Registers the lock codes and the two layout rules in one call, so a domain gets all three names
 * together.
 */
#include "framework/ui/LayoutClasses.h"

#include "framework/ui/InnerRectangle.h"
#include "framework/ui/LockDirectionTypes.h"
#include "framework/ui/OuterRectPos.h"

namespace com::quillsen::geom {

void registerLayoutClasses(ambrel::ApplicationDomain& domain) {
    LockDirectionTypes::declareClass(domain);
    InnerRectangle::declareClass(domain);
    OuterRectPos::declareClass(domain);
}

} // namespace com::quillsen::geom
