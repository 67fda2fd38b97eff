/*
 * Calls declareClass of six framework classes in turn with the same domain, so that one call makes
 * the whole group available there by name; nothing is remembered here between calls.
 */
#include "framework/loader/LoaderBasics.h"

#include "framework/utils/ClassUtils.h"
#include "framework/core/ComponentSetting.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/core/StageReferance.h"
#include "framework/utils/StringUtils.h"
#include "framework/loader/UiConfigAnalyzer.h"

namespace com::quillsen::loader {

void registerLoaderBasics(ambrel::ApplicationDomain& domain) {
    com::quillsen::ui::ComponentSetting::declareClass(domain);
    com::quillsen::toplevel::StageReferance::declareClass(domain);
    com::quillsen::utils::ClassUtils::declareClass(domain);
    com::quillsen::utils::StringUtils::declareClass(domain);
    LoaderSavingManager::declareClass(domain);
    UiConfigAnalyzer::declareClass(domain);
}

} // namespace com::quillsen::loader
