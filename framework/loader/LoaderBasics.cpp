#include "framework/loader/LoaderBasics.h"

#include "framework/loader/ComponentSetting.h"

namespace com::quillsen::loader {

void registerLoaderBasics(ambrel::ApplicationDomain& domain) {
    com::quillsen::ui::ComponentSetting::declareClass(domain);
}

} // namespace com::quillsen::loader
