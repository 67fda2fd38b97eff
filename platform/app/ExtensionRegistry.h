#pragma once
// The native extensions built into this application, by identifier. The
// application registers its extensions at start; code then opens contexts
// of them with ExtensionContext::createExtensionContext.
#include "platform/app/NativeExtension.h"

#include <string>

namespace ambrel {

class ExtensionRegistry {
public:
    // A later registration of the same identifier replaces the earlier one.
    static void add(const std::string& extensionID, ExtensionFactory factory);
    static void remove(const std::string& extensionID);
    static bool has(const std::string& extensionID);
    static void clear();
    // Null when no such extension is registered.
    static ExtensionFactory find(const std::string& extensionID);
};

} // namespace ambrel
