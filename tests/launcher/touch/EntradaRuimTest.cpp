// The game's objects are outside code: the quick-time adapter reads their
// members by name and takes its fallback for a wrong type or a failing read.
#include "launcher/touch/Toque.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace ambrel;
using launcher::QteToque;
using touchtest::Toque;

namespace {

// A quick-time panel of another game: its centre is whatever `centre` holds.
class OddPanel : public Sprite {
public:
    // Left unset it is the undefined Value, which is itself one of the cases. It has to be filled
    // in before the panel goes onto the stage.
    Value centre;
    // Returns whatever the test stored, type and all. The text "throw" is the switch for a failing
    // read, so a failing centre can stand in the same table column as the other values.
    Value getCenterPosX() const {
        if (centre.isString() && centre.toString() == "throw") throw std::runtime_error("no centre");
        return centre;
    }
};

// A slot whose mark is any value; a key-down on the stage sets it to `onKey`.
class OddSlot : public Sprite {
public:
    // Kept as a Value, not a bool, so that the adapter is the one that has to convert it.
    Value mark;
    Value isRight() const { return mark; }
};

class OddGame : public Toque {
protected:
    // The base constructor has already installed the adapter on `jogo`; the second inicia() here
    // points it at `oddGame`. The classes are registered in `odd` first, so the names resolve by
    // the time the adapter is given that loader.
    OddGame() {
        ClassBuilder<OddPanel>("simplegame.qte.QTEComponent")
            .base(Sprite::kClassName)
            .method("getCenterPosX", &OddPanel::getCenterPosX)
            .registerIn(*odd);
        ClassBuilder<OddSlot>("simplegame.qte.QteItem")
            .base(Sprite::kClassName)
            .property("isRight", &OddSlot::isRight)
            .registerIn(*odd);
        oddGame = gameLoader(odd);
        launcher::QteToque::inicia(stage, oddGame);
    }

    // A panel of four 40 x 40 slots on the stage; a key marks the next slot with `onKey`.
    std::shared_ptr<OddPanel> show(Value centre, Value onKey) {
        auto panel = std::make_shared<OddPanel>();
        panel->centre = centre;
        // The background is wider than the row: the slots start at 0, 42, 84 and 126, and the last
        // one ends at 166 of 200.
        panel->graphics()->beginFill(0x303030);
        panel->graphics()->drawRect(0, 0, 200, 50);
        panel->graphics()->endFill();
        for (int i = 0; i < 4; ++i) {
            auto slot = std::make_shared<OddSlot>();
            slot->mark = Value(false);
            slot->graphics()->beginFill(0x808080);
            slot->graphics()->drawRect(0, 0, 40, 40);
            slot->graphics()->endFill();
            slot->setX(i * 42);
            panel->addChild(slot);
            slots.push_back(slot);
        }
        panel->setX(600);
        panel->setY(300);
        // Plays the game's part: each key-down marks the first slot, in row order, whose mark
        // converts to false. `onKey` is captured by value because the listener outlives this call.
        stage->addEventListener(KeyboardEvent::KEY_DOWN, listener<KeyboardEvent>([this, onKey](KeyboardEvent& e) {
                                    ++heard;
                                    for (auto& s : slots)
                                        if (!s->mark.toBoolean()) {
                                            // A mark that itself converts to false, such as the
                                            // empty text, leaves the slot open, so a further key
                                            // would land on the same slot again.
                                            s->mark = onKey;
                                            break;
                                        }
                                    // Only key 40, the down arrow, fails, and it does so after the
                                    // slot was marked and the call counted.
                                    if (e.keyCode == 40) throw std::runtime_error("the game's handler fails");
                                }));
        // Added last: the adapter takes a panel as it comes onto the stage, so its centre, slots
        // and position must be complete by then.
        stage->addChild(panel);
        return panel;
    }

    // Null when no legend shows, and also when the object shown is not a Bitmap.
    std::shared_ptr<Bitmap> legend() { return std::dynamic_pointer_cast<Bitmap>(QteToque::legendaMostrada()); }

    // Initialised before the constructor body runs, which registers classes in it. Being a child
    // domain, it can still resolve the base Sprite class.
    const std::shared_ptr<ApplicationDomain> odd = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    std::shared_ptr<Loader> oddGame;
    std::vector<std::shared_ptr<OddSlot>> slots;
    // Counts the key-downs that reached the game's handler, the failing one included.
    int heard = 0;
};

struct CentreCase {
    // Also becomes the suffix of the test's name, where googletest takes letters, digits and
    // underscores but no spaces.
    const char* name;
    Value centre;
    // For a centre of 150 this is 150 - 110 = 40. The fallback centre 110 gives 110 - 110 = 0, so
    // 0 marks the cases where the centre was rejected.
    double legendX; // the picture is 220 wide at 0.5: centre - 110
};

class LegendCentre : public OddGame, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(LegendCentre, ANonFiniteOrFailingCentreGives110) {
    // No stroke is made here, so the value a key would set does not matter.
    show(GetParam().centre, Value(true));
    auto shown = legend();
    ASSERT_TRUE(shown) << GetParam().name;
    EXPECT_DOUBLE_EQ(shown->x(), GetParam().legendX) << GetParam().name;
    EXPECT_EQ(shown->bitmapData(), QteToque::legenda("zh_cn")) << "this game has no PathInfo: zh_cn";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegendCentre,
    ::testing::Values(CentreCase{"number", Value(150), 40}, CentreCase{"text_of_a_number", Value("130"), 20},
                      CentreCase{"NaN", Value(std::numeric_limits<double>::quiet_NaN()), 0},
                      CentreCase{"infinite", Value(std::numeric_limits<double>::infinity()), 0},
                      CentreCase{"undefined", Value(), 0}, CentreCase{"words", Value("centre"), 0},
                      CentreCase{"throws", Value("throw"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OddGame, SlotsCountAsRightByBooleanConversion) {
    recordKeys();
    // The game marks a slot with the number 1: right by conversion.
    auto panel = show(Value(110), Value(1));
    // 70 px straight up, past the 50 px a stroke needs, which makes it key 38.
    stroke({{700, 400}, {700, 330}});
    EXPECT_EQ(keys, std::vector<int>{38});
    // The release adds a last point after the key was evaluated, so the colour of the key's own
    // segment is read one place before the end.
    EXPECT_EQ(QteToque::pontos()[QteToque::pontos().size() - 2].c, QteToque::CERTO);
}

TEST_F(OddGame, AnEmptyTextMarkIsNotRight) {
    recordKeys();
    show(Value(110), Value(std::string()));
    stroke({{700, 400}, {700, 330}});
    EXPECT_EQ(keys, std::vector<int>{38});
    // The empty text converts to false, so the key counts as wrong although the game did set the
    // mark.
    EXPECT_EQ(QteToque::pontos()[QteToque::pontos().size() - 2].c, QteToque::ERRADO);
}

TEST_F(OddGame, AKeyHandlerThatThrowsEndsThatEvaluationOnly) {
    recordKeys();
    show(Value(110), Value(true));
    // Down: the game's handler throws after marking its slot.
    stroke({{700, 300}, {700, 370}});
    // The handler did run, so the exception came from inside the key's evaluation and the stroke
    // still returned normally to the test.
    EXPECT_EQ(heard, 1);
    stroke({{700, 400}, {700, 330}});
    EXPECT_EQ(keys, (std::vector<int>{40, 38})) << "the next stroke is evaluated as ever";
    EXPECT_EQ(heard, 2);
}

TEST_F(OddGame, ALanguageThatIsNoTextGivesZhCn) {
    // Static because the class keeps the address it is given, and `odd`, a fixture member, is
    // destroyed only after the test body has ended.
    static double seven = 7;
    // Registered before show(), so that the language can be read when the panel arrives.
    ClassBuilder<Object>("brevan.datas.PathInfo").staticVariable("LANGUAGE", &seven).registerIn(*odd);
    show(Value(110), Value(true));
    ASSERT_TRUE(legend());
    EXPECT_EQ(legend()->bitmapData(), QteToque::legenda("zh_cn"));
}

TEST_F(OddGame, TheGamesLanguageWhenItIsText) {
    static std::string spanish = "es";
    ClassBuilder<Object>("brevan.datas.PathInfo").staticVariable("LANGUAGE", &spanish).registerIn(*odd);
    show(Value(110), Value(true));
    ASSERT_TRUE(legend());
    EXPECT_EQ(legend()->bitmapData(), QteToque::legenda("es"));
}

} // namespace
