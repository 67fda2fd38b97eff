/*
 * Turns raw bytes into a display object, judging their kind from the bytes themselves. Images go
 * straight to buildImage(); a movie is parsed, checked for permission and signatures, registered
 * and then constructed, in that order. Registration fills the domain in which the symbols and the
 * document class are looked up afterwards.
 */
#include "platform/loader/ContentBuilder.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Bitmap.h"
#include "platform/display/ImageCodec.h"
#include "platform/movie/CodeSignature.h"
#include "platform/movie/ModuleHost.h"
#include "platform/movie/Movie.h"
#include "platform/movie/MovieContents.h"
#include "platform/movie/MovieError.h"
#include "platform/movie/MovieSymbols.h"
#include "platform/movie/NativeModule.h"

#include <vector>

namespace ambrel {

namespace {

// Runs the movie's own code; its exceptions are the movie's uncaught errors
// and end the load.
template <class F> void runMovieCode(const ContextRef& ctx, const std::string& what, F&& fn) {
    // The movie's context is current while fn runs, so a Loader used in there hangs its own
    // context below it.
    ExecutionContext::Scope scope(ctx);
    try {
        fn();
    } catch (...) {
        // Listeners on the error channel get the original exception; the caller gets a MovieError
        // with its description, which Loader turns into "ioError".
        auto e = std::current_exception();
        ctx->reportUncaught(e);
        throw MovieError(what + " failed: " + describeException(e));
    }
}

// build() calls this only for PNG or JPEG bytes, so whatever is not PNG is JPEG. The frame rate
// stays 0.
BuiltContent buildImage(util::ByteView bytes) {
    BuiltContent out;
    out.contentType = imagecodec::looksLikePng(bytes.data(), bytes.size()) ? "image/png" : "image/jpeg";
    BitmapDataRef data;
    try {
        data = imagecodec::decode(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
        throw MovieError(std::string("the image does not decode: ") + e.what());
    }
    out.width = data->width();
    out.height = data->height();
    out.content = std::make_shared<Bitmap>(data);
    return out;
}

} // namespace

BuiltContent ContentBuilder::build(const ContentRequest& rq) {
    if (imagecodec::looksLikePng(rq.bytes.data(), rq.bytes.size()) ||
        imagecodec::looksLikeJpeg(rq.bytes.data(), rq.bytes.size()))
        return buildImage(rq.bytes);
    if (!looksLikeMovie(rq.bytes)) throw MovieError("Error #2124: Loaded file is an unknown type.");

    auto movie = Movie::parse(rq.bytes);
    auto contents = MovieContents::fromMovie(movie);
    BuiltContent out;
    out.contentType = "application/x-shockwave-flash";
    out.frameRate = movie.frameRate();
    out.width = movie.widthPx();
    out.height = movie.heightPx();

    // A movie without code needs no permission. With code, this refusal comes before any signature
    // is looked at.
    if (!contents.code.empty() && !rq.allowCodeImport)
        throw MovieError("Error #3015: loadBytes() is not permitted to load content with executable code.");
    // Every block is checked before the first one is mapped: a movie with
    // one bad block runs none of its code.
    std::vector<util::ByteView> modules;
    // The views point into contents.code, which must stay unchanged while they are used;
    // modules[i] belongs to contents.code[i]. rq.trust must be set when there is code.
    for (auto& block : contents.code) modules.push_back(CodeSignature::verify(block.code, *rq.trust, block.name));
    auto symbols = MovieSymbols(contents);

    for (std::size_t i = 0; i < modules.size(); ++i) {
        const auto& name = contents.code[i].name;
        // Each block is registered before the next one is mapped.
        auto registerFn = NativeModule::map(modules[i], name);
        ModuleHost host(rq.domain, rq.context, rq.parameters, rq.loaderInfo, name);
        runMovieCode(rq.context, "registering code block \"" + name + "\"", [&] { registerFn(host); });
    }
    // Has to follow the loop, which is what puts the movie's classes into the domain.
    symbols.registerClasses(*rq.domain);

    if (!contents.documentClass.empty()) {
        auto def = rq.domain->findDefinition(contents.documentClass);
        if (!def) throw MovieError("the document class " + contents.documentClass + " is not defined by the movie");
        ObjectRef made;
        runMovieCode(rq.context, "constructing " + contents.documentClass, [&] { made = def->construct(); });
        // The cast also gives null when construct() returned null, so both cases end in the error
        // below.
        out.content = std::dynamic_pointer_cast<DisplayObject>(made);
        if (!out.content) throw MovieError("the document class " + contents.documentClass + " is not a display object");
    } else if (auto main = symbols.mainTimeline()) {
        out.content = main;
    } else {
        // With neither a document class nor a main timeline an empty clip is made, because Loader
        // uses the content without a null check.
        out.content = MovieClip::create(nullptr);
    }
    return out;
}

} // namespace ambrel
