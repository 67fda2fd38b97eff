#include "platform/display/StageDamage.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace ambrel::damage {

namespace {

using FilterList = std::vector<std::shared_ptr<BitmapFilter>>;

// Whole pixels covering r.
Rectangle roundOut(const Rectangle& r) {
    if (r.isEmpty()) return {};
    double l = std::floor(r.x), t = std::floor(r.y), rr = std::ceil(r.right()), b = std::ceil(r.bottom());
    return {l, t, rr - l, b - t};
}

struct MaskState {
    Matrix matrix;
    std::uint64_t version = 0;
};

MaskState maskStateOf(const DisplayObject& o, const DisplayObject& mask) {
    return {mask.concatenatedMatrix().concat(o.concatenatedMatrix().inverted()), mask.subtreeVersion()};
}

struct Walk {
    std::uint64_t serial;
    double filterScale;
    std::vector<Rectangle> damaged;
    std::vector<const FilterList*> filtersAbove; // outermost first
    std::vector<std::weak_ptr<DisplayObject>>& masked;

    void add(Rectangle r) {
        if (r.isEmpty()) return;
        for (auto it = filtersAbove.rbegin(); it != filtersAbove.rend() && !r.isEmpty(); ++it)
            for (auto& f : **it) r = f->outputRect(r, filterScale);
        if (!r.isEmpty()) damaged.push_back(r);
    }

    // The subtree's covered pixels now. `covered`: something above already
    // damaged all of this subtree, old and new; `fresh`: the object is new
    // in its parent or changed places with a sibling.
    Rectangle visit(const DisplayObject& o, const Matrix& parentM, const ColorTransform& parentCT, bool covered,
                    bool fresh) {
        RenderRecord& rec = o.renderRecord();
        const bool known = rec.serial == serial;
        if (!o.visible() || o.maskOwner()) {
            // Not drawn: what it covered is uncovered; back on, it is new.
            if (known && !covered) add(rec.bounds);
            rec.serial = 0;
            return {};
        }
        const std::uint64_t subtreeVersion = o.subtreeVersion(), ownVersion = o.ownVersion();
        const Matrix m = o.localToParent().concat(parentM);
        const ColorTransform ct = parentCT.concat(o.colorTransform());
        const auto mask = o.mask();
        Matrix maskMatrix;
        std::uint64_t maskVersion = 0;
        if (mask) {
            MaskState ms = maskStateOf(o, *mask);
            maskMatrix = ms.matrix;
            maskVersion = ms.version;
            if (!rec.masked || !known)
                masked.push_back(std::static_pointer_cast<DisplayObject>(
                    std::const_pointer_cast<Object>(o.weak_from_this().lock())));
        }
        const bool same = known && !fresh && rec.ownVersion == ownVersion && rec.matrix == m &&
                          rec.colorTransform == ct && rec.masked == bool(mask) &&
                          (!mask || (rec.maskMatrix == maskMatrix && rec.maskVersion == maskVersion));
        if (same && rec.subtreeVersion == subtreeVersion) return rec.bounds;

        const bool damageSelf = !same && !covered;
        if (damageSelf && known) add(rec.bounds);

        Rectangle r;
        Rectangle cb = o.contentBounds();
        if (cb.width > 0 || cb.height > 0) r = m.apply(cb).inflated(2, 2); // as the renderer: antialiasing
        std::vector<RenderRecord::Child> children;
        if (auto* c = o.asContainer()) {
            const bool filtered = !o.filterList().empty();
            if (filtered) filtersAbove.push_back(&o.filterList());
            r = r.unite(visitChildren(*c, rec, m, ct, covered || !same, children));
            if (filtered) filtersAbove.pop_back();
        }
        if (o.scrollRect()) r = r.intersection(m.apply(*o.scrollRect()));
        for (auto& f : o.filterList())
            if (!r.isEmpty()) r = f->outputRect(r, filterScale);
        if (damageSelf) add(r);

        rec.serial = serial;
        rec.subtreeVersion = subtreeVersion;
        rec.ownVersion = ownVersion;
        rec.matrix = m;
        rec.colorTransform = ct;
        rec.masked = bool(mask);
        rec.maskMatrix = maskMatrix;
        rec.maskVersion = maskVersion;
        rec.bounds = r;
        rec.children = std::move(children);
        return r;
    }

    Rectangle visitChildren(const DisplayObjectContainer& c, const RenderRecord& rec, const Matrix& m,
                            const ColorTransform& ct, bool covered, std::vector<RenderRecord::Child>& out) {
        const auto kids = c.children(); // a copy: bounds may lay text out
        static const std::vector<RenderRecord::Child> none;
        const auto& before = rec.serial == serial ? rec.children : none;
        // Where each child stood in the last frame (-1: new). The list is
        // usually the same, so the index is built only when it is not.
        std::vector<long> oldIndex(kids.size(), -1);
        bool sameList = kids.size() == before.size();
        for (std::size_t i = 0; sameList && i < kids.size(); ++i) sameList = kids[i]->objectId() == before[i].id;
        std::vector<bool> kept(before.size(), sameList);
        if (sameList) {
            for (std::size_t i = 0; i < kids.size(); ++i) oldIndex[i] = long(i);
        } else {
            std::unordered_map<std::uint64_t, std::size_t> at;
            at.reserve(before.size());
            for (std::size_t i = 0; i < before.size(); ++i) at.emplace(before[i].id, i);
            for (std::size_t i = 0; i < kids.size(); ++i)
                if (auto it = at.find(kids[i]->objectId()); it != at.end()) {
                    oldIndex[i] = long(it->second);
                    kept[it->second] = true;
                }
        }
        // A child changed places with a sibling when one before it now
        // stood after it then, or one after it now stood before it.
        std::vector<bool> fresh(kids.size(), false);
        if (!sameList) {
            long maxBefore = -1;
            for (std::size_t i = 0; i < kids.size(); ++i) {
                if (oldIndex[i] < 0) {
                    fresh[i] = true;
                    continue;
                }
                if (oldIndex[i] < maxBefore) fresh[i] = true;
                maxBefore = std::max(maxBefore, oldIndex[i]);
            }
            long minAfter = std::numeric_limits<long>::max();
            for (std::size_t i = kids.size(); i-- > 0;) {
                if (oldIndex[i] < 0) continue;
                if (oldIndex[i] > minAfter) fresh[i] = true;
                minAfter = std::min(minAfter, oldIndex[i]);
            }
        }
        Rectangle r;
        out.reserve(kids.size());
        for (std::size_t i = 0; i < kids.size(); ++i) {
            Rectangle b = visit(*kids[i], m, ct, covered, fresh[i]);
            out.push_back({kids[i]->objectId(), b});
            r = r.unite(b);
        }
        if (!covered)
            for (std::size_t i = 0; i < before.size(); ++i)
                if (!kept[i]) add(before[i].bounds);
        return r;
    }
};

double areaOf(const Rectangle& r) { return r.isEmpty() ? 0 : r.width * r.height; }

} // namespace

std::vector<Rectangle> collect(Stage& stage, const Matrix& stageToScreen, double filterScale) {
    Stage::LastFrame& last = stage.lastFrame();
    const std::uint64_t serial = last.serial;
    // A mask that moved or changed under other parents: its object is
    // marked changed, so that the walk reaches it.
    auto& masked = last.masked;
    std::erase_if(masked, [&](const std::weak_ptr<DisplayObject>& weak) {
        auto o = weak.lock();
        if (!o) return true;
        const RenderRecord& rec = o->renderRecord();
        auto mask = o->mask();
        if (rec.serial != serial || !rec.masked || !mask) {
            if (rec.serial == serial && rec.masked) o->invalidate(); // its mask went
            return !mask;
        }
        MaskState now = maskStateOf(*o, *mask);
        if (!(now.matrix == rec.maskMatrix) || now.version != rec.maskVersion) o->invalidate();
        return false;
    });
    Walk w{serial, filterScale, {}, {}, masked};
    // The stage itself draws only its colour, which a full frame covers.
    RenderRecord& rec = stage.renderRecord();
    std::vector<RenderRecord::Child> children;
    w.visitChildren(stage, rec, stageToScreen, ColorTransform{}, false, children);
    rec.serial = serial;
    rec.children = std::move(children);
    return std::move(w.damaged);
}

std::vector<Rectangle> merge(const std::vector<Rectangle>& damaged, const Rectangle& target, std::size_t maxCount) {
    std::vector<Rectangle> rects;
    rects.reserve(damaged.size());
    for (auto& d : damaged) {
        Rectangle r = roundOut(d).intersection(target);
        if (!r.isEmpty()) rects.push_back(r);
    }
    // Many small changes: their bounding box is as good as any merge.
    constexpr std::size_t kManyRects = 64;
    if (rects.size() > kManyRects) {
        Rectangle all;
        for (auto& r : rects) all = all.unite(r);
        return {all};
    }
    // Join the pair whose union wastes least, while a pair's union costs
    // nothing (it overlaps or touches) or there are too many rectangles.
    while (rects.size() > 1) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t bi = 0, bj = 0;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                double waste = areaOf(rects[i].unite(rects[j])) - areaOf(rects[i]) - areaOf(rects[j]);
                if (waste < best) best = waste, bi = i, bj = j;
            }
        if (best > 0 && rects.size() <= maxCount) break;
        rects[bi] = rects[bi].unite(rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
    return rects;
}

double area(const std::vector<Rectangle>& rects) {
    double a = 0;
    for (auto& r : rects) a += areaOf(r);
    return a;
}

} // namespace ambrel::damage
