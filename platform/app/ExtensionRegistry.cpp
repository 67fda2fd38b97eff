/*
 * Keeps a process-wide table from identifier to factory, built on first use so that registration
 * during static initialisation also works.
 */
#include "platform/app/ExtensionRegistry.h"

#include <map>

namespace ambrel {

namespace {
std::map<std::string, ExtensionFactory>& table() {
    static std::map<std::string, ExtensionFactory> t;
    return t;
}
} // namespace

void ExtensionRegistry::add(const std::string& id, ExtensionFactory factory) {
    // An empty factory removes the entry, so has never reports an identifier that find could not
    // serve.
    if (factory) table()[id] = std::move(factory);
    else table().erase(id);
}

void ExtensionRegistry::remove(const std::string& id) { table().erase(id); }
bool ExtensionRegistry::has(const std::string& id) { return table().count(id) > 0; }
void ExtensionRegistry::clear() { table().clear(); }

ExtensionFactory ExtensionRegistry::find(const std::string& id) {
    auto it = table().find(id);
    return it == table().end() ? ExtensionFactory() : it->second;
}

} // namespace ambrel
