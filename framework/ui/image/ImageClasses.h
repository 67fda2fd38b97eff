#pragma once
// Declares the images and the framed text by qualified name in the domain
// the UI's module is loaded into (after registerUiBaseClasses and
// registerStyleClasses, whose classes they build on).
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::ui {

void registerImageClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
