#include "platform/display/Renderer.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/Stage.h"
#include "platform/display/StageDamage.h"
#include "platform/render/BlendOps.h"
#include "platform/render/CairoUtil.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RenderState.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace ambrel {

namespace {

struct Ctx {
    cairo_t* cr;
    RenderParams params;
    Rectangle clip; // what can still show, in target pixels
    bool inLayer;   // "alpha" / "erase" have a layer to act on
    bool maskShape; // drawing a mask's shape: content paints opaque
    // The whole target, of which a frame may draw only a part (clip): a
    // filtered image is made for all of it that can show, so that the
    // frames after reuse it whatever part they draw.
    Rectangle frame;
};

// Such a transform can be applied by painting with alpha, which saves a pass over the pixels.
bool alphaOnly(const ColorTransform& ct) {
    return ct.redMultiplier == 1 && ct.greenMultiplier == 1 && ct.blueMultiplier == 1 && ct.redOffset == 0 &&
           ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0;
}

// The geometric mean of the two axis scales, unaffected by flips and rotations: scales of 2 and 8
// give 4.
double matrixScale(const Matrix& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

// Whole pixels covering r.
Rectangle roundOut(const Rectangle& r) {
    if (r.isEmpty()) return {};
    double l = std::floor(r.x), t = std::floor(r.y), rr = std::ceil(r.right()), b = std::ceil(r.bottom());
    return {l, t, rr - l, b - t};
}

bool hasContentBounds(const Rectangle& r) { return r.width > 0 || r.height > 0; }

bool needsGroup(const DisplayObject& o) {
    BlendMode b = o.blendMode();
    return !o.filterList().empty() || o.mask() || b == BlendMode::Layer || cairoOperator(b) != CAIRO_OPERATOR_OVER;
}

Rectangle clipExtents(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    return {x1, y1, x2 - x1, y2 - y1};
}

Rectangle innerBounds(const DisplayObject& o, const Matrix& m, double fs, bool ownScroll);

// Bounds of a child as drawn in its parent (m: the parent's local space to target).
Rectangle outerBounds(const DisplayObject& o, const Matrix& parentM, double fs) {
    if (!o.visible() || o.maskOwner()) return {};
    Rectangle r = innerBounds(o, o.localToParent().concat(parentM), fs, true);
    for (auto& f : o.filterList())
        if (!r.isEmpty()) r = f->outputRect(r, fs);
    return r;
}

// Unites the object's own content with its children as drawn, recursing through outerBounds.
// Without ownScroll the object's own scroll rectangle is ignored, while those of descendants still
// count.
Rectangle innerBounds(const DisplayObject& o, const Matrix& m, double fs, bool ownScroll) {
    Rectangle r;
    Rectangle cb = o.contentBounds();
    if (hasContentBounds(cb)) r = m.apply(cb).inflated(2, 2); // antialiasing, hairlines
    if (auto* c = o.asContainer())
        for (auto& child : c->children()) r = r.unite(outerBounds(*child, m, fs));
    if (ownScroll && o.scrollRect()) r = r.intersection(m.apply(*o.scrollRect()));
    return r;
}

// The clip grown by how far the filters can pull content in from outside it.
Rectangle reachOf(const Rectangle& clip, const std::vector<std::shared_ptr<BitmapFilter>>& filters, double fs) {
    Rectangle reach = clip;
    for (auto& f : filters) {
        Rectangle o = f->outputRect(reach, fs);
        // Grows both sides by the larger overhang. A shadow that moves content 5 pixels right
        // needs content from 5 pixels left of the clip, so growing only the right side would lose
        // it. Later filters start from the grown rectangle, so margins add up: 5 and then 10 give
        // 15.
        double mx = std::max({reach.x - o.x, o.right() - reach.right(), 0.0});
        double my = std::max({reach.y - o.y, o.bottom() - reach.bottom(), 0.0});
        reach = reach.inflated(mx, my);
    }
    return reach;
}

void drawBody(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, Ctx& ctx, bool ownScroll);
void drawWith(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, Ctx& ctx);

void drawNode(const DisplayObject& o, const Matrix& parentM, const ColorTransform& parentCT, Ctx& ctx) {
    if (!o.visible() || o.maskOwner()) return; // masks show only through what they mask
    drawWith(o, o.localToParent().concat(parentM), parentCT.concat(o.colorTransform()), ctx);
}

void drawContent(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, Ctx& ctx) {
    Rectangle cb = o.contentBounds();
    if (!hasContentBounds(cb)) return;
    const Rectangle drawn = roundOut(m.apply(cb).inflated(2, 2));
    if (drawn.intersection(ctx.clip).isEmpty()) return;
    // Content that a clip cuts exactly is drawn only as far as this frame
    // draws; other content as far as the whole target shows it, as a whole
    // frame draws it.
    const bool clipped = !(ctx.clip == ctx.frame) && !ctx.maskShape && o.drawsAlikeClipped(m);
    Rectangle db = drawn.intersection(clipped ? ctx.clip : ctx.frame);
    RenderState rs;
    rs.colorTransform = ct;
    rs.smoothing = ctx.params.smoothing;
    rs.deviceScale = matrixScale(m);
    rs.maskShape = ctx.maskShape;
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    if (ctx.maskShape || ct.isIdentity()) {
        if (clipped) {
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, db.x, db.y, db.width, db.height);
            cairo_clip(cr);
        }
        cairo_set_matrix(cr, &cm);
        o.drawContent(cr, rs);
    } else {
        // Alpha and colour apply to the content as a whole: draw it on its own, then blend it in.
        cairo_rectangle(cr, db.x, db.y, db.width, db.height);
        cairo_clip(cr);
        cairo_push_group(cr);
        cairo_set_matrix(cr, &cm);
        o.drawContent(cr, rs);
        cairo_identity_matrix(cr);
        if (alphaOnly(ct)) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, std::clamp(ct.alphaMultiplier, 0.0, 1.0));
        } else {
            cairo_pattern_t* p = cairo_pop_group(cr);
            cairo_surface_t* s = nullptr;
            if (cairo_pattern_get_surface(p, &s) == CAIRO_STATUS_SUCCESS && s &&
                cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE)
                pixel::applyColorTransform(s, ct);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
    }
    cairo_restore(cr);
}

void drawBody(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, Ctx& ctx, bool ownScroll) {
    cairo_t* cr = ctx.cr;
    Rectangle savedClip = ctx.clip;
    bool scrolled = ownScroll && o.scrollRect();
    if (scrolled) {
        const Rectangle& sr = *o.scrollRect();
        // Narrowing ctx.clip as well lets content outside the scroll rectangle be skipped and
        // keeps offscreen groups small.
        ctx.clip = ctx.clip.intersection(roundOut(m.apply(sr)));
        if (ctx.clip.isEmpty()) {
            ctx.clip = savedClip;
            return;
        }
        cairo_save(cr);
        cairo_matrix_t cm = toCairo(m);
        cairo_set_matrix(cr, &cm);
        // Cairo stores the path in device space, so a rotated scroll rectangle clips as rotated,
        // and the matrix can go back to identity before the clip is set.
        cairo_rectangle(cr, sr.x, sr.y, sr.width, sr.height);
        cairo_identity_matrix(cr);
        cairo_clip(cr);
    }
    drawContent(o, m, ct, ctx);
    if (auto* c = o.asContainer()) {
        // A child may change the list while being drawn (it should not, but a copy keeps us safe).
        auto children = c->children();
        for (auto& child : children) drawNode(*child, m, ct, ctx);
    }
    if (scrolled) {
        cairo_restore(cr);
        ctx.clip = savedClip;
    }
}

// With an area at 100, 50 the target point 100, 50 lands on the surface's first pixel. The caller
// destroys the surface.
cairo_surface_t* offscreen(const Rectangle& area) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(area.width), int(area.height));
    // Device offset: the subtree draws with the same matrices as on the target.
    cairo_surface_set_device_offset(s, -area.x, -area.y);
    return s;
}

void renderMask(const DisplayObject& owner, const DisplayObject& mask, const Matrix& ownerM, const Rectangle& area,
                const Ctx& ctx, cairo_surface_t* into) {
    Matrix ownerTop = owner.concatenatedMatrix();
    if (ownerTop.a * ownerTop.d - ownerTop.b * ownerTop.c == 0) return;
    // The mask sits where its own tree puts it, seen from the masked object.
    Matrix maskM = mask.concatenatedMatrix().concat(ownerTop.inverted()).concat(ownerM);
    bool alphaMask = owner.cacheAsBitmap() && mask.cacheAsBitmap();
    cairo_t* g = cairo_create(into);
    Ctx mc{g, ctx.params, area, true, !alphaMask, area};
    ColorTransform ct = alphaMask ? mask.colorTransform() : ColorTransform{};
    if (needsGroup(mask)) drawWith(mask, maskM, ct, mc);
    else drawBody(mask, maskM, ct, mc, true);
    cairo_destroy(g);
    cairo_surface_flush(into);
}

// Filtered results of objects that did not change, so a still glow costs
// one composite per frame. An entry is valid for the same key: the same
// subtree version, the same matrix apart from whole-pixel moves, and the same
// view; or, when the version moved, for the same view, the same filters and
// the same pixels under them (what the filters see).
struct FilterCacheKey {
    std::uint64_t version = 0, maskVersion = 0;
    Matrix linear; // the matrix with its whole-pixel translation removed
    Matrix maskRel;
    double filterScale = 1;
    bool smoothing = true, maskShape = false;
    Rectangle area; // rendered area, relative to the whole-pixel translation
    bool operator==(const FilterCacheKey&) const = default;
};

struct FilterCacheEntry {
    std::weak_ptr<const Object> owner;
    FilterCacheKey key;
    cairo_surface_t* result = nullptr;
    double ox = 0, oy = 0; // result origin, relative to the whole-pixel translation
    std::uint64_t lastFrame = 0;
    // What the filters saw: a hash of the group's pixels, and the filters.
    std::uint64_t inputHash = 0;
    std::vector<std::shared_ptr<BitmapFilter>> filters;
};

struct FilterCache {
    std::unordered_map<std::uint64_t, FilterCacheEntry> entries;
    std::uint64_t frame = 0;
    std::size_t bytes = 0;
    static constexpr std::size_t kMaxBytes = 128u << 20;

    void drop(std::unordered_map<std::uint64_t, FilterCacheEntry>::iterator it) {
        bytes -= std::size_t(cairo_image_surface_get_stride(it->second.result)) *
                 cairo_image_surface_get_height(it->second.result);
        cairo_surface_destroy(it->second.result);
        entries.erase(it);
    }
    // After a stage frame: forget objects that are gone, and those not drawn
    // lately unless they still stand unchanged on a stage (a frame that
    // draws only what changed leaves them out, and a later one may need them).
    void endFrame() {
        ++frame;
        for (auto it = entries.begin(); it != entries.end();) {
            auto next = std::next(it);
            auto owner = it->second.owner.lock();
            bool keep = owner && it->second.lastFrame + 2 >= frame;
            if (owner && !keep) {
                auto* o = static_cast<const DisplayObject*>(owner.get());
                keep = o->subtreeVersion() == it->second.key.version && o->stage();
            }
            if (!keep) drop(it);
            it = next;
        }
    }
    void put(std::uint64_t id, FilterCacheEntry e) {
        auto old = entries.find(id);
        if (old != entries.end()) drop(old);
        std::size_t size =
            std::size_t(cairo_image_surface_get_stride(e.result)) * cairo_image_surface_get_height(e.result);
        if (bytes + size > kMaxBytes)
            while (!entries.empty()) drop(entries.begin());
        bytes += size;
        entries.emplace(id, std::move(e));
    }
    ~FilterCache() {
        while (!entries.empty()) drop(entries.begin());
    }
};

FilterCache& filterCache() {
    static FilterCache cache;
    return cache;
}

// Blends a finished group (premultiplied, colour transform not yet applied) onto the target.
void composite(const DisplayObject& o, cairo_surface_t* result, double ox, double oy, const ColorTransform& ct,
               Ctx& ctx) {
    cairo_operator_t op = ctx.maskShape ? CAIRO_OPERATOR_OVER : cairoOperator(o.blendMode());
    bool destOnly = op == CAIRO_OPERATOR_DEST_IN || op == CAIRO_OPERATOR_DEST_OUT;
    if (destOnly && !ctx.inLayer) return; // nothing of its own to act on
    double alpha = 1;
    cairo_surface_t* src = result;
    if (alphaOnly(ct)) {
        alpha = std::clamp(ct.alphaMultiplier, 0.0, 1.0);
    } else {
        int w = cairo_image_surface_get_width(result), h = cairo_image_surface_get_height(result);
        // Works on a copy, since result may be in the filter cache, or about to enter it, and must
        // stay untransformed for later frames.
        src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        pixel::writeImage(src, pixel::readImage(result, 0, 0, w, h), 0, 0);
        pixel::applyColorTransform(src, ct);
    }
    cairo_t* cr = ctx.cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Limit the blend to the result: DEST_IN would clear everything else.
    cairo_rectangle(cr, ox, oy, cairo_image_surface_get_width(src), cairo_image_surface_get_height(src));
    cairo_clip(cr);
    cairo_set_source_surface(cr, src, ox, oy);
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    if (src != result) cairo_surface_destroy(src);
}

void applyMask(const DisplayObject& o, const DisplayObject& mask, const Matrix& m, const Rectangle& area,
               const Ctx& ctx, cairo_surface_t* s) {
    int w = int(area.width), h = int(area.height);
    cairo_surface_t* ms = offscreen(area);
    renderMask(o, mask, m, area, ctx, ms);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    auto* mp = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(ms));
    int stride = cairo_image_surface_get_stride(s) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t& p = px[std::ptrdiff_t(y) * stride + x];
            std::uint32_t a = mp[std::ptrdiff_t(y) * stride + x] >> 24;
            if (a == 255 || p == 0) continue;
            std::uint32_t out = 0;
            // Scales alpha and colours alike, which keeps the pixel premultiplied. Adding 127
            // rounds to nearest: 201 under a mask alpha of 128 gives 25855 / 255, so 101 rather
            // than 100.
            for (int sh = 0; sh < 32; sh += 8) out |= ((((p >> sh) & 0xFF) * a + 127) / 255) << sh;
            p = out;
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_destroy(ms);
}

// What an object's filtered image in `area` depends on; (ix, iy) is the
// whole-pixel part of its translation, which moves the image unchanged.
FilterCacheKey filterCacheKey(const DisplayObject& o, const Matrix& m, const Rectangle& area, double ix, double iy,
                              const Ctx& ctx) {
    FilterCacheKey key;
    key.version = o.subtreeVersion();
    key.linear = Matrix{m.a, m.b, m.c, m.d, m.tx - ix, m.ty - iy};
    if (auto mask = o.mask()) {
        key.maskRel = mask->concatenatedMatrix().concat(o.concatenatedMatrix().inverted());
        key.maskVersion = mask->subtreeVersion();
    }
    key.filterScale = ctx.params.filterScale;
    key.smoothing = ctx.params.smoothing;
    key.maskShape = ctx.maskShape;
    key.area = Rectangle{area.x - ix, area.y - iy, area.width, area.height};
    return key;
}

// Draws this object's filtered image from an earlier frame, when it was
// made for the same key; false when there is none to draw.
bool drawRemembered(const DisplayObject& o, const FilterCacheKey& key, double ix, double iy, const ColorTransform& ct,
                    Ctx& ctx) {
    FilterCache& cache = filterCache();
    auto it = cache.entries.find(o.objectId());
    if (it == cache.entries.end()) return false;
    FilterCacheEntry& e = it->second;
    if (e.owner.expired() || !(e.key == key)) return false;
    e.lastFrame = cache.frame;
    composite(o, e.result, e.ox + ix, e.oy + iy, ct, ctx);
    return true;
}

// The object's body drawn alone into a surface covering `area`, its mask
// applied and its colour transform not yet; none when no surface was made.
SurfacePtr drawGroup(const DisplayObject& o, const Matrix& m, const Rectangle& area, const Ctx& ctx) {
    SurfacePtr s(offscreen(area));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_t* g = cairo_create(s.get());
    Ctx sub{g, ctx.params, area, true, ctx.maskShape, area};
    drawBody(o, m, ColorTransform{}, sub, true);
    cairo_destroy(g);
    cairo_surface_flush(s.get());
    if (auto mask = o.mask()) applyMask(o, *mask, m, area, ctx, s.get());
    return s;
}

// The filters in order over the group's pixels; the origin (ox, oy) moves
// by what each adds around the image. None when nothing is left.
SurfacePtr applyFilters(SurfacePtr group, const Rectangle& area,
                        const std::vector<std::shared_ptr<BitmapFilter>>& filters, double fs, double& ox, double& oy) {
    PixelImage img = pixel::readImage(group.get(), 0, 0, int(area.width), int(area.height));
    group.reset();
    for (auto& f : filters) {
        int fx = 0, fy = 0;
        img = f->apply(img, fs, fx, fy);
        ox += fx, oy += fy;
    }
    if (img.width <= 0 || img.height <= 0) return nullptr;
    SurfacePtr result(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
    pixel::writeImage(result.get(), img, 0, 0);
    return result;
}

// Keeps a filtered image for the next frames; the subtree version is read
// again, as it stands after the drawing.
void remember(const DisplayObject& o, std::weak_ptr<const Object> owner, FilterCacheKey key, SurfacePtr result,
              double ox, double oy, std::uint64_t inputHash) {
    FilterCache& cache = filterCache();
    FilterCacheEntry e;
    e.owner = std::move(owner);
    e.key = key;
    e.key.version = o.subtreeVersion();
    e.result = result.release();
    e.ox = ox, e.oy = oy;
    e.lastFrame = cache.frame;
    e.inputHash = inputHash;
    for (auto& f : o.filterList()) e.filters.push_back(f->clone());
    cache.put(o.objectId(), std::move(e));
}

std::uint64_t pixelHash(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::uint64_t hash = 1469598103934665603ull ^ (std::uint64_t(w) << 32 | std::uint32_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
    }
    return hash;
}

// The filtered image of an earlier frame made from the same pixels with the
// same filters and view: something below changed (its version moved) in a
// way the filters do not see.
bool drawSameInput(const DisplayObject& o, const FilterCacheKey& key, std::uint64_t inputHash, double ix, double iy,
                   const ColorTransform& ct, Ctx& ctx) {
    FilterCache& cache = filterCache();
    auto it = cache.entries.find(o.objectId());
    if (it == cache.entries.end()) return false;
    FilterCacheEntry& e = it->second;
    FilterCacheKey view = key;
    view.version = e.key.version;
    view.maskVersion = e.key.maskVersion;
    if (e.owner.expired() || !(e.key == view) || e.inputHash != inputHash) return false;
    const auto& filters = o.filterList();
    if (filters.size() != e.filters.size()) return false;
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (!filters[i]->sameAs(*e.filters[i])) return false;
    e.key.version = o.subtreeVersion();
    e.key.maskVersion = key.maskVersion;
    e.lastFrame = cache.frame;
    composite(o, e.result, e.ox + ix, e.oy + iy, ct, ctx);
    return true;
}

// An object drawn as a group (filters, a mask, a blend that needs a layer):
// alone into a surface, then filtered and blended onto the target.
void drawGrouped(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, Ctx& ctx) {
    const auto& filters = o.filterList();
    const double fs = ctx.params.filterScale;
    // Only objects held by shared pointers can be remembered (weakly) between frames.
    std::weak_ptr<const Object> self = o.weak_from_this();
    const bool cacheable = !filters.empty() && !self.expired();
    // The group covers all of the object that the whole target can show,
    // however little of it this frame draws: so its pixels (sampled from the
    // group's own origin) are the ones a whole frame makes.
    const Rectangle inner = innerBounds(o, m, fs, true);
    if (inner.intersection(reachOf(ctx.clip, filters, fs)).isEmpty()) return;
    Rectangle area = roundOut(inner.intersection(reachOf(ctx.frame, filters, fs)));
    if (area.isEmpty()) return;

    const double ix = std::floor(m.tx), iy = std::floor(m.ty);
    const FilterCacheKey key = filterCacheKey(o, m, area, ix, iy, ctx);
    if (cacheable && drawRemembered(o, key, ix, iy, ct, ctx)) return;

    SurfacePtr group = drawGroup(o, m, area, ctx);
    if (!group) return;
    if (filters.empty()) {
        cairo_surface_set_device_offset(group.get(), 0, 0);
        composite(o, group.get(), area.x, area.y, ct, ctx);
        return;
    }
    const std::uint64_t inputHash = cacheable ? pixelHash(group.get()) : 0;
    if (cacheable && drawSameInput(o, key, inputHash, ix, iy, ct, ctx)) return;
    double ox = area.x, oy = area.y;
    SurfacePtr result = applyFilters(std::move(group), area, filters, fs, ox, oy);
    if (!result) return;
    composite(o, result.get(), ox, oy, ct, ctx);
    if (cacheable) remember(o, std::move(self), key, std::move(result), ox - ix, oy - iy, inputHash);
}

void drawWith(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, Ctx& ctx) {
    // A positive alpha offset can still make content show, so both values have to be zero or less.
    // Mask shapes ignore alpha.
    if (!ctx.maskShape && ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0) return; // fully transparent
    if (needsGroup(o)) drawGrouped(o, m, ct, ctx);
    else drawBody(o, m, ct, ctx, true);
}

Ctx contextFor(cairo_t* cr, const RenderParams& p) {
    Rectangle clip = clipExtents(cr);
    return Ctx{cr, p, clip, p.targetIsLayer, false, clip};
}

} // namespace

bool Renderer::renderStage(Stage& stage, cairo_surface_t* target) {
    return renderStage(stage, target, stage.stageToScreen());
}

namespace {

// A frame that would redraw more than this share of the target draws it whole.
constexpr double kFullFrameShare = 0.5;
constexpr std::size_t kMaxRegions = 6;

// A serial for each target surface, kept on the surface itself, so that a
// new surface at a freed one's address is known for another.
std::uint64_t targetSerial(cairo_surface_t* target) {
    static const cairo_user_data_key_t key{};
    static std::uint64_t next = 1;
    if (auto* id = static_cast<std::uint64_t*>(cairo_surface_get_user_data(target, &key))) return *id;
    auto* id = new std::uint64_t(next++);
    if (cairo_surface_set_user_data(target, &key, id, [](void* p) { delete static_cast<std::uint64_t*>(p); }) !=
        CAIRO_STATUS_SUCCESS) {
        delete id;
        return 0; // never the same as the last frame's: drawn whole
    }
    return *id;
}

std::uint64_t nextStageSerial() {
    static std::uint64_t next = 1;
    return next++;
}

// Copies `region` of `from` (of the target's size) into the target.
void copyRegion(cairo_surface_t* from, cairo_surface_t* target, const Rectangle& region) {
    cairo_surface_flush(from);
    const int x = int(region.x), y = int(region.y), w = int(region.width), h = int(region.height);
    const int fromStride = cairo_image_surface_get_stride(from), toStride = cairo_image_surface_get_stride(target);
    const unsigned char* src = cairo_image_surface_get_data(from);
    unsigned char* dst = cairo_image_surface_get_data(target);
    for (int row = y; row < y + h; ++row)
        std::memcpy(dst + std::ptrdiff_t(row) * toStride + std::ptrdiff_t(x) * 4,
                    src + std::ptrdiff_t(row) * fromStride + std::ptrdiff_t(x) * 4, std::size_t(w) * 4);
    cairo_surface_mark_dirty_rectangle(target, x, y, w, h);
}

// A surface of the target's size whose pixels nobody keeps: regions are
// drawn there and copied out.
cairo_surface_t* scratchLike(cairo_surface_t* target) {
    static SurfacePtr scratch;
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    if (!scratch || cairo_image_surface_get_width(scratch.get()) != w ||
        cairo_image_surface_get_height(scratch.get()) != h)
        scratch.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    return cairo_surface_status(scratch.get()) == CAIRO_STATUS_SUCCESS ? scratch.get() : nullptr;
}

void drawStageInto(const Stage& stage, cairo_surface_t* into, const Matrix& stageToScreen, const Rectangle& region,
                   const Rectangle& whole);

// The stage's colour, then its children, inside `region` of the target. A
// part is drawn on a surface like the target and copied in from there,
// without a clip: everything that reaches into the region is drawn whole,
// as a whole frame draws it. (Under a clip Cairo samples a bitmap only as
// far as the drawing reaches, and takes the antialiasing of a path's rows
// that cross the clip at another precision: a few levels apart.)
void drawStageRegion(const Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen,
                     const Rectangle& region, const Rectangle& whole) {
    cairo_surface_t* scratch = region == whole ? nullptr : scratchLike(target);
    if (!scratch) {
        drawStageInto(stage, target, stageToScreen, region, whole);
        return;
    }
    drawStageInto(stage, scratch, stageToScreen, region, whole);
    copyRegion(scratch, target, region);
}

void drawStageInto(const Stage& stage, cairo_surface_t* into, const Matrix& stageToScreen, const Rectangle& region,
                   const Rectangle& whole) {
    cairo_t* cr = cairo_create(into);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setSourceRgb(cr, stage.color(), 1.0);
    // Outside the stage rectangle too: under "showAll" that area is visible.
    cairo_rectangle(cr, region.x, region.y, region.width, region.height);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    RenderParams p;
    p.smoothing = stage.smoothingAllowed();
    p.filterScale = matrixScale(stageToScreen);
    p.targetIsLayer = false;
    Ctx ctx{cr, p, region, false, false, whole};
    auto children = stage.children();
    for (auto& child : children) drawNode(*child, stageToScreen, ColorTransform{}, ctx);
    cairo_destroy(cr);
}

} // namespace

bool Renderer::renderStage(Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen) {
    return renderStage(stage, target, stageToScreen, nullptr);
}

bool Renderer::renderStage(Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen,
                           std::vector<Rectangle>* drawn) {
    if (drawn) drawn->clear();
    if (!stage.needsRender()) return false;
    const Rectangle whole{0, 0, double(cairo_image_surface_get_width(target)),
                          double(cairo_image_surface_get_height(target))};
    Stage::LastFrame& last = stage.lastFrame();
    if (!last.serial) last.serial = nextStageSerial();
    const std::uint64_t targetId = targetSerial(target);
    const bool full = stage.needsFullRender() || !targetId || last.target != targetId ||
                      !(last.stageToScreen == stageToScreen);
    // The walk also brings every record up to date for the next frame.
    auto damaged = damage::collect(stage, stageToScreen, matrixScale(stageToScreen));
    std::vector<Rectangle> regions;
    if (!full) {
        regions = damage::merge(damaged, whole, kMaxRegions);
        if (damage::area(regions) > kFullFrameShare * whole.width * whole.height) regions = {whole};
    } else {
        regions = {whole};
    }
    last.target = targetId;
    last.stageToScreen = stageToScreen;
    stage.markRendered();
    if (regions.empty()) return false; // what changed shows nowhere
    cairo_surface_flush(target);
    for (auto& region : regions) drawStageRegion(stage, target, stageToScreen, region, whole);
    cairo_surface_flush(target);
    filterCache().endFrame();
    if (drawn) *drawn = std::move(regions);
    return true;
}

void Renderer::drawStage(const Stage& stage, cairo_surface_t* target, const Matrix& stageToScreen) {
    const Rectangle whole{0, 0, double(cairo_image_surface_get_width(target)),
                          double(cairo_image_surface_get_height(target))};
    cairo_surface_flush(target);
    drawStageRegion(stage, target, stageToScreen, whole, whole);
    cairo_surface_flush(target);
}

// Treats obj as a child in the given parent space: its matrix, colour, filters and blend mode
// apply, and a hidden object or a mask draws nothing.
void Renderer::renderObject(const DisplayObject& obj, cairo_t* cr, const Matrix& parentToTarget,
                            const ColorTransform& parentColor, const RenderParams& params) {
    Ctx ctx = contextFor(cr, params);
    cairo_save(cr);
    drawNode(obj, parentToTarget, parentColor, ctx);
    cairo_restore(cr);
}

// Enters at drawBody, so the object's own visibility, colour transform, mask, filters, blend mode
// and scroll rectangle have no effect, while those of its children do. localToTarget stands in for
// its own matrix.
void Renderer::renderContents(const DisplayObject& obj, cairo_t* cr, const Matrix& localToTarget,
                              const RenderParams& params) {
    Ctx ctx = contextFor(cr, params);
    cairo_save(cr);
    drawBody(obj, localToTarget, ColorTransform{}, ctx, false);
    cairo_restore(cr);
}

// Leaves out the object's own filters and scroll rectangle, to match what renderContents draws.
Rectangle Renderer::contentsBounds(const DisplayObject& obj, const Matrix& localToTarget, double filterScale) {
    return innerBounds(obj, localToTarget, filterScale, false);
}

} // namespace ambrel
