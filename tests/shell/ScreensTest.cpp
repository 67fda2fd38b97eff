// The shell's loading screens, the language picker and the queue panel on the
// headless host: their timing rules, and PNGs of each in out/shots/ for a
// person to look at.
#include "shell/loading/MaxLoading.h"
#include "shell/loading/SmallLoading.h"
#include "shell/queue/CopyBitmapDataUtils.h"
#include "shell/queue/LoginQueueView.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"

#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Filters.h"
#include "platform/display/TextField.h"
#include "platform/host/HeadlessHost.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ambrel;
using loading::MaxLoading;
using loading::SmallLoading;

namespace {

class Screens : public testsupport::FrameworkTest {
protected:
    Screens() {
        // Pictures come from nowhere: each fails and stays hidden.
        com::quillsen::ui::ComponentSetting::RESOURCE_PATH = "http://127.0.0.1:9/res/";
        host = testsupport::headlessScreen();
        stage = host->stage();
        com::quillsen::toplevel::StageReferance::setup(stage);
        MaxLoading::lang = "en";
    }
    ~Screens() override {
        if (SmallLoading::exists()) SmallLoading::Instance()->dispose();
        if (MaxLoading::exists()) MaxLoading::Instance()->hide();
        if (auto p = loading::currentPicker(); p && p->parent()) p->parent()->removeChild(p);
        MaxLoading::lang = "zh_cn";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().advance(40);
    }
    void shot(const std::string& name) {
        auto dir = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
        std::filesystem::create_directories(dir);
        host->renderPng((dir / name).string());
    }

    testsupport::TempStorage storage;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<Stage> stage;
};

} // namespace

TEST_F(Screens, SmallLoadingExitsOnFrame72AtTheEarliestAfterTheBarReaches100) {
    auto s = SmallLoading::Instance();
    s->show(true);
    frames(1);
    ASSERT_TRUE(s->built());
    s->setProgress(40);
    s->setProgress(30);
    EXPECT_EQ(s->target(), 40);
    frames(20);
    shot("shell-small-loading.png");
    int calledAt = -1;
    s->exit(
        [&](const Value& v) {
        calledAt = s->tick();
        EXPECT_EQ(v.toString(), "arg");
        },
        Value("arg"));
    double last = s->shown();
    while (calledAt < 0 && s->tick() < 400) {
        frames(1);
        if (calledAt < 0) {
            EXPECT_GE(s->shown(), last);
            last = s->shown();
        }
    }
    EXPECT_GE(calledAt, SmallLoading::MIN_FRAMES);
    EXPECT_FALSE(SmallLoading::exists());
}

TEST_F(Screens, AnExitBeforeTheScreenWasShownCallsBackAtOnce) {
    bool called = false;
    SmallLoading::Instance()->exit([&](const Value&) { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(SmallLoading::exists());
}

TEST_F(Screens, ThePickerShowsItsKnownCodesInItsOwnOrderAndCallsBackOnce) {
    EXPECT_EQ(SmallLoading::pickerCodes({"en", "zh_cn", "ar"}), (std::vector<std::string>{"zh_cn", "en"}));
    EXPECT_TRUE(SmallLoading::pickerCodes({"ar", "fr"}).empty());
    EXPECT_FALSE(SmallLoading::askLanguage({"ar"}, [](const std::string&) {}));
    const double xs[] = {SmallLoading::buttonX(0, 4, 1000), SmallLoading::buttonX(1, 4, 1000),
                         SmallLoading::buttonX(2, 4, 1000), SmallLoading::buttonX(3, 4, 1000)};
    EXPECT_DOUBLE_EQ(xs[0], 500 - 360);
    EXPECT_DOUBLE_EQ(xs[1], 500 - 120);
    EXPECT_DOUBLE_EQ(xs[2], 500 + 120);
    EXPECT_DOUBLE_EQ(xs[3], 500 + 360);

    std::vector<std::string> chosen;
    ASSERT_TRUE(
        SmallLoading::askLanguage({"zh_cn", "es", "tr", "en"}, [&](const std::string& c) { chosen.push_back(c); }));
    auto picker = loading::currentPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Escolha seu idioma   ·   Elige tu idioma   ·   Dilini seç   ·   Choose your language");
    EXPECT_EQ(MaxLoading::lang, "en");
    // One row at h x 0.27 + 300, also on a stage as short as the design's;
    // the title and the labels carry the screens' text glow.
    const double row = 600 * 0.27 + 300;
    ASSERT_EQ(picker->buttons().size(), 4u);
    auto glowStrength = [](const DisplayObjectRef& field) {
        auto list = field->filters();
        auto glow = list.size() == 1 ? std::dynamic_pointer_cast<GlowFilter>(list[0]) : nullptr;
        return glow ? glow->strength : -1.0;
    };
    for (int k = 0; k < 4; ++k) {
        auto b = picker->buttons()[k];
        EXPECT_DOUBLE_EQ(b->x(), xs[k]);
        EXPECT_DOUBLE_EQ(b->y(), row);
        auto label = std::dynamic_pointer_cast<TextField>(b->getChildAt(1));
        ASSERT_TRUE(label);
        EXPECT_DOUBLE_EQ(glowStrength(label), 4) << k;
    }
    int titles = 0;
    for (int i = 0; i < picker->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<TextField>(picker->getChildAt(i))) {
            ++titles;
            EXPECT_DOUBLE_EQ(glowStrength(t), 4);
        }
    EXPECT_EQ(titles, 1);
    frames(10);
    shot("shell-language-picker.png");
    // A tap on the English flag's hit area, in stage coordinates.
    host->tap(SmallLoading::buttonX(3, 4, 1000), row);
    frames(1);
    picker->choose("es");
    EXPECT_EQ(chosen, std::vector<std::string>{"en"});
    EXPECT_FALSE(picker->parent());
}

TEST_F(Screens, MainLoadingEasesATargetThatOnlyRisesAndTurnsItsTips) {
    auto m = MaxLoading::Instance();
    m->show(stage);
    m->setProgress(53);
    EXPECT_EQ(m->target(), 53);
    m->setProgress(20);
    EXPECT_EQ(m->target(), 53);
    frames(1);
    EXPECT_EQ(m->tipText(), MaxLoading::t("tip0"));
    double last = m->shown();
    for (int i = 0; i < 149; ++i) {
        frames(1);
        EXPECT_GE(m->shown(), last);
        EXPECT_LE(m->shown(), 53);
        last = m->shown();
    }
    EXPECT_EQ(m->shown(), 53);
    EXPECT_EQ(m->percentText(), "Loading…  53%");
    frames(1); // frame 151
    EXPECT_EQ(m->tipText(), MaxLoading::t("tip1"));
    shot("shell-main-loading.png");
    m->hide();
    EXPECT_FALSE(MaxLoading::exists());
}

TEST_F(Screens, TextsFallBackToThePortugueseTable) {
    MaxLoading::lang = "ar";
    EXPECT_EQ(MaxLoading::t("load"), "Carregando…");
    EXPECT_EQ(MaxLoading::textIn("tr", "name"), "Türkçe");
    EXPECT_EQ(MaxLoading::lang, "ar");
}

TEST_F(Screens, TheQueuePanelShowsTotalWaitAndPositionDigits) {
    auto view = queue::LoginQueueView::create(stage);
    view->update(2, 5, 12);
    EXPECT_EQ(view->clip()->countTxt->text(), "12");
    EXPECT_EQ(view->clip()->timeTxt->text(), "2  Minutes");
    ASSERT_EQ(view->clip()->numberPos->numChildren(), 1);
    auto holder = std::dynamic_pointer_cast<DisplayObjectContainer>(view->clip()->numberPos->getChildAt(0));
    EXPECT_EQ(holder->numChildren(), 2); // "05"
    frames(1);
    shot("shell-login-queue.png");
    view->update(-2, 301, 500);
    EXPECT_EQ(view->clip()->timeTxt->text(), "Calculating...");
    view->update(1, -1, 1);
    EXPECT_EQ(view->clip()->numberPos->numChildren(), 0);
    view->dispose();
    EXPECT_FALSE(view->parent());
}

TEST(CopyBitmapDataUtils, DigitsArePaddedToTwo) {
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(7, 2), "07");
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(0, 2), "00");
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(301, 2), "301");
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(7, 1), "7");
}
