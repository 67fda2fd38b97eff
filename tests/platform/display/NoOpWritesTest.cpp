// Writes that change nothing leave the stage unmarked, and a vector
// drawing counts its changes, so watchers of a still scene do no work.
#include "DisplayFixture.h"

using namespace ambrel;
using namespace ambrel::testing;

namespace {

class NoOpWritesTest : public DisplayTest {};

TEST_F(NoOpWritesTest, AnEqualMatrixMarksNothingAnotherOneDoes) {
    auto s = box(10, 20, 30, 40);
    s->setRotation(30);
    stage->addChild(s);
    stage->markRendered();
    const auto before = s->subtreeVersion();
    s->setMatrix(s->matrix());
    EXPECT_FALSE(stage->needsRender());
    EXPECT_EQ(s->subtreeVersion(), before);
    EXPECT_NEAR(s->rotation(), 30, 1e-9); // the values as set are kept
    auto m = s->matrix();
    m.tx += 1;
    s->setMatrix(m);
    EXPECT_TRUE(stage->needsRender());
    EXPECT_DOUBLE_EQ(s->x(), 11);
}

TEST_F(NoOpWritesTest, AVectorDrawingCountsItsChanges) {
    auto shape = std::make_shared<Shape>();
    auto g = shape->graphics();
    const auto v0 = g->version();
    g->beginFill(0x808080);
    g->drawRect(0, 0, 10, 10);
    const auto v1 = g->version();
    EXPECT_GT(v1, v0);
    g->clear();
    g->beginFill(0x808080);
    g->drawRect(0, 0, 10, 10);
    EXPECT_GT(g->version(), v1); // the same drawing again is a change
    const auto v2 = g->version();
    EXPECT_EQ(g->version(), v2);
}

} // namespace
