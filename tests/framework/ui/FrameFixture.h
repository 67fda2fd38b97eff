#pragma once
// Frames on the shell's layers on a real stage, with the factory and the
// layout rules a frame's style strings need.
#include "LayerFixture.h"

#include "framework/ui/controls/BaseButton.h"
#include "framework/ui/controls/Frame.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/events/FrameEvent.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/TextField.h"

#include <filesystem>
#include <vector>

namespace frametest {

using namespace ambrel;
using com::quillsen::events::FrameEvent;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::controls::BaseButton;
using com::quillsen::ui::controls::Frame;
using com::quillsen::ui::controls::FrameRef;
using layertest::LayerManager;

// A 26 x 26 close button back: a red square with a white cross.
class CloseBackPicture : public BitmapData {
public:
    CloseBackPicture() : BitmapData(26, 26, true, 0xFFC62828) {
        for (int i = 6; i < 20; ++i)
            for (int d = 0; d < 2; ++d) {
                setPixel32(i + d, i, 0xFFFFFFFF);
                setPixel32(25 - i - d, i, 0xFFFFFFFF);
            }
    }
};

inline void declareFramePictures(ApplicationDomain& d) {
    ClassBuilder<Object>("asset.test.CloseBack")
        .base(BitmapData::kClassName)
        .factory([](const Args&) -> ObjectRef { return std::make_shared<CloseBackPicture>(); }, 2)
        .registerIn(d);
}

// The close button as the sheets build it.
inline const char* kCloseSheet = R"(<style name="close">
  <bitmapData resourceLink="asset.test.CloseBack" width="26" height="26"/>
  <component classname="com.quillsen.ui.controls.BaseButton" stylename="c.close" backStyle="asset.test.CloseBack"/>
</style>)";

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
        declareFramePictures(*domain);
        factory().setup(std::string_view(kCloseSheet));
    }

    ComponentFactory& factory() { return *ComponentFactory::Instance(); }
    std::shared_ptr<BaseButton> closeButton() {
        return std::dynamic_pointer_cast<BaseButton>(factory().creat("c.close"));
    }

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
