#pragma once
// Turns a movie's symbols into things code can use: bitmaps decoded from
// the image symbols, timelines for the clip symbols, and classes (in the
// movie's code domain) for the symbols bound to class names. A bitmap class
// makes BitmapData of its image; a clip class makes a MovieClip playing its
// timeline.
#include "platform/core/ApplicationDomain.h"
#include "platform/display/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/movie/MovieContents.h"

#include <map>
#include <memory>

namespace ambrel {

class MovieSymbols {
public:
    // Decodes every image; throws MovieError for one that does not decode.
    explicit MovieSymbols(const MovieContents& contents);

    // Defines the bound classes in the domain (a name defined there before,
    // say by the movie's code, keeps its first definition).
    void registerClasses(ApplicationDomain& domain) const;

    // A new display object for a symbol (Bitmap for an image, MovieClip for
    // a clip); null for an unknown id.
    DisplayObjectRef instantiate(std::uint16_t id) const;
    // The main timeline as a clip; null when the movie has none.
    MovieClipRef mainTimeline() const;

    BitmapDataRef bitmap(std::uint16_t id) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace ambrel
