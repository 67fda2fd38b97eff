/*
 * Shows extra movies beside a target while an effect runs. init turns the data into two lists,
 * movies and offsets, which play pairs by position as it places each movie next to the target.
 * stop takes the movies off the display but keeps them, so play can follow again. dispose also
 * destroys the movies built from style names, which are tracked apart from those handed in.
 */
#include "framework/effect/AddMovieEffect.h"

#include "framework/ui/core/ComponentFactory.h"
#include "framework/core/InterfaceProbe.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Errors.h"
#include "platform/core/ScopeGuard.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/MovieClip.h"
#include "platform/geom/GeomObjects.h"

#include <algorithm>

namespace com::quillsen::effect {

namespace {

// Matches by registered class name, so it also accepts an object the C++ casts miss; an object
// with no registered class gives false.
bool isKind(const ambrel::ObjectRef& o, const char* className) {
    auto def = utils::registeredClassOf(o);
    return def && def->isSubclassOf(className);
}

// Both switches are needed: the first covers the movie itself, the second the objects inside it.
void takeNoPointer(const ambrel::DisplayObjectRef& movie) {
    if (auto* i = dynamic_cast<ambrel::InteractiveObject*>(movie.get())) i->setMouseEnabled(false);
    if (auto* c = movie->asContainer()) c->setMouseChildren(false);
}

} // namespace

AddMovieEffect::~AddMovieEffect() = default;

void AddMovieEffect::init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) {
    BaseEffect::init(target, data);
    creatMovie(data);
}

// Appends to the lists without clearing them, so a second init adds to the movies and offsets
// already there.
void AddMovieEffect::creatMovie(const std::vector<ambrel::Value>& data) {
    // Declared before the guard, so it is still alive when the guard runs during unwinding.
    std::vector<ambrel::DisplayObjectRef> built;
    // An item that fails takes the movies built before it along.
    ambrel::ScopeGuard disposeBuiltSoFar([&] {
        for (auto& m : built) {
            std::erase(movies_, m);
            utils::ObjectUtils::disposeObject(m);
        }
    });
    for (auto& item : data) {
        if (item.isString()) {
            const std::string style = item.toString();
            auto made = ui::ComponentFactory::Instance()->creat(style);
            auto movie = std::dynamic_pointer_cast<ambrel::DisplayObject>(made);
            if (!movie) {
                // The object is not in built yet, so the guard would miss it and it has to be
                // disposed of here.
                utils::ObjectUtils::disposeObject(made);
                throw ambrel::ArgumentError("AddMovieEffect: the style \"" + style +
                                            "\" gives no display object to show");
            }
            // Entered in built first: should the next line throw, the guard already knows the
            // movie.
            built.push_back(movie);
            movies_.push_back(movie);
        } else if (auto movie = item.as<ambrel::DisplayObject>()) {
            movies_.push_back(movie);
        }
    }
    disposeBuiltSoFar.dismiss();
    built_.insert(built_.end(), built.begin(), built.end());
    // Offsets pair with movies by order, not by neighbourhood in data: for a style, a style and a
    // point, the point goes to the first movie and the second gets none. A rectangle gives just
    // its x and y.
    for (auto& item : data) {
        auto o = item.toObject();
        if (!o || item.as<ambrel::DisplayObject>()) continue;
        if (item.as<ambrel::RectangleObject>() || isKind(o, ambrel::RectangleObject::kClassName)) {
            auto r = ambrel::rectangleFromValue(item);
            offsets_.push_back({r.x, r.y});
        } else if (item.as<ambrel::PointObject>() || isKind(o, ambrel::PointObject::kClassName))
            offsets_.push_back(ambrel::pointFromValue(item));
    }
    for (auto& m : movies_) takeNoPointer(m);
}

ambrel::Value AddMovieEffect::movieList() const {
    // A new array on each read: changing it leaves movies_ as it is, though its elements are the
    // same movies.
    auto list = std::make_shared<ambrel::Array>();
    for (auto& m : movies_) list->push(ambrel::Value(m));
    return ambrel::Value(list);
}

void AddMovieEffect::play() {
    for (std::size_t i = 0; i < movies_.size(); ++i) {
        auto& movie = movies_[i];
        if (auto clip = std::dynamic_pointer_cast<ambrel::MovieClip>(movie); clip && clip->totalFrames() > 1)
            clip->play();
        // Without a target the clips still play, but nothing is attached or moved.
        if (!target_) continue;
        // The movie becomes a sibling of the target, so both share one coordinate space: a target
        // at (100, 50) with offset (5, -10) puts it at (105, 40).
        if (auto p = target_->parent()) p->addChild(movie);
        ambrel::Point offset = i < offsets_.size() ? offsets_[i] : ambrel::Point{};
        movie->setX(target_->x() + offset.x);
        movie->setY(target_->y() + offset.y);
    }
}

void AddMovieEffect::stop() {
    for (auto& movie : movies_) {
        if (auto clip = std::dynamic_pointer_cast<ambrel::MovieClip>(movie); clip && clip->totalFrames() > 1)
            clip->stop();
        // Removed from whatever parent it has now, which need not be the one play used.
        if (auto p = movie->parent()) p->removeChild(movie);
    }
}

void AddMovieEffect::disposeBuilt() {
    // The list is emptied before anything is disposed of, so a call that comes back in here finds
    // nothing to dispose of twice.
    auto built = std::move(built_);
    built_.clear();
    for (auto& m : built) utils::ObjectUtils::disposeObject(m);
}

void AddMovieEffect::dispose() {
    // Holds a reference to this effect for the whole call, in case the steps below release the
    // last other one.
    auto keep = self<AddMovieEffect>();
    BaseEffect::dispose();
    // Has to run while movies_ is still filled and before the built movies are disposed of, as it
    // works on each of them.
    stop();
    // The movies this effect built from style names are its own; those
    // handed to it stay their owner's.
    disposeBuilt();
    movies_.clear();
    offsets_.clear();
}

ambrel::ClassRef AddMovieEffect::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<AddMovieEffect>(kClassName)
        .base(BaseEffect::kClassName)
        .factory([](const ambrel::Args& a) { return std::make_shared<AddMovieEffect>(ambrel::argAt(a, 0).toInt32()); },
                 1)
        .property("movie", &AddMovieEffect::movieList)
        .registerIn(domain);
}

} // namespace com::quillsen::effect
