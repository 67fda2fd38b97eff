#pragma once
// The content loaders of the request queue (display objects, code modules,
// asset packages and their header list), registered together when the movie
// that carries the framework loads. The domain they are registered in
// becomes the framework's own (utils::frameworkDomain).
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen::loader {

void registerContentLoaderClasses(ambrel::ApplicationDomain& domain);

} // namespace com::quillsen::loader
