// The layer manager on a real stage: the layers' order, window fitting by the
// window-scale preference, the menu layer's dismissal and clean-ups, and the
// launcher's way in by name.
#include "LayerFixture.h"

#include "framework/core/IManualSize.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/layer/UISpriteLayer.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"
#include "platform/fs/SharedObject.h"
#include "platform/util/Tween.h"

#include <cmath>

namespace layertest {
namespace {

using ambrel::Value;

// A component of the group that is never fitted.
class FullScreenPanel : public Panel {
public:
    // The manager reads this list to decide about fitting. Membership of the group makes it set
    // the scale to 1, leave x and y alone and write no fit record.
    ambrel::ArrayRef groups() const override {
        return std::make_shared<ambrel::Array>(std::vector<Value>{Value(std::string(LayerManager::kFullScreenGroup))});
    }
};

// A window of another module: a frame only by its registered class's base.
class ForeignFrame : public Panel {};

// The earlier panel goes on before manager() runs the setup, so it must end up at index 0, under
// the layers. Three layers stand on the stage itself and type 8 holds the other seven, which makes
// the ten.
TEST_F(LayerTest, theTenLayersStandInTheirFixedOrderOverWhatTheStageHeld) {
    auto earlier = panel(10, 10);
    stage->addChild(earlier);
    auto& m = manager();
    ASSERT_EQ(stage->numChildren(), 4);
    EXPECT_EQ(stage->getChildAt(0), earlier);
    EXPECT_EQ(stage->getChildAt(1), m.getLayerByType(8));
    EXPECT_EQ(stage->getChildAt(2), m.getLayerByType(1));
    EXPECT_EQ(stage->getChildAt(3), m.getLayerByType(0));
    auto game = m.getLayerByType(8);
    // Bottom to top: type 6 is drawn first and type 2 covers the rest. A type number says nothing
    // about depth.
    const int inside[] = {6, 5, 4, 3, 9, 7, 2};
    ASSERT_EQ(game->numChildren(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(game->getChildAt(i), m.getLayerByType(inside[i])) << inside[i];
    EXPECT_TRUE(std::dynamic_pointer_cast<com::quillsen::ui::core::UISpriteLayer>(m.getLayerByType(4)));
    EXPECT_FALSE(m.getLayerByType(-1));
    EXPECT_FALSE(m.getLayerByType(10));
    EXPECT_TRUE(m.mutiContainer);
}

// Types run from 0 to 9, so 10 and -1 are the nearest values outside. The call must return before
// it touches the setting map or the fit records, or an entry would stay behind for a component
// that has no parent.
TEST_F(LayerTest, aLayerTypeOutsideTheTenPlacesAndRecordsNothing) {
    auto& m = manager();
    auto p = panel(100, 100);
    m.addToLayer(p, 10, true, true);
    m.addToSpecial(p, -1, false, true);
    EXPECT_FALSE(p->parent());
    EXPECT_TRUE(m.settingMap().empty());
    EXPECT_FALSE(m.fitRecordOf(*p));
}

TEST_F(LayerTest, janelaEscalaReadsTheStoreOnceAndFallsBackToOne) {
    struct Case {
        const char* what;
        Value stored;
        double read;
    };
    // The range from 0.7 to 1.5 includes both ends. A stored value outside it is not clamped but
    // replaced by 1: 1.7 reads as 1, not as 1.5. The setter treats the same numbers differently,
    // as the next test shows.
    const Case cases[] = {
        {"absent", Value(), 1},          {"1.2", Value(1.2), 1.2},       {"1.7 is above", Value(1.7), 1},
        {"-1 is below", Value(-1.0), 1}, {"text", Value("abc"), 1},      {"0.7 kept", Value(0.7), 0.7},
        {"1.5 kept", Value(1.5), 1.5},   {"0.69 below", Value(0.69), 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is remembered after the first read, so each case has to reset the manager as
        // well as the open shared objects. Otherwise every case after the first would see the
        // first one's result.
        LayerManager::resetForTests();
        ambrel::SharedObject::forgetAllForTests();
        auto so = ambrel::SharedObject::getLocal("tavenmoor_prefs", "/");
        so->clear();
        // An undefined case leaves the key out altogether, which is not the same as storing an
        // undefined value under it.
        if (!c.stored.isUndefined()) so->setProperty("janelaEscala", c.stored);
        so->flush();
        ambrel::SharedObject::forgetAllForTests();
        EXPECT_DOUBLE_EQ(LayerManager::janelaEscala(), c.read);
        // Read once: a later store change is not seen.
        ambrel::SharedObject::getLocal("tavenmoor_prefs", "/")->setProperty("janelaEscala", 0.9);
        EXPECT_DOUBLE_EQ(LayerManager::janelaEscala(), c.read);
    }
}

TEST_F(LayerTest, janelaEscalaSetIsClampedRoundedAndStored) {
    struct Case {
        double set, kept;
    };
    // The setter clamps, then keeps two decimals with halves going up: 1.125 becomes 1.13. The
    // double nearest 1.005 lies slightly below it, and 1.005 * 100 comes to 100.49999999999999, so
    // a plain round of that product would give 1 where 1.01 is expected. NaN ends on the lower
    // bound, since it cannot be compared with either end.
    const Case cases[] = {{0.5, 0.7}, {1.234, 1.23}, {2, 1.5}, {1.005, 1.01}, {1.125, 1.13}, {NAN, 0.7}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.set);
        LayerManager::setJanelaEscala(c.set);
        EXPECT_DOUBLE_EQ(LayerManager::janelaEscala(), c.kept);
        // Nothing here flushes. The value is read back through a newly opened object, so the
        // setter has to put it in the store itself.
        ambrel::SharedObject::forgetAllForTests();
        auto so = ambrel::SharedObject::getLocal("tavenmoor_prefs", "/");
        EXPECT_DOUBLE_EQ(so->data()->get("janelaEscala").toNumber(), c.kept);
    }
    // Set before the manager was ever used: nothing is made.
    EXPECT_FALSE(LayerManager::exists());
}

TEST_F(LayerTest, tavEscalaTakesTheSmallestRatioWithTheSnapBandAndTheFloor) {
    logicalSize(700, 400); // game area 800 x 480
    struct Case {
        double pref, w, h, s;
    };
    // The scale is the smallest of the preference, 800 / w and 480 / h. For 1000 x 600 that is
    // min(1, 0.8, 0.8) = 0.8; for 640 x 480 at 1.5 it is min(1.5, 1.25, 1) = 1. At 802 wide the
    // ratio 0.9975 snaps to 1, and 2667 x 1600 would need about 0.3 but stops at the floor of 0.5.
    // A width or height that is not positive gives 1. A preference of 0.7 shrinks even a window
    // that would fit.
    const Case cases[] = {
        {1, 1000, 600, 0.8},  {1, 802, 480, 1},   {1, 800, 480, 1},     {1, 400, 200, 1},
        {1, 2667, 1600, 0.5}, {1, 0, 100, 1},     {1, 100, -1, 1},      {1.5, 400, 240, 1.5},
        {0.7, 400, 240, 0.7}, {1.5, 640, 480, 1}, {1, 804, 300, 0.995}, // 800 / 804 = 0.99502 snaps
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " pref " + std::to_string(c.pref));
        LayerManager::setJanelaEscala(c.pref);
        // The 0.995 entry shows the ratio before snapping; the result expected for it is 1.
        double want = c.s == 0.995 ? 1 : c.s;
        EXPECT_DOUBLE_EQ(LayerManager::tavEscala(c.w, c.h), want);
    }
}

TEST_F(LayerTest, aCentredWindowIsFittedToTheGameAreaAndRefittedOnResize) {
    auto& m = manager();
    auto win = panel(1000, 600);
    // This one fits both areas. It is centred once, at (1000 - 200) / 2 = 400 and (600 - 100) / 2
    // = 250, and keeps that place later, although centring it again in 800 would give 300.
    auto small = panel(200, 100);
    m.addToLayer(win, 3, true);
    m.addToLayer(small, 3, true);
    EXPECT_DOUBLE_EQ(win->scaleX(), 1);
    EXPECT_DOUBLE_EQ(win->x(), 0);
    EXPECT_DOUBLE_EQ(small->x(), 400);
    EXPECT_DOUBLE_EQ(small->y(), 250);

    logicalSize(700, 400); // game area 800 x 480
    EXPECT_DOUBLE_EQ(win->scaleX(), 0.8);
    EXPECT_DOUBLE_EQ(win->scaleY(), 0.8);
    EXPECT_DOUBLE_EQ(win->x(), 0);
    EXPECT_DOUBLE_EQ(win->y(), 0);
    // A window never scaled that still fits is not moved by a re-fit.
    EXPECT_DOUBLE_EQ(small->x(), 400);
    ASSERT_TRUE(m.fitRecordOf(*win));
    // The record holds the size at scale 1, not the 800 now shown. Each re-fit starts from it, so
    // scales do not multiply from one resize to the next.
    EXPECT_DOUBLE_EQ(m.fitRecordOf(*win)->naturalWidth, 1000);
    EXPECT_TRUE(m.fitRecordOf(*win)->scaled);

    // Once scaled and fitting again at 1: back to scale 1, on whole pixels.
    logicalSize(1001, 601);
    // 1001 / 1000 is above 1, so the preference of 1 is the smallest term. The window is centred
    // this time because its record still says it was scaled.
    EXPECT_DOUBLE_EQ(win->scaleX(), 1);
    EXPECT_DOUBLE_EQ(win->x(), 0); // trunc(0.5)
    EXPECT_FALSE(m.fitRecordOf(*win)->scaled);

    // A window that left the stage is dropped from the open list.
    win->dispose();
    logicalSize(700, 400);
    // The list is tidied during the re-fit that the resize starts, which is why the size changes
    // before the list is read.
    EXPECT_EQ(m.openWindows(), (std::vector<ambrel::DisplayObjectRef>{small}));
}

TEST_F(LayerTest, aWindowMeasuredAtScaleRecordsItsNaturalSize) {
    logicalSize(700, 400); // game area 800 x 480
    auto& m = manager();
    auto win = panel(1000, 600);
    // The window comes in already at half scale. Its measured size must be divided by that scale:
    // taken as 500 x 300 it would seem to fit, and the result would be 1 instead of 0.8.
    win->setScaleX(0.5);
    win->setScaleY(0.5);
    m.addToLayer(win, 3, true);
    ASSERT_TRUE(m.fitRecordOf(*win));
    EXPECT_DOUBLE_EQ(m.fitRecordOf(*win)->naturalWidth, 1000);
    EXPECT_DOUBLE_EQ(m.fitRecordOf(*win)->naturalHeight, 600);
    EXPECT_DOUBLE_EQ(win->scaleX(), 0.8);
    EXPECT_DOUBLE_EQ(win->x(), 0);
    EXPECT_DOUBLE_EQ(win->y(), 0);
}

TEST_F(LayerTest, aWindowNeedingLessThanHalfIsFlooredAndMayHangOver) {
    logicalSize(700, 400);
    auto& m = manager();
    auto win = panel(3000, 1000);
    // The width asks for 800 / 3000, about 0.27, and the floor raises it to 0.5. The window then
    // shows 1500 x 500 in an area of 800 x 480 and stays centred, hanging over equally on both
    // sides.
    m.addToLayer(win, 3, true);
    EXPECT_DOUBLE_EQ(win->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(win->x(), -350); // (800 - 1500) / 2
    EXPECT_DOUBLE_EQ(win->y(), -10);  // (480 - 500) / 2
}

// States a rectangle of its own, larger than what it draws.
class StatedPanel : public Panel, public com::quillsen::instance::IManualSize {
public:
    // Sizes stated here take the place of the measured ones when the window is centred.
    ambrel::Rectangle viewRectangle() const override { return {0, 0, 300, 200}; }
};

TEST_F(LayerTest, aWindowThatStatesItsSizeIsCentredByIt) {
    auto& m = manager();
    auto p = Component::create<StatedPanel>();
    // By the drawn 100 x 100 the window would land on (450, 250). The stated 300 x 200 gives (1000
    // - 300) / 2 = 350 and (600 - 200) / 2 = 200.
    p->paint(100, 100);
    m.addToLayer(p, 3, true);
    EXPECT_DOUBLE_EQ(p->x(), 350);
    EXPECT_DOUBLE_EQ(p->y(), 200);
}

TEST_F(LayerTest, aScaledKeptCentredWindowEndsOnTheManagersPositionAfterTheNextFrame) {
    // The fixture's "showAll" is replaced so that resizing the screen changes the logical stage
    // size and sends the resize notice.
    stage->setScaleMode("noScale");
    auto& m = manager();
    auto win = panel(1000, 600);
    // The fourth argument asks the layer to keep the window centred. From then on two parties
    // place it: the layer by the logical stage and the manager by the game area. They disagree as
    // soon as the two sizes differ, and the manager has to have the last word.
    m.addToLayer(win, 3, true, true);
    host->resizeScreen(700, 400); // game area 800 x 480
    // The layer's re-centring by the logical size ran after the re-fit...
    EXPECT_DOUBLE_EQ(win->scaleX(), 0.8);
    EXPECT_DOUBLE_EQ(win->x(), -50); // (700 - 800) / 2, by its shown width
    // ...and the stage reference's second notice re-fits once more.
    host->step(2);
    EXPECT_DOUBLE_EQ(win->x(), 0);
    EXPECT_DOUBLE_EQ(win->y(), 0);
}

TEST_F(LayerTest, aPreferenceChangeRefitsOpenWindows) {
    auto& m = manager();
    auto win = panel(400, 300);
    m.addToLayer(win, 3, true);
    EXPECT_DOUBLE_EQ(win->scaleX(), 1);
    LayerManager::setJanelaEscala(1.5);
    // min(1.5, 1000 / 400, 600 / 300) = 1.5
    EXPECT_DOUBLE_EQ(win->scaleX(), 1.5);
    // The new scale is followed by a new centring with the shown size of 600 x 450: (1000 - 600) /
    // 2 = 200 and (600 - 450) / 2 = 75.
    EXPECT_DOUBLE_EQ(win->x(), 200);
    EXPECT_DOUBLE_EQ(win->y(), 75);
}

TEST_F(LayerTest, aFullScreenComponentKeepsScaleOneAndItsPosition) {
    logicalSize(700, 400);
    auto& m = manager();
    auto full = Component::create<FullScreenPanel>();
    full->paint(1000, 600);
    full->setX(13);
    full->setScaleX(0.3);
    // Centring is asked for, yet x stays 13: the group wins over the argument. The scale of 0.3
    // set before is put back to 1.
    m.addToLayer(full, 3, true);
    EXPECT_DOUBLE_EQ(full->scaleX(), 1);
    EXPECT_DOUBLE_EQ(full->x(), 13);
    EXPECT_FALSE(m.fitRecordOf(*full));
    logicalSize(500, 300);
    EXPECT_DOUBLE_EQ(full->scaleX(), 1);
}

TEST_F(LayerTest, aMenuIsKeptInsideTheGameAreaAndFocused) {
    auto& m = manager();
    auto menu = panel(200, 100);
    menu->setX(900);
    menu->setY(550);
    // The right edge would be at 900 + 200 = 1100 and the bottom at 550 + 100 = 650, so the menu
    // is moved back by 100 and 50 to end exactly on the area's edges.
    m.addToLayer(menu, 7);
    EXPECT_DOUBLE_EQ(menu->x(), 800);
    EXPECT_DOUBLE_EQ(menu->y(), 500);
    EXPECT_EQ(stage->focus(), menu);
}

// A component is kept inside by the size it declares, not by what it drew.
TEST_F(LayerTest, aComponentMenuIsClampedByItsDeclaredSize) {
    auto& m = manager();
    auto menu = com::quillsen::ui::core::Component::create<com::quillsen::ui::core::Component>();
    menu->setWidth(300);
    menu->setHeight(150);
    menu->graphics()->beginFill(0x336699);
    // The drawing alone would fit, with its right edge at 940 and its bottom at 520, and the menu
    // would not move. Only the declared 300 x 150 forces it back.
    menu->graphics()->drawRect(0, 0, 40, 20);
    menu->graphics()->endFill();
    menu->setX(900);
    menu->setY(500);
    m.addToLayer(menu, 7);
    EXPECT_DOUBLE_EQ(menu->x(), 1000 - 300);
    EXPECT_DOUBLE_EQ(menu->y(), 600 - 150);
}

// Asking for type 7 has a side effect: it disposes whatever menu is open. A test that needs the
// layer while menus are on it must take the pointer first and keep it, as the next two do.
TEST_F(LayerTest, addingAMenuReplacesThePreviousAndLookingAtTheMenuLayerEmptiesIt) {
    auto& m = manager();
    auto first = panel(100, 100), second = panel(100, 100);
    m.addToLayer(first, 7);
    m.addToLayer(second, 7);
    EXPECT_EQ(first->disposals, 1);
    EXPECT_EQ(second->disposals, 0);
    auto menuLayer = m.getLayerByType(7); // a lookup alone disposes the open menu
    EXPECT_EQ(second->disposals, 1);
    EXPECT_EQ(menuLayer->numChildren(), 0);
}

TEST_F(LayerTest, aPressDisposesEveryMenuItMissesByShapeAndKeepsTheOneItHits) {
    manager();
    auto menuLayer = layer(7);
    // The circle has its centre at (50, 50) and radius 50. The press at (3, 3) is about 66 away
    // from the centre, so it lies in the box but misses the shape, while the 10 x 10 panel at the
    // origin contains it.
    auto round = panel(100, 100, true), hit = panel(10, 10), missed = panel(100, 100);
    auto plain = std::make_shared<ambrel::Sprite>(); // not disposeable: stays
    plain->graphics()->beginFill(0);
    plain->graphics()->drawRect(800, 0, 10, 10);
    missed->setX(300);
    // The panels go straight onto the layer, because adding them through the manager would dispose
    // each one when the next arrives.
    for (auto& p : std::vector<ambrel::DisplayObjectRef>{round, hit, missed, plain}) menuLayer->addTolayer(p, 0);
    host->tap(3, 3); // on the small one, in the circle's box but off the circle
    EXPECT_EQ(hit->disposals, 0);
    EXPECT_EQ(round->disposals, 1);
    EXPECT_EQ(missed->disposals, 1);
    EXPECT_EQ(plain->parent(), menuLayer);
    EXPECT_EQ(hit->parent(), menuLayer);
}

TEST_F(LayerTest, aMenuWhoseDisposeOpensAMenuOrClearsTheLayerIsDisposedOnce) {
    auto& m = manager();
    auto menuLayer = layer(7);
    std::shared_ptr<Panel> opened;
    auto a = panel(50, 50), b = panel(50, 50), c = panel(50, 50);
    b->setX(100);
    c->setX(200);
    // onDispose runs before Component::dispose, so a is still on the layer when this empties it.
    // The clearing must recognise that a is already being disposed, or its count would reach 2.
    a->onDispose = [&] {
        opened = panel(30, 30);
        opened->setX(500);
        m.addToLayer(opened, 7); // empties the layer: b and c go here
    };
    b->onDispose = [&] { m.clearGameMenuLayer(); };
    for (auto& p : {a, b, c}) menuLayer->addTolayer(p, 0);
    // The press misses all three menus. It also misses the one opened during the press, at 500 to
    // 530, but that one was not there when the press began and must survive it.
    host->tap(900, 500);
    EXPECT_EQ(a->disposals, 1);
    EXPECT_EQ(b->disposals, 1);
    EXPECT_EQ(c->disposals, 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->disposals, 0);
    EXPECT_EQ(opened->parent(), menuLayer);

    // The same through the lookup and a clean-up.
    auto d = panel(50, 50), e = panel(50, 50);
    d->onDispose = [&] { m.getLayerByType(7); };
    e->onDispose = [&] { m.cleanLayerByType(7); };
    menuLayer->addTolayer(d, 0);
    menuLayer->addTolayer(e, 0);
    // The layer now holds opened, d and e. The lookup's emptying is entered again from d, and once
    // more from e by way of the clean-up, and still each of the three is disposed exactly once.
    m.getLayerByType(7);
    EXPECT_EQ(d->disposals, 1);
    EXPECT_EQ(e->disposals, 1);
    EXPECT_EQ(opened->disposals, 1);
    EXPECT_EQ(menuLayer->numChildren(), 0);
}

TEST_F(LayerTest, cleanUpsDisposeEveryChildOfTheirLayer) {
    auto& m = manager();
    struct Case {
        const char* what;
        int type;
        std::function<void()> clean;
    };
    const Case cases[] = {
        {"cleanLayerByType 5", 5, [&] { m.cleanLayerByType(5); }},
        {"clearnStageDynamic", 1, [&] { m.clearnStageDynamic(); }},
        {"cleanGameTop", 2, [&] { m.cleanGameTop(); }},
        {"clearnGameDynamic", 3, [&] { m.clearnGameDynamic(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = panel(10, 10), b = panel(10, 10);
        // Disposing b from inside a changes the child list during the clean-up. The loop must
        // neither dispose b a second time nor trip over the shortened list. The hook runs only on
        // a's first disposal, within c.clean(), while b is still in scope.
        a->onDispose = [&] { b->dispose(); }; // a sibling gone before its turn
        m.addToLayer(a, c.type);
        m.addToLayer(b, c.type);
        // b holds the focus when it goes, so the clean-up also has to cope with removing a focused
        // child. Where the focus ends up is not checked.
        stage->setFocus(b);
        c.clean();
        EXPECT_EQ(a->disposals, 1);
        EXPECT_EQ(b->disposals, 1);
        EXPECT_EQ(m.getLayerByType(c.type)->numChildren(), 0);
    }
}

TEST_F(LayerTest, aFrameOrAFadeAskedForFadesInOverHalfASecond) {
    auto& m = manager();
    auto p = panel(10, 10);
    m.addToLayer(p, 2, false, false, 0, 0, false, LayerManager::SMALL_TO_BIG);
    EXPECT_DOUBLE_EQ(p->alpha(), 0);
    EXPECT_TRUE(ambrel::util::Tween::isTweening(p));
    // The wait ends as soon as the tween does; 2000 is only its limit.
    host->runUntil([&] { return !ambrel::util::Tween::isTweening(p); }, 2000);
    EXPECT_DOUBLE_EQ(p->alpha(), 1);
    auto q = panel(10, 10);
    // Without a fade argument an ordinary component is fully visible at once, with no tween to
    // wait for.
    m.addToLayer(q, 2);
    EXPECT_DOUBLE_EQ(q->alpha(), 1);

    // A frame always fades in, whatever the fade argument.
    ambrel::ClassBuilder<ForeignFrame>("other.module.Window")
        .base("com.quillsen.ui.controls.Frame")
        .registerIn(*domain);
    auto frame = Component::create<ForeignFrame>();
    // No fade is passed here. The manager can know this window as a frame only through the
    // registered base, so the registration has to come before this call.
    m.addToLayer(frame, 3);
    EXPECT_DOUBLE_EQ(frame->alpha(), 0);
    EXPECT_TRUE(ambrel::util::Tween::isTweening(frame));
}

TEST_F(LayerTest, addToSpecialAlignsWithoutFitting) {
    auto& m = manager();
    struct Case {
        int align;
        double x, y;
    };
    // Align -1 leaves x alone and ignores the x offset. Align 0 centres, (1000 - 200) / 2 + 10 =
    // 410, and 1 sets the right edge, 1000 - 200 + 10 = 810. The height is centred in each case:
    // (600 - 100) / 2 + 10 = 260.
    const Case cases[] = {{-1, 7, 260}, {0, 410, 260}, {1, 810, 260}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.align);
        auto p = panel(200, 100);
        p->setX(7);
        m.addToSpecial(p, 2, false, false, c.align, 10, 10);
        EXPECT_DOUBLE_EQ(p->x(), c.x);
        EXPECT_DOUBLE_EQ(p->y(), c.y);
        EXPECT_FALSE(m.fitRecordOf(*p));
    }
}

TEST_F(LayerTest, twoRelatedPanelsSitSideBySideWithTheGap) {
    logicalSize(700, 400); // game area 800 wide
    auto& m = manager();
    auto a = panel(200, 100), b = panel(200, 100);
    a->setY(40);
    m.addTolayerRelated(a, b, 2);
    // The first panel is centred alone and then moved left by half the second: (800 - 200) / 2 -
    // 100 = 200. The default gap of 35 takes no part in that and only separates the two: 200 + 200
    // + 35 = 435.
    EXPECT_DOUBLE_EQ(a->x(), 200);
    EXPECT_DOUBLE_EQ(b->x(), 435);
    // The second panel takes over the first one's y.
    EXPECT_DOUBLE_EQ(b->y(), 40);
    EXPECT_EQ(a->parent(), m.getLayerByType(2));
}

// The centring offset is cut toward zero: neither rounded nor floored.
TEST_F(LayerTest, theRelatedPanelsCentringCutsTowardZero) {
    logicalSize(700, 400); // game area 800 wide
    auto& m = manager();
    struct Case {
        double first, second, gap, x;
    } cases[] = {
        {201, 100, 35, 299 - 50},   // 599 / 2 = 299.5 -> 299, not 300
        {901, 100, 35, -50 - 50},   // -101 / 2 = -50.5 -> -50, not -51
        {200, 101, 7, 250},         // 300 - 50.5, placed on a whole pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto a = panel(c.first, 100), b = panel(c.second, 100);
        m.addTolayerRelated(a, b, 2, true, false, 0, static_cast<int>(c.gap));
        // Only the halved difference is cut, before half the second width is taken off: 201 and
        // 100 give 299 - 50 = 249. In the last row that subtraction leaves 249.5, and placing the
        // panel makes it 250.
        EXPECT_DOUBLE_EQ(a->x(), c.x);
        EXPECT_DOUBLE_EQ(b->x(), c.x + c.first + c.gap);
    }
}

// The shell's classes live in a child domain of the application's; only the
// platform's classes are in the application's domain.
class LayersInAChildDomain : public LayerTest {
protected:
    LayersInAChildDomain() : LayerTest(ambrel::testsupport::FrameworkHome::Child) {}
};

TEST_F(LayersInAChildDomain, theLauncherReachesLayersZeroAndThreeByNameFromAnotherDomain) {
    ASSERT_FALSE(ambrel::ApplicationDomain::current()->findDefinition("com.quillsen.ui.LayerManager"));
    // The layers must exist before they are asked for by name, because the calls below go straight
    // to the instance and skip the fixture's setup.
    manager();
    auto def = domain->getDefinition("com.quillsen.ui.LayerManager");
    ASSERT_TRUE(def);
    auto instance = def->getStatic("Instance").toObject();
    ASSERT_TRUE(instance);
    auto top = def->call(*instance, "getLayerByType", {Value(0)}).toObject();
    auto windows = def->call(*instance, "getLayerByType", {Value(3)}).toObject();
    EXPECT_EQ(top, stage->getChildAt(stage->numChildren() - 1));
    ASSERT_TRUE(windows);
    EXPECT_NE(windows->qualifiedClassName().find("SpriteLayer"), std::string::npos);
    // A type outside the range reaches a caller by name as a null value, not as an error.
    EXPECT_TRUE(def->call(*instance, "getLayerByType", {Value(12)}).isNullish());

    // addToLayer by name with its defaults left out.
    auto p = panel(100, 100);
    // Three arguments are enough: the registered method fills in the rest. The window is centred
    // on the full stage, (1000 - 100) / 2 = 450.
    def->call(*instance, "addToLayer", {Value(p), Value(3), Value(true)});
    EXPECT_EQ(p->parent(), windows);
    EXPECT_DOUBLE_EQ(p->x(), 450);
    EXPECT_EQ(def->getStatic("GAME_MENU_LAYER").toInt32(), 7);
    EXPECT_DOUBLE_EQ(def->getStatic("janelaEscala").toNumber(), 1);
}

} // namespace
} // namespace layertest
