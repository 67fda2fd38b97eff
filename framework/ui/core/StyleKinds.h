#pragma once
// Style sheets come from the resource server, so what they may build by name
// is limited to the UI's own kinds: display objects, pixel data, the
// platform's filters, text formats, points and rectangles, and the two layout
// rules. A class the host (the launcher) defines is never one of them, even
// when it is a display object: its domain is a parent of the UI's.
#include <string>

namespace com::quillsen::ui {

// Raises the lookup's ReferenceError for an unknown name and ArgumentError
// naming the class for one of another kind, before anything is built.
void requireStyleKind(const std::string& className);

} // namespace com::quillsen::ui
