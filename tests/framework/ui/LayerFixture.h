#pragma once
// The shell's layers on the headless host's real 1000 x 600 stage, with the
// stage reference set up first, as the shell does at start.
#include "framework/core/StageReferance.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "tests/support/FrameworkTest.h"
#include "tests/support/TempStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace layertest {

using com::quillsen::toplevel::StageReferance;
using com::quillsen::ui::LayerManager;
using com::quillsen::ui::core::Component;
using com::quillsen::ui::core::SpriteLayer;

// A component drawn as a filled box (or a circle), counting its disposals;
// `onDispose` runs inside the first one.
class Panel : public Component {
public:
    int disposals = 0;
    std::function<void()> onDispose;

    void paint(double w, double h, bool circle = false) {
        graphics()->clear();
        graphics()->beginFill(0x3366CC);
        if (circle) graphics()->drawCircle(w / 2, h / 2, w / 2);
        else graphics()->drawRect(0, 0, w, h);
        graphics()->endFill();
        setWidth(w);
        setHeight(h);
    }
    void dispose() override {
        ++disposals;
        if (disposals == 1 && onDispose) onDispose();
        Component::dispose();
    }
};

inline std::shared_ptr<Panel> panel(double w, double h, bool circle = false) {
    auto p = Component::create<Panel>();
    p->paint(w, h, circle);
    return p;
}

class LayerTest : public ambrel::testsupport::FrameworkTest {
protected:
    explicit LayerTest(ambrel::testsupport::FrameworkHome home = ambrel::testsupport::FrameworkHome::Application)
        : FrameworkTest(home) {
        ambrel::HostOptions o;
        o.headless = true;
        o.screenWidth = 1000;
        o.screenHeight = 600;
        o.stageWidth = 1000;
        o.stageHeight = 600;
        host = std::make_unique<ambrel::HeadlessHost>(o);
        stage = host->stage();
        stage->setScaleMode("showAll");
        StageReferance::setup(stage);
    }
    // setup reads the preference only when fitting asks: make the store first.
    LayerManager& manager() {
        auto& m = *LayerManager::Instance();
        if (!m.getLayerByType(0)) m.setup(stage);
        return m;
    }
    std::shared_ptr<SpriteLayer> layer(int type) { return manager().getLayerByType(type); }

    // The logical stage as the stage reference reports it, with its "resize".
    void logicalSize(int w, int h) {
        StageReferance::setStageWidth(w);
        StageReferance::setStageHeight(h);
        StageReferance::commit();
    }

    ambrel::testsupport::TempStorage storage;
    std::unique_ptr<ambrel::HeadlessHost> host;
    std::shared_ptr<ambrel::Stage> stage;
};

} // namespace layertest
