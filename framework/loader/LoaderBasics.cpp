#include "framework/loader/LoaderBasics.h"

#include "framework/loader/ComponentSetting.h"
#include "framework/loader/StringUtils.h"

namespace com::quillsen::loader {

void registerLoaderBasics(ambrel::ApplicationDomain& domain) {
    com::quillsen::ui::ComponentSetting::declareClass(domain);
    com::quillsen::utils::StringUtils::declareClass(domain);
}

} // namespace com::quillsen::loader
