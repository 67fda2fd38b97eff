// Pictures of the touch adapters on the stand-in battle's panels, for a
// person to look at (out/shots/touch/): the quick-time row with its legend,
// a red and a green trail, two skill rings, the Ctrl badge at the finger and
// the Ctrl-clicked bag. Each also checks a pixel of what it shows.
#include "launcher/touch/Toque.h"

#include "framework/ui/layer/LayerManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ambrel;
using touchtest::Toque;

namespace {

// A battle skill button as the game's module reports it.
class Skill : public Sprite {
protected:
    std::string nativeClassName() const override { return "battle.view.ui::BattleSkillItemII"; }
};

class Pictures : public Toque {
protected:
    void shot(const std::string& name) {
        const auto dir = std::filesystem::path(AMBREL_SOURCE_DIR) / "out" / "shots" / "touch";
        std::filesystem::create_directories(dir);
        host->renderNow();
        host->renderPng((dir / name).string());
    }
    // Red, green and blue of a stage point.
    std::array<int, 3> rgb(double x, double y) {
        host->renderNow();
        const std::uint32_t p = host->readStagePixel(x, y);
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
};

TEST_F(Pictures, TheQuickTimeRowItsLegendAndTheTrails) {
    language = "es";
    brevan::openChallenge(hooks());
    host->step(3);
    shot("qte.png");
    auto legend = launcher::QteToque::legendaMostrada();
    ASSERT_TRUE(legend);
    // Wrong: a red trail, pictured while the finger is still down.
    host->moveTo(900, 560);
    host->press(900, 560);
    for (int i = 1; i <= 8; ++i) {
        host->moveTo(900 - i * 12, 560);
        host->step();
    }
    shot("qte-trail-red.png");
    const auto red = rgb(860, 560); // the stroke up to its key
    EXPECT_GT(red[0], red[1] + 30) << "the trail over a wrong key is red";
    EXPECT_GT(red[0], red[2] + 30) << "the trail over a wrong key is red";
    host->release(804, 560);
    Runtime::instance().advance(500);
    // Right (up): green.
    host->moveTo(900, 600);
    host->press(900, 600);
    for (int i = 1; i <= 8; ++i) {
        host->moveTo(900, 600 - i * 12);
        host->step();
    }
    shot("qte-trail-green.png");
    const auto green = rgb(900 + 10, 570);
    EXPECT_GT(green[1], green[0] + 10) << "the trail over a right key is green";
    host->release(900, 504);
}

TEST_F(Pictures, TwoSkillRingsTheBadgeAndTheCtrlClick) {
    for (double x : {300.0, 500.0}) {
        auto b = std::make_shared<Skill>();
        b->graphics()->beginFill(0x604020);
        b->graphics()->drawRoundRect(0, 0, 64, 64, 12, 12);
        b->graphics()->endFill();
        b->setX(x);
        b->setY(500);
        stage->addChild(b);
    }
    host->tap(332, 532);
    Runtime::instance().advance(100);
    host->tap(532, 532);
    Runtime::instance().advance(40);
    shot("skill-ripple.png");
    const auto ring = rgb(532 + 32 * (0.7 + 0.65 * (1 - 0.875 * 0.875)), 532);
    EXPECT_GT(ring[0], 150) << "a gold ring around the second skill";
    EXPECT_EQ(launcher::ToqueSkill::ondas().size(), 2u);
    brevan::openBag(hooks());
    auto layer = com::quillsen::ui::LayerManager::Instance()->getLayerByType(3);
    auto frame = std::dynamic_pointer_cast<DisplayObjectContainer>(layer->getChildAt(0));
    ASSERT_TRUE(frame);
    const Rectangle cell = frame->getChildAt(0)->getBounds(*stage);
    const double x = cell.x + cell.width / 2, y = cell.y + cell.height / 2;
    host->moveTo(x, y);
    host->press(x, y);
    Runtime::instance().advance(700);
    host->step();
    shot("ctrl-badge.png");
    const auto gold = rgb(x + 34, y);
    EXPECT_GT(gold[0], 180) << "the badge's gold ring at the finger";
    host->release(x, y);
    host->step();
    shot("ctrl-click.png");
    EXPECT_EQ(estado.back(), "Ctrl+clique: Poção de vida");
}

} // namespace
