/*
 * Registers the image classes and the framed text in one domain, Image first because
 * ScaleBitmapImage names it as base.
 */
#include "framework/ui/ImageClasses.h"

#include "framework/ui/FilterFrameText.h"
#include "framework/ui/Image.h"
#include "framework/ui/ScaleBitmapImage.h"

namespace com::quillsen::ui {

void registerImageClasses(ambrel::ApplicationDomain& domain) {
    image::Image::declareClass(domain);
    image::ScaleBitmapImage::declareClass(domain);
    text::FilterFrameText::declareClass(domain);
}

} // namespace com::quillsen::ui
