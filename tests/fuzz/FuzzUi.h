#pragma once
// Shared by the targets that build styled objects: the platform's and the
// UI framework's classes registered once per process in the process's own
// domain, as the shell's module registers them where it is loaded.
#include "FuzzInput.h"

#include "framework/effect/FrameworkClasses.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"

namespace fuzz {

inline void uiClasses() {
    static const bool once = [] {
        (void)storage();
        auto& domain = *ambrel::ApplicationDomain::current();
        ambrel::registerPlatformClasses();
        com::quillsen::registerFrameworkClasses(domain);
        return true;
    }();
    (void)once;
}

// A fresh factory and group manager for each input.
inline void freshFactory() {
    com::quillsen::instance::ComponentGroupManager::resetForTests();
    com::quillsen::ui::ComponentFactory::resetForTests();
}

} // namespace fuzz
