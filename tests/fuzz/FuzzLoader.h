#pragma once
// Shared by the targets that hand bytes to the framework's content loaders:
// a frame loop on a virtual clock, set up once per process, and for each
// input a fresh shell domain with the loaders registered and the module load
// context pointing at it, as the shell has them. A loader's answer comes in a
// later frame; each request is answered exactly once.
#include "FuzzInput.h"

#include "framework/core/ComponentSetting.h"
#include "framework/effect/FrameworkClasses.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/UiConfigAnalyzer.h"
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Clock.h"
#include "platform/core/Function.h"
#include "platform/core/Runtime.h"
#include "platform/loader/LoaderContext.h"

#include <memory>

namespace fuzz {

inline void resetFramework() {
    com::quillsen::ui::ComponentSetting::resetForTests();
    com::quillsen::loader::DomainResourceLoad::resetForTests();
    com::quillsen::loader::DisplayLoader::resetForTests();
    com::quillsen::loader::LoaderHeaderList::resetForTests();
    com::quillsen::loader::LoaderManagerII::resetForTests();
    com::quillsen::loader::UiConfigAnalyzer::setData(std::nullopt);
}

inline void freshShellDomain() {
    static const bool once = [] {
        (void)storage();
        ambrel::Runtime::instance().resetForTests(std::make_shared<ambrel::VirtualClock>());
        ambrel::registerPlatformClasses();
        return true;
    }();
    (void)once;
    resetFramework();
    auto domain = std::make_shared<ambrel::ApplicationDomain>(ambrel::ApplicationDomain::current());
    com::quillsen::registerFrameworkClasses(*domain);
    auto ctx = std::make_shared<ambrel::LoaderContext>(false, domain);
    ctx->allowCodeImport = true;
    com::quillsen::loader::DisplayLoader::setContext(ctx);
}

inline com::quillsen::loader::data::LoaderInfoRef request(const std::string& url, int type) {
    auto info = std::make_shared<com::quillsen::loader::data::LoaderInfo>();
    info->url = url;
    info->type = type;
    return info;
}

// Counts the loader's "complete" answers.
inline std::shared_ptr<int> answers(const ambrel::DispatcherRef& loader) {
    auto count = std::make_shared<int>(0);
    loader->addEventListener(com::quillsen::loaderii::LoaderEventII::COMPLETE,
                             ambrel::listener<com::quillsen::loaderii::LoaderEventII>(
                                 [count](com::quillsen::loaderii::LoaderEventII&) { ++*count; }));
    return count;
}

// Frames until the answer is in (a few more than a load needs).
inline void settle(const std::shared_ptr<int>& answered) {
    for (int i = 0; i < 12 && *answered == 0; ++i) ambrel::Runtime::instance().runFrame();
    ambrel::Runtime::instance().runFrame();
}

} // namespace fuzz
