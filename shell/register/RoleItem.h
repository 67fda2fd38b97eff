#pragma once
// One role tile of the choice panel: the tile's veil picture (its mask),
// the selected look and the selection effect, a hit area traced from the
// veil's drawn pixels (so the tile reacts only over them, at a grain of 5),
// lighter under the pointer, shown and hidden with short fades.
#include "framework/ui/core/Component.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/MovieClip.h"

#include <memory>
#include <string>

namespace register_ {

class RoleItem : public com::quillsen::ui::core::Component {
public:
    static constexpr const char* kClassName = "register.RoleItem";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* MASK = "asset.mainloadingii.register.RoleIconMask";
    static constexpr const char* SELECT = "asset.mainloadingii.register.RoleIconSelect";
    static constexpr const char* EFFECT = "asset.mainloadingii.register.RoleSelectEffect";
    static constexpr int HIT_STEP = 5;
    static constexpr double FADE_SEC = 0.2;

    explicit RoleItem(int index);

    int index() const { return index_; }
    void setIndex(int v) { index_ = v; }

    void show();
    void hide();
    void dispose() override;

    // The parts (any of them absent when the module lacks its class).
    const com::quillsen::ui::image::CustomBitmapRef& mask() const { return _mask; }
    const ambrel::MovieClipRef& selectClip() const { return _select; }
    const ambrel::MovieClipRef& effectClip() const { return _effect; }
    const ambrel::SpriteRef& hitShape() const { return _hitArea; }
    // The effect's "content" clip, if any.
    ambrel::MovieClipRef effectContent() const;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void init() override;
    void addChildren() override;

private:
    void onOver(ambrel::MouseEvent& e);
    void onOut(ambrel::MouseEvent& e);
    void makeHitArea();

    int index_ = 0;
    com::quillsen::ui::image::CustomBitmapRef _mask;
    ambrel::MovieClipRef _select;
    ambrel::MovieClipRef _effect;
    ambrel::SpriteRef _hitArea;
};

using RoleItemRef = std::shared_ptr<RoleItem>;

} // namespace register_
