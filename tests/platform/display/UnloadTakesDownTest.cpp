#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(UnloadTakesDown, ObjectsAMovieAddedToOtherTreesLeaveThemWhenItStops) {
    testsupport::FreshPlatform fresh;
    auto stage = std::make_shared<Stage>();
    auto host = std::make_shared<Sprite>(); // the application's own
    stage->addChild(host);
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    std::shared_ptr<Sprite> layer, inner;
    {
        ExecutionContext::Scope scope(movie);
        layer = std::make_shared<Sprite>();
        inner = std::make_shared<Sprite>();
        layer->addChild(inner);
        stage->addChild(layer); // the movie puts a layer on the stage
    }
    auto mine = std::make_shared<Sprite>();
    layer->addChild(mine); // the application's object inside the movie's layer
    ASSERT_EQ(stage->numChildren(), 2);
    movie->stop();
    EXPECT_EQ(stage->numChildren(), 1);
    EXPECT_EQ(stage->getChildAt(0), host);
    EXPECT_FALSE(layer->parent());
    EXPECT_EQ(inner->parent(), layer); // the movie's own tree stays whole
    EXPECT_EQ(mine->parent(), layer);
}
