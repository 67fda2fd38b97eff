// Buttons (ui-buttons): icon buttons from the sheet in their four frames, a
// text button sized around its text, and a held button's repeated "change"
// at 0, 600, 700 and 800 ms on the virtual clock; disabling it while held
// stops the repeat.
#include "GalleryParts.h"
#include "Scenes.h"

#include "framework/ui/controls/AbstractTextButton.h"
#include "framework/ui/controls/BaseButton.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/controls/IconButton.h"

#include "platform/core/Event.h"
#include "platform/core/Function.h"
#include "platform/display/Stage.h"

#include <cmath>

namespace gallery {

namespace {

using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::controls::AbstractTextButton;
using com::quillsen::ui::controls::BaseButton;
using com::quillsen::ui::controls::IconButton;

// The times (ms after the press) of each "change" while the pointer holds
// the button for holdMs; disableAtMs >= 0 disables it on the way.
std::vector<double> hold(SceneContext& s, const std::shared_ptr<BaseButton>& button, double holdMs,
                         double disableAtMs = -1) {
    std::vector<double> times;
    double start = 0;
    auto& d = s.driver;
    // The listener captures times and start by reference, so it has to come off the button before
    // this function returns; the button itself lives on in the caller.
    auto onChange = ambrel::Function::make([&](const ambrel::Args&) -> ambrel::Value {
        times.push_back(d.now() - start);
        return ambrel::Value();
    });
    button->addEventListener("change", onChange);
    // Bounds are taken in the stage's space because the driver is given stage positions. The stage
    // pointer is dereferenced, so the button must already be on the stage when this is called.
    const auto b = button->getBounds(*button->stage());
    const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    d.moveTo(cx, cy);
    d.step();
    d.holdClock(true);
    // Read right before the press, so a "change" sent by the press itself counts as 0 ms and the
    // repeats are measured from there.
    start = d.now();
    d.press(cx, cy);
    // Any value from 0 up disables. The two waits add up to holdMs: 900 with a cut at 650 waits
    // 650, then 250. disableAtMs must not exceed holdMs, or the second wait would be negative.
    if (disableAtMs >= 0) {
        d.wait(disableAtMs);
        button->setEnable(false);
        d.wait(holdMs - disableAtMs);
    } else {
        d.wait(holdMs);
    }
    d.release(cx, cy);
    d.step();
    d.holdClock(false);
    button->removeEventListener("change", onChange);
    return times;
}

// Joins the times with commas, rounded to whole milliseconds for messages only; comparisons use
// the unrounded values. No times give an empty string.
std::string list(const std::vector<double>& v) {
    std::string out;
    for (double t : v) out += (out.empty() ? "" : ", ") + num(std::round(t));
    return out;
}

void buttons(SceneContext& s) {
    auto& d = s.driver;
    label(s,
          "IconButton: the 120 x 40 back with transparent corners, the star icon by a layout rule, a filter set per "
          "frame",
          20, 56, 960, 14, 0xFFFFFFu);
    const char* frameNames[] = {"1 normal", "2 over", "3 pressed", "4 disabled"};
    for (int frame = 1; frame <= 4; ++frame) {
        auto button = build<IconButton>("gallery.StarButton");
        // Frames count from 1, so frame - 1 gives both the column (x is 20, 170, 320, 470) and the
        // index into frameNames.
        button->move(20 + (frame - 1) * 150, 90);
        s.board->addChild(button);
        // Frame 4 is never set directly: the button has to reach it through setEnable(false), so
        // the check below also proves that disabling picks the disabled frame.
        if (frame == 4) button->setEnable(false);
        else button->setFrame(frame);
        check(button->currentFrame() == frame,
              "the button shows frame " + std::to_string(button->currentFrame()) + ", not " + std::to_string(frame));
        label(s, frameNames[frame - 1], 20 + (frame - 1) * 150, 136, 130);
    }

    label(s, "AbstractTextButton: sized around its text", 20, 170, 960, 14, 0xFFFFFFu);
    double x = 20;
    for (const char* words : {"ENTRAR", "进入游戏", "دخول"}) {
        auto button = build<AbstractTextButton>("gallery.TextButton");
        button->setText(words);
        button->move(x, 200);
        s.board->addChild(button);
        check(button->text() == words, "the text button holds \"" + button->text() + "\"");
        // The next button starts 30 past this one's measured width, so x must be advanced after
        // setText: a button 90 wide at x = 20 puts the next at 140.
        x += button->width() + 30;
    }

    label(s, "press and hold: \"change\" at once, then after 600 ms every 100 ms", 20, 270, 960, 14, 0xFFFFFFu);
    auto held = build<IconButton>("gallery.HoldButton");
    held->move(20, 300);
    s.board->addChild(held);
    d.step();
    // 850 falls halfway between the repeat due at 800 and the one that would follow at 900, so
    // exactly four events are expected.
    const auto times = hold(s, held, 850);
    const std::vector<double> expected = {0, 600, 700, 800};
    bool ok = times.size() == expected.size();
    // The sizes are compared first, and ok stops the loop, so expected is never indexed past its
    // end. Each time may be off by 1 ms.
    for (std::size_t i = 0; ok && i < times.size(); ++i) ok = std::abs(times[i] - expected[i]) <= 1;
    check(ok, "a held button sent \"change\" at " + list(times) + " ms, not 0, 600, 700, 800");
    label(s, "held 850 ms: \"change\" at " + list(times) + " ms", 160, 310, 500);
    d.say("a held button sent \"change\" at " + list(times) + " ms");

    auto stopped = build<IconButton>("gallery.HoldButton");
    stopped->move(20, 360);
    s.board->addChild(stopped);
    d.step();
    // The cut at 650 lies between the repeats at 600 and 700, so only 0 and 600 may arrive.
    // Holding on to 900 leaves room for 700 and 800 to show up if the repeat went on.
    const auto cut = hold(s, stopped, 900, 650);
    check(cut.size() == 2, "a button disabled while held sent \"change\" at " + list(cut));
    label(s, "disabled at 650 ms while held: \"change\" at " + list(cut) + " ms, then nothing", 160, 370, 600);
    d.say("disabled at 650 ms while held: \"change\" at " + list(cut) + " ms, then nothing");
    d.shot("ui-buttons");
}

} // namespace

void addButtonScenes(std::vector<Scene>& out) {
    out.push_back({"ui-buttons", "buttons in their frames, sized to text, held", buttons});
}

} // namespace gallery
