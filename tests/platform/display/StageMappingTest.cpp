// Screen pixels and stage coordinates under each scale mode and alignment,
// and the stage's own settings.
#include "DisplayFixture.h"

#include "platform/core/Errors.h"

#include "support/CaseName.h"

namespace ambrel::testing {
namespace {

// One row of the table: both points name the same place, once in stage coordinates and once in
// screen pixels, so a single row checks the mapping in both directions.
struct MappingCase {
    const char* scaleMode;
    const char* align;
    int screenW, screenH;
    Point stagePoint;
    Point screenPoint;
};

class StageMapping : public testsupport::PlatformTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(StageMapping, StagePointsLandOnTheScreenByScaleModeAndAlign) {
    const auto& c = GetParam();
    // All rows share this design size, and the expected numbers in the table are worked out from
    // it.
    auto stage = std::make_shared<Stage>(1600, 720);
    stage->setScaleMode(c.scaleMode);
    stage->setAlign(c.align);
    stage->setScreenSize(c.screenW, c.screenH);
    auto s = stage->stageToScreenPoint(c.stagePoint);
    // The scale factors are fractions such as 0.975 or 1000 / 720, so the results are compared
    // with a small tolerance.
    EXPECT_NEAR(s.x, c.screenPoint.x, 1e-6);
    EXPECT_NEAR(s.y, c.screenPoint.y, 1e-6);
    auto back = stage->screenToStage(c.screenPoint);
    EXPECT_NEAR(back.x, c.stagePoint.x, 1e-6);
    EXPECT_NEAR(back.y, c.stagePoint.y, 1e-6);
}

// showAll takes the smaller ratio: for 800x500 that is 0.5, the stage becomes 800x360 and 70
// pixels stay free above it, so stage y -100 lands at 70 - 50 = 20. exactFit scales each axis
// alone, here x by 0.5 and y by 1. noBorder takes the larger ratio, and the centre stays the
// centre. noScale keeps 1:1, so a smaller centred screen gives negative offsets: (1000 - 1600) / 2
// = -300 and (500 - 720) / 2 = -110.
INSTANTIATE_TEST_SUITE_P(Cases, StageMapping,
                         ::testing::Values(
                             // A 20:9 phone: the 1600 x 720 stage fits exactly at 0.975.
                             MappingCase{"showAll", "", 1560, 702, {1600, 720}, {1560, 702}},
                             // Taller screens: bars above and below, the stage placed by the vertical alignment.
                             MappingCase{"showAll", "T", 1600, 1000, {0, 0}, {0, 0}},
                             MappingCase{"showAll", "B", 1600, 1000, {0, 0}, {0, 280}},
                             MappingCase{"showAll", "", 1600, 1000, {800, 360}, {800, 500}},
                             // Wider screens: bars left and right.
                             MappingCase{"showAll", "", 2000, 720, {0, 0}, {200, 0}},
                             MappingCase{"showAll", "L", 2000, 720, {0, 0}, {0, 0}},
                             MappingCase{"showAll", "BR", 2000, 720, {0, 0}, {400, 0}},
                             // The area outside the stage is on the screen too.
                             MappingCase{"showAll", "", 800, 500, {0, -100}, {0, 20}},
                             MappingCase{"exactFit", "", 800, 720, {1600, 360}, {800, 360}},
                             MappingCase{"noBorder", "", 1600, 1000, {800, 360}, {800, 500}},
                             MappingCase{"noScale", "TL", 1000, 500, {10, 20}, {10, 20}},
                             MappingCase{"noScale", "", 1000, 500, {0, 0}, {-300, -110}}),
                         [](const auto& info) {
    // Test names must be unique within the suite and may not hold signs such as "-". The name
    // therefore joins mode, alignment, screen size and stage point, and writes an empty alignment
    // as "centred". Two rows that differ only in their expected screen point would clash.
    const auto& c = info.param;
    // Spells the sign as a word and cuts off decimals, so stage points that differ only after the
    // decimal point would get the same name.
    auto n = [](double v) { return (v < 0 ? "minus " : "") + std::to_string(static_cast<int>(std::abs(v))); };
    return testsupport::caseName(std::string(c.scaleMode) + " " + (*c.align ? c.align : "centred") + " " +
                                 std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " point " +
                                 n(c.stagePoint.x) + " " + n(c.stagePoint.y));
});

class StageSettingsTest : public DisplayTest {};

TEST_F(StageSettingsTest, AlignAndQualityReadBackInTheRuntimesForm) {
    // Letter order and case do not matter on input; reading back gives one fixed form with the
    // vertical letter first.
    stage->setAlign("lt");
    EXPECT_EQ(stage->align(), "TL");
    stage->setAlign("b");
    EXPECT_EQ(stage->align(), "B");
    stage->setAlign("");
    EXPECT_EQ(stage->align(), "");
    stage->setQuality("medium");
    EXPECT_EQ(stage->quality(), "MEDIUM");
    EXPECT_TRUE(stage->smoothingAllowed());
    stage->setQuality("LOW");
    EXPECT_FALSE(stage->smoothingAllowed());
    stage->setScaleMode("noscale");
    EXPECT_EQ(stage->scaleMode(), "noScale");
    // An unknown value throws and leaves the earlier setting in place, as the last check shows.
    EXPECT_THROW(stage->setScaleMode("stretch"), ArgumentError);
    EXPECT_THROW(stage->setQuality("ultra"), ArgumentError);
    EXPECT_EQ(stage->scaleMode(), "noScale");
}

TEST_F(StageSettingsTest, StageSizeIsTheDesignSizeUnlessNotScaling) {
    stage->setScreenSize(1000, 500);
    stage->setScaleMode("showAll");
    // The fixture's stage is designed as 400x300. Under showAll that size is reported whatever the
    // screen; under noScale the stage takes the screen's size.
    EXPECT_EQ(stage->stageWidth(), 400);
    EXPECT_EQ(stage->stageHeight(), 300);
    stage->setScaleMode("noScale");
    EXPECT_EQ(stage->stageWidth(), 1000);
    EXPECT_EQ(stage->stageHeight(), 500);
    EXPECT_EQ(stage->fullScreenWidth(), 1000);
    // Until a device screen is set, the full-screen size is that of the screen; from here on the
    // device's own size takes over.
    stage->setDeviceScreen(2400, 1080);
    EXPECT_EQ(stage->fullScreenWidth(), 2400);
    EXPECT_EQ(stage->fullScreenHeight(), 1080);
}

TEST_F(StageSettingsTest, AResizeNoticeComesOnceForEachNewScreenSize) {
    int resizes = 0;
    stage->addEventListener(Event::RESIZE, listener<Event>([&](Event&) { ++resizes; }));
    stage->setScreenSize(800, 600);
    // Repeating the same size sends nothing. Swapping width and height is a new size, so the total
    // is 2.
    stage->setScreenSize(800, 600);
    stage->setScreenSize(600, 800);
    EXPECT_EQ(resizes, 2);
}

TEST_F(StageSettingsTest, FrameRateDrivesTheFrameLoop) {
    stage->setFrameRate(30);
    // The rate is set on the stage but read from the shared runtime, which shows that the stage
    // passes it on.
    EXPECT_EQ(Runtime::instance().frameRate(), 30);
    EXPECT_EQ(stage->frameRate(), 30);
}

TEST_F(StageSettingsTest, PointerPositionsAreMappedToStageCoordinates) {
    stage->setScreenSize(800, 700); // showAll at 2x, 50 px bars above and below
    auto b = box(100, 100, 50, 50);
    stage->addChild(b);
    std::shared_ptr<MouseEvent> seen;
    b->addEventListener("mouseDown", listener<MouseEvent>([&](MouseEvent& e) {
                            seen = std::static_pointer_cast<MouseEvent>(e.clone());
                        }));
    // Positions arrive in screen pixels: x 220 / 2 = 110, and y (270 - 50) / 2 = 110 after taking
    // off the upper bar. The press alone updates the stage's mouse position, with no move before
    // it.
    stage->pointerDown(220, 270);
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(seen->stageX, 110);
    EXPECT_DOUBLE_EQ(seen->stageY, 110);
    EXPECT_DOUBLE_EQ(stage->stageMouseY(), 110);
}

} // namespace
} // namespace ambrel::testing
