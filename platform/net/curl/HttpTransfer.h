#pragma once
// One request on the wire: a libcurl easy handle with the callbacks that
// record what arrives (the status line and headers of the final answer, the
// body, the last moment anything moved) and that hold the redirect rule and
// the body's size cap while libcurl works. The engine reads this state
// between its calls into libcurl; nothing here calls code.
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpSettings.h"

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

class HttpTransfer {
public:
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
    std::uint64_t bytesReceived() const { return received_; }
    // Content-Length of the answer; 0 when unknown.
    std::uint64_t bytesExpected() const;
    // On the runtime's clock, so tests can move past an idle time-out.
    double lastActivityMs() const { return lastActivityMs_; }

    // The outcome once libcurl is done with the handle.
    HttpResult finish(CURLcode code);
    // The outcome when nothing moved for too long.
    HttpResult finishIdle();

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    // Empty when libcurl may follow `location`, else why not.
    std::string refuseRedirect(const std::string& location) const;
    bool appendBody(const char* data, std::size_t length);
    void dropBody();
    void account();
    HttpResult ioError(const std::string& reason) const;
    HttpResult securityError(const std::string& reason) const;
    void touch();

    CURL* easy_ = nullptr;
    curl_slist* headerLines_ = nullptr;
    std::string url_;
    std::optional<HttpResult> early_;
    char errorText_[CURL_ERROR_SIZE] = {};

    int status_ = 0;
    bool hasLocation_ = false;
    bool headDone_ = false;
    bool follow_ = true;
    // The request's body still goes with the next request of the chain (a
    // 301/302/303 turns a POST into a GET without it).
    bool bodyLive_ = false;
    std::string refusedRedirect_;
    std::uint64_t maxBody_ = 0;
    bool tooLarge_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    std::uint64_t received_ = 0;
    std::uint64_t counted_ = 0;
    curl_off_t seenDown_ = 0;
    curl_off_t seenUp_ = 0;
    double lastActivityMs_ = 0;
};

} // namespace ambrel
