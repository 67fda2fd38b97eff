#include "framework/ui/controls/AbstractTextButton.h"

#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/core/InterfaceProbe.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/display/Bitmap.h"

namespace com::quillsen::ui::controls {

using ambrel::Value;
using utils::DisplayUtils;
using utils::ObjectUtils;

namespace {
ambrel::Rectangle innerRectOf(const ambrel::ObjectRef& rule, double w, double h) {
    auto r = ambrel::callMember(rule, "getInnerRect", {Value(w), Value(h)}).toObject();
    if (!r) return {};
    return {ambrel::getMember(r, "x").toNumber(), ambrel::getMember(r, "y").toNumber(),
            ambrel::getMember(r, "width").toNumber(), ambrel::getMember(r, "height").toNumber()};
}
} // namespace

ambrel::ObjectRef AbstractTextButton::makeInnerRect(const std::string& list) {
    ambrel::Args args;
    for (auto& item : ComponentFactory::parasArgs(list)) args.push_back(Value(item));
    return geom::InnerRectangle::fromArguments(args);
}

void AbstractTextButton::init() {
    // Until a rule is given the button is as large as its text.
    backRect_ = std::make_shared<geom::InnerRectangle>(0, 0, 0, 0, geom::LockDirectionTypes::UNLOCK_OUTSIDE);
    BaseButton::init();
}

void AbstractTextButton::setText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    onPropertiesChanged(P_text);
}

void AbstractTextButton::setTextField(const ambrel::DisplayObjectRef& v) {
    if (v == textField_) return;
    if (textField_) ObjectUtils::disposeObject(textField_);
    textField_ = v;
    onPropertiesChanged(P_textField);
}

void AbstractTextButton::setTextStyle(const std::string& v) {
    if (v == textStyle_) return;
    auto built = v.empty() ? nullptr : creatTextPart(v, "text of a button");
    textStyle_ = v;
    setTextField(built);
}

void AbstractTextButton::setBackgoundInnerRectString(const std::string& v) {
    if (v == backRectString_) return;
    backRect_ = makeInnerRect(v);
    backRectString_ = v;
    onPropertiesChanged(P_backOuterRect);
}

void AbstractTextButton::setFrame(int frameIndex) {
    BaseButton::setFrame(frameIndex);
    if (textFrameChange_ && textField_) DisplayUtils::setFrame(textField_, frameIndex);
}

void AbstractTextButton::addChildren() {
    BaseButton::addChildren();
    if (textField_) addChild(textField_);
}

void AbstractTextButton::onProppertiesUpdate() {
    BaseButton::onProppertiesUpdate();
    if (!textField_) return;
    // By name, so framed text shortens and grows and another module's text
    // display takes it its own way.
    ambrel::setMember(textField_, enableHtml_ ? "htmlText" : "text", Value(text_));
    if (autoSizeAble()) {
        const ambrel::Rectangle r = innerRectOf(backRect_, textField_->width(), textField_->height());
        setDeclaredSize(r.width, r.height);
    }
    textField_->setX(ambrel::getMember(backRect_, "para1").toNumber());
    textField_->setY(ambrel::getMember(backRect_, "para3").toNumber());
    if (back_) {
        back_->setWidth(declaredWidth());
        back_->setHeight(declaredHeight());
    }
}

void AbstractTextButton::dispose() {
    if (textField_) {
        ObjectUtils::disposeObject(textField_);
        textField_.reset();
    }
    BaseButton::dispose();
}

// --- IconButton ---

void IconButton::setIcon(const ambrel::DisplayObjectRef& v) {
    if (v == icon_) return;
    if (icon_) ObjectUtils::disposeObject(icon_);
    icon_ = v;
    onPropertiesChanged(P_icon);
}

void IconButton::setIconStyle(const std::string& v) {
    if (v == iconStyle_) return;
    auto built = v.empty() ? nullptr : creatDisplayPart(v, "icon of a button");
    iconStyle_ = v;
    setIcon(built);
}

void IconButton::setIconInnerRectString(const std::string& v) {
    if (v == iconRectString_) return;
    iconRect_ = makeInnerRect(v);
    iconRectString_ = v;
    onPropertiesChanged(P_iconInnerRect);
}

void IconButton::setAutoCenter(bool v) {
    autoCenter_ = v;
    updataOtherPropperties();
}

void IconButton::setOffSetX(double v) {
    offSetX_ = v;
    updataOtherPropperties();
}

void IconButton::setOffSetY(double v) {
    offSetY_ = v;
    updataOtherPropperties();
}

void IconButton::setFrame(int frameIndex) {
    AbstractTextButton::setFrame(frameIndex);
    if (iconFrameChange_ && icon_) DisplayUtils::setFrame(icon_, frameIndex);
}

void IconButton::addChildren() {
    AbstractTextButton::addChildren();
    if (icon_) addChild(icon_);
}

void IconButton::onProppertiesUpdate() {
    AbstractTextButton::onProppertiesUpdate();
    if (isMarked(P_width) || isMarked(P_height) || isMarked(P_iconInnerRect) || isMarked(P_icon))
        updataOtherPropperties();
}

void IconButton::updataOtherPropperties() {
    if (autoCenter_) autoDisplayCenter();
    else updateIconPos();
}

void IconButton::autoDisplayCenter() {
    if (!back_ || !icon_ || !std::dynamic_pointer_cast<ambrel::Bitmap>(icon_)) return;
    if (!(back_->width() > 0 && back_->height() > 0)) return;
    icon_->setScaleX(1);
    icon_->setScaleY(1);
    back_->setX(0);
    back_->setY(0);
    icon_->setX((back_->width() - icon_->width()) / 2 + offSetX_);
    icon_->setY((back_->height() - icon_->height()) / 2 + offSetY_);
}

void IconButton::updateIconPos() {
    if (!icon_ || !iconRect_) return;
    DisplayUtils::layoutDisplayWithInnerRect(icon_, iconRect_, static_cast<int>(declaredWidth()),
                                             static_cast<int>(declaredHeight()));
}

void IconButton::dispose() {
    if (icon_) {
        ObjectUtils::disposeObject(icon_);
        icon_.reset();
    }
    AbstractTextButton::dispose();
}

} // namespace com::quillsen::ui::controls
