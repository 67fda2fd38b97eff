/*
 * Turns a request into a configured libcurl easy handle, collects the answer through callbacks and
 * converts the outcome into a result. The constructor either leaves a handle ready to run or
 * stores an early error. While libcurl runs, the header callback tracks status, redirects and
 * declared size, the write callback fills the capped body, and the progress callback notes
 * movement. A callback stops the transfer by returning 0 after setting a flag or reason, which
 * finish() reads before libcurl's own code. The handle holds pointers into this object, so
 * release() must run before the object's memory goes.
 */
#include "platform/net/curl/HttpTransfer.h"

#include "platform/core/Runtime.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/UrlPolicy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ambrel {

namespace {

// The eleventh redirect makes libcurl fail the transfer, which finish() reports as a stream error.
constexpr long kMaxRedirects = 10;

// Returns a view into the caller's text, so that text must outlive it. Header lines arrive with
// their CR LF, which is cut here; a blank line therefore becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form yields false for different lengths instead of reading past the
    // shorter one. The casts matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Keeps the result from 1 to 1e9, which fits a 32-bit long. Zero must not get through: libcurl
// takes a connect timeout of 0 as its own default. So 0.4 and NaN both give 1.
long clampMs(double ms) {
    if (!std::isfinite(ms) || ms < 1) return 1;
    return static_cast<long>(std::min(ms, 1e9));
}

// Picks the certificate failures that finish() reports as security errors. Other TLS trouble, such
// as a failed handshake, stays a stream error.
bool isTlsTrustFailure(CURLcode code) {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CERTPROBLEM: return true;
    default: return false;
    }
}

} // namespace

HttpTransfer::HttpTransfer(const HttpRequest& request, const HttpSettings& settings)
    : url_(request.url), follow_(request.followRedirects), bodyLive_(request.post), maxBody_(request.maxBodyBytes) {
    // Starts the idle clock at creation; left at 0, the transfer could look idle before its first
    // byte.
    touch();
    std::string scheme = UrlPolicy::scheme(request.url);
    if (scheme.empty()) {
        early_ = ioError("not an absolute address");
        return;
    }
    if (!UrlPolicy::allowedScheme(scheme)) {
        early_ = securityError("scheme not allowed");
        return;
    }
    easy_ = curl_easy_init();
    if (!easy_) {
        early_ = ioError("cannot start a transfer");
        return;
    }

    // Only http and https, and once on https never back to plain http; the
    // Location check below holds the whole rule (UrlPolicy::redirectAllowed
    // and no body to another origin) for every step of a chain.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // A chain that starts on http still lists http after it has moved to https, so a step back
    // down is left to the Location check.
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, follow_ ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundlePath.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, settings.caBundlePath.c_str());
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, clampMs(settings.connectTimeoutMs));
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // libcurl writes into this member for as long as the handle lives.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);

    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // libcurl leaves progress callbacks off by default; without this line onProgress would not
    // run.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);

    // A large body would otherwise wait for "100 Continue" first.
    headerLines_ = curl_slist_append(headerLines_, "Expect:");
    for (auto& h : request.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        // curl_slist_append copies the text, so the local line may go out of scope.
        headerLines_ = curl_slist_append(headerLines_, line.c_str());
    }
    // The list itself is not copied: it must stay allocated until the handle is finished with it.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerLines_);

    if (request.post) {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
        // libcurl would measure the body as a C string and stop at its first zero byte.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, request.body.data());
    }

    if (curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
        // Clears easy_ so that an early result goes with a null handle here too.
        release();
        early_ = ioError("unreadable address");
    }
}

HttpTransfer::~HttpTransfer() {
    release();
    dropBody();
}

void HttpTransfer::touch() { lastActivityMs_ = Runtime::instance().nowMs(); }

// Reports the change from the last counted size to the present one. It counts capacity, not
// length, and takes a string still in its inline buffer as 0.
void HttpTransfer::account() {
    std::uint64_t now = body_.capacity() > std::string().capacity() ? body_.capacity() : 0;
    HttpEngine::countBytesHeld(counted_, now);
    counted_ = now;
}

void HttpTransfer::dropBody() {
    // Swapping with a temporary frees the memory; clear() would keep the capacity.
    std::string().swap(body_);
    account();
}

bool HttpTransfer::appendBody(const char* data, std::size_t length) {
    // Checked before anything is stored, so a refused chunk changes neither the body nor the
    // count.
    if (received_ + length > maxBody_) return false;
    received_ += length;
    std::size_t need = body_.size() + length;
    if (need > body_.capacity()) {
        // Grow by doubling but never past the cap: a body at the cap costs
        // the cap, not up to twice it.
        std::size_t grown = std::max<std::size_t>({need, body_.capacity() * 2, 16384});
        // With a cap of 100000, a capacity of 65536 and 70000 bytes needed, doubling gives 131072
        // and the request is cut to 100000.
        body_.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(grown, std::max<std::uint64_t>(maxBody_, need))));
    }
    body_.append(data, length);
    account();
    return true;
}

// May be called repeatedly, as both pointers are nulled. The handle goes first because it still
// refers to the header list.
void HttpTransfer::release() {
    if (easy_) curl_easy_cleanup(easy_);
    easy_ = nullptr;
    if (headerLines_) curl_slist_free_all(headerLines_);
    headerLines_ = nullptr;
}

HttpResponseHead HttpTransfer::head() const {
    HttpResponseHead h;
    h.status = status_;
    h.headers = headers_;
    h.url = url_;
    // After redirects the effective address is the last one requested. Once release() has run, the
    // request's own address is returned instead.
    if (easy_) {
        char* effective = nullptr;
        if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) h.url = effective;
    }
    return h;
}

std::uint64_t HttpTransfer::bytesExpected() const {
    curl_off_t length = -1;
    if (!easy_ || curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return static_cast<std::uint64_t>(length);
}

std::size_t HttpTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    std::size_t length = size * count;
    t->touch();
    std::string_view raw(data, length);
    std::string_view line = trim(raw);

    // Each answer of a redirect chain (and each "100 Continue") starts over.
    if (raw.starts_with("HTTP/")) {
        auto space = line.find(' ');
        // "HTTP/1.1 404 Not Found" has its first space at 8, so the three characters from 9 give
        // 404. A line without a space gives 0.
        t->status_ = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        t->headers_.clear();
        t->hasLocation_ = false;
        t->headDone_ = false;
        return length;
    }
    if (t->headDone_) return length; // trailers after a chunked body
    if (line.empty()) {
        // A blank line ends a block of headers. A 302 with a Location is a mere step when
        // following, but the final answer when follow_ is off; 1xx blocks are never final.
        bool followed = t->follow_ && t->status_ >= 300 && t->status_ < 400 && t->hasLocation_;
        if (followed && (t->status_ == 301 || t->status_ == 302 || t->status_ == 303)) t->bodyLive_ = false;
        if (t->status_ >= 200 && !followed) {
            t->headDone_ = true;
            // A declared length past the cap fails before any of the body.
            for (auto& [name, value] : t->headers_) {
                if (!equalsIgnoringCase(name, "Content-Length")) continue;
                char* end = nullptr;
                unsigned long long declared = std::strtoull(value.c_str(), &end, 10);
                // Text without leading digits is ignored. A number too big for the type becomes
                // its maximum, so it still exceeds any smaller cap.
                if (end != value.c_str() && declared > t->maxBody_) {
                    t->tooLarge_ = true;
                    return 0; // ends the transfer
                }
            }
        }
        return length;
    }
    // Tested on raw because trim has already removed the leading blank from line.
    if (raw.front() == ' ' || raw.front() == '\t') { // folded continuation
        if (!t->headers_.empty()) t->headers_.back().second += " " + std::string(line);
        return length;
    }
    // Splits at the first colon, so later colons, as in a port, stay in the value.
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    std::string name(trim(line.substr(0, colon)));
    std::string value(trim(line.substr(colon + 1)));
    if (t->follow_ && t->status_ >= 300 && t->status_ < 400 && equalsIgnoringCase(name, "Location")) {
        t->hasLocation_ = true;
        t->refusedRedirect_ = t->refuseRedirect(value);
        if (!t->refusedRedirect_.empty()) return 0; // ends the transfer before libcurl follows
    }
    t->headers_.emplace_back(std::move(name), std::move(value));
    return length;
}

std::string HttpTransfer::refuseRedirect(const std::string& location) const {
    char* current = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current)
        return "redirect from an unknown address";
    // Location may be relative, so it is resolved against the address of the current step, not the
    // first one.
    auto target = UrlPolicy::resolve(current, location);
    if (!target) return {}; // libcurl refuses it itself
    if (!UrlPolicy::redirectAllowed(current, *target)) return "redirect to a less secure address refused";
    // 307 and 308 send the body again: only to where it was meant to go.
    bool resends = bodyLive_ && (status_ == 307 || status_ == 308);
    if (resends && UrlPolicy::origin(current) != UrlPolicy::origin(*target))
        return "redirect that would send the request body to another address refused";
    return {};
}

std::size_t HttpTransfer::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    std::size_t length = size * count;
    t->touch();
    t->headDone_ = true; // a body only follows the final answer's headers
    if (!t->appendBody(data, length)) {
        // Past the cap: stop reading now and keep nothing of it.
        t->tooLarge_ = true;
        t->dropBody();
        return 0;
    }
    return length;
}

int HttpTransfer::onProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
    auto* t = static_cast<HttpTransfer*>(self);
    // libcurl also calls this while nothing moves, so only changed counters renew the activity
    // time. Upload progress counts too, which keeps a long POST from looking idle.
    if (dlNow != t->seenDown_ || ulNow != t->seenUp_) {
        t->seenDown_ = dlNow;
        t->seenUp_ = ulNow;
        t->touch();
    }
    return 0;
}

HttpResult HttpTransfer::ioError(const std::string& reason) const {
    HttpResult r;
    r.kind = HttpResult::Kind::IoError;
    r.status = status_;
    r.errorID = 2032;
    r.message = "Error #2032: Stream Error. URL: " + UrlPolicy::redacted(url_) + " (" + reason + ")";
    return r;
}

HttpResult HttpTransfer::securityError(const std::string& reason) const {
    HttpResult r;
    r.kind = HttpResult::Kind::SecurityError;
    r.errorID = 2048;
    r.message = "Error #2048: Security sandbox violation: cannot load data from " + UrlPolicy::redacted(url_) + " (" +
                reason + ")";
    return r;
}

HttpResult HttpTransfer::finish(CURLcode code) {
    // Stopping from a callback reaches here as a general write error, so the recorded reasons must
    // be tested before code.
    if (!refusedRedirect_.empty()) return securityError(refusedRedirect_);
    if (tooLarge_) {
        dropBody();
        return ioError("answer larger than the " + std::to_string(maxBody_) + " bytes allowed");
    }
    // The buffer starts zeroed and stays empty when libcurl has no detail; the generic text for
    // the code then serves.
    std::string detail = errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(code));
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return securityError(detail);
    if (isTlsTrustFailure(code)) return securityError(detail);
    if (code != CURLE_OK) return ioError(detail);
    HttpResult r;
    // libcurl reports success for a 404, so the status decides here. The body is still handed over
    // with the error.
    if (status_ >= 400) {
        r = ioError("HTTP status " + std::to_string(status_));
    } else {
        r.kind = HttpResult::Kind::Complete;
        r.status = status_;
    }
    r.body = std::move(body_);
    // The text has already moved to the result; this brings the held-bytes count back to 0.
    dropBody();
    return r;
}

HttpResult HttpTransfer::finishIdle() {
    // A partial body is discarded, so an idle time-out yields an error without data.
    dropBody();
    return ioError("no data for too long");
}

} // namespace ambrel
