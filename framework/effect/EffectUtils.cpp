#include "framework/effect/EffectUtils.h"

#include "framework/effect/EffectColorType.h"
#include "framework/core/IDrawnSize.h"
#include "platform/core/Errors.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"

#include <cmath>
#include <numbers>

namespace com::quillsen::effect {

namespace {

// The runtime's bitmap limits (BitmapData refuses anything larger).
constexpr int kMaxSide = 16384;
// The area can fail where both sides pass: 16384 x 1023 is 16760832 and fits, while 16384 x 1024
// is 16777216, one too many.
constexpr long kMaxPixels = 16777215;

std::string sizeText(double w, double h) { return ambrel::numberToString(w) + " x " + ambrel::numberToString(h); }

} // namespace

void EffectUtils::imageGlower(const ambrel::DisplayObjectRef& target, double intensity, double blur, int quality,
                              const std::string& color) {
    if (!target) return;
    auto& p = EffectColorType::palette(color);
    // Colours, alphas and ratios are parallel lists and must keep the same length, here the
    // palette's four. The first colour has alpha 0, so the glow fades out at that end. With a
    // distance of 0 the angle of 45 shifts nothing.
    auto glow = std::make_shared<ambrel::GradientGlowFilter>(
        0, 45, std::vector<std::uint32_t>(p.begin(), p.end()), std::vector<double>{0, 1, 1, 1},
        std::vector<double>{0, 63, 126, 255}, blur, blur, intensity, quality, "outer", false);
    target->setFilters({glow});
}

void EffectUtils::imageShiner(const ambrel::DisplayObjectRef& target, double intensity) {
    if (!target) return;
    // Starting from the current transform keeps its alpha values. The colour values are set, not
    // multiplied in, so repeated calls do not add up. At intensity 50 a channel of 100 becomes 100
    // * 1.5 + 50 = 200.
    ambrel::ColorTransform ct = target->colorTransform();
    const double m = 1 + intensity / 100;
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = m;
    ct.redOffset = ct.greenOffset = ct.blueOffset = intensity;
    target->setColorTransform(ct);
}

std::shared_ptr<ambrel::Bitmap> EffectUtils::creatMcToBitmap(const ambrel::DisplayObjectRef& object,
                                                             std::uint32_t fillColor) {
    if (!object) throw ambrel::ArgumentError("creatMcToBitmap: no object to capture");
    // The object's own bounds, not its size in the parent: a target shown at
    // scale 2 or 0.5 is still captured whole, at its own resolution.
    ambrel::Rectangle r = object->getBounds(*object);
    // The edges are rounded outwards, not the size alone. With x at 0.6 and a width of 10.6 the
    // right edge 11.2 goes to 12 and the left to 0, giving 12 pixels where rounding the width
    // would give 11 and cut the edge.
    double left = std::floor(r.x), top = std::floor(r.y);
    double w = std::ceil(r.x + r.width) - left, h = std::ceil(r.y + r.height) - top;
    if (r.width <= 0 || r.height <= 0) {
        auto* drawn = dynamic_cast<const com::quillsen::ui::core::IDrawnSize*>(object.get());
        if (!drawn)
            throw ambrel::ArgumentError("creatMcToBitmap: the object shows nothing to capture (its bounds are " +
                                        sizeText(r.width, r.height) + ")");
        // Empty bounds give no usable corner, so the drawn size is measured from the object's
        // origin.
        left = top = 0;
        w = std::ceil(drawn->displayWidth());
        h = std::ceil(drawn->displayHeight());
    }
    // Written as a negated test so that a NaN size is refused as well.
    if (!(w >= 1 && h >= 1))
        throw ambrel::ArgumentError("creatMcToBitmap: the object shows nothing to capture (its size is " +
                                    sizeText(w, h) + ")");
    // The product is taken in double, so large sides cannot overflow it, and the test comes before
    // the casts to int.
    if (w > kMaxSide || h > kMaxSide || w * h > double(kMaxPixels))
        throw ambrel::ArgumentError("creatMcToBitmap: a snapshot of " + sizeText(w, h) +
                                    " pixels is past the bitmap limits");
    auto data = ambrel::BitmapData::create(int(w), int(h), true, fillColor);
    // Shifts the rounded corner to pixel (0, 0): with left at -3 the drawing moves 3 to the right.
    // Without this, content at negative coordinates would be cut off.
    data->draw(*object, ambrel::Matrix{1, 0, 0, 1, -left, -top});
    auto bitmap = std::make_shared<ambrel::Bitmap>(data, "auto", true);
    // Undoes that shift, so the bitmap lines up with the object when placed in the object's own
    // coordinates.
    bitmap->setX(left);
    bitmap->setY(top);
    return bitmap;
}

double EffectUtils::toRadian(double degrees) { return std::numbers::pi / 180 * degrees; }

ambrel::ClassRef EffectUtils::declareClass(ambrel::ApplicationDomain& domain) {
    using ambrel::argAt;
    using ambrel::Args;
    using ambrel::Value;
    return ambrel::ClassBuilder<ambrel::Object>(kClassName)
        .staticMethodRaw(
            "imageGlower",
            [](const Args& a) {
        // A first argument that is not a display object arrives as null, and the call then does
        // nothing.
        imageGlower(argAt(a, 0).as<ambrel::DisplayObject>(), argAt(a, 1).toNumber(), argAt(a, 2).toNumber(),
                    argAt(a, 3).toInt32(), argAt(a, 4).toString());
        return Value();
            })
        .staticMethodRaw(
            "imageShiner",
            [](const Args& a) {
        imageShiner(argAt(a, 0).as<ambrel::DisplayObject>(), argAt(a, 1).toNumber());
        return Value();
            })
        .staticMethodRaw(
            "creatMcToBitmap",
            [](const Args& a) {
        // Here the same null raises ArgumentError, since there is no bitmap to return.
        return Value(creatMcToBitmap(argAt(a, 0).as<ambrel::DisplayObject>(), argAt(a, 1).toUInt32()));
            })
        .staticMethodRaw("toRadian", [](const Args& a) { return Value(toRadian(argAt(a, 0).toNumber())); })
        .registerIn(domain);
}

} // namespace com::quillsen::effect
