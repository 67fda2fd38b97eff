#pragma once
// A disposable bitmap whose picture is made from the picture class its
// resource link names. The factory makes one for every bitmap entry of a
// style sheet and for a picture class that has none.
#include "framework/core/Disposeable.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"

#include <string>

namespace com::quillsen::ui::image {

class CustomBitmap : public ambrel::Bitmap, public core::Disposeable {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.image.CustomBitmap";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit CustomBitmap(ambrel::BitmapDataRef picture = nullptr, const std::string& pixelSnapping = "auto",
                          bool smoothing = false);

    const std::string& stylename() const { return stylename_; }
    void setStylename(const std::string& v) { stylename_ = v; }
    const std::string& resourceLink() const { return resourceLink_; }
    // A different link frees the current picture and, when not empty, makes
    // a new one from the class of that name (which must be a picture class).
    void setResourceLink(const std::string& link);
    void dispose() override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void freePicture();

    std::string stylename_;
    std::string resourceLink_;
};

using CustomBitmapRef = std::shared_ptr<CustomBitmap>;

} // namespace com::quillsen::ui::image
