#pragma once
// A component showing one display built from a resource link (a style name
// or a class name), with an optional 9-slice grid and per-frame filters.
// The display is the image's only child; a new link disposes the old one.
#include "framework/ui/core/Component.h"
#include "framework/ui/core/StyledParts.h"
#include "platform/display/DisplayObject.h"

#include <optional>
#include <string>

namespace com::quillsen::ui::image {

class Image : public core::Component {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.image.Image";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* P_reourceLink = "resourceLink";
    static constexpr const char* P_frameFilters = "frameFilters";
    static constexpr const char* P_scale9Grid = "scale9Grid";
    static constexpr int COMPONENT_IMAGE = 0;
    static constexpr int BITMAP_IMAGE = 1;

    void dispose() override;

    const std::string& filterString() const { return filterString_; }
    void setFilterString(const std::string& v);
    const FrameFilters& frameFilters() const { return frameFilters_; }
    void setFrameFilters(const FrameFilters& v);
    void setFrameFiltersValue(const ambrel::Value& v) { setFrameFilters(frameFiltersFromValue(v)); }
    const std::string& resourceLink() const { return resourceLink_; }
    void setResourceLink(const std::string& v);
    const std::string& scaleGridString() const { return scaleGridString_; }
    void setScaleGridString(const std::string& v);
    virtual void setFrame(int frameIndex);
    const ambrel::DisplayObjectRef& display() const { return display_; }

    // "left,top,right,bottom" as a rectangle: four numbers with right above
    // left and bottom below top, else ArgumentError naming the text.
    static ambrel::Rectangle parseScaleGrid(const std::string& text);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    void addChildren() override;
    void onProppertiesUpdate() override;
    virtual void resetDisplay();
    virtual void setFilters();
    virtual void updateScale9Grid();
    virtual void updateSize();

    ambrel::DisplayObjectRef display_;

private:
    std::string resourceLink_;
    std::string filterString_;
    FrameFilters frameFilters_;
    std::string scaleGridString_;
};

using ImageRef = std::shared_ptr<Image>;

} // namespace com::quillsen::ui::image
