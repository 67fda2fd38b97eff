#include "framework/ui/core/Component.h"

#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/display/DisplayObjectContainer.h"

namespace com::quillsen::ui::core {

using ambrel::Value;

Component::Component() = default;
Component::~Component() = default;

void Component::init() { addChildren(); }

ambrel::ArrayRef Component::groups() const { return std::make_shared<ambrel::Array>(); }

void Component::beginChanges() { ++changeCount_; }

void Component::commitChanges() {
    --changeCount_;
    invalidate();
}

void Component::invalidate() {
    if (changeCount_ > 0) return;
    changeCount_ = 0;
    if (!changed_) return; // disposed: nothing is drawn any more
    draw();
}

void Component::onPropertiesChanged(std::string_view key) {
    if (!changed_) return;
    if (!key.empty()) {
        if (isMarked(key)) return;
        // A batch of a style marks several keys: room for them at the first.
        constexpr std::size_t kUsualBatch = 8;
        if (changed_->size() == 0) changed_->reserve(kUsualBatch);
        changed_->set(std::string(key), true);
        noteMark(key);
    }
    invalidate();
}

void Component::draw() {
    try {
        onProppertiesUpdate();
    } catch (...) {
        // A failed update is not retried by the next change of the same key:
        // the marks go with it, so later changes draw again.
        if (changed_) changed_ = std::make_shared<ambrel::Record>();
        forgetMarks();
        throw;
    }
    addChildren();
    // Made and sent only when a listener would hear it (on the component, or
    // in the capture phase above it): most components are drawn unheard.
    // The map at the time of sending: a nested draw may already have sent
    // (and emptied or replaced) the one this draw started with.
    static const std::string propertiesChanged = events::ComponentEvent::PROPERTIES_CHANGED;
    if (willTrigger(propertiesChanged))
        dispatchEvent(std::make_shared<events::ComponentEvent>(propertiesChanged, changed_));
    if (!changed_) return;
    // The next batch starts empty. A map nobody kept from the event is
    // emptied and used again; one a listener kept stays as it was sent.
    if (changed_.use_count() == 1) changed_->clear();
    else changed_ = std::make_shared<ambrel::Record>();
    forgetMarks();
}

void Component::onProppertiesUpdate() {
    if (isMarked(P_tipDirction) || isMarked(P_tipGap) || isMarked(P_tipStyle) || isMarked(P_tipData))
        ShowTipManager::Instance()->addTip(self<Component>());
}

ambrel::Point Component::getMousePosition() const { return {mouseX(), mouseY()}; }

ambrel::BitmapDataRef Component::getBitmapdata(bool reflesh) {
    if (!snapshot_ || reflesh) {
        const int w = static_cast<int>(width_), h = static_cast<int>(height_);
        if (w < 1 || h < 1)
            throw ambrel::ArgumentError("getBitmapdata needs a declared size of at least 1 x 1 (it is " +
                                        ambrel::numberToString(width_) + " x " + ambrel::numberToString(height_) + ")");
        auto made = ambrel::BitmapData::create(w, h, true, 0x00FF0000);
        made->draw(*this);
        if (snapshot_) snapshot_->dispose();
        snapshot_ = made;
    }
    return snapshot_;
}

void Component::dispose() {
    auto keep = self<Component>();
    changed_.reset();
    utils::ObjectUtils::disposeAllChildren(self<ambrel::DisplayObjectContainer>());
    if (snapshot_) {
        snapshot_->dispose();
        snapshot_.reset();
    }
    if (auto p = parent()) p->removeChild(keep);
    ShowTipManager::Instance()->removeTip(keep);
    if (id_ != -1) ComponentFactory::Instance()->removeComponent(id_);
    isDie = true;
    // Made and sent only when a listener would hear it: the element has no
    // parent any more, so only its own listeners can.
    if (willTrigger(DISPOSE)) dispatchEvent(std::make_shared<ambrel::Event>(DISPOSE));
}

void Component::setWidth(double w) {
    if (w == width_) return;
    width_ = w;
    onPropertiesChanged(P_width);
}

void Component::setHeight(double h) {
    if (h == height_) return;
    height_ = h;
    onPropertiesChanged(P_height);
}

void Component::setDeclaredSize(double w, double h, bool mark) {
    width_ = w;
    height_ = h;
    if (mark && changed_) {
        changed_->set(P_width, true);
        noteMark(P_width);
        changed_->set(P_height, true);
        noteMark(P_height);
    }
}

void Component::setX(double v) {
    double r = roundHalfUp(v);
    if (std::isnan(initialX_)) initialX_ = r;
    Sprite::setX(r);
    onPosChanged();
}

void Component::setY(double v) {
    double r = roundHalfUp(v);
    if (std::isnan(initialY_)) initialY_ = r;
    Sprite::setY(r);
    onPosChanged();
}

void Component::move(double x, double y) {
    setX(x);
    setY(y);
}

void Component::setTipStyle(const std::string& v) {
    if (v == tipStyle_) return;
    tipStyle_ = v;
    onPropertiesChanged(P_tipStyle);
}

void Component::setTipData(const Value& v) {
    if (v.strictEquals(tipData_) || (v.isUndefined() && tipData_.isUndefined())) return;
    tipData_ = v;
    onPropertiesChanged(P_tipData);
}

void Component::setTipDirctions(const std::string& v) {
    if (v == tipDirctions_) return;
    tipDirctions_ = v;
    onPropertiesChanged(P_tipDirction);
}

void Component::setTipGapV(int v) {
    if (v == tipGapV_) return;
    tipGapV_ = v;
    onPropertiesChanged(P_tipGap);
}

void Component::setTipGapH(int v) {
    if (v == tipGapH_) return;
    tipGapH_ = v;
    onPropertiesChanged(P_tipGap);
}

// What the platform measures of the shown content, whatever the declared size.
double Component::displayWidth() const { return Sprite::width(); }
double Component::displayHeight() const { return Sprite::height(); }

} // namespace com::quillsen::ui::core

namespace com::quillsen::ui::core {

namespace {
// Points cross the object model as anything with x and y.
ambrel::RecordRef pointRecord(const ambrel::Point& p) { return ambrel::makeRecord({{"x", p.x}, {"y", p.y}}); }
ambrel::Point pointOf(const Value& v) {
    auto o = v.toObject();
    if (!o) return {};
    return {ambrel::getMember(o, "x").toNumber(), ambrel::getMember(o, "y").toNumber()};
}
} // namespace

ambrel::ClassRef Component::declareClass(ambrel::ApplicationDomain& domain) {
    using C = Component;
    return ambrel::ClassBuilder<Component>(kClassName)
        .base(ambrel::Sprite::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<Component>(); })
        .variable("isDie", &C::isDie)
        .variable("isAddToPool", &C::isAddToPool)
        .property("stylename", &C::stylename, &C::setStylename)
        .property("groups", &C::groups)
        .methodRaw("asDisplayObject", [](C& c, const ambrel::Args&) { return Value(c.asDisplayObject()); })
        .method("beginChanges", &C::beginChanges)
        .method("commitChanges", &C::commitChanges)
        .methodRaw("getMousePosition",
                   [](C& c, const ambrel::Args&) { return Value(pointRecord(c.getMousePosition())); })
        .method("dispose", &C::dispose)
        .method("draw", &C::draw)
        .method("getBitmapdata", &C::getBitmapdata)
        .property("height", &C::height, &C::setHeight)
        .property("id", &C::id, &C::setId)
        .method("move", &C::move)
        .property("tipData", &C::tipData, &C::setTipData)
        .property("tipDirctions", &C::tipDirctions, &C::setTipDirctions)
        .property("tipGapV", &C::tipGapV, &C::setTipGapV)
        .property("tipGapH", &C::tipGapH, &C::setTipGapH)
        .property("tipStyle", &C::tipStyle, &C::setTipStyle)
        .property("width", &C::width, &C::setWidth)
        .property("x", &C::positionX, &C::setX)
        .property("y", &C::positionY, &C::setY)
        .property("displayWidth", &C::displayWidth)
        .property("displayHeight", &C::displayHeight)
        .property("isFollowMouse", &C::isFollowMouse, &C::setIsFollowMouse)
        .property("startPoint", &C::startPointValue, &C::setStartPointValue)
        .staticConstant("P_width", P_width)
        .staticConstant("P_height", P_height)
        .staticConstant("P_tipData", P_tipData)
        .staticConstant("P_tipDirction", P_tipDirction)
        .staticConstant("P_tipGap", P_tipGap)
        .staticConstant("P_tipStyle", P_tipStyle)
        .staticConstant("DISPOSE", DISPOSE)
        .registerIn(domain);
}

Value Component::startPointValue() const { return Value(pointRecord(startPoint_)); }
void Component::setStartPointValue(const Value& v) { startPoint_ = pointOf(v); }

} // namespace com::quillsen::ui::core
