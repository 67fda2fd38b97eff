/*
 * Keeps the UI's layers on the stage and places objects in them, scaling centred windows to fit.
 * setup builds the layers once; until then the add methods do nothing. addToLayer fits a centred
 * object before it joins its layer and again when it reaches the stage. Each fit of a window that
 * is not full screen leaves a record and an open-list entry, which tavRedimensiona reads when the
 * stage resizes or the user's scale changes. Records and settings are keyed by object id beside
 * weak pointers, so they do not keep objects alive.
 */
#include "framework/ui/layer/LayerManager.h"

#include "framework/core/StageReferance.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/controls/Frame.h"
#include "framework/core/IManualSize.h"
#include "framework/ui/layer/LayerPlacement.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "framework/ui/layer/UISpriteLayer.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/core/InterfaceProbe.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Errors.h"
#include "platform/core/Event.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Tween.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace com::quillsen::ui {

using ambrel::DisplayObjectRef;
using ambrel::Event;
using ambrel::Function;
using ambrel::MouseEvent;
using core::SpriteLayer;
using toplevel::StageReferance;

namespace {

constexpr const char* kFrameClassName = "com.quillsen.ui.controls.Frame";

// The instance sits behind a function so that exists() can look at it without creating it.
std::shared_ptr<LayerManager>& slot() {
    static std::shared_ptr<LayerManager> instance;
    return instance;
}

// The user's scale as held in memory. read tells a value already settled from the initial 1, so
// the store is consulted at most once until a reset.
struct Preference {
    bool read = false;
    double value = 1;
};

Preference& preference() {
    static Preference p;
    return p;
}

// NaN is refused here, which lets a stored value that is not a number fall back to the default.
bool inRange(double v) { return !std::isnan(v) && v >= LayerManager::kScaleMin && v <= LayerManager::kScaleMax; }

// The preferences store may be missing, unreadable or unwritable; the value
// in memory stands then, so failures of the store are dropped here and only here.
template <class F> void withPrefs(F&& f) {
    try {
        f(ambrel::SharedObject::getLocal(LayerManager::kPrefsName, LayerManager::kPrefsPath));
    } catch (const std::exception&) {
    }
}

// Tells whether the object lists the full-screen group. Components are asked directly; other
// objects are asked by member name, and only if they declare groups.
bool isFullScreen(const DisplayObjectRef& object) {
    try {
        ambrel::ArrayRef groups;
        if (auto* c = dynamic_cast<core::Component*>(object.get())) groups = c->groups();
        else if (utils::declaresMembers(object, {"groups"}))
            groups = std::dynamic_pointer_cast<ambrel::Array>(ambrel::getMember(object, "groups").toObject());
        if (!groups) return false;
        for (auto& g : groups->items())
            if (g.isString() && g.stringRef() == LayerManager::kFullScreenGroup) return true;
    } catch (const std::exception&) {
        // A groups getter that fails counts as no group.
    }
    return false;
}

bool isFrame(const DisplayObjectRef& object) {
    // This module's frames by cast (a subclass may declare no class of its
    // own), another module's by their class.
    if (dynamic_cast<const controls::Frame*>(object.get())) return true;
    auto def = utils::registeredClassOf(object);
    return def && def->isSubclassOf(kFrameClassName);
}

// Components are asked through their own type, other displays through the base interface. The
// menu's edge check uses this pair instead of measured bounds.
double declaredWidth(const DisplayObjectRef& o) {
    if (auto* c = dynamic_cast<core::Component*>(o.get())) return c->width();
    return o->width();
}

double declaredHeight(const DisplayObjectRef& o) {
    if (auto* c = dynamic_cast<core::Component*>(o.get())) return c->height();
    return o->height();
}

void leaveOldParent(const DisplayObjectRef& object) {
    if (auto p = object->parent()) p->removeChild(object);
}

} // namespace

const std::shared_ptr<LayerManager>& LayerManager::Instance() {
    auto& s = slot();
    if (!s) s = std::make_shared<LayerManager>();
    return s;
}

bool LayerManager::exists() { return slot() != nullptr; }

// Drops both the manager and the remembered scale, so the next read goes back to the store.
void LayerManager::resetForTests() {
    slot().reset();
    preference() = Preference{};
}

LayerManager::~LayerManager() = default;

double LayerManager::janelaEscala() {
    auto& p = preference();
    if (!p.read) {
        // Marked as read before the store is opened: if that fails, the scale stays 1 and later
        // calls do not try again.
        p.read = true;
        p.value = 1;
        withPrefs([&](const ambrel::SharedObjectRef& so) {
            if (!so->data()->has(kPrefsKey)) return;
            double v = so->data()->get(kPrefsKey).toNumber();
            // A stored value outside the range is replaced by 1, not clamped to the nearer limit
            // as the setter does.
            p.value = inRange(v) ? v : 1;
        });
    }
    return p.value;
}

// NaN and values below the range become kScaleMin, larger ones kScaleMax. The result is rounded to
// hundredths: 1.234, if within the range, gives floor(123.4 + 0.5) / 100 = 1.23.
void LayerManager::setJanelaEscala(double value) {
    double v = value;
    if (std::isnan(v) || v < kScaleMin) v = kScaleMin;
    if (v > kScaleMax) v = kScaleMax;
    // Hundredths, halves upward; the nudge keeps 1.005 (stored as 1.00499...) a half.
    v = std::floor(v * 100 + 0.5 + 1e-9) / 100;
    auto& p = preference();
    // Marking the value as read keeps a later janelaEscala() from replacing it with the stored
    // one, which matters when the write below fails.
    p.read = true;
    p.value = v;
    withPrefs([&](const ambrel::SharedObjectRef& so) {
        so->setProperty(kPrefsKey, v);
        so->flush();
    });
    // Open windows are refitted at once, but changing the preference does not create a manager
    // just for that.
    if (exists()) Instance()->tavRedimensiona();
}

double LayerManager::tavEscala(double w, double h) {
    if (!(w > 0) || !(h > 0)) return 1;
    double s = std::min({janelaEscala(), StageReferance::gameStageWidth() / w, StageReferance::gameStageHeight() / h});
    if (s >= 0.995 && s <= 1.005) return 1;
    if (s < 0.5) return 0.5;
    return s;
}

void LayerManager::setup(const std::shared_ptr<ambrel::Stage>& stage) {
    // All layers are created together, so testing the first is enough to make a second call do
    // nothing.
    if (!stage || layers_[0]) return;
    stage_ = stage;
    for (int t = 0; t < kLayerCount; ++t)
        layers_[static_cast<std::size_t>(t)] =
            t == GAME_UI_LAYER ? SpriteLayer::create<core::UISpriteLayer>() : SpriteLayer::create<SpriteLayer>();
    // Children added later are drawn above earlier ones, so the order of these calls is the
    // stacking order. The game layers all live inside the bottom stage layer, which puts the other
    // two stage layers above every one of them.
    stage->addChild(layers_[STAGE_BOTTOM_LAYER]);
    stage->addChild(layers_[STAGE_DYANMIC_LAYER]);
    stage->addChild(layers_[STAGE_TOP_LAYER]);
    for (int t : {GAME_BOTTOM_LAYER, GAME_BASE_LAYER, GAME_UI_LAYER, GAME_DYNAMIC_LAYER, GAME_DYNAMIC_LAYER2,
                  GAME_MENU_LAYER, GAME_TOP_LAYER})
        layers_[STAGE_BOTTOM_LAYER]->addChild(layers_[static_cast<std::size_t>(t)]);
    layers_[GAME_DYNAMIC_LAYER]->setAutoClickTotop(true);
    mutiContainer = core::Component::create<core::Component>();
    auto me = self<LayerManager>();
    stage->addEventListener(MouseEvent::MOUSE_DOWN, Function::bind(me, &LayerManager::onStageDown));
    StageReferance::addEventListener(Event::RESIZE, Function::bind(me, &LayerManager::onRefit));
}

// A plain lookup, null for a type out of range or before setup. Use it where the menu layer must
// not be emptied, since getLayerByType disposes that layer's children.
std::shared_ptr<SpriteLayer> LayerManager::layerAt(int type) const {
    if (type < 0 || type >= kLayerCount) return nullptr;
    return layers_[static_cast<std::size_t>(type)];
}

std::shared_ptr<SpriteLayer> LayerManager::getLayerByType(int type) {
    auto layer = layerAt(type);
    // Asking for the menu layer empties it, so a menu about to be added replaces the one before
    // it.
    if (layer && type == GAME_MENU_LAYER) utils::ObjectUtils::disposeAllChildren(layer);
    return layer;
}

void LayerManager::cleanLayerByType(int type) {
    if (auto layer = getLayerByType(type)) utils::ObjectUtils::disposeAllChildren(layer);
}

void LayerManager::clearGameMenuLayer() { cleanLayerByType(GAME_MENU_LAYER); }
void LayerManager::clearnStageDynamic() { cleanLayerByType(STAGE_DYANMIC_LAYER); }
void LayerManager::cleanGameTop() { cleanLayerByType(GAME_TOP_LAYER); }

void LayerManager::clearnGameDynamic() {
    // The focus is released while its holder may still be on the stage, before the layer's
    // children are disposed.
    if (auto stage = stage_.lock()) stage->setFocus(nullptr);
    cleanLayerByType(GAME_DYNAMIC_LAYER);
}

// The flag and the weak pointer live in two maps under the same id, so both must be written and
// erased together.
void LayerManager::setSetting(const ambrel::DisplayObject& object, bool keepCentred) {
    settingMap_[object.objectId()] = keepCentred;
    settingObjects_[object.objectId()] = object.weak_from_this();
}

void LayerManager::eraseSetting(const ambrel::DisplayObject& object) {
    settingMap_.erase(object.objectId());
    settingObjects_.erase(object.objectId());
}

ambrel::ArrayRef LayerManager::settingMapEntries() const {
    auto entries = std::make_shared<ambrel::Array>();
    for (auto& [id, keepCentred] : settingMap_) {
        auto it = settingObjects_.find(id);
        auto object =
            it == settingObjects_.end() ? nullptr : std::const_pointer_cast<ambrel::Object>(it->second.lock());
        // Settings of objects that no longer exist are left out of the list; the maps themselves
        // are not changed.
        if (!object) continue;
        entries->push(ambrel::Value(
            ambrel::makeRecord({{"object", ambrel::Value(object)}, {"keepCentred", ambrel::Value(keepCentred)}})));
    }
    return entries;
}

// An object without an entry counts as not kept centred.
bool LayerManager::keepsCentred(const ambrel::DisplayObject& object) const {
    auto it = settingMap_.find(object.objectId());
    return it != settingMap_.end() && it->second;
}

// Closes the menus that a press on the stage missed. All hits are tested first, on a copy of the
// child list, and disposal follows in a second pass, so closing one menu cannot affect the test of
// another.
void LayerManager::onStageDown(MouseEvent& e) {
    auto menu = layerAt(GAME_MENU_LAYER);
    if (!menu) return;
    std::vector<DisplayObjectRef> missed;
    for (auto& child : std::vector<DisplayObjectRef>(menu->children()))
        if (child && !child->hitTestPoint(e.stageX, e.stageY, true)) missed.push_back(child);
    for (auto& child : missed) {
        // A menu's dispose may have taken a sibling already (or opened a
        // new menu, which empties the layer): each goes at most once.
        if (child->parentObject() != menu.get() || !core::Disposeable::isDisposeable(child)) continue;
        utils::ObjectUtils::disposeObject(child);
    }
}

// Finds the size used for centring, taking the object's own view rectangle first, then the visible
// size if asked for, then its bounds. Natural size is the size at scale 1, and only the bounds are
// converted to it: bounds 400 wide at scaleX 0.8 give 500. On the other paths, or without
// toNatural, natural and measured size are equal.
LayerManager::Measure LayerManager::measure(const DisplayObjectRef& object, bool useVisibleSize, bool toNatural) const {
    Measure m;
    if (auto r = instance::IManualSize::viewRectangleOf(object)) {
        m.width = r->width;
        m.height = r->height;
    } else if (useVisibleSize) {
        auto r = utils::DisplayUtils::getVisibleSize(*object);
        m.width = r.width;
        m.height = r.height;
    } else {
        auto stage = StageReferance::stage();
        auto r = stage ? object->getBounds(*stage) : object->getBounds();
        m.width = r.width;
        m.height = r.height;
        if (toNatural) {
            // A zero or negative scale cannot be divided out, so the measured size stands in for
            // the natural one.
            m.naturalWidth = object->scaleX() > 0 ? m.width / object->scaleX() : m.width;
            m.naturalHeight = object->scaleY() > 0 ? m.height / object->scaleY() : m.height;
            return m;
        }
    }
    m.naturalWidth = m.width;
    m.naturalHeight = m.height;
    return m;
}

void LayerManager::tavEncaixa(const DisplayObjectRef& object, const Measure& m) {
    // A full-screen object is returned to scale 1 and loses its record, so a later resize passes
    // it by. Its position is not touched.
    if (isFullScreen(object)) {
        fitRecords_.erase(object->objectId());
        object->setScaleX(1);
        object->setScaleY(1);
        return;
    }
    // Dead records are swept out before the reference below is taken, so the sweep cannot remove
    // the entry it refers to.
    std::erase_if(fitRecords_, [](const auto& kv) { return kv.second.object.expired(); });
    auto& record = fitRecords_[object->objectId()];
    record.object = object;
    record.naturalWidth = m.naturalWidth;
    record.naturalHeight = m.naturalHeight;

    // Walking backwards keeps the remaining indices valid while entries are erased. The object's
    // own old entry goes too, so it appears once, at the end, as the latest window.
    for (auto i = openList_.size(); i-- > 0;) {
        auto o = openList_[i].lock();
        if (!o || o == object || !o->stage()) openList_.erase(openList_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    openList_.push_back(object);

    double s = tavEscala(record.naturalWidth, record.naturalHeight);
    // The scaled flag survives from an earlier fit of the same object. A window once shrunk
    // therefore takes the path below even at scale 1, which is what sets its scale back; one that
    // was never scaled is only centred.
    if (s == 1 && !record.scaled) {
        core::placeX(*object, (StageReferance::gameStageWidth() - m.width) / 2);
        core::placeY(*object, (StageReferance::gameStageHeight() - m.height) / 2);
        return;
    }
    tavAplica(object, record, s);
}

// Scales the object and centres it by its natural size, dropping the fraction: on a stage 1000
// wide, a natural width of 501 at 0.8 shows as 400.8, and (1000 - 400.8) / 2 = 299.6 becomes 299.
void LayerManager::tavAplica(const DisplayObjectRef& object, FitRecord& record, double s) {
    object->setScaleX(s);
    object->setScaleY(s);
    record.scaled = s != 1;
    core::placeX(*object, std::trunc((StageReferance::gameStageWidth() - record.naturalWidth * s) / 2));
    core::placeY(*object, std::trunc((StageReferance::gameStageHeight() - record.naturalHeight * s) / 2));
}

// Refits the open windows from their recorded natural sizes, so repeated resizes do not compound
// the scale. Windows that have left the stage are dropped from the list.
void LayerManager::tavRedimensiona() {
    for (auto i = openList_.size(); i-- > 0;) {
        auto o = openList_[i].lock();
        if (!o || !o->stage()) {
            openList_.erase(openList_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        auto it = fitRecords_.find(o->objectId());
        // The record must belong to this very object; a missing one means there is nothing to fit
        // from.
        if (it == fitRecords_.end() || it->second.object.lock() != o) continue;
        double s = tavEscala(it->second.naturalWidth, it->second.naturalHeight);
        // A window at scale 1 that was never scaled is left where it is.
        if (s != 1 || it->second.scaled) tavAplica(o, it->second, s);
    }
}

void LayerManager::onRefit(Event&) { tavRedimensiona(); }

// The object may already carry the scale of its first fit, so it is measured back to natural size.
// A window 1250 wide shown at 0.8 has bounds of 1000; dividing by 0.8 restores 1250 and the same
// scale comes out again.
void LayerManager::fitPending(const DisplayObjectRef& object) {
    auto it = pendingChoice_.find(object->objectId());
    bool visible = it != pendingChoice_.end() && it->second;
    tavEncaixa(object, measure(object, visible, true));
}

void LayerManager::onArrive(Event& e) {
    auto object = std::dynamic_pointer_cast<ambrel::DisplayObject>(e.currentTarget());
    // An arrival reported for another target is not this object's own and is ignored.
    if (!object || e.target() != e.currentTarget()) return;
    object->removeEventListener(Event::ADDED_TO_STAGE, Function::bind(self<LayerManager>(), &LayerManager::onArrive));
    std::erase_if(pendingList_, [&](const auto& w) { return w.expired() || w.lock() == object; });
    pendingList_.push_back(object);
    // An earlier wait ends before stage_ can be reassigned below, because stopWaiting uses stage_
    // to find the stage its listener is on.
    stopWaiting();
    auto stage = object->stage();
    // A stage reporting 0 by 0 has no size to fit to yet. The object stays in pendingList_, with
    // its measuring choice in pendingChoice_, until a resize brings real dimensions.
    if (stage && stage->stageWidth() == 0 && stage->stageHeight() == 0) {
        waiting_ = true;
        stage_ = stage;
        stage->addEventListener(Event::RESIZE, Function::bind(self<LayerManager>(), &LayerManager::onWaitResize));
        return;
    }
    fitPending(object);
    std::erase_if(pendingList_, [&](const auto& w) { return w.expired() || w.lock() == object; });
    pendingChoice_.erase(object->objectId());
}

void LayerManager::stopWaiting() {
    if (!waiting_) return;
    waiting_ = false;
    if (auto stage = stage_.lock())
        stage->removeEventListener(Event::RESIZE, Function::bind(self<LayerManager>(), &LayerManager::onWaitResize));
}

void LayerManager::onWaitResize(Event&) {
    auto stage = stage_.lock();
    // Both dimensions must be positive; until then the listener stays and the next resize is
    // tried.
    if (!stage || stage->stageWidth() <= 0 || stage->stageHeight() <= 0) return;
    stopWaiting();
    // The list is moved to a local, so an arrival during the loop can change pendingList_ without
    // upsetting the iteration.
    auto pending = std::move(pendingList_);
    pendingList_.clear();
    for (auto& w : pending)
        if (auto o = w.lock()) fitPending(o);
    pendingChoice_.clear();
}

// Places an object in a layer, replacing whatever menu was open when the type is the menu layer.
// An empty object or unknown type is turned away before anything changes; that check uses layerAt
// because getLayerByType would already empty the menu layer.
void LayerManager::addToLayer(const DisplayObjectRef& object, int type, bool center, bool keepCentred, int blockGound,
                              int containerType, bool useVisibleSize, int fade) {
    if (!object || !layerAt(type)) return;
    auto keep = object;
    // Leaving the old layer first: it forgets the object (its ground, its
    // keep-centred entry) before anything is recorded for the new place.
    leaveOldParent(object);
    // This lookup must also follow the removal above: an object still sitting in the menu layer
    // would be disposed here along with the other menus.
    auto layer = getLayerByType(type);
    setSetting(*object, keepCentred);
    if (center) {
        // The first fit gives the object its place before it is shown. The listener repeats it on
        // arrival at the stage, with the useVisibleSize choice kept by id until then.
        tavEncaixa(object, measure(object, useVisibleSize, true));
        object->addEventListener(Event::ADDED_TO_STAGE, Function::bind(self<LayerManager>(), &LayerManager::onArrive));
        pendingChoice_[object->objectId()] = useVisibleSize;
    }
    if (type == GAME_MENU_LAYER) {
        double gw = StageReferance::gameStageWidth(), gh = StageReferance::gameStageHeight();
        // A menu that would pass the right or bottom edge is moved back to touch it: at x 950 and
        // 100 wide on a stage of 1000, it goes to x 900.
        if (object->x() + declaredWidth(object) > gw) core::placeX(*object, gw - declaredWidth(object));
        if (object->y() + declaredHeight(object) > gh) core::placeY(*object, gh - declaredHeight(object));
    }
    layer->addTolayer(object, blockGound, containerType);
    // The stage gives the focus only to an object on it: the menu takes it
    // once it is in its layer.
    if (type == GAME_MENU_LAYER)
        if (auto stage = StageReferance::stage()) stage->setFocus(object);
    // Frames fade in whatever fade says; other objects only for SMALL_TO_BIG. The alpha starts at
    // 0 and is tweened to 1, and the completion callback holds the object weakly so that it does
    // not itself keep it alive.
    if (isFrame(object) || fade == SMALL_TO_BIG) {
        object->setAlpha(0);
        ambrel::util::TweenVars vars;
        vars.props = {{"alpha", 1}};
        std::weak_ptr<ambrel::DisplayObject> weak = object;
        vars.onComplete = [weak] {
            if (auto o = weak.lock()) ambrel::util::Tween::killTweensOf(o);
        };
        ambrel::util::Tween::to(object, 0.5, std::move(vars));
    }
}

// Places an object without scaling it and without making a fit record. It is centred vertically
// plus offsetY; align 1 puts it at the right edge, 0 centres it across, and other values leave x
// alone. On a stage 1000 wide, a width of 200 with align 1 and offsetX -10 gives x 790.
void LayerManager::addToSpecial(const DisplayObjectRef& object, int type, bool, bool keepCentred, int align,
                                double offsetX, double offsetY, int blockGound, bool useVisibleSize) {
    if (!object || !layerAt(type)) return;
    auto keep = object;
    leaveOldParent(object);
    auto layer = getLayerByType(type);
    setSetting(*object, keepCentred);
    auto m = measure(object, useVisibleSize, false);
    double gw = StageReferance::gameStageWidth(), gh = StageReferance::gameStageHeight();
    core::placeY(*object, (gh - m.height) / 2 + offsetY);
    if (align == 1) core::placeX(*object, gw - m.width + offsetX);
    else if (align == 0) core::placeX(*object, (gw - m.width) / 2 + offsetX);
    layer->addTolayer(object, blockGound, 0);
}

// Sets two objects side by side, the second on the first's y. On a stage 1000 wide, with widths
// 300 and 200 and gap 35, a is 350, the first goes to 250 and the second to 250 + 300 + 35 = 585.
// Only the first is added with the requested ground.
void LayerManager::addTolayerRelated(const DisplayObjectRef& first, const DisplayObjectRef& second, int type, bool,
                                     bool, int blockGound, int gap) {
    if (!first || !second || !layerAt(type)) return;
    auto keepFirst = first;
    auto keepSecond = second;
    auto layer = getLayerByType(type);
    double w1 = utils::ObjectUtils::getObjectWidth(first), w2 = utils::ObjectUtils::getObjectWidth(second);
    double a = std::trunc((StageReferance::gameStageWidth() - w1) / 2);
    core::placeX(*first, a - w2 / 2);
    core::placeX(*second, first->x() + w1 + gap);
    core::placeY(*second, first->y());
    layer->addTolayer(first, blockGound, 0);
    layer->addTolayer(second, NONE_BLOCKGOUND, 0);
}

// Returns a copy, so changing it does not alter the manager's record. A record whose object is
// gone counts as none.
std::optional<LayerManager::FitRecord> LayerManager::fitRecordOf(const ambrel::DisplayObject& object) const {
    auto it = fitRecords_.find(object.objectId());
    if (it == fitRecords_.end() || it->second.object.expired()) return std::nullopt;
    return it->second;
}

// The windows come in the order of their last fit, the latest at the end. Only dead entries are
// skipped, so one that has left the stage can still be listed until the next fit or refit.
std::vector<DisplayObjectRef> LayerManager::openWindows() const {
    std::vector<DisplayObjectRef> out;
    for (auto& w : openList_)
        if (auto o = w.lock()) out.push_back(o);
    return out;
}

// Exposes the manager by name; reading Instance creates it if needed. The add methods are
// registered raw so that trailing arguments can be left out, and a missing layer type becomes -1,
// for which they do nothing.
ambrel::ClassRef LayerManager::declareClass(ambrel::ApplicationDomain& domain) {
    using M = LayerManager;
    using ambrel::argAt;
    using ambrel::Value;
    auto obj = [](const ambrel::Args& a, std::size_t i) { return argAt(a, i).as<ambrel::DisplayObject>(); };
    // An argument left out takes its default, as a call by name may stop early.
    auto boolOr = [](const ambrel::Args& a, std::size_t i, bool d) {
        // An explicit undefined counts as left out, while null is passed on to the conversion.
        return i < a.size() && !a[i].isUndefined() ? ambrel::fromValue<bool>(a[i]) : d;
    };
    auto intOr = [](const ambrel::Args& a, std::size_t i, int d) {
        return i < a.size() && !a[i].isUndefined() ? a[i].toInt32() : d;
    };
    auto numOr = [](const ambrel::Args& a, std::size_t i, double d) {
        return i < a.size() && !a[i].isUndefined() ? a[i].toNumber() : d;
    };
    return ambrel::ClassBuilder<LayerManager>(kClassName)
        .staticConstant("STAGE_TOP_LAYER", STAGE_TOP_LAYER)
        .staticConstant("STAGE_DYANMIC_LAYER", STAGE_DYANMIC_LAYER)
        .staticConstant("GAME_TOP_LAYER", GAME_TOP_LAYER)
        .staticConstant("GAME_DYNAMIC_LAYER", GAME_DYNAMIC_LAYER)
        .staticConstant("GAME_UI_LAYER", GAME_UI_LAYER)
        .staticConstant("GAME_BASE_LAYER", GAME_BASE_LAYER)
        .staticConstant("GAME_BOTTOM_LAYER", GAME_BOTTOM_LAYER)
        .staticConstant("GAME_MENU_LAYER", GAME_MENU_LAYER)
        .staticConstant("STAGE_BOTTOM_LAYER", STAGE_BOTTOM_LAYER)
        .staticConstant("GAME_DYNAMIC_LAYER2", GAME_DYNAMIC_LAYER2)
        .staticConstant("NONE_BLOCKGOUND", NONE_BLOCKGOUND)
        .staticConstant("BLCAK_BLOCKGOUND", BLCAK_BLOCKGOUND)
        .staticConstant("ALPHA_BLOCKGOUND", ALPHA_BLOCKGOUND)
        .staticConstant("SMALL_TO_BIG", SMALL_TO_BIG)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<LayerManager> { return Instance(); })
        .staticProperty("janelaEscala", &M::janelaEscala, &M::setJanelaEscala)
        .variable("mutiContainer", &M::mutiContainer)
        .variable("clickPos", &M::clickPos)
        .property("settingMap", &M::settingMapEntries)
        .methodRaw(
            "setup",
            [](M& m, const ambrel::Args& a) {
        m.setup(argAt(a, 0).as<ambrel::Stage>());
        return Value();
            })
        .methodRaw("getLayerByType",
                   [](M& m, const ambrel::Args& a) { return Value(m.getLayerByType(argAt(a, 0).toInt32())); })
        .method("cleanLayerByType", &M::cleanLayerByType)
        .method("clearGameMenuLayer", &M::clearGameMenuLayer)
        .method("clearnStageDynamic", &M::clearnStageDynamic)
        .method("cleanGameTop", &M::cleanGameTop)
        .method("clearnGameDynamic", &M::clearnGameDynamic)
        .methodRaw(
            "addToLayer",
            [=](M& m, const ambrel::Args& a) {
        m.addToLayer(obj(a, 0), intOr(a, 1, -1), boolOr(a, 2, false), boolOr(a, 3, false), intOr(a, 4, 0),
                     intOr(a, 5, 0), boolOr(a, 6, false), intOr(a, 7, 0));
        return Value();
            })
        .methodRaw(
            "addToSpecial",
            [=](M& m, const ambrel::Args& a) {
        m.addToSpecial(obj(a, 0), intOr(a, 1, -1), boolOr(a, 2, false), boolOr(a, 3, false), intOr(a, 4, -1),
                       numOr(a, 5, 0), numOr(a, 6, 0), intOr(a, 7, 0), boolOr(a, 8, false));
        return Value();
            })
        .methodRaw(
            "addTolayerRelated",
            [=](M& m, const ambrel::Args& a) {
        m.addTolayerRelated(obj(a, 0), obj(a, 1), intOr(a, 2, -1), boolOr(a, 3, true), boolOr(a, 4, false),
                            intOr(a, 5, 0), intOr(a, 6, 35));
        return Value();
            })
        .registerIn(domain);
}

} // namespace com::quillsen::ui
