/*
 * Builds the gallery's small display pieces and registers their classes with an application
 * domain. A title or entries setter only stores the new text and reports the change; the drawing
 * happens in onProppertiesUpdate, which reads the stored text and the current size. The window
 * keeps the two parts made in init and refits them on an update, while the menu redraws its panel
 * and makes its captions anew. registerGalleryParts runs the declarations that tie each class name
 * to a creating function.
 */
#include "GalleryParts.h"

#include "framework/ui/core/ComponentFactory.h"

#include "platform/core/ClassDef.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/TextFormat.h"

namespace gallery {

using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::core::Component;

ambrel::TextFieldRef caption(const std::string& text, double size, std::uint32_t color, double width,
                             const std::string& align) {
    auto field = std::make_shared<ambrel::TextField>();
    ambrel::TextFormat format;
    format.font = "_sans";
    format.size = size;
    format.color = color;
    format.align = align;
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setWidth(width);
    // The height follows the font size to hold one line: size 18 gives 30.6 pixels.
    field->setHeight(size * 1.7);
    field->setText(text);
    return field;
}

void Window::init() {
    auto pixels = ComponentFactory::Instance()->creatBitmapData("asset.gallery.WindowBack");
    back_ = std::make_shared<ambrel::ScaleBitmap>(pixels, "auto", true);
    // The rectangle is the middle cell as x, y, width and height, so a 96 x 96 picture keeps
    // 32-pixel corners.
    back_->setScale9Grid(ambrel::Rectangle{32, 32, 32, 32});
    addChild(back_);
    titleField_ = caption("", 18, 0xFFE186u, 100, "center");
    titleField_->setY(12);
    addChild(titleField_);
    // Runs last, so whatever the base starts finds both parts in place.
    Component::init();
}

void Window::setTitle(const std::string& v) {
    if (v == title_) return;
    title_ = v;
    onPropertiesChanged("title");
}

void Window::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    if (!back_) return;
    // 64 is two 32-pixel corners: a window declared 40 wide still gets a back of 64.
    back_->setSize(std::max(width(), 64.0), std::max(height(), 64.0));
    // Leaves 20 pixels on both sides: width 300 gives 260. Below 60 the field stays 20 wide.
    titleField_->setWidth(std::max(width() - 40, 20.0));
    titleField_->setX(20);
    titleField_->setText(title_);
}

void Window::dispose() {
    ++disposals;
    Component::dispose();
}

ambrel::ClassRef Window::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<Window>(kClassName)
        .base(Component::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<Window>(); })
        .property("title", &Window::title, &Window::setTitle)
        .registerIn(domain);
}

void Menu::setEntries(const std::string& v) {
    if (v == entries_) return;
    entries_ = v;
    onPropertiesChanged("entries");
}

void Menu::onProppertiesUpdate() {
    Component::onProppertiesUpdate();
    // The panel's corners are cut round: a press there is outside the menu.
    auto g = graphics();
    // Without this, a shape from an earlier size would remain under the new one.
    g->clear();
    g->lineStyle(2, 0xE8C277);
    g->beginFill(0x2E1C10, 0.96);
    g->drawRoundRect(0, 0, width(), height(), 36, 36);
    g->endFill();
    while (numChildren() > 0) removeChildAt(0);
    double y = 12;
    std::size_t start = 0;
    // Empty text gives no rows. "A|B" puts rows at 12 and 40, and a trailing bar adds an empty
    // row, because start may equal the length.
    while (start <= entries_.size() && !entries_.empty()) {
        auto bar = entries_.find('|', start);
        auto text = entries_.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        auto line = caption(text, 15, 0xFFFFFFu, width() - 32);
        line->setX(16);
        line->setY(y);
        addChild(line);
        y += 28;
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
}

void Menu::dispose() {
    ++disposals;
    Component::dispose();
}

ambrel::ClassRef Menu::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<Menu>(kClassName)
        .base(Component::kClassName)
        .factory([](const ambrel::Args&) { return Component::create<Menu>(); })
        .property("entries", &Menu::entries, &Menu::setEntries)
        .registerIn(domain);
}

GemBitmap::GemBitmap() : CustomBitmap(ComponentFactory::Instance()->creatBitmapData("asset.gallery.IconGem")) {}

ambrel::ClassRef GemBitmap::declareClass(ambrel::ApplicationDomain& domain) {
    // Made directly, not through Component::create, as the constructor already supplies the
    // picture.
    return ambrel::ClassBuilder<GemBitmap>(kClassName)
        .base(CustomBitmap::kClassName)
        .factory([](const ambrel::Args&) { return std::make_shared<GemBitmap>(); })
        .registerIn(domain);
}

void registerGalleryParts(ambrel::ApplicationDomain& domain) {
    Window::declareClass(domain);
    Menu::declareClass(domain);
    GemBitmap::declareClass(domain);
}

} // namespace gallery
