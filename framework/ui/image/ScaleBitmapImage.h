#pragma once
// An image whose display is a 9-slice scaled bitmap of a picture class,
// drawn at the image's declared size (an input field's background, a panel).
#include "framework/ui/image/Image.h"

namespace com::quillsen::ui::image {

class ScaleBitmapImage : public Image {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.image.ScaleBitmapImage";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void resetDisplay() override;
};

} // namespace com::quillsen::ui::image
