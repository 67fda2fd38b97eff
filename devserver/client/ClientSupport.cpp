/*
 * Gives client code null-tolerant access to classes looked up by name in a shared application
 * domain, along with helpers that build labels, framed buttons and self-arranging boxes. The
 * domain is held in one file-level weak pointer, so setDomain has to run before lookup can find
 * anything. Styles, the game area and the layer manager all go through lookup and then read the
 * found class inside guarded; when the class is absent they return a fallback, null or false. The
 * boxes stand apart from this: they place their own children and are registered into whichever
 * domain is passed to them.
 */
#include "devserver/client/ClientSupport.h"

#include <algorithm>

#include <cmath>

#include "platform/core/Record.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace brevan {

using ambrel::Value;

namespace {
// Weak, so this pointer does not keep the domain alive. Once its last owner lets go, lock() yields
// null and lookups behave as if nothing were defined.
std::weak_ptr<ambrel::ApplicationDomain> gDomain;
} // namespace

void setDomain(const std::shared_ptr<ambrel::ApplicationDomain>& domain) { gDomain = domain; }
std::shared_ptr<ambrel::ApplicationDomain> domain() { return gDomain.lock(); }

// Null means either no live domain or no such name; callers must test the result before using it.
ambrel::ClassRef lookup(const std::string& name) {
    auto d = gDomain.lock();
    if (!d || !d->hasDefinition(name)) return nullptr;
    return d->getDefinition(name);
}

// Null and undefined become an empty string, so their names never show up as text.
std::string textOf(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

ambrel::TextFieldRef label(const std::string& s, const ambrel::TextFormat& format, double width, double height) {
    auto field = std::make_shared<ambrel::TextField>();
    field->setWidth(width);
    field->setHeight(height);
    field->setDefaultTextFormat(format);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setText(s);
    return field;
}

// A text format of the style archive, else the fallback.
ambrel::TextFormat styledFormat(const std::string& stylename, ambrel::TextFormat fallback) {
    auto factory = lookup("com.quillsen.ui.ComponentFactory");
    if (!factory) return fallback;
    guarded("style", [&] {
        auto instance = factory->getStatic("Instance").toObject();
        auto model = ambrel::getMember(instance, "model").toObject();
        auto set = ambrel::callMember(model, "getSet", {Value(stylename)});
        if (auto format = std::dynamic_pointer_cast<ambrel::TextFormat>(set.toObject())) fallback = *format;
    });
    return fallback;
}

// The game area's size as the shell's windows see it (its stage reference),
// else the stage's, else the design size.
std::pair<double, double> gameArea(const ambrel::DisplayObject& anyOnStage) {
    double w = 0, h = 0;
    if (auto reference = lookup("com.quillsen.toplevel.StageReferance")) {
        guarded("game area", [&] {
            w = reference->getStatic("gameStageWidth").toNumber();
            h = reference->getStatic("gameStageHeight").toNumber();
        });
    }
    // Written as !(w > 0) rather than w <= 0 so that NaN, which a missing number can turn into, is
    // rejected too. One bad dimension discards both: 800 by 0 moves on to the next source.
    if (!(w > 0) || !(h > 0)) {
        if (auto stage = anyOnStage.stage()) {
            w = stage->stageWidth();
            h = stage->stageHeight();
        }
    }
    if (!(w > 0) || !(h > 0)) return {1000, 600};
    return {w, h};
}

// Returns the smallest rectangle, in the coordinates of `in`, that covers both the game and the
// two mapped screen corners. With a game of 0, 0, 1000, 600 and corners at (-100, 0) and (1100,
// 600), the result is -100, 0, 1200, 600. It never gets smaller than `game`, which comes back
// unchanged without a stage or a screen size.
ambrel::Rectangle shownArea(const ambrel::DisplayObject& in, const ambrel::Rectangle& game) {
    auto st = in.stage();
    if (!st || st->screenWidth() <= 0 || st->screenHeight() <= 0) return game;
    const ambrel::Point a = in.globalToLocal(st->screenToStage({0, 0}));
    const ambrel::Point b = in.globalToLocal(
        st->screenToStage({static_cast<double>(st->screenWidth()), static_cast<double>(st->screenHeight())}));
    // Both corners enter each minimum and maximum, so the result holds even if the mapping flips
    // an axis.
    const double left = std::min({game.x, a.x, b.x}), top = std::min({game.y, a.y, b.y});
    const double right = std::max({game.x + game.width, a.x, b.x});
    const double bottom = std::max({game.y + game.height, a.y, b.y});
    return {left, top, right - left, bottom - top};
}

// A dark box in a bronze frame `border` wide, the outer corners rounded by
// `radius` and the inner ones by `innerRadius`.
void framedBox(ambrel::Graphics& g, double x, double y, double w, double h, double border, double radius,
               double innerRadius) {
    g.beginFill(0x3a2a12);
    g.drawRoundRect(x, y, w, h, radius, radius);
    g.endFill();
    // Painted over the first fill, leaving only a rim visible. A 150 by 40 box with a border of 3
    // gets a 144 by 34 interior at (3, 3).
    g.beginFill(0x1a120a);
    g.drawRoundRect(x + border, y + border, w - 2 * border, h - 2 * border, innerRadius, innerRadius);
    g.endFill();
}

// A button of the scene's bar, found by its name ("help", "notices").
std::shared_ptr<ambrel::Sprite> sceneButton(const std::string& name, const std::string& text) {
    auto button = std::make_shared<ambrel::Sprite>();
    button->setName(name);
    framedBox(*button->graphics(), 0, 0, 150, 40, 3, 14, 11);
    ambrel::TextFormat f;
    f.font = "_sans";
    f.size = 16;
    f.bold = true;
    f.color = 0xffe3a8;
    f.align = std::string("center");
    auto l = label(text, f, 150, 24);
    l->setY(9);
    button->addChild(l);
    button->setButtonMode(true);
    button->setMouseChildren(false);
    return button;
}


ambrel::ObjectRef layerManager() {
    ambrel::ObjectRef instance;
    if (auto layers = lookup("com.quillsen.ui.LayerManager"))
        guarded("layers", [&] { instance = layers->getStatic("Instance").toObject(); });
    return instance;
}

// False when there is no layer manager; otherwise the outcome is whatever guarded reports for the
// call.
bool addToLayer(const ambrel::DisplayObjectRef& object, int layer) {
    auto instance = layerManager();
    if (!instance) return false;
    return guarded("layer", [&] { ambrel::callMember(instance, "addToLayer", {Value(object), Value(layer)}); });
}

void Box::add(const ambrel::DisplayObjectRef& child) {
    addChild(child);
    arrange();
}

void Box::setSpacing(double v) {
    // NaN compares unequal to everything, so the equality test alone would let it through and
    // every child after the first would get a NaN position.
    if (v == spacing_ || !std::isfinite(v)) return;
    spacing_ = v;
    arrange();
}

// Lays children out in child order along one axis and leaves the other coordinate untouched.
// Widths of 50 and 30 with a spacing of 5 give x = 0 and 55. Sizes are read at the time of the
// call, so a child resized later does not shift its neighbours until this runs again.
void Box::arrange() {
    double at = 0;
    for (const auto& child : children()) {
        if (horizontal_) child->setX(at);
        else child->setY(at);
        at += (horizontal_ ? child->width() : child->height()) + spacing_;
    }
}

// The declared base is Sprite, not Box. The casts pin each accessor to an exact signature as a
// member of HBox, which also settles any overloads.
ambrel::ClassRef HBox::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<HBox>(kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .property("spacing", static_cast<double (HBox::*)() const>(&HBox::spacing),
                  static_cast<void (HBox::*)(double)>(&HBox::setSpacing))
        .registerIn(domain);
}

ambrel::ClassRef VBox::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<VBox>(kClassName)
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .property("spacing", static_cast<double (VBox::*)() const>(&VBox::spacing),
                  static_cast<void (VBox::*)(double)>(&VBox::setSpacing))
        .registerIn(domain);
}

// Each class is checked separately, so repeated calls are harmless and a definition already in the
// domain is kept.
void declareBoxClasses(ambrel::ApplicationDomain& domain) {
    if (!domain.hasDefinition(HBox::kClassName)) HBox::declareClass(domain);
    if (!domain.hasDefinition(VBox::kClassName)) VBox::declareClass(domain);
}

} // namespace brevan
