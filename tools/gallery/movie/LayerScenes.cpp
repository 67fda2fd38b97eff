// Scenes of the display layers: a modal window and a menu on the layers
// (ui-layers), and windows refitted on a small screen (ui-fitted).
#include "GalleryParts.h"
#include "Scenes.h"

#include "framework/core/StageReferance.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"

#include "platform/display/Stage.h"

namespace gallery {

namespace {

using com::quillsen::toplevel::StageReferance;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::LayerManager;

// Index of a child in its layer, -1 when it is not there.
int indexIn(const std::shared_ptr<ambrel::DisplayObjectContainer>& layer, const ambrel::DisplayObjectRef& child) {
    if (!layer || !child) return -1;
    for (int i = 0; i < layer->numChildren(); ++i)
        if (layer->getChildAt(i) == child) return i;
    return -1;
}

void groundUnder(const std::shared_ptr<com::quillsen::ui::core::SpriteLayer>& layer,
                 const ambrel::DisplayObjectRef& window, const std::string& when) {
    const int w = indexIn(layer, window);
    const int g = indexIn(layer, layer->blackGround());
    check(w >= 1 && g == w - 1, when + ": the black ground is not directly under the window (ground at " +
                                    std::to_string(g) + ", window at " + std::to_string(w) + ")");
}

void layers(SceneContext& s) {
    auto& d = s.driver;
    auto lm = LayerManager::Instance();
    // A menu alone: a press elsewhere on the screen closes it.
    auto first = build<Menu>("gallery.Menu");
    first->move(640, 90);
    lm->addToLayer(first, LayerManager::GAME_MENU_LAYER);
    d.step();
    check(first->stage() != nullptr, "the menu is not on the stage");
    d.tap(120, 520);
    d.step();
    check(first->disposals == 1 && !first->stage(),
          "a press outside the menu left it open (disposals " + std::to_string(first->disposals) + ")");
    d.say("a press outside the menu closed it");

    // A modal window over a black ground, and a menu above it.
    auto window = build<Window>("gallery.ModalWindow");
    lm->addToLayer(window, LayerManager::GAME_DYNAMIC_LAYER, true, false, LayerManager::BLCAK_BLOCKGOUND);
    d.wait(600); // the frame fades in
    auto dynamic = lm->getLayerByType(LayerManager::GAME_DYNAMIC_LAYER);
    groundUnder(dynamic, window, "modal window");
    check(window->x() == 270 && window->y() == 150,
          "the modal window is not centred: (" + num(window->x()) + ", " + num(window->y()) + ")");
    auto menu = build<Menu>("gallery.Menu");
    menu->move(750, 60);
    lm->addToLayer(menu, LayerManager::GAME_MENU_LAYER);
    d.step();
    // A press on the black ground stops there: the menu stays.
    d.tap(80, 540);
    d.step();
    check(menu->disposals == 0 && menu->stage(), "a press on the black ground closed the menu");
    d.say("a press on the black ground kept the menu open");
    d.shot("ui-layers");

    // Without the ground: a press inside the menu's box but outside its
    // rounded corner closes it (a shape test, not a box test).
    window->dispose();
    d.step();
    check(!dynamic->blackGround(), "the black ground stayed after its window went");
    d.tap(menu->x() + 2, menu->y() + 2);
    d.step();
    check(menu->disposals == 1, "a press in the menu's cut corner left it open");
    d.say("a press in the menu's cut corner closed it");
}

void fitted(SceneContext& s) {
    auto& d = s.driver;
    auto lm = LayerManager::Instance();
    auto big = build<Window>("gallery.BigWindow");
    lm->addToLayer(big, LayerManager::GAME_DYNAMIC_LAYER, true, false, LayerManager::BLCAK_BLOCKGOUND);
    d.wait(600);
    auto dynamic = lm->getLayerByType(LayerManager::GAME_DYNAMIC_LAYER);
    check(big->scaleX() == 1 && big->x() == 0 && big->y() == 0,
          "on the 1000 x 600 stage the window is not whole at (0, 0)");

    auto expectFit = [&](int w, int h) {
        d.resize(w, h);
        d.step(3); // the stage reference's notice, and its second one a frame later
        check(StageReferance::stageWidth() == w && StageReferance::stageHeight() == h,
              "the stage reference reads " + std::to_string(StageReferance::stageWidth()) + " x " +
                  std::to_string(StageReferance::stageHeight()));
        check(big->scaleX() == 0.8 && big->scaleY() == 0.8 && big->x() == 0 && big->y() == 0,
              "at " + std::to_string(w) + " x " + std::to_string(h) + " the window has scale " + num(big->scaleX()) +
                  " at (" + num(big->x()) + ", " + num(big->y()) + "), not 0.8 at (0, 0)");
        groundUnder(dynamic, big, "refitted window");
        d.say("screen " + std::to_string(w) + " x " + std::to_string(h) + ": game area " +
              std::to_string(StageReferance::gameStageWidth()) + " x " +
              std::to_string(StageReferance::gameStageHeight()) + ", the window at 0.8 at (0, 0), its ground under it");
    };
    expectFit(700, 400);
    // The game area never goes below 800 x 480: the picture, on a screen of
    // that size, shows the refitted window whole.
    expectFit(800, 480);
    big->setTitle("1000 x 600 window at 0.8 on a 700 x 400 or 800 x 480 screen");
    d.shot("ui-fitted");

    d.resize(1000, 600);
    d.step(3);
    check(big->scaleX() == 1 && big->x() == 0 && big->y() == 0,
          "back on 1000 x 600 the window is at scale " + num(big->scaleX()));
    d.say("back on 1000 x 600 the window is whole again");
}

} // namespace

void addLayerScenes(std::vector<Scene>& out) {
    out.push_back({"ui-layers", "a modal window and a menu on the layers", layers});
    out.push_back({"ui-fitted", "windows refitted on a small screen", fitted});
}

} // namespace gallery
