#pragma once
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::ui {

// Declares the frame window and its event in the domain the module loads
// into (after the UI's base classes).
void registerFrameClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::ui
