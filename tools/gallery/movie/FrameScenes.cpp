// Frame windows (ui-frame): a frame built from the sheet on the windows'
// layer, answering Esc with code 1, Enter with 2 and its close button with
// 0, dragged by its title area, and a drag that ends when the pointer leaves
// the stage; the open-window count. Effects (ui-effects): overlay movies,
// the light sweep and the fading glow on buttons and pictures, a target at
// scale 2 captured whole, an empty target refused.
#include "GalleryParts.h"
#include "Scenes.h"

#include "framework/effect/AddMovieEffect.h"
#include "framework/effect/AlphaShinerAnimation.h"
#include "framework/effect/EffectManager.h"
#include "framework/effect/EffectTypes.h"
#include "framework/effect/ShinerAnimation.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/controls/Frame.h"
#include "framework/ui/events/FrameEvent.h"
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/layer/LayerManager.h"

#include "platform/core/Function.h"
#include "platform/core/Record.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/geom/GeomObjects.h"

#include <cmath>

namespace gallery {

namespace {

using com::quillsen::effect::EffectManager;
using com::quillsen::effect::EffectTypes;
using com::quillsen::events::FrameEvent;
using com::quillsen::ui::ComponentFactory;
using com::quillsen::ui::LayerManager;
using com::quillsen::ui::controls::Frame;
using com::quillsen::ui::controls::IconButton;

// Lists the response codes for failure messages; an empty list reads "none", so a missing answer
// shows up in the text.
std::string codes(const std::vector<int>& v) {
    std::string out;
    for (int c : v) out += (out.empty() ? "" : ", ") + std::to_string(c);
    return out.empty() ? "none" : out;
}

// The answers pile up in one vector through the whole scene: Esc at index 0, Enter at 1, the close
// button at 2. The checks rely on that order and on the exact count, so an extra or missing
// response fails the next one.
void frame(SceneContext& s) {
    auto& d = s.driver;
    auto lm = LayerManager::Instance();
    // The open state is asked of the class, not of one window, so a frame left open earlier would
    // make the later checks meaningless. runScene learns of failures only through exceptions, so
    // that is how a failed check has to reach it.
    check(!Frame::hasOpenFrame(), "a window is open before the scene opened one");
    auto window = build<Frame>("gallery.Frame");
    std::vector<int> answers;
    auto onResponse = ambrel::listener<FrameEvent>([&](FrameEvent& e) { answers.push_back(e.responseCode); });
    window->addEventListener(FrameEvent::RESPONSE, onResponse);
    lm->addToLayer(window, LayerManager::GAME_DYNAMIC_LAYER, true, false, LayerManager::BLCAK_BLOCKGOUND);
    d.wait(600); // frames fade in
    // Alpha is compared exactly with 1, so the wait above must outlast the whole fade.
    check(window->alpha() == 1, "the frame did not fade in (alpha " + num(window->alpha()) + ")");
    check(Frame::hasOpenFrame(), "no window counts as open with the frame on the stage");
    auto text = caption("Esc answers 1, Enter 2, the close button 0; drag the title bar.", 14, 0xFFFFFFu, 380);
    text->setX(20);
    text->setY(70);
    window->addToContent(text);

    // The frame took the keyboard focus when it arrived.
    d.key(static_cast<int>(ambrel::Keyboard::ESCAPE));
    d.step();
    // The whole vector is compared, so a response sent before the key, such as during the fade,
    // fails here too.
    check(answers == std::vector<int>{FrameEvent::ESC_CLICK}, "Esc on the focused frame answered " + codes(answers));
    d.key(static_cast<int>(ambrel::Keyboard::ENTER));
    d.step();
    check(answers.size() == 2 && answers[1] == FrameEvent::ENTER_CLICK, "Enter answered " + codes(answers));
    d.say("Esc on the focused frame answered 1, Enter 2");

    // A drag by the title area moves the frame with the pointer.
    const double x0 = window->x(), y0 = window->y();
    // The pointer goes from (150, 20) to (210, 60) within the frame's starting position, in two
    // moves, so the frame must end up 60 to the right and 40 down, give or take 1.
    d.press(x0 + 150, y0 + 20);
    d.moveTo(x0 + 180, y0 + 40);
    d.moveTo(x0 + 210, y0 + 60);
    d.release(x0 + 210, y0 + 60);
    d.step();
    check(std::abs(window->x() - (x0 + 60)) <= 1 && std::abs(window->y() - (y0 + 40)) <= 1,
          "the dragged frame is at (" + num(window->x()) + ", " + num(window->y()) + "), not (" + num(x0 + 60) + ", " +
              num(y0 + 40) + ")");
    // A drag ends when the pointer leaves the stage.
    const double x1 = window->x(), y1 = window->y();
    d.press(x1 + 150, y1 + 20);
    d.moveTo(x1 + 160, y1 + 25);
    // Without this check, the test below for a finished drag would also pass if no drag had ever
    // begun.
    check(window->dragging(), "the second drag did not start");
    // x = 1005 is just past the 1000 that the gallery's background spans.
    d.moveTo(1005, y1 + 25);
    d.step();
    check(!window->dragging(), "the drag went on with the pointer off the stage");
    // The press is still pending in the driver although the drag is over; releasing it keeps the
    // later tap on the close button a fresh press.
    d.release(1005, y1 + 25);
    d.step();
    d.say("dragged by its title to (" + num(window->x()) + ", " + num(window->y()) +
          "); the drag ended when the pointer left the stage");

    // Put it back in the middle for the picture, then its close button.
    window->move(x0, y0);
    d.step();
    d.shot("ui-frame");
    auto close = window->closeButton();
    check(close != nullptr, "the frame has no close button");
    // Taken only after the frame has moved back, since the bounds are in stage space and would be
    // stale after a move.
    const auto b = close->getBounds(*window->stage());
    d.tap(b.x + b.width / 2, b.y + b.height / 2);
    d.step();
    check(answers.size() == 3 && answers[2] == FrameEvent::CLOSE_CLICK, "the close button answered " + codes(answers));
    // Dispose is called twice in a row: the second call must do no harm, and the open state must
    // read false after both.
    window->dispose();
    window->dispose();
    d.step();
    check(!Frame::hasOpenFrame(), "a window still counts as open after the frame was disposed twice");
    d.say("the close button answered 0; disposed twice, no window counts as open");
}

// Registers four effects, has a fifth refused, then removes the four, and follows the manager's
// registered count throughout. Each effect is first created for a target and then played.
void effects(SceneContext& s) {
    auto& d = s.driver;
    auto& manager = *EffectManager::Instance();
    // The manager is shared, so the counts below are compared with this starting value, not with
    // zero.
    const auto before = manager.registeredCount();
    label(s, "AddMovieEffect: movies built from style names over a button", 20, 56, 460, 14, 0xFFFFFFu);
    auto target = build<IconButton>("gallery.StarButton");
    target->move(40, 100);
    s.board->addChild(target);
    // The list runs in pairs, a style name followed by a point, so four values make two movies.
    std::vector<ambrel::Value> movies = {
        ambrel::Value("asset.gallery.IconGem"), ambrel::Value(std::make_shared<ambrel::PointObject>(-12, -12)),
        ambrel::Value("asset.gallery.IconGem"), ambrel::Value(std::make_shared<ambrel::PointObject>(100, -12))};
    auto overlay = manager.creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target, movies);
    overlay->play();
    // creatEffect returns a general effect; the cast is needed to reach movie(). A wrong type
    // gives null, which the check tests before reading the size.
    auto added = std::dynamic_pointer_cast<com::quillsen::effect::AddMovieEffect>(overlay);
    check(added && added->movie().size() == 2, "the overlay effect built no movies");
    // Kept so the movie can still be asked for its parent after the effect has been disposed.
    auto firstMovie = added->movie()[0];

    label(s, "ShinerAnimation: a band of light sweeping a glowing copy (also over a picture at scale 2)", 20, 180, 960,
          14, 0xFFFFFFu);
    auto shineTarget = build<IconButton>("gallery.StarButton");
    shineTarget->move(40, 220);
    s.board->addChild(shineTarget);
    auto gold = ambrel::makeRecord(
        {{"color", ambrel::Value("gold")}, {"speed", ambrel::Value(12)}, {"width", ambrel::Value(60)}});
    // The settings travel as one record in a list with a single item, unlike the overlay's flat
    // list of pairs.
    auto shine = manager.creatEffect(EffectTypes::SHINER_ANIMATION, shineTarget, {ambrel::Value(gold)});
    shine->play();

    // A target drawn at scale 2 is captured whole, from its own bounds.
    auto big = std::make_shared<ambrel::Sprite>();
    auto gemPicture =
        std::make_shared<ambrel::Bitmap>(ComponentFactory::Instance()->creatBitmapData("asset.gallery.IconGem"));
    // The sprite draws nothing itself, so its bounds come from this picture alone: 32 x 32 in its
    // own space, 64 x 64 once scaled.
    big->addChild(gemPicture);
    big->setScaleX(2);
    big->setScaleY(2);
    big->setX(240);
    big->setY(214);
    s.board->addChild(big);
    // This sweep is gold as well, with speed 8 and width 40 against 12 and 60 for the button.
    auto blue = ambrel::makeRecord(
        {{"color", ambrel::Value("gold")}, {"speed", ambrel::Value(8)}, {"width", ambrel::Value(40)}});
    auto scaled = manager.creatEffect(EffectTypes::SHINER_ANIMATION, big, {ambrel::Value(blue)});
    scaled->play();
    auto scaledShine = std::dynamic_pointer_cast<com::quillsen::effect::ShinerAnimation>(scaled);
    // The size is expected in the target's own space; a snapshot that took in the scale would
    // measure 64 x 64. The null tests come first, so a missing snapshot fails the check and is not
    // dereferenced.
    check(scaledShine && scaledShine->parts().snapshot && scaledShine->parts().snapshot->width() == 32 &&
              scaledShine->parts().snapshot->height() == 32,
          "the snapshot of a 32 x 32 picture at scale 2 is not 32 x 32 in its own space");

    label(s, "AlphaShinerAnimation: the glowing copy fading in and out (aqua)", 20, 300, 960, 14, 0xFFFFFFu);
    auto fadeTarget = build<IconButton>("gallery.HoldButton");
    fadeTarget->move(40, 340);
    s.board->addChild(fadeTarget);
    auto aqua = ambrel::makeRecord({{"color", ambrel::Value("aqua")}, {"speed", ambrel::Value(1)}});
    auto fade = manager.creatEffect(EffectTypes::ALPHA_SHINER_ANIMATION, fadeTarget, {ambrel::Value(aqua)});
    fade->play();

    // An empty target is refused and nothing is registered.
    const auto withThree = manager.registeredCount();
    bool refused = false;
    try {
        // A sprite with no children and no drawing has nothing to capture. The refusal must come
        // as a std::exception; the result is not looked at.
        manager.creatEffect(EffectTypes::SHINER_ANIMATION, std::make_shared<ambrel::Sprite>());
    } catch (const std::exception&) {
        refused = true;
    }
    // The count is tested along with the exception, because an effect registered first and refused
    // afterwards would stay in the manager.
    check(refused && manager.registeredCount() == withThree,
          "an empty target was not refused, or left an effect registered");
    check(withThree == before + 4, "the effects registered " + std::to_string(withThree - before) + ", not 4");

    // Fifteen frames on, both bands of light cross the middle of their targets.
    d.step(15);
    d.shot("ui-effects");

    // Disposing the overlay disposes the movies it built from style names.
    manager.removeEffect(overlay);
    overlay->dispose();
    check(!firstMovie->parent(), "a movie the overlay effect built stayed on the screen after its dispose");
    for (auto& e : {shine, scaled, fade}) {
        manager.removeEffect(e);
        e->dispose();
    }
    // Back to the starting count, so this scene leaves no effects behind for the next one run in
    // the same process.
    check(manager.registeredCount() == before, "effects stayed registered after their removal");
    d.say("effects: two overlay movies, two gold sweeps, one over a target at scale 2 captured 32 x 32, an "
          "aqua fade; an empty target refused; all four removed");
}

} // namespace

void addFrameScenes(std::vector<Scene>& out) {
    // The first string is the name runScene looks up, and the same one the scene passes to shot.
    // If two scenes shared a name, the later entry would be run.
    out.push_back({"ui-frame", "a frame window: keys, drag, close button", frame});
    out.push_back({"ui-effects", "overlay movies, light sweeps and glows", effects});
}

} // namespace gallery
