// What the timelines of one movie may cost: a few compressed bytes must not
// turn into gigabytes of display lists or millions of display objects.
#include "platform/core/Clock.h"
#include "platform/core/Runtime.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/display/MovieClip.h"
#include "platform/movie/BinaryWriter.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/MovieError.h"
#include "platform/movie/MovieSymbols.h"
#include "platform/movie/Tags.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace ambrel;
using util::Bytes;

namespace {

Tag imageTag(std::uint16_t id) {
    BinaryWriter w;
    w.u16(id);
    w.bytes(imagecodec::encodePng(*BitmapData::create(1, 1, true, 0xff00ff00)));
    return {tags::Image, w.take()};
}

using Places = std::vector<std::pair<std::uint16_t, std::uint16_t>>; // (depth, symbol)

// A clip tag written by hand (not through MovieContents, which would refuse
// it): the placements of each shown frame, and frameCount frames in all.
Tag clipTagOfFrames(std::uint16_t id, std::uint16_t frameCount, const std::vector<Places>& frames) {
    std::vector<Tag> timeline;
    for (auto& places : frames) {
        for (auto& [depth, symbol] : places) {
            BinaryWriter p;
            p.u16(depth);
            p.u16(symbol);
            for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0}) p.f64(v);
            p.cstring("");
            timeline.push_back({tags::Place, p.take()});
        }
        timeline.push_back({tags::ShowFrame, {}});
    }
    BinaryWriter w;
    w.u16(id);
    w.u16(frameCount);
    writeTags(w.bytes(), timeline);
    return {tags::Clip, w.take()};
}

// The placements on the first frame only.
Tag clipTag(std::uint16_t id, std::uint16_t frameCount, const Places& places) {
    return clipTagOfFrames(id, frameCount, {places});
}

Places spread(std::uint16_t symbol, int count) {
    Places out;
    for (int d = 1; d <= count; ++d) out.emplace_back(static_cast<std::uint16_t>(d), symbol);
    return out;
}

Bytes compressedMovie(std::vector<Tag> tags) {
    Movie m;
    m.compressed = true;
    m.tags = std::move(tags);
    return m.serialize();
}

} // namespace

TEST(MovieBudget, SmallMoviesThatWouldAmplifyAreRefusedWithAClearError) {
    struct Case {
        const char* name;
        std::vector<Tag> tags;
        const char* error;
    };
    std::vector<Case> cases;
    {
        // No clip is over its own frame limit; together they are over the movie's.
        std::vector<Tag> t{imageTag(1)};
        for (std::uint16_t id = 2; id < 11; ++id) t.push_back(clipTag(id, 16000, {{1, 1}}));
        cases.push_back({"nine clips of 16000 frames", t, "more than 131072 frames"});
    }
    cases.push_back({"one clip showing 100 objects on 16000 frames",
                     {imageTag(1), clipTag(2, 16000, spread(1, 100))},
                     "(frames x objects)"});
    {
        // Each frame adds one object: 1400 frames, 980700 frames x objects
        // (within that budget), every frame with a display list of its own.
        std::vector<Places> frames;
        for (std::uint16_t d = 1; d <= 1400; ++d) frames.push_back({{d, 1}});
        cases.push_back({"a clip that adds an object on each of 1400 frames",
                         {imageTag(1), clipTagOfFrames(2, 1400, frames)},
                         "placements in the display lists"});
    }
    // 64 clips of 64 clips of 64 images: a few hundred bytes, 266304 objects.
    cases.push_back(
        {"clips placing clips many times over",
         {imageTag(1), clipTag(2, 1, spread(1, 64)), clipTag(3, 1, spread(2, 64)), clipTag(4, 1, spread(3, 64))},
         "display objects at once"});
    for (auto& c : cases) {
        auto bytes = compressedMovie(c.tags);
        EXPECT_LT(bytes.size(), 8000u) << c.name;
        try {
            MovieContents::fromMovie(Movie::parse(bytes));
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const MovieError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(MovieBudget, MoviesAtTheLimitsLoad) {
    std::vector<Tag> eight{imageTag(1)};
    for (std::uint16_t id = 2; id < 10; ++id) eight.push_back(clipTag(id, 16000, {{1, 1}}));
    EXPECT_NO_THROW(MovieContents::fromMovie(Movie::parse(compressedMovie(eight)))) << "8 x 16000 frames";
    std::vector<Places> frames;
    for (std::uint16_t d = 1; d <= 700; ++d) frames.push_back({{d, 1}});
    EXPECT_NO_THROW(
        MovieContents::fromMovie(Movie::parse(compressedMovie({imageTag(1), clipTagOfFrames(2, 700, frames)}))))
        << "245350 placements kept";
    EXPECT_NO_THROW(MovieContents::fromMovie(
        Movie::parse(compressedMovie({imageTag(1), clipTag(2, 1, spread(1, 250)), clipTag(3, 1, spread(2, 250))}))))
        << "62750 objects at once";
}

TEST(MovieBudget, ALongTimelineWithinTheBudgetPlaysWithSharedFrames) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>());
    // 16000 frames x 60 objects is within the budget; frame 2 removes one
    // object and every later frame changes nothing.
    auto main = clipTag(MovieContents::kMainTimeline, 16000, spread(1, 60));
    auto contents = MovieContents::fromMovie(Movie::parse(compressedMovie({imageTag(1), main})));
    contents.clips.back().frames[1].removes = {1};
    contents.validate();

    MovieSymbols symbols(contents);
    auto clip = symbols.mainTimeline();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->totalFrames(), 16000);
    EXPECT_EQ(clip->numChildren(), 60);
    clip->gotoAndStop(2);
    EXPECT_EQ(clip->numChildren(), 59);
    auto kept = clip->getChildAt(0);
    clip->gotoAndStop(15999);
    EXPECT_EQ(clip->currentFrame(), 15999);
    EXPECT_EQ(clip->numChildren(), 59);
    EXPECT_EQ(clip->getChildAt(0), kept) << "an unchanged object stays the same object";
    clip->gotoAndStop(1);
    EXPECT_EQ(clip->numChildren(), 60);
    clip.reset();
    Runtime::instance().resetForTests(nullptr);
}
