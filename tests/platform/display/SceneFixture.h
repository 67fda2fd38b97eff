/*
 * Fills a stage with fixed objects at fixed places and works out where the pictures taken of it
 * are stored. buildScene adds each object as a child of the given stage, which keeps it alive
 * after the function returns, and hands back the area of the text line. screenshotPath is
 * independent of the scene and may be called before or after it.
 */
#pragma once
// A small scene for the screenshot tests: a rectangle, a glowing circle, a
// bitmap and a line of text on the 1600 x 720 application stage.
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ambrel::testing {

struct Scene {
    Rectangle textRect; // stage coordinates
};

inline Scene buildScene(Stage& stage) {
    auto rect = std::make_shared<Shape>();
    rect->graphics()->beginFill(0xFF0000);
    rect->graphics()->drawRect(100, 100, 300, 200);
    stage.addChild(rect);

    auto circle = std::make_shared<Sprite>();
    circle->graphics()->beginFill(0x0000FF);
    // The circle is drawn around its own origin, so the position set below is its centre: it
    // covers x 600..800 and y 200..400, with the glow outside that.
    circle->graphics()->drawCircle(0, 0, 100);
    circle->setX(700);
    circle->setY(300);
    circle->setFilters({std::make_shared<GlowFilter>(0xFFFF00, 1.0, 40, 40, 4)});
    stage.addChild(circle);

    auto pixels = BitmapData::create(200, 100, false, 0xFF00FF00);
    // Blackens the right quarter of the green bitmap, which shows at x 1150..1200 on the stage.
    pixels->fillRect({150, 0, 50, 100}, 0xFF000000);
    auto bitmap = std::make_shared<Bitmap>(pixels);
    bitmap->setX(1000);
    bitmap->setY(100);
    stage.addChild(bitmap);

    auto text = std::make_shared<TextField>();
    text->setDefaultTextFormat(TextFormat("_sans", 48, 0x000000, true));
    text->setWidth(600);
    text->setHeight(80);
    text->setText("Ambrel 123");
    text->setX(100);
    text->setY(500);
    stage.addChild(text);
    // The rectangle repeats the text field's position and size as plain numbers, so both must
    // change together.
    return {Rectangle{100, 500, 600, 80}};
}

inline std::string screenshotPath(const std::string& file) {
    auto dir = std::filesystem::path(AMBREL_OUT_DIR) / "screenshots";
    // An existing directory is not an error here, so repeated calls are fine; a real failure
    // throws.
    std::filesystem::create_directories(dir);
    return (dir / file).string();
}

} // namespace ambrel::testing
