#include "framework/ui/controls/AbstractTextButton.h"

#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/core/InterfaceProbe.h"
#include "framework/utils/ObjectUtils.h"

#include <array>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace com::quillsen::ui::controls {

using ambrel::Value;
using utils::DisplayUtils;
using utils::ObjectUtils;

namespace {
// The framework's own rule is asked directly; any other object that stands
// in for it (another module's) is asked by name.
const geom::InnerRectangle* ownRule(const ambrel::ObjectRef& rule) {
    return rule && typeid(*rule) == typeid(geom::InnerRectangle) ? static_cast<const geom::InnerRectangle*>(rule.get())
                                                                  : nullptr;
}

ambrel::Rectangle innerRectOf(const ambrel::ObjectRef& rule, double w, double h) {
    if (auto* own = ownRule(rule)) return own->getInnerRect(Value(w).toInt32(), Value(h).toInt32());
    auto r = ambrel::callMember(rule, "getInnerRect", {Value(w), Value(h)}).toObject();
    if (!r) return {};
    return {ambrel::getMember(r, "x").toNumber(), ambrel::getMember(r, "y").toNumber(),
            ambrel::getMember(r, "width").toNumber(), ambrel::getMember(r, "height").toNumber()};
}
} // namespace

ambrel::ObjectRef AbstractTextButton::makeInnerRect(const std::string& list) {
    // Every button of a style is given the same lists: each is read once. A
    // rule is a plain value, and each button gets one of its own.
    using Parameters = std::array<std::int32_t, 5>;
    constexpr std::size_t kKeptLists = 256;
    thread_local std::unordered_map<std::string, Parameters> read;
    if (auto it = read.find(list); it != read.end()) {
        const Parameters& p = it->second;
        return std::make_shared<geom::InnerRectangle>(p[0], p[1], p[2], p[3], p[4]);
    }
    ambrel::Args args;
    for (auto& item : ComponentFactory::parasArgs(list)) args.push_back(Value(item));
    auto rule = geom::InnerRectangle::fromArguments(args);
    if (read.size() >= kKeptLists) read.clear();
    read.emplace(list, Parameters{rule->para1, rule->para2, rule->para3, rule->para4, rule->lockDirection});
    return rule;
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
    if (textFrameChange_ && textField_) setPartFrame(textField_, frameIndex);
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
    if (enableHtml_) ambrel::setMember(textField_, "htmlText", Value(text_));
    else setPartText(textField_, text_);
    if (autoSizeAble()) {
        const ambrel::Rectangle r = innerRectOf(backRect_, textField_->width(), textField_->height());
        setDeclaredSize(r.width, r.height);
    }
    if (auto* own = ownRule(backRect_)) {
        textField_->setX(own->para1);
        textField_->setY(own->para3);
    } else {
        textField_->setX(ambrel::getMember(backRect_, "para1").toNumber());
        textField_->setY(ambrel::getMember(backRect_, "para3").toNumber());
    }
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

ambrel::ClassRef AbstractTextButton::declareClass(ambrel::ApplicationDomain& domain) {
    using T = AbstractTextButton;
    return ambrel::ClassBuilder<T>(kClassName)
        .base(BaseButton::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<T>(); })
        .property("enableHtml", &T::enableHtml, &T::setEnableHtml)
        .property("textFrameChange", &T::textFrameChange, &T::setTextFrameChange)
        .property("text", &T::text, &T::setText)
        .property("textField", &T::textField, &T::setTextField)
        .property("textStyle", &T::textStyle, &T::setTextStyle)
        .property("backgoundInnerRectString", &T::backgoundInnerRectString, &T::setBackgoundInnerRectString)
        .staticConstant("P_text", P_text)
        .staticConstant("P_textField", P_textField)
        .staticConstant("P_backOuterRect", P_backOuterRect)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::controls
