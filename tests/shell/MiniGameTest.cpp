// The waiting mini-game: a creature's state machine frame by frame, and the
// game on the main loading screen with the world's pictures on the headless
// host (scoring by box, the blade pointer, and every way the game stops).
#include "DemoWorldSuite.h"

#include "shell/loading/Critter.h"
#include "shell/loading/MaxLoading.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"

#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Graphics.h"
#include "platform/display/Mouse.h"
#include "platform/display/Shape.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/HttpEngine.h"
#include "platform/util/Random.h"
#include "support/DevServer.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using loading::Critter;
using loading::MaxLoading;

namespace {

// A creature without pictures, given a 40 x 50 body standing on its origin
// so that it has a box.
std::shared_ptr<Critter> bodied(int firstWait) {
    // The position bounds checked below, x from 200 up to 800 and y from 210 up to 450, belong to
    // the 1000 and 600 passed here, so the two must change together.
    auto c = std::make_shared<Critter>("a.png", "b.png", 1000, 600, firstWait);
    auto body = std::make_shared<Shape>();
    body->graphics()->beginFill(0xff0000, 1);
    // The rectangle spans x from -20 to 20 and y from -50 to 0, so the origin is the middle of its
    // lower edge.
    body->graphics()->drawRect(-20, -50, 40, 50);
    body->graphics()->endFill();
    c->addChild(body);
    return c;
}

// Climbs to the topmost ancestor and takes the middle of the bounds measured there. An object on
// the stage gives a point that can be handed to the host as a press. A creature without a parent
// is its own top, so the point comes out in its own coordinates: (0, -25) for one from bodied().
Point centreOf(const DisplayObject& o) {
    DisplayObjectRef top = std::const_pointer_cast<DisplayObject>(o.self<DisplayObject>());
    while (auto p = top->parent()) top = p;
    const Rectangle r = o.getBounds(*top);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

} // namespace

TEST(CritterTest, FirstRisesOnTheFrameOfItsWait) {
    for (int wait : {10, 40}) {
        SCOPED_TRACE(wait);
        auto c = bodied(wait);
        // With a wait of 10, updates 1 to 9 must leave it hidden and the tenth starts the rise.
        for (int f = 1; f < wait; ++f) {
            c->update();
            ASSERT_EQ(c->state(), Critter::ST_HIDDEN) << f;
            ASSERT_FALSE(c->visible());
        }
        c->update();
        EXPECT_EQ(c->state(), Critter::ST_RISE);
        EXPECT_TRUE(c->visible());
        // The frame that starts the rise makes the creature visible but still fully transparent,
        // at the small end of both scale ramps.
        EXPECT_EQ(c->alpha(), 0);
        EXPECT_DOUBLE_EQ(c->scaleX(), 0.8);
        EXPECT_DOUBLE_EQ(c->scaleY(), 0.55);
        // No seed is set here, so the position is checked as a range that must hold for any draw;
        // the lower bound is included and the upper one is not.
        EXPECT_GE(c->x(), 200);
        EXPECT_LT(c->x(), 800);
        EXPECT_GE(c->y(), 210);
        EXPECT_LT(c->y(), 450);
    }
}

TEST(CritterTest, ACycleRisesStaysSinksAndHidesWithinItsBounds) {
    // The generator is global and shared, so without a seed the waits drawn below would depend on
    // what ran before.
    util::Random::global().seed(7);
    auto c = bodied(1);
    c->update();
    ASSERT_EQ(c->state(), Critter::ST_RISE);
    // Both scales and the alpha grow by eighths: at t = 4 the height is 0.775, the width 0.9 and
    // the alpha 0.5. The loop ends at 7 because the eighth update already changes the state.
    for (int t = 1; t < 8; ++t) {
        c->update();
        EXPECT_NEAR(c->scaleY(), 0.55 + 0.45 * t / 8, 1e-9);
        EXPECT_NEAR(c->scaleX(), 0.8 + 0.2 * t / 8, 1e-9);
        EXPECT_NEAR(c->alpha(), t / 8.0, 1e-2);
    }
    c->update();
    ASSERT_EQ(c->state(), Critter::ST_UP);
    EXPECT_EQ(c->scaleX(), 1);
    EXPECT_GE(c->wait(), 18);
    EXPECT_LE(c->wait(), 35);
    // The wait drawn on standing up counts updates in that state. With 18, seventeen updates leave
    // it standing and the eighteenth makes it sink.
    const int up = c->wait();
    for (int t = 1; t < up; ++t) c->update();
    EXPECT_EQ(c->state(), Critter::ST_UP);
    c->update();
    ASSERT_EQ(c->state(), Critter::ST_DOWN);
    // Sinking only lowers the height, at t = 4 to 0.775; the width stays at 1, unlike in the rise.
    for (int t = 1; t < 8; ++t) {
        c->update();
        EXPECT_NEAR(c->scaleY(), 1 - 0.45 * t / 8, 1e-9);
        EXPECT_EQ(c->scaleX(), 1);
    }
    c->update();
    EXPECT_EQ(c->state(), Critter::ST_HIDDEN);
    EXPECT_FALSE(c->visible());
    // A new hidden wait is drawn on going down, from 14 to 43 with both ends included, and it
    // starts the next cycle.
    EXPECT_GE(c->wait(), 14);
    EXPECT_LE(c->wait(), 43);
}

TEST(CritterTest, OnlyARisingOrStandingCreatureScores) {
    struct Case {
        const char* what;
        int updates; // after a first wait of 1: rise at 1, up at 9
        bool hitFirst;
        bool scores;
    } cases[] = {
        {"hidden", 0, false, false},   {"rising", 3, false, true},     {"up", 10, false, true},
        {"already struck", 10, true, false},
    };
    // Three updates leave the creature two frames into its rise. Ten leave it one frame into
    // standing, and since standing lasts at least 18 updates it cannot have begun to sink.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        util::Random::global().seed(3);
        auto c = bodied(1);
        for (int i = 0; i < k.updates; ++i) c->update();
        // The point is the middle of the creature's own box, so where a row expects no score it is
        // the state that refuses it, not the place.
        const Point p = centreOf(*c);
        if (k.hitFirst) {
            ASSERT_TRUE(c->tryHit(p.x, p.y));
        }
        // In the last row this is the second strike at the same point: a creature that was struck
        // gives nothing more until its next cycle.
        EXPECT_EQ(c->tryHit(p.x, p.y), k.scores);
    }
    // Sinking.
    util::Random::global().seed(3);
    auto c = bodied(1);
    // Nine updates bring it exactly to standing, so the wait read next is the standing time.
    // Running two updates past that lands inside the eight-frame sink.
    for (int i = 0; i < 9; ++i) c->update();
    const int up = c->wait();
    for (int i = 0; i < up + 2; ++i) c->update();
    ASSERT_EQ(c->state(), Critter::ST_DOWN);
    const Point p = centreOf(*c);
    EXPECT_FALSE(c->tryHit(p.x, p.y));
    // Outside the box, and a creature with no picture at all.
    for (int i = 0; i < 60 && !c->canBeHit(); ++i) c->update();
    // The 60 updates allowed are enough: the sink needs 6 more and the hidden wait is at most 43,
    // which makes 49.
    ASSERT_TRUE(c->canBeHit());
    EXPECT_FALSE(c->tryHit(p.x + 500, p.y));
    // Twelve updates put this one in the standing state as well, so the misses below come from its
    // empty box and not from its state.
    auto empty = std::make_shared<Critter>("a.png", "b.png", 1000, 600, 1);
    for (int i = 0; i < 12; ++i) empty->update();
    ASSERT_TRUE(empty->canBeHit());
    EXPECT_FALSE(empty->tryHit(empty->x(), empty->y()));
    EXPECT_FALSE(empty->tryHit(0, 0));
}

TEST(CritterTest, StruckWhileRisingItKeepsItsAlphaForEightFramesThenFades) {
    auto c = bodied(1);
    c->update();
    c->update();
    c->update();
    // The first update only starts the rise at tick 0, so three updates give tick 2 and an alpha
    // of 2/8.
    ASSERT_EQ(c->tick(), 2);
    ASSERT_NEAR(c->alpha(), 0.25, 1e-2);
    const Point p = centreOf(*c);
    ASSERT_TRUE(c->tryHit(p.x, p.y));
    EXPECT_EQ(c->state(), Critter::ST_HIT);
    // A strike jumps to full size at once, while the alpha stays where the rise had left it.
    EXPECT_EQ(c->scaleX(), 1);
    EXPECT_EQ(c->scaleY(), 1);
    for (int t = 1; t <= 8; ++t) {
        c->update();
        EXPECT_NEAR(c->alpha(), 0.25, 1e-2) << t;
    }
    // The fade is reckoned from full alpha and not from the kept 0.25, so the ninth update jumps
    // up to 0.875. From there it falls by an eighth a frame to 0.125 at t = 15, and the sixteenth
    // update hides the creature.
    for (int t = 9; t < 16; ++t) {
        c->update();
        EXPECT_NEAR(c->alpha(), 1 - (t - 8) / 8.0, 1e-2) << t;
        EXPECT_TRUE(c->visible());
    }
    c->update();
    EXPECT_EQ(c->state(), Critter::ST_HIDDEN);
    EXPECT_FALSE(c->visible());
}

namespace {

// Puts the loading screen on a headless stage with its pictures served by the demo world. The
// language, the game flag, the resource path and the random generator are process-wide, so the
// constructor sets them before anything is shown.
class MiniGame : public shelltest::DemoWorldSuite<testsupport::FrameworkTest> {
protected:
    MiniGame() {
        com::quillsen::ui::ComponentSetting::RESOURCE_PATH = demoWorld->baseUrl() + "/res/";
        host = testsupport::headlessScreen();
        stage = host->stage();
        com::quillsen::toplevel::StageReferance::setup(stage);
        MaxLoading::lang = "en";
        MaxLoading::loadingSusliks = true;
        util::Random::global().seed(21);
    }
    // The screen is hidden first, while the fixture's stage and host still exist, and then the
    // language and the flag are set to the values other tests start from. exists() is asked so
    // that Instance() is not called merely to hide a screen.
    ~MiniGame() override {
        if (MaxLoading::exists()) MaxLoading::Instance()->hide();
        MaxLoading::lang = "zh_cn";
        MaxLoading::loadingSusliks = false;
    }
    // Shows the screen and runs until no request is in flight, so that the creatures have their
    // pictures before a test measures boxes. The check is an EXPECT because a gtest ASSERT cannot
    // be used in a function that returns a value.
    std::shared_ptr<MaxLoading> shown() {
        auto m = MaxLoading::Instance();
        m->show(stage);
        EXPECT_TRUE(Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 20000));
        return m;
    }
    // Frames until both creatures can be struck (bounded).
    bool bothUp(MaxLoading& m) {
        // The creatures keep their own waits, so their visible spells have to overlap by chance.
        // The test comes before the step, so the frame in which both can be struck is the one the
        // caller gets.
        for (int i = 0; i < 4000; ++i) {
            if (m.critters()[0]->canBeHit() && m.critters()[1]->canBeHit()) return true;
            host->step();
        }
        return false;
    }
    // Waits for the standing state rather than for canBeHit(), which is already true during the
    // rise, when the box is not yet at full size.
    bool oneUp(Critter& c) {
        for (int i = 0; i < 400 && !(c.state() == Critter::ST_UP); ++i) host->step();
        return c.state() == Critter::ST_UP;
    }
    // Each term is a bool, so this counts the event types that have a listener, from 0 to 2, and
    // not the listeners themselves.
    std::size_t stageListeners() const {
        return stage->hasEventListener(MouseEvent::MOUSE_DOWN) + stage->hasEventListener(MouseEvent::MOUSE_UP);
    }

    // Members are destroyed in reverse order: the stage reference goes first, then the host, and
    // the storage outlives both.
    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
};

} // namespace

TEST_F(MiniGame, APressInsideTheBoxButOffTheShapeScores) {
    auto m = shown();
    ASSERT_EQ(m->critters().size(), 2u);
    EXPECT_TRUE(m->scoreShown());
    EXPECT_EQ(m->scoreText(), "Score  0");
    EXPECT_FALSE(Mouse::visible());
    EXPECT_TRUE(m->bladeOn());
    auto& c = *m->critters()[0];
    ASSERT_TRUE(oneUp(c));
    const Rectangle box = c.getBounds(*stage);
    ASSERT_GT(box.width, 100); // the picture has loaded: its box is the picture's
    // The corner of the box is transparent: the picture's margin.
    host->press(box.x + 2, box.y + 2);
    // No frame runs between the press and these checks: score, state and strike picture all change
    // within the press itself.
    EXPECT_EQ(m->scoreCount(), 100);
    EXPECT_EQ(m->scoreText(), "Score  100");
    EXPECT_EQ(c.state(), Critter::ST_HIT);
    EXPECT_TRUE(m->strike()->visible());
    EXPECT_FALSE(m->blade()->visible());
    host->release(box.x + 2, box.y + 2);
    EXPECT_FALSE(m->strike()->visible());
    // The release takes the strike away at once, but the blade comes back only with the next
    // frame.
    host->step();
    EXPECT_TRUE(m->blade()->visible());
}

TEST_F(MiniGame, OnePressOverTwoOverlappingCreaturesScores200) {
    auto m = shown();
    ASSERT_TRUE(bothUp(*m));
    auto& a = *m->critters()[0];
    auto& b = *m->critters()[1];
    // The second creature is moved onto the first and pressed without a frame in between, so
    // neither can change its state. The press is tried on both, at 100 each.
    b.setX(a.x());
    b.setY(a.y());
    const Point p = centreOf(a);
    host->moveTo(p.x, p.y);
    host->press(p.x, p.y);
    EXPECT_EQ(m->scoreCount(), 200);
    EXPECT_EQ(m->scoreText(), "Score  200");
}

TEST_F(MiniGame, OverTheButtonsAndFramesTheBladeHidesButAPressStillCounts) {
    auto m = shown();
    auto& c = *m->critters()[0];
    ASSERT_TRUE(oneUp(c));
    const Rectangle help = m->helpButton()->getBounds(*stage);
    const Point target{help.x + help.width / 4, help.y + help.height / 2};
    // The creature stands under the help button.
    c.setX(target.x);
    // The creature's origin goes 40 below the point, which puts the point in the part of its box
    // above the origin.
    c.setY(target.y + 40);
    host->moveTo(target.x, target.y);
    // Whether the blade or the system pointer shows is settled by the frame after the move, so a
    // step is needed before looking.
    host->step();
    EXPECT_FALSE(m->blade()->visible());
    EXPECT_FALSE(m->strike()->visible());
    EXPECT_TRUE(Mouse::visible());
    host->press(target.x, target.y);
    // Being over the interface only changes the pointer; it does not stop the press from reaching
    // the creature beneath.
    EXPECT_EQ(m->scoreCount(), 100);
    host->release(target.x, target.y);
    // Over the notices button too, and back in the open the blade returns.
    const Point notices = centreOf(*m->noticeButton());
    host->moveTo(notices.x, notices.y);
    host->step();
    EXPECT_FALSE(m->blade()->visible());
    EXPECT_TRUE(Mouse::visible());
    host->moveTo(500, 100);
    host->step();
    EXPECT_TRUE(m->blade()->visible());
    EXPECT_FALSE(Mouse::visible());
    EXPECT_DOUBLE_EQ(m->blade()->x(), 500);
    EXPECT_DOUBLE_EQ(m->blade()->y(), 100);
    // An open frame counts as interface too (with the client's help
    // module: tests/devserver/client/StandInClientTest.cpp).
}

TEST_F(MiniGame, TheGameStopsWithTheScreenHoweverItEnds) {
    struct Case {
        const char* what;
        // Runs between a playing game and hide(). Whatever it did, the state checked after hide()
        // must be the same.
        std::function<void(MaxLoading&)> before; // run while the game plays, before hide
    } cases[] = {
        {"hide alone", [](MaxLoading&) {}},
        {"the client stopped it first",
         [](MaxLoading& m) {
             m.hideSusliksl();
             m.resetCursor();
             m.hideSusliksl();
         }},
        {"the flag turned off mid-game", [](MaxLoading&) { MaxLoading::loadingSusliks = false; }},
        {"a cursor set by someone else", [](MaxLoading&) { Mouse::setCursor("hand"); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Hiding turned the flag off in the round before, so each round has to set it again to get
        // a game.
        MaxLoading::loadingSusliks = true;
        auto m = shown();
        // A copy of the shared pointer, not a reference: critters() is emptied by hide(), and this
        // keeps the creature alive so that its parent, picture and tick can still be read.
        auto c = m->critters()[0];
        host->step(5);
        ASSERT_FALSE(Mouse::visible());
        ASSERT_EQ(stageListeners(), 2u);
        k.before(*m);
        m->hide();
        EXPECT_TRUE(Mouse::visible());
        // The cursor goes back to "auto" even in the row where someone else had set "hand".
        EXPECT_EQ(Mouse::cursor(), "auto");
        EXPECT_EQ(stageListeners(), 0u);
        EXPECT_TRUE(m->critters().empty());
        EXPECT_FALSE(m->bladeOn());
        EXPECT_EQ(m->blade(), nullptr);
        EXPECT_EQ(c->parent(), nullptr);
        EXPECT_EQ(c->idle(), nullptr);
        EXPECT_FALSE(MaxLoading::loadingSusliks);
        // Safe twice, after the screen went.
        m->hideSusliksl();
        m->resetCursor();
        // No frame work remains: the creature never moves again.
        const int tick = c->tick();
        host->step(3);
        EXPECT_EQ(c->tick(), tick);
        EXPECT_TRUE(Mouse::visible());
        const int score = m->scoreCount();
        host->press(500, 300);
        EXPECT_EQ(m->scoreCount(), score);
        host->release(500, 300);
    }
}

TEST_F(MiniGame, WithoutTheFlagThereIsNoGameAndThePointerStays) {
    MaxLoading::loadingSusliks = false;
    auto m = shown();
    // Fifty frames give a game that starts late the chance to show itself.
    host->step(50);
    EXPECT_TRUE(m->critters().empty());
    EXPECT_FALSE(m->scoreShown());
    EXPECT_EQ(m->blade(), nullptr);
    EXPECT_TRUE(Mouse::visible());
    EXPECT_EQ(stageListeners(), 0u);
}

TEST_F(MiniGame, UnloadingTheMovieThatRunsTheGameGivesThePointerBack) {
    auto movie = std::make_shared<ExecutionContext>("shell", ExecutionContext::root());
    std::shared_ptr<MaxLoading> m;
    {
        // Only what is made inside this scope belongs to the movie. The screen is therefore
        // created and shown here, without shown(), so that stopping the movie ends its frame work.
        ExecutionContext::Scope scope(movie);
        m = MaxLoading::Instance();
        m->show(stage);
    }
    host->step(12);
    ASSERT_FALSE(Mouse::visible());
    Mouse::setCursor("hand");
    const int tick = m->tick();
    // hide() is not called: stopping the context alone must bring the pointer back and reset the
    // cursor set just before.
    movie->stop();
    EXPECT_TRUE(Mouse::visible());
    EXPECT_EQ(Mouse::cursor(), "auto");
    host->step(5);
    EXPECT_EQ(m->tick(), tick); // its frame work never runs again
    EXPECT_TRUE(Mouse::visible());
}

TEST_F(MiniGame, ACreatureWhosePictureDidNotLoadCyclesInvisiblyAndCannotBeStruck) {
    // The faults must be in place before the screen asks for its pictures. Both pictures of the
    // first creature fail, the ordinary one and the struck one, and the world is put right again
    // once the requests are over.
    demoWorld->setFault(nlohmann::json::array({{{"path", "/res/loadingnovo/monstro_a.png"}, {"statuses", {404}}},
                                               {{"path", "/res/loadingnovo/monstro_a_golpe.png"}, {"statuses", {404}}}}));
    auto m = shown();
    demoWorld->clearFaults();
    auto& empty = *m->critters()[0];
    ASSERT_TRUE(oneUp(empty));
    EXPECT_TRUE(empty.visible()) << "it goes through its states";
    const Rectangle box = empty.getBounds(*stage);
    EXPECT_TRUE(box.width <= 0 || box.height <= 0) << "an empty box";
    // Five above its origin is where a creature with a picture would have been struck.
    host->press(empty.x(), empty.y() - 5);
    EXPECT_EQ(m->scoreCount(), 0);
    host->release(empty.x(), empty.y() - 5);
}
