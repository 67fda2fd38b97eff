#pragma once
// Declares the buttons by qualified name in the domain the UI's module is
// loaded into (after registerImageClasses: text buttons show framed text).
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::ui {

void registerButtonClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
