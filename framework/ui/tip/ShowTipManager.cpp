/*
 * Shows a tip for the registered target under the pointer, keeping one tip display per style,
 * shared by the targets of that style. addTip hangs roll listeners on a target; they lead to
 * showTip, which builds or reuses the display, fills it and places it beside the target or at the
 * pointer, and to hideTip, which takes it down. Both do nothing until setup has fetched the layer.
 * current_ is the target being served, and onWatch, run on mouse moves, clears tips that have lost
 * theirs. A style that cannot be built starts a load of the tip resources.
 */
#include "framework/ui/tip/ShowTipManager.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/core/StageReferance.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/utils/Directions.h"
#include "framework/core/IManualSize.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "framework/core/TipInterfaces.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/core/TypeCast.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace com::quillsen::ui {

using ambrel::DisplayObject;
using ambrel::ObjectRef;
using ambrel::Point;
using ambrel::Value;
using toplevel::StageReferance;

namespace {

// The slot is made on first use and can be emptied again by resetForTests, after which Instance()
// builds a new manager that needs its own setup().
std::shared_ptr<ShowTipManager>& instanceSlot() {
    static std::shared_ptr<ShowTipManager> m;
    return m;
}

std::shared_ptr<DisplayObject> display(const ObjectRef& o) { return std::dynamic_pointer_cast<DisplayObject>(o); }

// A missing member becomes an empty string here, not the text form of a null value.
std::string text(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// What a target offers, from this module's components by cast and from any
// other object by its declared members.
std::string styleOf(const ObjectRef& t) {
    // A null target has the empty style, which lets storedTipOf and removeTip compare styles
    // without a test of their own.
    if (!t) return {};
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->tipStyle();
    return text(ambrel::getMember(t, "tipStyle"));
}
Value dataOf(const ObjectRef& t) {
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->tipData();
    return ambrel::getMember(t, "tipData");
}
std::string directionsOf(const ObjectRef& t) {
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->tipDirctions();
    return text(ambrel::getMember(t, "tipDirctions"));
}
int gapHOf(const ObjectRef& t) {
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->tipGapH();
    return ambrel::getMember(t, "tipGapH").toInt32();
}
int gapVOf(const ObjectRef& t) {
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->tipGapV();
    return ambrel::getMember(t, "tipGapV").toInt32();
}
bool followsOf(const ObjectRef& t) {
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->isFollowMouse();
    return ambrel::getMember(t, "isFollowMouse").toBoolean();
}
Point startPointOf(const ObjectRef& t) {
    if (auto* d = ambrel::objectCast<core::ITipedDisplay>(t.get())) return d->startPoint();
    auto p = ambrel::getMember(t, "startPoint").toObject();
    // A target that offers no start point is measured from its own origin.
    if (!p) return {0, 0};
    return {ambrel::getMember(p, "x").toNumber(), ambrel::getMember(p, "y").toNumber()};
}

// None, an empty text, 0 and false show nothing.
bool isEmptyData(const Value& v) {
    // The text "0" is not empty and does show, while the number 0 and NaN do not. An object counts
    // as data whatever it holds.
    if (v.isNullish()) return true;
    if (v.isString()) return v.toString().empty();
    if (v.isNumeric()) return v.toNumber() == 0 || std::isnan(v.toNumber());
    if (v.isBoolean()) return !v.toBoolean();
    return false;
}

// A component snaps its position to whole pixels; another module's class
// takes it through its own setters.
void place(const ObjectRef& o, double x, double y) {
    // The order matters: a component is also a display object, so the plain display branch has to
    // come last or it would take components as well.
    if (auto* c = dynamic_cast<core::Component*>(o.get())) {
        c->setX(x);
        c->setY(y);
    } else if (utils::registeredClassOf(o)) {
        ambrel::setMember(o, "x", Value(x));
        ambrel::setMember(o, "y", Value(y));
    } else if (auto d = display(o)) {
        d->setX(x);
        d->setY(y);
    }
}

// Gives the height when wantWidth is false. A size the target states by hand wins over its view
// rectangle, and that wins over the measured display size; a target with none of them counts as 0,
// so its tip is laid out around a point.
double targetWidth(const ObjectRef& t, bool wantWidth) {
    if (auto* m = dynamic_cast<tip::IManualTipTargetSize*>(t.get()))
        return wantWidth ? m->manualWidth() : m->manualHeight();
    if (tip::IManualTipTargetSize::isManualTipTargetSize(t))
        return ambrel::getMember(t, wantWidth ? "manualWidth" : "manualHeight").toNumber();
    if (auto r = instance::IManualSize::viewRectangleOf(t)) return wantWidth ? r->width : r->height;
    if (auto d = display(t)) return wantWidth ? d->width() : d->height();
    return 0;
}

} // namespace

const std::shared_ptr<ShowTipManager>& ShowTipManager::Instance() {
    auto& m = instanceSlot();
    if (!m) m = std::make_shared<ShowTipManager>();
    return m;
}

void ShowTipManager::resetForTests() {
    auto& m = instanceSlot();
    if (!m) return;
    // The tips and the stage listener go before the slot is emptied, and the roll listeners are
    // taken off the targets still alive, since these would otherwise keep them after the manager
    // is gone.
    m->removeAllTip();
    m->stopWatcher();
    for (auto& r : m->targets_) {
        if (auto t = std::dynamic_pointer_cast<ambrel::EventDispatcher>(r.target.lock())) {
            t->removeEventListener(ambrel::MouseEvent::ROLL_OVER, r.over);
            t->removeEventListener(ambrel::MouseEvent::ROLL_OUT, r.out);
        }
    }
    m.reset();
}

ShowTipManager::ShowTipManager() = default;
ShowTipManager::~ShowTipManager() = default;

void ShowTipManager::setup() { tipLayer_ = LayerManager::Instance()->getLayerByType(LayerManager::STAGE_TOP_LAYER); }

std::size_t ShowTipManager::registeredCount() const {
    // Entries of destroyed targets stay in the list until the next unregister, so they are left
    // out of the count.
    return static_cast<std::size_t>(
        std::count_if(targets_.begin(), targets_.end(), [](const Registered& r) { return !r.target.expired(); }));
}

ObjectRef ShowTipManager::tipFor(const std::string& style) const {
    auto it = tips_.find(style);
    // Null has two meanings here: the style was not tried yet, or it was tried and gave no
    // display. showTip tells them apart by looking for the key.
    return it == tips_.end() ? nullptr : it->second;
}

ObjectRef ShowTipManager::storedTipOf(const ObjectRef& target) const {
    return target ? tipFor(styleOf(target)) : nullptr;
}

void ShowTipManager::unregister(const ObjectRef& target) {
    // Nothing registered: nothing to take out (the common case, an element
    // without a tip disposed).
    if (targets_.empty()) return;
    auto dispatcher = std::dynamic_pointer_cast<ambrel::EventDispatcher>(target);
    // Gone targets leave the list too.
    std::erase_if(targets_, [&](const Registered& r) {
        auto t = r.target.lock();
        // Another target that is still alive stays. What passes this line is either gone, with no
        // listeners left to remove, or the target itself.
        if (t && t != target) return false;
        if (t && dispatcher) {
            dispatcher->removeEventListener(ambrel::MouseEvent::ROLL_OVER, r.over);
            dispatcher->removeEventListener(ambrel::MouseEvent::ROLL_OUT, r.out);
        }
        return true;
    });
}

void ShowTipManager::addTip(const ObjectRef& target) {
    if (!target) return;
    // Taking out an earlier registration first keeps a target added twice from having two pairs of
    // listeners.
    unregister(target);
    auto dispatcher = std::dynamic_pointer_cast<ambrel::EventDispatcher>(target);
    if (!dispatcher) return;
    // The target holds its listeners; they name no target and hold the
    // manager weakly: the target is the event's current target.
    auto me = self<ShowTipManager>();
    // The same two function objects go to the target and into targets_, because unregister needs
    // them to remove the listeners.
    Registered r{target, ambrel::Function::bind(me, &ShowTipManager::onTargetRollOver),
                 ambrel::Function::bind(me, &ShowTipManager::onTargetRollOut)};
    dispatcher->addEventListener(ambrel::MouseEvent::ROLL_OVER, r.over);
    dispatcher->addEventListener(ambrel::MouseEvent::ROLL_OUT, r.out);
    targets_.push_back(std::move(r));
    // A target whose tip is up when it is added again has it shown anew at once, so changed data
    // or a changed style does not wait for the next roll over.
    if (current_.lock() == target) showTip(target);
}

void ShowTipManager::removeTip(const ObjectRef& target) {
    if (!target) return;
    unregister(target);
    // When another target is current and uses the same display, that display stays up. With A and
    // B of one style and A showing, removing B must not take A's tip away; hideTip alone would do
    // so.
    auto current = current_.lock();
    if (current == target) {
        hideTip(target);
        return;
    }
    const std::string style = styleOf(target);
    auto tip = tipFor(style);
    if (!style.empty() && tip && (!current || storedTipOf(current) != tip)) hideTip(target);
}

void ShowTipManager::onRollOver(const ObjectRef& target) {
    // Returning before showTip also leaves pointerOwned_ as it was for a tip that is already up.
    if (isEmptyData(dataOf(target))) return;
    showTip(target);
    // Set after the call because showTip clears the flag. If showTip gave up before it took the
    // target, current_ is still another one and the flag becomes false.
    pointerOwned_ = current_.lock() == target;
}

void ShowTipManager::onRollOut(const ObjectRef& target) {
    if (loader::DisplayLoader::isDebug() && TEST_CMD_SWITCH_HIDE) return;
    hideTip(target);
}

void ShowTipManager::onTargetRollOver(ambrel::Event& e) {
    if (auto target = e.currentTarget()) onRollOver(target);
}

void ShowTipManager::onTargetRollOut(ambrel::Event& e) {
    if (auto target = e.currentTarget()) onRollOut(target);
}

// Null from the factory is passed on as null, while a wrong kind of object throws. showTip treats
// the two differently on its first try: null is stored under the style, a throw stores nothing.
ObjectRef ShowTipManager::build(const std::string& style) {
    ObjectRef built = ComponentFactory::Instance()->creat(style);
    // Only a tip display is taken; anything else counts as not built.
    if (built && !tip::ITip::isTip(built))
        throw ambrel::ArgumentError("The tip style " + style + " builds no tip display.");
    return built;
}

void ShowTipManager::showTip(const ObjectRef& target) {
    if (!target || !tipLayer_ || isEmptyData(dataOf(target))) return;
    const std::string style = styleOf(target);
    if (!tips_.count(style)) {
        try {
            // The right side runs before the map is touched, so a throw leaves no entry for the
            // style and the next show comes through here again.
            tips_[style] = build(style);
        } catch (const std::exception&) {
            // The style's class may come with the tip resources: load them
            // and show nothing this time.
            loadResources();
            return;
        }
    }

    // From here on the target is current even if the style gives no display below.
    current_ = target;
    ObjectRef tip = tips_[style];
    // Reached when the stored entry is null, from this call or an earlier one. The build is tried
    // again on each show until it gives a display, but a throw here only stores null and starts no
    // load.
    if (!tip) {
        if (style.empty()) return;
        try {
            tip = build(style);
        } catch (const std::exception&) {
            tip = nullptr;
        }
        tips_[style] = tip;
        if (!tip) return;
    }
    // Size is passed on only when both sides support it. It goes in before the data, and the data
    // before the placement, because placing reads the tip's width and height as they stand then.
    if (core::ITransformableTipedDisplay::isTransformableTipedDisplay(target) &&
        tip::ITransformableTip::isTransformableTip(tip)) {
        int w, h;
        if (auto* t = dynamic_cast<core::ITransformableTipedDisplay*>(target.get())) {
            w = t->tipWidth();
            h = t->tipHeight();
        } else {
            w = ambrel::getMember(target, "tipWidth").toInt32();
            h = ambrel::getMember(target, "tipHeight").toInt32();
        }
        if (auto* t = dynamic_cast<tip::ITransformableTip*>(tip.get())) {
            t->setTipWidth(w);
            t->setTipHeight(h);
        } else {
            ambrel::setMember(tip, "tipWidth", Value(w));
            ambrel::setMember(tip, "tipHeight", Value(h));
        }
    }
    auto tipDisplay = display(tip);
    tipDisplay->setVisible(true);
    if (auto* t = dynamic_cast<tip::ITip*>(tip.get())) t->setTipData(dataOf(target));
    else ambrel::setMember(tip, "tipData", dataOf(target));
    if (followsOf(target)) {
        // placeAtPointer moves currentFollowTip_, so this is set before the listener starts. The
        // direct call puts the tip in place now, without waiting for the next mouse move.
        currentFollowTip_ = tip;
        startFollowing();
        placeAtPointer();
    } else {
        placeBySide(tip, target);
    }

    // A tip coming back from an earlier target is moved first and added after, so it does not
    // appear at its old spot.
    tipLayer_->addChild(tipDisplay);
    // Tips shown by a direct call stay unowned, and onWatch then does not test the pointer against
    // the target. onRollOver sets the flag again after this returns.
    pointerOwned_ = false;
    if (!watcher_ && StageReferance::stage()) startWatcher();
}

// Works in the tip layer's coordinates. For a target starting at (100, 50), 40 by 20, with a tip
// of 60 by 30, a vertical gap of 5 and the direction below, the base offset is (-10, 25) and the
// tip lands at (90, 75), plus any shift that keeps it on the stage.
void ShowTipManager::placeBySide(const ObjectRef& tip, const ObjectRef& target) {
    auto tipDisplay = display(tip);
    Point s = startPointOf(target);
    // Only a display target has coordinates to convert; for any other object the start point is
    // taken as a layer position.
    if (auto t = display(target)) s = tipLayer_->globalToLocal(t->localToGlobal(s));
    const double tw = targetWidth(target, true), th = targetWidth(target, false);
    const double tipW = tipDisplay->width(), tipH = tipDisplay->height();
    const int gapH = gapHOf(target), gapV = gapVOf(target);
    auto chosen = choose(parseDirections(directionsOf(target)), s, tw, th, tipW, tipH, gapH, gapV,
                         StageReferance::stageWidth(), StageReferance::stageHeight());
    const Point p = baseOffset(chosen->direction, tw, th, tipW, tipH, gapH, gapV);
    if (auto* t = dynamic_cast<tip::ITip*>(tip.get())) t->setDirection(chosen->direction);
    else ambrel::setMember(tip, "direction", Value(chosen->direction));
    // kCannotFit is a mark and not a distance, so it adds nothing: on that axis the tip stays at
    // its base position even if it runs over the edge.
    const double x = p.x + s.x + (chosen->offsetX != kCannotFit ? chosen->offsetX : 0);
    const double y = p.y + s.y + (chosen->offsetY != kCannotFit ? chosen->offsetY : 0);
    place(tip, x, y);
}

void ShowTipManager::placeAtPointer() {
    auto target = current_.lock();
    auto tip = display(currentFollowTip_);
    auto stage = StageReferance::stage();
    if (!target || !tip || !stage) return;
    double x = stage->mouseX() + gapHOf(target);
    double y = stage->mouseY() + gapVOf(target);
    const double w = StageReferance::stageWidth(), h = StageReferance::stageHeight();
    // The tip is pushed back from the right and bottom edges. On a stage 1000 wide, with the
    // pointer at 950, a gap of 10 and a tip 100 wide, x goes from 960 to 900.
    if (x + tip->width() > w) x = w - tip->width();
    if (y + tip->height() > h) y = h - tip->height();
    place(currentFollowTip_, x, y);
}

void ShowTipManager::hideTip(const ObjectRef& target) {
    if (!target || !tipLayer_) return;
    auto tip = storedTipOf(target);
    if (!tip) return;
    auto current = current_.lock();
    // Worked out before anything is hidden. It is false only when another live target has a
    // different tip up; then this tip alone goes, and current_ and the following stay with that
    // target.
    const bool owned = !current || current == target || storedTipOf(current) == tip;
    auto tipDisplay = display(tip);
    tipDisplay->setVisible(false);
    // A tip that sits in some other container is made invisible but left where it is.
    if (tipDisplay->parent() == tipLayer_) tipLayer_->removeChild(tipDisplay);
    if (owned) {
        stopFollowing();
        current_.reset();
        currentFollowTip_.reset();
    }
}

void ShowTipManager::removeCurrentTip() { hideTip(current_.lock()); }

void ShowTipManager::removeAllTip() {
    // The displays are only taken off their parents. They stay in tips_, so the next show of a
    // style reuses its display.
    for (auto& [style, tip] : tips_) {
        auto d = display(tip);
        if (d && d->parent()) d->parent()->removeChild(d);
    }
    stopFollowing();
    current_.reset();
    currentFollowTip_.reset();
}

// The result is relative to the target and leaves out the start point and the stage edges, both of
// which placeBySide adds.
Point ShowTipManager::getTipPosByDirction(const ObjectRef& tip, const ObjectRef& target, int direction) {
    auto tipDisplay = display(tip);
    if (!tipDisplay || !target) return {0, 0};
    return baseOffset(direction, targetWidth(target, true), targetWidth(target, false), tipDisplay->width(),
                      tipDisplay->height(), gapHOf(target), gapVOf(target));
}

// --- pointer following and the watcher ---

void ShowTipManager::startFollowing() {
    auto stage = StageReferance::stage();
    // One listener serves until stopFollowing, however many following tips are shown in between.
    if (follower_ || !stage) return;
    follower_ = ambrel::Function::bind(self<ShowTipManager>(), &ShowTipManager::placeAtPointer);
    stage->addEventListener(ambrel::MouseEvent::MOUSE_MOVE, follower_);
}

void ShowTipManager::stopFollowing() {
    if (!follower_) return;
    if (auto stage = StageReferance::stage()) stage->removeEventListener(ambrel::MouseEvent::MOUSE_MOVE, follower_);
    // Dropped even when there is no stage to take it from, so that startFollowing can bind a new
    // one.
    follower_.reset();
}

void ShowTipManager::startWatcher() {
    auto stage = StageReferance::stage();
    if (watcher_ || !stage) return;
    watcher_ = ambrel::Function::bind(self<ShowTipManager>(), &ShowTipManager::onWatch);
    stage->addEventListener(ambrel::MouseEvent::MOUSE_MOVE, watcher_);
}

void ShowTipManager::stopWatcher() {
    if (!watcher_) return;
    if (auto stage = StageReferance::stage()) stage->removeEventListener(ambrel::MouseEvent::MOUSE_MOVE, watcher_);
    watcher_.reset();
}

// Runs on mouse moves while a tip is up, and catches what roll out does not report: a target that
// was destroyed, left the stage or slipped from under the pointer.
void ShowTipManager::onWatch() {
    auto current = current_.lock();
    // current_ does not keep its target alive. Once the target is destroyed this is null, and the
    // loop below takes down every tip still on the layer.
    auto currentTip = current ? storedTipOf(current) : nullptr;
    bool shown = false;
    // A copy: hiding below may change the map's tips' parents, never the map.
    auto tips = tips_;
    for (auto& [style, tip] : tips) {
        auto d = display(tip);
        if (!d || !tipLayer_ || d->parent() != tipLayer_) continue;
        if (tip == currentTip) {
            shown = true;
            continue;
        }
        d->setVisible(false);
        tipLayer_->removeChild(d);
    }
    if (shown) {
        // A target that is no display object cannot be judged here, so its tip stays until it is
        // hidden by a call.
        if (auto target = display(current)) {
            auto stage = target->stage();
            bool away = !stage;
            // Leaving the stage ends a tip in either case; the pointer's position counts only for
            // a tip that a roll over raised.
            if (!away && pointerOwned_) {
                const ambrel::Rectangle box = target->getBounds(*stage);
                away = !box.contains(stage->mouseX(), stage->mouseY());
            }
            if (away) {
                hideTip(current);
                shown = false;
            }
        }
    }
    // With nothing up the listener is dropped, and showTip starts it again.
    if (!shown) stopWatcher();
}

// --- lazy load of the tip resources ---

void ShowTipManager::loadResources() {
    if (loaded_) return;
    auto queue = loader::LoaderManagerII::instance();
    // The callbacks hold the manager weakly, so a load still waiting in the queue does not keep it
    // alive, and a late answer to a manager that is gone does nothing.
    auto weak = weakSelf<ShowTipManager>();
    auto answered = [weak](std::string which) {
        return ambrel::Function::make(ambrel::Function::Impl([weak, which](const ambrel::Args& args) -> Value {
            if (auto m = weak.lock()) m->onResourceAnswered(which, ambrel::argAt(args, 1));
            return Value();
        }));
    };
    // One already answered with data is not asked for again: the queue
    // would answer a loaded module at once with nothing.
    if (!pictureAnswered_)
        queue->load(ComponentSetting::getProjectSourcePath(kTipPicture), loader::data::LoaderInfo::MODULE_LOADER,
                    kResourcePriority, answered(kTipPicture));
    if (!moduleAnswered_)
        queue->load(ComponentSetting::getUISourcePath(kTipModule), loader::data::LoaderInfo::MODULE_LOADER,
                    kResourcePriority, answered(kTipModule));
}

void ShowTipManager::onResourceAnswered(const std::string& which, const Value& data) {
    // A failed, refused or repeated load is answered with nothing: it counts
    // nothing, so the next failed build asks again.
    if (data.isNullish()) return;
    (which == kTipPicture ? pictureAnswered_ : moduleAnswered_) = true;
    // Counted from the two flags and not by adding up answers, so the picture answered twice still
    // counts as 1.
    const int counted = (pictureAnswered_ ? 1 : 0) + (moduleAnswered_ ? 1 : 0);
    if (counted == kLoadsNeeded) loaded_ = true;
}

// --- placement rules ---

Point ShowTipManager::baseOffset(int direction, double tw, double th, double tipW, double tipH, int gapH, int gapV) {
    const double left = -tipW - gapH, right = tw + gapH, above = -tipH - gapV, below = th + gapV;
    const double across = (tw - tipW) / 2, down = (th - tipH) / 2;
    switch (direction) {
    case utils::Directions::DIRECTION_T: return {across, above};
    case utils::Directions::DIRECTION_L: return {left, down};
    case utils::Directions::DIRECTION_R: return {right, down};
    case utils::Directions::DIRECTION_B: return {across, below};
    case utils::Directions::DIRECTION_TL: return {left, above};
    case utils::Directions::DIRECTION_TR: return {right, above};
    case utils::Directions::DIRECTION_BL: return {left, below};
    case utils::Directions::DIRECTION_BR: return {right, below};
    default: return {0, 0};
    }
}

std::vector<int> ShowTipManager::parseDirections(const std::string& list) {
    std::vector<int> out;
    std::size_t from = 0;
    while (true) {
        // An item is stored before the end is tested, so the result has at least one entry, even
        // for an empty list, and a trailing comma adds one more.
        const auto comma = list.find(',', from);
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        out.push_back(ambrel::toInt32(Value(item).toNumber()));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// Returns the shift that brings the tip back onto a W by H area. A tip above or below may slide
// sideways and one at the side may slide up or down, but not along its own direction, where it
// would cover the target or the gap; there an overflow gives kCannotFit.
vo::DirectionPosRef ShowTipManager::fit(int direction, Point tl, double tipW, double tipH, double W, double H) {
    const Point br{tl.x + tipW, tl.y + tipH};
    auto cut = [](double v) { return static_cast<std::int32_t>(std::trunc(v)); };
    // With W at 1000, a left edge at -12.7 gives 12 and a right edge at 1030 gives -30. The left
    // edge is tested first, so it wins when both are over. Less than a whole pixel is cut to 0 and
    // counts as fitting.
    auto across = [&] { return tl.x < 0 ? cut(-tl.x) : br.x > W ? cut(W - br.x) : 0; };
    auto down = [&] { return tl.y < 0 ? cut(-tl.y) : br.y > H ? cut(H - br.y) : 0; };
    switch (direction) {
    case utils::Directions::DIRECTION_T:
        return std::make_shared<vo::DirectionPos>(across(), tl.y < 0 ? kCannotFit : 0, direction);
    case utils::Directions::DIRECTION_B:
        return std::make_shared<vo::DirectionPos>(across(), br.y > H ? kCannotFit : 0, direction);
    case utils::Directions::DIRECTION_L:
        return std::make_shared<vo::DirectionPos>(tl.x < 0 ? kCannotFit : 0, down(), direction);
    case utils::Directions::DIRECTION_R:
        return std::make_shared<vo::DirectionPos>(br.x > W ? kCannotFit : 0, down(), direction);
    default: {
        // A corner position is not shifted at all: it fits whole, or both axes are marked.
        const bool inside = tl.x >= 0 && br.x <= W && tl.y >= 0 && br.y <= H;
        const std::int32_t s = inside ? 0 : kCannotFit;
        return std::make_shared<vo::DirectionPos>(s, s, direction);
    }
    }
}

vo::DirectionPosRef ShowTipManager::choose(const std::vector<int>& directions, Point start, double tw, double th,
                                           double tipW, double tipH, int gapH, int gapV, double W, double H) {
    vo::DirectionPosRef best;
    long long bestSum = 0;
    for (int d : directions) {
        const Point p = baseOffset(d, tw, th, tipW, tipH, gapH, gapV);
        auto c = fit(d, {start.x + p.x, start.y + p.y}, tipW, tipH, W, H);
        // The first direction that needs no shift wins, so the order of the target's list is its
        // order of preference.
        if (c->offsetX == 0 && c->offsetY == 0) return c;
        // Added in 64 bits, so two large 32-bit values cannot overflow.
        const long long sum = std::llabs(c->offsetX) + std::llabs(c->offsetY);
        // Among directions that all need a shift the smallest total wins: (0, 12) beats (-30, 0).
        // On a tie the earlier one stays.
        if (!best || sum < bestSum) {
            best = c;
            bestSum = sum;
        }
    }
    // Only an empty list gets here without a candidate; parseDirections does not produce one.
    return best ? best : std::make_shared<vo::DirectionPos>(0, 0, utils::Directions::DIRECTION_T);
}

ambrel::ClassRef ShowTipManager::declareClass(ambrel::ApplicationDomain& domain) {
    using M = ShowTipManager;
    using ambrel::argAt;
    using ambrel::Value;
    auto obj = [](const ambrel::Args& a, std::size_t i) { return argAt(a, i).toObject(); };
    auto point = [](const ambrel::Point& p) {
        return Value(ambrel::makeRecord({{"x", Value(p.x)}, {"y", Value(p.y)}}));
    };
    // Wraps the methods that take one object, reading it from the first argument and answering
    // with an empty value.
    auto call = [obj](void (M::*fn)(const ambrel::ObjectRef&)) {
        return [obj, fn](M& m, const ambrel::Args& a) {
            (m.*fn)(obj(a, 0));
            return Value();
        };
    };
    return ambrel::ClassBuilder<M>(kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<M> { return Instance(); })
        .staticVariable("TEST_CMD_SWITCH_HIDE", &TEST_CMD_SWITCH_HIDE)
        .staticProperty(
            "StartPoint",
            +[]() -> Value {
                // A new record on each read, so a caller that changes its x or y does not alter
                // what others get.
                return Value(ambrel::makeRecord({{"x", Value(0)}, {"y", Value(0)}}));
            })
        .method("setup", &M::setup)
        .methodRaw("addTip", call(&M::addTip))
        .methodRaw("removeTip", call(&M::removeTip))
        .methodRaw("showTip", call(&M::showTip))
        .methodRaw("hideTip", call(&M::hideTip))
        .method("removeCurrentTip", &M::removeCurrentTip)
        .method("removeAllTip", &M::removeAllTip)
        .methodRaw(
            "getTipPosByDirction",
            [obj, point](M& m, const ambrel::Args& a) {
        // Points cross to callers by name as plain records with x and y.
        return point(m.getTipPosByDirction(obj(a, 0), obj(a, 1), argAt(a, 2).toInt32()));
            })
        .methodRaw("setSimpleTip", [](M&, const ambrel::Args&) { return Value(); })
        .registerIn(domain);
}

} // namespace com::quillsen::ui
