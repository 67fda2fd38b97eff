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
#include "platform/host/HeadlessHost.h"
#include "platform/net/HttpEngine.h"
#include "support/DevServer.h"
#include "support/HeadlessScreen.h"
#include "support/FrameworkTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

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
