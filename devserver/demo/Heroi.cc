// The demo asset package "avatar/hero01.bswf": its movie defines the
// package's probe class, a small figure the shell draws to show the package
// is in.
#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/movie/ModuleHost.h"

namespace {

class Heroi : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "asset.avatar_hero01.S_0_0";
    Heroi() {
        auto g = graphics();
        g->beginFill(0x7a4a2a); // body
        g->drawRect(10, 24, 20, 28);
        g->endFill();
        g->beginFill(0xe8c8a0); // head
        g->drawCircle(20, 14, 10);
        g->endFill();
        g->beginFill(0x2a5a3a); // legs
        g->drawRect(10, 52, 8, 14);
        g->drawRect(22, 52, 8, 14);
        g->endFill();
    }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace

AMBREL_MODULE_EXPORT void ambrel_module_register(ambrel::ModuleHost& host) {
    ambrel::ClassBuilder<Heroi>(Heroi::kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .registerIn(*host.domain());
}
