// The stage reference on the headless host's real stage: the logical height
// under a top-aligned letterbox, the "resize" notices at once and at the end
// of the next frame, and the game metrics.
#include "framework/core/StageReferance.h"

#include "platform/core/Event.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include "support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using com::quillsen::toplevel::StageReferance;

// Each test makes its own host, because screen size and alignment decide the logical height;
// StageReferance itself is static and is reached without an object.
class StageReferanceTest : public ambrel::testsupport::FrameworkTest {
protected:

    // A stage of 1000 x 600 shown on a screen of the given size.
    std::unique_ptr<ambrel::HeadlessHost> host(int screenWidth, int screenHeight, const std::string& align) {
        ambrel::HostOptions o;
        o.headless = true;
        o.screenWidth = screenWidth;
        o.screenHeight = screenHeight;
        o.stageWidth = 1000;
        o.stageHeight = 600;
        auto h = std::make_unique<ambrel::HeadlessHost>(o);
        // Scale mode and alignment are set before a test calls setup, since the logical height
        // depends on both.
        h->stage()->setScaleMode("showAll");
        h->stage()->setAlign(align);
        return h;
    }

    // Counts the notices of StageReferance, not those of the stage. Where a test calls it matters:
    // before setup it also sees the immediate notice, later only what follows. The listener holds
    // `this`, so it relies on the fixture being alive when it fires.
    void countResizes() {
        StageReferance::addEventListener(ambrel::Event::RESIZE, ambrel::Function::make([this] { ++resizes; }));
    }

    int resizes = 0;
};

// The height is the stage width times the screen's height over its width, but not below the
// stage's own 600. For 800 x 600 that is 1000 * 600 / 800 = 750; for 2000 x 900 it would be 450,
// so 600 stays. Another alignment or scale mode also leaves 600.
TEST_F(StageReferanceTest, LogicalHeightFollowsTheScreenUnderATopAlignedLetterbox) {
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        std::string align, scaleMode;
        int height;
    };
    const Case cases[] = {
        {"aspect 4:3, top", 800, 600, "T", "showAll", 750},    {"aspect 20:9, top", 2000, 900, "T", "showAll", 600},
        {"aspect 4:3, bottom", 800, 600, "B", "showAll", 600}, {"aspect 4:3, exactFit", 800, 600, "T", "exactFit", 600},
        {"a half rounds up", 1600, 1004, "T", "showAll", 628}, // 627.5
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = host(c.screenWidth, c.screenHeight, c.align);
        h->stage()->setScaleMode(c.scaleMode);
        // Takes the stage as an argument, so no setup is needed here.
        EXPECT_EQ(StageReferance::tavAltura(*h->stage()), c.height);
    }
}

TEST_F(StageReferanceTest, SetupSendsResizeAtOnceAndAgainAtTheEndOfTheNextFrame) {
    auto h = host(800, 600, "T");
    countResizes();
    StageReferance::setup(h->stage());
    EXPECT_EQ(StageReferance::stageWidth(), 1000);
    EXPECT_EQ(StageReferance::stageHeight(), 750);
    EXPECT_FALSE(h->stage()->stageFocusRect());
    EXPECT_EQ(resizes, 1);
    // The second notice comes from a one-time listener that setup leaves for the end of the frame.
    h->step();
    EXPECT_EQ(resizes, 2);
    h->step(3);
    EXPECT_EQ(resizes, 2) << "the end-of-frame listener goes after one notice";
}

TEST_F(StageReferanceTest, AResizeWithTheSameLogicalSizeNotifiesOnlyAtTheEndOfTheFrame) {
    auto h = host(800, 600, "T");
    StageReferance::setup(h->stage());
    // Uses up the end-of-frame notice left by setup; otherwise it would be counted below.
    h->step();
    countResizes();
    // 1000 * 1200 / 1600 is again 750, so nothing is sent at once, yet the end-of-frame notice
    // still follows.
    h->resizeScreen(1600, 1200); // same aspect: still 1000 x 750
    EXPECT_EQ(resizes, 0);
    h->step();
    EXPECT_EQ(resizes, 1);

    h->stage()->setDeviceScreen(2000, 900); // 20:9: the logical height falls to 600
    // The height goes from 750 to 600, so this resize gives two notices: one inside the call and
    // one at the end of the frame.
    h->resizeScreen(2000, 900);
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(StageReferance::stageHeight(), 600);
    h->step();
    EXPECT_EQ(resizes, 3);
}

// StageReferance sends its own notice from inside its listener on the stage, so its listeners run
// at that listener's place in the priority order.
TEST_F(StageReferanceTest, ItsResizeComesBetweenTheStagesListenersAbovePriority100AndThoseBelow) {
    auto h = host(800, 600, "T");
    StageReferance::setup(h->stage());
    h->step();
    std::vector<std::string> order;
    auto note = [&order](const std::string& who) {
        return ambrel::Function::make([&order, who] { order.push_back(who); });
    };
    // Added before and after it, around its priority: only the priority orders them.
    h->stage()->addEventListener(ambrel::Event::RESIZE, note("stage at 99"), false, 99);
    h->stage()->addEventListener(ambrel::Event::RESIZE, note("stage at 101"), false, 101);
    StageReferance::addEventListener(ambrel::Event::RESIZE, note("reference"));
    h->stage()->setDeviceScreen(2000, 900);
    h->resizeScreen(2000, 900); // the logical height changes: a notice at once
    // Checked before another step, so the end-of-frame notice is not yet in the list.
    EXPECT_EQ(order, (std::vector<std::string>{"stage at 101", "reference", "stage at 99"}));
}

TEST_F(StageReferanceTest, GameMetricsHaveAFloorAndScaleAgainstTheDesignSize) {
    struct Case {
        int width, height, gameWidth, gameHeight;
        double scaleX, scaleY;
    };
    // The floor is 800 x 480 and the design size 1000 x 600. Scales come from the floored size and
    // stop at 1: width 700 counts as 800 and gives 0.8, while 1280 gives 1, not 1.28.
    const Case cases[] = {
        {700, 400, 800, 480, 0.8, 0.8},
        {900, 540, 900, 540, 0.9, 0.9},
        {1000, 600, 1000, 600, 1, 1},
        {1280, 750, 1280, 750, 1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        StageReferance::setStageWidth(c.width);
        StageReferance::setStageHeight(c.height);
        EXPECT_EQ(StageReferance::gameStageWidth(), c.gameWidth);
        EXPECT_EQ(StageReferance::gameStageHeight(), c.gameHeight);
        EXPECT_DOUBLE_EQ(StageReferance::gameScaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(StageReferance::gameScaleY(), c.scaleY);
    }
}

TEST_F(StageReferanceTest, CommitSendsOnlyAfterAChangeAndASecondSetupIsIgnored) {
    auto first = host(800, 600, "T");
    StageReferance::setup(first->stage());
    countResizes();
    // Writing the value already held does not count as a change, so the commit after it stays
    // silent.
    StageReferance::setStageWidth(StageReferance::stageWidth());
    StageReferance::commit();
    EXPECT_EQ(resizes, 0);
    StageReferance::setStageWidth(1200);
    StageReferance::commit();
    // The first commit clears the pending change, so this one sends nothing.
    StageReferance::commit();
    EXPECT_EQ(resizes, 1);

    auto second = std::make_shared<ambrel::Stage>(500, 300);
    StageReferance::setup(second);
    EXPECT_EQ(StageReferance::stage(), first->stage());
}

} // namespace
