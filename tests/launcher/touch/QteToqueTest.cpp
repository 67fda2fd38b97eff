// The quick-time swipe adapter on the stand-in battle's real panel: strokes
// become arrow keys the panel answers at once, the row is re-laid for
// fingers, the legend speaks the game's language, and the trail is coloured
// by the key's result.
#include "launcher/touch/Toque.h"

#include "platform/display/Bitmap.h"
#include "platform/display/Filters.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ambrel;
using launcher::QteToque;
using touchtest::Toque;

namespace {

// One displacement and its answer. x grows to the right and y downwards, so a negative dy is a
// stroke up.
struct Direction {
    const char* name;
    double dx, dy;
    // One of W, A, S and D, or 0 when the displacement gives no direction.
    char expected;
};

class StrokeDirection : public ::testing::TestWithParam<Direction> {};

TEST_P(StrokeDirection, IsTheDominantAxisPastTheThreshold) {
    const auto& c = GetParam();
    EXPECT_EQ(QteToque::direcao(c.dx, c.dy), c.expected) << c.name;
}

// The longer axis must reach 50 and be at least 1.4 times the shorter. For 60 by 40, 1.4 * 40 =
// 56, which 60 passes; for 60 by 45 it is 63, which 60 does not. At 70 by 50 the two sides are
// equal and the stroke still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeDirection,
    ::testing::Values(Direction{"49px right: short", 49, 0, 0}, Direction{"50px right: counts", 50, 0, 'D'},
                      Direction{"60 right 40 down: 60 >= 56", 60, 40, 'D'},
                      Direction{"60 right 45 down: 63 > 60, 45 < 50", 60, 45, 0},
                      Direction{"70 right 50 down: exactly 1.4", 70, 50, 'D'}, Direction{"left", -80, 10, 'A'},
                      Direction{"up", 5, -60, 'W'}, Direction{"down", -20, 90, 'S'},
                      Direction{"diagonal: neither", 60, 60, 0}, Direction{"60 down 45 right", 45, 60, 0}),
    [](const auto& info) {
        // googletest refuses parameter names with characters other than letters, digits and
        // underscores, so the readable descriptions are rewritten: "49px right: short" becomes
        // "49px_right__short". Two descriptions that differ only in punctuation of the same length
        // would collide.
        std::string n;
        // The characters go to isalnum as unsigned char, because a negative char would be
        // undefined behaviour there.
        for (char ch : std::string(info.param.name))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST(QteToqueKeys, EachDirectionSendsItsArrowKey) {
    EXPECT_EQ(QteToque::tecla('W'), 38u);
    EXPECT_EQ(QteToque::tecla('S'), 40u);
    EXPECT_EQ(QteToque::tecla('A'), 37u);
    EXPECT_EQ(QteToque::tecla('D'), 39u);
    // A letter that is no direction gives 0, meaning no key.
    EXPECT_EQ(QteToque::tecla('X'), 0u);
}

class QuickTime : public Toque {
protected:
    // The panel the stand-in battle opened.
    std::shared_ptr<DisplayObjectContainer> openPanel() {
        // hooks() copies `language` at this moment, so a test that wants another language sets it
        // before calling openPanel().
        brevan::openChallenge(hooks());
        auto panel = std::dynamic_pointer_cast<DisplayObjectContainer>(QteToque::painel());
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. A
        // failure therefore hands back null, and callers that go on to use the panel assert it
        // themselves.
        EXPECT_TRUE(panel) << "the adapter took the panel as it came onto the stage";
        return panel;
    }
    // Counts the slots marked right at any depth, reading `isRight` by name through getMember as a
    // Boolean conversion.
    static int rightSlots(const DisplayObjectContainer& panel) {
        int n = 0;
        // A std::function so that the lambda can call itself through the captured reference.
        std::function<void(const DisplayObjectContainer&)> walk = [&](const DisplayObjectContainer& c) {
            for (auto& child : c.children()) {
                // A slot is counted and not descended into; any other container is searched
                // further.
                if (child->qualifiedClassName() == "simplegame.qte::QteItem")
                    n += getMember(child, "isRight").toBoolean() ? 1 : 0;
                else if (auto* sub = child->asContainer()) walk(*sub);
            }
        };
        walk(panel);
        return n;
    }
};

TEST_F(QuickTime, StrokesAnswerThePanelOneKeyPerChangeOfDirection) {
    recordKeys();
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    // Left first: the panel asks for up, so the key is wrong.
    stroke({{800, 300}, {760, 300}, {730, 302}});
    EXPECT_EQ(keys, std::vector<int>{37});
    EXPECT_EQ(rightSlots(*panel), 0);
    // The stroke up to the key is red; the release adds one more point.
    ASSERT_GE(QteToque::pontos().size(), 4u);
    // The loop stops before the last point, the one the release added after the key had been
    // judged.
    for (std::size_t i = 0; i + 1 < QteToque::pontos().size(); ++i)
        EXPECT_EQ(QteToque::pontos()[i].c, QteToque::ERRADO) << i;
    EXPECT_TRUE(QteToque::pontos().front().novo);
    for (auto& f : QteToque::faiscas()) EXPECT_EQ(f.c, QteToque::ERRADO) << "the live sparks turn red too";
    // One stroke that turns: up, right, down, left; each turn one key.
    stroke({{800, 400}, {800, 370}, {800, 340}, {830, 340}, {870, 340}, {870, 380}, {870, 400}, {830, 400},
            {800, 400}});
    EXPECT_EQ(keys, (std::vector<int>{37, 38, 39, 40, 37}));
    // The wrong key of the first stroke cost no slot: the panel still wanted up, and the four
    // turns then filled the row.
    EXPECT_EQ(rightSlots(*panel), 4);
    const auto& last = QteToque::pontos();
    EXPECT_EQ(last[last.size() - 2].c, QteToque::CERTO) << "the last segment, whose key was right, is green";
    EXPECT_FALSE(panel->filterList().empty()) << "the panel glows: finished";
    EXPECT_FALSE(QteToque::legendaMostrada()) << "the legend goes with the key that finished the panel";
    EXPECT_EQ(estado.back(), "Desafio vencido");

    // A finished panel starts no stroke.
    const auto points = QteToque::pontos().size();
    stroke({{800, 300}, {900, 300}});
    EXPECT_EQ(keys.size(), 5u);
    EXPECT_EQ(QteToque::pontos().size(), points);

    // 1500 ms later the panel is gone; once the trail faded the adapter lets go.
    Runtime::instance().advance(1400);
    // 1400 ms is still inside the 1500 ms the finished panel stays; the 200 ms that follow carry
    // the clock past it.
    EXPECT_TRUE(panel->stage());
    Runtime::instance().advance(200);
    // A frame has to run after the clock moved before the adapter's own state is checked.
    host->step();
    EXPECT_FALSE(panel->stage());
    EXPECT_FALSE(QteToque::painel());
    EXPECT_FALSE(QteToque::rastro()->stage());
    EXPECT_TRUE(QteToque::pontos().empty());
}

TEST_F(QuickTime, AStrokeThatGoesOnInOneDirectionSendsOneKey) {
    recordKeys();
    auto panel = openPanel();
    stroke({{700, 300}, {700, 180}}); // up 120 px in one move
    // 200 px in three moves of 60, 70 and 70. Each is long enough for a key by itself, but the
    // direction does not change, so only the first sends one. It is wrong because the panel now
    // wants right.
    stroke({{700, 300}, {700, 240}, {700, 170}, {700, 100}});
    EXPECT_EQ(keys, (std::vector<int>{38, 38})) << "one key per stroke, the second one wrong";
    // Short and ambiguous strokes send nothing.
    stroke({{700, 300}, {749, 300}});
    stroke({{700, 300}, {760, 345}});
    EXPECT_EQ(keys.size(), 2u);
    // 60 right, 40 down: right.
    stroke({{700, 300}, {760, 340}});
    EXPECT_EQ(keys.back(), 39);
    EXPECT_EQ(rightSlots(*panel), 2);
    // Right then down in one stroke: 39 then... the panel now wants down.
    stroke({{700, 300}, {760, 300}, {760, 360}});
    EXPECT_EQ(keys, (std::vector<int>{38, 38, 39, 39, 40}));
    EXPECT_EQ(rightSlots(*panel), 3);
}

TEST_F(QuickTime, APanelCarryingAFilterTakesNoStroke) {
    recordKeys();
    auto panel = openPanel();
    ASSERT_TRUE(QteToque::legendaMostrada());
    // Set from outside, without a key having finished anything, and with a kind of filter the
    // panel does not use for its end: the presence of a filter is what counts, not its type.
    panel->setFilters({std::make_shared<BlurFilter>()});
    stroke({{700, 300}, {700, 200}});
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(QteToque::pontos().empty());
    // No key was sent that could have removed the legend, so it is a frame that has to notice the
    // filter.
    host->step();
    EXPECT_FALSE(QteToque::legendaMostrada()) << "a panel with a filter counts as finished: the legend goes";
}

TEST_F(QuickTime, AnUnfinishedChallengeTurnsGreyAfterTenSecondsAndGoes) {
    recordKeys();
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    // Up is the first key the panel asks for, so one slot is right and the challenge stays open.
    stroke({{700, 300}, {700, 200}});
    EXPECT_EQ(rightSlots(*panel), 1);
    // The two advances bracket the ten seconds: 9990 ms is just before the end, 10010 ms just
    // after it.
    Runtime::instance().advance(9990);
    EXPECT_TRUE(panel->filterList().empty());
    Runtime::instance().advance(20);
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(panel->filterList().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ColorMatrixFilter>(panel->filterList()[0])) << "grey";
    EXPECT_EQ(estado.back(), "Desafio perdido");
    // No more keys are taken, by the panel or from strokes.
    stroke({{700, 300}, {760, 300}});
    EXPECT_EQ(keys.size(), 1u);
    Runtime::instance().advance(1500);
    EXPECT_FALSE(panel->stage());
}

TEST_F(QuickTime, TheRowIsReLaidForFingersAndTheViewGoesUp) {
    brevan::openChallenge(hooks());
    auto panel = std::dynamic_pointer_cast<DisplayObjectContainer>(QteToque::painel());
    ASSERT_TRUE(panel);
    // The panel's parent, not the panel, is what the adapter moves; the row and its companions are
    // re-laid inside it.
    auto view = panel->parent();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->qualifiedClassName(), "battle.qte::QteView");
    std::shared_ptr<DisplayObjectContainer> row;
    DisplayObjectRef effect, success, time;
    for (auto& c : panel->children()) {
        // The parts are found by the class names the adapter itself publishes, so the test follows
        // those constants.
        if (c->qualifiedClassName() == QteToque::LINHA) row = std::dynamic_pointer_cast<DisplayObjectContainer>(c);
        if (c->qualifiedClassName() == QteToque::EFEITO) effect = c;
        if (c->qualifiedClassName() == QteToque::SUCESSO) success = c;
    }
    // This one is a child of the view, beside the panel, and is not found among the panel's
    // children.
    for (auto& c : view->children())
        if (c->qualifiedClassName() == QteToque::TEMPO) time = c;
    ASSERT_TRUE(row && effect && success && time);
    ASSERT_EQ(row->numChildren(), 4);
    // Taken from the arrow itself, so the sums below follow its real width. With 44 the pitch is
    // 56 and the arrows stand at 0, 56, 112 and 168.
    const double w = row->getChildAt(0)->width();
    EXPECT_EQ(getMember(row, "spacing").toNumber(), 12);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(row->getChildAt(i)->x(), i * (w + 12));
    // The stand-in lays its 44 px arrows 2 apart from x 10: 14 further right.
    EXPECT_DOUBLE_EQ(row->x(), 10 + 14);
    // With 44 px arrows the row is 176 + 36 = 212 wide and starts at 24, so its centre is 24 + 106
    // = 130, and the time display goes to 100.
    const double width = 4 * w + 3 * 12, centre = row->x() + width / 2;
    EXPECT_DOUBLE_EQ(success->x(), centre);
    EXPECT_DOUBLE_EQ(time->x(), centre - 30);
    EXPECT_FALSE(effect->visible());
    // The view moved left by half the row's growth past its old right edge, and up by 30.
    const auto [gw, gh] = brevan::gameArea(*view);
    // The right edge of the old layout, 10 + 46 * 4 = 194 for 44 px arrows. The new edge is 24 +
    // 212 = 236, so the row grew by 42 and the view moves 21 to the left.
    const double oldRight = 10 + (w + 2) * 4;
    EXPECT_DOUBLE_EQ(view->x(), std::trunc((gw - 250) / 2) - (row->x() + width - oldRight) / 2);
    EXPECT_DOUBLE_EQ(view->y(), std::trunc(gh * 0.58) - 30);

    // Moved to another parent while current: not laid out again.
    const double y = view->y();
    // Removing and re-adding the view brings the same panel onto the stage a second time. A
    // repeated layout would shift the row by another 14 and the view up by another 30.
    auto layer = view->parent();
    layer->removeChild(view);
    stage->addChild(view);
    EXPECT_DOUBLE_EQ(view->y(), y);
    EXPECT_DOUBLE_EQ(row->x(), 10 + 14);
}

struct LegendCase {
    const char* language;
    const char* shown; // the picture's language, "" for none
};

class Legend : public QuickTime, public ::testing::WithParamInterface<LegendCase> {};

TEST_P(Legend, SpeaksTheGamesLanguageElseZhCn) {
    // Must come before openPanel(), which hands the language over when it opens the challenge.
    language = GetParam().language;
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    auto shown = std::dynamic_pointer_cast<Bitmap>(QteToque::legendaMostrada());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->bitmapData(), QteToque::legenda(GetParam().shown));
    EXPECT_EQ(shown->parent(), panel);
    // Children are drawn in index order, so the last index is the topmost.
    EXPECT_EQ(panel->getChildIndex(shown), panel->numChildren() - 1) << "on top of the panel";
    EXPECT_DOUBLE_EQ(shown->scaleX(), 0.5);
    // The picture is 440 wide and shown at half size, so half its shown width is the 110 taken off
    // the centre below.
    EXPECT_DOUBLE_EQ(shown->width(), 220);
    EXPECT_DOUBLE_EQ(shown->x(), 125 - 110) << "centred on getCenterPosX";
    EXPECT_DOUBLE_EQ(shown->y(), 46);
    EXPECT_TRUE(shown->smoothing());
    host->step();
    // The alpha moves between 0.6 and 1 from frame to frame, so the test checks the range, with a
    // margin for rounding, and not a value.
    EXPECT_GE(shown->alpha(), 0.6 - 1e-9);
    EXPECT_LE(shown->alpha(), 1.0 + 1e-9);
}

// es, tr and ar have a picture of their own. en and pt have none and must fall back to zh_cn.
INSTANTIATE_TEST_SUITE_P(Languages, Legend,
                         ::testing::Values(LegendCase{"es", "es"}, LegendCase{"tr", "tr"}, LegendCase{"ar", "ar"},
                                           LegendCase{"en", "zh_cn"}, LegendCase{"pt", "zh_cn"},
                                           LegendCase{"zh_cn", "zh_cn"}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(QuickTime, TheFourLegendsArePackagedAtTheirSize) {
    for (const char* code : QteToque::IDIOMAS) {
        auto bd = QteToque::legenda(code);
        ASSERT_TRUE(bd) << code;
        EXPECT_EQ(bd->width(), 440) << code;
        EXPECT_EQ(bd->height(), 120) << code;
    }
}

// Legend files that must not show: each leaves its language without one.
class BadLegends : public Toque {
protected:
    // The `false` keeps the packaged legends from being copied, so the package folder holds just
    // the files a test writes.
    BadLegends() : Toque({1600, 720}, false) {}
};

TEST(QteToqueLegendPictures, UndecodableOrOversizedPicturesAreAbsent) {
    auto ok = imagecodec::encodePng(BitmapData(440, 120, true, 0x80ff0000));
    EXPECT_TRUE(QteToque::decodificaLegenda(ok));
    EXPECT_FALSE(QteToque::decodificaLegenda({}));
    // 60 bytes keep the PNG signature and the whole header chunk, 33 bytes together, so the size
    // still reads as 440 x 120 and it is the picture data that is cut.
    EXPECT_FALSE(QteToque::decodificaLegenda(std::vector<std::uint8_t>(ok.begin(), ok.begin() + 60)))
        << "a cut picture";
    EXPECT_FALSE(QteToque::decodificaLegenda(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}));
    // The limit is 2048 on each side, tested one pixel beyond it on one axis at a time. The other
    // side stays at 4 so that it cannot be the cause; 2048 itself is accepted.
    EXPECT_FALSE(QteToque::decodificaLegenda(imagecodec::encodePng(BitmapData(2049, 4, true, 0))));
    EXPECT_FALSE(QteToque::decodificaLegenda(imagecodec::encodePng(BitmapData(4, 2049, true, 0))));
    EXPECT_TRUE(QteToque::decodificaLegenda(imagecodec::encodePng(BitmapData(2048, 4, true, 0))));
    // A header that claims a huge picture is refused before decoding.
    auto claim = ok;
    // Byte 16 is the top byte of the big-endian width in a PNG: 8 bytes of signature, 4 of chunk
    // length and 4 of chunk type come before it. 440 turns into more than two thousand million.
    claim[16] = 0x7f;
    EXPECT_FALSE(QteToque::decodificaLegenda(claim));
}

TEST_F(BadLegends, MissingUndecodableAndOversizedFilesLeaveNoLegend) {
    // A fresh process whose package holds: es fine, tr undecodable, ar too wide, zh_cn missing.
    testsupport::resetLauncherState();
    const std::filesystem::path dir = storage.app() / "assets" / "qte";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so each file is flushed and closed at the end of the statement,
    // before the adapter reads it.
    auto write = [&](const char* code, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / (std::string("legenda_") + code + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("es", imagecodec::encodePng(BitmapData(440, 120, true, 0xff00ff00)));
    write("tr", {1, 2, 3, 4});
    // A valid picture, but 2100 wide and so over the 2048 limit: it fails by size, while tr fails
    // by content.
    write("ar", imagecodec::encodePng(BitmapData(2100, 10, true, 0xff0000ff)));
    launcher::QteToque::inicia(stage, jogo);
    // The legends arrive on a later frame than inicia(), so without this step even es would not be
    // there yet.
    host->step();
    EXPECT_TRUE(QteToque::legenda("es"));
    EXPECT_FALSE(QteToque::legenda("tr"));
    EXPECT_FALSE(QteToque::legenda("ar"));
    EXPECT_FALSE(QteToque::legenda("zh_cn"));
    // Turkish has no legend of its own and there is no zh_cn one: none shows.
    language = "tr";
    brevan::openChallenge(hooks());
    // A missing legend does not stop the adapter from taking the panel.
    ASSERT_TRUE(QteToque::painel());
    EXPECT_FALSE(QteToque::legendaMostrada());
}

TEST_F(QuickTime, TheTrailFadesAndItsSparksAreBounded) {
    // Without a current panel a press starts no trail.
    openPanel();
    host->moveTo(600, 300);
    host->press(600, 300);
    // 60 moves of 8 px to the right, from 600 to 1080, with y switching between 303 and 300. The
    // last ends at (1080, 300), where the pointer is then released.
    for (int i = 1; i <= 60; ++i) host->moveTo(600 + i * 8, 300 + (i % 2) * 3);
    EXPECT_LE(QteToque::faiscas().size(), QteToque::FAISCAS_MAX);
    EXPECT_EQ(QteToque::faiscas().size(), QteToque::FAISCAS_MAX) << "every 8 px move emits one until the limit";
    ASSERT_TRUE(QteToque::rastro()->stage());
    // The trail is drawn on a frame, so one has to run before the graphics are looked at.
    host->step();
    EXPECT_FALSE(QteToque::rastro()->graphics()->empty());
    host->release(1080, 300);
    // 50 ms past the life of a point, so that even those added by the release have expired.
    Runtime::instance().advance(QteToque::VIDA + 50);
    host->step();
    EXPECT_TRUE(QteToque::pontos().empty());
    EXPECT_TRUE(QteToque::faiscas().empty());
    // The trail's surface leaves the stage with the panel, not when its points run out.
    EXPECT_TRUE(QteToque::rastro()->stage()) << "the panel is still there";
}

} // namespace
