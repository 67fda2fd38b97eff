/*
 * Keeps an optional icon on top of a text button and places it again when the size, the icon or
 * its rule changes. Some setters mark a change key, which the next draw turns into a layout; the
 * centring switch and the offsets lay the icon out at once. Both ways end in
 * updataOtherPropperties, which either centres the icon on the back or fits it by the
 * inner-rectangle rule. The button owns its icon: replacing the icon or disposing the button
 * disposes it.
 */
#include "framework/ui/controls/IconButton.h"

#include "framework/utils/DisplayUtils.h"
#include "framework/utils/ObjectUtils.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "platform/display/Bitmap.h"

#include <typeinfo>

namespace com::quillsen::ui::controls {

using utils::DisplayUtils;
using utils::ObjectUtils;

// Takes over v and disposes the icon held before, so no other holder may go on using that one.
// Null just removes the icon; the same object again changes nothing.
void IconButton::setIcon(const ambrel::DisplayObjectRef& v) {
    if (v == icon_) return;
    if (icon_) ObjectUtils::disposeObject(icon_);
    icon_ = v;
    onPropertiesChanged(P_icon);
}

void IconButton::setIconStyle(const std::string& v) {
    if (v == iconStyle_) return;
    // Built before anything is stored, so an error here leaves the old style and icon in place.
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
    // Only a Bitmap is centred; an icon of another kind stays where it is.
    if (!back_ || !icon_ || !std::dynamic_pointer_cast<ambrel::Bitmap>(icon_)) return;
    if (!(back_->width() > 0 && back_->height() > 0)) return;
    // The scale goes back to 1 first, since the widths and heights read below include it.
    icon_->setScaleX(1);
    icon_->setScaleY(1);
    back_->setX(0);
    back_->setY(0);
    // With a back 100 wide, an icon 40 wide and an offset of 3, x becomes (100 - 40) / 2 + 3 = 33.
    icon_->setX((back_->width() - icon_->width()) / 2 + offSetX_);
    icon_->setY((back_->height() - icon_->height()) / 2 + offSetY_);
}

void IconButton::updateIconPos() {
    if (!icon_ || !iconRect_) return;
    const int w = static_cast<int>(declaredWidth()), h = static_cast<int>(declaredHeight());
    // The framework's own rule is asked directly, any other by name.
    if (iconRect_ && typeid(*iconRect_) == typeid(geom::InnerRectangle))
        return DisplayUtils::layoutDisplayInRect(icon_,
                                                 static_cast<const geom::InnerRectangle&>(*iconRect_).getInnerRect(w, h));
    DisplayUtils::layoutDisplayWithInnerRect(icon_, iconRect_, w, h);
}

void IconButton::dispose() {
    if (icon_) {
        ObjectUtils::disposeObject(icon_);
        icon_.reset();
    }
    AbstractTextButton::dispose();
}

ambrel::ClassRef IconButton::declareClass(ambrel::ApplicationDomain& domain) {
    using I = IconButton;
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
