#pragma once
// The code domain the frameworks' classes were registered in: the shell's, a
// child of the launcher's. Modules the framework loads before the shell sets
// a load context go there, the UI's class names resolve there (its parents
// first), and the launcher's hooks are looked up there when no load context
// says otherwise. The one such slot of the module.
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::utils {

// Set by the frameworks' registration (registerFrameworkClasses).
void setFrameworkDomain(ambrel::ApplicationDomain& domain);
// The last one set and still alive, else the application's own.
ambrel::DomainRef frameworkDomain();

} // namespace com::quillsen::utils
