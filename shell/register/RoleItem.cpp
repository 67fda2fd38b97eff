/*
 * Builds a tile from a veil, a selected look and an effect clip, and derives the area that takes
 * the pointer from the veil's pixels. init must make the veil before the hit area, which is drawn
 * from it. show and hide then fade the veil and the selected look in turn, both through one helper
 * that drops a part's running fade first, so the latest call decides the outcome. A part that
 * could not be built is passed over.
 */
#include "shell/register/RoleItem.h"

#include "framework/utils/DisplayUtils.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Function.h"
#include "platform/display/BitmapData.h"
#include "platform/util/Tween.h"
#include "shell/register/ViewParts.h"

namespace register_ {

using namespace ambrel;
using com::quillsen::utils::DisplayUtils;
using com::quillsen::utils::ObjectUtils;
using util::Tween;
using util::TweenVars;

namespace {
constexpr const char* kView = "RoleItem";

MovieClipRef contentOf(const MovieClipRef& effect) {
    return effect ? std::dynamic_pointer_cast<MovieClip>(effect->getChildByName("content")) : nullptr;
}

// Replaces the part's running fade.
void fade(const DisplayObjectRef& part, double alpha, double delaySec, std::function<void()> done = {}) {
    if (!part) return;
    // Without this an unfinished fade would go on writing alpha against the new one, and its
    // onComplete could still run.
    Tween::killTweensOf(part);
    TweenVars vars;
    vars.props = {{"alpha", alpha}};
    vars.delay = delaySec;
    vars.onComplete = std::move(done);
    Tween::to(part, RoleItem::FADE_SEC, std::move(vars));
}
} // namespace

RoleItem::RoleItem(int index) : index_(index) {}

void RoleItem::init() {
    _mask = parts::bitmap(kView, MASK);
    _select = parts::as<MovieClip>(kView, SELECT, parts::custom(kView, SELECT));
    if (_select) {
        _select->setAlpha(0);
        _select->gotoAndStop(1);
    }
    _effect = parts::as<MovieClip>(kView, EFFECT, parts::custom(kView, EFFECT));
    if (auto content = contentOf(_effect)) content->gotoAndStop(1);
    makeHitArea();
    // The tile takes the pointer for itself, with the hand cursor.
    setMouseChildren(false);
    setButtonMode(true);
    auto me = self<RoleItem>();
    addEventListener(MouseEvent::MOUSE_OVER, Function::bind(me, &RoleItem::onOver));
    addEventListener(MouseEvent::MOUSE_OUT, Function::bind(me, &RoleItem::onOut));
    Component::init();
}

// 5 x 5 squares wherever the veil's pixel at a multiple of 5 is not fully
// zero; without a veil the tile has no hit area.
void RoleItem::makeHitArea() {
    if (!_mask) return;
    const int w = static_cast<int>(_mask->width()), h = static_cast<int>(_mask->height());
    // The size is cut to whole pixels, so a veil under one pixel either way ends here instead of
    // asking for an empty bitmap.
    if (w < 1 || h < 1) return;
    auto pixels = BitmapData::create(w, h, true, 0x00000000);
    pixels->draw(*_mask);
    _hitArea = DisplayUtils::getHitArea(*pixels, HIT_STEP);
    pixels->dispose();
    setHitArea(_hitArea);
}

void RoleItem::addChildren() {
    for (const DisplayObjectRef& part :
         {DisplayObjectRef(_mask), DisplayObjectRef(_select), DisplayObjectRef(_effect), DisplayObjectRef(_hitArea)})
        if (part) addChild(part);
}

MovieClipRef RoleItem::effectContent() const { return contentOf(_effect); }

// The pointer changes the alpha of the whole tile, while show and hide fade its parts, so the two
// effects do not overwrite each other.
void RoleItem::onOver(MouseEvent&) { setAlpha(0.5); }
void RoleItem::onOut(MouseEvent&) { setAlpha(1); }

void RoleItem::show() {
    fade(_mask, 0, 0);
    // The tween keeps the callback until the fade ends, so it holds the tile weakly and does
    // nothing if the tile is gone by then.
    std::weak_ptr<RoleItem> weak = self<RoleItem>();
    // The veil fades from 0 to 0.2 s and the selected look from 0.2 to 0.4 s; the clips start only
    // after that.
    fade(_select, 1, FADE_SEC, [weak] {
        auto me = weak.lock();
        if (!me) return;
        if (auto content = me->effectContent()) content->gotoAndPlay(1);
        if (me->_select) me->_select->gotoAndPlay(1);
    });
}

void RoleItem::hide() {
    if (auto content = effectContent()) content->gotoAndStop(1);
    if (_select) _select->gotoAndStop(1);
    fade(_mask, 1, 0);
    fade(_select, 0, FADE_SEC);
}

void RoleItem::dispose() {
    if (isDie) return;
    auto keep = self<RoleItem>();
    removeEventListener(MouseEvent::MOUSE_OVER, Function::bind(keep, &RoleItem::onOver));
    removeEventListener(MouseEvent::MOUSE_OUT, Function::bind(keep, &RoleItem::onOut));
    for (const ObjectRef& part : {ObjectRef(_mask), ObjectRef(_select)}) {
        if (!part) continue;
        // Stops the fade first, so that no tween goes on changing a disposed part.
        Tween::killTweensOf(part);
        ObjectUtils::disposeObject(part);
    }
    _mask.reset();
    _select.reset();
    setHitArea(nullptr);
    if (auto p = parent()) p->removeChild(keep);
    Component::dispose();
    _effect.reset();
    _hitArea.reset();
}

ClassRef RoleItem::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<RoleItem>(kClassName)
        .base(Component::kClassName)
        .factory([](const Args& a) { return Component::create<RoleItem>(argAt(a, 0).toInt32()); }, 1)
        .property("index", &RoleItem::index, &RoleItem::setIndex)
        .method("show", &RoleItem::show)
        .method("hide", &RoleItem::hide)
        .method("dispose", &RoleItem::dispose)
        .registerIn(domain);
}

} // namespace register_
