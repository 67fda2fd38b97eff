#pragma once
// Declares the layout rules and their lock codes by qualified name in the
// domain the UI's module is loaded into.
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::geom {

void registerLayoutClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::geom
