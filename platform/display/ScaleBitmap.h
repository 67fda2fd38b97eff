#pragma once
// A bitmap drawn at a chosen size in nine slices: the corners keep their
// pixels, the edges stretch along their length and the centre both ways.
// Without a grid the whole picture stretches. Setting the size draws at that
// size (the scale stays as it is); setting the grid takes the current
// on-screen size as the drawing size and resets the scale to 1.
#include "platform/display/Bitmap.h"

#include <optional>

namespace ambrel {

class ScaleBitmap : public Bitmap {
public:
    explicit ScaleBitmap(std::shared_ptr<BitmapData> source = nullptr, const std::string& pixelSnapping = "auto",
                         bool smoothing = false);

    // Its own grid, drawn in slices from its picture.
    std::optional<Rectangle> scale9Grid() const override { return grid_; }
    // A grid reaching beyond the picture (or starting before it) raises ArgumentError.
    void setScale9Grid(const std::optional<Rectangle>& grid) override;

    // The drawing size in the object's own space (the picture's size until set).
    double drawWidth() const;
    double drawHeight() const;
    // Never smaller than the picture less the grid (the corners always fit).
    void setSize(double width, double height);
    // These draw at the new size instead of scaling.
    void setWidth(double w) override;
    void setHeight(double h) override;

    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;
    void drawContent(cairo_t* cr, const RenderState& rs) const override;

protected:
    std::string nativeClassName() const override { return "flash.display::Bitmap"; }

private:
    double minWidth() const;
    double minHeight() const;

    std::optional<Rectangle> grid_;
    std::optional<double> width_, height_;
};

using ScaleBitmapRef = std::shared_ptr<ScaleBitmap>;

} // namespace ambrel
