#include "platform/net/UrlPolicy.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace ambrel {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> part(CURLU* u, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

} // namespace

std::string UrlPolicy::scheme(const std::string& url) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string out;
    for (char c : url) {
        if (c == ':') return out;
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        out += static_cast<char>(std::tolower(u));
    }
    return {};
}

std::optional<std::string> UrlPolicy::resolve(const std::string& base, const std::string& reference) {
    UrlHandle u(curl_url());
    if (!u) return std::nullopt;
    if (curl_url_set(u.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    if (curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return part(u.get(), CURLUPART_URL);
}

std::string UrlPolicy::redacted(const std::string& url) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return "(unreadable address)";
    for (auto p : {CURLUPART_QUERY, CURLUPART_FRAGMENT, CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS})
        curl_url_set(u.get(), p, nullptr, 0);
    return part(u.get(), CURLUPART_URL).value_or("(unreadable address)");
}

} // namespace ambrel
