// The main loading screen's slide show frame by frame, with its pictures
// served by the development world: each slide holds 190 frames, the next
// ready one fades in over 30, a picture that did not load is skipped.
#include "DemoWorldSuite.h"

#include "shell/loading/MaxLoading.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"

#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/HttpEngine.h"
#include "support/DevServer.h"
#include "support/HeadlessScreen.h"
#include "support/FrameworkTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ambrel;
using loading::MaxLoading;

namespace {

class MainLoadingSlides : public shelltest::DemoWorldSuite<testsupport::FrameworkTest> {
protected:
    MainLoadingSlides() {
        com::quillsen::ui::ComponentSetting::RESOURCE_PATH = demoWorld->baseUrl() + "/res/";
        host = testsupport::headlessScreen();
        stage = host->stage();
        com::quillsen::toplevel::StageReferance::setup(stage);
        MaxLoading::lang = "en";
        demoWorld->clearFaults();
    }
    ~MainLoadingSlides() override {
        if (MaxLoading::exists()) MaxLoading::Instance()->hide();
        MaxLoading::lang = "zh_cn";
        demoWorld->clearFaults();
    }

    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
};

} // namespace

TEST_F(MainLoadingSlides, EachSlideHolds190FramesThenTheNextReadyOneFadesInOver30) {
    struct Case {
        const char* what;
        const char* missing; // a slide picture the server does not have
        std::vector<std::pair<int, int>> slideAtFrame;
    } cases[] = {
        {"all pictures",
         nullptr,
         {{1, 0}, {219, 0}, {220, 1}, {439, 1}, {440, 2}, {660, 3}, {880, 4}, {1100, 0}, {1320, 1}}},
        {"fundo_3.jpg missing",
         "/res/loadingnovo/fundo_3.jpg",
         {{219, 0}, {220, 1}, {439, 1}, {440, 3}, {660, 4}, {880, 0}, {1100, 1}, {1320, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missing) demoWorld->setFault({{"path", c.missing}, {"statuses", {404}}});
        auto m = MaxLoading::Instance();
        // Slot 0: the start path's background.
        m->addBgToMc(Value(makeRecord(
            {{"bg", Value(std::make_shared<Bitmap>(std::make_shared<BitmapData>(985, 600, false, 0x203040)))}})));
        // The pictures arrive before the screen shows, so the frames below are the screen's own.
        ASSERT_TRUE(Runtime::instance().runUntil([] { return HttpEngine::instance().inFlight() == 0; }, 1e12, 20000));
        for (int i = 0; i < 5; ++i) Runtime::instance().runFrame();
        m->show(stage);
        std::size_t next = 0;
        for (int frame = 1; next < c.slideAtFrame.size(); ++frame) {
            Runtime::instance().advance(40);
            ASSERT_EQ(m->tick(), frame);
            if (c.slideAtFrame[next].first != frame) continue;
            EXPECT_EQ(m->slideIndex(), c.slideAtFrame[next].second) << "frame " << frame;
            ++next;
        }
        m->hide();
        demoWorld->clearFaults();
    }
}

TEST_F(MainLoadingSlides, TheGamesBackgroundLiesInsideTheSlidesFrameUnderAShadeThatStartsFromNothing) {
    // The world's own background, as the start path hands it over.
    std::ifstream in(std::filesystem::path(AMBREL_OUT_DIR) / "game" / "background.jpg", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto picture = imagecodec::decode(bytes);
    auto bg = std::make_shared<Bitmap>(picture);
    auto m = MaxLoading::Instance();
    m->addBgToMc(Value(makeRecord({{"bg", Value(bg)}})));
    // Centred in the 1000-wide area, and within the slides' frame (985 wide
    // at x = 7), which the shade covers.
    EXPECT_DOUBLE_EQ(bg->x(), (1000 - bg->width()) / 2);
    EXPECT_GE(bg->x(), 7);
    EXPECT_LE(bg->x() + bg->width(), 7 + 985);
    EXPECT_EQ(bg->y(), 0);
    EXPECT_EQ(bg->height(), 600);
    m->show(stage);
    Runtime::instance().runFrame();
    host->renderNow();

    // The screen is the stage here: a pixel of the screen is one of the
    // design area. Above the shade the picture shows as it is; the shade's
    // top row adds nothing, its bottom row darkens by 0.78.
    auto lum = [](std::uint32_t p) { return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); };
    auto own = [&](int x, int y) { return lum(picture->getPixel32(x - int(bg->x()), y)); };
    for (int x : {100, 500, 900}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(lum(host->readPixel(x, 405)), own(x, 405), 6);
        EXPECT_NEAR(lum(host->readPixel(x, 410)), own(x, 410), 6) << "no edge where the shade begins";
        EXPECT_NEAR(lum(host->readPixel(x, 599)), own(x, 599) * (1 - 0.78 * 254.0 / 255), 6);
        for (int y = 406; y < 600; ++y) {
            // The shade darkens a little more on each row, never at once.
            const double before = double(lum(host->readPixel(x, y - 1))) / std::max(1, own(x, y - 1));
            const double now = double(lum(host->readPixel(x, y))) / std::max(1, own(x, y));
            if (own(x, y) > 60 && own(x, y - 1) > 60) {
                EXPECT_GT(now, before - 0.05) << y;
            }
        }
    }
    // Left and right of the frame, at the bottom: the backdrop, no strip of
    // the picture outside the shade.
    for (int x : {0, 3, 6, 993, 996, 999}) EXPECT_EQ(host->readPixel(x, 590) & 0xFFFFFF, 0u) << x;
}
