// The demo module "16.png": the picture behind the demo tips, a dark box
// with a gold frame drawn at the size it is made with.
#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/movie/ModuleHost.h"

namespace {

class DemoTipBack : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "tips.DemoTipBack";
    DemoTipBack(double w, double h) {
        if (!(w > 0) || !(h > 0)) return;
        auto g = graphics();
        g->beginFill(0xC8A060); // frame
        g->drawRoundRect(0, 0, w, h, 8, 8);
        g->endFill();
        g->beginFill(0x2B2118); // face
        g->drawRoundRect(1.5, 1.5, w - 3, h - 3, 6, 6);
        g->endFill();
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    ambrel::ClassBuilder<DemoTipBack>(DemoTipBack::kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<double, double>()
        .registerIn(*host.domain());
}
