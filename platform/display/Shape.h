#pragma once
// A display object that only draws (no input, no children).
#include "platform/display/DisplayObject.h"

#include <memory>

namespace ambrel {

class Graphics;

class Shape : public DisplayObject {
public:
    // The name code reaches this class by; declareClass (in Shape.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.Shape";
    static ClassRef declareClass(ApplicationDomain& domain);

    Shape();
    ~Shape() override;

    const std::shared_ptr<Graphics>& graphics();

    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;
    void drawContent(cairo_t* cr, const RenderState& rs) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    std::shared_ptr<Graphics> graphics_;
};

using ShapeRef = std::shared_ptr<Shape>;

} // namespace ambrel
