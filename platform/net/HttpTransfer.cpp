/*
 * Runs one HTTP request on a libcurl easy handle and turns its end into an HttpResult. The
 * constructor either sets up the handle or leaves it null with an early result. While libcurl
 * works, the static callbacks get the object back through their user pointer and record status,
 * headers, body and the time of the last activity. finish() or finishIdle() then builds the
 * outcome from that record.
 */
#include "platform/net/HttpTransfer.h"

#include "platform/net/UrlPolicy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace ambrel {

namespace {

// One redirect more makes libcurl fail the transfer, which finish() reports as an IoError.
constexpr long kMaxRedirects = 10;

// Returns a view into the caller's buffer, so it must not outlive that buffer.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Different lengths compare unequal. The casts matter because tolower is undefined for negative
// char values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// 0.4 becomes 1, because libcurl reads 0 as its own default time-out; 2500.7 becomes 2500. The
// upper cap keeps the conversion within a 32-bit long.
long clampMs(double ms) {
    if (!std::isfinite(ms) || ms < 1) return 1;
    return static_cast<long>(std::min(ms, 1e9));
}

// These codes become a SecurityError in finish(); other TLS failures, such as a broken handshake,
// stay an IoError.
bool isTlsTrustFailure(CURLcode code) {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CERTPROBLEM:
        return true;
    default:
        return false;
    }
}

} // namespace

HttpTransfer::HttpTransfer(const HttpRequest& request, const HttpSettings& settings) : url_(request.url) {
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

    // Only http and https, and once on https never back to plain http (the
    // Location check below covers chains that pass through http first).
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundlePath.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, settings.caBundlePath.c_str());
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, clampMs(settings.connectTimeoutMs));
    // Keeps libcurl from using signals for its time-outs, which does not go well with a process
    // that has threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer and the `this` pointers below, so the object has to stay at one
    // address while the handle lives.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);

    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // Without this libcurl never calls onProgress.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);

    // A large body would otherwise wait for "100 Continue" first.
    headerLines_ = curl_slist_append(headerLines_, "Expect:");
    for (auto& h : request.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
        headerLines_ = curl_slist_append(headerLines_, line.c_str());
    }
    // libcurl keeps the list by pointer and does not copy it, so headerLines_ must live as long as
    // the handle uses it.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerLines_);

    if (request.post) {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        // Must come before the copy: without a size libcurl would measure the body as a C string
        // and cut it at the first zero byte.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, request.body.data());
    }

    if (curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str()) != CURLE_OK) {
        // Leaves easy() null, as for the other early results.
        release();
        early_ = ioError("unreadable address");
    }
}

HttpTransfer::~HttpTransfer() { release(); }

// The handle goes before the list it points to. Both pointers are cleared, so the destructor may
// run after an explicit call.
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
    if (easy_) {
        char* effective = nullptr;
        if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) h.url = effective;
    }
    return h;
}

std::uint64_t HttpTransfer::bytesExpected() const {
    curl_off_t length = -1;
    // libcurl gives -1 for an unknown length; the result 0 therefore stands for both unknown and
    // truly empty.
    if (!easy_ || curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) return 0;
    return static_cast<std::uint64_t>(length);
}

// Called once per header line, with text that is not zero-terminated. Returning anything but the
// length makes libcurl abort the transfer.
std::size_t HttpTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    std::size_t length = size * count;
    t->touch();
    std::string_view raw(data, length);
    std::string_view line = trim(raw);

    // Each answer of a redirect chain (and each "100 Continue") starts over.
    if (raw.starts_with("HTTP/")) {
        auto space = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the first space is at 8, so the three characters from 9 give
        // 404.
        t->status_ = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        t->headers_.clear();
        t->hasLocation_ = false;
        t->headDone_ = false;
        return length;
    }
    if (t->headDone_) return length; // trailers after a chunked body
    if (line.empty()) {
        // A 301 with Location is followed, so its head is not the final one; a 304 without
        // Location is final. A 100 fails the test for 200 below.
        bool followed = t->status_ >= 300 && t->status_ < 400 && t->hasLocation_;
        if (t->status_ >= 200 && !followed) t->headDone_ = true;
        return length;
    }
    if (raw.front() == ' ' || raw.front() == '\t') { // folded continuation
        if (!t->headers_.empty()) t->headers_.back().second += " " + std::string(line);
        return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    std::string name(trim(line.substr(0, colon)));
    std::string value(trim(line.substr(colon + 1)));
    if (t->status_ >= 300 && t->status_ < 400 && equalsIgnoringCase(name, "Location")) {
        t->hasLocation_ = true;
        if (!t->redirectAllowed(value)) {
            // libcurl will report only a write error, so finish() needs this flag to tell a
            // refusal from a broken stream.
            t->refusedRedirect_ = true;
            return 0; // ends the transfer
        }
    }
    t->headers_.emplace_back(std::move(name), std::move(value));
    return length;
}

bool HttpTransfer::redirectAllowed(const std::string& location) const {
    char* current = nullptr;
    // The effective address is that of the hop that sent this Location. In a chain http, https,
    // http, the last step is refused here although the handle's protocol list permits it. A
    // relative "/b" keeps the scheme of its hop.
    if (curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || !current) return true;
    auto target = UrlPolicy::resolve(current, location);
    if (!target) return true; // libcurl refuses it itself
    std::string to = UrlPolicy::scheme(*target);
    if (!UrlPolicy::allowedScheme(to)) return false;
    return !(UrlPolicy::scheme(current) == "https" && to != "https");
}

std::size_t HttpTransfer::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    std::size_t length = size * count;
    t->touch();
    t->headDone_ = true; // a body only follows the final answer's headers
    t->body_.append(data, length);
    return length;
}

int HttpTransfer::onProgress(void* self, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
    auto* t = static_cast<HttpTransfer*>(self);
    // libcurl also calls this when nothing moved; touching each time would hide a silent
    // connection from the idle check.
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

// Unlike ioError(), leaves the status at 0.
HttpResult HttpTransfer::securityError(const std::string& reason) const {
    HttpResult r;
    r.kind = HttpResult::Kind::SecurityError;
    r.errorID = 2048;
    r.message = "Error #2048: Security sandbox violation: cannot load data from " + UrlPolicy::redacted(url_) + " (" +
                reason + ")";
    return r;
}

// Moves the body out, so it is meant to be called once.
HttpResult HttpTransfer::finish(CURLcode code) {
    // Checked first, since the aborted transfer's code would otherwise end as an IoError.
    if (refusedRedirect_) return securityError("redirect to a less secure address refused");
    std::string detail = errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(code));
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return securityError(detail);
    if (isTlsTrustFailure(code)) return securityError(detail);
    if (code != CURLE_OK) return ioError(detail);
    // An HTTP error is a success to libcurl: a 404 arrives here with CURLE_OK and becomes an
    // IoError that still carries the server's body.
    if (status_ >= 400) {
        auto r = ioError("HTTP status " + std::to_string(status_));
        r.body = std::move(body_);
        return r;
    }
    HttpResult r;
    r.kind = HttpResult::Kind::Complete;
    r.status = status_;
    r.body = std::move(body_);
    return r;
}

// A partly received body is not passed on.
HttpResult HttpTransfer::finishIdle() { return ioError("no data for too long"); }

} // namespace ambrel
