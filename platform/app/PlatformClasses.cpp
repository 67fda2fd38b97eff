#include "platform/app/PlatformClasses.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/GeomObjects.h"
#include "platform/util/XmlObject.h"

namespace ambrel {

void registerPlatformClasses(ApplicationDomain& d) {
    if (d.findDefinition(DisplayObject::kClassName)) return;
    // A base before its subclasses: a definition finds its superclass when it
    // is registered.
    EventDispatcher::declareClass(d);
    Timer::declareClass(d);
    DisplayObject::declareClass(d);
    InteractiveObject::declareClass(d);
    DisplayObjectContainer::declareClass(d);
    Sprite::declareClass(d);
    Shape::declareClass(d);
    Bitmap::declareClass(d);
    MovieClip::declareClass(d);
    TextFormat::declareClass(d);
    TextField::declareClass(d);
    // What style sheets build besides text formats: pixel data, filters and
    // the geometry values of layout rules.
    BitmapData::declareClass(d);
    BitmapFilter::declareClass(d);
    BlurFilter::declareClass(d);
    GlowFilter::declareClass(d);
    DropShadowFilter::declareClass(d);
    GradientGlowFilter::declareClass(d);
    ColorMatrixFilter::declareClass(d);
    PointObject::declareClass(d);
    RectangleObject::declareClass(d);
    // Configuration documents and style sheets handed across movies.
    XmlObject::declareClass(d);
}

void registerPlatformClasses() { registerPlatformClasses(*ApplicationDomain::current()); }

} // namespace ambrel
