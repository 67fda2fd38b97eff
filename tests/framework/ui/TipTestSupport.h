#pragma once
// What the tip tests share: the shell's part on the headless host's real
// 1000 x 600 stage (stage reference, layers, the UI's classes in the shell's
// code domain below the application's, the tip layer bound), targets drawn
// as boxes and a tip display class of the test's own.
#include "framework/core/StageReferance.h"
#include "framework/core/TipInterfaces.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loader/LoaderContext.h"
#include "tests/support/FrameworkTest.h"
#include "tests/support/TempStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tiptest {

using com::quillsen::toplevel::StageReferance;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::LayerManager;
using com::quillsen::ui::ShowTipManager;
using com::quillsen::ui::core::Component;

// A tip display of this module: a 60 x 20 box that keeps what it was told.
class BoxTip : public ambrel::Sprite, public com::quillsen::ui::tip::ITip {
public:
    // The registered name is also the default style in boxTip(), so a target made with this style
    // is the one that lookup is about.
    static constexpr const char* kClassName = "test.BoxTip";
    // With the mouse disabled, the box does not become a mouse target itself when it appears under
    // the pointer.
    BoxTip() {
        setMouseEnabled(false);
        graphics()->beginFill(0xE0C060);
        graphics()->drawRect(0, 0, 60, 20);
        graphics()->endFill();
    }
    // Makes the class known by name with a no-argument constructor and named accessors. The base
    // is given by name too; the fixture registers the platform classes before it calls this.
    static void declare(ambrel::ApplicationDomain& d) {
        ambrel::ClassBuilder<BoxTip>(kClassName)
            .base(ambrel::Sprite::kClassName)
            .constructor<>()
            .property("tipData", &BoxTip::tipData, &BoxTip::setTipData)
            .property("isFollowMouse", &BoxTip::isFollowMouse, &BoxTip::setIsFollowMouse)
            .property("isSingleToneTip", &BoxTip::isSingleToneTip, &BoxTip::setIsSingleToneTip)
            .property("direction", &BoxTip::direction, &BoxTip::setDirection)
            .registerIn(d);
    }
    ambrel::DisplayObjectRef asDisplayObject() override { return self<ambrel::DisplayObject>(); }
    ambrel::Value tipData() const override { return data; }
    void setTipData(const ambrel::Value& v) override { data = v; }
    bool isFollowMouse() const override { return follow; }
    void setIsFollowMouse(bool v) override { follow = v; }
    bool isSingleToneTip() const override { return single; }
    void setIsSingleToneTip(bool v) override { single = v; }
    int direction() const { return dir; }
    void setDirection(int v) override { dir = v; }

    ambrel::Value data;
    bool follow = false, single = false;
    // Starts at -1, so a tip that was never given a direction can be told from one that was given
    // 0.
    int dir = -1;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

// A target: a component drawn as a box of its declared size.
inline std::shared_ptr<Component> target(double x, double y, double w, double h, const std::string& style,
                                         const std::string& directions = "", bool follow = false) {
    // The box is drawn from 0,0 in the component's own space, so x and y only move the component
    // and the drawing matches the declared size.
    auto c = Component::create<Component>();
    c->graphics()->beginFill(0x3366CC);
    c->graphics()->drawRect(0, 0, w, h);
    c->graphics()->endFill();
    // Size and tip settings form one batch that ends at commitChanges; each beginChanges needs its
    // commit. The position is set after the batch.
    c->beginChanges();
    c->setWidth(w);
    c->setHeight(h);
    c->setTipStyle(style);
    c->setTipDirctions(directions);
    c->setIsFollowMouse(follow);
    // The data carries the style name, for example "tip of test.BoxTip", so a test can see which
    // target a tip was filled from.
    c->setTipData(ambrel::Value("tip of " + style));
    c->commitChanges();
    c->setX(x);
    c->setY(y);
    return c;
}

class TipTest : public ambrel::testsupport::FrameworkTest {
protected:
    TipTest() : FrameworkTest(ambrel::testsupport::FrameworkHome::Child) {
        BoxTip::declare(*shell);
        // The shell's domain is the modules' load context.
        auto ctx = std::make_shared<ambrel::LoaderContext>(false, shell);
        ctx->allowCodeImport = true;
        com::quillsen::loader::DisplayLoader::setContext(ctx);

        ambrel::HostOptions o;
        o.headless = true;
        o.screenWidth = o.stageWidth = 1000;
        o.screenHeight = o.stageHeight = 600;
        host = std::make_unique<ambrel::HeadlessHost>(o);
        stage = host->stage();
        stage->setScaleMode("showAll");
        StageReferance::setup(stage);
        LayerManager::Instance()->setup(stage);
        tips().setup();
        ground = LayerManager::Instance()->getLayerByType(LayerManager::GAME_UI_LAYER);
    }
    static ShowTipManager& tips() { return *ShowTipManager::Instance(); }
    ambrel::DisplayObjectContainerRef tipLayer() const { return tips().tipLayer(); }
    // The tip shown for a style: in the tip layer and visible.
    bool shown(const std::string& style) const {
        auto tip = std::dynamic_pointer_cast<ambrel::DisplayObject>(tips().tipFor(style));
        return tip && tip->visible() && tip->parent() == tipLayer();
    }
    std::shared_ptr<BoxTip> boxTip(const std::string& style = BoxTip::kClassName) const {
        return std::dynamic_pointer_cast<BoxTip>(tips().tipFor(style));
    }
    std::shared_ptr<Component> onStage(std::shared_ptr<Component> c) {
        ground->addChild(c);
        return c;
    }

    // The shell's code domain, where the frameworks are registered.
    const std::shared_ptr<ambrel::ApplicationDomain> shell = domain;
    ambrel::testsupport::TempStorage storage;
    std::unique_ptr<ambrel::HeadlessHost> host;
    std::shared_ptr<ambrel::Stage> stage;
    ambrel::DisplayObjectContainerRef ground;
};

} // namespace tiptest
