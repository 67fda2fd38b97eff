#pragma once
// Bitmap filters: each works on premultiplied ARGB32 pixels and reports the
// rectangle its own kernel can paint (blur extents by quality, offsets by
// distance), so the renderer and BitmapData know where the output lands.
// Style sheets build them by qualified name (declareClass, in Filters.cpp)
// with text arguments in the constructor orders below; an empty argument
// keeps that parameter's default.
#include "platform/core/Record.h"
#include "platform/geom/Geom.h"
#include "platform/render/PixelImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {

class BitmapFilter : public Object {
public:
    static constexpr const char* kClassName = "flash.filters.BitmapFilter";
    static ClassRef declareClass(ApplicationDomain& domain);

    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
    // The area (in the source's coordinates) the filter paints for a source
    // covering `source`; scale multiplies the filter's pixel sizes (blur,
    // distance) when the content is rendered scaled.
    virtual Rectangle outputRect(const Rectangle& source, double scale = 1.0) const = 0;
    // Filters `src` (the source rectangle's pixels, origin at its top left).
    // The result covers outputRect({0, 0, src.width, src.height}, scale) in
    // whole pixels: its origin is at (outputOffset) relative to src's origin.
    virtual PixelImage apply(const PixelImage& src, double scale, int& outputOffsetX, int& outputOffsetY) const = 0;
    // The same kind with the same settings: it paints the same pixels.
    virtual bool sameAs(const BitmapFilter& other) const = 0;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

using BitmapFilterRef = std::shared_ptr<BitmapFilter>;

class BlurFilter : public BitmapFilter {
public:
    static constexpr const char* kClassName = "flash.filters.BlurFilter";
    static ClassRef declareClass(ApplicationDomain& domain);

    BlurFilter(double blurX = 4, double blurY = 4, int quality = 1) : blurX(blurX), blurY(blurY), quality(quality) {}
    double blurX, blurY;
    int quality;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<BlurFilter>(*this); }
    bool sameAs(const BitmapFilter& other) const override {
        auto* p = dynamic_cast<const BlurFilter*>(&other);
        return p && blurX == p->blurX && blurY == p->blurY && quality == p->quality;
    }
    Rectangle outputRect(const Rectangle& source, double scale = 1.0) const override;
    PixelImage apply(const PixelImage& src, double scale, int& ox, int& oy) const override;
    BlurFilter(const BlurFilter& o) : BitmapFilter(), blurX(o.blurX), blurY(o.blurY), quality(o.quality) {}

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

class GlowFilter : public BitmapFilter {
public:
    static constexpr const char* kClassName = "flash.filters.GlowFilter";
    static ClassRef declareClass(ApplicationDomain& domain);

    GlowFilter(std::uint32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
               double strength = 2, int quality = 1, bool inner = false, bool knockout = false)
        : color(color), alpha(alpha), blurX(blurX), blurY(blurY), strength(strength), quality(quality), inner(inner),
          knockout(knockout) {}
    GlowFilter(const GlowFilter& o)
        : BitmapFilter(), color(o.color), alpha(o.alpha), blurX(o.blurX), blurY(o.blurY), strength(o.strength),
          quality(o.quality), inner(o.inner), knockout(o.knockout) {}
    std::uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }
    bool sameAs(const BitmapFilter& other) const override {
        auto* p = dynamic_cast<const GlowFilter*>(&other);
        return p && color == p->color && alpha == p->alpha && blurX == p->blurX && blurY == p->blurY && strength == p->strength &&
               quality == p->quality && inner == p->inner && knockout == p->knockout;
    }
    Rectangle outputRect(const Rectangle& source, double scale = 1.0) const override;
    PixelImage apply(const PixelImage& src, double scale, int& ox, int& oy) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

class DropShadowFilter : public BitmapFilter {
public:
    static constexpr const char* kClassName = "flash.filters.DropShadowFilter";
    static ClassRef declareClass(ApplicationDomain& domain);

    DropShadowFilter(double distance = 4, double angle = 45, std::uint32_t color = 0, double alpha = 1,
                     double blurX = 4, double blurY = 4, double strength = 1, int quality = 1, bool inner = false,
                     bool knockout = false, bool hideObject = false)
        : distance(distance), angle(angle), color(color), alpha(alpha), blurX(blurX), blurY(blurY), strength(strength),
          quality(quality), inner(inner), knockout(knockout), hideObject(hideObject) {}
    DropShadowFilter(const DropShadowFilter& o)
        : BitmapFilter(), distance(o.distance), angle(o.angle), color(o.color), alpha(o.alpha), blurX(o.blurX),
          blurY(o.blurY), strength(o.strength), quality(o.quality), inner(o.inner), knockout(o.knockout),
          hideObject(o.hideObject) {}
    double distance, angle; // angle in degrees
    std::uint32_t color;
    double alpha, blurX, blurY, strength;
    int quality;
    bool inner, knockout, hideObject;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }
    bool sameAs(const BitmapFilter& other) const override {
        auto* p = dynamic_cast<const DropShadowFilter*>(&other);
        return p && distance == p->distance && angle == p->angle && color == p->color && alpha == p->alpha &&
               blurX == p->blurX && blurY == p->blurY && strength == p->strength && quality == p->quality &&
               inner == p->inner && knockout == p->knockout && hideObject == p->hideObject;
    }
    Rectangle outputRect(const Rectangle& source, double scale = 1.0) const override;
    PixelImage apply(const PixelImage& src, double scale, int& ox, int& oy) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

class GradientGlowFilter : public BitmapFilter {
public:
    static constexpr const char* kClassName = "flash.filters.GradientGlowFilter";
    static ClassRef declareClass(ApplicationDomain& domain);

    GradientGlowFilter(double distance = 4, double angle = 45, std::vector<std::uint32_t> colors = {},
                       std::vector<double> alphas = {}, std::vector<double> ratios = {}, double blurX = 4,
                       double blurY = 4, double strength = 1, int quality = 1, std::string type = "inner",
                       bool knockout = false)
        : distance(distance), angle(angle), colors(std::move(colors)), alphas(std::move(alphas)),
          ratios(std::move(ratios)), blurX(blurX), blurY(blurY), strength(strength), quality(quality),
          type(std::move(type)), knockout(knockout) {}
    GradientGlowFilter(const GradientGlowFilter& o)
        : BitmapFilter(), distance(o.distance), angle(o.angle), colors(o.colors), alphas(o.alphas), ratios(o.ratios),
          blurX(o.blurX), blurY(o.blurY), strength(o.strength), quality(o.quality), type(o.type), knockout(o.knockout) {
    }
    double distance, angle;
    std::vector<std::uint32_t> colors;
    std::vector<double> alphas, ratios; // ratios 0..255
    double blurX, blurY, strength;
    int quality;
    std::string type; // "outer", "inner", "full"
    bool knockout;
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GradientGlowFilter>(*this); }
    bool sameAs(const BitmapFilter& other) const override {
        auto* p = dynamic_cast<const GradientGlowFilter*>(&other);
        return p && distance == p->distance && angle == p->angle && colors == p->colors && alphas == p->alphas &&
               ratios == p->ratios && blurX == p->blurX && blurY == p->blurY && strength == p->strength &&
               quality == p->quality && type == p->type && knockout == p->knockout;
    }
    Rectangle outputRect(const Rectangle& source, double scale = 1.0) const override;
    PixelImage apply(const PixelImage& src, double scale, int& ox, int& oy) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

class ColorMatrixFilter : public BitmapFilter {
public:
    static constexpr const char* kClassName = "flash.filters.ColorMatrixFilter";
    static ClassRef declareClass(ApplicationDomain& domain);

    // 20 numbers, row-major 4 x 5 (R, G, B, A rows); the fifth column is an offset in 0..255 units.
    // Fewer than 20 numbers: the identity. By name, a matrix given must have
    // exactly 20 entries (ArgumentError otherwise).
    explicit ColorMatrixFilter(std::vector<double> matrix = {});
    ColorMatrixFilter(const ColorMatrixFilter& o) : BitmapFilter(), matrix(o.matrix) {}
    std::vector<double> matrix;
    // The matrix as code reaching the class by name sees it: a fresh list.
    ArrayRef matrixList() const;
    void setMatrixList(const ArrayRef& list);
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<ColorMatrixFilter>(*this); }
    bool sameAs(const BitmapFilter& other) const override {
        auto* p = dynamic_cast<const ColorMatrixFilter*>(&other);
        return p && matrix == p->matrix;
    }
    Rectangle outputRect(const Rectangle& source, double scale = 1.0) const override {
        (void)scale;
        return source;
    }
    PixelImage apply(const PixelImage& src, double scale, int& ox, int& oy) const override;

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

} // namespace ambrel
