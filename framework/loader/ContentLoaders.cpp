/*
 * Sets the framework domain before it declares the four loader classes in that same domain, so
 * whatever a declaration runs already finds it set.
 */
#include "framework/loader/ContentLoaders.h"

#include "framework/core/FrameworkDomain.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/ModuleLoader.h"

namespace com::quillsen::loader {

void registerContentLoaderClasses(ambrel::ApplicationDomain& domain) {
    utils::setFrameworkDomain(domain);
    DisplayLoader::declareClass(domain);
    ModuleLoader::declareClass(domain);
    DomainResourceLoad::declareClass(domain);
    LoaderHeaderList::declareClass(domain);
}

} // namespace com::quillsen::loader
