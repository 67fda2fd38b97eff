/*
 * Replaces Image's display step with one that wraps a constructed picture in a 9-slice bitmap. The
 * rest of the update, including later size and grid changes, stays with Image.
 */
#include "framework/ui/image/ScaleBitmapImage.h"

#include "framework/ui/core/StyleKinds.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ScaleBitmap.h"

namespace com::quillsen::ui::image {

using ambrel::Value;
using utils::ObjectUtils;

void ScaleBitmapImage::resetDisplay() {
    // The picture is made before the old display is touched, so a link that throws leaves that
    // display in place. An empty link yields null, which removes the display.
    auto picture = [&]() -> ambrel::BitmapDataRef {
        if (resourceLink().empty()) return nullptr;
        const StyleClass found = styleClassOf(resourceLink());
        if (!found.picture)
            throw ambrel::ArgumentError("The style " + resourceLink() +
                                        " cannot be the picture of a 9-slice image: it is not a pixel-data class.");
        return std::dynamic_pointer_cast<ambrel::BitmapData>(found.def->construct({Value(width()), Value(height())}));
    }();
    if (display_) ObjectUtils::disposeObject(display_);
    display_.reset();
    if (!picture) return;
    auto scaled = std::make_shared<ambrel::ScaleBitmap>(picture);
    // A grid marked as changed is left to onProppertiesUpdate, which applies it after this step.
    display_ = scaled;
    // A new picture keeps the grid and the size already given.
    if (!scaleGridString().empty() && !isMarked(P_scale9Grid)) scaled->setScale9Grid(parseScaleGrid(scaleGridString()));
    // Both dimensions must be positive; otherwise the bitmap keeps the size it was constructed
    // with.
    if (width() > 0 && height() > 0) scaled->setSize(width(), height());
}

ambrel::ClassRef ScaleBitmapImage::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ScaleBitmapImage>(kClassName)
        .base(Image::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<ScaleBitmapImage>(); })
        .registerIn(domain);
}

} // namespace com::quillsen::ui::image
