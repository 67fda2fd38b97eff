/*
 * Asks the dynamic loader which loaded file holds this very function, then swaps the last
 * component of that path for the given name.
 */
#include "platform/util/Module.h"

#include <dlfcn.h>

namespace ambrel::util {

std::string besidePlatformLibrary(const std::string& fileName) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&besidePlatformLibrary), &info) && info.dli_fname) {
        const std::string self = info.dli_fname;
        const auto slash = self.rfind('/');
        if (slash != std::string::npos) return self.substr(0, slash + 1) + fileName;
    }
    return fileName;
}

} // namespace ambrel::util
