/*
 * Sends text, keys and pointer presses into a Stage and checks what the input field does with
 * them. Text and keys go to whichever field has the focus, so the fixture focuses its field before
 * a test begins. A listener counts change events in a shared counter, which lets the tests tell
 * edits by the user from caret moves, refused input and changes made by code. Indices and lengths
 * count UTF-16 units, so one character can span two of them.
 */
#include "platform/display/TextField.h"

#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"
#include "platform/display/TextLayout.h"
#include "platform/util/Text.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <pango/pango.h>

#include <memory>
#include <string>

using namespace ambrel;

namespace {

// An input field on a stage that has the focus; input goes through the
// stage's entry points as a host would deliver it.
class TextInputTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        stage = std::make_shared<Stage>(800, 600);
        stage->setScreenSize(800, 600);
        field = std::make_shared<TextField>();
        TextFormat f;
        f.font = "_sans";
        f.size = 24;
        f.color = 0xFFFFFF;
        field->setDefaultTextFormat(f);
        field->setType("input");
        field->setWidth(300);
        field->setHeight(40);
        stage->addChild(field);
        stage->setFocus(field);
        // Counts the edits and checks on every one that the event bubbles.
        field->addEventListener(Event::CHANGE, listener<Event>([this](Event& e) {
                                    ++changes;
                                    EXPECT_TRUE(e.bubbles());
                                }));
    }
    // The whole string arrives as one input, so "abc" counts as one change, not three.
    void type(const std::string& s) { stage->textInput(s); }
    // The modifiers are set before the key goes down and cleared after it comes up. Otherwise
    // shift would stay held for the next key and extend a selection by accident.
    void key(unsigned code, bool shift = false) {
        stage->setModifiers({false, shift, false});
        stage->keyDown(static_cast<int>(code));
        stage->keyUp(static_cast<int>(code));
        stage->setModifiers({});
    }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<TextField> field;
    int changes = 0;
};

} // namespace

TEST_F(TextInputTest, TypedTextGoesInAtTheCaretAndEachEditSendsChange) {
    ASSERT_EQ(stage->focus(), field);
    type("abc");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->caretIndex(), 3);
    EXPECT_EQ(changes, 1);
    key(Keyboard::LEFT);
    key(Keyboard::LEFT);
    EXPECT_EQ(field->caretIndex(), 1);
    EXPECT_EQ(changes, 1) << "moving the caret is no edit";
    key(Keyboard::BACKSPACE);
    EXPECT_EQ(field->text(), "bc");
    EXPECT_EQ(field->caretIndex(), 0);
    key(Keyboard::BACKSPACE); // nothing before the caret
    key(Keyboard::DELETE);
    EXPECT_EQ(field->text(), "c");
    key(Keyboard::END);
    type("d");
    key(Keyboard::HOME);
    type("x");
    EXPECT_EQ(field->text(), "xcd");
    key(Keyboard::END);
    key(Keyboard::DELETE); // nothing after the caret
    // The five edits are "abc", the first Backspace, the first Delete, "d" and "x". The two keys
    // with nothing to remove add none.
    EXPECT_EQ(changes, 5);
}

TEST_F(TextInputTest, TypingReplacesTheSelectionAndShiftArrowsExtendIt) {
    type("hello world");
    field->setSelection(0, 5);
    type("HI");
    EXPECT_EQ(field->text(), "HI world");
    EXPECT_EQ(field->selectionBeginIndex(), 2);
    EXPECT_EQ(field->selectionEndIndex(), 2);
    // Two steps with shift select 2 to 4, the space and the "w", and Backspace then removes both
    // in one go.
    key(Keyboard::RIGHT, true);
    key(Keyboard::RIGHT, true);
    EXPECT_EQ(field->selectionBeginIndex(), 2);
    EXPECT_EQ(field->selectionEndIndex(), 4);
    key(Keyboard::BACKSPACE);
    EXPECT_EQ(field->text(), "HIorld");
    field->setSelection(1, 4);
    // Without shift the arrow does not step on from the selection's edge: the caret lands on 1,
    // not on 0 or 3.
    key(Keyboard::LEFT); // collapses to the start
    EXPECT_EQ(field->caretIndex(), 1);
    EXPECT_EQ(field->selectionEndIndex(), 1);
}

TEST_F(TextInputTest, ChangesMadeByCodeSendNoChange) {
    field->setText("abc");
    field->appendText("def");
    field->replaceText(0, 1, "X");
    field->setHtmlText("<b>bold</b>");
    // Indices count the shown text and not the tags, so 0 to 4 covers the whole word.
    field->setSelection(0, 4);
    field->replaceSelectedText("plain");
    field->setDisplayAsPassword(true);
    EXPECT_EQ(changes, 0);
    // Shows that the listener works; without this the zero above could come from a listener that
    // never fires.
    type("!");
    EXPECT_EQ(changes, 1);
}

TEST_F(TextInputTest, DynamicFieldsTakeNoInput) {
    field->setType("dynamic");
    field->setText("fixed");
    // The caret stands after the last letter, so Backspace would have something to remove if the
    // field took input.
    field->setSelection(5, 5);
    type("x");
    key(Keyboard::BACKSPACE);
    EXPECT_EQ(field->text(), "fixed");
    EXPECT_EQ(changes, 0);
}

TEST_F(TextInputTest, ACancelledTextInputEventLeavesTheTextAlone) {
    int seen = 0;
    std::string got;
    // The event comes before the edit and carries the whole string, so preventDefault can still
    // stop it. Both inputs are seen but only "ok" changes the text.
    field->addEventListener(TextEvent::TEXT_INPUT, listener<TextEvent>([&](TextEvent& e) {
                                ++seen;
                                got = e.text;
                                if (e.text == "no") e.preventDefault();
                            }));
    type("ok");
    type("no");
    EXPECT_EQ(field->text(), "ok");
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(got, "no");
    EXPECT_EQ(changes, 1);
}

TEST_F(TextInputTest, EnterBreaksTheLineOnlyInMultilineFields) {
    type("one");
    key(Keyboard::ENTER);
    EXPECT_EQ(field->text(), "one");
    type("\n");
    EXPECT_EQ(field->text(), "one") << "pasted breaks are dropped in a single-line field";
    EXPECT_EQ(changes, 1);

    field->setMultiline(true);
    int inputs = 0;
    // Counts from here on, so Enter and "two" make two.
    field->addEventListener(TextEvent::TEXT_INPUT, listener<TextEvent>([&](TextEvent&) { ++inputs; }));
    key(Keyboard::ENTER);
    type("two");
    EXPECT_EQ(field->text(), "one\rtwo");
    EXPECT_EQ(field->numLines(), 2);
    EXPECT_EQ(inputs, 2) << "Enter announces its break as text input";
    // The break sits at index 3 and the second line starts at 4. Left from there puts the caret at
    // 3, before the break and so on the first line, which is why the next Home reaches 0.
    key(Keyboard::HOME);
    EXPECT_EQ(field->caretIndex(), 4) << "Home goes to the start of the caret's line";
    key(Keyboard::LEFT);
    key(Keyboard::HOME);
    EXPECT_EQ(field->caretIndex(), 0);
    key(Keyboard::END);
    EXPECT_EQ(field->caretIndex(), 3) << "End stops before the line break";
}

TEST_F(TextInputTest, MaxCharsCountsUtf16UnitsAndNeverSplitsAPair) {
    field->setMaxChars(4);
    type("ab");
    // After "ab" two units are free. The first character takes one and the emoji would need two,
    // so the input is cut there. The "x" behind it is dropped as well, though it would have
    // fitted.
    type("\u00E7\U0001F600x"); // ç is one unit, the emoji two: only ç fits
    EXPECT_EQ(field->text(), "ab\u00E7");
    EXPECT_EQ(field->length(), 3);
    type("z");
    EXPECT_EQ(field->text(), "ab\u00E7z");
    type("q");
    EXPECT_EQ(field->text(), "ab\u00E7z") << "full";
    EXPECT_EQ(changes, 3) << "a refused character is no edit";
    // Typing over a selection may use the room it frees.
    field->setSelection(0, 2);
    // Removing the two selected units leaves two, and the emoji brings the length back to exactly
    // 4.
    type("\U0001F600");
    EXPECT_EQ(field->text(), "\U0001F600\u00E7z");
    EXPECT_EQ(field->length(), 4);

    field->setMaxChars(3);
    field->setText("");
    type("\u65E5\u672C\u8A9E\u4E2D"); // four Chinese characters, one unit each
    EXPECT_EQ(field->text(), "\u65E5\u672C\u8A9E");

    // Code may set a longer text.
    field->setText("longer than three");
    EXPECT_EQ(field->text(), "longer than three");
}

TEST_F(TextInputTest, BackspaceAndArrowsStepOverWholeCharacters) {
    type("a\U0001F600b");
    ASSERT_EQ(field->length(), 4);
    // The emoji fills units 1 and 2, so the caret goes from 4 to 3 and then to 1. Stopping at 2
    // would let an edit cut the pair in half.
    key(Keyboard::LEFT);
    key(Keyboard::LEFT);
    EXPECT_EQ(field->caretIndex(), 1) << "the pair is one step";
    key(Keyboard::RIGHT);
    key(Keyboard::BACKSPACE);
    EXPECT_EQ(field->text(), "ab");
    field->setText("e\u0301x"); // e with a combining acute accent
    field->setSelection(2, 2);
    // The letter and its accent are two code points but one character to the user, so one
    // Backspace removes both.
    key(Keyboard::BACKSPACE);
    EXPECT_EQ(field->text(), "x");
}

TEST_F(TextInputTest, PasswordModeShowsBulletsAndKeepsTheText) {
    type("s3cr\u00E9t");
    field->setDisplayAsPassword(true);
    EXPECT_EQ(field->text(), "s3cr\u00E9t");
    // Pango owns the returned text, so it is copied before later edits can change the layout. The
    // layout holds the bullets while text() keeps the real characters.
    const std::string shown = pango_layout_get_text(field->layout().pangoLayout());
    EXPECT_EQ(shown.find('s'), std::string::npos);
    EXPECT_EQ(shown.find("3"), std::string::npos);
    // One bullet per character, and each is one unit, so positions in the masked text match the
    // real ones here.
    EXPECT_EQ(util::utf16Length(shown), 6u);
    for (char32_t c : util::toUtf16(shown)) EXPECT_EQ(c, U'\u2022');

    type("!"); // typing while masked edits the real text
    EXPECT_EQ(field->text(), "s3cr\u00E9t!");
    field->setDisplayAsPassword(false);
    EXPECT_EQ(std::string(pango_layout_get_text(field->layout().pangoLayout())), "s3cr\u00E9t!");
    EXPECT_EQ(field->text(), "s3cr\u00E9t!");
}

TEST_F(TextInputTest, APressPlacesTheCaretAndTakesTheFocus) {
    stage->setFocus(nullptr);
    field->setText("abcdef");
    field->setX(100);
    field->setY(100);
    // The boundaries are in the field's own coordinates, so its position of 100 is added before
    // the point is turned into screen coordinates. One pixel inside the left edge of "d" is
    // nearest to the gap before it, which is index 3.
    auto r = field->getCharBoundaries(3);
    ASSERT_TRUE(r);
    const Point screen = stage->stageToScreenPoint({100 + r->x + 1, 100 + r->y + r->height / 2});
    stage->pointerDown(screen.x, screen.y);
    stage->pointerUp(screen.x, screen.y);
    EXPECT_EQ(stage->focus(), field);
    EXPECT_EQ(field->caretIndex(), 3);
    type("-");
    EXPECT_EQ(field->text(), "abc-def");
}

TEST_F(TextInputTest, TheCaretKeepsInViewInALongSingleLine) {
    // Forty wide letters at size 24 run far past the 300 pixel box. They are typed one at a time,
    // so the scroll position has to follow the caret from edit to edit.
    for (int i = 0; i < 40; ++i) type("W");
    EXPECT_GT(field->maxScrollH(), 0);
    EXPECT_NEAR(field->scrollH(), field->maxScrollH(), 1e-6);
    key(Keyboard::HOME);
    EXPECT_EQ(field->scrollH(), 0);
}
