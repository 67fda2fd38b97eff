// The frameworks' one registration entry: every class of every area by its
// qualified name, every base before the classes built on it, in the domain
// the module is loaded into, which becomes the one the frameworks look their
// peers up in; and the fresh framework the tests start from.
#include "framework/core/ComponentSetting.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/core/StageReferance.h"
#include "framework/effect/EffectManager.h"
#include "framework/effect/FrameworkClasses.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/loader/UiConfigAnalyzer.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/utils/ClassUtils.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/display/Stage.h"
#include "platform/loader/LoaderContext.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ambrel;
using testsupport::FrameworkHome;

// Every class the frameworks offer by name, area by area.
const std::vector<std::vector<std::string>>& namesByArea() {
    static const std::vector<std::vector<std::string>> areas{
        // core
        {"com.quillsen.ui.ComponentSetting", "com.quillsen.toplevel.StageReferance", "flash.display.IDisplayObject",
         "com.quillsen.ui.core.Disposeable", "com.quillsen.ui.core.ITipedDisplay", "com.quillsen.instance.IManualSize",
         "com.quillsen.ui.core.ITransformableTipedDisplay", "com.quillsen.ui.tip.IManualTipTargetSize",
         "com.quillsen.ui.tip.ITip", "com.quillsen.ui.tip.ITransformableTip"},
        // utils
        {"com.quillsen.utils.ClassUtils", "com.quillsen.utils.StringUtils", "com.quillsen.utils.ObjectUtils",
         "com.quillsen.utils.DisplayUtils", "com.quillsen.utils.PNGHitAreaFactory", "com.quillsen.utils.Directions"},
        // loader
        {"com.quillsen.loader.LoaderSavingManager", "com.quillsen.loader.DataAnalyzer",
         "com.quillsen.loader.LanguageAnalyzer", "com.quillsen.loader.FilterWordAnalyzer",
         "com.quillsen.loader.UiConfigAnalyzer",
         "com.quillsen.loader.data.LoaderInfo", "com.quillsen.loader.data.LoaderPriority",
         "com.quillsen.loaderii.LoaderEventII", "com.quillsen.loaderii.BaseLoaderII",
         "com.quillsen.loader.LoaderManagerII", "com.quillsen.loader.DisplayLoader", "com.quillsen.loader.ModuleLoader",
         "com.quillsen.loader.DomainResourceLoad", "com.quillsen.loader.LoaderHeaderList"},
        // ui
        {"com.quillsen.events.ComponentEvent", "com.quillsen.ui.core.Component", "com.quillsen.ui.core.SpriteLayer",
         "com.quillsen.ui.core.UISpriteLayer", "com.quillsen.ui.LayerManager", "com.quillsen.geom.LockDirectionTypes",
         "com.quillsen.geom.InnerRectangle", "com.quillsen.geom.OuterRectPos", "com.quillsen.ui.image.CustomBitmap",
         "com.quillsen.ui.ComponentModel", "com.quillsen.ui.ComponentFactory",
         "com.quillsen.instance.ComponentGroupManager", "com.quillsen.ui.image.Image",
         "com.quillsen.ui.image.ScaleBitmapImage", "com.quillsen.ui.text.FilterFrameText",
         "com.quillsen.ui.controls.BaseButton", "com.quillsen.ui.controls.AbstractTextButton",
         "com.quillsen.ui.controls.IconButton", "com.quillsen.events.FrameEvent", "com.quillsen.ui.controls.Frame",
         "com.quillsen.ui.vo.DirectionPos", "com.quillsen.ui.ShowTipManager"},
        // effect
        {"com.quillsen.effect.EffectTypes", "com.quillsen.effect.EffectColorType", "com.quillsen.effect.EffectUtils",
         "com.quillsen.effect.IEffect", "com.quillsen.effect.BaseEffect", "com.quillsen.effect.AddMovieEffect",
         "com.quillsen.effect.ShinerAnimation", "com.quillsen.effect.AlphaShinerAnimation",
         "com.quillsen.effect.EffectManager"},
    };
    return areas;
}

// The frameworks registered in a shell's domain, a child of the
// application's, which holds only the platform's classes.
class FrameworkClasses : public testsupport::FrameworkTest {
protected:
    FrameworkClasses() : FrameworkTest(FrameworkHome::Child) {}

    // The qualified names of what the registration defined in the domain
    // itself, in the order it defined them.
    std::vector<std::string> ownNames() const {
        std::vector<std::string> names;
        for (const auto& n : domain->ownDefinitionNames()) names.push_back(domain->getDefinition(n)->qualifiedName());
        return names;
    }
};

TEST_F(FrameworkClasses, everyClassOfEveryAreaIsRegisteredByItsQualifiedNameAndNothingBesides) {
    std::vector<std::string> expected;
    for (const auto& area : namesByArea()) expected.insert(expected.end(), area.begin(), area.end());
    for (const auto& name : expected) {
        EXPECT_TRUE(domain->hasDefinition(name)) << name;
        EXPECT_FALSE(ApplicationDomain::current()->hasDefinition(name)) << name << " is the shell's, not the launcher's";
    }
    auto own = ownNames();
    std::sort(own.begin(), own.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(own, expected);
}

TEST_F(FrameworkClasses, areasComeInTheFrameworksOrderAndEveryBaseBeforeTheClassesBuiltOnIt) {
    const auto own = ownNames();
    auto position = [&](const std::string& name) { return std::find(own.begin(), own.end(), name) - own.begin(); };
    const auto& areas = namesByArea();
    for (std::size_t a = 1; a < areas.size(); ++a)
        for (const auto& later : areas[a])
            for (const auto& earlier : areas[a - 1])
                EXPECT_LT(position(earlier), position(later)) << earlier << " before " << later;
    // A base registered after its subclass would leave the subclass without
    // its superclass (definitions link theirs when they are registered).
    for (const auto& name : own) {
        auto def = domain->getDefinition(name);
        const std::string& base = def->superName();
        if (base.empty() || !domain->hasDefinition(base)) continue; // a name no module registers
        ASSERT_TRUE(def->superclass()) << name << " extends " << base;
        EXPECT_EQ(def->superclass(), domain->getDefinition(base)) << name;
    }
    EXPECT_TRUE(domain->getDefinition("com.quillsen.ui.controls.IconButton")->isSubclassOf("flash.display.Sprite"));
    EXPECT_TRUE(domain->getDefinition("com.quillsen.effect.ShinerAnimation")->isSubclassOf("com.quillsen.effect.BaseEffect"));
    EXPECT_TRUE(domain->getDefinition("com.quillsen.ui.tip.ITransformableTip")->isSubclassOf("flash.display.IDisplayObject"));
}

TEST_F(FrameworkClasses, theDomainItRegistersInIsWhereTheFrameworksLookTheirPeersUp) {
    EXPECT_EQ(com::quillsen::utils::frameworkDomain(), domain);
    EXPECT_EQ(com::quillsen::loader::DisplayLoader::codeDomain(), domain); // no load context set
    EXPECT_EQ(com::quillsen::utils::ClassUtils::uiSourceDomain(), domain);

    // Registering again in the same domain keeps every first definition.
    std::vector<ClassRef> first;
    for (const auto& name : ownNames()) first.push_back(domain->getDefinition(name));
    com::quillsen::registerFrameworkClasses(*domain);
    const auto again = ownNames();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(domain->getDefinition(again[i]), first[i]) << again[i];

    // A shell loaded anew registers in its own domain, and the lookups follow.
    auto next = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    com::quillsen::registerFrameworkClasses(*next);
    EXPECT_EQ(com::quillsen::utils::frameworkDomain(), next);
    EXPECT_EQ(com::quillsen::loader::DisplayLoader::codeDomain(), next);
    EXPECT_EQ(com::quillsen::utils::ClassUtils::uiSourceDomain(), next);
    EXPECT_TRUE(next->hasDefinition("com.quillsen.ui.LayerManager"));
    EXPECT_NE(next->getDefinition("com.quillsen.ui.LayerManager"), domain->getDefinition("com.quillsen.ui.LayerManager"));
}

// What a test leaves in the frameworks' singletons, a fresh framework puts
// back as a newly loaded module has it.
class FreshFrameworkTest : public testsupport::FrameworkTest {
protected:
    testsupport::TempStorage storage;
};

TEST_F(FreshFrameworkTest, everySingletonAndSettingIsPutBack) {
    using namespace com::quillsen;
    auto host = testsupport::headlessScreen();
    toplevel::StageReferance::setup(host->stage());
    ui::LayerManager::Instance()->setup(host->stage());
    ui::ShowTipManager::Instance()->setup();
    ui::ShowTipManager::TEST_CMD_SWITCH_HIDE = true;
    const auto tips = ui::ShowTipManager::Instance();
    const auto effects = effect::EffectManager::Instance();
    const auto groups = instance::ComponentGroupManager::Instance();
    const auto factory = ui::ComponentFactory::Instance();
    const auto queue = loader::LoaderManagerII::instance();
    loader::DisplayLoader::setContext(std::make_shared<LoaderContext>(false, domain));
    loader::LoaderSavingManager::setup();
    loader::UiConfigAnalyzer::setData(loader::UiConfigAnalyzer::SizeTable{{"login.swf", 3000}});
    ui::ComponentSetting::LANGUAGE = "en";
    ui::ComponentSetting::md5Dic["res/a.png"] = "0123";

    testsupport::resetFrameworkState();

    // Before a new factory is made, which points the lookup at the
    // frameworks' domain again.
    EXPECT_FALSE(utils::ClassUtils::uiSourceDomain());
    EXPECT_FALSE(toplevel::StageReferance::stage());
    EXPECT_FALSE(ui::LayerManager::exists());
    EXPECT_FALSE(ui::ShowTipManager::TEST_CMD_SWITCH_HIDE);
    EXPECT_NE(ui::ShowTipManager::Instance(), tips);
    EXPECT_FALSE(ui::ShowTipManager::Instance()->tipLayer()) << "a new manager, not set up";
    EXPECT_NE(effect::EffectManager::Instance(), effects);
    EXPECT_NE(instance::ComponentGroupManager::Instance(), groups);
    EXPECT_NE(ui::ComponentFactory::Instance(), factory);
    EXPECT_NE(loader::LoaderManagerII::instance(), queue);
    EXPECT_FALSE(loader::DisplayLoader::Context());
    EXPECT_FALSE(loader::LoaderSavingManager::isSetup());
    EXPECT_FALSE(loader::UiConfigAnalyzer::data());
    EXPECT_EQ(ui::ComponentSetting::LANGUAGE, "");
    EXPECT_TRUE(ui::ComponentSetting::md5Dic.empty());
    // The classes stay registered: only the singletons are new.
    EXPECT_TRUE(domain->hasDefinition("com.quillsen.ui.LayerManager"));
}

} // namespace
