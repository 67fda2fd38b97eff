/*
 * Registers the image classes and the framed text, with Image before ScaleBitmapImage, which names
 * it as its base.
 */
#include "framework/ui/image/ImageClasses.h"

#include "framework/ui/text/FilterFrameText.h"
#include "framework/ui/image/Image.h"
#include "framework/ui/image/ScaleBitmapImage.h"

namespace com::quillsen::ui {

void registerImageClasses(ambrel::ApplicationDomain& domain) {
    image::Image::declareClass(domain);
    image::ScaleBitmapImage::declareClass(domain);
    text::FilterFrameText::declareClass(domain);
}

} // namespace com::quillsen::ui
