#pragma once
// One request on the wire: a libcurl easy handle with the callbacks that
// record what arrives (the status line and headers of the final answer, the
// body, the last moment anything moved). The engine reads this state between
// its calls into libcurl; nothing here calls code.
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpSettings.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

struct HttpResponseHead {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string url; // after redirects
};

struct HttpResult {
    enum class Kind { Complete, IoError, SecurityError };
    Kind kind = Kind::Complete;
    int status = 0;
    // The body of a completed answer, and of an answer with status >= 400.
    std::string body;
    std::string message;
    int errorID = 0;
};

class HttpTransfer {
public:
    using Clock = std::chrono::steady_clock;

    // Refuses forbidden schemes and unreadable addresses at once: then
    // easy() is null and earlyResult() tells why.
    HttpTransfer(const HttpRequest& request, const HttpSettings& settings);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    CURL* easy() const { return easy_; }
    const std::optional<HttpResult>& earlyResult() const { return early_; }
    // Ends the easy handle (after it left the multi handle).
    void release();

    // The final answer's status line and headers are complete.
    bool headReady() const { return headDone_; }
    HttpResponseHead head() const;
    std::uint64_t bytesReceived() const { return body_.size(); }
    // Content-Length of the answer; 0 when unknown.
    std::uint64_t bytesExpected() const;
    Clock::time_point lastActivity() const { return lastActivity_; }

    // The outcome once libcurl is done with the handle.
    HttpResult finish(CURLcode code);
    // The outcome when nothing moved for too long.
    HttpResult finishIdle();

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    bool redirectAllowed(const std::string& location) const;
    HttpResult ioError(const std::string& reason) const;
    HttpResult securityError(const std::string& reason) const;
    void touch() { lastActivity_ = Clock::now(); }

    CURL* easy_ = nullptr;
    curl_slist* headerLines_ = nullptr;
    std::string url_;
    std::optional<HttpResult> early_;
    char errorText_[CURL_ERROR_SIZE] = {};

    int status_ = 0;
    bool hasLocation_ = false;
    bool headDone_ = false;
    bool refusedRedirect_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    curl_off_t seenDown_ = 0;
    curl_off_t seenUp_ = 0;
    Clock::time_point lastActivity_ = Clock::now();
};

} // namespace ambrel
