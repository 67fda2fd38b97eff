#include "platform/app/PlatformClasses.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ClassDef.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextClasses.h"

namespace ambrel {

namespace {

// The members every display class shares, declared once on DisplayObject.
template <class T> void displayMembers(ClassBuilder<T>& b) {
    b.property("x", &T::x, &T::setX)
        .property("y", &T::y, &T::setY)
        .property("scaleX", &T::scaleX, &T::setScaleX)
        .property("scaleY", &T::scaleY, &T::setScaleY)
        .property("rotation", &T::rotation, &T::setRotation)
        .property("alpha", &T::alpha, &T::setAlpha)
        .property("visible", &T::visible, &T::setVisible)
        .property("width", &T::width, &T::setWidth)
        .property("height", &T::height, &T::setHeight)
        .methodRaw("getName", [](T& o, const Args&) { return Value(o.name()); });
}

} // namespace

void registerPlatformClasses(ApplicationDomain& d) {
    if (d.findDefinition("flash.display.DisplayObject")) return;
    ClassBuilder<EventDispatcher>("flash.events.EventDispatcher").constructor<>().registerIn(d);
    ClassBuilder<Timer>("flash.utils.Timer")
        .base("flash.events.EventDispatcher")
        .factory([](const Args& a) {
            return std::make_shared<Timer>(argAt(a, 0).toNumber(), a.size() > 1 ? argAt(a, 1).toInt32() : 0);
        }, 2)
        .property("delay", &Timer::delay, &Timer::setDelay)
        .property("repeatCount", &Timer::repeatCount, &Timer::setRepeatCount)
        .property("currentCount", &Timer::currentCount)
        .property("running", &Timer::running)
        .method("start", &Timer::start)
        .method("stop", &Timer::stop)
        .method("reset", &Timer::reset)
        .registerIn(d);

    ClassBuilder<DisplayObject> dob("flash.display.DisplayObject");
    dob.base("flash.events.EventDispatcher");
    displayMembers(dob);
    dob.registerIn(d);
    ClassBuilder<InteractiveObject>("flash.display.InteractiveObject")
        .base("flash.display.DisplayObject")
        .property("mouseEnabled", &InteractiveObject::mouseEnabled, &InteractiveObject::setMouseEnabled)
        .registerIn(d);
    ClassBuilder<DisplayObjectContainer>("flash.display.DisplayObjectContainer")
        .base("flash.display.InteractiveObject")
        .property("numChildren", &DisplayObjectContainer::numChildren)
        .property("mouseChildren", &DisplayObjectContainer::mouseChildren, &DisplayObjectContainer::setMouseChildren)
        .registerIn(d);
    ClassBuilder<Sprite>("flash.display.Sprite")
        .base("flash.display.DisplayObjectContainer")
        .constructor<>()
        .property("buttonMode", &Sprite::buttonMode, &Sprite::setButtonMode)
        .property("useHandCursor", &Sprite::useHandCursor, &Sprite::setUseHandCursor)
        .registerIn(d);
    ClassBuilder<Shape>("flash.display.Shape").base("flash.display.DisplayObject").constructor<>().registerIn(d);
    ClassBuilder<Bitmap>("flash.display.Bitmap").base("flash.display.DisplayObject").constructor<>().registerIn(d);
    ClassBuilder<MovieClip>("flash.display.MovieClip")
        .base("flash.display.Sprite")
        .factory([](const Args&) { return MovieClip::create(nullptr); })
        .property("currentFrame", &MovieClip::currentFrame)
        .property("totalFrames", &MovieClip::totalFrames)
        .method("play", &MovieClip::play)
        .method("stop", &MovieClip::stop)
        .methodRaw("gotoAndStop", [](MovieClip& m, const Args& a) {
            if (argAt(a, 0).isString()) m.gotoAndStop(argAt(a, 0).toString());
            else m.gotoAndStop(argAt(a, 0).toInt32());
            return Value();
        })
        .methodRaw("gotoAndPlay", [](MovieClip& m, const Args& a) {
            if (argAt(a, 0).isString()) m.gotoAndPlay(argAt(a, 0).toString());
            else m.gotoAndPlay(argAt(a, 0).toInt32());
            return Value();
        })
        .registerIn(d);
    declareTextClasses(d);
}

void registerPlatformClasses() { registerPlatformClasses(*ApplicationDomain::current()); }

} // namespace ambrel
