/*
 * Ties a bitmap's picture to a resource link: a new link disposes the old pixels and constructs
 * the picture class it names. A link naming a bitmap class is only recorded, and leaves the
 * picture alone. Disposal frees the picture, clears the link and leaves the parent.
 */
#include "framework/ui/image/CustomBitmap.h"

#include "framework/utils/ClassUtils.h"
#include "framework/ui/core/StyleKinds.h"
#include "platform/core/Errors.h"
#include "platform/display/DisplayObjectContainer.h"

namespace com::quillsen::ui::image {

using ambrel::Value;

CustomBitmap::CustomBitmap(ambrel::BitmapDataRef picture, const std::string& pixelSnapping, bool smoothing)
    : Bitmap(std::move(picture), pixelSnapping, smoothing) {}

// The bitmap treats its picture as its own and disposes the pixels before letting go. The
// reference is cleared afterwards, so a second call finds nothing to dispose.
void CustomBitmap::freePicture() {
    if (auto picture = bitmapData()) picture->dispose();
    setBitmapData(nullptr);
}

namespace {
// A sheet's bitmap entry names its own bitmap class as its link, and the
// factory copies that link onto the bitmap the class built: that bitmap
// already has its picture, so the link is only recorded.
bool namesBitmapClass(const std::string& link) {
    // hasDefinition is asked first, so a link that is no class name answers false here and goes on
    // to the style lookup.
    const auto& domain = utils::ClassUtils::uiSourceDomain();
    if (!domain || !domain->hasDefinition(link)) return false;
    auto def = utils::ClassUtils::getDefinition(link);
    return def->qualifiedName() == CustomBitmap::kClassName || def->isSubclassOf(CustomBitmap::kClassName);
}
} // namespace

void CustomBitmap::setResourceLink(const std::string& link) {
    // Setting the same link again must not free and rebuild the picture.
    if (link == resourceLink_) return;
    if (!link.empty() && namesBitmapClass(link)) {
        resourceLink_ = link;
        return;
    }
    freePicture();
    resourceLink_ = link;
    if (link.empty()) return;
    const StyleClass found = styleClassOf(link);
    if (!found.picture)
        throw ambrel::ArgumentError("The picture of a bitmap must be a pixel-data class, and " + link + " is not.");
    setBitmapData(std::dynamic_pointer_cast<ambrel::BitmapData>(found.def->construct()));
}

void CustomBitmap::dispose() {
    freePicture();
    resourceLink_.clear();
    // Leaving the parent comes last, since the parent may hold the last reference to this bitmap.
    if (auto p = parent()) p->removeChild(self<ambrel::DisplayObject>());
}

ambrel::ClassRef CustomBitmap::declareClass(ambrel::ApplicationDomain& domain) {
    using B = CustomBitmap;
    return ambrel::ClassBuilder<B>(kClassName)
        .base(ambrel::Bitmap::kClassName)
        .factory(
            [](const ambrel::Args& a) {
        // Null, undefined or empty snapping becomes "auto", the constructor's own default.
        const Value& snapping = ambrel::argAt(a, 1);
        return std::make_shared<B>(ambrel::argAt(a, 0).as<ambrel::BitmapData>(),
                                   snapping.isNullish() || snapping.toString().empty() ? "auto" : snapping.toString(),
                                   ambrel::fromValue<bool>(ambrel::argAt(a, 2)));
            },
            3)
        .property("stylename", &B::stylename, &B::setStylename)
        .property("resourceLink", &B::resourceLink, &B::setResourceLink)
        .method("dispose", &B::dispose)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::image
