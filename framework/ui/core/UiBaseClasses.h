#pragma once
// Declares the component base and its interfaces by qualified name in the
// domain the UI's module is loaded into, bases first.
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::ui {

void registerUiBaseClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
