#include "framework/ui/core/StyleClasses.h"

#include "framework/utils/ClassUtils.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/ui/core/ComponentModel.h"
#include "framework/ui/image/CustomBitmap.h"
#include "framework/core/FrameworkDomain.h"

namespace com::quillsen::ui {

void registerStyleClasses(ambrel::ApplicationDomain& domain) {
    auto self = std::static_pointer_cast<ambrel::ApplicationDomain>(domain.shared_from_this());
    utils::setFrameworkDomain(domain);
    // The factory made on first use points the lookup there too; this covers
    // a factory that already exists when the module registers again.
    utils::ClassUtils::setUiSourceDomain(self);
    image::CustomBitmap::declareClass(domain);
    ComponentModel::declareClass(domain);
    ComponentFactory::declareClass(domain);
    instance::ComponentGroupManager::declareClass(domain);
}

} // namespace com::quillsen::ui
