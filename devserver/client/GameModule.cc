// A stand-in for one of the game's further modules, which the shell's
// background preload fetches on the new-account path: the UI modules that
// brevan.datas.UIModuleTypes names (CORE "core", ARMY "army") and the code
// module "5.png". Each registers one class, MODULE_CLASS, whose static
// MODULE names the module and whose instances draw a small badge, so a test
// sees which of them reached the game code domain.
#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/movie/ModuleHost.h"

#ifndef MODULE_CLASS
#error "MODULE_CLASS (the qualified class name) must be defined"
#endif
#ifndef MODULE_NAME
#error "MODULE_NAME must be defined"
#endif
#ifndef MODULE_COLOUR
#define MODULE_COLOUR 0x806040
#endif

namespace {

class GameModule : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = MODULE_CLASS;
    GameModule() {
        auto g = graphics();
        g->beginFill(0xC8A060); // frame
        g->drawRoundRect(0, 0, 48, 48, 10, 10);
        g->endFill();
        g->beginFill(MODULE_COLOUR); // face
        g->drawRoundRect(3, 3, 42, 42, 8, 8);
        g->endFill();
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    ambrel::ClassBuilder<GameModule>(GameModule::kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .staticConstant("MODULE", ambrel::Value(MODULE_NAME))
        .registerIn(*host.domain());
}
