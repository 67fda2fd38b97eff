#pragma once
// Declares the object and display utilities by qualified name in the domain
// the UI's module is loaded into.
namespace ambrel {
class ApplicationDomain;
}

namespace com::quillsen::utils {

void registerUtilsClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::utils
