/*
 * Renders bitmap filters in software on premultiplied ARGB images. For a filter, outputRect tells
 * how far the result reaches and apply draws it, returning in ox and oy where the result's top
 * left pixel lies relative to the source's. For the blur and the glows both start from the same
 * kernel or spec, so the sizes agree. Glow, drop shadow and gradient glow differ only in their
 * GlowSpec and colour function and share applyGlow; the colour matrix works pixel by pixel and
 * never changes the size. The last part builds filters from script arguments and registers their
 * classes.
 */
#include "platform/display/Filters.h"

#include "platform/core/ClassDef.h"
#include "platform/render/Blur.h"
#include "platform/render/Pixel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ambrel {

namespace {

constexpr double kPi = 3.14159265358979323846;

// NaN is caught first because std::clamp would hand it back unchanged.
double clampBlur(double b) { return std::isnan(b) ? 0 : std::clamp(b, 0.0, 255.0); }
int clampQuality(int q) { return std::clamp(q, 0, 15); }

// Blur settings in output pixels: the box size per axis, the number of passes, and the margin they
// need.
struct Kernel {
    double bx = 0, by = 0;
    int passes = 0, ex = 0, ey = 0; // total reach per side
};

Kernel kernelOf(double blurX, double blurY, int quality, double scale) {
    Kernel k;
    k.passes = clampQuality(quality);
    // The limit applies before scaling, so a blur of 300 at scale 2 becomes 255 * 2 = 510.
    k.bx = clampBlur(blurX) * scale;
    k.by = clampBlur(blurY) * scale;
    // Every pass spreads the shape further, so the reach grows with the passes: 3 passes of extent
    // 2 need 6 pixels on each side. Quality 0 gives no passes and no margin.
    k.ex = k.passes * blur::extent(k.bx);
    k.ey = k.passes * blur::extent(k.by);
    return k;
}

// Turns distance and angle into a shift in whole pixels, so the shadow can be read from the plane
// without interpolation. Distance 4 at 45 degrees and scale 1 is 2.83 on each axis, rounded to 3.
Point offsetOf(double distance, double angleDeg, double scale) {
    if (std::isnan(distance) || std::isnan(angleDeg)) return {};
    double a = angleDeg * kPi / 180;
    return {std::round(distance * scale * std::cos(a)), std::round(distance * scale * std::sin(a))};
}

// The alpha plane of src placed at (padX, padY) in a plane of size w x h.
std::vector<std::uint8_t> alphaPlane(const PixelImage& src, int w, int h, int padX, int padY, bool inverted) {
    // Pixels outside the source count as transparent, so an inverted plane starts at 255 there.
    // The plane must have room for the source plus its padding.
    std::vector<std::uint8_t> plane(std::size_t(w) * h, inverted ? 255 : 0);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            std::uint8_t a = std::uint8_t(src.at(x, y) >> 24);
            plane[std::size_t(y + padY) * w + x + padX] = inverted ? 255 - a : a;
        }
    return plane;
}

// Multiplies two values of 0..255 as fractions of 255, rounded to nearest: 200 and 128 give (25600
// + 127) / 255 = 100. With a = 255 the value comes back unchanged, with a = 0 it is 0.
std::uint32_t lerp255(std::uint32_t v, std::uint32_t a) { return (v * a + 127) / 255; }

// One pixel of a premultiplied colour c (straight rgb) at alpha g (0..255).
struct Tint {
    // Straight channels of 0..255; premul applies the alpha to them and packs the result.
    std::uint32_t r, g, b;
    std::uint32_t premul(std::uint32_t alpha) const {
        return (alpha << 24) | (lerp255(r, alpha) << 16) | (lerp255(g, alpha) << 8) | lerp255(b, alpha);
    }
};

// Source-over for premultiplied pixels: the bottom is weighted by what the top's alpha leaves
// free. An opaque top hides it and an empty top returns it unchanged. Alpha goes through the same
// formula as the colours.
std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
    std::uint32_t inv = 255 - (top >> 24);
    std::uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        std::uint32_t v = ((top >> s) & 0xFF) + lerp255((bottom >> s) & 0xFF, inv);
        // Capping each channel stops a rounding excess from carrying into the next one.
        out |= std::min(v, 255u) << s;
    }
    return out;
}

// Scales alpha and colours alike, so the pixel stays premultiplied.
std::uint32_t scalePixel(std::uint32_t p, std::uint32_t k) {
    return (lerp255(p >> 24, k) << 24) | (lerp255((p >> 16) & 0xFF, k) << 16) | (lerp255((p >> 8) & 0xFF, k) << 8) |
           lerp255(p & 0xFF, k);
}

// The glow family: a blurred (possibly inverted and offset) alpha shape,
// coloured by `colorAt`, combined with the source.
enum class Side { Outer, Inner, Full };

// What applyGlow needs to know about a filter apart from its colours. The offset and the kernel
// are already in scaled pixels.
struct GlowSpec {
    Kernel k;
    Point offset;
    double strength = 1;
    Side side = Side::Outer;
    bool knockout = false, hideObject = false;
};

Rectangle glowRect(const Rectangle& s, const GlowSpec& g) {
    // An inner glow stays within the shape, so the source's rectangle is enough whatever the
    // offset or blur.
    if (g.side == Side::Inner) return s;
    Rectangle moved{s.x + g.offset.x - g.k.ex, s.y + g.offset.y - g.k.ey, s.width + 2.0 * g.k.ex,
                    s.height + 2.0 * g.k.ey};
    // The source is included because the shadow may move away from it. A width of 100 with offset
    // 10 and reach 6 puts the shadow at 4..116, and the result spans 0..116.
    return s.unite(moved);
}

// Adds channel by channel, stopping at 255 so that nothing spills into the neighbouring channel.
std::uint32_t add(std::uint32_t p, std::uint32_t q) {
    std::uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) out |= std::min(((p >> s) & 0xFF) + ((q >> s) & 0xFF), 255u) << s;
    return out;
}

// colourAt(v) gives the straight tint and alpha (0..255) for a glow value v (0..255).
template <class ColourAt>
PixelImage applyGlow(const PixelImage& src, const GlowSpec& g, ColourAt&& colourAt, int& ox, int& oy) {
    // With the source placed at 0, 0, the rectangle's corner is the offset to report. It is zero
    // or negative, since the source is part of the rectangle.
    Rectangle out = glowRect({0, 0, double(src.width), double(src.height)}, g);
    ox = int(out.x), oy = int(out.y);
    int w = int(out.width), h = int(out.height);
    PixelImage res(w, h);
    if (w <= 0 || h <= 0) return res;
    bool inner = g.side == Side::Inner;
    // The plane holds the (inverted, for inner) shape moved by the offset,
    // padded by the blur's reach; an inverted shape gets a second band of
    // "outside" so that the blur's zero border cannot leak into the result.
    int padX = g.k.ex * (inner ? 2 : 1), padY = g.k.ey * (inner ? 2 : 1);
    int pw = src.width + 2 * padX, ph = src.height + 2 * padY;
    // Moving the plane's origin applies the offset without copying pixels. With offset 3 and
    // padding 6 the origin is -3, so output column 5 reads plane column 8, which holds source
    // column 2, that is 5 - 3.
    int planeX = int(g.offset.x) - padX, planeY = int(g.offset.y) - padY; // plane origin in source coordinates
    std::vector<std::uint8_t> plane = alphaPlane(src, pw, ph, padX, padY, inner);
    // Blurs in place; the passes and sizes must be those the padding was computed from.
    blur::boxBlur(plane.data(), pw, ph, pw, g.k.bx, g.k.by, g.k.passes);
    // A large offset can make the result look beyond the plane. Such pixels get the value of the
    // plane's own padding, so no edge shows.
    std::uint32_t outside = inner ? 255 : 0;
    double strength = std::isnan(g.strength) ? 0 : std::clamp(g.strength, 0.0, 255.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x + ox, sy = y + oy;
            int px = sx - planeX, py = sy - planeY;
            std::uint32_t v = (px >= 0 && py >= 0 && px < pw && py < ph) ? plane[std::size_t(py) * pw + px] : outside;
            // Strength hardens the blurred edge: 100 at strength 2 becomes 200, at strength 3 it
            // stops at 255. The cap also keeps the value a valid index for a 256-entry colour
            // table.
            std::uint32_t strong = std::uint32_t(std::min(255.0, v * strength + 0.5));
            auto [tint, alpha] = colourAt(strong);
            // The result may be larger than the source, so reads outside it count as transparent.
            std::uint32_t s = (sx >= 0 && sy >= 0 && sx < src.width && sy < src.height) ? src.at(sx, sy) : 0;
            std::uint32_t as = s >> 24;
            std::uint32_t glow = tint.premul(alpha);
            std::uint32_t r;
            // The glow is weighted by the source's alpha and the source by what the glow leaves.
            // For source alpha 200 and glow alpha 102 that is 80 + 120 = 200, so the shape's edge
            // keeps its coverage.
            if (inner)
                // Inside the shape only; without knockout it lies on top of the source (alpha stays the source's).
                r = g.knockout || g.hideObject ? scalePixel(glow, as)
                                               : add(scalePixel(glow, as), scalePixel(s, 255 - alpha));
            else if (g.knockout) r = scalePixel(glow, 255 - as);
            else if (g.hideObject) r = glow;
            else if (g.side == Side::Full) r = over(glow, s);
            else r = over(s, glow);
            res.at(x, y) = r;
        }
    return res;
}

// Takes the three colour channels and ignores the top byte, so a colour with or without alpha bits
// gives the same tint.
Tint tintOf(std::uint32_t rgb) { return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF}; }

// A glow of one colour at one alpha (the glow and the drop shadow).
PixelImage applySolidGlow(const PixelImage& src, const GlowSpec& g, std::uint32_t color, double alpha, int& ox,
                          int& oy) {
    Tint t = tintOf(color);
    // Keeping alpha within 0..1 guarantees that the glow's alpha stays within 0..255.
    double a = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    return applyGlow(
        src, g,
        [&](std::uint32_t v) {
        return std::pair<Tint, std::uint32_t>{t, std::uint32_t(v * a + 0.5)};
        },
        ox, oy);
}

// What every filter of the glow family sets alike: its blur, strength and knockout.
template <class F> GlowSpec blurredSpec(const F& f, double scale) {
    // Offset, side and hideObject keep their defaults here; the spec functions of the single
    // filters fill in those they use.
    GlowSpec g;
    g.k = kernelOf(f.blurX, f.blurY, f.quality, scale);
    g.strength = f.strength;
    g.knockout = f.knockout;
    return g;
}

} // namespace

// ---- BlurFilter

Rectangle BlurFilter::outputRect(const Rectangle& s, double scale) const {
    Kernel k = kernelOf(blurX, blurY, quality, scale);
    return s.inflated(k.ex, k.ey);
}

// Splits the image into one plane per channel, blurs each alike and packs them again. The colours
// are blurred premultiplied, so transparent pixels add no colour of their own to the edge.
PixelImage BlurFilter::apply(const PixelImage& src, double scale, int& ox, int& oy) const {
    Kernel k = kernelOf(blurX, blurY, quality, scale);
    // The result grows by the reach on each side: a 50 pixel wide source with reach 6 gives 62
    // pixels and ox = -6.
    ox = -k.ex, oy = -k.ey;
    int w = src.width + 2 * k.ex, h = src.height + 2 * k.ey;
    PixelImage out(w, h);
    std::vector<std::uint8_t> planes[4];
    for (auto& p : planes) p.assign(std::size_t(w) * h, 0);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            std::uint32_t p = src.at(x, y);
            std::size_t i = std::size_t(y + k.ey) * w + x + k.ex;
            // The plane number is the byte's place in the pixel: 0 blue, 1 green, 2 red, 3 alpha.
            // The packing below relies on this order.
            for (int c = 0; c < 4; ++c) planes[c][i] = std::uint8_t(p >> (8 * c));
        }
    for (auto& p : planes) blur::boxBlur(p.data(), w, h, w, k.bx, k.by, k.passes);
    for (std::size_t i = 0; i < out.px.size(); ++i) {
        std::uint32_t a = planes[3][i];
        // Rounding may leave a colour a hair above its alpha; premultiplied colour never exceeds alpha.
        std::uint32_t r = std::min<std::uint32_t>(planes[2][i], a), g = std::min<std::uint32_t>(planes[1][i], a),
                      b = std::min<std::uint32_t>(planes[0][i], a);
        out.px[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return out;
}

// ---- GlowFilter

namespace {
GlowSpec glowSpec(const GlowFilter& f, double scale) {
    GlowSpec g = blurredSpec(f, scale);
    // A plain glow has no offset, so the default stays.
    g.side = f.inner ? Side::Inner : Side::Outer;
    return g;
}
} // namespace

Rectangle GlowFilter::outputRect(const Rectangle& s, double scale) const { return glowRect(s, glowSpec(*this, scale)); }

PixelImage GlowFilter::apply(const PixelImage& src, double scale, int& ox, int& oy) const {
    return applySolidGlow(src, glowSpec(*this, scale), color, alpha, ox, oy);
}

// ---- DropShadowFilter

namespace {
GlowSpec shadowSpec(const DropShadowFilter& f, double scale) {
    GlowSpec g = blurredSpec(f, scale);
    // The scale goes into the offset as well as the blur, so a shadow keeps its proportions when
    // the object is drawn larger.
    g.offset = offsetOf(f.distance, f.angle, scale);
    g.side = f.inner ? Side::Inner : Side::Outer;
    g.hideObject = f.hideObject;
    return g;
}
} // namespace

Rectangle DropShadowFilter::outputRect(const Rectangle& s, double scale) const {
    return glowRect(s, shadowSpec(*this, scale));
}

PixelImage DropShadowFilter::apply(const PixelImage& src, double scale, int& ox, int& oy) const {
    return applySolidGlow(src, shadowSpec(*this, scale), color, alpha, ox, oy);
}

// ---- GradientGlowFilter

namespace {
GlowSpec gradientSpec(const GradientGlowFilter& f, double scale) {
    GlowSpec g = blurredSpec(f, scale);
    g.offset = offsetOf(f.distance, f.angle, scale);
    // Any text other than "outer" and "full" means an inner glow.
    g.side = f.type == "outer" ? Side::Outer : f.type == "full" ? Side::Full : Side::Inner;
    return g;
}

// 256 straight colours with alpha from the gradient's stops (linear between them).
std::array<std::uint32_t, 256> gradientTable(const GradientGlowFilter& f) {
    std::array<std::uint32_t, 256> lut{};
    // The three lists are read in parallel, so the shortest one sets the number of stops and
    // surplus entries are ignored.
    std::size_t n = std::min({f.colors.size(), f.alphas.size(), f.ratios.size()});
    // Without stops the table stays fully transparent.
    if (n == 0) return lut;
    for (int i = 0; i < 256; ++i) {
        // j becomes the last stop reached and k the one after it, which takes ratios in ascending
        // order for granted. With ratios 0, 128, 255 and i = 64 that is stops 0 and 1 and t = 0.5;
        // alphas 0 and 1 then give 128.
        std::size_t j = 0;
        while (j + 1 < n && f.ratios[j + 1] <= i) ++j;
        std::size_t k = std::min(j + 1, n - 1);
        double r0 = f.ratios[j], r1 = f.ratios[k];
        // Two stops at the same ratio, or the last stop paired with itself, would divide by zero;
        // t = 0 takes stop j as it is.
        double t = (i <= r0 || r1 <= r0) ? 0 : std::min(1.0, (i - r0) / (r1 - r0));
        // Below the first ratio the first stop's colour holds without blending.
        if (i < f.ratios[0]) j = k = 0, t = 0;
        auto ch = [&](int shift) {
            double c0 = (f.colors[j] >> shift) & 0xFF, c1 = (f.colors[k] >> shift) & 0xFF;
            return std::uint32_t(c0 + (c1 - c0) * t + 0.5);
        };
        // Alphas may come from a sheet's texts: one that is no number is 0.
        auto unit = [](double a) { return std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 1.0); };
        double a0 = unit(f.alphas[j]), a1 = unit(f.alphas[k]);
        std::uint32_t a = std::uint32_t((a0 + (a1 - a0) * t) * 255 + 0.5);
        lut[std::size_t(i)] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
    return lut;
}
} // namespace

Rectangle GradientGlowFilter::outputRect(const Rectangle& s, double scale) const {
    return glowRect(s, gradientSpec(*this, scale));
}

PixelImage GradientGlowFilter::apply(const PixelImage& src, double scale, int& ox, int& oy) const {
    // The table is built once per call, so each pixel costs one lookup instead of a search through
    // the stops.
    auto lut = gradientTable(*this);
    return applyGlow(
        src, gradientSpec(*this, scale),
        [&](std::uint32_t v) {
        std::uint32_t c = lut[v];
        return std::pair<Tint, std::uint32_t>{tintOf(c), c >> 24};
        },
        ox, oy);
}

// ---- ColorMatrixFilter

ColorMatrixFilter::ColorMatrixFilter(std::vector<double> m) : matrix(std::move(m)) {
    // A list that is too short is replaced as a whole by the identity matrix, not filled up; a
    // longer one is cut to 20 below.
    if (matrix.size() < 20) matrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    matrix.resize(20);
    // One NaN would spoil each channel its row computes, so it counts as 0.
    for (auto& v : matrix)
        if (std::isnan(v)) v = 0;
}

PixelImage ColorMatrixFilter::apply(const PixelImage& src, double, int& ox, int& oy) const {
    ox = oy = 0;
    static const double kIdentity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // The identity returns the source as it is, which saves the work and avoids rounding from
    // undoing and redoing the premultiplication.
    if (std::equal(matrix.begin(), matrix.end(), kIdentity)) return src;
    PixelImage out(src.width, src.height);
    const double* m = matrix.data();
    // For an empty pixel the alpha row comes down to its constant m[19]; at 0 or less the result
    // is transparent again and the pixel can be skipped.
    bool zeroAlphaStays = m[19] <= 0; // nothing can lift a transparent pixel
    for (std::size_t i = 0; i < src.px.size(); ++i) {
        std::uint32_t p = src.px[i];
        if (p == 0 && zeroAlphaStays) continue;
        // The matrix is defined on straight colours; on premultiplied ones the constants would
        // weigh too much in translucent pixels.
        std::uint32_t s = pixel::unpremultiply(p);
        double a = s >> 24, r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF;
        // k is the start of a row of five: factors for red, green, blue and alpha, then a constant
        // in 0..255 units. A row 1, 0, 0, 0, 50 turns red 100 into 150. The rows at 0, 5, 10 and
        // 15 give red, green, blue and alpha.
        auto row = [&](int k) { return m[k] * r + m[k + 1] * g + m[k + 2] * b + m[k + 3] * a + m[k + 4]; };
        std::uint32_t o = (std::uint32_t(pixel::clampByte(row(15))) << 24) |
                          (std::uint32_t(pixel::clampByte(row(0))) << 16) |
                          (std::uint32_t(pixel::clampByte(row(5))) << 8) | pixel::clampByte(row(10));
        out.px[i] = pixel::premultiply(o);
    }
    return out;
}

// Construction by name. Style sheets hand every argument over as text; an
// empty item or a missing one means "not given" and keeps the default.
namespace {

// Zero and false count as given; only null-like values and empty text fall back to the default.
bool given(const Value& v) { return !v.isNullish() && !(v.isString() && v.stringRef().empty()); }

template <class T> T argOr(const Args& a, std::size_t i, T fallback) {
    const Value& v = argAt(a, i);
    return given(v) ? fromValue<T>(v) : fallback;
}

// A list argument: an Array of the runtime; anything else is refused, since
// a text would silently become an empty list.
std::vector<Value> listArg(const Args& a, std::size_t i, const char* what) {
    const Value& v = argAt(a, i);
    // A missing list is allowed and gives an empty one; only a value of the wrong type is an
    // error.
    if (!given(v)) return {};
    auto list = v.as<Array>();
    if (!list) throw ArgumentError(std::string(what) + " must be an Array, not " + v.typeName() + ".");
    return list->items();
}

template <class T> std::vector<T> listOf(const std::vector<Value>& items) {
    std::vector<T> out;
    out.reserve(items.size());
    for (auto& v : items) out.push_back(fromValue<T>(v));
    return out;
}

// The matrix must be whole: a short or long list is a sheet mistake, and
// filling it up would show a colour nobody wrote.
std::vector<double> matrixOf(const std::vector<Value>& items) {
    if (items.size() != 20)
        throw ArgumentError("A colour matrix takes exactly 20 numbers, not " + std::to_string(items.size()) + ".");
    return listOf<double>(items);
}

ArrayRef arrayOf(const std::vector<double>& numbers) {
    // Builds a new Array on each call, so changing the returned list leaves the filter alone until
    // it is assigned back.
    auto out = std::make_shared<Array>();
    for (double n : numbers) out->push(Value(n));
    return out;
}

} // namespace

ArrayRef ColorMatrixFilter::matrixList() const { return arrayOf(matrix); }

void ColorMatrixFilter::setMatrixList(const ArrayRef& list) {
    if (!list) throw ArgumentError("A colour matrix takes exactly 20 numbers, not none.");
    // matrixOf throws before the assignment, so a refused list leaves the old matrix in place.
    // Going through the constructor applies its NaN rule here too.
    matrix = ColorMatrixFilter(matrixOf(list->items())).matrix;
}

ClassRef BitmapFilter::declareClass(ApplicationDomain& domain) {
    // Registered without a factory: it serves as the common base that the filters below name.
    return ClassBuilder<BitmapFilter>(kClassName).registerIn(domain);
}

ClassRef BlurFilter::declareClass(ApplicationDomain& domain) {
    using F = BlurFilter;
    return ClassBuilder<F>(kClassName)
        .base(BitmapFilter::kClassName)
        .factory(
            [](const Args& a) {
        // Arguments are matched by position, so these indices must follow the constructor's
        // parameters. Most are numbers, and a swapped pair would still compile.
        return std::make_shared<F>(argOr<double>(a, 0, 4), argOr<double>(a, 1, 4), argOr<int>(a, 2, 1));
            },
            3)
        .variable("blurX", &F::blurX)
        .variable("blurY", &F::blurY)
        .variable("quality", &F::quality)
        .registerIn(domain);
}

ClassRef GlowFilter::declareClass(ApplicationDomain& domain) {
    using F = GlowFilter;
    return ClassBuilder<F>(kClassName)
        .base(BitmapFilter::kClassName)
        .factory(
            [](const Args& a) {
        // Without arguments this is an opaque red outer glow with blur 6, strength 2 and one pass.
        return std::make_shared<F>(argOr<std::uint32_t>(a, 0, 0xFF0000), argOr<double>(a, 1, 1), argOr<double>(a, 2, 6),
                                   argOr<double>(a, 3, 6), argOr<double>(a, 4, 2), argOr<int>(a, 5, 1),
                                   argOr<bool>(a, 6, false), argOr<bool>(a, 7, false));
            },
            8)
        .variable("color", &F::color)
        .variable("alpha", &F::alpha)
        .variable("blurX", &F::blurX)
        .variable("blurY", &F::blurY)
        .variable("strength", &F::strength)
        .variable("quality", &F::quality)
        .variable("inner", &F::inner)
        .variable("knockout", &F::knockout)
        .registerIn(domain);
}

ClassRef DropShadowFilter::declareClass(ApplicationDomain& domain) {
    using F = DropShadowFilter;
    return ClassBuilder<F>(kClassName)
        .base(BitmapFilter::kClassName)
        .factory(
            [](const Args& a) {
        // The defaults, distance 4 at 45 degrees, move a black shadow by 3 pixels right and down
        // at scale 1.
        return std::make_shared<F>(argOr<double>(a, 0, 4), argOr<double>(a, 1, 45), argOr<std::uint32_t>(a, 2, 0),
                                   argOr<double>(a, 3, 1), argOr<double>(a, 4, 4), argOr<double>(a, 5, 4),
                                   argOr<double>(a, 6, 1), argOr<int>(a, 7, 1), argOr<bool>(a, 8, false),
                                   argOr<bool>(a, 9, false), argOr<bool>(a, 10, false));
            },
            11)
        .variable("distance", &F::distance)
        .variable("angle", &F::angle)
        .variable("color", &F::color)
        .variable("alpha", &F::alpha)
        .variable("blurX", &F::blurX)
        .variable("blurY", &F::blurY)
        .variable("strength", &F::strength)
        .variable("quality", &F::quality)
        .variable("inner", &F::inner)
        .variable("knockout", &F::knockout)
        .variable("hideObject", &F::hideObject)
        .registerIn(domain);
}

ClassRef GradientGlowFilter::declareClass(ApplicationDomain& domain) {
    using F = GradientGlowFilter;
    return ClassBuilder<F>(kClassName)
        .base(BitmapFilter::kClassName)
        .factory(
            [](const Args& a) {
        // With the lists left out the gradient has no stops, so the default inner glow is
        // transparent and the source shows unchanged.
        return std::make_shared<F>(argOr<double>(a, 0, 4), argOr<double>(a, 1, 45),
                                   listOf<std::uint32_t>(listArg(a, 2, "colors")),
                                   listOf<double>(listArg(a, 3, "alphas")), listOf<double>(listArg(a, 4, "ratios")),
                                   argOr<double>(a, 5, 4), argOr<double>(a, 6, 4), argOr<double>(a, 7, 1),
                                   argOr<int>(a, 8, 1), argOr<std::string>(a, 9, "inner"), argOr<bool>(a, 10, false));
            },
            11)
        .variable("distance", &F::distance)
        .variable("angle", &F::angle)
        .variable("blurX", &F::blurX)
        .variable("blurY", &F::blurY)
        .variable("strength", &F::strength)
        .variable("quality", &F::quality)
        .variable("type", &F::type)
        .variable("knockout", &F::knockout)
        .registerIn(domain);
}

ClassRef ColorMatrixFilter::declareClass(ApplicationDomain& domain) {
    using F = ColorMatrixFilter;
    return ClassBuilder<F>(kClassName)
        .base(BitmapFilter::kClassName)
        .factory(
            [](const Args& a) {
        // No argument means the default filter, whereas an empty Array counts as given and is
        // refused by matrixOf for not having 20 numbers.
        if (!given(argAt(a, 0))) return std::make_shared<F>();
        return std::make_shared<F>(matrixOf(listArg(a, 0, "matrix")));
            },
            1)
        .property("matrix", &F::matrixList, &F::setMatrixList)
        .registerIn(domain);
}

} // namespace ambrel
