// The headless host: a stage on the runtime's clock, scripted input,
// pixels and PNG screenshots.
#include "tests/platform/display/DisplayFixture.h"
#include "tests/platform/display/SceneFixture.h"

#include "platform/core/Timer.h"
#include "platform/display/ImageCodec.h"
#include "platform/host/HeadlessHost.h"

#include "support/CaseName.h"

#include <fstream>
#include <iterator>

namespace ambrel::testing {
namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned blue(std::uint32_t argb) { return argb & 0xFF; }
// The mask drops the alpha byte that stays above red after the shift: 0xFFFF0000 becomes 0xFFFF,
// then 0xFF.
unsigned red(std::uint32_t argb) { return (argb >> 16) & 0xFF; }

class HeadlessHostTest : public testsupport::PlatformTest {
protected:
    // The screen is half the 1600 by 720 stage both ways, so no bars appear and a stage point is
    // found at half its coordinates: (1100, 450) at pixel (550, 225).
    HostOptions halfSize() {
        HostOptions o;
        o.screenWidth = 800;
        o.screenHeight = 360;
        return o;
    }
};

TEST_F(HeadlessHostTest, ATapReachesTheObjectUnderTheStagePoint) {
    HeadlessHost host(halfSize());
    auto button = box(1000, 400, 200, 100);
    host.stage()->addChild(button);
    std::shared_ptr<MouseEvent> click;
    button->addEventListener(
        "click", listener<MouseEvent>([&](MouseEvent& e) { click = std::static_pointer_cast<MouseEvent>(e.clone()); }));
    host.tap(1100, 450);
    ASSERT_TRUE(click);
    // The tap is given and reported in stage units, not screen pixels; localY counts from the
    // button's top, 450 - 400 = 50.
    EXPECT_DOUBLE_EQ(click->stageX, 1100);
    EXPECT_DOUBLE_EQ(click->localY, 50);
}

TEST_F(HeadlessHostTest, KeysAndTextReachTheStage) {
    HeadlessHost host(halfSize());
    std::vector<std::string> log;
    host.stage()->addEventListener(KeyboardEvent::KEY_DOWN, listener<KeyboardEvent>([&](KeyboardEvent& e) {
                                       log.push_back(std::to_string(e.keyCode) + "/" + std::to_string(e.charCode));
                                   }));
    host.key(13);
    host.key(65);
    // A letter has the key code of its capital, 65, while the character code without shift is that
    // of the small letter, 97. Enter gives 13 for both.
    EXPECT_EQ(log, (std::vector<std::string>{"13/13", "65/97"}));
}

TEST_F(HeadlessHostTest, StepRunsFramesAFramePeriodApart) {
    HeadlessHost host(halfSize());
    // At 20 frames a second a step moves the clock 50 ms: the 120 ms timer is still waiting after
    // two frames, at 100 ms, and fires in the third, at 150 ms.
    host.stage()->setFrameRate(20);
    int fired = 0;
    Timer::once(120, [&] { ++fired; });
    auto before = Runtime::instance().nowMs();
    host.step(2);
    EXPECT_DOUBLE_EQ(Runtime::instance().nowMs() - before, 100);
    EXPECT_EQ(fired, 0);
    host.step(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(HeadlessHostTest, PixelsShowTheStageScaledToTheScreenWithTheOutsideVisible) {
    HostOptions o;
    o.screenWidth = 800;
    o.screenHeight = 600; // showAll at 0.5: 120 px bars above and below
    HeadlessHost host(o);
    host.stage()->addChild(box(0, 0, 800, 720, 0xFF0000));
    host.stage()->addChild(box(0, -100, 200, 100, 0x0000FF)); // above the stage rectangle
    // With scale 0.5 and a 120 px bar, pixel (x, y) shows stage point (2x, 2(y - 120)): (100, 200)
    // is (200, 160) in the red box, (600, 200) is (1200, 160) on bare stage, and (50, 100) is
    // (100, -40) in the blue box.
    EXPECT_EQ(host.readPixel(100, 200), 0xFFFF0000u);
    EXPECT_EQ(host.readPixel(600, 200), 0xFFFFFFFFu); // the stage colour
    EXPECT_EQ(host.readPixel(50, 100), 0xFF0000FFu);  // drawn outside the stage, still shown
    EXPECT_EQ(host.readStagePixel(100, 100), 0xFFFF0000u);
    // A point off the screen reads as 0, which no opaque pixel can equal.
    EXPECT_EQ(host.readPixel(-1, 0), 0u);
}

TEST_F(HeadlessHostTest, NothingIsRedrawnWhenNothingChanged) {
    HeadlessHost host(halfSize());
    auto b = box(0, 0, 100, 100);
    host.stage()->addChild(b);
    EXPECT_TRUE(host.renderNow());
    // The result tells whether anything was drawn: the first call took care of the new child, this
    // one finds nothing to do, and moving the box gives the next one work again.
    EXPECT_FALSE(host.renderNow());
    b->setX(10);
    EXPECT_TRUE(host.renderNow());
}

TEST_F(HeadlessHostTest, AScreenshotOfASmallSceneIsWrittenAsPng) {
    HeadlessHost host(halfSize());
    auto scene = buildScene(*host.stage());
    auto path = screenshotPath("headless-scene.png");
    // A picture left by an earlier run must not pass for this one's.
    std::filesystem::remove(path);
    host.renderPng(path);

    auto png = imagecodec::decode(readFile(path));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), 800);
    ASSERT_EQ(png->height(), 360);
    // Takes stage coordinates and halves them, so (250, 200) reads pixel (125, 100).
    auto at = [&](double sx, double sy) { return png->getPixel32(static_cast<int>(sx / 2), static_cast<int>(sy / 2)); };
    EXPECT_EQ(at(250, 200), 0xFFFF0000u);      // the rectangle
    EXPECT_EQ(at(700, 300), 0xFF0000FFu);      // the circle
    EXPECT_EQ(at(1050, 150), 0xFF00FF00u);     // the bitmap
    EXPECT_EQ(at(1180, 150), 0xFF000000u);     // its black band
    EXPECT_EQ(at(1500, 650), 0xFFFFFFFFu);     // background
    // The white background has blue 255, so less than 200 here means the glow has coloured a point
    // outside the circle.
    EXPECT_LT(blue(at(700, 300 - 112)), 200u); // the glow beyond the circle's edge
    int dark = 0;
    // The text's rectangle is in stage units and is halved to pixels. Counting dark pixels keeps
    // the check free of exact glyph shapes.
    for (int y = static_cast<int>(scene.textRect.y / 2); y < scene.textRect.bottom() / 2; ++y)
        for (int x = static_cast<int>(scene.textRect.x / 2); x < scene.textRect.right() / 2; ++x)
            if (red(png->getPixel32(x, y)) < 80) ++dark;
    EXPECT_GT(dark, 50); // glyphs were drawn
}

TEST_F(HeadlessHostTest, RunStopsAfterTheAskedFramesAndWritesTheScreenshot) {
    auto o = halfSize();
    o.frames = 3;
    o.screenshot = screenshotPath("headless-run.png");
    std::filesystem::remove(*o.screenshot);
    HeadlessHost host(o);
    host.stage()->addChild(box(0, 0, 100, 100));
    auto before = Runtime::instance().frameCount();
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(Runtime::instance().frameCount() - before, 3u);
    EXPECT_TRUE(std::filesystem::exists(*o.screenshot));
}

TEST_F(HeadlessHostTest, ScreenshotToAnUnwritablePlaceIsAnError) {
    HeadlessHost host(halfSize());
    EXPECT_THROW(host.renderPng("/nonexistent-dir/for/sure/shot.png"), std::exception);
}

TEST_F(HeadlessHostTest, CreateGivesTheHeadlessHostWhenAskedOrWithoutDisplay) {
    HostOptions o = halfSize();
    o.headless = true;
    auto h = Host::create(o);
    EXPECT_FALSE(h->isWindow());
    EXPECT_EQ(h->stage()->screenWidth(), 800);
    EXPECT_EQ(h->stage()->fullScreenWidth(), 800);
}

TEST_F(HeadlessHostTest, TheDefaultScreenIsA20By9PhoneInLandscape) {
    HeadlessHost host;
    // Cross-multiplying keeps the ratio in whole numbers; 1560 by 702 gives 14040 on both sides.
    EXPECT_EQ(host.stage()->screenWidth() * 9, host.stage()->screenHeight() * 20);
    EXPECT_GT(host.stage()->screenWidth(), host.stage()->screenHeight());
    EXPECT_EQ(host.stage()->designWidth(), 1600);
    EXPECT_EQ(host.stage()->designHeight(), 720);
}

struct ArgsCase {
    std::vector<std::string> args;
    int w, h;
    bool headless;
    int frames;
    std::vector<std::string> rest;
};

class HostArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(HostArgs, CommandLineOptionsAreReadAndTheRestLeftAlone) {
    const auto& c = GetParam();
    std::vector<std::string> rest;
    auto o = HostOptions::fromArgs(c.args, &rest);
    EXPECT_EQ(o.effectiveWidth(), c.w);
    EXPECT_EQ(o.effectiveHeight(), c.h);
    EXPECT_EQ(o.headless, c.headless);
    EXPECT_EQ(o.frames, c.frames);
    EXPECT_EQ(rest, c.rest);
}

// Without --screen the size falls back to 1560 by 702. A value is used up with its option, so 5
// goes to frames and only -v is left in rest.
INSTANTIATE_TEST_SUITE_P(Cases, HostArgs,
                         ::testing::Values(ArgsCase{{}, 1560, 702, false, 0, {}},
                                           ArgsCase{
                                               {"--screen", "1280x720", "game.swf"}, 1280, 720, false, 0, {"game.swf"}},
                                           ArgsCase{{"--headless", "--frames", "5", "-v"}, 1560, 702, true, 5, {"-v"}}),
                         [](const auto& info) {
    std::string line = "arguments";
    for (auto& a : info.param.args) line += " " + a;
    return testsupport::caseName(info.param.args.empty() ? "no arguments" : line);
});

TEST(HostArgsErrors, BadScreenSizesAreRefusedWithAMessage) {
    // These lack a height, hold a zero or letters, or, like 99999x10, are well formed but out of
    // range.
    for (auto bad : {"1280", "0x720", "axb", "1280x", "99999x10"})
        EXPECT_THROW(HostOptions::fromArgs({"--screen", bad}), std::invalid_argument) << bad;
    EXPECT_THROW(HostOptions::fromArgs({"--screen"}), std::invalid_argument);
    EXPECT_THROW(HostOptions::fromArgs({"--frames", "-2"}), std::invalid_argument);
}

TEST(HostArgsErrors, AnOptionWithoutItsValueIsRefusedNamingTheOption) {
    // An option's name is not taken as the value of the one before it: --screenshot followed by
    // --headless is an error, not a file called --headless. In the last case a complete --frames 3
    // does not make up for the bare --screen.
    const std::vector<std::vector<std::string>> cases = {{"--screenshot"},
                                                         {"--screenshot", "--headless"},
                                                         {"--frames", "--headless"},
                                                         {"--title"},
                                                         {"--headless", "--screen", "--frames", "3"}};
    for (auto& args : cases) {
        std::string line;
        for (auto& a : args) line += a + " ";
        try {
            HostOptions::fromArgs(args);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::invalid_argument& e) {
            // The phrase tells a missing value from a malformed one, since both throw the same
            // type.
            EXPECT_NE(std::string(e.what()).find("needs a value"), std::string::npos) << line << ": " << e.what();
        }
    }
}

} // namespace
} // namespace ambrel::testing
