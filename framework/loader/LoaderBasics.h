#pragma once
// The framework's basic classes reached by name (settings, stage reference,
// class lookup, file cache, string utilities, UI size table), registered
// together when the movie that carries the framework loads.
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::loader {

void registerLoaderBasics(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::loader
