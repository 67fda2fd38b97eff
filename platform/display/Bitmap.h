#pragma once
// Shows a BitmapData (which may be absent or shared by many bitmaps).
#include "platform/display/DisplayObject.h"

#include <memory>
#include <string>

namespace ambrel {

class BitmapData;

class Bitmap : public DisplayObject {
public:
    // The name code reaches this class by; declareClass (in Bitmap.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.Bitmap";
    static ClassRef declareClass(ApplicationDomain& domain);

    // pixelSnapping: "auto" (snap when only translated), "always", "never".
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, const std::string& pixelSnapping = "auto",
                    bool smoothing = false);
    ~Bitmap() override;

    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> data);
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    // Unknown values raise ArgumentError.
    void setPixelSnapping(const std::string& v);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v);

    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;
    void drawContent(cairo_t* cr, const RenderState& rs) const override;
    // Only moved, the bitmap is copied pixel for pixel, which a clip cuts exactly.
    bool drawsAlikeClipped(const Matrix& toTarget) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    void watch();
    void unwatch();

    std::shared_ptr<BitmapData> data_;
    int token_ = 0;
    std::string pixelSnapping_;
    bool smoothing_;
};

using BitmapRef = std::shared_ptr<Bitmap>;

} // namespace ambrel
