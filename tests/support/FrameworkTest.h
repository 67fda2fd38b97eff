#pragma once
// A fresh framework for each test, as FreshPlatform is for the platform. The
// frameworks keep process-wide singletons (the settings and the stage
// reference, the request queue and its content loaders, the file cache, the
// layers, the factory and group manager, the frames' count, the tip and
// effect managers); a test that leaves any of them changed would hand it to
// the tests after it.
//
// FreshFramework puts every one back as a module that has just been loaded
// has it, and registers the frameworks' classes in the fixture's domain as
// that module does (the platform's classes first, in the application's own
// domain, as a host registers them); it resets them again when it goes. Made
// right after FreshPlatform (FrameworkTest does so for a fixture), it
// brackets every member built after it.
#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"
#include "framework/effect/EffectManager.h"
#include "framework/effect/FrameworkClasses.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/loader/UiConfigAnalyzer.h"
#include "framework/ui/controls/Frame.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/utils/ClassUtils.h"
#include "platform/app/PlatformClasses.h"
#include "platform/core/ApplicationDomain.h"
#include "tests/support/PlatformTest.h"

#include <memory>
#include <optional>

namespace ambrel::testsupport {

inline void resetFrameworkState() {
    // From the top of the frameworks' order down: a singleton lets go of
    // what it holds of the lower ones (the tips' layer, the queue's settings)
    // before those are put back.
    com::quillsen::effect::EffectManager::resetForTests();
    com::quillsen::ui::ShowTipManager::resetForTests();
    com::quillsen::ui::ShowTipManager::TEST_CMD_SWITCH_HIDE = false;
    com::quillsen::ui::controls::Frame::resetForTests();
    com::quillsen::instance::ComponentGroupManager::resetForTests();
    com::quillsen::ui::ComponentFactory::resetForTests();
    com::quillsen::ui::LayerManager::resetForTests();
    // The queue stops its fetchers before the content loaders and the file
    // cache they answer through go.
    com::quillsen::loader::LoaderManagerII::resetForTests();
    com::quillsen::loader::DomainResourceLoad::resetForTests();
    com::quillsen::loader::DisplayLoader::resetForTests();
    com::quillsen::loader::LoaderHeaderList::resetForTests();
    com::quillsen::loader::LoaderSavingManager::resetForTests();
    com::quillsen::loader::UiConfigAnalyzer::setData(std::nullopt);
    // The class lookup holds its domain: a previous test's domain must go,
    // or its classes would stay the ones found for their C++ types.
    com::quillsen::utils::ClassUtils::setUiSourceDomain(nullptr);
    com::quillsen::toplevel::StageReferance::resetForTests();
    com::quillsen::ui::ComponentSetting::resetForTests();
}

class FreshFramework {
public:
    explicit FreshFramework(ApplicationDomain& domain) {
        resetFrameworkState();
        registerPlatformClasses(*ApplicationDomain::current());
        com::quillsen::registerFrameworkClasses(domain);
    }
    ~FreshFramework() { resetFrameworkState(); }
    FreshFramework(const FreshFramework&) = delete;
    FreshFramework& operator=(const FreshFramework&) = delete;
};

// Where a fixture's frameworks are registered: in the application's own
// domain, or in a child of it, as a loaded shell has them (the application's
// domain cannot see a child's classes).
enum class FrameworkHome { Application, Child };

// The base of every test that uses the frameworks: a fresh platform, then a
// fresh framework registered in `domain`.
class FrameworkTest : public PlatformTest {
protected:
    explicit FrameworkTest(FrameworkHome home = FrameworkHome::Application,
                           std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>())
        : PlatformTest(std::move(clock)),
          domain(home == FrameworkHome::Child ? std::make_shared<ApplicationDomain>(ApplicationDomain::current())
                                              : ApplicationDomain::current()),
          fresh_(*domain) {}

    // The domain the frameworks' classes are registered in.
    const DomainRef domain;

private:
    FreshFramework fresh_;
};

} // namespace ambrel::testsupport
