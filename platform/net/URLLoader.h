#pragma once
// Fetches one URLRequest at a time and reports it with events, always in a
// later frame than load(): "httpResponseStatus" and "httpStatus" when the
// final answer's status and headers are in (before any of its body), then
// "progress", then "complete" with the body in `data`, or "ioError" (an
// answer with status >= 400 still leaves its body in `data`; a body past
// maxBodyBytes leaves nothing), or
// "securityError" (a forbidden scheme or redirect, an untrusted
// certificate). After close() no event of the request arrives, also one that
// was already on its way. A request lives on while in flight even when code
// drops the loader, and ends when the code that started it is unloaded.
#include "platform/core/EventDispatcher.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLRequest.h"

#include <cstdint>
#include <string>

namespace ambrel {

struct HttpResponseHead;
struct HttpResult;

struct URLLoaderDataFormat {
    static constexpr const char* TEXT = "text";
    static constexpr const char* BINARY = "binary";
    static constexpr const char* VARIABLES = "variables";
};

class URLLoader : public EventDispatcher {
public:
    URLLoader() = default;
    ~URLLoader() override;

    // "text": data is a String; "binary": a ByteArray; "variables": the
    // body decoded into URLVariables.
    std::string dataFormat = URLLoaderDataFormat::TEXT;
    Value data;
    double bytesLoaded = 0;
    double bytesTotal = 0; // 0 while unknown
    // Most bytes an answer's body may have (read at load()). A longer body
    // ends the request at once with an ioError and nothing of it is kept; a
    // declared Content-Length past it fails before the body is read.
    std::uint64_t maxBodyBytes = HttpRequest::kDefaultMaxBodyBytes; // 64 MiB

    // Ends any request in flight and starts this one. Throws TypeError for a
    // null request and ArgumentError for a method or header that cannot be
    // sent; every other failure arrives as an event.
    void load(const URLRequestRef& request);
    void close();

protected:
    std::string nativeClassName() const override { return "flash.net::URLLoader"; }

private:
    void onHead(std::uint64_t id, const HttpResponseHead& head);
    void onProgress(std::uint64_t id, std::uint64_t loaded, std::uint64_t total);
    void onFinish(std::uint64_t id, HttpResult& result);
    // Dispatches as code of the context that started the request.
    void deliver(const ContextRef& ctx, EventRef event);
    Value bodyAsData(std::string body) const;
    void forgetContext();

    std::uint64_t transfer_ = 0;
    ContextRef context_;
    std::uint64_t stopToken_ = 0;
};

using URLLoaderRef = std::shared_ptr<URLLoader>;

} // namespace ambrel
