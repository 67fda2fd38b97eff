#include "framework/ui/controls/BaseButton.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/utils/ObjectUtils.h"
#include "framework/utils/PNGHitAreaFactory.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"

#include <cmath>

namespace com::quillsen::ui::controls {

using ambrel::MouseEvent;
using ambrel::Value;
using utils::DisplayUtils;
using utils::ObjectUtils;

BaseButton::~BaseButton() {
    if (pressStart_) pressStart_->stop();
    if (pressStep_) pressStep_->stop();
}

void BaseButton::init() {
    setMouseChildren(false);
    setButtonMode(true);
    setUseHandCursor(true);
    addEvent();
    Component::init();
}

void BaseButton::addEvent() {
    auto me = self<BaseButton>();
    // The click handler is the first listener on the button, so a stopped
    // click reaches no other.
    clickFn_ = ambrel::Function::bind(me, &BaseButton::onMouseClick);
    overFn_ = ambrel::Function::bind(me, &BaseButton::onMouseRollover);
    outFn_ = ambrel::Function::bind(me, &BaseButton::onMouseRollout);
    downFn_ = ambrel::Function::bind(me, &BaseButton::onMousedown);
    // The stage's release listener is bound at the first press.
    addEventListener(MouseEvent::CLICK, clickFn_, false, 0x7fffffff);
    addEventListener(MouseEvent::ROLL_OVER, overFn_);
    addEventListener(MouseEvent::ROLL_OUT, outFn_);
    addEventListener(MouseEvent::MOUSE_DOWN, downFn_);
}

void BaseButton::removeEvent() {
    if (clickFn_) removeEventListener(MouseEvent::CLICK, clickFn_);
    if (overFn_) removeEventListener(MouseEvent::ROLL_OVER, overFn_);
    if (outFn_) removeEventListener(MouseEvent::ROLL_OUT, outFn_);
    if (downFn_) removeEventListener(MouseEvent::MOUSE_DOWN, downFn_);
    listenToStageRelease(false);
    dropPressTimers();
}

void BaseButton::listenToStageRelease(bool on) {
    const auto& stage = toplevel::StageReferance::stage();
    if (!stage || !downFn_ || on == stageListening_) return;
    if (!stageUpFn_) stageUpFn_ = ambrel::Function::bind(self<BaseButton>(), &BaseButton::onMouseup);
    if (on) stage->addEventListener(MouseEvent::MOUSE_UP, stageUpFn_);
    else stage->removeEventListener(MouseEvent::MOUSE_UP, stageUpFn_);
    stageListening_ = on;
}

void BaseButton::createPressTimers() {
    // Switched on again: the old pair goes first, so one pair ever runs.
    dropPressTimers();
    pressStart_ = std::make_shared<ambrel::Timer>(ComponentSetting::BUTTON_PRESS_START_TIME, 1);
    pressStep_ = std::make_shared<ambrel::Timer>(ComponentSetting::BUTTON_PRESS_STEP_TIME, 0);
    startFn_ = ambrel::Function::bind(self<BaseButton>(), &BaseButton::onPressStart);
    stepFn_ = ambrel::Function::bind(self<BaseButton>(), &BaseButton::onPressStep);
    pressStart_->addEventListener(ambrel::TimerEvent::TIMER, startFn_);
    pressStep_->addEventListener(ambrel::TimerEvent::TIMER, stepFn_);
}

void BaseButton::onPressStart() {
    if (!pressStart_) return;
    pressStart_->stop();
    pressStart_->reset();
    pressStep_->start();
}

void BaseButton::onPressStep() { dispatchEvent(std::make_shared<ambrel::Event>("change")); }

void BaseButton::dropPressTimers() {
    if (pressStart_) {
        pressStart_->stop();
        pressStart_->removeEventListener(ambrel::TimerEvent::TIMER, startFn_);
    }
    if (pressStep_) {
        pressStep_->stop();
        pressStep_->removeEventListener(ambrel::TimerEvent::TIMER, stepFn_);
    }
    pressStart_.reset();
    pressStep_.reset();
}

void BaseButton::stopPress() {
    if (pressStart_) {
        pressStart_->stop();
        pressStart_->reset();
    }
    if (pressStep_) {
        pressStep_->stop();
        pressStep_->reset();
    }
}

void BaseButton::setAutoSizeAble(bool v) {
    if (v == autoSizeAble_) return;
    autoSizeAble_ = v;
    onPropertiesChanged(P_autoSizeAble);
}

void BaseButton::setBackStyle(const std::string& v) {
    if (v == backStyle_) return;
    auto built = v.empty() ? nullptr : creatDisplayPart(v, "background of a button");
    backStyle_ = v;
    setBackgound(built);
}

void BaseButton::setBackgound(const ambrel::DisplayObjectRef& v) {
    if (v == back_) return;
    if (back_) ObjectUtils::disposeObject(back_);
    back_ = v;
    onPropertiesChanged(P_backStyle);
}

void BaseButton::setBackgoundRotation(int v) {
    if (v == rotation_) return;
    rotation_ = v;
    onPropertiesChanged(P_backgoundRotation);
}

void BaseButton::setEnable(bool v) {
    if (v == enable_) return;
    enable_ = v;
    setMouseEnabled(v);
    setButtonMode(v);
    setUseHandCursor(v);
    // Disabled (also while held) or enabled again: no repeat goes on and a
    // pending release has nothing left to undo.
    stopPress();
    listenToStageRelease(false);
    undoShift();
    setFrame(v ? 1 : 4);
}

void BaseButton::setFilterString(const std::string& v) {
    filterString_ = v;
    frameFilter_ = ComponentFactory::Instance()->creatFrameFilters(v);
}

void BaseButton::setPressEnable(bool v) {
    if (v == pressEnable_) return;
    pressEnable_ = v;
    if (!v) dropPressTimers();
    onPropertiesChanged(P_pressEnable);
}

void BaseButton::setTransparentEnable(bool v) {
    if (v == transparentEnable_) return;
    transparentEnable_ = v;
    onPropertiesChanged(P_transparentEnable);
}

void BaseButton::setFrame(int frameIndex) {
    frame_ = frameIndex;
    if (back_) setPartFrame(back_, frameIndex);
    if (!frameFilter_.empty() && frameIndex >= 1 && frameIndex <= static_cast<int>(frameFilter_.size()))
        DisplayObject::setFilters(frameFilter_[static_cast<std::size_t>(frameIndex - 1)]);
}

void BaseButton::shiftBy(int direction) {
    const double amount = static_cast<double>(ComponentSetting::DISPLACEMENT_OFFSET) * direction;
    move(positionX() + amount, positionY() + amount);
    shift_ += direction;
}

void BaseButton::undoShift() {
    if (shift_ == 0) return;
    const double amount = static_cast<double>(ComponentSetting::DISPLACEMENT_OFFSET) * shift_;
    move(positionX() - amount, positionY() - amount);
    shift_ = 0;
}

void BaseButton::onMouseClick(MouseEvent& e) {
    ShowTipManager::Instance()->hideTip(self<BaseButton>());
    if (delayClick_) {
        const double now = ambrel::getTimer();
        const bool tooSoon = lastClickMs_ && now - *lastClickMs_ < delayClickTime_;
        lastClickMs_ = now;
        if (tooSoon) {
            e.stopImmediatePropagation();
            return;
        }
    }
    if (!enable_) e.stopImmediatePropagation();
}

void BaseButton::onMouseRollover(MouseEvent& e) {
    if (enable_ && !e.buttonDown) setFrame(2);
}

void BaseButton::onMouseRollout(MouseEvent& e) {
    if (enable_ && !e.buttonDown) setFrame(1);
    stopPress();
}

void BaseButton::onMousedown(MouseEvent& e) {
    if (e.cancelable()) return;
    if (!enable_) return;
    setFrame(3);
    if (displacement_ && shift_ < 1) shiftBy(1);
    listenToStageRelease(true);
    if (pressEnable_ && pressStart_) {
        dispatchEvent(std::make_shared<ambrel::Event>("change"));
        pressStart_->start();
    }
}

void BaseButton::onMouseup(MouseEvent& e) {
    listenToStageRelease(false);
    if (!enable_) return;
    if (displacement_ && shift_ > -1) shiftBy(-1);
    auto target = std::dynamic_pointer_cast<ambrel::DisplayObject>(e.target());
    setFrame(target && DisplayUtils::isTargetOrContain(target, self<ambrel::DisplayObject>()) ? 2 : 1);
    stopPress();
}

void BaseButton::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    if (isMarked(P_pressEnable) && pressEnable_) createPressTimers();
    const bool sized = isMarked(P_width) || isMarked(P_height);
    if (sized && back_) {
        back_->setWidth(declaredWidth());
        back_->setHeight(declaredHeight());
    }
    if (isMarked(P_backStyle) && autoSizeAble_ && back_ && (back_->width() > 0 || back_->height() > 0) && !sized)
        setDeclaredSize(back_->width(), back_->height());
    if (isMarked(P_backgoundRotation) && back_) {
        back_->setRotation(rotation_);
        const ambrel::Rectangle b = back_->getBounds(*this);
        back_->setX(back_->x() - b.x);
        back_->setY(back_->y() - b.y);
    }
    if (sized || isMarked(P_backStyle) || isMarked(P_backgoundRotation) || isMarked(P_transparentEnable)) drawHitArea();
    setFrame(frame_);
}

void BaseButton::addChildren() {
    if (back_) addChild(back_);
}

ambrel::BitmapDataRef BaseButton::getBitmap() {
    if (auto bitmap = std::dynamic_pointer_cast<ambrel::Bitmap>(back_)) return bitmap->bitmapData();
    double w = back_->width(), h = back_->height();
    if (auto c = std::dynamic_pointer_cast<core::Component>(back_)) {
        w = c->displayWidth();
        h = c->displayHeight();
    }
    const double wc = std::ceil(w), hc = std::ceil(h);
    // The platform's bitmap limits: no traced area beyond them.
    if (!(wc >= 1 && hc >= 1 && wc <= 8191 && hc <= 8191 && wc * hc <= 16777215)) return nullptr;
    try {
        auto pixels = ambrel::BitmapData::create(static_cast<int>(wc), static_cast<int>(hc), true, 0x00000000);
        pixels->draw(*back_);
        return pixels;
    } catch (const ambrel::ScriptError&) {
        return nullptr;
    }
}

void BaseButton::drawHitArea() {
    if (hitShape_) {
        if (hitShape_->parent().get() == this) removeChild(hitShape_);
        hitShape_.reset();
        setHitArea(nullptr);
    }
    if (!transparentEnable_ || !back_) return;
    auto pixels = getBitmap();
    if (!pixels) return;
    auto shape = utils::PNGHitAreaFactory::drawHitArea(*std::make_shared<ambrel::Bitmap>(pixels));
    if (!shape) return;
    hitShape_ = shape;
    setHitArea(shape);
    shape->setAlpha(0);
    adaptHitArea();
    addChild(shape);
}

void BaseButton::adaptHitArea() {
    if (!hitShape_ || !back_) return;
    hitShape_->setX(back_->x());
    hitShape_->setY(back_->y());
}

void BaseButton::dispose() {
    auto keep = self<BaseButton>();
    removeEvent();
    if (back_) {
        back_->setFilters({});
        ObjectUtils::disposeObject(back_);
        back_.reset();
    }
    if (hitShape_) {
        setHitArea(nullptr);
        ObjectUtils::disposeObject(hitShape_);
        hitShape_.reset();
    }
    frameFilter_.clear();
    Component::dispose();
}

ambrel::ClassRef BaseButton::declareClass(ambrel::ApplicationDomain& domain) {
    using B = BaseButton;
    return ambrel::ClassBuilder<B>(kClassName)
        .base(core::Component::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<B>(); })
        .property("frameFilter", &B::frameFilterValue, &B::setFrameFilterValue)
        .property("autoSizeAble", &B::autoSizeAble, &B::setAutoSizeAble)
        .property("backStyle", &B::backStyle, &B::setBackStyle)
        .property("backgound", &B::backgound, &B::setBackgound)
        .property("backgoundRotation", &B::backgoundRotation, &B::setBackgoundRotation)
        .property("displacement", &B::displacement, &B::setDisplacement)
        .method("dispose", &B::dispose)
        .property("enable", &B::enable, &B::setEnable)
        .property("filterString", &B::filterString, &B::setFilterString)
        .property("pressEnable", &B::pressEnable, &B::setPressEnable)
        .property("transparentEnable", &B::transparentEnable, &B::setTransparentEnable)
        .writeOnlyProperty("delayClick", &B::setDelayClick)
        .writeOnlyProperty("delayClickTime", &B::setDelayClickTime)
        .method("setFrame", &B::setFrame)
        .staticConstant("P_backStyle", P_backStyle)
        .staticConstant("P_backgoundRotation", P_backgoundRotation)
        .staticConstant("P_pressEnable", P_pressEnable)
        .staticConstant("P_transparentEnable", P_transparentEnable)
        .staticConstant("P_autoSizeAble", P_autoSizeAble)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::controls
