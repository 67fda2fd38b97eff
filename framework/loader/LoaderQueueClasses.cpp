#include "framework/loader/LoaderQueueClasses.h"

#include "framework/core/FrameworkDomain.h"
#include "framework/loader/BaseLoaderII.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderPriority.h"

namespace com::quillsen::loader {

void registerLoaderQueueClasses(ambrel::ApplicationDomain& domain) {
    utils::setFrameworkDomain(domain);
    data::LoaderInfo::declareClass(domain);
    data::LoaderPriority::declareClass(domain);
    loaderii::LoaderEventII::declareClass(domain);
    loaderii::BaseLoaderII::declareClass(domain);
    LoaderManagerII::declareClass(domain);
}

} // namespace com::quillsen::loader
