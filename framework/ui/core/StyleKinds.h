#pragma once
// Style sheets come from the resource server, so what they may build by name
// is limited to the UI's own kinds: display objects, pixel data, the
// platform's filters, text formats, points and rectangles, and the two layout
// rules. A class the host (the launcher) defines is never one of them, even
// when it is a display object: its domain is a parent of the UI's.
#include "platform/core/ClassDef.h"

#include <string>

namespace com::quillsen::ui {

// Raises the lookup's ReferenceError for an unknown name and ArgumentError
// naming the class for one of another kind, before anything is built.
void requireStyleKind(const std::string& className);

// A class a style may build, found as requireStyleKind finds it (and raising
// as it does), and whether it is a pixel-data class. A name is looked up once
// while the domains keep the same definitions.
struct StyleClass {
    ambrel::ClassRef def;
    bool picture = false;
};
StyleClass styleClassOf(const std::string& className);

} // namespace com::quillsen::ui
