// The stage's input side: pointer targeting, over/out and roll tracking,
// press/release/click, dragging, keys and text to the focus.
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Mouse.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <algorithm>

namespace ambrel {

namespace {

// The limit is inclusive: a gap of exactly 500 ms still makes a double click.
constexpr double kDoubleClickMs = 500;

struct Hit {
    // True with a null target means content was struck but nothing enabled claimed it; the caller
    // then decides who gets it.
    bool hit = false;
    std::shared_ptr<InteractiveObject> target;
};

// The pointer target inside o at a point of o's parent space. A hit on
// content that no enabled interactive object claims goes to the nearest
// enabled ancestor; objects with mouseEnabled false are passed through.
Hit findTarget(const DisplayObjectRef& o, Point inParent) {
    // An object serving as a mask is never a target itself.
    if (!o->visible() || o->maskOwner()) return {};
    Point local = o->localToParent().inverted().apply(inParent);
    if (o->scrollRect() && !o->scrollRect()->contains(local.x, local.y)) return {};
    if (auto m = o->mask()) {
        // The mask is tested in global coordinates, because it need not share this object's space.
        Point g = o->concatenatedMatrix().apply(local);
        if (!m->hitTestPoint(g.x, g.y, true)) return {};
    }
    auto io = std::dynamic_pointer_cast<InteractiveObject>(o);
    bool adopts = io && io->mouseEnabled();
    auto* c = o->asContainer();

    // With a hit area set, the object's own content is not tested. Children still come first, but
    // one counts only if it yields a target; otherwise the area alone decides.
    if (auto* sp = dynamic_cast<Sprite*>(o.get()); sp && sp->hitArea()) {
        auto area = sp->hitArea();
        if (c && c->mouseChildren()) {
            auto& kids = c->children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                if (*it == area) continue;
                auto r = findTarget(*it, local);
                if (r.target) return r;
            }
        }
        // The hit area counts by its shapes alone: visibility and alpha do not matter.
        Point g = o->concatenatedMatrix().apply(local);
        if (!area->hitTestPoint(g.x, g.y, true)) return {};
        return {true, adopts ? io : nullptr};
    }

    bool any = false;
    if (c) {
        auto kids = c->children();
        // The last child is tried first, so the topmost object wins.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto r = findTarget(*it, local);
            if (r.target) {
                // With mouseChildren off the child's target is discarded and the hit is credited
                // to this container.
                if (c->mouseChildren()) return r;
                any = true;
                break;
            }
            if (r.hit) {
                any = true;
                // A container that cannot adopt the hit keeps searching, since a sibling further
                // back may still yield a real target.
                if (adopts) break;
            }
        }
    }
    if (!any) any = o->hitTestContent(local.x, local.y, true);
    return {any, any && adopts ? io : nullptr};
}

// The object and its ancestors, innermost first.
std::vector<std::shared_ptr<InteractiveObject>> chainOf(const std::shared_ptr<InteractiveObject>& o) {
    std::vector<std::shared_ptr<InteractiveObject>> out;
    if (!o) return out;
    out.push_back(o);
    for (auto p = o->parent(); p; p = p->parent()) out.push_back(p);
    return out;
}

bool inChain(const std::vector<std::shared_ptr<InteractiveObject>>& chain, const InteractiveObject* o) {
    return std::any_of(chain.begin(), chain.end(), [&](const auto& x) { return x.get() == o; });
}

} // namespace

std::shared_ptr<InteractiveObject> Stage::pointerTarget(Point stagePt) {
    auto kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto r = findTarget(*it, stagePt);
        // An unclaimed hit does not end the search here either; the next child behind gets its
        // turn.
        if (r.target) return r.target;
    }
    // The stage itself is the fallback, so the result is never null.
    return self<InteractiveObject>();
}

void Stage::dispatchMouse(const std::string& type, const std::shared_ptr<InteractiveObject>& target, bool bubbles,
                          const std::shared_ptr<InteractiveObject>& related, int delta) {
    if (!target) return;
    // Local coordinates are worked out afresh for each target, because one pointer move can notify
    // several objects in different spaces.
    Point local = target->globalToLocal(mouse_);
    auto e = std::make_shared<MouseEvent>(type, bubbles, false, local.x, local.y, related, modifiers_.ctrl,
                                          modifiers_.alt, modifiers_.shift, buttonDown_, delta);
    e->stageX = mouse_.x;
    e->stageY = mouse_.y;
    target->dispatchEvent(e);
}

// Moving from A to its sibling B under parent P sends out to A, roll-out to A, roll-over to B and
// over to B. P is in both chains and so gets no roll event of its own.
void Stage::updateOver(const std::shared_ptr<InteractiveObject>& target) {
    auto old = over_.lock();
    if (old == target) return;
    // Stored before any event goes out, so a listener that causes another update compares against
    // the new target.
    over_ = target;
    auto oldChain = chainOf(old);
    auto newChain = chainOf(target);
    if (old) dispatchMouse(MouseEvent::MOUSE_OUT, old, true, target);
    for (auto& o : oldChain)
        if (!inChain(newChain, o.get())) dispatchMouse(MouseEvent::ROLL_OUT, o, false, target);
    // Roll-over runs from the outermost object inwards, the reverse of roll-out.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!inChain(oldChain, it->get())) dispatchMouse(MouseEvent::ROLL_OVER, *it, false, old);
    if (target) dispatchMouse(MouseEvent::MOUSE_OVER, target, true, old);
}

void Stage::pointerMove(double screenX, double screenY) {
    mouse_ = screenToStage({screenX, screenY});
    // The dragged sprite moves first, so that targeting sees it in its new place.
    moveDragged();
    auto t = pointerTarget(mouse_);
    updateOver(t);
    dispatchMouse(MouseEvent::MOUSE_MOVE, t, true);
}

void Stage::pointerDown(double screenX, double screenY) {
    Point p = screenToStage({screenX, screenY});
    // A press at a new point, or with nothing under the pointer yet, first plays the move that
    // would have led there.
    if (!(p == mouse_) || !over_.lock()) pointerMove(screenX, screenY);
    buttonDown_ = true;
    // Looked up again, because listeners of the move may have changed the display list.
    auto t = pointerTarget(mouse_);
    updateOver(t);
    // A press on editable text gives it the keyboard focus.
    for (std::shared_ptr<DisplayObject> o = t; o && o.get() != this; o = o->parent()) {
        auto io = std::dynamic_pointer_cast<InteractiveObject>(o);
        if (io && io->takesFocusOnPress()) {
            setFocus(io);
            break;
        }
    }
    pressed_ = t;
    dispatchMouse(MouseEvent::MOUSE_DOWN, t, true);
}

void Stage::pointerUp(double screenX, double screenY) {
    Point p = screenToStage({screenX, screenY});
    if (!(p == mouse_)) pointerMove(screenX, screenY);
    // Cleared before dispatching, so the release event already reports the button as up.
    buttonDown_ = false;
    auto t = pointerTarget(mouse_);
    updateOver(t);
    dispatchMouse(MouseEvent::MOUSE_UP, t, true);
    auto pressed = pressed_.lock();
    // Forgetting the press means one press gives at most one click.
    pressed_.reset();
    if (!pressed) return;
    // Released over something else: the pressed object is told, and no click follows.
    if (pressed != t) {
        dispatchMouse(MouseEvent::RELEASE_OUTSIDE, pressed, true);
        return;
    }
    double now = Runtime::instance().nowMs();
    // Clicks at 1000 and 1400 ms on the same object are 400 ms apart, so the second arrives as a
    // double click instead of a click. Clearing lastClick_ then makes a third click at 1600 ms an
    // ordinary one.
    if (t->doubleClickEnabled() && lastClick_.lock() == t && now - lastClickMs_ <= kDoubleClickMs) {
        lastClick_.reset();
        dispatchMouse(MouseEvent::DOUBLE_CLICK, t, true);
        return;
    }
    lastClick_ = t;
    lastClickMs_ = now;
    dispatchMouse(MouseEvent::CLICK, t, true);
}

void Stage::pointerWheel(double screenX, double screenY, int delta) {
    Point p = screenToStage({screenX, screenY});
    if (!(p == mouse_)) pointerMove(screenX, screenY);
    dispatchMouse(MouseEvent::MOUSE_WHEEL, pointerTarget(mouse_), true, nullptr, delta);
}

void Stage::pointerLeave() {
    // With no new target, the whole old chain gets its roll-out events.
    updateOver(nullptr);
    dispatchEvent(std::make_shared<Event>(Event::MOUSE_LEAVE));
}

void Stage::keyDown(int keyCode, int charCode) {
    std::shared_ptr<InteractiveObject> target = focus();
    if (!target) target = self<InteractiveObject>();
    auto e = std::make_shared<KeyboardEvent>(KeyboardEvent::KEY_DOWN, true, true, static_cast<unsigned>(charCode),
                                             static_cast<unsigned>(keyCode), 0, modifiers_.ctrl, modifiers_.alt,
                                             modifiers_.shift);
    // The default action runs only when dispatchEvent returns true, so listeners get their say
    // first.
    if (target->dispatchEvent(e)) target->keyDownDefault(*e);
}

void Stage::keyUp(int keyCode, int charCode) {
    std::shared_ptr<InteractiveObject> target = focus();
    if (!target) target = self<InteractiveObject>();
    target->dispatchEvent(std::make_shared<KeyboardEvent>(
        KeyboardEvent::KEY_UP, true, false, static_cast<unsigned>(charCode), static_cast<unsigned>(keyCode), 0,
        modifiers_.ctrl, modifiers_.alt, modifiers_.shift));
}

void Stage::textInput(const std::string& utf8) {
    auto target = focus();
    // Unlike keys, text does not fall back to the stage when nothing has the focus.
    if (!target || utf8.empty()) return;
    if (target->dispatchEvent(std::make_shared<TextEvent>(TextEvent::TEXT_INPUT, true, true, utf8)))
        target->textInputDefault(utf8);
}

std::string Stage::effectiveCursor() const {
    const auto& c = Mouse::cursor();
    // An explicitly chosen cursor wins; "auto" searches outwards from the object under the pointer
    // for a button.
    if (c != "auto") return c;
    for (std::shared_ptr<DisplayObject> o = over_.lock(); o; o = o->parent()) {
        auto* sp = dynamic_cast<Sprite*>(o.get());
        if (sp && sp->buttonMode() && sp->useHandCursor()) return "button";
    }
    return "arrow";
}

// --- dragging ---

void Stage::beginDrag(const std::shared_ptr<Sprite>& s, bool lockCenter, const std::optional<Rectangle>& bounds) {
    if (!s) return;
    Drag d;
    d.sprite = s;
    d.lockCenter = lockCenter;
    d.bounds = bounds;
    if (!lockCenter) {
        auto p = s->parent();
        Point pp = p ? p->globalToLocal(mouse_) : mouse_;
        // The grip is kept in parent space: pointer at 50 and sprite at 30 give 20, so a pointer
        // at 80 later puts the sprite at 60.
        d.offset = {pp.x - s->x(), pp.y - s->y()};
    }
    drag_ = d;
    // Applied at once, so a locked centre or the bounds take effect before the pointer next moves.
    moveDragged();
}

void Stage::endDrag(const Sprite* s) {
    if (!drag_) return;
    auto cur = drag_->sprite.lock();
    // A sprite that is not being dragged cannot end another's drag, but a drag whose sprite is
    // gone is cleared by any call.
    if (!cur || cur.get() == s) drag_.reset();
}

void Stage::moveDragged() {
    if (!drag_) return;
    auto s = drag_->sprite.lock();
    // Leaving this stage ends the drag for good; adding the sprite back does not resume it.
    if (!s || s->stage().get() != this) {
        drag_.reset();
        return;
    }
    auto p = s->parent();
    Point pp = p ? p->globalToLocal(mouse_) : mouse_;
    double x = pp.x - drag_->offset.x, y = pp.y - drag_->offset.y;
    if (drag_->bounds) {
        const auto& b = *drag_->bounds;
        // The edges are ordered first, because a rectangle of negative size would break the
        // clamp's rule that low is not above high.
        x = std::clamp(x, std::min(b.left(), b.right()), std::max(b.left(), b.right()));
        y = std::clamp(y, std::min(b.top(), b.bottom()), std::max(b.top(), b.bottom()));
    }
    s->setX(x);
    s->setY(y);
}

} // namespace ambrel
