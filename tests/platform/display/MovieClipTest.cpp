// Timelines: frames with their children, labels, goto and play.
#include "DisplayFixture.h"

#include "platform/core/Errors.h"
#include "platform/core/Timer.h"
#include "platform/display/MovieClip.h"

namespace ambrel::testing {
namespace {

// Moves MovieClips through a small timeline and checks the current frame, the labels and the
// children on show. place() describes one child of a frame and fiveFrames() arranges such
// placements into five frames; the tests then move the playhead by goto calls or by advancing the
// Runtime's clock. A child stays the same object while successive frames place the same character
// at the same depth, so the tests compare pointers and not just names.
FramePlacement place(int depth, std::uint32_t character, const std::string& name, double x = 0) {
    FramePlacement p;
    p.depth = depth;
    p.characterId = character;
    p.name = name;
    p.matrix = Matrix::translation(x, 0);
    // Makes a new sprite on every call, so a child that left and came back can be told from the
    // one that was there before.
    p.create = [] { return std::make_shared<Sprite>(); };
    return p;
}

// Frame 1: a; 2: a (moved) + b; 3: b; 4: b + c below it; 5: empty. Labels intro@1, loop@3.
std::shared_ptr<Timeline> fiveFrames() {
    // In frame 4, c (character 30) uses depth 1, which a (character 10) had in frames 1 and 2. It
    // is listed after b, so only its depth can put it below.
    auto t = std::make_shared<Timeline>();
    t->frames = {{place(1, 10, "a")},
                 {place(1, 10, "a", 25), place(2, 20, "b")},
                 {place(2, 20, "b")},
                 {place(2, 20, "b"), place(1, 30, "c")},
                 {}};
    // Frame numbers count from 1, so "loop" marks the third entry of frames.
    t->labels = {{"intro", 1}, {"loop", 3}};
    return t;
}

class MovieClipTest : public DisplayTest {};

TEST_F(MovieClipTest, GotoByLabelOrNumberWithNumbersClamped) {
    auto mc = MovieClip::create(fiveFrames());
    EXPECT_EQ(mc->totalFrames(), 5);
    mc->gotoAndStop("loop");
    EXPECT_EQ(mc->currentFrame(), 3);
    EXPECT_EQ(mc->currentLabel(), "loop");
    EXPECT_FALSE(mc->isPlaying());
    mc->gotoAndStop(99);
    EXPECT_EQ(mc->currentFrame(), 5);
    EXPECT_EQ(mc->currentLabel(), "loop"); // the latest label at or before the frame
    EXPECT_EQ(mc->currentFrameLabel(), "");
    mc->gotoAndStop(-4);
    EXPECT_EQ(mc->currentFrame(), 1);
    EXPECT_EQ(mc->currentLabel(), "intro");
    mc->gotoAndPlay("loop");
    EXPECT_TRUE(mc->isPlaying());
    EXPECT_EQ(mc->currentFrame(), 3);
    // An unknown label throws before anything moves, so the clip is still on frame 3.
    EXPECT_THROW(mc->gotoAndStop("nowhere"), ArgumentError);
    EXPECT_EQ(mc->currentFrame(), 3);
}

TEST_F(MovieClipTest, EachFrameShowsItsNamedChildrenKeepingThoseThatStay) {
    auto mc = MovieClip::create(fiveFrames());
    // No goto has been called yet: a new clip already shows the children of frame 1.
    auto a = mc->getChildByName("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(mc->numChildren(), 1);
    mc->gotoAndStop(2);
    EXPECT_EQ(mc->getChildByName("a"), a); // same character at the same depth: the same object
    EXPECT_DOUBLE_EQ(a->x(), 25);
    auto b = mc->getChildByName("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(mc->getChildIndex(a), 0);
    EXPECT_EQ(mc->getChildIndex(b), 1);
    mc->gotoAndStop(3);
    EXPECT_EQ(mc->getChildByName("a"), nullptr);
    EXPECT_EQ(mc->getChildByName("b"), b);
    mc->gotoAndStop(4);
    auto c = mc->getChildByName("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(mc->getChildIndex(c), 0); // a lower depth goes below
    mc->gotoAndStop(1);
    EXPECT_NE(mc->getChildByName("a"), a); // it left, so it comes back new
    EXPECT_EQ(mc->numChildren(), 1);
}

TEST_F(MovieClipTest, ChildrenAddedByCodeStayAcrossFrames) {
    auto mc = MovieClip::create(fiveFrames());
    auto mine = std::make_shared<Sprite>();
    mc->addChild(mine);
    // Frame 5 places nothing, so a is removed and the one child left is the sprite added by hand.
    mc->gotoAndStop(5);
    EXPECT_EQ(mine->parent(), mc);
    EXPECT_EQ(mc->numChildren(), 1);
}

TEST_F(MovieClipTest, APlayingClipAdvancesAtTheFrameRateAlsoOffTheStage) {
    // Ten frames a second make one period 100 ms, so each advance(100) below should move the
    // playhead by one frame.
    Runtime::instance().setFrameRate(10);
    auto mc = MovieClip::create(fiveFrames());
    auto& rt = Runtime::instance();
    // A timer adds frames of the loop in between; the playhead still moves once per period.
    auto t = std::make_shared<Timer>(30, 0);
    t->start();
    rt.advance(100);
    EXPECT_EQ(mc->currentFrame(), 2);
    rt.advance(100);
    EXPECT_EQ(mc->currentFrame(), 3);
    // Three more periods take the clip from frame 3 through 4 and 5 and back to 1.
    for (int i = 0; i < 3; ++i) rt.advance(100);
    EXPECT_EQ(mc->currentFrame(), 1); // wrapped after the last frame
    mc->stop();
    rt.advance(300);
    EXPECT_EQ(mc->currentFrame(), 1);
    mc->play();
    rt.advance(100);
    EXPECT_EQ(mc->currentFrame(), 2);
    t->stop();
}

TEST_F(MovieClipTest, ClipsOfAStoppedContextNoLongerAdvance) {
    Runtime::instance().setFrameRate(10);
    auto ctx = std::make_shared<ExecutionContext>("movie");
    std::shared_ptr<MovieClip> mc;
    {
        // The clip belongs to the context that is current when it is created. It goes on playing
        // after the scope has ended, until that context is stopped.
        ExecutionContext::Scope scope(ctx);
        mc = MovieClip::create(fiveFrames());
    }
    Runtime::instance().advance(100);
    EXPECT_EQ(mc->currentFrame(), 2);
    ctx->stop();
    Runtime::instance().advance(300);
    EXPECT_EQ(mc->currentFrame(), 2);
}

TEST_F(MovieClipTest, AClipWithoutTimelineHasOneEmptyFrame) {
    auto mc = std::make_shared<MovieClip>();
    EXPECT_EQ(mc->totalFrames(), 1);
    EXPECT_EQ(mc->currentFrame(), 1);
    // With a single frame the number is clamped to 1, as it is at the end of a longer timeline.
    mc->gotoAndStop(3);
    EXPECT_EQ(mc->currentFrame(), 1);
    EXPECT_EQ(mc->qualifiedClassName(), "flash.display::MovieClip");
}

} // namespace
} // namespace ambrel::testing
