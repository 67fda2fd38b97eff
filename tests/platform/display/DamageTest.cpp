// A frame that draws only what changed shows what a whole frame shows: a
// random scene goes through random changes, and after each one the frame
// drawn from its damaged rectangles is compared, pixel by pixel, with the
// whole stage drawn afresh. And writes that change nothing ask for no frame.
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/StageDamage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// Owns one cairo surface and destroys it at the end of the scope. Copying is ruled out because two
// owners would destroy the same surface twice.
struct Surface {
    cairo_surface_t* s;
    Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Surface() { cairo_surface_destroy(s); }
    Surface(const Surface&) = delete;
};

// The largest difference of one channel between the two surfaces, and where.
struct Difference {
    // x and y stay at -1 while worst is 0, so a place off the surface means that no byte differed.
    int worst = 0, x = -1, y = -1;
};

// Walks the raw bytes of both images, each row found by its own surface's stride. The size is
// taken from the first surface, so the second must be at least as large. Cairo asks for the flush
// before the pixel data is read directly.
Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    Difference d;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x) {
            int diff = std::abs(int(pa[y * sa + x]) - int(pb[y * sb + x]));
            // x counts bytes, four to a pixel, so bytes 4 to 7 of a row all report pixel 1. The
            // strict comparison keeps the first place where the largest difference occurs.
            if (diff > d.worst) d = {diff, x / 4, y};
        }
    return d;
}

// A random scene and the changes made to it.
class RandomScene {
public:
    // Builds three layers with five random objects under each. The layers go into containers_ but
    // not into all_, so anyObject() does not return them: they can be scrolled and added to, but
    // not moved, hidden, masked or removed.
    RandomScene(Stage& stage, unsigned seed) : stage_(stage), rng_(seed) {
        for (int i = 0; i < 3; ++i) {
            auto layer = std::make_shared<Sprite>();
            layer->setX(pick(0, 200));
            layer->setY(pick(0, 150));
            // The layers stay: the changes are made below them.
            stage_.addChild(layer);
            containers_.push_back(layer);
            for (int k = 0; k < 5; ++k) add(layer);
        }
    }

    // One random change; its name, for the failure message.
    std::string change() {
        // pick() includes both ends, so there are fifteen equally likely outcomes, and 14 falls to
        // the default case. Some of them change nothing that shows, or nothing at all, which the
        // caller has to allow for.
        switch (pick(0, 14)) {
        case 0: {
            auto o = anyObject();
            o->setX(o->x() + pick(-60, 60));
            o->setY(o->y() + pick(-60, 60));
            return "move";
        }
        case 1: {
            add(shownContainer());
            return "add";
        }
        case 2: {
            auto o = anyObject();
            // A removed object stays in all_. Later changes can therefore still hit it while it is
            // off the list, and the default case can put it back.
            if (auto p = o->parent()) p->removeChild(o);
            return "remove";
        }
        case 3: {
            static const double alphas[] = {0, 0.3, 0.7, 1};
            anyObject()->setAlpha(alphas[pick(0, 3)]);
            return "alpha";
        }
        case 4: {
            auto o = anyObject();
            o->setVisible(!o->visible());
            return "visible";
        }
        case 5: {
            auto o = anyObject();
            // Glow, blur and shadow paint outside the object's own bounds, so taking a filter away
            // must also clear the margin it had painted.
            switch (pick(0, 3)) {
            case 0: o->setFilters({}); break;
            case 1: o->setFilters({std::make_shared<GlowFilter>(0xFFFF00, 1.0, 12, 12, 2)}); break;
            case 2: o->setFilters({std::make_shared<BlurFilter>(6, 6, 2)}); break;
            default: o->setFilters({std::make_shared<DropShadowFilter>(8, 45, 0x000000, 0.7, 6, 6)}); break;
            }
            return "filters";
        }
        case 6: {
            auto o = anyObject();
            auto m = anyObject();
            // An object cannot usefully be masked by itself, by something inside it or by
            // something it sits in, and a mask that has a mask of its own is left out too. In
            // these cases, and in half of the others, the mask is cleared instead of set.
            bool related = m == o || (o->asContainer() && o->asContainer()->contains(m.get())) ||
                           (m->asContainer() && m->asContainer()->contains(o.get())) || m->mask();
            o->setMask(related || pick(0, 1) == 0 ? nullptr : m);
            return "mask";
        }
        case 7: {
            // Chosen from containers_, so a whole layer may be cut and shifted at once. One time
            // in three the rectangle is taken away again.
            auto c = containers_[std::size_t(pick(0, int(containers_.size()) - 1))];
            if (pick(0, 2) == 0) c->setScrollRect(std::nullopt);
            else c->setScrollRect(Rectangle{double(pick(0, 40)), double(pick(0, 40)), double(pick(40, 220)),
                                            double(pick(40, 160))});
            return "scroll rectangle";
        }
        case 8: {
            // The kinds of object are drawn by chance, so a scene may hold no text field; picking
            // from an empty list would ask for the range 0 to -1.
            if (texts_.empty()) return "text (none)";
            auto t = texts_[std::size_t(pick(0, int(texts_.size()) - 1))];
            // Going from a long label to a single letter leaves old glyphs behind unless the area
            // of the former text is redrawn.
            t->setText(pick(0, 1) ? "Ambrel " + std::to_string(pick(0, 999)) : "w");
            return "text";
        }
        case 9: {
            if (shapes_.empty()) return "graphics (none)";
            auto s = shapes_[std::size_t(pick(0, int(shapes_.size()) - 1))];
            draw(*s->graphics());
            return "graphics";
        }
        case 10: {
            auto o = anyObject();
            auto c = shownContainer();
            // Putting an object into itself or into its own descendant would close a loop in the
            // tree.
            if (c == o || (o->asContainer() && o->asContainer()->contains(c.get()))) return "reparent (skipped)";
            // An object that is already a child of c leaves its place first, so the last valid
            // index is one lower: with four children it is 3 if o is one of them, and 4 if it
            // comes from elsewhere.
            c->addChildAt(o, pick(0, c->numChildren() - (o->parentObject() == c.get() ? 1 : 0)));
            return "reparent";
        }
        case 11: {
            auto o = anyObject();
            auto p = o->parent();
            if (!p) return "z-order (off the list)";
            p->setChildIndex(o, pick(0, p->numChildren() - 1));
            return "z-order";
        }
        case 12: {
            auto o = anyObject();
            o->setScaleX(pick(5, 15) / 10.0);
            o->setScaleY(pick(5, 15) / 10.0);
            return "scale";
        }
        case 13: {
            // A turned object's bounds are those of its turned corners.
            auto o = anyObject();
            // One turn in eight is an exact multiple of 90 degrees, from 0 to 270; the others fall
            // on tenths of a degree, where edges run across pixels and are antialiased.
            o->setRotation(pick(0, 7) == 0 ? 90.0 * pick(0, 3) : pick(-180, 180) + pick(0, 9) / 10.0);
            return "turn";
        }
        default: {
            // Back on the list, so removals do not empty the scene.
            auto o = anyObject();
            if (o->parent()) return "back (on the list)";
            auto c = shownContainer();
            if (c == o || (o->asContainer() && o->asContainer()->contains(c.get()))) return "back (skipped)";
            c->addChild(o);
            return "back";
        }
        }
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Needs a non-empty all_, which holds once the constructor has added its fifteen objects,
    // since nothing is ever taken out of the list.
    DisplayObjectRef anyObject() { return all_[std::size_t(pick(0, int(all_.size()) - 1))]; }

    // A container whose children show (on the stage, visible all the way up),
    // so that the scene keeps things to change.
    SpriteRef shownContainer() {
        // Tries at random instead of searching the list, and the limit of twenty keeps the loop
        // finite when the picks keep failing.
        for (int tries = 0; tries < 20; ++tries) {
            auto c = containers_[std::size_t(pick(0, int(containers_.size()) - 1))];
            bool shown = c->stage() != nullptr;
            // One hidden or fully transparent ancestor is enough to hide the container, and so is
            // one that serves as a mask, because a mask is not drawn for itself.
            for (const DisplayObject* o = c.get(); shown && o; o = o->parentObject())
                shown = o->visible() && o->alpha() > 0 && !o->maskOwner();
            if (shown) return c;
        }
        return containers_[std::size_t(pick(0, 2))]; // a layer
    }

    // Clears first, so a second call on the same graphics replaces the old drawing. About half the
    // drawings get an outline, which reaches past the filled shape, and fills run from 0.4 to 1.0
    // alpha, so what lies behind often shows through.
    void draw(Graphics& g) {
        g.clear();
        const std::uint32_t colour = std::uint32_t(pick(0, 0xFFFFFF));
        if (pick(0, 1)) g.lineStyle(pick(1, 4), 0x000000);
        g.beginFill(colour, pick(4, 10) / 10.0);
        if (pick(0, 1)) g.drawRect(0, 0, pick(10, 120), pick(10, 90));
        else g.drawCircle(pick(10, 40), pick(10, 40), pick(5, 40));
        g.endFill();
    }

    void add(SpriteRef into) {
        DisplayObjectRef o;
        // 3 and 4 both fall to the default case, so two objects in five are sprites. They join
        // containers_ and can take children later, which lets the tree grow deeper.
        switch (pick(0, 4)) {
        case 0: {
            auto s = std::make_shared<Shape>();
            draw(*s->graphics());
            shapes_.push_back(s);
            o = s;
            break;
        }
        case 1: {
            auto t = std::make_shared<TextField>();
            t->setDefaultTextFormat(TextFormat("_sans", pick(10, 24), std::uint32_t(pick(0, 0xFFFFFF))));
            t->setWidth(pick(60, 200));
            t->setHeight(40);
            t->setText("Label " + std::to_string(pick(0, 99)));
            texts_.push_back(t);
            o = t;
            break;
        }
        case 2: {
            // Alpha 0xC0 lets what lies behind shine through, so a redraw of this bitmap must
            // include the objects under it. The opaque corner fits even the smallest bitmap, 10 by
            // 10, and makes a wrong offset or turn visible.
            auto pixels = BitmapData::create(pick(10, 80), pick(10, 60), true, 0xC0000000u | std::uint32_t(pick(0, 0xFFFFFF)));
            pixels->fillRect({0, 0, 8, 8}, 0xFF00FF00);
            o = std::make_shared<Bitmap>(pixels);
            break;
        }
        default: {
            auto s = std::make_shared<Sprite>();
            draw(*s->graphics());
            containers_.push_back(s);
            o = s;
            break;
        }
        }
        o->setX(pick(-20, 300));
        o->setY(pick(-20, 220));
        // An index equal to the number of children is allowed and appends, so new objects land
        // below, between or above the others.
        into->addChildAt(o, pick(0, into->numChildren()));
        all_.push_back(o);
    }

    // Held by reference: the stage must outlive the scene.
    Stage& stage_;
    std::mt19937 rng_;
    // Shared ownership keeps objects alive while they are off the display list.
    std::vector<DisplayObjectRef> all_;
    std::vector<SpriteRef> containers_;
    std::vector<std::shared_ptr<Shape>> shapes_;
    std::vector<TextFieldRef> texts_;
};

struct DamageCase {
    // Becomes the end of the GoogleTest test name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    int screenW, screenH; // the stage is 400 x 300
    unsigned seed;
};

class DamagedFrames : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFrames, ShowWhatAWholeFrameShowsOverTwoHundredRandomChanges) {
    DamageCase c = GetParam();
    // SEED=N replays the scenes with another seed.
    if (const char* seed = std::getenv("SEED")) c.seed = unsigned(std::atoi(seed));
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setColor(0x336699);
    stage->setScreenSize(c.screenW, c.screenH);
    RandomScene scene(*stage, c.seed);
    Surface damaged(c.screenW, c.screenH), whole(c.screenW, c.screenH);
    const Matrix toScreen = stage->stageToScreen();
    // The first frame has to fill the surface before the loop, because later frames patch just the
    // damaged parts and rely on the rest being there already.
    ASSERT_TRUE(Renderer::renderStage(*stage, damaged.s, toScreen));
    const double screenArea = double(c.screenW) * c.screenH;
    int drew = 0, partial = 0;
    for (int step = 0; step < 200; ++step) {
        const std::string what = scene.change();
        std::vector<Rectangle> drawn;
        // The result is not asserted, since a change to a hidden object rightly draws nothing; the
        // pixel comparison decides whether that was right.
        Renderer::renderStage(*stage, damaged.s, toScreen, &drawn);
        if (!drawn.empty()) ++drew;
        if (!drawn.empty() && damage::area(drawn) < screenArea) ++partial;
        Renderer::drawStage(*stage, whole.s, toScreen);
        Difference d = compare(damaged.s, whole.s);
        // Two steps out of 255 are allowed for rounding. The test stops at the first failure
        // because the damaged surface is carried from step to step, so a stale spot would be
        // reported again after later, unrelated changes.
        ASSERT_LE(d.worst, 2) << "after change " << step << " (" << what << "), seed " << c.seed << ", at " << d.x
                              << ", " << d.y;
        // Nothing changed since: no frame.
        ASSERT_FALSE(Renderer::renderStage(*stage, damaged.s, toScreen)) << "after change " << step << " (" << what
                                                                         << ")";
    }
    // Most changes show (some change what does not: a hidden object), and
    // most frames that drew drew only a part of the screen.
    EXPECT_GT(drew, 60);
    // At least eight frames in ten must be partial: 100 drawn frames need 80. Multiplying both
    // sides keeps the check in whole numbers.
    EXPECT_GE(partial * 10, drew * 8);
}

// 600 by 450 is the stage size times 1.5, where whole stage positions need not fall on whole
// pixels. 500 by 300 has other proportions than the stage, which leaves screen area the stage does
// not fill.
INSTANTIATE_TEST_SUITE_P(Scenes, DamagedFrames,
                         ::testing::Values(DamageCase{"SameSize", 400, 300, 19}, DamageCase{"Scaled", 600, 450, 7},
                                           DamageCase{"Letterboxed", 500, 300, 1234}),
                         [](const auto& info) { return std::string(info.param.name); });

// Draws the rectangle at the object's own origin and then places the object, so x and y are the
// box's corner in its parent. There is no outline, so the bounds are exactly w by h.
SpriteRef box(double x, double y, double w, double h, std::uint32_t colour) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(colour);
    s->graphics()->drawRect(0, 0, w, h);
    s->graphics()->endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

TEST(Damage, AMovedSpriteRedrawsOnlyWhereItWasAndWhereItIs) {
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setScreenSize(400, 300);
    auto far = box(300, 200, 50, 50, 0x00FF00);
    auto moved = box(10, 10, 20, 20, 0xFF0000);
    stage->addChild(far);
    stage->addChild(moved);
    Surface screen(400, 300);
    // Uses up the first full frame, so the next one has just the move to show.
    ASSERT_TRUE(Renderer::renderStage(*stage, screen.s));
    moved->setX(60);
    std::vector<Rectangle> drawn;
    ASSERT_TRUE(Renderer::renderStage(*stage, screen.s, stage->stageToScreen(), &drawn));
    // Its old and new bounds (with two pixels of antialiasing), nothing of the other box.
    Rectangle all;
    for (auto& r : drawn) all = all.unite(r);
    EXPECT_TRUE(all.intersection({300, 200, 50, 50}).isEmpty());
    // Each place is 20 pixels wide with 2 more on every side, so 24 by 24. Two of them come to
    // 1152 pixels, against 120000 for the screen.
    EXPECT_LE(damage::area(drawn), 2 * 24.0 * 24.0);
    // (9, 9) lies just outside the old corner at (10, 10), and (81, 31) just outside the new one
    // at (80, 30), so the margin must be there at both ends.
    EXPECT_TRUE(all.contains(9, 9) && all.contains(81, 31));
}

TEST(Damage, AGlowAboveAChangedChildGrowsItsRectangle) {
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setScreenSize(400, 300);
    auto holder = std::make_shared<Sprite>();
    // The filter sits on the parent while the change is made in the child, so the damage has to
    // grow on its way up the tree.
    holder->setFilters({std::make_shared<GlowFilter>(0xFFFF00, 1.0, 20, 20, 2)});
    auto child = box(100, 100, 20, 20, 0xFF0000);
    holder->addChild(child);
    stage->addChild(holder);
    Surface screen(400, 300);
    ASSERT_TRUE(Renderer::renderStage(*stage, screen.s));
    child->graphics()->beginFill(0x0000FF);
    child->graphics()->drawRect(0, 0, 20, 20);
    std::vector<Rectangle> drawn;
    ASSERT_TRUE(Renderer::renderStage(*stage, screen.s, stage->stageToScreen(), &drawn));
    Rectangle all;
    for (auto& r : drawn) all = all.unite(r);
    // The child spans 100 to 120. Its antialiasing margin alone would give 98 to 122, so passing
    // 95 and 125 takes the spread of the glow.
    EXPECT_LT(all.x, 95);
    EXPECT_GT(all.right(), 125);
}

TEST(Damage, AFrameIntoAnotherTargetOrAfterTheStageColourDrawsEverything) {
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setScreenSize(400, 300);
    auto moved = box(10, 10, 20, 20, 0xFF0000);
    stage->addChild(moved);
    Surface a(400, 300), b(400, 300);
    const Rectangle whole{0, 0, 400, 300};
    // The same vector goes into three calls and must hold exactly one rectangle after each, so a
    // frame has to replace the former contents and not append to them.
    std::vector<Rectangle> drawn;
    ASSERT_TRUE(Renderer::renderStage(*stage, a.s, stage->stageToScreen(), &drawn));
    EXPECT_EQ(drawn, std::vector<Rectangle>{whole});
    moved->setX(20);
    // Surface b has not been drawn into yet, so redrawing just the damage of the move would leave
    // the rest of it blank.
    ASSERT_TRUE(Renderer::renderStage(*stage, b.s, stage->stageToScreen(), &drawn));
    EXPECT_EQ(drawn, std::vector<Rectangle>{whole});
    stage->setColor(0x102030);
    // b already holds the previous frame, so the full redraw here comes from the stage colour
    // alone.
    ASSERT_TRUE(Renderer::renderStage(*stage, b.s, stage->stageToScreen(), &drawn));
    EXPECT_EQ(drawn, std::vector<Rectangle>{whole});
}

// Changes that reach what shows only through another object: after each, the
// frame drawn from the damage equals the whole stage drawn afresh. The masked
// object sits below a layer, and the mask under another parent.
TEST(Damage, ChangesSeenThroughAnotherObjectAreDrawn) {
    struct Case {
        const char* name;
        double maskX; // the mask's place in its parent
        // Receives the three sprites of the scene built for its case, so the changes share nothing
        // with each other.
        std::function<void(Sprite& holder, Sprite& owner, Sprite& mask)> change;
    };
    const std::vector<Case> cases = {
        {"the mask's parent moves", 60, [](Sprite& holder, Sprite&, Sprite&) { holder.setX(holder.x() + 40); }},
        {"the mask leaves its parent", 60,
         [](Sprite& holder, Sprite&, Sprite& mask) { holder.removeChild(mask.self<Sprite>()); }},
        {"the mask's parent scrolls", 60,
         [](Sprite& holder, Sprite&, Sprite&) { holder.setScrollRect(Rectangle{20, 0, 300, 300}); }},
        {"the mask changes", 60, [](Sprite&, Sprite&, Sprite& mask) { mask.setScaleX(2); }},
        {"the mask is let go and shows again", 300, [](Sprite&, Sprite& owner, Sprite&) { owner.setMask(nullptr); }},
    };
    for (auto& c : cases) {
        auto stage = std::make_shared<Stage>(400, 300);
        stage->setScreenSize(400, 300);
        auto layer = std::make_shared<Sprite>();
        auto owner = box(50, 50, 200, 150, 0xFF0000);
        layer->addChild(owner);
        auto holder = std::make_shared<Sprite>();
        holder->setX(10);
        // At 60 the mask covers stage columns 70 to 130, inside the owner's 50 to 250. At 300 it
        // covers 310 to 370, clear of the owner, so once let go it appears as a black box where
        // the owner's own damage does not reach.
        auto mask = box(c.maskX, 60, 60, 60, 0x000000);
        holder->addChild(mask);
        stage->addChild(layer);
        stage->addChild(holder);
        owner->setMask(mask);
        Surface damaged(400, 300), whole(400, 300);
        ASSERT_TRUE(Renderer::renderStage(*stage, damaged.s));
        c.change(*holder, *owner, *mask);
        Renderer::renderStage(*stage, damaged.s);
        Renderer::drawStage(*stage, whole.s, stage->stageToScreen());
        Difference d = compare(damaged.s, whole.s);
        EXPECT_LE(d.worst, 2) << c.name << " at " << d.x << ", " << d.y;
    }
}

TEST(Damage, MergedRectanglesCoverEveryDamagedOneAndStayFew) {
    std::vector<Rectangle> damaged;
    // The remainders scatter the rectangles over the target, and the sizes 7.5 and 5.25 are
    // fractional, so merging has to round outwards to keep them covered.
    for (int i = 0; i < 40; ++i) damaged.push_back({double(i * 37 % 380), double(i * 53 % 280), 7.5, 5.25});
    damaged.push_back({-10, -10, 15, 15}); // partly outside the target
    const Rectangle target{0, 0, 400, 300};
    auto merged = damage::merge(damaged, target, 6);
    EXPECT_LE(merged.size(), 6u);
    for (auto& r : merged) {
        // A rectangle equal to its own intersection with the target lies wholly inside it.
        EXPECT_EQ(r, r.intersection(target));
        // Whole pixel edges matter because a clip that cuts through a pixel would blend old and
        // new content there.
        EXPECT_EQ(r.x, std::floor(r.x));
        EXPECT_EQ(r.width, std::floor(r.width));
    }
    for (auto d : damaged) {
        // Clipped first, since merged rectangles end at the target: the one at (-10, -10) counts
        // as 0, 0, 5, 5.
        d = d.intersection(target);
        bool covered = false;
        // The intersection equals d just when r contains all of d, so one merged rectangle must
        // cover it alone; two that share it do not count.
        for (auto& r : merged) covered = covered || r.intersection(d) == d;
        EXPECT_TRUE(covered) << d.x << ", " << d.y;
    }
}

// Writes of what an object already holds: none of them asks for a frame.
TEST(Damage, WritesThatChangeNothingAskForNoFrame) {
    auto stage = std::make_shared<Stage>(400, 300);
    stage->setScreenSize(400, 300);
    auto s = box(10, 10, 20, 20, 0xFF0000);
    s->setFilters({std::make_shared<GlowFilter>(0xFFFF00, 1.0, 8, 8, 2)});
    auto t = std::make_shared<TextField>();
    t->setDefaultTextFormat(TextFormat("_sans", 14, 0x000000));
    t->setText("Ambrel 42%");
    // Puts the field in the state its own html text describes before the first frame, so that the
    // same write further down repeats what it already holds.
    t->setHtmlText(t->htmlText());
    stage->addChild(s);
    stage->addChild(t);
    Surface screen(400, 300);
    ASSERT_TRUE(Renderer::renderStage(*stage, screen.s));
    struct Write {
        const char* name;
        std::function<void()> run;
    };
    // Each entry writes back a current value. The equal filters are a new object with the same
    // settings, so they have to be compared by content and not by pointer.
    const std::vector<Write> writes = {
        {"x", [&] { s->setX(s->x()); }},
        {"scaleX", [&] { s->setScaleX(s->scaleX()); }},
        {"rotation", [&] { s->setRotation(s->rotation()); }},
        {"matrix", [&] { s->setMatrix(s->matrix()); }},
        {"colour transform", [&] { s->setColorTransform(s->colorTransform()); }},
        {"equal filters", [&] { s->setFilters({std::make_shared<GlowFilter>(0xFFFF00, 1.0, 8, 8, 2)}); }},
        {"the filters read back", [&] { s->setFilters(s->filters()); }},
        {"text", [&] { t->setText("Ambrel 42%"); }},
        {"html text", [&] { t->setHtmlText(t->htmlText()); }},
        {"default format", [&] { t->setDefaultTextFormat(TextFormat("_sans", 14, 0x000000)); }},
        {"text format", [&] { t->setTextFormat(t->getTextFormat()); }},
        {"text colour", [&] { t->setTextColor(t->textColor()); }},
    };
    for (auto& w : writes) {
        // The sum of both versions covers the text field and the box at once, whichever of them
        // the write touches.
        const auto before = t->subtreeVersion() + s->subtreeVersion();
        w.run();
        EXPECT_FALSE(stage->needsRender()) << w.name;
        // The versions must stand still as well: a raised one would mark the object as changed
        // even though no frame was asked for.
        EXPECT_EQ(t->subtreeVersion() + s->subtreeVersion(), before) << w.name;
    }
    // A different value does.
    t->setText("Ambrel 43%");
    // The counter-check: the field is able to ask for a frame, so the silence after the writes
    // above means something.
    EXPECT_TRUE(stage->needsRender());
}

TEST(Damage, TheSameTextSizesAnAutoSizedFieldAgainAfterItsBoxWasSetByHand) {
    auto t = std::make_shared<TextField>();
    t->setAutoSize("left");
    t->setText("Ambrel");
    const double fitted = t->width();
    t->setWidth(fitted + 50);
    // The text is the same but the box is not. A shortcut for equal text must still fit the box
    // again, or the width would stay 50 too large.
    t->setText("Ambrel");
    EXPECT_DOUBLE_EQ(t->width(), fitted);
}

} // namespace
