/*
 * Records the given domain as the framework's own and declares the four content loader classes in
 * it.
 */
#include "framework/loader/ContentLoaders.h"

#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/LoaderPeers.h"
#include "framework/loader/ModuleLoader.h"

namespace com::quillsen::loader {

void registerContentLoaderClasses(ambrel::ApplicationDomain& domain) {
    // The domain is recorded before the declarations, so lookups through
    // DisplayLoader::frameworkDomain find it instead of falling back to the current application
    // domain.
    setFrameworkDomain(domain.self<ambrel::ApplicationDomain>());
    DisplayLoader::declareClass(domain);
    ModuleLoader::declareClass(domain);
    DomainResourceLoad::declareClass(domain);
    LoaderHeaderList::declareClass(domain);
}

} // namespace com::quillsen::loader
