// The long-press Ctrl adapter: what a hold, a drift and a late click make of
// the release and the click the game receives; every path leaves both timers
// stopped. Then the stand-in battle's bag, Ctrl-clicked with a finger.
#include "launcher/touch/Toque.h"

#include "framework/ui/layer/LayerManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ambrel;
using launcher::CtrlToque;
using touchtest::Toque;

namespace {

struct Hold {
    const char* name;
    double holdMs;
    double driftX, driftY;
    double clickAfterMs; // < 0: the click the release makes; else a click that late
    bool secondPress;    // another press comes before the release
    bool badgeSeen, releaseCtrl, clickCtrl;
};

class CtrlTiming : public Toque, public ::testing::WithParamInterface<Hold> {};

TEST_P(CtrlTiming, MarksTheReleaseAndItsClickOnlyWhileTheBadgeShows) {
    const auto& c = GetParam();
    auto target = std::make_shared<Sprite>();
    target->graphics()->beginFill(0x808080);
    target->graphics()->drawRect(0, 0, 300, 200);
    target->graphics()->endFill();
    target->setX(500);
    target->setY(200);
    stage->addChild(target);
    // What the game hears: the notices as they bubble up to the stage.
    std::vector<bool> ups, clicks;
    stage->addEventListener(MouseEvent::MOUSE_UP,
                            listener<MouseEvent>([&](MouseEvent& e) { ups.push_back(e.ctrlKey); }));
    stage->addEventListener(MouseEvent::CLICK,
                            listener<MouseEvent>([&](MouseEvent& e) { clicks.push_back(e.ctrlKey); }));
    bool badgeSeen = false;
    auto look = [&] {
        auto s = CtrlToque::selo();
        if (s && s->visible() && s->stage()) {
            badgeSeen = true;
            EXPECT_DOUBLE_EQ(s->x(), 600);
            EXPECT_DOUBLE_EQ(s->y(), 300);
            EXPECT_EQ(stage->getChildIndex(s), stage->numChildren() - 1) << "on top of the stage";
        }
    };

    host->moveTo(600, 300);
    host->press(600, 300);
    const double step = 50;
    for (double t = 0; t < c.holdMs; t += step) {
        Runtime::instance().advance(std::min(step, c.holdMs - t));
        look();
    }
    if (c.driftX != 0 || c.driftY != 0) {
        host->moveTo(600 + c.driftX, 300 + c.driftY);
        const bool beyond = std::abs(c.driftX) > CtrlToque::TOLERANCIA || std::abs(c.driftY) > CtrlToque::TOLERANCIA;
        if (beyond) {
            EXPECT_FALSE(CtrlToque::selo()->visible()) << "the badge goes at once";
        }
        look();
    }
    if (c.secondPress) {
        host->press(640, 320);
        EXPECT_FALSE(CtrlToque::selo()->visible()) << "a new press hides the badge";
        EXPECT_FALSE(CtrlToque::ctrlParaClique());
    }
    const double x = 600 + c.driftX + (c.secondPress ? 40 : 0), y = 300 + c.driftY + (c.secondPress ? 20 : 0);
    if (c.clickAfterMs < 0) {
        host->release(x, y);
    } else {
        // The release's own click is not the one under test: it is held
        // back by releasing off the target's press.
        target->setMouseEnabled(false);
        host->release(x, y);
        target->setMouseEnabled(true);
        Runtime::instance().advance(c.clickAfterMs);
        auto e = std::make_shared<MouseEvent>(MouseEvent::CLICK);
        target->dispatchEvent(e);
    }
    EXPECT_EQ(badgeSeen, c.badgeSeen) << c.name;
    ASSERT_EQ(ups.size(), 1u) << c.name;
    EXPECT_EQ(ups[0], c.releaseCtrl) << c.name;
    ASSERT_FALSE(clicks.empty()) << c.name;
    EXPECT_EQ(clicks.back(), c.clickCtrl) << c.name;
    // Every path ends with both timers stopped and the badge gone.
    EXPECT_FALSE(CtrlToque::timerArma()->running()) << c.name;
    EXPECT_FALSE(CtrlToque::timerJanela()->running()) << c.name;
    EXPECT_FALSE(CtrlToque::pressionado());
    EXPECT_FALSE(CtrlToque::ctrlParaClique()) << "the click used the flag up";
    if (auto s = CtrlToque::selo()) {
        EXPECT_FALSE(s->stage());
    }
    // Nothing fires later.
    Runtime::instance().advance(4000);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(ups.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtrlTiming,
    ::testing::Values(Hold{"still400", 400, 0, 0, -1, false, false, false, false},
                      Hold{"drift10at600", 600, 10, 0, -1, false, true, true, true},
                      Hold{"drift14at600", 600, 14, -14, -1, false, true, true, true},
                      Hold{"drift15at600", 600, 0, 15, -1, false, true, false, false},
                      Hold{"still3100", 3100, 0, 0, -1, false, true, false, false},
                      Hold{"clickAfter300", 600, 0, 0, 300, false, true, true, false},
                      Hold{"clickAfter200", 600, 0, 0, 200, false, true, true, true},
                      Hold{"clickAfter250", 600, 0, 0, 250, false, true, true, false},
                      Hold{"secondPress", 600, 0, 0, -1, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Toque, TheBadgeShowsAtTheFingerAndTakesNoPointer) {
    host->moveTo(300, 400);
    host->press(300, 400);
    Runtime::instance().advance(499);
    EXPECT_FALSE(CtrlToque::selo() && CtrlToque::selo()->visible());
    Runtime::instance().advance(2);
    auto badge = CtrlToque::selo();
    ASSERT_TRUE(badge && badge->visible() && badge->stage());
    EXPECT_FALSE(badge->mouseEnabled());
    EXPECT_FALSE(badge->mouseChildren());
    const Rectangle b = badge->getBounds(*stage);
    // Ring of radius 34 (line 4) and the plate from y -84 above the finger.
    EXPECT_NEAR(b.x, 300 - 36, 1);
    EXPECT_NEAR(b.x + b.width, 300 + 36, 1);
    EXPECT_NEAR(b.y, 400 - 85, 1);
    EXPECT_NEAR(b.y + b.height, 400 + 36, 1);
    EXPECT_TRUE(CtrlToque::timerJanela()->running());
    Runtime::instance().advance(2500);
    EXPECT_FALSE(badge->visible()) << "the window ends 3000 ms after the press";
    EXPECT_FALSE(CtrlToque::timerJanela()->running());
    host->release(300, 400);
}

TEST_F(Toque, AHeldBagCellIsCtrlClickedIntoTheChat) {
    brevan::openBag(hooks());
    ASSERT_EQ(estado, std::vector<std::string>{"Mochila"});
    auto layer = com::quillsen::ui::LayerManager::Instance()->getLayerByType(3);
    ASSERT_EQ(layer->numChildren(), 1);
    auto frame = std::dynamic_pointer_cast<DisplayObjectContainer>(layer->getChildAt(0));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->qualifiedClassName(), "bag.view::BagFrame");
    ASSERT_EQ(frame->numChildren(), 8);
    auto cell = frame->getChildAt(0);
    EXPECT_EQ(cell->qualifiedClassName(), "bag.view::BagCell");
    const Rectangle b = cell->getBounds(*stage);
    const double x = b.x + b.width / 2, y = b.y + b.height / 2;
    // A plain tap selects and links nothing.
    host->tap(x, y);
    EXPECT_TRUE(chat.empty());
    host->moveTo(x, y);
    host->press(x, y);
    Runtime::instance().advance(700);
    ASSERT_TRUE(CtrlToque::selo()->visible());
    host->moveTo(x + 6, y - 4);
    host->release(x + 6, y - 4);
    EXPECT_EQ(chat, std::vector<std::string>{"[Poção de vida]"});
    EXPECT_EQ(estado.back(), "Ctrl+clique: Poção de vida");
    // An empty slot of a full bag is never linked: the eighth holds an item too.
    EXPECT_TRUE(getMember(frame->getChildAt(7), "data").toObject());
}

} // namespace
