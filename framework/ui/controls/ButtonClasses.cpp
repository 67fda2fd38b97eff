/*
 * Puts three button classes into an application domain, so code that knows only a qualified name
 * or a member name can create and drive them. registerButtonClasses calls the declareClass
 * functions from the root of the inheritance chain downwards. Each of those builds one class
 * record that names its base class, a factory, the members and the P_ constants, and then
 * registers it in the domain. Other controls depend on these records: Frame recognises another
 * module's button by its registered class.
 */
#include "framework/ui/controls/ButtonClasses.h"

#include "framework/ui/controls/AbstractTextButton.h"
#include "framework/ui/controls/BaseButton.h"

namespace com::quillsen::ui {

// Keeps base before derived: AbstractTextButton names BaseButton as its base and IconButton names
// AbstractTextButton. A new button class belongs after the class it names.
void registerButtonClasses(ambrel::ApplicationDomain& domain) {
    controls::BaseButton::declareClass(domain);
    controls::AbstractTextButton::declareClass(domain);
    controls::IconButton::declareClass(domain);
}

} // namespace com::quillsen::ui

namespace com::quillsen::ui::controls {

ambrel::ClassRef BaseButton::declareClass(ambrel::ApplicationDomain& domain) {
    using B = BaseButton;
    // The factory drops its arguments, so a button made by name starts with default values and
    // gets its look through the properties below. The member strings are a contract with by-name
    // callers: Frame switches its close button through "enable", and it skips the write without an
    // error if that name is not found.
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

ambrel::ClassRef AbstractTextButton::declareClass(ambrel::ApplicationDomain& domain) {
    using T = AbstractTextButton;
    // Lists just what this class adds; frame, background and press members come from the
    // BaseButton record named as base.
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

ambrel::ClassRef IconButton::declareClass(ambrel::ApplicationDomain& domain) {
    using I = IconButton;
    // The layout rule for the icon is exposed as a string property, while its constant is
    // P_iconInnerRect, without "String".
    return ambrel::ClassBuilder<I>(kClassName)
        .base(AbstractTextButton::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<I>(); })
        .property("icon", &I::icon, &I::setIcon)
        .property("iconStyle", &I::iconStyle, &I::setIconStyle)
        .property("iconInnerRectString", &I::iconInnerRectString, &I::setIconInnerRectString)
        .property("iconFrameChange", &I::iconFrameChange, &I::setIconFrameChange)
        .property("autoCenter", &I::autoCenter, &I::setAutoCenter)
        .property("offSetX", &I::offSetX, &I::setOffSetX)
        .property("offSetY", &I::offSetY, &I::setOffSetY)
        .staticConstant("P_icon", P_icon)
        .staticConstant("P_iconInnerRect", P_iconInnerRect)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::controls
