#pragma once
// Declares the style store, the factory, the group manager and the factory's
// bitmap by qualified name in the domain the UI's module is loaded into, and
// points the class lookup of style sheets at that domain.
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::ui {

void registerStyleClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
