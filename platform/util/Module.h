#pragma once
// Modules of the platform opened at run time (the window host, the HTTP
// engine) sit beside the platform library, wherever it was installed.
#include <string>

namespace ambrel::util {

// The path of `fileName` in the platform library's folder; the bare name
// (for the loader's own search) when that folder is not known.
std::string besidePlatformLibrary(const std::string& fileName);

} // namespace ambrel::util
