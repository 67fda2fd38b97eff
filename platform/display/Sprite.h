#pragma once
// A container with its own vector drawing, usable as a button.
#include "platform/display/DisplayObjectContainer.h"

#include <memory>
#include <optional>

namespace ambrel {

class Graphics;

class Sprite : public DisplayObjectContainer {
public:
    // The name code reaches this class by; declareClass (in Sprite.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.Sprite";
    static ClassRef declareClass(ApplicationDomain& domain);

    Sprite();
    ~Sprite() override;

    const std::shared_ptr<Graphics>& graphics();
    bool hasGraphics() const { return graphics_ != nullptr; }

    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }
    // A replacement hit region: its shapes count even when invisible or
    // drawn at alpha 0. Null: the sprite itself.
    std::shared_ptr<Sprite> hitArea() const { return hitArea_; }
    void setHitArea(const std::shared_ptr<Sprite>& s) { hitArea_ = s; }

    // Follows the pointer until stopDrag; bounds (in the parent's space)
    // limit the position.
    void startDrag(bool lockCenter = false, const std::optional<Rectangle>& bounds = std::nullopt);
    void stopDrag();

    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;
    void drawContent(cairo_t* cr, const RenderState& rs) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    std::shared_ptr<Graphics> graphics_;
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
    std::shared_ptr<Sprite> hitArea_;
};

using SpriteRef = std::shared_ptr<Sprite>;

} // namespace ambrel
