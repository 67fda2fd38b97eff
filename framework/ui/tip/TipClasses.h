#pragma once
// Declares the tip manager, the direction codes, the placement candidate and
// the tip interfaces by qualified name in the domain the UI's module is
// loaded into.
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::ui {

void registerTipClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
