// The demo game module "7.png": one class, demo.Selo, a sprite that draws a
// square in SELO_COR. The build makes it twice, as the game's server sends it
// and as this platform wants it; the module patch table swaps the second's
// signed code block into the first as the shell loads it.
#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/movie/ModuleHost.h"

#ifndef SELO_COR
#error "SELO_COR is the colour the square is drawn in"
#endif

namespace {

class Selo : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "demo.Selo";
    Selo() {
        graphics()->beginFill(SELO_COR);
        graphics()->drawRect(0, 0, 40, 40);
        graphics()->endFill();
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    ambrel::ClassBuilder<Selo>(Selo::kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .registerIn(*host.domain());
}
