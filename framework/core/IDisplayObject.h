#pragma once
// The display object's surface as an interface, so that elements can be
// handed around as "something shown" whatever their class. It is declared
// beside the platform's display classes (flash.display); in C++ the platform
// object itself is that surface, and an element only adds the way back to it.
#include "platform/core/ClassDef.h"
#include "platform/display/DisplayObject.h"

#include <string>
#include <vector>

namespace com::quillsen::ui::core {

class IDisplayObject {
public:
    static constexpr const char* kClassName = "flash.display.IDisplayObject";
    // The display object's surface in its declaration order, then the way
    // back to the object.
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"accessibilityProperties",
                                                "alpha",
                                                "blendMode",
                                                "cacheAsBitmap",
                                                "filters",
                                                "height",
                                                "loaderInfo",
                                                "mask",
                                                "mouseX",
                                                "mouseY",
                                                "name",
                                                "opaqueBackground",
                                                "parent",
                                                "root",
                                                "rotation",
                                                "scale9Grid",
                                                "scaleX",
                                                "scaleY",
                                                "scrollRect",
                                                "stage",
                                                "transform",
                                                "visible",
                                                "width",
                                                "x",
                                                "y",
                                                "getBounds",
                                                "getRect",
                                                "globalToLocal",
                                                "hitTestObject",
                                                "hitTestPoint",
                                                "localToGlobal",
                                                "asDisplayObject"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    virtual ~IDisplayObject() = default;
    virtual ambrel::DisplayObjectRef asDisplayObject() = 0;
};

} // namespace com::quillsen::ui::core
