/*
 * Turns the visible part of a bitmap into a polygon and a filled sprite that can serve as its
 * press area. The tracer scans column by column for the first and last pixel with any alpha, then
 * joins the upper points to the reversed lower ones; drawHitArea runs it without an offset and
 * fills the result. Size checks come before the pixel reads, so an oversized bitmap costs no scan.
 * The registered class offers both steps by name.
 */
#include "framework/utils/PNGHitAreaFactory.h"

#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"

#include <cmath>

namespace com::quillsen::utils {

namespace {
// The platform's bitmap limits: a trace reads no more than a bitmap can hold.
constexpr long kMaxPixels = 16777215;
constexpr int kMaxSide = 16384;

bool opaqueAt(const ambrel::BitmapData* data, int x, int y) {
    if (!data || x < 0 || y < 0 || x >= data->width() || y >= data->height()) return false;
    // The top byte is alpha, so a faint pixel with alpha 1 counts as opaque too.
    return (data->getPixel32(x, y) >> 24) != 0;
}

// The sides are tested first, which keeps the product within a 32-bit long. 16384 x 1023 passes,
// 16384 x 1024 is one pixel too many.
bool withinLimits(int w, int h) { return w <= kMaxSide && h <= kMaxSide && long(w) * long(h) <= kMaxPixels; }
} // namespace

PNGHitAreaFactory::Path PNGHitAreaFactory::getPointAroundImage(const ambrel::Bitmap& bitmap, double dx, double dy) {
    Path path;
    const double dw = bitmap.width(), dh = bitmap.height();
    // Negated comparisons, so that NaN is turned away before the casts to int.
    if (!(dw >= 1) || !(dh >= 1)) return path;
    const int w = static_cast<int>(dw), h = static_cast<int>(dh);
    if (!withinLimits(w, h)) return path;
    const ambrel::BitmapData* data =
        bitmap.bitmapData() && !bitmap.bitmapData()->disposed() ? bitmap.bitmapData().get() : nullptr;
    std::vector<ambrel::Point> top, bottom;
    for (int c = 0; c < w; ++c) {
        int r = 0;
        while (r < h && !opaqueAt(data, c, r)) ++r;
        // A transparent column adds no point, so a gap is bridged by a straight edge. Past this
        // line the upward scan must find a pixel, which keeps top and bottom equally long.
        if (r == h) continue;
        top.push_back({c + dx, r + dy});
        int b = h - 1;
        while (b >= 0 && !opaqueAt(data, c, b)) --b;
        bottom.push_back({c + dx, b + dy});
    }
    auto add = [&](const ambrel::Point& p) {
        path.commands.push_back(path.commands.empty() ? 1 : 2);
        path.coords.push_back(p.x);
        path.coords.push_back(p.y);
    };
    for (auto& p : top) add(p);
    // Walking back from the right keeps the outline in one loop: an opaque 2 x 2 image gives
    // (0,0), (1,0), (1,1), (0,1).
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) add(*it);
    return path;
}

ambrel::SpriteRef PNGHitAreaFactory::drawHitArea(const ambrel::Bitmap& bitmap) {
    const double dw = bitmap.width(), dh = bitmap.height();
    // Null stands for a bitmap over the limits; an empty or transparent one still gets a sprite,
    // with nothing drawn in it.
    if (dw >= 1 && dh >= 1 && !withinLimits(static_cast<int>(dw), static_cast<int>(dh))) return nullptr;
    auto path = getPointAroundImage(bitmap);
    auto area = std::make_shared<ambrel::Sprite>();
    area->setX(bitmap.x());
    area->setY(bitmap.y());
    auto& g = area->graphics();
    g->beginFill(0xFF0000, 1);
    if (!path.commands.empty()) g->drawPath(path.commands, path.coords);
    g->endFill();
    return area;
}

ambrel::ClassRef PNGHitAreaFactory::declareClass(ambrel::ApplicationDomain& domain) {
    using ambrel::argAt;
    using ambrel::Args;
    using ambrel::Value;
    return ambrel::ClassBuilder<PNGHitAreaFactory>(kClassName)
        .staticMethodRaw(
            "drawHitArea",
            [](const Args& a) {
        auto b = argAt(a, 0).as<ambrel::Bitmap>();
        return b ? Value(drawHitArea(*b)) : Value::null();
            })
        // The pair of lists as a list of two: the commands, then the coordinates.
        .staticMethodRaw(
            "getPointAroundImage",
            [](const Args& a) {
        auto b = argAt(a, 0).as<ambrel::Bitmap>();
        if (!b) throw ambrel::TypeError("PNGHitAreaFactory.getPointAroundImage: the bitmap is null", 1009);
        // An offset left out is 0.
        auto offset = [&](std::size_t i) { return argAt(a, i).isUndefined() ? 0.0 : argAt(a, i).toNumber(); };
        const Path path = getPointAroundImage(*b, offset(1), offset(2));
        auto commands = std::make_shared<ambrel::Array>();
        for (int c : path.commands) commands->push(Value(c));
        auto coords = std::make_shared<ambrel::Array>();
        for (double v : path.coords) coords->push(Value(v));
        return Value(std::make_shared<ambrel::Array>(std::vector<Value>{Value(commands), Value(coords)}));
            })
        .registerIn(domain);
}

} // namespace com::quillsen::utils
