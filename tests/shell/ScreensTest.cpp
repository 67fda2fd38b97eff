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
#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/host/HeadlessHost.h"
#include "support/FrameworkTest.h"
#include "support/HeadlessScreen.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace ambrel;
using loading::MaxLoading;
using loading::SmallLoading;

namespace {

// Fixture for the tests that need a stage. The loading screens are singletons and MaxLoading::lang
// is static, so both outlive a single test; the constructor sets a known starting point and the
// destructor clears what a test left behind, even one that stopped at a failed ASSERT.
class Screens : public testsupport::FrameworkTest {
protected:
    // The host comes first because the stage is taken from it, and StageReferance needs that stage
    // before a test shows a screen. The language is fixed to English since tests compare literal
    // texts such as "Loading…  53%".
    Screens() {
        // Pictures come from nowhere: each fails and stays hidden.
        com::quillsen::ui::ComponentSetting::RESOURCE_PATH = "http://127.0.0.1:9/res/";
        host = testsupport::headlessScreen();
        stage = host->stage();
        com::quillsen::toplevel::StageReferance::setup(stage);
        MaxLoading::lang = "en";
    }
    // Each exists() check comes before Instance() because Instance() makes a screen when there is
    // none, as the early-exit test relies on. The body runs before the members are destroyed, so
    // host and stage are still alive while the screens come down. A picker that was already
    // answered has no parent, hence the second half of its test.
    ~Screens() override {
        if (SmallLoading::exists()) SmallLoading::Instance()->dispose();
        if (MaxLoading::exists()) MaxLoading::Instance()->hide();
        if (auto p = loading::currentPicker(); p && p->parent()) p->parent()->removeChild(p);
        MaxLoading::lang = "zh_cn";
    }
    // Advances one frame at a time, so handlers run for each of the n frames. The tests count in
    // these steps: 1, then 149, then 1 more call makes frame 151 in the main loading test.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().advance(40);
    }
    // Draws the host as it stands at the call, so callers run their frames first. The picture is
    // written but compared with nothing; the expectations next to each call carry the checking.
    // The folder is made on every call so that any test can run alone.
    void shot(const std::string& name) {
        auto dir = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
        std::filesystem::create_directories(dir);
        host->renderPng((dir / name).string());
    }

    // Members are destroyed in reverse order: the stage reference goes first, then the host, and
    // the temporary storage last.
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
    // A lower value after a higher one must leave the target at 40.
    s->setProgress(30);
    EXPECT_EQ(s->target(), 40);
    frames(20);
    shot("shell-small-loading.png");
    // What the picture shows, on the 1000 x 600 stage: the logo at
    // (w x 0.5, h x 0.44), the bar 360 wide at ((w - 360) / 2, h x 0.44 + 230)
    // in its back of 364 x 12 two units out, the percentage text 360 x 26 at
    // ((w - 360) / 2, h x 0.44 + 250).
    {
        // On this stage bx is 320 and by is 494, so the back with its outline starts at 317, 491
        // and measures 366 x 14.
        const double bx = (1000 - 360) / 2.0, by = 600 * 0.44 + 230;
        EXPECT_DOUBLE_EQ(s->logo()->x(), 500);
        EXPECT_DOUBLE_EQ(s->logo()->y(), 600 * 0.44);
        auto back = s->barBack()->getBounds(*s);
        // The 2-unit outline lies half outside the rectangle.
        EXPECT_NEAR(back.x, bx - 2 - 1, 1e-6);
        EXPECT_NEAR(back.y, by - 2 - 1, 1e-6);
        EXPECT_NEAR(back.width, 364 + 2, 1e-6);
        EXPECT_NEAR(back.height, 12 + 2, 1e-6);
        auto fill = s->barFill()->getBounds(*s);
        EXPECT_NEAR(fill.x, bx, 1e-6);
        EXPECT_NEAR(fill.y, by, 1e-6);
        // The bar is still easing here, so the expected width follows shown() instead of a fixed
        // number: at 25 percent it would be 90.
        EXPECT_NEAR(fill.width, 360 * s->shown() / 100, 1e-6);
        EXPECT_NEAR(fill.height, 8, 1e-6);
        EXPECT_DOUBLE_EQ(s->percentField()->x(), bx);
        EXPECT_DOUBLE_EQ(s->percentField()->y(), 600 * 0.44 + 250);
        EXPECT_DOUBLE_EQ(s->percentField()->width(), 360);
        EXPECT_DOUBLE_EQ(s->percentField()->height(), 26);
    }
    // Stays at -1 until the callback runs, which makes it both the loop's stop signal and the
    // recorded frame.
    int calledAt = -1;
    s->exit(
        [&](const Value& v) {
        calledAt = s->tick();
        EXPECT_EQ(v.toString(), "arg");
        },
        Value("arg"));
    double last = s->shown();
    // The bound of 400 ticks keeps a callback that never comes from hanging the run; calledAt is
    // then still -1 and the MIN_FRAMES check fails. Progress is compared only while the exit is
    // pending, and it may stand still but not fall.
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
    // No frame is run between this call and the check, so the callback has to come from inside
    // exit() itself, without waiting for MIN_FRAMES.
    SmallLoading::Instance()->exit([&](const Value&) { called = true; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(SmallLoading::exists());
}

TEST_F(Screens, ThePickerShowsItsKnownCodesInItsOwnOrderAndCallsBackOnce) {
    // The result follows the picker's order and not the caller's: "en" was passed first but comes
    // second, and "ar", which it does not know, is dropped. With no known code left the list is
    // empty and askLanguage returns false.
    EXPECT_EQ(SmallLoading::pickerCodes({"en", "zh_cn", "ar"}), (std::vector<std::string>{"zh_cn", "en"}));
    EXPECT_TRUE(SmallLoading::pickerCodes({"ar", "fr"}).empty());
    EXPECT_FALSE(SmallLoading::askLanguage({"ar"}, [](const std::string&) {}));
    // Buttons stand 240 apart, centred as a group on the stage: four of them on a width of 1000
    // land at 140, 380, 620 and 860.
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
    // The title joins the "pick" text of each offered language, so it can be read before any
    // language is chosen. Asking alone leaves MaxLoading::lang as it was.
    EXPECT_EQ(picker->title(), "Escolha seu idioma   ·   Elige tu idioma   ·   Dilini seç   ·   Choose your language");
    EXPECT_EQ(MaxLoading::lang, "en");
    // One row at h x 0.27 + 300, also on a stage as short as the design's;
    // the title and the labels carry the screens' text glow.
    const double row = 600 * 0.27 + 300;
    ASSERT_EQ(picker->buttons().size(), 4u);
    // Gives -1 unless the field has exactly one filter and that filter is a glow, so a missing,
    // extra or different filter fails the comparison with 4.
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
    // Looks only at the picker's direct children. The button labels sit one level deeper and are
    // not counted, which leaves the title as the one text field.
    int titles = 0;
    for (int i = 0; i < picker->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<TextField>(picker->getChildAt(i))) {
            ++titles;
            EXPECT_DOUBLE_EQ(glowStrength(t), 4);
        }
    EXPECT_EQ(titles, 1);
    frames(10);
    shot("shell-language-picker.png");
    // The logo at (w x 0.5, h x 0.27), the title 900 x 34 at
    // ((w - 900) / 2, h x 0.27 + 150).
    EXPECT_DOUBLE_EQ(picker->logo()->x(), 500);
    EXPECT_DOUBLE_EQ(picker->logo()->y(), 600 * 0.27);
    EXPECT_DOUBLE_EQ(picker->logo()->scaleX(), 0.62);
    EXPECT_DOUBLE_EQ(picker->titleField()->x(), 50);
    EXPECT_DOUBLE_EQ(picker->titleField()->y(), 600 * 0.27 + 150);
    EXPECT_DOUBLE_EQ(picker->titleField()->width(), 900);
    EXPECT_DOUBLE_EQ(picker->titleField()->height(), 34);
    // A tap on the English flag's hit area, in stage coordinates.
    host->tap(SmallLoading::buttonX(3, 4, 1000), row);
    frames(1);
    // The tap has already answered the picker, so this second choice must be ignored: chosen holds
    // "en" alone. The local reference keeps the picker usable after it has left its parent.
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
    // An exact comparison: the easing has to land on the target within 150 frames, not merely come
    // close to it.
    EXPECT_EQ(m->shown(), 53);
    EXPECT_EQ(m->percentText(), "Loading…  53%");
    frames(1); // frame 151
    EXPECT_EQ(m->tipText(), MaxLoading::t("tip1"));
    shot("shell-main-loading.png");
    // What the picture shows: the backdrop far around the design area, the
    // content centred on the stage, the labels, and the two buttons.
    const auto backdrop = m->backdrop()->getBounds(*m);
    EXPECT_DOUBLE_EQ(backdrop.x, -200);
    EXPECT_DOUBLE_EQ(backdrop.y, -200);
    EXPECT_DOUBLE_EQ(backdrop.width, 1900);
    EXPECT_DOUBLE_EQ(backdrop.height, 1300);
    EXPECT_DOUBLE_EQ(m->content()->x(), 0);
    EXPECT_DOUBLE_EQ(m->content()->y(), 0);
    // A width of -1 marks the buttons, whose width is not checked.
    const struct {
        const char* what;
        DisplayObjectRef object;
        double x, y, width;
    } placed[] = {
        {"percentage", m->percentField(), 150, 474, 700},
        {"tip", m->tipField(), 220, 548, 560},
        {"help", m->helpButton(), 14, 556, -1},
        {"notices", m->noticeButton(), 944, 536, -1},
    };
    for (const auto& p : placed) {
        EXPECT_DOUBLE_EQ(p.object->x(), p.x) << p.what;
        EXPECT_DOUBLE_EQ(p.object->y(), p.y) << p.what;
        if (p.width > 0) {
            EXPECT_DOUBLE_EQ(p.object->width(), p.width) << p.what;
        }
    }
    EXPECT_DOUBLE_EQ(m->percentField()->height(), 15 + 10);
    EXPECT_DOUBLE_EQ(m->tipField()->height(), 13 + 10);
    // On a wider stage the content moves to its middle.
    stage->setScaleMode("noScale");
    // With "noScale" the stage takes the new size instead of scaling the old one, so the 1000 x
    // 600 content moves by (1400 - 1000) / 2 and (800 - 600) / 2.
    host->resizeScreen(1400, 800);
    frames(1);
    EXPECT_DOUBLE_EQ(m->content()->x(), 200);
    EXPECT_DOUBLE_EQ(m->content()->y(), 100);
    m->hide();
    EXPECT_FALSE(MaxLoading::exists());
}

// The fill spans x 211 to 788 and y 514 to 532 of the design area; the shine
// is a band of 40 x 8 at y 515 that sweeps 6 units a frame from 40 left of
// the fill to 40 past its end, cut to the fill.
TEST_F(Screens, TheMainBarFillsItsHoleAndItsShineSweepsAcrossIt) {
    auto m = MaxLoading::Instance();
    m->show(stage);
    m->setProgress(50);
    // Runs until the fill stops growing, with a cap of 200 frames, because the expected widths
    // below assume a constant fill.
    for (int i = 0; i < 200 && m->shown() < 50; ++i) frames(1);
    ASSERT_EQ(m->shown(), 50);
    // 288.5 at 50 percent, so the fill ends at x 499.5.
    const double fw = 577 * 50 / 100.0;
    auto inDesign = [&](const std::shared_ptr<Shape>& s) { return s->getBounds(*s->parent()); };
    const auto fill = inDesign(m->fillShape());
    EXPECT_NEAR(fill.x, 211, 1e-6);
    EXPECT_NEAR(fill.y, 514, 1e-6);
    EXPECT_NEAR(fill.width, fw, 1e-6);
    EXPECT_NEAR(fill.height, 18, 1e-6);
    int seen = 0, cut = 0;
    for (int i = 0; i < 80; ++i) {
        frames(1);
        // The sweep repeats every 368.5 units, about 61 frames, so 80 frames cover more than one
        // pass. At tick 3 the band starts at 189 and only 211 to 229 shows, 18 wide; at tick 10 it
        // runs uncut from 231 to 271; at tick 61 it starts at 537, past the fill, and nothing is
        // drawn.
        const double sx = 211 + std::fmod(m->tick() * 6.0, fw + 80) - 40;
        const double a = std::max(sx, 211.0), b = std::min(sx + 40, 211 + fw);
        const auto shine = inDesign(m->shineShape());
        SCOPED_TRACE(m->tick());
        if (b <= a) {
            EXPECT_TRUE(shine.isEmpty());
            continue;
        }
        ++seen;
        if (b - a < 40) ++cut;
        EXPECT_NEAR(shine.x, a, 1e-6);
        EXPECT_NEAR(shine.width, b - a, 1e-6);
        EXPECT_NEAR(shine.y, 515, 1e-6);
        EXPECT_NEAR(shine.height, 8, 1e-6);
    }
    // Guards against a loop that passes by skipping: a shine that is hidden on most frames would
    // otherwise go unnoticed.
    EXPECT_GT(seen, 40);
    EXPECT_GT(cut, 0) << "the band was seen cut at an end of the fill";
}

TEST_F(Screens, TextsFallBackToThePortugueseTable) {
    // There is no table for "ar", so t() answers from the Portuguese one, yet the setting itself
    // is not rewritten. textIn() takes its language as an argument and ignores the current one.
    MaxLoading::lang = "ar";
    EXPECT_EQ(MaxLoading::t("load"), "Carregando…");
    EXPECT_EQ(MaxLoading::textIn("tr", "name"), "Türkçe");
    EXPECT_EQ(MaxLoading::lang, "ar");
}

// The shell's own four-language table, word for word: zh_cn holds the
// Portuguese texts; the ellipses are the one character U+2026.
TEST(MaxLoadingTexts, EveryKeyInEveryLanguage) {
    // keys[k] belongs to texts[k] in every row, so a new key needs its text at the same place in
    // all four rows, and both the array size and the loop bound raised.
    const char* keys[] = {"load", "tip0", "tip1", "tip2", "tip3", "doctor", "notice", "score", "pick", "name"};
    struct Row {
        const char* code;
        const char* texts[10];
    } rows[] = {
        {"zh_cn",
         {"Carregando…", "Preparando heróis, mapas e masmorras…",
          "Dica: acerte as criaturas de fogo para somar pontos enquanto espera!",
          "Forje e aprimore seus equipamentos para enfrentar desafios maiores.",
          "Reúna sua guilda: juntos vocês chegam mais longe em Ambrel Online.", "Tela preta ou travou? Clique aqui",
          "Avisos", "Pontos", "Escolha seu idioma", "Português"}},
        {"es",
         {"Cargando…", "Preparando héroes, mapas y mazmorras…",
          "Consejo: ¡golpea a las criaturas de fuego para sumar puntos mientras esperas!",
          "Forja y mejora tu equipo para afrontar mayores desafíos.",
          "Reúne a tu gremio: juntos llegarán más lejos en Ambrel Online.", "¿Pantalla negra o se trabó? Haz clic aquí",
          "Avisos", "Puntos", "Elige tu idioma", "Español"}},
        {"tr",
         {"Yükleniyor…", "Kahramanlar, haritalar ve zindanlar hazırlanıyor…",
          "İpucu: beklerken puan toplamak için ateş yaratıklarına vur!",
          "Daha büyük zorlukların üstesinden gelmek için ekipmanlarını geliştir.",
          "Loncanı topla: Ambrel Online'da birlikte daha ileri gidersiniz.",
          "Ekran kararırsa veya takılırsa buraya tıkla", "Duyurular", "Puan", "Dilini seç", "Türkçe"}},
        {"en",
         {"Loading…", "Preparing heroes, maps and dungeons…",
          "Tip: hit the fire creatures to score points while you wait!",
          "Forge and upgrade your gear to face greater challenges.",
          "Gather your guild: together you will go further in Ambrel Online.", "Black screen or stuck? Click here",
          "Notices", "Score", "Choose your language", "English"}},
    };
    // This test has no fixture to reset the language, so it saves and restores it. The checks are
    // EXPECTs, which carry on after a failure and still reach the restore.
    const std::string before = MaxLoading::lang;
    for (const auto& row : rows)
        for (int k = 0; k < 10; ++k) {
            // Read before lang is switched: at the start of each later row the previous language
            // is still set, which shows that textIn() does not depend on it.
            EXPECT_EQ(MaxLoading::textIn(row.code, keys[k]), row.texts[k]) << row.code << " " << keys[k];
            MaxLoading::lang = row.code;
            EXPECT_EQ(MaxLoading::t(keys[k]), row.texts[k]) << row.code << " " << keys[k];
        }
    MaxLoading::lang = before;
}

TEST_F(Screens, TheQueuePanelShowsTotalWaitAndPositionDigits) {
    auto view = queue::LoginQueueView::create(stage);
    // The 460 x 230 clip in the middle of the stage, cut to whole pixels,
    // and so again on every resize.
    EXPECT_DOUBLE_EQ(view->clip()->x(), 270);
    EXPECT_DOUBLE_EQ(view->clip()->y(), 185);
    stage->setScaleMode("noScale");
    // Odd sizes make both halves end in .5, which tells cutting from rounding up. No frame is run
    // before the checks, so the clip has to move during the resize itself.
    host->resizeScreen(1301, 741);
    ASSERT_EQ(stage->stageWidth(), 1301);
    EXPECT_DOUBLE_EQ(view->clip()->x(), 420); // (1301 - 460) / 2 = 420.5
    EXPECT_DOUBLE_EQ(view->clip()->y(), 255); // (741 - 230) / 2 = 255.5
    host->resizeScreen(1000, 600);
    EXPECT_DOUBLE_EQ(view->clip()->x(), 270);
    // The arguments are the wait, the position and the total.
    view->update(2, 5, 12);
    EXPECT_EQ(view->clip()->countTxt->text(), "12");
    EXPECT_EQ(view->clip()->timeTxt->text(), "2  Minutes");
    ASSERT_EQ(view->clip()->numberPos->numChildren(), 1);
    auto holder = std::dynamic_pointer_cast<DisplayObjectContainer>(view->clip()->numberPos->getChildAt(0));
    EXPECT_EQ(holder->numChildren(), 2); // "05"
    // Glyphs of 20 x 22, drawn 15 apart.
    for (int i = 0; i < holder->numChildren(); ++i) {
        auto glyph = std::dynamic_pointer_cast<Bitmap>(holder->getChildAt(i));
        ASSERT_TRUE(glyph);
        EXPECT_DOUBLE_EQ(glyph->x(), 15 * i);
        EXPECT_EQ(glyph->bitmapData()->width(), 20);
        EXPECT_EQ(glyph->bitmapData()->height(), 22);
    }
    frames(1);
    shot("shell-login-queue.png");
    // A negative wait is shown as "Calculating..." instead of a number.
    view->update(-2, 301, 500);
    EXPECT_EQ(view->clip()->timeTxt->text(), "Calculating...");
    // A position of -1 draws no digits and also removes those of the update before.
    view->update(1, -1, 1);
    EXPECT_EQ(view->clip()->numberPos->numChildren(), 0);
    view->dispose();
    EXPECT_FALSE(view->parent());
}

TEST(CopyBitmapDataUtils, DigitsArePaddedToTwo) {
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(7, 2), "07");
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(0, 2), "00");
    // The second argument is a minimum length: shorter numbers get leading zeros, longer ones keep
    // all their digits.
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(301, 2), "301");
    EXPECT_EQ(queue::CopyBitmapDataUtils::digitsOf(7, 1), "7");
}
