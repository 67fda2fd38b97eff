// The character creation screen on a real stage, virtual clock, with the
// demo world's built UI module: the sheet and what it builds, the default
// role, the tiles, the portraits, the panel transitions, the name field's
// live limit, the name check, and the parts skipped when the module or a
// style is missing. Pictures of the screens go to out/shots/.
#include "CreationFixture.h"

#include "shell/register/ChooseView.h"
#include "shell/register/CreationRules.h"
#include "shell/register/InputNameView.h"
#include "shell/register/PanelTransition.h"
#include "shell/register/RoleInfoView.h"
#include "shell/register/RoleItem.h"

#include "framework/loader/LoaderManagerII.h"
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/utils/StringUtils.h"
#include "platform/display/Filters.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/util/Random.h"

#include <algorithm>
#include <set>

using namespace ambrel;
using namespace register_;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::ui::controls::IconButton;
using com::quillsen::ui::image::CustomBitmap;
using com::quillsen::ui::text::FilterFrameText;

namespace {

// Drives the screen through pointer and key events at stage positions, so layout, hit areas and
// focus are tested along with the logic. ready() has to run before showScreen(), except in the
// tests that leave out the module or change the sheet.
class CreationScreen : public creationtest::CreationFixture {
protected:
    void ready(const std::string& language = "zh_cn") {
        loadModule(language);
        setupSheet();
    }

    ChooseView& choose() { return *view->chooseView(); }
    InputNameView& names() { return *view->inputNameView(); }
    // Roles count from 1 and the list from 0. The result is null for a tile that the sheet does
    // not build.
    RoleItemRef tile(int role) { return choose().roleList()[static_cast<std::size_t>(role - 1)]; }

    // A point of the tile's veil that is drawn, and one of its transparent
    // corners (the box's lower right, right of the slanted edge).
    Point drawnPointOf(const RoleItemRef& t) { return onStage(t, 60, 120); }
    Point cornerOf(const RoleItemRef& t) { return onStage(t, 112, 190); }
    // width() includes the object's own scale, while onStage() takes a point in its local units,
    // so the scale is divided out. An object 60 wide at scale 0.5 has its middle at 60 / 2 / 0.5 =
    // 60 locally.
    Point centreOf(const DisplayObjectRef& o) {
        return onStage(o, o->width() / 2 / o->scaleX(), o->height() / 2 / o->scaleY());
    }

    void tap(const Point& p) {
        host->tap(p.x, p.y);
        frames(1);
    }
    void confirm() { tap(centreOf(choose().confirmBtn())); }
    // Confirms and waits for the name panel, whose field then has the focus.
    void toNamePanel() {
        confirm();
        frames(25);
        ASSERT_TRUE(names().visible());
    }
    void typeName(const std::string& text) {
        for (std::size_t i = 0; i < text.size();) {
            // One character at a time, as a player types.
            std::size_t n = 1;
            // The first byte of a UTF-8 character tells its length: "ç" begins with 0xC3, so two
            // bytes are sent together. The text must be valid UTF-8, as the bytes that follow are
            // not examined.
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0xF0) n = 4;
            else if (c >= 0xE0) n = 3;
            else if (c >= 0xC0) n = 2;
            host->type(text.substr(i, n));
            i += n;
        }
        frames(1);
    }
    void pressEnter() {
        host->key(static_cast<int>(Keyboard::ENTER));
        frames(1);
    }

    // Names the portrait in one of the two containers of the transition clip. An empty text means
    // no container or nothing in it, and "?" means a child that is no CustomBitmap.
    static std::string portraitIn(const MovieClipRef& clip, const char* container) {
        auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(clip->getChildByName(container));
        if (!c || c->numChildren() == 0) return "";
        auto b = std::dynamic_pointer_cast<CustomBitmap>(c->getChildAt(0));
        return b ? b->resourceLink() : "?";
    }
};

} // namespace

TEST_F(CreationScreen, TheSheetBuildsEveryPartOfTheModuleAndASecondSetUpChangesNothing) {
    ready();
    auto& factory = *ComponentFactory::Instance();
    const auto before = factory.model().loadedComponentSet().at("mainloadingii").size();
    // The sheet's styles, 49 in all. Adding a style to the sheet or removing one changes this sum
    // and has to be followed here.
    EXPECT_EQ(before, 8u + 20u + 15u + 6u);
    EXPECT_NO_THROW(setupSheet()); // its styles again would be duplicates: the name is known, so it is ignored
    EXPECT_EQ(factory.model().loadedComponentSet().size(), 1u);
    EXPECT_EQ(factory.model().loadedComponentSet().at("mainloadingii").size(), before);

    const std::string p = "asset.mainloadingii.register.";
    struct Picture {
        std::string name;
        double w, h, x, y;
    };
    const Picture pictures[] = {
        {"BackBTn", 40, 40, 0, 0},           {"BackTxt", 39, 14, 0, 0},
        {"ChooseBack", 658, 260, 0, 0},      {"ConfirmTxt", 148, 31, 0, 0},
        {"EnterBack", 221, 67, 0, 0},        {"EnterTxt", 191, 35, 0, 0},
        {"InputBack", 73, 28, 0, 0},         {"JobIcon_1", 218, 36, 46, 6},
        {"JobIcon_2", 166, 44, 233, 218},    {"JobIcon_3", 213, 44, 439, 1},
        {"MainFigureBack", 1000, 600, 0, 0}, {"RoleIconMask", 120, 200, 0, 0},
        {"RoleIcon_1", 480, 600, -158, 0},   {"RoleIcon_6", 480, 600, -158, 0},
        {"RoleNameBack", 86, 26, 142, 40},   {"SelectRoleAlert", 190, 28, 234, 280},
    };
    // Checks size and position together: the size is that of the built picture, the position what
    // the factory sets from the style.
    for (const auto& pic : pictures) {
        auto b = factory.creatBitmap(p + pic.name);
        ASSERT_TRUE(b) << pic.name;
        EXPECT_EQ(b->width(), pic.w) << pic.name;
        EXPECT_EQ(b->height(), pic.h) << pic.name;
        EXPECT_EQ(b->x(), pic.x) << pic.name;
        EXPECT_EQ(b->y(), pic.y) << pic.name;
    }
    // The drawn clips, with the children and frames the views rely on.
    auto clip = [&](const std::string& style) {
        return std::dynamic_pointer_cast<MovieClip>(factory.creatCustomObject(style));
    };
    auto star = clip(p + "MainFigureBackStar");
    ASSERT_TRUE(star);
    EXPECT_GT(star->totalFrames(), 1);
    EXPECT_EQ(star->x(), 440);
    EXPECT_EQ(star->y(), 257);
    auto change = clip("mainloadingii.register.RoleInfoChangeMC");
    ASSERT_TRUE(change);
    EXPECT_GT(change->totalFrames(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<DisplayObjectContainer>(change->getChildByName("contain_1")));
    EXPECT_TRUE(std::dynamic_pointer_cast<DisplayObjectContainer>(change->getChildByName("contain_2")));
    auto effect = clip(p + "RoleSelectEffect");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->x(), 40);
    auto content = std::dynamic_pointer_cast<MovieClip>(effect->getChildByName("content"));
    ASSERT_TRUE(content);
    EXPECT_GT(content->totalFrames(), 2);
    auto select = clip(p + "RoleIconSelect");
    ASSERT_TRUE(select);
    EXPECT_GT(select->totalFrames(), 1);
    auto alertBack = clip(p + "SelectRoleAlertBack");
    ASSERT_TRUE(alertBack);
    EXPECT_EQ(alertBack->x(), 33);
    EXPECT_EQ(alertBack->y(), 270);
    EXPECT_TRUE(clip(p + "InputNameBack"));
    // The progress panel of the new-account path.
    auto panelClass = domain->getDefinition("asset.loading.MainLoadingAssetII");
    ASSERT_TRUE(panelClass);
    auto panel = std::dynamic_pointer_cast<MovieClip>(panelClass->construct());
    ASSERT_TRUE(panel);
    // Each bar is reached in two ways, as a member of the panel and by name in the display list,
    // and both must lead to the same clip.
    for (const char* bar : {"progressBarMc", "childProgressBarMc"}) {
        auto holder = getMember(panel, bar).toObject();
        ASSERT_TRUE(holder) << bar;
        auto pro = getMember(holder, "pro").as<MovieClip>();
        ASSERT_TRUE(pro) << bar;
        // One frame per percent, which lets callers use a percentage directly as the frame number.
        EXPECT_EQ(pro->totalFrames(), 100) << bar;
        EXPECT_FALSE(pro->isPlaying()) << bar;
        // Frames past either end clamp to the clip.
        pro->gotoAndStop(0);
        EXPECT_EQ(pro->currentFrame(), 1) << bar;
        pro->gotoAndStop(150);
        EXPECT_EQ(pro->currentFrame(), 100) << bar;
        EXPECT_EQ(std::dynamic_pointer_cast<DisplayObjectContainer>(panel->getChildByName(bar))->getChildByName("pro"),
                  pro);
    }
    for (const char* text : {"loadPro", "childLoadPro"}) {
        EXPECT_TRUE(getMember(panel, text).as<TextField>()) << text;
        EXPECT_TRUE(std::dynamic_pointer_cast<TextField>(panel->getChildByName(text))) << text;
    }
}

TEST_F(CreationScreen, TheThirdTileAndTheNameFieldAreBuiltAsTheSheetSays) {
    ready();
    auto& factory = *ComponentFactory::Instance();
    // The number in the braces goes to the tile's constructor and becomes its index; the style
    // itself gives the position.
    auto tile3 =
        std::dynamic_pointer_cast<RoleItem>(factory.creatCustomObject("mainloadingii.register.RoleItem3", {Value(3)}));
    ASSERT_TRUE(tile3);
    EXPECT_EQ(tile3->x(), 211);
    EXPECT_EQ(tile3->y(), 14);
    EXPECT_EQ(tile3->index(), 3);
    EXPECT_EQ(getMember(tile3, "index").toInt32(), 3);
    EXPECT_TRUE(tile3->buttonMode());
    // With the children closed to the mouse, the tile itself is the target of a click, whichever
    // of its parts lies under the pointer.
    EXPECT_FALSE(tile3->mouseChildren());
    // This tile belongs to no screen, so the test has to take it down itself.
    tile3->dispose();

    auto field = std::dynamic_pointer_cast<FilterFrameText>(
        factory.creatComponentByStylename("mainloadingii.register.InputTxt"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->type(), "input");
    EXPECT_TRUE(field->selectable());
    EXPECT_EQ(field->x(), 249);
    EXPECT_EQ(field->y(), 40);
    EXPECT_EQ(field->width(), 227);
    EXPECT_EQ(field->height(), 32);
    // The fields of the format are optional. One that the style left unset falls back to 0 or an
    // empty text and fails the comparison.
    const TextFormat f = field->defaultTextFormat();
    EXPECT_EQ(f.font.value_or(""), "Arial");
    EXPECT_EQ(f.size.value_or(0), 18);
    EXPECT_EQ(f.color.value_or(0), 0xFDDF50u);
    EXPECT_EQ(f.align.value_or(""), "center");
    ASSERT_EQ(field->filterList().size(), 1u);
    auto glow = std::dynamic_pointer_cast<GlowFilter>(field->filterList()[0]);
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->color, 0x000000u);
    EXPECT_EQ(glow->alpha, 1);
    EXPECT_EQ(glow->blurX, 5);
    EXPECT_EQ(glow->blurY, 5);
    EXPECT_EQ(glow->strength, 3);
}

TEST_F(CreationScreen, TheScreenStandsInItsOrderWithTheNamePanelHiddenAndTheStarsPlaying) {
    ready();
    showScreen();
    ASSERT_TRUE(view->back() && view->backStarEffect() && view->chooseView() && view->infoView() &&
                view->inputNameView());
    // The index is also the drawing order: the background lies at the bottom and the name panel
    // above everything else.
    EXPECT_EQ(view->getChildIndex(view->back()), 0);
    EXPECT_EQ(view->getChildIndex(view->backStarEffect()), 1);
    EXPECT_EQ(view->getChildIndex(view->chooseView()), 2);
    EXPECT_EQ(view->getChildIndex(view->infoView()), 3);
    EXPECT_EQ(view->getChildIndex(view->inputNameView()), 4);
    EXPECT_EQ(choose().x(), 342);
    EXPECT_EQ(choose().y(), 89);
    EXPECT_EQ(view->infoView()->x(), 30);
    EXPECT_EQ(names().x(), 371);
    EXPECT_EQ(names().y(), 173);
    EXPECT_FALSE(names().visible());
    EXPECT_TRUE(names().enterGame()->enable());
    EXPECT_TRUE(names().backBtn()->enable());
    EXPECT_TRUE(view->backStarEffect()->isPlaying());
    // The choice panel's order, bottom to top.
    std::vector<DisplayObjectRef> order;
    for (int i = 0; i < choose().numChildren(); ++i) order.push_back(choose().getChildAt(i));
    // Thirteen children: one at the bottom, the six tiles at the indices 1 to 6, five more, and
    // the confirm button on top. The loop below relies on a tile's index being equal to its role.
    ASSERT_EQ(order.size(), 1u + 6u + 3u + 2u + 1u);
    for (int role = 1; role <= 6; ++role) EXPECT_EQ(order[static_cast<std::size_t>(role)], tile(role)) << role;
    EXPECT_EQ(order.back(), choose().confirmBtn());
    // Each tile: veil, select clip, effect clip, hit area; the select clip
    // unseen and stopped, the effect's content stopped on frame 1.
    for (int role = 1; role <= 6; ++role) {
        auto t = tile(role);
        ASSERT_TRUE(t->mask() && t->selectClip() && t->effectClip() && t->hitShape()) << role;
        EXPECT_EQ(t->getChildIndex(t->mask()), 0);
        EXPECT_EQ(t->getChildIndex(t->hitShape()), 3);
        EXPECT_EQ(t->hitArea(), t->hitShape());
        // The default tile is left out because it already has the chosen look, so its clips need
        // not be at rest.
        if (t != view->currentSelectRole()) {
            EXPECT_EQ(t->selectClip()->alpha(), 0) << role;
            EXPECT_FALSE(t->selectClip()->isPlaying()) << role;
            EXPECT_EQ(t->effectContent()->currentFrame(), 1) << role;
            EXPECT_FALSE(t->effectContent()->isPlaying()) << role;
        }
    }
    // The alert line starts with its first text, here in English: the
    // translation table is not set up.
    EXPECT_EQ(names().alertText(), englishAlert(kDescribt01));
}

TEST_F(CreationScreen, TheDefaultRoleIsOneOfTheRolesTwoFourAndSixAndItsPortraitComesInAlone) {
    ready();
    std::set<int> seen;
    // Each seed gets a screen of its own, since the default role is drawn when the screen is
    // built. The seeds are fixed, so the set of roles seen is the same on each run.
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        util::Random::global().seed(seed);
        showScreen();
        auto current = view->currentSelectRole();
        ASSERT_TRUE(current) << seed;
        seen.insert(current->index());
        EXPECT_EQ(view->infoView()->preIndex(), current->index());
        const auto change = view->infoView()->changeMc();
        // The first container holds the portrait that leaves. A new screen has none, so it stays
        // empty and the new portrait goes to the second one alone.
        EXPECT_EQ(portraitIn(change, "contain_1"), "");
        EXPECT_EQ(portraitIn(change, "contain_2"),
                  "asset.mainloadingii.register.RoleIcon_" + std::to_string(current->index()));
        view->dispose();
        view.reset();
    }
    EXPECT_EQ(seen, (std::set<int>{2, 4, 6}));
}

TEST_F(CreationScreen, ChangingTheRoleSwapsTheTilesLooksAndReplaysThePortraitTransition) {
    ready();
    showScreen();
    frames(20);
    // Neither role 5 nor role 3 can be the default, so both taps are real changes, and the old and
    // the new portrait are known for any draw.
    auto t5 = tile(5), t3 = tile(3);
    tap(drawnPointOf(t5));
    frames(15);
    ASSERT_EQ(view->currentSelectRole(), t5);
    tap(drawnPointOf(t3));
    EXPECT_EQ(view->currentSelectRole(), t3);
    EXPECT_EQ(view->preSelectRole(), t5);
    const auto change = view->infoView()->changeMc();
    EXPECT_EQ(portraitIn(change, "contain_1"), "asset.mainloadingii.register.RoleIcon_5");
    EXPECT_EQ(portraitIn(change, "contain_2"), "asset.mainloadingii.register.RoleIcon_3");
    EXPECT_EQ(view->infoView()->oldIcon()->x(), -158);
    // tap() already runs one frame, so a transition that started again may stand on frame 1 or 2.
    EXPECT_LE(change->currentFrame(), 2);
    EXPECT_TRUE(change->isPlaying());
    // Veil out in 0.2 s, then the select look in over the next 0.2 s, which
    // then plays with the effect's burst; the old tile the other way round.
    frames(6, 40);
    // Six frames of 40 ms are 240 ms: the first 0.2 s are over and the second are not. The veils
    // have changed, but neither select clip plays yet.
    EXPECT_EQ(t3->mask()->alpha(), 0);
    EXPECT_EQ(t5->mask()->alpha(), 1);
    EXPECT_FALSE(t3->selectClip()->isPlaying());
    EXPECT_FALSE(t5->selectClip()->isPlaying());
    EXPECT_EQ(t5->selectClip()->currentFrame(), 1);
    EXPECT_EQ(t5->effectContent()->currentFrame(), 1);
    // Another 240 ms bring the total to about 480 ms, past the end of the second step at 400 ms.
    frames(6, 40);
    EXPECT_EQ(t3->selectClip()->alpha(), 1);
    EXPECT_EQ(t5->selectClip()->alpha(), 0);
    EXPECT_TRUE(t3->selectClip()->isPlaying());
    // The burst may already have finished, so having moved past frame 1 counts as well as still
    // playing.
    EXPECT_TRUE(t3->effectContent()->isPlaying() || t3->effectContent()->currentFrame() > 1);
    // The transition ends on its last frame and stays there; so does the burst.
    frames(40);
    EXPECT_FALSE(change->isPlaying());
    EXPECT_EQ(change->currentFrame(), change->totalFrames());
    EXPECT_EQ(t3->effectContent()->currentFrame(), t3->effectContent()->totalFrames());
    // The tile already chosen changes nothing.
    tap(drawnPointOf(t3));
    frames(10);
    EXPECT_EQ(view->currentSelectRole(), t3);
    // The previous role stays 5. A second press on the same tile must not make role 3 its own
    // predecessor, nor replay the transition.
    EXPECT_EQ(view->preSelectRole(), t5);
    EXPECT_EQ(portraitIn(change, "contain_1"), "asset.mainloadingii.register.RoleIcon_5");
    EXPECT_EQ(change->currentFrame(), change->totalFrames());
    shot("register-portrait.png");
}

TEST_F(CreationScreen, TilesAreDeafOverTheirTransparentCorners) {
    ready();
    showScreen();
    frames(20);
    auto t1 = tile(1), t6 = tile(6); // the first is never the default
    ASSERT_NE(view->currentSelectRole(), t1);
    const auto chosen = view->currentSelectRole();
    // The upper left corner of the first tile and the lower right one of the
    // last: no other tile lies under them.
    const std::pair<RoleItemRef, Point> corners[] = {{t1, onStage(t1, 4, 40)}, {t6, cornerOf(t6)}};
    // Hovering a tile sets its alpha to 0.5, so an alpha of 1 shows that the pointer does not
    // count as being over it. The pointer moves before the press, which checks hovering and
    // clicking separately.
    for (const auto& [t, corner] : corners) {
        host->moveTo(corner.x, corner.y);
        frames(1);
        EXPECT_EQ(t->alpha(), 1) << t->index();
        tap(corner);
        EXPECT_EQ(view->currentSelectRole(), chosen) << t->index();
    }
    const Point drawn = drawnPointOf(t1);
    host->moveTo(drawn.x, drawn.y);
    frames(1);
    EXPECT_EQ(t1->alpha(), 0.5);
    // Moving from the drawn part to the corner must end the hover look, although the pointer is
    // still within the tile's box.
    host->moveTo(corners[0].second.x, corners[0].second.y);
    frames(1);
    EXPECT_EQ(t1->alpha(), 1);
    tap(drawn);
    EXPECT_EQ(view->currentSelectRole(), t1);
}

TEST_F(CreationScreen, ConfirmAndBackSwapThePanelsAndTheFieldGetsTheFocus) {
    ready();
    showScreen();
    frames(10);
    const auto panel = view->chooseView();
    const auto namePanel = view->inputNameView();
    // Taken before the press, because the button moves away with its panel during the transition.
    const Point button = centreOf(choose().confirmBtn());
    const double start = Runtime::instance().nowMs();
    host->tap(button.x, button.y);
    double chooseGoneAt = -1, nameShownAt = -1;
    bool blurredHalfway = false;
    // Samples the panels every 10 ms of virtual time. The two times start at -1, meaning not seen
    // yet, and keep the first sample at which the change shows.
    while (Runtime::instance().nowMs() - start < 1500) {
        frames(1, 10);
        const double t = Runtime::instance().nowMs() - start;
        // With steps of 10 ms, one sample falls into this window, halfway through the 600 ms that
        // the choice panel takes to go.
        if (t >= 300 && t < 310) {
            blurredHalfway =
                PanelTransition::blurX(*panel) > 24 && PanelTransition::blurY(*panel) > 4.8 && panel->alpha() < 0.21;
        }
        if (chooseGoneAt < 0 && !panel->visible()) chooseGoneAt = t;
        if (nameShownAt < 0 && namePanel->visible()) nameShownAt = t;
    }
    EXPECT_TRUE(blurredHalfway);
    // The bounds allow for the sampling: the change has to be seen within two steps after the 600
    // ms.
    EXPECT_GE(chooseGoneAt, 600);
    EXPECT_LT(chooseGoneAt, 620);
    // The hidden panel rests in the end state of its transition, moved, shrunk and blurred. Coming
    // back therefore has to restore each of these values, which the end of the test checks.
    EXPECT_EQ(panel->x(), 1000);
    EXPECT_EQ(panel->y(), 20);
    EXPECT_NEAR(panel->scaleX(), 0.3, 1e-9);
    EXPECT_NEAR(PanelTransition::blurX(*panel), 171, 1e-9);
    // The name panel appears about 200 ms after the choice panel has gone, so the two are not
    // visible at the same time.
    EXPECT_GE(nameShownAt, 800);
    EXPECT_LT(nameShownAt, 820);
    EXPECT_EQ(namePanel->x(), 371);
    EXPECT_EQ(namePanel->y(), 173);
    EXPECT_EQ(stage->focus(), namePanel->inputTxt());
    shot("register-name-empty.png");

    // Back: the name panel goes, the choice panel comes back to its place.
    tap(centreOf(namePanel->backBtn()));
    frames(40);
    EXPECT_FALSE(namePanel->visible());
    EXPECT_TRUE(panel->visible());
    EXPECT_EQ(panel->x(), 342);
    EXPECT_EQ(panel->y(), 89);
    EXPECT_EQ(panel->scaleX(), 1);
    EXPECT_EQ(panel->alpha(), 1);
    // The blur filter has to be removed, not just set to zero, for the list to be empty.
    EXPECT_TRUE(panel->filterList().empty());
}

TEST_F(CreationScreen, TwoConfirmsWithinAThirdOfASecondEndWithOnePanelShown) {
    ready();
    showScreen();
    frames(10);
    const Point button = centreOf(choose().confirmBtn());
    host->tap(button.x, button.y);
    frames(5, 40); // 0.2 s: the choice panel is fading but still there
    // Makes sure that the second press falls into the running transition; on a hidden panel it
    // would prove nothing.
    ASSERT_TRUE(choose().visible());
    host->tap(button.x, button.y);
    frames(50);
    EXPECT_FALSE(choose().visible());
    EXPECT_TRUE(names().visible());
    EXPECT_EQ(names().x(), 371);
    EXPECT_EQ(names().alpha(), 1);
}

TEST_F(CreationScreen, AfterSetOtherVisibleFalseOnlyTheNamePanelsBackgroundClipShows) {
    ready();
    showScreen();
    toNamePanel();
    auto& panel = names();
    panel.setOtherVisible(false);
    int shown = 0;
    // Counts over all children, so a part added to the panel but forgotten by setOtherVisible()
    // shows up as a second visible one.
    for (int i = 0; i < panel.numChildren(); ++i) shown += panel.getChildAt(i)->visible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(panel.getChildAt(0)->visible());
    EXPECT_EQ(panel.numChildren(), 7);
    for (const DisplayObjectRef& part :
         {DisplayObjectRef(panel.inputTxt()), DisplayObjectRef(panel.enterGame()), DisplayObjectRef(panel.backBtn())})
        EXPECT_FALSE(part->visible());
    shot("register-name-done.png");
    panel.setOtherVisible(true);
    for (int i = 0; i < panel.numChildren(); ++i) EXPECT_TRUE(panel.getChildAt(i)->visible());
}

TEST_F(CreationScreen, TheNameFieldNeverKeepsMoreThanTwelveBytes) {
    ready();
    showScreen();
    toNamePanel();
    auto field = names().inputTxt();
    struct Case {
        const char* name;
        std::vector<std::string> typed; // each a change of its own (a key or a paste)
        const char* field;
        const char* accepted;
    };
    // Each change is checked against the text accepted before it. "abcdefghijk" with "ç" is 11 + 2
    // = 13 bytes and is undone. In the last case " abcdefghijkl" counts 12 bytes once trimmed and
    // stays in the field with its blank; then "m" makes 13, and the trimmed text is put back, so
    // the blank is gone.
    const Case cases[] = {
        {"a 13th byte is undone, and again", {"abcdefghijkl", "m", "n"}, "abcdefghijkl", "abcdefghijkl"},
        {"a two-byte letter past 11 bytes", {"abcdefghijk", "ç"}, "abcdefghijk", "abcdefghijk"},
        {"a two-byte letter up to 12 bytes", {"abcdefghij", "ç"}, "abcdefghijç", "abcdefghijç"},
        {"a paste within the limit keeps its blanks", {" ab "}, " ab ", "ab"},
        {"a paste over 12 bytes is undone as a whole", {"abcdefghijklmnopq"}, "", ""},
        {"a paste over 12 bytes after a name", {"Aure", "lia do Vale Alto"}, "Aure", "Aure"},
        {"four CJK characters, then a fifth letter", {"中文名字", "a"}, "中文名字", "中文名字"},
        {"a restored text has no outer blanks", {" abcdefghijkl", "m"}, "abcdefghijkl", "abcdefghijkl"},
    };
    for (const auto& c : cases) {
        // The field is empty, and so is the last accepted text.
        ASSERT_EQ(field->text(), "") << c.name;
        ASSERT_EQ(names().txtChange(), "") << c.name;
        for (const auto& change : c.typed) {
            host->type(change); // one change of the field, a key or a paste
            frames(1);
        }
        EXPECT_EQ(field->text(), c.field) << c.name;
        EXPECT_EQ(names().txtChange(), c.accepted) << c.name;
        // The limit holds for the trimmed text in bytes, not for the raw field, which may be
        // longer by its outer blanks.
        EXPECT_LE(com::quillsen::utils::StringUtils::checkStringLength(
                      com::quillsen::utils::StringUtils::trim(field->text())),
                  12)
            << c.name;
        // Cleared through the field's own editing, so the limit sees it.
        field->setSelection(0, field->length());
        host->key(static_cast<int>(Keyboard::BACKSPACE));
        frames(1);
    }
}

TEST_F(CreationScreen, TheNameCheckShowsItsAlertAndSendsNothingUntilTheNamePasses) {
    ready();
    translations(creationtest::alertTexts("zh_cn"));
    standInWordFilter();
    // An empty address: a name that passes is refused at once, without
    // message, and nothing goes anywhere.
    ComponentSetting::REQUEST_PATH = "";
    showScreen();
    toNamePanel();
    // Gives the translated text of an id. The expected alerts join two of them directly, so any
    // space between the sentences has to be part of the texts.
    auto tr = [](const char* id) { return manager::LanguageMgr::GetTranslation(id); };
    struct Case {
        const char* name;
        std::string alert;
    };
    const Case cases[] = {
        {"", tr(kDescribt02) + tr(kDescribt09)},
        {"     ", tr(kDescribt02) + tr(kDescribt09)},
        {"abc", tr(kDescribt03) + tr(kDescribt09)},
        {"abcd", ""},
        {"abcdefghijkl", ""},
        {"abcdefghijklm", tr(kDescribt04) + tr(kDescribt09)}, // 13 bytes, set by code past the live limit
        {"中文名字a", tr(kDescribt04) + tr(kDescribt09)},     // 13 bytes in 5 characters
        {"中文名字", ""},
        {"ab#cd", tr(kDescribt05)},
        {"x$yz", tr(kDescribt05)},
        {"oadmino", tr(kDescribt05)},
        {"[Equipe]1", tr(kDescribt05)},
        {"Equipe11", ""}, // the channel name outside brackets is a name like any
    };
    for (const auto& c : cases) {
        // A name that passes ends with an empty alert, so the marker is needed to show that the
        // press had an effect at all.
        names().setAlertTxt("(before)");
        names().inputTxt()->setText(c.name);
        pressEnter();
        EXPECT_EQ(names().alertText(), c.alert) << c.name;
        // With the empty address the refusal comes within the frame that pressEnter() runs, so the
        // button is already enabled again.
        EXPECT_TRUE(names().enterGame()->enable()) << c.name;
    }
    // Nothing waits in the loader's queue, although several of the names passed the check.
    EXPECT_TRUE(com::quillsen::loader::LoaderManagerII::instance()->waiting().empty());
    // Only Enter counts among the keys; a click on the button checks too.
    names().inputTxt()->setText("abc");
    names().setAlertTxt("(before)");
    host->key('A');
    frames(1);
    EXPECT_EQ(names().alertText(), "(before)");
    tap(centreOf(names().enterGame()));
    EXPECT_EQ(names().alertText(), tr(kDescribt03) + tr(kDescribt09));
    // While the button is disabled (a request pending), Enter does nothing.
    names().enterGame()->setEnable(false);
    names().setAlertTxt("(before)");
    pressEnter();
    EXPECT_EQ(names().alertText(), "(before)");
}

TEST_F(CreationScreen, AlertsWithoutATranslationShowTheirEnglishText) {
    ready("en");
    showScreen();
    toNamePanel();
    // No translations are set up in this test, so the texts come from englishAlert(). The first
    // one is shown before anything is typed.
    EXPECT_EQ(names().alertText(), englishAlert(kDescribt01));
    names().inputTxt()->setText("ab");
    pressEnter();
    EXPECT_EQ(names().alertText(), englishAlert(kDescribt03) + englishAlert(kDescribt09));
}

TEST_F(CreationScreen, WithoutTheModuleEveryPartIsSkippedWithATraceAndNothingThrows) {
    setupSheet(); // the sheet, but no module behind it
    // The capture has to start before the screen is built, because the skipped parts are traced
    // while it is being built.
    util::TraceCapture traces;
    ASSERT_NO_THROW(showScreen());
    frames(30);
    EXPECT_TRUE(uncaught.empty());
    const auto lines = traces.lines();
    // Looks for the style's name anywhere in a line, so the wording of the trace may change as
    // long as the name stays in it.
    auto traced = [&](const std::string& style) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(style) != std::string::npos; });
    };
    for (const char* style :
         {MainFigureView::BACK, MainFigureView::STAR, ChooseView::BACK, ChooseView::ALERT_BACK, ChooseView::ALERT_TXT,
          ChooseView::CONFIRM_BTN, "asset.mainloadingii.register.JobIcon_2", RoleItem::MASK, RoleItem::SELECT,
          RoleItem::EFFECT, RoleInfoView::CHANGE_MC, InputNameView::BACK, InputNameView::ROLE_NAME_IMG,
          InputNameView::INPUT_BACK, InputNameView::ENTER_BTN, InputNameView::BACK_BTN})
        EXPECT_TRUE(traced(style)) << style;
    // The views the shell owns are there, their pictures not: a tile without
    // its veil has no hit area.
    ASSERT_TRUE(view->chooseView() && view->infoView() && view->inputNameView());
    EXPECT_FALSE(view->back());
    for (int role = 1; role <= 6; ++role) {
        ASSERT_TRUE(tile(role)) << role;
        EXPECT_FALSE(tile(role)->mask()) << role;
        EXPECT_FALSE(tile(role)->hitShape()) << role;
        EXPECT_FALSE(tile(role)->hitArea()) << role;
    }
    // The default role is still chosen, and its portrait is skipped.
    ASSERT_TRUE(view->currentSelectRole());
    // The tiles themselves exist without their pictures, so the draw still has its three
    // candidates, and each of them has an even index.
    EXPECT_EQ(view->currentSelectRole()->index() % 2, 0);
    EXPECT_FALSE(view->infoView()->newIcon());
}

TEST_F(CreationScreen, WithTilesMissingTheDefaultIsDrawnAmongTheOthersOrNoneAndConfirmDoesNothingWithoutARole) {
    loadModule();
    std::string sheet = RegisterUIConfig::sheetText();
    // Cuts the whole element of a style out of the sheet text, from the "<" before its name to the
    // "/>" after it. This works for elements that close themselves, and the ASSERT stops the cut
    // when the style is not found.
    auto drop = [&](const std::string& style) {
        const auto at = sheet.find("stylename=\"" + style + "\"");
        ASSERT_NE(at, std::string::npos) << style;
        const auto begin = sheet.rfind('<', at), end = sheet.find("/>", at) + 2;
        sheet.erase(begin, end - begin);
    };
    drop("mainloadingii.register.RoleItem2");
    drop("mainloadingii.register.RoleItem4");
    ComponentFactory::Instance()->setup(std::string_view(sheet));
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        util::Random::global().seed(seed);
        showScreen();
        // A tile that is not built leaves an empty place in the list, so the other roles keep
        // their positions.
        EXPECT_FALSE(tile(2));
        EXPECT_FALSE(tile(4));
        ASSERT_TRUE(view->currentSelectRole()) << seed;
        // Of the three candidates just role 6 is left, so the result must be the same for each
        // seed.
        EXPECT_EQ(view->currentSelectRole()->index(), 6) << seed;
        view->dispose();
        view.reset();
    }

    // A sheet with none of the roles 2, 4 and 6: no default role.
    ComponentFactory::resetForTests();
    // The text has already lost the roles 2 and 4, so this cut takes away the last candidate.
    drop("mainloadingii.register.RoleItem6");
    ComponentFactory::Instance()->setup(std::string_view(sheet));
    showScreen();
    EXPECT_FALSE(view->currentSelectRole());
    EXPECT_FALSE(view->infoView()->newIcon());
    confirm();
    frames(40);
    EXPECT_TRUE(choose().visible());
    EXPECT_EQ(choose().x(), 342);
    EXPECT_FALSE(names().visible());
    // Nor does a name go without a role.
    ComponentSetting::REQUEST_PATH = "http://127.0.0.1:9/game/";
    names().inputTxt()->setText("Aurelia");
    names().setAlertTxt("(before)");
    // The name panel is still hidden and cannot be reached with the pointer, so the click is sent
    // straight to the button.
    names().enterGame()->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    EXPECT_EQ(names().alertText(), "(before)");
    EXPECT_TRUE(com::quillsen::loader::LoaderManagerII::instance()->waiting().empty());
    EXPECT_TRUE(names().enterGame()->enable());
}

TEST_F(CreationScreen, DisposingTheScreenTakesEveryPartDownAndLeavesTheStage) {
    ready();
    showScreen();
    frames(5);
    // These references outlive the screen's own, which makes it possible to look at the parts
    // after dispose().
    auto chooseView = view->chooseView();
    auto t = tile(2);
    auto namePanel = view->inputNameView();
    confirm();
    // Three frames after the press the transition is still running, so dispose() meets panels in
    // motion.
    frames(3);
    view->dispose();
    EXPECT_FALSE(view->parent());
    EXPECT_EQ(view->numChildren(), 0);
    EXPECT_TRUE(chooseView->isDie);
    EXPECT_TRUE(t->isDie);
    EXPECT_TRUE(namePanel->isDie);
    EXPECT_FALSE(chooseView->parent());
    frames(40); // the transitions of disposed panels end without effect
    EXPECT_TRUE(uncaught.empty());
    EXPECT_EQ(createdCalls, 0);
}

// Each language in a fresh domain: the first definition of a picture class wins.
TEST_F(CreationScreen, PicturesOfTheDefaultChoiceTheNameEntryAndAnAlertInPortuguese) {
    ready("zh_cn");
    translations(creationtest::alertTexts("zh_cn"));
    // A fixed seed keeps the default role, and with it the picture, the same from run to run.
    util::Random::global().seed(3);
    showScreen();
    frames(30);
    shot("register-choice.png");
    toNamePanel();
    typeName("Aurelia");
    frames(5);
    shot("register-name.png");
    names().inputTxt()->setText("abc");
    pressEnter();
    frames(5);
    // The line joins two texts, the one for the verdict and the hint about the length that follows
    // it.
    EXPECT_EQ(names().alertText(), "O nome é curto demais. Use de 4 a 12 letras.");
    shot("register-alert-pt.png");
}

TEST_F(CreationScreen, APictureOfAnAlertInEnglish) {
    ready("en");
    translations(creationtest::alertTexts("en"));
    showScreen();
    toNamePanel();
    // Set by code because typing could not get there: the live limit would undo the 13th byte.
    names().inputTxt()->setText("abcdefghijklm");
    pressEnter();
    frames(5);
    EXPECT_EQ(names().alertText(), "The name is too long. Use 4 to 12 letters.");
    shot("register-alert-en.png");
}

TEST_F(CreationScreen, APictureOfTheProgressPanelOverTheScreen) {
    ready();
    showScreen();
    toNamePanel();
    // Brings the name panel into the state it has after an accepted name, with just its background
    // left under the progress panel.
    names().setOtherVisible(false);
    auto panel =
        std::dynamic_pointer_cast<MovieClip>(domain->getDefinition("asset.loading.MainLoadingAssetII")->construct());
    ASSERT_TRUE(panel);
    panel->setX(173);
    panel->setY(-248);
    view->addChild(panel);
    // The clip has 100 frames, so frame 37 stands for the 37% written in the text below.
    getMember(getMember(panel, "progressBarMc").toObject(), "pro").as<MovieClip>()->gotoAndStop(37);
    getMember(panel, "loadPro").as<TextField>()->setText("Total   37%");
    getMember(getMember(panel, "childProgressBarMc").toObject(), "pro").as<MovieClip>()->gotoAndStop(50);
    getMember(panel, "childLoadPro").as<TextField>()->setText("Preparando o mundo     50%");
    frames(3);
    shot("register-progress-panel.png");
    // The panel lies inside the screen.
    const Rectangle shown = panel->getBounds(*stage);
    // The bounds are measured in stage coordinates and compared with the 1000 by 600 of the
    // screen's background. They take in the panel's drawn content, which is why the panel can fit
    // although its own y is negative.
    EXPECT_GE(shown.x, 0);
    EXPECT_GE(shown.y, 0);
    EXPECT_LE(shown.x + shown.width, 1000);
    EXPECT_LE(shown.y + shown.height, 600);
}
