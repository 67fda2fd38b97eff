/*
 * Holds a display object's placement, look and position in the tree, and answers bounds and hit
 * questions from them. A setter that finds a real change stores it and calls invalidate, which
 * raises version counters up the parent chain and marks the stage when the chain ends in one.
 * Geometry rests on localToParent: concatenatedMatrix chains it up to the top of the tree, and
 * bounds, point conversion and hit tests work from that. Objects made while a movie's context is
 * current are also listed in a shared table, from which the context's stop handler detaches them
 * from parents the movie did not make.
 */
#include "platform/display/DisplayObject.h"

#include "platform/core/ClassDef.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Filters.h"
#include "platform/display/Stage.h"
#include "platform/display/StageDamage.h"
#include "platform/geom/GeomObjects.h"

#include <cmath>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace ambrel {

namespace {

// Numbers the default names: the first object built is "instance1".
std::uint64_t nextInstance = 1;

// Brings an angle into (-180, 180], and a non-finite one to 0. 270 becomes -90, 540 becomes 180,
// and -180 becomes 180 because the lower end is excluded.
double normalizeDegrees(double deg) {
    if (!std::isfinite(deg)) return 0;
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    else if (deg <= -180) deg += 360;
    return deg;
}

constexpr double kDegToRad = std::numbers::pi / 180.0;

} // namespace

namespace {

// Display objects made by each movie's code, so that stopping the movie can
// take down what it put into other movies' trees (a layer on the stage).
struct MadeBy {
    // Weak, so the table does not keep a stopped movie's context alive, and an expired one shows
    // that the key's address has been reused.
    std::weak_ptr<ExecutionContext> context;
    // Plain pointers: the constructor enters each object and the destructor takes it out again.
    std::unordered_set<DisplayObject*> objects;
};

std::unordered_map<ExecutionContext*, MadeBy>& madeBy() {
    // Never destroyed: display objects kept in statics may go after it at exit.
    static auto* m = new std::unordered_map<ExecutionContext*, MadeBy>();
    return *m;
}

// Works in two passes. Strong references are gathered first, so that no object dies while the set
// is being walked; an object without a shared owner cannot be locked and is passed over.
void takeDownObjectsOf(ExecutionContext* ctx) {
    auto it = madeBy().find(ctx);
    if (it == madeBy().end()) return;
    std::vector<std::shared_ptr<DisplayObject>> alive;
    for (auto* o : it->second.objects)
        if (auto sp = std::static_pointer_cast<DisplayObject>(o->weak_from_this().lock()))
            alive.push_back(std::move(sp));
    // The entry goes before any removal, so destructors that run later find nothing to erase.
    madeBy().erase(it);
    std::unordered_set<const DisplayObject*> mine;
    for (auto& o : alive) mine.insert(o.get());
    for (auto& o : alive) {
        auto parent = o->parent();
        // Objects inside the movie's own tree go with it; only those placed
        // under someone else's objects are removed.
        if (parent && !mine.count(parent.get())) parent->removeChild(o);
    }
}

} // namespace

DisplayObject::DisplayObject() : name_("instance" + std::to_string(nextInstance++)) {
    auto ctx = ExecutionContext::current();
    if (ctx == ExecutionContext::root()) return;
    // For a context's first object this makes an empty entry, whose expired context leads into the
    // branch below; later objects skip it, so the stop handler is registered once per entry.
    auto& entry = madeBy()[ctx.get()];
    if (entry.context.expired() || entry.context.lock() != ctx) {
        // A new context (perhaps at the address of a freed one).
        entry.objects.clear();
        entry.context = ctx;
        // The handler uses this pointer only as a table key and never follows it.
        ExecutionContext* raw = ctx.get();
        ctx->onStop([raw] { takeDownObjectsOf(raw); });
    }
    entry.objects.insert(this);
    ownerContext_ = ctx.get();
}

DisplayObject::~DisplayObject() {
    // A mask let go is drawn again.
    if (mask_) {
        mask_->maskOwner_.reset();
        mask_->invalidate();
    }
    // The context itself may be gone by now, but its address is only looked up, not followed.
    if (ownerContext_) {
        auto it = madeBy().find(ownerContext_);
        if (it != madeBy().end()) it->second.objects.erase(this);
    }
}

Rectangle DisplayObject::contentBounds() const { return {}; }
Rectangle DisplayObject::contentRect() const { return contentBounds(); }
bool DisplayObject::hitTestContent(double, double, bool) const { return false; }
void DisplayObject::drawContent(cairo_t*, const RenderState&) const {}
bool DisplayObject::drawsAlikeClipped(const Matrix&) const { return false; }

void DisplayObject::invalidate() { markSubtreeChanged(); }

RenderRecord& DisplayObject::renderRecord() const {
    if (!renderRecord_) renderRecord_ = std::make_unique<RenderRecord>();
    return *renderRecord_;
}

// Raises the masked object's counter directly instead of calling this method on it. The mark
// therefore crosses one mask link at most, and two objects that mask each other cannot recurse
// without end.
void DisplayObject::markSubtreeChanged() {
    ++ownVersion_;
    markChildrenChanged();
    // A mask's change shows through the object it masks.
    if (auto owner = maskOwner_.lock(); owner && owner.get() != this) {
        ++owner->ownVersion_;
        owner->markChildrenChanged();
    }
}

// Climbs the plain parent pointers, which also works while an object is still under construction
// and has no shared owner. For a shape in a layer on the stage, three subtree counters rise, and
// no ownVersion_ does.
void DisplayObject::markChildrenChanged() {
    DisplayObject* o = this;
    DisplayObject* top = this;
    while (o) {
        ++o->subtreeVersion_;
        top = o;
        o = o->parent_;
    }
    if (auto* st = top->asStage()) st->markChanged();
}

// --- transform ---

void DisplayObject::rebuildMatrix() {
    // (a, b) is the x axis turned by skewY_, (c, d) the y axis turned by skewX_; tx and ty stay as
    // they are. With scales 2 and 1 and both skews at 90 degrees, the result is a=0, b=2, c=-1,
    // d=0.
    matrix_.a = scaleX_ * std::cos(skewY_);
    matrix_.b = scaleX_ * std::sin(skewY_);
    matrix_.c = -scaleY_ * std::sin(skewX_);
    matrix_.d = scaleY_ * std::cos(skewX_);
    invalidate();
}

void DisplayObject::setX(double v) {
    // NaN needs its own test: it equals nothing, so it would pass the comparison and spread into
    // every matrix built from this one.
    if (!std::isfinite(v) || v == matrix_.tx) return;
    matrix_.tx = v;
    invalidate();
}

void DisplayObject::setY(double v) {
    if (!std::isfinite(v) || v == matrix_.ty) return;
    matrix_.ty = v;
    invalidate();
}

void DisplayObject::setScaleX(double v) {
    if (!std::isfinite(v) || v == scaleX_) return;
    scaleX_ = v;
    rebuildMatrix();
}

void DisplayObject::setScaleY(double v) {
    if (!std::isfinite(v) || v == scaleY_) return;
    scaleY_ = v;
    rebuildMatrix();
}

double DisplayObject::rotation() const { return normalizeDegrees(skewY_ / kDegToRad); }

void DisplayObject::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    double rad = normalizeDegrees(degrees) * kDegToRad;
    if (rad == skewY_) return;
    // Both skews move by the same step, so a shear survives the turn. With skewX at 10 and skewY
    // at 30 degrees, setting 50 gives 30 and 50.
    double delta = rad - skewY_;
    skewX_ += delta;
    skewY_ = rad;
    rebuildMatrix();
}

void DisplayObject::setMatrix(const Matrix& m) {
    // An equal matrix changes nothing (as setX): the stage stays unmarked.
    const bool same = m == matrix_;
    matrix_ = m;
    // Scales derived here are never negative; a mirror shows up in the angles instead. For a=-1,
    // b=0, c=0, d=1 the object reads back scaleX 1 and rotation 180.
    scaleX_ = std::hypot(m.a, m.b);
    scaleY_ = std::hypot(m.c, m.d);
    skewX_ = std::atan2(-m.c, m.d);
    skewY_ = std::atan2(m.b, m.a);
    // The values read back follow the matrix; the picture changes only with it.
    if (!same) invalidate();
}

Matrix DisplayObject::localToParent() const {
    if (!scrollRect_) return matrix_;
    // The scroll rectangle's corner moves to the origin before the matrix applies. With a
    // rectangle at (10, 20) and the object at (100, 50), local (10, 20) lands on (100, 50) in the
    // parent.
    return Matrix::translation(-scrollRect_->x, -scrollRect_->y).concat(matrix_);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localToParent();
    for (auto p = parent(); p; p = p->parent()) m = m.concat(p->localToParent());
    return m;
}

// --- appearance ---

void DisplayObject::setAlpha(double v) {
    // Values are not clamped: 1.5 is stored and read back as 1.5.
    if (std::isnan(v) || v == alpha_) return;
    alpha_ = v;
    invalidate();
}

void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    invalidate();
}

ColorTransform DisplayObject::colorTransform() const {
    ColorTransform ct = colorTransform_;
    // alpha_ is the current value; the multiplier inside colorTransform_ goes stale after
    // setAlpha, so it is replaced on each read.
    ct.alphaMultiplier = alpha_;
    return ct;
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
    if (ct == colorTransform()) return;
    colorTransform_ = ct;
    alpha_ = ct.alphaMultiplier;
    invalidate();
}

ColorTransform DisplayObject::concatenatedColorTransform() const {
    ColorTransform ct = colorTransform();
    // The ancestor is the receiver here and the inner transform the argument, the reverse of the
    // matrix chain in concatenatedMatrix.
    for (auto p = parent(); p; p = p->parent()) ct = p->colorTransform().concat(ct);
    return ct;
}

void DisplayObject::setBlendMode(BlendMode m) {
    if (m == blendMode_) return;
    blendMode_ = m;
    invalidate();
}

std::vector<std::shared_ptr<BitmapFilter>> DisplayObject::filters() const {
    std::vector<std::shared_ptr<BitmapFilter>> out;
    out.reserve(filters_.size());
    for (auto& f : filters_) out.push_back(f->clone());
    return out;
}

void DisplayObject::setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& filters) {
    std::vector<std::shared_ptr<BitmapFilter>> copy;
    for (auto& f : filters)
        if (f) copy.push_back(f->clone());
    // Compares by value and in order, so assigning back an unchanged list from filters() causes no
    // redraw. Nulls were dropped from the copy above, which lets each entry be dereferenced.
    auto same = [](const std::vector<std::shared_ptr<BitmapFilter>>& a,
                   const std::vector<std::shared_ptr<BitmapFilter>>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a[i]->sameAs(*b[i])) return false;
        return true;
    };
    if (same(copy, filters_)) return;
    filters_ = std::move(copy);
    invalidate();
}

void DisplayObject::setCacheAsBitmap(bool v) {
    if (v == cacheAsBitmap_) return;
    cacheAsBitmap_ = v;
    invalidate();
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& m) {
    if (m.get() == mask_.get()) return;
    if (mask_) {
        mask_->maskOwner_.reset();
        mask_->invalidate(); // drawn again
    }
    mask_ = m;
    if (m) {
        // A mask masks one object at a time.
        if (auto prev = m->maskOwner_.lock(); prev && prev.get() != this) {
            // Cleared directly, since setMask(nullptr) on the earlier owner would also reset and
            // redraw the mask that is being handed over.
            prev->mask_.reset();
            prev->invalidate();
        }
        m->maskOwner_ = std::static_pointer_cast<DisplayObject>(weak_from_this().lock());
        m->invalidate();
    }
    invalidate();
}

void DisplayObject::setScrollRect(const std::optional<Rectangle>& r) {
    if (r == scrollRect_) return;
    scrollRect_ = r;
    invalidate();
}

void DisplayObject::setScale9Grid(const std::optional<Rectangle>& grid) {
    if (grid == scale9Grid_) return;
    scale9Grid_ = grid;
    invalidate();
}

Value DisplayObject::scale9GridValue() const {
    // Goes through the virtual getter, as the setter below does through its own, so a subclass
    // that overrides the grid is respected.
    auto g = scale9Grid();
    return g ? Coerce<Rectangle>::to(*g) : Value::null();
}

void DisplayObject::setScale9GridValue(const Value& v) {
    if (v.isNullish()) setScale9Grid(std::nullopt);
    else setScale9Grid(Coerce<Rectangle>::from(v));
}

// --- identity and place ---

namespace {

// A shared reference to an object that may not be owned yet (under construction).
template <class T> std::shared_ptr<T> refTo(const DisplayObject* o) {
    // The cast is unchecked, so the caller must already know the type: stage() tests asStage()
    // first. The result is null when there is no shared owner.
    return std::static_pointer_cast<T>(std::const_pointer_cast<Object>(o->weak_from_this().lock()));
}

} // namespace

std::shared_ptr<DisplayObjectContainer> DisplayObject::parent() const {
    return parent_ ? refTo<DisplayObjectContainer>(parent_) : nullptr;
}

std::shared_ptr<Stage> DisplayObject::stage() const {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    if (!top->asStage()) return nullptr;
    return refTo<Stage>(top);
}

std::shared_ptr<DisplayObject> DisplayObject::root() const {
    for (const DisplayObject* o = this; o; o = o->parent_) {
        // The nearest match wins: a button inside loaded content gets that content, not the
        // stage's child further up.
        if (o->asStage() || o->movieRoot_ || (o->parent_ && o->parent_->asStage())) return refTo<DisplayObject>(o);
    }
    return nullptr;
}

std::shared_ptr<EventDispatcher> DisplayObject::eventParent() const { return parent(); }

// --- size and geometry ---

Rectangle DisplayObject::subtreeBounds(const Matrix& m, bool withStrokes) const {
    // A scroll rectangle stands for the whole subtree, however large or small the content is.
    if (scrollRect_) return m.apply(*scrollRect_);
    return m.apply(withStrokes ? contentBounds() : contentRect());
}

// Measured in the parent's space, so rotation counts: a 100 by 50 box turned by 90 degrees has
// width 50.
double DisplayObject::width() const { return subtreeBounds(localToParent(), true).width; }
double DisplayObject::height() const { return subtreeBounds(localToParent(), true).height; }

void DisplayObject::setWidth(double w) {
    if (!std::isfinite(w)) return;
    double local = subtreeBounds(Matrix{}, true).width;
    if (local <= 0) return;
    // Measured against the unscaled width, and a mirrored object stays mirrored: with a local
    // width of 50 and scaleX -1, setting 100 gives -2. Empty content has returned above, which
    // avoids a division by zero.
    setScaleX((scaleX_ < 0 ? -1 : 1) * w / local);
}

void DisplayObject::setHeight(double h) {
    if (!std::isfinite(h)) return;
    double local = subtreeBounds(Matrix{}, true).height;
    if (local <= 0) return;
    setScaleY((scaleY_ < 0 ? -1 : 1) * h / local);
}

Rectangle DisplayObject::getBounds(const DisplayObject& targetSpace) const {
    // Goes up to the top of this tree, then down into targetSpace through its inverse.
    Matrix m = concatenatedMatrix().concat(targetSpace.concatenatedMatrix().inverted());
    return subtreeBounds(m, true);
}

Rectangle DisplayObject::getRect(const DisplayObject& targetSpace) const {
    Matrix m = concatenatedMatrix().concat(targetSpace.concatenatedMatrix().inverted());
    return subtreeBounds(m, false);
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

double DisplayObject::mouseX() const {
    auto st = stage();
    // Both coordinates are needed even for one result, since a rotated object mixes them.
    return st ? globalToLocal({st->stageMouseX(), st->stageMouseY()}).x : 0;
}

double DisplayObject::mouseY() const {
    auto st = stage();
    return st ? globalToLocal({st->stageMouseX(), st->stageMouseY()}).y : 0;
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
    if (!shapeFlag) return subtreeBounds(concatenatedMatrix(), true).contains(x, y);
    Matrix parentToGlobal;
    if (auto p = parent()) parentToGlobal = p->concatenatedMatrix();
    // hitSubtree expects a point in the parent's space; without a parent the identity matrix
    // serves. Visibility is ignored, so a hidden mask still clips when hitSubtree asks it through
    // this method.
    return hitSubtree(parentToGlobal.inverted().apply(Point{x, y}), false);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return subtreeBounds(concatenatedMatrix(), true).intersects(other.subtreeBounds(other.concatenatedMatrix(), true));
}

bool DisplayObject::hitSubtree(Point inParent, bool respectVisible) const {
    if (respectVisible && !visible_) return false;
    Point local = localToParent().inverted().apply(inParent);
    if (scrollRect_ && !scrollRect_->contains(local.x, local.y)) return false;
    if (mask_) {
        // The mask may sit elsewhere in the tree, so the point travels through the common top
        // space.
        Point g = concatenatedMatrix().apply(local);
        if (!mask_->hitTestPoint(g.x, g.y, true)) return false;
    }
    if (auto* c = asContainer()) {
        auto& kids = c->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            // Masks are passed over only when visibility counts; a plain hitTestPoint on the
            // container includes them.
            if (respectVisible && (*it)->maskOwner()) continue;
            // This object's local space is the child's parent space, so the point is passed on as
            // it is.
            if ((*it)->hitSubtree(local, respectVisible)) return true;
        }
    }
    return hitTestContent(local.x, local.y, true);
}

// The members every display class shares, declared once here.
ClassRef DisplayObject::declareClass(ApplicationDomain& domain) {
    using D = DisplayObject;
    // Width and height are bound through pointers to virtual methods, so a subclass with its own
    // box is reached without declaring them again.
    return ClassBuilder<D>(kClassName)
        .base(EventDispatcher::kClassName)
        .property("x", &D::x, &D::setX)
        .property("y", &D::y, &D::setY)
        .property("scaleX", &D::scaleX, &D::setScaleX)
        .property("scaleY", &D::scaleY, &D::setScaleY)
        .property("rotation", &D::rotation, &D::setRotation)
        .property("alpha", &D::alpha, &D::setAlpha)
        .property("visible", &D::visible, &D::setVisible)
        .property("width", &D::width, &D::setWidth)
        .property("height", &D::height, &D::setHeight)
        .property("scale9Grid", &D::scale9GridValue, &D::setScale9GridValue)
        .methodRaw("getName", [](D& o, const Args&) { return Value(o.name()); })
        .registerIn(domain);
}

} // namespace ambrel
