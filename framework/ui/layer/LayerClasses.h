#pragma once
// Declares the layer manager and the layer containers by qualified name in
// the domain the UI's module is loaded into (after the UI base classes).
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::ui {

void registerLayerClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
