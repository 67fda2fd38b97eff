/*
 * Runs one request at a time over the shared HttpEngine and turns the engine's callbacks into
 * events. load() ends the previous request, registers with the current execution context and
 * starts a transfer; the engine later calls onHead, onProgress and onFinish, which hand events to
 * deliver(). transfer_ ties these together: it holds the id of the running request, or 0, and a
 * callback carrying another id is dropped. close() and onFinish both clear it along with the
 * context registration.
 */
#include "platform/net/URLLoader.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLVariables.h"

namespace ambrel {

URLLoader::~URLLoader() = default;

void URLLoader::load(const URLRequestRef& request) {
    if (!request) throw TypeError("Error #2007: Parameter request must be non-null.", 2007);
    // Built before close(), so when the conversion throws, a request already running carries on
    // undisturbed.
    HttpRequest wire = HttpRequest::from(*request);
    wire.maxBodyBytes = maxBodyBytes;
    close();
    bytesLoaded = 0;
    bytesTotal = 0;

    auto ctx = ExecutionContext::current();
    if (!ctx->alive()) return; // unloaded code: nothing would ever be delivered
    context_ = ctx;
    // Held weakly: a strong reference here would let the context keep the loader alive.
    auto weak = weakSelf<URLLoader>();
    stopToken_ = context_->onStop([weak] {
        if (auto me = weak.lock()) me->close();
    });

    // The handlers hold the loader: a request in flight keeps it alive.
    auto me = self<URLLoader>();
    // The id is known only once start() returns, after the handlers are built, so they share this
    // box and read it when called.
    auto id = std::make_shared<std::uint64_t>(0);
    HttpHandlers handlers;
    handlers.onHead = [me, id](const HttpResponseHead& head) { me->onHead(*id, head); };
    handlers.onProgress = [me, id](std::uint64_t loaded, std::uint64_t total) { me->onProgress(*id, loaded, total); };
    handlers.onFinish = [me, id](HttpResult& result) { me->onFinish(*id, result); };
    *id = transfer_ = HttpEngine::instance().start(wire, std::move(handlers));
}

void URLLoader::close() {
    if (transfer_ == 0) return;
    HttpEngine::instance().cancel(transfer_);
    transfer_ = 0;
    forgetContext();
}

void URLLoader::forgetContext() {
    if (context_ && stopToken_) context_->cancelOnStop(stopToken_);
    stopToken_ = 0;
    context_.reset();
}

// Takes the context as an argument because onFinish has already cleared context_ by the time it
// sends the last event.
void URLLoader::deliver(const ContextRef& ctx, EventRef event) {
    if (!ctx) return;
    ctx->invoke([&] { dispatchEvent(std::move(event)); });
}

void URLLoader::onHead(std::uint64_t id, const HttpResponseHead& head) {
    if (id != transfer_) return;
    // A handler may call close() or load(), which reset context_; the copy keeps the context for
    // the second event.
    auto ctx = context_;
    deliver(ctx, std::make_shared<HTTPStatusEvent>(HTTPStatusEvent::HTTP_RESPONSE_STATUS, head.status, head.headers,
                                                   head.url));
    if (id != transfer_) return; // closed by a handler
    deliver(ctx, std::make_shared<HTTPStatusEvent>(HTTPStatusEvent::HTTP_STATUS, head.status, head.headers, head.url));
}

void URLLoader::onProgress(std::uint64_t id, std::uint64_t loaded, std::uint64_t total) {
    if (id != transfer_) return;
    bytesLoaded = static_cast<double>(loaded);
    bytesTotal = static_cast<double>(total);
    deliver(context_, std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS, bytesLoaded, bytesTotal));
}

Value URLLoader::bodyAsData(std::string body) const {
    if (dataFormat == URLLoaderDataFormat::BINARY)
        return std::make_shared<ByteArray>(std::vector<std::uint8_t>(body.begin(), body.end()));
    return Value(std::move(body));
}

void URLLoader::onFinish(std::uint64_t id, HttpResult& result) {
    if (id != transfer_) return;
    // The request is over before its last event runs: close() in a handler
    // does nothing, load() there starts afresh.
    auto ctx = context_;
    transfer_ = 0;
    forgetContext();

    switch (result.kind) {
    case HttpResult::Kind::Complete: {
        bytesLoaded = static_cast<double>(result.body.size());
        // A total still unknown (0) is raised to the body size: 500 bytes end as 500 of 500.
        if (bytesTotal < bytesLoaded) bytesTotal = bytesLoaded;
        if (dataFormat == URLLoaderDataFormat::VARIABLES) {
            auto vars = std::make_shared<URLVariables>();
            try {
                vars->decode(result.body);
            } catch (const ArgumentError& e) {
                // decode() only read the body, so the raw text is still there to move into data;
                // an ioError then takes the place of "complete".
                data = Value(std::move(result.body));
                deliver(ctx, std::make_shared<IOErrorEvent>(e.what(), e.errorID()));
                return;
            }
            data = vars;
        } else {
            data = bodyAsData(std::move(result.body));
        }
        deliver(ctx, std::make_shared<Event>(Event::COMPLETE));
        break;
    }
    case HttpResult::Kind::IoError:
        // The body of an error answer is the server's explanation: kept.
        if (result.status >= 400) data = bodyAsData(std::move(result.body));
        deliver(ctx, std::make_shared<IOErrorEvent>(result.message, result.errorID));
        break;
    case HttpResult::Kind::SecurityError:
        deliver(ctx, std::make_shared<SecurityErrorEvent>(result.message, result.errorID));
        break;
    }
}

} // namespace ambrel
