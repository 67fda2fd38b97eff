/*
 * Shows one display built from a resource link and keeps its size, 9-slice grid and filters in
 * step with the properties. The setters store a value and report the changed property;
 * onProppertiesUpdate later tests the marks and does the work, so the display is not rebuilt
 * inside a setter. Subclasses replace single steps, such as resetDisplay, without changing their
 * order.
 */
#include "framework/ui/image/Image.h"

#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/display/DisplayObjectContainer.h"

#include <cmath>
#include <unordered_map>

namespace com::quillsen::ui::image {

using ambrel::Value;
using utils::ObjectUtils;

// keep holds the image alive until the end, even if disposal drops the last outside reference.
void Image::dispose() {
    auto keep = self<Image>();
    ObjectUtils::disposeObject(display_);
    display_.reset();
    frameFilters_.clear();
    Component::dispose();
}

void Image::setFilterString(const std::string& v) {
    if (v == filterString_) return;
    filterString_ = v;
    // The text is turned into filters at once; setFrameFilters then reports a change only if the
    // resulting filters differ.
    setFrameFilters(ComponentFactory::Instance()->creatFrameFilters(v));
}

void Image::setFrameFilters(const FrameFilters& v) {
    if (v == frameFilters_) return;
    frameFilters_ = v;
    onPropertiesChanged(P_frameFilters);
}

void Image::setResourceLink(const std::string& v) {
    if (v == resourceLink_) return;
    resourceLink_ = v;
    onPropertiesChanged(P_reourceLink);
}

void Image::setScaleGridString(const std::string& v) {
    if (v == scaleGridString_) return;
    scaleGridString_ = v;
    onPropertiesChanged(P_scale9Grid);
}

// Frames count from 1: with three filters, setFrame(2) takes index 1, while 0 and 4 change
// nothing. The filter goes on the image itself, whereas setFilters puts the first one on the
// display. The call is qualified because Image's own setFilters hides the inherited name.
void Image::setFrame(int frameIndex) {
    if (frameFilters_.empty() || frameIndex < 1 || frameIndex > static_cast<int>(frameFilters_.size())) return;
    DisplayObject::setFilters(frameFilters_[static_cast<std::size_t>(frameIndex - 1)]);
}

void Image::addChildren() {
    if (display_) addChild(display_);
}

void Image::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    // The display is replaced first, because the later steps act on display_. Filters are applied
    // again after a link change, as the new display has not been given them.
    if (isMarked(P_reourceLink)) resetDisplay();
    updateSize();
    if (isMarked(P_scale9Grid) && display_) updateScale9Grid();
    if ((isMarked(P_frameFilters) || isMarked(P_reourceLink)) && !frameFilters_.empty() && display_) setFilters();
}

void Image::resetDisplay() {
    // Built first: a link that cannot be built leaves the current display.
    ambrel::DisplayObjectRef next;
    if (!resourceLink_.empty()) next = creatDisplayPart(resourceLink_, "display of the image");
    // The comparison protects the display from being disposed if the builder hands back the same
    // object. An empty link leaves next null, so the old display goes and none replaces it.
    if (display_ && display_ != next) ObjectUtils::disposeObject(display_);
    display_ = next;
    if (display_) setDeclaredSize(display_->width(), display_->height(), true);
}

void Image::updateSize() {
    if (!display_) return;
    // Only a marked dimension is passed on; the other stays as the display has it.
    if (isMarked(P_width)) display_->setWidth(width());
    if (isMarked(P_height)) display_->setHeight(height());
}

namespace {
ambrel::Rectangle readScaleGrid(const std::string& text) {
    auto items = ComponentFactory::parasArgs(text);
    double v[4] = {0, 0, 0, 0};
    bool ok = items.size() == 4;
    for (std::size_t i = 0; ok && i < 4; ++i) {
        // An empty item is made NaN explicitly so that it fails the finite test. The loop stops at
        // the first bad item, and does not start unless there are exactly four.
        v[i] = items[i].empty() ? std::nan("") : Value(items[i]).toNumber();
        ok = std::isfinite(v[i]);
    }
    if (!ok || v[2] <= v[0] || v[3] <= v[1])
        throw ambrel::ArgumentError("The 9-slice grid \"" + text +
                                    "\" is not four numbers left,top,right,bottom with right > left and bottom > top.");
    // The text gives edges, the rectangle wants a size: "10,10,50,40" becomes x 10, y 10, width
    // 40, height 30.
    return {v[0], v[1], v[2] - v[0], v[3] - v[1]};
}
} // namespace

ambrel::Rectangle Image::parseScaleGrid(const std::string& text) {
    // Every image of a style is given the same grid: each text is read once.
    constexpr std::size_t kKeptGrids = 256;
    // Each thread has its own map, so no lock is needed. Text that fails to parse throws before it
    // is stored, and a new text arriving when 256 are kept empties the map first.
    thread_local std::unordered_map<std::string, ambrel::Rectangle> read;
    if (auto it = read.find(text); it != read.end()) return it->second;
    const ambrel::Rectangle grid = readScaleGrid(text);
    if (read.size() >= kKeptGrids) read.clear();
    read.emplace(text, grid);
    return grid;
}

void Image::updateScale9Grid() {
    // Every display takes the grid: a 9-slice bitmap draws its picture in
    // slices, a drawing in a sprite or shape is sliced as it is scaled.
    display_->setScale9Grid(parseScaleGrid(scaleGridString_));
}

// frameFilters_ must not be empty here; onProppertiesUpdate checks this and display_ before
// calling.
void Image::setFilters() { display_->setFilters(frameFilters_.front()); }

} // namespace com::quillsen::ui::image

namespace com::quillsen::ui::image {

ambrel::ClassRef Image::declareClass(ambrel::ApplicationDomain& domain) {
    using I = Image;
    return ambrel::ClassBuilder<I>(kClassName)
        .base(core::Component::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<I>(); })
        .property("resourceLink", &I::resourceLink, &I::setResourceLink)
        .property("filterString", &I::filterString, &I::setFilterString)
        .writeOnlyProperty("frameFilters", &I::setFrameFiltersValue)
        .property("scaleGridString", &I::scaleGridString, &I::setScaleGridString)
        .property("display", &I::display)
        .method("setFrame", &I::setFrame)
        .method("dispose", &I::dispose)
        .staticConstant("P_reourceLink", P_reourceLink)
        .staticConstant("P_frameFilters", P_frameFilters)
        .staticConstant("P_scale9Grid", P_scale9Grid)
        .staticConstant("COMPONENT_IMAGE", COMPONENT_IMAGE)
        .staticConstant("BITMAP_IMAGE", BITMAP_IMAGE)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::image
