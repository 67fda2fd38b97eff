#pragma once
// The code domain the UI framework's classes were registered in: the
// shell's, a child of the launcher's, so peers such as the stage reference
// are looked up there (its parents come first) rather than in the
// application's own domain, which cannot see a child's classes.
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::utils {

// Set by the frameworks' registration (registerFrameworkClasses).
void setFrameworkDomain(ambrel::ApplicationDomain& domain);
// The last one set and still alive, else the application's own.
ambrel::DomainRef frameworkDomain();

} // namespace com::quillsen::utils
