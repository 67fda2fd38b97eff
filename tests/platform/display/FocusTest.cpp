// Keyboard focus and key / text input to the focus object.
#include "DisplayFixture.h"

namespace ambrel::testing {
namespace {

using ::testing::ElementsAre;

// A focusable object that records its default actions, like a text field.
class Editable : public Sprite {
public:
    bool takesFocusOnPress() const override { return true; }
    // The overrides below only collect what reaches them, so a test can tell whether the default
    // action ran apart from what the listeners heard.
    void keyDownDefault(const KeyboardEvent& e) override { keys.push_back(e.keyCode); }
    void textInputDefault(const std::string& utf8) override { text += utf8; }
    // Gets true when the object gains the focus and false when it loses it.
    void focusChanged(bool focused) override { focusLog.push_back(focused); }
    std::vector<unsigned> keys;
    std::string text;
    std::vector<bool> focusLog;
};

class FocusTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        panel = box(0, 0, 200, 200);
        field = std::make_shared<Editable>();
        field->graphics()->beginFill(0xFFFFFF);
        // On the stage the field covers x 10 to 110 and y 10 to 30, inside the 200 x 200 panel.
        // Tests that tap rely on this: (20, 15) hits the field, (150, 150) only the panel.
        field->graphics()->drawRect(0, 0, 100, 20);
        field->setX(10);
        field->setY(10);
        panel->addChild(field);
        stage->addChild(panel);
    }
    std::shared_ptr<Sprite> panel;
    std::shared_ptr<Editable> field;
};

TEST_F(FocusTest, FocusGivenToAnObjectThatCannotTakeItClearsTheFocus) {
    // The field holds the focus before each refused change, so the null afterwards shows that the
    // focus was cleared and not just left unset.
    stage->setFocus(field);
    EXPECT_EQ(stage->focus(), field);
    auto decoration = shapeBox(0, 0, 5, 5);
    // The decoration is on the stage, so it is refused for the kind of object it is.
    panel->addChild(decoration);
    stage->setFocus(decoration);
    EXPECT_EQ(stage->focus(), nullptr);

    stage->setFocus(field);
    // A sprite can hold the focus, as the panel does in the next test; this one is refused because
    // it was never added to the stage.
    auto offStage = std::make_shared<Sprite>();
    stage->setFocus(offStage);
    EXPECT_EQ(stage->focus(), nullptr);
    stage->setFocus(field);
    stage->setFocus(nullptr);
    EXPECT_EQ(stage->focus(), nullptr);
}

TEST_F(FocusTest, FocusChangesSendFocusOutThenFocusIn) {
    std::vector<std::string> log;
    auto rec = [&](const std::string& tag) {
        // tag is captured by value because the parameter of rec is gone by the time the event
        // arrives.
        return listener<FocusEvent>(
            [&log, tag](FocusEvent& e) { log.push_back(tag + " " + e.type() + (e.relatedObject ? " related" : "")); });
    };
    field->addEventListener(FocusEvent::FOCUS_IN, rec("field"));
    field->addEventListener(FocusEvent::FOCUS_OUT, rec("field"));
    panel->addEventListener(FocusEvent::FOCUS_IN, rec("panel"));
    panel->addEventListener(FocusEvent::FOCUS_OUT, rec("panel"));
    // Nothing had the focus before, so relatedObject is empty. The panel hears the event too,
    // because it bubbles up from the field.
    stage->setFocus(field);
    // This one change gives three lines: focusOut at the field, the same event bubbling to the
    // panel, then focusIn at the panel. The field hears nothing of the last, since its parent is
    // the target.
    stage->setFocus(panel);
    EXPECT_THAT(log, ElementsAre("field focusIn", "panel focusIn", "field focusOut related", "panel focusOut related",
                                 "panel focusIn related"));
    EXPECT_THAT(field->focusLog, ElementsAre(true, false));
}

TEST_F(FocusTest, AnObjectLeavingTheStageLosesTheFocus) {
    stage->setFocus(field);
    // No setFocus call is made here; the removal itself has to clear the focus, or the stage would
    // go on sending keys to an object that has left it.
    panel->removeChild(field);
    EXPECT_EQ(stage->focus(), nullptr);
}

// One key per generated test; what becomes the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct KeyCase {
    int keyCode;
    const char* what;
};

class KeyRouting : public FocusTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyRouting, KeysGoToTheFocusObjectAndBubble) {
    std::vector<std::string> log;
    field->addEventListener(KeyboardEvent::KEY_DOWN, listener<KeyboardEvent>([&](KeyboardEvent& e) {
                                log.push_back("field " + std::to_string(e.keyCode));
                            }));
    stage->addEventListener(KeyboardEvent::KEY_DOWN, listener<KeyboardEvent>([&](KeyboardEvent& e) {
                                log.push_back("stage " + std::to_string(e.keyCode));
                            }));
    stage->addEventListener(KeyboardEvent::KEY_UP, listener<KeyboardEvent>([&](KeyboardEvent& e) {
                                log.push_back("up " + std::to_string(e.keyCode));
                            }));
    stage->setFocus(field);
    stage->keyDown(GetParam().keyCode);
    stage->keyUp(GetParam().keyCode);
    auto code = std::to_string(GetParam().keyCode);
    EXPECT_THAT(log, ElementsAre("field " + code, "stage " + code, "up " + code));
    // One entry means that the key down ran the default action once and the key up added nothing.
    EXPECT_THAT(field->keys, ElementsAre(static_cast<unsigned>(GetParam().keyCode)));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRouting,
                         ::testing::Values(KeyCase{13, "Enter"}, KeyCase{27, "Esc"}, KeyCase{37, "Left"},
                                           KeyCase{38, "Up"}, KeyCase{39, "Right"}, KeyCase{40, "Down"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FocusTest, WithoutFocusKeysGoToTheStage) {
    // Starts out null, so the comparison below also fails if the listener is never called.
    std::shared_ptr<Object> target;
    stage->addEventListener(KeyboardEvent::KEY_DOWN,
                            listener<KeyboardEvent>([&](KeyboardEvent& e) { target = e.target(); }));
    stage->keyDown(27);
    EXPECT_EQ(target, stage);
    EXPECT_TRUE(field->keys.empty());
}

TEST_F(FocusTest, PreventingTheKeyOrTextEventSkipsTheDefaultAction) {
    stage->setFocus(field);
    // This first round runs without a stopper and leaves "ab" and key 8 behind. The second round
    // must add nothing to either.
    stage->textInput("ab");
    stage->keyDown(8);
    auto stopper = listener<Event>([](Event& e) { e.preventDefault(); });
    // The stopper sits on the parent, so it is heard only while the event bubbles. The default
    // action therefore has to wait until the dispatch is over; run any earlier, it could not be
    // prevented from here.
    panel->addEventListener(KeyboardEvent::KEY_DOWN, stopper);
    panel->addEventListener(TextEvent::TEXT_INPUT, stopper);
    stage->textInput("c");
    stage->keyDown(8);
    EXPECT_EQ(field->text, "ab");
    EXPECT_THAT(field->keys, ElementsAre(8u));
}

TEST_F(FocusTest, APressOnAnObjectThatTakesFocusOnPressFocusesIt) {
    tapAt(150, 150); // the panel
    // The panel accepts the focus from setFocus, but a press does not give it, because that
    // depends on takesFocusOnPress.
    EXPECT_EQ(stage->focus(), nullptr);
    tapAt(20, 15);
    EXPECT_EQ(stage->focus(), field);
    // The last letter takes two bytes in UTF-8, so the text has to arrive whole and unconverted.
    stage->textInput("olá");
    EXPECT_EQ(field->text, "olá");
}

} // namespace
} // namespace ambrel::testing
