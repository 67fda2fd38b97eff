/*
 * Hands the bytes of an image or movie to a platform Loader and reports the outcome in a single
 * "complete" event. loadFromBytes reaches loadInto, which parks the loader under the hidden
 * sprite, listens and starts the load; onLoaded or onLoadError then passes the content or null to
 * answer. Failures found during the call itself go through answerLater, so that their event is
 * posted instead of sent at once. The two load contexts and the hidden sprite are shared by all
 * instances through one static holder. An instance serves one load, because its answered flag is
 * never cleared.
 */
#include "framework/loader/DisplayLoader.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/loader/LoaderEventII.h"
#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"

namespace com::quillsen::loader {

using namespace ambrel;
using loaderii::LoaderEventII;

namespace {

struct Statics {
    LoaderContextRef context;
    LoaderContextRef displayContext;
    // Loaders at work hang here, off the stage, so that nothing they load is
    // ever shown by accident.
    std::shared_ptr<Sprite> hidden;
};

// Never destroyed: loaders that a singleton still holds at exit may reach
// it from their destructors.
Statics& statics() {
    static Statics* s = new Statics;
    return *s;
}

} // namespace

DisplayLoader::DisplayLoader() : loader_(std::make_shared<Loader>()) {}

DisplayLoader::~DisplayLoader() {
    // The loader has a hidden parent only once a load was started, and after dispose it is null,
    // so both are checked before the removal.
    if (loader_ && statics().hidden && loader_->parent() == statics().hidden) statics().hidden->removeChild(loader_);
}

const LoaderContextRef& DisplayLoader::Context() { return statics().context; }

void DisplayLoader::setContext(LoaderContextRef context) { statics().context = std::move(context); }

bool DisplayLoader::isDebug() { return ui::ComponentSetting::debugPaths; }

void DisplayLoader::setIsDebug(bool debug) { ui::ComponentSetting::debugPaths = debug; }

DomainRef DisplayLoader::codeDomain() {
    auto& ctx = statics().context;
    if (ctx && ctx->applicationDomain) return ctx->applicationDomain;
    return utils::frameworkDomain();
}

const LoaderContextRef& DisplayLoader::tempContext() {
    auto& s = statics();
    // Built from the code domain as it stands at the first call. A Context set afterwards does not
    // change this context, so start-up has to set Context before the first display load.
    if (!s.displayContext) {
        s.displayContext = std::make_shared<LoaderContext>(false, std::make_shared<ApplicationDomain>(codeDomain()));
        s.displayContext->allowCodeImport = true;
    }
    return s.displayContext;
}

void DisplayLoader::resetForTests() {
    auto& s = statics();
    s.context.reset();
    s.displayContext.reset();
    s.hidden.reset();
    ui::ComponentSetting::debugPaths = false;
}

void DisplayLoader::loadFromBytes(const ByteArrayRef& bytes, const data::LoaderInfoRef& info) {
    info_ = info;
    if (!bytes) {
        // The record is already kept, so the posted event still tells the listener which request
        // failed.
        answerLater(Value::null());
        return;
    }
    bytes->position = 0;
    loadInto(bytes, tempContext());
}

void DisplayLoader::listen(bool on) {
    if (!loader_) return;
    auto& info = loader_->contentLoaderInfo();
    auto me = self<DisplayLoader>();
    // Both functions are bound anew on each call, so removal relies on two bindings of the same
    // object and method counting as equal.
    auto done = Function::bind(me, &DisplayLoader::onLoaded);
    auto failed = Function::bind(me, &DisplayLoader::onLoadError);
    if (on) {
        info->addEventListener(Event::COMPLETE, done);
        info->addEventListener(IOErrorEvent::IO_ERROR, failed);
    } else {
        info->removeEventListener(Event::COMPLETE, done);
        info->removeEventListener(IOErrorEvent::IO_ERROR, failed);
    }
}

void DisplayLoader::loadInto(const ByteArrayRef& bytes, const LoaderContextRef& context) {
    auto& s = statics();
    if (!s.hidden) s.hidden = std::make_shared<Sprite>();
    s.hidden->addChild(loader_);
    // Listening starts before loadBytes, so an event raised during that call is not missed.
    listen(true);
    try {
        loader_->loadBytes(bytes, context);
    } catch (const std::exception&) {
        // Only null bytes raise here, and those were refused above; any
        // other refusal still owes the record its answer.
        listen(false);
        answerLater(Value::null());
    }
}

void DisplayLoader::onLoaded() {
    listen(false);
    // The event carries the loader's raw content: a bitmap arrives here as a Bitmap, while
    // content() hands out its pixel data.
    answer(loader_ ? Value(loader_->content()) : Value::null());
}

void DisplayLoader::onLoadError() {
    listen(false);
    answer(Value::null());
}

void DisplayLoader::answerLater(Value data) {
    // The posted task holds the loader weakly, so it does not prolong its life; if the loader is
    // gone by then, nothing is sent.
    auto weak = weakSelf<DisplayLoader>();
    Runtime::instance().post([weak, data] {
        if (auto me = weak.lock()) me->answer(data);
    });
}

void DisplayLoader::answer(Value data) {
    if (answered_ || disposed_) return;
    // Set before the dispatch, so a listener that calls back into this object cannot bring about a
    // second event.
    answered_ = true;
    dispatchEvent(std::make_shared<LoaderEventII>(LoaderEventII::COMPLETE, info_, std::move(data)));
}

// Gives none after dispose, and for content that is neither a MovieClip nor a Bitmap, such as a
// plain Sprite. The mark is written again on each call, from the record held at that moment.
ObjectRef DisplayLoader::content() const {
    auto c = loader_ ? loader_->content() : nullptr;
    if (auto clip = std::dynamic_pointer_cast<MovieClip>(c)) {
        // The game client reads "biaoji" to find a clip's address; the
        // platform's own clip class has no such member, a movie's may.
        if (info_ && hasMember(clip, "biaoji")) setMember(clip, "biaoji", Value(info_->url));
        return clip;
    }
    if (auto bitmap = std::dynamic_pointer_cast<Bitmap>(c)) return bitmap->bitmapData();
    return nullptr;
}

void DisplayLoader::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Must come before loader_ is reset, since listen returns at once without a loader and the
    // listeners would stay registered.
    listen(false);
    if (loader_ && statics().hidden && loader_->parent() == statics().hidden) statics().hidden->removeChild(loader_);
    loader_.reset();
    info_.reset();
}

ClassRef DisplayLoader::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<DisplayLoader>(kClassName)
        .base(EventDispatcher::kClassName)
        .constructor<>()
        .methodRaw(
            "loadFromBytes",
            [](DisplayLoader& self, const Args& a) {
        self.loadFromBytes(argAt(a, 0).as<ByteArray>(), argAt(a, 1).as<data::LoaderInfo>());
        return Value();
            })
        .property("content", &DisplayLoader::content)
        .property("info", &DisplayLoader::info)
        .method("dispose", &DisplayLoader::dispose)
        .staticProperty("Context", &DisplayLoader::Context, &DisplayLoader::setContext)
        .staticProperty("isDebug", &DisplayLoader::isDebug, &DisplayLoader::setIsDebug)
        .staticProperty("tempContext", &DisplayLoader::tempContext)
        .registerIn(domain);
}

} // namespace com::quillsen::loader
