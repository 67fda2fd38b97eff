#pragma once
// Vector drawing commands of a Sprite or Shape, kept as a list of fills and
// strokes in drawing order and replayed onto Cairo when the object renders.
// Fills use the even-odd rule (overlapping sub-paths of one fill cut holes).
#include "platform/geom/Geom.h"
#include "platform/render/RenderState.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace ambrel {

class BitmapData;

class Graphics : public Object {
public:
    Graphics();
    ~Graphics() override;

    void clear();

    // A NaN thickness (the default) switches lines off.
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), std::uint32_t color = 0,
                   double alpha = 1.0, bool pixelHinting = false, const std::string& scaleMode = "normal",
                   const std::string& caps = "round", const std::string& joints = "round", double miterLimit = 3);
    void beginFill(std::uint32_t color, double alpha = 1.0);
    // type "linear" / "radial"; ratios 0..255; the matrix maps the gradient
    // square (-819.2..819.2, see Matrix::gradientBox) into local space.
    void beginGradientFill(const std::string& type, const std::vector<std::uint32_t>& colors,
                           const std::vector<double>& alphas, const std::vector<double>& ratios,
                           const std::optional<Matrix>& matrix = std::nullopt, const std::string& spreadMethod = "pad",
                           const std::string& interpolationMethod = "rgb", double focalPointRatio = 0);
    void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const std::optional<Matrix>& matrix = std::nullopt,
                         bool repeat = true, bool smooth = false);
    void endFill();

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double anchorX, double anchorY);

    void drawRect(double x, double y, double width, double height);
    // ellipseHeight NaN: same as ellipseWidth.
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);
    // commands: 0 no-op, 1 moveTo, 2 lineTo, 3 curveTo, 4 wideMoveTo, 5 wideLineTo, 6 cubicCurveTo;
    // winding "evenOdd" or "nonZero" (applies to the fill being drawn).
    void drawPath(const std::vector<int>& commands, const std::vector<double>& data,
                  const std::string& winding = "evenOdd");

    // Replays the drawing in the context's current user space.
    void draw(cairo_t* cr) const;
    // Same, honouring the render state (mask shapes paint opaque, stage
    // quality switches bitmap smoothing off); drawContent should use this one.
    void draw(cairo_t* cr, const RenderState* rs) const;
    // Fill and stroke extents in local space (strokes add half their thickness).
    Rectangle bounds() const;
    // Shape-exact: inside any fill (fills at alpha 0 count) or on a stroke.
    bool hitTest(double x, double y) const;
    bool empty() const;

    // Grows with every drawing command and clear.
    std::uint64_t version() const { return version_; }

    // Called after every change so the owner can invalidate its stage.
    void setChangeListener(std::function<void()> fn) { onChange_ = std::move(fn); }

    struct Impl;

protected:
    std::string nativeClassName() const override { return "flash.display::Graphics"; }

private:
    void changed();
    std::unique_ptr<Impl> impl_;
    std::function<void()> onChange_;
    std::uint64_t version_ = 0;
};

using GraphicsRef = std::shared_ptr<Graphics>;

class DisplayObject;
// The render state for drawing `owner`'s `graphics` in nine slices: none
// when the owner has no 9-slice grid, shows at its own scale of 1, or its
// grid does not overlap the drawing.
std::optional<RenderState> nineSliceOf(const DisplayObject& owner, const Graphics& graphics, const RenderState& rs);

} // namespace ambrel
