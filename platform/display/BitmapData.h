#pragma once
// A bitmap of 32-bit ARGB pixels. Stored premultiplied in a Cairo image
// surface (so the renderer can paint it directly); every pixel the API hands
// in or out is straight (unpremultiplied) ARGB, as code expects.
#include "platform/core/ByteArray.h"
#include "platform/geom/Geom.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

typedef struct _cairo_surface cairo_surface_t;

namespace ambrel {

class BitmapFilter;
class DisplayObject;

class BitmapData : public Object {
public:
    // Reached by name by style sheets and by the picture classes of movies,
    // which derive from it; see declareClass in BitmapData.cpp.
    static constexpr const char* kClassName = "flash.display.BitmapData";
    static ClassRef declareClass(ApplicationDomain& domain);

    // Throws ArgumentError for sizes below 1 or beyond the runtime's limits.
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
    // For decoders that write every pixel themselves: the pixels start
    // undefined (call markChanged() once written).
    struct Unfilled {};
    BitmapData(int width, int height, bool transparent, Unfilled);
    ~BitmapData() override;

    static std::shared_ptr<BitmapData> create(int width, int height, bool transparent = true,
                                              std::uint32_t fillColor = 0xFFFFFFFF) {
        return std::make_shared<BitmapData>(width, height, transparent, fillColor);
    }

    // Every member below raises ArgumentError "Invalid BitmapData." once disposed.
    int width() const;
    int height() const;
    bool transparent() const;
    Rectangle rect() const;

    std::uint32_t getPixel(int x, int y) const;   // 0xRRGGBB, 0 outside
    std::uint32_t getPixel32(int x, int y) const; // 0xAARRGGBB straight alpha, 0 outside
    void setPixel(int x, int y, std::uint32_t rgb);
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rectangle& rect, std::uint32_t argb);

    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmapData = nullptr, const Point& alphaPoint = {}, bool mergeAlpha = false);

    // Renders a display subtree without the source's own transform, alpha,
    // blend mode and filters (its children keep theirs).
    void draw(const DisplayObject& source, const std::optional<Matrix>& matrix = std::nullopt,
              const std::optional<ColorTransform>& colorTransform = std::nullopt,
              BlendMode blendMode = BlendMode::Normal, const std::optional<Rectangle>& clipRect = std::nullopt,
              bool smoothing = false);
    void draw(const BitmapData& source, const std::optional<Matrix>& matrix = std::nullopt,
              const std::optional<ColorTransform>& colorTransform = std::nullopt,
              BlendMode blendMode = BlendMode::Normal, const std::optional<Rectangle>& clipRect = std::nullopt,
              bool smoothing = false);

    // findColor true: bounds of pixels with (pixel & mask) == color; false: of those without.
    Rectangle getColorBoundsRect(std::uint32_t mask, std::uint32_t color, bool findColor = true) const;

    // source may be this bitmap (applied in place).
    void applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                     const BitmapFilter& filter);
    Rectangle generateFilterRect(const Rectangle& sourceRect, const BitmapFilter& filter) const;
    void colorTransform(const Rectangle& rect, const ColorTransform& ct);

    std::shared_ptr<BitmapData> clone() const;
    void dispose();
    bool disposed() const { return surface_ == nullptr; }
    void lock() {}
    void unlock() {}

    // True when the pixel at point (relative to firstPoint) has alpha >= threshold.
    bool hitTest(const Point& firstPoint, std::uint32_t alphaThreshold, const Point& secondPoint) const;
    // Same, against any pixel of a rectangle.
    bool hitTest(const Point& firstPoint, std::uint32_t alphaThreshold, const Rectangle& secondRect) const;

    // Big-endian ARGB (straight alpha), row by row; setPixels reads from the
    // array's position and raises an error when it runs out of bytes.
    std::shared_ptr<ByteArray> getPixels(const Rectangle& rect) const;
    void setPixels(const Rectangle& rect, ByteArray& bytes);

    // Direct access for the renderer, codecs and filters: premultiplied
    // native-endian ARGB32. Call markChanged() after writing through data().
    cairo_surface_t* surface() const;
    std::uint32_t* data();
    const std::uint32_t* data() const;
    int stridePixels() const;
    void markChanged();

    // Changes (pixel writes, dispose) reach the displays of this bitmap.
    std::uint64_t version() const { return version_; }
    int addChangeListener(std::function<void()> fn);
    void removeChangeListener(int token);

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    void check() const;
    // Clips a rectangle to the bitmap in integer pixels: x0, y0, x1, y1.
    bool clip(const Rectangle& r, int& x0, int& y0, int& x1, int& y1) const;

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    bool transparent_ = true;
    std::uint64_t version_ = 0;
    int nextToken_ = 1;
    std::map<int, std::function<void()>> listeners_;
};

using BitmapDataRef = std::shared_ptr<BitmapData>;

} // namespace ambrel
