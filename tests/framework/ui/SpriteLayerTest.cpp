// Layer containers on a real stage: modal grounds under their latest child,
// presses on the grounds, click-to-top, re-centring on stage resizes, the
// interface layer's sub-containers and moves between layers.
#include "LayerFixture.h"

#include "framework/ui/layer/UISpriteLayer.h"
#include "platform/display/Filters.h"

namespace layertest {
namespace {

using com::quillsen::ui::core::UISpriteLayer;

// Drives layers both directly and through the manager, then checks child order, focus, disposal
// and position. A child added with a ground type makes its layer put up a ground, which follows
// the latest such child and goes when the last one leaves. Presses are sent through the host, so
// they pass through real hit testing, and resizes go through the host too. Kept-centred entries
// are asked of the manager, even when a child was removed straight from its layer.
class SpriteLayerTest : public LayerTest {};

TEST_F(SpriteLayerTest, theBlackGroundLiesDirectlyUnderItsLatestChildAndGoesWithTheLast) {
    auto l = layer(2);
    auto a = panel(100, 100), b = panel(100, 100), plain = panel(10, 10);
    // Type 0 asks for no ground.
    l->addTolayer(plain, 0);
    EXPECT_FALSE(l->blackGround());
    l->addTolayer(a, LayerManager::BLCAK_BLOCKGOUND);
    l->addTolayer(b, LayerManager::BLCAK_BLOCKGOUND);
    auto ground = l->blackGround();
    ASSERT_TRUE(ground);
    EXPECT_EQ(l->getChildIndex(ground) + 1, l->getChildIndex(b));
    EXPECT_GT(l->getChildIndex(ground), l->getChildIndex(a));
    EXPECT_DOUBLE_EQ(ground->alpha(), 1);
    // Measured in the layer's coordinates, the ground spans x from -1000 to 2000 and y from -500
    // to 1100.
    auto r = ground->getBounds(*l);
    EXPECT_DOUBLE_EQ(r.x, -1000);
    EXPECT_DOUBLE_EQ(r.y, -500);
    EXPECT_DOUBLE_EQ(r.width, 3000);
    EXPECT_DOUBLE_EQ(r.height, 1600);

    // A again: to the end of the list, the ground under it.
    l->addTolayer(a, LayerManager::BLCAK_BLOCKGOUND);
    EXPECT_EQ(l->getChildIndex(l->blackGround()) + 1, l->getChildIndex(a));

    // Disposal takes a out of the layer, so the ground drops back under b, the latest modal child
    // left. After b only the plain panel remains.
    a->dispose();
    ASSERT_TRUE(l->blackGround());
    EXPECT_EQ(l->getChildIndex(l->blackGround()) + 1, l->getChildIndex(b));
    b->dispose();
    EXPECT_FALSE(l->blackGround());
    EXPECT_EQ(l->numChildren(), 1);
}

TEST_F(SpriteLayerTest, aPressOnTheBlackGroundFocusesItsChildAndClosesNoMenu) {
    auto& m = manager();
    auto menu = panel(50, 50);
    menu->setX(900);
    menu->setY(10);
    m.addToLayer(menu, 7);
    auto win = panel(200, 200);
    m.addToLayer(win, 3, true, false, LayerManager::BLCAK_BLOCKGOUND);
    // Clears the focus, so that the check below proves the press moved it.
    stage->setFocus(nullptr);
    host->tap(20, 20); // on the ground, off the window and the menu
    EXPECT_EQ(stage->focus(), win);
    EXPECT_EQ(menu->disposals, 0);
    EXPECT_TRUE(menu->parent());
}

TEST_F(SpriteLayerTest, aPressOnTheAlphaGroundFocusesClosesTheMenuAndTheReleaseDropsFilters) {
    auto& m = manager();
    auto menuLayer = layer(7);
    auto menu = panel(50, 50);
    menu->setX(900);
    menuLayer->addTolayer(menu, 0);
    auto win = panel(200, 200);
    win->setFilters({std::make_shared<ambrel::GlowFilter>()});
    m.addToLayer(win, 2, true, false, LayerManager::ALPHA_BLOCKGOUND);
    ASSERT_TRUE(layer(2)->alphaGround());
    EXPECT_DOUBLE_EQ(layer(2)->alphaGround()->getBounds(*layer(2)).width, 3000);
    stage->setFocus(nullptr);
    // A tap is a press and a release, so one call covers both: the press sets the focus and
    // disposes the menu, the release clears the glow.
    host->tap(20, 20);
    EXPECT_EQ(stage->focus(), win);
    EXPECT_EQ(menu->disposals, 1);
    EXPECT_TRUE(win->filters().empty());
}

TEST_F(SpriteLayerTest, onTheWindowLayerAPressedWindowComesOnTopAndItsGroundStays) {
    auto& m = manager();
    auto windows = layer(3);
    auto under = panel(300, 300), over = panel(300, 300);
    m.addToLayer(under, 3, false, false, LayerManager::BLCAK_BLOCKGOUND);
    over->setX(200);
    m.addToLayer(over, 3);
    int groundAt = windows->getChildIndex(windows->blackGround());
    // At x = 100 only the lower window is hit, as the other one starts at 200. The order ground,
    // under, over becomes ground, over, under, so here the ground no longer lies directly beneath
    // its child.
    host->tap(100, 100);
    EXPECT_EQ(windows->getChildAt(windows->numChildren() - 1), under);
    EXPECT_EQ(windows->getChildIndex(windows->blackGround()), groundAt);
    EXPECT_LT(windows->getChildIndex(windows->blackGround()), windows->getChildIndex(under));
}

TEST_F(SpriteLayerTest, keptCentredChildrenFollowTheLogicalStageAndForgetItWhenTheyLeave) {
    auto& m = manager();
    auto l = layer(2);
    auto kept = panel(200, 100);
    m.addToLayer(kept, 2, false, true, LayerManager::ALPHA_BLOCKGOUND);
    auto groundWidth = l->alphaGround()->getBounds(*l).width;
    // Without scaling the logical stage takes the screen's size. The kept panel then lies at (1400
    // - 200) / 2 = 600 and (700 - 100) / 2 = 300, while the ground keeps its width.
    stage->setScaleMode("noScale");
    host->resizeScreen(1400, 700);
    ASSERT_EQ(StageReferance::stageWidth(), 1400);
    EXPECT_DOUBLE_EQ(kept->x(), 600);
    EXPECT_DOUBLE_EQ(kept->y(), 300);
    EXPECT_DOUBLE_EQ(l->alphaGround()->getBounds(*l).width, groundWidth);

    // Leaving the layer drops the centring entry, and adding the panel again without the flag does
    // not bring it back, so x stays 5 after the next resize.
    l->removeChild(kept);
    EXPECT_FALSE(m.keepsCentred(*kept));
    m.addToLayer(kept, 2);
    kept->setX(5);
    host->resizeScreen(1200, 600);
    EXPECT_DOUBLE_EQ(kept->x(), 5);
}

TEST_F(SpriteLayerTest, aModalWindowMovedToAnotherLayerKeepsItsEntryAndGroundThere) {
    auto& m = manager();
    auto win = panel(200, 200);
    m.addToLayer(win, 3, true, true, LayerManager::BLCAK_BLOCKGOUND);
    ASSERT_TRUE(layer(3)->blackGround());
    // Moving takes the window out of layer 3, which drops the ground there. The centring entry
    // must survive, although a plain removal would forget it.
    m.addToLayer(win, 2, true, true, LayerManager::BLCAK_BLOCKGOUND);
    EXPECT_EQ(win->parent(), layer(2));
    EXPECT_TRUE(m.keepsCentred(*win));
    EXPECT_FALSE(layer(3)->blackGround());
    ASSERT_TRUE(layer(2)->blackGround());
    EXPECT_EQ(layer(2)->getChildIndex(layer(2)->blackGround()) + 1, layer(2)->getChildIndex(win));

    // Straight through the layers as well.
    layer(5)->addTolayer(win, LayerManager::ALPHA_BLOCKGOUND);
    EXPECT_FALSE(layer(2)->blackGround());
    EXPECT_TRUE(layer(5)->alphaGround());
}

TEST_F(SpriteLayerTest, theInterfaceLayerPutsChildrenInItsSubContainersAndTakesNoGround) {
    auto ui = std::dynamic_pointer_cast<UISpriteLayer>(layer(4));
    ASSERT_TRUE(ui);
    ASSERT_EQ(ui->numChildren(), 4);
    EXPECT_EQ(ui->getChildAt(0), ui->getContainerByType(UISpriteLayer::DOWN_CONTAINER));
    EXPECT_EQ(ui->getChildAt(1), ui->getContainerByType(UISpriteLayer::RIGHT_CONTAINER));
    EXPECT_EQ(ui->getChildAt(2), ui->getContainerByType(UISpriteLayer::UP_CONTAINER));
    EXPECT_EQ(ui->getChildAt(3), ui->getContainerByType(UISpriteLayer::LEFT_CONTAINER));
    // Types outside the four containers give null.
    EXPECT_FALSE(ui->getContainerByType(4));
    EXPECT_FALSE(ui->getContainerByType(-1));
    EXPECT_NE(ui->getContainerByType(0)->qualifiedClassName().find("SpriteLayer"), std::string::npos);

    auto& m = manager();
    auto p = panel(100, 100), lost = panel(10, 10);
    // The ground type is passed on purpose: the interface layer ignores it and still adds the
    // panel, to the sub-container named by the last argument.
    m.addToLayer(p, 4, false, true, LayerManager::BLCAK_BLOCKGOUND, UISpriteLayer::LEFT_CONTAINER);
    EXPECT_EQ(p->parent(), ui->getContainerByType(3));
    EXPECT_FALSE(ui->blackGround());
    // Container type 7 does not exist, so the panel is added nowhere.
    m.addToLayer(lost, 4, false, false, 0, 7);
    EXPECT_FALSE(lost->parent());

    // The sub-container re-centres its own kept children.
    stage->setScaleMode("noScale");
    host->resizeScreen(1200, 600);
    // (1200 - 100) / 2 = 550.
    EXPECT_DOUBLE_EQ(p->x(), 550);
    ui->getContainerByType(3)->removeChild(p);
    EXPECT_FALSE(m.keepsCentred(*p));
}

TEST_F(SpriteLayerTest, layersTakeNoPressesThemselves) {
    auto l = layer(2);
    EXPECT_FALSE(l->mouseEnabled());
    // The flag passed at creation switches presses on for the layer itself.
    auto own = SpriteLayer::create<SpriteLayer>(true);
    EXPECT_TRUE(own->mouseEnabled());
    EXPECT_NE(l->qualifiedClassName().find("SpriteLayer"), std::string::npos);
}

} // namespace
} // namespace layertest
