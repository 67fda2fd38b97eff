#pragma once
// The gallery's style sheet, written here rather than loaded: sets of every
// kind (filters, text formats, a point, a rectangle, layout rules), the
// movie's pictures by class name, a custom display and the components the
// scenes build by style name.
#include "platform/util/Xml.h"

namespace gallery {

class GalleryStyle {
public:
    static constexpr const char* kSheetName = "gallery";
    // A new copy of the sheet on every call.
    static ambrel::util::Xml getXML();
};

} // namespace gallery
