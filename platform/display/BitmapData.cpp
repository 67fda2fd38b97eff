/*
 * Implements a bitmap as a Cairo ARGB32 surface whose memory is also read and written directly.
 * Colours coming in are premultiplied for storage and converted back on the way out; for an opaque
 * bitmap the writers force alpha to 255 instead. Direct writes follow one order: check() rejects a
 * disposed bitmap, data() flushes Cairo's pending drawing, the pixels are written, and
 * markChanged() informs Cairo and the listeners. Calls that take an area usually cut it to the
 * bitmap with clip() and return without notifying if nothing is left. Disposal drops the surface,
 * and a null surface is what check() tests for.
 */
#include "platform/display/BitmapData.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/display/Filters.h"
#include "platform/geom/GeomObjects.h"
#include "platform/render/DrawInto.h"
#include "platform/render/Pixel.h"
#include "platform/render/PixelOps.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ambrel {

namespace {
// Both limits apply: 16384 x 1023 passes, but 4096 x 4096 is 16777216 pixels, one too many.
constexpr long kMaxPixels = 16777215;
constexpr int kMaxSide = 16384;
const char* const kInvalid = "Invalid BitmapData.";

// Turns a straight colour into the stored form. For example 0x80FF0000 becomes 0x80800000 in a
// transparent bitmap, but 0xFFFF0000 in an opaque one, where the given alpha is dropped and the
// colour is kept at full strength.
std::uint32_t storedColor(std::uint32_t argb, bool transparent) {
    return transparent ? pixel::premultiply(argb) : (argb | 0xFF000000u);
}
} // namespace

BitmapData::BitmapData(int width, int height, bool transparent, Unfilled)
    : width_(width), height_(height), transparent_(transparent) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || long(width) * height > kMaxPixels)
        throw ArgumentError(kInvalid, 2015);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than null, and it is released here because the
        // destructor does not run for an object whose constructor throws.
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        throw ArgumentError(kInvalid, 2015);
    }
}

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : BitmapData(width, height, transparent, Unfilled{}) {
    // Cairo hands out a cleared surface: a transparent fill is already there.
    std::uint32_t c = storedColor(fillColor, transparent);
    // An opaque bitmap never leaves here: its fill 0 was stored as 0xFF000000, so black is written
    // out.
    if (c == 0) return;
    std::uint32_t* d = data();
    int stride = stridePixels();
    // Rows are addressed by stride, which Cairo may make longer than the width.
    for (int y = 0; y < height; ++y) std::fill_n(d + static_cast<std::ptrdiff_t>(y) * stride, width, c);
    cairo_surface_mark_dirty(surface_);
}

BitmapData::~BitmapData() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Guards the members that need the surface. In the getters below, the comma operator runs it
// before the value is read, so a disposed bitmap throws instead of reporting its old size.
void BitmapData::check() const {
    if (!surface_) throw ArgumentError(kInvalid, 2015);
}

int BitmapData::width() const { return check(), width_; }
int BitmapData::height() const { return check(), height_; }
bool BitmapData::transparent() const { return check(), transparent_; }
Rectangle BitmapData::rect() const { return check(), Rectangle{0, 0, double(width_), double(height_)}; }

// The pointer is lent without adding a reference: it stays owned by this object and ends with
// dispose() or destruction.
cairo_surface_t* BitmapData::surface() const {
    check();
    return surface_;
}

std::uint32_t* BitmapData::data() {
    check();
    // Cairo may still hold drawing that has not reached memory; without the flush, direct reads
    // could miss it and direct writes could be mixed up with it.
    cairo_surface_flush(surface_);
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

const std::uint32_t* BitmapData::data() const {
    check();
    cairo_surface_flush(surface_);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

// Cairo gives the stride in bytes; dividing by 4 gives the step between rows for a 32-bit pixel
// pointer.
int BitmapData::stridePixels() const { return check(), cairo_image_surface_get_stride(surface_) / 4; }

// Must follow every direct write, since Cairo may otherwise go on using cached contents. It also
// runs from dispose(), when there is no surface left to mark but listeners still have to hear of
// the change.
void BitmapData::markChanged() {
    if (surface_) cairo_surface_mark_dirty(surface_);
    ++version_;
    // Listeners may remove themselves while being told.
    auto copy = listeners_;
    for (auto& [token, fn] : copy)
        if (fn) fn();
}

// Tokens count up from 1 and are not reused after removal, which lets Bitmap use 0 for "not
// listening".
int BitmapData::addChangeListener(std::function<void()> fn) {
    int t = nextToken_++;
    listeners_[t] = std::move(fn);
    return t;
}

void BitmapData::removeChangeListener(int token) { listeners_.erase(token); }

// Both edges are rounded down, so x = 1.5 with width 2 gives columns 1 to 2 (x0 = 1, x1 = 3, the
// end being exclusive). A width of 0.4 at x = 0.5 gives 0 to 0 and counts as empty. The outputs
// may be used only when this returns true; a NaN or negative size returns false before they are
// set.
bool BitmapData::clip(const Rectangle& r, int& x0, int& y0, int& x1, int& y1) const {
    if (!(r.width > 0 && r.height > 0)) return false;
    x0 = int(std::max(0.0, std::floor(r.x)));
    y0 = int(std::max(0.0, std::floor(r.y)));
    x1 = int(std::min(double(width_), std::floor(r.x + r.width)));
    y1 = int(std::min(double(height_), std::floor(r.y + r.height)));
    return x1 > x0 && y1 > y0;
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    check();
    // Outside reads give 0 even for an opaque bitmap, and copyPixels() relies on this where its
    // alpha bitmap does not reach.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::uint32_t p = data()[static_cast<std::ptrdiff_t>(y) * stridePixels() + x];
    return transparent_ ? pixel::unpremultiply(p) : (p | 0xFF000000u);
}

std::uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

// Replaces the pixel without blending and notifies listeners for each call; positions outside are
// ignored silently.
void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    check();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    data()[static_cast<std::ptrdiff_t>(y) * stridePixels() + x] = storedColor(argb, transparent_);
    markChanged();
}

void BitmapData::setPixel(int x, int y, std::uint32_t rgb) {
    check();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint32_t alpha = getPixel32(x, y) & 0xFF000000u; // setPixel leaves alpha alone
    setPixel32(x, y, alpha | (rgb & 0xFFFFFF));
}

// Overwrites the area, so a transparent colour erases what was there instead of blending over it.
void BitmapData::fillRect(const Rectangle& r, std::uint32_t argb) {
    check();
    int x0, y0, x1, y1;
    if (!clip(r, x0, y0, x1, y1)) return;
    std::uint32_t c = storedColor(argb, transparent_);
    std::uint32_t* d = data();
    int stride = stridePixels();
    for (int y = y0; y < y1; ++y)
        std::fill(d + std::ptrdiff_t(y) * stride + x0, d + std::ptrdiff_t(y) * stride + x1, c);
    markChanged();
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmap, const Point& alphaPoint, bool mergeAlpha) {
    check();
    source.check();
    // All the bitmaps are checked before any pixel is touched, because their private fields are
    // read directly further down.
    if (alphaBitmap) alphaBitmap->check();
    // Source area within the source, shifted so that destination offsets follow.
    int sx0, sy0, sx1, sy1;
    if (!source.clip(sourceRect, sx0, sy0, sx1, sy1)) return;
    // The shift uses the unclipped source origin, so cutting the source does not move the picture.
    // With sourceRect.x = -2 and destPoint.x = 5, dx is 7 and source column 0 lands on column 7,
    // leaving columns 5 and 6 as they were.
    int dx = int(std::floor(destPoint.x)) - int(std::floor(sourceRect.x));
    int dy = int(std::floor(destPoint.y)) - int(std::floor(sourceRect.y));
    // The target range is cut to this bitmap as well; subtracting dx and dy again gives the source
    // area that is really needed.
    int x0 = std::max(sx0 + dx, 0), y0 = std::max(sy0 + dy, 0);
    int x1 = std::min(sx1 + dx, width_), y1 = std::min(sy1 + dy, height_);
    if (x1 <= x0 || y1 <= y0) return;
    // Snapshot the source first: it may be this bitmap, overlapping.
    PixelImage src = pixel::readImage(source.surface_, x0 - dx, y0 - dy, x1 - x0, y1 - y0);
    // Turns source coordinates into alpha bitmap coordinates: the corner of sourceRect falls on
    // alphaPoint, whatever was clipped away.
    int ax = int(std::floor(alphaPoint.x)) - int(std::floor(sourceRect.x));
    int ay = int(std::floor(alphaPoint.y)) - int(std::floor(sourceRect.y));
    std::uint32_t* d = data();
    int stride = stridePixels();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            std::uint32_t s = src.at(x - x0, y - y0);
            if (!source.transparent_) s |= 0xFF000000u;
            if (alphaBitmap) {
                // The alpha bitmap's alpha scales the source (outside it: transparent).
                std::uint32_t am = alphaBitmap->getPixel32(x - dx + ax, y - dy + ay) >> 24;
                // Scales with rounding: a channel of 200 at alpha 128 gives (25600 + 127) / 255 =
                // 100. The colour channels are scaled along with alpha because the pixel is
                // premultiplied.
                auto mul = [am](std::uint32_t c) { return (c * am + 127) / 255; };
                s = (mul(s >> 24) << 24) | (mul((s >> 16) & 0xFF) << 16) | (mul((s >> 8) & 0xFF) << 8) | mul(s & 0xFF);
            }
            std::uint32_t& out = d[std::ptrdiff_t(y) * stride + x];
            if (mergeAlpha) {
                // Source over destination in premultiplied form: source alpha 128 leaves 127 parts
                // of the old pixel, so an old alpha of 255 gives 128 + 127 = 255 again.
                std::uint32_t inv = 255 - (s >> 24);
                auto ch = [&](int shift) {
                    std::uint32_t v = ((s >> shift) & 0xFF) + (((out >> shift) & 0xFF) * inv + 127) / 255;
                    // The cap keeps a channel that sums above 255 from carrying into its
                    // neighbour.
                    return std::min(v, 255u) << shift;
                };
                out = ch(24) | ch(16) | ch(8) | ch(0);
            } else {
                out = s;
            }
            // An opaque target keeps the straight colour and drops the alpha, as storedColor()
            // does: 0x80800000 becomes 0xFFFF0000. After a merge onto an opaque pixel alpha is 255
            // already, so this changes nothing.
            if (!transparent_ && (out >> 24) != 255) out = pixel::unpremultiply(out) | 0xFF000000u;
        }
    }
    markChanged();
}

// Paints the source through drawInto(), passing the area it covers after the matrix; without a
// matrix the identity is used.
void BitmapData::draw(const BitmapData& source, const std::optional<Matrix>& matrix,
                      const std::optional<ColorTransform>& ct, BlendMode blend,
                      const std::optional<Rectangle>& clipRect, bool smoothing) {
    check();
    source.check();
    Matrix m = matrix.value_or(Matrix{});
    cairo_surface_t* src = source.surface_;
    // Drawing a bitmap into itself needs a copy of the pixels as they were.
    cairo_surface_t* copy = nullptr;
    if (&source == this) {
        copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        cairo_t* c = cairo_create(copy);
        cairo_set_source_surface(c, src, 0, 0);
        // SOURCE copies alpha and colour as they are instead of blending them.
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_destroy(c);
        src = copy;
    }
    drawInto(
        surface_, transparent_,
        [&](cairo_t* cr) {
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, source.width_, source.height_);
        cairo_fill(cr);
        },
        m, ct, blend, clipRect, m.apply(source.rect()));
    // The copy may be released only now, as the paint callback reads it while drawInto() runs.
    if (copy) cairo_surface_destroy(copy);
    markChanged();
}

// Scans the whole bitmap in straight ARGB and widens the bounds with each match. With mask
// 0xFF000000, color 0 and findColor false, it finds the area that is not fully transparent.
Rectangle BitmapData::getColorBoundsRect(std::uint32_t mask, std::uint32_t color, bool findColor) const {
    check();
    // The bounds start inside out, so the first match sets all of them, and maxX still being -1
    // means that there was none.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    const std::uint32_t* d = data();
    int stride = stridePixels();
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = d + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width_; ++x) {
            std::uint32_t p = transparent_ ? pixel::unpremultiply(row[x]) : (row[x] | 0xFF000000u);
            if (((p & mask) == color) == findColor) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) return {};
    // Both ends are inclusive, hence the + 1: columns 2 to 5 are 4 wide.
    return {double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

void BitmapData::applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                             const BitmapFilter& filter) {
    check();
    source.check();
    // Unlike clip(), this rounds outwards, so partly covered pixels take part: x = 0.5 with width
    // 2 reads 3 columns starting at 0.
    int sx = int(std::floor(sourceRect.x)), sy = int(std::floor(sourceRect.y));
    int sw = int(std::ceil(sourceRect.x + sourceRect.width)) - sx,
        sh = int(std::ceil(sourceRect.y + sourceRect.height)) - sy;
    if (sw <= 0 || sh <= 0) return;
    PixelImage in = pixel::readImage(source.surface_, sx, sy, sw, sh); // a copy, so in place is safe
    if (!source.transparent_)
        for (auto& p : in.px) p |= 0xFF000000u;
    // The filter reports through ox and oy where its output begins relative to the input, and the
    // result is placed with that offset from destPoint.
    int ox = 0, oy = 0;
    PixelImage out = filter.apply(in, 1.0, ox, oy);
    // Filter output can be partly transparent, so an opaque bitmap has its colours made straight
    // and alpha set to 255 before they are stored.
    if (!transparent_)
        for (auto& p : out.px) p = (p >> 24) == 255 ? p : (pixel::unpremultiply(p) | 0xFF000000u);
    pixel::writeImage(surface_, out, int(std::floor(destPoint.x)) + ox, int(std::floor(destPoint.y)) + oy);
    markChanged();
}

Rectangle BitmapData::generateFilterRect(const Rectangle& sourceRect, const BitmapFilter& filter) const {
    check();
    // The rectangle goes to the filter unclipped, and no pixels of this bitmap are consulted.
    return filter.outputRect(sourceRect, 1.0);
}

void BitmapData::colorTransform(const Rectangle& r, const ColorTransform& ct) {
    check();
    int x0, y0, x1, y1;
    if (!clip(r, x0, y0, x1, y1)) return;
    int stride = stridePixels();
    std::uint32_t* d = data() + std::ptrdiff_t(y0) * stride + x0;
    // Works in place on the clipped area, with the stride leading from row to row of the full
    // bitmap.
    pixel::applyColorTransform(d, x1 - x0, y1 - y0, stride, ct, false);
    if (!transparent_)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint32_t& p = data()[std::ptrdiff_t(y) * stride + x];
                // The transform may have lowered alpha, which an opaque bitmap must not store.
                if ((p >> 24) != 255) p = pixel::unpremultiply(p) | 0xFF000000u;
            }
    markChanged();
}

// The copy has its own surface and starts with no listeners, so later changes to either bitmap do
// not reach the other.
std::shared_ptr<BitmapData> BitmapData::clone() const {
    check();
    auto c = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
    std::uint32_t* d = c->data();
    const std::uint32_t* s = data();
    // Whole rows can be copied, padding included, because equal width and format give both
    // surfaces the same stride.
    std::memcpy(d, s, std::size_t(cairo_image_surface_get_stride(surface_)) * height_);
    c->markChanged();
    return c;
}

void BitmapData::dispose() {
    if (!surface_) return;
    cairo_surface_destroy(surface_);
    // Cleared before notifying, so that a listener already sees disposed() as true. A second
    // dispose() returns above and notifies nobody.
    surface_ = nullptr;
    markChanged();
}

bool BitmapData::hitTest(const Point& firstPoint, std::uint32_t alphaThreshold, const Point& secondPoint) const {
    check();
    int x = int(std::floor(secondPoint.x - firstPoint.x)), y = int(std::floor(secondPoint.y - firstPoint.y));
    // Needed although getPixel32() returns 0 outside: with a threshold of 0, that 0 would count as
    // a hit.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (getPixel32(x, y) >> 24) >= alphaThreshold;
}

bool BitmapData::hitTest(const Point& firstPoint, std::uint32_t alphaThreshold, const Rectangle& secondRect) const {
    check();
    // Moves the rectangle into this bitmap's coordinates; the parts beyond its edges cannot hit.
    Rectangle local{secondRect.x - firstPoint.x, secondRect.y - firstPoint.y, secondRect.width, secondRect.height};
    int x0, y0, x1, y1;
    if (!clip(local, x0, y0, x1, y1)) return false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((getPixel32(x, y) >> 24) >= alphaThreshold) return true;
    return false;
}

// Returns the clipped area only, 4 bytes a pixel: 2 x 3 pixels give 24 bytes, and an area wholly
// outside gives an empty array.
std::shared_ptr<ByteArray> BitmapData::getPixels(const Rectangle& r) const {
    check();
    auto out = std::make_shared<ByteArray>();
    int x0, y0, x1, y1;
    if (!clip(r, x0, y0, x1, y1)) return out;
    out->bytes.reserve(std::size_t(x1 - x0) * (y1 - y0) * 4);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::uint32_t p = getPixel32(x, y);
            out->bytes.push_back(std::uint8_t(p >> 24));
            out->bytes.push_back(std::uint8_t(p >> 16));
            out->bytes.push_back(std::uint8_t(p >> 8));
            out->bytes.push_back(std::uint8_t(p));
        }
    return out;
}

// Reads pixels for the clipped area only, as getPixels() writes them, and moves the array's
// position on by 4 for each.
void BitmapData::setPixels(const Rectangle& r, ByteArray& bytes) {
    check();
    int x0, y0, x1, y1;
    if (!clip(r, x0, y0, x1, y1)) return;
    std::uint32_t* d = data();
    int stride = stridePixels();
    bool ranOut = false;
    for (int y = y0; y < y1 && !ranOut; ++y)
        for (int x = x0; x < x1; ++x) {
            // Stops before a partial pixel: 10 bytes for a 2 x 2 area set two pixels and leave the
            // position 8 bytes on, with 2 bytes unread.
            if (bytes.position + 4 > bytes.bytes.size()) {
                ranOut = true;
                break;
            }
            const std::uint8_t* b = bytes.bytes.data() + bytes.position;
            bytes.position += 4;
            std::uint32_t p =
                (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
            d[std::ptrdiff_t(y) * stride + x] = storedColor(p, transparent_);
        }
    // Comes before the throw because the pixels written so far stay, and displays have to show
    // them.
    markChanged();
    if (ranOut) throw ScriptError("EOFError", "Error #2030: End of file was encountered.", 2030);
}

// Width and height are required; an empty transparency or fill item keeps
// its default. Sizes outside the limits raise as the constructor does.
ClassRef BitmapData::declareClass(ApplicationDomain& domain) {
    using B = BitmapData;
    // Null, undefined and the empty string all count as not given, so false or 0 still counts as a
    // real value.
    auto givenAt = [](const Args& a, std::size_t i) {
        const Value& v = argAt(a, i);
        return !v.isNullish() && !(v.isString() && v.stringRef().empty());
    };
    return ClassBuilder<B>(kClassName)
        .factory(
            [givenAt](const Args& a) {
        // Without these arguments the bitmap is transparent and filled with opaque white.
        bool transparent = givenAt(a, 2) ? fromValue<bool>(argAt(a, 2)) : true;
        std::uint32_t fill = givenAt(a, 3) ? argAt(a, 3).toUInt32() : 0xFFFFFFFFu;
        return std::make_shared<B>(argAt(a, 0).toInt32(), argAt(a, 1).toInt32(), transparent, fill);
            },
            4)
        .property("width", &B::width)
        .property("height", &B::height)
        .property("transparent", &B::transparent)
        .property("rect", &B::rect)
        .method("getPixel", &B::getPixel)
        .method("getPixel32", &B::getPixel32)
        .method("setPixel", &B::setPixel)
        .method("setPixel32", &B::setPixel32)
        .method("fillRect", &B::fillRect)
        .methodRaw("clone", [](B& b, const Args&) { return Value(b.clone()); })
        .method("dispose", &B::dispose)
        .registerIn(domain);
}

} // namespace ambrel
