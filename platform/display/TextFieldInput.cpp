// The user's side of a text field: focus, caret, keys and typed text. Only
// these edits send "change"; changes made by code send nothing.
#include "platform/display/TextField.h"

#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"
#include "platform/display/TextLayout.h"
#include "platform/util/Text.h"

#include <algorithm>
#include <cmath>

namespace ambrel {

namespace {
constexpr double kBlinkPeriodMs = 1000; // caret shown for the first half
constexpr double kGutter = TextLayout::kGutter;
} // namespace

// The caret blinks, and focus counts, for the one field that the stage names at this moment; off
// the stage the answer is false.
bool TextField::hasFocus() const {
    // Asked of the stage: a field taken off the stage loses the focus
    // without being told.
    auto s = stage();
    return s && s->focus().get() == this;
}

// A selection hides the caret, since a bar is drawn just where anchor and caret meet. Otherwise
// the phase is counted from caretEpochMs_: 1300 ms after it the remainder is 300, below 500, so
// the caret shows; after 1700 ms it is 700 and hidden.
bool TextField::caretShown() const {
    if (type_ != "input" || anchor_ != caret_ || !hasFocus()) return false;
    const double t = Runtime::instance().nowMs() - caretEpochMs_;
    return std::fmod(std::max(0.0, t), kBlinkPeriodMs) < kBlinkPeriodMs / 2;
}

void TextField::focusChanged(bool focused) {
    caretEpochMs_ = Runtime::instance().nowMs();
    // A non-zero blinkHook_ means a hook is installed, so a repeated focus call adds no second
    // one. The hook holds the field weakly and does not keep it alive.
    if (focused && type_ == "input" && !blinkHook_) {
        // Redraw only when the caret's blink phase flips.
        auto weak = weakSelf<TextField>();
        blinkHook_ = Runtime::instance().addHook(Runtime::Hook::AfterEnterFrame, [weak] {
            if (auto f = weak.lock())
                if (f->caretShown() != f->blinkShown_) f->invalidate();
        });
    } else if (!focused && blinkHook_) {
        Runtime::instance().removeHook(blinkHook_);
        blinkHook_ = 0;
    }
    invalidate();
}

// Keeping the anchor makes the selection stretch from it to the new caret; otherwise both meet and
// the selection is gone. Restarting the blink epoch shows the caret at once after a move.
void TextField::setCaret(std::size_t caret, bool extend) {
    caret_ = std::min(caret, content_.length());
    if (!extend) anchor_ = caret_;
    caretEpochMs_ = Runtime::instance().nowMs();
    keepCaretVisible();
    invalidate();
}

void TextField::keepCaretVisible() {
    // The caret's position is read from layout_, which must match the current text first.
    ensureLayout();
    if (!wordWrap_) {
        const double cx = layout_->caretX(caret_);
        // Scrolls just far enough: with width_ 100, a 2-pixel gutter and the caret at 150,
        // scrollH_ becomes 150 - 98 = 52.
        if (cx - scrollH_ > width_ - kGutter) scrollH_ = cx - (width_ - kGutter);
        if (cx - scrollH_ < kGutter) scrollH_ = cx - kGutter;
        scrollH_ = std::clamp(scrollH_, 0.0, maxScrollH());
    }
    // lineOfCaret counts from 0 and scrollV from 1.
    const int line = layout_->lineOfCaret(caret_) + 1;
    if (line < scrollV()) scrollV_ = line;
    while (line > bottomScrollV() && scrollV() < maxScrollV()) scrollV_ = scrollV() + 1;
}

void TextField::onMouseDown(double localX, double localY, bool shift) {
    if (!selectable_) return;
    ensureLayout();
    double top = 0;
    // Turns a point in the field into one in the layout, by adding the distance from the first
    // line's top to that of the first visible line.
    if (scrollV() > 1) top = layout_->lines()[static_cast<std::size_t>(scrollV() - 1)].y - kGutter;
    setCaret(layout_->caretIndexAtPoint(localX + scrollH_, localY + top), shift);
}

// Anchor and caret are set to the end of the insertion before contentChanged runs, as the old
// indexes may lie past the new text. Nothing to insert and nothing selected means no "change"
// event.
void TextField::userReplace(std::u16string ins) {
    const std::size_t b = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    if (ins.empty() && b == e) return;
    content_.replace(b, e, ins, defaultFormat_);
    caret_ = anchor_ = b + ins.size();
    caretEpochMs_ = Runtime::instance().nowMs();
    contentChanged();
    keepCaretVisible();
    dispatchEvent(std::make_shared<Event>(Event::CHANGE, true, false));
}

void TextField::userInsert(const std::string& utf8, bool announce) {
    std::u16string ins;
    for (char16_t c : FormattedText::normalizeBreaks(util::toUtf16(utf8))) {
        if (c == u'\r' && !multiline_) continue; // single-line fields drop breaks
        if (c < 0x20 && c != u'\t' && c != u'\r') continue;
        ins += c;
    }
    if (ins.empty()) return;
    if (maxChars_ > 0) {
        // The selection is about to be replaced, so it does not count: with maxChars_ 10, 9 units
        // of text and 2 selected, 7 are kept and 3 may come in.
        const std::size_t selected = std::max(anchor_, caret_) - std::min(anchor_, caret_);
        const std::size_t kept = content_.length() - selected;
        if (kept >= static_cast<std::size_t>(maxChars_)) return;
        std::size_t room = static_cast<std::size_t>(maxChars_) - kept;
        if (ins.size() > room) {
            // Never keep half of a surrogate pair.
            if (ins[room - 1] >= 0xD800 && ins[room - 1] <= 0xDBFF) --room;
            ins.resize(room);
        }
        if (ins.empty()) return;
    }
    // The event is sent after filtering and cutting, so it carries what would really be inserted;
    // cancelling it leaves the text alone.
    if (announce) {
        auto ev = std::make_shared<TextEvent>(TextEvent::TEXT_INPUT, true, true, util::toUtf8(ins));
        if (!dispatchEvent(ev)) return;
    }
    userReplace(std::move(ins));
}

void TextField::textInputDefault(const std::string& utf8) {
    if (type_ != "input") return;
    userInsert(utf8, false);
}

void TextField::keyDownDefault(const KeyboardEvent& e) {
    if (type_ != "input") return;
    ensureLayout();
    const std::size_t b = std::min(anchor_, caret_), en = std::max(anchor_, caret_);
    const auto& lines = layout_->lines();
    // The caret index after a line's break already belongs to the next line. In "ab\rcd" the first
    // line ends at 3, so End goes to 2.
    auto lineEnd = [&](const TextLayout::Line& L) {
        std::size_t end = L.end;
        if (end > L.begin && content_.text()[end - 1] == u'\r') --end;
        return end;
    };
    switch (e.keyCode) {
    case Keyboard::BACKSPACE:
        // Without a selection, the anchor moves back one caret stop to select what userReplace
        // then deletes. At the start of the text this returns with no event.
        if (b == en) {
            if (caret_ == 0) return;
            anchor_ = layout_->previousCaretStop(caret_);
        }
        userReplace(u"");
        break;
    case Keyboard::DELETE:
        if (b == en) {
            if (caret_ >= content_.length()) return;
            anchor_ = layout_->nextCaretStop(caret_);
        }
        userReplace(u"");
        break;
    case Keyboard::LEFT:
        // A plain arrow on a selection collapses it to that side instead of moving on from the
        // caret.
        if (!e.shiftKey && b != en) setCaret(b, false);
        else setCaret(layout_->previousCaretStop(caret_), e.shiftKey);
        break;
    case Keyboard::RIGHT:
        if (!e.shiftKey && b != en) setCaret(en, false);
        else setCaret(layout_->nextCaretStop(caret_), e.shiftKey);
        break;
    case Keyboard::HOME:
        setCaret(lines[static_cast<std::size_t>(layout_->lineOfCaret(caret_))].begin, e.shiftKey);
        break;
    case Keyboard::END:
        setCaret(lineEnd(lines[static_cast<std::size_t>(layout_->lineOfCaret(caret_))]), e.shiftKey);
        break;
    case Keyboard::ENTER:
        if (multiline_) userInsert("\r", true);
        break;
    default: break;
    }
}

} // namespace ambrel
