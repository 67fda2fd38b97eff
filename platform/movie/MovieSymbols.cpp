#include "platform/movie/MovieSymbols.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Bitmap.h"
#include "platform/display/ImageCodec.h"
#include "platform/movie/MovieError.h"

#include <functional>

namespace ambrel {

namespace {

// Bitmap data of an image symbol, reporting the class it was made by.
class SymbolBitmapData : public BitmapData {
public:
    SymbolBitmapData(std::string reportedName, const BitmapData& image)
        : BitmapData(image.width(), image.height(), image.transparent(), 0), reported_(std::move(reportedName)) {
        copyPixels(image, image.rect(), Point{0, 0});
    }

protected:
    std::string nativeClassName() const override { return reported_; }

private:
    std::string reported_;
};

// A clip bound to a class, reporting that class.
class SymbolClip : public MovieClip {
public:
    SymbolClip(std::string reportedName, std::shared_ptr<const Timeline> timeline)
        : MovieClip(std::move(timeline)), reported_(std::move(reportedName)) {}
    static MovieClipRef make(const std::string& reported, std::shared_ptr<const Timeline> timeline) {
        if (reported.empty()) return MovieClip::create(std::move(timeline));
        auto clip = std::make_shared<SymbolClip>(reported, std::move(timeline));
        clip->constructFrame();
        return clip;
    }

protected:
    std::string nativeClassName() const override { return reported_; }

private:
    std::string reported_;
};

} // namespace

struct MovieSymbols::Shared {
    MovieContents contents;
    std::map<std::uint16_t, BitmapDataRef> bitmaps;
    std::map<std::uint16_t, std::shared_ptr<const Timeline>> timelines;
    std::map<std::uint16_t, const ClipSymbol*> clips; // by id, into contents

    std::shared_ptr<const Timeline> timeline(std::uint16_t id);
    std::function<DisplayObjectRef()> maker(std::uint16_t id);
};

std::function<DisplayObjectRef()> MovieSymbols::Shared::maker(std::uint16_t id) {
    // Makers hold only what they build from (a bitmap, a nested timeline),
    // never this object: timelines outlive the symbol table in the clips.
    if (auto it = bitmaps.find(id); it != bitmaps.end()) {
        auto data = it->second;
        return [data]() -> DisplayObjectRef { return std::make_shared<Bitmap>(data); };
    }
    if (clips.count(id)) {
        // One shared pointer, so that the maker fits in std::function's own
        // storage: every frame's placement holds a copy of it.
        struct Made {
            std::shared_ptr<const Timeline> tl;
            std::string reported;
        };
        auto bound = contents.symbolClasses.find(id);
        auto made = std::make_shared<const Made>(
            Made{timeline(id), bound == contents.symbolClasses.end() ? std::string() : toReportedName(bound->second)});
        return [made]() -> DisplayObjectRef { return SymbolClip::make(made->reported, made->tl); };
    }
    return nullptr;
}

std::shared_ptr<const Timeline> MovieSymbols::Shared::timeline(std::uint16_t id) {
    if (auto it = timelines.find(id); it != timelines.end()) return it->second;
    auto found = clips.find(id);
    if (found == clips.end()) return nullptr;
    const ClipSymbol* clip = found->second;
    auto tl = std::make_shared<Timeline>();
    // Frames in the movie list changes; a timeline holds display lists, so
    // the changes are replayed frame by frame and a frame that changes
    // nothing shows the list of the frame before it (the budget in
    // MovieContents bounds the lists a movie can make).
    std::map<std::uint16_t, Placement> shown;
    std::map<std::uint16_t, std::function<DisplayObjectRef()>> makers;
    tl->shows.reserve(clip->frames.size());
    for (std::size_t f = 0; f < clip->frames.size(); ++f) {
        const auto& frame = clip->frames[f];
        for (auto& label : frame.labels) tl->labels.push_back({label, static_cast<int>(f + 1)});
        if (f > 0 && frame.removes.empty() && frame.places.empty()) {
            tl->shows.push_back(tl->shows.back());
            continue;
        }
        for (auto depth : frame.removes) shown.erase(depth);
        for (auto& p : frame.places) shown[p.depth] = p;
        std::vector<FramePlacement> list;
        list.reserve(shown.size());
        for (auto& [depth, p] : shown) {
            FramePlacement fp;
            fp.depth = depth;
            fp.characterId = p.symbol;
            fp.name = p.name;
            fp.matrix = p.matrix;
            auto made = makers.find(p.symbol);
            if (made == makers.end()) made = makers.emplace(p.symbol, maker(p.symbol)).first;
            fp.create = made->second;
            list.push_back(std::move(fp));
        }
        tl->shows.push_back(static_cast<std::uint32_t>(tl->frames.size()));
        tl->frames.push_back(std::move(list));
    }
    if (tl->frames.empty()) {
        tl->frames.emplace_back();
        tl->shows.assign(1, 0);
    }
    timelines[id] = tl;
    return tl;
}

MovieSymbols::MovieSymbols(const MovieContents& contents) : shared_(std::make_shared<Shared>()) {
    shared_->contents = contents;
    for (auto& c : shared_->contents.clips) shared_->clips[c.id] = &c;
    for (auto& img : contents.images) {
        try {
            shared_->bitmaps[img.id] = imagecodec::decode(img.data);
        } catch (const std::exception& e) {
            throw MovieError("image symbol " + std::to_string(img.id) + " does not decode: " + e.what());
        }
    }
    for (auto& c : contents.clips) shared_->timeline(c.id);
}

BitmapDataRef MovieSymbols::bitmap(std::uint16_t id) const {
    auto it = shared_->bitmaps.find(id);
    return it == shared_->bitmaps.end() ? nullptr : it->second;
}

DisplayObjectRef MovieSymbols::instantiate(std::uint16_t id) const {
    auto make = shared_->maker(id);
    return make ? make() : nullptr;
}

MovieClipRef MovieSymbols::mainTimeline() const {
    auto tl = shared_->timeline(MovieContents::kMainTimeline);
    return tl ? MovieClip::create(tl) : nullptr;
}

void MovieSymbols::registerClasses(ApplicationDomain& domain) const {
    for (auto& [id, name] : shared_->contents.symbolClasses) {
        // Every symbol shares one C++ type per kind, so instances report
        // their symbol's name themselves.
        if (auto bmp = bitmap(id)) {
            std::string reported = toReportedName(name);
            // Like the runtime's embedded bitmap classes, the (width,
            // height) arguments are accepted and the image's own size used.
            ClassBuilder<Object>(name)
                .base("flash.display.BitmapData")
                .factory([bmp, reported](
                             const Args&) -> ObjectRef { return std::make_shared<SymbolBitmapData>(reported, *bmp); },
                         2)
                .registerIn(domain);
        } else {
            auto make = shared_->maker(id);
            ClassBuilder<Object>(name)
                .base(MovieClip::kClassName)
                .factory([make](const Args&) -> ObjectRef { return make(); })
                .registerIn(domain);
        }
    }
}

} // namespace ambrel
