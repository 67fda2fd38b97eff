#pragma once
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::effect {

// Declares the effects, their manager and utilities in the domain the
// module loads into (after the UI's base classes).
void registerEffectClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::effect
