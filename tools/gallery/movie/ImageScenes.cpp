// Images and framed text: pictures with a filter per frame and 9-slice
// backgrounds at several sizes (ui-images); framed text in Latin, Arabic and
// Chinese, shortened, grown, per-frame formats and typed input (ui-text).
#include "GalleryParts.h"
#include "Scenes.h"

#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/ui/image/Image.h"
#include "framework/ui/image/ScaleBitmapImage.h"

#include "platform/core/Errors.h"
#include "platform/display/Graphics.h"
#include "platform/display/ScaleBitmap.h"
#include "platform/display/Sprite.h"

namespace gallery {

namespace {

using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::image::Image;
using com::quillsen::ui::image::ScaleBitmapImage;
using com::quillsen::ui::text::FilterFrameText;

// Captions of this scene are wider and larger by default.
void imageLabel(SceneContext& s, const std::string& text, double x, double y, double w = 460, double size = 13,
                std::uint32_t color = 0xFFE186u) {
    label(s, text, x, y, w, size, color);
}

// Works through four exhibits in turn: filters per frame, a replaced display, and two sets of
// 9-slice backgrounds with a refused grid between them. The first check that fails throws, so the
// closing log line and picture appear only when every check before them has held.
void images(SceneContext& s) {
    auto& factory = *ComponentFactory::Instance();
    const std::size_t registeredBefore = factory.registeredCount();

    imageLabel(s, "Image: one picture, one filter set per frame (1 normal, 2 over, 3 pressed, 4 disabled)", 20, 56, 900,
               14, 0xFFFFFFu);
    // Frames count from 1, so frame - 1 is the column: the stars stand at x 40, 150, 260 and 370.
    for (int frame = 1; frame <= 4; ++frame) {
        auto star = build<Image>("gallery.Star");
        star->move(40 + (frame - 1) * 110, 90);
        star->setFrame(frame);
        s.board->addChild(star);
        check(star->display() != nullptr, "the star image shows nothing");
        check(star->filters().size() == 1, "frame " + std::to_string(frame) + " of the star has " +
                                               std::to_string(star->filters().size()) + " filters, not 1");
        imageLabel(s, "frame " + std::to_string(frame), 30 + (frame - 1) * 110, 124, 100, 12);
    }

    // A new link disposes what the image showed: a component built from a
    // style leaves the factory's registry.
    auto swap = build<Image>("gallery.Star");
    // The image starts as a star and is relinked twice, first to a style that builds a component
    // and then to a picture.
    swap->setResourceLink("gallery.Menu");
    // This reference keeps the menu object alive after the image lets go of it, so its disposals
    // can still be read below.
    auto menu = std::dynamic_pointer_cast<Menu>(swap->display());
    check(menu != nullptr, "an image of the menu style shows no menu");
    // Counted while the menu is shown. The next link must lower the count by exactly one, which
    // also requires that the new picture adds no entry of its own.
    const auto withMenu = factory.registeredCount();
    swap->setResourceLink("asset.gallery.IconClose");
    check(menu->disposals == 1 && factory.registeredCount() == withMenu - 1,
          "the replaced display was not disposed (disposals " + std::to_string(menu->disposals) + ")");
    swap->move(500, 90);
    s.board->addChild(swap);
    imageLabel(s, "a new link disposed the menu it showed", 470, 124, 300, 12);

    imageLabel(s, "ScaleBitmapImage: the 73 x 28 input background, grid \"10,10,63,18\" (10-pixel corners)", 20, 160,
               900, 14, 0xFFFFFFu);
    // The first size is the picture's own. The last one stretches the width alone, with the height
    // left at 28.
    const std::pair<int, int> inputSizes[] = {{73, 28}, {160, 40}, {248, 53}, {360, 28}};
    double x = 20;
    for (auto [w, h] : inputSizes) {
        auto back = build<ScaleBitmapImage>("gallery.InputBack");
        back->setWidth(w);
        back->setHeight(h);
        back->move(x, 195);
        s.board->addChild(back);
        auto bitmap = std::dynamic_pointer_cast<ambrel::ScaleBitmap>(back->display());
        // The style's grid gives left, top, right and bottom edges, while the rectangle holds a
        // width and height: 63 - 10 = 53 and 18 - 10 = 8. A failed cast throws here, so the next
        // check can use the bitmap without testing it.
        check(bitmap && bitmap->scale9Grid() && *bitmap->scale9Grid() == ambrel::Rectangle{10, 10, 53, 8},
              "the input background's grid is not (10, 10, 53, 8)");
        check(bitmap->drawWidth() == w && bitmap->drawHeight() == h,
              "the input background draws " + num(bitmap->drawWidth()) + " x " + num(bitmap->drawHeight()) + ", not " +
                  std::to_string(w) + " x " + std::to_string(h));
        imageLabel(s, std::to_string(w) + " x " + std::to_string(h), x, 255, 120, 12);
        // Advances by the drawn width plus a gap of 24: the backgrounds start at 20, 117, 301 and
        // 573, and the last ends at 933.
        x += w + 24;
    }
    // A grid of three numbers is refused; the grid before it stays.
    auto probe = build<ScaleBitmapImage>("gallery.InputBack");
    bool refused = false;
    try {
        // Three numbers must raise ArgumentError. Another kind of exception is not caught here and
        // ends the scene.
        probe->setScaleGridString("10,10,63");
    } catch (const ambrel::ArgumentError&) {
        refused = true;
    }
    // The display is fetched after the refusal, so the comparison shows the grid left in place by
    // the failed call.
    auto probeBitmap = std::dynamic_pointer_cast<ambrel::ScaleBitmap>(probe->display());
    check(refused && probeBitmap && probeBitmap->scale9Grid() &&
              *probeBitmap->scale9Grid() == ambrel::Rectangle{10, 10, 53, 8},
          "a grid of three numbers was taken");
    // The probe was never put on the board, so emptying the board would not reach it; it is
    // disposed by hand.
    probe->dispose();

    imageLabel(s, "ScaleBitmapImage: the 96 x 96 window back, grid \"32,32,64,64\" (32-pixel corners)", 20, 285, 900,
               14, 0xFFFFFFu);
    const std::pair<int, int> panelSizes[] = {{96, 96}, {300, 140}, {460, 200}};
    x = 20;
    for (auto [w, h] : panelSizes) {
        auto back = build<ScaleBitmapImage>("gallery.PanelBack");
        back->setWidth(w);
        back->setHeight(h);
        back->move(x, 320);
        s.board->addChild(back);
        // The caption follows the panel's own height: for 300 x 140 it sits at y 464, four pixels
        // under the edge.
        imageLabel(s, std::to_string(w) + " x " + std::to_string(h), x, 320 + h + 4, 120, 12);
        x += w + 30;
    }
    s.driver.say("images: four frames of filters, a replaced display disposed, 9-slice backgrounds at " +
                 std::to_string(std::size(inputSizes) + std::size(panelSizes)) + " sizes, a bad grid refused");
    s.driver.shot("ui-images");
    (void)registeredBefore;
}

// Goes from plain text to shortened, grown, per-frame and typed text, one row of exhibits each.
// The checks read the state back from the fields themselves, mostly after they are on the board.
void text(SceneContext& s) {
    imageLabel(s, "FilterFrameText: a text format and a glow from the sheet", 20, 56, 900, 14, 0xFFFFFFu);
    const std::pair<const char*, const char*> lines[] = {
        {"Latin", "The quick brown fox jumps over the lazy dog"},
        {"Arabic", "مرحبا بكم في عالم أمبريل"},
        {"Chinese", "欢迎来到安布雷尔在线世界"},
    };
    double y = 86;
    for (auto& [script, words] : lines) {
        auto field = build<FilterFrameText>("gallery.Text");
        field->setText(words);
        field->setX(130);
        field->setY(y);
        s.board->addChild(field);
        // This style must give the words back unchanged, unlike the shortened fields below, whose
        // text reads back as what is shown.
        check(field->text() == words, std::string(script) + " text reads back as \"" + field->text() + "\"");
        check(field->textWidth() > 40 && field->filters().size() == 1,
              std::string(script) + " text is not laid out with its glow");
        imageLabel(s, script, 20, y + 8, 100, 14);
        y += 46;
    }

    imageLabel(s, "shortened to 220 pixels (isAutoFitLength), never splitting a character", 20, 236, 900, 14,
               0xFFFFFFu);
    const std::pair<const char*, const char*> longLines[] = {
        {"Latin", "A name far too long for its little field"},
        {"Arabic", "اسم طويل جدا لا يتسع في هذا الحقل الصغير"},
        {"Chinese", "这是一个非常非常长的名字放不下"},
    };
    double x = 20;
    for (auto& [script, words] : longLines) {
        // The three fields are set to the same kind of overlong text in different scripts, so one
        // rule is tried on single-byte and multi-byte characters.
        auto field = build<FilterFrameText>("gallery.Short");
        field->setText(words);
        field->setX(x);
        field->setY(266);
        s.board->addChild(field);
        const auto shown = field->text();
        // Sizes are in bytes. The first test keeps size() - 3 from wrapping below zero and asks
        // for something besides the dots. The last one proves that words were dropped: the Latin
        // line has 40 bytes, so merely adding "..." would give 43 and fail.
        check(shown.size() > 3 && shown.compare(shown.size() - 3, 3, "...") == 0 &&
                  shown.size() < std::string(words).size() + 3,
              std::string(script) + " long text was not shortened: \"" + shown + "\"");
        check(field->textWidth() <= field->width(), std::string(script) + " shortened text is wider than its field");
        // Columns start at 20, 340 and 660, which leaves 100 pixels between fields of 220.
        x += 320;
    }

    imageLabel(s, "grows once to fit (60 x 20 given), and a format per frame (1 normal, 2 over)", 20, 316, 900, 14,
               0xFFFFFFu);
    auto grow = build<FilterFrameText>("gallery.Grow");
    grow->setText("This text grows its field");
    grow->setX(20);
    grow->setY(346);
    s.board->addChild(grow);
    // Two conditions are needed: wider than the given 60 shows that the field grew, and at least
    // textWidth shows that it grew enough.
    check(grow->width() > 60 && grow->width() >= grow->textWidth(),
          "the field did not grow to its text (width " + num(grow->width()) + ")");
    for (int frame = 1; frame <= 2; ++frame) {
        auto framed = build<FilterFrameText>("gallery.FrameText");
        framed->setText(frame == 1 ? "frame 1: normal" : "frame 2: over");
        framed->setFrame(frame);
        framed->setX(340 + (frame - 1) * 240);
        framed->setY(346);
        s.board->addChild(framed);
        // A format without a colour reads as 0, which matches neither expected colour, so the
        // check reports it.
        const auto color = framed->defaultTextFormat().color.value_or(0);
        check(color == (frame == 1 ? 0xFFFFFFu : 0xFFD24Au),
              "frame " + std::to_string(frame) + " shows colour " + num(color));
    }

    imageLabel(s, "an input field over its 9-slice background, typed into", 20, 396, 900, 14, 0xFFFFFFu);
    // Added before the input field so that it lies underneath; in the other order it would cover
    // the text.
    auto back = build<com::quillsen::ui::image::ScaleBitmapImage>("gallery.InputBack");
    back->move(20, 426);
    s.board->addChild(back);
    auto input = build<FilterFrameText>("gallery.NameInput");
    input->setX(30);
    input->setY(436);
    s.board->addChild(input);
    // Lands at (143, 452), counted from the field's corner at (30, 436). It comes before the
    // typing so that the keys have a field to go to.
    s.driver.tap(30 + 113, 436 + 16);
    // Mixes Latin letters, a space and Chinese characters, so the exact comparison below covers
    // both kinds of input.
    s.driver.type("Ambrel 安布");
    // Lets a frame pass between the typing and the reading.
    s.driver.step();
    check(input->text() == "Ambrel 安布", "the input field holds \"" + input->text() + "\"");

    s.driver.say("text: Latin, Arabic and Chinese with their glow, three shortened with \"...\", one grown to " +
                 num(grow->width()) + " pixels, two frames, \"" + input->text() + "\" typed");
    s.driver.shot("ui-text");
}

} // namespace

// The order here is the running order of the two scenes. Each name equals the one its function
// passes to shot, so a rename has to change both. The alone flag stays at its default, false, so
// neither scene has to be asked for by name.
void addImageScenes(std::vector<Scene>& out) {
    out.push_back({"ui-images", "images and 9-slice backgrounds", images});
    out.push_back({"ui-text", "framed text in Latin, Arabic and Chinese", text});
}

} // namespace gallery
