// The layout rules and the display utilities (ui-utils): a tile per lock
// code of InnerRectangle (the empty code 6 included) and OuterRectPos, what
// getVisibleSize and fullInRect give, and the two kinds of hit area of a
// picture with transparent corners.
#include "GalleryParts.h"
#include "Scenes.h"

#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/OuterRectPos.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/utils/PNGHitAreaFactory.h"

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <cmath>

namespace gallery {

namespace {

using ambrel::Rectangle;
using com::quillsen::geom::InnerRectangle;
using com::quillsen::geom::OuterRectPos;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::utils::DisplayUtils;
using com::quillsen::utils::PNGHitAreaFactory;

// Size of a sample owner in the layout half of the scene. The expected rectangles below and the
// pitch of the tile grid depend on it, so changing it means working those numbers out again.
constexpr double kTileW = 140, kTileH = 90;

// The frame is drawn from (0, 0) in the sprite's own graphics and the sprite is then moved, so a
// caller can pass rule results straight to fillRect as owner coordinates. The caption hangs 3
// pixels below the frame, outside those 140 x 90, and must fit in the 26 pixels left between rows.
ambrel::SpriteRef tile(const std::shared_ptr<ambrel::DisplayObjectContainer>& board, double x, double y,
                       const std::string& label) {
    auto t = std::make_shared<ambrel::Sprite>();
    t->setX(x);
    t->setY(y);
    auto g = t->graphics();
    g->lineStyle(1, 0x8A6430);
    g->beginFill(0x24160E);
    g->drawRect(0, 0, kTileW, kTileH);
    g->endFill();
    auto text = caption(label, 12, 0xFFE186u, kTileW + 10);
    text->setY(kTileH + 3);
    t->addChild(text);
    board->addChild(t);
    return t;
}

// Adds to the graphics that already hold the tile's frame and background, without clearing them.
// The lineStyle call comes first because the frame's border style was set on this same graphics
// object.
void fillRect(ambrel::Sprite& where, const Rectangle& r, std::uint32_t color) {
    auto g = where.graphics();
    g->lineStyle();
    g->beginFill(color, 0.85);
    g->drawRect(r.x, r.y, r.width, r.height);
    g->endFill();
}

// Prints the four fields as they are stored. For a getVisibleSize result the last two are
// therefore the right and bottom edges, not a width and a height.
std::string rectText(const Rectangle& r) {
    return "(" + num(r.x) + ", " + num(r.y) + ", " + num(r.width) + ", " + num(r.height) + ")";
}

// The meaning of p1 to p4 changes with the lock. With lock 0 they act as margins: 140 - 10 - 10 =
// 120 wide and 90 - 10 - 10 = 70 high. With lock 3, p1 is the width and p2 the gap at the right,
// so x = 140 - 8 - 40 = 92. With lock 4, p3 is the height and p4 the gap below, so y = 90 - 8 - 24
// = 58.
struct InnerCase {
    int p1, p2, p3, p4, lock;
    Rectangle expected; // on a 140 x 90 owner
};

// One case per declared lock code the gallery shows, and code 6, which is
// not declared and gives the empty rectangle.
const InnerCase kInner[] = {
    {10, 10, 10, 10, 0, {10, 10, 120, 70}}, {10, 10, 8, 24, 1, {10, 8, 120, 24}},
    {8, 40, 10, 10, 2, {8, 10, 40, 70}},    {40, 8, 10, 10, 3, {92, 10, 40, 70}},
    {10, 10, 24, 8, 4, {10, 58, 120, 24}},  {20, 15, 40, 30, 5, {20, 15, 100, 60}},
    {10, 10, 10, 10, 6, {0, 0, 0, 0}},      {60, 30, 10, 20, 9, {60, 10, 60, 30}},
    {12, 50, 14, 30, 13, {12, 14, 50, 30}}, {12, 50, 20, 8, 15, {12, 62, 50, 20}},
};

// Fills the left half of the board, three tiles to a row. One counter runs through both tables, so
// the OuterRectPos tiles carry on in the grid where the InnerRectangle tiles end.
void layoutRules(SceneContext& s) {
    auto title =
        caption("Layout rules: InnerRectangle \"p1,p2,p3,p4,lock\" and OuterRectPos \"x,y,lock\"", 14, 0xFFFFFFu, 480);
    title->setX(20);
    title->setY(52);
    s.board->addChild(title);
    int i = 0;
    for (auto& c : kInner) {
        // The column is i % 3 and the row i / 3 in whole numbers. Tile 4 is in column 1, row 1, at
        // (20 + 155, 80 + 116) = (175, 196). The third column ends at 470, left of the panels that
        // start at 520.
        const double x = 20 + (i % 3) * (kTileW + 15), y = 80 + (i / 3) * (kTileH + 26);
        auto t = tile(s.board, x, y,
                      std::to_string(c.p1) + "," + std::to_string(c.p2) + "," + std::to_string(c.p3) + "," +
                          std::to_string(c.p4) + "," + std::to_string(c.lock) + (c.lock == 6 ? ": empty" : ""));
        InnerRectangle rule(c.p1, c.p2, c.p3, c.p4, c.lock);
        const auto r = rule.getInnerRect(static_cast<int>(kTileW), static_cast<int>(kTileH));
        // Compared exactly, with no tolerance, since the rules and the owner size are whole
        // numbers.
        check(r == c.expected, "InnerRectangle lock " + std::to_string(c.lock) + " gives " + rectText(r) + ", not " +
                                   rectText(c.expected));
        // Draws the computed rectangle, not the expected one, so the picture shows what the rule
        // gave. For code 6 it has no size and the tile stays bare.
        fillRect(*t, r, 0x3F7FD0);
        ++i;
    }
    // OuterRectPos: a 60 x 24 child centred across with lock 1, placed at
    // the parameters with lock 5.
    struct OuterCase {
        int x, y, lock;
        ambrel::Point expected;
    };
    // Lock 1 ignores the x of 0 and centres: (140 - 60) / 2 = 40, with y kept at 12. Lock 5
    // returns (5, 50) unchanged.
    for (auto c : {OuterCase{0, 12, 1, {40, 12}}, OuterCase{5, 50, 5, {5, 50}}}) {
        const double x = 20 + (i % 3) * (kTileW + 15), y = 80 + (i / 3) * (kTileH + 26);
        auto t = tile(s.board, x, y,
                      "pos " + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.lock));
        OuterRectPos rule(c.x, c.y, c.lock);
        const auto p = rule.getPos(60, 24, static_cast<int>(kTileW), static_cast<int>(kTileH));
        check(p.x == c.expected.x && p.y == c.expected.y,
              "OuterRectPos lock " + std::to_string(c.lock) + " gives (" + num(p.x) + ", " + num(p.y) + ")");
        fillRect(*t, {p.x, p.y, 60, 24}, 0xC0603A);
        ++i;
    }
    s.driver.say("layout rules: " + std::to_string(i) + " tiles as their lock codes say");
}

// Like tile, but of free size and with the caption inside the frame, 6 pixels in from the left and
// right. Callers place their content lower down to stay clear of it.
ambrel::SpriteRef panel(const std::shared_ptr<ambrel::DisplayObjectContainer>& board, double x, double y, double w,
                        double h, const std::string& label) {
    auto p = std::make_shared<ambrel::Sprite>();
    p->setX(x);
    p->setY(y);
    auto g = p->graphics();
    g->lineStyle(1, 0x8A6430);
    g->beginFill(0x24160E);
    g->drawRect(0, 0, w, h);
    g->endFill();
    auto text = caption(label, 12, 0xFFE186u, w - 12);
    text->setX(6);
    text->setY(4);
    p->addChild(text);
    board->addChild(p);
    return p;
}

// Fills the right half of the board with four panels. Each result is checked and also drawn, and
// the final line reuses the measured values v and back, so they must keep their state to the end.
void displayUtilities(SceneContext& s) {
    auto& factory = *ComponentFactory::Instance();

    // getVisibleSize: a drawing that starts away from its origin.
    auto vis = panel(s.board, 520, 80, 220, 150, "getVisibleSize: (left, top, right, bottom)");
    auto drawing = std::make_shared<ambrel::Sprite>();
    drawing->setX(40);
    drawing->setY(40);
    drawing->graphics()->beginFill(0x3F7FD0);
    drawing->graphics()->drawEllipse(30, 20, 80, 50);
    drawing->graphics()->endFill();
    vis->addChild(drawing);
    // Measured before the outline is added as a child, so that the outline cannot take part in the
    // size it is meant to show.
    const auto v = DisplayUtils::getVisibleSize(*drawing);
    // The result is in the drawing's own coordinates: its position (40, 40) does not enter. The
    // rectangle's width and height fields carry the right and bottom edges, 30 + 80 = 110 and 20 +
    // 50 = 70.
    check(v.x == 30 && v.y == 20 && v.width == 110 && v.height == 70,
          "getVisibleSize of an 80 x 50 ellipse at (30, 20) gives " + rectText(v));
    auto outline = std::make_shared<ambrel::Shape>();
    outline->graphics()->lineStyle(1, 0xFFE186);
    // Turns the edges back into a size: 110 - 30 = 80 and 70 - 20 = 50. As a child of the drawing,
    // the outline shares its coordinates and needs no offset.
    outline->graphics()->drawRect(v.x, v.y, v.width - v.x, v.height - v.y);
    drawing->addChild(outline);
    auto vtext = caption(rectText(v), 12, 0xFFFFFFu, 200);
    vtext->setX(6);
    vtext->setY(128);
    vis->addChild(vtext);

    // fullInRect: the 120 x 40 button back made to cover a 90 x 24
    // rectangle from its corner (it shrinks to 0.75 and hangs over below).
    auto full = panel(s.board, 760, 80, 220, 150, "fullInRect: cover 90 x 24");
    auto back = std::make_shared<ambrel::Bitmap>(factory.creatBitmapData("asset.gallery.ButtonBack"));
    back->setSmoothing(true);
    back->setX(60);
    back->setY(50);
    full->addChild(back);
    auto frameRect = std::make_shared<ambrel::Shape>();
    frameRect->graphics()->lineStyle(1, 0x40E070);
    frameRect->graphics()->drawRect(60, 50, 90, 24);
    full->addChild(frameRect);
    // The two sides ask for 90 / 120 = 0.75 and 24 / 40 = 0.6. Covering takes the larger for both,
    // so the height becomes 40 * 0.75 = 30, 6 more than the frame.
    DisplayUtils::fullInRect(back, {60, 50, 90, 24});
    check(std::abs(back->width() - 90) < 0.01 && std::abs(back->height() - 30) < 0.01,
          "fullInRect made the back " + num(back->width()) + " x " + num(back->height()) + ", not 90 x 30");
    // Must follow the first fit: the back is already 90 wide, and keeping that width is the sign
    // that a rectangle with no width was ignored.
    DisplayUtils::fullInRect(back, {60, 50, 0, 24});
    check(std::abs(back->width() - 90) < 0.01, "fullInRect with a zero side changed the back");
    auto ftext = caption("back now " + num(std::round(back->width())) + " x " + num(std::round(back->height())), 12,
                         0xFFFFFFu, 210);
    ftext->setX(6);
    ftext->setY(128);
    full->addChild(ftext);

    // Hit areas of the gem (transparent corners), shown three times larger:
    // the traced outline, and the sampled squares (probed where they hit).
    auto hits = panel(s.board, 520, 250, 460, 190, "hit areas: traced outline (left), sampled squares (right)");
    auto gemPixels = factory.creatBitmapData("asset.gallery.IconGem");
    // The sheet's bitmap entry: its own class, with the picture that class made.
    {
        auto entryGem =
            std::dynamic_pointer_cast<com::quillsen::ui::image::CustomBitmap>(factory.creat("asset.gallery.GemBitmap"));
        check(entryGem && entryGem->bitmapData() && entryGem->bitmapData()->width() == gemPixels->width(),
              "the sheet's bitmap entry built no gem");
        check(entryGem->resourceLink() == "asset.gallery.GemBitmap", "the bitmap entry's link was not recorded");
        entryGem->dispose();
    }
    // Pass 0 takes the traced route, which starts from a bitmap object; pass 1 takes the sampled
    // route, which starts from the pixels. Both then face the same probes.
    for (int k = 0; k < 2; ++k) {
        auto holder = std::make_shared<ambrel::Sprite>();
        holder->setX(60 + k * 220);
        holder->setY(40);
        holder->setScaleX(4);
        holder->setScaleY(4);
        // The first as the factory makes a bitmap of a picture entry.
        ambrel::BitmapRef gem =
            k == 0 ? std::static_pointer_cast<ambrel::Bitmap>(factory.creatBitmap("asset.gallery.IconGem"))
                   : std::make_shared<ambrel::Bitmap>(gemPixels);
        check(gem && gem->bitmapData(), "the gem bitmap has no picture");
        holder->addChild(gem);
        // The holder joins the panel before any probe, because localToGlobal has to go through its
        // parents to give global coordinates.
        hits->addChild(holder);
        ambrel::SpriteRef area = k == 0 ? PNGHitAreaFactory::drawHitArea(*gem) : DisplayUtils::getHitArea(*gemPixels);
        check(area != nullptr, "no hit area was made for the gem");
        // The area is hit, never seen: the outline below shows it.
        area->setAlpha(0);
        holder->addChild(area);
        auto marks = std::make_shared<ambrel::Shape>();
        holder->addChild(marks);
        if (k == 0) {
            // Traced separately from the hit area, just to have an outline that can be drawn. A
            // move and three lines are the least that can go round a four-cornered shape.
            auto path = PNGHitAreaFactory::getPointAroundImage(*gem);
            check(path.commands.size() >= 4,
                  "the gem's outline has " + std::to_string(path.commands.size()) + " points");
            marks->graphics()->lineStyle(0.5, 0xFF5040);
            marks->graphics()->drawPath(path.commands, path.coords);
        }
        // The corners are outside the area, the middle inside.
        auto at = [&](double lx, double ly) {
            // Probe points are given in the gem's unscaled pixels, while hitTestPoint takes global
            // ones. The last argument asks for the real shape; a test of the bounding box would
            // count the transparent corners as hits.
            auto p = holder->localToGlobal({lx, ly});
            return area->hitTestPoint(p.x, p.y, true);
        };
        check(at(16, 16) && !at(1, 1) && !at(31, 31), std::string(k == 0 ? "traced" : "sampled") +
                                                          " hit area: middle " + (at(16, 16) ? "hit" : "missed") +
                                                          ", corners " + (at(1, 1) || at(31, 31) ? "hit" : "missed"));
        if (k == 1) {
            marks->graphics()->beginFill(0x40E070, 0.9);
            // Probes 16 x 16 points, at 0.5, 2.5 and so on up to 30.5. Each hit gets a 0.8 square
            // centred on its point, hence the offset of 0.4, and the gaps between squares leave
            // the gem visible.
            for (double y = 0.5; y < 32; y += 2)
                for (double x = 0.5; x < 32; x += 2)
                    if (at(x, y)) marks->graphics()->drawRect(x - 0.4, y - 0.4, 0.8, 0.8);
            marks->graphics()->endFill();
        }
    }

    // Stage tests.
    auto stageTests = panel(s.board, 520, 460, 460, 70, "isInTheStage (the stage reference's 1000 x 600)");
    // The far corner itself counts as inside. The second point has a y well within range, so its x
    // alone, one past the edge, puts it outside.
    const bool inside = DisplayUtils::isInTheStage({1000, 600});
    const bool outside = DisplayUtils::isInTheStage({1001, 10});
    check(inside && !outside, "isInTheStage: (1000, 600) " + std::string(inside ? "in" : "out") + ", (1001, 10) " +
                                  (outside ? "in" : "out"));
    // Fixed text, not built from the results; it holds because the check above demands exactly
    // these two answers.
    auto stext = caption("(1000, 600): in     (1001, 10): out", 13, 0xFFFFFFu, 440);
    stext->setX(6);
    stext->setY(30);
    stageTests->addChild(stext);
    s.driver.say("display utilities: visible size " + rectText(v) + ", the back fitted to " +
                 num(std::round(back->width())) + " x " + num(std::round(back->height())) +
                 " (a zero side changed nothing), both hit areas miss the gem's corners");
}

// The gallery's own sheet, read once at start: a set of every kind, built
// by qualified name, and its other entries found by name.
void styleSheet(SceneContext& s) {
    // Reads the model through the factory and puts nothing on the board, so this part shows up in
    // the log but not in the picture.
    auto& model = ComponentFactory::Instance()->model();
    const std::pair<const char*, const char*> sets[] = {
        {"core.normal_f", "flash.filters::GlowFilter"},
        {"core.GrayFilter", "flash.filters::ColorMatrixFilter"},
        {"gallery.Blur", "flash.filters::BlurFilter"},
        {"gallery.Shadow", "flash.filters::DropShadowFilter"},
        {"gallery.Title_t", "flash.text::TextFormat"},
        {"gallery.Origin", "flash.geom::Point"},
        {"gallery.Area", "flash.geom::Rectangle"},
        {"gallery.Inset", "com.quillsen.geom::InnerRectangle"},
        {"gallery.TitlePos", "com.quillsen.geom::OuterRectPos"},
    };
    for (auto& [name, kind] : sets) {
        auto set = model.getSet(name);
        // The class name is compared as well as the presence, since a set built as another kind
        // would still be found by its name. The message tests set again because it is also needed
        // when the set is missing.
        check(set && set->qualifiedClassName() == kind,
              std::string("the sheet's set ") + name + " is " + (set ? set->qualifiedClassName() : "missing"));
    }
    // The cast gives null for a missing set or one of another class, which the next check catches
    // before use. On a 100 x 50 owner, margins of 10 leave 100 - 20 = 80 by 50 - 20 = 30.
    auto inset = std::dynamic_pointer_cast<InnerRectangle>(model.getSet("gallery.Inset"));
    check(inset && inset->getInnerRect(100, 50) == Rectangle{10, 10, 80, 30},
          "the sheet's rule gallery.Inset is wrong");
    check(model.getBitmapSet("asset.gallery.InputBack") && model.getCustomObjectStyle("gallery.Board") &&
              model.getComonentStyle("gallery.Menu"),
          "the sheet's pictures, custom display or components are missing");
    s.driver.say("style sheet: " + std::to_string(std::size(sets)) +
                 " sets of every kind built by name, the pictures, a custom display and the components found");
}

// The picture is taken last, once both halves of the board are filled. They share the board but
// not its area, so neither drawing step depends on the other.
void utils(SceneContext& s) {
    styleSheet(s);
    layoutRules(s);
    displayUtilities(s);
    s.driver.shot("ui-utils");
}

} // namespace

void addUtilsScenes(std::vector<Scene>& out) {
    out.push_back({"ui-utils", "layout rules, display utilities, hit areas", utils});
}

} // namespace gallery
