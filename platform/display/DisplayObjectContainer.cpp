/*
 * Keeps an ordered list of shared child references in step with each child's parent pointer.
 * insertChild and detachChild change both sides together. The public add and remove calls wrap
 * them with checks and synchronous events. Because a listener may add, move or remove objects
 * during a dispatch, the code looks at the parent and the stage again after sending an event.
 * Bounds and point queries walk the same list from the bottom child to the top one, converting
 * coordinates at each level.
 */
#include "platform/display/DisplayObjectContainer.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/display/Stage.h"

#include <algorithm>

namespace ambrel {

namespace {

// The subtree in notice order: each object before its children.
void collect(const DisplayObjectRef& o, std::vector<DisplayObjectRef>& out) {
    out.push_back(o);
    if (auto* c = o->asContainer())
        for (auto& k : c->children()) collect(k, out);
}

// Sends a stage notice to every object of the subtree that is (still, or
// already) where the notice says: listeners may move objects meanwhile.
void notifySubtree(const DisplayObjectRef& root, const char* type, bool wantOnStage) {
    // Copying the references first keeps the objects alive and the walk valid while listeners
    // change the child lists.
    std::vector<DisplayObjectRef> all;
    collect(root, all);
    for (auto& o : all) {
        if ((o->stage() != nullptr) != wantOnStage) continue;
        o->dispatchEvent(std::make_shared<Event>(type));
    }
}

// This and notAChild always throw, so callers rely on the lines after such a call seeing valid
// input only.
void rangeError() { throw RangeError("Error #2006: The supplied index is out of bounds.", 2006); }

void notAChild() {
    throw ArgumentError("Error #2025: The supplied DisplayObject must be a child of the caller.", 2025);
}

} // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children may outlive the container through other references and must not keep a pointer to
    // it.
    for (auto& c : children_) c->setParentInternal(nullptr);
}

// Runs before anything is changed, so a refused child stays where it was. The self test comes
// before contains, which is also true for the object itself and would give the other error.
void DisplayObjectContainer::checkAddable(const DisplayObjectRef& child) const {
    if (!child) throw TypeError("Error #2007: Parameter child must be non-null.", 2007);
    if (child.get() == this) throw ArgumentError("Error #2024: An object cannot be added as a child of itself.", 2024);
    if (child->asStage()) throw ArgumentError("Error #2069: The Stage cannot be added as a child.", 2069);
    if (auto* c = child->asContainer(); c && c->contains(this))
        throw ArgumentError("Error #2150: An object cannot be added as a child of one of it's children (or children's "
                            "children, etc.).",
                            2150);
}

DisplayObjectRef DisplayObjectContainer::addChild(const DisplayObjectRef& child) {
    checkAddable(child);
    if (child->parentObject() == this) {
        // The child is already counted, so the top position is numChildren() - 1 and not
        // numChildren().
        setChildIndex(child, numChildren() - 1);
        return child;
    }
    return addChildAt(child, numChildren());
}

DisplayObjectRef DisplayObjectContainer::addChildAt(const DisplayObjectRef& child, int index) {
    checkAddable(child);
    if (child->parentObject() == this) {
        setChildIndex(child, index);
        return child;
    }
    // An index equal to numChildren() is allowed here and appends. For an object that is already a
    // child, setChildIndex accepts one less.
    if (index < 0 || index > numChildren()) rangeError();
    // An object has one parent at a time, so the old one lets go first, with its own events.
    if (auto* old = child->parentObject()) {
        old->removeChild(child);
        // A listener of the removal may have placed it elsewhere already.
        if (auto* again = child->parentObject(); again && again != this) again->detachChild(child);
        if (child->parentObject() == this) {
            // A removal listener may have added the child here itself; then it only needs moving,
            // as a second insert would list it twice.
            setChildIndex(child, std::clamp(index, 0, numChildren() - 1));
            return child;
        }
    }
    // The index was checked before the removal events, whose listeners may have shrunk this list.
    // With index 3 of 3 children and two removed meanwhile, the clamp gives 1.
    insertChild(child, std::clamp(index, 0, numChildren()));
    child->dispatchEvent(std::make_shared<Event>(Event::ADDED, true));
    // If an "added" listener took the child away again, the stage notice is skipped.
    if (child->parentObject() == this && stage()) notifySubtree(child, Event::ADDED_TO_STAGE, true);
    return child;
}

// Sends no events and checks nothing: the index must lie in 0..numChildren() and the child must
// have no other parent.
void DisplayObjectContainer::insertChild(const DisplayObjectRef& child, int index) {
    children_.insert(children_.begin() + index, child);
    child->setParentInternal(this);
    markChildrenChanged();
}

void DisplayObjectContainer::detachChild(const DisplayObjectRef& child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The argument may refer to an element of children_ itself, so a copy holds the object across
    // the erase.
    auto keep = child;
    children_.erase(it);
    keep->setParentInternal(nullptr);
    markChildrenChanged();
}

DisplayObjectRef DisplayObjectContainer::removeChild(const DisplayObjectRef& child) {
    if (!child) throw TypeError("Error #2007: Parameter child must be non-null.", 2007);
    // The parent pointer decides membership here, without searching the list.
    if (child->parentObject() != this) notAChild();
    auto keep = child;
    // The child is still attached while this is sent, so the event can bubble through its old
    // ancestors.
    child->dispatchEvent(std::make_shared<Event>(Event::REMOVED, true));
    // The notices go out while the subtree is still on the stage.
    if (child->parentObject() == this && stage()) notifySubtree(child, Event::REMOVED_FROM_STAGE, true);
    if (child->parentObject() == this) detachChild(child);
    return child;
}

DisplayObjectRef DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) rangeError();
    return removeChild(children_[index]);
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex) {
    int n = numChildren();
    if (endIndex == 0x7fffffff || endIndex < 0) endIndex = n - 1;
    // An empty container returns before the range check, so clearing it never throws.
    if (n == 0) return;
    if (beginIndex < 0 || beginIndex >= n || endIndex < beginIndex || endIndex >= n) rangeError();
    // Each removal shifts the later indices and runs listeners, so the range is copied first. With
    // 5 children, begin 1 and end -1, the end becomes 4 and children 1 to 4 are copied; those
    // moved away meanwhile are skipped.
    std::vector<DisplayObjectRef> doomed(children_.begin() + beginIndex, children_.begin() + endIndex + 1);
    for (auto& c : doomed)
        if (c->parentObject() == this) removeChild(c);
}

int DisplayObjectContainer::getChildIndex(const DisplayObjectRef& child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (!child || it == children_.end()) notAChild();
    return static_cast<int>(it - children_.begin());
}

void DisplayObjectContainer::setChildIndex(const DisplayObjectRef& child, int index) {
    int from = getChildIndex(child);
    if (index < 0 || index >= numChildren()) rangeError();
    if (from == index) return;
    auto keep = child;
    // Erasing before inserting makes index the final position: moving A to 2 in A, B, C leaves B,
    // C, then gives B, C, A.
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, keep);
    markChildrenChanged();
}

void DisplayObjectContainer::swapChildren(const DisplayObjectRef& a, const DisplayObjectRef& b) {
    // Both lookups throw for an object that is no child, so nothing is swapped unless both are
    // found.
    swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    if (a < 0 || a >= numChildren() || b < 0 || b >= numChildren()) rangeError();
    if (a == b) return;
    std::swap(children_[a], children_[b]);
    markChildrenChanged();
}

bool DisplayObjectContainer::contains(const DisplayObjectRef& child) const { return contains(child.get()); }

// Climbs from the child through its parents, so the cost depends on depth and not on the size of
// this subtree.
bool DisplayObjectContainer::contains(const DisplayObject* child) const {
    if (!child) return false;
    if (child == this) return true;
    for (auto* p = child->parentObject(); p; p = p->parentObject())
        if (p == this) return true;
    return false;
}

DisplayObjectRef DisplayObjectContainer::getChildByName(const std::string& name) const {
    // Looks at direct children only; of equal names the lowest in drawing order wins.
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

DisplayObjectRef DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) rangeError();
    return children_[index];
}

Rectangle DisplayObjectContainer::subtreeBounds(const Matrix& m, bool withStrokes) const {
    // With a scroll rectangle the children add nothing to the bounds; the base result stands
    // alone.
    if (scrollRect()) return DisplayObject::subtreeBounds(m, withStrokes);
    Rectangle r = DisplayObject::subtreeBounds(m, withStrokes);
    for (auto& c : children_) r = r.unite(c->subtreeBounds(c->localToParent().concat(m), withStrokes));
    return r;
}

namespace {

// The point arrives in the parent's coordinates and is converted once per level. An object that is
// hidden, serves as a mask, or is missed by its scroll rectangle or mask drops out with its whole
// subtree.
void underPoint(const DisplayObject& o, Point inParent, std::vector<DisplayObjectRef>& out) {
    if (!o.visible() || o.maskOwner()) return;
    Point local = o.localToParent().inverted().apply(inParent);
    if (o.scrollRect() && !o.scrollRect()->contains(local.x, local.y)) return;
    if (auto m = o.mask()) {
        // The mask may sit elsewhere in the tree, so it is tested in global coordinates.
        Point g = o.concatenatedMatrix().apply(local);
        if (!m->hitTestPoint(g.x, g.y, true)) return;
    }
    // Tests the object's own content only, and before its children, which gives the bottom-up
    // order.
    if (o.hitTestContent(local.x, local.y, true))
        out.push_back(std::const_pointer_cast<DisplayObject>(o.self<DisplayObject>()));
    if (auto* c = o.asContainer())
        for (auto& k : c->children()) underPoint(*k, local, out);
}

} // namespace

std::vector<DisplayObjectRef> DisplayObjectContainer::getObjectsUnderPoint(Point stagePoint) const {
    std::vector<DisplayObjectRef> out;
    // The search starts at the children: this container is not reported, and its own visibility
    // and mask are not tested.
    Point local = concatenatedMatrix().inverted().apply(stagePoint);
    for (auto& k : children_) underPoint(*k, local, out);
    return out;
}

ClassRef DisplayObjectContainer::declareClass(ApplicationDomain& domain) {
    using C = DisplayObjectContainer;
    return ClassBuilder<C>(kClassName)
        .base(InteractiveObject::kClassName)
        .property("numChildren", &C::numChildren)
        .property("mouseChildren", &C::mouseChildren, &C::setMouseChildren)
        .registerIn(domain);
}

} // namespace ambrel
