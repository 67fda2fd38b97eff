#include "platform/loader/Loader.h"

#include "platform/core/Errors.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/core/ScopeGuard.h"
#include "platform/loader/ContentBuilder.h"
#include "platform/movie/MovieError.h"

namespace ambrel {

namespace {
// Shared by all loaders, so each movie context gets its own name: "movie 1", "movie 2" and so on.
std::uint64_t nextMovieNumber = 1;
}

Loader::Loader() : info_(std::make_shared<LoaderInfo>()) {}

Loader::~Loader() = default;

// Done on first use because the constructor has no shared pointer to the loader yet. The reference
// is weak, so the info does not keep its loader alive.
void Loader::bindInfo() {
    if (info_->loader_.expired()) info_->loader_ = self<Loader>();
}

const LoaderInfoRef& Loader::contentLoaderInfo() {
    bindInfo();
    return info_;
}

void Loader::loadBytes(const ByteArrayRef& bytes, const LoaderContextRef& context) {
    if (!bytes) throw TypeError("Parameter bytes must be non-null.", 2007);
    bindInfo();
    stopFetch();
    if (info_->content_ || info_->context_) unload();
    auto generation = ++generation_;

    auto ctx = context ? context : std::make_shared<LoaderContext>();
    info_->domain_ = ctx->applicationDomain ? ctx->applicationDomain
                                            : std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    info_->parameters_ = std::make_shared<Record>();
    if (ctx->parameters)
        for (auto& [k, v] : ctx->parameters->entries()) info_->parameters_->set(k, v);
    info_->bytesTotal_ = static_cast<double>(bytes->bytes.size());
    info_->bytesLoaded_ = 0;

    // The movie's code runs in a context below the code that loads it, so
    // unloading an outer movie stops the movies it loaded too.
    auto movieCtx =
        std::make_shared<ExecutionContext>("movie " + std::to_string(nextMovieNumber++), ExecutionContext::current());
    std::weak_ptr<LoaderInfo> weakInfo = info_;
    std::weak_ptr<ExecutionContext> weakCtx = movieCtx;
    movieCtx->setErrorSink([weakInfo, weakCtx](std::exception_ptr e, const std::string& message) {
        auto info = weakInfo.lock();
        auto channel = info ? info->uncaughtErrorEvents() : nullptr;
        if (channel && channel->hasEventListener(UncaughtErrorEvent::UNCAUGHT_ERROR)) {
            channel->dispatchEvent(std::make_shared<UncaughtErrorEvent>(e, message));
            return;
        }
        // Nobody listens here: the error goes to whoever loaded this movie.
        auto self = weakCtx.lock();
        auto parent = self ? self->parent() : nullptr;
        if (parent) parent->reportUncaught(e);
        else ExecutionContext::root()->reportUncaught(e);
    });
    info_->context_ = movieCtx;

    auto weak = weakSelf<Loader>();
    Runtime::instance().post([weak, generation, data = bytes->bytes, ctx]() mutable {
        if (auto self = weak.lock()) self->finish(generation, std::move(data), ctx);
    });
}

void Loader::load(const URLRequestRef& request, const LoaderContextRef& context) {
    if (!request) throw TypeError("Error #2007: Parameter request must be non-null.", 2007);
    bindInfo();
    if (info_->content_ || info_->context_ || fetch_) unload();
    auto generation = ++generation_;
    auto fetch = std::make_shared<URLLoader>();
    fetch->dataFormat = URLLoaderDataFormat::BINARY;
    auto weak = weakSelf<Loader>();
    // A later load or an unload moves the generation on: the old answer is
    // then nobody's.
    auto current = [weak, generation]() -> LoaderRef {
        auto self = weak.lock();
        return self && self->generation_ == generation ? self : nullptr;
    };
    // The fetch holds these listeners: they must not hold it.
    std::weak_ptr<URLLoader> weakFetch = fetch;
    fetch->addEventListener(Event::COMPLETE, listener<Event>([current, weakFetch, context](Event&) {
                                auto self = current();
                                auto fetch = weakFetch.lock();
                                if (!self || !fetch) return;
                                self->fetch_.reset();
                                auto bytes = fetch->data.as<ByteArray>();
                                if (!bytes) bytes = std::make_shared<ByteArray>();
                                self->loadBytes(bytes, context);
                            }));
    auto failed = [current](ErrorEvent& e) {
        auto self = current();
        if (!self) return;
        self->fetch_.reset();
        self->fail(e.text.empty() ? "Error #2035: URL Not Found." : e.text);
    };
    fetch->addEventListener(IOErrorEvent::IO_ERROR, listener<ErrorEvent>(failed));
    fetch->addEventListener(SecurityErrorEvent::SECURITY_ERROR, listener<ErrorEvent>(failed));
    fetch_ = fetch;
    ScopeGuard forget([&] { fetch_.reset(); });
    fetch->load(request);
    forget.dismiss();
}

void Loader::stopFetch() {
    if (!fetch_) return;
    // Moved out first, so fetch_ is already empty if close() leads back here.
    auto fetch = std::move(fetch_);
    fetch->close();
}

void Loader::finish(std::uint64_t generation, util::Bytes bytes, LoaderContextRef context) {
    if (generation != generation_) return; // unloaded or replaced meanwhile
    // Movie code and event listeners may drop the last outside reference to the loader; this one
    // keeps it alive to the end of the method.
    auto keep = self<Loader>();
    // Held locally because an unload during the build clears info_->context_, and the check after
    // the build still needs the context.
    auto movieCtx = info_->context_;
    BuiltContent built;
    try {
        ContentRequest rq;
        // Only a view: the bytes parameter owns the data and outlives the build.
        rq.bytes = bytes;
        rq.domain = info_->domain_;
        rq.context = movieCtx;
        rq.parameters = info_->parameters_;
        rq.loaderInfo = info_;
        // Read from the shared context now, not when loadBytes() was called.
        rq.allowCodeImport = context->allowCodeImport;
        rq.trust = trust_ ? trust_ : &CodeTrust::application();
        built = ContentBuilder::build(rq);
    } catch (const std::exception& e) {
        // If the movie's code unloaded or replaced the load before failing, the error belongs to
        // an obsolete load and is dropped.
        if (generation == generation_) fail(e.what());
        return;
    }
    // The movie's own code may have unloaded it while being built.
    if (generation != generation_ || !movieCtx->alive()) return;

    // The info is filled in before addChild() and the events, so a listener already reads the
    // final content, type and size.
    info_->content_ = built.content;
    info_->contentType_ = built.contentType;
    info_->frameRate_ = built.frameRate;
    info_->width_ = built.width;
    info_->height_ = built.height;
    info_->bytesLoaded_ = info_->bytesTotal_;
    built.content->setMovieRoot(true);
    addChild(built.content);
    info_->dispatchEvent(std::make_shared<Event>(Event::INIT));
    // An "init" listener may unload or start another load; "complete" would then be reported for
    // the wrong one.
    if (generation != generation_) return;
    info_->dispatchEvent(std::make_shared<Event>(Event::COMPLETE));
}

void Loader::fail(const std::string& message) {
    // Code of a movie that failed to load never runs again.
    if (info_->context_) info_->context_->stop();
    info_->dispatchEvent(std::make_shared<IOErrorEvent>(message));
}

void Loader::resetInfo(bool notify) {
    bool hadContent = info_->content_ != nullptr;
    // The content may have been moved to another parent since; then it stays there and only the
    // reference is dropped.
    if (info_->content_ && info_->content_->parent().get() == this) removeChild(info_->content_);
    info_->content_.reset();
    info_->contentType_.clear();
    info_->bytesLoaded_ = info_->bytesTotal_ = 0;
    info_->frameRate_ = info_->width_ = info_->height_ = 0;
    info_->context_.reset();
    // Sent last, when the info is already cleared. A load that never had content sends no
    // "unload".
    if (notify && hadContent) info_->dispatchEvent(std::make_shared<Event>(Event::UNLOAD));
}

void Loader::unload() {
    // Raised first, so a posted finish() or a late fetch answer is ignored. The context is
    // released below but not stopped.
    ++generation_;
    stopFetch();
    resetInfo(true);
}

void Loader::unloadAndStop(bool) {
    ++generation_;
    stopFetch();
    auto ctx = info_->context_;
    // Stop first: nothing of the movie may run in reaction to its removal.
    if (ctx) ctx->stop();
    resetInfo(true);
}

} // namespace ambrel
