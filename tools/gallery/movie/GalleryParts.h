#pragma once
// The gallery movie's own display classes: a window and a menu drawn from
// the movie's pictures through the component factory, and text helpers for
// the captions beside every exhibit.
#include "framework/ui/core/Component.h"
#include "framework/ui/image/CustomBitmap.h"

#include "platform/display/ScaleBitmap.h"
#include "platform/display/TextField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gallery {

// A text field for captions: one line, not selectable.
ambrel::TextFieldRef caption(const std::string& text, double size, std::uint32_t color, double width,
                             const std::string& align = "left");

// A window: its back is the 9-slice picture "asset.gallery.WindowBack"
// (32-pixel corners) at the declared size, with a title at the top.
class Window : public com::quillsen::ui::core::Component {
public:
    static constexpr const char* kClassName = "gallery.Window";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& v);
    int disposals = 0;
    void dispose() override;
    // Builds the parts; Component::create calls it once the object is owned.
    void init() override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void onProppertiesUpdate() override;

private:
    ambrel::ScaleBitmapRef back_;
    ambrel::TextFieldRef titleField_;
    std::string title_;
};

// A menu: a rounded panel with a few entries; its drawn shape (not its
// bounding box) is what a press must hit to keep it open.
class Menu : public com::quillsen::ui::core::Component {
public:
    static constexpr const char* kClassName = "gallery.Menu";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    const std::string& entries() const { return entries_; }
    // Entries separated by "|".
    void setEntries(const std::string& v);
    int disposals = 0;
    void dispose() override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void onProppertiesUpdate() override;

private:
    std::string entries_;
};

// The gem as a bitmap class of its own, which makes its picture from
// "asset.gallery.IconGem": what a sheet's bitmap entry names.
class GemBitmap : public com::quillsen::ui::image::CustomBitmap {
public:
    static constexpr const char* kClassName = "asset.gallery.GemBitmap";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    GemBitmap();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

void registerGalleryParts(ambrel::ApplicationDomain& domain);

} // namespace gallery
