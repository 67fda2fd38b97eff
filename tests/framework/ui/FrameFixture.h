#pragma once
// Frames on the shell's layers on a real stage, with the factory and the
// layout rules a frame's style strings need.
#include "LayerFixture.h"

#include "framework/loader/ClassUtils.h"
#include "framework/loader/LoaderBasics.h"
#include "framework/ui/ComponentFactory.h"
#include "framework/ui/ComponentGroupManager.h"
#include "framework/ui/Frame.h"
#include "framework/ui/FrameClasses.h"
#include "framework/ui/FrameEvent.h"
#include "framework/ui/LayoutClasses.h"
#include "framework/ui/StyleClasses.h"
#include "framework/utils/UtilsClasses.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"

#include <filesystem>
#include <vector>

namespace frametest {

using namespace ambrel;
using com::quillsen::events::FrameEvent;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::controls::Frame;
using com::quillsen::ui::controls::FrameRef;
using layertest::LayerManager;

// A close button for frames, drawn as a box, with the button's `enable`.
// Declared under the button's qualified name only where the real button
// class is not registered.
class StandInButton : public com::quillsen::ui::core::Component {
public:
    bool enable = true;
    void paint(double w, double h) {
        graphics()->clear();
        graphics()->beginFill(0xCC3333);
        graphics()->drawRect(0, 0, w, h);
        graphics()->endFill();
    }

protected:
    void onProppertiesUpdate() override {
        Component::onProppertiesUpdate();
        if (width() > 0 && height() > 0) paint(width(), height());
    }
};

inline void declareStandInButton(ApplicationDomain& d) {
    if (d.hasDefinition(com::quillsen::ui::controls::kBaseButtonName)) return;
    ClassBuilder<StandInButton>(com::quillsen::ui::controls::kBaseButtonName)
        .base(com::quillsen::ui::core::Component::kClassName)
        .factory([](const Args&) { return com::quillsen::ui::core::Component::create<StandInButton>(); })
        .variable("enable", &StandInButton::enable)
        .registerIn(d);
}

// A frame's background: a box drawn at the frame's size, so it is shown at
// scale 1 once sized.
inline SpriteRef backBox(double w, double h, std::uint32_t color = 0x2E3B4E) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->lineStyle(2, 0x8899AA);
    s->graphics()->beginFill(color);
    s->graphics()->drawRoundRect(1, 1, w - 2, h - 2, 16);
    s->graphics()->endFill();
    return s;
}

class FrameTest : public layertest::LayerTest {
protected:
    FrameTest() {
        auto& d = *ApplicationDomain::current();
        com::quillsen::loader::registerLoaderBasics(d);
        com::quillsen::utils::registerUtilsClasses(d);
        com::quillsen::geom::registerLayoutClasses(d);
        com::quillsen::ui::registerStyleClasses(d);
        com::quillsen::ui::registerFrameClasses(d);
        declareStandInButton(d);
        ComponentFactory::resetForTests();
        com::quillsen::instance::ComponentGroupManager::resetForTests();
        Frame::resetForTests();
    }
    ~FrameTest() override {
        Frame::resetForTests();
        ComponentFactory::resetForTests();
        com::quillsen::instance::ComponentGroupManager::resetForTests();
    }

    ComponentFactory& factory() { return *ComponentFactory::Instance(); }

    // A 400 x 300 frame with a drag strip along its top and the close
    // button in its top right corner.
    FrameRef window(double w = 400, double h = 300) {
        auto f = Frame::create<Frame>();
        f->beginChanges();
        f->setWidth(w);
        f->setHeight(h);
        f->setBackgound(backBox(w, h));
        f->setMoveInnerRectString("0,40,0,40,1");
        f->commitChanges();
        return f;
    }

    // The responses a frame sends.
    static std::shared_ptr<std::vector<int>> responsesOf(const FrameRef& f) {
        auto codes = std::make_shared<std::vector<int>>();
        f->addEventListener(FrameEvent::RESPONSE, Function::make([codes](const Args& a) {
                                if (auto e = a.empty() ? nullptr : a[0].as<FrameEvent>())
                                    codes->push_back(e->responseCode);
                                return Value();
                            }));
        return codes;
    }
    // How often an event of that type reached the object.
    static std::shared_ptr<int> countOf(const std::shared_ptr<EventDispatcher>& o, const std::string& type) {
        auto n = std::make_shared<int>(0);
        o->addEventListener(type, Function::make([n](const Args&) {
                                ++*n;
                                return Value();
                            }));
        return n;
    }

    static std::string shotPath(const std::string& file) {
        auto dir = std::filesystem::path(AMBREL_SOURCE_DIR) / "out" / "shots";
        std::filesystem::create_directories(dir);
        return (dir / file).string();
    }
};

} // namespace frametest
